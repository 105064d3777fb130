/*
 * Appends items to a parameter block byte by byte, low byte first, in the order of the calls. The
 * methods return the builder itself so that calls can be chained.
 */
#include "platform/db/ParamBuffer.h"

#include "platform/db/FbError.h"

namespace db {

ParamBuffer &ParamBuffer::AddTag(unsigned char tag)
{
    m_data.append(static_cast<char>(tag));
    return *this;
}

ParamBuffer &ParamBuffer::AddString(unsigned char tag, const QByteArray &value)
{
    const int maxLength = m_lengthSize == LengthSize::OneByte ? 255 : 65535;
    // Checked before the first append, so a refused value leaves the block as it was.
    if (value.size() > maxLength)
        throw EFbError(QStringLiteral("Hodnota parametru připojení je příliš dlouhá"));
    m_data.append(static_cast<char>(tag));
    m_data.append(static_cast<char>(value.size() & 0xFF));
    // A value of 300 bytes writes 2C, then 01 (hex).
    if (m_lengthSize == LengthSize::TwoBytes)
        m_data.append(static_cast<char>((value.size() >> 8) & 0xFF));
    m_data.append(value);
    return *this;
}

ParamBuffer &ParamBuffer::AddInt(unsigned char tag, quint32 value, bool withLength)
{
    m_data.append(static_cast<char>(tag));
    if (withLength)
        m_data.append(static_cast<char>(4));
    // Shifting makes the byte order independent of the processor: 4096 becomes 00 10 00 00 (hex).
    for (int i = 0; i < 4; ++i)
        m_data.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return *this;
}

ParamBuffer &ParamBuffer::AddByteItem(unsigned char tag, unsigned char value)
{
    m_data.append(static_cast<char>(tag));
    // The length is one byte here even in a block built with LengthSize::TwoBytes.
    m_data.append(static_cast<char>(1));
    m_data.append(static_cast<char>(value));
    return *this;
}

} // namespace db
