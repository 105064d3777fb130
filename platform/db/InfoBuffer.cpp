/*
 * Splits an information reply into tagged values once, in the constructor, so that the lookups
 * work on copies and the reply need not be kept. Parsing stops at the end mark or at the first
 * incomplete item.
 */
#include "platform/db/InfoBuffer.h"

#include <ibase.h>

namespace db {

InfoBuffer::InfoBuffer(const QByteArray &reply)
{
    const char *p = reply.constData();
    const char *end = p + reply.size();
    while (p < end && *p != isc_info_end) {
        // A tag and its length need three bytes; with fewer left, reading the length would run
        // past the reply.
        if (*p == isc_info_truncated || end - p < 3) {
            m_truncated = true;
            break;
        }
        const char tag = *p++;
        const int length = static_cast<unsigned short>(isc_vax_integer(p, 2));
        p += 2;
        if (length > end - p) {
            m_truncated = true;
            break;
        }
        m_items.append({tag, QByteArray(p, length)});
        p += length;
    }
}

QByteArray InfoBuffer::Value(char tag, bool all) const
{
    QByteArray result;
    for (const auto &[itemTag, value] : m_items) {
        if (itemTag != tag)
            continue;
        // An absent tag and a zero-length value both give an empty result; Integer tells them
        // apart.
        result += value;
        if (!all)
            break;
    }
    return result;
}

std::optional<qint64> InfoBuffer::Integer(char tag) const
{
    for (const auto &[itemTag, value] : m_items)
        if (itemTag == tag)
            return ToInteger(value);
    return std::nullopt;
}

qint64 InfoBuffer::ToInteger(const QByteArray &value)
{
    // The low byte comes first: bytes 2C 01 (hex) give 300.
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(value.constData()), static_cast<short>(value.size()));
}

} // namespace db
