/*
 * Runs the server's validation or repair of a database through the service manager on a worker
 * thread. FIBValidateDatabase checks and closes an open connection, builds the worker, hands it
 * the options and waits for it. Execute then attaches the service, turns the options into flags
 * and passes the server's lines to the message buffer, counting them as it goes. FOptions must be
 * set before the start, because Execute reads it while running.
 */
#include "dbadmin/UMFBDBServiceThread.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "dbadmin/UMIBDACJobSteps.h"

unsigned ServiceRepairFlags(TFIBValidateOptions AOptions)
{
    const std::pair<TFIBValidateOption, unsigned> map[] = {
        {LimboTransactions, isc_spb_rpr_list_limbo_trans}, {CheckDB, isc_spb_rpr_check_db},
        {IgnoreChecksum, isc_spb_rpr_ignore_checksum},     {KillShadows, isc_spb_rpr_kill_shadows},
        {MendDB, isc_spb_rpr_mend_db},                     {SweepDB, isc_spb_rpr_sweep_db},
        {ValidateDB, isc_spb_rpr_validate_db},             {ValidateFull, isc_spb_rpr_full},
    };
    unsigned flags = 0;
    // The flags are combined by OR: CheckDB with ValidateFull gives isc_spb_rpr_check_db |
    // isc_spb_rpr_full, and an empty set gives 0.
    ForEachIncluded(AOptions, map, [&flags](unsigned AFlag) { flags |= AFlag; });
    return flags;
}

TFBDBBaseServiceThread::TFBDBBaseServiceThread(db::Attachment *ADatabase, IMDBProgress *ACBProgress)
    : TFBDBDatabaseThread(TMDBBuild::FIBPlus, ADatabase, ACBProgress), FService(std::make_unique<db::Service>())
{
}

TFBDBValidationServiceThread::TFBDBValidationServiceThread(db::Attachment *ADatabase, IMDBProgress *ACBProgress)
    : TFBDBBaseServiceThread(ADatabase, ACBProgress)
{
    CheckThreadDoesntExists(ADatabase);
}

void TFBDBValidationServiceThread::Execute()
{
    // Reset here, so the count belongs to this run alone.
    FValidateErrorCount = 0;
    FService->Attach(ServiceParamsOf(DatabaseParams()));
    try {
        ShowProgress(pkMsg, 0, QStringLiteral("Spouštím kontrolu integrity databáze"));
        ShowProgress(pkMsg, 0, QString());
        ShowProgress(pkMsgProgress, 0, QStringLiteral("Kontroluji integritu databáze ... prosím čekejte"));
        ShowProgress(pkMsg, 0, QString());
        FService->Repair(ServiceDatabaseName(DatabaseParams()), ServiceRepairFlags(FOptions), [this](const QString &ALine) {
            bool answer = true;
            // Each non-blank line counts as one finding; blank lines are dropped but still reach
            // the progress check below, so an abort is noticed on them too.
            if (!ALine.trimmed().isEmpty()) {
                answer = AddMsgToBuffer(pkError, 0, ALine);
                ++FValidateErrorCount;
            }
            CheckCBProgressResult(answer && !IsAborted());
        });
        // The buffered findings go out before the count decides on the closing message.
        SendMsgBuffer(0);
        if (FValidateErrorCount == 0) {
            ShowProgress(pkMsg, 0, QStringLiteral("Kontrola integrity databáze nezjistila chyby"));
            SendMsgBuffer(0);
        }
    } catch (...) {
        // The service is detached on failure as well, and the exception travels on.
        FService->Detach();
        throw;
    }
    FService->Detach();
}

void FIBValidateDatabase(db::Attachment &ADatabase, TFIBValidateOptions AOptions, IMDBProgress *ACBProgress)
{
    if (ADatabase.IsConnected()) {
        // Both checks need the open connection, so they come before Detach.
        TFIBDatabaseHelper helper(ADatabase, TMDBBuild::FIBPlus);
        helper.CheckIsAdmin();
        helper.CheckNoOtherUsers();
        ADatabase.Detach();
    }
    TFBDBValidationServiceThread worker(&ADatabase, ACBProgress);
    worker.FOptions = AOptions;
    // The worker lives on this stack frame, so the call has to wait for its end.
    worker.StartAndWait();
}
