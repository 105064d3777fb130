// The report's script: events changing objects for one print, variables of
// the program and of the template, errors naming the file, the object and
// the line, and cancelling.

#include "LayoutTestSupport.h"

#include "platform/script/ScriptDateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace layout_test;

namespace {

// Builds small reports from template text, prepares them and compares the printed texts, colours
// or error message with what the script should have caused. OnePage joins a part placed before the
// page, where scripts and variables go, with the bands of the page; Table supplies the records. A
// template is loaded first, then the data set is added, then Prepare runs the script and fills
// Pages(). Where a table is used it is declared before the report and stays owned by the test, so
// it is destroyed after the report that was given its pointer.
class ScriptLayout : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
};

// Three events work on the same record: RadekPred decides whether the row prints, ZnamkaPred
// replaces the text and colour of one memo, and JmenoPoDatech changes a text whose expression has
// already been evaluated. That is why UpperCase sees Novák and gives NOVÁK, not the bracketed
// source text.
TEST_F(ScriptLayout, EventsChangeObjectsForOnePrint)
{
    // BODY picks the path through the script: 80 and 60 pass the limit of 50, 20 falls into the
    // else branch, and -1 makes RadekPred hide the row, so Skrytý must not appear among the texts.
    auto marks = Table(QStringLiteral("Data"), {QStringLiteral("JMENO"), QStringLiteral("BODY")},
                       {{QStringLiteral("Novák"), 80}, {QStringLiteral("Svoboda"), 20}, {QStringLiteral("Dvořák"), 60},
                        {QStringLiteral("Skrytý"), -1}});
    report::Report report;
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <MasterData Name="Radek" DataSet="Data" Height="6" OnBeforePrint="RadekPred">
    <Memo Name="Jmeno" Width="40" Height="6" OnAfterData="JmenoPoDatech">[Data['JMENO']]</Memo>
    <Memo Name="Znamka" Left="50" Width="40" Height="6" OnBeforePrint="ZnamkaPred">?</Memo>
  </MasterData>)"),
                                  QStringLiteral(R"(<Script><![CDATA[
var Pocet: Integer;

procedure RadekPred(Sender: TObject);
begin
  Radek.Visible := Data['BODY'] >= 0;
end;

procedure ZnamkaPred(Sender: TObject);
begin
  Pocet := Pocet + 1;
  if Data['BODY'] >= 50 then
    Znamka.Text := 'Prospěl ' + IntToStr(Pocet)
  else begin
    Znamka.Text := 'Neprospěl';
    Znamka.Color := 'red';
  end;
end;

procedure JmenoPoDatech(Sender: TObject);
begin
  Jmeno.Text := UpperCase(Jmeno.Text);
end;

begin
  Pocet := 0;
end.
]]></Script>)")));
    report.AddDataSet(marks.get());
    ASSERT_TRUE(report.Prepare());
    const report::PreparedPage &page = report.Pages().Pages.at(0);
    // Pocet keeps its value between records and also rises for Svoboda, whose text does not show
    // it. The counts are therefore 1, 2 and 3, and Dvořák gets "Prospěl 3", not 2.
    EXPECT_EQ((QStringList{"NOVÁK", "Prospěl 1", "SVOBODA", "Neprospěl", "DVOŘÁK", "Prospěl 3"}), Texts(page)) << Joined(Texts(page));
    // The colour set for one record does not stay for the next one.
    const auto marksPrinted = Named(page, QStringLiteral("Znamka"));
    // Stops the test here if a row is missing, since the checks below index three items.
    ASSERT_EQ(3u, marksPrinted.size());
    EXPECT_EQ(QColor(Qt::black), marksPrinted[0].TextColor);
    EXPECT_EQ(QColor(Qt::red), marksPrinted[1].TextColor);
    EXPECT_EQ(QColor(Qt::black), marksPrinted[2].TextColor);
}

// Platnost_od is given twice: 1 March 2024 by the program and Null by the template. The printed
// 01.03.2024 shows that the template's value is a default which does not replace one already set.
// Nadpis comes from the template alone, and its value is a script expression, hence the inner
// quotes.
TEST_F(ScriptLayout, ProgramVariablesGoBeforeTheTemplateDefaults)
{
    report::Report report;
    // Added before LoadFromString, so the loading meets a variable that already exists; the other
    // order would test something else.
    report.GetScript().AddVariable(QStringLiteral("Platnost_od"), QStringLiteral("Variant"),
                                   ScriptValue::FromDateTime(ScriptDateTime::EncodeDate(2024, 3, 1)));
    report.GetScript().AddConst(QStringLiteral("Nahled"), QStringLiteral("boolean"), ScriptValue(true));
    report.LoadFromString(OnePage(QStringLiteral(R"(
  <ReportTitle Height="20">
    <Memo Name="Od" Width="60" Height="6" FormatKind="Date">[Platnost_od]</Memo>
    <Memo Name="NadpisText" Top="6" Width="60" Height="6">[Nadpis] [Nahled]</Memo>
    <Memo Name="Cena" Top="12" Width="60" Height="6" FormatKind="Number" Format="%.1n Kč">[1234567.25]</Memo>
  </ReportTitle>)"),
                                  QStringLiteral("<Variable Name=\"Nadpis\" Value=\"'Přehled'\"/><Variable Name=\"Platnost_od\" Value=\"Null\"/>")));
    ASSERT_TRUE(report.Prepare());
    EXPECT_EQ((QStringList{QStringLiteral("01.03.2024"), QStringLiteral("Přehled True"), QString::fromUtf8("1\u00a0234\u00a0567,3 Kč")}),
              Texts(report.Pages().Pages.at(0)));
}

// One faulty template with the fragments its error must contain. The two template parts are kept
// apart because line breaks in either of them move the line number that is expected.
struct ErrorCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    const char *beforePage;
    const char *bands;
    QStringList expected; // parts of the message
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the structure.
void PrintTo(const ErrorCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

class ScriptErrors : public ::testing::TestWithParam<ErrorCase>
{
protected:
    void SetUp() override { EnsureApp(); }
};

// The message is searched for fragments, not compared whole, so its wording around them may
// change.
TEST_P(ScriptErrors, NameTheFileTheObjectAndTheLine)
{
    // A template file of its own: the message names it.
    QTemporaryDir dir;
    // The quotes searched for below stand directly around the file name, so a message giving the
    // whole path would not match.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("EV$CHYBA.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OnePage(QString::fromUtf8(GetParam().bands), QString::fromUtf8(GetParam().beforePage)).toUtf8());
    // Closing flushes the buffered text; without it the report could read an incomplete file.
    file.close();

    // One record serves several faults: there is no PRIJMENI field for MissingField, and Novák is
    // not a number, so StrToInt raises in EventRuntime.
    auto data = Table(QStringLiteral("Data"), {QStringLiteral("JMENO")}, {{QStringLiteral("Novák")}});
    report::Report report;
    // Loading, adding the data and preparing share one call because the faults may surface at
    // different steps; whichever of them throws, its message is what gets checked.
    const QString message = ErrorOf([&] {
        report.LoadFromFile(path);
        report.AddDataSet(data.get());
        report.Prepare();
    });
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("\"EV$CHYBA.fr3\""))) << message.toStdString();
    for (const QString &part : GetParam().expected)
        EXPECT_TRUE(message.contains(part)) << message.toStdString() << "\n  lacks: " << part.toStdString();
}

// Line 1 is the XML declaration, line 2 <Report>, then the part before the
// page, then <Page>.
INSTANTIATE_TEST_SUITE_P(
    Report, ScriptErrors,
    ::testing::Values(
        ErrorCase{"MissingField", "", "<MasterData Name=\"Radek\" DataSet=\"Data\" Height=\"6\">\n<Memo Name=\"Jmeno\">[Data['PRIJMENI']]</Memo>\n</MasterData>",
                  {QStringLiteral("objekt Jmeno"), QStringLiteral("řádek 6"), QStringLiteral("Datová sada \"Data\" nemá pole \"PRIJMENI\"")}},
        ErrorCase{"UnknownDataSet", "", "<MasterData Name=\"Radek\" DataSet=\"Nic\" Height=\"6\"/>",
                  {QStringLiteral("objekt Radek"), QStringLiteral("řádek 5"), QStringLiteral("Datová sada \"Nic\" neexistuje")}},
        ErrorCase{"ScriptSyntax", "<Script><![CDATA[\nbegin\n  x := ;\nend.\n]]></Script>", "",
                  {QStringLiteral("objekt Script"), QStringLiteral("řádek 5")}},
        ErrorCase{"EventRuntime",
                  "<Script><![CDATA[\nprocedure Pred(Sender: TObject);\nbegin\n  Jmeno.Text := IntToStr(StrToInt(Data['JMENO']));\nend;\nbegin\nend.\n]]></Script>",
                  "<MasterData DataSet=\"Data\" Height=\"6\"><Memo Name=\"Jmeno\" OnBeforePrint=\"Pred\">x</Memo></MasterData>",
                  {QStringLiteral("objekt Jmeno, událost OnBeforePrint"), QStringLiteral("řádek 6")}},
        ErrorCase{"MissingEventProcedure", "<Script>begin end.</Script>",
                  "<MasterData DataSet=\"Data\" Height=\"6\"><Memo Name=\"Jmeno\" OnBeforePrint=\"Nenapsana\">x</Memo></MasterData>",
                  {QStringLiteral("objekt Jmeno, událost OnBeforePrint"), QStringLiteral("Nenapsana")}},
        ErrorCase{"ExpressionSyntax", "", "<ReportTitle Height=\"6\">\n\n<Memo Name=\"Vyraz\">[1 +]</Memo></ReportTitle>",
                  {QStringLiteral("objekt Vyraz"), QStringLiteral("řádek 7"), QStringLiteral("1 +")}}),
    [](const auto &AInfo) { return std::string(AInfo.param.name); });

// Cancelling has to discard what was already laid out, still report the stop, and leave the report
// usable for another run.
TEST_F(ScriptLayout, CancelFromAProgressCallbackStopsThePreparation)
{
    QList<QVariantList> rows;
    // 500 rows at 46 a page fill ten pages with 460 rows and leave 40 for an eleventh, so stopping
    // on page 2 comes well before the end.
    for (int i = 0; i < 500; ++i)
        rows << QVariantList{i};
    auto table = Table(QStringLiteral("D"), {QStringLiteral("N")}, rows);
    report::Report report;
    report.LoadFromString(OnePage(QStringLiteral(
        "<MasterData DataSet=\"D\" Height=\"6\"><Memo Width=\"20\" Height=\"6\">[D['N']]</Memo></MasterData>")));
    report.AddDataSet(table.get());
    int started = 0, stopped = 0, highestPage = 0;
    report.OnProgressStart = [&](report::Report &) { ++started; };
    report.OnProgressStop = [&](report::Report &) { ++stopped; };
    // The highest page is recorded before the check, so a page begun after Terminate would raise
    // it above 2 and fail the test.
    report.OnProgress = [&](report::Report &AReport, int APage) {
        highestPage = qMax(highestPage, APage);
        if (APage == 2)
            AReport.Terminate();
    };
    EXPECT_FALSE(report.Prepare());
    EXPECT_TRUE(report.Terminated());
    // The first page was complete when the cancel came, yet it is not kept: a cancelled
    // preparation leaves no pages.
    EXPECT_TRUE(report.Pages().IsEmpty());
    EXPECT_EQ(2, highestPage); // stopped on the second page, not run to the end
    EXPECT_EQ(1, started);
    EXPECT_EQ(1, stopped);

    // The next preparation starts afresh.
    report.OnProgress = nullptr;
    // With the callback still set, page 2 would cancel this run too. Success also shows that the
    // earlier Terminate does not carry over.
    EXPECT_TRUE(report.Prepare());
    EXPECT_EQ(11, report.Pages().Count()); // 46 rows of 6 mm a page
}

// The script can cancel as the program does. The event sets the flag on the second of three
// records, after the first has been through the band, and the pages must still end up empty.
TEST_F(ScriptLayout, ScriptSettingTerminatedCancels)
{
    auto table = Table(QStringLiteral("D"), {QStringLiteral("N")}, {{1}, {2}, {3}});
    report::Report report;
    report.LoadFromString(OnePage(QStringLiteral("<MasterData Name=\"Radek\" DataSet=\"D\" Height=\"6\" OnBeforePrint=\"Pred\">"
                                                 "<Memo Width=\"20\" Height=\"6\">[D['N']]</Memo></MasterData>"),
                                  QStringLiteral("<Script>procedure Pred(Sender: TObject); begin if D['N'] = 2 then "
                                                 "Report.Terminated := True; end; begin end.</Script>")));
    report.AddDataSet(table.get());
    EXPECT_FALSE(report.Prepare());
    EXPECT_TRUE(report.Pages().IsEmpty());
}

} // namespace
