/*
 * Finds the last number used in a series of protocols, exams, courses or cards, and tells whether
 * a given number is taken. Most queries ask whether the customer shares its series, lock the
 * customer rows that stand for it, and only then read the numbers. The locks last as long as the
 * caller's transaction, so reading a number and storing its successor belong in the same one;
 * without a transaction these queries lock nothing. Certificate and card numbers are kept in the
 * customer's row itself instead of being computed as a maximum.
 */
#include "core/UDM1NumberSeries.h"

#include "core/base/MEUtils.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <QStringList>

namespace {

// How often a lock is tried again after another user's transaction changed
// the locked rows (each try waits for that transaction to end).
constexpr int KMaxLockAttempts = 50;

// These three codes mean that another transaction holds or has changed the rows, which a new try
// can get past. LockRows passes other errors on at once.
bool IsLockConflict(const db::EFbError &AError)
{
    return AError.HasCode(isc_update_conflict) || AError.HasCode(isc_deadlock) || AError.HasCode(isc_lock_conflict);
}

// The parameter names match CustomerKeyParams, and the callers add P_TYPODBER themselves. The text
// ends in a comparison, so a further " and ..." can be appended.
const QString KOwnSeriesCondition =
    QStringLiteral("where TYPODBER = :P_TYPODBER and ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO");
const QString KCustomerKeyCondition = QStringLiteral("where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO");

// The caller's transaction, started when it is not yet.
db::Transaction *Started(db::Transaction *ATransaction)
{
    // Null stays null: LockRows then skips the locking and the queries run without a caller's
    // transaction.
    if (ATransaction)
        ATransaction->EnsureStarted();
    return ATransaction;
}

} // namespace

// The result goes into statement text as a table name, so only these two fixed names can come out.
// A customer with another or no type raises an exception before a statement is built.
QString CustomerTableName(const TCustomer &ACustomer)
{
    if (ACustomer.CustType == QLatin1Char('S'))
        return QStringLiteral("SKOLY");
    if (ACustomer.CustType == QLatin1Char('T'))
        return QStringLiteral("TECHNOLOGOVE");
    throw Exception(QStringLiteral("Chybný typ uživatele \"%1\"").arg(ACustomer.CustType));
}

// The type is left out because each customer table holds a single type; statements on exam tables
// that need it add P_TYPODBER themselves.
QVariantMap CustomerKeyParams(const TCustomer &ACustomer)
{
    return {{QStringLiteral("P_ZO"), ACustomer.ZO},
            {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
            {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo}};
}

// Returns the first locked row. The list is empty both when no row matches and when no transaction
// is given, so a caller that must tell these apart has to pass a transaction, as BookNewCard does.
QVariantList TDM1NumberSeries::LockRows(db::Transaction *ATransaction, const QString &ASQL, const QVariantMap &AParams)
{
    // A lock taken in a transaction of our own would end with it at once.
    if (!ATransaction)
        return {};
    // A conflict in tries 1 to 49 starts the loop again with a new statement; the fiftieth is
    // rethrown to the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            db::Statement lock(FDatabase, ATransaction, ASQL);
            lock.SetParams(AParams);
            lock.Execute();
            QVariantList first;
            if (lock.Fetch())
                first = lock.Row();
            // Firebird locks the rows of a "with lock" select as they are fetched, so the
            // remaining rows must be read too, although only the first is returned. Stopping early
            // would leave part of a shared series unlocked.
            while (lock.Fetch()) {
            }
            lock.Close();
            return first;
        } catch (const db::EFbError &e) {
            // The rows were changed by a transaction that has ended now: a
            // read-committed transaction gets them on the next try.
            if (!IsLockConflict(e) || attempt >= KMaxLockAttempts)
                throw;
        }
    }
}

// For a shared series all rows of the customer table are locked, so two customers that share it
// meet on the same rows whichever of them books first. For a customer with its own series its
// single row is enough, and bookings for other such customers can go on.
void TDM1NumberSeries::LockCustomers(db::Transaction *ATransaction, const TCustomer &ACustomer, bool AShared)
{
    const QString table = CustomerTableName(ACustomer);
    if (AShared)
        LockRows(ATransaction, QStringLiteral("select ZO from %1 with lock").arg(table), {});
    else
        LockRows(ATransaction, QStringLiteral("select ZO from %1 %2 with lock").arg(table, KCustomerKeyCondition),
                 CustomerKeyParams(ACustomer));
}

// A null flag counts as 0, so such a customer has its own series. The callers read the flag before
// locking, because it decides which rows are to be locked.
bool TDM1NumberSeries::IsSharedSeries(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select SPOLCISELNARADA from %1 %2")
                                         .arg(CustomerTableName(ACustomer), KCustomerKeyCondition),
                                     CustomerKeyParams(ACustomer))
               .toInt()
        != 0;
}

// Locks the series and returns only the from and where part: the caller puts its select list in
// front and may append " and ...", since both forms end in a where condition. AFrom must bring the
// alias P, which the shared join refers to. AParams keeps what it already holds and gains
// P_TYPODBER, plus the three key parts when the series is the customer's own.
QString TDM1NumberSeries::ProtocolSeries(const QString &AFrom, const TCustomer &ACustomer,
                                        db::Transaction *ATransaction, QVariantMap &AParams)
{
    const bool shared = IsSharedSeries(ACustomer, ATransaction);
    LockCustomers(ATransaction, ACustomer, shared);
    QString sql = QStringLiteral("from %1\n").arg(AFrom);
    AParams.insert(QStringLiteral("P_TYPODBER"), QString(ACustomer.CustType));
    if (shared) {
        // The highest number of every customer of that type.
        sql += QStringLiteral("inner join\n%1 O\non O.ZO = P.ZO and O.DIVIZE = P.DIVIZE and O.EVCISLO = P.EVCISLO\n"
                              "where TYPODBER = :P_TYPODBER")
                   .arg(CustomerTableName(ACustomer));
    } else {
        // There is no join in this form, so the unprefixed names of the condition can only mean
        // columns of AFrom.
        sql += KOwnSeriesCondition;
        AParams.insert(CustomerKeyParams(ACustomer));
    }
    return sql;
}

// An empty series has a null maximum, which coalesce turns into 0, so the number after it is 1.
// ProtocolSeries takes the lock before the maximum is read; within a transaction no booking that
// uses the same lock can slip in between.
int TDM1NumberSeries::LastProtocol(const QString &AFrom, const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params;
    const QString from = ProtocolSeries(AFrom, ACustomer, ATransaction, params);
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select coalesce(max(PROTOKOL), 0) as PROTOKOL ") + from, params)
        .toInt();
}

namespace {

// The exams of the five EN/ISO tables as one table P.
QString ENExamsFrom()
{
    // The five tables share one number series, so a number found in one of them counts as used for
    // all. The union also drops equal rows, which changes neither the maximum nor whether a count
    // is above zero.
    static const QStringList tables{QStringLiteral("APROTOKOLYEN287"), QStringLiteral("APROTOKOLYEN1418"),
                                    QStringLiteral("APROTOKOLYEN13133"), QStringLiteral("APROTOKOLYEN17660"),
                                    QStringLiteral("APROTOKOLYEN13067")};
    QStringList selects;
    for (const QString &table : tables)
        selects << QStringLiteral("select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from %1 ").arg(table);
    return QStringLiteral("(\n%1\n) as P").arg(selects.join(QStringLiteral("\nunion\n")));
}

} // namespace

int TDM1NumberSeries::GetLastENProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return LastProtocol(ENExamsFrom(), ACustomer, ATransaction);
}

// Takes the same lock as GetLastENProtocol, so within a transaction a false answer stays true
// against other bookings that lock too, until that transaction ends.
bool TDM1NumberSeries::IsENProtocolUsed(const TCustomer &ACustomer, int AProtocol, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params{{QStringLiteral("P_PROTOKOL"), AProtocol}};
    const QString from = ProtocolSeries(ENExamsFrom(), ACustomer, ATransaction, params);
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select count(*) ") + from + QStringLiteral(" and P.PROTOKOL = :P_PROTOKOL"),
                                     params)
               .toInt()
        > 0;
}

// Locks the series and returns the from and where part for AKURZYUREDNI. The shared form joins the
// customer table to keep the rows of customers whose SPOLCISELNARADA is 1; it does not name the
// key parameters, so they are added only for a customer's own series.
QString TDM1NumberSeries::KurzUredniSeries(const TCustomer &ACustomer, db::Transaction *ATransaction,
                                          QVariantMap &AParams)
{
    const bool shared = IsSharedSeries(ACustomer, ATransaction);
    LockCustomers(ATransaction, ACustomer, shared);
    AParams.insert(QStringLiteral("P_TYPODBER"), QString(ACustomer.CustType));
    if (shared)
        return QStringLiteral("from AKURZYUREDNI P\ninner join\n%1 C\non C.ZO = P.ZO and C.DIVIZE = P.DIVIZE and "
                              "C.EVCISLO = P.EVCISLO and C.SPOLCISELNARADA = 1\nwhere P.TYPODBER = :P_TYPODBER")
            .arg(CustomerTableName(ACustomer));
    AParams.insert(CustomerKeyParams(ACustomer));
    return QStringLiteral("from AKURZYUREDNI P\n") + KOwnSeriesCondition;
}

int TDM1NumberSeries::GetLastKurzUredni(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params;
    const QString from = KurzUredniSeries(ACustomer, ATransaction, params);
    return db::Statement::QueryValue(FDatabase, ATransaction, QStringLiteral("select coalesce(max(P.PROTOKOL), 0)\n") + from,
                                     params)
        .toInt();
}

bool TDM1NumberSeries::IsKurzUredniUsed(const TCustomer &ACustomer, int AProtocol, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params{{QStringLiteral("P_PROTOKOL"), AProtocol}};
    const QString from = KurzUredniSeries(ACustomer, ATransaction, params);
    // The appended condition relies on both forms of KurzUredniSeries ending in a where clause.
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select count(*)\n") + from + QStringLiteral(" and P.PROTOKOL = :P_PROTOKOL"),
                                     params)
               .toInt()
        > 0;
}

namespace {

// The rows of a railway table (AKURZYTNZ, APROTOKOLYTNZ) in a customer's
// series: its own, or those of every customer of its type that shares it.
QString TNZSeriesFrom(const QString &ATable, const TCustomer &ACustomer, bool AShared, QVariantMap &AParams)
{
    // Both forms filter by type, because a key alone does not say which of the two customer tables
    // it belongs to. Both also end in a where clause, to which TNZSeriesValue can append the
    // number.
    AParams.insert(QStringLiteral("P_TYPODBER"), QString(ACustomer.CustType));
    if (!AShared) {
        AParams.insert(CustomerKeyParams(ACustomer));
        return QStringLiteral("from %1 P\nwhere P.TYPODBER = :P_TYPODBER and P.ZO = :P_ZO and P.DIVIZE = :P_DIVIZE and "
                              "P.EVCISLO = :P_EVCISLO")
            .arg(ATable);
    }
    return QStringLiteral("from %1 P\ninner join %2 C\non C.ZO = P.ZO and C.DIVIZE = P.DIVIZE and C.EVCISLO = P.EVCISLO and "
                          "C.SPOLCISELNARADA = 1\nwhere P.TYPODBER = :P_TYPODBER")
        .arg(ATable, CustomerTableName(ACustomer));
}

const QString KTNZExams = QStringLiteral("APROTOKOLYTNZ");
const QString KTNZCourses = QStringLiteral("AKURZYTNZ");
const QString KMaxProtocol = QStringLiteral("select coalesce(max(P.PROTOKOL), 0)");
const QString KCountRows = QStringLiteral("select count(*)");

} // namespace

// One path serves the four railway queries: ATable picks exams or courses, AWhat the maximum or
// the count. With a null ANumber the whole series is read; with 12, only rows numbered 12 are
// counted, and a count above 0 means the number is used.
QVariant TDM1NumberSeries::TNZSeriesValue(const QString &ATable, const QString &AWhat, const TCustomer &ACustomer,
                                          const QVariant &ANumber, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    const bool shared = IsSharedSeries(ACustomer, ATransaction);
    LockCustomers(ATransaction, ACustomer, shared);
    QVariantMap params;
    QString sql = AWhat + QLatin1Char('\n') + TNZSeriesFrom(ATable, ACustomer, shared, params);
    // An int of 0 is not a null variant, so 0 is still looked up as a number.
    if (!ANumber.isNull()) {
        sql += QStringLiteral(" and P.PROTOKOL = :P_PROTOKOL");
        params.insert(QStringLiteral("P_PROTOKOL"), ANumber);
    }
    return db::Statement::QueryValue(FDatabase, ATransaction, sql, params);
}

int TDM1NumberSeries::GetLastTNZProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return TNZSeriesValue(KTNZExams, KMaxProtocol, ACustomer, QVariant(), ATransaction).toInt();
}

int TDM1NumberSeries::GetLastTNZCourse(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return TNZSeriesValue(KTNZCourses, KMaxProtocol, ACustomer, QVariant(), ATransaction).toInt();
}

bool TDM1NumberSeries::IsTNZProtocolUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction)
{
    return TNZSeriesValue(KTNZExams, KCountRows, ACustomer, ANumber, ATransaction).toInt() > 0;
}

bool TDM1NumberSeries::IsTNZCourseUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction)
{
    return TNZSeriesValue(KTNZCourses, KCountRows, ACustomer, ANumber, ATransaction).toInt() > 0;
}

// Each of the three tables belongs to one customer type, so the type in ACustomer is overruled: T
// for APROTOKOLYPERIODY and APROTOKOLYDELNICI, S for APROTOKOLYZAKLADNI. Callers must go on with
// the returned customer, or they would join the wrong customer table. AShared is an output and
// tells them which form of the series to build.
TCustomer TDM1NumberSeries::Lock705Series(const QString &ATable, const TCustomer &ACustomer,
                                         db::Transaction *ATransaction, bool &AShared)
{
    // The table name goes into the statement text: only these three pass.
    static const QHash<QString, QChar> tables{{QStringLiteral("APROTOKOLYPERIODY"), QLatin1Char('T')},
                                              {QStringLiteral("APROTOKOLYDELNICI"), QLatin1Char('T')},
                                              {QStringLiteral("APROTOKOLYZAKLADNI"), QLatin1Char('S')}};
    const auto table = tables.constFind(ATable);
    if (table == tables.constEnd())
        throw Exception(QStringLiteral("Tabulka \"%1\" nemá číselnou řadu protokolů").arg(ATable));
    TCustomer customer = ACustomer;
    customer.CustType = *table;
    AShared = IsSharedSeries(customer, ATransaction);
    LockCustomers(ATransaction, customer, AShared);
    return customer;
}

namespace {

// The protocols of a customer's series: its own, or (shared) those of every
// customer of its table that shares the series.
QString Series705From(const QString &ATable, const TCustomer &ACustomer, bool AShared, QVariantMap &AParams)
{
    // No condition on the type is needed here, as the protocol table itself settles it.
    if (!AShared) {
        AParams.insert(CustomerKeyParams(ACustomer));
        return QStringLiteral("from %1 P\n%2").arg(ATable, KCustomerKeyCondition);
    }
    return QStringLiteral("from %1 P\ninner join\n%2 C\non C.ZO = P.ZO and C.DIVIZE = P.DIVIZE and "
                          "C.EVCISLO = P.EVCISLO and C.SPOLCISELNARADA = 1")
        .arg(ATable, CustomerTableName(ACustomer));
}

} // namespace

int TDM1NumberSeries::GetLast705Protocol(const QString &ATable, const TCustomer &ACustomer,
                                         db::Transaction *ATransaction)
{
    // The transaction must be started before Lock705Series, which reads the shared flag and takes
    // the lock in it.
    ATransaction = Started(ATransaction);
    bool shared = false;
    const TCustomer customer = Lock705Series(ATable, ACustomer, ATransaction, shared);
    QVariantMap params;
    const QString from = Series705From(ATable, customer, shared, params);
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select coalesce(max(P.PROTOKOL), 0) as PROTOKOL\n") + from, params)
        .toInt();
}

bool TDM1NumberSeries::Is705ProtocolUsed(const QString &ATable, const TCustomer &ACustomer, int AProtocol,
                                         db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    bool shared = false;
    const TCustomer customer = Lock705Series(ATable, ACustomer, ATransaction, shared);
    QVariantMap params{{QStringLiteral("P_PROTOKOL"), AProtocol}};
    QString from = Series705From(ATable, customer, shared, params);
    // The text for an own series already has a where clause, while the shared one ends in its join
    // condition; the number therefore needs "where" in one case and "and" in the other.
    from += shared ? QStringLiteral("\nwhere P.PROTOKOL = :P_PROTOKOL") : QStringLiteral(" and P.PROTOKOL = :P_PROTOKOL");
    return db::Statement::QueryValue(FDatabase, ATransaction, QStringLiteral("select count(*)\n") + from, params).toInt() > 0;
}

QVariant TDM1NumberSeries::GetLastZakladniCisloZkousky(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    // Basic exams are held by schools only.
    TCustomer school = ACustomer;
    // Only the type is overruled; ZO, DIVIZE and EVCISLO stay the caller's and must be those of a
    // school.
    school.CustType = QLatin1Char('S');
    const bool shared = IsSharedSeries(school, ATransaction);
    LockCustomers(ATransaction, school, shared);
    // The shared query takes no parameters, since the flag in SKOLY picks the rows. Both queries
    // give 0 for a series without exams.
    if (shared)
        return db::Statement::QueryValue(
            FDatabase, ATransaction,
            QStringLiteral("select coalesce(max(A.CISLOZKOUSKY),0) from AZAKLADNI A inner join SKOLY S on S.ZO = A.ZO "
                           "and S.DIVIZE = A.DIVIZE and S.EVCISLO = A.EVCISLO and    S.SPOLCISELNARADA = 1"));
    return db::Statement::QueryValue(
        FDatabase, ATransaction,
        QStringLiteral("select coalesce(max(CISLOZKOUSKY),0) from AZAKLADNI ") + KCustomerKeyCondition,
        CustomerKeyParams(school));
}

bool TDM1NumberSeries::IsZakladniCisloZkouskyUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction)
{
    // The steps match GetLastZakladniCisloZkousky, so the check and the search for the last number
    // wait for each other on the same school rows.
    ATransaction = Started(ATransaction);
    TCustomer school = ACustomer;
    school.CustType = QLatin1Char('S');
    const bool shared = IsSharedSeries(school, ATransaction);
    LockCustomers(ATransaction, school, shared);
    QVariantMap params{{QStringLiteral("P_CISLOZKOUSKY"), ANumber}};
    QString sql;
    if (shared) {
        sql = QStringLiteral("select count(*) from AZAKLADNI A inner join SKOLY S on S.ZO = A.ZO and S.DIVIZE = A.DIVIZE "
                             "and S.EVCISLO = A.EVCISLO and S.SPOLCISELNARADA = 1 where A.CISLOZKOUSKY = :P_CISLOZKOUSKY");
    } else {
        sql = QStringLiteral("select count(*) from AZAKLADNI ") + KCustomerKeyCondition +
              QStringLiteral(" and CISLOZKOUSKY = :P_CISLOZKOUSKY");
        // The shared text does not name the key parameters, so they are added only in this branch.
        params.insert(CustomerKeyParams(school));
    }
    return db::Statement::QueryValue(FDatabase, ATransaction, sql, params).toInt() > 0;
}

// The series belongs to the number of a testing body, not to a customer key, and has no shared
// form. The lock falls on the SKOLY rows whose ATBPLASTY equals AATB; when there are none, nothing
// is locked and the query still runs.
QVariant TDM1NumberSeries::TPG927SeriesValue(int AATB, const QString &ASQL, const QVariant &AValue,
                                             db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params{{QStringLiteral("P_ATB"), AATB}};
    // The school that owns the testing body stands for its series.
    LockRows(ATransaction, QStringLiteral("select ZO from SKOLY where ATBPLASTY = :P_ATB with lock"), params);
    // P_VALUE joins the parameters only after the lock, whose text names P_ATB alone. ASQL must
    // name P_VALUE exactly when AValue is given.
    if (AValue.isValid())
        params.insert(QStringLiteral("P_VALUE"), AValue);
    return db::Statement::QueryValue(FDatabase, ATransaction, ASQL, params);
}

QVariant TDM1NumberSeries::GetLastTPG927CisloZkousky(int AATB, db::Transaction *ATransaction)
{
    return TPG927SeriesValue(AATB, QStringLiteral("select coalesce(max(CISLOZKOUSKY),0) from ATPG927 where ATB = :P_ATB"),
                             QVariant(), ATransaction);
}

bool TDM1NumberSeries::IsTPG927CisloZkouskyUsed(int AATB, int ANumber, db::Transaction *ATransaction)
{
    return TPG927SeriesValue(AATB,
                             QStringLiteral("select count(*) from ATPG927 where ATB = :P_ATB and CISLOZKOUSKY = :P_VALUE"),
                             ANumber, ATransaction)
               .toInt()
        > 0;
}

// Courses are numbered in APROTOKOLYTPG927 and exams in ATPG927. The two series are separate but
// use the same school lock, so a course booking also waits for an exam booking of the same testing
// body.
int TDM1NumberSeries::GetLastTPG927Course(int AATB, db::Transaction *ATransaction)
{
    return TPG927SeriesValue(AATB,
                             QStringLiteral("select coalesce(max(CISLOKURZU),0) from APROTOKOLYTPG927 where ATB = :P_ATB"),
                             QVariant(), ATransaction)
        .toInt();
}

bool TDM1NumberSeries::IsTPG927CourseUsed(int AATB, int ACourse, db::Transaction *ATransaction)
{
    return TPG927SeriesValue(
               AATB, QStringLiteral("select count(*) from APROTOKOLYTPG927 where ATB = :P_ATB and CISLOKURZU = :P_VALUE"),
               ACourse, ATransaction)
               .toInt()
        > 0;
}

// AColumn goes into the statement text, so it must be a fixed column name such as the callers here
// pass. The stored value is returned as it is; a null is not turned into 0.
QVariant TDM1NumberSeries::LastOsv(const QString &AColumn, const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    // The number is kept in the technologist's row: read under its lock, so
    // that the update that follows in the same transaction is the only one.
    TCustomer technologist = ACustomer;
    technologist.CustType = QLatin1Char('T');
    // False locks this technologist's row alone, whatever its SPOLCISELNARADA says, because the
    // number read here lives in that one row.
    LockCustomers(ATransaction, technologist, false);
    return db::Statement::QueryValue(FDatabase, ATransaction,
                                     QStringLiteral("select %1 from TECHNOLOGOVE %2").arg(AColumn, KCustomerKeyCondition),
                                     CustomerKeyParams(technologist));
}

// Overwrites the stored number without comparing it with the old one and takes no lock beforehand.
// Called in the transaction in which LastOsv read the number, it finds the row still held.
void TDM1NumberSeries::SetLastOsv(const QString &AColumn, const TCustomer &ACustomer, const QVariant &AValue,
                                  db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    QVariantMap params = CustomerKeyParams(ACustomer);
    params.insert(QStringLiteral("P_VALUE"), AValue);
    db::Statement::ExecuteSql(FDatabase, ATransaction,
                              QStringLiteral("update TECHNOLOGOVE set %1 = :P_VALUE %2").arg(AColumn, KCustomerKeyCondition),
                              params);
}

QVariant TDM1NumberSeries::GetLastDelniciOsv(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return LastOsv(QStringLiteral("OSVEDCENI_ZASKOLENI"), ACustomer, ATransaction);
}

QVariant TDM1NumberSeries::GetLastPeriodyOsv(const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    return LastOsv(QStringLiteral("OSVEDCENI_PERIODY"), ACustomer, ATransaction);
}

void TDM1NumberSeries::SetLastDelniciOsv(const TCustomer &ACustomer, const QVariant &AValue,
                                         db::Transaction *ATransaction)
{
    SetLastOsv(QStringLiteral("OSVEDCENI_ZASKOLENI"), ACustomer, AValue, ATransaction);
}

void TDM1NumberSeries::SetLastPeriodyOsv(const TCustomer &ACustomer, const QVariant &AValue,
                                         db::Transaction *ATransaction)
{
    SetLastOsv(QStringLiteral("OSVEDCENI_PERIODY"), ACustomer, AValue, ATransaction);
}

// Null, empty and blank input give a null result, and so does a successor that has no text; "no
// number" thus stays null and does not become an empty string.
QVariant TDM1NumberSeries::IncOsv(const QVariant &AOsv)
{
    if (AOsv.isNull() || AOsv.toString().trimmed().isEmpty())
        return QVariant();
    TOsvNumber next;
    OsvNext(StrToOsv(AOsv.toString()), next);
    const QString text = OsvToStr(next);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Gives a welder a card number once: a card already in PRUKAZY_VYDAT is returned as it is;
// otherwise the school's last number is raised, stored back and recorded for the welder. For a
// customer other than a school the card comes back blank. A missing school row raises an exception
// before anything is written.
TPrukazRec TDM1NumberSeries::BookNewCard(qint64 AWelderID, const TCustomer &ACustomer, db::Transaction *ATransaction)
{
    TPrukazRec card;
    if (ACustomer.CustType != QLatin1Char('S'))
        return card;
    // The lock needs a transaction, so a local one serves when the caller gives none. It is
    // declared before the guard and therefore outlives it.
    db::Transaction own(FDatabase);
    db::Transaction *transaction = ATransaction ? Started(ATransaction) : &own;
    db::TransactionGuard guard(*transaction);

    const QVariantMap welder{{QStringLiteral("P_IDSVARECE"), AWelderID}};
    const QVariantList issued = db::Statement::QueryValues(
        FDatabase, transaction, QStringLiteral("select PRUKAZ1, PRUKAZ2, PRUKAZ3 from PRUKAZY_VYDAT where IDSVARECE = :P_IDSVARECE"),
        welder);
    // This branch ends before the school's row is locked, so asking again for a welder with a card
    // does not hold up other bookings.
    if (!issued.isEmpty()) {
        card.SetPrukaz1(issued[0].toInt());
        card.SetPrukaz2(issued[1].toString());
        card.SetPrukaz3(issued[2].toString());
        guard.Commit();
        return card;
    }

    // The school's row is the lock of its series: a second booking waits
    // until the first one's transaction has ended, then reads its number.
    const QVariantMap school = CustomerKeyParams(ACustomer);
    const QVariantList last = LockRows(
        transaction, QStringLiteral("select PRUKAZ2, PRUKAZ3, ZO from SKOLY %1 with lock").arg(KCustomerKeyCondition), school);
    // A transaction is certain here, so an empty list can only mean that no school has this key.
    if (last.isEmpty())
        throw Exception(QStringLiteral("Škola \"%1\" nebyla nalezena, číslo svářečského průkazu nelze přidělit")
                            .arg(ACustomer.ToString()));
    // The card is first loaded with the school's stored number and then moved on by one, so SKOLY
    // must hold the last number issued, not the next free one.
    card.SetPrukaz1(ACustomer.ZO);
    card.SetPrukaz2Ex(ACustomer.EvCislo, last[0].toInt());
    card.SetPrukaz3(last[1].toString());
    ++card;

    // The copy starts from the key parameters because the condition of the update needs them too.
    QVariantMap update = school;
    // Only the number within the second part goes back to SKOLY; the next booking joins it with
    // EvCislo again through SetPrukaz2Ex. PRUKAZY_VYDAT receives the whole second part.
    update.insert(QStringLiteral("P_PRUKAZ2"), QString::number(card.GetPrukaz2Number()));
    // An empty third part is stored as null, and the insert reuses this value so that both tables
    // agree.
    update.insert(QStringLiteral("P_PRUKAZ3"), card.Prukaz3().isEmpty() ? QVariant() : QVariant(card.Prukaz3()));
    db::Statement::ExecuteSql(FDatabase, transaction,
                              QStringLiteral("update SKOLY set PRUKAZ2 = :P_PRUKAZ2, PRUKAZ3 = :P_PRUKAZ3 ") + KCustomerKeyCondition,
                              update);
    // The update and this insert run in the transaction that holds the lock, so the raised number
    // and the welder's card become visible to others together.
    db::Statement::ExecuteSql(FDatabase, transaction,
                              QStringLiteral("insert into PRUKAZY_VYDAT(IDSVARECE,PRUKAZ1,PRUKAZ2,PRUKAZ3) "
                                             "values(:P_IDSVARECE,:P_PRUKAZ1,:P_PRUKAZ2,:P_PRUKAZ3)"),
                              {{QStringLiteral("P_IDSVARECE"), AWelderID},
                               {QStringLiteral("P_PRUKAZ1"), card.Prukaz1()},
                               {QStringLiteral("P_PRUKAZ2"), card.Prukaz2()},
                               {QStringLiteral("P_PRUKAZ3"), update.value(QStringLiteral("P_PRUKAZ3"))}});
    guard.Commit();
    return card;
}

// Takes no lock. A testing body that no school owns gives a default customer, which callers must
// be ready for; a found one has type S because only SKOLY is searched.
TCustomer TDM1NumberSeries::GetCustomerFromATB(int AATB, db::Transaction *ATransaction)
{
    ATransaction = Started(ATransaction);
    const QVariantList row = db::Statement::QueryValues(
        FDatabase, ATransaction, QStringLiteral("select ZO,DIVIZE,EVCISLO from SKOLY where ATBPLASTY = :P_ATB"),
        {{QStringLiteral("P_ATB"), AATB}});
    if (row.size() < 3)
        return TCustomer();
    return TCustomer::Create(QStringLiteral("S"), row[0].toInt(), row[1].toInt(), row[2].toInt());
}
