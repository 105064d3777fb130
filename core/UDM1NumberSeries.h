#pragma once
// The number series that protocols, exams, certificates and welder cards
// take their next numbers from.
//
// Each read returns the highest number stored; the caller adds one and
// saves its row. So that two users never get the same number, a read made
// in the caller's transaction first locks the customer rows the series
// depends on (the customer's own row, or every row of its table for a
// shared series): a second user's read waits until the first one's
// transaction has ended and then sees the number saved there. The caller
// therefore passes the (read-committed) transaction in which it saves the
// numbered row; without one the read runs in a short transaction of its own
// and reserves nothing.

#include "core/base/METypes.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/Transaction.h"

#include <QVariant>

class TDM1NumberSeries
{
public:
    explicit TDM1NumberSeries(db::Attachment &ADatabase) : FDatabase(ADatabase) {}

    // The highest protocol number over the five EN/ISO protocol tables, of
    // the customer or (shared series) of every customer of its type; 0 when
    // there is none.
    int GetLastENProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // Whether an EN/ISO exam of the customer's series (the same series as
    // GetLastENProtocol) already has the exam number; read under the series
    // lock, so that a number proposed earlier is checked again before the
    // exam is saved.
    bool IsENProtocolUsed(const TCustomer &ACustomer, int AProtocol, db::Transaction *ATransaction = nullptr);
    // The highest EN/ISO course number (AKURZYUREDNI) of the customer, or,
    // when it shares its series, of every customer of its type that shares
    // it; 0 when there is none.
    int GetLastKurzUredni(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // Whether a course of the customer's series already has the number.
    bool IsKurzUredniUsed(const TCustomer &ACustomer, int AProtocol, db::Transaction *ATransaction = nullptr);
    // The highest railway exam number (APROTOKOLYTNZ, both codes) of the
    // customer, or, when it shares its series, over every customer of its
    // type that shares it; 0 when there is none.
    int GetLastTNZProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // The same over the railway courses (AKURZYTNZ).
    int GetLastTNZCourse(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // Whether a railway exam or course of the customer's series already has
    // the number; read under the series lock, so that a number proposed
    // earlier is checked again before it is saved.
    bool IsTNZProtocolUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction = nullptr);
    bool IsTNZCourseUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction = nullptr);
    // The highest protocol number of a ČSN 05 0705 protocol table
    // (APROTOKOLYPERIODY, APROTOKOLYDELNICI: technologists;
    // APROTOKOLYZAKLADNI: schools) of the customer, or, when the customer
    // shares its series (SPOLCISELNARADA = 1), over every customer of its
    // table that shares it; 0 when there is none. Any other table raises.
    int GetLast705Protocol(const QString &ATable, const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // Whether the number is already used in the customer's series of that
    // table (its own protocols, or every sharing customer's): a number
    // proposed earlier is checked again with it before the row is saved.
    bool Is705ProtocolUsed(const QString &ATable, const TCustomer &ACustomer, int AProtocol,
                           db::Transaction *ATransaction = nullptr);
    // The highest basic-exam number of the school, or of every school in
    // the shared series.
    QVariant GetLastZakladniCisloZkousky(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    // Whether a basic exam of the school's series (its own, or every school
    // sharing it) already has the number; read under the series lock, so
    // that a number proposed earlier is checked again before it is saved.
    bool IsZakladniCisloZkouskyUsed(const TCustomer &ACustomer, int ANumber, db::Transaction *ATransaction = nullptr);
    // The highest TPG 927 04 exam number of the testing body AATB.
    QVariant GetLastTPG927CisloZkousky(int AATB, db::Transaction *ATransaction = nullptr);
    // Whether an exam of the testing body AATB already has the number; read
    // under the same lock, so that a proposal is checked again at save.
    bool IsTPG927CisloZkouskyUsed(int AATB, int ANumber, db::Transaction *ATransaction = nullptr);
    // The highest TPG 927 04 course number of the testing body AATB (0 when
    // it has none), and whether a course number is taken; both under the
    // lock of the school that holds AATB.
    int GetLastTPG927Course(int AATB, db::Transaction *ATransaction = nullptr);
    bool IsTPG927CourseUsed(int AATB, int ACourse, db::Transaction *ATransaction = nullptr);

    // The technologist's last certificate numbers (trained workers,
    // periodic re-examinations) and their update; a null value stores NULL.
    QVariant GetLastDelniciOsv(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    QVariant GetLastPeriodyOsv(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);
    void SetLastDelniciOsv(const TCustomer &ACustomer, const QVariant &AValue, db::Transaction *ATransaction = nullptr);
    void SetLastPeriodyOsv(const TCustomer &ACustomer, const QVariant &AValue, db::Transaction *ATransaction = nullptr);
    // The certificate number after AOsv (A999999 is followed by B000000);
    // null for a blank text; an invalid one raises.
    static QVariant IncOsv(const QVariant &AOsv);

    // The card number of a welder examined at a school: the card he has,
    // or the school's next one, booked for him. Other customers get an
    // empty card; a school that does not exist raises.
    TPrukazRec BookNewCard(qint64 AWelderID, const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr);

    // The school customer whose plastics testing body is AATB; an empty
    // customer when there is none.
    TCustomer GetCustomerFromATB(int AATB, db::Transaction *ATransaction = nullptr);

private:
    // Locks the rows the statement selects in the caller's transaction,
    // waiting for other users' transactions that hold them; answers the
    // first row (empty without a transaction or a row).
    QVariantList LockRows(db::Transaction *ATransaction, const QString &ASQL, const QVariantMap &AParams);
    void LockCustomers(db::Transaction *ATransaction, const TCustomer &ACustomer, bool AShared);
    bool IsSharedSeries(const TCustomer &ACustomer, db::Transaction *ATransaction);
    int LastProtocol(const QString &AFrom, const TCustomer &ACustomer, db::Transaction *ATransaction);
    // The "from ... where" of a customer's protocol series over AFrom (alias
    // P), the customer rows locked; its parameters go into AParams.
    QString ProtocolSeries(const QString &AFrom, const TCustomer &ACustomer, db::Transaction *ATransaction,
                           QVariantMap &AParams);
    QString KurzUredniSeries(const TCustomer &ACustomer, db::Transaction *ATransaction, QVariantMap &AParams);
    // The customer of a ČSN 05 0705 protocol table with the type of that
    // table, and its series (own or shared), the rows locked.
    TCustomer Lock705Series(const QString &ATable, const TCustomer &ACustomer, db::Transaction *ATransaction,
                            bool &AShared);
    // The lock of the school that holds the testing body AATB, then the
    // value of ASQL (parameter :P_ATB and, when given, :P_VALUE).
    QVariant TPG927SeriesValue(int AATB, const QString &ASQL, const QVariant &AValue, db::Transaction *ATransaction);
    // A value (AWhat) over the rows of a railway table in the customer's
    // series, the series locked; with ANumber only the rows of that number.
    QVariant TNZSeriesValue(const QString &ATable, const QString &AWhat, const TCustomer &ACustomer,
                            const QVariant &ANumber, db::Transaction *ATransaction);
    QVariant LastOsv(const QString &AColumn, const TCustomer &ACustomer, db::Transaction *ATransaction);
    void SetLastOsv(const QString &AColumn, const TCustomer &ACustomer, const QVariant &AValue,
                    db::Transaction *ATransaction);

    db::Attachment &FDatabase;
};

// The table of a customer type: SKOLY for 'S', TECHNOLOGOVE for 'T'; any
// other type raises.
QString CustomerTableName(const TCustomer &ACustomer);
// The customer's key as statement parameters P_ZO, P_DIVIZE, P_EVCISLO.
QVariantMap CustomerKeyParams(const TCustomer &ACustomer);
