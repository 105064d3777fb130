// Start and exit of the main window against the floor of an empty Qt MDI
// window (QMainWindow + QMdiArea) with the same number of actions in the
// same number of menus. Each benchmark prints its ratio to the floor as the
// counter "x_floor".
//
// Goal: the start (the window built as main() builds it, shown, and the
// first turn of the event loop) at most 1.5 x the floor.
//
// The start runs without a database: the data module is not logged in and
// the updater started by the silent update check is a stand-in script in a
// temp folder, never the real one. Both settings hives live in a temp
// folder. Run under QT_QPA_PLATFORM=offscreen (set here when unset).

#include "core/UMDataModuleIntf.h"
#include "core/UMain.h"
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
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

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
    QTemporaryDir Dir;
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
        context.DownloadDir = Fixture->Dir.filePath(QStringLiteral("Temp"));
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TFixture fixture;
    Fixture = &fixture;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fixture.Dir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, fixture.Dir.filePath(QStringLiteral("machine")));
    QApplication app(argc, argv);
    TSilentQuestions questions;
    SetMEQuestions(&questions);

    // The updater's stand-in: ends at once.
    fixture.UpdaterDir = fixture.Dir.filePath(QStringLiteral("updater"));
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
