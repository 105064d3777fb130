// Splitting SQL scripts and reading statement parameters: both read a
// statement's text once, so their time grows in step with its length (a
// large data insert of half a million characters is split in milliseconds).

#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"

#include <benchmark/benchmark.h>

namespace {

QString LongInsert(qsizetype length)
{
    QString values;
    for (int i = 0; values.size() < length; ++i)
        values += QStringLiteral("(%1, 'text; :%1', q'{it's %1}'), ").arg(i);
    values.chop(2);
    return QStringLiteral("INSERT INTO A VALUES ") + values + QStringLiteral(";\n");
}

void BM_SplitLongStatement(benchmark::State &state)
{
    const QString script = LongInsert(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(db::SplitSqlScript(script));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitLongStatement)->RangeMultiplier(4)->Range(8 << 10, 2 << 20)->Complexity(benchmark::oN);

void BM_ParseParamsOfLongStatement(benchmark::State &state)
{
    const QString sql = LongInsert(state.range(0)) + QStringLiteral(" WHERE X = :P_X");
    for (auto _ : state)
        benchmark::DoNotOptimize(db::ParseNamedParams(sql));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseParamsOfLongStatement)->RangeMultiplier(4)->Range(8 << 10, 2 << 20)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
