// The print jobs: report names and folders, what a loaded report sees, the
// footer, quiet cancels, the grid dataset and the main window's printouts
// on a real database (their PDF text through pdftotext).
#include "core/UDMPrintReport.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/USimpleProgress.h"
#include "core/base/UMDBVersionUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/report/ReportExport.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>

namespace {

// The ASSERT here ends only this helper, not the calling test, which runs on with the failure
// recorded. Text is written as UTF-8, the encoding that GridTemplate names in its own header.
void WriteFile(const QString &AFileName, const QString &AText)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AText.toUtf8());
}

// The texts of the prepared pages in the order they were laid out.
QStringList PageTexts(const report::PreparedPages &APages)
{
    // Items without text are skipped, so a memo that came out empty leaves no entry. With a
    // template of one memo per row the list therefore equals the printed rows.
    QStringList texts;
    for (const report::PreparedPage &page : APages.Pages)
        for (const report::Primitive &item : page.Items)
            if (!item.Text.isEmpty())
                texts << item.Text;
    return texts;
}

// Writes the pages to a PDF and reads its text back with pdftotext, so a check covers the export
// as well as the layout. The option -layout keeps text that stands side by side on one line, and
// "-" sends the result to standard output. The tool must be on the search path: without it the
// wait fails the expectation and the returned text is empty.
QString PdfText(const report::PreparedPages &APages, const QString &AFileName)
{
    report::ExportToPdf(APages, AFileName);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), AFileName, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The smallest template that shows row order: one band over frxUserDataset1 with one memo, hence
// one text per record. The memo asks for 'ochrplyn' while the query delivers OCHRPLYN, so it also
// depends on field names being matched without regard to letter case.
const QString GridTemplate = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Report Name="Mřížka">
  <Page>
    <MasterData Name="Radek" DataSet="frxUserDataset1" Height="6">
      <Memo Width="100" Height="6">[frxUserDataset1['ochrplyn']]</Memo>
    </MasterData>
  </Page>
</Report>
)");

} // namespace

// Fixture with a logged-in database holding four known gases and with modules whose dialogs are
// replaced by recorders. A test builds a module, loads and initialises a report, executes it and
// then looks at Shown or Designed to see which way the job went.
class PrintReportTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // Qt widgets need an application object first, so this stands ahead of everything that may
        // build one.
        EnsureWidgetApp();
        // The report-script functions, as the program registers them at start.
        TFunctions::Register();
        // The override replaces the base SetUp, so it has to be called here; Login and Exec below
        // work on what it prepares.
        DM1Test::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Login();
        // Only the four rows below may remain: the printout test looks for "Počet položek: 4" and
        // the grid tests compare complete lists of codes.
        Exec(QStringLiteral("delete from OCHRPLYNY"));
        // The codes go in unsorted (M21, I1, C1, I3), so a sorted list in a test cannot come from
        // the order of insertion.
        for (const auto &[code, text] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("M21"), QStringLiteral("Směs argonu a CO2")},
                 {QStringLiteral("I1"), QStringLiteral("Argon")},
                 {QStringLiteral("C1"), QStringLiteral("Oxid uhličitý")},
                 {QStringLiteral("I3"), QStringLiteral("Argon s heliem")}})
            Exec(QStringLiteral("insert into OCHRPLYNY (OCHRPLYN, POPIS) values (:K, :P)"),
                 {{QStringLiteral("K"), code}, {QStringLiteral("P"), text}});
    }

    // A module that never shows a window: the preview keeps the pages.
    std::unique_ptr<TDMPrintReport> Module(bool ADesignFlag = false)
    {
        // The hooks are set before the module is handed out, so no test can reach a real preview,
        // designer or print dialog through it.
        auto module = std::make_unique<TDMPrintReport>(*DM, nullptr, ADesignFlag);
        Hook(*module);
        return module;
    }
    // The first two hooks capture the fixture, so a module must not outlive it. Modules held as
    // locals of a test body or of Print meet this.
    void Hook(TDMPrintReport &AModule)
    {
        // The pages are copied into Shown and so can still be read after the module is gone, as
        // Print in the grid tests needs.
        AModule.OnShowPreview = [this](const report::PreparedPages &APages, const QString &) { Shown = APages; };
        // Only the template's path is recorded and no designer opens. A test can tell design mode
        // from a preview by which of Designed and Shown was filled.
        AModule.OnShowDesigner = [this](report::Report &, const QString &AFile) {
            Designed = AFile;
            return false;
        };
        // Stands for a user who cancels the dialog; CancelEndsTheJobQuietly depends on this
        // answer.
        AModule.OnPrintDialog = [](QPrinter &, int, QWidget *) { return false; };
    }

    QTemporaryDir Dir;
    // Keeps the pages of the last preview. A test that runs several jobs empties it before each
    // one, or the pages of an earlier job could satisfy the checks of a later one that showed
    // nothing.
    report::PreparedPages Shown;
    QString Designed;
};

TEST(PrintReportNames, OnlyReportNamesInsideTheFolderAreLoaded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.filePath(QStringLiteral("Reports"));
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteFile(dir + QStringLiteral("/EV$SEZNAM_A.fr3"), QStringLiteral("<Report/>"));
    // This file lies beside the report folder, not in it. It is the target of two refused names
    // below: the one with "../" and the link.
    WriteFile(root.filePath(QStringLiteral("EV$VENKU.fr3")), QStringLiteral("<Report/>"));
    // The link has a well-formed name and sits in the folder, so only resolving it reveals that
    // the file is outside.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("EV$VENKU.fr3")), dir + QStringLiteral("/EV$ODKAZ.fr3")));

    // The expected path is canonical, with links resolved. A plain joined path could differ where
    // the temporary folder itself is reached through a link.
    EXPECT_EQ(TDMPrintReport::ReportFileName(dir, QStringLiteral("EV$SEZNAM_A")),
              QFileInfo(dir + QStringLiteral("/EV$SEZNAM_A.fr3")).canonicalFilePath());
    // Each name breaks one rule: lower-case letters, no EV$ prefix, a step out of the folder, an
    // extension already given, nothing after the prefix, a link leading outside, a file that does
    // not exist, and a trailing line break.
    const QStringList refused = {QStringLiteral("EV$seznam_a"),    QStringLiteral("SEZNAM_A"),
                                 QStringLiteral("EV$../EV$VENKU"), QStringLiteral("EV$SEZNAM_A.fr3"),
                                 QStringLiteral("EV$"),            QStringLiteral("EV$ODKAZ"),
                                 QStringLiteral("EV$CHYBI"),       QStringLiteral("EV$SEZNAM_A\n")};
    for (const QString &name : refused)
        EXPECT_THROW(TDMPrintReport::ReportFileName(dir, name), EMEPrintReportError) << name.toStdString();
}

TEST(PrintReportNames, ReportFolderBesideTheProgramInBothModes)
{
    // The bin folder is never created: the lookup needs only its path and searches among its
    // siblings.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    // The macro must expand to a string literal, because it is joined with "/Reports" at compile
    // time.
    const QString source = QStringLiteral(WENDLOR_RESOURCES_DIR "/Reports");
    // Nothing beside the program: the source tree's templates.
    EXPECT_EQ(TDMPrintReport::ReportDirOf(bin, false), source);
    EXPECT_EQ(TDMPrintReport::ReportDirOf(bin, true), source);
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Reports"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("src/reports"))));
    // With both folders present the flag alone decides: false takes Reports, true takes
    // src/reports. The expected paths are cleaned because the result carries no "bin/.." step.
    EXPECT_EQ(TDMPrintReport::ReportDirOf(bin, false), QDir::cleanPath(root.filePath(QStringLiteral("Reports"))));
    EXPECT_EQ(TDMPrintReport::ReportDirOf(bin, true), QDir::cleanPath(root.filePath(QStringLiteral("src/reports"))));
}

TEST(PrintReportNames, ParamsPairNamesWithValues)
{
    // Two empty lists are a valid call and give no parameters.
    EXPECT_TRUE(MakeReportParams({}, {}).empty());
    // Names and values are paired by position, and values may differ in type: A gets the number 1,
    // B the text x.
    const TReportParams params = MakeReportParams({QStringLiteral("A"), QStringLiteral("B")}, {1, QStringLiteral("x")});
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[1].first, QStringLiteral("B"));
    EXPECT_EQ(params[1].second, QVariant(QStringLiteral("x")));
    // Two names with three values cannot be paired, so the call throws instead of dropping the
    // extra value.
    EXPECT_THROW(MakeReportParams({QStringLiteral("A"), QStringLiteral("B")}, {1, 2, 3}), EMEPrintReportError);
}

// Execute is not called here: loading, InitReportDB and AddVariables must already have put these
// names into the script, where the template's expressions look them up.
TEST_F(PrintReportTest, LoadedReportSeesTheProgramsNames)
{
    auto module = Module();
    module->LoadReport(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    module->InitReportDB();
    // A parameter passed by the caller becomes a script variable under its own name, beside those
    // the module defines.
    module->AddVariables(MakeReportParams({QStringLiteral("Zakaznik")}, {QStringLiteral("Firma")}));
    const Script &script = module->Report().GetScript();
    EXPECT_EQ(script.Variable(QStringLiteral("TARUReportName")).ToString(), QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    EXPECT_EQ(script.Variable(QStringLiteral("ReportDir")).ToString(), module->ReportDir());
    EXPECT_EQ(script.Variable(QStringLiteral("Aktualni_uzivatel")).ToString(), DM->GetUserNameDescription());
    EXPECT_EQ(script.Variable(QStringLiteral("Zakaznik")).ToString(), QStringLiteral("Firma"));
    EXPECT_TRUE(script.IsDefined(QStringLiteral("Application")));
    EXPECT_TRUE(script.HasFunction(QStringLiteral("GetReportVersionFooter")));
    for (const char *exam : {"MEWeldersBaseExam1", "MEWeldersENExam1"})
        EXPECT_TRUE(script.IsDefined(QString::fromLatin1(exam))) << exam;
}

TEST_F(PrintReportTest, FooterNamesProgramTemplateAndVersions)
{
    auto module = Module();
    module->LoadReport(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    const QString footer = module->GetReportVersionFooter();
    // The expected date comes from the database server, not from the local clock, which may show
    // another day.
    const QString date = DM->GetDBServerDateTime().date().toString(QStringLiteral("d.M.yyyy"));
    // Only the beginning is compared, up to the spaces after the template's version; what follows
    // is left open. The program version is written with four parts, like the template's 1.0.0.1.
    EXPECT_TRUE(footer.startsWith(QStringLiteral("Vytištěno %1 v TARU verze %2 unicode, sestava "
                                                 "\"EV$SEZNAM_OCHRANNYCH_PLYNU.fr3\" verze 1.0.0.1      ")
                                      .arg(date, GetProgramVersion().GetAsString(4))))
        << footer.toStdString();
}

TEST_F(PrintReportTest, CancelEndsTheJobQuietly)
{
    // The print dialog cancelled.
    auto module = Module();
    module->LoadReport(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    module->InitReportDB();
    // With false as first argument the job goes to the print dialog, whose hook answers false. The
    // cancel arrives as EAbort, not as a report error.
    EXPECT_THROW(module->Execute(false, nullptr, {}), EAbort);

    // Cancel pressed in the progress window while the pages are built.
    auto second = Module();
    second->LoadReport(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    second->InitReportDB();
    bool clicked = false;
    QTimer timer;
    // Looks for the visible progress window among the top-level widgets and presses its button.
    // That window belongs to the running job, so the search has to be repeated until it appears.
    QObject::connect(&timer, &QTimer::timeout, [&clicked] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TFormSimpleProgress *>(w); progress && progress->isVisible()) {
                progress->btnCancel->click();
                clicked = true;
            }
    });
    // An interval of zero fires each time events are processed. The click can land only if Execute
    // handles events while it builds the pages.
    timer.start(0);
    EXPECT_THROW(second->Execute(true, nullptr, {}), EAbort);
    // Without this check an EAbort raised for another reason would pass for the pressed button.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(Shown.Pages.empty()); // nothing shown

    // A cancel is no error: nothing reaches the event log.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI where KOD = 0")).toInt(), 0);
}

TEST_F(PrintReportTest, DesignModeOnlyForTheOwner)
{
    auto user = Module(true);
    // Asking for design mode in the constructor is not enough: for the ordinary login the module
    // reports it as off, and the request leaves one entry in the event log.
    EXPECT_FALSE(user->DesignReports());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from UDALOSTI where KOD = 0 and POPIS containing 'DesignReports'"))
                  .toInt(),
              1);
    // The first login has to end before the owner can log in on the same data module.
    DM->DBDisconnect(true);
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    auto owner = Module(true);
    ASSERT_TRUE(owner->DesignReports());
    owner->LoadReport(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"));
    owner->InitReportDB();
    // The argument is true as for a preview, but in design mode the job hands the template to the
    // designer, so Designed is filled and Shown stays empty.
    owner->Execute(true, nullptr, {});
    EXPECT_TRUE(Designed.endsWith(QStringLiteral("/EV$SEZNAM_OCHRANNYCH_PLYNU.fr3")));
    EXPECT_TRUE(Shown.Pages.empty()); // the designer, not the preview
}

// Each printout of the main window on a database with a few rows.
TEST_F(PrintReportTest, MainWindowPrintoutsShowTheirRows)
{
    // These tables are emptied so that each list prints just the row added below. Few rows also
    // keep every printout on one page, which "Strana 1 z 1" requires.
    for (const char *table : {"ZAKLMAT", "PRIDMAT", "METODY"})
        Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN, POPIS) values ('1.1', 9606, 'Oceli s mezí kluzu do 275 MPa')"));
    Exec(QStringLiteral("insert into PRIDMAT (PRIDMAT, CISLOEN, POPIS) values ('ZPR-X1', 9606, 'Drát plný zkušební')"));
    Exec(QStringLiteral("insert into METODY (METODA, CISLOEN, POPIS) values (9999, 9606, 'Svařování zkušební')"));
    Exec(QStringLiteral("insert into TESTYOKRUHY (ID, JMENO, POCETODPOVEDI) values (1, 'Bezpečnost práce', 3)"));
    // The topic allows three answers but only two are given, so ODPOVED3 stays null. The sheet
    // must then print a) and b) and no c).
    Exec(QStringLiteral("insert into TESTYOTAZKY (ID, IDOKRUHU, PORADI, OTAZKA, ODPOVED1, ODPOVED2, ODPOVED1SPRAVNE) "
                        "values (1, 1, 1, 'Čím se hasí hořící acetylen?', 'Vodou', 'Práškovým hasicím přístrojem', 0)"));
    struct Case
    {
        QString Name, Heading;
        QStringList Rows;
    };
    // The test sheet has to stay the last case: the check after the loop reads the pages that the
    // final pass left in Shown. The norm in the first case is derived from code 9606 by the same
    // function the reports can call.
    const std::vector<Case> cases = {
        {QStringLiteral("EV$SEZNAM_ZAKLADNICH_MATERIALU"), QStringLiteral("Seznam základních materiálů"),
         {TFunctions::GetENNormFromENCode(9606), QStringLiteral("Oceli s mezí kluzu do 275 MPa")}},
        {QStringLiteral("EV$SEZNAM_PRIDAVNYCH_MATERIALU"), QStringLiteral("Seznam přídavných materiálů"),
         {QStringLiteral("ZPR-X1"), QStringLiteral("Drát plný zkušební")}},
        {QStringLiteral("EV$SEZNAM_METOD_SVAROVANI"), QStringLiteral("Seznam metod svařování"),
         {QStringLiteral("9999"), QStringLiteral("Svařování zkušební")}},
        {QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU"), QStringLiteral("Seznam ochranných plynů"),
         {QStringLiteral("Směs argonu a CO2"), QStringLiteral("Počet položek: 4")}},
        {QStringLiteral("EV$TESTOVACI_LIST"), QStringLiteral("Testovací list"),
         {QStringLiteral("Okruh: Bezpečnost práce"), QStringLiteral("1. Čím se hasí hořící acetylen?"),
          QStringLiteral("[ ] b) Práškovým hasicím přístrojem")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        // Pages of the previous case must not be able to satisfy this one.
        Shown = {};
        auto module = Module();
        module->LoadReport(c.Name);
        module->InitReportDB();
        module->Execute(true, nullptr, {});
        // The checks read the text of the finished PDF, so accented letters must survive the
        // export too.
        const QString text = PdfText(Shown, Dir.filePath(c.Name + QStringLiteral(".pdf")));
        EXPECT_TRUE(text.contains(c.Heading)) << text.toStdString();
        for (const QString &row : c.Rows)
            EXPECT_TRUE(text.contains(row)) << row.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Strana 1 z 1"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Vytištěno"))) << text.toStdString();
    }
    // The empty third answer of the test sheet is left out.
    EXPECT_FALSE(PageTexts(Shown).join(QLatin1Char('\n')).contains(QStringLiteral("c)")));
}

// ---------------------------------------------------------------- grids

class PrintReportGridTest : public PrintReportTest
{
protected:
    void SetUp() override
    {
        PrintReportTest::SetUp();
        // The chain runs from dataset through model and filter to view, and each link holds a
        // plain pointer to the one before it.
        Gases = std::make_unique<db::DataSet>(&DM->Database());
        Gases->SetSelectSQL(QStringLiteral("select OCHRPLYN, POPIS from OCHRPLYNY order by OCHRPLYN"));
        Gases->Open(); // C1, I1, I3, M21
        Model = std::make_unique<db::DataSetModel>(Gases.get());
        Filter = std::make_unique<TMGridFilterModel>();
        Filter->setSourceModel(Model.get());
        // The grid's order is made the reverse of the query's. A job that walked the dataset
        // instead of the view would print C1 first and fail.
        Filter->sort(0, Qt::DescendingOrder); // M21, I3, I1, C1
        View = std::make_unique<QTableView>();
        View->setModel(Filter.get());
        WriteFile(Dir.filePath(QStringLiteral("EV$MRIZKA.fr3")), GridTemplate);
    }

    // Runs one complete grid job and returns the printed codes. The module is local, so it is
    // already destroyed when the caller looks at the dataset's position.
    QStringList Print(TfrxcxRecords ARecords)
    {
        Shown = {};
        TDMPrintReportGrid module(*DM, nullptr, false);
        Hook(module);
        module.frxUserDataset1().SetRecords(ARecords);
        module.LoadReportFromFile(Dir.filePath(QStringLiteral("EV$MRIZKA.fr3")));
        // Ties the job to the view, whose rows, order and selection it prints; this has to happen
        // before Execute.
        module.InitReport2(*View);
        module.Execute(true, nullptr, {});
        return PageTexts(Shown);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // view goes before its filter, the filter before the model and the model before the dataset.
    std::unique_ptr<db::DataSet> Gases;
    std::unique_ptr<db::DataSetModel> Model;
    std::unique_ptr<TMGridFilterModel> Filter;
    std::unique_ptr<QTableView> View;
};

TEST_F(PrintReportGridTest, RowsInTheGridsOrderAndFilter)
{
    // A position in the middle, so a job that left the dataset on its first or last record would
    // be noticed.
    Gases->SetRecNo(2);
    EXPECT_EQ(Print(fcrAll), (QStringList{"M21", "I3", "I1", "C1"}));
    EXPECT_EQ(Gases->RecNo(), 2); // back where it was
    // The pattern I% leaves I3 and I1, and the descending sort still applies to them.
    Filter->SetFilter(QStringLiteral("OCHRPLYN"), TMGridFilterOperator::Like, true, QString(), QStringLiteral("I%"));
    EXPECT_EQ(Print(fcrAll), (QStringList{"I3", "I1"}));
    EXPECT_EQ(Gases->RecNo(), 2);
}

TEST_F(PrintReportGridTest, SelectedAndFocusedRows)
{
    // With nothing selected the job prints nothing; it does not fall back to all rows.
    EXPECT_TRUE(Print(fcrSelected).isEmpty());
    QItemSelectionModel *selection = View->selectionModel();
    // Rows are selected in the order 3, 0, 2 but print as 0, 2, 3, that is M21, I1, C1: the grid's
    // order counts, not the order of selection.
    for (int row : {3, 0, 2})
        selection->select(Filter->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Print(fcrSelected), (QStringList{"M21", "I1", "C1"}));
    // Row 1 of the descending list is I3.
    View->setCurrentIndex(Filter->index(1, 0));
    EXPECT_EQ(Print(fcrFocused), (QStringList{"I3"}));
    // Once the table is empty and the dataset reread, there is no focused row, and the job must
    // come out empty rather than fail.
    Exec(QStringLiteral("delete from OCHRPLYNY"));
    Gases->Refresh();
    EXPECT_TRUE(Print(fcrFocused).isEmpty());
}

TEST_F(PrintReportGridTest, FieldsOfTheDatasetOnly)
{
    TfrxcxGridDataset grid;
    grid.SetUserName(QStringLiteral("frxUserDataset1"));
    EXPECT_THROW(grid.Open(), report::EReportError); // no view
    grid.SetView(View.get());
    grid.Open();
    EXPECT_EQ(grid.RecordCount(), 4);
    // After Open the dataset stands on the grid's first row, M21 in descending order, and finds
    // POPIS by its lower-case name.
    EXPECT_EQ(grid.Value(QStringLiteral("popis")), QVariant(QStringLiteral("Směs argonu a CO2")));
    try {
        // An unknown field throws, and the message starts with the dataset's user name so that the
        // reader knows which source lacks it. ADD_FAILURE is reached only if nothing was thrown.
        grid.Value(QStringLiteral("NENI"));
        ADD_FAILURE();
    } catch (const report::EReportError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("frxUserDataset1:\r\nPole \"NENI\" neexistuje"));
    }
    // A view without a dataset behind it opens with no fields.
    QTableView bare;
    QStringListModel strings({QStringLiteral("x")});
    bare.setModel(&strings);
    // The same object takes another view and is opened again; the fields of the former view must
    // not remain.
    grid.SetView(&bare);
    grid.Open();
    EXPECT_TRUE(grid.FieldList().isEmpty());
    EXPECT_THROW(grid.Value(QStringLiteral("OCHRPLYN")), report::EReportError);
}

TEST_F(PrintReportGridTest, DatasetJobLeavesTheDisableCountAsItWas)
{
    const bool blockedBefore = Gases->signalsBlocked();
    {
        // Takes the first disable level on behalf of a caller. Blocked signals are the visible
        // sign that controls are disabled.
        report::ReportDbDataSet callers(*Gases);
        callers.DisableControls(); // the caller's own level
        {
            // The module adds its own level and gives it back when the inner block ends. If it
            // enabled the controls outright instead of undoing one level, the next check would
            // find the signals unblocked.
            TDMPrintReportDataset module(*DM, nullptr, *Gases);
            EXPECT_TRUE(Gases->signalsBlocked());
        }
        EXPECT_TRUE(Gases->signalsBlocked()); // still the caller's
        callers.EnableControls();
    }
    EXPECT_EQ(Gases->signalsBlocked(), blockedBefore);
}
