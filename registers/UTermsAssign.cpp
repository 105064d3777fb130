/*
 * Chooses which candidate exams one term takes and stores the result. The Assign functions walk
 * the list in the order given and leave it unchanged: they answer the invitations and the indices
 * of the rows used. SaveTerm writes a term with its invitations, and ApplyAssignment takes the
 * used rows out of the list. The indices count in the list as it was when assigned, so it must not
 * be sorted, filtered or reloaded before ApplyAssignment.
 */
#include "registers/UTermsAssign.h"

#include "examrules/UMEWeldersENExam.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <numeric>

namespace {

// A designation that cannot be read leaves both values null, and the invitation is still made.
// AExam is reused from call to call, so SetZkouska has to come before the values are asked for.
void DecodeEN(TMEWeldersENExam &AExam, TTermInvitation &AInvitation)
{
    try {
        AExam.SetZkouska(AInvitation.Zkouska);
        const QVariant cislo = AExam.CisloEN();
        const QVariant metoda = AExam.GetMethod();
        AInvitation.CisloEN = cislo.isNull() ? QVariant() : QVariant(cislo.toInt());
        AInvitation.Metoda = metoda.isNull() ? QVariant() : QVariant(metoda.toInt());
    } catch (const std::exception &) {
        AInvitation.CisloEN = QVariant();
        AInvitation.Metoda = QVariant();
    }
}

QVariant DateOrNull(const QDate &ADate)
{
    return ADate.isValid() ? QVariant(ADate) : QVariant();
}

} // namespace

TTermAssignment Assign705(const std::vector<TCandidateWelder> &AWelders, int AMax)
{
    TTermAssignment result;
    // An AMax of zero or less gives an empty assignment.
    for (int w = 0; w < static_cast<int>(AWelders.size()) && result.WeldersInvited < AMax; ++w) {
        result.Invitations.push_back({AWelders[static_cast<size_t>(w)].IDSvarece, {}, {}, {}});
        result.RemovedWelders.push_back(w);
        ++result.WeldersInvited;
    }
    return result;
}

// A negative limit counts as zero, so it takes nothing from the other processes: limits 4, 3 and
// -2 sum to 7, and AMax 10 then gives 7.
int ENMaxPocet(int AMax, const std::map<int, int> &ALimits)
{
    const int sum = std::accumulate(ALimits.begin(), ALimits.end(), 0,
                                    [](int ASum, const auto &AItem) { return ASum + std::max(0, AItem.second); });
    return std::min(AMax, sum);
}

TTermAssignment AssignEN(const std::vector<TCandidateWelder> &AWelders, int AMax, const std::map<int, int> &ALimits)
{
    TTermAssignment result;
    const int m = ENMaxPocet(AMax, ALimits);
    const int l = std::accumulate(ALimits.begin(), ALimits.end(), 0,
                                  [](int ASum, const auto &AItem) { return ASum + std::max(0, AItem.second); });
    int e = 0;
    TMEWeldersENExam exam;
    // Both totals are checked between welders only. Inside a welder the limit of each process
    // decides, which also keeps e from passing l; the test of e just ends the walk once every
    // process is full.
    for (int r = 0; r < static_cast<int>(AWelders.size()) && result.WeldersInvited < m && e < l; ++r) {
        const TCandidateWelder &welder = AWelders[static_cast<size_t>(r)];
        int invited = 0;
        std::vector<std::pair<int, int>> used;
        for (int x = 0; x < static_cast<int>(welder.Exams.size()); ++x) {
            const TCandidateExam &row = welder.Exams[static_cast<size_t>(x)];
            // An exam without a process cannot be counted against a limit, so it stays in the
            // list.
            if (row.Metoda.isNull())
                continue;
            const int process = row.Metoda.toInt();
            const auto limit = ALimits.find(process);
            if (limit == ALimits.end())
                continue;
            // The index operator adds a zero entry for a process met for the first time, so
            // Zapsano can also hold processes with no exam invited.
            if (limit->second - result.Zapsano[process] < 1)
                continue;
            TTermInvitation invitation{welder.IDSvarece, row.Zkouska, {}, {}};
            // The invitation gets its process from the designation, while the capacity is counted
            // under the candidate row's own Metoda.
            DecodeEN(exam, invitation);
            result.Invitations.push_back(invitation);
            ++result.Zapsano[process];
            used.emplace_back(r, x);
            ++invited;
        }
        // A welder counts once however many of his exams were taken, and not at all when none
        // fitted.
        if (invited > 0)
            ++result.WeldersInvited;
        e += invited;
        // If 2 of 3 exams fit, the welder stays and only those two pairs are listed; if all 3 fit,
        // just his index is. A welder is thus never in both lists, which ApplyAssignment relies
        // on.
        if (invited == static_cast<int>(welder.Exams.size()))
            result.RemovedWelders.push_back(r);
        else
            result.RemovedExams.insert(result.RemovedExams.end(), used.begin(), used.end());
    }
    return result;
}

TTermAssignment AssignTNZ(const std::vector<TCandidateWelder> &AWelders, int AMax)
{
    TTermAssignment result;
    int e = 0;
    // A welder is taken whole, so the exams can pass AMax: with AMax 5 and three exams each, the
    // second welder starts at e = 3 and ends at 6, and the third is not reached.
    for (int r = 0; r < static_cast<int>(AWelders.size()) && result.WeldersInvited < AMax && e < AMax; ++r) {
        const TCandidateWelder &welder = AWelders[static_cast<size_t>(r)];
        for (const TCandidateExam &row : welder.Exams)
            result.Invitations.push_back({welder.IDSvarece, row.Zkouska, row.CisloEN, {}});
        e += static_cast<int>(welder.Exams.size());
        ++result.WeldersInvited;
        result.RemovedWelders.push_back(r);
    }
    return result;
}

int SaveTerm(db::Attachment &ADatabase, db::Transaction &ATransaction, TTermsFamily AFamily,
             const TTermRecord &ATerm, const std::vector<TTermInvitation> &AInvitations)
{
    const TTermsTables tables = TermsTables(AFamily);
    // Stands before the try block, so a failure to start goes straight to the caller without a
    // rollback.
    ATransaction.EnsureStarted();
    try {
        QString columns = QStringLiteral("ZO, DIVIZE, EVCISLO, DATUMZKOUSKY, CASZKOUSKY, MAXPOCET, ADRESA");
        QString values = QStringLiteral(":ZO, :DIVIZE, :EVCISLO, :DATUMZKOUSKY, :CASZKOUSKY, :MAXPOCET, :ADRESA");
        QVariantMap params{{QStringLiteral("ZO"), ATerm.ZO},
                           {QStringLiteral("DIVIZE"), ATerm.Divize},
                           {QStringLiteral("EVCISLO"), ATerm.EvCislo},
                           {QStringLiteral("DATUMZKOUSKY"), DateOrNull(ATerm.DatumZkousky)},
                           {QStringLiteral("CASZKOUSKY"), ATerm.CasZkousky.isValid() ? QVariant(ATerm.CasZkousky) : QVariant()},
                           {QStringLiteral("MAXPOCET"), ATerm.MaxPocet},
                           {QStringLiteral("ADRESA"), ATerm.Adresa}};
        // Columns, values and params have to grow together: each column added needs its
        // placeholder at the same place in the list and a parameter of that name.
        if (tables.HasTypOdber) {
            columns += QStringLiteral(", TYPODBER");
            values += QStringLiteral(", :TYPODBER");
            params.insert(QStringLiteral("TYPODBER"), ATerm.TypOdber);
        }
        if (AFamily == TTermsFamily::tfEN) {
            columns += QStringLiteral(", DATUMOD, DATUMDO");
            values += QStringLiteral(", :DATUMOD, :DATUMDO");
            params.insert(QStringLiteral("DATUMOD"), DateOrNull(ATerm.DatumOd));
            params.insert(QStringLiteral("DATUMDO"), DateOrNull(ATerm.DatumDo));
        } else {
            columns += QStringLiteral(", POZNAMKA");
            values += QStringLiteral(", :POZNAMKA");
            params.insert(QStringLiteral("POZNAMKA"), ATerm.Poznamka);
        }
        db::Statement insert(ADatabase, &ATransaction,
                             QStringLiteral("insert into %1 (%2) values (%3) returning ID").arg(tables.Terms, columns, values));
        insert.SetParams(params);
        insert.Execute();
        // The invitations refer to the term by this ID, so the term must be inserted first.
        const int id = insert.Value(0).toInt();
        insert.Close();

        QString sql;
        switch (AFamily) {
        case TTermsFamily::tf705:
            sql = QStringLiteral("insert into POZVANKYPERIODY (IDTERMINU, IDSVARECE) values (:T, :W)");
            break;
        case TTermsFamily::tfEN:
            sql = QStringLiteral("insert into POZVANKYEN (IDTERMINU, IDSVARECE, ZKOUSKA, CISLOEN, METODA) "
                                 "values (:T, :W, :Z, :C, :M)");
            break;
        case TTermsFamily::tfTNZ:
            sql = QStringLiteral("insert into POZVANKYTNZ (IDTERMINU, IDSVARECE, ZKOUSKA, CISLOEN) "
                                 "values (:T, :W, :Z, :C)");
            break;
        }
        // One statement serves all invitations and is executed again for each with new values. Z,
        // C and M are set only for the families whose text names them, and every parameter of the
        // text is set anew each time, so nothing is left from the invitation before.
        db::Statement invite(ADatabase, &ATransaction, sql);
        for (const TTermInvitation &invitation : AInvitations) {
            invite.SetParam(QStringLiteral("T"), id);
            invite.SetParam(QStringLiteral("W"), invitation.IDSvarece);
            if (AFamily != TTermsFamily::tf705) {
                invite.SetParam(QStringLiteral("Z"), invitation.Zkouska);
                invite.SetParam(QStringLiteral("C"), invitation.CisloEN);
            }
            if (AFamily == TTermsFamily::tfEN)
                invite.SetParam(QStringLiteral("M"), invitation.Metoda);
            invite.Execute();
        }
        // The commit waits for the last invitation; an earlier one would leave a term with part of
        // its invitations if a later insert failed.
        ATransaction.CommitRetaining();
        return id;
    } catch (...) {
        // The error may have come when the transaction was no longer active, and then there is
        // nothing to roll back.
        if (ATransaction.Active())
            ATransaction.RollbackRetaining();
        throw;
    }
}

void ApplyAssignment(std::vector<TCandidateWelder> &AWelders, const TTermAssignment &AAssignment)
{
    // Exams first (from the back, so the indices hold), then whole welders.
    std::vector<std::pair<int, int>> exams = AAssignment.RemovedExams;
    // Descending pairs put the later exams of a welder first: with (2, 3) and (2, 1), erasing exam
    // 3 leaves exam 1 in its place. A pair listed twice would take a neighbouring row as well.
    std::sort(exams.begin(), exams.end(), std::greater<>());
    for (const auto &[w, x] : exams) {
        auto &rows = AWelders[static_cast<size_t>(w)].Exams;
        rows.erase(rows.begin() + x);
    }
    std::vector<int> welders = AAssignment.RemovedWelders;
    // The exam pairs hold welder indices too, so no welder may go before this point: erasing
    // welder 1 earlier would turn index 4 into the welder after the one meant.
    std::sort(welders.begin(), welders.end(), std::greater<>());
    for (int w : welders)
        AWelders.erase(AWelders.begin() + w);
}
