/*
 * Compares the named parameters of a data set with wanted values and runs its query again only
 * when they differ. Names and values are paired by position. ReopenSQL relies on IsCurrentQuery
 * for the decision, then posts, closes, sets parameters and opens, in that order.
 */
#include "core/cxFIBAdapters.h"

#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"

#include <QStringList>

namespace {

// Blanks around names and empty entries are dropped: "A; ;B" gives A and B.
QStringList ParamNames(const QString &AParamNames)
{
    QStringList names;
    for (const QString &name : AParamNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

// One value per name: the list's elements in order, or the single value
// for a single name.
QVariantList ParamValues(const QStringList &ANames, const QVariant &AParamValues)
{
    // Anything but these two list types counts as one value, so a string containing semicolons is
    // not split.
    const bool isList = AParamValues.typeId() == QMetaType::QVariantList || AParamValues.typeId() == QMetaType::QStringList;
    const QVariantList values = isList ? AParamValues.toList() : QVariantList{AParamValues};
    if (values.size() != ANames.size())
        throw Exception(MEFormat(QStringLiteral("Počet hodnot (%1) neodpovídá počtu parametrů (%2: %3)"), values.size(),
                                 ANames.size(), ANames.join(QLatin1Char(';'))));
    return values;
}

// A null variant may still hold a default such as 0, so plain equality could mistake null for
// zero; null matches only null here.
bool SameValue(const QVariant &ALeft, const QVariant &ARight)
{
    if (ALeft.isNull() || ARight.isNull())
        return ALeft.isNull() && ARight.isNull();
    return ALeft == ARight;
}

} // namespace

bool TcxFIBProviderDetailFilterAdapter::IsCurrentQuery(const db::DataSet &ADataSet, const QString &AParamNames,
                                                       const QVariant &AParamValues)
{
    // A closed data set shows no parameters' rows: it must be opened.
    if (!ADataSet.Active())
        return false;
    const QStringList names = ParamNames(AParamNames);
    const QVariantList values = ParamValues(names, AParamValues);
    for (int i = 0; i < names.size(); ++i)
        if (!SameValue(ADataSet.Param(names[i]), values[i]))
            return false;
    return true;
}

void TcxFIBProviderDetailFilterAdapter::ReopenSQL(db::DataSet &ADataSet, const QString &AParamNames,
                                                  const QVariant &AParamValues, bool &AReopened)
{
    AReopened = false;
    if (IsCurrentQuery(ADataSet, AParamNames, AParamValues)) {
        ADataSet.First();
        return;
    }
    const QStringList names = ParamNames(AParamNames);
    // The count is checked again because a closed data set leaves IsCurrentQuery before its check.
    // A mismatch raises before anything is posted or closed.
    const QVariantList values = ParamValues(names, AParamValues);
    // Closing drops the edit buffer: a pending edit is written first, as
    // moving to another record would.
    if (ADataSet.State() == db::DataSetState::Edit || ADataSet.State() == db::DataSetState::Insert)
        ADataSet.Post();
    ADataSet.Close();
    for (int i = 0; i < names.size(); ++i)
        ADataSet.SetParam(names[i], values[i]);
    ADataSet.Open();
    AReopened = true;
}
