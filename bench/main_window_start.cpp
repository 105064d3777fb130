// The main window's start and exit, measured two ways, each against a floor
// that prints its ratio as the counter "x_floor":
//
// - BM_ProgramStart: what the user waits for. A fresh process of this
//   program is started as the program starts (the application, the Czech
//   texts and locale, the main window built, shown, and the first turn of
//   the event loop, where the silent update check starts) against a fresh
//   process of start_floor, a program that links Qt Widgets only and shows
//   an empty Qt MDI window (QMainWindow + QMdiArea) with the same number of
//   actions in the same number of menus. Each child reports the time from
//   the parent's clock reading before it was started to its first event-
//   loop turn. Goal: at most 1.5 x the floor.
// - BM_MainWindowStart / BM_MainWindowExit: the window alone built, shown
//   and closed again inside one warm process, against the same empty window
//   built in that process; this shows what the window's own building and
//   painting cost once the libraries, fonts and style are loaded.
//
// Everything runs without a database: the data module is not logged in and
// the updater started by the silent update check is a stand-in script in a
// temp folder, never the real one. Both settings hives live in a temp
// folder. Run under QT_QPA_PLATFORM=offscreen (set here when unset).

#include "core/UMDataModuleIntf.h"
#include "core/UMLocaleCorrect.h"
#include "core/UMain.h"
#include "core/cxStringCZ.h"
#include "core/base/UMDBVersionUtils.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point AFrom)
{
    return std::chrono::duration<double>(Clock::now() - AFrom).count();
}

// No box is ever shown.
class TSilentQuestions : public IMEQuestions
{
public:
    int Ask(const TMEQuestion &) override { return MEMsgResult::idNo; }
};

struct TFixture
{
    QString Root;
    QString UpdaterDir;
    TMNotConnectedDataModule DataModule;
    int ActionCount = 0;
    int MenuCount = 0;
    int UpdateChecks = 0;
};

TFixture *Fixture = nullptr;

// The window as main() builds and shows it, up to the silent update check.
std::unique_ptr<TMainForm> StartMainForm()
{
    auto form = std::make_unique<TMainForm>(QStringList{QStringLiteral("connect=false")});
    form->SetDataModule(&Fixture->DataModule);
    form->OnException = [](const std::exception &) {};
    form->WebUpdateStarter = [](bool AForce, const TWebUpdateClientContext &AContext) {
        ++Fixture->UpdateChecks;
        TWebUpdateClientContext context = AContext;
        context.ProgramDir = Fixture->UpdaterDir;
        context.DownloadDir = QDir(Fixture->Root).filePath(QStringLiteral("Temp"));
        return RunWebUpdateClient(AForce, context);
    };
    TMainForm::TMSettings settings;
    settings.UpdateHost = QStringLiteral("https://updates.example");
    form->SetOpeners(TMAppOpeners());
    form->SetSettings(settings);
    form->InitForm();
    form->show();
    form->raise();
    form->activateWindow();
    form->StartSilentUpdateCheck();
    return form;
}

// The floor: an empty MDI window with as many actions in as many menus.
std::unique_ptr<QMainWindow> StartFloorWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QMdiArea(window.get()));
    QList<QMenu *> menus;
    for (int i = 0; i < Fixture->MenuCount; ++i)
        menus.append(window->menuBar()->addMenu(QStringLiteral("Nabídka %1").arg(i)));
    for (int i = 0; i < Fixture->ActionCount; ++i)
        menus[i % menus.size()]->addAction(new QAction(QStringLiteral("Akce %1").arg(i), window.get()));
    window->resize(1024, 720);
    window->show();
    return window;
}

void BM_MainWindowStart(benchmark::State &AState)
{
    double floor = 0;
    double total = 0;
    Fixture->UpdateChecks = 0;
    for (auto _ : AState) {
        Clock::time_point start = Clock::now();
        auto window = StartFloorWindow();
        QCoreApplication::processEvents();
        floor += Seconds(start);
        window.reset();

        start = Clock::now();
        auto form = StartMainForm();
        QCoreApplication::processEvents();
        const double took = Seconds(start);
        total += took;
        AState.SetIterationTime(took);
        form.reset();
    }
    AState.counters["x_floor"] = total / floor;
    AState.counters["update_checks"] = benchmark::Counter(Fixture->UpdateChecks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// Closing the window and saving the settings, as the program ends.
void BM_MainWindowExit(benchmark::State &AState)
{
    double floor = 0;
    double total = 0;
    for (auto _ : AState) {
        auto window = StartFloorWindow();
        QCoreApplication::processEvents();
        Clock::time_point start = Clock::now();
        window->close();
        window.reset();
        floor += Seconds(start);

        auto form = StartMainForm();
        WendlorRegistry();
        QCoreApplication::processEvents();
        start = Clock::now();
        form->close();
        form.reset();
        FreeWendlorRegistry();
        const double took = Seconds(start);
        total += took;
        AState.SetIterationTime(took);
    }
    AState.counters["x_floor"] = total / floor;
}
BENCHMARK(BM_MainWindowExit)->UseManualTime()->Unit(benchmark::kMillisecond);


long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Starts AProgram with the parent's clock reading first among its
// arguments and answers the seconds it reports; a failed child stops the
// benchmark.
double RunStartChild(benchmark::State &AState, const QString &AProgram, QStringList AArgs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    AArgs.prepend(QString::number(MonotonicNs()));
    child.start(AProgram, AArgs);
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        AState.SkipWithError("a start child failed");
        return 0;
    }
    bool ok = false;
    const double ns = child.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        AState.SkipWithError("a start child reported nothing");
    return ns / 1e9;
}

void BM_ProgramStart(benchmark::State &AState)
{
    const QString self = QCoreApplication::applicationFilePath();
    double floor = 0;
    double total = 0;
    for (auto _ : AState) {
        floor += RunStartChild(AState, QStringLiteral(WENDLOR_START_FLOOR),
                               {QString::number(Fixture->ActionCount), QString::number(Fixture->MenuCount)});
        const double took = RunStartChild(AState, self, {QStringLiteral("--start-child"), Fixture->Root});
        total += took;
        AState.SetIterationTime(took);
    }
    if (floor > 0)
        AState.counters["x_floor"] = total / floor;
}
BENCHMARK(BM_ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The child of BM_ProgramStart: this program started as the real one
// starts, up to its first event-loop turn; prints the nanoseconds since the
// clock reading in AFrom and ends without tearing anything down.
[[noreturn]] void StartChild(int argc, char **argv, long long AFrom, const QString &ADir)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(ADir).filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QDir(ADir).filePath(QStringLiteral("machine")));
    QApplication app(argc, argv);
    InitCzechUITexts(app);
    SetAppLocale(CzechLocale());
    TSilentQuestions questions;
    SetMEQuestions(&questions);
    TFixture fixture;
    fixture.Root = ADir;
    fixture.UpdaterDir = QDir(ADir).filePath(QStringLiteral("updater"));
    Fixture = &fixture;
    auto form = StartMainForm();
    QLocale::setDefault(CzechLocale());
    ReadFormatSettings();
    QCoreApplication::processEvents();
    std::printf("%lld\n", MonotonicNs() - AFrom);
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // <clock> --start-child <folder>: one start measured by BM_ProgramStart.
    if (argc == 4 && std::strcmp(argv[2], "--start-child") == 0)
        StartChild(argc, argv, std::atoll(argv[1]), QString::fromLocal8Bit(argv[3]));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    TFixture fixture;
    fixture.Root = dir.path();
    Fixture = &fixture;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath(QStringLiteral("machine")));
    QApplication app(argc, argv);
    TSilentQuestions questions;
    SetMEQuestions(&questions);

    // The updater's stand-in: ends at once.
    fixture.UpdaterDir = dir.filePath(QStringLiteral("updater"));
    QDir().mkpath(fixture.UpdaterDir);
    QFile updater(QDir(fixture.UpdaterDir).filePath(QLatin1String(WebUpdaterProgramName)));
    if (!updater.open(QIODevice::WriteOnly) || updater.write("#!/bin/sh\nexit 0\n") < 0)
        return 1;
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    {
        TMainForm probe({});
        fixture.ActionCount = int(probe.Actions().size());
        fixture.MenuCount = int(probe.menuBar()->actions().size());
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeWendlorRegistry();
    SetMEQuestions(nullptr);
    return 0;
}
