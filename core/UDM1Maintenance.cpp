/*
 * Runs the check-and-repair and shutdown windows on a separate attachment after logging the data
 * module out. The login is copied or asked for before the window opens, and the attachment is
 * local, so the window must be finished with it when AShowWindow returns. Validation ends by
 * asking for a login again, whereas shutdown leaves the module logged out.
 */
#include "core/UDM1Maintenance.h"

#include "core/UDM1.h"
#include "dbadmin/UMFBDBMaintenance.h"

void DM1ValidateDB(TDM1 &ADataModule, const TDM1DatabaseWindow &AShowWindow)
{
    const TDBConnectChecks checks{ccLastBackupDate, ccODS};
    ADataModule.DBConnectAsUser(TDM1::GetDBOwner(), checks);
    TFIBDatabaseHelper(ADataModule.Database(), TMDBBuild::FIBPlus).CheckNoOtherUsers();
    db::Attachment database;
    database.SetParams(ADataModule.Database().Params());
    ADataModule.DBDisconnect(false);
    AShowWindow(database);
    ADataModule.DBConnect(QString(), QString(), checks);
}

void DM1ShutdownDB(TDM1 &ADataModule, const TDM1DatabaseWindow &AShowWindow)
{
    db::Attachment database;
    if (ADataModule.GetConnected() && TFIBDatabaseHelper(ADataModule.Database(), TMDBBuild::FIBPlus).IsAdmin()) {
        database.SetParams(ADataModule.Database().Params());
        ADataModule.DBDisconnect(false);
    } else {
        ADataModule.DBDisconnect(true);
        db::ConnectParams owner;
        owner.Database = ADataModule.DatabaseName();
        owner.User = TDM1::GetDBOwner();
        database.SetParams(owner);
        TFBDBMaintenance maintenance(database);
        // For a server the options stay empty; the program's own users table matters only with the
        // embedded engine.
        const TMDBEmbeddedServerSecurityOptions embedded =
            ADataModule.GetDBIsEmbedded() ? ADataModule.FBDBEmbedServerSecurity() : TMDBEmbeddedServerSecurityOptions{};
        if (!maintenance.ReloginAsUser(TDM1::GetDBOwner(), false, embedded))
            Abort();
        database.SetParams(maintenance.LoginParams());
    }
    AShowWindow(database);
}
