#pragma once
// The launcher's window "Přihlášení k aplikaci": the user logs in to the
// database; the server version then brings the client files beside the
// programs up to date from KLIENT_SOUBORY; then the main program is started
// with the login (the password through its private channel) and the
// launcher ends. Cancel starts the main program without a login.

#include "dbadmin/UMDBHash.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QDialog>

#include <memory>

class TMEDBFileUpdate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFormMain : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget *AParent = nullptr);
    ~TFormMain() override;

    // The folder of the launcher and the main program (the application's
    // folder at creation); the client files land under its parent.
    const QString &ProgramDir() const { return FProgramDir; }
    void SetProgramDir(const QString &AValue);
    // The main program: "vezedoru" in ProgramDir.
    QString MainProgramFileName() const;
    // The database and the version, read from the settings at creation.
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &AValue) { FDatabaseName = AValue; }
    bool DBIsEmbedded() const { return FDBIsEmbedded; }
    void SetDBIsEmbedded(bool AValue) { FDBIsEmbedded = AValue; }

    bool IsBusy() const { return FIsBusy; }
    void SetIsBusy(bool AValue);
    // The status text, and the value of the progress bar when it is shown.
    void SetStatus(const QString &AText, int AValue = 0);

    db::Attachment &Database() { return FDatabase; }
    TMEDBFileUpdate &MEDBFileUpdate1() { return *FMEDBFileUpdate1; }

    // Puts the files waiting in the restart folder in place (at start,
    // once the launcher owns the single-instance guard).
    int ApplyRestartFiles();

    // The actions; errors are shown through the question interface and the
    // window stays open.
    void ActionOK();
    void ActionCancel();
    // Enables OK and Cancel by the state.
    void ActionList1Update();

    QLineEdit *cxmeUserName;
    QLineEdit *cxtePassword;
    QCheckBox *cxcbRememberLogin;
    QLabel *lblProgress;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void FormCreate();
    // Opens the database with the login; the local version checks the
    // login against USERS. A wrong login raises "Chybné uživatelské jméno
    // nebo heslo" and empties the password.
    void Login();
    void StoreRememberedLogin();
    // Refreshes the client files (server version) and closes the database.
    void RefreshClientFiles();
    void CloseDatabase();
    void StartMainProgram(bool AConnect);

    bool MEDBFileUpdate1Progress(const QString &AMsg, int AProgressType, int AProgress);

    QString FProgramDir;
    QString FDatabaseName;
    bool FDBIsEmbedded = false;
    bool FIsBusy = false;
    db::Attachment FDatabase;
    std::unique_ptr<db::Transaction> FTransaction;
    std::unique_ptr<TMEDBFileUpdate> FMEDBFileUpdate1;
    TMDBDCPsha512HashStr FPasswordHash;
};
