// The launcher Rovanta: the login window of the server version, which
// starts the main program vezedoru.
#include "core/base/MEUtils.h"
#include "core/base/UMLocaleCorrect.h"
#include "core/base/UWendlorRegistry.h"
#include "launcher/lib/UFormMain.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/ui/UMEWidgetQuestions.h"
#include "updater/common/UMAppInstances.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything can start the embedded engine.
    db::UseUserEngineLockFolder();
    QApplication app(argc, argv);
    SetAppLocale(CzechLocale());
    QApplication::setApplicationDisplayName(QStringLiteral("Taru"));
    TMEWidgetQuestions questions;
    SetMEQuestions(&questions);
    int rc = 0;
    try {
        TFormMain form;
        // The launcher and the main program share one guard: a running copy
        // of either comes to the front and this one ends.
        if (CheckOneAppInstance(QStringLiteral("NIRAVEL-TARU"), QStringLiteral("TARU Activate Msg"))) {
            // Files left in the restart folder by an earlier refresh; a
            // failure is shown and the login goes on.
            try {
                form.ApplyRestartFiles();
            } catch (const std::exception &e) {
                ShowError(QString::fromUtf8(e.what()));
            }
            form.show();
            form.exec();
        }
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        rc = 1;
    }
    FreeOneAppInstance();
    SetMEQuestions(nullptr);
    // The settings are written back while the application still exists.
    FreeWendlorRegistry();
    return rc;
}
