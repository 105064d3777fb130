// A second program for the tests that need two processes: it takes the
// other side of the single-instance guard, the named mutex and the messages
// between programs. It reports on standard output, one line per step, and
// ends by itself after a few seconds at the latest.
//
//   mutex-hold NAME             open the mutex, print "exists=0|1", hold it until stdin closes
//   msg-listen NAME             register the message, print "ready", print "got W L" on arrival
//   msg-collect NAME            the same for every message until the helper ends
//   msg-broadcast NAME W L      broadcast the message (not to itself), print "reached=N"
//   guard MUTEX MESSAGE         the program's start: print "first" or "second"; the first one
//                               minimises its main window and prints "activated" once restored

#include "updater/common/UMAppInstances.h"
#include "updater/common/UMMutex.h"
#include "updater/common/UMUserWindowMessage.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int LifetimeMs = 15000;

void Say(const QString &ALine)
{
    std::fprintf(stdout, "%s\n", qPrintable(ALine));
    std::fflush(stdout);
}

int MutexHold(QCoreApplication &app, const QString &AName)
{
    TMMutex mutex;
    mutex.SetMutexName(AName);
    bool exists = false;
    mutex.Open(exists);
    Say(QStringLiteral("exists=%1").arg(exists ? 1 : 0));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    return app.exec();
}

int MsgListen(QCoreApplication &app, const QString &AName, bool AOnce)
{
    TMUserWindowMessage messages;
    messages.Messages().Add(AName, true);
    messages.OnMessage = [&app, AOnce](TMUserWindowMessage *, TMMessageRecord &AMessage, const QString &) {
        Say(QStringLiteral("got %1 %2").arg(AMessage.WParam).arg(AMessage.LParam));
        if (AOnce)
            app.quit();
    };
    Say(QStringLiteral("ready"));
    return app.exec();
}

int MsgBroadcast(const QString &AName, qint64 AWParam, qint64 ALParam)
{
    TMUserWindowMessage messages;
    messages.Messages().Add(AName, true);
    const int reached = messages.BroadcastMsg(AName, MWMsg::BSF_IGNORECURRENTTASK | MWMsg::BSF_POSTMESSAGE,
                                              MWMsg::BSM_APPLICATIONS, AWParam, ALParam);
    Say(QStringLiteral("reached=%1").arg(reached));
    return 0;
}

int Guard(QApplication &app, const QString &AMutex, const QString &AMessage)
{
    QMainWindow window;
    if (!CheckOneAppInstance(AMutex, AMessage)) {
        Say(QStringLiteral("second"));
        FreeOneAppInstance();
        return 3;
    }
    window.showMinimized();
    Say(QStringLiteral("first"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window.isMinimized()) {
            Say(QStringLiteral("activated"));
            app.quit();
        }
    });
    poll.start(20);
    const int rc = app.exec();
    FreeOneAppInstance();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(LifetimeMs, &app, [] { QCoreApplication::exit(2); });
    const QString mode = args.value(1);
    if (mode == QLatin1String("mutex-hold") && args.size() == 3)
        return MutexHold(app, args[2]);
    if (mode == QLatin1String("msg-listen") && args.size() == 3)
        return MsgListen(app, args[2], true);
    if (mode == QLatin1String("msg-collect") && args.size() == 3)
        return MsgListen(app, args[2], false);
    if (mode == QLatin1String("msg-broadcast") && args.size() == 5)
        return MsgBroadcast(args[2], args[3].toLongLong(), args[4].toLongLong());
    if (mode == QLatin1String("guard") && args.size() == 4)
        return Guard(app, args[2], args[3]);
    std::fprintf(stderr, "unknown mode\n");
    return 64;
}
