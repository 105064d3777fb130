/*
 * Answers HTTP or HTTPS requests on a free loopback port from a table of paths, so that a client
 * can be tested without a network. The constructor picks the kind of server and starts listening;
 * a test then fills the table with Route or Redirect and gives the client the address from Url.
 * Arriving connections go to Serve, which gathers the request head, notes the path in Requested
 * and sends one response before closing. This runs on signals, so the thread must process events
 * while the client waits.
 */
#pragma once
// A loopback web server for the updater's tests: plain HTTP, or HTTPS with
// a certificate for "localhost" made by the openssl command and added to
// this process's default SSL configuration (so that the client trusts it,
// as it would trust the maker's server). Each path answers with a fixed
// status, headers and body.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

struct TTestRoute
{
    int Status = 200;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
};

class TTestHttpServer : public QObject
{
public:
    explicit TTestHttpServer(bool ATls)
    {
        if (ATls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(ServerConfiguration());
            FServer = server;
        } else {
            FServer = new QTcpServer(this);
        }
        connect(FServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = FServer->nextPendingConnection())
                Serve(socket);
        });
        // No port is given, so the system picks a free one and several servers can run side by
        // side; Url reads the number back.
        FServer->listen(QHostAddress::LocalHost);
    }

    QString Url(const QString &APath) const
    {
        // The host must be the name localhost and not a numeric address, because the certificate
        // is issued for that name.
        return QStringLiteral("%1://localhost:%2%3")
            .arg(qobject_cast<QSslServer *>(FServer) ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(FServer->serverPort())
            .arg(APath);
    }

    void Route(const QString &APath, const TTestRoute &ARoute) { FRoutes.insert(APath.toUtf8(), ARoute); }
    void Redirect(const QString &APath, const QString &ATarget)
    {
        Route(APath, {302, QByteArray(), {{"Location", ATarget.toUtf8()}}});
    }
    QList<QByteArray> Requested;

private:
    // One certificate for the test process, trusted by its clients.
    static QSslConfiguration ServerConfiguration()
    {
        // Built once by the first TLS server and shared by later ones. Clients must take the
        // default settings after this point, or they will not know the certificate.
        static QSslConfiguration configuration = [] {
            static QTemporaryDir dir;
            const QString key = dir.filePath(QStringLiteral("key.pem"));
            const QString cert = dir.filePath(QStringLiteral("cert.pem"));
            QProcess openssl;
            openssl.setStandardOutputFile(QProcess::nullDevice());
            openssl.setStandardErrorFile(QProcess::nullDevice());
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                           "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert});
            openssl.waitForFinished(60000);
            QFile keyFile(key);
            keyFile.open(QIODevice::ReadOnly);
            QFile certFile(cert);
            certFile.open(QIODevice::ReadOnly);
            const QSslCertificate certificate(&certFile, QSsl::Pem);
            QSslConfiguration server = QSslConfiguration::defaultConfiguration();
            server.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
            server.setLocalCertificate(certificate);
            server.setPeerVerifyMode(QSslSocket::VerifyNone);
            QSslConfiguration client = QSslConfiguration::defaultConfiguration();
            client.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(client);
            return server;
        }();
        return configuration;
    }

    void Serve(QTcpSocket *ASocket)
    {
        // A request head may arrive in several pieces, so they are gathered here until the blank
        // line comes; the shared pointer keeps the buffer as long as the connected lambda lives.
        auto buffer = std::make_shared<QByteArray>();
        connect(ASocket, &QTcpSocket::readyRead, ASocket, [this, ASocket, buffer] {
            *buffer += ASocket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            // "GET /update.json HTTP/1.1" gives "/update.json"; value(1) yields an empty path
            // where a line has no second word.
            const QByteArray path = first.value(1);
            Requested << path;
            const auto it = FRoutes.constFind(path);
            const TTestRoute route = it != FRoutes.constEnd() ? *it : TTestRoute{404, "not found", {}};
            QByteArray response = "HTTP/1.1 " + QByteArray::number(route.Status) + " X\r\n";
            bool hasLength = false;
            for (const auto &header : route.Headers) {
                response += header.first + ": " + header.second + "\r\n";
                hasLength = hasLength || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
            }
            // A route may announce a length of its own, which then stands even if the body
            // differs; otherwise the body is measured, which gives 0 for a redirect.
            if (!hasLength)
                response += "Content-Length: " + QByteArray::number(route.Body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n" + route.Body;
            ASocket->write(response);
            // Bytes still waiting are written out before the connection closes.
            ASocket->disconnectFromHost();
        });
        connect(ASocket, &QTcpSocket::disconnected, ASocket, &QObject::deleteLater);
    }

    QTcpServer *FServer = nullptr;
    QHash<QByteArray, TTestRoute> FRoutes;
};
