// The ranges of qualification of an EN ISO 9606-1 exam: every range getter
// once per exam, in exams per second (items_per_second). A certificate
// prints them all, and a list of exams may show them for every row.

#include "examrules/UMEWeldersENExam.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

// Exams read from their designations, with what a row gives besides the
// text.
std::vector<std::unique_ptr<TMEWeldersENExam>> ISO96061Exams()
{
    const QStringList designations = {
        "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb",
        "EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml",
        "EN ISO 9606-1 111 T BW 1.1 B s8 D114,3 H-L045 ss nb ml",
        "EN ISO 9606-1 136 P FW FM1/FM5 B t12,5 PB sl",
    };
    std::vector<std::unique_ptr<TMEWeldersENExam>> r;
    for (const QString &d : designations) {
        auto exam = std::make_unique<TMEWeldersENExam>();
        exam->SetZkouska(d);
        exam->SetDoplnkovySvar(r.size() % 2 == 0);
        exam->SetMetalTransfer1(QStringLiteral("S"));
        if (!exam->Metoda2().isNull())
            exam->SetTloustkaMetodou1(4);
        r.push_back(std::move(exam));
    }
    return r;
}

// Every range of the exam.
void AllRanges(TMEWeldersENExam &AExam)
{
    benchmark::DoNotOptimize(AExam.RangeBaseMat());
    benchmark::DoNotOptimize(AExam.RangeFillMat1());
    benchmark::DoNotOptimize(AExam.RangeFillMat2());
    benchmark::DoNotOptimize(AExam.RangeFillMatGroup1());
    benchmark::DoNotOptimize(AExam.RangeFillMatGroup2());
    benchmark::DoNotOptimize(AExam.RangeMethod1());
    benchmark::DoNotOptimize(AExam.RangeMethod2());
    benchmark::DoNotOptimize(AExam.RangeType());
    benchmark::DoNotOptimize(AExam.RangeForm());
    benchmark::DoNotOptimize(AExam.RangeDetailsMethod1());
    benchmark::DoNotOptimize(AExam.RangeDetailsMethod2());
    benchmark::DoNotOptimize(AExam.RangeSolderApplyingMethod());
    benchmark::DoNotOptimize(AExam.RangeSolderApplyingDirection());
    benchmark::DoNotOptimize(AExam.RangePosition());
    benchmark::DoNotOptimize(AExam.RangeThicknessMethod1());
    benchmark::DoNotOptimize(AExam.RangeThicknessMethod2());
    benchmark::DoNotOptimize(AExam.RangeDiameterMethod1());
    benchmark::DoNotOptimize(AExam.RangeDiameterMethod2());
    benchmark::DoNotOptimize(AExam.RangeLengthOverlap());
}

} // namespace

static void BM_ISO96061AllRanges(benchmark::State &state)
{
    const auto exams = ISO96061Exams();
    size_t i = 0;
    for (auto _ : state) {
        AllRanges(*exams[i]);
        i = (i + 1) % exams.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ISO96061AllRanges);

BENCHMARK_MAIN();
