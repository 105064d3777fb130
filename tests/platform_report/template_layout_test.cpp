// Reading templates: what a hand-written template may get wrong is refused
// with the element and its line; expressions in memo texts and the
// aggregates inside them; the paper sizes.

#include "LayoutTestSupport.h"

#include "platform/report/ReportExpressions.h"
#include "platform/report/ReportTemplateReader.h"

#include <QFile>

using namespace layout_test;
using report::ReportTemplateReader;

namespace {

// Feeds template text to the reader and to the two functions that take memo texts apart. Faulty
// templates form a table: each is read from memory and its message is checked for the file name, a
// fragment of the wording and, where given, the line. Good templates are checked through the
// fields of the structure that Read returns. SplitExpressions separates literals from bracketed
// expressions, and ReplaceAggregates then swaps the aggregate calls in an expression for numbered
// ones; both are tested directly, without a template.
struct BadTemplate
{
    const char *name;
    QString text;
    // Compared as a fragment, so it should be specific enough not to occur in the message of
    // another fault.
    QString expected; // part of the message
    // Counted from 1 in text; 0 leaves the line unchecked.
    int line;
};

// Lets GoogleTest print the case name instead of the bytes of the structure when a case fails.
void PrintTo(const BadTemplate &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

// Carries just the parameter; reading a template from text needs no setup here.
class TemplateReading : public ::testing::TestWithParam<BadTemplate>
{
};

QString Page(const char *ABands)
{
    return QStringLiteral("<Report>\n<Page>\n%1\n</Page>\n</Report>").arg(QString::fromUtf8(ABands));
}

TEST_P(TemplateReading, RefusesWithTheFileAndTheLine)
{
    // The path is used as a name, since the text is passed directly. The message must begin with
    // EV$TEST.fr3 and leave out the directory /x/.
    const QString message = ErrorOf([] { ReportTemplateReader::Read(GetParam().text, QStringLiteral("/x/EV$TEST.fr3")); });
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Chyba v sestavě \"EV$TEST.fr3\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(GetParam().expected)) << message.toStdString();
    if (GetParam().line > 0) {
        EXPECT_TRUE(message.contains(QStringLiteral("řádek %1,").arg(GetParam().line))) << message.toStdString();
    }
}

// Some cases rest on a rule that is easy to miss. DuplicateName uses A and a, so names differing
// in case alone collide, and the line is that of the second one. BadNumber has a decimal comma,
// which attributes do not accept. MarginsLeaveNoRoom asks for 100 + 70 = 170 mm on a C6 sheet 162
// mm high. BandsTooDeep nests 40 Child bands; its temporary UTF-8 text lives until the call to
// Page has copied it.
INSTANTIATE_TEST_SUITE_P(
    Report, TemplateReading,
    ::testing::Values(
        BadTemplate{"NotXml", QStringLiteral("<Report>\n<Page>\n</Report>"), QStringLiteral("Chybný zápis XML"), 3},
        BadTemplate{"OtherRoot", QStringLiteral("<Sestava/>"), QStringLiteral("prvkem Report"), 0},
        BadTemplate{"NoPage", QStringLiteral("<Report Name=\"x\"/>"), QStringLiteral("nemá žádnou stránku"), 1},
        BadTemplate{"Dtd", QStringLiteral("<!DOCTYPE Report [<!ENTITY a \"aaaa\">]>\n<Report/>"), QStringLiteral("DTD"), 0},
        BadTemplate{"UnknownElement", Page("<MasterData DataSet=\"D\">\n<Text/>\n</MasterData>"), QStringLiteral("nesmí obsahovat prvek Text"), 4},
        BadTemplate{"UnknownAttribute", Page("<ReportTitle Heigth=\"5\"/>"), QStringLiteral("nemá atribut Heigth"), 3},
        BadTemplate{"BadNumber", Page("<ReportTitle>\n<Memo Name=\"M\" Width=\"12,5\"/>\n</ReportTitle>"),
                    QStringLiteral("objekt M"), 4},
        BadTemplate{"BadFlag", Page("<PageHeader PrintOnFirstPage=\"ano\"/>"), QStringLiteral("true nebo false"), 3},
        BadTemplate{"DuplicateName", Page("<ReportTitle Name=\"A\">\n<Memo Name=\"a\"/>\n</ReportTitle>"),
                    QStringLiteral("Jméno \"a\" je v sestavě použito dvakrát"), 4},
        BadTemplate{"ReservedName", Page("<ReportTitle Name=\"Page\"/>"), QStringLiteral("vyhrazeno"), 3},
        BadTemplate{"BadName", Page("<ReportTitle Name=\"Příjmení\"/>"), QStringLiteral("není platný identifikátor"), 3},
        BadTemplate{"NoDataSet", Page("<MasterData Height=\"5\"/>"), QStringLiteral("atribut DataSet"), 3},
        BadTemplate{"TwoTitles", Page("<ReportTitle/>\n<ReportTitle/>"), QStringLiteral("jen jeden pás"), 0},
        BadTemplate{"UnclosedExpression", Page("<ReportTitle>\n\n<Memo Name=\"M\">Strana [Page</Memo></ReportTitle>"),
                    QStringLiteral("není uzavřen"), 5},
        BadTemplate{"AggregateArguments", Page("<ReportSummary><Memo>[SUM()]</Memo></ReportSummary>"),
                    QStringLiteral("Nesprávné parametry funkce SUM"), 3},
        BadTemplate{"AggregateWithoutBand", Page("<ReportSummary><Memo>[COUNT()]</Memo></ReportSummary>"),
                    QStringLiteral("nemá datový pás"), 3},
        BadTemplate{"AggregateOfUnknownBand", Page("<MasterData DataSet=\"D\"/><ReportSummary><Memo>[COUNT(Nic)]</Memo></ReportSummary>"),
                    QStringLiteral("Datový pás \"Nic\" neexistuje"), 3},
        BadTemplate{"MarginsLeaveNoRoom", QStringLiteral("<Report><Page Paper=\"C6\" MarginTop=\"100\" MarginBottom=\"70\"/></Report>"),
                    QStringLiteral("Okraje"), 1},
        BadTemplate{"UnknownPaper", QStringLiteral("<Report><Page Paper=\"A3\"/></Report>"), QStringLiteral("Neznámý papír"), 1},
        BadTemplate{"LinkOnMaster", Page("<MasterData DataSet=\"D\" Link=\"ID\"/>"), QStringLiteral("Link"), 3},
        BadTemplate{"PictureTwoSources", Page("<ReportTitle><Picture File=\"a.png\" DataSet=\"D\" Field=\"F\"/></ReportTitle>"),
                    QStringLiteral("více zdrojů"), 3},
        BadTemplate{"TableCellsOverColumns", Page("<ReportTitle><Table><Column/><Row><Cell/><Cell/></Row></Table></ReportTitle>"),
                    QStringLiteral("více buněk"), 3},
        BadTemplate{"BandsTooDeep",
                    Page(QString(QStringLiteral("<ReportTitle>") + QStringLiteral("<Child>").repeated(40) + QStringLiteral("</Child>").repeated(40)
                                 + QStringLiteral("</ReportTitle>"))
                             .toUtf8()
                             .constData()),
                    QStringLiteral("příliš hluboko"), 0}),
    [](const auto &AInfo) { return std::string(AInfo.param.name); });

// Four pages cover a named paper turned to landscape, a named paper as it is, a custom size and no
// attributes at all.
TEST(TemplateReadingOk, PapersOrientationMarginsAndVersion)
{
    const report::ReportTemplate t = ReportTemplateReader::Read(QStringLiteral(
        "<Report Name=\"Obálky\" VersionMajor=\"1\" VersionMinor=\"2\" VersionRelease=\"0\" VersionBuild=\"104\">"
        "<Page Paper=\"C5\" Orientation=\"Landscape\" Margin=\"7\" MarginLeft=\"20\"/>"
        "<Page Paper=\"C6\"/><Page Paper=\"Custom\" Width=\"100\" Height=\"50\"/><Page/></Report>"));
    EXPECT_EQ(QStringLiteral("Obálky"), t.Name);
    EXPECT_EQ(QStringLiteral("104"), t.VersionBuild);
    ASSERT_EQ(4u, t.Pages.size());
    // Landscape swaps the sides: C5 is 162 by 229 mm upright and comes back as 229 by 162, so the
    // layout can use PaperSize without turning it again.
    EXPECT_EQ(QSizeF(229, 162), t.Pages[0].PaperSize);
    EXPECT_TRUE(t.Pages[0].Landscape);
    // Margin sets the four sides to 7 and MarginLeft overrides its own side, so the left is 20
    // while the bottom stays 7.
    EXPECT_DOUBLE_EQ(20, t.Pages[0].MarginLeft);
    EXPECT_DOUBLE_EQ(7, t.Pages[0].MarginBottom);
    EXPECT_EQ(QSizeF(114, 162), t.Pages[1].PaperSize);
    // A custom page has no paper name; its size alone describes it.
    EXPECT_EQ(QString(), t.Pages[2].PaperName);
    EXPECT_EQ(QSizeF(100, 50), t.Pages[2].PaperSize);
    // A page that says nothing about paper gets A4 upright.
    EXPECT_EQ(QSizeF(210, 297), t.Pages[3].PaperSize);
    EXPECT_FALSE(t.UsesTotalPages);
}

// Keeps the documented example readable by the real reader: a change to the template language that
// breaks it fails here.
TEST(TemplateReadingOk, TheReadmeExampleReads)
{
    QFile readme(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../platform/report/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Takes the first XML block. The opening fence with its line break is 7 characters, hence the
    // offsets of 7: they start the text after the fence and keep the search for the closing fence
    // from finding the opening one.
    const qsizetype start = text.indexOf(QStringLiteral("```xml\n"));
    const qsizetype end = text.indexOf(QStringLiteral("```"), start + 7);
    ASSERT_GT(start, 0);
    const report::ReportTemplate t = ReportTemplateReader::Read(text.mid(start + 7, end - start - 7), QStringLiteral("README.md"));
    ASSERT_EQ(1u, t.Pages.size());
    // These numbers describe the example itself and have to be changed along with it.
    EXPECT_EQ(2u, t.Queries.size());
    EXPECT_EQ(3u, t.Aggregates.size());
    EXPECT_TRUE(t.UsesTotalPages);
}

struct SplitCase
{
    QString text;
    // In the order of the text; an expression is written with its brackets and a literal without
    // added ones.
    QStringList parts; // expressions in [ ]
};

// A closing bracket ends the expression only outside quotes and at the outermost level. So the ]
// in 'a]b' is skipped, a doubled quote does not end the string, and x[1] keeps its own pair. Two
// opening brackets give a literal one: "[[mm] [x[1]]" splits into the literal "[mm] " and the
// expression x[1]. A closing bracket with nothing open is plain text.
TEST(ReportExpressions, SplitsTextIntoLiteralsAndExpressions)
{
    const std::vector<SplitCase> cases{
        {QStringLiteral("Strana [Page] z [TotalPages]"), {"Strana ", "[Page]", " z ", "[TotalPages]"}},
        {QStringLiteral("[D['a]b']]!"), {"[D['a]b']]", "!"}},
        {QStringLiteral("[[mm] [x[1]]"), {"[mm] ", "[x[1]]"}},
        {QStringLiteral("[Copy('x]''y', 1, 2)]"), {"[Copy('x]''y', 1, 2)]"}},
        {QStringLiteral("bez výrazů ]"), {"bez výrazů ]"}},
    };
    for (const SplitCase &c : cases) {
        QStringList parts;
        // Puts the brackets back round expressions, so one comparison checks both the text and the
        // kind of each part.
        for (const report::TextPart &part : report::SplitExpressions(c.text))
            parts << (part.Expression ? QLatin1Char('[') + part.Text + QLatin1Char(']') : part.Text);
        EXPECT_EQ(c.parts, parts) << c.text.toStdString();
    }
    // In turn: a bracket never closed, a round bracket closing nothing, and a quote that swallows
    // the closing bracket.
    for (const QString &bad : {QStringLiteral("[a"), QStringLiteral("[a)]"), QStringLiteral("['a]")})
        EXPECT_THROW(report::SplitExpressions(bad), report::EReportError) << bad.toStdString();
}

// Each aggregate found goes to the callback, and the number it returns is written into the
// expression in its place. The script then works with _Aggregate(n) and the real calculation is
// kept apart from it.
TEST(ReportExpressions, AggregatesAreTakenOutOfExpressions)
{
    QList<report::AggregateCall> calls;
    const QString rewritten = report::ReplaceAggregates(
        QStringLiteral("Sum(D['X'] * 2, Radky) + count() - D.Max(1) + 'SUM(x)' + AVG ( (1 + 2) )"),
        [&calls](const report::AggregateCall &ACall) {
            calls << ACall;
            // Returns the position just filled, so the number in the text is the index into calls.
            return static_cast<int>(calls.size() - 1);
        });
    // Names match in any case and with a blank before the bracket, as count() and AVG ( show.
    // D.Max(1) stays because it is a member of D, and 'SUM(x)' because it is inside a string.
    EXPECT_EQ(QStringLiteral("_Aggregate(0) + _Aggregate(1) - D.Max(1) + 'SUM(x)' + _Aggregate(2)"), rewritten);
    ASSERT_EQ(3, calls.size());
    EXPECT_EQ(report::AggregateFunc::Sum, calls[0].Func);
    EXPECT_EQ(QStringLiteral("D['X'] * 2"), calls[0].Expression);
    // The part after the comma names the band and is not left in the expression.
    EXPECT_EQ(QStringLiteral("Radky"), calls[0].Band);
    EXPECT_EQ(report::AggregateFunc::Count, calls[1].Func);
    // The blanks around the argument are trimmed, but its own brackets stay.
    EXPECT_EQ(QStringLiteral("(1 + 2)"), calls[2].Expression);
    // An aggregate inside another, a second argument that is not a plain name, two arguments for
    // COUNT, and a call left open.
    for (const QString &bad : {QStringLiteral("SUM(SUM(1))"), QStringLiteral("MIN(1, 2 + 3)"), QStringLiteral("COUNT(1, 2)"),
                              QStringLiteral("MAX(1")})
        EXPECT_THROW(report::ReplaceAggregates(bad, [](const report::AggregateCall &) { return 0; }), report::EReportError)
            << bad.toStdString();
}

} // namespace
