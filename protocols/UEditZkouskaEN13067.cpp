/*
 * Edits one row of an EN 13067 exam, whose single exams are held as a list of groups in a
 * controller and stored in fields of the row. The engine binds the editors to the row and reports
 * changes of the hooked ones to EditValueChanged, which settles the TPG controls and composes the
 * designation. Posted groups take the same path through GroupPosted, while a deletion waits for
 * the next composing or for SaveRecord. The dialog must get its row before InitDialog runs, and
 * composing stays off until the initial values are in place. SaveRecord brings the designations up
 * to date, validates and writes the groups into the row, which is left for the caller to post or
 * cancel.
 */
#include "protocols/UEditZkouskaEN13067.h"

#include "core/MEExceptions.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersENExam.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cZkouska = QStringLiteral("ZKOUSKA");
const QString cTPG = QStringLiteral("TPG92704");
const QString cTPGZkouska = QStringLiteral("TPG92704_ZKOUSKA");
// Holds the id of the chosen radio button, 0 to 2 in the order the constructor adds them. Null
// leaves all three clear and is refused by ValidateControls.
const QString cTPGTyp = QStringLiteral("TPG92704_TYPZKOUSKY");
const QString cEWF = QStringLiteral("EWF581");

} // namespace

// Builds the controls before any row is known, so handlers that can run this early have to check
// Dataset() first.
TFormZkouskaEN13067::TFormZkouskaEN13067(QWidget *AParent) : TFormModalDialog(AParent), FEngine(Bindings(), this)
{
    setWindowTitle(QStringLiteral("Nová zkouška podle EN"));
    MEWeldersENExam1 = new TMEWeldersENExam(this);
    FEngine.OnChange = [this](QWidget *AEditor) { EditValueChanged(AEditor); };
    FGroups = new TEN13067GroupController(this);
    // Composing hangs on the post of a group alone; other changes of the list only refresh the
    // actions.
    FGroups->AfterPost = [this] { GroupPosted(); };
    FGroups->OnChanged = [this] { UpdateActions(); };
    // InsertExam and EditExam both call the group editor through this member and cancel the
    // pending record when it answers false.
    OnEditGroup = EditEN13067Group;

    auto *pages = new QTabWidget(this);
    auto *main = new QWidget(pages);
    auto *other = new QWidget(pages);
    pages->addTab(main, QStringLiteral("Údaje o zkoušce"));
    pages->addTab(other, QStringLiteral("Ostatní"));

    cxDBlcbCisloEN = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbCisloEN, main));
    cxDBdeDatumZkousky = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vykonání zkoušky"), main);
    cxDBdeVizualni = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vyhodnocení vizuální zkoušky"), main);
    cxDBdeDatumTeorie = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vykonání teoretiské zkoušky"), main);
    cxcbZkouska = new QCheckBox(QStringLiteral("Označení zkoušky:"), main);
    cxcbZkouska->setToolTip(QStringLiteral("Po zaškrtnutí umožní ručně zadat označení zkoušky"));
    cxDBteZkouska = new QLineEdit(main);
    // Matches the unticked box beside it: the dialog starts in automatic mode, where the
    // designation is composed and not typed.
    cxDBteZkouska->setEnabled(false);
    cxDBcbxEWF581 = new QCheckBox(QStringLiteral("Zkouška podle doc. EWF 581"), main);
    cxDBcbxTPG92704 = new QCheckBox(QStringLiteral("Zkouška podle TPG 92704"), main);
    cxDBrgTPGTypZkousky = new QGroupBox(QStringLiteral("Druh zkoušky"), main);
    FTPGTypes = new QButtonGroup(this);
    auto *types = new QHBoxLayout(cxDBrgTPGTypZkousky);
    FrbFirstExam = new QRadioButton(QStringLiteral("První zkouška"), cxDBrgTPGTypZkousky);
    FrbPeriodicExam = new QRadioButton(QStringLiteral("Periodická zkouška"), cxDBrgTPGTypZkousky);
    FrbApprovalExam = new QRadioButton(QStringLiteral("Schvalovací zkouška"), cxDBrgTPGTypZkousky);
    // The ids are what the row stores, so changing the order of the buttons would change the
    // meaning of rows already saved.
    int id = 0;
    for (QRadioButton *button : {FrbFirstExam.data(), FrbPeriodicExam.data(), FrbApprovalExam.data()}) {
        FTPGTypes->addButton(button, id++);
        types->addWidget(button);
    }
    // A change of choice toggles two buttons: going from the first to the second reports id 0 off
    // and id 1 on, and only the latter writes, storing 1. Nothing is written before a row is given
    // or while the engine itself is updating.
    connect(FTPGTypes, &QButtonGroup::idToggled, this, [this](int AId, bool AChecked) {
        if (AChecked && Dataset() && !FEngine.Updating())
            MDBGuarded([this, AId] { FEngine.SetFieldValue(cTPGTyp, AId); });
    });
    lblTPG92704Zkouska = new QLabel(QStringLiteral("Označení podle TPG:"), main);
    cxDBteTPG92704Zkouska = new QLineEdit(main);
    lblTPG92704Zkouska->setEnabled(false);
    cxDBteTPG92704Zkouska->setEnabled(false);

    ActionInsertExam = new QAction(QStringLiteral("Přidat"), this);
    ActionInsertExam->setToolTip(QStringLiteral("Přidat další zkoušku"));
    ActionEditExam = new QAction(QStringLiteral("Upravit"), this);
    ActionEditExam->setToolTip(QStringLiteral("Upravit vybranou zkoušku"));
    ActionDeleteExam = new QAction(QStringLiteral("Odstranit"), this);
    ActionDeleteExam->setToolTip(QStringLiteral("Odstranit vybranou zkoušku"));
    connect(ActionInsertExam, &QAction::triggered, this, [this] { MDBGuarded([this] { InsertExam(); }); });
    connect(ActionEditExam, &QAction::triggered, this, [this] { MDBGuarded([this] { EditExam(); }); });
    connect(ActionDeleteExam, &QAction::triggered, this, [this] { MDBGuarded([this] { DeleteExam(); }); });
    const ExamRecordWidgets::TSaveCancelActions actions =
        ExamRecordWidgets::NewSaveCancelActions(*this, [this] { SaveRecord(); });
    ActionSave = actions.Save;
    ActionCancel = actions.Cancel;

    auto *groupBox = new QGroupBox(QStringLiteral("Seznam jednotlivých zkoušek"), main);
    tvExams = new QTableView(groupBox);
    tvExams->setModel(FGroups->DisplayModel());
    tvExams->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvExams->setSelectionMode(QAbstractItemView::SingleSelection);
    tvExams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvExams->setSortingEnabled(false);
    tvExams->horizontalHeader()->setSectionsClickable(false);
    tvExams->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvExams->addActions({ActionInsertExam, ActionEditExam, ActionDeleteExam});
    // The selection model exists only once setModel has run, so this connection must follow it.
    // The view counts display positions while the controller counts records, hence RecordAt; an
    // invalid current row leaves the focus as it was.
    connect(tvExams->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &ACurrent) {
                if (ACurrent.isValid())
                    FGroups->SetFocusedRecord(FGroups->RecordAt(ACurrent.row()));
            });
    // Going through the action keeps its enabled state in force: a disabled action ignores
    // trigger().
    connect(tvExams, &QTableView::doubleClicked, this, [this] { ActionEditExam->trigger(); });
    auto *bar = new QToolBar(groupBox);
    bar->addActions({ActionInsertExam, ActionEditExam, ActionDeleteExam});
    auto *groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(bar);
    groupLayout->addWidget(tvExams);

    auto *grid = new QGridLayout(main);
    // The row number is raised by the last widget placed in a line, so a label and its editor
    // share one number.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Zkouška podle:"), main), row, 0);
    grid->addWidget(cxDBlcbCisloEN, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Datum zkoušky:"), main), row, 0);
    grid->addWidget(cxDBdeDatumZkousky, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vizuální zkouška:"), main), row, 0);
    grid->addWidget(cxDBdeVizualni, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Teoretická zkouška:"), main), row, 0);
    grid->addWidget(cxDBdeDatumTeorie, row++, 1);
    grid->addWidget(groupBox, row++, 0, 1, 3);
    grid->addWidget(cxDBcbxEWF581, row++, 0, 1, 3);
    grid->addWidget(cxDBcbxTPG92704, row++, 0, 1, 3);
    grid->addWidget(cxDBrgTPGTypZkousky, row++, 0, 1, 3);
    grid->addWidget(lblTPG92704Zkouska, row, 0);
    grid->addWidget(cxDBteTPG92704Zkouska, row++, 1, 1, 2);
    grid->addWidget(cxcbZkouska, row, 0);
    grid->addWidget(cxDBteZkouska, row++, 1, 1, 2);

    cxDBMemoPoznamka = new QPlainTextEdit(other);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(new QLabel(QStringLiteral("Poznámka:"), other));
    otherLayout->addWidget(cxDBMemoPoznamka);

    ExamRecordWidgets::LayOutDialog(*this, pages, {}, actions);

    // The validators judge the row's fields (the editors are bound to the
    // row once it is given).
    Bindings().Bind(cxDBteTPG92704Zkouska, nullptr, cTPGZkouska);
    Bindings().Bind(cxDBteZkouska, nullptr, cZkouska);
    // Required only while the box is enabled, which ApplyTPGState ties to the TPG tick.
    AddNotEmptyControlValidator(cxDBteTPG92704Zkouska, QStringLiteral("Označení zkoušky podle TPG je nutno zadat"),
                                vwEnabled, QByteArray());
    // Checked even while the box is disabled in automatic mode, so SaveRecord has to compose the
    // designation before it validates.
    AddNotEmptyControlValidator(cxDBteZkouska, QStringLiteral("Označení zkoušky je nutno zadat"), vwAllways,
                                QByteArray());
    UpdateActions();
}

// The engine needs the dataset before its first Bind. The radio buttons are not bound by the
// engine, so they are shown separately at the end.
void TFormZkouskaEN13067::SetDataSource(db::DataSet &ADataset)
{
    SetDataset(&ADataset);
    FEngine.SetDataset(&ADataset);
    FEngine.Bind(cxDBlcbCisloEN, QStringLiteral("CISLOEN"));
    FEngine.Bind(cxDBdeDatumZkousky, QStringLiteral("DATUMZKOUSKY"));
    FEngine.Bind(cxDBdeVizualni, QStringLiteral("DATUMVIZUALNI"));
    FEngine.Bind(cxDBdeDatumTeorie, QStringLiteral("DATUMTEORIE"));
    FEngine.Bind(cxDBteZkouska, cZkouska);
    FEngine.Bind(cxDBcbxEWF581, cEWF);
    FEngine.Bind(cxDBcbxTPG92704, cTPG);
    FEngine.Bind(cxDBteTPG92704Zkouska, cTPGZkouska);
    FEngine.Bind(cxDBMemoPoznamka, QStringLiteral("POZNAMKA"));
    ShowTPGExamType();
}

// Ticks the button whose id equals the stored type, or none for Null. An exclusive group refuses
// to clear its ticked button, so exclusivity is lifted meanwhile. A button that becomes ticked
// here also runs the toggle handler, which writes back the type just read.
void TFormZkouskaEN13067::ShowTPGExamType()
{
    const QVariant type = FEngine.FieldValue(cTPGTyp);
    FTPGTypes->setExclusive(false);
    for (QAbstractButton *button : FTPGTypes->buttons())
        button->setChecked(!type.isNull() && FTPGTypes->id(button) == type.toInt());
    FTPGTypes->setExclusive(true);
}

// Needs the row from SetDataSource and expects composing to be off. Defaults are written before
// the editors are hooked, so setting them does not run EditValueChanged.
void TFormZkouskaEN13067::InitDialog()
{
    db::DataSet &row = *Dataset();
    const bool isNew = IsNewRecord();
    setWindowTitle(isNew ? QStringLiteral("Nová zkouška podle EN") : QStringLiteral("Oprava zkoušky podle EN"));
    TMcxLookupComboBoxHelper::SetListFilter(*cxDBlcbCisloEN, QStringLiteral("CISLOEN"),
                                            TMcxLookupComboBoxHelper::foEqual, 13067);
    if (isNew) {
        FEngine.SetFieldValue(QStringLiteral("CISLOEN"), 13067);
        // The field is optional in the row, so it is given a default only where it exists.
        if (FEngine.HasField(QStringLiteral("TLAKOVAZARIZENI")))
            FEngine.SetFieldValue(QStringLiteral("TLAKOVAZARIZENI"), false);
        FEngine.SetFieldValue(cTPG, false);
        FEngine.SetFieldValue(cEWF, false);
        // A new row starts as a first exam, id 0. The buttons have to be refreshed by hand because
        // no binding follows this field.
        FEngine.SetFieldValue(cTPGTyp, 0);
        ShowTPGExamType();
    }
    HookEditors();
    // The groups stored in the row.
    FLoading = true;
    FGroups->Clear();
    for (const TEN13067Group &group : EN13067Rules::GroupsFromRow(TDataSetRow(row)))
        FGroups->AddRecord(group);
    FLoading = false;
    if (FGroups->RecordCount() > 0) {
        FGroups->SetFocusedRecord(FGroups->RecordAt(0));
        tvExams->selectRow(0);
    }
    // The table as sender matches none of the special cases, so with composing off this only
    // settles the TPG controls; the stored designation is not composed anew.
    EditValueChanged(tvExams);
}

// None of the editors asks to be run at the end of initialisation, because InitDialog calls
// EditValueChanged itself. The standard and EWF boxes have no branch of their own there; their
// change just composes again.
void TFormZkouskaEN13067::HookEditors()
{
    FEngine.HookEditor(cxDBlcbCisloEN, false);
    FEngine.HookEditor(cxDBcbxEWF581, false);
    FEngine.HookEditor(cxDBcbxTPG92704, false);
    FEngine.HookEditor(cxcbZkouska, false);
}

bool TFormZkouskaEN13067::Manual() const
{
    return cxcbZkouska->isChecked();
}

void TFormZkouskaEN13067::EditValueChanged(QWidget *ASender)
{
    if (!Dataset())
        return;
    // Read before the suspension below, so that a call made while composing is already suspended
    // does not compose either.
    const bool composing = FEngine.ComposingAllowed();
    {
        // Fields set in this block can run the handlers of hooked editors. Those nested calls find
        // composing off, which leaves one composing for the whole change, after the block.
        TExamRecordEngine::TSuspendComposing suspend(FEngine);
        if (ASender == cxDBcbxTPG92704)
            ApplyTPGState(true);
        // Ticking the box opens the designation for typing, and the composing below is then
        // skipped. Unticking it returns to automatic mode and composes at once.
        if (ASender == cxcbZkouska)
            FEngine.EnableControls({cxDBteZkouska}, Manual());
    }
    if (composing && !Manual())
        ComposeDesignation(false);
    ApplyTPGState(false);
}

// Works in two ways. With true, the TPG designation follows the tick: the one derived from the
// groups when ticked, Null when not. With false, it decides whether the groups permit the tick at
// all, and if not, clears and disables everything belonging to it. A permitted tick keeps its old
// designation in the second case, so SaveRecord calls both.
void TFormZkouskaEN13067::ApplyTPGState(bool ASenderIsTPG)
{
    const bool ticked = FEngine.FieldValue(cTPG).toBool();
    const EN13067Rules::TTPGState state =
        EN13067Rules::TPGState(FLoading ? TEN13067Groups() : FGroups->Records(), ticked);
    if (ASenderIsTPG) {
        // The box itself: the TPG designation follows it.
        lblTPG92704Zkouska->setEnabled(ticked);
        cxDBteTPG92704Zkouska->setEnabled(ticked);
        FEngine.SetFieldValue(cTPGZkouska, ticked ? state.Designation : QVariant());
        return;
    }
    if (state.Allowed) {
        cxDBcbxTPG92704->setEnabled(true);
        return;
    }
    FEngine.SetFieldValue(cTPG, false);
    cxDBcbxTPG92704->setEnabled(false);
    FEngine.SetFieldValue(cTPGZkouska, QVariant());
    lblTPG92704Zkouska->setEnabled(false);
    cxDBteTPG92704Zkouska->setEnabled(false);
}

// Copies the controller's list into the row's fields; until this runs, changes to the groups exist
// only in the controller.
void TFormZkouskaEN13067::WriteGroupSlots()
{
    const QVariantMap slotValues = EN13067Rules::SlotValues(FGroups->Records());
    for (auto it = slotValues.cbegin(); it != slotValues.cend(); ++it)
        FEngine.SetFieldValue(it.key(), it.value());
}

// Returns the composed value even when it does not write it, so a caller can store it itself. On
// failure the result is Null unless ARaise is set; the group fields written beforehand are not
// rolled back.
QVariant TFormZkouskaEN13067::ComposeDesignation(bool ARaise)
{
    QVariant value;
    try {
        // The designation object reads the row and not the controller, so the groups must be
        // written first.
        WriteGroupSlots();
        MEWeldersENExam1->LoadFromDB(TDataSetRow(*Dataset()));
        value = StrToVarNull(MEWeldersENExam1->CalcZkouska(true));
    } catch (const std::exception &) {
        if (ARaise)
            throw;
        value = QVariant();
    }
    // A designation typed by hand is never replaced.
    if (FEngine.ComposingAllowed() && !Manual())
        FEngine.SetFieldValue(cZkouska, value);
    return value;
}

// Reports the first failure only, by raising or by returning false. The group list and the exam
// type come first because the base's validators cover neither.
bool TFormZkouskaEN13067::ValidateControls(bool ABRaiseError)
{
    const auto fail = [&](QWidget *AControl, const QString &AMsg) {
        if (ABRaiseError)
            throw EMEControlDataError(AControl, AMsg);
        return false;
    };
    if (FGroups->RecordCount() == 0)
        return fail(tvExams, QStringLiteral("Je třeba zadat alespoň jednu zkoušku"));
    if (FEngine.FieldValue(cTPGTyp).isNull())
        return fail(cxDBrgTPGTypZkousky, QStringLiteral("Druh zkoušky je nutno zadat"));
    if (!TFormModalDialog::ValidateControls(ABRaiseError))
        return false;
    if (FEngine.FieldValue(cEWF).toBool()) {
        // Goes through the groups in display order and selects the first one without a module: if
        // only the second of three lacks it, the loop stops at position 1. The selection moves
        // even when no error is raised.
        for (int position = 0; position < FGroups->RecordCount(); ++position) {
            const int record = FGroups->RecordAt(position);
            if (ExamRecordRules::HasValue(FGroups->Record(record).Modul))
                continue;
            FGroups->SetFocusedRecord(record);
            tvExams->selectRow(position);
            return fail(tvExams,
                        QStringLiteral("Pokud je zkouška podle doc. EWF 581, musí být u všech zkoušek zadán modul"));
        }
    }
    return true;
}

void TFormZkouskaEN13067::SaveRecord()
{
    // A group deleted since the last change may have taken the TPG 927 04
    // equivalent away, or changed it: both designations follow the groups.
    ApplyTPGState(false);
    if (FEngine.FieldValue(cTPG).toBool())
        ApplyTPGState(true);
    // An empty list is reported here, before composing can raise a less helpful error about the
    // designation.
    if (FGroups->RecordCount() == 0)
        ValidateControls(true);
    // In automatic mode the designation is composed from the groups as they
    // are now (a deletion does not compose), so that the check of a
    // missing designation judges it, and a designation that does not
    // validate reports the reason.
    if (!Manual())
        FEngine.SetFieldValue(cZkouska, ComposeDesignation(true));
    ValidateControls(true);
    // Needed in manual mode, where nothing above has written the groups into the row.
    WriteGroupSlots();
}

// The direct call writes the groups into the row in manual mode too, where EditValueChanged would
// skip composing. The posted group is then selected at its current display position, if it has
// one.
void TFormZkouskaEN13067::GroupPosted()
{
    ComposeDesignation(false);
    EditValueChanged(tvExams);
    const int position = FGroups->DisplayPosition(FGroups->FocusedRecord());
    if (position >= 0)
        tvExams->selectRow(position);
}

// Append opens a pending record that the group editor fills; a false answer discards it. The limit
// is the one UpdateActions uses to disable the action.
void TFormZkouskaEN13067::InsertExam()
{
    if (FGroups->RecordCount() >= EN13067Rules::MaxGroups)
        return;
    FGroups->Append();
    if (!OnEditGroup(*FGroups, FEngine.FieldValue(cEWF).toBool(), FEngine.FieldValue(cTPG).toBool()))
        FGroups->Cancel();
}

void TFormZkouskaEN13067::EditExam()
{
    if (FGroups->FocusedRecord() < 0)
        return;
    FGroups->Edit();
    if (!OnEditGroup(*FGroups, FEngine.FieldValue(cEWF).toBool(), FEngine.FieldValue(cTPG).toBool()))
        FGroups->Cancel();
}

// Removes the group from the controller only. The row keeps its old group fields and designation
// until the next composing or SaveRecord. Afterwards the focused record, if one is left, is
// selected again.
void TFormZkouskaEN13067::DeleteExam()
{
    if (FGroups->FocusedRecord() < 0)
        return;
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit záznam?"), MEMsgFlags::mbDefButton2))
        return;
    FGroups->Delete();
    const int position = FGroups->DisplayPosition(FGroups->FocusedRecord());
    if (position >= 0)
        tvExams->selectRow(position);
}

void TFormZkouskaEN13067::UpdateActions()
{
    const int count = FGroups->RecordCount();
    ActionInsertExam->setEnabled(count < EN13067Rules::MaxGroups);
    ActionEditExam->setEnabled(FGroups->FocusedRecord() >= 0);
    ActionDeleteExam->setEnabled(FGroups->FocusedRecord() >= 0);
}

// The order matters: InitDialog dereferences the row, and composing stays off until it has
// finished so that opening a record does not replace its stored designation.
void PrepareEN13067ExamDialog(TFormZkouskaEN13067 &ADialog, db::DataSet &ADataset)
{
    ADialog.FormCreate();
    ADialog.SetEnableCalcZkouska(false);
    ADialog.SetDataSource(ADataset);
    ADialog.InitDialog();
    ADialog.SetEnableCalcZkouska(true);
}

// The row is neither posted nor cancelled here. Bound editors write to it as the user works, so
// after a false answer the caller still has to cancel the row to drop those values.
bool EditEN13067ExamRecord(db::DataSet &ADataset)
{
    TFormZkouskaEN13067 dialog;
    PrepareEN13067ExamDialog(dialog, ADataset);
    return dialog.ShowModal() == mrOk;
}
