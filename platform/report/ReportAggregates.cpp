/*
 * Folds the values of band records into one accumulator per aggregate of the template and turns an
 * accumulator into a result when asked. FValues runs parallel to FTemplate.Aggregates, so one
 * index serves both; its size is fixed in the constructor and the template's list must not change
 * length afterwards. Accumulate picks aggregates by their source band, ResetGroup by their group,
 * and Value works out the answer from Total and Count without altering them.
 */
#include "platform/report/ReportAggregates.h"

#include "platform/report/ReportScript.h"

namespace report {

ReportAggregates::ReportAggregates(const ReportTemplate &ATemplate, ReportScript &AScript)
    : FTemplate(ATemplate), FScript(AScript), FValues(ATemplate.Aggregates.size())
{
}

void ReportAggregates::Register(ScriptRegistry &ANames)
{
    ANames.AddFunction(QStringLiteral("function _Aggregate(Index: Integer): Variant"), [this](ScriptCall &c) {
        // Checked as 64 bits before the cast to int, so a large index cannot wrap into the valid
        // range.
        const qint64 index = c.Int(0);
        if (index < 0 || index >= qint64(FValues.size()))
            throw EReportError(QStringLiteral("Souhrnná funkce %1 neexistuje").arg(index));
        return Value(static_cast<int>(index));
    });
}

void ReportAggregates::ResetAll()
{
    std::fill(FValues.begin(), FValues.end(), Accumulator());
}

void ReportAggregates::ResetGroup(int AGroupId)
{
    for (size_t i = 0; i < FValues.size(); ++i) {
        if (FTemplate.Aggregates[i].ResetGroup == AGroupId)
            FValues[i] = Accumulator();
    }
}

void ReportAggregates::Accumulate(int ABandId)
{
    for (size_t i = 0; i < FValues.size(); ++i) {
        const AggregateDef &def = FTemplate.Aggregates[i];
        if (def.SourceBand != ABandId)
            continue;
        Accumulator &acc = FValues[i];
        // Count takes each record of its band without evaluating an expression.
        if (def.Func == AggregateFunc::Count) {
            ++acc.Count;
            continue;
        }
        const ScriptValue value = FScript.Evaluate(def.Expression, def.Owner, def.Pos);
        if (value.IsNull() || value.IsEmpty())
            continue;
        try {
            // The first value is taken as it is, so Min and Max need no made-up start: Min over 7,
            // 3, 5 holds 7, then 3, and stays at 3.
            if (acc.Count == 0)
                acc.Total = value;
            else if (def.Func == AggregateFunc::Sum || def.Func == AggregateFunc::Avg)
                acc.Total = ScriptOps::Add(acc.Total, value);
            else if (def.Func == AggregateFunc::Min ? ScriptOps::Compare(value, acc.Total, ScriptOps::Relation::Less)
                                                    : ScriptOps::Compare(value, acc.Total, ScriptOps::Relation::Greater))
                acc.Total = value;
        } catch (const EScriptError &e) {
            throw TemplateError(FTemplate.FileName, def.Owner, def.Pos, e.Message());
        }
        // Reached just for values that took part, so Avg over 4, Null, 8 is 12 / 2 = 6.
        ++acc.Count;
    }
}

ScriptValue ReportAggregates::Value(int AIndex) const
{
    const Accumulator &acc = FValues[static_cast<size_t>(AIndex)];
    switch (FTemplate.Aggregates[static_cast<size_t>(AIndex)].Func) {
    case AggregateFunc::Count:
        return ScriptValue(acc.Count);
    case AggregateFunc::Sum:
        return acc.Count == 0 ? ScriptValue(0) : acc.Total;
    case AggregateFunc::Avg:
        return acc.Count == 0 ? ScriptValue::Null() : ScriptOps::Divide(acc.Total, ScriptValue(acc.Count));
    case AggregateFunc::Min:
    case AggregateFunc::Max:
        return acc.Count == 0 ? ScriptValue::Null() : acc.Total;
    }
    return ScriptValue::Null();
}

} // namespace report
