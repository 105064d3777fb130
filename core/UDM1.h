#pragma once
// The main program's data module: the one attachment to the program's
// Firebird database (the forms' datasets and the administration helpers
// share it), login with the checks that guard the database's structure and
// version, logout, the event log's writer, the central dataset rules and
// the number series.

#include "core/UDM1Backup.h"
#include "core/UDM1DataSetEvents.h"
#include "core/UDM1NumberSeries.h"
#include "core/UMDataModuleIntf.h"
#include "core/UMEDBFileUpdateIntf.h"
#include "core/UMPresetsIntf.h"
#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMFBDBUserSecurity.h"
#include "platform/db/Attachment.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class IMDBProgress;
class QObject;
class QWidget;
class TFormZuvuBase;
class TWendlorRegistry;

using TDBConnectCheck = TMConnectCheck;
using TDBConnectChecks = TMConnectChecks;

// What the data module needs of the main window.
class IMDM1MainWindow
{
public:
    virtual ~IMDM1MainWindow() = default;
    // The busy lock (nests).
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Closes the child windows after asking; false keeps them open.
    virtual bool QueryCloseAll() = 0;
    virtual void BringToFront() = 0;
    // A status-bar panel's text and image (-1: none).
    virtual void SetSBText(int APanel, const QString &AText, int AImageIndex) = 0;
    // Shows who is logged in.
    virtual void RefreshForm() = 0;
    // The progress sink of work on the GUI thread.
    virtual IMDBProgress *Progress() = 0;
    // The application's error handling for an error that does not stop
    // the work under way.
    virtual void ShowException(const std::exception &AError) = 0;
};

class TDM1 : public IMMainDataModule
{
public:
    // Status-bar panels and images the data module writes.
    static constexpr int SBPanelMainInfo = 1;
    static constexpr int SBPanelDBVersion = 3;
    static constexpr int imgLoggingIn = 30;
    // Help context of the backup reminder.
    static constexpr int HelpContextBackupReminder = 1570;

    // Reads the connection settings from ARegistry (the program's settings
    // unless given). The data module becomes the datasets' default
    // container.
    explicit TDM1(TWendlorRegistry *ARegistry = nullptr);
    ~TDM1() override;
    TDM1(const TDM1 &) = delete;
    TDM1 &operator=(const TDM1 &) = delete;

    // Links to the main window (the link is owned) and the modules the
    // login uses. Without a main window the data module runs headless.
    void SetMainWindow(std::unique_ptr<IMDM1MainWindow> AMainWindow)
    {
        FMainWindowLink = std::move(AMainWindow);
        FMainWindow = FMainWindowLink.get();
    }
    IMDM1MainWindow *MainWindow() const { return FMainWindow; }
    void SetPresets(IMPresets *APresets) { FPresets = APresets; }
    IMPresets *Presets() const { return FPresets; }
    void SetFileUpdate(std::unique_ptr<IMEDBFileUpdate> AFileUpdate) { FFileUpdate = std::move(AFileUpdate); }
    IMEDBFileUpdate &FileUpdate() { return *FFileUpdate; }
    // Picks a welder for DeleteWelder() (set by the worker register).
    std::function<bool(qint64 &AWelderID)> OnFindWelderID;
    // Backup, restore and restructure of the database (the reminder's
    // "Yes" starts the backup).
    TDM1Backup &Backup() { return *FBackup; }
    void BackupDB(bool AMailToAutor) { FBackup->BackupDB(AMailToAutor); }
    void RestoreDB() { FBackup->RestoreDB(); }
    void RestructureDB() { FBackup->RestructureDB(); }

    // The database both connections name (the settings' DatabaseName).
    // Another database drops the presets read from the old one.
    void SetDatabaseName(const QString &AValue);
    QString DatabaseName() const { return FParams.Database; }
    db::Attachment &Database() { return FDatabase; }

    // IMMainDataModule
    void Init() override;
    bool IsConnected() override { return GetConnected(); }
    void DBConnect(const QString &szUserName, const QString &szPassword, TDBConnectChecks AChecks) override;
    void DBDisconnect(bool AClearLoginParams) override;
    int GetConnectedUserCount() override;
    QString GetUserNameDescription() override { return FUserNameDesc; }
    QString GetDBVersionString() override;
    bool GetInternetConnected() override;
    bool GetDBIsEmbedded() override;
    QString GetServerName() override;
    // The program's temp folder (emptied at start-up): beside the program
    // folder unless another is set (each test its own).
    QString GetTempDir() override;
    void SetTempDir(const QString &ADir) { FTempDir = ADir; }

    // Logs in as szUserName (the login dialog asks for the password) unless
    // that user is logged in already; aborts silently when the database
    // stays closed.
    void DBConnectAsUser(const QString &szUserName, TDBConnectChecks AChecks);
    // The database version from POPISDB.
    TMDBVersion LoadDBVersion();
    bool GetConnected() const { return FDatabase.IsConnected(); }
    static QString GetDBOwner() { return QStringLiteral("ROVARODUD"); }
    bool IsDBOwner() const;
    TMDBVersion DBVersion() const { return FDBVersion; }
    QString GetLogVersionString();
    QDateTime GetDBServerDateTime();
    QString GetUserName() const { return FParams.User; }
    QString GetPassword() const { return FParams.Password; }
    void SetUserName(const QString &AValue) { FParams.User = AValue; }
    void SetPassword(const QString &AValue) { FParams.Password = AValue; }
    void SetCharacterSet(const QString &AValue) { FParams.Charset = AValue; }
    QString GetLastUserName() const;
    // The gbak tool: the one beside the program, else the one on the path.
    QString GetGbakFileName() const;
    QString ComputerName() const { return FComputerName; }
    bool IsFirstLogin() const { return FIsFirstLogin; }
    // The user table of the local version (empty for a server).
    const TMDBEmbeddedServerSecurityOptions &FBDBEmbedServerSecurity() const { return FEmbedServerSecurity; }

    // Event log: writes one event while connected; a failure is shown and
    // never reaches the caller.
    void SaveDataEvent(int iEventID, const QString &szMsg);
    // Logs an error shown to the user (code 0, its class name and
    // message); a control-data error is shown here as a warning and its
    // control focused. A silent stop and a notice are not logged.
    void HandleException(const std::exception &E);

    // The restore and the restructure call it once the database file has
    // been replaced: the presets read from the old one are dropped.
    void DatabaseRestored();

    // The first column of the first row, and the whole first row.
    QVariant QueryValue(const QString &ASQL, const QVariantMap &AParams = {});
    QVariantList QueryValues(const QString &ASQL, const QVariantMap &AParams = {});

    // Number series (see TDM1NumberSeries).
    TDM1NumberSeries &NumberSeries() { return FNumberSeries; }
    int GetLastENProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr)
    {
        return FNumberSeries.GetLastENProtocol(ACustomer, ATransaction);
    }
    int GetLastTNZProtocol(const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr)
    {
        return FNumberSeries.GetLastTNZProtocol(ACustomer, ATransaction);
    }
    static QVariant IncOsv(const QVariant &AOsv) { return TDM1NumberSeries::IncOsv(AOsv); }
    TPrukazRec BookNewCard(qint64 AWelderID, const TCustomer &ACustomer, db::Transaction *ATransaction = nullptr)
    {
        return FNumberSeries.BookNewCard(AWelderID, ACustomer, ATransaction);
    }

    // Deletes the welder with all his exams after asking; false when the
    // user said No. Without an ID the user picks the welder first.
    bool DeleteWelder(qint64 iID, db::Transaction *aTransaction = nullptr);
    bool DeleteWelder();
    // "BPS" for brazing exams, "WPS" otherwise.
    static QString GetWPSTableName(TTypZkousky AExamType);
    // The character length of a table column (0 for a column that is not
    // text); a missing column raises.
    int GetFieldSize(const QString &szTblName, const QString &szFldName);
    // Every plain text editor of AForm bound to a text column of a table
    // may hold no more characters than the column; a bound dataset that is
    // not open raises "Dataset %s není aktivní".
    void SetChildrenFieldSize(TFormZuvuBase &AForm);

    // Every dataset owned by ADest (at any depth) that has no database gets
    // the data module's.
    void AssignDatabaseToForm(QObject *ADest);

    // The central dataset rules (installed as the default container).
    TDM1DataSetsContainer &DataSetsContainer() { return FDataSetsContainer; }

private:
    class TBusyLock;

    // Steps of the login: the checks under the busy lock; a failure is
    // logged and closes the connection. False when the database stayed
    // closed.
    bool Login(TDBConnectChecks AChecks, bool &ARemindBackup);
    void InitEmbedServerSecurity();
    void OpenAndCheckUser();
    void AskLogin();
    void CheckLocalUser();
    void ReadServerUser();
    void RefreshClientFiles();
    void CheckStructure();
    void WarnOldDBVersion();
    int DeleteOldTerms();
    void RemindBackup();
    void ShowError(const std::exception &AError);
    void ConnectionLost();
    void EmptyTempDir();
    void ResetPresets();

    TWendlorRegistry &FRegistry;
    QString FTempDir;
    db::Attachment FDatabase;
    db::ConnectParams FParams;
    TDM1DataSetsContainer FDataSetsContainer;
    TDM1NumberSeries FNumberSeries;
    std::unique_ptr<IMDM1MainWindow> FMainWindowLink;
    IMDM1MainWindow *FMainWindow = nullptr;
    IMPresets *FPresets = nullptr;
    std::unique_ptr<IMEDBFileUpdate> FFileUpdate;
    std::unique_ptr<TDM1Backup> FBackup;
    QString FComputerName;
    TMDBVersion FDBVersion;
    bool FIsFirstLogin = true;
    bool FDestroying = false;
    QString FUserNameDesc;
    TMDBDCPsha512HashStr FPasswordHash;
    TMDBEmbeddedServerSecurityOptions FEmbedServerSecurity;
};

// The program's data module, nullptr while there is none.
TDM1 *DM1();
void SetDM1(TDM1 *ADataModule);

// Required-editor test: an editor with a value (spin, date or text edit),
// a line edit or combo box whose text is not blank, or a group of radio
// buttons with one checked; any other control is not filled.
bool IsControlFilled(const QWidget *AControl);
// Raises the control-data error with AMsg for a control that is not filled.
void CheckControlFilled(QWidget *AControl, const QString &AMsg);
// A Variant that is null, or a blank text.
bool IsEmptyValue(const QVariant &V);
// A Variant as a 64-bit integer; ADefault for null, a blank text or a value
// that is not a whole number.
qint64 VarToInt64Def(const QVariant &V, qint64 ADefault = 0);
