#pragma once
// The application object of the updater's tests (a widget application,
// offscreen) with the settings hives in a folder of this test process.

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void EnsureUpdaterTestApp()
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    static int argc = 1;
    static char name[] = "test_updater";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
