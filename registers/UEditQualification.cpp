/*
 * Resolves a typed number or a chosen welder ID to a person row, puts that person's IDSVARECE into
 * the edited qualification row and saves the row with the values of the bound editors.
 * EditQualificationRecord builds the dialog, calls FormCreate and Prepare and only then shows it,
 * because the lookup, save and cancel methods work on the row that Prepare attaches. Leaving the
 * number editors, or saving a new welder, posts a lookup instead of running it at once. The person
 * data set is shared by every lookup and holds the result of the latest one. Save commits and
 * Cancel rolls back, both retaining the transaction's context.
 */
#include "registers/UEditQualification.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/UDMANB.h"
#include "registers/UFindWelder.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UWelderChanged.h"
#include "registers/UWelderLookup.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Held in a replaceable static function, so the import can be exchanged without touching the
// dialog. A null module gives false and no call is made.
std::function<bool(TDMANB *AModule, qint64 AWelderID)> TFormEditQualification::ImportWelderFromANB =
    [](TDMANB *AModule, qint64 AWelderID) { return AModule && AModule->GetOneWelderFromANB(AWelderID); };
std::function<QString(const QString &ACode)> TFormEditQualification::SelectState = [](const QString &ACode) {
    return TFormEditWelder::SelectState(ACode);
};

namespace {

// The edited row and OSOBNI both name the column this way, so TakeWorker copies it under one name.
const QString cIDSVARECE = QStringLiteral("IDSVARECE");

// The action belongs to AOwner, which is also the context of the connection, so the work cannot
// run after the owner is gone. The work goes through MDBGuarded because an exception must not
// escape from a slot into Qt's event loop.
QAction *MakeAction(QObject *AOwner, const QString &ACaption, const QString &AHint, std::function<void()> AWork)
{
    auto *action = new QAction(ACaption, AOwner);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    QObject::connect(action, &QAction::triggered, AOwner, [AWork = std::move(AWork)] { MDBGuarded(AWork); });
    return action;
}

// The button triggers the action instead of holding its own work, and follows its enabled state
// through the changed signal. Both start enabled, so they agree before the first change. The
// caption and the hint are copied once and do not follow later changes.
QPushButton *ButtonOf(QAction *AAction, QWidget *AParent)
{
    auto *button = new QPushButton(AAction->text(), AParent);
    button->setToolTip(AAction->toolTip());
    // Without this, Enter pressed in an editor of a dialog could press one of these buttons.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    QObject::connect(AAction, &QAction::changed, button, [button, AAction] { button->setEnabled(AAction->isEnabled()); });
    return button;
}

} // namespace

// Creates the controls, actions and data sets but opens no data; the row and its transaction come
// only with Prepare. The data sets and widgets have Qt parents and are deleted with the dialog.
TFormEditQualification::TFormEditQualification(TDM1 &ADM, QWidget *AParent) : TFormModalDialog(AParent), FDM(ADM)
{
    setObjectName(QStringLiteral("FormEditQualification"));
    // Closed only by its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Gets its select from OpenWorker, which chooses it by the kind of search.
    pFIBdsOsobni = new db::DataSet(&FDM.Database(), this);
    pFIBdsOsobni->setObjectName(QStringLiteral("pFIBdsOsobni"));
    pFIBdsOsobni->SetReadOnly(true);
    pFIBdsOpravneniDruhy = new db::DataSet(&FDM.Database(), this);
    pFIBdsOpravneniDruhy->setObjectName(QStringLiteral("pFIBdsOpravneniDruhy"));
    // PLATNOST is read beside the name because UpdateValidity takes the days from this same data
    // set.
    pFIBdsOpravneniDruhy->SetSelectSQL(QStringLiteral("select ID, NAZEV, PLATNOST from OPRAVNENIDRUHY order by NAZEV"));
    pFIBdsOpravneniDruhy->SetReadOnly(true);
    FKindsModel = new db::DataSetModel(pFIBdsOpravneniDruhy, this);

    // The worker.
    auto *worker = new QGroupBox(QStringLiteral("Pracovník"), this);
    auto *workerForm = new QFormLayout(worker);
    // The cast is not checked at run time, so this repository item has to stay a QLineEdit or a
    // class derived from it.
    cxmeRC = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeFindRCIDSvarece, worker));
    cxmeRC->setObjectName(QStringLiteral("cxmeRC"));
    cxmeRC->setToolTip(QStringLiteral("Rodné číslo pracovníka nebo ID svářeče"));
    cxmeRC1 = new QLineEdit(QStringLiteral("1"), worker);
    cxmeRC1->setObjectName(QStringLiteral("cxmeRC1"));
    cxmeRC1->setToolTip(QStringLiteral("Doplněk rodného čísla pracovníka"));
    TMEditRepository::ApplyMask(*cxmeRC1, QStringLiteral("\\d"), false);
    cxmeRC1->setMaxLength(1);
    cxmeRC1->setMaximumWidth(40);
    auto *rcRow = new QHBoxLayout;
    rcRow->addWidget(cxmeRC, 1);
    rcRow->addWidget(cxmeRC1);
    workerForm->addRow(QStringLiteral("Rodné číslo:"), rcRow);
    lblJmeno = new QLabel(worker);
    lblZamestnavatel = new QLabel(worker);
    workerForm->addRow(QStringLiteral("Příjmení a jméno:"), lblJmeno);
    workerForm->addRow(QStringLiteral("Zaměstnavatel:"), lblZamestnavatel);
    ActionNewWorker = MakeAction(this, QStringLiteral("Nový prac."), QStringLiteral("Přidat nového pracovníka do databáze"),
                                 [this] { NewWorker(); });
    ActionEditWorker = MakeAction(this, QStringLiteral("Upravit prac."), QStringLiteral("Upravit údaje pracovníka"),
                                  [this] { EditWorker(); });
    ActionSearchWorker = MakeAction(this, QStringLiteral("Vyhledat"), QStringLiteral("Vyhledat pracovníka v databázi"),
                                    [this] { SearchWorker(); });
    auto *workerButtons = new QHBoxLayout;
    for (QAction *action : {ActionNewWorker, ActionEditWorker, ActionSearchWorker})
        workerButtons->addWidget(ButtonOf(action, worker));
    workerForm->addRow(workerButtons);

    // The qualification.
    auto *data = new QGroupBox(QStringLiteral("Údaje o kvalifikaci"), this);
    auto *dataForm = new QFormLayout(data);
    cxlcbDruh = new TMLookupComboBox(data);
    cxlcbDruh->setObjectName(QStringLiteral("cxlcbDruh"));
    cxlcbDruh->setToolTip(QStringLiteral("Název oprávnění (kvalifikace)"));
    cxlcbDruh->SetKeyFieldNames(QStringLiteral("ID"));
    cxlcbDruh->SetListFieldName(QStringLiteral("NAZEV"));
    cxlcbDruh->SetListSource(FKindsModel);
    dataForm->addRow(QStringLiteral("Název oprávnění:"), cxlcbDruh);
    cxdeDatumZkousky = new QDateEdit(data);
    TMEditRepository::ApplyNullableDate(*cxdeDatumZkousky);
    cxdeDatumZkousky->setToolTip(QStringLiteral("Datum kvalifikační zkoušky"));
    dataForm->addRow(QStringLiteral("Datum zkoušky:"), cxdeDatumZkousky);
    cxdePlatnostDo = new QDateEdit(data);
    TMEditRepository::ApplyNullableDate(*cxdePlatnostDo);
    cxdePlatnostDo->setToolTip(QStringLiteral("Datum skončení platnosti oprávnění"));
    dataForm->addRow(QStringLiteral("Platnost osvědčení do:"), cxdePlatnostDo);
    cxteZkouska = new QLineEdit(data);
    cxteZkouska->setToolTip(QStringLiteral("Označení zkoušky (nepovinné)"));
    dataForm->addRow(QStringLiteral("Označení zkoušky:"), cxteZkouska);
    cxteOsvedceni = new QLineEdit(data);
    cxteOsvedceni->setToolTip(QStringLiteral("Číslo oprávnění (osvědčení)"));
    dataForm->addRow(QStringLiteral("Číslo oprávnění:"), cxteOsvedceni);
    cxtePoznamka = new QLineEdit(data);
    cxtePoznamka->setToolTip(QStringLiteral("Poznámky k vydanému oprávnění"));
    dataForm->addRow(QStringLiteral("Poznámka:"), cxtePoznamka);

    ActionSave = MakeAction(this, QStringLiteral("&Uložit"), QStringLiteral("Uložit změny"), [this] { Save(); });
    ActionCancel = MakeAction(this, QStringLiteral("&Storno"), QStringLiteral("Neukládat změny"), [this] { Cancel(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOf(ActionSave, this));
    buttons->addWidget(ButtonOf(ActionCancel, this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(worker);
    layout->addWidget(data);
    layout->addLayout(buttons);

    // The helper works on the dialog's own person data set and number editors, so whatever it
    // finds can be read by TakeWorker straight away.
    FLookup = new TWelderLookup(*this, *pFIBdsOsobni, *cxmeRC, *cxmeRC1);
    // Its queries come back to OpenWorker, which owns the select texts; anything other than a
    // search by RC is run as a search by welder ID.
    FLookup->OpenWelders = [this](TWelderLookup::TBy ABy, const QVariantMap &AParams) {
        OpenWorker(ABy == TWelderLookup::TBy::RC ? coRC : coIDSvarece, AParams);
    };
    // The static functions are read when called, not copied here, so a replacement made later also
    // applies to an open dialog.
    FLookup->SelectState = [](const QString &ACode) { return SelectState(ACode); };
    FLookup->ImportWelder = [](TDMANB *AModule, qint64 AWelderID) { return ImportWelderFromANB(AModule, AWelderID); };
    FLookup->OnLeave = [this] { PostLookup(); };
    FLookup->NotInANBAsWarning = true;
}

TFormEditQualification::~TFormEditQualification() = default;

void TFormEditQualification::Prepare(db::DataSet &ADataSet, bool AKindEditable)
{
    // Attached first, since TakeWorker and UpdateActions below reach the row through Dataset().
    SetDataset(&ADataSet);
    setWindowTitle(IsNewRecord() ? QStringLiteral("Nový záznam") : QStringLiteral("Úprava záznamu"));
    cxlcbDruh->setEnabled(AKindEditable);
    // The kinds and the workers are read in the row's transaction.
    db::Transaction *transaction = ADataSet.GetTransaction();
    pFIBdsOpravneniDruhy->SetTransaction(transaction);
    // Reopened so that the list is read afresh under the transaction just set, even when Prepare
    // is called again.
    pFIBdsOpravneniDruhy->Close();
    pFIBdsOpravneniDruhy->Open();
    pFIBdsOsobni->SetTransaction(transaction);
    pFIBdsOsobni->SetUpdateTransaction(ADataSet.UpdateTransaction());

    auto &b = Bindings();
    b.Bind(cxlcbDruh, &ADataSet, QStringLiteral("IDDRUHU"));
    b.Bind(cxdeDatumZkousky, &ADataSet, QStringLiteral("DATUMZKOUSKY"));
    b.Bind(cxdePlatnostDo, &ADataSet, QStringLiteral("PLATNOSTDO"));
    b.Bind(cxteZkouska, &ADataSet, QStringLiteral("ZKOUSKA"));
    b.Bind(cxteOsvedceni, &ADataSet, QStringLiteral("OSVEDCENI"));
    b.Bind(cxtePoznamka, &ADataSet, QStringLiteral("POZNAMKA"));
    b.Load();
    FDM.SetChildrenFieldSize(*this);

    // A row with no worker yet opens with the number editors as the constructor left them.
    const QVariant worker = ADataSet.Value(cIDSVARECE);
    if (!worker.isNull())
        LoadWelderByID(worker.toLongLong());
    // Connected only after the stored values are loaded; otherwise filling the editors would run
    // UpdateValidity and replace the stored PLATNOSTDO by a computed date. The unique connection
    // keeps a repeated Prepare from connecting twice.
    connect(cxlcbDruh, &TMLookupComboBox::KeyValueChanged, this, &TFormEditQualification::UpdateValidity,
            Qt::UniqueConnection);
    connect(cxdeDatumZkousky, &QDateEdit::dateChanged, this, &TFormEditQualification::UpdateValidity,
            Qt::UniqueConnection);
    // The worker is not among these validators: his ID has no bound editor, so Save checks the row
    // for it.
    AddNotEmptyControlValidator(cxlcbDruh, QStringLiteral("Druh kvalifikace je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(cxdeDatumZkousky, QStringLiteral("Datum zkoušky je nutno zadat"), vwAllways);
    // Needed even when no worker was loaded, because the edit action starts enabled.
    UpdateActions();
}

// ------------------------------------------------------------------ validity

void TFormEditQualification::UpdateValidity()
{
    // The validity is left as it stands when the kind or the exam date is empty, when the kind is
    // not in the list, or when the kind has no days.
    const QVariant kind = cxlcbDruh->KeyValue();
    const QVariant examDate = TMEditRepository::DateValue(*cxdeDatumZkousky);
    // Locate also moves the list to the chosen kind, and the PLATNOST read next depends on that
    // position.
    if (kind.isNull() || examDate.isNull() || !pFIBdsOpravneniDruhy->Active()
        || !pFIBdsOpravneniDruhy->Locate(QStringLiteral("ID"), {kind}))
        return;
    // An exam on 1 March 2024 with 730 days gives 1 March 2026. Zero days is a value and gives the
    // exam date itself, while null leaves the date to the user.
    const QVariant days = pFIBdsOpravneniDruhy->Value(QStringLiteral("PLATNOST"));
    if (days.isNull())
        return;
    // Whole calendar days: hours would land a day short across the autumn
    // clock change.
    Bindings().PostValue(cxdePlatnostDo, examDate.toDate().addDays(days.toInt()));
}

// -------------------------------------------------------------------- worker

void TFormEditQualification::PostLookup()
{
    // The guard sits inside the posted work, which runs after this method has returned, when no
    // caller is left to catch what Lookup raises. The error mark is taken off first so that a
    // corrected number does not keep the old one.
    PostWelderReload(this, [this] {
        MDBGuarded([this] {
            FLookup->SetRCError(false);
            Lookup();
        });
    });
}

void TFormEditQualification::OpenWorker(TCondition ACondition, const QVariantMap &AParams)
{
    pFIBdsOsobni->Close();
    // The select is replaced only when the kind of search changes. FCondition starts as coNone, so
    // the first call sets it in either case.
    if (ACondition != FCondition) {
        pFIBdsOsobni->SetSelectSQL(ACondition == coRC
                                       ? QStringLiteral("select * from OSOBNI where DATUMNAR = :P_DATUMNAR and "
                                                        "DATUMNAR1 = :P_DATUMNAR1")
                                       : QStringLiteral("select * from OSOBNI where IDSVARECE = :P_IDSVARECE"));
        FCondition = ACondition;
    }
    // The names in AParams must be those of the chosen select: P_DATUMNAR and P_DATUMNAR1 for
    // coRC, P_IDSVARECE otherwise.
    for (auto it = AParams.cbegin(); it != AParams.cend(); ++it)
        pFIBdsOsobni->SetParam(it.key(), it.value());
    pFIBdsOsobni->Open();
}

void TFormEditQualification::Lookup()
{
    pFIBdsOsobni->Close();
    const QString text = cxmeRC->text().trimmed();
    // Emptying the number is how the user takes the worker out of the row; ClearWorker also nulls
    // IDSVARECE.
    if (text.isEmpty()) {
        ClearWorker();
        return;
    }
    // Results 4 and 5 are handled as a welder ID, every other one as a birth number.
    const int kind = GetSearchValueKind(text);
    if (kind == 4 || kind == 5) {
        bool number = false;
        const qint64 id = TMEWelderIDRec::UnFormatWelderID(text).toLongLong(&number);
        // A welder ID must be divisible by 11: 22 passes, 23 leaves 1 and is refused. The flag is
        // tested as well because a failed conversion yields 0, which would pass the division.
        if (!number || id % 11 != 0) {
            // Selecting makes sense only when something follows the first three characters; in "ID
            // 23" the selection starts at 3 and covers the two digits.
            if (text.size() > 3) {
                // The number after "ID " is selected for retyping.
                cxmeRC->setFocus();
                FLookup->SetRCError(true);
                cxmeRC->setSelection(3, int(cxmeRC->text().size()) - 3);
            }
            RaiseControlDataErrorFmt(cxmeRC, QStringLiteral("ID svářeče %1 není platné"), id);
        }
        // On success the worker is already in the row; a valid ID that finds nobody removes the
        // previous worker.
        if (!LoadWelderByID(id))
            ClearWorker();
        return;
    }
    // A birth number not found here goes to the new-welder dialog, which
    // settles the worker itself.
    if (LookupByRC())
        TakeWorker();
}

// When nobody is found, the row and the labels are left to the caller: Lookup clears them, the
// other callers keep what was there.
bool TFormEditQualification::LoadWelderByID(qint64 AWelderID)
{
    if (!FLookup->FindByID(AWelderID))
        return false;
    TakeWorker();
    return true;
}

// True means that the person data set stands on the worker and Lookup may take him. False covers
// both a number to be retyped and one handed to the new-welder dialog, so Lookup must do nothing
// more.
bool TFormEditQualification::LookupByRC()
{
    switch (FLookup->FindByRC()) {
    case TWelderLookup::TRCResult::Found:
        return true;
    case TWelderLookup::TRCResult::Retype:
        return false;
    case TWelderLookup::TRCResult::NotFound:
        break;
    }
    // Not here yet: the new welder's dialog, filled with the number.
    TMERCRec rc = TMERCRec::Create(TMERCRec::UnFormatRC(cxmeRC->text()), cxmeRC1->text().at(0));
    const bool saved = InsertNewWelder(rc);
    // The number is taken from rc after the dialog has ended, not from the editors.
    TakeNewWelderRC(saved, rc.FRC, rc.FRC1);
    // False even after a save: the posted lookup will find the new welder, while the person data
    // set does not hold him yet.
    return false;
}

void TFormEditQualification::TakeNewWelderRC(bool ASaved, const QString &ARC, QChar ARC1)
{
    // Ending the new-welder dialog without a save leaves the row with no worker.
    if (!ASaved) {
        ClearWorker();
        return;
    }
    SetRCEditValue(ARC, cxmeRC);
    // A blank addition becomes an empty text, not a space.
    cxmeRC1->setText(QString(ARC1).trimmed());
    // As when the user leaves the editor.
    PostLookup();
}

// Expects the person data set to stand on the found row.
void TFormEditQualification::TakeWorker()
{
    db::DataSet *row = Dataset();
    // Values can be set only in insert or edit state, so a row back in browse is put into edit
    // first.
    if (row->State() == db::DataSetState::Browse)
        row->Edit();
    row->SetValue(cIDSVARECE, pFIBdsOsobni->Value(cIDSVARECE));
    lblJmeno->setText(pFIBdsOsobni->Value(QStringLiteral("C_JMENO")).toString());
    lblZamestnavatel->setText(pFIBdsOsobni->Value(QStringLiteral("ZAMESTNAVATEL")).toString());
    // A stored birth number that is no longer valid is marked.
    bool foreigner = false;
    QString state;
    FLookup->CheckLoadedRC(foreigner, state);
    UpdateActions();
}

// The counterpart of TakeWorker: the row, the editors and the labels are emptied together, so the
// dialog never shows a person whom the row no longer holds.
void TFormEditQualification::ClearWorker()
{
    db::DataSet *row = Dataset();
    if (row->State() == db::DataSetState::Browse)
        row->Edit();
    row->SetValue(cIDSVARECE, QVariant());
    cxmeRC->clear();
    cxmeRC1->setText(QStringLiteral("1"));
    lblJmeno->clear();
    lblZamestnavatel->clear();
    FLookup->SetRCError(false);
    FLookup->SetModified(false);
    cxmeRC->setFocus();
    UpdateActions();
}

void TFormEditQualification::NewWorker()
{
    // Starts from an empty number with addition 1, whatever is typed in the editors.
    TMERCRec rc = TMERCRec::Create(QString(), QLatin1Char('1'));
    const bool saved = InsertNewWelder(rc);
    TakeNewWelderRC(saved, rc.FRC, rc.FRC1);
}

void TFormEditQualification::EditWorker()
{
    // The ID comes from the row, so a number half typed in the editor does not change who is
    // edited. After a saved edit he is loaded again to refresh the labels.
    const QVariant id = Dataset()->Value(cIDSVARECE);
    if (id.isNull())
        return;
    if (EditWelderByID(id.toLongLong()))
        LoadWelderByID(id.toLongLong());
}

void TFormEditQualification::SearchWorker()
{
    qint64 id = 0;
    // A search ended without a choice keeps the present worker.
    if (FindWelderID(id))
        LoadWelderByID(id);
}

void TFormEditQualification::UpdateActions()
{
    // The action stays off while no row is attached, which also covers calls before Prepare.
    ActionEditWorker->setEnabled(Dataset() && !Dataset()->Value(cIDSVARECE).isNull());
}

// ---------------------------------------------------------------- save, undo

void TFormEditQualification::Save()
{
    db::DataSet &row = *Dataset();
    // Stored before the checks, so that a value still sitting in an editor is checked and saved
    // too.
    Bindings().Store();
    // The row decides here, not the text in the number editor: a number that led to no worker is
    // refused.
    if (row.Value(cIDSVARECE).isNull())
        RaiseControlDataError(cxmeRC, QStringLiteral("Pracovníka je nutno zadat"));
    ValidateControls(true);
    // Both are taken before the post, which ends the insert or edit state they describe.
    const bool isNew = row.State() == db::DataSetState::Insert;
    const QVariantList typed = CurrentRowValues(row);
    // Rows without a separate transaction for writing are committed in the one they are read in.
    db::Transaction *update = row.UpdateTransaction() ? row.UpdateTransaction() : row.GetTransaction();
    bool written = false;
    try {
        row.Post();
        written = true;
        update->CommitRetaining();
    } catch (...) {
        // When the post succeeded and the commit failed, the write is rolled back and the typed
        // values return to the row in its former insert or edit state. When the post itself failed
        // there is nothing to roll back, and the row only has to be editable again.
        if (written) {
            try {
                update->RollbackRetaining();
            } catch (const std::exception &) {
                // The rollback's own failure is not the one to report.
            }
            RestoreTypedRow(row, typed, isNew);
            Bindings().Load();
        } else if (row.State() == db::DataSetState::Browse) {
            row.Edit();
        }
        // Raised again so that mrOk is not reached and the dialog stays open with the typed
        // values.
        throw;
    }
    SetModalResult(mrOk);
}

void TFormEditQualification::Cancel()
{
    db::DataSet &row = *Dataset();
    // A row in browse state has no pending change to cancel.
    if (row.State() == db::DataSetState::Edit || row.State() == db::DataSetState::Insert)
        row.Cancel();
    db::Transaction *update = row.UpdateTransaction() ? row.UpdateTransaction() : row.GetTransaction();
    if (update && update->Active())
        update->RollbackRetaining();
    SetModalResult(mrCancel);
}

// ------------------------------------------------------------- entry routine

bool EditQualificationRecord(db::DataSet &ADataSet, bool AKindEditable)
{
    // Checked before the dialog is built, because its constructor takes the data module by
    // reference.
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Připojení k databázi není aktivní"));
    TFormEditQualification dialog(*dataModule);
    dialog.FormCreate();
    dialog.Prepare(ADataSet, AKindEditable);
    // mrOk is set only by Save after its commit, so true means the row is stored.
    return dialog.ShowModal() == mrOk;
}
