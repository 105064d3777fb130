/*
 * Opens list windows in the main window's MDI area and runs their printing. An opening first looks
 * for a matching window and activates it; otherwise it builds one, lets it prepare and fill itself
 * under the busy locks, and only then shows it. Activating the window refreshes it. Printing
 * surrounds the window's own printout with a wait cursor, a busy lock and a print state.
 */
#include "core/UMDIChild.h"

#include "core/UMNotBuiltYet.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QMdiSubWindow *FindOpenWindow(QMdiArea *AArea, const QMetaObject &AClass,
                              const std::function<bool(TFormMDIChild *)> &AIsSame)
{
    for (QMdiSubWindow *child : AArea->subWindowList()) {
        // The exact class name has to match, so a window of a derived class does not count as its
        // base. Without AIsSame the first window of the class is taken.
        if (child->widget() && qstrcmp(child->widget()->metaObject()->className(), AClass.className()) == 0
            && (!AIsSame || AIsSame(static_cast<TFormMDIChild *>(child->widget()))))
            return child;
    }
    return nullptr;
}

} // namespace

TFormMDIChild::TFormMDIChild(QWidget *AParent) : TFormZuvuBase(AParent) {}

TFormMDIChild *TFormMDIChild::CreateForm(const QMetaObject &AClass, const std::function<TFormMDIChild *()> &ACreate,
                                         bool ABShowWarning)
{
    return CreateForm(AClass, ACreate, ABShowWarning, {});
}

TFormMDIChild *TFormMDIChild::CreateForm(const QMetaObject &AClass, const std::function<TFormMDIChild *()> &ACreate,
                                         bool ABShowWarning, const std::function<bool(TFormMDIChild *)> &AIsSame)
{
    TMWaitCursor cursor;
    TMainForm *mainForm = MainForm();
    if (!mainForm)
        throw Exception(QStringLiteral("Hlavní okno programu neexistuje"));
    QMdiArea *area = mainForm->MDIArea();
    if (QMdiSubWindow *open = FindOpenWindow(area, AClass, AIsSame)) {
        if (open->isMinimized())
            open->showNormal();
        area->setActiveSubWindow(open);
        if (ABShowWarning)
            ShowInfo(QStringLiteral("Tento typ formuláře smí být otevřen pouze jednou!"));
        return static_cast<TFormMDIChild *>(open->widget());
    }

    TMUpdateLock<TMainForm> mainLock(mainForm);
    TFormMDIChild *form = ACreate();
    QMdiSubWindow *window = area->addSubWindow(form);
    // Closing destroys the window, so a later opening builds a new one instead of finding the
    // closed one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    try {
        form->FormCreate();
        TMUpdateLock<TFormZuvuBase> formLock(form);
        form->InitForm();
    } catch (...) {
        // A window that could not fill itself is not left half-filled: the
        // next opening builds a new one.
        delete window;
        throw;
    }
    // Connected after the filling and before the showing, so RefreshForm meets a filled form. With
    // form as the context object the connection ends when the form is destroyed.
    QObject::connect(area, &QMdiArea::subWindowActivated, form, [form, window](QMdiSubWindow *AActive) {
        if (AActive == window)
            form->RefreshForm();
    });
    window->show();
    area->setActiveSubWindow(window);
    return form;
}

void TFormMDIChild::DoPrint(const QVariant &AParams, bool APreview)
{
    Q_UNUSED(AParams)
    Q_UNUSED(APreview)
    RaiseNotBuiltYet();
}

void TFormMDIChild::PrintReport(const QVariant &AParams, bool APreview)
{
    // The copy keeps the parameters steady while processEvents below runs other code.
    const QVariant params = AParams;
    {
        TMWaitCursor cursor;
        TMUpdateLock<TFormZuvuBase> lock(this);
        FPrintState = APreview ? psPreview : psPrinting;
        if (TMainForm *mainForm = MainForm()) {
            mainForm->SetSBText(TMainForm::SBPanelMainInfo,
                                APreview ? QStringLiteral("Probíhá náhled") : QStringLiteral("Probíhá tisk"),
                                APreview ? imgPreview : imgPrinting);
        }
        // Lets the status text appear before the printout blocks the event loop; clicks and keys
        // stay queued meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            DoPrint(params, APreview);
        } catch (...) {
            FPrintState = psReady;
            throw;
        }
        FPrintState = psReady;
    }
    // Runs after the block above has released the lock and the cursor, with the state back at
    // psReady.
    RefreshForm();
}
