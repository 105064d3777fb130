/*
 * Tests the live list of users attached to a Firebird database, from opening its window to ending
 * its worker. Each test gets a fresh embedded database and calls ShowConnectedUsers, which returns
 * a worker whose form fills in later, so results are polled with WaitFor while the GUI thread
 * keeps processing events. The expected counts come from the attachments a test has open itself.
 * Worker and window are held in QPointers, which turn null on deletion, and that is how the tests
 * see that a list has ended.
 */
#include "DbAdminTestApp.h"

#include "dbadmin/UMFBDBConnectedUserList.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStandardItemModel>

using testsupport::TempDatabase;

namespace {

// Processes the GUI thread's events until APred holds or AMs have passed.
bool WaitFor(const std::function<bool()> &APred, int AMs = 5000)
{
    QDeadlineTimer deadline(AMs);
    // APred is tested before the deadline, so a condition that already holds succeeds even with
    // AMs of 0.
    while (!APred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The rows of the list: user name -> number of attachments.
QMap<QString, int> Rows(const TFormFBDBConnectedUserList &AForm)
{
    QMap<QString, int> rows;
    for (int row = 0; row < AForm.dxmdUsers->rowCount(); ++row)
        rows.insert(AForm.dxmdUsers->item(row, 0)->text(), AForm.dxmdUsers->item(row, 1)->data(Qt::DisplayRole).toInt());
    return rows;
}

class ConnectedUsersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        FDb = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    }

    // Starts the list and waits until its window shows its first rows.
    QPointer<TFBDBConnectedUserListThread> Start()
    {
        // QPointer and not a plain pointer: the worker may be deleted while events are processed,
        // and the lambda below must then see null.
        QPointer<TFBDBConnectedUserListThread> worker = ShowConnectedUsers(FDb->Db());
        EXPECT_TRUE(WaitFor([&] { return worker && worker->Form() && worker->Form()->dxmdUsers->rowCount() > 0; }));
        return worker;
    }

    std::unique_ptr<TempDatabase> FDb;
};

} // namespace

TEST_F(ConnectedUsersTest, ListsEachUserOnceWithTheNumberOfAttachments)
{
    const auto second = FDb->OpenAnother();
    const auto third = FDb->OpenAnother();
    // Both extra attachments are open before the list starts, so its first rows already count
    // them: FDb's own plus two makes 3.
    QPointer<TFBDBConnectedUserListThread> worker = Start();
    ASSERT_TRUE(worker);
    TFormFBDBConnectedUserList *form = worker->Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Seznam připojených uživatelů"));
    EXPECT_EQ(Rows(*form), (QMap<QString, int>{{QStringLiteral("SYSDBA"), 3}}));
    // The owner of the database sees everybody: no note about the limit.
    EXPECT_FALSE(form->LabelOwnOnly->isVisibleTo(form));

    // The next poll sees an attachment that went away.
    QPointer<TFormFBDBConnectedUserList> window = form;
    // Only third is detached. FDb's own attachment and second remain, so the count must fall from
    // 3 to 2 without reopening the window.
    const_cast<db::Attachment &>(*third).Detach();
    EXPECT_TRUE(WaitFor([&] { return window && Rows(*window).value(QStringLiteral("SYSDBA")) == 2; }));

    window->close();
    EXPECT_TRUE(WaitFor([&] { return worker.isNull() && window.isNull(); }));
}

TEST_F(ConnectedUsersTest, OneListPerConnection)
{
    QPointer<TFBDBConnectedUserListThread> worker = Start();
    ASSERT_TRUE(worker);
    // The same attachment already has a running list, so the second call must throw and leave the
    // first worker untouched.
    EXPECT_THROW(ShowConnectedUsers(FDb->Db()), std::exception);
    // The running list goes on.
    EXPECT_TRUE(worker && worker->Form() && worker->Form()->isVisible());

    // Another connection gets its own list.
    const auto other = FDb->OpenAnother();
    QPointer<TFBDBConnectedUserListThread> second = ShowConnectedUsers(*other);
    EXPECT_TRUE(WaitFor([&] { return second && second->Form() && second->Form()->isVisible(); }));

    // Both lists must be closed here, since each has its own worker and window.
    worker->Form()->close();
    second->Form()->close();
    EXPECT_TRUE(WaitFor([&] { return worker.isNull() && second.isNull(); }));
}

TEST_F(ConnectedUsersTest, DisconnectingTheDatabaseStopsTheList)
{
    QPointer<TFBDBConnectedUserListThread> worker = Start();
    ASSERT_TRUE(worker);
    QPointer<TFormFBDBConnectedUserList> window = worker->Form();
    // The window is not closed by the test: detaching alone must end both the worker and its form.
    FDb->Db().Detach();
    EXPECT_TRUE(WaitFor([&] { return worker.isNull() && window.isNull(); }));
}

TEST_F(ConnectedUsersTest, NotConnectedIsRefused)
{
    FDb->Db().Detach();
    EXPECT_THROW(ShowConnectedUsers(FDb->Db()), std::exception);
}

TEST_F(ConnectedUsersTest, AnOrdinaryUserIsToldThatOnlyHisAttachmentsAreListed)
{
    db::ConnectParams params = FDb->Params();
    params.User = QStringLiteral("SVARECKA");
    params.Password.clear();
    db::Attachment ordinary(params);
    // This attachment stays open during the test, yet the row for SVARECKA must still count 1, the
    // ordinary attachment alone.
    const auto admin = FDb->OpenAnother();

    QPointer<TFBDBConnectedUserListThread> worker = ShowConnectedUsers(ordinary);
    ASSERT_TRUE(WaitFor([&] { return worker && worker->Form() && worker->Form()->dxmdUsers->rowCount() > 0; }));
    TFormFBDBConnectedUserList *form = worker->Form();
    EXPECT_TRUE(form->LabelOwnOnly->isVisibleTo(form));
    EXPECT_EQ(Rows(*form).value(QStringLiteral("SVARECKA")), 1);
    form->close();
    EXPECT_TRUE(WaitFor([&] { return worker.isNull(); }));
}
