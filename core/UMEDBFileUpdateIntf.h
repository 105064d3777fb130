#pragma once
// The client-files store of the database (table KLIENT_SOUBORY) as the main
// data module uses it: at the first login of a server installation the
// files beside the program are refreshed from the database. The store
// itself (launcher/lib TMEDBFileUpdateMain) is given to the data module by
// the program's start-up; TMEDBFileUpdateNotBuilt stands in until then.

#include "platform/db/Attachment.h"

#include <QString>

#include <functional>

// Flags of a stored client file.
namespace MEDBFileFlags {
constexpr int WriteAfterDisconnect = 1;
constexpr int KeepExisting = 2;
constexpr int DontCreateMissing = 4;
constexpr int ReplaceThroughRestart = 8;
constexpr int Compressed = 16;
} // namespace MEDBFileFlags

class IMEDBFileUpdate
{
public:
    // Called before each stored file: clear AContinue to skip it; AFlags
    // may be changed for this run.
    using TBeforeLoadEvent = std::function<void(const QString &AFileName, bool &AContinue, int &AFlags)>;
    // Progress of the refresh: a message and a percentage.
    using TProgressEvent = std::function<void(const QString &AMsg, int APercent)>;

    virtual ~IMEDBFileUpdate() = default;

    // The folder against which the stored names are resolved.
    virtual void SetAppDir(const QString &AValue) = 0;
    virtual QString AppDir() const = 0;
    // The folder of files replaced at the next start; created when missing.
    virtual void SetRestartFilesDir(const QString &AValue) = 0;
    virtual QString RestartFilesDir() const = 0;

    // Compares every stored file with the copy under AFolder and writes out
    // what differs; database and file errors are raised.
    virtual void CheckAndUpdateFilesFromDB(db::Attachment &ADatabase, const QString &AFolder, int AFlags,
                                           const TBeforeLoadEvent &AOnBeforeLoad, const TProgressEvent &AOnProgress) = 0;
    // Puts the files waiting in the restart folder in place (at start, once
    // the program owns its single-instance guard); answers their number.
    virtual int ApplyRestartFiles() = 0;
};

// The store before the client-files component exists: it keeps the folders
// (creating the restart folder) and has no files to refresh, so that a
// login is not interrupted by it.
class TMEDBFileUpdateNotBuilt : public IMEDBFileUpdate
{
public:
    void SetAppDir(const QString &AValue) override { FAppDir = AValue; }
    QString AppDir() const override { return FAppDir; }
    // Raises "Adresář \"%s\" neexistuje ani nejde vytvořit" when the folder
    // cannot be created.
    void SetRestartFilesDir(const QString &AValue) override;
    QString RestartFilesDir() const override { return FRestartFilesDir; }
    void CheckAndUpdateFilesFromDB(db::Attachment &ADatabase, const QString &AFolder, int AFlags,
                                   const TBeforeLoadEvent &AOnBeforeLoad, const TProgressEvent &AOnProgress) override;
    int ApplyRestartFiles() override { return 0; }

private:
    QString FAppDir;
    QString FRestartFilesDir;
};
