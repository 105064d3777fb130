// The three progress windows and the power action after a job. The power
// action never reaches the login manager here: every window and component
// gets a stand-in executor.
#include "core/MReboot.h"
#include "core/UMDBSimpleProgress.h"
#include "core/UMain.h"
#include "core/UProgressView.h"
#include "core/USimpleProgress.h"
#include "tests/core/CoreTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Records the power actions asked for; refuses them when told to.
struct TFakePower
{
    // Holds refused requests as well as granted ones, so a test can tell "asked and refused" from
    // "never asked".
    QList<TRebootOperation> Calls;
    bool Refuse = false;
    QString Reason;

    // The returned function keeps a pointer to this object, so the TFakePower has to outlive every
    // component that holds the function and must not be moved meanwhile. As a fixture member it
    // outlives the windows that test bodies create as locals.
    TMWinReboot::TExecutor Executor()
    {
        return [this](const TMWinReboot &AReboot, QString &AError) {
            Calls.append(AReboot.Operation());
            // The error text is written only on a refusal. On success the caller's string stays as
            // it was passed in.
            if (Refuse)
                AError = Reason;
            return !Refuse;
        };
    }
};

// A line number past the end gives an invalid block, whose text is empty as well. Check LineCount
// first wherever an empty result is expected.
QString LineText(const TMColorLineView &AView, int ALine)
{
    return AView.document()->findBlockByNumber(ALine).text();
}

// The colour the line's text is drawn in; invalid for the view's own.
QColor LineDrawnColor(const TMColorLineView &AView, int ALine)
{
    const QTextBlock block = AView.document()->findBlockByNumber(ALine);
    // Only the first fragment is looked at, so a line with several colours is judged by how it
    // begins.
    const QTextCharFormat format = block.begin().fragment().charFormat();
    // A format without a foreground would still give a default brush, whose colour is black. The
    // property check keeps "no colour set" apart from "drawn in black".
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

class ProgressWindowsTest : public ::testing::Test
{
protected:
    // Qt needs its application object before the first widget is constructed, and nearly every
    // test here starts by making one.
    void SetUp() override { EnsureWidgetApp(); }

    std::unique_ptr<TFormProgressView> MakeView()
    {
        auto view = std::make_unique<TFormProgressView>();
        view->MWinReboot1().Executor = Power.Executor();
        return view;
    }

    // A main window whose errors the test collects.
    std::unique_ptr<TMainForm> MakeMainForm()
    {
        auto form = std::make_unique<TMainForm>(QStringList());
        form->OnException = [this](const std::exception &AError) {
            // The program's own exceptions carry their text as a QString. Other standard
            // exceptions offer only the bytes of what(), which are converted from the local
            // encoding.
            const auto *own = dynamic_cast<const Exception *>(&AError);
            Errors.append(own ? own->Message() : QString::fromLocal8Bit(AError.what()));
        };
        return form;
    }

    // gtest builds a new fixture object for each test, so these three records start empty every
    // time. Tests that loop over cases clear them by hand.
    TFakePower Power;
    TRecordingQuestions Questions;
    QStringList Errors;
};

// ------------------------------------------------------- TFormProgressView

TEST_F(ProgressWindowsTest, CancelStaysDisabledWhileTheJobDoesNotAllowIt)
{
    auto view = MakeView();
    // The return value is the job's signal: true means carry on, false means the user has
    // cancelled. For pkGetCanAbort it is instead the answer to the question asked.
    EXPECT_TRUE(view->ShowProgress(pkMsg, 0, QStringLiteral("Zahajuji zálohování")));
    EXPECT_TRUE(view->isVisible());
    // The position argument carries the flag for this kind of report, not a percentage.
    EXPECT_TRUE(view->ShowProgress(pkSetCanAbort, false, QString()));
    EXPECT_TRUE(view->ShowProgress(pkMsgProgress, 20, QStringLiteral("Zálohuji")));
    EXPECT_EQ(view->btnClose->text(), QStringLiteral("Storno"));
    EXPECT_FALSE(view->btnClose->isEnabled());
    EXPECT_FALSE(view->ShowProgress(pkGetCanAbort, QVariant(), QString()));
    // A disabled button ignores the click, so the abort flag stays false and the next report still
    // answers true.
    QTest::mouseClick(view->btnClose, Qt::LeftButton);
    EXPECT_FALSE(view->IsAborted());
    EXPECT_TRUE(view->ShowProgress(pkProgress, 40, QStringLiteral("Zálohuji")));

    // Once the job allows it, Storno cancels it.
    view->ShowProgress(pkSetCanAbort, true, QString());
    EXPECT_TRUE(view->ShowProgress(pkGetCanAbort, QVariant(), QString()));
    ASSERT_TRUE(view->btnClose->isEnabled());
    QTest::mouseClick(view->btnClose, Qt::LeftButton);
    EXPECT_TRUE(view->IsAborted());
    // The click itself stops nothing. The job learns of the cancellation only from the false
    // returned by its next report.
    EXPECT_FALSE(view->ShowProgress(pkProgress, 60, QStringLiteral("Zálohuji")));
    // The window cannot be closed while the job runs.
    view->reject();
    // QDialog also routes the Escape key through reject(). Even after a cancellation the window
    // stays until the job reports pkDone.
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ProgressWindowsTest, PowerChoiceIsEnabledByItsCheckBox)
{
    auto view = MakeView();
    ASSERT_EQ(view->cxcbPowerOff->count(), 2);
    EXPECT_EQ(view->cxcbPowerOff->itemText(0), QStringLiteral("přepnout do úsporného režimu"));
    EXPECT_EQ(view->cxcbPowerOff->itemText(1), QStringLiteral("přepnout do režimu spánku"));
    EXPECT_EQ(view->cxcbPowerOff->currentIndex(), 0);
    // The first item is preselected while the list is still disabled, so ticking the check box
    // alone already means suspend.
    EXPECT_FALSE(view->cxcbPowerOff->isEnabled());
    // The first report shows the window, so its layout is done before the check box is clicked.
    view->ShowProgress(pkMsg, 0, QString());
    QTest::mouseClick(view->cxcbxPowerOff, Qt::LeftButton);
    EXPECT_TRUE(view->cxcbPowerOff->isEnabled());
    QTest::mouseClick(view->cxcbxPowerOff, Qt::LeftButton);
    EXPECT_FALSE(view->cxcbPowerOff->isEnabled());
}

TEST_F(ProgressWindowsTest, PowerActionAfterTheJobOnlyWhenChosenAndNotCancelled)
{
    // Item is the index in the list, 0 for suspend and 1 for hibernate. Expected is a list so that
    // it fixes the number of requests as well as their kind: a second request would fail the
    // comparison.
    struct TCase
    {
        const char *Name;
        bool Checked;
        int Item;
        bool Cancel;
        QList<TRebootOperation> Expected;
    };
    // The last two rows each remove one condition. "not chosen" has hibernate selected but the box
    // unticked, and "job cancelled" has everything chosen, so that only the cancellation can hold
    // the action back.
    const TCase cases[] = {
        {"suspend chosen", true, 0, false, {roSuspend}},
        {"hibernate chosen", true, 1, false, {roHibernate}},
        {"not chosen", false, 1, false, {}},
        {"job cancelled", true, 1, true, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture's recorder is shared by all rows, so a request from the row before has to be
        // dropped.
        Power.Calls.clear();
        // Each row needs a new window, because pkDone is final for a view: it removes the bar and
        // turns the cancel button into a close button.
        auto view = MakeView();
        // Cancelling is allowed in every row. Without this the click in the last row would have no
        // effect and the job would count as finished normally.
        view->ShowProgress(pkSetCanAbort, true, QString());
        view->cxcbxPowerOff->setChecked(c.Checked);
        view->cxcbPowerOff->setCurrentIndex(c.Item);
        if (c.Cancel)
            QTest::mouseClick(view->btnClose, Qt::LeftButton);
        // The action runs inside this call, so the recorded requests can be compared right after
        // it without waiting for events.
        view->ShowProgress(pkDone, 0, QStringLiteral("Záloha dokončena"));
        EXPECT_EQ(Power.Calls, c.Expected);
        // The user is neither asked to confirm the action nor shown an error.
        EXPECT_TRUE(Questions.Asked.isEmpty());
    }
}

TEST_F(ProgressWindowsTest, ErrorsAppearOnTheirTabInRed)
{
    auto view = MakeView();
    // The tab is found through its widget, so the test does not depend on the order of the tabs.
    const int errorsTab = view->PageControl->indexOf(view->SynEditErrors);
    EXPECT_EQ(view->PageControl->tabText(errorsTab), QStringLiteral("&Chyby"));
    EXPECT_EQ(view->PageControl->tabText(view->PageControl->indexOf(view->SynEditLog)), QStringLiteral("&Log"));
    view->ShowProgress(pkMsg, 0, QStringLiteral("gbak: writing data"));
    // The errors tab stays hidden until the first error arrives; ordinary messages do not bring it
    // up.
    EXPECT_FALSE(view->PageControl->isTabVisible(errorsTab));

    // The text holds two lines: the CR LF pair counts as one break, and the final line feed does
    // not open a third, empty line.
    EXPECT_TRUE(view->ShowProgress(pkError, 0, QStringLiteral("I/O error\r\nfile in use\n")));
    EXPECT_TRUE(view->PageControl->isTabVisible(errorsTab));
    ASSERT_EQ(view->SynEditErrors->LineCount(), 2);
    for (int line = 0; line < 2; ++line) {
        // 255 is 0x0000FF in blue-green-red order, which is pure red. The stored number and the
        // colour actually drawn are checked separately, since a line could have one without the
        // other.
        EXPECT_EQ(view->SynEditErrors->LineColor(line), 255);
        EXPECT_EQ(LineDrawnColor(*view->SynEditErrors, line), QColor(255, 0, 0));
    }
    EXPECT_EQ(LineText(*view->SynEditErrors, 1), QStringLiteral("file in use"));
    // The log keeps its normal colour and does not get the errors.
    ASSERT_EQ(view->SynEditLog->LineCount(), 1);
    EXPECT_EQ(view->SynEditLog->LineColor(0), TMColorLineView::ColorNormal);
    // An invalid colour means that no foreground was set, so the line follows the view's own text
    // colour.
    EXPECT_FALSE(LineDrawnColor(*view->SynEditLog, 0).isValid());
}

TEST_F(ProgressWindowsTest, LineColoursAreStoredAsBlueGreenRed)
{
    struct TCase
    {
        int Value;
        QColor Expected;
    };
    // Red sits in the lowest byte. 0x00123456 therefore splits into red 0x56, green 0x34 and blue
    // 0x12, the reverse of the usual RRGGBB reading.
    const TCase cases[] = {{0x000000FF, QColor(255, 0, 0)},
                           {0x00FF0000, QColor(0, 0, 255)},
                           {0x00123456, QColor(0x56, 0x34, 0x12)}};
    for (const TCase &c : cases)
        EXPECT_EQ(TMColorLineView::ColorFromColorRef(c.Value), c.Expected) << c.Value;
}

TEST_F(ProgressWindowsTest, LogLinesAreSplitAndCharacterEightWidened)
{
    auto view = MakeView();
    view->ShowProgress(pkMsg, 0, QString());
    EXPECT_EQ(view->SynEditLog->LineCount(), 0); // an empty text adds no line
    view->ShowProgress(pkMsg, 0, QStringLiteral("a\bb\r\n\nc\rd\n"));
    ASSERT_EQ(view->SynEditLog->LineCount(), 4);
    EXPECT_EQ(LineText(*view->SynEditLog, 0), QStringLiteral("a        b"));
    EXPECT_EQ(LineText(*view->SynEditLog, 1), QString());
    EXPECT_EQ(LineText(*view->SynEditLog, 2), QStringLiteral("c"));
    EXPECT_EQ(LineText(*view->SynEditLog, 3), QStringLiteral("d"));
    view->ShowProgress(pkMsg, 0, QStringLiteral("e"));
    // A new message starts its own line and does not continue "d".
    EXPECT_EQ(view->SynEditLog->LineCount(), 5);
    // An empty QTextDocument already has one block, so the first line has to fill that block.
    // Appending after it would leave the document one block ahead of LineCount.
    EXPECT_EQ(view->SynEditLog->document()->blockCount(), 5);
}

TEST_F(ProgressWindowsTest, TabIndentedLineIsTrimmedInTheLabelOnly)
{
    // The view is never handed this window, yet its reports show up there, so the main window has
    // to exist before the first report.
    auto main = MakeMainForm();
    struct TCase
    {
        QString Msg;
        QString Label;
    };
    // Only a leading tab triggers the trimming, and then both ends are trimmed. Leading spaces or
    // a tab inside the text leave the label exactly as reported.
    const TCase cases[] = {
        {QStringLiteral("\t  gbak: writing table USERS  "), QStringLiteral("gbak: writing table USERS")},
        {QStringLiteral("  padded  "), QStringLiteral("  padded  ")},
        {QStringLiteral("inner\ttab"), QStringLiteral("inner\ttab")},
    };
    auto view = MakeView();
    // Counts on across the cases, because all of them write to the log of the same view.
    int line = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Msg.toStdString());
        EXPECT_TRUE(view->ShowProgress(pkMsgProgress, 30, c.Msg));
        EXPECT_EQ(view->lblProgress->text(), c.Label);
        EXPECT_EQ(LineText(*view->SynEditLog, line++), c.Msg);
        // The main window gets the report as it came.
        EXPECT_EQ(main->SBText(TMainForm::SBPanelMainInfo), c.Msg);
    }
    EXPECT_EQ(view->cxPBProgress->value(), 30);
    EXPECT_EQ(main->ProgressBar()->value(), 30);
}

TEST_F(ProgressWindowsTest, AfterDoneTheBarIsGoneAndTheButtonCloses)
{
    auto main = MakeMainForm();
    auto view = MakeView();
    view->ShowProgress(pkShowProgressBar, true, QString());
    // isVisibleTo asks whether the bar would show with its window, so the answer does not depend
    // on the window being on screen.
    EXPECT_TRUE(view->cxPBProgress->isVisibleTo(view.get()));
    EXPECT_TRUE(main->IsProgressPanelVisible());
    view->ShowProgress(pkProgress, -1, QStringLiteral("Obnovuji"));
    // Position -1 stands for an unknown amount of work. QProgressBar shows a busy indicator when
    // its minimum and maximum are both 0.
    EXPECT_EQ(view->cxPBProgress->maximum(), 0); // a running bar

    EXPECT_TRUE(view->ShowProgress(pkDone, 0, QStringLiteral("Hotovo")));
    // The bar is really deleted here, not just hidden, and its pointer reads null afterwards. Code
    // that can run after pkDone has to check the pointer before using the bar.
    EXPECT_TRUE(view->cxPBProgress.isNull());
    EXPECT_TRUE(view->lblProgress->text().isEmpty());
    EXPECT_TRUE(main->SBText(TMainForm::SBPanelMainInfo).isEmpty());
    // The closing text goes to the log only; the label and the main window's status text are
    // emptied by the same report.
    EXPECT_EQ(LineText(*view->SynEditLog, view->SynEditLog->LineCount() - 1), QStringLiteral("Hotovo"));
    EXPECT_EQ(view->btnClose->text(), QStringLiteral("&Zavřít"));
    EXPECT_TRUE(view->btnClose->isEnabled());

    // Later reports leave the bar alone but still reach the main window.
    EXPECT_TRUE(view->ShowProgress(pkProgress, 50, QStringLiteral("dohra")));
    EXPECT_TRUE(view->ShowProgress(pkShowProgressBar, false, QString()));
    // The view has no bar of its own left to hide, but the request is still passed on and hides
    // the main window's panel.
    EXPECT_FALSE(main->IsProgressPanelVisible());
    view->ShowProgress(pkSetCanAbort, false, QString());
    // The button now closes the window, so withdrawing the right to cancel must not disable it.
    // Otherwise the user could not close the window with it.
    EXPECT_TRUE(view->btnClose->isEnabled());

    QTest::mouseClick(view->btnClose, Qt::LeftButton);
    // The same button that cancels a running job accepts the dialog after pkDone, and this click
    // must not be counted as an abort.
    EXPECT_EQ(view->result(), QDialog::Accepted);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->IsAborted());
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ProgressWindowsTest, RefusedPowerActionIsShownAndTheJobGoesOn)
{
    Power.Refuse = true;
    Power.Reason = QStringLiteral("Access denied");
    const QString expected = QStringLiteral("Akci napájení nelze provést: Access denied");
    // The refusal takes one of two routes: the main window's OnException when there is a main
    // window, or a message box when there is none.
    for (const bool withMainForm : {true, false}) {
        SCOPED_TRACE(withMainForm ? "main window" : "no main window");
        Errors.clear();
        Questions.Asked.clear();
        // Created inside the loop so that it is destroyed at the end of the first pass, which
        // leaves the second pass without a main window. The view is declared later and so goes
        // first.
        auto main = withMainForm ? MakeMainForm() : nullptr;
        auto view = MakeView();
        view->cxcbxPowerOff->setChecked(true);
        // The refusal neither escapes as an exception nor turns into false, which the job would
        // read as a cancellation.
        EXPECT_TRUE(view->ShowProgress(pkDone, 0, QStringLiteral("Hotovo")));
        // One request only: a refused action is not tried again.
        EXPECT_EQ(Power.Calls.size(), 1);
        Power.Calls.clear();
        EXPECT_EQ(view->btnClose->text(), QStringLiteral("&Zavřít"));
        EXPECT_EQ(LineText(*view->SynEditLog, 0), QStringLiteral("Hotovo"));
        if (withMainForm) {
            EXPECT_EQ(Errors, QStringList{expected});
            EXPECT_TRUE(Questions.Asked.isEmpty());
        } else {
            // Stops the test here if nothing was asked, since the next lines index the first
            // question.
            ASSERT_EQ(Questions.Asked.size(), 1);
            EXPECT_EQ(Questions.Asked[0].Text, expected);
            // The flags also hold other bits, so the mask picks out the icon before the
            // comparison.
            EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);
        }
        // The job's later reports still work.
        EXPECT_TRUE(view->ShowProgress(pkMsg, 0, QStringLiteral("konec")));
    }
}

// ------------------------------------------------------------- TMWinReboot

TEST_F(ProgressWindowsTest, RebootHandsItsSettingsToTheExecutor)
{
    // A new component is set to hibernate, without power-off and without forcing processes to end.
    TMWinReboot reboot;
    EXPECT_EQ(reboot.Operation(), roHibernate);
    EXPECT_FALSE(reboot.PowerOff());
    EXPECT_FALSE(reboot.ForceTerminateProcesses());
    for (const TRebootOperation operation : {roLogOff, roReboot, roShutDown, roSuspend, roHibernate}) {
        bool powerOff = false;
        TRebootOperation asked = roLogOff;
        // Captures this pass's local variables by reference, so each pass has to install its own
        // function before calling Execute.
        reboot.Executor = [&](const TMWinReboot &AReboot, QString &) {
            asked = AReboot.Operation();
            powerOff = AReboot.PowerOff();
            return true;
        };
        reboot.SetOperation(operation);
        // Power-off is on for shut-down only, so the executor is seen to receive both values of
        // the flag.
        reboot.SetPowerOff(operation == roShutDown);
        EXPECT_TRUE(reboot.Execute());
        EXPECT_EQ(asked, operation);
        EXPECT_EQ(powerOff, operation == roShutDown);
    }
}

TEST_F(ProgressWindowsTest, RefusedRebootKeepsItsReasonUntilTheNextSuccess)
{
    TMWinReboot reboot;
    Power.Refuse = true;
    Power.Reason = QStringLiteral("Interactive authentication required.");
    reboot.Executor = Power.Executor();
    EXPECT_FALSE(reboot.Execute());
    EXPECT_EQ(reboot.LastError(), Power.Reason);
    Power.Refuse = false;
    EXPECT_TRUE(reboot.Execute());
    // Success clears the old reason, so LastError describes the latest attempt only.
    EXPECT_TRUE(reboot.LastError().isEmpty());
    // A refusal without a reason still tells the user something.
    Power.Refuse = true;
    Power.Reason.clear();
    EXPECT_FALSE(reboot.Execute());
    // When the executor gives no text, the component supplies one of its own.
    EXPECT_FALSE(reboot.LastError().isEmpty());
}

// The login manager as the power action sees it, on a bus of the test's
// own: records each call and refuses the one it is told to.
class TFakeLogindCalls
{
public:
    // The context comes from the object whose slot is running, because the error reply has to
    // answer the D-Bus call being handled at that moment.
    void Record(QDBusContext &AContext, const QString &ACall)
    {
        // Calls are recorded on the bus thread while the test thread reads them and sets the
        // refusal, so each access takes the lock.
        QMutexLocker lock(&FLock);
        FCalls.append(ACall);
        // Only the first word is compared, so "Hibernate" also refuses a call recorded as
        // "Hibernate interactive". The call is recorded first, so a refused one still appears in
        // the list.
        if (ACall.section(QLatin1Char(' '), 0, 0) == FRefuse)
            AContext.sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Access denied"));
    }
    QStringList Take()
    {
        QMutexLocker lock(&FLock);
        // Returns the calls and empties the list in one step under the lock, so every case sees
        // only its own.
        return std::exchange(FCalls, {});
    }
    void SetRefuse(const QString &AMethod)
    {
        QMutexLocker lock(&FLock);
        FRefuse = AMethod;
    }

private:
    QMutex FLock;
    QStringList FCalls;
    QString FRefuse;
};

// QDBusContext as a base lets a slot send an error reply to its caller. The class info sets the
// interface name under which the slots are exported, and the caller has to address that same name.
class TFakeLogindManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit TFakeLogindManager(TFakeLogindCalls &ACalls) : FCalls(ACalls) {}

public slots:
    void Suspend(bool AInteractive) { Power(QStringLiteral("Suspend"), AInteractive); }
    void Hibernate(bool AInteractive) { Power(QStringLiteral("Hibernate"), AInteractive); }
    void Reboot(bool AInteractive) { Power(QStringLiteral("Reboot"), AInteractive); }
    void PowerOff(bool AInteractive) { Power(QStringLiteral("PowerOff"), AInteractive); }
    void Halt(bool AInteractive) { Power(QStringLiteral("Halt"), AInteractive); }
    // Records whether the process id is the test's own instead of the number itself, which differs
    // from run to run. The returned path must be the one under which Start registers the session
    // object.
    QDBusObjectPath GetSessionByPID(uint APid)
    {
        const bool own = qint64(APid) == QCoreApplication::applicationPid();
        FCalls.Record(*this, own ? QStringLiteral("GetSessionByPID own") : QStringLiteral("GetSessionByPID other"));
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_31"));
    }

private:
    void Power(const QString &AMethod, bool AInteractive)
    {
        // The interactive flag is added only when it is set. An expected plain "Suspend" therefore
        // also proves that the action was requested without interactive authentication.
        FCalls.Record(*this, AMethod + (AInteractive ? QStringLiteral(" interactive") : QString()));
    }
    TFakeLogindCalls &FCalls;
};

// Logging off takes a second call on another object, so the session has its own path and
// interface. It shares the call list with the manager, which makes the order of the two calls
// visible.
class TFakeLogindSession : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    explicit TFakeLogindSession(TFakeLogindCalls &ACalls) : FCalls(ACalls) {}

public slots:
    void Terminate() { FCalls.Record(*this, QStringLiteral("Terminate")); }

private:
    TFakeLogindCalls &FCalls;
};

// A private message bus with the fake login manager on it, served from a
// thread of its own so that the blocking calls of the power action get
// their answers.
class TPrivateLogindBus
{
public:
    // Returns false when any step fails, and the caller then skips its test. The steps build on
    // each other: the daemon prints the address, the thread has to serve the objects, and the
    // connections need the address.
    bool Start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !FDir.isValid())
            return false;
        // Without forking the daemon stays a child process that the destructor can end. It prints
        // its address to standard output, which is read below, and its socket lies in the
        // temporary folder, apart from the desktop's own buses.
        FDaemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:path=") + FDir.filePath(QStringLiteral("bus"))});
        if (!FDaemon.waitForStarted(5000))
            return false;
        // Waits for a complete line, since the address may arrive in pieces. It gives up when
        // nothing arrives for five seconds or the daemon ends; the address is then normally empty
        // and Start fails.
        while (!FDaemon.canReadLine() && FDaemon.waitForReadyRead(5000)) {
        }
        const QString address = QString::fromUtf8(FDaemon.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        FThread.start();
        // Qt delivers a D-Bus call in the thread the target object belongs to. Left on the test
        // thread, the objects could not answer while that thread is blocked waiting for the reply.
        FManager.moveToThread(&FThread);
        FSession.moveToThread(&FThread);
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
        if (!service.registerService(QStringLiteral("org.freedesktop.login1")) ||
            !service.registerObject(QStringLiteral("/org/freedesktop/login1"), &FManager, QDBusConnection::ExportAllSlots) ||
            !service.registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"), &FSession,
                                    QDBusConnection::ExportAllSlots))
            return false;
        // A second named connection keeps the caller apart from the service, so requests really
        // travel over the bus. Both stay registered under their names until the destructor
        // disconnects them.
        return QDBusConnection::connectToBus(address, QStringLiteral("power-caller")).isConnected();
    }
    // Connections go first so that no further call reaches the objects, then the thread ends,
    // because destroying a running QThread aborts the program. The daemon is killed last. This
    // also works after a Start that failed halfway, as each step does nothing when there is
    // nothing to stop.
    ~TPrivateLogindBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("power-caller"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        FThread.quit();
        FThread.wait();
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }
    // Looks the connection up by name, so it is usable only after Start has returned true.
    QDBusConnection Caller() const { return QDBusConnection(QStringLiteral("power-caller")); }

    // Has to stay declared before the manager and the session, which hold references to it:
    // members are built in this order and destroyed in reverse.
    TFakeLogindCalls Calls;

private:
    QTemporaryDir FDir;
    QProcess FDaemon;
    QThread FThread;
    TFakeLogindManager FManager{Calls};
    TFakeLogindSession FSession{Calls};
};

TEST_F(ProgressWindowsTest, PowerActionGoesToTheLoginManager)
{
    TPrivateLogindBus bus;
    if (!bus.Start())
        GTEST_SKIP() << "no private message bus (dbus-daemon) here";
    struct TCase
    {
        TRebootOperation Operation;
        bool PowerOff;
        QString Refuse;
        bool Result;
        QStringList Calls;
    };
    // The power-off flag matters only for shut-down, where it selects PowerOff over Halt; a reboot
    // ignores it. Logging off first looks up the session of the process and then terminates it,
    // and a refusal of the second step still leaves both calls recorded.
    const TCase cases[] = {
        {roSuspend, false, {}, true, {"Suspend"}},
        {roHibernate, false, {}, true, {"Hibernate"}},
        {roReboot, true, {}, true, {"Reboot"}},
        {roShutDown, true, {}, true, {"PowerOff"}},
        {roShutDown, false, {}, true, {"Halt"}},
        {roLogOff, false, {}, true, {"GetSessionByPID own", "Terminate"}},
        {roHibernate, false, "Hibernate", false, {"Hibernate"}},
        {roLogOff, false, "Terminate", false, {"GetSessionByPID own", "Terminate"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Calls.join(QLatin1Char(',')).toStdString() + " refused: " + c.Refuse.toStdString());
        bus.Calls.SetRefuse(c.Refuse);
        TMWinReboot reboot;
        reboot.SetOperation(c.Operation);
        reboot.SetPowerOff(c.PowerOff);
        QString error;
        EXPECT_EQ(TMWinReboot::LogindExecuteOn(bus.Caller(), reboot, error), c.Result) << error.toStdString();
        EXPECT_EQ(bus.Calls.Take(), c.Calls);
        // The reason shown is the message text of the D-Bus error reply, not the error's name.
        EXPECT_EQ(error, c.Result ? QString() : QStringLiteral("Access denied"));
    }
}

TEST_F(ProgressWindowsTest, PowerActionWithoutMessageBusIsRefused)
{
    TMWinReboot reboot;
    QString error;
    // Looking up a name that was never connected gives a disconnected QDBusConnection, so this
    // case needs no daemon and runs everywhere.
    EXPECT_FALSE(TMWinReboot::LogindExecuteOn(QDBusConnection(QStringLiteral("never-connected")), reboot, error));
    EXPECT_EQ(error, QStringLiteral("systémová sběrnice D-Bus není dostupná"));
}

// ----------------------------------------------------- TFormSimpleProgress

TEST_F(ProgressWindowsTest, SimpleProgressReportsByKind)
{
    auto main = MakeMainForm();
    TFormSimpleProgress window;
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.ShowProgress(pkShowProgressBar, true, QString()));
    // The window starts hidden and the first report brings it up; nobody calls show() on it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.cxpbProgress->isVisibleTo(&window));

    EXPECT_TRUE(window.ShowProgress(pkMsgProgress, 45, QStringLiteral("Načítám data")));
    EXPECT_EQ(window.lblMsg->text(), QStringLiteral("Načítám data"));
    EXPECT_EQ(window.cxpbProgress->value(), 45);
    EXPECT_EQ(main->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Načítám data"));
    EXPECT_EQ(main->ProgressBar()->value(), 45);
    // A missing position counts as 0.
    window.ShowProgress(pkProgress, QVariant(), QStringLiteral("Začínám"));
    EXPECT_EQ(window.cxpbProgress->value(), 0);
    EXPECT_EQ(main->ProgressBar()->value(), 0);

    // These kinds change nothing in this window.
    for (const TMDBProgressKind kind : {pkMsg, pkError, pkDone, pkPrepareDestSQL}) {
        // The position 99 and the new text differ from what is shown, so a kind that was wrongly
        // applied would be noticed. Even pkDone leaves this window open.
        EXPECT_TRUE(window.ShowProgress(kind, 99, QStringLiteral("jiný text")));
        EXPECT_EQ(window.lblMsg->text(), QStringLiteral("Začínám"));
        EXPECT_EQ(window.cxpbProgress->value(), 0);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(ProgressWindowsTest, SimpleProgressCancel)
{
    TFormSimpleProgress window;
    EXPECT_EQ(window.btnCancel->text(), QStringLiteral("Storno"));
    EXPECT_EQ(window.ActionCancel->toolTip(), QStringLiteral("Stornovat operaci"));
    // Cancelling is allowed from the start in this window, whereas the shared database window has
    // to be given permission first.
    EXPECT_TRUE(window.ShowProgress(pkGetCanAbort, QVariant(), QString()));
    window.ShowProgress(pkSetCanAbort, false, QString());
    EXPECT_FALSE(window.ShowProgress(pkGetCanAbort, QVariant(), QString()));
    EXPECT_FALSE(window.btnCancel->isEnabled());
    QTest::mouseClick(window.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(window.IsAborted());

    window.ShowProgress(pkSetCanAbort, true, QString());
    QTest::mouseClick(window.btnCancel, Qt::LeftButton);
    EXPECT_TRUE(window.IsAborted());
    EXPECT_FALSE(window.ShowProgress(pkProgress, 10, QString()));
    // The question is about permission, not about what the user did, so it still answers true
    // after the cancellation. Only ordinary reports answer false.
    EXPECT_TRUE(window.ShowProgress(pkGetCanAbort, QVariant(), QString()));
}

TEST_F(ProgressWindowsTest, SharedSimpleProgressIsFreedByItsLastReference)
{
    QWidget owner;
    auto first = TFormSimpleProgress::CreateInterfaced(&owner);
    // A QPointer turns null when its object is destroyed, so it observes the window's lifetime
    // without prolonging it.
    QPointer<TFormSimpleProgress> watch = first.get();
    // Reporting through the plain interface pointer takes no share in the ownership; only first
    // and second do.
    IMDBProgress *sink = first.get();
    auto second = first;
    sink->ShowProgress(pkProgress, 10, QStringLiteral("běží"));
    first.reset();
    EXPECT_FALSE(watch.isNull());
    second.reset();
    EXPECT_TRUE(watch.isNull()); // although its owner still exists

    // A window made under an owner is the owner's, whoever reported to it.
    auto *owned = new TFormSimpleProgress(&owner);
    QPointer<TFormSimpleProgress> watchOwned = owned;
    {
        IMDBProgress *ownedSink = owned;
        ownedSink->ShowProgress(pkDone, 0, QString());
    }
    // The window has to survive both pkDone and the end of the interface pointer's scope, since
    // its parent widget will delete it.
    EXPECT_FALSE(watchOwned.isNull());

    // A shared window whose owner went first is not freed a second time.
    auto ownerGone = std::make_unique<QWidget>();
    auto orphan = TFormSimpleProgress::CreateInterfaced(ownerGone.get());
    QPointer<TFormSimpleProgress> watchOrphan = orphan.get();
    ownerGone.reset();
    EXPECT_TRUE(watchOrphan.isNull());
    // The owner has already deleted the window. Dropping the last reference must notice that, or
    // the same object would be deleted twice.
    orphan.reset();
}

TEST_F(ProgressWindowsTest, SimpleProgressRemembersTheCursorOfItsCreation)
{
    {
        TFormSimpleProgress window;
        // Without an override cursor there is nothing to remember, which is kept apart from an
        // ordinary arrow cursor.
        EXPECT_FALSE(window.OldCursor().has_value());
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TFormSimpleProgress window;
    QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    // Takes the only override off again, so the cursor does not carry over into later tests. The
    // window still holds the wait cursor it saw when it was constructed.
    QGuiApplication::restoreOverrideCursor();
    ASSERT_TRUE(window.OldCursor().has_value());
    EXPECT_EQ(window.OldCursor()->shape(), Qt::WaitCursor);
}

// -------------------------------------------------- TFormMDBSimpleProgress

TEST_F(ProgressWindowsTest, SharedDatabaseProgressIsReusedUntilDestroyed)
{
    // The current window is shared by the whole process, so this also checks that no earlier test
    // left one behind.
    ASSERT_EQ(GetMDBSimpleProgress(), nullptr);
    TFormMDBSimpleProgress *window = ShowMDBSimpleProgress(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->cxlblProgress->text().isEmpty());
    EXPECT_TRUE(window->btnCancel->isHidden());
    // A second request returns the window that already exists, so callers share it and must not
    // each delete it.
    EXPECT_EQ(ShowMDBSimpleProgress(nullptr), window);
    EXPECT_EQ(GetMDBSimpleProgress(), window);

    EXPECT_TRUE(window->ShowProgress(pkMsgProgress, 70, QStringLiteral("Načítám data")));
    EXPECT_EQ(window->cxlblProgress->text(), QStringLiteral("Načítám data"));
    EXPECT_EQ(window->cxpbProgress->value(), 70);
    window->ShowProgress(pkShowProgressBar, false, QString());
    EXPECT_TRUE(window->cxpbProgress->isHidden());

    EXPECT_TRUE(window->ShowProgress(pkDone, 0, QString()));
    EXPECT_FALSE(window->isVisible());
    // pkDone only hides the window. It remains the current one until it is deleted, so the next
    // job can use it again.
    EXPECT_EQ(GetMDBSimpleProgress(), window);
    delete window;
    EXPECT_EQ(GetMDBSimpleProgress(), nullptr);
}

TEST_F(ProgressWindowsTest, SharedDatabaseProgressOffersCancelOnRequest)
{
    // Made without an owner, the window has no parent to delete it, so the test takes that over.
    std::unique_ptr<TFormMDBSimpleProgress> window(ShowMDBSimpleProgress(nullptr));
    EXPECT_FALSE(window->ShowProgress(pkGetCanAbort, QVariant(), QString()));
    window->ShowProgress(pkSetCanAbort, true, QString());
    EXPECT_TRUE(window->ShowProgress(pkGetCanAbort, QVariant(), QString()));
    // Granting permission is also what makes the hidden button appear.
    ASSERT_TRUE(window->btnCancel->isVisible());
    EXPECT_EQ(window->btnCancel->text(), QStringLiteral("Storno"));
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(window->IsAborted());
    EXPECT_FALSE(window->ShowProgress(pkProgress, 10, QStringLiteral("x")));

    // The next job after pkDone starts in the same window afresh.
    window->ShowProgress(pkDone, 0, QString());
    EXPECT_EQ(ShowMDBSimpleProgress(nullptr), window.get());
    EXPECT_TRUE(window->isVisible());
    // Showing the window again resets the abort flag, the text and the button. Without that the
    // new job's first report would already answer false.
    EXPECT_FALSE(window->IsAborted());
    EXPECT_TRUE(window->cxlblProgress->text().isEmpty());
    EXPECT_TRUE(window->btnCancel->isHidden());
    EXPECT_TRUE(window->ShowProgress(pkProgress, 20, QStringLiteral("y")));
}

TEST_F(ProgressWindowsTest, NewestDatabaseProgressIsTheCurrentOne)
{
    QWidget owner;
    auto *older = new TFormMDBSimpleProgress(&owner);
    // Constructing a window makes it the current one, even while an older one still exists.
    auto *newer = new TFormMDBSimpleProgress(&owner);
    EXPECT_EQ(GetMDBSimpleProgress(), newer);
    delete older; // not the current one: nothing changes
    // The destructor may clear the shared pointer only if it points to the window being destroyed;
    // otherwise the newer window would be lost here.
    EXPECT_EQ(GetMDBSimpleProgress(), newer);
    EXPECT_EQ(ShowMDBSimpleProgress(&owner), newer);
    delete newer;
    EXPECT_EQ(GetMDBSimpleProgress(), nullptr);
}

} // namespace

#include "ProgressWindowsTest.moc"
