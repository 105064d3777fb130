/*
 * Checks the handling of four-part version numbers and the start of the web updater. The first
 * tests parse, compare, format and pack versions and read one from a tag inside a program file.
 * The later ones share a fixture that writes a shell script under the updater's name into a
 * temporary folder. A test starts that script through the code under test and then reads the
 * script's log to see which folder and arguments arrived. The script runs on by itself when nobody
 * waits for it, so the fixture holds back the removal of the folder until the script has ended.
 */
#include "core/base/UMDBVersionUtils.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

// One text with the four parts it must parse to; a part missing from the text is expected as 0.
struct TParseCase
{
    const char *Text;
    uint16_t Major, Minor, Release, Build;
    // Lets GoogleTest show the text as the parameter's name in its output instead of the bytes of
    // the struct.
    friend void PrintTo(const TParseCase &c, std::ostream *os) { *os << '"' << c.Text << '"'; }
};

class StrToVersionTest : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(StrToVersionTest, Parses)
{
    const TParseCase &c = GetParam();
    const TMDBVersion v = TMDBVersion::Create(QString::fromLatin1(c.Text));
    EXPECT_EQ(v.Major(), c.Major);
    EXPECT_EQ(v.Minor(), c.Minor);
    EXPECT_EQ(v.Release(), c.Release);
    EXPECT_EQ(v.Build(), c.Build);
    EXPECT_EQ(v.MS(), uint32_t(c.Major) * 65536 + c.Minor);
    EXPECT_EQ(v.LS(), uint32_t(c.Release) * 65536 + c.Build);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToVersionTest,
                         ::testing::Values(TParseCase{"4.3.9.0", 4, 3, 9, 0}, TParseCase{"4.0", 4, 0, 0, 0},
                                           TParseCase{"11.2", 11, 2, 0, 0}, TParseCase{"", 0, 0, 0, 0},
                                           TParseCase{"4.", 4, 0, 0, 0}, TParseCase{"65535.1.2.65535", 65535, 1, 2, 65535},
                                           TParseCase{"40000.0.0.1", 40000, 0, 0, 1}));

TEST(TMDBVersionTest, BadTextsRaise)
{
    // In turn: a letter as a part, an empty part in the middle, a part one above the 16-bit limit,
    // a negative part, five parts, and no number at all.
    for (const char *bad : {"4.x", "4..1", "65536.0", "-1.0", "1.2.3.4.5", "abc"})
        EXPECT_THROW(StrToVersion(QString::fromLatin1(bad)), EMDBVersionError) << bad;
    // The numeric overload has to check the range before it narrows its arguments: 70000 cut to 16
    // bits would pass silently as 4464.
    EXPECT_THROW(TMDBVersion::Create(1, 70000, 0, 0), EMDBVersionError);
    EXPECT_THROW(TMDBVersion::Create(-1, 0, 0, 0), EMDBVersionError);
}

TEST(TMDBVersionTest, OrderIsNumeric)
{
    // Compared as text, 4.10 would come before 4.3, because '1' sorts before '3'.
    EXPECT_LT(TMDBVersion::Create("4.3.9.0"), TMDBVersion::Create("4.10.0.0"));
    EXPECT_EQ(TMDBVersion::Create("4.0"), TMDBVersion::Create(4, 0, 0, 0));
    EXPECT_NE(TMDBVersion::Create("4.0.0.1"), TMDBVersion::Create(4, 0, 0, 0));
    // One step in the third part outweighs the highest possible fourth part.
    EXPECT_GT(TMDBVersion::Create("4.0.1"), TMDBVersion::Create("4.0.0.65535"));
    // The highest major parts still order above the lower ones.
    EXPECT_GT(TMDBVersion::Create("40000.0"), TMDBVersion::Create("1.0"));
    EXPECT_GT(CompareVersions(QStringLiteral("4.3.9.0"), QStringLiteral("4.3.8.0")), 0);
    EXPECT_LT(CompareVersions(QStringLiteral("4.3.8.0"), QStringLiteral("4.3.9.0")), 0);
    // A missing fourth part counts as 0, so both texts name the same version.
    EXPECT_EQ(CompareVersions(QStringLiteral("4.3.9.0"), QStringLiteral("4.3.9")), 0);
    // The packed value has all 64 bits set. A result made by subtracting and reading the
    // difference as signed would be -1 here and turn the order round.
    EXPECT_GT(CompareVersions(EncodeVersion(65535, 65535, 65535, 65535), 0), 0);
    EXPECT_LT(CompareVersions(0, EncodeVersion(65535, 65535, 65535, 65535)), 0);
}

TEST(TMDBVersionTest, FormatPrecision)
{
    const uint64_t v = EncodeVersion(4, 3, 9, 1);
    EXPECT_EQ(FormatVersionStr(v, 1), QStringLiteral("4"));
    EXPECT_EQ(FormatVersionStr(v, 2), QStringLiteral("4.3"));
    EXPECT_EQ(FormatVersionStr(v, 3), QStringLiteral("4.3.9"));
    EXPECT_EQ(FormatVersionStr(v, 4), QStringLiteral("4.3.9.1"));
    // The text overload parses first, so it can also fill up a short version with zeros to the
    // wanted number of parts.
    EXPECT_EQ(FormatVersionStr(QStringLiteral("4.0"), 4), QStringLiteral("4.0.0.0"));
    // Valid counts are 1 to 4; the nearest values on both sides must raise, with the refused
    // number in the message.
    for (int bad : {0, 5}) {
        try {
            FormatVersionStr(v, bad);
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Neplatný počet číslic \"%1\" pro řetězec verze").arg(bad));
        }
    }
}

TEST(TMDBVersionTest, EncodeDecodeRoundTrip)
{
    // The overload with two 32-bit halves takes the major and minor parts in the first one:
    // 0x00040003 is 4 and 3, 0x00090001 is 9 and 1.
    const uint64_t v = EncodeVersion(0x00040003u, 0x00090001u);
    EXPECT_EQ(v, EncodeVersion(4, 3, 9, 1));
    uint16_t a, b, c, d;
    DecodeVersion(v, a, b, c, d);
    // The parentheses around the arrays are needed: the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the commas inside them.
    EXPECT_EQ((std::array<uint16_t, 4>{a, b, c, d}), (std::array<uint16_t, 4>{4, 3, 9, 1}));
    uint32_t ls = 0;
    // The high half is the return value and the low half comes back through the reference;
    // StrToVersion below has the same shape.
    EXPECT_EQ(DecodeVersion(v, ls), 0x00040003u);
    EXPECT_EQ(ls, 0x00090001u);
    EXPECT_EQ(StrToVersion(QStringLiteral("4.3.9.1"), ls), 0x00040003u);
    EXPECT_EQ(ls, 0x00090001u);
}

TEST(FileVersionTest, ReadsTheVersionTagOfAProgramFile)
{
    QTemporaryDir dir;
    const QString withTag = dir.filePath("prog"), without = dir.filePath("plain");
    {
        // The inner block ends before the files are read, so both are closed and their buffered
        // data is on disk by then.
        QFile f(withTag);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Put together at run time so that this test program does not carry the tag itself.
        const QByteArray tag = QByteArray("WENDLOR-FILE-") + "VERSION:";
        // The first tag is followed directly by a zero byte and holds no version, so the search
        // must go on to the second one, whose text ends at the next zero byte. The literal is
        // split after \x7f because the E of ELF is a hex digit and would otherwise join the
        // escape.
        f.write("\x7f" "ELF junk " + tag + QByteArray(1, '\0') + " more " + tag + "4.3.9" + QByteArray(1, '\0') + "tail");
        QFile g(without);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("no version here");
    }
    EXPECT_EQ(GetFileVersionRec(withTag).ToString(), QStringLiteral("4.3.9.0"));
    EXPECT_THROW(GetFileVersionRec(without), EMDBVersionError);
    TMDBVersion v = TMDBVersion::Create(1, 1, 1, 1);
    EXPECT_FALSE(TryGetFileVersionRec(without, v));
    EXPECT_EQ(v, TMDBVersion());
    try {
        GetFileVersionRec(dir.filePath("missing"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Soubor \"%1\" neexistuje").arg(dir.filePath("missing")));
    }
}

TEST(FileVersionTest, ThisProgramCarriesTheBuildVersion)
{
    // The first argument is the path this test was started with, so the version is read from the
    // test's own binary.
    const QString self = QString::fromLocal8Bit(::testing::internal::GetArgvs().front().c_str());
    EXPECT_EQ(GetFileVersionRec(self), GetProgramVersion());
    EXPECT_NE(GetProgramVersion(), TMDBVersion());
}

TEST(WebUpdateParamsTest, ForcedAndSilent)
{
    // The fifth argument asks for "silent" and the sixth for "force". The version is filled up to
    // four parts, the slash at the end of the folder is cut off, and the handle 0 gives no
    // apprechandle entry.
    const QStringList forced = BuildWebUpdateParams("https://h/u.json", "4.0", "taru_client", "/tmp/dl/", false,
                                                    true, 3600, 0, "NIRAVEL-TARU-MUTEX");
    EXPECT_EQ(forced, (QStringList{"url=https://h/u.json", "version=4.0.0.0", "regkey=taru_client",
                                   "downloaddir=/tmp/dl", "timeout=3600", "mutexname=NIRAVEL-TARU-MUTEX", "force"}));
    // A backslash at the end of the folder is cut off as well, and the handle 77 is passed on. The
    // comparison starts after the url, version and regkey entries.
    const QStringList silent = BuildWebUpdateParams("u", "1.2.3.4", "k", "C:\\Temp\\", true, false, 60, 77, "m");
    EXPECT_EQ(silent.mid(3), (QStringList{"downloaddir=C:\\Temp", "timeout=60", "mutexname=m", "silent",
                                          "apprechandle=77"}));
    // A value with blanks or quotes stays one argument, unchanged.
    const QStringList odd = BuildWebUpdateParams("u", "1", "k", "/tmp/a b\" c", false, false, 1, 0, "m");
    EXPECT_EQ(odd[3], QStringLiteral("downloaddir=/tmp/a b\" c"));
}

// A stand-in updater: records its working folder and arguments, one a line,
// half a second later leaves a ".done" file and ends with exit code 7.
class WebUpdateProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            App = new QCoreApplication(argc, argv);
        Stub = Dir.filePath(QLatin1String(WebUpdaterProgramName));
        QFile f(Stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // $0 is the script's own path, so its files land beside it. The folder is the first line
        // of the log, which puts the first argument at index 1.
        f.write("#!/bin/sh\npwd > \"$0.log\"\nfor a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\n"
                "sleep 0.5\ntouch \"$0.done\"\nexit 7\n");
        // Closing comes before any start: it flushes the script, and Linux can refuse to execute a
        // file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    // A started stand-in finishes before its folder goes.
    void TearDown() override
    {
        // With no log the script was not started and the loop ends at once. The limit of 5 seconds
        // keeps a stuck script from hanging the whole run.
        QElapsedTimer t;
        t.start();
        while (QFile::exists(Stub + ".log") && !QFile::exists(Stub + ".done") && t.elapsed() < 5000)
            QThread::msleep(20);
    }

    // Reads the log as lines. With AWaitMs of 0 it reads at once, which suits an updater that has
    // already ended. Otherwise it waits up to that long for the file and then 100 ms more, since
    // the file exists before the script has appended its arguments. Empty lines are dropped, so an
    // empty argument would not show.
    QStringList Log(int AWaitMs = 0) const
    {
        QElapsedTimer t;
        t.start();
        QFile f(Stub + ".log");
        while (!f.exists() && t.elapsed() < AWaitMs)
            QThread::msleep(20);
        QThread::msleep(AWaitMs ? 100 : 0);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir Dir;
    QString Stub;
    QCoreApplication *App = nullptr;
};

TEST_F(WebUpdateProcessTest, WaitsForTheExitCodeAndPassesArgumentsUnchanged)
{
    // A shell between would cut these values at the ampersand, the blanks and the semicolon.
    const QStringList args{"url=https://x/y?a=1&b=2", "downloaddir=/tmp/a b; rm -rf x", "force"};
    EXPECT_EQ(RunWebUpdateProcess(Stub, args, true), 7);
    // The updater must run in the folder of its own program. The path is made canonical because
    // the temporary folder may be reached through a link.
    EXPECT_EQ(Log(), QStringList{QFileInfo(Dir.path()).canonicalFilePath()} + args);
}

TEST_F(WebUpdateProcessTest, WithoutWaitingAnswersZeroAtOnce)
{
    // The 0 stands for "not waited for"; the script itself would end with 7.
    EXPECT_EQ(RunWebUpdateProcess(Stub, {"silent"}, false), 0);
    EXPECT_EQ(Log(5000).value(1), QStringLiteral("silent"));
}

// A detached updater runs in a session of its own: the terminal's signals
// do not end it together with the program.
TEST_F(WebUpdateProcessTest, WithoutWaitingTheUpdaterRunsInASessionOfItsOwn)
{
    // Opening for writing empties the script but leaves its execute permission in place. The new
    // text splits the process's stat line at blanks, where the sixth field is the session id; this
    // count holds as long as the program name contains no blank.
    QFile f(Stub);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho \"$6\" > \"$0.log\"\ntouch \"$0.done\"\n");
    f.close();
    EXPECT_EQ(RunWebUpdateProcess(Stub, {"silent"}, false), 0);
    bool ok = false;
    const long session = Log(5000).value(0).toLong(&ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(session, long(::getsid(0)));
}

TEST_F(WebUpdateProcessTest, QuittingWhileWaitingLeavesTheUpdaterRunning)
{
    // Both start at -1, so the values checked later must have been set inside the timer's
    // callback.
    int code = -1;
    qint64 waited = -1;
    // The outer timer runs the body inside the event loop started by exec below. The quit after
    // 100 ms can take effect only if RunWebUpdateProcess handles events while it waits.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(100, QCoreApplication::instance(), &QCoreApplication::quit);
        QElapsedTimer t;
        t.start();
        code = RunWebUpdateProcess(Stub, {"force"}, true);
        waited = t.elapsed();
    });
    QCoreApplication::exec();
    EXPECT_EQ(code, 0);
    // The script needs at least 500 ms, so a shorter wait proves that the call returned before the
    // updater ended.
    EXPECT_LT(waited, 450);
    QElapsedTimer t;
    t.start();
    // The .done file is the script's last step before its exit, so its appearance shows that the
    // updater was not ended along with the wait.
    while (!QFile::exists(Stub + ".done") && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(Stub + ".done"));
}

TEST_F(WebUpdateProcessTest, MissingProgramRaises)
{
    // A failed start is an exception in both modes, so it cannot be mistaken for an exit code.
    EXPECT_THROW(RunWebUpdateProcess(Dir.filePath("nothing"), {}, true), Exception);
    EXPECT_THROW(RunWebUpdateProcess(Dir.filePath("nothing"), {}, false), Exception);
}

TEST_F(WebUpdateProcessTest, ClientBuildsTheChannelAndWaitsOnlyWhenForced)
{
    const QString self = QString::fromLocal8Bit(::testing::internal::GetArgvs().front().c_str());
    TWebUpdateClientContext ctx;
    ctx.DBIsEmbedded = true;
    // The slash at the end must not be doubled in the address; another test passes the host
    // without one.
    ctx.FeedHost = "https://updates.example/";
    ctx.DownloadDir = Dir.filePath("Temp/");
    ctx.ProgramDir = Dir.path();
    ctx.ProgramFile = self;
    int errors = 0;
    ctx.OnError = [&](const std::exception &) { ++errors; };
    // A forced run waits, so the script's own exit code 7 comes back and the log is complete when
    // it is read.
    EXPECT_EQ(RunWebUpdateClient(true, ctx), 7);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(QDir(Dir.filePath("Temp")).exists());
    EXPECT_EQ(Log().mid(1), (QStringList{"url=https://updates.example/sw/taru/downloads/update_embed.json",
                                         "version=" + GetProgramVersion().ToString(), "regkey=taru_embed",
                                         "downloaddir=" + Dir.filePath("Temp"), "timeout=3600",
                                         "mutexname=NIRAVEL-TARU-MUTEX", "force"}));
    // Without this the second run would find the first run's log at once, and TearDown would take
    // the old .done file for the end of the new script.
    QFile::remove(Stub + ".log");
    QFile::remove(Stub + ".done");
    ctx.DBIsEmbedded = false;
    EXPECT_EQ(RunWebUpdateClient(false, ctx), 0);
    const QStringList silent = Log(5000);
    EXPECT_EQ(silent.value(1), "url=https://updates.example/sw/taru/downloads/update_client.json");
    EXPECT_EQ(silent.value(3), "regkey=taru_client");
    EXPECT_EQ(silent.last(), "silent");
}

// Without a program file the updater gets the version this program was
// built with (its own file is not read for it).
TEST_F(WebUpdateProcessTest, ClientReportsThisProgramsBuiltInVersion)
{
    // ProgramFile stays unset here, unlike in the test above.
    TWebUpdateClientContext ctx;
    ctx.FeedHost = "https://updates.example";
    ctx.DownloadDir = Dir.filePath("Temp");
    ctx.ProgramDir = Dir.path();
    int errors = 0;
    ctx.OnError = [&](const std::exception &) { ++errors; };
    EXPECT_EQ(RunWebUpdateClient(true, ctx), 7);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Log().value(2), "version=" + GetProgramVersion().ToString());
    // Guards the comparison above, which would also hold if both sides were 0.0.0.0.
    EXPECT_NE(GetProgramVersion(), TMDBVersion());
}

TEST_F(WebUpdateProcessTest, ClientReportsAMissingUpdaterAndAnswersZero)
{
    // The program folder does not exist. The failure reaches the caller through OnError, not as an
    // exception, and the answer is 0.
    TWebUpdateClientContext ctx;
    ctx.DownloadDir = Dir.filePath("Temp");
    ctx.ProgramDir = Dir.filePath("empty");
    ctx.ProgramFile = QString::fromLocal8Bit(::testing::internal::GetArgvs().front().c_str());
    QString error;
    ctx.OnError = [&](const std::exception &e) { error = QString::fromUtf8(e.what()); };
    EXPECT_EQ(RunWebUpdateClient(false, ctx), 0);
    EXPECT_TRUE(error.contains(WebUpdaterProgramName)) << error.toStdString();
}

} // namespace
