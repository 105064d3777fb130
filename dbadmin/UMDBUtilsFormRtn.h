#pragma once
// The Enter key moving the focus like Tab on a form.

#include <QObject>

#include <functional>

class QWidget;

// Sender, the focused control, and whether the control handles Enter itself
// (preset: true for buttons, false otherwise).
using TMDBEnterAsTabEvent = std::function<void(QObject *Sender, QWidget *AControl, bool &Handled)>;

// Watches the key presses of one form: Enter (or the keypad's Enter) on a
// control that does not handle it moves the focus to the next control of the
// form's tab order; every other key, and Enter on a button or on a control
// whose handler claims it, goes on unchanged.
class TMDBEnterAsTab : public QObject
{
    Q_OBJECT

public:
    explicit TMDBEnterAsTab(QWidget *AForm);
    ~TMDBEnterAsTab() override;

    const TMDBEnterAsTabEvent &OnHandleEnter() const { return FOnHandleEnter; }
    void SetOnHandleEnter(TMDBEnterAsTabEvent AHandler) { FOnHandleEnter = std::move(AHandler); }

    bool EnterHandled(QWidget *AControl);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QWidget *FForm;
    TMDBEnterAsTabEvent FOnHandleEnter;
};

// Creates the component owned by the form and sets its handler.
TMDBEnterAsTab *CreateMDBEnterAsTab(QWidget *AForm, TMDBEnterAsTabEvent AOnHandleEnter = {});
