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

class QVariant;
class QString;
class TMLookupComboBox;

namespace TMcxLookupComboBoxHelper {
// How SetListFilter compares a row's field with the value.
enum TMListFilterOperator { foEqual = 0, foInList = 10 };
// Replaces the filter of the lookup's drop-down list on AFieldName: only
// rows whose field equals AValue (foEqual) or one of the items of the list
// AValue (foInList) stay. A key that is no longer in the filtered list is
// cleared, unless the box takes free text.
void SetListFilter(TMLookupComboBox &ALookup, const QString &AFieldName, TMListFilterOperator AOperator,
                   const QVariant &AValue);
} // namespace TMcxLookupComboBoxHelper
