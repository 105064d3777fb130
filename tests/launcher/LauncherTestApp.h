#pragma once
// What the launcher's tests share: one widget application (offscreen) with
// its settings inside this test process's temp folder, and a recording
// stand-in for the message boxes.

#include "core/base/UMEQuestions.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void EnsureLauncherTestApp()
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    static int argc = 1;
    static char name[] = "test_launcher";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class TRecordingQuestions : public IMEQuestions
{
public:
    TRecordingQuestions() { SetMEQuestions(this); }
    ~TRecordingQuestions() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked.append(AQuestion);
        return MEMsgResult::idOK;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMEQuestion &q : Asked)
            texts << q.Text;
        return texts;
    }
    QList<TMEQuestion> Asked;
};
