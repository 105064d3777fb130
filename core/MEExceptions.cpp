/*
 * Ties a validation error to the control that caused it and later brings that control into view.
 * RaiseControlDataError throws the error, and the code that catches it can call FocusErrorControl,
 * which climbs the parents and opens each page on the way. The control is held through a QPointer,
 * so focusing does nothing if it was destroyed in between.
 */
#include "core/MEExceptions.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

EMEControlDataError::EMEControlDataError(QWidget *aControl, const QString &szMsg)
    : Exception(szMsg), FControl(aControl)
{
}

namespace {

// Shows APage in the nearest container above it that has it as a page.
void ShowPage(QWidget *APage)
{
    for (QWidget *p = APage->parentWidget(); p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p); tabs && tabs->indexOf(APage) >= 0) {
            tabs->setCurrentWidget(APage);
            return;
        }
        if (auto *stack = qobject_cast<QStackedWidget *>(p); stack && stack->indexOf(APage) >= 0) {
            // The page stack of a tab widget follows its tab bar.
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(APage);
            else
                stack->setCurrentWidget(APage);
            return;
        }
        if (auto *box = qobject_cast<QToolBox *>(p); box && box->indexOf(APage) >= 0) {
            box->setCurrentWidget(APage);
            return;
        }
        // Tested after the containers, so a window that is itself a container still gets its turn.
        if (p->isWindow())
            return;
    }
}

} // namespace

void EMEControlDataError::FocusErrorControl(QWidget *AControl)
{
    if (!AControl)
        return;
    // Every ancestor is offered as a possible page; ShowPage changes nothing for one that no
    // container holds.
    for (QWidget *w = AControl; w && !w->isWindow(); w = w->parentWidget())
        ShowPage(w);
    // Comes last, because switching pages can move the focus.
    AControl->setFocus(Qt::OtherFocusReason);
}

void EMEControlDataError::FocusErrorControl() const
{
    FocusErrorControl(FControl.data());
}

void RaiseControlDataError(QWidget *AControl, const QString &AMsg)
{
    throw EMEControlDataError(AControl, AMsg);
}
