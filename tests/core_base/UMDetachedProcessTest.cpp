/*
 * Checks StartDetachedProcess by letting it run a small shell script that reports on itself. The
 * script writes its process id, session, working folder, ignored signals and arguments to a file,
 * and the test waits for that file and compares the lines with what it passed in. Other tests
 * check that an ended child leaves no process entry and that a failed start returns false with a
 * reason.
 */
#include "core/base/UMDetachedProcess.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

class DetachedProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Script = Dir.filePath("child.sh");
        Out = Dir.filePath("child.out");
        QFile script(Script);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes its pid, session, working folder, SIGPIPE disposition and
        // every argument on a line of its own, then marks the end.
        script.write("#!/bin/sh\n"
                     "out=\"$1\"; shift\n"
                     "{ echo $$; cut -d' ' -f6 /proc/$$/stat; pwd;\n"
                     "  grep '^SigIgn' /proc/$$/status | cut -f2;\n"
                     "  for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                     "mv \"$out.tmp\" \"$out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The script writes to a .tmp file and renames it when finished, so once Out exists it is
    // complete. Returns an empty list if nothing appears within 5 seconds.
    QStringList WaitForOutput()
    {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(Out) && t.elapsed() < 5000)
            QThread::msleep(10);
        QFile f(Out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir Dir;
    QString Script;
    QString Out;
};

// Arguments reach the program exactly as given, without a shell between;
// it runs in the given folder, in a session of its own, and does not
// inherit an ignored SIGPIPE.
TEST_F(DetachedProcessTest, RunsWithItsArgumentsFolderAndOwnSession)
{
    const QString work = Dir.filePath("work dir");
    ASSERT_TRUE(QDir().mkpath(work));
    // The script takes the first argument as its output file and shifts it away. A shell between
    // would run the touch and leave a file x in the work folder, which the last check looks for.
    const QStringList args = {Out, "a b", "\"q\"", "$(touch x)", "", "; rm -rf /", "žluťoučký"};
    // An ignored signal stays ignored across fork and exec, so the child would inherit this unless
    // the start resets it. It is restored right after the call to keep the test program itself
    // unaffected.
    std::signal(SIGPIPE, SIG_IGN);
    QString error;
    const bool started = StartDetachedProcess(Script, args, work, &error);
    std::signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(started) << error.toStdString();
    const QStringList lines = WaitForOutput();
    // Four fixed lines plus the arguments without Out: 4 + 7 - 1 = 10. The empty argument is
    // counted too, because the brackets keep its line from being empty.
    ASSERT_EQ(lines.size(), 4 + args.size() - 1);
    EXPECT_EQ(lines[1], lines[0]) << "the child leads its own session";
    EXPECT_NE(lines[1].toLongLong(), qint64(getsid(0)));
    EXPECT_EQ(QFileInfo(lines[2]).canonicalFilePath(), QFileInfo(work).canonicalFilePath());
    // SigIgn is a hexadecimal mask with signal n at bit n - 1; SIGPIPE is 13 on Linux, so bit 12
    // must be clear.
    EXPECT_EQ(lines[3].toULongLong(nullptr, 16) & (1u << (SIGPIPE - 1)), 0u);
    QStringList got = lines.mid(4);
    QStringList expected;
    for (const QString &a : args.mid(1))
        expected << '[' + a + ']';
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(QFile::exists(QDir(work).filePath("x")));
}

// The ended child is reaped: its process entry goes away without the
// caller waiting for it.
TEST_F(DetachedProcessTest, EndedChildDoesNotStayAZombie)
{
    ASSERT_TRUE(StartDetachedProcess(Script, {Out}, Dir.path()));
    const QStringList lines = WaitForOutput();
    ASSERT_FALSE(lines.isEmpty());
    // A zombie keeps its /proc entry until it is reaped, so the entry's disappearance is the
    // proof.
    const QString proc = "/proc/" + lines[0];
    QElapsedTimer t;
    t.start();
    while (QFileInfo::exists(proc) && t.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_FALSE(QFileInfo::exists(proc));
}

TEST_F(DetachedProcessTest, ProgramThatCannotRunAnswersFalseWithTheReason)
{
    // This file exists but has no execute permission, so it fails for another reason than the
    // missing one.
    QFile plain(Dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString &program : {Dir.filePath("missing"), Dir.filePath("plain")}) {
        QString error;
        EXPECT_FALSE(StartDetachedProcess(program, {}, Dir.path(), &error)) << program.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    // Here the program is fine and only the working folder is missing; that must be reported too,
    // not passed over.
    EXPECT_FALSE(StartDetachedProcess(Script, {Out}, Dir.filePath("no such folder"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
