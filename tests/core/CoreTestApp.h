#pragma once
// What the tests of the application core share: one QApplication, a
// recording stand-in for the message boxes and a data module whose state
// the test sets.

#include "core/UMDataModuleIntf.h"
#include "core/base/UMEQuestions.h"

#include <QApplication>
#include <QList>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Creates the widget application once (offscreen), with both settings
// hives in a folder of this test process: ctest runs the tests as processes
// side by side, and shared settings files would let one test's window
// placement leak into another's. TApp: the application class (the tests of
// the program's event guard create the program's own).
template <class TApp = QApplication>
inline void EnsureWidgetApp()
{
    if (QCoreApplication::instance())
        return;
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir.filePath(QStringLiteral("machine")));
    static int argc = 1;
    static char name[] = "test_core";
    static char *argv[] = {name, nullptr};
    new TApp(argc, argv);
}

// Records every box and answers with Answer.
class TRecordingQuestions : public IMEQuestions
{
public:
    TRecordingQuestions() { SetMEQuestions(this); }
    ~TRecordingQuestions() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked.append(AQuestion);
        return Answer;
    }
    QList<TMEQuestion> Asked;
    int Answer = MEMsgResult::idNo;
};

struct TLogin
{
    QString UserName;
    QString Password;
};

class TFakeDataModule : public IMMainDataModule
{
public:
    bool Connected = false;
    int UserCount = 0;
    QList<TLogin> Logins;

    void Init() override {}
    bool IsConnected() override { return Connected; }
    void DBConnect(const QString &AUserName, const QString &APassword, TMConnectChecks AChecks) override
    {
        Q_UNUSED(AChecks)
        Logins.append({AUserName, APassword});
        Connected = true;
    }
    void DBDisconnect(bool) override { Connected = false; }
    int GetConnectedUserCount() override { return UserCount; }
    QString GetUserNameDescription() override { return QStringLiteral("Jana Nováková"); }
    QString GetDBVersionString() override { return QStringLiteral("4.4.0"); }
    bool GetInternetConnected() override { return false; }
    bool GetDBIsEmbedded() override { return true; }
    QString GetServerName() override { return {}; }
    QString GetTempDir() override { return {}; }
};
