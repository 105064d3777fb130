#pragma once
// The running values of a report's aggregates (SUM, COUNT, MIN, MAX, AVG):
// every record of an aggregate's data band adds its expression's value,
// the group it belongs to starts it afresh, and the memo reads it through
// the script function _Aggregate(index). Null values are left out; SUM of
// nothing is 0, MIN, MAX and AVG of nothing are Null.

#include "platform/report/ReportTemplate.h"
#include "platform/script/ScriptValue.h"

class ScriptRegistry;

namespace report {

class ReportScript;

class ReportAggregates
{
public:
    ReportAggregates(const ReportTemplate &ATemplate, ReportScript &AScript);

    // Adds _Aggregate to the run's names.
    void Register(ScriptRegistry &ANames);
    void ResetAll();
    void ResetGroup(int AGroupId);
    // A record of the data band: every aggregate it feeds takes its value.
    void Accumulate(int ABandId);
    ScriptValue Value(int AIndex) const;

private:
    struct Accumulator
    {
        ScriptValue Total;
        qint64 Count = 0;
    };

    const ReportTemplate &FTemplate;
    ReportScript &FScript;
    std::vector<Accumulator> FValues;
};

} // namespace report
