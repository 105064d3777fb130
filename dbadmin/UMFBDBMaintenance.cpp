/*
 * Changes the shutdown state of a database, renews its login, and copies blobs to and from
 * streams, with helpers for disk space and progress. The class keeps its own login parameters
 * beside the connection; service calls and new attachments use those, so they also work while the
 * connection is closed. A relogin replaces these parameters first, and later operations then run
 * with the new ones. Blob transfers report to an optional progress sink, whose false answer stops
 * them by an exception that passes through their cleanup.
 */
#include "dbadmin/UMFBDBMaintenance.h"

#include "dbadmin/UMDBCompressor.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "dbadmin/UMIBDACJobSteps.h"
#include "platform/db/Blob.h"
#include "platform/db/Service.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <memory>

namespace {

const QString CanceledMsg = QStringLiteral("Stornováno uživatelem");

// Percentage of ADone out of ATotal as the blob transfers report it: 0 for
// totals below 101 bytes.
int TransferPercent(qint64 ADone, qint64 ATotal)
{
    // The product is formed in 64 bits before the narrowing. Division cuts off the fraction: 299
    // of 300 bytes gives 99, and 100 appears only when everything is done.
    return ATotal < 101 ? 0 : static_cast<int>(ADone * 100 / ATotal);
}

// The closing report of a transfer, also on a failed one; a failing sink
// must not hide the transfer's own error.
void ReportDone(IMDBProgress *AProgress, const QString &AFormat) noexcept
{
    // This runs inside catch blocks of the transfers and is noexcept, so an exception leaving it
    // would end the program.
    try {
        MDBDoShowProgress(AProgress, pkProgress, 100, AFormat.arg(100));
    } catch (...) {
    }
}

// Empties a device that is read from and written to in place.
void EmptyDevice(QIODevice *ADevice)
{
    // The position goes back first, so that the next write starts at byte 0 and not beyond the new
    // end.
    ADevice->seek(0);
    if (auto *buffer = qobject_cast<QBuffer *>(ADevice))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(ADevice))
        file->resize(0);
}

const QString ReadMsg = QStringLiteral("Načítám data, %1% hotovo");
const QString WriteMsg = QStringLiteral("Zapisuji data, %1% hotovo");

} // namespace

QString GetShutdownModeName(int AMode)
{
    static const char *const Names[] = {"Unknown", "Online", "Multi-user shutdown", "Single-User shutdown",
                                        "Full shutdown"};
    // Modes 0 to 3 are shifted by one because slot 0 holds the fallback: mode 2 reads Names[3],
    // "Single-User shutdown".
    return QString::fromLatin1(AMode >= fbsmOnline && AMode <= fbsmFull ? Names[AMode + 1] : Names[0]);
}

// FLoginParams is a copy. Changing it does not affect the open connection until the next Attach
// that is given it.
TFBDBMaintenance::TFBDBMaintenance(db::Attachment &AConnection, const QString &AName)
    : TFIBDatabaseHelper(AConnection, TMDBBuild::FIBPlus, AName), FLoginParams(AConnection.Params())
{
}

db::ServiceParams TFBDBMaintenance::ServiceParams(QString &APath) const
{
    APath = ServiceDatabaseName(FLoginParams);
    return ServiceParamsOf(FLoginParams);
}

void TFBDBMaintenance::ServiceBringOnline()
{
    QString path;
    db::Service service(ServiceParams(path));
    service.BringOnline(path);
}

int TFBDBMaintenance::GetShutdownMode(db::Transaction *ATransaction)
{
    // The monitoring tables came with server 2.1, so an older one is refused here before the query
    // can fail on an unknown table.
    CheckMinServerVersion(2, 1, 0, 0);
    return QueryValue(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"), 0, {}, ATransaction).toInt();
}

void TFBDBMaintenance::SetShutdownMode(int AMode, int AKind, int ADelay, IMDBProgress *AProgress)
{
    // Both range tests must stay ahead of the table lookups below, which use AMode and AKind as
    // array indexes.
    if (AMode < fbsmOnline || AMode > fbsmFull)
        RaiseError(QStringLiteral("Neznámý režim odpojení databáze %1").arg(AMode));
    if (AKind < fbskForced || AKind > fbskAttachments)
        RaiseError(QStringLiteral("Neznámý způsob odpojení databáze %1").arg(AKind));
    // Without a connection the current mode cannot be read, so the request goes to the service
    // unconditionally.
    if (Connection().IsConnected()) {
        CheckMinServerVersion(2, 1, 0, 0);
        if (GetShutdownMode() == AMode)
            return;
    }
    MDBDoShowProgress(AProgress, pkMsg, 0,
                      QStringLiteral("Převádím databázi do režimu %1").arg(GetShutdownModeName(AMode)));
    if (AMode == fbsmOnline) {
        ServiceBringOnline();
        return;
    }
    // Indexed by AMode. Slot 0 is only a filler, since online has returned above; mode 3 picks
    // Full.
    static const db::Service::ShutdownMode Modes[] = {db::Service::ShutdownMode::Multi, db::Service::ShutdownMode::Multi,
                                                      db::Service::ShutdownMode::Single, db::Service::ShutdownMode::Full};
    static const db::Service::ShutdownKind Kinds[] = {db::Service::ShutdownKind::Force,
                                                      db::Service::ShutdownKind::DenyTransactions,
                                                      db::Service::ShutdownKind::DenyAttachments};
    QString path;
    const db::ServiceParams params = ServiceParams(path);
    // Our own attachment would keep a single-user or full shutdown waiting.
    Connection().Detach();
    // The connection is already closed here, so it stays closed even when the service raises.
    db::Service service(params);
    service.Shutdown(path, Modes[AMode], Kinds[AKind], ADelay);
}

void TFBDBMaintenance::BringDatabaseOnline()
{
    // A closed connection cannot be asked for the mode, and it is left closed afterwards.
    if (!Connection().IsConnected()) {
        ServiceBringOnline();
        return;
    }
    if (IsFirebirdConnect() && GetServerVersion() >= TMDBVersion::Create(2, 1, 0, 0)) {
        if (GetShutdownMode() != fbsmOnline)
            ServiceBringOnline();
        return;
    }
    // Older servers cannot tell the mode: bring online without our own
    // attachment and attach again.
    Connection().Detach();
    ServiceBringOnline();
    // Attaches with the stored login parameters, which may differ from those the connection had
    // before. If the service call raised, this line is not reached and the connection stays
    // detached.
    Connection().Attach(FLoginParams);
}

void TFBDBMaintenance::CheckLoginParams(const TMDBEmbeddedServerSecurityOptions &AEmbedSecurity) const
{
    // The presence of HashStr selects the check: without it the server's security service decides,
    // with it the users table.
    if (!AEmbedSecurity.HashStr) {
        QString path;
        const db::ServiceParams params = ServiceParams(path);
        GetServerUserInfo(params.Host, 0, params.User, params.Password);
        return;
    }
    // A separate attachment keeps the check away from this object's own connection, which may
    // still be open under another user.
    db::Attachment check(FLoginParams);
    IBDACCheckUserPassword(check, FLoginParams.User, FLoginParams.Password, AEmbedSecurity.HashType, nullptr,
                           *AEmbedSecurity.HashStr);
    check.Detach(db::Attachment::OpenTransactions::RollBack);
}

bool TFBDBMaintenance::ReloginAsUser(const QString &AUserName, bool AReconnect,
                                     const TMDBEmbeddedServerSecurityOptions &AEmbedSecurity)
{
    const bool confirmed = FIBLoginDialog(FLoginParams, QString(), AUserName, QString());
    // A cancelled dialog over a login without a password leaves nothing to
    // check: the cancel is the user's answer, not a wrong login.
    if (!confirmed && FLoginParams.Password.isEmpty())
        return false;
    // Checked before the detach below, so a wrong login raises while the old connection is still
    // in place.
    CheckLoginParams(AEmbedSecurity);
    if (confirmed && AReconnect) {
        Connection().Detach();
        Connection().Attach(FLoginParams);
        // Needs the new attachment, as it is the new user's rights that count.
        CheckIsAdmin();
    }
    return confirmed;
}

qint64 TFBDBMaintenance::ReadBlobToStream(db::Transaction &ATransaction, const ISC_QUAD &ABlobId, QIODevice *AStream,
                                          IMDBProgress *AProgress, IMDBCompressor *ACompressor)
{
    CheckConnected();
    QBuffer packed;
    QIODevice *target = AStream;
    // Compressed data is collected in memory first, because the compressor reads from one device
    // and writes to another.
    if (ACompressor) {
        packed.open(QIODevice::ReadWrite);
        target = &packed;
    }
    db::Blob blob(Connection(), ATransaction);
    qint64 total = 0;
    try {
        blob.Open(ABlobId);
        total = blob.Length();
        QByteArray data(static_cast<qsizetype>(total), '\0');
        MDBDoShowProgress(AProgress, pkProgress, 0, QStringLiteral("Zahajuji načítání BLOBu z databáze"));
        qint64 done = 0;
        while (done < total) {
            int read = 0;
            // Asks for no more than remains: a blob of 70 000 bytes takes requests of 65 535 and 4
            // 465. A shorter segment is fine, since the loop advances by the bytes really read.
            const int want = static_cast<int>(qMin<qint64>(total - done, db::Blob::MaxSegment));
            if (blob.ReadSegment(data.data() + done, want, read) == db::Blob::SegmentResult::End)
                break;
            done += read;
            if (AProgress)
                CheckNotAborted(AProgress->ShowProgress(pkProgress, TransferPercent(done, total),
                                                        ReadMsg.arg(TransferPercent(done, total))));
        }
        blob.Close();
        // If the blob ended early, this drops the zero bytes that were allocated for the missing
        // rest.
        data.truncate(static_cast<qsizetype>(done));
        // Emptying waits until the whole blob is in memory, so a failed or cancelled read leaves
        // the caller's stream content untouched.
        EmptyDevice(target);
        if (target->write(data) != data.size())
            RaiseError(target->errorString());
        // The write left the position at the end; without the rewind the compressor would find
        // nothing to read.
        target->seek(0);
        if (ACompressor) {
            EmptyDevice(AStream);
            ACompressor->ExtractStream(&packed, AStream, QString());
            AStream->seek(0);
        }
    } catch (...) {
        ReportDone(AProgress, ReadMsg);
        throw;
    }
    ReportDone(AProgress, ReadMsg);
    return total;
}

qint64 TFBDBMaintenance::WriteStreamToBlob(ISC_QUAD &ABlobParam, db::Transaction &ATransaction,
                                           IMDBCompressor *ACompressor, IMDBProgress *AProgress, QIODevice *AStream)
{
    CheckConnected();
    QBuffer packed;
    QIODevice *source = AStream;
    db::Blob blob(Connection(), ATransaction);
    qint64 written = 0;
    try {
        // Compression finishes before the blob is created, so a failing compressor leaves no blob
        // in the transaction.
        if (ACompressor) {
            packed.open(QIODevice::ReadWrite);
            AStream->seek(0);
            ACompressor->CompressStream(AStream, &packed, QString());
            source = &packed;
        }
        blob.Create();
        ABlobParam = blob.Id();
        MDBDoShowProgress(AProgress, pkProgress, 0, QStringLiteral("Zahajuji zápis do BLOBu"));
        source->seek(0);
        // Taken from the source actually written, so with a compressor the percentage refers to
        // the packed size.
        const qint64 total = source->size();
        QByteArray buffer(db::Blob::MaxSegment, '\0');
        for (;;) {
            buffer.fill('\0');
            const qint64 read = source->read(buffer.data(), buffer.size());
            if (read < 0)
                RaiseError(source->errorString());
            // Zero bytes mean the end of the source; an empty stream therefore yields an empty
            // blob and the answer 0.
            if (read == 0)
                break;
            blob.WriteSegment(buffer.constData(), static_cast<int>(read));
            written += read;
            if (AProgress)
                CheckNotAborted(AProgress->ShowProgress(pkProgress, TransferPercent(written, total),
                                                        WriteMsg.arg(TransferPercent(written, total))));
        }
        blob.Close();
    } catch (...) {
        // The close may itself fail, for instance when the blob was never created. Its error is
        // dropped so that the rethrow below delivers the original one.
        try {
            blob.Close();
        } catch (...) {
        }
        ReportDone(AProgress, WriteMsg);
        throw;
    }
    ReportDone(AProgress, WriteMsg);
    return written;
}

void CheckDiskFreeSpace(const QString &APath, qint64 ARequiredBytes)
{
    // The volume of the nearest folder that exists.
    QFileInfo info(APath);
    // The path may name something not yet created. For /data/new/x.fdb with only /data present,
    // the search goes from /data/new to /data; the root test ends the loop.
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady())
        throw Exception(QStringLiteral("Nelze zjistit volné místo na disku \"%1\"").arg(APath));
    const qint64 available = volume.bytesAvailable();
    const QByteArray type = volume.fileSystemType().toLower();
    // Tested before the size comparison, which would otherwise report a plain lack of space. A
    // disc that still has room goes on to that comparison.
    if (available <= 0 && (volume.isReadOnly() || type == "iso9660" || type == "udf"))
        throw Exception(QStringLiteral("Nelze zapisovat na disk CD-ROM"));
    if (available < ARequiredBytes) {
        const QLocale czech(QLocale::Czech);
        // Amounts are rounded to whole kB, so 1 536 000 bytes shows as 1500 in Czech number
        // format; a negative free amount is shown as 0.
        throw Exception(QStringLiteral("K provedení operace je požadováno %1 kB místa, dostupných je pouze %2")
                            .arg(czech.toString(ARequiredBytes / 1024.0, 'f', 0),
                                 czech.toString(qMax<qint64>(available, 0) / 1024.0, 'f', 0)));
    }
}

void CheckNotAborted(bool AResult)
{
    // Raises the class helper's error type, whereas CheckShowProgress raises a plain Exception
    // with the same text.
    if (!AResult)
        throw EMFIBPlusClassHelperError(CanceledMsg);
}

bool CheckShowProgress(IMDBProgress *AProgress, TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg,
                       bool ACheckAborted)
{
    if (!AProgress)
        return true;
    const bool result = AProgress->ShowProgress(AKind, AData, AMsg);
    // The stop request is asked of the sink separately; a false answer alone is returned to the
    // caller and does not raise.
    if (ACheckAborted && AProgress->IsAborted())
        throw Exception(CanceledMsg);
    return result;
}

bool CheckShowProgressFmt(IMDBProgress *AProgress, TMDBProgressKind AKind, const QVariant &AData,
                          const QString &AFormat, const QVariantList &AArgs, bool ACheckAborted)
{
    QString message = AFormat;
    // Each arg call fills the lowest numbered marker left, so the order of AArgs matters: "%1 /
    // %2" with 3 and 7 gives "3 / 7".
    for (const QVariant &arg : AArgs)
        message = message.arg(arg.toString());
    return CheckShowProgress(AProgress, AKind, AData, message, ACheckAborted);
}
