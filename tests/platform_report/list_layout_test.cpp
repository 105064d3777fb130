// The page flow: a list over several pages with page header and footer
// ("Strana N z M" needs two passes), the first/last page rules, stretching
// memos pushing what lies below, keep-together, new pages and child bands.

#include "LayoutTestSupport.h"

using namespace layout_test;
using report::PrimitiveKind;

namespace {

// Most tests here compare exact millimetres. A text rectangle lies 0.5 mm inside its object on
// each side, so a memo at the 10 mm margin is expected at 10.5.
class ListLayout : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }

    // Welders "Svářeč 1" ... "Svářeč N".
    static std::unique_ptr<report::ReportMemoryDataSet> Welders(int ACount)
    {
        // Each record is a one-column row. The caller must hold the returned data set until the
        // report is prepared, as the report gets only a plain pointer.
        QList<QVariantList> rows;
        for (int i = 1; i <= ACount; ++i)
            rows << QVariantList{QStringLiteral("Svářeč %1").arg(i)};
        return Table(QStringLiteral("Svareci"), {QStringLiteral("JMENO")}, rows);
    }

    // The two arguments are raw attribute text put into the tags of the page header and the page
    // footer; empty by default, which leaves the bands with their default rules. Both are filled
    // in by one arg call, so a percent marker inside the first would not be replaced by the
    // second.
    static QString ListBands(const QString &AHeaderAttributes = QString(), const QString &AFooterAttributes = QString())
    {
        return QStringLiteral(R"(
  <PageHeader Name="Hlavicka" Height="10" %1>
    <Memo Name="HlavickaText" Width="190" Height="8">Seznam svářečů</Memo>
  </PageHeader>
  <PageFooter Name="Paticka" Height="8" %2>
    <Memo Name="Strana" Width="190" Height="6" HAlign="Right">Strana [Page] z [TotalPages]</Memo>
  </PageFooter>
  <MasterData Name="Radky" DataSet="Svareci" Height="6">
    <Memo Name="Jmeno" Width="100" Height="6">[Svareci['JMENO']]</Memo>
    <Memo Name="Cislo" Left="100" Width="30" Height="6" HAlign="Right">[Line]</Memo>
  </MasterData>)")
            .arg(AHeaderAttributes, AFooterAttributes);
    }
};

// Follows 100 records over page breaks: where each band stands, how many rows fit, and that names
// and line numbers run on without a gap or a repeat.
TEST_F(ListLayout, ListOverThreePagesWithHeaderFooterAndPageOfPages)
{
    auto welders = Welders(100);
    report::Report report;
    // The counter is added before loading the template whose script uses it. The script's main
    // block adds one each time it runs, which makes the number of passes visible from outside.
    report.GetScript().AddVariable(QStringLiteral("Behy"), QStringLiteral("Integer"), ScriptValue(0));
    report.LoadFromString(OnePage(ListBands(), QStringLiteral("<Script>begin Behy := Behy + 1; end.</Script>")));
    report.AddDataSet(welders.get());
    ASSERT_TRUE(report.Prepare());

    const report::PreparedPages &pages = report.Pages();
    // Body: 10 mm margin + 10 mm header down to 297 - 10 - 8: 43 rows of 6 mm a page.
    ASSERT_EQ(3, pages.Count());
    // TotalPages makes two passes; the second one is the final one.
    EXPECT_EQ(2, report.GetScript().Variable(QStringLiteral("Behy")).ToInt());
    EXPECT_TRUE(report.FinalPass());

    // Collected over all pages in print order, to be compared with the whole list after the loop.
    QStringList names;
    QStringList lines;
    for (int p = 0; p < 3; ++p) {
        const report::PreparedPage &page = pages.Pages[size_t(p)];
        EXPECT_EQ(QStringLiteral("A4"), page.PaperName);
        EXPECT_EQ(QSizeF(210, 297), page.PaperSize);

        const auto header = Named(page, QStringLiteral("HlavickaText"));
        ASSERT_EQ(1u, header.size());
        EXPECT_DOUBLE_EQ(10.5, header[0].Rect.top()); // margin + padding
        const auto footer = Named(page, QStringLiteral("Strana"));
        ASSERT_EQ(1u, footer.size());
        EXPECT_EQ(QStringLiteral("Strana %1 z 3").arg(p + 1), footer[0].Text);
        // The footer stands at the bottom margin whatever the rows fill: 297 - 10 - 8 = 279, plus
        // the padding. On the last page, with 14 rows, it must be at the same height.
        EXPECT_DOUBLE_EQ(297 - 10 - 8 + 0.5, footer[0].Rect.top());

        const auto rows = Named(page, QStringLiteral("Jmeno"));
        ASSERT_FALSE(rows.empty());
        // Margin 10, header 10 and padding 0.5: the first row has the same place on each page.
        EXPECT_DOUBLE_EQ(20.5, rows.front().Rect.top()) << "page " << p + 1;
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_DOUBLE_EQ(rows[i - 1].Rect.top() + 6, rows[i].Rect.top());
        // Adding the padding back gives the lower edge of the band. A full page ends at 20 + 43 *
        // 6 = 278, within the limit of 279; the tiny tolerance only absorbs rounding of doubles.
        EXPECT_LE(rows.back().Rect.bottom() + 0.5, 297 - 10 - 8 + 1e-9) << "a row runs into the footer";
        // 259 mm of body hold 43 whole rows with 1 mm left over, and 100 - 2 * 43 leaves 14 for
        // the last page.
        EXPECT_EQ(p < 2 ? 43u : 14u, rows.size());
        for (const auto &row : rows)
            names << row.Text;
        for (const auto &number : Named(page, QStringLiteral("Cislo")))
            lines << number.Text;
    }
    QStringList expected, expectedLines;
    for (int i = 1; i <= 100; ++i) {
        expected << QStringLiteral("Svářeč %1").arg(i);
        expectedLines << QString::number(i);
    }
    // A record lost or printed twice at a page break would show here. The line numbers also prove
    // that [Line] counts through the list and does not start again on a new page.
    EXPECT_EQ(expected, names);
    EXPECT_EQ(expectedLines, lines);
}

TEST_F(ListLayout, FirstAndLastPageRulesOfHeaderAndFooter)
{
    struct Case
    {
        // Values for PrintOnFirstPage of the header, PrintOnFirstPage of the footer and
        // PrintOnLastPage of the footer, in this order.
        bool headerOnFirst, footerOnFirst, footerOnLast;
    };
    // The first three cases switch off one rule each, the last one all of them, so that a rule
    // working only alone would be noticed.
    for (const Case c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        auto welders = Welders(100);
        report::Report report;
        // The inner arg calls finish the attribute text before ListBands puts it into the
        // template.
        report.LoadFromString(OnePage(ListBands(QStringLiteral("PrintOnFirstPage=\"%1\"").arg(c.headerOnFirst ? "true" : "false"),
                                                QStringLiteral("PrintOnFirstPage=\"%1\" PrintOnLastPage=\"%2\"")
                                                    .arg(c.footerOnFirst ? "true" : "false", c.footerOnLast ? "true" : "false"))));
        report.AddDataSet(welders.get());
        ASSERT_TRUE(report.Prepare());
        const report::PreparedPages &pages = report.Pages();
        // At least three pages are needed to have one in the middle, where neither rule applies.
        // The exact number is left open, because a missing header gives its space to the rows.
        ASSERT_GE(pages.Count(), 3);
        const int last = pages.Count() - 1;
        for (int p = 0; p <= last; ++p) {
            const report::PreparedPage &page = pages.Pages[size_t(p)];
            const bool header = p > 0 || c.headerOnFirst;
            // The footer must pass both rules. With footerOnLast false it is on pages 1 and 2 of
            // three and missing on page 3; with footerOnFirst false it is missing only on page 1.
            const bool footer = (p > 0 || c.footerOnFirst) && (p < last || c.footerOnLast);
            EXPECT_EQ(header ? 1u : 0u, Named(page, QStringLiteral("HlavickaText")).size()) << "page " << p + 1;
            EXPECT_EQ(footer ? 1u : 0u, Named(page, QStringLiteral("Strana")).size()) << "page " << p + 1;
            // Without the header the rows start at the top margin.
            EXPECT_DOUBLE_EQ(header ? 20.5 : 10.5, Named(page, QStringLiteral("Jmeno")).front().Rect.top()) << "page " << p + 1;
        }
    }
}

// One record with a long text and one with a short text share the same band, so growth and design
// height are checked side by side in one report.
TEST_F(ListLayout, StretchedMemoPushesObjectsBelowItAndTheFollowingBands)
{
    const QString longText = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ").repeated(6);
    auto rows = Table(QStringLiteral("T"), {QStringLiteral("TEXT")}, {{longText}, {QStringLiteral("krátký")}});
    report::Report report;
    // Dlouhy takes 0 to 6 mm of the band and Pod 6 to 11 right under it, while Vedle stands to the
    // right at the top. Only Pod lies below the memo that may grow.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <MasterData Name="Radek" DataSet="T" Height="11">
    <Memo Name="Dlouhy" Width="40" Height="6" Stretch="true" Frame="All">[T['TEXT']]</Memo>
    <Memo Name="Pod" Top="6" Width="40" Height="5">pod</Memo>
    <Memo Name="Vedle" Left="50" Width="40" Height="5">vedle</Memo>
  </MasterData>
  <ReportSummary Height="5"><Memo Name="Konec" Width="40" Height="5">konec</Memo></ReportSummary>)")));
    report.AddDataSet(rows.get());
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);

    const auto memo = Named(page, QStringLiteral("Dlouhy"));
    // A framed memo leaves two primitives with the same name, its text and a rectangle for the
    // frame. The frame shows the full size of the object, the text the size inside the padding.
    const auto frames = Named(page, QStringLiteral("Dlouhy"), PrimitiveKind::Rect);
    const auto below = Named(page, QStringLiteral("Pod"));
    const auto beside = Named(page, QStringLiteral("Vedle"));
    // One per record. The checks below index both entries, so a wrong count must end the test
    // here.
    ASSERT_EQ(2u, memo.size());
    ASSERT_EQ(2u, frames.size());
    ASSERT_EQ(2u, below.size());
    ASSERT_EQ(2u, beside.size());

    // The long text needs several lines: its memo and frame grow ...
    const double grown = frames[0].Rect.height();
    // Only a lower bound, well over the design height of 6, since the exact number of lines
    // depends on the font. The later checks use the measured height instead of a fixed one.
    EXPECT_GT(grown, 15.0);
    // The padding of 0.5 mm is taken off at the top and at the bottom.
    EXPECT_DOUBLE_EQ(grown - 1.0, memo[0].Rect.height());
    EXPECT_EQ(report::FrameAll, frames[0].FrameSides);
    // ... the object below moves down by the growth, the one beside stays.
    EXPECT_DOUBLE_EQ(frames[0].Rect.bottom() + 0.5, below[0].Rect.top());
    // Margin 10 plus padding 0.5, the same as if nothing in the band had grown.
    EXPECT_DOUBLE_EQ(10.5, beside[0].Rect.top());
    // The next record starts below the grown band; its short text keeps the design height.
    EXPECT_DOUBLE_EQ(10 + grown + 5, frames[1].Rect.top());
    EXPECT_DOUBLE_EQ(6.0, frames[1].Rect.height());
    // In the second record both objects start at the top of the band again, so nothing of the
    // first record's shift is carried over.
    EXPECT_DOUBLE_EQ(frames[1].Rect.top() + 0.5, beside[1].Rect.top());
    // The summary follows the last band (design height 11: the short row did not grow).
    EXPECT_DOUBLE_EQ(frames[1].Rect.top() + 11 + 0.5, Named(page, QStringLiteral("Konec")).at(0).Rect.top());
}

TEST_F(ListLayout, KeptGroupMovesWholeToTheNextPage)
{
    // 40 rows of 6 mm fill most of page 1 (body 10..287: 46 rows). The
    // second group (header + 5 rows + footer) would break inside: kept
    // together it starts page 2; not kept, it breaks.
    QList<QVariantList> data;
    // Group 1 needs a header, 40 rows and a footer, 42 of the 46 places on page 1. Four places
    // remain, while group 2 needs 1 + 5 + 1 = 7.
    for (int i = 1; i <= 40; ++i)
        data << QVariantList{1, QStringLiteral("A%1").arg(i)};
    for (int i = 1; i <= 5; ++i)
        data << QVariantList{2, QStringLiteral("B%1").arg(i)};
    // The same data go through both settings, so any difference in the page break comes from
    // KeepTogether alone.
    for (const bool keep : {true, false}) {
        auto table = Table(QStringLiteral("D"), {QStringLiteral("SKUPINA"), QStringLiteral("TEXT")}, data);
        report::Report report;
        report.LoadFromString(OnePage(QStringLiteral(R"(
  <MasterData Name="Radek" DataSet="D" Height="6">
    <Group Condition="D['SKUPINA']">
      <GroupHeader Name="GH" Height="6" KeepTogether="%1"><Memo Name="Hlava" Width="50" Height="6">Skupina [D['SKUPINA']]</Memo></GroupHeader>
      <GroupFooter Name="GF" Height="6"><Memo Name="Pata" Width="50" Height="6">Konec [D['SKUPINA']]</Memo></GroupFooter>
    </Group>
    <Memo Name="Text" Width="50" Height="6">[D['TEXT']]</Memo>
  </MasterData>)")
                                          .arg(keep ? "true" : "false")));
        report.AddDataSet(table.get());
        ASSERT_TRUE(report.Prepare());
        // Two pages in both cases: keeping the group together moves the break but must not add a
        // page.
        ASSERT_EQ(2, report.Pages().Count());
        const QStringList first = Texts(report.Pages().Pages[0]);
        const QStringList second = Texts(report.Pages().Pages[1]);
        if (keep) {
            EXPECT_FALSE(first.contains(QStringLiteral("Skupina 2"))) << Joined(first);
            EXPECT_EQ((QStringList{QStringLiteral("Skupina 2"), QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"),
                                   QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("Konec 2")}),
                      second);
            // Moved to the top of the new page, one below the other.
            const auto header = Named(report.Pages().Pages[1], QStringLiteral("Hlava"));
            // The moved header stands at the top margin, and the first row follows 6 mm lower at
            // 16.5, so the bands keep their distances after the move.
            EXPECT_DOUBLE_EQ(10.5, header.at(0).Rect.top());
            EXPECT_DOUBLE_EQ(16.5, Named(report.Pages().Pages[1], QStringLiteral("Text")).at(0).Rect.top());
        } else {
            // Only the two ends of the group are checked: the header stays on page 1 and the
            // footer comes on page 2. The row at which it breaks is left open.
            EXPECT_TRUE(first.contains(QStringLiteral("Skupina 2"))) << Joined(first);
            EXPECT_TRUE(second.contains(QStringLiteral("Konec 2"))) << Joined(second);
        }
        // The footer of group 1 comes straight after its last row on page 1, kept or not. If A40
        // were missing, indexOf would give -1 and the check would compare the very first text and
        // fail.
        EXPECT_EQ(QStringLiteral("Konec 1"), first.at(first.indexOf(QStringLiteral("A40")) + 1));
    }
}

TEST_F(ListLayout, StartNewPageChildBandsAndHiddenBands)
{
    // TISK decides whether a record is printed. The hidden record b lies inside group 1, so it
    // must not disturb the group change before c.
    auto table = Table(QStringLiteral("D"), {QStringLiteral("SKUPINA"), QStringLiteral("TEXT"), QStringLiteral("TISK")},
                       {{1, QStringLiteral("a"), true}, {1, QStringLiteral("b"), false}, {2, QStringLiteral("c"), true}});
    report::Report report;
    // The handler runs before each record and assigns Visible both ways, so record c turns on the
    // band that record b turned off. Child is nested in the data band and prints after it.
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <ReportTitle Height="10"><Memo Name="Titul" Width="50" Height="6">Titul</Memo></ReportTitle>
  <MasterData Name="Radek" DataSet="D" Height="6" OnBeforePrint="RadekBeforePrint">
    <Group Condition="D['SKUPINA']">
      <GroupHeader Name="GH" Height="6" StartNewPage="true"><Memo Name="Hlava" Width="50" Height="6">Skupina [D['SKUPINA']]</Memo></GroupHeader>
    </Group>
    <Memo Name="Text" Width="50" Height="6">[D['TEXT']]</Memo>
    <Child Name="Pod" Height="4"><Memo Name="Dite" Width="50" Height="4">pod [D['TEXT']]</Memo></Child>
  </MasterData>)"),
                                  QStringLiteral(R"(<Script><![CDATA[
procedure RadekBeforePrint(Sender: TObject);
begin
  Radek.Visible := D['TISK'];
end;
begin
end.
]]></Script>)")));
    report.AddDataSet(table.get());
    ASSERT_TRUE(report.Prepare());
    // Both group headers ask for a new page, but only the one of group 2 gets it. A break before
    // group 1 as well would give three pages.
    ASSERT_EQ(2, report.Pages().Count());
    // The first group header does not leave an empty page after the title;
    // the hidden record takes its child band with it.
    EXPECT_EQ((QStringList{QStringLiteral("Titul"), QStringLiteral("Skupina 1"), QStringLiteral("a"), QStringLiteral("pod a")}),
              Texts(report.Pages().Pages[0]));
    EXPECT_EQ((QStringList{QStringLiteral("Skupina 2"), QStringLiteral("c"), QStringLiteral("pod c")}), Texts(report.Pages().Pages[1]));
    const report::PreparedPage &first = report.Pages().Pages[0];
    // The child band starts where its 6 mm parent band ends; both memos have the same padding, so
    // the difference is exactly 6.
    EXPECT_DOUBLE_EQ(Named(first, QStringLiteral("Text")).at(0).Rect.top() + 6, Named(first, QStringLiteral("Dite")).at(0).Rect.top());
}

} // namespace
