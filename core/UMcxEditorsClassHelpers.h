#pragma once
// Helpers over the editor classes of the user interface.

class QProgressBar;

namespace TMcxProgressBarHelper {
// Switches the bar between a running bar without position (marquee) and a
// normal 0..100 bar. Setting the state it already has changes nothing, so
// a running animation is not restarted. The animation speed is the style's
// own; AAnimationSpeed is accepted for the callers' sake. Always true.
bool SetMarquee(QProgressBar &ABar, bool AValue, int AAnimationSpeed);
bool IsMarquee(const QProgressBar &ABar);
} // namespace TMcxProgressBarHelper
