// Filling re-examination terms: the three rules as plain code, and the save
// of a term with its invitations, all or nothing.

#include "registers/UTermsAssign.h"
#include "registers_fixture.h"

#include "platform/db/Transaction.h"

namespace {

// Checks how candidates become terms: first in memory, then by saving to the database. The
// in-memory tests build a candidate list, pass it to one of three assignment functions and then
// hand the result to ApplyAssignment, which takes the invited exams out of the list so that the
// next round sees what is left. The database part saves one prepared term for each family in turn
// and counts the rows after a good and a failing save.
TCandidateWelder W(qint64 AID, std::vector<TCandidateExam> AExams = {{}})
{
    TCandidateWelder w;
    w.IDSvarece = AID;
    w.Exams = std::move(AExams);
    return w;
}

// The process goes into both the designation and Metoda, so EN(135) reads "EN ISO 9606-1 135 P BW
// ..." and carries 135. A text passed in AZkouska is taken as it is, which lets one welder hold
// two different exams of the same process.
TCandidateExam EN(int AMetoda, const QString &AZkouska = QString())
{
    TCandidateExam e;
    e.Zkouska = AZkouska.isEmpty() ? QStringLiteral("EN ISO 9606-1 %1 P BW FM1 S s10 PA ss nb").arg(AMetoda) : AZkouska;
    e.Metoda = AMetoda;
    return e;
}

// Merges neighbouring repeats only: 11, 11, 33 becomes 11, 33, while 11, 33, 11 stays three
// entries. A term that scattered a welder's exams would therefore not match the expected list.
std::vector<qint64> InvitedWelders(const TTermAssignment &A)
{
    std::vector<qint64> ids;
    for (const TTermInvitation &i : A.Invitations)
        if (ids.empty() || ids.back() != i.IDSvarece)
            ids.push_back(i.IDSvarece);
    return ids;
}

// ČSN 05 0705: max 5 and 12 candidates give terms of 5, 5 and 2 welders in
// view order, and nothing is left.
TEST(ReexamAssignTest, By705WelderUpToTheMaximum)
{
    std::vector<TCandidateWelder> list;
    for (int i = 1; i <= 12; ++i)
        list.push_back(W(i * 11));
    std::vector<std::size_t> sizes;
    std::vector<qint64> order;
    // The loop ends only because ApplyAssignment shortens the list each round. The sizes are
    // collected per round, the IDs across all rounds.
    while (!list.empty()) {
        const TTermAssignment a = Assign705(list, 5);
        sizes.push_back(a.Invitations.size());
        for (const auto &i : a.Invitations)
            order.push_back(i.IDSvarece);
        ApplyAssignment(list, a);
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 5, 2}));
    EXPECT_EQ(order.front(), 11);
    // The last of the twelve welders has ID 12 * 11 = 132.
    EXPECT_EQ(order.back(), 132);
}

// EN: by exam within each process's free capacity, the cases as one table.
TEST(ReexamAssignTest, ENByExamWithinProcessLimits)
{
    struct Case
    {
        const char *Name;
        std::vector<TCandidateWelder> List;
        int Spin;
        std::map<int, int> Limits;
        std::vector<qint64> Invited;
        int Exams;
        // Exam counts in list order. A welder whose last exam was invited is gone from the list
        // and has no entry here, not a 0.
        std::vector<std::size_t> ExamsLeft;  // per welder left in the list
    };
    // In the first case the limit of 2 for process 111 is used up by welders 11 and 33. Process
    // 135 has no limit entry and so gets nobody, which leaves welder 11 with his 135 exam and
    // welder 22 untouched: {1, 1}. In the fourth case welder 11 takes both places with his two
    // exams, so welder 22 has to wait.
    const std::vector<Case> cases = {
        {"only the limited process; the welder stays with his other exam",
         {W(11, {EN(111), EN(135)}), W(22, {EN(135)}), W(33, {EN(111)})}, 10, {{111, 2}}, {11, 33}, 2, {1, 1}},
        {"the spin caps the welders", {W(11, {EN(111)}), W(22, {EN(111)}), W(33, {EN(111)}), W(44, {EN(111)})}, 3,
         {{111, 6}, {135, 4}}, {11, 22, 33}, 3, {1}},
        {"no limit: nobody", {W(11, {EN(111)})}, 5, {}, {}, 0, {1}},
        {"a process limit shared by the term", {W(11, {EN(111), EN(111, QStringLiteral("EN ISO 9606-1 111 T BW FM1 S s10 PA ss nb"))}),
                                                 W(22, {EN(111)})}, 5, {{111, 2}}, {11}, 2, {1}},
        {"rows without a process are skipped", {W(11, {TCandidateExam{QStringLiteral("x"), {}, {}, {}}, EN(111)})}, 5,
         {{111, 1}}, {11}, 1, {1}},
    };
    for (const Case &c : cases) {
        // A copy, because ApplyAssignment changes the list and the cases are const.
        std::vector<TCandidateWelder> list = c.List;
        const TTermAssignment a = AssignEN(list, c.Spin, c.Limits);
        EXPECT_EQ(InvitedWelders(a), c.Invited) << c.Name;
        EXPECT_EQ(static_cast<int>(a.Invitations.size()), c.Exams) << c.Name;
        ApplyAssignment(list, a);
        std::vector<std::size_t> left;
        for (const auto &w : list)
            left.push_back(w.Exams.size());
        EXPECT_EQ(left, c.ExamsLeft) << c.Name;
    }
    EXPECT_EQ(ENMaxPocet(5, {}), 0) << "all limits empty: the save refuses a maximum of 0";
    // The limits add up to 6 + 4 = 10. A spin of 3 is below that and stands; the spin of 30 below
    // is cut to 10.
    EXPECT_EQ(ENMaxPocet(3, {{111, 6}, {135, 4}}), 3);
    EXPECT_EQ(ENMaxPocet(30, {{111, 6}, {135, 4}}), 10);

    // The invitation carries the decoded standard and process.
    const TTermAssignment a = AssignEN({W(11, {EN(135)})}, 1, {{135, 1}});
    // Stops the test here if the list is empty, since the next lines index into it.
    ASSERT_EQ(a.Invitations.size(), 1u);
    // The candidate was built without a CisloEN, so 9606 can only come from the designation text.
    EXPECT_EQ(a.Invitations[0].CisloEN, QVariant(9606));
    EXPECT_EQ(a.Invitations[0].Metoda, QVariant(135));
}

// Railway: a welder comes with all his exams; the limits are checked before
// each welder only.
TEST(ReexamAssignTest, TNZAllExamsOfAWelder)
{
    TCandidateExam e{QStringLiteral("Z"), {}, {}, 50715};
    std::vector<TCandidateWelder> list{W(11, {e, e, e}), W(22, {e})};
    // The maximum of 2 counts exams. Before welder 11 none are taken, so he comes in with all
    // three and the term ends up at 3. Before welder 22 the count is already past 2, so he is left
    // for the next term.
    const TTermAssignment first = AssignTNZ(list, 2);
    EXPECT_EQ(first.Invitations.size(), 3u);
    EXPECT_EQ(InvitedWelders(first), std::vector<qint64>{11});
    ApplyAssignment(list, first);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].IDSvarece, 22);
    EXPECT_EQ(AssignTNZ(list, 2).Invitations.size(), 1u);
}

// Provides one examiner, one welder and a filled term that is saved unchanged for every family.
class ReexamSaveTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
        // Welder 11 is the only one inserted; the failing save depends on 22 being absent.
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) values (11, '1970-01-01', 'A', 'A', 'A')"));
        Term.ZO = 1;
        Term.Divize = 1;
        Term.EvCislo = 7;
        Term.TypOdber = QStringLiteral("T");
        Term.DatumZkousky = QDate(2030, 5, 1);
        Term.CasZkousky = QTime(7, 0);
        Term.MaxPocet = 5;
    }
    TTermRecord Term;
};

// A term and its invitations commit together; a failing invitation leaves
// neither.
TEST_F(ReexamSaveTest, TermAndInvitationsAllOrNothing)
{
    for (TTermsFamily family : {TTermsFamily::tf705, TTermsFamily::tfEN, TTermsFamily::tfTNZ}) {
        const TTermsTables tables = TermsTables(family);
        // Both saves of a family run on this one transaction object, so a finished save must leave
        // it usable for the next.
        db::Transaction transaction(DM->Database());
        const int id = SaveTerm(DM->Database(), transaction, family, Term,
                                {{11, QStringLiteral("Z"), 9606, 135}});
        EXPECT_GT(id, 0);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from %1 where IDTERMINU = %2").arg(tables.Invitations).arg(id)).toInt(), 1);
        // Welder 22 does not exist: the second invitation fails.
        EXPECT_THROW(SaveTerm(DM->Database(), transaction, family, Term,
                              {{11, QStringLiteral("Z"), {}, {}}, {22, QStringLiteral("Z"), {}, {}}}),
                     std::exception);
        // The one row is the term of the first save; the failed one added nothing.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from %1").arg(tables.Terms)).toInt(), 1) << qPrintable(tables.Terms);
        // In the failed save welder 11's invitation came before the bad one, so a count of 1 shows
        // that it was undone as well.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from %1").arg(tables.Invitations)).toInt(), 1) << qPrintable(tables.Invitations);
    }
}

} // namespace
