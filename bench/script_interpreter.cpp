// Speed of the script interpreter: integer arithmetic, string building and
// host calls in loops, in operations (loop iterations) per second. After
// the Google Benchmark runs, the same loops run in Debian's lua5.4 and the
// ratio of the two is printed (the yardstick: within a factor of 5).

#include "platform/script/Script.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// One workload written twice, so that both interpreters do the same work per iteration.
// QString::arg fills in %1, and a percent sign directly before a digit reads as a place marker,
// which is why the Lua modulo keeps a space after its sign, as in "% 26".
struct Loop
{
    const char *name;
    const char *pascal; // %1 = iterations
    const char *lua;    // %1 = iterations; prints the loop's seconds
};

// The registrations further down pick entries by index, so a new order here would put results
// under the wrong benchmark name. The arithmetic loop keeps x below 1000003, and the string loop
// empties s once it reaches 101 characters, so neither grows with the iteration count.
const Loop Loops[] = {
    {"integer arithmetic",
     "var i, x, y: Integer;\n"
     "begin x := 0; y := 0;\n"
     "  for i := 1 to %1 do begin x := (x + i * 3) mod 1000003; if x mod 2 = 0 then y := y + 1; end;\n"
     "end.",
     "local t = os.clock(); local x, y = 0, 0\n"
     "for i = 1, %1 do x = (x + i * 3) % 1000003; if x % 2 == 0 then y = y + 1 end end\n"
     "print(os.clock() - t)"},
    {"string concatenation",
     "var i: Integer; s: string;\n"
     "begin s := '';\n"
     "  for i := 1 to %1 do begin s := s + Chr(65 + i mod 26); if Length(s) > 100 then s := ''; end;\n"
     "end.",
     "local t = os.clock(); local s = ''; local char = string.char\n"
     "for i = 1, %1 do s = s .. char(65 + i % 26); if #s > 100 then s = '' end end\n"
     "print(os.clock() - t)"},
    {"host function call",
     "var i, x: Integer;\n"
     "begin x := 0;\n"
     "  for i := 1 to %1 do x := x + HostMax(i, 1);\n"
     "end.",
     "local t = os.clock(); local x = 0; local max = math.max\n"
     "for i = 1, %1 do x = x + max(i, 1) end\n"
     "print(os.clock() - t)"},
};

// Both callers compile through here before they start timing, so this Compile call is not part of
// the measured time. HostMax is registered for every loop, though only the host call loop uses it.
void Prepare(Script &script, const Loop &loop, qint64 iterations)
{
    // Arguments are read by position from 0. As i starts at 1, HostMax(i, 1) returns i, and the
    // work measured is mostly the call itself.
    script.AddFunction(QStringLiteral("function HostMax(A, B: Integer): Integer"), [](ScriptCall &call) {
        return ScriptValue(std::max(call.Int(0), call.Int(1)));
    });
    script.SetText(QString::fromLatin1(loop.pascal).arg(iterations));
    script.Compile();
}

void RunLoop(benchmark::State &state, const Loop *loop)
{
    const qint64 iterations = 100000;
    Script script;
    Prepare(script, *loop, iterations);
    // One pass is a whole script run. The script object is reused, which works because each text
    // sets its variables before its loop.
    for (auto _ : state)
        script.Run();
    // Counts loop iterations instead of script runs: 50 runs report 5000000 items.
    state.SetItemsProcessed(state.iterations() * iterations);
}

BENCHMARK_CAPTURE(RunLoop, IntegerArithmetic, &Loops[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLoop, StringConcatenation, &Loops[1])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLoop, HostFunctionCall, &Loops[2])->Unit(benchmark::kMillisecond);

// Seconds of the best of three runs.
double OurSeconds(const Loop &loop, qint64 iterations)
{
    Script script;
    Prepare(script, loop, iterations);
    // Larger than any real run, so the first measurement replaces it.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        script.Run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Seconds of the best of three lua5.4 runs, or a negative number when the
// interpreter is not there.
double LuaSeconds(const Loop &loop, qint64 iterations)
{
    // The template names no directory, so the file is created in the current one. It is deleted
    // when this object goes out of scope, after the last run.
    QTemporaryFile file(QStringLiteral("script_bench_XXXXXX.lua"));
    if (!file.open())
        return -1;
    {
        // The block ends the stream's life before the file is closed, which flushes the buffered
        // text for lua5.4 to read.
        QTextStream out(&file);
        out << QString::fromLatin1(loop.lua).arg(iterations);
    }
    file.close();
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {file.fileName()});
        // A failed start, a run longer than 120 seconds, a crash and a non-zero exit code all end
        // in the negative answer.
        if (!lua.waitForFinished(120000) || lua.exitStatus() != QProcess::NormalExit || lua.exitCode() != 0)
            return -1;
        bool ok = false;
        // The script prints the time of its loop alone, so starting the lua5.4 process is not
        // counted.
        const double s = QString::fromLatin1(lua.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok)
            return -1;
        best = std::min(best, s);
    }
    return best;
}

void CompareWithLua()
{
    const qint64 iterations = 2000000;
    std::printf("\nComparison with lua5.4 (%lld iterations, best of 3)\n", static_cast<long long>(iterations));
    std::printf("%-22s %14s %14s %8s\n", "loop", "ours op/s", "lua op/s", "ratio");
    for (const Loop &loop : Loops) {
        const double ours = OurSeconds(loop, iterations);
        const double lua = LuaSeconds(loop, iterations);
        // Zero is caught along with the negative answer, because the rates below divide by this
        // time.
        if (lua <= 0) {
            std::printf("%-22s %14.0f %14s %8s\n", loop.name, iterations / ours, "(no lua5.4)", "-");
            continue;
        }
        // The ratio compares times, so a larger number means we are slower: 0.4 s against 0.1 s
        // prints 5000000 and 20000000 op/s and 4.00x.
        std::printf("%-22s %14.0f %14.0f %7.2fx\n", loop.name, iterations / ours, iterations / lua, ours / lua);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Takes the flags it knows out of argv; whatever is left over ends the program before anything
    // is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CompareWithLua();
    return 0;
}
