/*
 * Turns a report template into printed pages, a preview or a stream of prepared pages. The entry
 * routines at the end build one module per job. A template job then loads the template, binds the
 * database and fills the report's script with objects, constants and variables before it executes;
 * that order matters, because loading clears the report first. The steps share one report object,
 * one progress window and one cancel flag. The report's progress callbacks write the flag and
 * terminate the report, and the preparing and printing steps turn that into a quiet abort.
 */
#include "core/UDMPrintReport.h"

#include "core/UMReportScriptFunctions.h"

#include "core/UDM1.h"
#include "core/UMEventLog.h"
#include "core/USimpleProgress.h"
#include "core/UMain.h"
#include "core/base/UMDBVersionUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace {

// The command-line parameter that asks for design mode; the constructor also quotes it in the
// event log.
const QString DesignFlag = QStringLiteral("DesignReports");

// Matches the whole name, so "EV$ZK_1" passes while "EV$zk", "EV$" and "../EV$ZK" fail.
// ReportFileName relies on this to keep path separators out of the file name it builds.
bool IsReportName(const QString &AName)
{
    static const QRegularExpression pattern(QStringLiteral("^EV\\$[A-Z0-9_]+$"));
    return pattern.match(AName).hasMatch();
}

// Whether the logged-in user may change templates: the owner of the
// database or an administrator of it.
bool IsDBAdministrator(TDM1 &ADataModule)
{
    // Without a connection nobody counts as an administrator, and neither database question below
    // is asked.
    if (!ADataModule.GetConnected())
        return false;
    if (ADataModule.IsDBOwner())
        return true;
    TFIBDatabaseHelper helper(ADataModule.Database(), TMDBBuild::FIBPlus);
    return helper.IsAdmin();
}

} // namespace

TReportParams MakeReportParams(const QStringList &ANames, const QVariantList &AValues)
{
    // The loop below indexes both lists with the same position, so unequal lengths have to be
    // refused before it starts.
    if (ANames.size() != AValues.size())
        throw EMEPrintReportError(QStringLiteral("Neodpovídá počet parametrů a hodnot pro tisk"));
    TReportParams params;
    params.reserve(static_cast<size_t>(ANames.size()));
    for (qsizetype i = 0; i < ANames.size(); ++i)
        params.emplace_back(ANames[i], AValues[i]);
    return params;
}

// ------------------------------------------------------------------ module

TDMPrintReport::TDMPrintReport(TDM1 &ADataModule, IMDBProgress *AProgress)
    : TDMPrintReport(ADataModule, AProgress, CommandLineDesignFlag())
{
}

// ADesignFlag is a request, not a grant: it takes effect for a database administrator, while for
// others it is logged as an error and the job goes on as an ordinary one. The administrator check
// needs ADataModule to be connected already.
TDMPrintReport::TDMPrintReport(TDM1 &ADataModule, IMDBProgress *AProgress, bool ADesignFlag)
    : FDataModule(ADataModule), FProgress(AProgress)
{
    if (ADesignFlag) {
        FDesignReports = IsDBAdministrator(ADataModule);
        if (!FDesignReports)
            ADataModule.SaveDataEvent(ecError, QStringLiteral("Parametr \"%1\" ignorován: úpravy sestav smí jen "
                                                              "správce databáze")
                                                   .arg(DesignFlag));
    }
    BindProgressEvents();
}

TDMPrintReport::~TDMPrintReport() = default;

bool TDMPrintReport::CommandLineDesignFlag()
{
    const TMainForm *main = MainForm();
    return main && main->CmdParamExists(DesignFlag);
}

// For the program directory "/opt/taru/bin" this gives "/opt/taru/Reports", or
// "/opt/taru/src/reports" when designing. If that directory does not exist, both modes fall back
// to the same resource directory.
QString TDMPrintReport::ReportDirOf(const QString &AProgramDir, bool ADesign)
{
    const QString dir =
        QDir::cleanPath(AProgramDir + (ADesign ? QStringLiteral("/../src/reports") : QStringLiteral("/../Reports")));
    if (QFileInfo(dir).isDir())
        return dir;
    // Run from the build tree: the templates of the source tree.
    return QStringLiteral(WENDLOR_RESOURCES_DIR "/Reports");
}

QString TDMPrintReport::ReportDir() const
{
    return ReportDirOf(QCoreApplication::applicationDirPath(), FDesignReports);
}

// Answers the full path of a template with links resolved, or raises. The checks run from the
// name, through the existence of directory and file, to the place where the resolved file really
// lies.
QString TDMPrintReport::ReportFileName(const QString &ADir, const QString &AReportName)
{
    if (!IsReportName(AReportName))
        throw EMEPrintReportError(QStringLiteral("\"%1\" není platné jméno sestavy").arg(AReportName));
    const QString folder = QFileInfo(ADir).canonicalFilePath();
    const QFileInfo file(QDir(ADir).filePath(AReportName + QStringLiteral(".fr3")));
    const QString resolved = file.canonicalFilePath(); // links followed; empty when missing
    if (folder.isEmpty() || resolved.isEmpty())
        throw EMEPrintReportError(
            QStringLiteral("Šablona sestavy \"%1\" nebyla nalezena v adresáři \"%2\"").arg(AReportName, ADir));
    // The comparison uses the resolved paths, so a link that leads out of the directory is
    // refused. The added slash matters: without it "/a/Reports2/x.fr3" would count as lying inside
    // "/a/Reports".
    if (!resolved.startsWith(folder + QLatin1Char('/')) || !QFileInfo(resolved).isFile())
        throw EMEPrintReportError(
            QStringLiteral("Šablona sestavy \"%1\" leží mimo adresář sestav \"%2\"").arg(AReportName, ADir));
    return resolved;
}

void TDMPrintReport::LoadReport(const QString &AReportName)
{
    // The file is located before the report is cleared, so an invalid name or a missing template
    // raises while the former report is still intact.
    const QString fileName = ReportFileName(ReportDir(), AReportName);
    FReport.Clear();
    AddConst(QStringLiteral("TARUReportName"), QStringLiteral("string"), QStringLiteral("Jméno reportu"), AReportName);
    LoadReportFromFile(fileName);
}

void TDMPrintReport::LoadReportFromFile(const QString &AFileName)
{
    FReport.LoadFromFile(AFileName);
}

void TDMPrintReport::InitReportDB()
{
    // No transaction of the program: the template's queries read in a
    // read-only transaction of their own.
    FReport.SetDatabase(&FDataModule.Database(), nullptr);
    InitReport();
}

// Gives the template's script the names it can use from the program. It does not bind a database;
// InitReportDB does that first and then calls this.
void TDMPrintReport::InitReport()
{
    Script &script = FReport.GetScript();
    ScriptClass &application = script.AddClass(QStringLiteral("TApplication"));
    application.AddProperty(QStringLiteral("Title"), QStringLiteral("string"), [](ScriptCall &) {
        return ScriptValue(QStringLiteral("TARU verze %1").arg(GetProgramVersion().GetAsString(4)));
    });
    script.AddObject(QStringLiteral("Application"), QStringLiteral("TApplication"), qApp);
    // The exam designation objects (their classes come with the program's
    // script functions; without them a template has no exam objects).
    for (const auto &[name, exam] : {std::pair<QString, TMEWeldersExam *>{QStringLiteral("MEWeldersBaseExam1"), &FMEWeldersBaseExam1},
                                     std::pair<QString, TMEWeldersExam *>{QStringLiteral("MEWeldersENExam1"), &FMEWeldersENExam1}}) {
        // The exam is wrapped and then converted back as a test. When the round trip yields
        // nothing, the object is not registered under its name.
        const ScriptValue object = TFunctions::ScriptValueOfExam(exam, script);
        if (TFunctions::ExamFromScript(object, script))
            script.AddObject(name, object);
    }
    script.AddVariable(QStringLiteral("Aktualni_uzivatel"), QStringLiteral("string"),
                       ScriptValue(FDataModule.GetUserNameDescription()));
    AddConst(QStringLiteral("ReportDir"), QStringLiteral("string"), QStringLiteral("Adresář s reporty"), ReportDir());
    // The footer functions read this job's report; a registration of the
    // program-wide script functions goes first.
    if (!script.HasFunction(QStringLiteral("GetReportVersionFooter")))
        script.AddFunction(
            QStringLiteral("function GetReportVersionFooter(): string"),
            [this](ScriptCall &) { return ScriptValue(GetReportVersionFooter()); }, QStringLiteral("TARU"),
            QStringLiteral("Vrací název aplikace a reportu včetně verze"));
}

void TDMPrintReport::AddConst(const QString &AName, const QString &ADataType, const QString &ADescription,
                              const QVariant &AValue)
{
    // The script takes the description last, whereas this method takes it before the value.
    FReport.GetScript().AddConst(AName, ADataType, ScriptValue::FromQVariant(AValue), ADescription);
}

void TDMPrintReport::AddVariable(const QString &AName, const QString &ADescription, const QVariant &AValue)
{
    // Only a QString is declared as "string". Numbers, dates and an empty QVariant become
    // "Variant".
    const bool text = AValue.typeId() == QMetaType::QString;
    FReport.GetScript().AddVariable(AName, text ? QStringLiteral("string") : QStringLiteral("Variant"),
                                    ScriptValue::FromQVariant(AValue), ADescription);
}

int TDMPrintReport::AddVariables(const TReportParams &AValues)
{
    for (const auto &[name, value] : AValues)
        AddVariable(name, QString(), value);
    return static_cast<int>(AValues.size());
}

QString TDMPrintReport::GetReportVersionFooter2(const report::Report &AReport) const
{
    const report::ReportTemplate &t = AReport.Template();
    // The print date comes from the database server when connected, so a wrong clock on the
    // workstation does not reach the footer. Otherwise the local date is used.
    const QDate printed = FDataModule.GetConnected() ? FDataModule.GetDBServerDateTime().date() : QDate::currentDate();
    // All seven places are filled by a single call, so a "%1" within the template's file name is
    // not itself replaced.
    return QStringLiteral("Vytištěno %1 v TARU verze %2 unicode, sestava \"%3\" verze %4.%5.%6.%7")
               .arg(printed.toString(QStringLiteral("d.M.yyyy")), GetProgramVersion().GetAsString(4),
                    QFileInfo(AReport.FileName()).fileName(), t.VersionMajor, t.VersionMinor, t.VersionRelease,
                    t.VersionBuild) +
           QStringLiteral("      ") + WendlorRegistry().UpdateHost();
}

// ------------------------------------------------------------ the job

void TDMPrintReport::ReportProgress(const QString &AMsg)
{
    // The caller's progress receiver is optional. It gets messages at position 0, while page
    // numbers go to the module's own progress window.
    if (FProgress)
        FProgress->ShowProgress(pkProgress, 0, AMsg);
}

void TDMPrintReport::Execute(bool APreview, QIODevice *AOutStream, const TReportParams &AValues)
{
    // The constant and the caller's values must be in the script before the report is prepared,
    // because the template reads them while its pages are built.
    AddConst(QStringLiteral("Nahled"), QStringLiteral("boolean"), QStringLiteral("Náhled reportu"), APreview);
    AddVariables(AValues);
    if (APreview)
        PreviewReport(AOutStream);
    else
        PrintReport(AOutStream);
}

// Builds the pages and, when a stream is given, saves them to it. A failed or cancelled
// preparation leaves the stream unwritten.
void TDMPrintReport::PrepareReport(QIODevice *AOutStream)
{
    ReportProgress(QStringLiteral("Příprava reportu \"%1\"").arg(FReport.Name()));
    bool prepared = false;
    try {
        prepared = FReport.Prepare();
    } catch (...) {
        // The progress window must not stay on screen when preparation fails; the exception itself
        // goes on to the caller unchanged.
        HideProgressDialog();
        throw;
    }
    HideProgressDialog();
    if (!prepared || FReport.Terminated())
        RaiseCancelled();
    if (AOutStream) {
        FReport.Pages().SaveToStream(*AOutStream);
        // Rewinds the stream so that the caller can read the pages from the start, which needs a
        // device that can seek.
        AOutStream->seek(0);
    }
}

void TDMPrintReport::PrintReport(QIODevice *AOutStream)
{
    PrepareReport(AOutStream);
    report::ReportPrinter printer;
    if (OnPrintDialog)
        printer.OnPrintDialog = OnPrintDialog;
    // The page count is known only after preparation, hence the order. Printing page 3 of 8 shows
    // 3 * 100 / 8 = 37 percent.
    const int count = FReport.Pages().Count();
    printer.OnPrintProgress = [this, count](int APage, int) {
        return UpdateProgressDialog(QStringLiteral("Tisk reportu, strana %1").arg(APage), APage * 100 / count);
    };
    const bool printed = printer.Print(FReport.Pages(), FReport.Name(), ParentWindow());
    HideProgressDialog();
    if (!printed || FReport.Terminated())
        RaiseCancelled();
}

void TDMPrintReport::PreviewReport(QIODevice *AOutStream)
{
    // In design mode the designer takes the place of the preview and PrepareReport is not called
    // here. The stream receives whatever pages the report holds once the designer call returns.
    // PrintReport does not look at this flag.
    if (FDesignReports) {
        if (OnShowDesigner)
            OnShowDesigner(FReport, FReport.FileName());
        else
            report::ShowReportDesigner(FReport, FReport.FileName(), ParentWindow());
        if (AOutStream) {
            FReport.Pages().SaveToStream(*AOutStream);
            AOutStream->seek(0);
        }
        return;
    }
    PrepareReport(AOutStream);
    ReportProgress(QStringLiteral("Náhled reportu \"%1\"").arg(FReport.Name()));
    if (OnShowPreview) {
        OnShowPreview(FReport.Pages(), FReport.Name());
        return;
    }
    report::ReportPreviewDialog dialog(ParentWindow());
    dialog.Execute(FReport.Pages(), FReport.Name());
}

// Shows pages saved earlier, reading from the stream's current position. No template is loaded and
// nothing is prepared.
void TDMPrintReport::PreviewPreparedReport(QIODevice &AStream)
{
    FReport.Pages().LoadFromStream(AStream);
    if (OnShowPreview) {
        OnShowPreview(FReport.Pages(), FReport.Name());
        return;
    }
    report::ReportPreviewDialog dialog(ParentWindow());
    dialog.Execute(FReport.Pages(), FReport.Name());
}

// ------------------------------------------------------- progress window

int TDMPrintReport::BuildProgress(int APage) const
{
    // The position during preparation is the plain page number, not a percentage as in printing:
    // page 12 gives 12.
    return APage;
}

void TDMPrintReport::BindProgressEvents()
{
    // A new run forgets an earlier cancel; otherwise UpdateProgressDialog would refuse its first
    // page and terminate it at once.
    FReport.OnProgressStart = [this](report::Report &) {
        FCancelled = false;
        FProgressDlg.reset();
    };
    FReport.OnProgress = [this](report::Report &AReport, int APage) {
        if (!AReport.ShowProgress())
            return;
        const QString msg = AReport.FinalPass() ? QStringLiteral("Příprava reportu - finalizace")
                                                : QStringLiteral("Příprava reportu");
        // Terminating is how a cancel gets out of the callback: PrepareReport finds the report
        // terminated and aborts the job.
        if (!UpdateProgressDialog(msg, BuildProgress(APage)))
            AReport.Terminate();
    };
    FReport.OnProgressStop = [this](report::Report &) { HideProgressDialog(); };
}

bool TDMPrintReport::UpdateProgressDialog(const QString &AMsg, int APosition)
{
    // Once cancelled, later calls keep answering false without showing the window again, until the
    // next preparation starts.
    if (FCancelled)
        return false;
    if (!FProgressDlg)
        FProgressDlg = std::make_unique<TFormSimpleProgress>(ParentWindow());
    if (!FProgressDlg->ShowProgress(pkProgress, APosition, AMsg)) {
        FCancelled = true;
        HideProgressDialog();
        return false;
    }
    return true;
}

void TDMPrintReport::HideProgressDialog()
{
    // The window is hidden but kept, so printing can go on using the one created during
    // preparation.
    if (FProgressDlg)
        FProgressDlg->hide();
}

void TDMPrintReport::RaiseCancelled()
{
    // A cancel is no error: the job ends quietly.
    Abort();
}

QWidget *TDMPrintReport::ParentWindow() const
{
    return MainForm();
}

// ------------------------------------------------------- entry routines

TDM1 &PrintDataModule()
{
    // The module holds a reference to the data module, so a missing one has to be caught before
    // the module is built.
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw EMEPrintReportError(QStringLiteral("Tisk není možný bez datového modulu"));
    return *dataModule;
}

void PrintReportFIB(IMDBProgress *AProgress, const QString &AReportName, const TReportParams &AValues, bool APreview,
                    QIODevice *AOutStream)
{
    TDMPrintReport module(PrintDataModule(), AProgress);
    module.LoadReport(AReportName);
    module.InitReportDB();
    module.Execute(APreview, AOutStream, AValues);
}

void PreviewPreparedReport(IMDBProgress *AProgress, QIODevice &AStream)
{
    // Passing false skips the command-line parameter and the administrator check, since showing
    // finished pages involves no template to design.
    TDMPrintReport module(PrintDataModule(), AProgress, false);
    module.PreviewPreparedReport(AStream);
}
