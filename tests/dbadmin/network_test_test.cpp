/*
 * Checks the network test window, which pings a host four times, then tries a TCP connection and
 * writes each step to a log. The pings are answered by FakeEcho from a prepared list handed in
 * through a factory, so their outcome is fixed; the TCP part really connects to a local port. A
 * test typically builds a window with Form, runs Test and compares the log by line number, text
 * and colour. TICMP and the status texts are also tested without the window.
 */
#include "DbAdminTestApp.h"

#include "dbadmin/UMFBDBNetworkTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHostAddress>
#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <deque>

namespace {

// An echo that answers from a list of prepared replies and keeps what it
// was asked to send.
class FakeEcho : public IMIcmpEcho
{
public:
    explicit FakeEcho(std::deque<TIcmpEchoReply> AReplies) : FReplies(std::move(AReplies)) {}

    int SendEcho(uint32_t AAddress, const QByteArray &AData, int ATimeout, int, int, TIcmpEchoReply &AReply) override
    {
        LastAddress = AAddress;
        LastData = AData;
        LastTimeout = ATimeout;
        // Once the list is used up, every further request times out, so an empty list means that
        // no ping is answered.
        AReply = FReplies.empty() ? TIcmpEchoReply{0, IP_REQ_TIMED_OUT, 0, 0, 0} : FReplies.front();
        if (!FReplies.empty())
            FReplies.pop_front();
        // The result is the number of replies, so an error status counts as none.
        return AReply.Status == IP_SUCCESS ? 1 : 0;
    }

    // Static because the code under test creates and owns the echo through the factory, leaving
    // the test no object to ask. The values outlive the echo and stay until the next request.
    inline static uint32_t LastAddress = 0;
    inline static QByteArray LastData;
    inline static int LastTimeout = 0;

private:
    std::deque<TIcmpEchoReply> FReplies;
};

const uint32_t Localhost = 0x7F000001u;

TIcmpEchoReply Ok(uint32_t ARtt = 3) { return {Localhost, IP_SUCCESS, ARtt, 56, 64}; }
TIcmpEchoReply Status(uint32_t AStatus) { return {0, AStatus, 0, 0, 0}; }

TIcmpEchoFactory Replies(std::deque<TIcmpEchoReply> AReplies)
{
    // Each echo made by the factory gets its own copy of the full list. The four pings of one run
    // must therefore share one echo, or each would see only the first reply.
    return [AReplies] { return std::make_unique<FakeEcho>(AReplies); };
}

QStringList LogLines(const TFormFBDBNetworkTest &AForm)
{
    // An empty log still gives one empty line, so the size is never 0.
    return AForm.cxreLog->toPlainText().split(QLatin1Char('\n'));
}

// The colour of the log line that starts with APrefix (invalid when none).
QColor LineColour(const TFormFBDBNetworkTest &AForm, const QString &APrefix)
{
    for (QTextBlock block = AForm.cxreLog->document()->begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(APrefix))
            return block.begin().fragment().charFormat().foreground().color();
    return QColor();
}

// A local port nobody listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    // Without a port number the system picks a free one, and closing the server leaves it without
    // a listener.
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class NetworkTestTest : public ::testing::Test
{
protected:
    void SetUp() override { DbAdminTestApp(); }

    std::unique_ptr<TFormFBDBNetworkTest> Form(std::deque<TIcmpEchoReply> AReplies, quint16 APort)
    {
        auto form = std::make_unique<TFormFBDBNetworkTest>(nullptr, Replies(std::move(AReplies)));
        form->EditHost->setText(QStringLiteral("127.0.0.1"));
        form->EditPort->setText(QString::number(APort));
        // The field is in seconds: the log reports this 2 as 2000 ms.
        form->seTimeOut->setValue(2);
        return form;
    }
};

} // namespace

TEST_F(NetworkTestTest, PacketLineCountsTheRepliesOfFourPings)
{
    struct Case
    {
        std::deque<TIcmpEchoReply> Replies;
        QString Line;
    };
    // Any status but success counts as lost, whether a timeout or 11003: with one good reply out
    // of four, 3 / 4 gives 75%.
    const Case cases[] = {
        {{Ok(), Ok(), Ok(), Ok()}, "Pakety: odeslané = 4, přijaté = 4, ztracené = 0, ztráta = 0%"},
        {{Ok(), Status(IP_REQ_TIMED_OUT), Ok(), Status(IP_REQ_TIMED_OUT)},
         "Pakety: odeslané = 4, přijaté = 2, ztracené = 2, ztráta = 50%"},
        {{Status(11003), Ok(), Status(IP_REQ_TIMED_OUT), Status(IP_REQ_TIMED_OUT)},
         "Pakety: odeslané = 4, přijaté = 1, ztracené = 3, ztráta = 75%"},
        {{}, "Pakety: odeslané = 4, přijaté = 0, ztracené = 4, ztráta = 100%"},
    };
    for (const Case &c : cases) {
        // The TCP part runs after the pings as well; with a closed port it adds its lines below
        // the ones checked here.
        auto form = Form(c.Replies, ClosedPort());
        form->Test();
        const QStringList lines = LogLines(*form);
        ASSERT_GE(lines.size(), 7) << form->cxreLog->toPlainText().toStdString();
        EXPECT_EQ(lines.at(0), QStringLiteral("Ping na \"127.0.0.1\" 4-krát"));
        EXPECT_EQ(lines.at(5), c.Line);
        EXPECT_EQ(lines.at(6), QStringLiteral(" "));
    }
}

TEST_F(NetworkTestTest, ReplyLinesShowSizeAddressTtlAndTime)
{
    // A time of 0 is written as "<1 ms", any other as "=12 ms".
    auto form = Form({Ok(0), Ok(12), Status(IP_REQ_TIMED_OUT), Status(11003)}, ClosedPort());
    form->Test();
    const QStringList lines = LogLines(*form);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(1), QStringLiteral("56 bytů z 127.0.0.1: ttl=64 čas<1 ms"));
    EXPECT_EQ(lines.at(2), QStringLiteral("56 bytů z 127.0.0.1: ttl=64 čas=12 ms"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Časový limit vypršel"));
    EXPECT_EQ(lines.at(4), QStringLiteral("Destination host unreachable"));
    EXPECT_EQ(LineColour(*form, QStringLiteral("Časový limit")), QColor(Qt::red));
    // LineColour returns an invalid colour for a missing line, which would pass here too; the text
    // check above proves that the line exists.
    EXPECT_NE(LineColour(*form, QStringLiteral("Destination host")), QColor(Qt::red));
    EXPECT_EQ(form->Received(), 2);
}

TEST_F(NetworkTestTest, StatusTexts)
{
    // 11022 follows directly after the named 11021; codes without a text of their own are shown by
    // number.
    const std::pair<uint32_t, const char *> cases[] = {
        {0, "No error"},
        {11001, "Buffer too small"},
        {11010, "Request timed out"},
        {11018, "Bad Destination"},
        {11021, "MTU change"},
        {11050, "General failure"},
        {11255, "Pending"},
        {11022, "ICMP error #11022"},
        {42, "ICMP error #42"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(IcmpStatusText(code), QString::fromUtf8(text)) << code;
}

TEST_F(NetworkTestTest, RequestCarriesTheIdentificationTextThenBlanks)
{
    TICMP icmp(Replies({Ok()}));
    icmp.SetAddress(QStringLiteral("127.0.0.1"));
    icmp.SetTimeout(2000);
    EXPECT_EQ(icmp.Ping(), 1);
    EXPECT_EQ(FakeEcho::LastAddress, Localhost);
    EXPECT_EQ(FakeEcho::LastTimeout, 2000);
    ASSERT_EQ(FakeEcho::LastData.size(), 56);
    // The exact text is left open: it only has to fill the first 45 bytes with something other
    // than blanks.
    EXPECT_NE(FakeEcho::LastData.left(45).trimmed(), QByteArray());
    // The default request has 56 bytes, so 56 - 45 = 11 blanks remain.
    EXPECT_EQ(FakeEcho::LastData.mid(45), QByteArray(11, ' '));
    EXPECT_EQ(icmp.HostIP(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(icmp.ErrorString(), QStringLiteral("No error"));

    // A request shorter than the text carries only its start.
    icmp.SetSize(8);
    // Only the request matters here, so the result of this ping is not looked at.
    icmp.Ping();
    EXPECT_EQ(FakeEcho::LastData.size(), 8);
}

TEST_F(NetworkTestTest, TcpConnectToAListeningPortSucceeds)
{
    QTcpServer server;
    // The system completes the connection for a listening socket by itself, so the server needs no
    // event handling while Test runs.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto form = Form({Ok(), Ok(), Ok(), Ok()}, server.serverPort());
    form->Test();
    const QString expected = QStringLiteral("Připojuji se k \"127.0.0.1\", port %1, time out 2000 ms .. OK")
                                 .arg(server.serverPort());
    // On success the OK is added to the connect line itself, so that line is the last one.
    EXPECT_EQ(LogLines(*form).last(), expected) << form->cxreLog->toPlainText().toStdString();
}

TEST_F(NetworkTestTest, TcpConnectToAClosedPortLogsTheErrorInRed)
{
    const quint16 port = ClosedPort();
    auto form = Form({Ok(), Ok(), Ok(), Ok()}, port);
    form->Test();
    const QStringList lines = LogLines(*form);
    ASSERT_GE(lines.size(), 2);
    // On failure the connect line stays without the OK and the error follows as a line of its own.
    EXPECT_EQ(lines.at(lines.size() - 2),
              QStringLiteral("Připojuji se k \"127.0.0.1\", port %1, time out 2000 ms").arg(port));
    // The wording of the error is not fixed, so only its presence and its colour are checked.
    EXPECT_FALSE(lines.last().isEmpty());
    EXPECT_EQ(LineColour(*form, lines.last()), QColor(Qt::red));
    EXPECT_TRUE(form->ActionTest->isEnabled());
}

TEST_F(NetworkTestTest, FailuresEndTheTestAndRestoreTheWindow)
{
    // A port that is not a number, and an echo that cannot be made.
    auto badPort = Form({Ok(), Ok(), Ok(), Ok()}, 0);
    badPort->EditPort->setText(QStringLiteral("30x"));
    EXPECT_THROW(badPort->Test(), std::exception);
    // The pings were done before the port text was converted, so their count survives the
    // exception.
    EXPECT_EQ(badPort->Received(), 4);

    TFormFBDBNetworkTest noEcho(nullptr, []() -> std::unique_ptr<IMIcmpEcho> {
        throw TICMPException(QStringLiteral("Unable to get ping handle"));
    });
    noEcho.EditHost->setText(QStringLiteral("127.0.0.1"));
    EXPECT_THROW(noEcho.Test(), TICMPException);
    // The echo is created before the first log line, so not even the heading is written.
    EXPECT_EQ(noEcho.cxreLog->toPlainText(), QString());

    for (TFormFBDBNetworkTest *form : {badPort.get(), &noEcho}) {
        EXPECT_TRUE(form->ActionTest->isEnabled());
        EXPECT_TRUE(form->EditHost->isEnabled());
        EXPECT_TRUE(form->EditPort->isEnabled());
        // Null means that no override cursor is left on the application's stack, so the wait
        // cursor was taken back on the way out.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(NetworkTestTest, ShowNetworkTestSplitsTheServerAndStartsOnlyWhenAsked)
{
    struct Case
    {
        QString Server;
        bool Auto;
        QString Host;
        QString Port;
        bool Started;
    };
    // The port is split off at the slash and is 3050 when there is none. A blank server keeps its
    // blanks and never starts by itself, even with Auto set.
    const Case cases[] = {
        {"dbserver/3051", false, "dbserver", "3051", false},
        {"dbserver", true, "dbserver", "3050", true},
        {"  ", true, "  ", "3050", false},
    };
    for (const Case &c : cases) {
        QString host, port;
        // Begins as true so that a lambda that never ran cannot pass for a test that was not
        // started.
        bool started = true;
        // Capturing by reference is fine because ShowNetworkTest returns only after the lambda has
        // closed the window.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TFormFBDBNetworkTest *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            host = form->EditHost->text();
            port = form->EditPort->text();
            started = form->Timer1->isActive();
            // The state is read first; stopping the timer then keeps a pending automatic test from
            // running while the window closes.
            form->Timer1->stop();
            form->reject();
        });
        ShowNetworkTest(c.Server, c.Auto, nullptr, Replies({}));
        EXPECT_EQ(host, c.Host) << c.Server.toStdString();
        EXPECT_EQ(port, c.Port) << c.Server.toStdString();
        EXPECT_EQ(started, c.Started) << c.Server.toStdString();
    }
}
