#pragma once
// Moves an installed database onto a new structure: the database file is
// kept as a copy, the backup of the new empty database is restored over it,
// and all data of the copy are moved into the new database
// (TMIBDACBatchMove). If anything fails, the copy is put back.
//
// Precondition: the old database has every table and column of the new one.
//
// Safe forms: the file copied is the one the server reports, and it must be
// on this machine; no other attachment may exist (checked just before ours
// closes); the copy keeps the original's owner, group and mode and is opened
// once before the restore starts (if it does not open, nothing changes); the
// copy goes back into the original file in place, so that its owner and
// mode stay the ones the server can open, and the error says whether it did.

#include "platform/db/Attachment.h"
#include "setup/SetupHost.h"
#include "setup/impl/UMIBDACBatchMove.h"

#include <QString>

namespace setup {

class TDM1;

class TDMSetupCopy
{
public:
    explicit TDMSetupCopy(TDM1 &ADM);
    ~TDMSetupCopy();
    TDMSetupCopy(const TDMSetupCopy &) = delete;
    TDMSetupCopy &operator=(const TDMSetupCopy &) = delete;

    TMIBDACBatchMove &MIBDACBatchMove1() { return FBatchMove; }
    db::Attachment &IBCConRestruct() { return FRestruct; }

    // The module's connection must be open; both connections are closed
    // afterwards.
    void CopyDataToNewDatabase(const QString &ABackupFile, SetupWindowId AMemo, SetupWindowId ALabel);

    // The suffix of the copy's file name.
    static QString CopySuffix() { return QStringLiteral(".zaloha_server_20"); }
    // The host part of a connection string ("" for a local path).
    static QString HostOf(const QString &ADatabase);
    static bool IsThisMachine(const QString &AHost);

private:
    void MakeCopy(const QString &AFile, const QString &ACopy);
    // Writes the copy back into AFile; false when it could not.
    bool PutBack(const QString &ACopy, const QString &AFile);
    // Gives AFile the original's owner, group and mode; false when it
    // cannot (errno tells why).
    bool KeepOwnerAndMode(const QString &AFile);
    void MoveData(const QString &ADatabase, const QString &ACopy, const db::ConnectParams &AParams);

    TDM1 &FDM;
    db::Attachment FRestruct;
    TMIBDACBatchMove FBatchMove;
    uint FOwner = 0, FGroup = 0, FMode = 0;
};

} // namespace setup
