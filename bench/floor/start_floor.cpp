// The floor of the program's start: a program with nothing but an empty Qt
// MDI window (QMainWindow + QMdiArea) with as many actions in as many menus
// as the main window. It links Qt Widgets only.
//
// Called by main_window_start as
//   start_floor <parent's monotonic clock in ns> <actions> <menus>
// it prints, at the first turn of its event loop with the window shown, the
// nanoseconds since the parent's clock reading, and ends at once.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const long long from = std::atoll(argv[1]);
    const int actionCount = std::atoi(argv[2]);
    const int menuCount = std::max(1, std::atoi(argv[3]));
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    QList<QMenu *> menus;
    for (int i = 0; i < menuCount; ++i)
        menus.append(window.menuBar()->addMenu(QStringLiteral("Nabídka %1").arg(i)));
    for (int i = 0; i < actionCount; ++i)
        menus[i % menus.size()]->addAction(new QAction(QStringLiteral("Akce %1").arg(i), &window));
    window.resize(1024, 720);
    window.show();
    QCoreApplication::processEvents();
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    std::printf("%lld\n", now - from);
    std::fflush(stdout);
    _exit(0);
}
