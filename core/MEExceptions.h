#pragma once
// The validation error that carries the control whose data is wrong, and
// the routine that brings that control in front of the user.

#include "core/base/Exception.h"
#include "core/base/MEUtils.h"

#include <QPointer>
#include <QWidget>

class EMEControlDataError : public Exception
{
public:
    EMEControlDataError(QWidget *aControl, const QString &szMsg);
    QString ClassName() const override { return QStringLiteral("EMEControlDataError"); }

    QWidget *Control() const { return FControl; }

    // Activates every tab page, stacked page and tool-box page that holds
    // AControl, from the inside out, then focuses the control.
    static void FocusErrorControl(QWidget *AControl);
    // The same for the carried control; nothing when there is none.
    void FocusErrorControl() const;

private:
    QPointer<QWidget> FControl;
};

[[noreturn]] void RaiseControlDataError(QWidget *AControl, const QString &AMsg);

template <typename... A>
[[noreturn]] void RaiseControlDataErrorFmt(QWidget *AControl, const QString &Fmt, const A &...Args)
{
    RaiseControlDataError(AControl, MEFormat(Fmt, Args...));
}
