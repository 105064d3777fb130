/*
 * Builds a dialog that checks a server in two steps, echo requests and then a TCP connection, and
 * writes coloured lines to a read-only log. ShowNetworkTest fills in host and port and may start
 * Timer1, which triggers ActionTest; the button triggers the same action, so both run Test through
 * MDBGuarded. Test counts answers in FReceived through the reply callback and then hands the host
 * to TestTcpConnect. Host, port and action stay disabled meanwhile, and a scope object enables
 * them again even when an exception leaves Test.
 */
#include "dbadmin/UMFBDBNetworkTest.h"

#include "dbadmin/UMDBUtilsFormRtn.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Also the divisor of the loss percentage in Test, so it must not be 0.
const int PingCount = 4;

// Restores the window after a test, however it ended.
class TNetworkTestEnd
{
public:
    explicit TNetworkTestEnd(TFormFBDBNetworkTest &AForm) : FForm(AForm)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Enabling ActionTest emits its changed signal, which enables ButtonTest as well. Qt keeps
    // override cursors on a stack, so the restore must pair with the one set in the constructor.
    ~TNetworkTestEnd()
    {
        FForm.ActionTest->setEnabled(true);
        FForm.EditHost->setEnabled(true);
        FForm.EditPort->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }

private:
    TFormFBDBNetworkTest &FForm;
};

} // namespace

TFormFBDBNetworkTest::TFormFBDBNetworkTest(QWidget *AParent, TIcmpEchoFactory AEchoFactory)
    : QDialog(AParent), FEchoFactory(std::move(AEchoFactory))
{
    setObjectName(QStringLiteral("FormFBDBNetworkTest"));
    setWindowTitle(QStringLiteral("Test připojení k databázovému serveru"));

    EditHost = new QLineEdit(this);
    EditHost->setObjectName(QStringLiteral("EditHost"));
    EditPort = new QLineEdit(QStringLiteral("3050"), this);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    seTimeOut = new QSpinBox(this);
    seTimeOut->setObjectName(QStringLiteral("seTimeOut"));
    seTimeOut->setRange(1, 600);
    seTimeOut->setValue(5);
    cxreLog = new QTextEdit(this);
    cxreLog->setObjectName(QStringLiteral("cxreLog"));
    cxreLog->setReadOnly(true);

    ActionTest = new QAction(QStringLiteral("&Test"), this);
    ActionTest->setObjectName(QStringLiteral("ActionTest"));
    connect(ActionTest, &QAction::triggered, this, [this] { MDBGuarded([this] { Test(); }); });
    ButtonTest = new QPushButton(ActionTest->text(), this);
    ButtonTest->setDefault(true);
    connect(ButtonTest, &QPushButton::clicked, ActionTest, &QAction::trigger);
    // The button does not follow the action by itself, so its enabled state is copied on each
    // change and Test has to switch only the action.
    connect(ActionTest, &QAction::changed, ButtonTest, [this] { ButtonTest->setEnabled(ActionTest->isEnabled()); });
    ButtonClose = new QPushButton(QStringLiteral("&Konec"), this);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // The timer repeats every 10 ms until stopped, and the event loop in TestTcpConnect
        // delivers timers too, so it must stop before the test starts.
        Timer1->stop();
        ActionTest->trigger();
    });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Server:"), EditHost);
    fields->addRow(QStringLiteral("Port:"), EditPort);
    fields->addRow(QStringLiteral("Time out:"), seTimeOut);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonTest);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("Zprávy:"), this));
    layout->addWidget(cxreLog, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    CreateMDBEnterAsTab(this);
}

void TFormFBDBNetworkTest::AddLog(const QString &AText, const QColor &AColor)
{
    QTextCursor cursor(cxreLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(AColor.isValid() ? AColor : palette().color(QPalette::Text));
    for (const QString &line : AText.split(QLatin1Char('\n'))) {
        // The new block comes before a line, not after it, so the last block stays the latest
        // message and TestTcpConnect can append its result there.
        if (!cxreLog->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line, format);
    }
    repaint();
}

// Only a reply with error code 0 counts as received. A round trip of 0 prints as "čas<1 ms", one
// of 12 as "čas=12 ms".
void TFormFBDBNetworkTest::IcmpEchoReply(TICMP *ASender)
{
    if (ASender->ErrorCode() == IP_REQ_TIMED_OUT)
        AddLog(QStringLiteral("Časový limit vypršel"), Qt::red);
    else if (ASender->ErrorCode() != 0)
        AddLog(ASender->ErrorString());
    else {
        ++FReceived;
        const TIcmpEchoReply &reply = ASender->Reply();
        const QString time = reply.RoundTripTime == 0 ? QStringLiteral("<1")
                                                      : QStringLiteral("=") + QString::number(reply.RoundTripTime);
        AddLog(QStringLiteral("%1 bytů z %2: ttl=%3 čas%4 ms")
                   .arg(reply.DataSize)
                   .arg(TICMP::DottedAddress(reply.Address))
                   .arg(reply.TTL)
                   .arg(time));
    }
}

void TFormFBDBNetworkTest::Test()
{
    FReceived = 0;
    cxreLog->clear();
    ActionTest->setEnabled(false);
    EditHost->setEnabled(false);
    EditPort->setEnabled(false);
    // Stands ahead of the steps that can raise, so a port text rejected in TestTcpConnect still
    // leaves the window usable.
    TNetworkTestEnd end(*this);

    const QString host = EditHost->text();
    TICMP icmp(FEchoFactory);
    icmp.SetAddress(host);
    icmp.SetTimeout(2000);
    icmp.SetOnDisplay([this](TICMP *, const QString &AMsg) { AddLog(AMsg, Qt::red); });
    icmp.SetOnEchoReply([this](TICMP *ASender, int) { IcmpEchoReply(ASender); });

    AddLog(QStringLiteral("Ping na \"%1\" %2-krát").arg(host).arg(PingCount));
    for (int i = 0; i < PingCount; ++i) {
        try {
            icmp.Ping();
        } catch (const std::exception &e) {
            // A ping that raises is logged and the next one still runs; FReceived does not grow,
            // so it ends up among the lost.
            AddLog(QString::fromUtf8(e.what()), Qt::red);
        }
        repaint();
    }
    // With 3 answers, 1 is lost and the loss is 1 * 100 / 4 = 25. Multiplying first matters, since
    // 1 / 4 is 0 in integers.
    const int lost = PingCount - FReceived;
    AddLog(QStringLiteral("Pakety: odeslané = %1, přijaté = %2, ztracené = %3, ztráta = %4%")
               .arg(PingCount)
               .arg(FReceived)
               .arg(lost)
               .arg(lost * 100 / PingCount));
    AddLog(QStringLiteral(" "));
    TestTcpConnect(host);
}

void TFormFBDBNetworkTest::TestTcpConnect(const QString &AHost)
{
    bool ok = false;
    const int port = EditPort->text().trimmed().toInt(&ok);
    if (!ok)
        throw TICMPException(QStringLiteral("'%1' není platné celé číslo").arg(EditPort->text()));
    const int timeout = seTimeOut->value() * 1000;
    AddLog(QStringLiteral("Připojuji se k \"%1\", port %2, time out %3 ms").arg(AHost).arg(port).arg(timeout));

    // The window keeps painting while the connection is being made.
    QTcpSocket socket;
    QEventLoop wait;
    QTimer timer;
    timer.setSingleShot(true);
    // Whichever comes first, timeout, connection or error, ends the wait; the code below tells
    // them apart by the socket's state, not by the signal.
    connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(&socket, &QTcpSocket::connected, &wait, &QEventLoop::quit);
    connect(&socket, &QTcpSocket::errorOccurred, &wait, &QEventLoop::quit);
    socket.connectToHost(AHost, static_cast<quint16>(port));
    timer.start(timeout);
    // A quit sent before exec is lost, so after an immediate failure the loop would run until the
    // timeout. User input is held back to keep the dialog from being closed or used mid-test.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        wait.exec(QEventLoop::ExcludeUserInputEvents);

    if (socket.state() == QAbstractSocket::ConnectedState) {
        // Written directly because AddLog would start a new line; " .. OK" belongs at the end of
        // the "Připojuji se" message.
        QTextCursor cursor(cxreLog->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" .. OK"));
        socket.disconnectFromHost();
    } else if (socket.error() != QAbstractSocket::UnknownSocketError) {
        AddLog(socket.errorString(), Qt::red);
    } else {
        // No error was reported and the attempt is still pending, so it is dropped at once.
        socket.abort();
        AddLog(QStringLiteral("Connection timed out"), Qt::red);
    }
    repaint();
}

void ShowNetworkTest(const QString &AServer, bool AAutoPing, QWidget *AParent, TIcmpEchoFactory AEchoFactory)
{
    TFormFBDBNetworkTest form(AParent, std::move(AEchoFactory));
    QString host;
    int port = 3050;
    SplitHostPort(AServer, host, port);
    form.EditHost->setText(host);
    form.EditPort->setText(QString::number(port));
    // Started before exec, the timer can fire only once the dialog's event loop runs, so the test
    // begins with the window open.
    if (AAutoPing && !AServer.trimmed().isEmpty())
        form.Timer1->start();
    form.exec();
}
