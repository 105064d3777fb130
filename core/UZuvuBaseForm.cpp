/*
 * Gives the program's windows their common behaviour: a nested busy lock, required-field checks,
 * Enter handling, progress display, use of the shared DMANB module and settings kept per window
 * class. The constructor only sets the formats; FormCreate does the work that needs the finished
 * controls, first preparing each component, then restoring the layout, then installing the key
 * filters. Counters pair the lock and the module uses, and the destructor gives back what is still
 * held. Failed checks leave as exceptions that carry the control concerned, while errors in adding
 * validators or in the remembered customer are handled on the spot.
 */
#include "core/UZuvuBaseForm.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMDMANBIntf.h"
#include "core/UMLocaleCorrect.h"
#include "core/UMLookupComboBox.h"
#include "core/UMain.h"
#include "core/USimpleProgress.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsFormRtn.h"
#include "platform/db/DataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

namespace {

// A name as one element of a settings key: the separators of keys and
// the escape character itself are encoded.
QString KeyElement(QString AName)
{
    // The percent sign has to go first, or it would encode the signs the other two steps add.
    // "a/b%" becomes "a/b%25" and then "a%2Fb%25"; with the slash first, "%2F" would turn into
    // "%252F".
    AName.replace(QLatin1Char('%'), QLatin1String("%25"));
    AName.replace(QLatin1Char('/'), QLatin1String("%2F"));
    AName.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return AName;
}

bool IsEnterKey(const QKeyEvent *AKey)
{
    // The keypad's Enter arrives with KeypadModifier set, so that one is masked out; Enter with
    // Shift, Ctrl or Alt does not count.
    return (AKey->key() == Qt::Key_Return || AKey->key() == Qt::Key_Enter)
           && (AKey->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

QString TFormZuvuBase::StoreRoot()
{
    return QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/propstore");
}

TFormZuvuBase::TFormZuvuBase(QWidget *AParent) : QWidget(AParent)
{
    // The program's formats again: a window may be the first thing shown
    // after the locale changed.
    CorrectDateSeparator();
}

TFormZuvuBase::~TFormZuvuBase()
{
    // FEnterAsTab is set at the end of FormCreate, just before the filter is installed, so it
    // tells whether there is a filter to remove.
    if (FEnterAsTab)
        QCoreApplication::instance()->removeEventFilter(this);
    if (FCreated)
        SaveLayout();
    // Also takes back the override cursor, which belongs to the whole application and would
    // otherwise outlast the window.
    if (FProgress)
        ShowFormProgress(false, true, false);
    // Gives back each use this window still counts; every pass lowers the count by one, so the
    // loop ends.
    while (FDMANBRefCount > 0)
        ReleaseDMANB();
}

QString TFormZuvuBase::FormClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TFormZuvuBase::FormCreate()
{
    // A second call does nothing. The flag is set before the work starts, so a call made from
    // within the steps below returns too.
    if (FCreated)
        return;
    FCreated = true;
    // Visits only the components that exist by now, so a derived window has to create its controls
    // before it calls FormCreate.
    IterateComponents([this](QObject *AComponent) { InitComponent(AComponent); });
    RestoreLayout();
    FEnterAsTab = CreateMDBEnterAsTab(this, [this](QObject *ASender, QWidget *AControl, bool &AHandled) {
        DoEnterAsTab(ASender, AControl, AHandled);
    });
    // Installed after Enter-as-Tab, so it sees Enter first and can keep it
    // for an empty drop-down.
    QCoreApplication::instance()->installEventFilter(this);
}

// ----------------------------------------------------------------- busy lock

void TFormZuvuBase::BeginUpdate()
{
    // Only the outermost call locks. After two calls of BeginUpdate, one EndUpdate brings the
    // count from 2 to 1 and the window stays locked.
    if (++FUpdateLockCount == 1)
        SetIsUpdateLocked(true);
}

void TFormZuvuBase::EndUpdate()
{
    // An EndUpdate too many is ignored; a negative count would make the next BeginUpdate reach 0
    // and not lock.
    if (FUpdateLockCount == 0)
        return;
    if (--FUpdateLockCount == 0)
        SetIsUpdateLocked(false);
}

void TFormZuvuBase::SetIsUpdateLocked(bool AValue)
{
    // Disabling the window disables its child controls with it, so none of them takes input during
    // the lock.
    setEnabled(!AValue);
}

// ---------------------------------------------------------------- validators

TMBaseValidator *TFormZuvuBase::AddNotEmptyControlValidator(QWidget *AControl, const QString &AErrorMsg,
                                                            TMValidateWhen AValidateWhen, const QByteArray &APropName)
{
    try {
        std::unique_ptr<TMBaseValidator> validator;
        // Three cases: a control that has the named property is checked through that property;
        // without it, a bound control is checked by its field's value, and an unbound one by the
        // plain edit validator. An empty name matches no property.
        const bool hasProperty = AControl->metaObject()->indexOfProperty(APropName.constData()) >= 0;
        if (!hasProperty && FBindings.IsBound(AControl)) {
            auto dataAware = std::make_unique<TcxDataAwareValidator>();
            dataAware->SetFieldLookup([this](const QWidget *AEditor) { return FBindings.FieldValue(AEditor); });
            validator = std::move(dataAware);
        } else if (!hasProperty) {
            validator = std::make_unique<TcxCustomEditValidator>();
        } else {
            validator = std::make_unique<TMRequiredTextValidator>();
            validator->SetPropertyToValidate(APropName);
        }
        validator->SetControlToValidate(AControl);
        validator->SetErrorMessage(AErrorMsg);
        validator->SetValidateWhen(AValidateWhen);
        // The list takes ownership; the returned pointer is valid only until the validator is
        // removed.
        return FValidators.Add(std::move(validator));
    } catch (const std::exception &e) {
        HandleApplicationException(e);
        // The error has been handled already, so the caller has to expect a null pointer.
        return nullptr;
    }
}

bool TFormZuvuBase::DeleteNotEmptyControlValidator(QWidget *AControl)
{
    return FValidators.RemoveFor(AControl) > 0;
}

bool TFormZuvuBase::ValidateControl(QWidget *AControl, const QString &AErrorMsg, TMValidateWhen AValidateWhen,
                                    const QByteArray &APropName)
{
    // A validator the control already has is used as it is, with its own message; AErrorMsg,
    // AValidateWhen and APropName count only when a temporary one is made.
    TMBaseValidator *validator = FValidators.FirstFor(AControl);
    TMBaseValidator *temporary = nullptr;
    if (!validator)
        validator = temporary = AddNotEmptyControlValidator(AControl, AErrorMsg, AValidateWhen, APropName);
    // Runs all validators of the window, not just this one. The result is returned at the end, so
    // false without an exception means that another control failed.
    const bool all = FValidators.Validate();
    FValidators.ClearMarks();
    const bool failed = validator && !validator->Valid();
    // Copied now, because a temporary validator is gone by the time the exception is built.
    const QString message = validator ? validator->ErrorMessage() : QString();
    // Removed before the throw, so that a failed check leaves no extra validator in the list.
    if (temporary)
        FValidators.Remove(temporary);
    if (failed)
        throw EMEControlDataError(AControl, message);
    return all;
}

bool TFormZuvuBase::ValidateControls(bool ABRaiseError)
{
    // Marks of an earlier check are cleared first; those of this check stay visible, unlike in
    // ValidateControl.
    FValidators.ClearMarks();
    const bool all = FValidators.Validate();
    if (!all && ABRaiseError) {
        // The exception names the first failing control only; with ABRaiseError false the caller
        // gets just the result.
        if (TMBaseValidator *first = FValidators.FirstInvalid())
            throw EMEControlDataError(first->ControlToValidate(), first->ErrorMessage());
    }
    return all;
}

// ---------------------------------------------------------------- components

void TFormZuvuBase::IterateComponents(const TIterateCompProc &AProc)
{
    // Goes depth first and handles a parent before its children, starting with the window itself.
    // The std::function is there so that the lambda can call itself.
    const std::function<void(QObject *)> visit = [&](QObject *AObject) {
        AProc(AObject);
        // A copy: a component may create or delete children meanwhile.
        const QObjectList children = AObject->children();
        for (QObject *child : children)
            visit(child);
    };
    visit(this);
}

void TFormZuvuBase::InitComponent(QObject *AComponent)
{
    if (auto *dataSet = qobject_cast<db::DataSet *>(AComponent)) {
        // The main database and, through the default container, the data
        // module's central dataset rules.
        if (!dataSet->Database() && DM1())
            dataSet->SetDatabase(&DM1()->Database());
    } else if (auto *view = qobject_cast<QAbstractItemView *>(AComponent)) {
        // Makes text sort by the locale's rules instead of by character codes. The view must have
        // its proxy model by now; one set later is not touched.
        if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model()))
            proxy->setSortLocaleAware(true);
    }
}

// ------------------------------------------------------------- Enter handling

bool TFormZuvuBase::DropDownEmptyEdit(QWidget *AControl)
{
    auto *combo = qobject_cast<QComboBox *>(AControl);
    // In an editable combo the focus is in the inner line edit, whose parent is the combo.
    if (!combo && AControl)
        combo = qobject_cast<QComboBox *>(AControl->parentWidget());
    // With the list already open, Enter must go to the list to pick the entry.
    if (!combo || combo->view()->isVisible())
        return false;
    // Only a chosen row with a text counts as filled: row 2 with "Praha" lets Enter pass, while
    // row -1 opens the list even when some text was typed.
    if (combo->currentIndex() >= 0 && !combo->currentText().isEmpty())
        return false;
    combo->showPopup();
    return true;
}

void TFormZuvuBase::DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled)
{
    // Does nothing by default and leaves AHandled as it was.
    Q_UNUSED(ASender)
    Q_UNUSED(AControl)
    Q_UNUSED(AHandled)
}

bool TFormZuvuBase::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The filter sits on the application and sees the events of all objects, so the cheap tests
    // come first; the cast to QKeyEvent is valid only after the type test.
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType()
        && IsEnterKey(static_cast<QKeyEvent *>(AEvent))) {
        auto *control = static_cast<QWidget *>(AWatched);
        // Only the focused control inside this window is handled, so several open windows do not
        // react to each other's keys. Returning true swallows the Enter, and the focus stays on
        // the combo whose list has just opened.
        if (control == QApplication::focusWidget() && isAncestorOf(control) && DropDownEmptyEdit(control))
            return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ----------------------------------------------------------- national body

void TFormZuvuBase::UseDMANB(bool AConnect)
{
    // The use is counted only once it was taken, so that a failed
    // connection is not given back later on another window's behalf.
    TDMANB *module = GetDMANB(AConnect);
    ++FDMANBRefCount;
    FDMANB = module;
}

int TFormZuvuBase::ReleaseDMANB()
{
    // Each counted use is given back exactly once; a call without an open use frees nothing and
    // answers 0.
    if (FDMANBRefCount > 0) {
        --FDMANBRefCount;
        FreeDMANB();
    }
    // The pointer is dropped with the last use, because this window no longer has a claim on the
    // module.
    if (FDMANBRefCount == 0)
        FDMANB = nullptr;
    return FDMANBRefCount;
}

// ------------------------------------------------------------ birth numbers

void TFormZuvuBase::SetRCEditValue(const QString &ARC, QWidget *AEdit)
{
    // A blank number is posted as a null value, not as an empty text, and does not go through the
    // formatting.
    const QString text = ARC.trimmed().isEmpty() ? QString() : TMERCRec::FormatRC(ARC, false);
    FBindings.PostValue(AEdit, text.isEmpty() ? QVariant() : QVariant(text));
}

void TFormZuvuBase::SetRCFromDatumNar(const QByteArray &ADatumNar1, QWidget *ARCEdit, QWidget *ARC1Edit,
                                      const QDate &ADatumNar)
{
    const TMERCRec rc = TMEDatumNarRec::Create(ADatumNar, ADatumNar1).ToRC();
    SetRCEditValue(rc.FRC, ARCEdit);
    // The field for the supplement is optional; a blank supplement is posted as null, like the
    // number itself.
    if (ARC1Edit) {
        const QString supplement = QString(rc.FRC1).trimmed();
        FBindings.PostValue(ARC1Edit, supplement.isEmpty() ? QVariant() : QVariant(supplement));
    }
}

// ------------------------------------------------------------------ progress

bool TFormZuvuBase::SetProgressPosition(int APosition, const QString &AMsg)
{
    // The window's own progress form comes before the main window, and only one of them is called
    // from here. With neither present the answer is true.
    if (FProgress)
        return FProgress->ShowProgress(pkProgress, APosition, AMsg);
    if (TMainForm *mainForm = MainForm())
        return mainForm->ShowProgress(pkProgress, APosition, AMsg);
    return true;
}

void TFormZuvuBase::ShowFormProgress(bool AMainBar, bool AOwnForm, bool AShow, Qt::CursorShape ACursor)
{
    // The two displays are independent: the main bar follows AShow on each call, whether or not an
    // own form is wanted.
    if (AMainBar) {
        if (TMainForm *mainForm = MainForm())
            mainForm->ShowProgress(pkShowProgressBar, AShow, QString());
    }
    if (!AOwnForm)
        return;
    if (AShow) {
        // The form and the cursor are made together and only once. Showing twice therefore pushes
        // one override cursor, which the single restore below takes off again.
        if (!FProgress) {
            FProgress = new TFormSimpleProgress(this);
            QApplication::setOverrideCursor(ACursor);
        }
        FProgress->ShowProgress(pkShowProgressBar, true, QString());
    } else if (FProgress) {
        QApplication::restoreOverrideCursor();
        // The member is cleared before the form is deleted, so nothing that runs during the
        // deletion can reach it through FProgress.
        delete std::exchange(FProgress, nullptr);
    }
}

// -------------------------------------------------------- remembered customer

QString TFormZuvuBase::CustomerSelectionKey(const QComboBox *ACombo, const QString &AUser) const
{
    QString key = StoreRoot() + QLatin1Char('/') + KeyElement(FormClassName()) + QLatin1Char('/')
                  + KeyElement(ACombo->objectName());
    // Each user gets a subkey of the combo's key: for the user "A/B" it ends in "/USER_A%2FB", so
    // the slash does not open another level.
    if (!AUser.isEmpty())
        key += QStringLiteral("/USER_") + KeyElement(AUser);
    return key;
}

QVariant TFormZuvuBase::LoadCustomerSelection(QComboBox *ACombo, const QString &AUser)
{
    try {
        auto settings = MEOpenHive(TMEHive::User);
        settings->beginGroup(CustomerSelectionKey(ACombo, AUser));
        // This one value tells whether a selection was stored; the three numbers fall back to 0
        // when missing.
        if (!settings->contains(QStringLiteral("typodber")))
            return {};
        // The order and the types have to match what SaveCustomerSelection writes and what the
        // combo holds as its key, or the search below finds nothing.
        const QVariantList value{settings->value(QStringLiteral("typodber")).toString(),
                                 settings->value(QStringLiteral("zo"), 0).toInt(),
                                 settings->value(QStringLiteral("divize"), 0).toInt(),
                                 settings->value(QStringLiteral("evcislo"), 0).toInt()};
        // A customer the list no longer has leaves the combo as it was.
        if (auto *lookup = qobject_cast<TMLookupComboBox *>(ACombo)) {
            if (lookup->FindKeyRow(value) < 0)
                return {};
            lookup->SetKeyValue(value);
            return value;
        }
        const int index = ACombo->findData(value);
        // An invalid value tells the caller that the combo was not changed.
        if (index < 0)
            return {};
        ACombo->setCurrentIndex(index);
        return value;
    } catch (const std::exception &e) {
        HandleApplicationException(e);
        return {};
    }
}

void TFormZuvuBase::SaveCustomerSelection(QComboBox *ACombo, const QString &AUser)
{
    try {
        auto settings = MEOpenHive(TMEHive::User);
        const QString key = CustomerSelectionKey(ACombo, AUser);
        const auto *lookup = qobject_cast<TMLookupComboBox *>(ACombo);
        const QVariant value = lookup ? lookup->KeyValue()
                                      : (ACombo->currentIndex() >= 0 ? ACombo->currentData() : QVariant());
        const QVariantList parts = value.toList();
        // No selection gives an empty list, so the stored customer is removed and the next load
        // finds none.
        if (parts.size() < 4) {
            settings->remove(key);
            return;
        }
        settings->beginGroup(key);
        settings->setValue(QStringLiteral("typodber"), parts[0].toString());
        settings->setValue(QStringLiteral("zo"), parts[1].toInt());
        settings->setValue(QStringLiteral("divize"), parts[2].toInt());
        settings->setValue(QStringLiteral("evcislo"), parts[3].toInt());
    } catch (const std::exception &e) {
        HandleApplicationException(e);
    }
}

// ------------------------------------------------------------ delete, layout

void TFormZuvuBase::ConfirmDelete(db::DataSet &ADataSet)
{
    Q_UNUSED(ADataSet)
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit záznam?"), MEMsgFlags::mbDefButton2))
        Abort();
}

void TFormZuvuBase::RestoreLayout()
{
    auto settings = MEOpenHive(TMEHive::User);
    settings->beginGroup(StoreRoot() + QLatin1Char('/') + KeyElement(FormClassName()));
    for (QHeaderView *header : findChildren<QHeaderView *>()) {
        const QString name = header->parentWidget() ? header->parentWidget()->objectName() : QString();
        // The view's name is the key, so views without one are skipped. A table's vertical header
        // has the same parent and would share the key, hence only the horizontal one.
        if (name.isEmpty() || header->orientation() != Qt::Horizontal)
            continue;
        const QByteArray state = settings->value(KeyElement(name) + QStringLiteral("/Header")).toByteArray();
        // With nothing stored, the header keeps the state it was created with.
        if (!state.isEmpty())
            header->restoreState(state);
    }
    for (QSplitter *splitter : findChildren<QSplitter *>()) {
        // A splitter is known by its own name; one without a name has no key of its own and is
        // left alone.
        if (splitter->objectName().isEmpty())
            continue;
        const QByteArray state = settings->value(KeyElement(splitter->objectName()) + QStringLiteral("/Splitter")).toByteArray();
        if (!state.isEmpty())
            splitter->restoreState(state);
    }
}

void TFormZuvuBase::SaveLayout()
{
    auto settings = MEOpenHive(TMEHive::User);
    settings->beginGroup(StoreRoot() + QLatin1Char('/') + KeyElement(FormClassName()));
    for (QHeaderView *header : findChildren<QHeaderView *>()) {
        const QString name = header->parentWidget() ? header->parentWidget()->objectName() : QString();
        // Applies the same conditions as RestoreLayout; the two have to be changed together.
        if (!name.isEmpty() && header->orientation() == Qt::Horizontal)
            settings->setValue(KeyElement(name) + QStringLiteral("/Header"), header->saveState());
    }
    for (QSplitter *splitter : findChildren<QSplitter *>()) {
        if (!splitter->objectName().isEmpty())
            settings->setValue(KeyElement(splitter->objectName()) + QStringLiteral("/Splitter"), splitter->saveState());
    }
}
