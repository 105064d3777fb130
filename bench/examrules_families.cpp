// Reading a designation of each family: parse, validate and compose again,
// in designations per second (items_per_second). A list window decodes one
// designation per row, so this is also the list's speed.
//
// Goal: at least 1 M/s per core for every family.

#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "examrules/UMEWeldersTPGExam.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Runs AStep on the designations in turn, one per iteration.
template <class TStep>
void EachDesignation(benchmark::State &state, const QStringList &ADesignations, TStep AStep)
{
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AStep(ADesignations[i]));
        i = (i + 1) % ADesignations.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Parses, validates and composes the designations on one exam; AComplete
// sets what a row gives besides the text.
template <class TExam, class TCompose>
void ParseValidateCompose(benchmark::State &state, const QStringList &ADesignations, TCompose ACompose,
                          void (*AComplete)(TExam &) = nullptr)
{
    TExam exam;
    EachDesignation(state, ADesignations, [&](const QString &ADesignation) {
        exam.SetZkouska(ADesignation);
        if (AComplete)
            AComplete(exam);
        exam.Validate();
        return ACompose(exam);
    });
}

void ENFamily(benchmark::State &state, const QStringList &ADesignations)
{
    ParseValidateCompose<TMEWeldersENExam>(state, ADesignations,
                                           [](TMEWeldersENExam &AExam) { return AExam.CalcZkouska(false); });
}

const QStringList cCSNDesignations = {"ZK 111 1.1",   "ZP 111 - 2 1.1", "ZK 135/141 8",
                                      "ZK 11 P1; S2", "zk 311 21",      "ZP 81-2 1.1"};

} // namespace

static void BM_CSN050705(benchmark::State &state)
{
    ParseValidateCompose<TMEWeldersBaseExam>(state, cCSNDesignations,
                                             [](TMEWeldersBaseExam &AExam) { return AExam.GetZkouska(); });
}
BENCHMARK(BM_CSN050705);

// The check of a typed designation, which reads it on an exam of its own.
static void BM_CSN050705Check(benchmark::State &state)
{
    QString msg;
    EachDesignation(state, cCSNDesignations,
                    [&](const QString &ADesignation) { return CheckBaseExamDesignation(ADesignation, 3, msg); });
}
BENCHMARK(BM_CSN050705Check);

static void BM_EN287_ISO9606(benchmark::State &state)
{
    ENFamily(state, {"EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb", "EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml",
                     "EN 287-1 311 P BW 1.1 G t3 PF ss nb lw"});
}
BENCHMARK(BM_EN287_ISO9606);

static void BM_EN1418_ISO14732(benchmark::State &state)
{
    ENFamily(state, {"EN ISO 14732 131 P FW 1.1 S t6 PB ml", "EN 1418 141 T BW 8 W t3 D60,3 PA ss nb"});
}
BENCHMARK(BM_EN1418_ISO14732);

static void BM_EN13133_ISO13585(benchmark::State &state)
{
    ENFamily(state, {"EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H", "EN 13133 912 P 1.1 S t3"});
}
BENCHMARK(BM_EN13133_ISO13585);

static void BM_ISO17660(benchmark::State &state)
{
    ENFamily(state, {"EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB ml", "EN ISO 17660-2 135 BW-LJ B500 S d16,0 PA ss nb"});
}
BENCHMARK(BM_ISO17660);

// The text of an EN 13067 designation does not hold its parent material,
// which a row gives with it: set here before validating.
static void BM_EN13067(benchmark::State &state)
{
    ParseValidateCompose<TMEWeldersENExam>(state, {"EN 13067 M1/1.1 3.1/3.2", "EN 13067 4.1"},
                                           [](TMEWeldersENExam &AExam) { return AExam.CalcZkouska(false); },
                                           [](TMEWeldersENExam &AExam) { AExam.SetZaklmat1(QStringLiteral("PE")); });
}
BENCHMARK(BM_EN13067);

static void BM_TNZ(benchmark::State &state)
{
    ParseValidateCompose<TMEWeldersTNZExam>(state, {"C-I K/2", "TNŽ 05 0715 C-R 2/K", "TN MHD 05 0715 C-M K/6"},
                                            [](TMEWeldersTNZExam &AExam) { return AExam.GetZkouska(); });
}
BENCHMARK(BM_TNZ);

// A TPG 927 04 designation is only checked against its pattern.
static void BM_TPG927(benchmark::State &state)
{
    EachDesignation(state, {"C-U/P.t", "C-U/V.e.x.o", "C-U/P.e.t"},
                    [](const QString &ADesignation) { return TMEWeldersTPG927Exam::IsValidExam(ADesignation); });
}
BENCHMARK(BM_TPG927);

BENCHMARK_MAIN();
