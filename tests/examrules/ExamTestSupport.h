#pragma once
// Helpers shared by the designation tests.

#include "core/base/Exception.h"
#include "examrules/IMEDataRow.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>

// A dataset row held in a map.
class TMapRow : public IMEDataRow
{
public:
    explicit TMapRow(QVariantMap AValues) : FValues(std::move(AValues)) {}
    bool HasColumn(const QString &AName) const override { return FValues.contains(AName); }
    QVariant Value(const QString &AName) const override { return FValues.value(AName); }

private:
    QVariantMap FValues;
};

// The message of the Exception that AStep raises; fails the test when it
// raises none.
inline QString ErrorOf(const std::function<void()> &AStep)
{
    try {
        AStep();
    } catch (const Exception &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception raised";
    return QString();
}

// Prints QStrings readably in failure messages.
inline void PrintTo(const QString &S, std::ostream *os) { *os << '"' << S.toStdString() << '"'; }
