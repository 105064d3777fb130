/*
 * Adapts the launcher's file store to the interface that the data module works with. Most calls go
 * straight to one TMEDBFileUpdate that lives as long as the adapter. An update run binds the
 * database, wraps the caller's two callbacks in handlers of the store's own types, runs the update
 * and then the pass for files held until after the disconnect. The handlers are taken out again
 * however the run ends.
 */
#include "launcher/lib/UMEDBFileUpdateMain.h"

#include "launcher/lib/UMEDBFileUpdate.h"

namespace {

class TMEDBFileUpdateMain : public IMEDBFileUpdate
{
public:
    TMEDBFileUpdateMain() { FStore.SetClientFilesTable(); }

    void SetAppDir(const QString &AValue) override { FStore.SetAppDir(AValue); }
    QString AppDir() const override { return FStore.AppDir(); }
    void SetRestartFilesDir(const QString &AValue) override { FStore.SetRestartFilesDir(AValue); }
    QString RestartFilesDir() const override { return FStore.RestartFilesDir(); }
    // AFlags is the platform use (callers pass 0). The store works in a
    // transaction of its own, committed at the end.
    void CheckAndUpdateFilesFromDB(db::Attachment &ADatabase, const QString &AFolder, int AFlags,
                                   const TBeforeLoadEvent &AOnBeforeLoad, const TProgressEvent &AOnProgress) override;
    int ApplyRestartFiles() override { return FStore.ApplyRestartFiles(); }

private:
    // The handlers hold references to the callbacks of one call, so they must not stay in the
    // store after that call returns.
    void ClearHandlers()
    {
        FStore.SetOnBeforeLoadFileFromDB({});
        FStore.SetOnProgress({});
    }

    TMEDBFileUpdate FStore;
};

void TMEDBFileUpdateMain::CheckAndUpdateFilesFromDB(db::Attachment &ADatabase, const QString &AFolder, int AFlags,
                                                    const TBeforeLoadEvent &AOnBeforeLoad,
                                                    const TProgressEvent &AOnProgress)
{
    FStore.SetDatabase(&ADatabase);
    FStore.SetTransaction(nullptr);
    FStore.SetOnBeforeLoadFileFromDB([&AOnBeforeLoad](TMEDBFileUpdateBase *, QString &AFilename, bool &AContinue,
                                                      TFileUpdateFlags &AFileFlags, TMOSPlatforms &) {
        if (!AOnBeforeLoad)
            return;
        // The interface passes the flags as a plain int; copying them out and back hands the
        // callback's change to the store.
        int flags = AFileFlags;
        AOnBeforeLoad(AFilename, AContinue, flags);
        AFileFlags = static_cast<TFileUpdateFlags>(flags);
    });
    FStore.SetOnProgress([&AOnProgress](TMEDBFileUpdateBase *, const QString &AMsg, int, int AProgress) {
        if (AOnProgress)
            AOnProgress(AMsg, AProgress);
        // The callback returns nothing, so the store is told true even when no callback is set.
        return true;
    });
    try {
        FStore.CheckAndUpdateFilesFromDB(AFolder, AFlags != 0);
        // The program holds no file of the table open: what the rows hold
        // for after the disconnect is written now too (atomically).
        FStore.UpdateAfterDisconnectFiles();
    } catch (...) {
        // An exception would skip the call at the end, so the handlers are removed here before it
        // goes on.
        ClearHandlers();
        throw;
    }
    ClearHandlers();
}

} // namespace

std::unique_ptr<IMEDBFileUpdate> CreateMainProgramFileUpdate()
{
    return std::make_unique<TMEDBFileUpdateMain>();
}
