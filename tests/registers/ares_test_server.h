#pragma once
// A loopback HTTP server for the business-register client: it records each
// request's path and query and answers with the reply set for it, answers
// nothing at all, or sends more than the client takes.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <vector>

class TAresTestServer : public QObject
{
public:
    enum TMode { Answer, Silent, Oversized };

    TAresTestServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }

    QString BaseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

    // The reply for a request whose query holds AKey (by its decoded value
    // of "ico"; "*" answers every request).
    void SetReply(const QString &AKey, const QByteArray &ABody) { FReplies[AKey] = ABody; }
    void SetMode(TMode AMode) { FMode = AMode; }

    struct TRequest
    {
        QString Path;
        QByteArray RawQuery;
        // The query decoded as a CGI program reads it: "+" is a blank,
        // %XX the byte XX.
        std::map<QString, QString> Items;
    };
    const std::vector<TRequest> &Requests() const { return FRequests; }

private:
    void Read(QTcpSocket *ASocket)
    {
        FBuffer[ASocket] += ASocket->readAll();
        const QByteArray &data = FBuffer[ASocket];
        if (!data.contains("\r\n\r\n"))
            return;
        const QByteArray target = data.left(data.indexOf("\r\n")).split(' ').value(1);
        TRequest request;
        const int question = target.indexOf('?');
        request.Path = QString::fromUtf8(target.left(question < 0 ? target.size() : question));
        request.RawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        for (const QByteArray &pair : request.RawQuery.split('&')) {
            const int eq = pair.indexOf('=');
            QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            value.replace('+', ' ');
            request.Items[QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq)))] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
        FRequests.push_back(request);
        if (FMode == Silent)
            return;
        QByteArray body;
        if (FMode == Oversized) {
            body = QByteArray(64 * 1024, 'x');
        } else {
            const auto it = request.Items.count(QStringLiteral("ico")) ? FReplies.find(request.Items[QStringLiteral("ico")])
                                                                       : FReplies.end();
            body = it != FReplies.end() ? it->second : FReplies[QStringLiteral("*")];
        }
        ASocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\nConnection: close\r\n");
        ASocket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        ASocket->write(body);
        ASocket->disconnectFromHost();
    }

    QTcpServer FServer;
    TMode FMode = Answer;
    std::map<QString, QByteArray> FReplies;
    std::map<QTcpSocket *, QByteArray> FBuffer;
    std::vector<TRequest> FRequests;
};
