// Groups with headers and footers (a footer shows its own group's last
// record), aggregates over a group and over the report, nested groups and
// master-detail lists in memory.

#include "LayoutTestSupport.h"

using namespace layout_test;

namespace {

// The fixture keeps no state of its own, so each test builds its data sets and template and judges
// the result only by the list of printed texts, in output order.
class GroupLayout : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }

    // The report lives only inside this call and takes the data sets as plain pointers. Callers
    // keep the owning pointers until the call is over, and the texts come back by value.
    static QStringList Prepare(const QString &ATemplate, const std::vector<report::ReportDataSet *> &ADataSets)
    {
        report::Report report;
        report.LoadFromString(ATemplate, QStringLiteral("skupiny.fr3"));
        for (report::ReportDataSet *dataSet : ADataSets)
            report.AddDataSet(dataSet);
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
        // After a failure the texts are still returned for the comparison.
        EXPECT_TRUE(report.Prepare());
        return AllTexts(report.Pages());
    }
};

TEST_F(GroupLayout, FootersSumTheirGroupAndTheSummaryTheWholeList)
{
    // The rows already lie in city order, and a group ends where its condition changes, so there
    // are three groups. The last one has a null amount to show what aggregates do without a value.
    auto payments = Table(QStringLiteral("Platby"), {QStringLiteral("MESTO"), QStringLiteral("JMENO"), QStringLiteral("CASTKA")},
                          {{QStringLiteral("Brno"), QStringLiteral("A"), 10},
                           {QStringLiteral("Brno"), QStringLiteral("B"), 20.5},
                           {QStringLiteral("Ostrava"), QStringLiteral("C"), 5},
                           {QStringLiteral("Ostrava"), QStringLiteral("D"), 7},
                           {QStringLiteral("Praha"), QStringLiteral("E"), QVariant()}});
    // The aggregates are written in several ways: COUNT without arguments, max in lower case and
    // with the band name as second argument. All of them still cover just the group whose footer
    // is printing.
    const QStringList texts = Prepare(OnePage(QStringLiteral(R"(
  <MasterData Name="Radky" DataSet="Platby" Height="5">
    <Group Name="PodleMesta" Condition="Platby['MESTO']">
      <GroupHeader Height="6"><Memo Name="Mesto" Width="50" Height="6">[Platby['MESTO']]</Memo></GroupHeader>
      <GroupFooter Height="6"><Memo Name="Soucet" Width="150" Height="6">[Platby['MESTO']]: [SUM(Platby['CASTKA'])] / [COUNT()] / [MIN(Platby['CASTKA'])] / [max(Platby['CASTKA'], Radky)] / [AVG(Platby['CASTKA'])]</Memo></GroupFooter>
    </Group>
    <Memo Name="Radek" Width="50" Height="5">[Platby['JMENO']]</Memo>
  </MasterData>
  <ReportSummary Height="6"><Memo Name="Celkem" Width="50" Height="6" FormatKind="Number">[SUM(Platby['CASTKA'])] [COUNT(Radky)]</Memo></ReportSummary>)")),
                                      {payments.get()});
    // For Brno 10 + 20,5 = 30,5 over 2 rows gives the average 15,25. Praha counts its one row, but
    // the null leaves SUM at 0 and MIN, MAX and AVG empty. The summary adds 42,5 over 5 rows, and
    // its number format reaches both expressions, hence 5,00.
    EXPECT_EQ((QStringList{QStringLiteral("Brno"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Brno: 30,5 / 2 / 10 / 20,5 / 15,25"),
                           QStringLiteral("Ostrava"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("Ostrava: 12 / 2 / 5 / 7 / 6"),
                           QStringLiteral("Praha"), QStringLiteral("E"), QStringLiteral("Praha: 0 / 1 /  /  / "),
                           QStringLiteral("42,50 5,00")}),
              texts)
        << Joined(texts);
}

TEST_F(GroupLayout, InnerGroupClosesWhenTheOuterOneChanges)
{
    // The third row has the same city as the second but another region:
    // both groups close and open again.
    auto rows = Table(QStringLiteral("D"), {QStringLiteral("KRAJ"), QStringLiteral("MESTO"), QStringLiteral("KUSY")},
                      {{QStringLiteral("JM"), QStringLiteral("Brno"), 1},
                       {QStringLiteral("JM"), QStringLiteral("Brno"), 2},
                       {QStringLiteral("MS"), QStringLiteral("Brno"), 4},
                       {QStringLiteral("MS"), QStringLiteral("Opava"), 8}});
    // The two groups are siblings in the template, and their order sets the nesting: KRAJ comes
    // first and is the outer one.
    const QStringList texts = Prepare(OnePage(QStringLiteral(R"(
  <MasterData Name="Radky" DataSet="D" Height="5">
    <Group Condition="D['KRAJ']">
      <GroupHeader Height="5"><Memo Width="50" Height="5">&lt;[D['KRAJ']]</Memo></GroupHeader>
      <GroupFooter Height="5"><Memo Width="50" Height="5">[D['KRAJ']]&gt; [SUM(D['KUSY'])]</Memo></GroupFooter>
    </Group>
    <Group Condition="D['MESTO']">
      <GroupHeader Height="5"><Memo Width="50" Height="5">&lt;[D['MESTO']]</Memo></GroupHeader>
      <GroupFooter Height="5"><Memo Width="50" Height="5">[D['MESTO']]&gt; [SUM(D['KUSY'])]</Memo></GroupFooter>
    </Group>
    <Memo Width="50" Height="5">[D['KUSY']]</Memo>
  </MasterData>)")),
                                      {rows.get()});
    // Footers close from the inside out, headers open from the outside in. Brno under MS sums to 4
    // and not 7, so the inner total starts again although the city stays the same; MS sums 4 + 8 =
    // 12.
    EXPECT_EQ((QStringList{"<JM", "<Brno", "1", "2", "Brno> 3", "JM> 3", "<MS", "<Brno", "4", "Brno> 4", "<Opava", "8", "Opava> 8",
                           "MS> 12"}),
              texts)
        << Joined(texts);
}

TEST_F(GroupLayout, MasterDetailByLinkFields)
{
    auto firms = Table(QStringLiteral("Firmy"), {QStringLiteral("ID"), QStringLiteral("NAZEV")},
                       {{1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")}, {3, QStringLiteral("Gama")}});
    // Eva of firm 2 stands before Jan of firm 1, so details must be looked up for each master and
    // not read on in step with it.
    auto people = Table(QStringLiteral("Osoby"), {QStringLiteral("IDFIRMY"), QStringLiteral("JMENO")},
                        {{2, QStringLiteral("Eva")}, {1, QStringLiteral("Jan")}, {QVariant(), QStringLiteral("Nikdo")},
                         {1, QStringLiteral("Petr")}});
    // In Link the detail's field stands left and the master's right: IDFIRMY of Osoby must equal
    // ID of Firmy. Gama has no match and prints its own band alone.
    const QStringList texts = Prepare(OnePage(QStringLiteral(R"(
  <MasterData Name="Firma" DataSet="Firmy" Height="6">
    <Memo Width="50" Height="6">[Firmy['NAZEV']]</Memo>
    <DetailData Name="Osoba" DataSet="Osoby" Link="IDFIRMY=ID" Height="5">
      <Memo Width="50" Height="5">- [Osoby['JMENO']] [Line]</Memo>
    </DetailData>
  </MasterData>)")),
                                      {firms.get(), people.get()});
    // Details in their own order, numbered per master; a null link belongs nowhere.
    EXPECT_EQ((QStringList{"Alfa", "- Jan 1", "- Petr 2", "Beta", "- Eva 1", "Gama"}), texts) << Joined(texts);
}

} // namespace
