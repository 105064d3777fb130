/*
 * Replaces the file of a connected database with one restored from a backup and fills it from a
 * copy of the old file. CopyDataToNewDatabase keeps a fixed order: check, detach, copy, open the
 * copy, restore, give back owner and mode, move the data. MakeCopy records the original's owner,
 * group and mode in members that KeepOwnerAndMode and PutBack use, so it must run before them.
 * FRestruct holds the copy open as the source of the move, and the module's connection is its
 * destination.
 */
#include "setup/impl/UDMSetupCopy.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Service.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "setup/impl/UDMSetup.h"
#include "setup/impl/UInstallerWriter.h"
#include "setup/impl/UMESetupSQL.h"

#include <QFile>
#include <QHostInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace {

const QString CopyError = QStringLiteral("Kopii databáze \"%1\" nelze vytvořit: %2");

// Meant for cleanup, where a second exception would hide the first error. A connection already
// closed is left alone, so a repeated call does nothing.
void DetachQuietly(db::Attachment &AConnection)
{
    try {
        if (AConnection.IsConnected())
            AConnection.Detach(db::Attachment::OpenTransactions::RollBack);
    } catch (const std::exception &) {
    }
}

// Copies ASource into the existing or new file ATarget in place, so that
// an existing target keeps its owner and mode; answers an error text or "".
QString CopyContents(const QString &ASource, const QString &ATarget, int AMode)
{
    QFile source(ASource);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    const QByteArray target = QFile::encodeName(ATarget);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, AMode);
    if (fd < 0)
        return QString::fromLocal8Bit(strerror(errno));
    QString error;
    QByteArray block;
    // Blocks of 1 MiB: a file of 2.5 MiB is read as 1048576, 1048576 and 524288 bytes, and the
    // empty block after them ends the loop. A write error ends it too, through the text in error.
    while (error.isEmpty() && !(block = source.read(1 << 20)).isEmpty()) {
        qint64 done = 0;
        while (done < block.size()) {
            const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
            if (n < 0) {
                error = QString::fromLocal8Bit(strerror(errno));
                break;
            }
            done += n;
        }
    }
    // An empty block comes both at the end of the file and on a read error; only the source's
    // error state tells them apart. Without this check a truncated copy would pass as complete.
    if (error.isEmpty() && source.error() != QFileDevice::NoError)
        error = source.errorString();
    // The data must reach the disk before success is reported, because after MakeCopy the restore
    // replaces the original file.
    if (error.isEmpty() && ::fsync(fd) != 0)
        error = QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return error;
}

} // namespace

TDMSetupCopy::TDMSetupCopy(TDM1 &ADM) : FDM(ADM)
{
    TMIBDACMoveDatabaseOptions &options = FBatchMove.MoveDatabaseOptions();
    options.SetEmptyDestTables(true);
    options.SetCreateMissingGenerators(false);
    FBatchMove.SetUseUpdateOrInsert(true);
    FBatchMove.SetSourceConnection(&FRestruct);
    FBatchMove.SetDestConnection(&FDM.IBCConVezedoru());
    // The memo is looked up when a message comes, not now, so the window that
    // CopyDataToNewDatabase sets later is the one used.
    FBatchMove.OnDBMoveMessage = [this](const QString &AMsg) { AppendMemoLine(FDM.Memo(), AMsg); };
}

TDMSetupCopy::~TDMSetupCopy()
{
    DetachQuietly(FRestruct);
}

QString TDMSetupCopy::HostOf(const QString &ADatabase)
{
    // "srv/3051:/data/a.fdb" has its first colon at 8; the text before it is "srv/3051", and the
    // part before the slash gives "srv". An alias without a colon gives -1 and so counts as local.
    const int colon = ADatabase.indexOf(QLatin1Char(':'));
    // "/path" is local; "host:/path" and "host/port:path" name a host.
    if (colon <= 0 || ADatabase.startsWith(QLatin1Char('/')))
        return {};
    return ADatabase.left(colon).section(QLatin1Char('/'), 0, 0);
}

bool TDMSetupCopy::IsThisMachine(const QString &AHost)
{
    // Names are compared as text, without a lookup: another name or address of this machine counts
    // as a different host, which CopyDataToNewDatabase refuses.
    const QString host = AHost.toLower();
    return host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host == QHostInfo::localHostName().toLower();
}

void TDMSetupCopy::MakeCopy(const QString &AFile, const QString &ACopy)
{
    struct stat original {};
    if (::stat(QFile::encodeName(AFile).constData(), &original) != 0)
        throw Exception(CopyError.arg(ACopy, QString::fromLocal8Bit(strerror(errno))));
    FOwner = original.st_uid;
    FGroup = original.st_gid;
    FMode = original.st_mode & 0777;
    // A copy left by an earlier run must go first: open applies its mode only to a file it
    // creates, so an old file would keep its own.
    QFile::remove(ACopy);
    // Created readable by the owner only, then given the original's owner,
    // group and mode: never wider than the database itself.
    QString error = CopyContents(AFile, ACopy, S_IRUSR | S_IWUSR);
    const QByteArray copy = QFile::encodeName(ACopy);
    // Owner and group change while the file is still 0600. With chmod first, a 0660 database would
    // for a moment be readable by the group the copy was created with.
    if (error.isEmpty() && ((original.st_uid != ::geteuid() || original.st_gid != ::getegid()) &&
                            ::chown(copy.constData(), FOwner, FGroup) != 0))
        error = QString::fromLocal8Bit(strerror(errno));
    if (error.isEmpty() && ::chmod(copy.constData(), FMode) != 0)
        error = QString::fromLocal8Bit(strerror(errno));
    if (!error.isEmpty()) {
        QFile::remove(ACopy);
        throw Exception(CopyError.arg(ACopy, error));
    }
}

bool TDMSetupCopy::PutBack(const QString &ACopy, const QString &AFile)
{
    return CopyContents(ACopy, AFile, int(FMode)).isEmpty() && KeepOwnerAndMode(AFile);
}

bool TDMSetupCopy::KeepOwnerAndMode(const QString &AFile)
{
    const QByteArray file = QFile::encodeName(AFile);
    struct stat now {};
    if (::stat(file.constData(), &now) != 0)
        return false;
    // Each call is made only for a difference, so a process that may not change owners still
    // succeeds when the file already matches.
    if ((now.st_uid != FOwner || now.st_gid != FGroup) && ::chown(file.constData(), FOwner, FGroup) != 0)
        return false;
    return (now.st_mode & 0777) == FMode || ::chmod(file.constData(), FMode) == 0;
}

void TDMSetupCopy::CopyDataToNewDatabase(const QString &ABackupFile, SetupWindowId AMemo, SetupWindowId ALabel)
{
    db::Attachment &connection = FDM.IBCConVezedoru();
    SetWindowTextPump(ALabel, QStringLiteral("Přesunuji data do nové databáze - vytvoření databáze"));
    ClearWindowText(AMemo);
    TFIBDatabaseHelper(connection, TMDBBuild::IBDAC).CheckConnected();
    db::ConnectParams params = connection.Params();
    const QString host = HostOf(params.Database);
    if (!IsThisMachine(host))
        throw Exception(QStringLiteral("Databáze je na jiném počítači (%1), její kopii zde nelze vytvořit").arg(host));
    if (!QFile::exists(ABackupFile))
        throw Exception(QStringLiteral("Záloha \"%1\" neexistuje").arg(ABackupFile));
    // The file the server works with: an alias names no file.
    const QString database =
        db::Statement::QueryValue(connection, nullptr, QStringLiteral("select MON$DATABASE_NAME from MON$DATABASE"))
            .toString()
            .trimmed();
    // Just before ours closes: nobody else may work on the file replaced.
    FDM.CheckNoOtherUsers();
    if (FDM.IBCTrVezedoru().Active())
        FDM.IBCTrVezedoru().Rollback();
    connection.Detach(db::Attachment::OpenTransactions::RollBack);
    params.Charset = QStringLiteral("UTF8");
    // The copy is opened through the same host and port as the original:
    // "localhost/3051:/data/a.fdb" gives the prefix "localhost/3051:", a local path gives none.
    const QString prefix = host.isEmpty() ? QString() : params.Database.left(params.Database.indexOf(QLatin1Char(':')) + 1);

    const QString copy = database + CopySuffix();
    AppendMemoLine(AMemo, QStringLiteral("Vytvářím kopii původní databáze \"%1\"").arg(copy));
    MakeCopy(database, copy);
    // The copy must open before the original is touched.
    db::ConnectParams copyParams = params;
    copyParams.Database = prefix + copy;
    try {
        FRestruct.Attach(copyParams);
    } catch (const Exception &e) {
        QFile::remove(copy);
        throw Exception(QStringLiteral("Kopii databáze \"%1\" nelze otevřít, nic nebylo změněno:\r\n%2").arg(copy, e.Message()));
    }

    try {
        AppendMemoLine(AMemo, QStringLiteral("Vytvářím novou databázi ze zálohy \"%1\"").arg(ABackupFile));
        db::ServiceParams service;
        service.Host = host;
        service.User = params.User;
        service.Password = params.Password;
        try {
            db::Service manager(service);
            db::RestoreRequest request;
            request.BackupFiles = QStringList{ABackupFile};
            request.Database = database;
            request.Options = isc_spb_res_create | isc_spb_res_replace;
            request.PageSize = 8192;
            request.Verbose = true;
            manager.Restore(request, [AMemo](const QString &ALine) { AppendMemoLine(AMemo, ALine); });
            manager.Detach();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Obnovení databáze selhalo: \r\n") + e.Message());
        }
        // The restore makes the file anew with the engine's own mode: the
        // new database is no more open than the old one was.
        if (!KeepOwnerAndMode(database))
            throw Exception(QStringLiteral("Nové databázi \"%1\" nelze dát vlastníka a práva původní databáze: %2")
                                .arg(database, QString::fromLocal8Bit(strerror(errno))));
        FDM.SetMemo(AMemo);
        FDM.SetLabel(ALabel);
        MoveData(database, copy, params);
    } catch (Exception &e) {
        // Both databases must be closed before the copy is written over the original file. After a
        // failure inside MoveData these calls find them closed already.
        DetachQuietly(FRestruct);
        DetachQuietly(connection);
        if (PutBack(copy, database))
            e.SetMessage(e.Message() + QStringLiteral("\r\nPůvodní databáze byla obnovena z kopie \"%1\".").arg(copy));
        else
            e.SetMessage(e.Message() + QStringLiteral("\r\nPůvodní databázi se nepodařilo vrátit, její kopie je v souboru \"%1\".")
                                           .arg(copy));
        throw;
    }
}

void TDMSetupCopy::MoveData(const QString &ADatabase, const QString &ACopy, const db::ConnectParams &AParams)
{
    db::Attachment &connection = FDM.IBCConVezedoru();
    const SetupWindowId memo = FDM.Memo();
    SetWindowTextPump(FDM.Label(), QStringLiteral("Přesunuji data do nové databáze - přesun dat"));
    try {
        AppendMemoLine(memo, QStringLiteral("Připojuji databázi %1").arg(ACopy));
        // The copy was opened as UTF8; a database whose own charset is UNICODE_FSS is opened again
        // with that one before its data are read.
        if (IBDACGetDatabaseCharset(FRestruct).trimmed().compare(QLatin1String("UNICODE_FSS"), Qt::CaseInsensitive) == 0) {
            db::ConnectParams fss = FRestruct.Params();
            fss.Charset = QStringLiteral("UNICODE_FSS");
            FRestruct.Detach();
            FRestruct.Attach(fss);
            AppendMemoLine(memo, QStringLiteral("Připojuji databázi %1 na znakové sadě UNICODE_FSS").arg(ACopy));
        }
        AppendMemoLine(memo, QStringLiteral("Připojuji databázi %1").arg(ADatabase));
        connection.Attach(AParams);
        // The restored backup may bring its own USERS rows; they go first, so that the move brings
        // in the old database's users without them.
        db::Statement::ExecuteSql(connection, nullptr, QStringLiteral("delete from USERS"));
        try {
            FBatchMove.MoveDatabase();
        } catch (Exception &e) {
            e.SetMessage(QStringLiteral("Chyba při převodu dat:\r\n") + e.Message());
            throw;
        }
    } catch (...) {
        AppendMemoLine(memo, QStringLiteral("Odpojuji databázi %1").arg(ACopy));
        DetachQuietly(FRestruct);
        AppendMemoLine(memo, QStringLiteral("Odpojuji databázi %1").arg(ADatabase));
        DetachQuietly(connection);
        throw;
    }
    AppendMemoLine(memo, QStringLiteral("Odpojuji databázi %1").arg(ACopy));
    // Closing lies outside the try, so an Exception from it goes straight to the caller, which
    // then puts the copy back although the data were moved.
    FRestruct.Detach(db::Attachment::OpenTransactions::RollBack);
    AppendMemoLine(memo, QStringLiteral("Odpojuji databázi %1").arg(ADatabase));
    connection.Detach(db::Attachment::OpenTransactions::RollBack);
}

} // namespace setup
