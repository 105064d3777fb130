/*
 * Logs users in to and out of one shared Firebird attachment and serves queries, event logging and
 * form helpers over it. DBConnect closes the old session, has Login run its steps in order under a
 * busy lock, and offers the backup reminder once that lock is gone; DBDisconnect ends the session.
 * Both work on the shared FParams and FDatabase, so the order in which these are filled, logged
 * from and cleared matters. Errors travel to the caller or go through ShowError to the user and
 * the event log. A special temp folder or file updater has to be set before Init, which uses both.
 */
#include "core/UDM1.h"

#include "core/MEExceptions.h"
#include "core/UMErrorDisplay.h"
#include "core/UMEventLog.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMScopeGuards.h"
#include "core/UZuvuBaseForm.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFBDBBaseThread.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextEdit>

#include <cmath>
#include <optional>

#include <unistd.h>

namespace {

const QString KSysdba = QStringLiteral("SYSDBA");

// The cast also answers false when there is no application object at all, so headless runs and
// tests never touch the cursor.
bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Handlers of waiting events run inside this call, so a caller must expect that shared state may
// have changed when it returns.
void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// applicationDirPath needs an application object; without one the current folder stands in.
QString ProgramDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// Not owned: SetDM1 stores it, and the destructor clears it if it still points to the dying
// module.
TDM1 *GDM1 = nullptr;

} // namespace

TDM1 *DM1()
{
    return GDM1;
}

void SetDM1(TDM1 *ADataModule)
{
    GDM1 = ADataModule;
}

// The main window's busy lock and the wait cursor, released on every path.
class TDM1::TBusyLock
{
public:
    explicit TBusyLock(IMDM1MainWindow *AMainWindow, bool AWaitCursor) : FLock(AMainWindow)
    {
        if (AWaitCursor && HasGuiApplication())
            FCursor.emplace();
    }

private:
    TMUpdateLock<IMDM1MainWindow> FLock;
    // Declared after FLock and so destroyed before it: the cursor is restored while the window is
    // still locked. It stays empty when no wait cursor was asked for or there is no GUI.
    std::optional<TMWaitCursor> FCursor;
};

// FRegistry is a reference, so a registry passed in must outlive the module. TDM1Backup receives
// *this while members declared after FBackup, such as FComputerName and FDBVersion, do not exist
// yet; its constructor must not use them.
TDM1::TDM1(TWendlorRegistry *ARegistry)
    : FRegistry(ARegistry ? *ARegistry : WendlorRegistry()), FNumberSeries(FDatabase),
      FFileUpdate(std::make_unique<TMEDBFileUpdateNotBuilt>()), FBackup(std::make_unique<TDM1Backup>(*this, FRegistry))
{
    FParams.Charset = QStringLiteral("UTF8");
    FParams.User.clear(); // nobody is logged in yet
    FParams.Database = FRegistry.DatabaseName();
    InitEmbedServerSecurity();
    // Both callbacks capture this and the default container is a member, which is why the
    // destructor withdraws the container before the module goes.
    FDataSetsContainer.UserName = [this] { return GetUserName(); };
    FDataSetsContainer.OnConnectionLost = [this] { ConnectionLost(); };
    db::DataSetsContainer::SetDefault(&FDataSetsContainer);
}

TDM1::~TDM1()
{
    // Makes DBDisconnect treat the main window as absent: nothing is asked and no status text is
    // written during destruction. The presets object is still reset there, so it must outlive the
    // module or be unlinked with SetPresets(nullptr).
    FDestroying = true;
    // Workers that still watch the connection (the connected-users list)
    // forget it and stop before it goes.
    TFBDBDatabaseThread::DatabaseDestroyed(&FDatabase);
    if (GDM1 == this)
        GDM1 = nullptr;
    if (db::DataSetsContainer::Default() == &FDataSetsContainer)
        db::DataSetsContainer::SetDefault(nullptr);
    // The end of the program logs the user out (the windows are gone).
    try {
        DBDisconnect(false);
    } catch (const std::exception &) {
    }
    // Needed when DBDisconnect threw before it reached its own Detach.
    FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
}

// ---- start-up -------------------------------------------------------------

void TDM1::Init()
{
    // The name goes into each event written by SaveDataEvent, cut to 15 characters:
    // "workstation-room-12" becomes "workstation-roo".
    FComputerName = QSysInfo::machineHostName().left(15);
    EmptyTempDir();
    // The parent of the program folder: a program in /opt/app/bin gives /opt/app, with restart
    // files in /opt/app/restart_files and the default temp folder in /opt/app/Temp.
    const QString appDir = QDir::cleanPath(ProgramDir() + QStringLiteral("/.."));
    FFileUpdate->SetAppDir(appDir);
    FFileUpdate->SetRestartFilesDir(appDir + QStringLiteral("/restart_files"));
}

QString TDM1::GetTempDir()
{
    const QString dir = QDir::cleanPath(FTempDir.isEmpty() ? ProgramDir() + QStringLiteral("/../Temp") : FTempDir);
    // Created on each call, so a folder removed while the program runs comes back. The result of
    // mkpath is not reported; EmptyTempDir tests for itself that the folder exists.
    QDir().mkpath(dir);
    return dir;
}

void TDM1::EmptyTempDir()
{
    // Only a folder of this user is emptied, only of this user's files, and
    // never through a link that leads out of it.
    const QString dir = GetTempDir();
    const QFileInfo info(dir);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return;
    // Without the FollowSymlinks flag the iterator does not descend into linked folders. The
    // filter lists files, not directories, so emptied subfolders remain.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // The link test comes first because ownerId reports the owner of a link's target. Removing
        // a link deletes the link and leaves its target alone.
        if (file.isSymLink() || file.ownerId() == ::getuid())
            QFile::remove(file.filePath()); // a file held elsewhere may stay
    }
}

QString TDM1::GetGbakFileName() const
{
    const QString beside = QDir(ProgramDir()).filePath(QStringLiteral("gbak"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    // When gbak is found nowhere, the path beside the program is returned all the same, so the
    // result is not empty but the file may not exist.
    return onPath.isEmpty() ? beside : onPath;
}

// ---- accessors ------------------------------------------------------------

void TDM1::SetDatabaseName(const QString &AValue)
{
    // Setting the same name again keeps the presets. A new name does not touch an open connection;
    // it is used by the next Attach in OpenAndCheckUser.
    if (AValue == FParams.Database)
        return;
    FParams.Database = AValue;
    ResetPresets();
}

void TDM1::DatabaseRestored()
{
    // The file changed while its name stayed the same, so SetDatabaseName would not notice it.
    ResetPresets();
}

void TDM1::ResetPresets()
{
    if (FPresets)
        FPresets->Reset();
}

bool TDM1::GetDBIsEmbedded()
{
    return FRegistry.DBIsEmbedded();
}

QString TDM1::GetServerName()
{
    return GetDBIsEmbedded() ? QString() : FRegistry.DBServerName();
}

QString TDM1::GetLastUserName() const
{
    return FRegistry.LastUser();
}

bool TDM1::IsDBOwner() const
{
    return GetConnected() && GetUserName() == GetDBOwner();
}

QString TDM1::GetDBVersionString()
{
    // Reads the version stored by LoadDBVersion, three parts such as 4.3.9; DBDisconnect clears
    // it.
    return FDBVersion.GetAsString(3);
}

QString TDM1::GetLogVersionString()
{
    return QStringLiteral("Program verze %1\r\nDatabáze verze %2")
        .arg(GetProgramVersion().GetAsString(4), GetDBVersionString());
}

QDateTime TDM1::GetDBServerDateTime()
{
    // The server's clock is asked, which may differ from this computer's.
    return QueryValue(QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE")).toDateTime();
}

int TDM1::GetConnectedUserCount()
{
    if (!GetConnected())
        return 0;
    try {
        return static_cast<int>(FDatabase.AttachedUserNames().size());
    } catch (const db::EFbError &e) {
        // ConnectionLost closes the session and swallows its own errors, so the throw below still
        // passes on the original database error.
        if (e.IsConnectionLost())
            ConnectionLost();
        throw;
    }
}

// Looks at local network interfaces and contacts no host: one that is up, running, not loopback
// and has an address is enough, so a local network without internet access also answers true.
bool TDM1::GetInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

TMDBVersion TDM1::LoadDBVersion()
{
    // The three columns are joined in SQL, so 4, 3 and 9 arrive as "4.3.9". The result is kept in
    // FDBVersion for the version texts.
    FDBVersion = TMDBVersion::FromValue(StrToVersion(
        QueryValue(QStringLiteral("select MAJORVERSION || '.' || MINORVERSION || '.' || RELEASEVERSION as VER from POPISDB"))
            .toString()));
    return FDBVersion;
}

QVariant TDM1::QueryValue(const QString &ASQL, const QVariantMap &AParams)
{
    return db::Statement::QueryValue(FDatabase, nullptr, ASQL, AParams);
}

QVariantList TDM1::QueryValues(const QString &ASQL, const QVariantMap &AParams)
{
    return db::Statement::QueryValues(FDatabase, nullptr, ASQL, AParams);
}

// ---- login ----------------------------------------------------------------

void TDM1::DBConnect(const QString &szUserName, const QString &szPassword, TDBConnectChecks AChecks)
{
    // An open session is refused only when both name and password are given. With either one
    // empty, the call goes on and replaces the session.
    if (GetConnected() && !szUserName.isEmpty() && !szPassword.isEmpty())
        throw Exception(QStringLiteral("Databáze je již aktivní"));
    bool remind = false;
    {
        TBusyLock busy(FMainWindow, true);
        ProcessMessages();
        // Has to come before the name and password are set, because it clears both. If the user
        // keeps the child windows open it aborts here, and the old session stays.
        DBDisconnect(true);
        SetUserName(szUserName);
        SetPassword(szPassword);
        if (FMainWindow) {
            FMainWindow->BringToFront();
            FMainWindow->SetSBText(SBPanelMainInfo, QStringLiteral("Přihlašování ..."), imgLoggingIn);
        }
        if (!Login(AChecks, remind))
            return;
        const QString user = GetUserName();
        // The owner and SYSDBA are not remembered, so the last user stays an ordinary one.
        if (user.compare(GetDBOwner(), Qt::CaseInsensitive) != 0 && user.compare(KSysdba, Qt::CaseInsensitive) != 0)
            FRegistry.SetLastUser(user);
    }
    if (FMainWindow)
        FMainWindow->RefreshForm();
    // The reminder comes once the login stands: whatever the backup it
    // offers does (including its cancel) leaves the user logged in.
    if (remind) {
        try {
            RemindBackup();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            ShowError(e);
        }
    }
}

bool TDM1::Login(TDBConnectChecks AChecks, bool &ARemindBackup)
{
    try {
        // The steps below build on each other: the user is checked first, then the structure, and
        // only then is data read or deleted and the login logged.
        OpenAndCheckUser();
        if (!GetConnected())
            return false;
        if (FIsFirstLogin && !GetDBIsEmbedded())
            RefreshClientFiles();
        if (AChecks.Contains(ccODS))
            CheckStructure();
        // Reads the version even when ccODS was not requested, so the status bar text below has
        // one to show.
        WarnOldDBVersion();
        DeleteOldTerms();
        if (FMainWindow)
            FMainWindow->SetSBText(SBPanelDBVersion, GetDBVersionString() + QStringLiteral("u"), -1);
        SaveDataEvent(ecLogin, QStringLiteral("Přihlášení uživatele"));
        if (FPresets) {
            // Presets that fail to open are reported but do not undo the login.
            try {
                FPresets->OpenDatasets(false);
            } catch (const std::exception &e) {
                ShowError(e);
            }
        }
        // Must be read before the flag is cleared in the next line. A failed login does not get
        // this far, so the next attempt still counts as the first.
        ARemindBackup = FIsFirstLogin && AChecks.Contains(ccLastBackupDate) && FRegistry.CheckLastBackupDate();
        FIsFirstLogin = false;
        return true;
    } catch (const std::exception &e) {
        // Errors from OpenAndCheckUser arrive with the connection already closed and are therefore
        // not logged; errors from the later steps are.
        if (GetConnected() && !dynamic_cast<const EAbort *>(&e) && !IsNoticeException(e))
            SaveDataEvent(ecError, TMEventLog::ExceptionMessage(e));
        try {
            DBDisconnect(true);
        } catch (const std::exception &) {
            // The login's own error is the one to report.
        }
        // The inner handler has ended by now, so this rethrows the login's error and not one from
        // DBDisconnect.
        throw;
    }
}

void TDM1::OpenAndCheckUser()
{
    // An empty password is the signal to ask for the login, which is how DBConnectAsUser reaches
    // AskLogin.
    if (GetPassword().isEmpty())
        AskLogin();
    try {
        FDatabase.Attach(FParams);
        if (GetDBIsEmbedded())
            CheckLocalUser();
        else
            ReadServerUser();
    } catch (...) {
        // A user who fails the check must not keep an open attachment, whatever type of error was
        // thrown.
        FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
        throw;
    }
}

void TDM1::DBConnectAsUser(const QString &szUserName, TDBConnectChecks AChecks)
{
    if (GetUserName().compare(szUserName, Qt::CaseInsensitive) != 0 || !GetConnected())
        DBConnect(szUserName, QString(), AChecks);
    // A login that ended without error may still have left the database closed; callers rely on a
    // connection after this method, so it stops them silently.
    if (!GetConnected())
        Abort();
}

// Errors are shown and not passed on, so a failed file refresh does not prevent the login.
void TDM1::RefreshClientFiles()
{
    try {
        IMDBProgress *progress = FMainWindow ? FMainWindow->Progress() : nullptr;
        FFileUpdate->CheckAndUpdateFilesFromDB(
            FDatabase, FFileUpdate->AppDir(), 0,
            [](const QString &, bool &AContinue, int &AFlags) {
                // Only the files replaced through the restart folder, and
                // those written at once.
                AContinue = (AFlags & MEDBFileFlags::ReplaceThroughRestart) != 0;
                if (AContinue)
                    AFlags &= ~MEDBFileFlags::ReplaceThroughRestart;
            },
            [progress](const QString &AMsg, int APercent) {
                if (progress)
                    progress->ShowProgress(pkMsgProgress, APercent, QStringLiteral("%1, %2 %").arg(AMsg).arg(APercent));
                ProcessMessages();
            });
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TDM1::CheckStructure()
{
    const TMDBVersion ods = TMDBVersion::Create(FDatabase.OdsMajorVersion(), FDatabase.OdsMinorVersion(), 0, 0);
    // Structure is tested before the version: a database with 11.1 is refused here, before POPISDB
    // is queried.
    const TMDBVersion minOds = TMDBVersion::Create(QStringLiteral("11.2"));
    if (ods < minOds)
        throw Exception(QStringLiteral("Nedpovídá verze ODS %1, očekává se %2\r\nproveďte restrukturalizaci databáze")
                            .arg(ods.GetAsString(2), minOds.GetAsString(2)));
    const TMDBVersion minVersion = TMDBVersion::Create(QStringLiteral("4.0"));
    if (LoadDBVersion() < minVersion)
        throw Exception(QStringLiteral("Nedpovídá verze databáze %1, očekává se %2")
                            .arg(FDBVersion.GetAsString(2), minVersion.GetAsString(2)));
}

void TDM1::WarnOldDBVersion()
{
    // Softer than CheckStructure: version 4.2.0 passes its limit of 4.0 but brings this warning,
    // and the login goes on.
    if (LoadDBVersion() < TMDBVersion::Create(QStringLiteral("4.3.9.0")))
        ShowWarning(QStringLiteral("Pracujete s nesprávnou verzí databáze %1, očekává se minimálně %2! Pravděpodobně je "
                                   "nutné provést aktualizaci aplikace")
                        .arg(GetDBVersionString(), QStringLiteral("4.3.9.0")));
}

int TDM1::DeleteOldTerms()
{
    db::Transaction transaction(FDatabase);
    db::TransactionGuard guard(transaction);
    // addMonths keeps to valid dates: on 31 March the limit is the last day of February. The count
    // and the delete share these parameters, so both use the same limit.
    const QVariantMap params{{QStringLiteral("P_DATUM"), QDate::currentDate().addMonths(-1)}};
    const int count = db::Statement::QueryValues(FDatabase, &transaction,
                                                 QStringLiteral("select CURRENT_DATE as DATUM,\n"
                                                                "(select count(*) from TERMINYPERIODY where "
                                                                "DATUMZKOUSKY < :P_DATUM) as PERIODY\n"
                                                                "from RDB$DATABASE"),
                                                 params)
                          .value(1)
                          .toInt();
    if (count <= 0 || !AskYesNo(QStringLiteral("V databázi je %1 starých termínů pozvánek na přezkoušení, chcete je "
                                               "odstranit?")
                                    .arg(count)))
        return 0;
    db::Statement remove(FDatabase, &transaction,
                         QStringLiteral("delete from TERMINYPERIODY where DATUMZKOUSKY < :P_DATUM"));
    remove.SetParams(params);
    remove.Execute();
    // The rows really deleted are returned, not the number counted before the question.
    const int deleted = static_cast<int>(remove.RowsAffected());
    guard.Commit();
    return deleted;
}

void TDM1::RemindBackup()
{
    const int days = FRegistry.CheckLastBackupAfter();
    // The smallest difference belongs to the newest backup event. With no such event the result is
    // null, and the reminder appears. With 7 days set, a backup 6 days old returns quietly and one
    // 7 days old reminds.
    const QVariant since = QueryValue(
        QStringLiteral("select min(CURRENT_DATE - cast(DATUM as DATE)) as ROZDIL from UDALOSTI_UZIVATELE where KOD = :P_KOD"),
        {{QStringLiteral("P_KOD"), static_cast<int>(ecBackup)}});
    if (!since.isNull() && since.toLongLong() < days)
        return;
    const QString caption = ProgramTitle();
    // The owner is offered the backup at once; other users are just told about it.
    if (IsDBOwner()) {
        const int answer =
            MessageBoxHelp(QStringLiteral("Databáze již nebyla více než %1 dní zálohována, chcete zálohování provést nyní?")
                               .arg(days),
                           caption, MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion, HelpContextBackupReminder);
        if (answer != MEMsgResult::idYes)
            return;
        BackupDB(false);
    } else {
        MessageBoxHelp(QStringLiteral("Databáze již nebyla více než %1 dní zálohována!").arg(days), caption,
                       MEMsgFlags::mbOK | MEMsgFlags::mbIconWarning, HelpContextBackupReminder);
    }
}

// ---- logout ---------------------------------------------------------------

void TDM1::DBDisconnect(bool AClearLoginParams)
{
    IMDM1MainWindow *mainWindow = FDestroying ? nullptr : FMainWindow;
    // Asked before anything is changed, so a refusal leaves the session as it was.
    if (mainWindow && !mainWindow->QueryCloseAll())
        Abort();
    {
        TBusyLock busy(mainWindow, false);
        if (mainWindow)
            mainWindow->SetSBText(SBPanelDBVersion, QString(), -1);
        // Has to run before Detach and before the user name is cleared, since it needs both the
        // connection and the name.
        if (GetConnected() && !GetUserName().isEmpty())
            SaveDataEvent(ecLogout, QStringLiteral("Odhlášení uživatele %1").arg(GetUserName()));
        FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
        // The user name survives when the caller wants to keep it; password and role are dropped
        // either way.
        if (AClearLoginParams)
            FParams.User.clear();
        FParams.Password.clear();
        FParams.Role.clear();
        FUserNameDesc.clear();
        FDBVersion.Clear();
        ResetPresets();
    }
    // Outside the block above, so the busy lock is already released when the window is redrawn and
    // waiting events run.
    if (mainWindow) {
        mainWindow->RefreshForm();
        ProcessMessages();
    }
}

void TDM1::ConnectionLost()
{
    // Nothing can be written over a lost connection: it is closed first,
    // so that the logout does not try to log itself.
    FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
    try {
        DBDisconnect(true);
    } catch (const std::exception &) {
        // The lost connection's own error is raised by the caller.
    }
}

// ---- event log ------------------------------------------------------------

void TDM1::SaveDataEvent(int iEventID, const QString &szMsg)
{
    if (!GetConnected())
        return;
    try {
        TMEventLog::Write(FDatabase, FComputerName, iEventID, szMsg);
    } catch (const std::exception &e) {
        // Shown directly and not through ShowError, which without a main window would come back
        // here through HandleException and try to log again.
        ShowExceptionBox(e);
    }
}

void TDM1::HandleException(const std::exception &E)
{
    // A silent stop is never shown, and a notice only informs: neither is
    // an error to log.
    if (dynamic_cast<const EAbort *>(&E) || IsNoticeException(E))
        return;
    if (const auto *dataError = dynamic_cast<const EMEControlDataError *>(&E)) {
        ShowWarning(dataError->Message());
        dataError->FocusErrorControl();
    }
    try {
        SaveDataEvent(ecError, TMEventLog::ExceptionText(E));
    } catch (const std::exception &e) {
        ShowExceptionBox(e);
    }
}

void TDM1::ShowError(const std::exception &AError)
{
    // With a main window the error is handed over whole; the logging and the message box below
    // serve headless runs.
    if (FMainWindow) {
        FMainWindow->ShowException(AError);
        return;
    }
    HandleException(AError);
    ShowExceptionBox(AError);
}

// ---- welders and columns --------------------------------------------------

bool TDM1::DeleteWelder(qint64 iID, db::Transaction *aTransaction)
{
    const QVariantMap params{{QStringLiteral("I"), iID}};
    const QString name =
        db::Statement::QueryValue(FDatabase, aTransaction, QStringLiteral("select C_JMENO from OSOBNI where IDSVARECE = :I"),
                                  params)
            .toString();
    // No is the default button. After Yes the method returns true even if no row had this ID.
    if (!AskYesNo(QStringLiteral("Opravdu chcete z databáze odstranit svářeče \"%1\" včetně všech jeho zkoušek ?").arg(name),
                  MEMsgFlags::mbDefButton2))
        return false;
    db::Statement::ExecuteSql(FDatabase, aTransaction, QStringLiteral("delete from OSOBNI where IDSVARECE = :I"), params);
    return true;
}

bool TDM1::DeleteWelder()
{
    // Calling an empty std::function would throw bad_function_call, so the unset case is caught
    // first.
    if (!OnFindWelderID)
        RaiseNotBuiltYet();
    qint64 id = 0;
    if (!OnFindWelderID(id))
        return false;
    return DeleteWelder(id);
}

QString TDM1::GetWPSTableName(TTypZkousky AExamType)
{
    return AExamType == tzEN13133 ? QStringLiteral("BPS") : QStringLiteral("WPS");
}

int TDM1::GetFieldSize(const QString &szTblName, const QString &szFldName)
{
    // The length belongs to the column's domain in RDB$FIELDS, hence the join. Names must match as
    // Firebird stores them, upper case for unquoted identifiers. The length counts characters, not
    // bytes: a VARCHAR(40) gives 40 in UTF8 too.
    const QVariantList row = QueryValues(
        QStringLiteral("SELECT RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION FROM RDB$RELATION_FIELDS RF INNER JOIN RDB$FIELDS "
                       "F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :P_TABLENAME AND       "
                       "RF.RDB$FIELD_NAME = :P_FIELDNAME"),
        {{QStringLiteral("P_TABLENAME"), szTblName}, {QStringLiteral("P_FIELDNAME"), szFldName}});
    if (row.isEmpty())
        throw Exception(QStringLiteral("Pole \"%1\" tabulky \"%2\" nebyl nalezen").arg(szFldName, szTblName));
    // A column that is not text has a null length, which toInt turns into 0.
    return row.first().toInt();
}

void TDM1::SetChildrenFieldSize(TFormZuvuBase &AForm)
{
    const auto editors = AForm.findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        db::DataSet *dataSet = AForm.Bindings().DataSetOf(editor);
        if (!dataSet)
            continue;
        if (!dataSet->Active())
            throw Exception(QStringLiteral("Dataset %1 není aktivní").arg(dataSet->objectName()));
        const int index = dataSet->FieldIndex(AForm.Bindings().FieldOf(editor));
        if (index < 0)
            continue;
        const db::FieldDef &field = dataSet->Field(index);
        const bool text = field.SqlType == SQL_TEXT || field.SqlType == SQL_VARYING;
        // A computed column has no table column behind it to take a length from, so its editor
        // keeps its limit.
        if (!text || field.Origin.isEmpty() || field.Relation.isEmpty())
            continue;
        // Asks by the column's own name in its table, so an alias in the dataset's query does no
        // harm. Each bound text editor costs one query.
        const int size = GetFieldSize(field.Relation, field.Origin);
        // A limit of 0 would block all typing.
        if (size > 0)
            editor->setMaxLength(size);
    }
}

void TDM1::AssignDatabaseToForm(QObject *ADest)
{
    if (!ADest)
        return;
    // The search covers children at any depth but not ADest itself. Datasets that already have a
    // database keep it.
    const auto dataSets = ADest->findChildren<db::DataSet *>();
    for (db::DataSet *dataSet : dataSets)
        if (!dataSet->Database())
            dataSet->SetDatabase(&FDatabase);
}

// ---- required editors -----------------------------------------------------

bool IsEmptyValue(const QVariant &V)
{
    // Text needs its own test because a blank string in a variant is not null. "   " is empty,
    // while the number 0 is a value.
    if (V.typeId() == QMetaType::QString)
        return V.isNull() || V.toString().trimmed().isEmpty();
    return V.isNull();
}

qint64 VarToInt64Def(const QVariant &V, qint64 ADefault)
{
    if (IsEmptyValue(V))
        return ADefault;
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float) {
        // Rounded to the nearest whole number, as far as 64 bits reach.
        const double value = V.toDouble();
        // Casting a double beyond the 64-bit range is undefined, so the limit sits just under
        // 2^63, about 9.22e18. Infinity and NaN also give the default.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return ADefault;
        return qRound64(value);
    }
    bool ok = false;
    // Text is trimmed and must be a whole number: " 42 " gives 42 and "2.5" gives the default,
    // while the double 2.5 is rounded to 3 above.
    const qint64 value = V.typeId() == QMetaType::QString ? V.toString().trimmed().toLongLong(&ok) : V.toLongLong(&ok);
    return ok ? value : ADefault;
}

void CheckControlFilled(QWidget *AControl, const QString &AMsg)
{
    if (!IsControlFilled(AControl))
        RaiseControlDataError(AControl, AMsg);
}

bool IsControlFilled(const QWidget *AControl)
{
    // Judged by the displayed text, so a spin box showing 0 counts as filled.
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(AControl))
        return !IsEmptyValue(spin->text());
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(AControl))
        return !IsEmptyValue(text->toPlainText());
    if (const auto *text = qobject_cast<const QTextEdit *>(AControl))
        return !IsEmptyValue(text->toPlainText());
    if (const auto *edit = qobject_cast<const QLineEdit *>(AControl))
        return !edit->text().trimmed().isEmpty();
    if (const auto *combo = qobject_cast<const QComboBox *>(AControl))
        return !combo->currentText().trimmed().isEmpty();
    // qobject_cast passes null through, so the tests above need no guard; findChildren below does.
    if (!AControl)
        return false;
    // Only radio buttons inside the control count. A control without them, such as a check box, is
    // not filled.
    const auto radios = AControl->findChildren<QRadioButton *>();
    for (const QRadioButton *radio : radios)
        if (radio->isChecked())
            return true;
    return false;
}
