// The web updater Quillan3.
#include "core/base/UMLocaleCorrect.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/ui/UMEWidgetQuestions.h"
#include "updater/app/UFormMain.h"
#include "updater/common/UMAppInstances.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetAppLocale(CzechLocale());
    QApplication::setApplicationDisplayName(QStringLiteral("Aktualizace aplikace"));
    TMEWidgetQuestions questions;
    SetMEQuestions(&questions);
    int rc = 0;
    {
        // The inner block destroys the form before the guard is freed and the questions pointer is
        // cleared below.
        TFormMain form(app.arguments().mid(1), QCoreApplication::applicationFilePath());
        const QString mutex = form.Args().MutexName;
        // A second updater with the same mutex name ends without checking.
        if (mutex.isEmpty() || CheckOneAppInstance(mutex, mutex + QStringLiteral("msg"))) {
            // The timer can fire only once exec runs the event loop; quit then ends exec after the
            // check. Both references stay valid because form and app outlive exec.
            QTimer::singleShot(1000, &app, [&form, &app] {
                form.CheckForUpdates();
                app.quit();
            });
            app.exec();
        }
        // A refused second copy gets here too, without having run the event loop.
        form.Finish();
        rc = form.ExitCode();
    }
    FreeOneAppInstance();
    SetMEQuestions(nullptr);
    FreeWendlorRegistry();
    return rc;
}
