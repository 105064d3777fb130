/*
 * Reads and writes Firebird blobs through the client library's segment calls. A Blob holds at most
 * one open handle; Open and Create close the previous one first. ReadAll and WriteAll wrap the
 * whole sequence for callers that want the content as one byte array.
 */
#include "platform/db/Blob.h"

#include "platform/db/FbError.h"
#include "platform/db/InfoBuffer.h"

namespace db {

// Reached with an open handle when an exception cuts ReadAll or WriteAll short; the status is
// ignored because a destructor must not throw.
Blob::~Blob()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_close_blob(status, &m_handle);
        m_handle = 0;
    }
}

void Blob::Open(const ISC_QUAD &id)
{
    Close();
    ISC_STATUS_ARRAY status;
    // The id is kept so that Id() also answers for an opened blob, and the call gets a pointer to
    // this copy.
    m_id = id;
    isc_open_blob2(status, m_attachment.Handle(), m_transaction.Handle(), &m_handle, &m_id, 0, nullptr);
    CheckStatus(status);
}

void Blob::Create()
{
    Close();
    ISC_STATUS_ARRAY status;
    isc_create_blob2(status, m_attachment.Handle(), m_transaction.Handle(), &m_handle, &m_id, 0, nullptr);
    CheckStatus(status);
}

void Blob::Close()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_close_blob(status, &m_handle);
    // Cleared before the check, so that after a failed close the destructor does not try the
    // handle again.
    m_handle = 0;
    CheckStatus(status);
}

qint64 Blob::Length()
{
    const char items[] = {isc_info_blob_total_length};
    QByteArray buffer(32, '\0');
    ISC_STATUS_ARRAY status;
    isc_blob_info(status, &m_handle, sizeof items, items, static_cast<short>(buffer.size()), buffer.data());
    CheckStatus(status);
    return InfoBuffer(buffer).Integer(isc_info_blob_total_length).value_or(0);
}

Blob::SegmentResult Blob::ReadSegment(char *buffer, int max, int &read)
{
    unsigned short got = 0;
    ISC_STATUS_ARRAY status;
    // The library takes the length as an unsigned short, so a larger request is cut to 65535
    // instead of wrapping round.
    const unsigned short want = static_cast<unsigned short>(qMin(max, MaxSegment));
    const ISC_STATUS result = isc_get_segment(status, &m_handle, &got, want, buffer);
    read = got;
    if (result == 0)
        return SegmentResult::Complete;
    // The segment is longer than the buffer; the next call delivers its rest.
    if (result == isc_segment)
        return SegmentResult::Partial;
    if (result == isc_segstr_eof)
        return SegmentResult::End;
    CheckStatus(status);
    return SegmentResult::End;
}

void Blob::WriteSegment(const char *data, int length)
{
    ISC_STATUS_ARRAY status;
    isc_put_segment(status, &m_handle, static_cast<unsigned short>(length), data);
    CheckStatus(status);
}

QByteArray Blob::ReadAll(Attachment &attachment, Transaction &transaction, const ISC_QUAD &id)
{
    Blob blob(attachment, transaction);
    blob.Open(id);
    QByteArray data;
    data.reserve(static_cast<int>(blob.Length()));
    char buffer[MaxSegment];
    for (;;) {
        int read = 0;
        const SegmentResult result = blob.ReadSegment(buffer, MaxSegment, read);
        if (result == SegmentResult::End)
            break;
        // Partial and complete reads are appended alike, so segment borders do not show in the
        // result.
        data.append(buffer, read);
    }
    blob.Close();
    return data;
}

ISC_QUAD Blob::WriteAll(Attachment &attachment, Transaction &transaction, const QByteArray &data)
{
    Blob blob(attachment, transaction);
    blob.Create();
    // 150000 bytes go out as segments of 65535, 65535 and 18930; empty data writes no segment and
    // leaves an empty blob.
    for (int offset = 0; offset < data.size(); offset += MaxSegment)
        blob.WriteSegment(data.constData() + offset, qMin(MaxSegment, static_cast<int>(data.size()) - offset));
    blob.Close();
    return blob.Id();
}

} // namespace db
