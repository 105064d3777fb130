// The error-report dialog: the report it writes for an error, where each
// kind of unhandled error ends (warning, dialog, plain box), and the mail
// the report is sent by.
#include "core/MEExceptions.h"
#include "core/UDM1MainFormLink.h"
#include "core/UExceptionDialog.h"
#include "core/UExceptionReport.h"
#include "core/UMApplication.h"
#include "core/UMErrorReportMail.h"
#include "core/UMain.h"
#include "dbadmin/UMFBDBBaseThread.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A class of its own, so the tests can see that a report names the thrown type and not its base
// Exception.
WENDLOR_DECLARE_EXCEPTION(ETestReportError, Exception)

[[gnu::noinline]] void ThrowKnownError(const QString &AMessage)
{
    // Kept out of line so that it has a stack frame of its own: the report test looks for this
    // function's name in the stack list.
    throw ETestReportError(AMessage);
}

// Returns a copy of an error that was really thrown. The stack is recorded when the error is made,
// so the copy still points into ThrowKnownError however late the report is written.
ETestReportError KnownError(const QString &AMessage)
{
    try {
        ThrowKnownError(AMessage);
    } catch (const ETestReportError &e) {
        return e;
    }
    return ETestReportError(QString());
}

// The line that closes the blocks of a report, spelled out here so that a change of its length in
// the program is noticed.
const QString Separator = QString(78, QLatin1Char('-'));

// Watches for error-report dialogs while the test runs: each one that
// appears is counted, its message kept, AOnShown run and the dialog closed.
class TDialogWatcher
{
public:
    // Works by polling. ExceptionHandler does not return while its dialog is open, but the timer
    // keeps firing in the dialog's event loop and can close it from there.
    explicit TDialogWatcher(std::function<void(TExceptionDialog &)> AOnShown = {}) : FOnShown(std::move(AOnShown))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<TExceptionDialog *>(w);
                // The list of top-level widgets also holds hidden windows, and a dialog may still
                // be open at a later tick while AOnShown runs an event loop.
                if (!dialog || !dialog->isVisible() || FSeen.contains(dialog))
                    continue;
                // Noted before AOnShown runs, so that a nested tick does not handle the same
                // dialog again.
                FSeen.append(dialog);
                Messages.append(dialog->TextLabel->toPlainText());
                if (FOnShown)
                    FOnShown(*dialog);
                // Comes last: closing the dialog lets the handler that opened it return.
                dialog->accept();
            }
        });
        FTimer.start(10);
    }
    QStringList Messages;

private:
    QTimer FTimer;
    // QPointer turns null when a dialog is destroyed, so a later dialog that happens to get the
    // same address is not taken for one already seen.
    QList<QPointer<TExceptionDialog>> FSeen;
    std::function<void(TExceptionDialog &)> FOnShown;
};

// Runs the event loop until ADone or a few seconds passed.
void WaitFor(const std::function<bool()> &ADone)
{
    // At most 500 rounds of 10 ms, about five seconds. Running out of time is not reported, so
    // callers check their condition again afterwards.
    for (int i = 0; i < 500 && !ADone(); ++i)
        QTest::qWait(10);
}

} // namespace

// ------------------------------------------------------------------ report

TEST(ErrorReportTest, MessageGetsAFullStopAndCrLfAndLosesPasswords)
{
    // Each pair is an error's message and the text made of it. A full stop is added where there is
    // none, a lone line feed becomes CR LF, and the quoted word after PASSWORD is replaced by
    // three asterisks while the rest of the command stays.
    const struct
    {
        const char *Message;
        const char *Shown;
    } cases[] = {
        {"Něco se nepovedlo", "Něco se nepovedlo."},
        {"Něco se nepovedlo.", "Něco se nepovedlo."},
        {"první\nDruhý", "první\r\nDruhý."},
        {"Chyba příkazu create user X PASSWORD 'tajne1' (x)", "Chyba příkazu create user X PASSWORD '***' (x)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(TExceptionReport::MessageText(Exception(QString::fromUtf8(c.Message))), QString::fromUtf8(c.Shown));
    }
}

TEST(ErrorReportTest, ReportOfAKnownErrorKeepsTheLayout)
{
    EnsureWidgetApp();
    const ETestReportError error =
        KnownError(QStringLiteral("Příkaz alter user NOVAK PASSWORD 'Tajne-Heslo' selhal"));
    // The names are needed for the last block, which lists the active control and then its
    // parents.
    QWidget window;
    window.setObjectName(QStringLiteral("FormOsoby"));
    auto *edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("EditJmeno"));

    const QStringList lines = TExceptionReport::DetailLines(error, edit);
    const QString text = TExceptionReport::JoinLines(lines);

    // Stops the test here if the header is short, as the lines below are read by index.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Exception class: ETestReportError"));
    EXPECT_EQ(lines[1], QStringLiteral("Exception message: Příkaz alter user NOVAK PASSWORD '***' selhal."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Exception address: "))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], Separator);
    // The blocks in order, each closed by a separator.
    const QStringList heads{QStringLiteral("Stack list, generated "), QStringLiteral("System   : "),
                            QStringLiteral("Processor: "), QStringLiteral("Memory: "), QStringLiteral("Display  : "),
                            QStringLiteral("List of loaded modules:"), QStringLiteral("Active Controls hierarchy:")};
    // Each heading is searched for from the place of the one before, so a wrong order fails as a
    // missing heading does. The CR LF in front demands that it begins a line. If one is missing,
    // the position stays, and the others are still checked.
    qsizetype at = 0;
    for (const QString &head : heads) {
        const qsizetype found = text.indexOf(QStringLiteral("\r\n") + head, at);
        EXPECT_GT(found, at) << head.toStdString();
        at = qMax(at, found);
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("EditJmeno\"\r\nQWidget \"FormOsoby\"\r\n") + Separator
                              + QStringLiteral("\r\n")));
    // Every line ends with CR LF; a line break alone never appears.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    // Five separators for the header and the seven headings, so some neighbouring headings share a
    // block.
    EXPECT_EQ(text.count(QStringLiteral("\r\n") + Separator + QStringLiteral("\r\n")), 5);
    // The stack was taken where the error was made.
    EXPECT_TRUE(text.contains(QStringLiteral("ThrowKnownError"))) << text.toStdString();
    // Looks through the whole report, since the password must not slip in through another block
    // than the message.
    EXPECT_FALSE(text.contains(QStringLiteral("Tajne-Heslo")));
}

TEST(ErrorReportTest, ModulesAreListedByAscendingAddressWithTheirVersions)
{
    const QList<TMModuleInfo> modules = TExceptionReport::LoadedModules();
    const QStringList lines = TExceptionReport::ModuleLines(modules);
    // Two lines for each module, its address with the path and then its version, plus the heading
    // and the closing separator: three modules make eight lines.
    ASSERT_EQ(lines.size(), modules.size() * 2 + 2);
    EXPECT_EQ(lines.first(), QStringLiteral("List of loaded modules:"));
    EXPECT_EQ(lines.last(), Separator);
    static const QRegularExpression first(QStringLiteral("^\\[([0-9a-f]{8,})\\] (.+)$"));
    quint64 previous = 0;
    bool program = false, qtCore = false;
    // Starts after the heading, steps from one address line to the next and stops before the
    // separator.
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        const QRegularExpressionMatch m = first.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        const quint64 address = m.captured(1).toULongLong(nullptr, 16);
        EXPECT_GE(address, previous) << lines[i].toStdString();
        previous = address;
        // On Linux this link leads to the running program, which must be listed among its own
        // modules.
        program = program || m.captured(2) == QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (m.captured(2).contains(QStringLiteral("libQt6Core.so"))) {
            qtCore = true;
            // The version is indented by 11 characters, the width of a bracketed eight-digit
            // address and the space after it.
            EXPECT_TRUE(lines[i + 1].startsWith(QString(11, QLatin1Char(' ')) + QStringLiteral("6.")))
                << lines[i + 1].toStdString();
        }
    }
    EXPECT_TRUE(program);
    EXPECT_TRUE(qtCore);
}

TEST(ErrorReportTest, ErrorMadeOnAnotherThreadNamesTheThread)
{
    // Made on the worker but examined on the main thread after the join. The thread must therefore
    // be recorded in the error itself, as asking for the current one while writing the report
    // would name the wrong thread.
    std::unique_ptr<ETestReportError> error;
    std::thread worker([&] { error = std::make_unique<ETestReportError>(KnownError(QStringLiteral("ve vlákně"))); });
    worker.join();
    const QStringList header = TExceptionReport::HeaderLines(*error);
    ASSERT_EQ(header.size(), 4);
    // The same line reads "Exception address: " for an error made on the main thread; the header
    // keeps its four lines.
    EXPECT_TRUE(header[2].startsWith(QStringLiteral("Thread: "))) << header[2].toStdString();
}

TEST(ErrorReportTest, ReportTextIsMessageEmptyLineAndDetails)
{
    EXPECT_EQ(TExceptionReport::ReportText(QStringLiteral("X."), QStringLiteral("A")), QStringLiteral("X.\r\n\r\nA"));
    // A line end already present in the message is not doubled: one empty line stands before the
    // details either way.
    EXPECT_EQ(TExceptionReport::ReportText(QStringLiteral("X.\r\n"), QStringLiteral("A")),
              QStringLiteral("X.\r\n\r\nA"));
}

// ------------------------------------------------------------------ dialog

TEST(ErrorReportDialogTest, DialogCompletesTheReportAndCollapsesDetails)
{
    EnsureWidgetApp();
    TRecordingQuestions questions;
    const ETestReportError error = KnownError(QStringLiteral("Nelze uložit"));
    TExceptionDialog dialog;
    // Fills in the message at once. The details come later, and their button stays disabled until
    // then.
    dialog.Prepare(error, nullptr);
    EXPECT_EQ(dialog.TextLabel->toPlainText(), QStringLiteral("Nelze uložit."));
    EXPECT_FALSE(dialog.DetailsBtn->isEnabled());
    dialog.show();
    // The report is completed from the event loop once the dialog is shown, so the test has to
    // keep that loop running.
    WaitFor([&] { return dialog.ReportCompleted(); });
    ASSERT_TRUE(dialog.ReportCompleted());
    EXPECT_TRUE(dialog.DetailsBtn->isEnabled());
    EXPECT_TRUE(dialog.SendBtn->isEnabled());
    EXPECT_TRUE(dialog.ReportAsText().startsWith(
        QStringLiteral("Nelze uložit.\r\n\r\nException class: ETestReportError\r\n")));
    // Collapsed, the window cannot be resized vertically; shown, it can.
    EXPECT_FALSE(dialog.DetailsVisible());
    // Equal limits are what fixes the height while the details are hidden.
    EXPECT_EQ(dialog.minimumHeight(), dialog.maximumHeight());
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("&Detaily >>"));
    dialog.DetailsBtn->click();
    EXPECT_TRUE(dialog.DetailsVisible());
    EXPECT_LT(dialog.minimumHeight(), dialog.maximumHeight());
    EXPECT_EQ(dialog.DetailsBtn->text(), QStringLiteral("<< &Detaily"));
    // Ctrl+C in the message copies the whole report.
    QTest::keyClick(dialog.TextLabel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.ReportAsText());
    EXPECT_TRUE(questions.Asked.isEmpty());
}

// Runs errors through ExceptionHandler with Questions catching the plain boxes, while a
// TDialogWatcher in the test catches the dialogs. Together they show which way an error went.
class ErrorRoutingTest : public ::testing::Test
{
protected:
    // The program's application object, for the errors of event handlers.
    void SetUp() override { EnsureWidgetApp<TMApplication>(); }
    TRecordingQuestions Questions;
};

TEST_F(ErrorRoutingTest, EachKindOfErrorEndsWhereItBelongs)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    // The focus starts on the other field, so finding it on edit at the end proves that the
    // control error moved it.
    other->setFocus();
    const EMEControlDataError controlError(edit, QStringLiteral("Jméno je nutno zadat"));
    const Exception plain(QStringLiteral("Databáze neodpovídá"));
    const EAbort abort(QStringLiteral("tiše"));
    // The same class as the error above it; the text alone marks it as a cancel by the user, which
    // gets a box and no report.
    const Exception cancel(QStringLiteral("Stornováno uživatelem"));

    const struct
    {
        const char *Name;
        const std::exception &Error;
        int Dialogs;
        int Icon; // of the one box; 0: no box
    } cases[] = {
        {"control error", controlError, 0, MEMsgFlags::mbIconWarning},
        {"other error", plain, 1, 0},
        {"silent abort", abort, 0, 0},
        {"user cancel", cancel, 0, MEMsgFlags::mbIconError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Questions.Asked.clear();
        // A new watcher for every case, so its messages belong to that case alone.
        TDialogWatcher watcher;
        // Returns after the dialog has been closed, so the results can be checked straight away.
        TExceptionDialog::ExceptionHandler(c.Error);
        EXPECT_EQ(watcher.Messages.size(), c.Dialogs);
        EXPECT_EQ(Questions.Asked.size(), c.Icon ? 1 : 0);
        if (c.Icon && !Questions.Asked.isEmpty()) {
            EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, c.Icon);
        }
        // Must be reset after every error; otherwise the next one would be treated as coming while
        // a dialog is open.
        EXPECT_FALSE(TExceptionDialog::Showing());
    }
    EXPECT_EQ(window.focusWidget(), edit);
}

TEST_F(ErrorRoutingTest, AnErrorWhileTheDialogIsOpenGetsThePlainBox)
{
    // Raises the second error from inside the first one's dialog, before the watcher closes it.
    TDialogWatcher watcher([](TExceptionDialog &) {
        TExceptionDialog::ExceptionHandler(Exception(QStringLiteral("Druhá chyba")));
    });
    TExceptionDialog::ExceptionHandler(Exception(QStringLiteral("První chyba")));
    EXPECT_EQ(watcher.Messages, QStringList{QStringLiteral("První chyba.")});
    ASSERT_EQ(Questions.Asked.size(), 1);
    // The plain box shows the message as it is; the full stop is added for the dialog alone.
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Druhá chyba"));
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);
}

namespace {

// A job whose work fails on its worker thread.
class TFailingJob : public TFBDBProgressThread
{
public:
    TFailingJob() : TFBDBProgressThread(TMDBBuild::IBDAC, nullptr) {}

protected:
    // Runs on the worker thread; StartAndWait raises the error again on the thread that waits.
    void Execute() override { throw Exception(QStringLiteral("Záloha selhala")); }
};

} // namespace

// The program's application object hands an error thrown in a slot, and
// the failure of a worker raised again on the GUI thread, to the main
// window, where the installed dialog shows each once.
TEST_F(ErrorRoutingTest, ErrorsOfSlotsAndWorkersReachTheDialogOnce)
{
    // A process has one application object, and the first test to ask for it decides its class.
    // After tests that made a different one, errors of slots would not be passed on.
    if (!dynamic_cast<TMApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs the program's application object: run this test alone";
    TMainForm form(QStringList{QStringLiteral("connect=false")});
    TExceptionDialog::Install(form, QStringLiteral("podpora@example.cz"));
    TDialogWatcher watcher;

    // Thrown from the event loop and not from the test body, because the route through the
    // application object is what is tested.
    QTimer::singleShot(0, &form, [] { throw Exception(QStringLiteral("Chyba v obsluze")); });
    WaitFor([&] { return watcher.Messages.size() >= 1; });
    // Captured by reference in the slot, so it has to live until the slot has run.
    TFailingJob job;
    QTimer::singleShot(0, &form, [&job] { job.StartAndWait(); });
    WaitFor([&] { return watcher.Messages.size() >= 2; });
    // Leaves the watcher, which looks every 10 ms, time to find a second dialog for the same error
    // before the exact list is compared.
    QTest::qWait(50);

    EXPECT_EQ(watcher.Messages, (QStringList{QStringLiteral("Chyba v obsluze."), QStringLiteral("Záloha selhala.")}));
    EXPECT_TRUE(Questions.Asked.isEmpty());
}

// -------------------------------------------------------------------- mail

class ErrorMailTest : public ::testing::Test
{
protected:
    // Lets the dialog start a real process without touching the user's mail: a small script takes
    // the place of xdg-email and leaves its arguments in a file for RecordedArgs to read.
    void SetUp() override
    {
        EnsureWidgetApp();
        // A stand-in for the mail program that writes down its arguments
        // (NUL-separated) and the mode of each attachment's folder.
        Bin = Dir.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(Bin));
        ArgsFile = Dir.filePath(QStringLiteral("args"));
        // The script writes to a .part file, then the folder modes, and renames the file last.
        // Once ArgsFile exists, both records are complete. The tools it needs are called by full
        // path, because PATH will not contain their folders.
        QFile script(Bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s\\0' \"$@\" > \"%1.part\"\n"
                                    "while [ $# -gt 0 ]; do\n"
                                    "  if [ \"$1\" = --attach ]; then /usr/bin/stat -c %a \"$(/usr/bin/dirname \"$2\")\" "
                                    ">> \"%1.mode\"; fi\n"
                                    "  shift\n"
                                    "done\n"
                                    "/bin/mv \"%1.part\" \"%1\"\n")
                         .arg(ArgsFile)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        OldPath = qgetenv("PATH");
        // Replaces PATH instead of extending it, so the desktop's own xdg-email cannot be found.
        qputenv("PATH", QFile::encodeName(Bin));
    }
    void TearDown() override { qputenv("PATH", OldPath); }

    QStringList RecordedArgs()
    {
        // The script is a separate process and may still be running after the click. Plain
        // sleeping is enough, as it needs nothing from this program's event loop; the limit is
        // about ten seconds.
        for (int i = 0; i < 1000 && !QFile::exists(ArgsFile); ++i)
            QThread::msleep(10);
        QFile file(ArgsFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        // Each argument ends with a NUL, the last one too, so the split leaves one empty piece at
        // the end.
        args.removeLast();
        return args;
    }

    QTemporaryDir Dir;
    QString Bin, ArgsFile;
    QByteArray OldPath;
    TRecordingQuestions Questions;
};

TEST_F(ErrorMailTest, SendStartsXdgEmailWithTheReportAndThePicture)
{
    const ETestReportError error = KnownError(QStringLiteral("Nelze uložit"));
    // The prefix must be gone from the address handed to the mail program, as the argument list
    // below shows.
    TExceptionDialog::SetSupportAddress(QStringLiteral("mailto:podpora@example.cz"));
    QString folder;
    QString report;
    {
        // Lives in a block of its own, because the test has to look at the folder both while the
        // dialog exists and after it is gone.
        TExceptionDialog dialog;
        dialog.Prepare(error, nullptr);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        dialog.SetScreenshot(picture);
        EXPECT_TRUE(dialog.ScreenshotCheck->isChecked());
        // Called directly, since the dialog is never shown here and no event loop runs to do it.
        dialog.CompleteReport();
        report = dialog.ReportAsText();
        dialog.SendBtn->click();
        folder = dialog.AttachmentFolder();
        const QStringList args = RecordedArgs();
        const QString attachment = folder + QStringLiteral("/error.jpg");
        EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                     QStringLiteral("chyba v aplikaci taru"), QStringLiteral("--body"), report,
                                     QStringLiteral("--attach"), attachment, QStringLiteral("podpora@example.cz")}));
        // Still there after the mail program was started, which reads the picture on its own time.
        EXPECT_TRUE(QFile::exists(attachment));
        QFile mode(ArgsFile + QStringLiteral(".mode"));
        ASSERT_TRUE(mode.open(QIODevice::ReadOnly));
        // Just the owner may enter the folder: the picture can show personal data from the screen.
        EXPECT_EQ(mode.readAll().trimmed(), QByteArray("700"));
    }
    // The picture goes with the dialog.
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Questions.Asked.isEmpty());
}

TEST_F(ErrorMailTest, PictureLeftOutAndBadAddressesRefused)
{
    const ETestReportError error = KnownError(QStringLiteral("Nelze uložit"));
    TExceptionDialog dialog;
    dialog.Prepare(error, nullptr);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    dialog.SetScreenshot(picture);
    dialog.CompleteReport();

    // An address starting with dashes would be read as an option by the mail program, and two in
    // one string are not a single address. An empty one leaves nowhere to send to.
    for (const QString &address : {QStringLiteral("--help@x.cz"), QStringLiteral("a@b.cz c@d.cz"), QString()}) {
        SCOPED_TRACE(address.toStdString());
        TExceptionDialog::SetSupportAddress(address);
        EXPECT_THROW(dialog.SendReport(), Exception);
    }
    // None of the refused addresses started the program. This must be checked before the
    // successful send below, which creates the file.
    EXPECT_FALSE(QFile::exists(ArgsFile));

    TExceptionDialog::SetSupportAddress(QStringLiteral("podpora@example.cz"));
    dialog.ScreenshotCheck->setChecked(false);
    dialog.SendReport();
    const QStringList args = RecordedArgs();
    EXPECT_FALSE(args.contains(QStringLiteral("--attach")));
    EXPECT_EQ(args.last(), QStringLiteral("podpora@example.cz"));
}

// ---------------------------------------------------------------- event log

class ErrorDialogLogTest : public DM1Test
{
protected:
    // Like the fixture of the main window's tests, but with the dialog installed, so that
    // HandleException opens it instead of the plain error box.
    void SetUp() override
    {
        EnsureWidgetApp<TMApplication>();
        DM1Test::SetUp();
        Form = std::make_unique<TMainForm>(QStringList{QStringLiteral("connect=false")});
        DM = CreateDM1(*Form, Registry.get());
        DM->SetDatabaseName(Db->FilePath());
        TExceptionDialog::Install(*Form, QStringLiteral("podpora@example.cz"));
    }
    void TearDown() override
    {
        // The module before the window it was created with.
        DM.reset();
        Form.reset();
        DM1Test::TearDown();
    }
    // All error entries joined by '|', empty when there are none, so one comparison checks both
    // the number and the text.
    QString Logged() { return Value(QStringLiteral("select list(POPIS, '|') from UDALOSTI where KOD = 0")).toString(); }
    std::unique_ptr<TMainForm> Form;
};

// The dialog's error is logged once it is closed; a validation error is
// logged without a dialog; a silent abort is neither shown nor logged.
TEST_F(ErrorDialogLogTest, ShownErrorsEndInTheEventLogWithCodeZero)
{
    Login();
    Form->show();
    QLineEdit edit(Form.get());
    edit.show();
    QString loggedWhileShown;
    // Reads the log while the dialog is still open; it must be empty then, as the entry is written
    // after closing.
    TDialogWatcher watcher([&](TExceptionDialog &) { loggedWhileShown = Logged(); });

    Form->HandleException(Exception(QStringLiteral("Něco se nepovedlo")));
    EXPECT_EQ(watcher.Messages, QStringList{QStringLiteral("Něco se nepovedlo.")});
    EXPECT_TRUE(loggedWhileShown.isEmpty());
    // The log keeps the message as it was raised, without the full stop the dialog shows.
    EXPECT_EQ(Logged(), QStringLiteral("Exception\r\nNěco se nepovedlo"));

    // Removes the first entry, so the final check sees what the next two errors add.
    Exec(QStringLiteral("delete from UDALOSTI where KOD = 0"));
    Form->HandleException(EMEControlDataError(&edit, QStringLiteral("Příjmení je nutno zadat")));
    Form->HandleException(EAbort(QStringLiteral("tiše")));
    // Still the one dialog from before: neither the validation error nor the abort opened another.
    EXPECT_EQ(watcher.Messages.size(), 1);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconWarning);
    EXPECT_EQ(Form->focusWidget(), &edit);
    EXPECT_EQ(Logged(), QStringLiteral("EMEControlDataError\r\nPříjmení je nutno zadat"));
}
