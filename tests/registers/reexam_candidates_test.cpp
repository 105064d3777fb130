// Re-examination candidates over a real database: who is listed, with which
// exams, for each family's rules.

#include "core/UMGridStyles.h"
#include "registers/UDatesBase.h"
#include "registers/UTermsCandidates.h"
#include "registers_fixture.h"

#include <QDate>

namespace {

// Loads candidates from a database filled by each test and compares the listed welders and exams
// with the rules of the three families. Tests insert welders, exams, terms and invitations, adjust
// the shared Filter where needed and then load, either through a helper that prepares a query and
// reads it or by doing the same two steps themselves. Dates are set relative to the current day,
// so the cases keep their distance from the validity window whenever they run.
class ReexamCandidatesTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // Read once per test, so that the inserted dates and the filter start from the same day.
        Today = QDate::currentDate();
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
        // The window reaches three months back and three months ahead; a validity that ends
        // outside it keeps an exam off the list.
        Filter.PlatnostOd = Today.addMonths(-3);
        Filter.PlatnostDo = Today.addMonths(3);
    }

    // Inserts a welder with the given invitation setting. ABezp maps column names of OSOBNI to
    // values, for the safety dates that only some tests need.
    void Welder(qint64 AID, const QString &APozvanky = QStringLiteral("D"), const QVariantMap &ABezp = {})
    {
        QString cols, vals;
        // All these welders share one name, so the birth date is moved back by the ID to tell them
        // apart: welder 11 gets 21 December 1969.
        QVariantMap params{{QStringLiteral("ID"), AID},
                           {QStringLiteral("DN"), QDate(1970, 1, 1).addDays(static_cast<int>(-AID))},
                           {QStringLiteral("POZ"), APozvanky}};
        // Each key serves as column name and as placeholder: BEZP630 adds ", BEZP630" to the
        // columns and ", :BEZP630" to the values. The key becomes part of the SQL text and must be
        // a real column name; the value is bound. An empty map leaves both strings empty and the
        // statement still valid.
        for (auto it = ABezp.begin(); it != ABezp.end(); ++it) {
            cols += QStringLiteral(", ") + it.key();
            vals += QStringLiteral(", :") + it.key();
            params.insert(it.key(), it.value());
        }
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, MNAR, POZVANKY%1) "
                            "values (:ID, :DN, 'A', 'SVÁŘEČ', 'Jan', 'Brno', :POZ%2)")
                 .arg(cols, vals),
             params);
    }

    // Inserts a term on the given day and returns its generated ID, which the invitations then
    // refer to.
    int Term(const QString &ATable, const QDate &ADate)
    {
        // TERMINYPERIODY is filled without TYPODBER. For the other tables the column and its value
        // 'T' are put in front of ZO, so the two lists stay in step.
        const bool typ = ATable != QLatin1String("TERMINYPERIODY");
        return Value(QStringLiteral("insert into %1 (%2ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) values (%3 1, 1, 7, :D) returning ID")
                         .arg(ATable, typ ? QStringLiteral("TYPODBER, ") : QString(), typ ? QStringLiteral("'T',") : QString()),
                     {{QStringLiteral("D"), ADate}})
            .toInt();
    }

    // Prepares the query from Filter and then loads with the same Filter. Every call starts with a
    // new query, so a test may change Filter between two calls.
    std::vector<TCandidateWelder> Load(TTermsFamily AFamily)
    {
        TCandidateQuery query(AFamily);
        query.Prepare(Filter);
        return LoadCandidates(Db->Db(), nullptr, query, Filter);
    }

    // Turns each welder into one string, such as "11:ZK 111 1.1", with several exams joined by
    // "|". Comparing whole strings also catches an exam that should not be there.
    static QStringList Listed(const std::vector<TCandidateWelder> &AWelders)
    {
        QStringList out;
        for (const TCandidateWelder &w : AWelders) {
            QStringList exams;
            for (const TCandidateExam &e : w.Exams)
                exams << e.Zkouska;
            out << QStringLiteral("%1:%2").arg(w.IDSvarece).arg(exams.join(QLatin1Char('|')));
        }
        return out;
    }

    QDate Today;
    // Set to the three-month window before each test; tests switch single conditions on it.
    TCandidateFilter Filter;
};

// ČSN 05 0705: a welder invited to a term N days ago or later is left out;
// a term dated exactly N days ago no longer counts; a future term always does.
TEST_F(ReexamCandidatesTest, Family705InvitationWindow)
{
    struct Case
    {
        const char *Name;
        int TermDaysFromToday;  // 0: no invitation
        bool Listed;
    } cases[] = {
        {"no invitation", 0, true},
        {"term 59 days ago", -59, false},
        {"term exactly 60 days ago", -60, true},
        {"term in the future", 30, false},
    };
    qint64 id = 11;
    // Each case gets a welder of its own (11, 22, 33, 44), so one load answers all of them.
    for (const Case &c : cases) {
        // The safety date counts for two years, so this one runs out today, in the middle of the
        // window. The term's date is then the only thing that differs between the cases.
        Welder(id, QStringLiteral("D"), {{QStringLiteral("BEZP630"), Today.addYears(-2)}});
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:ID, 'ZK 111 1.1')"), {{QStringLiteral("ID"), id}});
        if (c.TermDaysFromToday != 0) {
            const int term = Term(QStringLiteral("TERMINYPERIODY"), Today.addDays(c.TermDaysFromToday));
            Exec(QStringLiteral("insert into POZVANKYPERIODY (IDTERMINU, IDSVARECE) values (:T, :ID)"),
                 {{QStringLiteral("T"), term}, {QStringLiteral("ID"), id}});
        }
        id += 11;
    }
    const QStringList listed = Listed(Load(TTermsFamily::tf705));
    // Walks the IDs again in the order of the inserts, which pairs each welder with his case.
    id = 11;
    for (const Case &c : cases) {
        EXPECT_EQ(listed.contains(QStringLiteral("%1:ZK 111 1.1").arg(id)), c.Listed) << c.Name;
        id += 11;
    }
}

// ČSN 05 0705: only the exams of the safety group whose date qualifies are
// listed under the welder; with no qualifying group he is not listed.
TEST_F(ReexamCandidatesTest, Family705SafetyGroups)
{
    // 111 (arc) belongs to the BEZP630 group, 311 (gas) to BEZP610.
    Welder(11, QStringLiteral("D"), {{QStringLiteral("BEZP630"), Today.addYears(-2).addDays(10)},
                                     {QStringLiteral("BEZP610"), Today.addYears(-5)}});
    // The BEZP630 date plus two years falls ten days from now, inside the window. The BEZP610 date
    // ran out three years ago, so the gas exam inserted below must not appear.
    Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (11, 'ZK 111 1.1')"));
    Exec(QStringLiteral("insert into D705ZASKOLENI (IDSVARECE, ZKOUSKA) values (11, 'ZK 111 1.1')"));  // listed once
    Exec(QStringLiteral("insert into D705ZASKOLENI (IDSVARECE, ZKOUSKA) values (11, 'ZK 311 1.1')"));
    // His qualifying group (BEZP650) has no exam of his.
    Welder(22, QStringLiteral("D"), {{QStringLiteral("BEZP650"), Today.addYears(-2)}});
    // Welder 22 has an arc exam but no BEZP630 date, and his BEZP650 date does not help that exam.
    Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (22, 'ZK 111 1.1')"));
    const auto welders = Load(TTermsFamily::tf705);
    EXPECT_EQ(Listed(welders), QStringList{QStringLiteral("11:ZK 111 1.1")});
    ASSERT_EQ(welders.size(), 1u);
    // The welder's validity comes from the qualifying group: two years after the BEZP630 date,
    // which is ten days from now.
    EXPECT_EQ(welders[0].PlatnostDo, Today.addDays(10));
}

// The invitation-setting boxes: no box checked lists every setting.
TEST_F(ReexamCandidatesTest, InvitationSettingBoxes)
{
    // The three welders differ only in their invitation setting: D, P and N.
    Welder(11, QStringLiteral("D"), {{QStringLiteral("BEZP630"), Today.addYears(-2)}});
    Welder(22, QStringLiteral("P"), {{QStringLiteral("BEZP630"), Today.addYears(-2)}});
    Welder(33, QStringLiteral("N"), {{QStringLiteral("BEZP630"), Today.addYears(-2)}});
    for (qint64 id : {11, 22, 33})
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:ID, 'ZK 111 1.1')"), {{QStringLiteral("ID"), id}});
    struct Case
    {
        bool D, P, N;
        QList<qint64> Expected;
    } cases[] = {
        {true, true, false, {11, 22}},
        {false, false, true, {33}},
        {false, false, false, {11, 22, 33}},
    };
    // The doubled quote is SQL escaping; the stored name is O'Neil a syn, the same text as in the
    // filter.
    Exec(QStringLiteral("update OSOBNI set ZAMESTNAVATEL = 'O''Neil a syn' where IDSVARECE = 22"));
    Filter.Zamestnavatel = QStringLiteral("O'Neil a syn");
    ASSERT_EQ(Load(TTermsFamily::tf705).size(), 1u);
    EXPECT_EQ(Load(TTermsFamily::tf705)[0].IDSvarece, 22) << "the employer's value is bound, its quote harmless";
    // Clears the employer again, otherwise the cases below would find welder 22 at most.
    Filter.Zamestnavatel = QVariant();
    for (const Case &c : cases) {
        Filter.PozvankyDomu = c.D;
        Filter.PozvankyPodnik = c.P;
        Filter.PozvankyNikdy = c.N;
        QList<qint64> ids;
        for (const TCandidateWelder &w : Load(TTermsFamily::tf705))
            ids << w.IDSvarece;
        // Compares the order too, not just the set of welders.
        EXPECT_EQ(ids, c.Expected) << c.D << c.P << c.N;
    }
}

// EN: an invitation excludes the same exam only; the process is decoded.
TEST_F(ReexamCandidatesTest, FamilyENOneOfTwoExamsInvited)
{
    Welder(11);
    const QDate exam = Today.addMonths(-24).addDays(20);  // valid until about 20 days from now
    const QString a = QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb");
    const QString b = QStringLiteral("EN ISO 9606-1 111 P BW FM1 S s10 PA ss nb");
    // All three exams have the same date and standard number, so only the designation can separate
    // them.
    for (const QString &z : {a, b, QStringLiteral("nečitelné")})
        Exec(QStringLiteral("insert into DEN (IDSVARECE, ZKOUSKA, CISLOEN, DATUMZKOUSKY) values (11, :Z, 9606, :D)"),
             {{QStringLiteral("Z"), z}, {QStringLiteral("D"), exam}});
    const int term = Term(QStringLiteral("TERMINYEN"), Today.addDays(-10));
    // Names the 135 exam alone. The 111 exam and the unreadable one have to stay, which gives the
    // two exams expected below.
    Exec(QStringLiteral("insert into POZVANKYEN (IDTERMINU, IDSVARECE, ZKOUSKA) values (:T, 11, :Z)"),
         {{QStringLiteral("T"), term}, {QStringLiteral("Z"), a}});
    const auto welders = Load(TTermsFamily::tfEN);
    ASSERT_EQ(welders.size(), 1u);
    ASSERT_EQ(welders[0].Exams.size(), 2u);
    // With the 135 exam gone, the 111 exam comes first and the unreadable one second.
    EXPECT_EQ(welders[0].Exams[0].Zkouska, b);
    EXPECT_EQ(welders[0].Exams[0].Metoda, QVariant(111));
    EXPECT_TRUE(welders[0].Exams[1].Metoda.isNull()) << "an unreadable designation keeps its row without a process";
}

// Railway: the boxes choose the standards; an invitation excludes the same
// exam of the same standard only.
TEST_F(ReexamCandidatesTest, FamilyTNZBoxesAndInvitations)
{
    Welder(11);
    const QDate valid = Today.addDays(15);
    Exec(QStringLiteral("insert into DTNZ (IDSVARECE, ZKOUSKA, CISLOEN, DATUMPLATNOSTI) values (11, 'Z1', 50715, :D)"),
         {{QStringLiteral("D"), valid}});
    // The same exam name as above under another standard, so a match by name alone would drop
    // both.
    Exec(QStringLiteral("insert into DTNZ (IDSVARECE, ZKOUSKA, CISLOEN, DATUMPLATNOSTI) values (11, 'Z1', 50716, :D)"),
         {{QStringLiteral("D"), valid.addDays(1)}});
    const int term = Term(QStringLiteral("TERMINYTNZ"), Today.addDays(5));
    Exec(QStringLiteral("insert into POZVANKYTNZ (IDTERMINU, IDSVARECE, ZKOUSKA, CISLOEN) values (:T, 11, 'Z1', 50716)"),
         {{QStringLiteral("T"), term}});
    // The invitation takes out the 50716 exam. With both boxes checked 50715 remains, TNZCD alone
    // gives the same, and TNMHD alone finds only the invited exam and so nothing. With no box
    // checked nothing is listed, unlike the invitation settings, where that means everything.
    struct Case
    {
        bool CD, MHD;
        int Exams;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 1}, {false, false, 0}};
    for (const Case &c : cases) {
        Filter.TNZCD = c.CD;
        Filter.TNMHD = c.MHD;
        const auto welders = Load(TTermsFamily::tfTNZ);
        // Without exams the welder himself may be missing, so the list is tested before it is
        // indexed.
        const int exams = welders.empty() ? 0 : static_cast<int>(welders[0].Exams.size());
        EXPECT_EQ(exams, c.Exams) << c.CD << c.MHD;
        if (exams) {
            EXPECT_EQ(welders[0].Exams[0].CisloEN.toInt(), 50715);
        }
    }
}

} // namespace

namespace {

// A cancel in the progress stops the grouping at once.
TEST_F(ReexamCandidatesTest, CancelStopsLoading)
{
    for (qint64 id : {11, 22, 33}) {
        Welder(id, QStringLiteral("D"), {{QStringLiteral("BEZP630"), Today.addYears(-2)}});
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:ID, 'ZK 111 1.1')"), {{QStringLiteral("ID"), id}});
    }
    TCandidateQuery query(TTermsFamily::tf705);
    query.Prepare(Filter);
    QList<int> reported;
    // Returning false at the first report asks for the stop. The query would deliver three
    // welders.
    const auto welders = LoadCandidates(Db->Db(), nullptr, query, Filter, [&](int APercent) {
        reported << APercent;
        return false;
    });
    // The welder finished before the cancel is still returned.
    EXPECT_EQ(welders.size(), 1u);
    // One of three welders is done at the only report, which makes 33 percent.
    EXPECT_EQ(reported, QList<int>{33});
}

// The validity colours of the candidate list: an empty date is a warning
// here.
TEST(ReexamStylesTest, PlatnostColours)
{
    // A fixed day handed to the function, so the colours do not depend on the clock.
    const QDate today(2030, 6, 1);
    // Yesterday is an error, 30 days ahead still a warning, and 100 days ahead has no colour. An
    // empty date shares the style of the one that ends soon.
    const struct
    {
        QDate Date;
        TMGridStyle Style;
    } cases[] = {{QDate(), TMGridStyle::DontKnow},
                 {today.addDays(-1), TMGridStyle::Error},
                 {today.addDays(30), TMGridStyle::DontKnow},
                 {today.addDays(100), TMGridStyle::None}};
    for (const auto &c : cases)
        EXPECT_EQ(CandidatePlatnostBrush(c.Date, today), GridStyleBrush(c.Style)) << c.Date.toString().toStdString();
}

} // namespace
