#pragma once
// The main window: the MDI frame of the program. Its menus and toolbar reach
// every screen through one action dispatcher; it owns the busy lock that
// disables the whole user interface during long work, the status bar with
// its six panels, the progress display every long operation reports to,
// the command-line arguments, and the one-second timer whose first tick
// logs the user in and whose later ticks show how many users are
// connected.

#include "core/UMAppOpeners.h"
#include "core/UMDataModuleIntf.h"
#include "core/UMImages.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSvgRenderer;
class QToolBar;
struct TWebUpdateClientContext;

// A message performed on an MDI child (BroadcastMessageToMDI): a child
// that handles it reads the numbers and may set Result.
class TMWindowMessageEvent : public QEvent
{
public:
    TMWindowMessageEvent(quint32 AMsg, qint64 AWParam, qint64 ALParam);
    static QEvent::Type EventType();

    quint32 Msg;
    qint64 WParam;
    qint64 LParam;
    qint64 Result = 0;
};

class TMainForm : public QMainWindow, public TMDBProgressSink
{
    Q_OBJECT
public:
    // When an action may run (besides never while busy).
    enum TMActionRule { arConnected, arNotConnected, arAlways };
    // The status-bar panels by index.
    enum TMSBPanel {
        SBPanelHint = 0,
        SBPanelMainInfo = 1,
        SBPanelProgress = 2,
        SBPanelDBVersion = 3,
        SBPanelInternet = 4,
        SBPanelConnectedUserCount = 5
    };
    // Images of the status bar (indexes of the program's picture list,
    // UMImages.h).
    enum TMSBImage {
        imgDBNotActive = ::imgDBNotActive,
        imgUserLoggedIn = ::imgUserLoggedIn,
        imgInternet = ::imgInternet,
        imgLoggingIn = ::imgLoggingIn,
        imgConnectedUsers = ::imgConnectedUsers,
        imgNationalBody = ::imgNationalBody
    };
    // Addresses the menu opens (settings).
    struct TMSettings
    {
        QString ProjectWWW;   // the product's web page
        QString SupportMail;  // the maker's support address
        QString ANBServer;    // the national body's database server
        QString UpdateHost;   // host of the update feed
    };

    // AArgs: the command-line arguments without the program. An argument
    // password_fd=<n> names a pipe inherited from the launcher, from which
    // the login password is read once here.
    explicit TMainForm(const QStringList &AArgs, QWidget *AParent = nullptr);
    ~TMainForm() override;

    // The data module; nullptr until it exists.
    void SetDataModule(IMMainDataModule *ADataModule) { FDataModule = ADataModule; }
    IMMainDataModule *DataModule() const { return FDataModule; }
    TMAppOpeners &Openers() { return FOpeners; }
    void SetOpeners(const TMAppOpeners &AOpeners) { FOpeners = AOpeners; }
    void SetSettings(const TMSettings &ASettings) { FSettings = ASettings; }
    // The password for the first login (also read from password_fd).
    void SetLauncherPassword(const QString &APassword) { FLauncherPassword = APassword; }

    // Called once by the start-up after the data modules exist: hides the
    // mail action without a mail program, binds the status bar and starts
    // the timer.
    void InitForm();

    // Busy lock: while it is held every action and every MDI child is
    // disabled. Calls nest.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FUpdateLockCount > 0; }

    // The progress sink (ShowProgress comes from TMDBProgressSink); the
    // main window cannot be cancelled.
    bool IsAborted() override { return false; }

    // Status bar: panel 1 without image; any panel with an image (-1 none).
    void SetSBText(const QString &AText);
    void SetSBText(int APanel, const QString &AText, int AImageIndex);
    void SetSBImageIndex(int APanel, int AImageIndex);
    QString SBText(int APanel) const;
    int SBImageIndex(int APanel) const;
    QProgressBar *ProgressBar() const { return FProgressBar; }
    bool IsProgressPanelVisible() const;

    // Shows who is logged in (or that the database is not active) in panel 1.
    void RefreshForm();
    // True when no MDI child is open, or after the user agreed and every
    // child closed within 3 seconds.
    bool QueryCloseAll();
    // Asks every MDI child to close and waits up to ASeconds for them.
    bool CloseAllChildren(int ASeconds);
    // Performs the message on every MDI child in order.
    void BroadcastMessageToMDI(quint32 AMsg, qint64 AWParam, qint64 ALParam);
    void BroadcastMessageToMDI(TMWindowMessageEvent &AMessage);

    // The value of the first argument name=value whose name is AName
    // (any case); empty when there is none.
    QString CmdParamValue(const QString &AName) const;
    // Whether an argument is AName as a whole (any case).
    bool CmdParamExists(const QString &AName) const;
    const QStringList &CmdParams() const { return FCMDParams; }

    // A message box with a Help button that opens iHelpContext; answers the
    // button pressed (MEMsgResult).
    int HelpMessageBox(const QString &szText, const QString &szCaption, int iHelpContext, int uType);

    // The folder of the program's pictures (with a trailing separator).
    QString ImagePath() const;
    QString HelpFile() const { return FHelpFile; }
    bool HasBackgroundImage() const { return FBackgroundImage != nullptr; }

    // Starts the web updater: silently and without waiting, or forced and
    // waited for. Answers its exit code, or 0.
    int RunWebUpdateClient(bool AForceCheck);
    // Called once the window is shown: the silent update check runs from a
    // zero-time timer on the first turn of the event loop instead of holding
    // up the start before the window can be painted.
    void StartSilentUpdateCheck();
    // Starts the updater with the context RunWebUpdateClient built; by
    // default ::RunWebUpdateClient from beside this program. Tests and
    // measurements put a stand-in here that never starts the real updater.
    std::function<int(bool, const TWebUpdateClientContext &)> WebUpdateStarter;

    QMdiArea *MDIArea() const { return FMDIArea; }
    QAction *Action(const QString &AName) const { return FActions.value(AName); }
    QList<QAction *> Actions() const { return FActionList; }
    TMActionRule ActionRule(const QAction *AAction) const;
    // The top-level menu of that caption.
    QMenu *Menu(const QString &ACaption) const;
    // Sets every action's enabled state from the busy lock and the
    // connection (and the two menu groups with them).
    void UpdateActions();
    // Runs an action through the dispatcher, as its menu item does.
    void ExecuteAction(QAction *AAction);

    // The one-second timer's work.
    void Timer1Timer();
    bool TimerActive() const { return FTimer1.isActive(); }
    void ConnectedUsersPanelDblClick(int APanel);

    // The error handling of the window: every error of an action or of the
    // timer ends here (by default the box of ShowExceptionBox; a silent
    // abort is not shown).
    void HandleException(const std::exception &AError);
    std::function<void(const std::exception &)> OnException;

    // Reads the password line the launcher wrote into the pipe AFd (waiting
    // a few seconds at most) and closes it; only a pipe or socket is read.
    static QString ReadPasswordFromPipe(int AFd);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    bool event(QEvent *AEvent) override;
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool CanAbort() override { return false; }

private:
    struct TMActionDef;
    class TMStatusPanel;
    class TMInternetPanel;

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QMenu *AddMenu(const QString &ACaption, QList<QAction *> &AGroup);
    void AddActions(QMenu *AMenu, const QStringList &ANames);
    void FillWindowList();
    void SetIsUpdateLocked(bool AValue);
    bool IsConnected();
    void ActionList1Execute(QAction *AAction);
    void LoadBackgroundImage();
    void RestorePlacement();
    void SavePlacement();
    void ShowText(const QString &AText, int AFlags);
    QList<QMdiSubWindow *> OpenChildren() const;

    // Fields of the window.
    std::unique_ptr<QSvgRenderer> FBackgroundImage;
    QStringList FCMDParams;
    bool FFirstTimer = true;
    int FUpdateLockCount = 0;
    bool FDestroying = false;

    IMMainDataModule *FDataModule = nullptr;
    TMAppOpeners FOpeners;
    TMSettings FSettings;
    QString FLauncherPassword;
    QString FHelpFile;

    QMdiArea *FMDIArea = nullptr;
    QToolBar *FToolBar = nullptr;
    QHash<QString, QAction *> FActions;
    QList<QAction *> FActionList;
    QHash<const QAction *, TMActionRule> FRules;
    QHash<QString, std::function<void()>> FHandlers;
    QHash<QString, QMenu *> FMenus;
    QList<QAction *> FdxbgmnuNotIsBusy;
    QList<QAction *> FdxbgmnuDBConnected;
    QMenu *FWindowMenu = nullptr;

    QList<TMStatusPanel *> FTextPanels; // by panel index; nullptr for 2 and 4
    QWidget *FProgressPanel = nullptr;
    QProgressBar *FProgressBar = nullptr;
    TMInternetPanel *FInternetPanel = nullptr;

    QTimer FTimer1;
};

// The program's main window: the one created last and not yet destroyed;
// nullptr when there is none (the data forms reach the busy lock, the MDI
// area, the status bar and the progress display through it).
TMainForm *MainForm();

// The program's handling of an error that must not leave an event handler:
// the main window's (shown and logged) when there is one, otherwise the
// error box; a silent abort shows nothing.
void HandleApplicationException(const std::exception &AError);
