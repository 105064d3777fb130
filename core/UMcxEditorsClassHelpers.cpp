#include "core/UMcxEditorsClassHelpers.h"

#include <QProgressBar>

namespace TMcxProgressBarHelper {

bool IsMarquee(const QProgressBar &ABar)
{
    return ABar.minimum() == 0 && ABar.maximum() == 0;
}

bool SetMarquee(QProgressBar &ABar, bool AValue, int AAnimationSpeed)
{
    Q_UNUSED(AAnimationSpeed)
    if (IsMarquee(ABar) == AValue)
        return true;
    if (AValue)
        ABar.setRange(0, 0);
    else
        ABar.setRange(0, 100);
    return true;
}

} // namespace TMcxProgressBarHelper
