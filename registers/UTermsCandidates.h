#pragma once
// Re-examination candidates of one standard family, without widgets: the
// candidate query with its filter (bound values only), and the rows read into
// welders with their exams, in the order of the query.

#include "registers/UTermsConditions.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {
class Attachment;
class Transaction;
} // namespace db

enum class TTermsFamily { tf705, tfEN, tfTNZ };

// The tables of a family.
struct TTermsTables
{
    QString Terms;        // TERMINYPERIODY, TERMINYEN, TERMINYTNZ
    QString Invitations;  // POZVANKYPERIODY, POZVANKYEN, POZVANKYTNZ
    QString Generator;    // GEN_TERMINY..._ID
    bool HasTypOdber;     // the terms table keeps TYPODBER
};
TTermsTables TermsTables(TTermsFamily AFamily);

struct TCandidateFilter
{
    int IgnoreDays = 60;           // invitations to terms later than today - N exclude
    QDate PlatnostOd;
    QDate PlatnostDo;
    bool PozvankyDomu = true;      // 'D'
    bool PozvankyPodnik = true;    // 'P'
    bool PozvankyNikdy = false;    // 'N'
    QVariant Zamestnavatel;        // null: any employer
    bool TNZCD = true;             // railway: ČD TNŽ 05 0715
    bool TNMHD = true;             // railway: TN MHD 05 0715
};

struct TCandidateExam
{
    QString Zkouska;
    QDate PlatnostDo;
    QVariant Metoda;   // EN: the first process, null when the designation is unreadable
    QVariant CisloEN;  // railway: the standard code
};

struct TCandidateWelder
{
    qint64 IDSvarece = 0;
    QString Jmeno;
    QString DatumNarMNar;
    QString Zamestnavatel;
    QString Email;
    QDate PlatnostDo;  // the earliest validity end of his exams (null when none has one)
    std::vector<TCandidateExam> Exams;
};

// The candidate statement and its values, built before each load.
class TCandidateQuery
{
public:
    explicit TCandidateQuery(TTermsFamily AFamily);

    TTermsFamily Family() const { return FFamily; }
    // Sets the conditions from the filter.
    void Prepare(const TCandidateFilter &AFilter);
    QString SQL() const;
    QVariantMap Params() const;
    TMSqlConditions &Conditions() { return FConditions; }

private:
    TTermsFamily FFamily;
    TMSqlConditions FConditions;
    QVariantMap FParams;
};

// Progress: the position in per cent; answers false when the user cancelled.
using TCandidateProgress = std::function<bool(int APercent)>;

// Runs the prepared query in ATransaction, reads every row first and then
// groups the rows into welders (a new welder where the ID changes). ČSN 05
// 0705 rows take their validity from their own safety group and are dropped
// outside the window; a welder left without exams is not listed. Progress is
// reported every T div 90 rows; a cancel stops the grouping and answers what
// was read so far.
std::vector<TCandidateWelder> LoadCandidates(db::Attachment &ADatabase, db::Transaction *ATransaction,
                                             const TCandidateQuery &AQuery, const TCandidateFilter &AFilter,
                                             const TCandidateProgress &AProgress = {});

// "d.m.yyyy, place" as the candidate list shows the birth.
QString DatumNarMNarText(const QVariant &ADatumNar, const QVariant &AMNar);
