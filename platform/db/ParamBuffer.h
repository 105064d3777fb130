#pragma once
// Builder of the Firebird parameter blocks (database, service, transaction
// and service-start blocks): a version byte followed by tagged items.

#include <QByteArray>
#include <QString>

namespace db {

class ParamBuffer
{
public:
    // Items of the database, transaction and service-attach blocks carry a
    // one-byte length; items of a service-start request carry two bytes.
    enum class LengthSize { OneByte, TwoBytes };

    explicit ParamBuffer(LengthSize lengthSize = LengthSize::OneByte) : m_lengthSize(lengthSize) {}

    ParamBuffer &AddTag(unsigned char tag);
    ParamBuffer &AddString(unsigned char tag, const QByteArray &value);
    ParamBuffer &AddString(unsigned char tag, const QString &value) { return AddString(tag, value.toUtf8()); }
    // A 32-bit little-endian number; `withLength` writes the one-byte
    // length 4 before it (database blocks) rather than nothing (service
    // start requests).
    ParamBuffer &AddInt(unsigned char tag, quint32 value, bool withLength);
    ParamBuffer &AddByteItem(unsigned char tag, unsigned char value);

    const QByteArray &Data() const { return m_data; }
    const char *Bytes() const { return m_data.constData(); }
    short Length() const { return static_cast<short>(m_data.size()); }
    unsigned short ULength() const { return static_cast<unsigned short>(m_data.size()); }

private:
    LengthSize m_lengthSize;
    QByteArray m_data;
};

} // namespace db
