#pragma once
// Blob contents moved between the database and streams segment by
// segment (segments of the database's page size), optionally through an
// archive compressor, with the client-files store's progress protocol:
//
// - message reports (pkMsg) whose value is the stage: 0 compression
//   starts, 1 compression ended, 2 blob write starts, 3 blob write ended,
//   4 blob read starts, 5 blob read ended, 6 decompression starts,
//   7 decompression ended;
// - progress reports (pkProgress) with the percentage done: 0 at the
//   start, the percentage as the transfer passes each hundredth, and 100
//   exactly once at the end (also when an error ends the transfer).
//
// A sink that answers "stop" to a percentage ends the transfer with
// "Stornováno uživatelem".

#include "dbadmin/UMDBUtilsIntf.h"

#include <ibase.h>

#include <QIODevice>

class IMDBCompressor;

namespace db {
class Attachment;
class Transaction;
} // namespace db

// Raises the engine's error of a status vector when the call result
// (the vector's second word) is positive.
void IBDACRaiseStatusError(ISC_STATUS AResult, const ISC_STATUS *AStatus);

// Replaces the content of ATarget with blob ABlobId (decompressed by
// ACompressor when given). A transaction that is not active is started
// for the read and ended with it. Answers the number of bytes read from
// the blob.
qint64 IBDACReadBlobToStream(db::Attachment &AConnection, db::Transaction &ATransaction, const ISC_QUAD &ABlobId,
                             QIODevice *ATarget, IMDBCompressor *ACompressor, IMDBProgress *AProgress);
// Writes ASource from its start (compressed by ACompressor when given)
// into a new blob of ATransaction; ABlobId receives its id. Answers the
// number of bytes written.
qint64 IBDACWriteStreamToBlob(db::Attachment &AConnection, db::Transaction &ATransaction, QIODevice *ASource,
                              IMDBCompressor *ACompressor, IMDBProgress *AProgress, ISC_QUAD &ABlobId);
