#pragma once
// The program's application object: no error leaves an event handler. An
// error thrown by a slot, a timer or any other handler of an event is
// caught here and handed to the program's error handling
// (HandleApplicationException: the main window's, which shows the
// error-report dialog once it is installed).

#include <QApplication>

class TMApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};
