#pragma once
// A query declared in a template: its select runs on the database and in
// the transaction the program hands to the report, and its rows are kept
// in memory. Only a select may run: a statement that does not begin with
// SELECT or WITH, or that the engine does not take for a select, is
// refused before it executes. A selectable procedure could still write:
// programs hand reports read-only transactions. A template can reach no
// other connection.
//
// Parameter values come from OnParamValue (the report evaluates the
// template's <Param> expressions, values set by scripts and the fields of
// the master's current record).

#include "platform/report/ReportData.h"

#include <QVariantMap>

#include <functional>

namespace db {
class Attachment;
class Transaction;
} // namespace db

namespace report {

class ReportQuery : public ReportMemoryDataSet
{
public:
    explicit ReportQuery(const QString &AName);

    const QString &Sql() const { return FSql; }
    void SetSql(const QString &ASql) { FSql = ASql; }
    const QString &Master() const { return FMaster; }
    void SetMaster(const QString &AMaster) { FMaster = AMaster; }
    void SetDatabase(db::Attachment *ADatabase, db::Transaction *ATransaction)
    {
        FDatabase = ADatabase;
        FTransaction = ATransaction;
    }

    // Values scripts set (Query.Params['X'] := ...); they go before the
    // other sources.
    void SetParamValue(const QString &AName, const QVariant &AValue) { FParamValues[AName.toUpper()] = AValue; }
    QVariant ParamValue(const QString &AName) const { return FParamValues.value(AName.toUpper()); }
    bool HasParamValue(const QString &AName) const { return FParamValues.contains(AName.toUpper()); }

    // Runs the select again and reads all its rows. Raises EReportError
    // (no database, not a select, a parameter without value) and the
    // database's errors.
    void Open() override;
    // Opens once: a query that is open stays as it is.
    void EnsureOpen();

    std::function<QVariant(ReportQuery &, const QString &AParam)> OnParamValue;

private:
    QString FSql;
    QString FMaster;
    db::Attachment *FDatabase = nullptr;
    db::Transaction *FTransaction = nullptr;
    QVariantMap FParamValues;
};

} // namespace report
