// The main window: busy lock, enabling of the actions, progress display,
// first login, command line, dispatcher and closing of MDI children.
#include "core/UMain.h"
#include "core/base/UMDBVersionUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/db/FbError.h"
#include "tests/core/CoreTestApp.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryFile>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// An MDI child that may refuse to close and records the messages it gets.
class TChildForm : public QWidget
{
public:
    // The log is borrowed, not owned, and may be null; a child without one records nothing. AName
    // is also the window title, which the window list test reads back from the menu.
    explicit TChildForm(QList<QString> *ALog = nullptr, const QString &AName = QString())
        : FLog(ALog), FName(AName)
    {
        setWindowTitle(AName);
    }
    bool RefuseClose = false;

protected:
    // A refused close returns before the log is touched, so the log holds accepted closes only, in
    // the order in which they happened.
    void closeEvent(QCloseEvent *AEvent) override
    {
        if (RefuseClose) {
            AEvent->ignore();
            return;
        }
        if (FLog)
            FLog->append(QStringLiteral("close ") + FName);
        AEvent->accept();
    }
    // The type test must come before the static_cast, because the cast itself checks nothing.
    // Everything else has to go on to QWidget::event, which is also what calls closeEvent; without
    // that call the child could neither refuse nor log a close.
    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() == TMWindowMessageEvent::EventType()) {
            auto *message = static_cast<TMWindowMessageEvent *>(AEvent);
            // Each arg() fills the lowest marker still left, so name, number and both parameters
            // appear in that order, for example "A 1125 7 -1".
            if (FLog)
                FLog->append(QStringLiteral("%1 %2 %3 %4").arg(FName).arg(message->Msg).arg(message->WParam).arg(message->LParam));
            return true;
        }
        return QWidget::event(AEvent);
    }

private:
    // Belongs to the test, which has to keep the list alive as long as the child can still receive
    // events.
    QList<QString> *FLog;
    QString FName;
};

// GoogleTest builds a new fixture for each test, so logins, questions and errors start empty. The
// user's settings hive is not part of the fixture: a placement saved by one form is found by the
// next one, even in another test.
class MainFormTest : public ::testing::Test
{
protected:
    // A QWidget needs an existing application object, so this must run before any form is made. It
    // is called before every test, hence repeated calls have to be harmless.
    void SetUp() override { EnsureWidgetApp(); }

    // The returned form keeps pointers to FDM and to this fixture. Tests hold it in a local
    // variable, so it is gone before the members it refers to.
    std::unique_ptr<TMainForm> MakeForm(const QStringList &AArgs = {})
    {
        auto form = std::make_unique<TMainForm>(AArgs);
        form->SetDataModule(&FDM);
        form->OnException = [this](const std::exception &AError) {
            // The program's own Exception carries its text as a QString and is taken unchanged;
            // other standard exceptions offer only the 8-bit text of what(), which is converted
            // from the local encoding.
            const auto *own = dynamic_cast<const Exception *>(&AError);
            Errors.append(own ? own->Message() : QString::fromLocal8Bit(AError.what()));
        };
        // The data module arrives after construction, so the enabling is worked out again here. A
        // test that wants a connected form sets FDM.Connected before MakeForm, or calls
        // UpdateActions itself afterwards.
        form->UpdateActions();
        return form;
    }

    // The MDI area wraps the child in a sub-window, which becomes its parent and owner. With
    // WA_DeleteOnClose an accepted close deletes both, so the returned pointer may be used only
    // while the child stays open.
    TChildForm *AddChild(TMainForm &AForm, const QString &AName, QList<QString> *ALog = nullptr)
    {
        auto *child = new TChildForm(ALog, AName);
        QMdiSubWindow *sub = AForm.MDIArea()->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return child;
    }

    TFakeDataModule FDM;
    // Takes the place of the user at message boxes: a test sets Answer before the action and reads
    // the boxes in Asked afterwards, in the order they came up.
    TRecordingQuestions FQuestions;
    QStringList Errors;
};

// The actions that do not need a connection.
const QStringList AlwaysActions = {
    "ActionTPG927",          "ActionEditPresetMetody",   "ActionEditPresetZaklmat", "ActionEditPresetPridMat",
    "ActionEditPresetOchrPlyn", "ActionPrintShieldGasList", "ActionPrintTestList",  "ActionWebUpdateApp",
    "ActionTestANBConnection", "ActionSetApp",           "ActionNetworkTest",       "ActionDBConnect",
    "ActionValidateDB",      "ActionShutdownDB",         "ActionRebuildDB",         "ActionHelp",
    "ActionAbout",           "ActionViewProjectWWW",     "ActionEMailToAutor"};
// The reverse rule: enabled only while there is no connection.
const QStringList NotConnectedActions = {"ActionRestoreDB"};
// Together with the two lists above this must name every action of the form exactly once. A new
// action has to be entered in one of them, according to its rule, or EveryActionHasItsEnablingRule
// fails.
const QStringList ConnectedActions = {
    "ActionPeriody", "ActionDelnici", "ActionZakladni", "ActionEN287", "ActionEN1418", "ActionEN17660",
    "ActionEN13133", "ActionEN13067", "ActionTNZCD", "ActionTNZMHD", "ActionOtherKvalification", "ActionWPS",
    "ActionBPS", "ActionFindWelder", "ActionInsertWelder", "ActionEditWelder", "ActionDeleteWelder",
    "ActionWeldersList", "ActionTests", "ActionReexamDates705", "ActionReexamDatesEN", "ActionReexamDatesTNZ",
    "ActionPresetZakladni", "ActionPresetDelnici", "ActionPrintBaseMatList", "ActionPrintFillerMatList",
    "ActionPrintMethodList", "ActionPodniky", "ActionPSC", "ActionStat", "ActionStatExams", "ActionGetIDsFromANB",
    "ActionDownloadWeldersFromANB", "ActionUserSecurity", "ActionDBDisconnect", "ActionBackupDB",
    "ActionBackupAndEMailDB", "ActionShowConnectedUsers", "ActionExecXMLDBScript", "ActionEventLog", "ActionSQL"};
// Menus are looked up by their Czech caption, so a changed caption must be changed here too. These
// follow the busy lock alone, while ConnectedMenus also need a connection.
const QStringList NotBusyMenus = {"Okno", "Nástroje", "Nápověda"};
const QStringList ConnectedMenus = {"Pracovní záznamy", "Přezkoušení", "Předvolby", "Tisk",
                                    "Adresář",          "Statistika",  "Online"};

} // namespace

TEST_F(MainFormTest, EveryActionHasItsEnablingRule)
{
    auto form = MakeForm();
    QStringList all = AlwaysActions + NotConnectedActions + ConnectedActions;
    // Striking each action off the combined list finds three mistakes: an unlisted action and a
    // second action of the same name both fail in removeOne, and a listed name without an action
    // is left over for the check after the loop.
    for (QAction *action : form->Actions())
        EXPECT_TRUE(all.removeOne(action->objectName())) << qPrintable(action->objectName());
    EXPECT_TRUE(all.isEmpty()) << qPrintable(all.join(QLatin1Char(' ')));

    // Changing the fake's Connected flag tells the form nothing, so UpdateActions is called in
    // each round. Going from false to true on one form also shows that the states are really
    // switched, not just set at the start.
    for (bool connected : {false, true}) {
        FDM.Connected = connected;
        form->UpdateActions();
        for (const QString &name : AlwaysActions)
            EXPECT_TRUE(form->Action(name)->isEnabled()) << qPrintable(name) << connected;
        for (const QString &name : NotConnectedActions)
            EXPECT_EQ(form->Action(name)->isEnabled(), !connected) << qPrintable(name);
        for (const QString &name : ConnectedActions)
            EXPECT_EQ(form->Action(name)->isEnabled(), connected) << qPrintable(name);
        for (const QString &menu : NotBusyMenus)
            EXPECT_TRUE(form->Menu(menu)->menuAction()->isEnabled()) << qPrintable(menu);
        for (const QString &menu : ConnectedMenus)
            EXPECT_EQ(form->Menu(menu)->menuAction()->isEnabled(), connected) << qPrintable(menu);
    }
}

TEST_F(MainFormTest, BusyLockNestsAndRestores)
{
    FDM.Connected = true;
    auto form = MakeForm();
    TChildForm *child = AddChild(*form, QStringLiteral("A"));
    // The lock is checked on the sub-window around the child, which addSubWindow made its parent.
    QWidget *sub = child->parentWidget();

    // Two calls bring the nesting to 2, so the first EndUpdate below leaves it at 1 and everything
    // must stay disabled.
    form->BeginUpdate();
    form->BeginUpdate();
    EXPECT_TRUE(form->IsUpdateLocked());
    for (QAction *action : form->Actions())
        EXPECT_FALSE(action->isEnabled()) << qPrintable(action->objectName());
    for (const QString &menu : NotBusyMenus + ConnectedMenus)
        EXPECT_FALSE(form->Menu(menu)->menuAction()->isEnabled()) << qPrintable(menu);
    EXPECT_FALSE(sub->isEnabled());

    form->EndUpdate();
    EXPECT_TRUE(form->IsUpdateLocked()) << "only the last EndUpdate unlocks";
    EXPECT_FALSE(sub->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("ActionHelp"))->isEnabled());

    form->EndUpdate();
    EXPECT_FALSE(form->IsUpdateLocked());
    EXPECT_TRUE(sub->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ActionPeriody"))->isEnabled());

    // An extra EndUpdate keeps the counter at 0: one BeginUpdate locks again.
    form->EndUpdate();
    EXPECT_FALSE(form->IsUpdateLocked());
    form->BeginUpdate();
    EXPECT_TRUE(form->IsUpdateLocked());
    form->EndUpdate();
    EXPECT_FALSE(form->IsUpdateLocked());

    // After a lock with the database gone, the database menus stay off.
    form->BeginUpdate();
    // The connection goes away while the lock is held. EndUpdate therefore has to work out the
    // states from the present connection; putting back those from before BeginUpdate would enable
    // the database menus again.
    FDM.Connected = false;
    form->EndUpdate();
    for (const QString &menu : NotBusyMenus)
        EXPECT_TRUE(form->Menu(menu)->menuAction()->isEnabled()) << qPrintable(menu);
    for (const QString &menu : ConnectedMenus)
        EXPECT_FALSE(form->Menu(menu)->menuAction()->isEnabled()) << qPrintable(menu);
}

TEST_F(MainFormTest, ShowProgressKinds)
{
    auto form = MakeForm();
    QProgressBar *bar = form->ProgressBar();
    EXPECT_FALSE(form->IsProgressPanelVisible()) << "the progress panel starts hidden";

    // The type of the second argument depends on the kind: a bool switches the panel on or off
    // here, while pkProgress takes a number for the bar.
    EXPECT_TRUE(form->ShowProgress(pkShowProgressBar, true, QString()));
    EXPECT_TRUE(form->IsProgressPanelVisible());

    // -1: a running bar without position; 0: an empty bar.
    EXPECT_TRUE(form->ShowProgress(pkProgress, -1, QStringLiteral("Záloha")));
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Záloha"));
    // A maximum of 0 is how a Qt progress bar is put into its busy state. The next call with a
    // real position must set the maximum back to 100, or the bar would go on running without
    // showing a value.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_TRUE(form->ShowProgress(pkProgress, 0, QStringLiteral("Start")));
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(form->ShowProgress(pkProgress, 42, QStringLiteral("Průběh")));
    EXPECT_EQ(bar->value(), 42);
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Průběh"));

    // This kind does both jobs at once, and it leaves the bar at 70 for the checks that follow.
    EXPECT_TRUE(form->ShowProgress(pkMsgProgress, 70, QStringLiteral("Obojí")));
    EXPECT_EQ(bar->value(), 70);
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Obojí"));

    // Kinds that only show their text.
    for (TMDBProgressKind kind : {pkMsg, pkError, pkDone, pkPrepareDestSQL, pkSetCanAbort}) {
        // Each text differs by the number of its kind, so a text left from the round before cannot
        // pass. The position 0 is handed over on purpose: if one of these kinds used it, the bar
        // would drop from 70 to 0.
        const QString text = QStringLiteral("Zpráva %1").arg(int(kind));
        EXPECT_TRUE(form->ShowProgress(kind, 0, text));
        EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), text);
        EXPECT_EQ(bar->value(), 70) << int(kind);
    }

    // The main window cannot be cancelled.
    EXPECT_FALSE(form->ShowProgress(pkGetCanAbort, 0, QString()));
    EXPECT_FALSE(form->IsAborted());

    EXPECT_TRUE(form->ShowProgress(pkShowProgressBar, false, QString()));
    EXPECT_FALSE(form->IsProgressPanelVisible());
}

TEST_F(MainFormTest, FirstTickLogsInUnlessConnectIsExactlyFalse)
{
    struct TCase
    {
        QStringList Args;
        bool LogsIn;
    };
    // The name is compared without regard to case but the value exactly: "CONNECT=false"
    // suppresses the login, "connect=FALSE" does not. An empty value, a bare "connect" and no
    // argument at all differ from "false" too, so they log in.
    const TCase cases[] = {
        {{QStringLiteral("connect=false")}, false},
        {{QStringLiteral("CONNECT=false"), QStringLiteral("user_name=ADAM")}, false},
        {{QStringLiteral("connect=FALSE"), QStringLiteral("user_name=ADAM")}, true},
        {{QStringLiteral("connect=true"), QStringLiteral("user_name=ADAM")}, true},
        {{QStringLiteral("connect=")}, true},
        {{QStringLiteral("connect")}, true},
        {{}, true},
    };
    for (const TCase &c : cases) {
        // All rows share one fake data module, so its login record and connection are reset before
        // the next form is made.
        FDM.Logins.clear();
        FDM.Connected = false;
        auto form = MakeForm(c.Args);
        form->Timer1Timer();
        // No row calls show(); the first tick itself has to bring up the window, whether or not it
        // logs in.
        EXPECT_TRUE(form->isVisible());
        // An ASSERT, because Logins[0] is read just below and must exist.
        ASSERT_EQ(FDM.Logins.size(), c.LogsIn ? 1 : 0) << qPrintable(c.Args.join(QLatin1Char(' ')));
        if (c.LogsIn) {
            // For rows without user_name both sides are empty, so the login must then not make up
            // a name.
            EXPECT_EQ(FDM.Logins[0].UserName, form->CmdParamValue(QStringLiteral("user_name")));
        }
        // Later ticks never log in again.
        form->Timer1Timer();
        EXPECT_EQ(FDM.Logins.size(), c.LogsIn ? 1 : 0);
    }
}

TEST_F(MainFormTest, LaterTicksShowTheConnectedUsers)
{
    auto form = MakeForm({QStringLiteral("connect=false")});
    // Uses up the first tick, which alone may log in; with "connect=false" it leaves Logins empty,
    // and the ticks after it only refresh the panel.
    form->Timer1Timer();
    FDM.Connected = true;
    FDM.UserCount = 3;
    form->Timer1Timer();
    EXPECT_EQ(form->SBText(TMainForm::SBPanelConnectedUserCount), QStringLiteral("3"));
    EXPECT_EQ(form->SBImageIndex(TMainForm::SBPanelConnectedUserCount), TMainForm::imgConnectedUsers);
    FDM.Connected = false;
    form->Timer1Timer();
    // Without a connection the text is emptied and the picture removed, -1 meaning no picture; a
    // count of 3 left standing would look like a live value.
    EXPECT_EQ(form->SBText(TMainForm::SBPanelConnectedUserCount), QString());
    EXPECT_EQ(form->SBImageIndex(TMainForm::SBPanelConnectedUserCount), -1);

    // A double-click on the panel logs in while not connected.
    form->ConnectedUsersPanelDblClick(TMainForm::SBPanelDBVersion);
    // A double-click on another panel must do nothing, even though there is no connection.
    EXPECT_TRUE(FDM.Logins.isEmpty());
    form->ConnectedUsersPanelDblClick(TMainForm::SBPanelConnectedUserCount);
    EXPECT_EQ(FDM.Logins.size(), 1);
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Přihlášen uživatel \"Jana Nováková\""));
    EXPECT_EQ(form->SBImageIndex(TMainForm::SBPanelMainInfo), TMainForm::imgUserLoggedIn);
    form->ExecuteAction(form->Action(QStringLiteral("ActionDBDisconnect")));
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
    EXPECT_EQ(form->SBImageIndex(TMainForm::SBPanelMainInfo), TMainForm::imgDBNotActive);
}

TEST_F(MainFormTest, CommandLineParameters)
{
    auto form = MakeForm({QStringLiteral("connect=true"), QStringLiteral("lc_ctype=WIN1250"),
                          QStringLiteral("User_Name=Novák"), QStringLiteral("user_name=druhý"),
                          QStringLiteral("DesignReports"), QStringLiteral("prazdny="), QStringLiteral("=bezjmena")});
    EXPECT_EQ(form->CmdParamValue(QStringLiteral("USER_NAME")), QStringLiteral("Novák")) << "the first one counts";
    EXPECT_EQ(form->CmdParamValue(QStringLiteral("connect")), QStringLiteral("true"));
    // An empty value, an unknown name and an empty name all give an empty string, so a caller
    // cannot tell them apart by the value. The last case also shows that "=bezjmena" is not found
    // under the empty name.
    EXPECT_EQ(form->CmdParamValue(QStringLiteral("prazdny")), QString());
    EXPECT_EQ(form->CmdParamValue(QStringLiteral("neni")), QString());
    EXPECT_EQ(form->CmdParamValue(QString()), QString());
    EXPECT_TRUE(form->CmdParamExists(QStringLiteral("designreports")));
    // The whole argument has to match; a beginning such as "DesignReport" is not enough.
    EXPECT_FALSE(form->CmdParamExists(QStringLiteral("DesignReport")));
    // A name=value argument is not a bare flag.
    EXPECT_FALSE(form->CmdParamExists(QStringLiteral("connect")));
    // Here the argument is compared as a whole and without regard to case, so "CONNECT=TRUE" finds
    // "connect=true" although "connect" alone does not.
    EXPECT_TRUE(form->CmdParamExists(QStringLiteral("CONNECT=TRUE")));
}

TEST_F(MainFormTest, PasswordComesThroughTheLaunchersPipeOnce)
{
    int fds[2];
    // The command line carries only the number of the read end; the password itself travels
    // through the pipe. The few bytes fit into the pipe's buffer, so writing before anyone reads
    // does not block.
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray secret = "tajné heslo\n";
    // The length is counted in bytes, and in UTF-8 "é" takes two. Reading must therefore decode
    // the text as well as drop the line feed.
    ASSERT_EQ(::write(fds[1], secret.constData(), size_t(secret.size())), ssize_t(secret.size()));
    ::close(fds[1]);

    auto form = MakeForm({QStringLiteral("user_name=ADAM"), QStringLiteral("password_fd=%1").arg(fds[0])});
    // fcntl returns -1 for a descriptor that is no longer open. The check stands before the first
    // tick, so the password must already have been read while the form was being made.
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1) << "the pipe is closed after reading";
    form->Timer1Timer();
    ASSERT_EQ(FDM.Logins.size(), 1);
    EXPECT_EQ(FDM.Logins[0].UserName, QStringLiteral("ADAM"));
    EXPECT_EQ(FDM.Logins[0].Password, QStringLiteral("tajné heslo"));

    // The next login asks again.
    form->ExecuteAction(form->Action(QStringLiteral("ActionDBConnect")));
    ASSERT_EQ(FDM.Logins.size(), 2);
    EXPECT_TRUE(FDM.Logins[1].Password.isEmpty());
}

TEST_F(MainFormTest, OnlyAPipeIsReadForThePassword)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("heslo");
    // Without the flush the bytes could still sit in QFile's buffer, and the descriptor would see
    // an empty file.
    file.flush();
    // The duplicate shares its position with the file, which stands at the end after writing. It
    // is set back to 0 so that a reader which accepted ordinary files would get "heslo" and fail
    // the test, not an empty result that passes by chance.
    const int fd = ::dup(file.handle());
    ::lseek(fd, 0, SEEK_SET);
    EXPECT_EQ(TMainForm::ReadPasswordFromPipe(fd), QString());
    EXPECT_EQ(TMainForm::ReadPasswordFromPipe(STDIN_FILENO), QString());
    EXPECT_EQ(TMainForm::ReadPasswordFromPipe(-1), QString());
}

TEST_F(MainFormTest, DispatcherCallsTheOpenersWithTheirArguments)
{
    FDM.Connected = true;
    auto form = MakeForm();
    QStringList calls;
    // A reference into the form: the functions assigned below are the ones the dispatcher calls.
    // One opener can serve several actions, which then differ only by argument, as ActionWPS
    // passes 0 and ActionBPS 1.
    TMAppOpeners &o = form->Openers();
    o.ShowZkouskyTNZ = [&](int ACode) { calls << QStringLiteral("TNZ %1").arg(ACode); };
    o.ShowWPS = [&](int AKind) { calls << QStringLiteral("WPS %1").arg(AKind); };
    o.EditPresetZakladni = [&](int AKind) {
        calls << QStringLiteral("Preset %1").arg(AKind);
        return true;
    };
    o.ShowZkouskyEN13133 = [&] { calls << QStringLiteral("EN13133"); };
    o.PreviewReport = [&](const QString &AName) { calls << AName; };
    o.ShowNetworkTest = [&](const QString &AServer, bool AAuto) {
        // The bool is written as 1 or 0. ActionTestANBConnection passes the server from the
        // settings and true, giving "Net anb.example 1"; ActionNetworkTest passes an empty server
        // and false, giving "Net  0" with two blanks.
        calls << QStringLiteral("Net %1 %2").arg(AServer).arg(AAuto);
    };
    TMainForm::TMSettings settings;
    settings.ANBServer = QStringLiteral("anb.example");
    form->SetSettings(settings);

    for (const char *name : {"ActionTNZCD", "ActionTNZMHD", "ActionWPS", "ActionBPS", "ActionPresetZakladni",
                             "ActionPresetDelnici", "ActionEN13133", "ActionPrintMethodList",
                             "ActionPrintTestList", "ActionTestANBConnection", "ActionNetworkTest"})
        form->ExecuteAction(form->Action(QString::fromLatin1(name)));
    // Eleven actions give eleven entries in the same order, so a missing, doubled or swapped call
    // shows up here.
    EXPECT_EQ(calls, (QStringList{"TNZ 50715", "TNZ 50716", "WPS 0", "WPS 1", "Preset 0", "Preset 1", "EN13133",
                                  "EV$SEZNAM_METOD_SVAROVANI", "EV$TESTOVACI_LIST", "Net anb.example 1",
                                  "Net  0"}));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainFormTest, AScreenNotBuiltYetIsReportedAndTheLockReleased)
{
    FDM.Connected = true;
    auto form = MakeForm();
    // No opener has been assigned for this action. The dispatcher has to notice that and report
    // the notice through OnException.
    form->ExecuteAction(form->Action(QStringLiteral("ActionPeriody")));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("Tato část programu zatím není k dispozici."));

    // The lock must be looked at from inside the opener; once ExecuteAction has returned it is
    // released again, so a check there could not tell whether it was ever held.
    bool lockedInside = false;
    form->Openers().BackupDB = [&](bool) {
        lockedInside = form->IsUpdateLocked();
        // The exception leaves the opener while the lock is held. ExecuteAction must still release
        // it and pass the error on to OnException, otherwise the whole window would stay disabled.
        throw Exception(QStringLiteral("Záloha selhala"));
    };
    form->ExecuteAction(form->Action(QStringLiteral("ActionBackupDB")));
    EXPECT_TRUE(lockedInside);
    EXPECT_FALSE(form->IsUpdateLocked());
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_EQ(Errors[1], QStringLiteral("Záloha selhala"));
    EXPECT_TRUE(form->Action(QStringLiteral("ActionBackupDB"))->isEnabled());

    // A silent abort is not shown.
    form->Openers().ShowPSC = [] { Abort(); };
    form->ExecuteAction(form->Action(QStringLiteral("ActionPSC")));
    // Still the two errors from before: Abort() also leaves the opener by an exception, but
    // OnException must not be called for it.
    EXPECT_EQ(Errors.size(), 2);
}

TEST_F(MainFormTest, RestoreReconnectsAfterTheLock)
{
    auto form = MakeForm();
    form->Openers().RestoreDB = [&] { EXPECT_TRUE(form->IsUpdateLocked()); };
    form->ExecuteAction(form->Action(QStringLiteral("ActionRestoreDB")));
    EXPECT_FALSE(form->IsUpdateLocked());
    // No timer tick has run here, so this one login comes from the restore action itself.
    EXPECT_EQ(FDM.Logins.size(), 1);
}

TEST_F(MainFormTest, UpdateOfWelderIDsClosesTheChildrenFirst)
{
    FDM.Connected = true;
    auto form = MakeForm();
    int runs = 0;
    // Two results come back: the number of updated welders as the return value and the number not
    // found through the reference. They appear as 3 and 1 in the closing message.
    form->Openers().UpdateAllWelderIDsOnline = [&](int &ANotFound) {
        ++runs;
        ANotFound = 1;
        return 3;
    };
    AddChild(*form, QStringLiteral("A"));
    FQuestions.Answer = MEMsgResult::idNo;
    form->ExecuteAction(form->Action(QStringLiteral("ActionGetIDsFromANB")));
    EXPECT_EQ(runs, 0) << "No to closing the windows stops the action";
    ASSERT_EQ(FQuestions.Asked.size(), 1);
    EXPECT_EQ(FQuestions.Asked[0].Text, QStringLiteral("Je nutno zavřít všechny formuláře, chcete pokračovat?"));

    FQuestions.Answer = MEMsgResult::idYes;
    form->ExecuteAction(form->Action(QStringLiteral("ActionGetIDsFromANB")));
    EXPECT_EQ(runs, 1);
    // One question from the refused attempt, then the question about closing and the final message
    // of the second one: 1 + 2 = 3, which puts the result at index 2.
    ASSERT_EQ(FQuestions.Asked.size(), 3);
    EXPECT_EQ(FQuestions.Asked[2].Text, QStringLiteral("Bylo aktualizováno 3 svářečů, 1 nebylo nalezeno v ANB"));
    EXPECT_TRUE(form->MDIArea()->subWindowList().isEmpty());
    EXPECT_FALSE(form->IsUpdateLocked());
}

TEST_F(MainFormTest, ClosingChildrenFromTheLastAndWaitingForRefusers)
{
    auto form = MakeForm();
    EXPECT_TRUE(form->QueryCloseAll()) << "nothing to ask without children";
    EXPECT_TRUE(FQuestions.Asked.isEmpty());

    QList<QString> log;
    AddChild(*form, QStringLiteral("A"), &log);
    AddChild(*form, QStringLiteral("B"), &log);
    EXPECT_TRUE(form->CloseAllChildren(3));
    // A was opened first and closes last. The argument of CloseAllChildren is the longest wait in
    // seconds; it matters only when a child refuses.
    EXPECT_EQ(log, (QList<QString>{"close B", "close A"}));

    TChildForm *stubborn = AddChild(*form, QStringLiteral("C"));
    stubborn->RefuseClose = true;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(form->CloseAllChildren(1));
    // The wait of one second must be used in full, as a child might still give in during it. The
    // upper limit of 3000 ms leaves room for a slow machine but still catches a wait that does not
    // end.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 3000);

    FQuestions.Answer = MEMsgResult::idYes;
    EXPECT_FALSE(form->QueryCloseAll()) << "a child that refuses within 3 seconds";
    stubborn->RefuseClose = false;
}

TEST_F(MainFormTest, MessagesReachEveryChildInOrder)
{
    auto form = MakeForm();
    QList<QString> log;
    AddChild(*form, QStringLiteral("A"), &log);
    AddChild(*form, QStringLiteral("B"), &log);
    form->BroadcastMessageToMDI(1125, 7, -1);
    // No events are processed between the call and this check, so the messages must be delivered
    // directly, not queued. They go from first to last, the reverse of closing, and the -1 must
    // arrive with its sign.
    EXPECT_EQ(log, (QList<QString>{"A 1125 7 -1", "B 1125 7 -1"}));
}

TEST_F(MainFormTest, BackgroundPictureAndPlacement)
{
    auto form = MakeForm();
    EXPECT_TRUE(form->HasBackgroundImage());
    // Callers can append a file name directly to the path, which only works with the slash at its
    // end.
    EXPECT_TRUE(form->ImagePath().endsWith(QLatin1Char('/')));

    // The user restores the window down and moves it.
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(40, 50, 700, 500);
    form->show();
    form->close();
    auto again = MakeForm();
    // Closing the first form saved its placement, and the second one picks it up while it is made,
    // without being shown. Only state and size are compared, not the position.
    EXPECT_FALSE(again->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again->size(), QSize(700, 500));
}

TEST_F(MainFormTest, FirstStartOpensMaximisedAndThatIsRemembered)
{
    {
        // Earlier tests may have saved a placement for this user. Both places are cleared, since a
        // leftover could be taken for the user's choice and hide the behaviour of a first start.
        auto hive = MEOpenHive(TMEHive::User);
        hive->remove(QStringLiteral("Software/Vestrin/Wendlor/propstore/TMainForm"));
        hive->remove(QStringLiteral("Software/Vestrin/Wendlor/forms"));
    }
    auto form = MakeForm();
    // The window state is a set of flags, so the one bit is tested and others are ignored.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    form->show();
    form->close();
    auto again = MakeForm();
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, FailedFirstLoginIsShownAndLeavesTheDatabaseInactive)
{
    auto form = MakeForm();
    TMNotConnectedDataModule notConnected;
    form->SetDataModule(&notConnected);
    // The module was changed after MakeForm had set up the form with the fake one, so the form is
    // initialised again before its first tick.
    form->InitForm();
    form->Timer1Timer();
    // The failure must be caught within the tick and reported once; it has the same wording as an
    // action whose opener is not assigned.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("Tato část programu zatím není k dispozici."));
    EXPECT_EQ(form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
    EXPECT_EQ(form->SBImageIndex(TMainForm::SBPanelMainInfo), TMainForm::imgDBNotActive);
    // The timer keeps running after the failure, so the later ticks go on refreshing the user
    // count.
    EXPECT_TRUE(form->TimerActive());
    EXPECT_FALSE(form->Action(QStringLiteral("ActionPeriody"))->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ActionRestoreDB"))->isEnabled());
}

TEST_F(MainFormTest, PasswordLineIsTakenWithoutWaitingForThePipeToClose)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The password ends at the line break: "\r\n" is removed as a whole and "zbytek" behind it is
    // not taken.
    const QByteArray written = "heslo\r\nzbytek";
    ASSERT_EQ(::write(fds[1], written.constData(), size_t(written.size())), ssize_t(written.size()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(TMainForm::ReadPasswordFromPipe(fds[0]), QStringLiteral("heslo"));
    // The write end is still open at this point, so a reader waiting for the end of the data would
    // be held up; the time limit shows that the line break alone is enough.
    EXPECT_LT(timer.elapsed(), 1000);
    ::close(fds[1]);
}

TEST_F(MainFormTest, WindowListShowsEveryChildAndMarksTheActiveOne)
{
    auto form = MakeForm();
    form->show();
    AddChild(*form, QStringLiteral("Adresář firem"));
    AddChild(*form, QStringLiteral("PSČ"));
    QMdiSubWindow *first = form->MDIArea()->subWindowList().at(0);
    // Made active explicitly, so that the check mark is expected on the first entry and not on the
    // child added last.
    form->MDIArea()->setActiveSubWindow(first);

    QMenu *windows = form->Menu(QStringLiteral("Okno"));
    // The list is filled when the menu is about to open. The test never opens it, so it sends the
    // signal by hand.
    emit windows->aboutToShow();
    const QList<QAction *> entries = windows->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Adresář firem"));
    EXPECT_TRUE(entries[0]->isChecked());
    EXPECT_FALSE(entries[1]->isChecked());

    entries[1]->trigger();
    // The entries follow the order of subWindowList, so entry 1 must activate sub-window 1.
    EXPECT_EQ(form->MDIArea()->activeSubWindow(), form->MDIArea()->subWindowList().at(1));
}

TEST_F(MainFormTest, WithoutInstalledHelpTheHelpActionSaysSoCalmly)
{
    auto form = MakeForm();
    // A precondition, not a result: on a machine where the help file exists the test stops here,
    // because the action would then take another path.
    ASSERT_FALSE(QFileInfo::exists(form->HelpFile()));
    form->ExecuteAction(form->Action(QStringLiteral("ActionHelp")));
    EXPECT_TRUE(Errors.isEmpty());
    ASSERT_EQ(FQuestions.Asked.size(), 1);
    EXPECT_EQ(FQuestions.Asked[0].Text, QStringLiteral("Nápověda není nainstalována."));
    EXPECT_EQ(FQuestions.Asked[0].Caption, QStringLiteral("Taru"));
    EXPECT_EQ(FQuestions.Asked[0].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation);
}

// The window's own error box, without a data module's error handling: the
// part not built yet is information, an engine's error gets its Czech
// explanation; both under the program's title.
TEST_F(MainFormTest, TheWindowShowsANoticeAsInformationAndExplainsEngineErrors)
{
    FDM.Connected = true;
    auto form = MakeForm();
    // With no handler set, the form has to fall back on its own message box, which FQuestions
    // records.
    form->OnException = nullptr;
    // The error carries the engine's code beside its text. The Czech explanation is expected for
    // isc_lock_conflict, while the English text is kept as the last line of the box.
    const db::EFbError busy(QStringLiteral("lock conflict on no wait transaction"), {isc_lock_conflict});
    form->Openers().ShowPSC = [&busy] { throw busy; };
    form->ExecuteAction(form->Action(QStringLiteral("ActionPeriody")));
    form->ExecuteAction(form->Action(QStringLiteral("ActionPSC")));
    ASSERT_EQ(FQuestions.Asked.size(), 2);
    EXPECT_EQ(FQuestions.Asked[0].Text, QStringLiteral("Tato část programu zatím není k dispozici."));
    EXPECT_EQ(FQuestions.Asked[0].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation);
    EXPECT_TRUE(FQuestions.Asked[1].Text.startsWith(QStringLiteral("Záznam právě upravuje jiný uživatel")))
        << FQuestions.Asked[1].Text.toStdString();
    EXPECT_TRUE(FQuestions.Asked[1].Text.endsWith(QStringLiteral("\nlock conflict on no wait transaction")));
    EXPECT_EQ(FQuestions.Asked[1].Flags, MEMsgFlags::mbOK | MEMsgFlags::mbIconError);
    for (const TMEQuestion &box : FQuestions.Asked)
        EXPECT_EQ(box.Caption, QStringLiteral("Taru"));
}

TEST_F(MainFormTest, HelpMessageBoxOffersHelpAtItsContext)
{
    auto form = MakeForm();
    FQuestions.Answer = MEMsgResult::idYes;
    EXPECT_EQ(form->HelpMessageBox(QStringLiteral("Záloha je stará"), QStringLiteral("Taru"), 1570,
                                   MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning),
              MEMsgResult::idYes);
    ASSERT_EQ(FQuestions.Asked.size(), 1);
    EXPECT_EQ(FQuestions.Asked[0].HelpContext, 1570);
    // The help button is added to the flags the caller passed, and the answer comes back
    // unchanged.
    EXPECT_EQ(FQuestions.Asked[0].Flags, MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning | MEMsgFlags::mbHelp);
}

// The silent update check waits for the event loop after the window is
// shown, runs once, silently, with this program's built-in version; the
// menu's check is forced.
TEST_F(MainFormTest, SilentUpdateCheckRunsOnTheFirstTurnOfTheEventLoop)
{
    auto form = MakeForm();
    QList<bool> forced;
    QStringList programFiles;
    // Replaces the start of the real update check. The expectations inside run at the moment of
    // the call, which is how the test knows that the window was already visible then.
    form->WebUpdateStarter = [&](bool AForce, const TWebUpdateClientContext &AContext) {
        forced.append(AForce);
        programFiles.append(AContext.ProgramFile);
        EXPECT_TRUE(AContext.DBIsEmbedded);
        EXPECT_TRUE(form->isVisible());
        return 0;
    };
    form->show();
    form->StartSilentUpdateCheck();
    EXPECT_TRUE(forced.isEmpty()) << "not before the event loop";
    // Other events may be waiting first, so several turns are allowed. The limit of five makes a
    // check that never starts fail the test instead of hanging it.
    for (int turn = 0; turn < 5 && forced.isEmpty(); ++turn)
        QCoreApplication::processEvents();
    // One more turn gives a second, unwanted run the chance to show itself before the list is
    // compared.
    QCoreApplication::processEvents();
    ASSERT_EQ(forced, QList<bool>{false});
    // One entry holding an empty name, which is not the same as an empty list: the check ran once
    // and was given no program file.
    EXPECT_EQ(programFiles, QStringList{QString()});

    form->ExecuteAction(form->Action(QStringLiteral("ActionWebUpdateApp")));
    EXPECT_EQ(forced, (QList<bool>{false, true}));
    EXPECT_TRUE(Errors.isEmpty());
}

// A window closed where it was opened leaves the settings file alone (a
// rewrite would drop the comment added here); a moved one is remembered.
TEST_F(MainFormTest, AnUnchangedPlacementIsNotWrittenAgain)
{
    auto form = MakeForm();
    // The first form only puts a known placement into the settings file, so that the next one has
    // something to leave unchanged.
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(30, 40, 640, 480);
    form->show();
    form->close();
    const QString file = MEOpenHive(TMEHive::User)->fileName();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(";kept\n");
    }
    // Opens the file anew at each call, so it sees what is on disk now. A file that cannot be
    // opened counts as not marked.
    const auto marked = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(";kept");
    };
    auto again = MakeForm();
    again->show();
    again->close();
    EXPECT_TRUE(marked());

    auto moved = MakeForm();
    moved->show();
    // Only the size differs from the saved 640 by 480, and that must be enough for the placement
    // to be written.
    moved->resize(600, 400);
    moved->close();
    EXPECT_FALSE(marked());
    EXPECT_EQ(MakeForm()->size(), QSize(600, 400));
}

// Every captioned separator of the menus: a disabled entry in bold, all of
// them with one look.
TEST_F(MainFormTest, CaptionedSeparatorsShareOneLook)
{
    auto form = MakeForm();
    QList<QLabel *> labels;
    for (QAction *top : form->menuBar()->actions())
        for (QAction *entry : top->menu()->actions())
            if (auto *separator = qobject_cast<QWidgetAction *>(entry)) {
                EXPECT_FALSE(separator->isEnabled());
                if (auto *label = qobject_cast<QLabel *>(separator->defaultWidget()))
                    labels.append(label);
            }
    // Also guards labels[0] below, and keeps the test from passing when no captioned separator was
    // found at all.
    ASSERT_GE(labels.size(), 5);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Zkoušky svářečů - kovy"));
    for (QLabel *label : labels) {
        EXPECT_TRUE(label->font().bold()) << qPrintable(label->text());
        // Comparing each label with the first one keeps the test free of fixed fonts and colours,
        // which depend on the desktop.
        EXPECT_EQ(label->font(), labels[0]->font());
        EXPECT_EQ(label->palette(), labels[0]->palette());
        EXPECT_TRUE(label->styleSheet().isEmpty());
    }
}

// The background picture is drawn in the middle of the client area, also
// after the area changed its size.
TEST_F(MainFormTest, BackgroundPictureIsDrawnInTheMiddle)
{
    auto form = MakeForm();
    form->setWindowState(Qt::WindowNoState);
    form->resize(900, 700);
    form->show();
    QCoreApplication::processEvents();
    // A QMdiArea is a scroll area and paints its background on the viewport, so that is the widget
    // to resize and grab.
    QWidget *area = form->MDIArea()->viewport();
    for (const QSize size : {area->size(), QSize(700, 600)}) {
        area->resize(size);
        const QImage image = area->grab().toImage();
        // A pixel near the corner stands for the plain background, so the picture must not reach
        // that far at either size.
        const QColor corner = image.pixelColor(2, 2);
        bool drawn = false;
        // Looks at every fourth pixel of a 200 by 120 field around the centre and stops at the
        // first one that differs. For a 700 by 600 image x runs from 250 to 446 and y from 240 to
        // 356.
        for (int x = image.width() / 2 - 100; x < image.width() / 2 + 100 && !drawn; x += 4)
            for (int y = image.height() / 2 - 60; y < image.height() / 2 + 60 && !drawn; y += 4)
                drawn = image.pixelColor(x, y) != corner;
        EXPECT_TRUE(drawn) << size.width() << "x" << size.height();
    }
}
