#pragma once
// Maintenance operations on a database connection: reading and setting the
// shutdown mode, bringing a database back online, logging in again as
// another user, and moving blob contents between the database and streams
// in segments, optionally through a compressor. Also the plain routines
// for the free-space check and for progress reports with a stop request.

#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "dbadmin/UMFBDBUserSecurity.h"
#include "platform/db/Service.h"

#include <QIODevice>
#include <QString>
#include <QVariantList>

class IMDBCompressor;

// Shutdown modes as the monitoring table reports them.
enum TFBDBShutdownMode : int { fbsmOnline = 0, fbsmMulti = 1, fbsmSingle = 2, fbsmFull = 3 };
// How a shutdown treats the work still running.
enum TFBDBShutdownKind : int { fbskForced = 0, fbskTransactions = 1, fbskAttachments = 2 };

// The display name of a mode: "Online", "Multi-user shutdown",
// "Single-User shutdown", "Full shutdown"; "Unknown" for any other value.
QString GetShutdownModeName(int AMode);

class TFBDBMaintenance : public TFIBDatabaseHelper
{
public:
    // The login parameters start as the connection's own.
    explicit TFBDBMaintenance(db::Attachment &AConnection, const QString &AName = QStringLiteral("Database"));

    // What a reconnect, a shutdown and bringing online log in with.
    const db::ConnectParams &LoginParams() const { return FLoginParams; }
    void SetLoginParams(const db::ConnectParams &AValue) { FLoginParams = AValue; }

    // The mode 0..3 of the monitoring table (server 2.1 or later).
    int GetShutdownMode(db::Transaction *ATransaction = nullptr);
    // Nothing happens when the connected database already has AMode.
    // Mode 0 brings the database online; modes 1..3 close the connection
    // and shut the database down through the services API, waiting at most
    // ADelay seconds as AKind says. The connection stays closed.
    void SetShutdownMode(int AMode, int AKind, int ADelay, IMDBProgress *AProgress);
    // Brings a shut-down database online; when connected, only when the
    // database is not online.
    void BringDatabaseOnline();
    // Asks for AUserName's password (the name fixed when given); on OK the
    // login parameters take the answer. Whether or not the dialog was
    // confirmed, the login parameters are then checked: against the users
    // table of AEmbedSecurity when it names a hash (the local version, whose
    // embedded engine keeps no users of its own), otherwise by attaching
    // the server's security service; a wrong login raises. On OK with
    // AReconnect the connection is opened again with them and must be an
    // administrator's. The answer is whether the dialog was confirmed; a
    // cancel over a login without a password answers false unchecked.
    bool ReloginAsUser(const QString &AUserName, bool AReconnect,
                       const TMDBEmbeddedServerSecurityOptions &AEmbedSecurity = {});

    // Replaces the content of AStream with the blob ABlobId (decompressed by
    // ACompressor when given) and rewinds it. The answer is the blob's
    // length in the database.
    qint64 ReadBlobToStream(db::Transaction &ATransaction, const ISC_QUAD &ABlobId, QIODevice *AStream,
                            IMDBProgress *AProgress, IMDBCompressor *ACompressor);
    // Writes AStream from its start (compressed by ACompressor when given)
    // into a new blob of ATransaction in segments of at most 65 535 bytes;
    // ABlobParam receives the blob's identifier as soon as it exists. The
    // answer is the number of bytes written. A failed or cancelled write
    // leaves the partial blob to the caller's transaction.
    qint64 WriteStreamToBlob(ISC_QUAD &ABlobParam, db::Transaction &ATransaction, IMDBCompressor *ACompressor,
                             IMDBProgress *AProgress, QIODevice *AStream);

private:
    // The services-API parameters of the login and the database path.
    db::ServiceParams ServiceParams(QString &APath) const;
    void ServiceBringOnline();
    // Checks the login parameters (see ReloginAsUser).
    void CheckLoginParams(const TMDBEmbeddedServerSecurityOptions &AEmbedSecurity) const;

    db::ConnectParams FLoginParams;
};

// Raises when the volume of APath has fewer than ARequiredBytes available
// to this user: "Nelze zapisovat na disk CD-ROM" for a full read-only or
// optical volume, otherwise the required and the free amount in kB.
void CheckDiskFreeSpace(const QString &APath, qint64 ARequiredBytes);
// Raises "Stornováno uživatelem" when AResult (a sink's answer) is false.
void CheckNotAborted(bool AResult);
// The sink's answer to the report (true without a sink). With
// ACheckAborted a sink that reports a stop request raises "Stornováno
// uživatelem".
bool CheckShowProgress(IMDBProgress *AProgress, TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg,
                       bool ACheckAborted);
// The same with the message AFormat ("%1", "%2"...) filled with AArgs.
bool CheckShowProgressFmt(IMDBProgress *AProgress, TMDBProgressKind AKind, const QVariant &AData,
                          const QString &AFormat, const QVariantList &AArgs, bool ACheckAborted);
