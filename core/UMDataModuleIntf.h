#pragma once
// What the main window needs of the main data module: the connection state,
// login and logout, the figures of the status bar and the folders of the
// updater start. The data module implements it; until it exists the
// program runs with TMNotConnectedDataModule.

#include "core/base/METypes.h"

#include <QString>

#include <cstdint>

// Checks made at login.
enum TMConnectCheck : uint8_t {
    ccLastBackupDate, // remind of an overdue backup
    ccODS             // refuse an on-disk structure that is too old
};
using TMConnectChecks = TMEEnumSet<TMConnectCheck>;

class IMMainDataModule
{
public:
    virtual ~IMMainDataModule() = default;

    // The start-up step: computer name, temp folder, client-files folders.
    virtual void Init() = 0;
    // Whether the database is connected (a lost connection is closed here).
    virtual bool IsConnected() = 0;
    // Logs in; an empty user name or password makes the login dialog ask.
    // Failures are raised.
    virtual void DBConnect(const QString &AUserName, const QString &APassword, TMConnectChecks AChecks) = 0;
    // Logs out; AClearLoginParams forgets the login name and password.
    virtual void DBDisconnect(bool AClearLoginParams) = 0;
    // The number of users attached to the database.
    virtual int GetConnectedUserCount() = 0;
    // The logged-in user as the status bar names him.
    virtual QString GetUserNameDescription() = 0;
    // The database version in three parts.
    virtual QString GetDBVersionString() = 0;
    virtual bool GetInternetConnected() = 0;
    // The local version (embedded database) or a server installation.
    virtual bool GetDBIsEmbedded() = 0;
    // The server's name; empty in the local version.
    virtual QString GetServerName() = 0;
    // The program's temp folder (created when missing).
    virtual QString GetTempDir() = 0;
};

// The data module of a program that cannot connect yet: never connected;
// a login raises the "not available yet" error.
class TMNotConnectedDataModule : public IMMainDataModule
{
public:
    void Init() override {}
    bool IsConnected() override { return false; }
    void DBConnect(const QString &AUserName, const QString &APassword, TMConnectChecks AChecks) override;
    void DBDisconnect(bool AClearLoginParams) override { Q_UNUSED(AClearLoginParams) }
    int GetConnectedUserCount() override { return 0; }
    QString GetUserNameDescription() override { return {}; }
    QString GetDBVersionString() override { return {}; }
    bool GetInternetConnected() override { return false; }
    bool GetDBIsEmbedded() override { return true; }
    QString GetServerName() override { return {}; }
    // The program folder's "../Temp".
    QString GetTempDir() override;
};
