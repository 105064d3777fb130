#pragma once
// Blobs read and written whole or in segments.

#include "platform/db/Transaction.h"

#include <QByteArray>

namespace db {

class Blob
{
public:
    enum class SegmentResult { Complete, Partial, End };
    static constexpr int MaxSegment = 65535;

    Blob(Attachment &attachment, Transaction &transaction) : m_attachment(attachment), m_transaction(transaction) {}
    ~Blob();
    Blob(const Blob &) = delete;
    Blob &operator=(const Blob &) = delete;

    void Open(const ISC_QUAD &id);
    void Create();
    void Close();
    bool IsOpen() const { return m_handle != 0; }
    ISC_QUAD Id() const { return m_id; }

    // Total length in bytes of an opened blob.
    qint64 Length();
    // Reads at most `max` bytes (at most one segment) into `buffer`.
    SegmentResult ReadSegment(char *buffer, int max, int &read);
    void WriteSegment(const char *data, int length);

    static QByteArray ReadAll(Attachment &attachment, Transaction &transaction, const ISC_QUAD &id);
    static ISC_QUAD WriteAll(Attachment &attachment, Transaction &transaction, const QByteArray &data);

private:
    Attachment &m_attachment;
    Transaction &m_transaction;
    isc_blob_handle m_handle = 0;
    ISC_QUAD m_id{};
};

} // namespace db
