#pragma once
// Backup, restore and restructure of the program's database, as the main
// window's "Údržba databáze" menu offers them: the dated archive of a
// backup (optionally mailed), the restore from such an archive, and the
// rebuild of the database's structure. The work itself is done by the
// administration library's jobs and compressors; this class chooses the
// files, the compressor and the route (the services API of the embedded
// engine in the local version, the gbak tool of a server installation),
// shows the progress window, and logs in as the database's owner for the
// work and again as the previous user afterwards.

#include "dbadmin/UMDBCompressor.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TDM1;
class TWendlorRegistry;

class TDM1Backup
{
public:
    // The least free space a backup folder must have.
    static constexpr qint64 MinBackupFreeSpace = 10485760;

    TDM1Backup(TDM1 &ADataModule, TWendlorRegistry &ARegistry);

    // The folder dialog ("" when cancelled).
    std::function<QString(const QString &ACaption, const QString &AStartDir)> OnSelectDirectory;
    // The file-open dialog of a restore ("" when cancelled).
    std::function<QString(const QString &AStartDir, const QString &AFilter)> OnSelectBackupFile;
    // Hands the file to the user's mail program, addressed and titled.
    std::function<void(const QString &AAddress, const QString &AName, const QString &ASubject, const QString &AFile)>
        OnSendMail;

    // Backs the database up into a dated archive in a folder the user
    // chooses; with AMailToAutor the archive is then mailed to the maker's
    // support, after asking.
    void BackupDB(bool AMailToAutor);
    // Replaces the database by the content of an archive the user chooses,
    // after the owner's login and a confirmation.
    void RestoreDB();
    // Rebuilds the database (backup and restore in one step).
    void RestructureDB();

    // ADir/SB<yyyy-mm-dd>.<AExt without its full stops>.
    static QString BackupFileName(const QString &ADir, const QDate &ADate, const QString &AExt);
    // The compressor of a backup or restore file by its extension (none for
    // ".fbk"), with the archive password set.
    static std::unique_ptr<TMDBCompressor> CreateBackupCompressor(const QString &AFileName, const QString &APassword);
    // The restore dialog's filter.
    static QString RestoreFileFilter();

private:
    // The folder for a backup with enough free space, or "" when the user
    // cancelled.
    QString ChooseBackupFolder();
    // Asks for the owner's password and checks it; false when cancelled.
    bool CheckOwnerLogin(QString &APassword);
    void MailBackup(const QString &AFileName);

    TDM1 &FDataModule;
    TWendlorRegistry &FRegistry;
};
