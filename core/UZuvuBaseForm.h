#pragma once
// The base of the main program's data windows: the list windows inside the
// main window (TFormMDIChild) and the modal edit and choice dialogs
// (TFormModalDialog). It gives them all the same services: a busy lock,
// required-field validators that lead the user to the wrong field, editors
// bound to dataset fields, a settings store per window class (grid layouts
// and the customer last chosen in a customer box), progress display, uses of
// the national body's data module, Enter that opens an empty drop-down or
// moves to the next control, and the wiring of the window's datasets to the
// main database.
//
// A descendant builds its widgets in its constructor; the creator (the
// window's opener, TFormMDIChild::CreateForm or TFormModalDialog::ShowModal)
// then runs FormCreate(), which prepares every component of the finished
// window (InitComponent) and restores the stored settings.

#include "core/UMDataBindings.h"
#include "core/UMDataValidators.h"

#include <QByteArray>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class TDMANB;
class TFormSimpleProgress;
class TMDBEnterAsTab;

namespace db {
class DataSet;
}

using TIterateCompProc = std::function<void(QObject *AComponent)>;

class TFormZuvuBase : public QWidget
{
    Q_OBJECT
public:
    // The root of the settings every window class keeps for itself, in the
    // user's settings: <root>/<class name>/...
    static QString StoreRoot();

    explicit TFormZuvuBase(QWidget *AParent = nullptr);
    ~TFormZuvuBase() override;

    // Prepares the finished window once: every component through
    // InitComponent, the stored settings restored, Enter handling. Later
    // calls do nothing.
    void FormCreate();
    bool IsCreated() const { return FCreated; }
    // The window's class name, the key of its stored settings.
    QString FormClassName() const;

    // Busy lock: the first BeginUpdate disables the window, the matching
    // EndUpdate enables it again; EndUpdate without a lock does nothing.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FUpdateLockCount > 0; }

    // The editors bound to dataset fields.
    TMDataBindings &Bindings() { return FBindings; }

    // Required values. Chooses the validator for the control: one over the
    // bound field for a bound editor, one over the editor's own value for
    // an editor without the property APropName, and one over that property
    // otherwise. Answers the validator (owned by the window).
    TMBaseValidator *AddNotEmptyControlValidator(QWidget *AControl, const QString &AErrorMsg,
                                                 TMValidateWhen AValidateWhen,
                                                 const QByteArray &APropName = QByteArrayLiteral("text"));
    // Removes every validator of the control; true when there was one.
    bool DeleteNotEmptyControlValidator(QWidget *AControl);
    // Validates the window with the control's validator (a temporary one
    // when it has none) and raises EMEControlDataError with the control when
    // that validator fails; otherwise answers whether all are valid.
    bool ValidateControl(QWidget *AControl, const QString &AErrorMsg, TMValidateWhen AValidateWhen,
                         const QByteArray &APropName = QByteArrayLiteral("text"));
    // Runs every validator and marks the failed controls; with
    // ABRaiseError the first failure raises EMEControlDataError.
    virtual bool ValidateControls(bool ABRaiseError);

    // Calls AProc for the window and then, depth first, for every object it
    // owns.
    void IterateComponents(const TIterateCompProc &AProc);

    // Uses of the national body's data module held by this window.
    void UseDMANB(bool AConnect);
    int ReleaseDMANB();
    TDMANB *DMANB() const { return FDMANB; }

    // Birth numbers: writes the formatted number into the editor (and its
    // bound field; blank as Null); builds the number from the stored date
    // of birth and code and shows it, the supplement in ARC1Edit.
    void SetRCEditValue(const QString &ARC, QWidget *AEdit);
    void SetRCFromDatumNar(const QByteArray &ADatumNar1, QWidget *ARCEdit, QWidget *ARC1Edit, const QDate &ADatumNar);

    // Progress: to the window's own progress window when it has one,
    // otherwise to the main window.
    bool SetProgressPosition(int APosition, const QString &AMsg);
    // AMainBar: the main window's progress bar shown or hidden. AOwnForm:
    // the window's own progress window created and shown with the cursor
    // ACursor, or freed with the cursor it found restored.
    void ShowFormProgress(bool AMainBar, bool AOwnForm, bool AShow, Qt::CursorShape ACursor = Qt::WaitCursor);
    TFormSimpleProgress *OwnProgress() const { return FProgress; }

    // The customer last chosen in a customer combo, per window class, combo
    // and (when given) user. Load answers the value put into the combo (Null
    // when nothing was stored or it was refused); Save of an empty combo
    // forgets the choice. Errors are shown and go no further.
    QVariant LoadCustomerSelection(QComboBox *ACombo, const QString &AUser);
    void SaveCustomerSelection(QComboBox *ACombo, const QString &AUser);
    // The settings key of that choice (the names are encoded so that a
    // separator inside them never splits the key).
    QString CustomerSelectionKey(const QComboBox *ACombo, const QString &AUser) const;

    // A dataset's before-delete rule: asks "Opravdu chcete odstranit
    // záznam?" (No by default) and stops the deletion silently unless Yes.
    static void ConfirmDelete(db::DataSet &ADataSet);

protected:
    // Enter in a closed, empty drop-down opens its list (answers true: the
    // key is used up); anything else is left to Enter-as-Tab.
    virtual bool DropDownEmptyEdit(QWidget *AControl);
    // Hook before Enter moves the focus on; AHandled keeps Enter for the
    // control.
    virtual void DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled);
    // Prepares one component: datasets get the main database and the
    // central dataset rules, grids sort by the locale.
    virtual void InitComponent(QObject *AComponent);
    // The window is disabled while locked.
    virtual void SetIsUpdateLocked(bool AValue);

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void RestoreLayout();
    void SaveLayout();

    int FUpdateLockCount = 0;
    int FDMANBRefCount = 0;
    TDMANB *FDMANB = nullptr;
    TFormSimpleProgress *FProgress = nullptr;
    bool FCreated = false;
    TMValidators FValidators;
    TMDataBindings FBindings;
    TMDBEnterAsTab *FEnterAsTab = nullptr;
};
