#pragma once
// What the progress windows share: the main window they report to and
// centre on, showing a window in front, and the progress bar's position
// and look.

#include <QColor>

class QProgressBar;
class QWidget;
class TMainForm;

namespace TMProgressWindowUtils {

// Shows a hidden window, sized to its contents and centred on the main
// window when that is shown, and brings the window to the front.
void ShowInFront(QWidget &AWindow);

// The bar's position 0..100 (more counts as 100); below 0 a running bar
// without position.
void SetBarPosition(QProgressBar &ABar, int APosition);

// The segmented look of a bar whose chunks run from AFrom to ATo.
void SetLedStyle(QProgressBar &ABar, const QColor &AFrom, const QColor &ATo);

} // namespace TMProgressWindowUtils
