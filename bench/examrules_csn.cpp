// Cost of reading and checking ČSN 05 0705 designations: parse plus
// validate, in designations per second.

#include "examrules/UMEWeldersBaseExam.h"

#include <benchmark/benchmark.h>

#include <QStringList>

// Two benchmarks cycle through these same strings, one through an exam object and one through a
// free function, each counting one designation per iteration.
static const QStringList cDesignations = {
    "ZK 111 1.1", "ZP 111 - 2 1.1", "ZK 135/141 8", "ZK 11 P1; S2", "zk 311 21", "ZP 81-2 1.1", "ZK 12 M7; P3; S4",
};

static void BM_CSNParseValidate(benchmark::State &state)
{
    // Built once outside the timed loop, so its construction is not measured.
    TMEWeldersBaseExam exam;
    qsizetype i = 0;
    for (auto _ : state) {
        exam.SetZkouska(cDesignations[i]);
        exam.Validate();
        benchmark::DoNotOptimize(exam.Method1());
        // Wraps from index 6 to 0, keeping the seven strings evenly mixed.
        i = (i + 1) % cDesignations.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CSNParseValidate);

static void BM_CSNCheckDesignation(benchmark::State &state)
{
    QString msg;
    qsizetype i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the otherwise unused result alive.
        benchmark::DoNotOptimize(CheckBaseExamDesignation(cDesignations[i], 3, msg));
        i = (i + 1) % cDesignations.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CSNCheckDesignation);

BENCHMARK_MAIN();
