/*
 * Places and paints the progress windows: a hidden window is fitted and centred before it is
 * shown, and one bar serves both a known position and a running display.
 */
#include "core/UMProgressWindowUtils.h"

#include "core/UMain.h"
#include "core/UMcxEditorsClassHelpers.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

namespace TMProgressWindowUtils {

void ShowInFront(QWidget &AWindow)
{
    // Only a hidden window is sized and placed, so a visible one stays where the user moved it and
    // is merely raised.
    if (AWindow.isHidden()) {
        AWindow.adjustSize();
        const TMainForm *main = ::MainForm();
        if (main && main->isVisible()) {
            QRect frame = AWindow.frameGeometry();
            frame.moveCenter(main->frameGeometry().center());
            AWindow.move(frame.topLeft());
        }
        AWindow.show();
    }
    AWindow.raise();
}

void SetBarPosition(QProgressBar &ABar, int APosition)
{
    const bool running = APosition < 0;
    TMcxProgressBarHelper::SetMarquee(ABar, running, 0);
    // QProgressBar ignores a value above its maximum, so 130 is cut to the maximum first.
    if (!running)
        ABar.setValue(qMin(APosition, ABar.maximum()));
}

void SetLedStyle(QProgressBar &ABar, const QColor &AFrom, const QColor &ATo)
{
    ABar.setTextVisible(false);
    ABar.setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
                                      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                      "stop:0 %1, stop:1 %2); width: 6px; margin: 1px; }")
                           .arg(AFrom.name(), ATo.name()));
}

} // namespace TMProgressWindowUtils
