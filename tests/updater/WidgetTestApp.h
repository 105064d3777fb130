#pragma once
// What the updater's and the launcher's tests share: one widget application
// (offscreen) with both settings hives in a folder of this test process,
// and a stand-in for the message boxes that records each text and answers
// with Answer.

#include "core/base/UMEQuestions.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

inline void EnsureWidgetTestApp()
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    // The program's own name: the single-instance guard's lock file names
    // its owner by it, and another process takes a lock whose owner's name
    // differs from the running program's for a stale one.
    static QByteArray name = QFile::encodeName(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName());
    static int argc = 1;
    static char *argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}

class TRecordedAnswers : public IMEQuestions
{
public:
    TRecordedAnswers() { SetMEQuestions(this); }
    ~TRecordedAnswers() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Texts << AQuestion.Text;
        return Answer;
    }
    QStringList Texts;
    int Answer = MEMsgResult::idOK;
};
