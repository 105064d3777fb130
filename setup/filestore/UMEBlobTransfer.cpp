/*
 * Moves a whole BLOB between the database and a Qt device, segment by segment through a byte array
 * in memory, with optional compression on the way. Reading fetches everything first and only then
 * replaces the target's content, unpacking if asked. Writing packs the source first, so its size
 * is known before the BLOB is created. Both report stages and percentages to the progress object.
 * Reading starts and ends a transaction when none is active, whereas writing leaves the
 * transaction to its caller.
 */
#include "setup/filestore/UMEBlobTransfer.h"

#include "dbadmin/UMDBCompressor.h"
#include "dbadmin/UMFBDBMaintenance.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Blob.h"
#include "platform/db/FbError.h"
#include "platform/db/Transaction.h"

#include <QBuffer>
#include <QFileDevice>

#include <optional>

namespace {

const QString ReadStartMsg = QStringLiteral("Zahajuji načítání BLOBu z databáze");
const QString ReadPercentMsg = QStringLiteral("Načítám data, %1% hotovo");
const QString WriteStartMsg = QStringLiteral("Zahajuji zápis do BLOBu");
const QString WritePercentMsg = QStringLiteral("Zapisuji data, %1% hotovo");

// The step numbers tell the phases apart: writing uses 0 to 3 and reading 4 to 7.
void Stage(IMDBProgress *AProgress, int AStep, const QString &AMsg)
{
    MDBDoShowProgress(AProgress, pkMsg, AStep, AMsg);
}

// Reports the percentage each time ADone passes the next hundredth of
// ATotal; 100 is left to the end of the transfer.
class TPercentSteps
{
public:
    // The step is at least 1: a total of 50 would give 0, and the loop in Passed would never end.
    // FNext is initialised from FStep, so FStep must stay declared before it.
    TPercentSteps(IMDBProgress *AProgress, qint64 ATotal, const QString &AFormat)
        : FProgress(AProgress), FTotal(ATotal), FStep(qMax<qint64>(ATotal / 100, 1)), FNext(FStep), FFormat(AFormat)
    {
    }
    void Passed(qint64 ADone)
    {
        // Leaving at the total reserves 100 for Done and also keeps a total of 0 away from the
        // division below.
        if (ADone < FNext || ADone >= FTotal)
            return;
        // One segment can pass several steps but causes one report: with a total of 1000 and 256
        // done, FNext moves from 10 to 260 and 25 % is shown.
        while (FNext <= ADone)
            FNext += FStep;
        const int percent = static_cast<int>(ADone * 100 / FTotal);
        CheckNotAborted(MDBDoShowProgress(FProgress, pkProgress, percent, FFormat.arg(percent)));
    }
    void Done() { MDBDoShowProgress(FProgress, pkProgress, 100, FFormat.arg(100)); }

private:
    IMDBProgress *FProgress;
    qint64 FTotal;
    qint64 FStep;
    qint64 FNext;
    QString FFormat;
};

void EmptyDevice(QIODevice *ADevice)
{
    // Without emptying, old content longer than the new would leave its tail behind. Devices of
    // other kinds are only rewound.
    if (auto *file = qobject_cast<QFileDevice *>(ADevice)) {
        if (!file->resize(0))
            throw Exception(file->errorString());
    } else if (auto *buffer = qobject_cast<QBuffer *>(ADevice)) {
        buffer->buffer().clear();
    }
    ADevice->seek(0);
}

void WriteAll(QIODevice *ADevice, const QByteArray &AData)
{
    // A short write counts as a failure too, not only the -1 of an error.
    if (ADevice->write(AData) != AData.size())
        throw Exception(ADevice->errorString());
}

int SegmentSize(db::Attachment &AConnection)
{
    // Follows the database page size within limits; a page size of 512 would give 1024.
    return qBound(1024, AConnection.PageSize(), db::Blob::MaxSegment);
}

} // namespace

void IBDACRaiseStatusError(ISC_STATUS AResult, const ISC_STATUS *AStatus)
{
    if (AResult > 0)
        db::CheckStatus(AStatus);
}

qint64 IBDACReadBlobToStream(db::Attachment &AConnection, db::Transaction &ATransaction, const ISC_QUAD &ABlobId,
                             QIODevice *ATarget, IMDBCompressor *ACompressor, IMDBProgress *AProgress)
{
    TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckConnected();
    const int segment = SegmentSize(AConnection);
    MDBDoShowProgress(AProgress, pkProgress, 0, ReadStartMsg);
    // Remembers who started the transaction: one already active on entry is neither committed nor
    // rolled back here.
    const bool started = !ATransaction.Active();
    if (started) {
        MDBDoShowProgress(AProgress, pkProgress, 0, QStringLiteral("Spouštím transakci"));
        ATransaction.Start();
    }
    QByteArray data;
    qint64 done = 0;
    {
        db::Blob blob(AConnection, ATransaction);
        std::optional<TPercentSteps> steps;
        try {
            blob.Open(ABlobId);
            const qint64 size = blob.Length();
            data.resize(static_cast<qsizetype>(size));
            steps.emplace(AProgress, size, ReadPercentMsg);
            Stage(AProgress, 4, ReadStartMsg);
            while (done < size) {
                int read = 0;
                // The last request is cut to what remains, so a read cannot run past the end of
                // data.
                const int want = static_cast<int>(qMin<qint64>(segment, size - done));
                if (blob.ReadSegment(data.data() + done, want, read) == db::Blob::SegmentResult::End)
                    break;
                done += read;
                steps->Passed(done);
            }
            Stage(AProgress, 5, QStringLiteral("Načítání dat hotovo"));
            blob.Close();
        } catch (...) {
            // steps is still empty when Open or Length threw; a temporary then sends the closing
            // 100 instead.
            if (steps)
                steps->Done();
            else
                TPercentSteps(AProgress, 0, ReadPercentMsg).Done();
            if (started && ATransaction.Active()) {
                // An error of the rollback is swallowed so that the rethrow below passes on the
                // original one.
                try {
                    ATransaction.Rollback();
                } catch (...) {
                }
            }
            throw;
        }
        steps->Done();
    }
    if (started && ATransaction.Active()) {
        MDBDoShowProgress(AProgress, pkProgress, 0, QStringLiteral("Commit transakce"));
        ATransaction.Commit();
    }
    // Drops the unread rest if the BLOB ended early: 60 bytes read of 100 leave 60. The target is
    // first touched after this, so a failed read or commit leaves its content alone.
    data.truncate(static_cast<qsizetype>(done));
    EmptyDevice(ATarget);
    if (ACompressor) {
        Stage(AProgress, 6, QStringLiteral("Zahajuji dekompresi souboru"));
        QBuffer packed(&data);
        packed.open(QIODevice::ReadOnly);
        ACompressor->ExtractStream(&packed, ATarget, QString());
        Stage(AProgress, 7, QStringLiteral("Dekomprese souboru ukončena"));
    } else {
        WriteAll(ATarget, data);
    }
    // Counts the bytes as stored in the BLOB, before any decompression.
    return done;
}

qint64 IBDACWriteStreamToBlob(db::Attachment &AConnection, db::Transaction &ATransaction, QIODevice *ASource,
                              IMDBCompressor *ACompressor, IMDBProgress *AProgress, ISC_QUAD &ABlobId)
{
    TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).CheckConnected();
    const int segment = SegmentSize(AConnection);
    QByteArray data;
    ASource->seek(0);
    if (ACompressor) {
        Stage(AProgress, 0, QStringLiteral("Zahajuji komprimaci souboru"));
        QBuffer packed(&data);
        packed.open(QIODevice::WriteOnly);
        ACompressor->CompressStream(ASource, &packed, QString());
        Stage(AProgress, 1, QStringLiteral("Komprese souboru ukončena"));
    } else {
        data = ASource->readAll();
    }
    MDBDoShowProgress(AProgress, pkProgress, 0, WriteStartMsg);
    const qint64 size = data.size();
    TPercentSteps steps(AProgress, size, WritePercentMsg);
    qint64 written = 0;
    db::Blob blob(AConnection, ATransaction);
    try {
        Stage(AProgress, 2, WriteStartMsg);
        blob.Create();
        while (written < size) {
            // With a segment of 8192, 20000 bytes go out as 8192, 8192 and 3616; empty data skips
            // the loop and still creates a BLOB.
            const int length = static_cast<int>(qMin<qint64>(segment, size - written));
            blob.WriteSegment(data.constData() + written, length);
            written += length;
            steps.Passed(written);
        }
        Stage(AProgress, 3, QStringLiteral("Zápis do BLOBu ukončen"));
        blob.Close();
        // Set only after Close has succeeded, so the caller's id is unchanged when the transfer
        // throws.
        ABlobId = blob.Id();
    } catch (...) {
        steps.Done();
        throw;
    }
    steps.Done();
    return written;
}
