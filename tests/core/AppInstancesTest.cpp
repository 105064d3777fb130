// The single-instance guard: a second copy ends at once and brings the first
// to the front.
#include "core/UMAppInstances.h"
#include "tests/core/CoreTestApp.h"
#include "updater/InstanceHelper.h"

#include <QMainWindow>

#include <gtest/gtest.h>

// The three helper processes share one mutex name and one message text, which is what makes them
// copies of the same program.
TEST(AppInstancesTest, SecondCopyEndsAndTheFirstComesToTheFront)
{
    EnsureWidgetApp();
    const QString mutex = UniqueName(QStringLiteral("NIRAVEL-TARU"));
    const QString message = UniqueName(QStringLiteral("TARU Activate Msg"));

    THelperProcess first({QStringLiteral("guard"), mutex, message});
    ASSERT_EQ(first.FirstLine(), QStringLiteral("first"));

    THelperProcess second({QStringLiteral("guard"), mutex, message});
    EXPECT_EQ(second.FirstLine(), QStringLiteral("second"));
    // The second copy must end within three seconds with exit code 3, while the first is still
    // running and waiting for its message.
    EXPECT_EQ(second.WaitExit(3000), 3);

    // The first copy was minimised; the activation restored it.
    EXPECT_EQ(first.ReadLine(), QStringLiteral("activated"));
    EXPECT_EQ(first.WaitExit(), 0);

    // With the first copy gone the next start is a first copy again.
    THelperProcess third({QStringLiteral("guard"), mutex, message});
    EXPECT_EQ(third.FirstLine(), QStringLiteral("first"));
}

TEST(AppInstancesTest, OnlyTheExactActivationMessageRestoresTheWindow)
{
    EnsureWidgetApp();
    const QString message = UniqueName(QStringLiteral("TARU Activate Msg"));
    QMainWindow window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    TMOneAppInstance guard(UniqueName(QStringLiteral("mutex")), message);
    EXPECT_FALSE(guard.MutexAllreadyExists());
    EXPECT_EQ(TMOneAppInstance::MainForm(), &window);

    TMMessageRecord record;
    // The upper-case text differs from the registered one only in its letters' case, so the window
    // must stay minimised; the exact text then restores it. The order matters, since a restored
    // window could not show that the first message was ignored.
    guard.MessageReceived(nullptr, record, message.toUpper());
    EXPECT_TRUE(window.isMinimized());
    guard.MessageReceived(nullptr, record, message);
    EXPECT_FALSE(window.isMinimized());
}

TEST(AppInstancesTest, SecondGuardInOneProcessSeesTheFirst)
{
    EnsureWidgetApp();
    const QString mutex = UniqueName(QStringLiteral("mutex"));
    ASSERT_TRUE(CheckOneAppInstance(mutex, UniqueName(QStringLiteral("msg"))));
    // The first guard is held by the process until FreeOneAppInstance, so this one must be created
    // before that call to see the mutex taken.
    TMOneAppInstance other(mutex, QString());
    EXPECT_TRUE(other.MutexAllreadyExists());
    // Releases the process-wide guard so that it does not outlast the test.
    FreeOneAppInstance();
}
