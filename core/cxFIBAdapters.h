#pragma once
// Reopening a detail data set for the parameters of its master row: the
// grids of detail lists call these when the master row changes, so that a
// detail whose parameters are already those of the new master row is not
// read again.
//
// AParamNames are the parameter names separated by semicolons; AParamValues
// is a list (QVariantList or QStringList) with one value per name in the
// same order, or a single value for a single name.

#include <QString>
#include <QVariant>

namespace db {
class DataSet;
}

namespace TcxFIBProviderDetailFilterAdapter {
// The data set is open and its named parameters hold AParamValues.
bool IsCurrentQuery(const db::DataSet &ADataSet, const QString &AParamNames, const QVariant &AParamValues);
// With the parameters already current, only moves to the first record
// (AReopened false). Otherwise closes the data set (posting a pending edit
// first), gives each named parameter its value, opens it again and sets
// AReopened. A number of values other than the number of names raises an
// error.
void ReopenSQL(db::DataSet &ADataSet, const QString &AParamNames, const QVariant &AParamValues, bool &AReopened);
} // namespace TcxFIBProviderDetailFilterAdapter
