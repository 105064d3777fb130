/*
 * Keeps the groups of an EN 13067 exam in a small in-memory table and moves them between the
 * database row, the grid and the dialog for one group. GroupsFromRow reads the row's slots into a
 * list, and SlotValues lays a list out in slots again, using the same comparison as the grid. The
 * controller holds one pending copy beside the table: Append or Edit fills it, SetValue changes
 * it, Post stores it and Cancel drops it. EditEN13067Group works on that copy, so the caller
 * starts the record first.
 */
#include "protocols/UEditEN13067OneGroup.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "protocols/UExamRecordEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The values are the column numbers of FModel and the indexes of cColumnNames, and the header
// labels follow the same order. A new column needs a place in all three and its own case in Field.
enum TGroupColumn { gcModul, gcWPS, gcZaklMat, gcSkupina, gcCount };

const char *const cColumnNames[gcCount] = {"MODUL", "WPS", "ZAKLMAT", "SKUPINA"};

// The order of two subgroup texts.
bool SubgroupLess(const QVariant &A, const QVariant &B)
{
    // Both subgroups are built without a base material, so the material has no say in the order.
    return TEN13067Subgroup::Compare(TEN13067Subgroup(QString(), A.toString()),
                                     TEN13067Subgroup(QString(), B.toString())) < 0;
}

class TSubgroupSort : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override
    {
        // DisplayOrder uses the same comparison, so the grid shows the groups in the order in
        // which they fill the slots.
        return SubgroupLess(ALeft.data(Qt::EditRole), ARight.data(Qt::EditRole));
    }
};

QVariant Column(const IMEDataRow &ARow, const QString &AName)
{
    return ARow.HasColumn(AName) ? ARow.Value(AName) : QVariant();
}

bool Blank(const QVariant &AValue)
{
    return AValue.isNull() || AValue.toString().trimmed().isEmpty();
}

} // namespace

// ---- rules ------------------------------------------------------------------

namespace EN13067Rules {

TEN13067Groups GroupsFromRow(const IMEDataRow &ARow)
{
    TEN13067Groups groups;
    for (int n = 1; n <= MaxGroups; ++n) {
        const QString s = QString::number(n);
        const QVariant skupina = Column(ARow, QStringLiteral("SKUPINA") + s);
        // Gaps close up here: with just SKUPINA1 and SKUPINA3 filled, the list has two groups, at
        // indexes 0 and 1. A slot with a WPS or module but no subgroup is skipped.
        if (Blank(skupina))
            continue;
        groups.append({Column(ARow, QStringLiteral("MODUL") + s), Column(ARow, QStringLiteral("WPS") + s),
                       Column(ARow, QStringLiteral("ZAKLMAT") + s), skupina});
    }
    return groups;
}

QList<int> DisplayOrder(const TEN13067Groups &AGroups)
{
    QList<int> order(AGroups.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted, the groups stay where they are. A stable sort is needed to keep equal
    // subgroups in record order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return SubgroupLess(AGroups.at(a).Skupina, AGroups.at(b).Skupina); });
    return order;
}

QVariantMap SlotValues(const TEN13067Groups &AGroups)
{
    QVariantMap slotValues;
    const QList<int> order = DisplayOrder(AGroups);
    // The loop runs over all five slots, not over the groups, so that values of removed groups are
    // overwritten. With the order {2, 0, 1}, record 2 goes to WPS1, record 0 to WPS2 and record 1
    // to WPS3, while slots 4 and 5 get an empty group.
    for (int position = 0; position < MaxGroups; ++position) {
        const QString s = QString::number(position + 1);
        TEN13067Group g;
        if (position < order.size())
            g = AGroups.at(order.at(position));
        slotValues.insert(QStringLiteral("WPS") + s, g.WPS);
        slotValues.insert(QStringLiteral("MODUL") + s, g.Modul);
        slotValues.insert(QStringLiteral("ZAKLMAT") + s, g.ZaklMat);
        slotValues.insert(QStringLiteral("SKUPINA") + s, g.Skupina);
    }
    return slotValues;
}

TEN13067Subgroups Subgroups(const TEN13067Groups &AGroups)
{
    TEN13067Subgroups subgroups;
    for (int i = 0; i < AGroups.size() && i < MaxGroups; ++i)
        subgroups.SetGroup(i + 1, TEN13067Subgroup(AGroups.at(i).ZaklMat.toString(), AGroups.at(i).Skupina.toString()));
    return subgroups;
}

TTPGState TPGState(const TEN13067Groups &AGroups, bool ATicked)
{
    TTPGState state;
    TEN13067Subgroups subgroups = Subgroups(AGroups);
    state.Allowed = subgroups.CanTPG92704();
    // A tick is dropped when the groups have no equivalent, so a caller can pass the old tick
    // after a change of the groups and take over the result.
    state.Ticked = ATicked && state.Allowed;
    if (state.Ticked)
        state.Designation = StrToVarNull(subgroups.GetTPG92704(true));
    return state;
}

} // namespace EN13067Rules

// ---- TEN13067GroupController ----------------------------------------------------

TEN13067GroupController::TEN13067GroupController(QObject *AParent) : QObject(AParent)
{
    FModel = new QStandardItemModel(0, gcCount, this);
    FModel->setHorizontalHeaderLabels(
        {QStringLiteral("Modul"), QStringLiteral("WPS"), QStringLiteral("Zákl. Mat."), QStringLiteral("Skupina")});
    FSorted = new TSubgroupSort(this);
    FSorted->setSourceModel(FModel);
    FSorted->setDynamicSortFilter(true);
    // One call is enough: with dynamic sorting on, the proxy sorts again when rows are added or a
    // subgroup changes. FModel itself keeps the order of adding.
    FSorted->sort(gcSkupina, Qt::AscendingOrder);
}

QAbstractItemModel *TEN13067GroupController::DisplayModel() const
{
    return FSorted;
}

int TEN13067GroupController::RecordCount() const
{
    return FModel->rowCount();
}

TEN13067Group TEN13067GroupController::Record(int ARecord) const
{
    TEN13067Group g;
    for (int c = 0; c < gcCount; ++c)
        Field(g, c) = FModel->data(FModel->index(ARecord, c), Qt::EditRole);
    return g;
}

TEN13067Groups TEN13067GroupController::Records() const
{
    TEN13067Groups records;
    for (int r = 0; r < RecordCount(); ++r)
        records.append(Record(r));
    return records;
}

void TEN13067GroupController::Clear()
{
    // A pending edit goes with the rows, since its record number would no longer fit. The listener
    // is told last, when focus and table agree again.
    FModel->removeRows(0, FModel->rowCount());
    FFocused = -1;
    FEditing.reset();
    Changed();
}

void TEN13067GroupController::AddRecord(const TEN13067Group &AGroup)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < gcCount; ++c) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        item->setData(FieldValue(AGroup, c), Qt::EditRole);
        items.append(item);
    }
    FModel->appendRow(items);
    Changed();
}

int TEN13067GroupController::RecordAt(int APosition) const
{
    // Positions are rows of the sorted proxy, records are rows of FModel. If record 2 is shown
    // first, RecordAt(0) gives 2 and DisplayPosition(2) gives 0; a number out of range gives -1.
    const QModelIndex index = FSorted->mapToSource(FSorted->index(APosition, 0));
    return index.isValid() ? index.row() : -1;
}

int TEN13067GroupController::DisplayPosition(int ARecord) const
{
    const QModelIndex index = FSorted->mapFromSource(FModel->index(ARecord, 0));
    return index.isValid() ? index.row() : -1;
}

void TEN13067GroupController::SetFocusedRecord(int ARecord)
{
    FFocused = ARecord >= 0 && ARecord < RecordCount() ? ARecord : -1;
    Changed();
}

QVariant &TEN13067GroupController::Field(TEN13067Group &AGroup, int AColumn)
{
    switch (AColumn) {
    case gcModul:
        return AGroup.Modul;
    case gcWPS:
        return AGroup.WPS;
    case gcZaklMat:
        return AGroup.ZaklMat;
    default:
        return AGroup.Skupina;
    }
}

QVariant TEN13067GroupController::FieldValue(const TEN13067Group &AGroup, int AColumn)
{
    TEN13067Group copy = AGroup;
    return Field(copy, AColumn);
}

int TEN13067GroupController::ColumnOf(const QString &AColumn)
{
    // Case does not matter: "WPS", "wps" and "tvExamsWPS" give column 1.
    for (int c = 0; c < gcCount; ++c) {
        const QString name = QString::fromLatin1(cColumnNames[c]);
        if (AColumn.compare(name, Qt::CaseInsensitive) == 0 ||
            AColumn.compare(QStringLiteral("tvExams") + name, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw Exception(QStringLiteral("Sloupec %1 neexistuje").arg(AColumn));
}

void TEN13067GroupController::Append()
{
    // The focus stays where it was until Post, so a cancelled insert leaves the earlier record
    // focused.
    FEditing = TEN13067Group();
    FEditedRecord = -1;
}

void TEN13067GroupController::Edit()
{
    if (FFocused < 0)
        return;
    // The pending record is a copy, and FModel keeps the old values until Post. A second Edit
    // reloads the copy and loses the values set so far.
    FEditing = Record(FFocused);
    FEditedRecord = FFocused;
}

QVariant TEN13067GroupController::Value(const QString &AColumn) const
{
    const int column = ColumnOf(AColumn);
    if (FEditing)
        return FieldValue(*FEditing, column);
    if (FFocused < 0)
        return {};
    return FieldValue(Record(FFocused), column);
}

void TEN13067GroupController::SetValue(const QString &AColumn, const QVariant &AValue)
{
    const int column = ColumnOf(AColumn);
    // A value set outside an edit starts one on the focused record. With no focus, Edit does
    // nothing and the value is not stored.
    if (!FEditing)
        Edit();
    if (FEditing)
        Field(*FEditing, column) = AValue;
}

void TEN13067GroupController::Post()
{
    if (!FEditing)
        return;
    const TEN13067Group g = *FEditing;
    // The pending state ends before the table changes, so OnChanged and AfterPost see Editing() as
    // false.
    FEditing.reset();
    if (FEditedRecord < 0) {
        // AddRecord reports a change while the focus is still the old one; Changed below reports
        // again with the new record focused. OnChanged therefore runs twice for an insert.
        AddRecord(g);
        FFocused = RecordCount() - 1;
    } else {
        // Writing the subgroup may move the row in the grid, but FEditedRecord is a row of FModel,
        // which sorting does not touch.
        for (int c = 0; c < gcCount; ++c)
            FModel->setData(FModel->index(FEditedRecord, c), FieldValue(g, c), Qt::EditRole);
        FFocused = FEditedRecord;
    }
    Changed();
    if (AfterPost)
        AfterPost();
}

void TEN13067GroupController::Cancel()
{
    FEditing.reset();
}

void TEN13067GroupController::Delete()
{
    if (FFocused < 0)
        return;
    FModel->removeRow(FFocused);
    // Later records move down by one number, so the old focus could name another record. The first
    // record shown takes the focus; it need not be record 0.
    FFocused = RecordCount() > 0 ? RecordAt(0) : -1;
    Changed();
}

void TEN13067GroupController::Changed()
{
    if (OnChanged)
        OnChanged();
}

// ---- TFormEditEN13067OneGroup -------------------------------------------------

namespace {

TMLookupComboBox *NewLookup(const QString &AList, const QString &AKey, QWidget *AParent)
{
    auto *box = new TMLookupComboBox(AParent);
    // Without a resolver the box gets no list source.
    if (const auto &resolver = TMEditRepository::ListResolver())
        box->SetListSource(resolver(AList));
    box->SetKeyFieldNames(AKey);
    box->SetListFieldName(AKey);
    return box;
}

} // namespace

TFormEditEN13067OneGroup::TFormEditEN13067OneGroup(QWidget *AParent) : TFormModalDialog(AParent)
{
    setWindowTitle(QStringLiteral("Zkouška EN 13067"));
    cxteWPS = new QLineEdit(this);
    cxlcbModul = NewLookup(QStringLiteral("dsPlastyModuly"), QStringLiteral("MODUL"), this);
    cxlcbZaklMat = NewLookup(QStringLiteral("dsZaklmat"), QStringLiteral("ZAKLMAT"), this);
    cxlcbSkupina = NewLookup(QStringLiteral("dsPlastySkupiny"), QStringLiteral("SKUPINA"), this);
    cxcbEWF581 = new QCheckBox(QStringLiteral("Zkouška podle Doc. EWF 581"), this);
    cxcbEWF581->setEnabled(false);
    cxcbTPG92704 = new QCheckBox(QStringLiteral("Zkouška podle TPG 927 04"), this);
    cxcbTPG92704->setEnabled(false);

    const ExamRecordWidgets::TSaveCancelActions actions =
        ExamRecordWidgets::NewSaveCancelActions(*this, [this] { SaveGroup(); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Číslo WPS"), cxteWPS);
    form->addRow(QStringLiteral("Modul podle Doc. EWF 581:"), cxlcbModul);
    form->addRow(QStringLiteral("Základní materiál:"), cxlcbZaklMat);
    form->addRow(QStringLiteral("Skupina podle EN 13067:"), cxlcbSkupina);
    form->addRow(cxcbEWF581);
    form->addRow(cxcbTPG92704);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {actions.Save, actions.Cancel})
        buttons->addWidget(ExamRecordWidgets::NewActionButton(action, this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormEditEN13067OneGroup::InitDialog(TEN13067GroupController &AController, bool AEWF581, bool ATPG92704)
{
    // Call this once for each dialog, because a second call would connect the material signal
    // again. The controller is kept by pointer and must outlive the dialog's use of it.
    FController = &AController;
    cxcbEWF581->setChecked(AEWF581);
    cxcbTPG92704->setChecked(ATPG92704);
    AddNotEmptyControlValidator(cxteWPS, QStringLiteral("Označení WPS je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(cxlcbZaklMat, QStringLiteral("Základní materiál je nutno zadat"), vwAllways,
                                QByteArrayLiteral("currentText"));
    AddNotEmptyControlValidator(cxlcbSkupina, QStringLiteral("Skupina podle EN 13067 je nutno zadat"), vwAllways,
                                QByteArrayLiteral("currentText"));
    // Without EWF 581 the module gets no such check and may stay empty.
    if (AEWF581)
        AddNotEmptyControlValidator(cxlcbModul, QStringLiteral("Modul podle doc. EWF 581 je nutno zadat"), vwAllways,
                                    QByteArrayLiteral("currentText"));
    TMcxLookupComboBoxHelper::SetListFilter(*cxlcbZaklMat, QStringLiteral("CISLOEN"), TMcxLookupComboBoxHelper::foEqual,
                                            13067);
    // The size of WPS1 stands for all five WPS columns, since a group's slot is not known until
    // SlotValues sorts the groups.
    if (TDM1 *dm = DM1(); dm && dm->GetConnected())
        cxteWPS->setMaxLength(dm->GetFieldSize(QStringLiteral("APROTOKOLYEN13067"), QStringLiteral("WPS1")));
    cxteWPS->setText(AController.Value(QStringLiteral("WPS")).toString().trimmed());
    cxlcbModul->SetKeyValue(AController.Value(QStringLiteral("MODUL")));
    cxlcbZaklMat->SetKeyValue(AController.Value(QStringLiteral("ZAKLMAT")));
    // The subgroups are filtered by the material before the subgroup is set. The signal is
    // connected last, so this first filtering has to be called directly.
    ZaklMatChanged();
    cxlcbSkupina->SetKeyValue(AController.Value(QStringLiteral("SKUPINA")));
    connect(cxlcbZaklMat, &TMLookupComboBox::KeyValueChanged, this, [this] { MDBGuarded([this] { ZaklMatChanged(); }); });
}

void TFormEditEN13067OneGroup::ZaklMatChanged()
{
    // Only the subgroups of the material are offered; one no longer
    // offered is cleared.
    TMcxLookupComboBoxHelper::SetListFilter(*cxlcbSkupina, QStringLiteral("ZAKLMAT"), TMcxLookupComboBoxHelper::foEqual,
                                            cxlcbZaklMat->KeyValue());
}

void TFormEditEN13067OneGroup::SaveGroup()
{
    // A failed check raises before anything is written, so the pending record in the controller
    // stays as it was.
    ValidateControls(true);
    FController->SetValue(QStringLiteral("WPS"), StrToVarNull(cxteWPS->text().trimmed()));
    FController->SetValue(QStringLiteral("MODUL"), cxlcbModul->KeyValue());
    FController->SetValue(QStringLiteral("ZAKLMAT"), cxlcbZaklMat->KeyValue());
    FController->SetValue(QStringLiteral("SKUPINA"), cxlcbSkupina->KeyValue());
    FController->Post();
}

void TFormEditEN13067OneGroup::CancelGroup()
{
    if (FController)
        FController->Cancel();
}

bool EditEN13067Group(TEN13067GroupController &AController, bool AEWF581, bool ATPG92704)
{
    TFormEditEN13067OneGroup dialog;
    dialog.FormCreate();
    dialog.InitDialog(AController, AEWF581, ATPG92704);
    // Any other result counts as a cancel, closing the window included. On mrOk nothing is left to
    // store, because SaveGroup posts the record itself.
    if (dialog.ShowModal() == mrOk)
        return true;
    dialog.CancelGroup();
    return false;
}
