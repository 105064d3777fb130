// Registered messages between the programs of one user.
#include "updater/common/UMUserWindowMessage.h"
#include "updater/InstanceHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Arrivals recorded by OnMessage.
struct TArrivals
{
    // The record is copied on arrival, so tests can look at it after the handler has returned.
    struct TOne
    {
        QString Name;
        TMMessageRecord Record;
    };
    QList<TOne> Items;

    void Bind(TMUserWindowMessage &AComponent)
    {
        // The handler keeps a pointer to this object, which must therefore stay in place while
        // messages can still arrive.
        AComponent.OnMessage = [this](TMUserWindowMessage *, TMMessageRecord &AMessage, const QString &AName) {
            Items.append({AName, AMessage});
        };
    }
    // Processes events until ACount messages arrived or the time is up.
    bool WaitFor(int ACount, int ATimeoutMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        // ACount is the total since this object was made, not the number of new arrivals. Waiting
        // in steps of up to 20 ms lets the handler run in this thread; without processing events
        // nothing would be recorded. To prove that nothing comes, a test passes a short time and
        // expects false.
        while (Items.size() < ACount && timer.elapsed() < ATimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Items.size() >= ACount;
    }
};

} // namespace

TEST(UserWindowMessageTest, NamingRules)
{
    EnsureCoreApp();
    TMUserWindowMessage component;
    component.setObjectName(QStringLiteral("MUserWindowMessage1"));
    const QString name = UniqueName(QStringLiteral("msg"));
    // With false the item is added but not registered; RegisterMessages can do that later.
    component.Messages().Add(name, false);
    EXPECT_EQ(ErrorOf<EMUserWindowMessageError>([&] { component.Messages().Add(name, false); }),
              QStringLiteral("MUserWindowMessage1:\r\nZpráva \"%1\" je již registrována").arg(name));
    EXPECT_EQ(ErrorOf<EMUserWindowMessageError>([&] { component.Messages().Add(QString(), false); }),
              QStringLiteral("MUserWindowMessage1:\r\nJméno zprávy nesmí být prázdné"));
    // Refused names leave no item behind.
    EXPECT_EQ(component.Messages().Count(), 1);

    // Renaming an item to its own name is allowed; to another item's name not.
    TMMessage *other = component.Messages().Add(name + QStringLiteral("-2"), false);
    // The check for duplicates has to leave out the item being renamed, or setting its own name
    // again would fail.
    other->SetMsgName(name + QStringLiteral("-2"));
    EXPECT_FALSE(ErrorOf<EMUserWindowMessageError>([&] { other->SetMsgName(name); }).isEmpty());
    // Names are compared exactly.
    EXPECT_EQ(component.Messages().MsgByName(name.toUpper()), nullptr);
    // The first item is still found under its old name after the refused rename of the second.
    EXPECT_EQ(component.Messages().MsgByName(name), component.Messages().Items(0));
}

TEST(UserWindowMessageTest, SendingNeedsAKnownRegisteredName)
{
    EnsureCoreApp();
    TMUserWindowMessage component;
    component.setObjectName(QStringLiteral("MUserWindowMessage1"));
    const QString name = UniqueName(QStringLiteral("msg"));
    TMMessage *item = component.Messages().Add(name, false);
    // Number 0 marks an item that is not registered yet, and sending by its name throws. An
    // unknown name gives a different error, so the two mistakes can be told apart.
    EXPECT_EQ(item->MsgNumber(), 0u);
    EXPECT_FALSE(item->IsRegistered());
    EXPECT_EQ(ErrorOf<EMUserWindowMessageError>([&] { component.BroadcastMsg(name, 18, 8, 0, 0); }),
              QStringLiteral("MUserWindowMessage1:\r\nZpráva \"%1\" není registrována").arg(name));
    EXPECT_EQ(ErrorOf<EMUserWindowMessageError>([&] { component.PostMsg(QStringLiteral("nikdo"), 1, 0, 0); }),
              QStringLiteral("MUserWindowMessage1:\r\nZpráva \"nikdo\" neexistuje"));

    component.RegisterMessages();
    EXPECT_TRUE(item->IsRegistered());
    // This is the range that Windows uses for registered window messages.
    EXPECT_GE(item->MsgNumber(), 0xC000u);
    EXPECT_LE(item->MsgNumber(), 0xFFFFu);
    // The number is derived from the name alone, so separate programs arrive at the same one
    // without an exchange.
    EXPECT_EQ(item->MsgNumber(), TMMessage::NumberOfName(name));
}

TEST(UserWindowMessageTest, PostedMessageReachesTheAddressedProcessOnly)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("msg"));
    TMUserWindowMessage receiver;
    // Another name is registered ahead of the wanted one, so a handler that reported simply the
    // first item would be noticed.
    receiver.Messages().Add(QStringLiteral("%1-other").arg(name), true);
    receiver.Messages().Add(name, true);
    TArrivals arrivals;
    arrivals.Bind(receiver);

    // The process id addresses the receiver, and a process may post to itself. The negative second
    // value checks that the sign survives the trip.
    EXPECT_TRUE(receiver.PostMsg(name, QCoreApplication::applicationPid(), 42, -7));
    ASSERT_TRUE(arrivals.WaitFor(1));
    EXPECT_EQ(arrivals.Items[0].Name, name);
    EXPECT_EQ(arrivals.Items[0].Record.Msg, TMMessage::NumberOfName(name));
    EXPECT_EQ(arrivals.Items[0].Record.WParam, 42);
    EXPECT_EQ(arrivals.Items[0].Record.LParam, -7);

    // No program with that id listens: not delivered.
    EXPECT_FALSE(receiver.PostMsg(name, 0x7ffffff0, 1, 1));
}

TEST(UserWindowMessageTest, BroadcastSkipsTheOwnProcessOnlyWhenAsked)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("msg"));
    TMUserWindowMessage component;
    component.Messages().Add(name, true);
    TArrivals arrivals;
    arrivals.Bind(component);

    // The result counts the processes reached. This one is the sole holder of the unique name, so
    // leaving it out gives 0, and without that flag the same call gives 1.
    EXPECT_EQ(component.BroadcastMsg(name, MWMsg::BSF_IGNORECURRENTTASK | MWMsg::BSF_POSTMESSAGE,
                                     MWMsg::BSM_APPLICATIONS, 1, 2),
              0);
    EXPECT_FALSE(arrivals.WaitFor(1, 300));
    EXPECT_EQ(component.BroadcastMsg(name, MWMsg::BSF_POSTMESSAGE, MWMsg::BSM_APPLICATIONS, 3, 4), 1);
    ASSERT_TRUE(arrivals.WaitFor(1));
    // The first recorded value is 3 and not 1, so the broadcast that was to skip this process did
    // not turn up late either.
    EXPECT_EQ(arrivals.Items[0].Record.WParam, 3);
}

TEST(UserWindowMessageTest, BroadcastReachesAnotherProcessAndBack)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("msg"));

    THelperProcess listener({QStringLiteral("msg-listen"), name});
    // Waiting for this line makes sure that the listener has registered before the broadcast goes
    // out.
    ASSERT_EQ(listener.FirstLine(), QStringLiteral("ready"));
    TMUserWindowMessage component;
    component.Messages().Add(name, true);
    // This process has registered the name too, yet the result is 1: the flags passed here leave
    // the sender out. The listener ends by itself after one message.
    EXPECT_EQ(component.BroadcastMsg(name, 18, 8, 7, -3), 1);
    EXPECT_EQ(listener.ReadLine(), QStringLiteral("got 7 -3"));
    EXPECT_EQ(listener.WaitExit(), 0);

    // The other direction: this process is the receiver.
    TArrivals arrivals;
    // Bound only now, so the list starts empty for the opposite direction.
    arrivals.Bind(component);
    THelperProcess sender({QStringLiteral("msg-broadcast"), name, QStringLiteral("5"), QStringLiteral("6")});
    EXPECT_EQ(sender.FirstLine(), QStringLiteral("reached=1"));
    // The sender has already counted this process as reached, but the handler runs only once
    // events are processed here.
    ASSERT_TRUE(arrivals.WaitFor(1));
    EXPECT_EQ(arrivals.Items[0].Record.WParam, 5);
    EXPECT_EQ(arrivals.Items[0].Record.LParam, 6);
    EXPECT_EQ(sender.WaitExit(), 0);
}

TEST(UserWindowMessageTest, ReceiverThatDiedIsSkipped)
{
    EnsureCoreApp();
    const QString name = UniqueName(QStringLiteral("msg"));
    {
        THelperProcess listener({QStringLiteral("msg-listen"), name});
        ASSERT_EQ(listener.FirstLine(), QStringLiteral("ready"));
        // Killed on leaving the scope; its socket file stays behind.
    }
    TMUserWindowMessage component;
    component.Messages().Add(name, true);
    // A socket file left by a dead process must neither count as a receiver nor make the broadcast
    // fail.
    EXPECT_EQ(component.BroadcastMsg(name, 18, 8, 0, 0), 0);
}
