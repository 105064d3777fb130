/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they stay in the
 * global namespace, where the Qt types live.
 */
#pragma once
// Readable gtest output for Qt values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &AValue, std::ostream *AOut)
{
    *AOut << '"' << AValue.toStdString() << '"';
}

inline void PrintTo(const QStringList &AValue, std::ostream *AOut)
{
    *AOut << '{';
    // The separator goes before an element, not after it, so an empty list prints as {}.
    for (qsizetype i = 0; i < AValue.size(); ++i)
        *AOut << (i ? ", " : "") << '"' << AValue[i].toStdString() << '"';
    *AOut << '}';
}

inline void PrintTo(const QByteArray &AValue, std::ostream *AOut)
{
    *AOut << "0x" << AValue.toHex().toStdString();
}

inline void PrintTo(const QVariant &AValue, std::ostream *AOut)
{
    *AOut << AValue.typeName() << '(' << AValue.toString().toStdString() << ')';
}
