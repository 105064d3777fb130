#pragma once
// One pass of a report's preparation: a working copy of the template, the
// template's queries, the names the script sees during the pass and the
// aggregates; it answers the layout's questions (expressions, datasets of
// the bands, progress) and leaves the script without the pass's names when
// it ends.

#include "platform/report/ReportAggregates.h"
#include "platform/report/ReportLayout.h"

#include <map>

namespace db {
class Transaction;
}

namespace report {

class Report;
class ReportQuery;
class ReportLinkedDataSet;

class ReportRun : public LayoutHost
{
public:
    ReportRun(Report &AReport, db::Transaction *ATransaction, int ATotalPages);
    ~ReportRun() override;
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    PreparedPages Execute();

    ScriptValue Evaluate(const QString &AExpression, const ReportObject &AObject) override;
    ReportDataSet &DataSet(const QString &AName, const ReportObject &AObject) override;
    const QString &FileName() const override;
    const QString &ReportDir() const override;
    ReportScript &Script() override { return FScript; }
    ReportAggregates &Aggregates() override { return FAggregates; }
    ReportDataSet &BandDataSet(const ReportBand &ABand, ReportDataSet *AMaster) override;
    bool Terminated() override;
    void Progress(int APage) override;

private:
    ReportDataSet *FindDataSet(const QString &AName) const;
    void CreateQueries(db::Transaction *ATransaction);
    void PublishNames();
    void AddName(const QString &AName, const ScriptValue &AValue);
    void AddTemplateVariables();
    QVariant ParamValue(ReportQuery &AQuery, const QString &AParam);

    Report &FReport;
    ReportTemplate FTemplate; // the working copy scripts may change
    ReportScript &FScript;
    ReportAggregates FAggregates;
    int FTotalPages;
    std::vector<std::unique_ptr<ReportQuery>> FQueries;
    std::map<QString, ReportDataSet *> FDataSets;                   // by lower-case name
    std::map<int, std::unique_ptr<ReportLinkedDataSet>> FLinks;     // by band Id
    ReportDataSet *FOpeningMaster = nullptr; // the master of the query a band opens
};

} // namespace report
