#pragma once
// Runs the helper program test_instance_helper as a second process and
// reads its report lines.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Creates the application object the event-driven parts need, once.
inline void EnsureCoreApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// The message of the AError error that AAction raises; empty when it
// raises none.
template <typename AError>
QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const AError &e) {
        return e.Message();
    }
    return {};
}

// A name no other test run uses.
inline QString UniqueName(const QString &APrefix)
{
    return APrefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class THelperProcess
{
public:
    explicit THelperProcess(const QStringList &AArgs)
    {
        // The helper is built beside the test programs.
        EnsureCoreApp();
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/test_instance_helper");
        FProcess.setProgram(program);
        FProcess.setArguments(AArgs);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
    }
    ~THelperProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    bool Started() { return FProcess.waitForStarted(5000); }
    // The first report line once started, or "<not started>".
    QString FirstLine() { return Started() ? ReadLine() : QStringLiteral("<not started>"); }

    // The next report line, or "<timeout>" / "<ended>"; the caller's events
    // are processed meanwhile, so this process can receive messages.
    QString ReadLine(int ATimeoutMs = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!FProcess.canReadLine()) {
            if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
                return QStringLiteral("<ended>");
            if (timer.elapsed() > ATimeoutMs)
                return QStringLiteral("<timeout>");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            FProcess.waitForReadyRead(20);
        }
        return QString::fromUtf8(FProcess.readLine()).trimmed();
    }

    // Exit code, or -1 when it did not end in time.
    int WaitExit(int ATimeoutMs = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (FProcess.state() != QProcess::NotRunning) {
            if (timer.elapsed() > ATimeoutMs)
                return -1;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            FProcess.waitForFinished(20);
        }
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

    void CloseInput() { FProcess.closeWriteChannel(); }
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
};
