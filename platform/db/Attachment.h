#pragma once
// One attachment (connection) to a Firebird database.
//
// The local version opens the database file through the embedded engine (a
// plain file path); the server version reaches a Firebird server over TCP/IP
// (`host[/port]:path`). One attachment, and everything made on it, is used by
// one thread at a time: a worker thread opens its own.

#include <ibase.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Transaction;

struct ConnectParams
{
    QString Database; // file path, or host[/port]:path
    QString User = QStringLiteral("SYSDBA");
    QString Password;
    QString Role;
    QString Charset = QStringLiteral("UTF8");
};

class Attachment
{
public:
    Attachment() = default;
    explicit Attachment(const ConnectParams &params) { Attach(params); }
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // Opens the database; raises EFbError with the engine's codes and text.
    void Attach(const ConnectParams &params);
    // Creates a new database (dialect 3, the given page size and default
    // character set) and stays attached to it.
    void Create(const ConnectParams &params, int pageSize = 8192, const QString &defaultCharset = QStringLiteral("UTF8"));
    // What Detach does with transactions still running on the attachment.
    enum class OpenTransactions {
        Refuse,   // the engine refuses: EFbError, and the attachment stays open
        RollBack, // every transaction object on it is rolled back first
    };
    // Closes the attachment. A lost connection is closed without an error;
    // any other failure raises and leaves the attachment open, so that its
    // handle is never lost while the server keeps it.
    void Detach(OpenTransactions openTransactions = OpenTransactions::Refuse);
    // Deletes the attached database file; the attachment is closed.
    void Drop();

    bool IsConnected() const { return m_handle != 0; }
    isc_db_handle *Handle() { return &m_handle; }
    const ConnectParams &Params() const { return m_params; }
    // The parameters the next Attach uses by default (the login of a closed
    // connection); raises while attached.
    void SetParams(const ConnectParams &params);
    // True when the database name names a server (host:path).
    static bool IsRemoteName(const QString &database);
    bool IsRemote() const { return IsRemoteName(m_params.Database); }

    // Text in the attachment's character set and back; the server
    // transliterates between it and the columns' own sets. NONE and OCTETS
    // are exchanged byte for byte. A character the set cannot hold, or bytes
    // that are not text in it, raise EFbError instead of being altered.
    QByteArray EncodeText(const QString &text) const;
    QString DecodeText(const QByteArray &bytes) const { return DecodeText(bytes.constData(), bytes.size()); }
    // The same straight from a buffer (a fetched row's).
    QString DecodeText(const char *data, qsizetype size) const;
    // The name under which the text converter knows a Firebird character set
    // ("WIN1250" -> "windows-1250"); empty for UTF-8 and the byte sets, and
    // an error for a set this program cannot convert.
    static QByteArray ConverterName(const QString &charset);

    // Database information items.
    int OdsMajorVersion();
    int OdsMinorVersion();
    int PageSize();
    QStringList AttachedUserNames();
    // The server's version text, for example "LI-V3.0.11.33637 Firebird 3.0".
    QString ServerVersionText();
    // The server's version as major.minor (3.0), from the version text.
    double ServerVersion();
    // The client library's version, for example "3.0".
    static QString ClientVersion();

    // Transaction objects announce themselves to their attachments.
    void AddTransaction(Transaction *transaction) { m_transactions.append(transaction); }
    void RemoveTransaction(Transaction *transaction) { m_transactions.removeAll(transaction); }

private:
    void CheckConnected() const;
    QByteArray InfoItem(char item, bool all = false);
    int InfoInt(char item);
    static QByteArray BuildDpb(const ConnectParams &params);

    isc_db_handle m_handle = 0;
    ConnectParams m_params;
    QByteArray m_converter; // see ConverterName
    bool m_bytes = false;   // NONE, OCTETS
    QList<Transaction *> m_transactions;
};

} // namespace db
