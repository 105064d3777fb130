// Cost of EN/ISO designations: parse, validate and compose again, in
// designations per second.

#include "examrules/UMEWeldersENExam.h"

#include <benchmark/benchmark.h>

#include <QStringList>

// Sets each designation in turn on one exam and composes it again, so the reported rate is an
// average over this mix.
static const QStringList cDesignations = {
    "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb",
    "EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml",
    "EN 287-1 311 P BW 1.1 G t3 PF ss nb lw",
    "EN ISO 14732 131 P FW 1.1 S t6 PB ml",
    "EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H",
    "EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB ml",
    "EN 287-6 111 BW 1.1/8 hw PA ss mb",
    "ISO 24394 141 S BW 1.1 W t3 PA ss",
};

static void BM_ENParseValidateCompose(benchmark::State &state)
{
    // Constructed before the timed loop, so its cost is not measured.
    TMEWeldersENExam exam;
    qsizetype i = 0;
    for (auto _ : state) {
        exam.SetZkouska(cDesignations[i]);
        benchmark::DoNotOptimize(exam.CalcZkouska(true));
        // Wraps from 7 back to 0 with eight entries; an empty list would divide by zero.
        i = (i + 1) % cDesignations.size();
    }
    // One designation per iteration, so iterations equal items.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ENParseValidateCompose);

BENCHMARK_MAIN();
