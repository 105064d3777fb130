/*
 * Gives tests readable GoogleTest output for Qt strings and variants through PrintTo overloads,
 * and a data row backed by a plain map.
 */
#pragma once
// A row of values for the record dialogs' rules, without a dataset.

#include "examrules/IMEDataRow.h"

#include <QVariantMap>

#include <ostream>

inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}
inline void PrintTo(const QVariant &AValue, std::ostream *AOut)
{
    *AOut << (AValue.isNull() ? std::string("Null") : '"' + AValue.toString().toStdString() + '"');
}

class TValuesRow : public IMEDataRow
{
public:
    explicit TValuesRow(QVariantMap AValues) : FValues(std::move(AValues)) {}
    bool HasColumn(const QString &AName) const override { return FValues.contains(AName); }
    // An unknown column gives the same null variant as a stored null; only HasColumn tells them
    // apart.
    QVariant Value(const QString &AName) const override { return FValues.value(AName); }

private:
    QVariantMap FValues;
};
