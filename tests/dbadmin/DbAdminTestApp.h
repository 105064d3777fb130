#pragma once
// The one application object of the test program (widgets need a
// QApplication; worker threads need the GUI thread's event processing).

#include <QApplication>

inline QApplication &DbAdminTestApp()
{
    static int argc = 1;
    static char name[] = "test_dbadmin";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        app = new QApplication(argc, argv);
    return *app;
}
