/*
 * Shows a form modally by running a local event loop until a result is set. Escape, closing the
 * window and a double-click on a connected grid all go through SetModalResult, which stores the
 * result and ends the loop; ShowModal then hides the form and returns it.
 */
#include "core/UFormModalDialog.h"

#include "core/UMain.h"
#include "platform/db/DataSet.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

TFormModalDialog::TFormModalDialog(QWidget *AParent) : TFormZuvuBase(AParent ? AParent : MainForm())
{
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
}

bool TFormModalDialog::IsNewRecord() const
{
    return FDataset && FDataset->State() == db::DataSetState::Insert;
}

int TFormModalDialog::ShowModal()
{
    FormCreate();
    RefreshForm();
    // Reset after the preparation, so a result left from an earlier showing cannot end this one.
    FModalResult = mrNone;
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    FLoop = &loop;
    // A result set during show() found no loop to quit; entering the loop now would wait for a
    // second one.
    if (FModalResult == mrNone)
        loop.exec(QEventLoop::DialogExec);
    // The loop is a local object, so the pointer must not outlive this call.
    FLoop = nullptr;
    hide();
    return FModalResult;
}

void TFormModalDialog::SetModalResult(int AValue)
{
    FModalResult = AValue;
    if (AValue != mrNone && FLoop)
        FLoop->quit();
}

void TFormModalDialog::ConnectGridDoubleClick(QAbstractItemView *AView)
{
    FChoiceViews.append(AView);
    // Mouse events reach the viewport, not the view itself.
    AView->viewport()->installEventFilter(this);
}

void TFormModalDialog::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(windowTitle());
}

void TFormModalDialog::closeEvent(QCloseEvent *AEvent)
{
    // A result already chosen, such as mrOk, survives the closing.
    if (FModalResult == mrNone)
        SetModalResult(mrCancel);
    TFormZuvuBase::closeEvent(AEvent);
}

void TFormModalDialog::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        SetModalResult(mrCancel);
        return;
    }
    TFormZuvuBase::keyPressEvent(AEvent);
}

bool TFormModalDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        for (QAbstractItemView *view : std::as_const(FChoiceViews)) {
            if (AWatched != view->viewport())
                continue;
            const auto *mouse = static_cast<QMouseEvent *>(AEvent);
            if (mouse->button() == Qt::LeftButton && view->indexAt(mouse->position().toPoint()).isValid()) {
                SetModalResult(mrOk);
                return true;
            }
        }
    }
    return TFormZuvuBase::eventFilter(AWatched, AEvent);
}
