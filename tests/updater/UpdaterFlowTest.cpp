// The web updater's flow in this process against a loopback HTTPS server:
// its orders, the rule whether a check is due, the log, the exit codes and
// the messages to a receiving process, the question, and the installer that
// runs only when its SHA-256 matches the manifest's.
#include "updater/InstanceHelper.h"
#include "updater/TestHttpServer.h"
#include "updater/WidgetTestApp.h"
#include "updater/app/UFormMain.h"
#include "updater/common/UMAppInstances.h"

#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keys work in either case ("URL=" and "regkey=", "silent" and "FORCE"), and quotes around a value
// are dropped. Arguments that are absent leave the defaults, which the first case pins down.
TEST(UpdaterArgsTest, OrdersFromTheCommandLine)
{
    struct Case
    {
        QStringList Args;
        std::function<void(const TMUpdaterArgs &)> Check;
    };
    const Case cases[] = {
        {{"silent", "URL=\"https://h/u.json\"", "Version=4.1"},
         [](const TMUpdaterArgs &a) {
             EXPECT_TRUE(a.Silent);
             EXPECT_FALSE(a.Force);
             EXPECT_EQ(a.URL, QStringLiteral("https://h/u.json"));
             EXPECT_EQ(a.Version, QStringLiteral("4.1"));
             EXPECT_EQ(a.RegKey, QStringLiteral("Software\\niravel\\Quillan3"));
             EXPECT_EQ(a.Timeout, 3600);
             EXPECT_EQ(a.AppRecHandle, 0);
         }},
        {{"FORCE", "regkey= taru ", "downloaddir=\"/tmp/dl/\"", "timeout=60", "AppRecHandle=1234", "mutexname=\"M\""},
         [](const TMUpdaterArgs &a) {
             EXPECT_TRUE(a.Force);
             // The blanks around "taru" go, and the name is hung under the default key instead of
             // replacing it.
             EXPECT_EQ(a.RegKey, QStringLiteral("Software\\niravel\\Quillan3\\taru"));
             // The folder loses its closing slash as well as its quotes, so that a file name can
             // be joined to it in one way.
             EXPECT_EQ(a.DownloadDir, QStringLiteral("/tmp/dl"));
             EXPECT_EQ(a.Timeout, 60);
             EXPECT_EQ(a.AppRecHandle, 1234);
             EXPECT_EQ(a.MutexName, QStringLiteral("M"));
         }},
        {{"timeout=soon", "apprechandle=abc"},
         [](const TMUpdaterArgs &a) {
             // Text that is no number does not stop the program: the field keeps its default, 3600
             // for the timeout and 0 for the receiver.
             EXPECT_EQ(a.Timeout, 3600);
             EXPECT_EQ(a.AppRecHandle, 0);
         }},
        {{"apprechandle=0"}, [](const TMUpdaterArgs &a) { EXPECT_EQ(a.AppRecHandle, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        c.Check(ParseUpdaterArgs(c.Args));
    }
    // Short versions are filled up to four parts, the form in which the stored version is
    // compared; text that is no version throws.
    EXPECT_EQ(UpdaterVersionText(QStringLiteral("4.1")), QStringLiteral("4.1.0.0"));
    EXPECT_ANY_THROW(UpdaterVersionText(QStringLiteral("four")));
}

TEST(UpdaterArgsTest, CheckIsDueByTimeAndVersion)
{
    // One moment serves the whole table, so the cases at 3600 and 3601 seconds hit the limit
    // exactly, however long the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case
    {
        QDateTime Last;
        QString LastVersion;
        bool Needed;
    };
    // A check is due when the last one lies more than 3600 seconds away in either direction, when
    // its time or version is missing, or when the stored version is above the running 4.1.0.0. The
    // last row shows that an older stored version does not count.
    const Case cases[] = {
        {now.addSecs(-3600), "4.1.0.0", false}, // exactly the timeout: not yet
        {now.addSecs(-3601), "4.1.0.0", true},
        {now.addSecs(3601), "4.1.0.0", true}, // a clock set back
        {QDateTime(), "4.1.0.0", true},
        {now.addSecs(-10), "", true},
        {now.addSecs(-10), "4.2.0.0", true}, // a newer version was found before
        {now.addSecs(-10), "4.0.0.0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckNeeded(c.Last, c.LastVersion, QStringLiteral("4.1.0.0"), 3600, now), c.Needed)
            << c.Last.toString(Qt::ISODate).toStdString() << " " << c.LastVersion.toStdString();
}

TEST(UpdaterLogTest, LongLogLosesItsOldestRunsWhole)
{
    TMUpdaterLog log;
    // Separators fall on 0, 70, 140 and so on up to 560, which makes runs of 70 lines.
    for (int i = 0; i < 600; ++i)
        log.AddLine(i % 70 == 0 ? TMUpdaterLog::Separator() : QStringLiteral("line %1").arg(i));
    log.Info(QStringLiteral("new"));
    // The limit works out at 500 lines. With the new line there would be 601; dropping one run of
    // 70 leaves 531, so at least two must go, leaving 461. The separator in first place shows that
    // the cut fell between runs.
    EXPECT_LE(log.Lines().size(), 600 - 101 + 1);
    EXPECT_EQ(log.Lines().first(), TMUpdaterLog::Separator());
    EXPECT_TRUE(log.Lines().last().endsWith(QStringLiteral("Info>new")));
}

// Gives each test its own HTTPS server, folder and a harmless installer: a shell script that
// leaves the file Marker behind when it runs. Whether the installer was started is judged by that
// file, and what the user was asked by the texts in Answers.
class UpdaterFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object comes first, because the server's sockets need an event loop to
        // work.
        EnsureWidgetTestApp();
        Server = std::make_unique<TTestHttpServer>(true);
        Marker = Folder.filePath(QStringLiteral("installer-ran"));
        // The script contains the marker's full path, so Marker must be set before it. These same
        // bytes are served and hashed.
        Installer = "#!/bin/sh\necho ran > '" + Marker.toUtf8() + "'\n";
        Server->Route("/setup.sh", {200, Installer, {}});
    }
    void TearDown() override { FreeWendlorRegistry(); }

    // ADigestOf is the content whose SHA-256 goes into the manifest, not the digest itself.
    // Passing Installer gives a matching manifest, other bytes a mismatch, and AWithDigest false
    // leaves the key out. A second call replaces the route, so a test can change the manifest
    // between runs.
    void Manifest(const QString &AVersion, const QByteArray &ADigestOf, bool AWithDigest = true)
    {
        QJsonObject manifest{{"copyright", "(c)"},        {"mxAuthor", "Vestrin"},
                             {"mxDownload", Server->Url("/setup.sh")},
                             {"mxClientSideName", "setup\\TaruSetup.sh"},
                             {"mxEmail", "info@example.cz"}, {"mxProduct", "Taru"},
                             {"mxVersion", AVersion},        {"mxVersionDB", "4.0"}};
        if (AWithDigest)
            manifest.insert("mxSHA256",
                            QString::fromLatin1(QCryptographicHash::hash(ADigestOf, QCryptographicHash::Sha256).toHex()));
        Server->Route("/update.json", {200, QJsonDocument(manifest).toJson(), {}});
    }

    // Runs the updater's check with AExtra after the address and version.
    std::unique_ptr<TFormMain> Run(const QStringList &AExtra)
    {
        // The running version is fixed at 4.1, so a manifest with 4.2 offers an update and one
        // with 4.1 does not.
        QStringList args{"url=" + Server->Url("/update.json"), "version=4.1"};
        args << AExtra;
        // The second argument places the program in the test's folder, where its log and the temp
        // folder with the installer are then found. Runs within one test share them, together with
        // the stored time of the last check.
        auto form = std::make_unique<TFormMain>(args, Folder.filePath(QStringLiteral("Quillan3")));
        form->CheckForUpdates();
        form->Finish();
        return form;
    }

    // The log lines of the form's own run (the file keeps earlier runs).
    static QString ThisRun(const TFormMain &AForm)
    {
        // Walks back from the end to the latest start line, so that text logged by an earlier run
        // cannot satisfy or spoil a check. Without such a line the whole log is returned.
        const QStringList lines = AForm.Log().Lines();
        qsizetype start = lines.size() - 1;
        while (start > 0 && !lines.at(start).endsWith(QLatin1String("Info>Application start")))
            --start;
        return lines.mid(start).join(QLatin1Char('\n'));
    }

    bool MarkerAppears(int AMs)
    {
        // Returns as soon as the file exists. Used to show that nothing ran, it has to wait out
        // the full time.
        return QTest::qWaitFor([&] { return QFileInfo::exists(Marker); }, AMs);
    }

    QStringList Collected(THelperProcess &AHelper)
    {
        // Reads until a line comes back that does not begin with "got", so one extra read closes
        // the list, and a surplus message would show up in it.
        QStringList got;
        for (QString line = AHelper.ReadLine(1500); line.startsWith(QLatin1String("got")); line = AHelper.ReadLine(1500))
            got << line;
        return got;
    }

    // Declared first and therefore destroyed last, after the server and the other members.
    QTemporaryDir Folder;
    std::unique_ptr<TTestHttpServer> Server;
    QString Marker;
    QByteArray Installer;
    TRecordedAnswers Answers;
};

TEST_F(UpdaterFlowTest, AcceptedUpdateIsDownloadedCheckedAndStarted)
{
    Manifest("4.2", Installer);
    THelperProcess receiver({"msg-collect", TFormMain::MessageName});
    // The receiver must be listening before the updater runs, or the first message could be lost.
    ASSERT_EQ(receiver.FirstLine(), QStringLiteral("ready"));
    auto form = Run({"force", QStringLiteral("apprechandle=%1").arg(receiver.Pid())});
    // Exit code 1 stands for a newer version found, even when it is declined or its installer is
    // refused; 2 means that none was newer, and 0 that no check was completed.
    EXPECT_EQ(form->ExitCode(), 1);
    // The declined update below yields just "got 1 0", so the further three messages belong to the
    // download and the start.
    EXPECT_EQ(Collected(receiver), (QStringList{"got 1 0", "got 4 0", "got 4 0", "got 5 0"}));
    // The manifest names "setup\TaruSetup.sh"; only its last part is used, below the temp folder.
    const QString target = Folder.filePath(QStringLiteral("temp/TaruSetup.sh"));
    EXPECT_TRUE(MarkerAppears(10000));
    // The mask covers the owner, user, group and other bits, so the comparison also demands that
    // group and others have no rights at all.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                                            | QFileDevice::WriteUser | QFileDevice::ExeUser);
    const QString log = form->Log().Lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Update version 4.2.0.0 found")));
    EXPECT_TRUE(log.contains(QStringLiteral("SendMessage(%1, ").arg(receiver.Pid())));
    EXPECT_TRUE(log.contains(QStringLiteral("Info>Installer \"%1\" started").arg(target)));
    EXPECT_TRUE(QFileInfo::exists(form->LogFileName()));
}

TEST_F(UpdaterFlowTest, InstallerOfAnotherDigestOrNoneIsDeletedAndNeverRuns)
{
    for (const bool withDigest : {true, false}) {
        // The first round gives a digest of other bytes, the second none; a missing digest must be
        // treated as strictly as a wrong one.
        Manifest("4.2", "something else", withDigest);
        auto form = Run({"force"});
        EXPECT_EQ(form->ExitCode(), 1);
        EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("temp/TaruSetup.sh"))));
        EXPECT_TRUE(form->Log().Lines().last(3).join(QLatin1Char('\n')).contains(QStringLiteral("Error>")));
    }
    // Asked once after both rounds: a started script would run beside this process and might write
    // its file with a delay.
    EXPECT_FALSE(MarkerAppears(1500));
}

TEST_F(UpdaterFlowTest, DeclinedUpdateDownloadsNothing)
{
    Manifest("4.2", Installer);
    // The other tests keep the default answer, with which an offered update goes ahead.
    Answers.Answer = MEMsgResult::idCancel;
    THelperProcess receiver({"msg-collect", TFormMain::MessageName});
    ASSERT_EQ(receiver.FirstLine(), QStringLiteral("ready"));
    auto form = Run({"force", QStringLiteral("apprechandle=%1").arg(receiver.Pid())});
    EXPECT_EQ(form->ExitCode(), 1);
    EXPECT_EQ(Collected(receiver), QStringList{"got 1 0"});
    // The question comes before the download, so a refusal costs no request for the installer.
    EXPECT_FALSE(Server->Requested.contains("/setup.sh"));
    ASSERT_EQ(Answers.Texts.size(), 1);
    EXPECT_TRUE(Answers.Texts.first().startsWith(QStringLiteral("Nová verze software \"Taru\" je k dispozici")));
}

TEST_F(UpdaterFlowTest, NoNewerVersionAndChecksThatAreNotDue)
{
    Manifest("4.1", Installer);
    THelperProcess receiver({"msg-collect", TFormMain::MessageName});
    ASSERT_EQ(receiver.FirstLine(), QStringLiteral("ready"));
    // With "force" the check runs whether due or not, and with "silent" the result goes to the
    // receiver and the log without a message to the user.
    auto form = Run({"force", "silent", QStringLiteral("apprechandle=%1").arg(receiver.Pid())});
    EXPECT_EQ(form->ExitCode(), 2);
    EXPECT_EQ(Collected(receiver), QStringList{"got 2 0"});
    EXPECT_TRUE(Answers.Texts.isEmpty());

    // Just checked, nothing newer found: no check is due.
    form = Run({});
    // The run above has just stored its time and version 4.1, so neither the 3600 seconds nor a
    // newer stored version makes a check due.
    EXPECT_EQ(form->ExitCode(), 0);
    EXPECT_TRUE(ThisRun(*form).contains(QStringLiteral("Check needed: false")));
    EXPECT_FALSE(ThisRun(*form).contains(QStringLiteral("SendMessage")));

    // Not silent: the user hears of it.
    form = Run({"force"});
    EXPECT_EQ(form->ExitCode(), 2);
    EXPECT_EQ(Answers.Texts, QStringList{QStringLiteral("Žádná aktualizace nebyla nalezena")});
}

TEST_F(UpdaterFlowTest, BadAddressOrVersionRunsNothingAndIsLogged)
{
    // Plain http and a version that is no number are both refused before a request is sent.
    // "force" rules out that the check is skipped merely because it is not due.
    const QStringList bad[] = {{"url=http://localhost/update.json", "version=4.1", "force"},
                               {"url=" + Server->Url("/update.json"), "version=four", "force"}};
    for (const QStringList &args : bad) {
        Answers.Texts.clear();
        // Built here and not by Run, which would put its own valid address and version in front.
        TFormMain form(args, Folder.filePath(QStringLiteral("Quillan3")));
        form.CheckForUpdates();
        EXPECT_EQ(form.ExitCode(), 0);
        EXPECT_EQ(Answers.Texts.size(), 1);
        EXPECT_TRUE(form.Log().Lines().last().contains(QStringLiteral("Error>")));
    }
    EXPECT_TRUE(Server->Requested.isEmpty());
}

TEST_F(UpdaterFlowTest, PercentageIsCappedWhenMoreArrivesThanAnnounced)
{
    Manifest("4.2", Installer);
    TFormMain form({"url=" + Server->Url("/update.json"), "version=4.1"}, Folder.filePath(QStringLiteral("Quillan3")));
    bool cancel = false;
    // The handler is called directly, without a download. 5000 of 1000 bytes would be 500 percent,
    // and the bar has to stop at 100.
    form.MWebUpdateJSON1().OnDownloadProgress(QString(), QString(), 1000, 5000, cancel);
    EXPECT_EQ(form.cxpgProgress->value(), 100);
    EXPECT_FALSE(cancel);
    // Aborting takes effect through the next progress report: its handler sets the cancel flag,
    // which the downloader reads.
    form.ActionAbortDownload();
    QTest::qWait(200);
    form.MWebUpdateJSON1().OnDownloadProgress(QString(), QString(), 1000, 500, cancel);
    EXPECT_TRUE(cancel);
}

TEST(UpdaterProgramTest, SecondUpdaterWithTheSameMutexEndsAtOnce)
{
    EnsureWidgetTestApp();
    const QString mutex = UniqueName(QStringLiteral("quillan"));
    // This process takes the mutex first and keeps it until the started program has ended, so that
    // program is bound to be the second.
    ASSERT_TRUE(CheckOneAppInstance(mutex, mutex + QStringLiteral("msg")));
    QTemporaryDir folder;
    // A copy of the program, so that its log lands in the temp folder.
    const QString program = folder.filePath(QStringLiteral("Quillan3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WENDLOR_QUILLAN3), program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcess updater;
    // The address is valid in form, so a run that got past the mutex would log its check and then
    // fail to connect; the checks on the log below would show both.
    updater.start(program, {"url=https://localhost:1/update.json", "version=4.1", "force", "mutexname=" + mutex});
    ASSERT_TRUE(updater.waitForStarted());
    EXPECT_TRUE(updater.waitForFinished(10000));
    EXPECT_EQ(updater.exitCode(), 0);
    FreeOneAppInstance();
    QFile log(folder.filePath(QStringLiteral("Quillan3.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Application start"));
    // The start is logged but the check is not, so the program ended between the two, and it did
    // so without an error.
    EXPECT_FALSE(text.contains("Check needed"));
    EXPECT_FALSE(text.contains("Error>"));
}

} // namespace
