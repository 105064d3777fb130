#pragma once
// Replies of the engine's information calls (database, statement, blob):
// items of a tag byte, a two-byte length and the value, ended by
// isc_info_end.

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace db {

class InfoBuffer
{
public:
    explicit InfoBuffer(const QByteArray &reply);

    const QList<QPair<char, QByteArray>> &Items() const { return m_items; }
    // The reply did not fit the buffer (or ends inside an item): the items
    // read are complete, the rest is missing.
    bool Truncated() const { return m_truncated; }
    // The value of the first item with the tag; with `all` the values of
    // every such item one after another. Empty when there is none.
    QByteArray Value(char tag, bool all = false) const;
    // The value of the first item with the tag read as an integer.
    std::optional<qint64> Integer(char tag) const;

    static qint64 ToInteger(const QByteArray &value);

    // The largest buffer an information call takes: its length is a
    // signed 16-bit number.
    static constexpr int MaxSize = 32767;

private:
    QList<QPair<char, QByteArray>> m_items;
    bool m_truncated = false;
};

} // namespace db
