/*
 * Runs the editing of a document header, its pictures and its numbered layers in a QWizard
 * embedded in a modal dialog. RunDocumentWizard prepares the wizard on a header row, shows it and
 * rolls back unless it was saved; EditDocumentByNumber first fetches that row in a transaction of
 * its own. A kind's Prepare must call PrepareHeader before PrepareFinish. Editors write to the
 * header, which is posted during the session because layers need it, and all of it stays in one
 * transaction until Save commits or Cancel rolls back. Rules refuse by throwing, and the wizard
 * turns that into a message and stays put.
 */
#include "protocols/UWizardDocument.h"

#include "core/MEExceptions.h"
#include "core/UCharMap.h"
#include "core/UDM1.h"
#include "core/UMLookupComboBox.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMErrorDisplay.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UWPSImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWizard>

namespace {

// Columns a layer table must have: the layer number and the first and last bead of the layer.
const QString cVRSTVA = QStringLiteral("VRSTVA");
const QString cHOUSENKAOD = QStringLiteral("HOUSENKAOD");
const QString cHOUSENKADO = QStringLiteral("HOUSENKADO");

// Focuses the offending editor first when the error names one, then reports through the main form,
// or in a plain box when there is no main form.
void ShowRuleError(const std::exception &E)
{
    if (const auto *controlError = dynamic_cast<const EMEControlDataError *>(&E))
        controlError->FocusErrorControl();
    if (TMainForm *main = MainForm())
        main->HandleException(E);
    else
        ShowExceptionBox(E);
}

} // namespace

// Null counts as not editing, so callers may ask before a header has been set.
bool IsEditing(const db::DataSet *ADataSet)
{
    return ADataSet
        && (ADataSet->State() == db::DataSetState::Edit || ADataSet->State() == db::DataSetState::Insert);
}

// Storno closes the dialog here, while ASave has to set the modal result itself once its checks
// pass. The returned layout has no parent yet; the caller must install it.
QLayout *LayerDialogButtons(TFormModalDialog &ADialog, const std::function<void()> &ASave)
{
    auto *save = new QPushButton(QStringLiteral("&Uložit"), &ADialog);
    auto *cancel = new QPushButton(QStringLiteral("&Storno"), &ADialog);
    auto *charMap = new QPushButton(QStringLiteral("&Mapa znaků"), &ADialog);
    charMap->setToolTip(QStringLiteral("Zobrazí mapu znaků pro vložení speciálních znaků"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(charMap);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    QObject::connect(save, &QPushButton::clicked, &ADialog, ASave);
    QObject::connect(cancel, &QPushButton::clicked, &ADialog, [&ADialog] { ADialog.SetModalResult(mrCancel); });
    QObject::connect(charMap, &QPushButton::clicked, &ADialog, [&ADialog] { ShowCharMap(&ADialog); });
    return buttons;
}

void LoadNumberEditors(TMDataBindings &ABindings, const QList<QLineEdit *> &AEdits)
{
    for (QLineEdit *edit : AEdits) {
        const QVariant value = ABindings.FieldValue(edit).value_or(QVariant());
        // Twelve significant digits hide binary rounding: 0.30000000000000004 is shown as 0.3. The
        // decimal sign is a point whatever the locale; null gives an empty editor.
        edit->setText(value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 12));
    }
}

void StoreNumberEditors(TMDataBindings &ABindings, db::DataSet &ARow, const QList<QLineEdit *> &AEdits)
{
    for (QLineEdit *edit : AEdits) {
        QString text = edit->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        // The validator lets a lone "-" or "," through, and this is where they are refused. The
        // field keeps its value then, but editors earlier in the list have already been stored.
        if (!text.isEmpty() && !ok)
            RaiseControlDataError(edit, QStringLiteral("Zadaná hodnota není číslo"));
        // Empty text is stored as null and not as 0, which lets the required-field checks tell the
        // two apart.
        ARow.SetValue(ABindings.FieldOf(edit), text.isEmpty() ? QVariant() : QVariant(value));
    }
}

// On refusal the layer's pending edit is cancelled here, so callers test IsEditing before
// cancelling again. On success the row is left as the dialog left it.
bool RunLayerDialog(TFormModalDialog &ADialog, db::DataSet &ALayer)
{
    if (ADialog.ShowModal() == mrOk)
        return true;
    CloseCharMap();
    if (IsEditing(&ALayer))
        ALayer.Cancel();
    return false;
}

// QWizard with the document's rules: the page order of the kind, the
// leaving rules in both directions, and typed values kept on Back.
class TFormWizardDocument::TWizard : public QWizard
{
public:
    explicit TWizard(TFormWizardDocument *AOwner) : QWizard(AOwner), FOwner(AOwner)
    {
        setButtonText(QWizard::BackButton, QStringLiteral("&Zpět"));
        setButtonText(QWizard::NextButton, QStringLiteral("&Další"));
        setButtonText(QWizard::CancelButton, QStringLiteral("&Storno"));
        setButtonText(QWizard::FinishButton, QStringLiteral("&Uložit"));
        setOption(QWizard::NoBackButtonOnStartPage);
        // Back, finish and cancel are the dialog's own.
        QAbstractButton *back = button(QWizard::BackButton);
        // Removes QWizard's own connection; otherwise a click would run both handlers. Back needs
        // replacing because QWizard goes back without validating the page. Next keeps its
        // connection, as it passes through validateCurrentPage.
        disconnect(back, &QAbstractButton::clicked, this, nullptr);
        connect(back, &QAbstractButton::clicked, this, [this] { FOwner->Back(); });
        QAbstractButton *finish = button(QWizard::FinishButton);
        disconnect(finish, &QAbstractButton::clicked, this, nullptr);
        connect(finish, &QAbstractButton::clicked, this, [this] {
            // Rule errors from Save end here, since an exception must not leave a Qt slot. The
            // wizard stays open on its page.
            try {
                FOwner->Save();
            } catch (const std::exception &E) {
                ShowRuleError(E);
            }
        });
        QAbstractButton *cancel = button(QWizard::CancelButton);
        disconnect(cancel, &QAbstractButton::clicked, this, nullptr);
        connect(cancel, &QAbstractButton::clicked, this, [this] { FOwner->Cancel(); });
    }

    int nextId() const override
    {
        const int id = FOwner->NextPageId(currentId());
        // -2 means the kind has no order of its own and the pages follow by id. -1 cannot serve
        // for that, because QWizard reads it as "no next page".
        return id == -2 ? QWizard::nextId() : id;
    }

    bool validateCurrentPage() override
    {
        // The target page is passed along so that the rules can tell forward from back.
        return FOwner->FPreparing || FOwner->RunLeaveRules(currentId(), nextId());
    }

    // QWizard's version would reset the page to its initial values.
    void cleanupPage(int) override {}

    // Layers refer to the header by its number, so the header is posted before the layer query is
    // opened again. This also picks up a number changed on an earlier page.
    void initializePage(int AId) override
    {
        if (AId == FOwner->FDef.LayersPage && IsEditing(FOwner->FHeader)) {
            FOwner->PostHeaderKeepEditing();
            FOwner->ReopenLayers();
        }
    }

private:
    TFormWizardDocument *FOwner;
};

TFormWizardDocument::TFormWizardDocument(const TWizardDocumentDef &ADef, QWidget *AParent)
    : TFormModalDialog(AParent), FDef(ADef), FWizard(new TWizard(this))
{
    setMinimumSize(540, 480);
    // A QWizard is a dialog and would open as a window of its own; as a plain widget it fits into
    // the layout.
    FWizard->setWindowFlags(Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FWizard);
    // Created closed, but early enough for BuildLayersPage to hang its model on it; PrepareHeader
    // supplies database and SQL.
    FLayers = std::make_unique<db::DataSet>();
    // The delete action asks its own question about the layer.
    FLayers->BeforeDelete = [](db::DataSet &) {};
    connect(FWizard, &QWizard::currentIdChanged, this, [this] { RefreshCaption(); });
}

// Defined here, where DataSet is a complete type, as the deleter of FLayers requires.
TFormWizardDocument::~TFormWizardDocument() = default;

QWizard *TFormWizardDocument::Wizard() const
{
    return FWizard;
}

int TFormWizardDocument::NextPageId(int) const
{
    return -2;
}

void TFormWizardDocument::DependencyRule(QWidget *)
{
}

// Makes a change in the editor post to the header at once and then run DependencyRule for it.
// Widgets other than lookup boxes, combo boxes and check boxes are left unconnected.
void TFormWizardDocument::ConnectDependentEditor(QWidget *AEditor)
{
    auto run = [this, AEditor] {
        // Posting writes the value back into the editor: one change, one
        // run of the rule.
        if (FPreparing || FPosting || !IsEditing(FHeader))
            return;
        FPosting = true;
        // The guard clears the flag even when posting or the rule throws; a flag left set would
        // silence later changes.
        const auto done = qScopeGuard([this] { FPosting = false; });
        Bindings().PostValue(AEditor, TMDataBindings::EditorValue(AEditor));
        DependencyRule(AEditor);
    };
    // Lookup boxes are tested first, because for them the key counts and not the text shown.
    if (auto *box = qobject_cast<TMLookupComboBox *>(AEditor))
        connect(box, &TMLookupComboBox::KeyValueChanged, this, run);
    else if (auto *combo = qobject_cast<QComboBox *>(AEditor))
        connect(combo, &QComboBox::currentTextChanged, this, run);
    else if (auto *check = qobject_cast<QCheckBox *>(AEditor))
        connect(check, &QCheckBox::toggled, this, run);
}

QWizardPage *TFormWizardDocument::AddPage(int AId, const QString &ATitle, const QString &ASubTitle)
{
    auto *page = new QWizardPage;
    page->setTitle(ATitle);
    page->setSubTitle(ASubTitle);
    FWizard->setPage(AId, page);
    return page;
}

// Creates the editors without placing them; the kind's page adds them to its layout. Radio buttons
// under the same parent exclude each other.
void TFormWizardDocument::BuildNumberEditors(QWidget *AParent, const QString &AHint, const QString &AQualifiedCaption)
{
    FNumber = new QLineEdit(AParent);
    FNumber->setToolTip(AHint);
    FPRadio = new QRadioButton(QStringLiteral("p") + FDef.Word, AParent);
    FQualified = new QRadioButton(AQualifiedCaption, AParent);
}

QLineEdit *TFormWizardDocument::NumberEditor(const QString &AField, QWidget *AParent)
{
    // Up to nine digits and two decimals after a point or comma: "12,5" can be typed, "12,345"
    // cannot.
    static const QRegularExpression number(QStringLiteral("-?\\d{0,9}([.,]\\d{0,2})?"));
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(AField);
    edit->setValidator(new QRegularExpressionValidator(number, edit));
    FNumberEdits.append(edit);
    return edit;
}

void TFormWizardDocument::BuildImagesPage(QWizardPage *APage)
{
    auto *layout = new QVBoxLayout(APage);
    FImages = new TFrameWPSImages(APage);
    layout->addWidget(FImages);
    connect(FImages->ImageENTvar(), &TImageView::PictureChanged, this, [this] { RefreshCaption(); });
    connect(FImages->ImageENPostup(), &TImageView::PictureChanged, this, [this] { RefreshCaption(); });
}

void TFormWizardDocument::BuildLayersPage(QWizardPage *APage)
{
    APage->setFinalPage(true);
    auto *layout = new QVBoxLayout(APage);
    auto *bar = new QToolBar(APage);
    FAddLayer = bar->addAction(QStringLiteral("&Přidat"));
    FAddLayer->setToolTip(QStringLiteral("Přidat novou vrstvu"));
    FEditLayer = bar->addAction(QStringLiteral("&Upravit"));
    FEditLayer->setToolTip(QStringLiteral("Upravit parametry vrstvy"));
    FDeleteLayer = bar->addAction(QStringLiteral("O&dstranit"));
    FDeleteLayer->setToolTip(QStringLiteral("Odstranit vrstvu"));
    FCloneLayer = bar->addAction(QStringLiteral("&Klonovat"));
    FCloneLayer->setToolTip(QStringLiteral("Klonovat vybranou vrstvu"));
    FLayersModel = new db::DataSetModel(FLayers.get(), this);
    // Takes field and caption in pairs, so eight entries give four captions; a last field without
    // a caption is skipped.
    for (int i = 0; i + 1 < FDef.LayerColumns.size(); i += 2)
        FLayersModel->SetCaption(FDef.LayerColumns.at(i), FDef.LayerColumns.at(i + 1));
    FLayerGrid = new QTableView(APage);
    FLayerGrid->setModel(FLayersModel);
    FLayerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLayerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLayerGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator = new QAction(FLayerGrid);
    separator->setSeparator(true);
    FLayerGrid->addActions({FAddLayer, FEditLayer, FDeleteLayer, separator, FCloneLayer});
    layout->addWidget(bar);
    layout->addWidget(FLayerGrid);
    connect(FLayerGrid, &QTableView::doubleClicked, this, [this] { EditLayer(); });
    // Edit, clone and delete work on the dataset's current record, so the grid selection has to
    // move it. The RecNo test avoids setting a position it already has. The connection follows
    // setModel because that call gives the view a new selection model.
    connect(FLayerGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &ACurrent) {
                if (ACurrent.isValid() && FLayers->Active() && ACurrent.row() != FLayers->RecNo())
                    FLayers->SetRecNo(ACurrent.row());
            });
    connect(FAddLayer, &QAction::triggered, this, &TFormWizardDocument::AddLayer);
    connect(FEditLayer, &QAction::triggered, this, &TFormWizardDocument::EditLayer);
    connect(FDeleteLayer, &QAction::triggered, this, &TFormWizardDocument::DeleteLayer);
    connect(FCloneLayer, &QAction::triggered, this, &TFormWizardDocument::CloneLayer);
}

// Binds editors whose object name is a header field. Names without such a field are passed over,
// as are widgets already bound and the number, which PrepareHeader binds explicitly.
void TFormWizardDocument::BindByObjectNames()
{
    TMDataBindings &b = Bindings();
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || b.IsBound(w) || !FHeader->FindField(name) || name == FDef.Word)
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QComboBox *>(w))
            b.Bind(w, FHeader, name);
    }
}

// Prefers the header's read transaction and falls back to the update one; UpdateTransaction
// prefers them the other way round. Both need FHeader to be set.
db::Transaction *TFormWizardDocument::ReadTransaction() const
{
    return FHeader->GetTransaction() ? FHeader->GetTransaction() : FHeader->UpdateTransaction();
}

db::Transaction *TFormWizardDocument::UpdateTransaction() const
{
    return FHeader->UpdateTransaction() ? FHeader->UpdateTransaction() : FHeader->GetTransaction();
}

void TFormWizardDocument::PrepareHeader(db::DataSet &AHeader)
{
    FHeader = &AHeader;
    SetDataset(&AHeader);
    const QString vyrobce = QStringLiteral("VYROBCE");
    if (AHeader.State() == db::DataSetState::Insert) {
        setWindowTitle(QStringLiteral("Nová ") + FDef.Word);
        // A new document takes the manufacturer from the row with the latest ZAPSALDNE, unless the
        // caller has already filled one in. Its type stays unchosen, so StoreType will ask for it.
        if (AHeader.IsNull(vyrobce))
            AHeader.SetValue(vyrobce, db::Statement::QueryValue(
                                          *AHeader.Database(), ReadTransaction(),
                                          QStringLiteral("select first 1 VYROBCE from %1 where VYROBCE is not null "
                                                         "order by ZAPSALDNE desc")
                                              .arg(FDef.Word)));
    } else {
        setWindowTitle(AHeader.Value(FDef.Word).toString());
        const QString type = AHeader.Value(FDef.Word + QStringLiteral("_TYP")).toString().trimmed();
        if (type == QLatin1String("p"))
            FPRadio->setChecked(true);
        else if (type == QLatin1String("q"))
            FQualified->setChecked(true);
        else
            throw Exception(QStringLiteral("Neznámý typ ") + FDef.Word);
    }
    // FNumber has no object name, so the search by names would miss it.
    Bindings().Bind(FNumber, &AHeader, FDef.Word);
    FImages->SetDataset(&AHeader);
    FLayers->SetDatabase(AHeader.Database());
    // The layers share the header's transactions. They can thus see a header that is posted but
    // not committed, and are committed or rolled back together with it.
    FLayers->SetTransaction(ReadTransaction());
    FLayers->SetUpdateTransaction(AHeader.UpdateTransaction());
    FLayers->SetSelectSQL(FDef.LayerSQL);
    FLayers->SetUpdateTable(FDef.Word + QStringLiteral("VRSTVY"));
}

// The second half of preparing, called once the header and the kind's own lists are ready. Binding
// precedes loading, and the wizard restarts at its first page when the data is in place.
void TFormWizardDocument::PrepareFinish()
{
    BindByObjectNames();
    // While this flag is set, values arriving in the editors do not count as changes and run no
    // dependency rules.
    FPreparing = true;
    Bindings().Load();
    LoadNumberEditors(Bindings(), FNumberEdits);
    FPreparing = false;
    FImages->Load();
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    ReopenLayers();
    // Closes gaps in the stored layer numbers and sets the layer actions for the loaded rows.
    RenumberLayers();
    FWizard->restart();
    RefreshCaption();
}

void TFormWizardDocument::StoreEditors()
{
    Bindings().Store();
    // Runs after the general store, so number fields end up as parsed numbers or null.
    StoreNumberEditors(Bindings(), *FHeader, FNumberEdits);
}

void TFormWizardDocument::StoreType()
{
    const QString field = FDef.Word + QStringLiteral("_TYP");
    if (FPRadio->isChecked())
        FHeader->SetValue(field, QStringLiteral("p"));
    else if (FQualified->isChecked())
        FHeader->SetValue(field, QStringLiteral("q"));
    else
        RaiseControlDataError(FPRadio, QStringLiteral("Je nutno zadat, zda se jedná o p%1 nebo kvalifikovanou %1")
                                           .arg(FDef.Word));
}

// Returns early for an existing row that keeps its number, since the count would find the row
// itself. Renaming 12 to 13 does run the query and is refused if a 13 exists. The header must hold
// the typed number already, so StoreEditors comes first.
void TFormWizardDocument::CheckUniqueness()
{
    const QString typed = FNumber->text().trimmed();
    if (FHeader->State() != db::DataSetState::Insert
        && FHeader->OldValue(FDef.Word).toString().trimmed() == FHeader->Value(FDef.Word).toString().trimmed())
        return;
    // The table name is the kind's own word, never typed text.
    const int count = db::Statement::QueryValue(*FHeader->Database(), ReadTransaction(),
                                                QStringLiteral("select count(*) from %1 where %1 = :NUMBER").arg(FDef.Word),
                                                {{QStringLiteral("NUMBER"), typed}})
                          .toInt();
    if (count > 0)
        RaiseControlDataError(FNumber, QStringLiteral("Nelze pokračovat, %1 č. \"%2\" již existuje").arg(FDef.Word, typed));
}

// Makes the header visible to the layer query without ending the session: Edit puts the row back
// into the state the rules and editors require. Nothing is committed, so Cancel can still undo it.
void TFormWizardDocument::PostHeaderKeepEditing()
{
    StoreEditors();
    FHeader->Post();
    FHeader->Edit();
}

void TFormWizardDocument::ReopenLayers()
{
    // The query is closed and opened again so that it runs with the header's present number. That
    // number must have been posted before layers are added under it.
    FLayers->Close();
    FLayers->SetParam(FDef.Word, FHeader->Value(FDef.Word).toString().trimmed());
    FLayers->Open();
    UpdateLayerActions();
}

void TFormWizardDocument::UpdateLayerActions()
{
    // The actions do not exist until BuildLayersPage has run.
    if (!FAddLayer)
        return;
    const bool open = FLayers->Active();
    const int count = open ? FLayers->RecordCount() : 0;
    // A document holds at most six layers: with six, adding and cloning are off while editing and
    // deleting stay on.
    FAddLayer->setEnabled(open && count < 6);
    FCloneLayer->setEnabled(open && count < 6 && count > 0);
    FEditLayer->setEnabled(open && count > 0);
    FDeleteLayer->setEnabled(open && count > 0);
}

// Numbers the layers 1, 2, 3 and so on in the order read and returns their count. Stored numbers
// 1, 3, 4 become 1, 2, 3, with the last two rows posted. AHighestBead receives the largest last
// bead, or 0 without layers. The current record is restored, which cloning relies on.
int TFormWizardDocument::RenumberLayers(int *AHighestBead)
{
    int count = 0;
    int highest = 0;
    if (FLayers->Active()) {
        const int current = FLayers->RecNo();
        for (int row = 0; row < FLayers->RecordCount(); ++row) {
            FLayers->SetRecNo(row);
            ++count;
            if (FLayers->Value(cVRSTVA).toInt() != count) {
                FLayers->Edit();
                FLayers->SetValue(cVRSTVA, count);
                FLayers->Post();
            }
            highest = std::max(highest, FLayers->Value(cHOUSENKADO).toInt());
        }
        if (current >= 0 && current < FLayers->RecordCount())
            FLayers->SetRecNo(current);
    }
    if (AHighestBead)
        *AHighestBead = highest;
    UpdateLayerActions();
    return count;
}

// Appends a layer and opens it for editing. AFill must leave FLayers in a new record. Renumbering
// first makes the count equal the last number: with three layers ending at bead 5, the new one is
// layer 4 with beads 6 to 6.
void TFormWizardDocument::AppendLayerAfter(const std::function<void()> &AFill)
{
    int highest = 0;
    const int count = RenumberLayers(&highest);
    // Checked again here, apart from the disabled actions, so the limit holds for every caller.
    if (count >= 6)
        return;
    AFill();
    FLayers->SetValue(FDef.Word, FHeader->Value(FDef.Word));
    FLayers->SetValue(cVRSTVA, count + 1);
    FLayers->SetValue(cHOUSENKAOD, highest + 1);
    FLayers->SetValue(cHOUSENKADO, highest + 1);
    if (OnEditLayer(*FLayers, *FHeader)) {
        // Nothing here posts the row, so the dialog must have done it before returning true.
        // Reopening also fetches the columns the query computes for the new layer.
        ReopenLayers();
        RenumberLayers();
    } else if (IsEditing(FLayers.get())) {
        FLayers->Cancel();
    }
    UpdateLayerActions();
}

void TFormWizardDocument::AddLayer()
{
    AppendLayerAfter([this] { FLayers->Append(); });
}

void TFormWizardDocument::CloneLayer()
{
    if (!FLayers->Active() || FLayers->IsEmpty())
        return;
    // The layer number and the computed C_ columns are left out of the copy. Bead numbers are
    // copied but then replaced in AppendLayerAfter.
    QStringList computed{cVRSTVA};
    for (int i = 0; i < FLayers->FieldCount(); ++i)
        if (FLayers->Field(i).Name.startsWith(QLatin1String("C_")))
            computed << FLayers->Field(i).Name;
    AppendLayerAfter([this, computed] { CopyCurrentRecord(*FLayers, computed); });
}

void TFormWizardDocument::EditLayer()
{
    if (!FLayers->Active() || FLayers->IsEmpty())
        return;
    FLayers->Edit();
    FWizard->hide();
    const bool ok = OnEditLayer(*FLayers, *FHeader);
    FWizard->show();
    // The dialog may already have cancelled the edit, hence the test.
    if (!ok && IsEditing(FLayers.get()))
        FLayers->Cancel();
    // The layer number may have changed in the dialog, so the sequence is restored.
    if (ok)
        RenumberLayers();
}

void TFormWizardDocument::DeleteLayer()
{
    if (!FLayers->Active() || FLayers->IsEmpty())
        return;
    // The second button is the default, so a hasty Enter does not delete the layer.
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit vrstvu č. %1 ?").arg(FLayers->Value(cVRSTVA).toString()),
                  MEMsgFlags::mbDefButton2))
        return;
    FLayers->Delete();
    // Deleting layer 2 of three turns layer 3 into layer 2; bead numbers are not touched.
    RenumberLayers();
}

// Checks, then posts and commits header and layers together. A failed check throws before anything
// is posted, and the finish button shows the message.
void TFormWizardDocument::Save()
{
    CheckTechnical();
    if (!FLayers->Active() || FLayers->IsEmpty()) {
        // Answering no does not save: the header is posted, a first layer is offered and the
        // wizard stays open. Answering yes saves the document without layers.
        if (!AskYesNo(FDef.NoLayerQuestion, MEMsgFlags::mbDefButton2)) {
            // A layer needs its header row.
            PostHeaderKeepEditing();
            ReopenLayers();
            AddLayer();
            return;
        }
    }
    FImages->Store();
    StoreEditors();
    FHeader->Post();
    if (db::Transaction *update = UpdateTransaction(); update && update->Active())
        update->CommitRetaining();
    SetModalResult(mrOk);
}

// Cancelling the pending edit is not enough, because header and layers may have been posted along
// the way; the rollback removes those too.
void TFormWizardDocument::Cancel()
{
    if (IsEditing(FHeader))
        FHeader->Cancel();
    if (db::Transaction *update = UpdateTransaction(); update && update->Active())
        update->RollbackRetaining();
    SetModalResult(mrCancel);
}

// Turns a rule's exception into a message and a refusal, so that Next and Back share the same
// rules.
bool TFormWizardDocument::RunLeaveRules(int AFrom, int ATo)
{
    try {
        LeavePage(AFrom, ATo);
        return true;
    } catch (const std::exception &E) {
        ShowRuleError(E);
        return false;
    }
}

bool TFormWizardDocument::Next()
{
    const int from = FWizard->currentId();
    FWizard->next();
    // The page stays the same when a rule refused the step, and the result is false.
    return FWizard->currentId() != from;
}

bool TFormWizardDocument::Back()
{
    const int from = FWizard->currentId();
    const QList<int> history = FWizard->visitedIds();
    if (history.size() < 2)
        return false;
    // The history ends with the current page, so the one before it is the target: with 0, 1, 2
    // visited it is 1. With fewer than two entries there is nothing to go back to.
    if (!RunLeaveRules(from, history.at(history.size() - 2)))
        return false;
    FWizard->back();
    return FWizard->currentId() != from;
}

void TFormWizardDocument::RefreshCaption()
{
    // Page and picture signals can arrive before a header is set.
    if (!FHeader || !FHeader->Active())
        return;
    const QString number = FNumber->text().trimmed();
    // Shows the number as typed, even before it is stored. Once a new header has been posted its
    // state is edit, and the caption changes to the second form.
    setWindowTitle(FHeader->State() == db::DataSetState::Insert
                       ? QStringLiteral("Nová %1 \"%2\"").arg(FDef.Word, number)
                       : QStringLiteral("%1 \"%2\"").arg(FDef.Word, number));
    if (FWizard->currentId() == FDef.ImagesPage)
        FImages->RefreshCaptions();
}

// ------------------------------------------------------------ entry points

bool RunDocumentWizard(TFormWizardDocument &AWizard, db::DataSet &AHeader)
{
    // Repeats what Cancel does for the cases that never reach it, such as an exception while
    // preparing. The state tests let it run after Cancel as well.
    auto rollBack = [&AHeader] {
        if (IsEditing(&AHeader))
            AHeader.Cancel();
        db::Transaction *update = AHeader.UpdateTransaction() ? AHeader.UpdateTransaction() : AHeader.GetTransaction();
        if (update && update->Active())
            update->RollbackRetaining();
    };
    AWizard.FormCreate();
    bool ok = false;
    try {
        AWizard.Prepare(AHeader);
        ok = AWizard.ShowModal() == mrOk;
    } catch (...) {
        // Undoes the changes before passing the error on, for instance when PrepareHeader meets an
        // unknown type.
        rollBack();
        throw;
    }
    if (!ok)
        rollBack();
    return ok;
}

bool EditDocumentByNumber(const QString &AWord, const QString &ANumber,
                          const std::function<bool(db::DataSet &)> &AEdit)
{
    TDM1 *dm = DM1();
    if (!dm)
        throw Exception(QStringLiteral("Připojení k databázi není aktivní"));
    // Declared before the query that uses it, so it is destroyed after it.
    db::Transaction transaction(dm->Database());
    transaction.Start();
    db::DataSet query(&dm->Database());
    query.SetTransaction(&transaction);
    query.SetUpdateTransaction(&transaction);
    // The word is both table and key column and goes into the text, while the number is passed as
    // a parameter.
    query.SetSelectSQL(QStringLiteral("select * from %1 where %1 = :NUMBER").arg(AWord));
    query.SetParam(QStringLiteral("NUMBER"), ANumber);
    query.Open();
    if (query.IsEmpty())
        throw Exception(QStringLiteral("%1 č. \"%2\" neexistuje").arg(AWord, ANumber));
    query.Edit();
    const bool ok = AEdit(query);
    query.Close();
    // Save or the rollback has already settled the data by now; this ends the transaction that
    // both of them kept open.
    if (transaction.Active())
        transaction.Commit();
    return ok;
}
