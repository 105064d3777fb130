#pragma once
// The database check: the server's validation (and, as chosen, repair) of
// a database on a worker, each finding of the server reported to the
// caller's sink as an error line.

#include "core/base/METypes.h"
#include "dbadmin/UMFBDBBaseThread.h"
#include "platform/db/Service.h"

// What the check does (bit 0 first).
enum TFIBValidateOption : uint8_t {
    LimboTransactions,
    CheckDB,
    IgnoreChecksum,
    KillShadows,
    MendDB,
    SweepDB,
    ValidateDB,
    ValidateFull
};
using TFIBValidateOptions = TMEEnumSet<TFIBValidateOption>;

// The service manager's isc_spb_rpr_* flags of a set.
unsigned ServiceRepairFlags(TFIBValidateOptions AOptions);

class TFBDBBaseServiceThread : public TFBDBDatabaseThread
{
    Q_OBJECT

protected:
    TFBDBBaseServiceThread(db::Attachment *ADatabase, IMDBProgress *ACBProgress);

    std::unique_ptr<db::Service> FService;
};

class TFBDBValidationServiceThread : public TFBDBBaseServiceThread
{
    Q_OBJECT

public:
    TFBDBValidationServiceThread(db::Attachment *ADatabase, IMDBProgress *ACBProgress);

    TFIBValidateOptions FOptions;
    int ValidateErrorCount() const { return FValidateErrorCount; }

protected:
    void Execute() override;

private:
    int FValidateErrorCount = 0;
};

// Checks the database with AOptions; an open connection needs an
// administrator's login and no other users, and is left closed.
void FIBValidateDatabase(db::Attachment &ADatabase, TFIBValidateOptions AOptions, IMDBProgress *ACBProgress);
