#pragma once
// The window "Test připojení k databázovému serveru": pings the server four
// times, then opens a TCP connection to the database port, and logs both.

#include "dbadmin/UMFBDBIcmp.h"

#include <QColor>
#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QTimer;

class TFormFBDBNetworkTest : public QDialog
{
    Q_OBJECT

public:
    // Without AEchoFactory the pings use the system's echo.
    explicit TFormFBDBNetworkTest(QWidget *AParent = nullptr, TIcmpEchoFactory AEchoFactory = {});

    QLineEdit *EditHost = nullptr;
    QLineEdit *EditPort = nullptr;
    QSpinBox *seTimeOut = nullptr; // seconds
    QTextEdit *cxreLog = nullptr;
    QAction *ActionTest = nullptr;
    QPushButton *ButtonTest = nullptr;
    QPushButton *ButtonClose = nullptr;
    QTimer *Timer1 = nullptr;

    int Received() const { return FReceived; }

    // "&Test": the four pings and the TCP connect. Raises for an ICMP that
    // cannot be made and for a port that is not a number.
    void Test();
    // Appends each line of AText in AColor (invalid: the normal text colour).
    void AddLog(const QString &AText, const QColor &AColor = QColor());

private:
    void IcmpEchoReply(TICMP *ASender);
    void TestTcpConnect(const QString &AHost);

    TIcmpEchoFactory FEchoFactory;
    int FReceived = 0;
};

// Opens the test modally for the server text ("host" or "host/port"); with
// AAutoPing and a server given the test starts by itself.
void ShowNetworkTest(const QString &AServer, bool AAutoPing, QWidget *AParent = nullptr,
                     TIcmpEchoFactory AEchoFactory = {});
