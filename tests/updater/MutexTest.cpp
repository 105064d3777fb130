// The named mutex: errors, ownership within one process and between two.
#include "updater/common/UMMutex.h"
#include "updater/InstanceHelper.h"

#include <QFile>

#include <gtest/gtest.h>

// Errors carry the component's object name, a colon and a line break before the text, so the
// object name must be set before Open fails. A name of two blanks counts as no name.
TEST(MutexTest, BlankNameAndSecondOpenAreRefused)
{
    TMMutex mutex;
    mutex.setObjectName(QStringLiteral("MMutex1"));
    mutex.SetMutexName(QStringLiteral("  "));
    EXPECT_EQ(ErrorOf<EMMutexError>([&] { mutex.Open(); }), QStringLiteral("MMutex1:\r\nJméno mutexu je nutno zadat"));

    mutex.SetMutexName(UniqueName(QStringLiteral("mutex")));
    ASSERT_TRUE(mutex.Open());
    // An open mutex is not quietly reopened: a holder must call Close first, as the tests below
    // do.
    EXPECT_EQ(ErrorOf<EMMutexError>([&] { mutex.Open(); }), QStringLiteral("MMutex1:\r\nMutex je již otevřen"));
}

TEST(MutexTest, SecondHolderInOneProcessSeesItExistAndKeepsAHandle)
{
    const QString name = UniqueName(QStringLiteral("mutex"));
    TMMutex first;
    first.SetMutexName(name);
    // Starts with the opposite of the expected answer, so that the check below fails if Open
    // leaves it unwritten.
    bool exists = true;
    ASSERT_TRUE(first.Open(exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(first.IsOwner());

    TMMutex second;
    second.SetMutexName(name);
    int fired = 0;
    second.OnExists = [&](TMMutex *ASender) {
        EXPECT_EQ(ASender, &second);
        ++fired;
    };
    // Open answers true although the name is taken; whether this object got the lock is told by
    // exists and IsOwner, not by the result.
    ASSERT_TRUE(second.Open(exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(fired, 1);
    EXPECT_NE(second.Handle(), 0u);
    EXPECT_FALSE(second.IsOwner());

    // Closing the holder that is not the owner leaves the owner's lock alone.
    second.Close(0);
    EXPECT_EQ(second.Handle(), 0u);
    TMMutex third;
    third.SetMutexName(name);
    // The name is still taken, so closing second did not free it. Being no owner, third must close
    // and open again to take the name later.
    ASSERT_TRUE(third.Open(exists));
    EXPECT_TRUE(exists);
    third.Close(0);

    first.Close(0);
    ASSERT_TRUE(third.Open(exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(third.IsOwner());
}

TEST(MutexTest, AnotherProcessHoldingTheNameIsSeenAndAfterItsCloseTheNameIsFree)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("mutex"));
    THelperProcess holder({QStringLiteral("mutex-hold"), name});
    ASSERT_EQ(holder.FirstLine(), QStringLiteral("exists=0"));

    TMMutex mutex;
    mutex.SetMutexName(name);
    bool exists = false;
    ASSERT_TRUE(mutex.Open(exists));
    EXPECT_TRUE(exists);
    EXPECT_NE(mutex.Handle(), 0u);
    // Closed before the holder ends, since the same object is opened again below and Open throws
    // on an open mutex.
    mutex.Close(0);

    holder.CloseInput(); // the holder closes its mutex and ends
    ASSERT_EQ(holder.WaitExit(), 0);
    ASSERT_TRUE(mutex.Open(exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(mutex.IsOwner());

    // And now this process is the one another process finds.
    THelperProcess other({QStringLiteral("mutex-hold"), name});
    EXPECT_EQ(other.FirstLine(), QStringLiteral("exists=1"));
    other.CloseInput();
    EXPECT_EQ(other.WaitExit(), 0);
}

TEST(MutexTest, LockOfAProcessThatDiedDoesNotBlock)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("mutex"));
    {
        THelperProcess holder({QStringLiteral("mutex-hold"), name});
        ASSERT_EQ(holder.FirstLine(), QStringLiteral("exists=0"));
        // Leaving the scope kills the holder: its lock file stays behind.
    }
    // Without this check the test would also pass if no lock file had been left, and would say
    // nothing about stale locks.
    ASSERT_TRUE(QFile::exists(TMMutex::LockFileName(name)));
    TMMutex mutex;
    mutex.SetMutexName(name);
    bool exists = true;
    ASSERT_TRUE(mutex.Open(exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(mutex.IsOwner());
}
