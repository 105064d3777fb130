#pragma once
// The modal window "Nastavení aplikace": where the database lives and how it
// is reached, the backup folder and reminder, the check of the ID
// generators, the installation record and the firewall state. A navigation
// list on the left shows one page at a time; the database and backup values
// go to the registry settings only on "Uložit".

#include "core/UFormModalDialog.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/db/Attachment.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDM1;
class TFrameGenerators;
class TFrameSetAppCards;
class TFrameSetAppList;
class TFrameWinFirewall;
namespace db {
class Transaction;
}

class TFormSetApp : public TFormModalDialog
{
    Q_OBJECT
public:
    // Asks for the credentials the connection test sends; false when the
    // user cancelled.
    using TCredentialsEvent = std::function<bool(QString &AUserName, QString &APassword)>;
    // Opens and closes a connection with the parameters; raises on failure.
    using TOpenConnectionEvent = std::function<void(const db::ConnectParams &AParams)>;
    // Called when a page is shown and when the window saves.
    using TPageEvent = std::function<void()>;

    // AConnection: the program's open database, nullptr when it is not
    // connected (then the pages over the database are left out). ADM: the
    // data module the pages of schools, technologists and qualification
    // kinds work through (left out without it).
    TFormSetApp(TWendlorRegistry &ARegistry, db::Attachment *AConnection, TDM1 *ADM = nullptr,
                QWidget *AParent = nullptr);
    // The pages go before the transaction their lists use.
    ~TFormSetApp() override;

    // Adds a page under the navigation group AGroup (created when new).
    // AOnShow runs on every showing of the page, AOnSave on "Uložit" (before
    // the window closes; it may raise to keep the window open). Answers the
    // page's index.
    int AddPage(const QString &AGroup, const QString &AItemCaption, const QString &APageCaption, QWidget *APage,
                TPageEvent AOnShow = {}, TPageEvent AOnSave = {});
    void ShowPage(int AIndex);
    int CurrentPage() const;
    int PageCount() const;
    // The navigation item of a page (hidden for pages that need the database
    // while it is not connected).
    QTreeWidgetItem *PageItem(int AIndex) const;

    // True for the local version: the registry says so, or nothing has set
    // up a server yet (a fresh install with no server name).
    bool IsLocalVersion() const;

    // "Test": asks for credentials and connects to the typed server over TCP.
    void TestConnection();
    // "Uložit": checks, writes the settings and closes with OK.
    void Save();

    TCredentialsEvent OnAskCredentials() const { return FOnAskCredentials; }
    void SetOnAskCredentials(TCredentialsEvent AValue) { FOnAskCredentials = std::move(AValue); }
    TOpenConnectionEvent OnOpenTestConnection() const { return FOnOpenTestConnection; }
    void SetOnOpenTestConnection(TOpenConnectionEvent AValue) { FOnOpenTestConnection = std::move(AValue); }

    // Page indices of the window's own pages.
    int PageDatabase() const { return FPageDatabase; }
    int PageGenerators() const { return FPageGenerators; }
    int PageInstallInfo() const { return FPageInstallInfo; }
    int PageFirewall() const { return FPageFirewall; }

    QCheckBox *cxcbLocal = nullptr;
    QComboBox *cxcbProtocol = nullptr;
    QLineEdit *cxteServer = nullptr;
    QLineEdit *cxteDatabase = nullptr;
    QPushButton *btnTest = nullptr;
    QLineEdit *cxbeBackupDir = nullptr;
    QCheckBox *cxcbCheckBackup = nullptr;
    QSpinBox *cxseCheckBackupDays = nullptr;
    QTreeWidget *lvInstallInfo = nullptr;
    TFrameGenerators *FrameGenerators = nullptr;
    TFrameWinFirewall *FrameFirewall = nullptr;
    TFrameSetAppCards *FrameCardsPeriody = nullptr;
    TFrameSetAppCards *FrameCardsDelnici = nullptr;
    TFrameSetAppList *FrameSchools = nullptr;
    TFrameSetAppList *FrameTechnics = nullptr;
    TFrameSetAppList *FrameQualifications = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    struct TPage
    {
        QString Caption;
        QTreeWidgetItem *Item = nullptr;
        TPageEvent OnShow;
        TPageEvent OnSave;
    };

    QWidget *CreateDBSettingsPage();
    QWidget *CreateInstallInfoPage();
    void LoadDBSettings();
    void LoadInstallInfo();
    void ProtocolChanged();
    void SaveDBSettings();
    // The places where the card-position pages and the list pages of the
    // schools, technologists and qualification kinds join the window.
    void AddCardPages();
    void AddListPages();

    TWendlorRegistry &FRegistry;
    db::Attachment *FConnection;
    TDM1 *FDM;
    // The lists' transaction on the program's database; each edit is
    // committed keeping its context.
    std::unique_ptr<db::Transaction> FTransaction;
    TCredentialsEvent FOnAskCredentials;
    TOpenConnectionEvent FOnOpenTestConnection;
    QTreeWidget *FNavigation = nullptr;
    QStackedWidget *FPages = nullptr;
    QList<TPage> FPageList;
    int FPageDatabase = -1, FPageGenerators = -1, FPageInstallInfo = -1, FPageFirewall = -1;
    bool FDBSettingsLoaded = false;
    bool FInstallInfoLoaded = false;
};

// Closes the list windows (when the main window agrees), shows the settings
// window and answers whether it closed with OK.
bool ShowSetApp();

// The record dialogs of the school and technologist lists (the registers
// set them at start-up): the dataset is in insert or edit state; true when
// the dialog posted it. Unset, the lists say the dialog is not available yet.
using TSetAppRecordEditor = std::function<bool(db::DataSet &ADataSet)>;
void SetAppSettingsRecordEditors(TSetAppRecordEditor ASkola, TSetAppRecordEditor ATechnolog);
// The kind editor of the qualification list (set likewise).
void SetAppSettingsQualificationEditor(TSetAppRecordEditor AEditor);
