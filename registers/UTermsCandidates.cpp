/*
 * Finds the welders whose exams run out inside a date window and who have no recent or coming
 * invitation. TCandidateQuery joins a fixed select and where part per family with the optional
 * conditions that Prepare switches on, so Prepare must run before SQL and Params are used.
 * LoadCandidates runs the statement, reads all rows and folds neighbouring rows of one welder into
 * one entry, which works only because each statement is ordered by IDSVARECE first. For the tf705
 * family the SQL window is a coarse sieve, and the exact validity is worked out row by row.
 */
#include "registers/UTermsCandidates.h"

#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "platform/db/Statement.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

const QString CondPozvanky = QStringLiteral("COND_POZVANKY");
const QString CondZamestnavatel = QStringLiteral("COND_ZAMESTNAVATEL");

// The welder's columns every family reads (no blobs: the photo stays in the
// database).
const QString WelderColumns = QStringLiteral(
    "O.IDSVARECE, O.C_JMENO, O.DATUMNAR, O.MNAR, O.ZAMESTNAVATEL, O.EMAIL as C_EMAIL, O.POZVANKY");

// The union drops rows equal in all three columns, so an exam held in both tables comes once.
// Exams of the same designation with different dates stay separate rows, although the date itself
// is not selected outside.
QString Select705()
{
    return QStringLiteral(
               "select %1, O.BEZP610, O.BEZP630, O.BEZP650, O.BEZPOSTATNI, O.BEZPPLASTY, Z.ZKOUSKA\n"
               "from OSOBNI O\n"
               "inner join (select IDSVARECE, ZKOUSKA, DATUMZKOUSKY from D705\n"
               "            union\n"
               "            select IDSVARECE, ZKOUSKA, DATUMZKOUSKY from D705ZASKOLENI) Z\n"
               "  on Z.IDSVARECE = O.IDSVARECE")
        .arg(WelderColumns);
}

// A term later than today less P_IGNOREDAYS blocks the welder for all his exams: with 30 days on
// 31 March, terms from 2 March on count, future ones included. The second part passes a welder if
// any one of the five dates plus two years falls in the window, whichever group the exam of the
// row belongs to; LoadCandidates sorts those rows out.
const char *const Where705 =
    "not exists (select 1 from POZVANKYPERIODY P\n"
    "            inner join TERMINYPERIODY T on T.ID = P.IDTERMINU\n"
    "            where P.IDSVARECE = O.IDSVARECE\n"
    "              and T.DATUMZKOUSKY > current_date - cast(:P_IGNOREDAYS as integer))\n"
    "and (dateadd(2 year to O.BEZP610) between :P_PLATNOSTOD and :P_PLATNOSTDO\n"
    "  or dateadd(2 year to O.BEZP630) between :P_PLATNOSTOD and :P_PLATNOSTDO\n"
    "  or dateadd(2 year to O.BEZP650) between :P_PLATNOSTOD and :P_PLATNOSTDO\n"
    "  or dateadd(2 year to O.BEZPOSTATNI) between :P_PLATNOSTOD and :P_PLATNOSTDO\n"
    "  or dateadd(2 year to O.BEZPPLASTY) between :P_PLATNOSTOD and :P_PLATNOSTDO)";

QString SelectEN()
{
    return QStringLiteral("select %1, D.ZKOUSKA, D.C_DATUMPLATNOSTI as PLATNOSTDO\n"
                          "from OSOBNI O\n"
                          "inner join DEN D on D.IDSVARECE = O.IDSVARECE")
        .arg(WelderColumns);
}

// Here an invitation blocks only the exam with the same designation, so a welder invited for one
// exam is still offered with his others.
const char *const WhereEN =
    "not exists (select 1 from POZVANKYEN P\n"
    "            inner join TERMINYEN T on T.ID = P.IDTERMINU\n"
    "            where P.IDSVARECE = O.IDSVARECE and P.ZKOUSKA = D.ZKOUSKA\n"
    "              and T.DATUMZKOUSKY > current_date - cast(:P_IGNOREDAYS as integer))\n"
    "and D.C_DATUMPLATNOSTI between :P_PLATNOSTOD and :P_PLATNOSTDO";

QString SelectTNZ()
{
    return QStringLiteral("select %1, D.ZKOUSKA, D.CISLOEN, D.DATUMPLATNOSTI as PLATNOSTDO\n"
                          "from OSOBNI O\n"
                          "inner join DTNZ D on D.IDSVARECE = O.IDSVARECE")
        .arg(WelderColumns);
}

// The standard code is compared as well as the designation, so the same designation under another
// code is not blocked. The two switches each let one code through, and with both at 0 no row
// passes.
const char *const WhereTNZ =
    "not exists (select 1 from POZVANKYTNZ P\n"
    "            inner join TERMINYTNZ T on T.ID = P.IDTERMINU\n"
    "            where P.IDSVARECE = O.IDSVARECE and P.ZKOUSKA = D.ZKOUSKA\n"
    "              and P.CISLOEN is not distinct from D.CISLOEN\n"
    "              and T.DATUMZKOUSKY > current_date - cast(:P_IGNOREDAYS as integer))\n"
    "and D.DATUMPLATNOSTI between :P_PLATNOSTOD and :P_PLATNOSTDO\n"
    "and ((cast(:P_CD as integer) = 1 and D.CISLOEN = 50715)\n"
    "  or (cast(:P_MHD as integer) = 1 and D.CISLOEN = 50716))";

// Takes both date and timestamp columns; null gives an invalid QDate, which the callers that
// compare dates test for.
QDate ToDate(const QVariant &AValue)
{
    if (AValue.isNull())
        return {};
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime().date();
    return AValue.toDate();
}

// The validity of a ČSN 05 0705 exam: its safety group's date plus the
// rule's period, null when the designation or the date cannot be read.
QDate Platnost705(TMEWeldersBaseExam &AExam, const db::Statement &ARow, const QString &AZkouska)
{
    try {
        AExam.SetZkouska(AZkouska);
        // The exam answers the name of the column that holds its date, so a column it names has to
        // be among those Select705 reads.
        const QString field = AExam.SafetyFieldName();
        if (field.isEmpty())
            return {};
        const QDate date = ToDate(ARow.Value(field));
        if (!date.isValid())
            return {};
        return AExam.GetExpirationDate(QDateTime(date, QTime(0, 0))).date();
    } catch (const std::exception &) {
        return {};
    }
}

// Null stands for a designation that cannot be read or has no method. AssignEN passes over such an
// exam, so it is shown among the candidates but never invited by that rule.
QVariant MetodaEN(TMEWeldersENExam &AExam, const QString &AZkouska)
{
    try {
        AExam.SetZkouska(AZkouska);
        const QVariant method = AExam.GetMethod();
        return method.isNull() ? QVariant() : QVariant(method.toInt());
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

TTermsTables TermsTables(TTermsFamily AFamily)
{
    switch (AFamily) {
    case TTermsFamily::tf705:
        return {QStringLiteral("TERMINYPERIODY"), QStringLiteral("POZVANKYPERIODY"),
                QStringLiteral("GEN_TERMINYPERIODY_ID"), false};
    case TTermsFamily::tfEN:
        return {QStringLiteral("TERMINYEN"), QStringLiteral("POZVANKYEN"), QStringLiteral("GEN_TERMINYEN_ID"), true};
    case TTermsFamily::tfTNZ:
        break;
    }
    return {QStringLiteral("TERMINYTNZ"), QStringLiteral("POZVANKYTNZ"), QStringLiteral("GEN_TERMINYTNZ_ID"), true};
}

TCandidateQuery::TCandidateQuery(TTermsFamily AFamily) : FFamily(AFamily)
{
    // The text of this condition depends on how many boxes are checked, so it stays empty until
    // Prepare writes it.
    FConditions.Add(CondPozvanky, QString());
    FConditions.Add(CondZamestnavatel, QStringLiteral("O.ZAMESTNAVATEL is not distinct from :P_ZAMESTNAVATEL"));
}

void TCandidateQuery::Prepare(const TCandidateFilter &AFilter)
{
    // Conditions are cancelled first so that a query prepared a second time does not keep those of
    // the earlier filter.
    FConditions.CancelAll();
    // The invitation settings of the checked boxes, each a bound value.
    QStringList letters;
    if (AFilter.PozvankyDomu)
        letters << QStringLiteral("D");
    if (AFilter.PozvankyPodnik)
        letters << QStringLiteral("P");
    if (AFilter.PozvankyNikdy)
        letters << QStringLiteral("N");
    // With no box checked the condition stays off and every setting passes, null included. With D
    // and N checked the text becomes O.POZVANKY in (:P_POZVANKY1, :P_POZVANKY2), bound to D and N
    // in that order.
    if (!letters.isEmpty()) {
        QStringList params;
        for (int i = 0; i < letters.size(); ++i) {
            const QString name = QStringLiteral("P_POZVANKY%1").arg(i + 1);
            params << QLatin1Char(':') + name;
            FConditions.SetParam(CondPozvanky, name, letters.at(i));
        }
        FConditions.SetText(CondPozvanky, QStringLiteral("O.POZVANKY in (%1)").arg(params.join(QStringLiteral(", "))));
        FConditions.SetEnabled(CondPozvanky, true);
    }
    // A null or empty employer means no restriction, not a search for welders without an employer.
    if (!AFilter.Zamestnavatel.isNull() && !AFilter.Zamestnavatel.toString().isEmpty()) {
        FConditions.SetEnabled(CondZamestnavatel, true);
        FConditions.SetParam(CondZamestnavatel, QStringLiteral("P_ZAMESTNAVATEL"), AFilter.Zamestnavatel);
    }
    FParams.clear();
    FParams.insert(QStringLiteral("P_IGNOREDAYS"), AFilter.IgnoreDays);
    FParams.insert(QStringLiteral("P_PLATNOSTOD"), AFilter.PlatnostOd);
    FParams.insert(QStringLiteral("P_PLATNOSTDO"), AFilter.PlatnostDo);
    // Only the where part of this family names these two parameters, so the other families do not
    // get them.
    if (FFamily == TTermsFamily::tfTNZ) {
        FParams.insert(QStringLiteral("P_CD"), AFilter.TNZCD ? 1 : 0);
        FParams.insert(QStringLiteral("P_MHD"), AFilter.TNMHD ? 1 : 0);
    }
}

// IDSVARECE has to stay first in each order, or LoadCandidates would split a welder into several
// entries. The tf705 order has no validity date because that date is known only after the rows are
// read.
QString TCandidateQuery::SQL() const
{
    switch (FFamily) {
    case TTermsFamily::tf705:
        return FConditions.Build(Select705(), QLatin1String(Where705), QStringLiteral("O.IDSVARECE"));
    case TTermsFamily::tfEN:
        return FConditions.Build(SelectEN(), QLatin1String(WhereEN), QStringLiteral("O.IDSVARECE, D.C_DATUMPLATNOSTI"));
    case TTermsFamily::tfTNZ:
        break;
    }
    return FConditions.Build(SelectTNZ(), QLatin1String(WhereTNZ), QStringLiteral("O.IDSVARECE, D.DATUMPLATNOSTI"));
}

// The number of P_POZVANKY parameters changes with the filter, so the text and the values must
// come from the same Prepare.
QVariantMap TCandidateQuery::Params() const
{
    QVariantMap params = FParams;
    params.insert(FConditions.Params());
    return params;
}

// The date follows the short format of the default locale, so the text is meant for display and
// not for sorting or reading back.
QString DatumNarMNarText(const QVariant &ADatumNar, const QVariant &AMNar)
{
    const QDate date = ToDate(ADatumNar);
    return QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(", ") + AMNar.toString();
}

std::vector<TCandidateWelder> LoadCandidates(db::Attachment &ADatabase, db::Transaction *ATransaction,
                                             const TCandidateQuery &AQuery, const TCandidateFilter &AFilter,
                                             const TCandidateProgress &AProgress)
{
    const TTermsFamily family = AQuery.Family();
    db::Statement query(ADatabase, ATransaction, AQuery.SQL());
    query.SetParams(AQuery.Params());
    query.Execute();

    // Every row is read first, the safety dates and designations decoded.
    struct TRow
    {
        qint64 ID;
        QString Jmeno, DatumNarMNar, Zamestnavatel, Email;
        TCandidateExam Exam;
    };
    // Reading everything first gives the total that the progress needs, and lets the query close
    // before AProgress is called.
    std::vector<TRow> rows;
    // One exam object of each kind serves all rows; each row sets its own designation before
    // asking for anything.
    TMEWeldersBaseExam exam705;
    TMEWeldersENExam examEN;
    while (query.Fetch()) {
        TRow row{query.Value(QStringLiteral("IDSVARECE")).toLongLong(),
                 query.Value(QStringLiteral("C_JMENO")).toString(),
                 DatumNarMNarText(query.Value(QStringLiteral("DATUMNAR")), query.Value(QStringLiteral("MNAR"))),
                 query.Value(QStringLiteral("ZAMESTNAVATEL")).toString(),
                 query.Value(QStringLiteral("C_EMAIL")).toString(),
                 {}};
        row.Exam.Zkouska = query.Value(QStringLiteral("ZKOUSKA")).toString();
        if (family == TTermsFamily::tf705) {
            row.Exam.PlatnostDo = Platnost705(exam705, query, row.Exam.Zkouska);
            // Only the exams whose own safety group runs out inside the window.
            if (!row.Exam.PlatnostDo.isValid() || row.Exam.PlatnostDo < AFilter.PlatnostOd ||
                row.Exam.PlatnostDo > AFilter.PlatnostDo)
                continue;
        } else {
            row.Exam.PlatnostDo = ToDate(query.Value(QStringLiteral("PLATNOSTDO")));
        }
        if (family == TTermsFamily::tfEN)
            row.Exam.Metoda = MetodaEN(examEN, row.Exam.Zkouska);
        if (family == TTermsFamily::tfTNZ)
            row.Exam.CisloEN = query.Value(QStringLiteral("CISLOEN"));
        rows.push_back(std::move(row));
    }
    query.Close();

    std::vector<TCandidateWelder> welders;
    const int total = static_cast<int>(rows.size());
    // Keeps the number of progress calls near 90: 450 rows give step 5 and exactly 90 calls. Under
    // 90 rows the division gives 0, and the max turns it into 1 so that the modulo below is valid.
    const int step = std::max(1, total / 90);
    for (int i = 0; i < total; ++i) {
        TRow &row = rows[static_cast<size_t>(i)];
        // Only the last welder is compared, which is enough while the rows of one welder stand
        // together. His personal data come from his first row.
        if (welders.empty() || welders.back().IDSvarece != row.ID) {
            TCandidateWelder welder;
            welder.IDSvarece = row.ID;
            welder.Jmeno = row.Jmeno;
            welder.DatumNarMNar = row.DatumNarMNar;
            welder.Zamestnavatel = row.Zamestnavatel;
            welder.Email = row.Email;
            welders.push_back(std::move(welder));
        }
        // Taken after the push_back, which may move the vector's elements and would leave an
        // earlier reference dangling.
        TCandidateWelder &welder = welders.back();
        // The welder gets the earliest valid date of his exams; exams without a readable date do
        // not count. This must come before the exam is moved away below.
        if (row.Exam.PlatnostDo.isValid() && (!welder.PlatnostDo.isValid() || welder.PlatnostDo > row.Exam.PlatnostDo))
            welder.PlatnostDo = row.Exam.PlatnostDo;
        welder.Exams.push_back(std::move(row.Exam));
        // A false answer stops the folding and the welders gathered so far are returned, the last
        // perhaps with only part of his exams. An empty result never gets here, so total is not
        // zero in the division.
        if ((i + 1) % step == 0 && AProgress && !AProgress((i + 1) * 100 / total))
            break;
    }
    return welders;
}
