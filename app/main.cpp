// The main program vezedoru: start-up and the openers table that wires the subsystems together.
#include "core/UAbout.h"
#include "core/UAppSettings.h"
#include "core/UDM1MainFormLink.h"
#include "core/UDM1Maintenance.h"
#include "core/UDMPrintReport.h"
#include "core/UDataEvents.h"
#include "core/UMFBDBSQLViewer.h"
#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMAppInstances.h"
#include "core/UMDataModuleIntf.h"
#include "core/UExceptionDialog.h"
#include "core/UMApplication.h"
#include "core/UMErrorDisplay.h"
#include "core/UMLocaleCorrect.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UMain.h"
#include "core/UXMLDBScriptExec.h"
#include "core/base/UWendlorRegistry.h"
#include "core/cxStringCZ.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFBDBCheckValidityDB.h"
#include "dbadmin/UMFBDBConnectedUserList.h"
#include "dbadmin/UMFBDBNetworkTest.h"
#include "dbadmin/UMFBDBShutdownDialog.h"
#include "dbadmin/UMIBDACUserSecurityDlg.h"
#include "launcher/lib/UMEDBFileUpdateMain.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/ui/UMEWidgetQuestions.h"

#include "protocols/UWPS.h"
#include "protocols/UZkouska705Delnik.h"
#include "protocols/UZkouska705Periodicka.h"
#include "protocols/UZkouska705Zakladni.h"
#include "protocols/UZkouskaEN.h"
#include "protocols/UZkouskaTNZ.h"
#include "protocols/UZkouskaTPG927.h"
#include "registers/UDMANB.h"
#include "registers/UDates705.h"
#include "registers/UDatesEN.h"
#include "registers/UDatesTNZ.h"
#include "registers/UDownloadWeldersFromANB.h"
#include "registers/UEditPresetEN.h"
#include "registers/UEditPresetQualification.h"
#include "registers/UFindWelder.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UOdberSkola.h"
#include "registers/UOdberTechnolog.h"
#include "registers/UPSC.h"
#include "registers/UPresets.h"
#include "registers/UPodniky.h"
#include "registers/UPresetZakladni.h"
#include "registers/UQualifications.h"
#include "registers/UStat.h"
#include "registers/UStatExams.h"
#include "registers/UTests.h"
#include "registers/UWelderIDsOnline.h"
#include "registers/UWelderListExams2.h"

#include <QApplication>
#include <QSettings>

#include <memory>

namespace {

// The screens of the registers and the exam protocols.
TMAppOpeners ProgramOpeners()
{
    TMAppOpeners o;
    o.ExecuteOtherQualification = ExecuteOtherQualification;
    o.FindAndShowWelder = FindAndShowWelder;
    o.ExecuteInsertWelder = ExecuteInsertWelder;
    o.ExecuteEditWelder = ExecuteEditWelder;
    o.ShowWeldersListExam2 = ShowWeldersListExam2;
    o.ShowTests = ShowTests;
    o.ShowDates705 = ShowDates705;
    o.ShowDatesEN = ShowDatesEN;
    o.ShowDatesTNZ = ShowDatesTNZ;
    o.EditPresetZakladni = EditPresetZakladni;
    o.EditPresetMetody = EditPresetMetody;
    o.EditPresetZaklmat = EditPresetZaklmat;
    o.EditPresetPridmat = EditPresetPridmat;
    o.EditPresetOchrPlyny = EditPresetOchrPlyny;
    o.ShowPodniky = ShowPodniky;
    o.ShowPSC = ShowPSC;
    o.ShowStat = ShowStat;
    o.ShowStatExams = ShowStatExams;
    o.UpdateAllWelderIDsOnline = UpdateAllWelderIDsOnline;
    o.ShowDownloadWeldersFromANB = ShowDownloadWeldersFromANB;
    o.IsDMANBConnected = IsDMANBConnected;
    o.ShowPeriody = ShowPeriody;
    o.ShowDelnici = ShowDelnici;
    o.ShowZakladni = ShowZakladni;
    o.ShowZkouskyEN287 = ShowZkouskyEN287;
    o.ShowZkouskyEN1418 = ShowZkouskyEN1418;
    o.ShowZkouskyEN17660 = ShowZkouskyEN17660;
    o.ShowZkouskyEN13133 = ShowZkouskyEN13133;
    o.ShowZkouskyEN13067 = ShowZkouskyEN13067;
    o.ShowZkouskyTPG927 = ShowZkouskyTPG927;
    o.ShowZkouskyTNZ = ShowZkouskyTNZ;
    o.ShowWPS = ShowWPS;
    o.ShowEventLog = ShowDataEvents;
    o.ShowAbout = ShowAbout;
    o.ShowAppSettings = [] { ShowSetApp(); };
    // The SQL viewer on the program's database; administrators only.
    o.ShowSQLViewer = [] {
        if (TDM1 *dataModule = DM1())
            ShowSQLViewer(dataModule->Database());
    };
    // The update-script window; the main window ignores its result.
    o.ExecXMLDBScriptFile = [] { ExecXMLDBScriptFile(); };
    // The main window's printouts: the template previewed, progress on the
    // main window.
    o.PreviewReport = [](const QString &AReportName) {
        PrintReportFIB(MainForm(), AReportName, {}, true);
    };
    o.BackupDB = [](bool AMail) {
        if (TDM1 *dataModule = DM1())
            dataModule->BackupDB(AMail);
    };
    o.RestoreDB = [] {
        if (TDM1 *dataModule = DM1())
            dataModule->RestoreDB();
    };
    o.RestructureDB = [] {
        if (TDM1 *dataModule = DM1())
            dataModule->RestructureDB();
    };
    // Check and repair, and the shutdown window, as the database owner.
    o.ValidateDB = [] {
        if (TDM1 *dataModule = DM1())
            DM1ValidateDB(*dataModule, ShowCheckValidityDB);
    };
    o.ShutdownDB = [] {
        if (TDM1 *dataModule = DM1())
            DM1ShutdownDB(*dataModule, ShowShutdownDialog);
    };
    o.DeleteWelder = [] {
        if (TDM1 *dataModule = DM1())
            dataModule->DeleteWelder();
    };
    // The server's users (the local version: the database's own users
    // table); SYSDBA and ROVARODUD are never deleted.
    o.ShowUserSecurity = [] {
        TDM1 *dataModule = DM1();
        if (!dataModule)
            return;
        const TMDBEmbeddedServerSecurityOptions *ownTable =
            dataModule->GetDBIsEmbedded() ? &dataModule->FBDBEmbedServerSecurity() : nullptr;
        ShowUserSecurityDialog(dataModule->Database(), nullptr,
                               MakeMDBStringArray({QStringLiteral("SYSDBA"), QStringLiteral("ROVARODUD")}), ownTable);
    };
    o.ShowNetworkTest = [](const QString &AServer, bool AAutoPing) { ShowNetworkTest(AServer, AAutoPing); };
    o.ShowConnectedUsers = [] {
        if (TDM1 *dataModule = DM1())
            ShowConnectedUsers(dataModule->Database());
    };
    return o;
}

// The addresses the menu opens, from the machine settings.
TMainForm::TMSettings MainFormSettings()
{
    TMainForm::TMSettings settings;
    auto machine = MEOpenHive(TMEHive::Machine);
    const QString root = QLatin1String(TWendlorRegistry::KeyRoot) + QLatin1Char('/');
    settings.UpdateHost = WendlorRegistry().UpdateHost();
    settings.ProjectWWW = machine->value(root + QStringLiteral("ProjectWWW"), settings.UpdateHost).toString();
    settings.SupportMail = WendlorRegistry().SupportMail();
    settings.ANBServer = machine->value(root + QStringLiteral("ANBServer")).toString();
    return settings;
}

int Run(TMApplication &AApp)
{
    // The main window stays hidden until the message loop runs.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    auto mainForm = std::make_unique<TMainForm>(args);
    auto dataModule = CreateDM1(*mainForm);
    // The lookup lists, opened at every login; gone before the data module.
    auto presets = std::make_unique<TDMPresets>(*dataModule);
    SetDMPresets(presets.get());
    dataModule->SetPresets(presets.get());
    // The main menu's "delete welder" lets the user find him first.
    dataModule->OnFindWelderID = FindWelderID;
    // The lookups of every data form show the presets' lists.
    TMEditRepository::SetListResolver([](const QString &ADataSourceName) -> QAbstractItemModel * {
        TDMPresets *lists = DMPresets();
        return lists ? lists->List(ADataSourceName) : nullptr;
    });

    // A second copy tells the first to come to the front and ends here,
    // before it touches anything.
    if (!CheckOneAppInstance(QStringLiteral("NIRAVEL-TARU"), QStringLiteral("TARU Activate Msg")))
        return 0;

    mainForm->SetOpeners(ProgramOpeners());
    // Windows take the national body's data module through the form base.
    RegisterDMANB();
    // The settings window's school and technologist dialogs, and the pick
    // lists of the company and country editors.
    SetAppSettingsRecordEditors(EditSkola, EditTechnolog);
    SetAppSettingsQualificationEditor(EditPresetQualification);
    TMEditRepository::SetSelectCompanyForEdit(
        [](QWidget *AEditor) { return SelectCompanyForEdit(AEditor, QStringLiteral("NAZEV"), QString()); });
    TMEditRepository::SetSelectStateForEdit(SelectStateForEdit);
    const TMainForm::TMSettings settings = MainFormSettings();
    mainForm->SetSettings(settings);
    // From here every unhandled error ends in the error-report dialog.
    TExceptionDialog::Install(*mainForm, settings.SupportMail);
    dataModule->SetFileUpdate(CreateMainProgramFileUpdate());
    dataModule->Init();
    // Files left in the restart folder by the last refresh, now that no
    // other copy of the program runs; a failure does not stop the start.
    try {
        dataModule->FileUpdate().ApplyRestartFiles();
    } catch (const std::exception &e) {
        ShowExceptionBox(e);
    }
    mainForm->InitForm();
    mainForm->show();
    mainForm->raise();
    mainForm->activateWindow();
    // The silent update check waits for the first turn of the event loop.
    mainForm->StartSilentUpdateCheck();
    // The locale's own formats again; every data form corrects the date
    // separator when it is created.
    QLocale::setDefault(CzechLocale());
    ReadFormatSettings();
    return AApp.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything can start the embedded engine.
    db::UseUserEngineLockFolder();
    db::ShutdownClientAtExit();
    TMApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ProgramTitle());
    InitCzechUITexts(app);
    SetAppLocale(CzechLocale());
    TMEWidgetQuestions questions;
    SetMEQuestions(&questions);
    // Errors in the administration windows' handlers go where the main
    // window's go.
    SetMDBExceptionHandler(HandleApplicationException);
    TFunctions::Register();

    int rc = 1;
    try {
        rc = Run(app);
    } catch (const std::exception &e) {
        // An error of the start-up, before the main window can show it.
        ShowExceptionBox(e);
    }
    FreeOneAppInstance();
    SetMDBExceptionHandler({});
    SetMEQuestions(nullptr);
    FreeWendlorRegistry();
    return rc;
}
