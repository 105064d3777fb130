#pragma once
// Filling one re-examination term with candidates, without widgets: the
// three assignment rules over the candidates in view order, and the save of
// a term with its invitations in one transaction.

#include "registers/UTermsCandidates.h"

#include <QDate>
#include <QTime>
#include <QVariant>

#include <map>
#include <vector>

namespace db {
class Attachment;
class Transaction;
} // namespace db

struct TTermInvitation
{
    qint64 IDSvarece = 0;
    QString Zkouska;   // EN, railway
    QVariant CisloEN;  // EN (decoded), railway (the exam's)
    QVariant Metoda;   // EN
};

// What one term takes: its invitations, and the candidate rows they use
// (indices into the list given; a welder whose rows are all used goes too).
struct TTermAssignment
{
    std::vector<TTermInvitation> Invitations;
    std::vector<int> RemovedWelders;                    // ascending
    std::vector<std::pair<int, int>> RemovedExams;      // (welder, exam), of welders that stay
    int WeldersInvited = 0;
    std::map<int, int> Zapsano;                         // EN: exams invited per process
};

// ČSN 05 0705: the first AMax welders, one invitation each.
TTermAssignment Assign705(const std::vector<TCandidateWelder> &AWelders, int AMax);

// EN: exam by exam within each process's free capacity (ALimits: process →
// "Max. počet"; a process without a limit gets nothing), while fewer than
// M = min(AMax, sum of limits) welders and fewer than the sum of limits exams
// were invited. The invitation's standard code and process come from the
// designation (empty when it cannot be read).
int ENMaxPocet(int AMax, const std::map<int, int> &ALimits);
TTermAssignment AssignEN(const std::vector<TCandidateWelder> &AWelders, int AMax, const std::map<int, int> &ALimits);

// Railway: all exams of each welder; the limits (AMax welders, AMax exams)
// are checked before each welder only.
TTermAssignment AssignTNZ(const std::vector<TCandidateWelder> &AWelders, int AMax);

// A term as the dialog fills it.
struct TTermRecord
{
    QVariant TypOdber;  // EN, railway
    int ZO = 0;
    int Divize = 0;
    int EvCislo = 0;
    QDate DatumZkousky;
    QTime CasZkousky;
    int MaxPocet = 0;
    QString Adresa;
    QVariant Poznamka;  // ČSN 05 0705, railway
    QDate DatumOd;      // EN
    QDate DatumDo;      // EN
};

// Inserts the term and its invitations in ATransaction and commits it
// (retaining); on any failure rolls back (retaining) and raises the error
// again, so that neither the term nor any invitation stays. Answers the ID
// the database gave the term.
int SaveTerm(db::Attachment &ADatabase, db::Transaction &ATransaction, TTermsFamily AFamily,
             const TTermRecord &ATerm, const std::vector<TTermInvitation> &AInvitations);

// Removes the rows an assignment used from the list (the same indices).
void ApplyAssignment(std::vector<TCandidateWelder> &AWelders, const TTermAssignment &AAssignment);
