/*
 * Backs up, restores and rebuilds the program's database, with the dialogs, progress window and
 * change of login around each job. The jobs use the owner's login on the data module's shared
 * attachment; backup and rebuild then return to the earlier login, while restore clears the
 * owner's password from the parameters. Backup and restore share the compressor chosen by file
 * extension, and take the services route for an embedded database and gbak for a server.
 * Exceptions go on to the caller once the login or the parameters have been put in order.
 */
#include "core/UDM1Backup.h"

#include "core/UDM1.h"
#include "core/UMEventLog.h"
#include "core/UMScopeGuards.h"
#include "core/UProgressView.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMFBDBMaintenance.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "dbadmin/UMIBDACGbakUtils.h"
#include "dbadmin/UMIBDACServiceThread.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

namespace {

// The name of the temporary backup of a restructure: a file in the
// program's temporary folder, or a name the server resolves.
const QString RebuildFileLocal = QStringLiteral("rebuild.fbk");
const QString RebuildFileServer = QStringLiteral("WENDLORBACKUP");

// Who was logged in before the owner's work, to be logged in again after.
class TPreviousLogin
{
public:
    // Remembers a login only while connected with a password; otherwise FUser stays empty and
    // Restore answers false. The object must be made before the owner logs in, or it would
    // remember the owner.
    explicit TPreviousLogin(TDM1 &ADataModule) : FDataModule(ADataModule)
    {
        if (ADataModule.GetConnected() && !ADataModule.GetPassword().isEmpty()) {
            FUser = ADataModule.GetUserName();
            FPassword = ADataModule.GetPassword();
        }
    }

    // Logs the previous user in again when another one is logged in now or
    // nobody is; answers whether there was a previous user.
    bool Restore()
    {
        if (FUser.isEmpty())
            return false;
        // The right user may still be logged in, for instance when a failure came before the login
        // changed; the connection is then left alone.
        if (FDataModule.GetConnected() && FDataModule.GetUserName() == FUser)
            return true;
        FDataModule.DBDisconnect(true);
        FDataModule.DBConnect(FUser, FPassword, {});
        return true;
    }
    // The same after a failure: the failure is what the user is told.
    void RestoreQuietly()
    {
        // This runs inside a catch block: an exception leaving here would replace the one about to
        // be rethrown.
        try {
            Restore();
        } catch (const std::exception &) {
        }
    }

private:
    TDM1 &FDataModule;
    QString FUser;
    QString FPassword;
};

// The progress window of one operation, on screen while it lives.
class TJobWindow
{
public:
    explicit TJobWindow(const QString &ACaption)
    {
        FView.setWindowTitle(ACaption);
        FView.show();
    }
    TFormProgressView &View() { return FView; }

private:
    TFormProgressView FView;
};

// With an empty password the result still names the database and the owner, so the jobs also use
// it to wipe the password from the attachment.
db::ConnectParams OwnerParams(TDM1 &ADataModule, const QString &APassword)
{
    db::ConnectParams params;
    params.Database = ADataModule.DatabaseName();
    params.User = TDM1::GetDBOwner();
    params.Password = APassword;
    return params;
}

} // namespace

TDM1Backup::TDM1Backup(TDM1 &ADataModule, TWendlorRegistry &ARegistry) : FDataModule(ADataModule), FRegistry(ARegistry)
{
    OnSelectDirectory = [](const QString &ACaption, const QString &AStartDir) {
        return QFileDialog::getExistingDirectory(nullptr, ACaption, AStartDir, QFileDialog::ShowDirsOnly);
    };
    OnSelectBackupFile = [](const QString &AStartDir, const QString &AFilter) {
        return QFileDialog::getOpenFileName(nullptr, QString(), AStartDir, AFilter);
    };
    OnSendMail = [](const QString &AAddress, const QString &AName, const QString &ASubject, const QString &AFile) {
        const QString to = AName.isEmpty() ? AAddress : QStringLiteral("%1 <%2>").arg(AName, AAddress);
        // The arguments go to the program as a list with no shell between, so spaces and quotes in
        // a file name need no escaping. Only a failure to start is reported here.
        if (!QProcess::startDetached(QStringLiteral("xdg-email"),
                                     {QStringLiteral("--subject"), ASubject, QStringLiteral("--attach"), AFile, to}))
            throw Exception(QStringLiteral("Poštovního klienta nelze spustit (xdg-email)"));
    };
}

// For the folder "/data", the extension ".zip" and year 2024, month 3, day 5, the result is
// "/data/SB2024-03-05.zip". The zero padding makes the names sort by date and fit the fixed widths
// of RestoreFileFilter. Two backups of one day with the same folder and extension share one name.
QString TDM1Backup::BackupFileName(const QString &ADir, const QDate &ADate, const QString &AExt)
{
    QString ext = AExt;
    ext.remove(QLatin1Char('.'));
    QString dir = ADir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("SB%1-%2-%3.%4")
                     .arg(ADate.year(), 4, 10, QLatin1Char('0'))
                     .arg(ADate.month(), 2, 10, QLatin1Char('0'))
                     .arg(ADate.day(), 2, 10, QLatin1Char('0'))
                     .arg(ext);
}

std::unique_ptr<TMDBCompressor> TDM1Backup::CreateBackupCompressor(const QString &AFileName, const QString &APassword)
{
    // suffix() gives the text after the last dot without the dot itself, which is put back for the
    // comparison and the lookup.
    const QString ext = QLatin1Char('.') + QFileInfo(AFileName).suffix();
    // Null means a plain backup file that needs no compressor; an extension without a registered
    // compressor is an error instead.
    if (ext.compare(QLatin1String(".fbk"), Qt::CaseInsensitive) == 0)
        return nullptr;
    const TMDBCompressorClass *cls = TMDBCompressor::GetCompressorClassForArchiveExt(ext, false);
    if (!cls)
        throw Exception(QStringLiteral("Neregistrovaný kompresor pro soubor \"%1\"").arg(AFileName));
    std::unique_ptr<TMDBCompressor> compressor(cls->Create(false));
    compressor->SetPassword(APassword);
    return compressor;
}

QString TDM1Backup::RestoreFileFilter()
{
    // The backups' names: "SB" and the date as yyyy-mm-dd.
    const QString name = QStringLiteral("SB") + QString(4, QLatin1Char('?')) + QStringLiteral("-") + QString(2, QLatin1Char('?'))
                         + QStringLiteral("-") + QString(2, QLatin1Char('?'));
    return QStringLiteral("Zálohy dat TARU (%1.zip %1.7z %1.fxc)").arg(name);
}

// Asks until a folder has enough room or the user cancels. The refused folder is the start
// directory of the next round, so the user goes on from there.
QString TDM1Backup::ChooseBackupFolder()
{
    const QString caption = QStringLiteral("Adresář pro zálohování");
    QString folder = FRegistry.BackupDir();
    for (;;) {
        folder = OnSelectDirectory(caption, folder);
        if (folder.isEmpty())
            return QString();
        try {
            // The limit of 10485760 bytes is 10 MiB. Too little space arrives as an exception,
            // which becomes a warning and another round of the loop.
            CheckDiskFreeSpace(folder, MinBackupFreeSpace);
            return folder;
        } catch (const Exception &e) {
            MEQuestions().Ask({e.Message(), ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconWarning});
        }
    }
}

// Cancelling the folder dialog returns before the login is touched. Once the owner's login begins,
// success and failure both pass through previous.
void TDM1Backup::BackupDB(bool AMailToAutor)
{
    const QString folder = ChooseBackupFolder();
    if (folder.isEmpty())
        return;
    const QString fileName = BackupFileName(folder, QDate::currentDate(), FRegistry.BackupFileExt());
    TMWaitCursor cursor;
    TPreviousLogin previous(FDataModule);
    try {
        FDataModule.DBConnectAsUser(TDM1::GetDBOwner(), {ccLastBackupDate, ccODS});
        {
            // The inner block closes the progress window before the question about mailing
            // appears.
            TJobWindow window(QStringLiteral("Zálohování"));
            const auto compressor = CreateBackupCompressor(fileName, FRegistry.ArchivePassword());
            if (FDataModule.GetDBIsEmbedded())
                IBDACServiceBackup(FDataModule.Database(), fileName, {}, true, &window.View(), compressor.get());
            else
                IBDACGbakBackup(FDataModule.Database(), FDataModule.GetGbakFileName(), fileName, true, QString(),
                                &window.View(), compressor.get(), {});
            // Written only after the backup has succeeded and while the owner is still logged in;
            // the archive therefore does not contain its own event.
            FDataModule.SaveDataEvent(ecBackup, QStringLiteral("Zálohování databáze"));
            window.View().ShowProgress(pkShowProgressBar, false, QString());
        }
        // Mailing stays inside the try, so the earlier login comes back even when the mail program
        // cannot be started.
        if (AMailToAutor)
            MailBackup(fileName);
    } catch (...) {
        previous.RestoreQuietly();
        throw;
    }
    previous.Restore();
}

void TDM1Backup::MailBackup(const QString &AFileName)
{
    const QString address = FRegistry.SupportMailAddress();
    TMEQuestion question;
    question.Text = QStringLiteral("Záloha \"%1\" obsahuje osobní údaje pracovníků včetně rodných čísel.\n\n"
                                   "Chcete ji odeslat e-mailem na adresu %2?")
                        .arg(QDir::toNativeSeparators(AFileName), address);
    // No is the default button, so a stray Enter does not send personal data.
    question.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning | MEMsgFlags::mbDefButton2;
    if (MEQuestions().Ask(question) != MEMsgResult::idYes)
        return;
    OnSendMail(address, FRegistry.SupportMailName(), QStringLiteral("TARU"), AFileName);
}

// A cancel answers false, a failed check leaves by exception, and APassword is written only on
// success. The check runs on an attachment of its own, so the data module's parameters do not
// receive the password yet.
bool TDM1Backup::CheckOwnerLogin(QString &APassword)
{
    db::ConnectParams params = OwnerParams(FDataModule, QString());
    if (!IBDACLoginDialog(params, params.User, params.User, QString()))
        return false;
    db::Attachment probe;
    probe.SetParams(params);
    if (!FDataModule.GetDBIsEmbedded()) {
        IBDACGetServerUserInfo(probe);
    } else if (QFileInfo::exists(params.Database)) {
        // The embedded engine checks no passwords: the program's users
        // table of the database about to be replaced does.
        const TMDBEmbeddedServerSecurityOptions &security = FDataModule.FBDBEmbedServerSecurity();
        try {
            probe.Attach(params);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Databázi \"%1\" nelze otevřít, přihlášení vlastníka databáze nelze ověřit:\n%2")
                                .arg(QDir::toNativeSeparators(params.Database), e.Message()));
        }
        // HashStr points at the data module's own password hash and is set only for an embedded
        // database, so this dereference belongs to the embedded branch alone.
        IBDACCheckUserPassword(probe, params.User, params.Password, security.HashType, nullptr, *security.HashStr);
    }
    APassword = params.Password;
    return true;
}

void TDM1Backup::RestoreDB()
{
    const QString fileName = OnSelectBackupFile(FRegistry.BackupDir(), RestoreFileFilter());
    if (fileName.isEmpty())
        return;
    // The program's own connection must not hold the database open while it is being replaced.
    if (FDataModule.GetConnected())
        FDataModule.DBDisconnect(true);
    QString password;
    if (!CheckOwnerLogin(password))
        return;
    const bool embedded = FDataModule.GetDBIsEmbedded();
    // The embedded route overwrites the existing database (roReplace) and so asks first; the
    // server route is told to create a new one (roCreateNewDB).
    if (embedded) {
        TMEQuestion question;
        question.Text = QStringLiteral("Data databáze \"%1\" budou nahrazena daty ze zálohy \"%2\"; "
                                       "změny provedené po jejím vytvoření budou ztraceny.\n\nChcete pokračovat?")
                            .arg(QDir::toNativeSeparators(FDataModule.DatabaseName()),
                                 QDir::toNativeSeparators(fileName));
        question.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning | MEMsgFlags::mbDefButton2;
        if (MEQuestions().Ask(question) != MEMsgResult::idYes)
            return;
    }

    TMWaitCursor cursor;
    db::Attachment &database = FDataModule.Database();
    database.SetParams(OwnerParams(FDataModule, password));
    try {
        TJobWindow window(QStringLiteral("Obnovení dat"));
        const auto compressor = CreateBackupCompressor(fileName, FRegistry.ArchivePassword());
        if (embedded)
            IBDACServiceRestore(database, TDM1::GetDBOwner(), fileName, QString(), 8192, &window.View(),
                                compressor.get(), {roReplace});
        else
            IBDACGbakRestore(database, TDM1::GetDBOwner(), FDataModule.GetGbakFileName(), QString(), 8192,
                             &window.View(), compressor.get(), {roCreateNewDB}, fileName);
    } catch (...) {
        // The error path and the normal one both swap the owner's password for an empty one, so it
        // does not stay in the shared attachment.
        database.SetParams(OwnerParams(FDataModule, QString()));
        throw;
    }
    database.SetParams(OwnerParams(FDataModule, QString()));
    FDataModule.DatabaseRestored();
}

// The page size, the administrator check and the check for other users need a live connection, so
// they come before the logout. The rebuild itself then works on the logged-out attachment, which
// carries the owner's parameters.
void TDM1Backup::RestructureDB()
{
    TMWaitCursor cursor;
    TPreviousLogin previous(FDataModule);
    db::Attachment &database = FDataModule.Database();
    const bool embedded = FDataModule.GetDBIsEmbedded();
    // For a server this is only a name that the server resolves, which is why the file is removed
    // in the embedded case alone.
    const QString tempFile = embedded ? QDir(FDataModule.GetTempDir()).filePath(RebuildFileLocal) : RebuildFileServer;
    bool keepTempFile = false;
    try {
        FDataModule.DBConnectAsUser(TDM1::GetDBOwner(), {});
        const int pageSize = database.PageSize();
        TJobWindow window(QStringLiteral("Restrukturalizace"));
        {
            TFIBDatabaseHelper helper(database, TMDBBuild::IBDAC);
            helper.CheckIsAdmin();
            helper.CheckNoOtherUsers();
        }
        // Taken before the logout, while the data module still holds the owner's password.
        const db::ConnectParams params = OwnerParams(FDataModule, FDataModule.GetPassword());
        FDataModule.DBDisconnect(false);
        database.SetParams(params);
        try {
            IBDACServiceRebuild(database, tempFile, &window.View(), QString(), pageSize, false);
        } catch (const EMIBDACRebuildRestoreError &) {
            // The database is as it was and the backup file holds its data:
            // the error names it, so it stays.
            keepTempFile = true;
            throw;
        }
        database.SetParams(OwnerParams(FDataModule, QString()));
        FDataModule.DatabaseRestored();
    } catch (...) {
        // The parameters of a live connection are left alone; that is the case when a check fails
        // before the logout.
        if (!database.IsConnected())
            database.SetParams(OwnerParams(FDataModule, QString()));
        if (embedded && !keepTempFile)
            QFile::remove(tempFile);
        previous.RestoreQuietly();
        throw;
    }
    if (embedded)
        QFile::remove(tempFile);
    // Nobody was logged in before: the empty names make the data module ask for a login.
    if (!previous.Restore())
        FDataModule.DBConnect(QString(), QString(), {ccLastBackupDate, ccODS});
}
