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
    // The value of the first item with the tag; with `all` the values of
    // every such item one after another. Empty when there is none.
    QByteArray Value(char tag, bool all = false) const;
    // The value of the first item with the tag read as an integer.
    std::optional<qint64> Integer(char tag) const;

    static qint64 ToInteger(const QByteArray &value);

private:
    QList<QPair<char, QByteArray>> m_items;
};

} // namespace db
