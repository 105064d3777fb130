#include "dbadmin/UMDBUtilsFormRtn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

TMDBEnterAsTab::TMDBEnterAsTab(QWidget *AForm) : QObject(AForm), FForm(AForm)
{
    // Key presses reach the focused control, not the form; the application
    // filter sees them all and keeps those of this form.
    QCoreApplication::instance()->installEventFilter(this);
}

TMDBEnterAsTab::~TMDBEnterAsTab()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TMDBEnterAsTab::EnterHandled(QWidget *AControl)
{
    bool handled = qobject_cast<QAbstractButton *>(AControl) != nullptr;
    if (FOnHandleEnter)
        FOnHandleEnter(this, AControl, handled);
    return handled;
}

bool TMDBEnterAsTab::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(AEvent);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *control = static_cast<QWidget *>(AWatched);
    // The form may be a window of its own or a child window inside the main
    // window: what counts is that the control lies in it.
    if (control != QApplication::focusWidget() || !FForm->isAncestorOf(control))
        return false;
    if (EnterHandled(control))
        return false;
    // The next control in the tab order that can take the focus.
    for (QWidget *next = control->nextInFocusChain(); next && next != control; next = next->nextInFocusChain()) {
        if (FForm->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

TMDBEnterAsTab *CreateMDBEnterAsTab(QWidget *AForm, TMDBEnterAsTabEvent AOnHandleEnter)
{
    auto *component = new TMDBEnterAsTab(AForm);
    component->SetOnHandleEnter(std::move(AOnHandleEnter));
    return component;
}
