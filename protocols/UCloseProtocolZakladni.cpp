/*
 * Shows exam rows in a grid, lets results be edited there, and saves or discards them as a whole.
 * TExamResultsModel keeps no copy of the data: it reads and writes the dataset directly, with at
 * most one row in edit at a time. Edits move from the delegate through setData into that row, are
 * posted when another row is edited or on saving, and become permanent only when Save commits. The
 * modal result tells the caller whether to close the protocol: only SaveAndClose sets mrOk.
 */
#include "protocols/UCloseProtocolZakladni.h"

#include "core/UMGridStyles.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UOpravaZakladni.h"
#include "protocols/UZkouska.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// ================================================================== model

TExamResultsModel::TExamResultsModel(db::DataSet &AExams, std::vector<TCloseGridColumn> AColumns, QObject *AParent)
    : QAbstractTableModel(AParent), FExams(AExams), FColumns(std::move(AColumns))
{
    // Reopening or refreshing the dataset can change the number of rows, so a reset makes the view
    // drop its old indexes and ask for everything again.
    connect(&FExams, &db::DataSet::Reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&FExams, &db::DataSet::RowChanged, this,
            [this](int ARow) { emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1)); });
}

int TExamResultsModel::rowCount(const QModelIndex &AParent) const
{
    // A closed dataset counts as empty, which also makes data() answer nothing while the dataset
    // is being reopened.
    return AParent.isValid() || !FExams.Active() ? 0 : FExams.RecordCount();
}

int TExamResultsModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

bool TExamResultsModel::IsResultColumn(int AColumn) const
{
    return AColumn >= 0 && AColumn < columnCount() && FColumns[static_cast<size_t>(AColumn)].Result;
}

bool TExamResultsModel::IsEditableColumn(int AColumn) const
{
    // A result column is editable whatever its Editable flag says, so the flag matters only for
    // the other columns.
    if (IsResultColumn(AColumn))
        return true;
    return AColumn >= 0 && AColumn < columnCount() && FColumns[static_cast<size_t>(AColumn)].Editable;
}

QVariant TExamResultsModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= rowCount())
        return {};
    const TCloseGridColumn &column = FColumns[static_cast<size_t>(AIndex.column())];
    const int field = FExams.FieldIndex(column.Field);
    // A column whose field the dataset lacks stays blank instead of failing.
    if (field < 0)
        return {};
    // The row being changed shows its pending values.
    const QVariant value = AIndex.row() == FExams.RecNo() ? FExams.Value(field) : FExams.RowValue(AIndex.row(), field);
    switch (ARole) {
    case Qt::DisplayRole:
        return column.Result ? QVariant(ProspelText(value)) : value;
    case Qt::EditRole:
        return value;
    case Qt::BackgroundRole:
        if (column.Result) {
            const QBrush brush = GridStyleBrush(cxGetStyleForVyhovel(value));
            // An invalid variant leaves the cell with the view's normal background, where an empty
            // brush would still count as an answer.
            return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
        }
        return {};
    default:
        return {};
    }
}

QVariant TExamResultsModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < columnCount())
        return FColumns[static_cast<size_t>(ASection)].Caption;
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TExamResultsModel::flags(const QModelIndex &AIndex) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(AIndex);
    if (IsEditableColumn(AIndex.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Brings the dataset to the given row in edit state. With row 2 in edit and ARow 5, it posts row
// 2, moves to 5 and starts the edit; a second change in row 5 does none of this and joins the same
// pending edit. The post has to come before the move, while row 2 is still current.
void TExamResultsModel::EditRow(int ARow)
{
    if (FExams.State() == db::DataSetState::Edit && FExams.RecNo() != ARow)
        FExams.Post();
    if (FExams.RecNo() != ARow)
        FExams.SetRecNo(ARow);
    if (FExams.State() == db::DataSetState::Browse)
        FExams.Edit();
}

bool TExamResultsModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    if (ARole != Qt::EditRole || !IsEditableColumn(AIndex.column()))
        return false;
    EditRow(AIndex.row());
    // A result goes through ResultFromField and ResultToField, so what the editor delivers is
    // brought to the field's own form; other columns take the value as it is.
    FExams.SetValue(FColumns[static_cast<size_t>(AIndex.column())].Field,
                    IsResultColumn(AIndex.column()) ? ResultToField(ResultFromField(AValue)) : AValue);
    // The whole row is announced because EditRow may have switched it from stored to pending
    // values.
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    return true;
}

// Sets every result column of the row to 1 and posts at once, unlike setData, which leaves the row
// in edit. Other pending changes in that row are posted with it, but nothing is committed yet.
void TExamResultsModel::SetRowPassed(int ARow)
{
    EditRow(ARow);
    for (const TCloseGridColumn &column : FColumns)
        if (column.Result)
            FExams.SetValue(column.Field, 1);
    FExams.Post();
    emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
}

void TExamResultsModel::PostPending()
{
    if (FExams.State() == db::DataSetState::Edit)
        FExams.Post();
}

// =============================================================== delegate

QWidget *TResultDelegate::createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(AParent);
    // The order of the items is fixed: setEditorData selects by position, 0 for passed, 1 for
    // failed and 2 for no result.
    combo->addItem(ProspelText(1), 1);
    combo->addItem(ProspelText(0), 0);
    combo->addItem(ProspelText(QVariant()), QVariant());
    // A choice reaches the row at once, so that a save sees it.
    auto *self = const_cast<TResultDelegate *>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
    return combo;
}

void TResultDelegate::setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const
{
    const QVariant value = AIndex.data(Qt::EditRole);
    // Null has to be tested before toInt(), which would turn it into 0 and show a missing result
    // as failed.
    static_cast<QComboBox *>(AEditor)->setCurrentIndex(value.isNull() ? 2 : (value.toInt() != 0 ? 0 : 1));
}

void TResultDelegate::setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const
{
    AModel->setData(AIndex, static_cast<QComboBox *>(AEditor)->currentData(), Qt::EditRole);
}

// ================================================================= dialog

TFormCloseProtocolZakladni::TFormCloseProtocolZakladni(db::DataSet &AExams, std::vector<TCloseGridColumn> AColumns,
                                                       QWidget *AParent)
    : TFormModalDialog(AParent), FExams(AExams)
{
    setWindowTitle(QStringLiteral("Uzavření protokolu"));
    SetDataset(&AExams);
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    Model = new TExamResultsModel(AExams, std::move(AColumns), cxGrid);
    cxGrid->setModel(Model);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    auto *results = new TResultDelegate(cxGrid);
    for (int column = 0; column < Model->columnCount(); ++column)
        if (Model->IsResultColumn(column))
            cxGrid->setItemDelegateForColumn(column, results);

    ActionProspel = new QAction(QStringLiteral("Prospěl"), this);
    // Exceptions must not leave a slot into Qt's event loop, so the handlers here run inside
    // MDBGuarded.
    connect(ActionProspel, &QAction::triggered, this, [this] { MDBGuarded([this] { SetCurrentPassed(); }); });
    cxGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGrid->addAction(ActionProspel);

    btnUlozit = new QPushButton(QStringLiteral("Uložit"), this);
    connect(btnUlozit, &QPushButton::clicked, this, [this] { MDBGuarded([this] { SaveResults(); }); });
    btnUzavrit = new QPushButton(QStringLiteral("Uzavřít"), this);
    connect(btnUzavrit, &QPushButton::clicked, this, [this] { MDBGuarded([this] { SaveAndClose(); }); });
    btnNeukladat = new QPushButton(QStringLiteral("Neukládat"), this);
    connect(btnNeukladat, &QPushButton::clicked, this, [this] { MDBGuarded([this] { Discard(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {btnUlozit, btnUzavrit, btnNeukladat})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid, 1);
    layout->addLayout(buttons);
    resize(600, 400);
}

void TFormCloseProtocolZakladni::SetCurrentPassed()
{
    const QModelIndex current = cxGrid->currentIndex();
    if (!current.isValid())
        return;
    // An editor still open on the cell would keep showing its old choice, so it is closed before
    // the row is changed.
    cxGrid->closePersistentEditor(current);
    Model->SetRowPassed(current.row());
}

// Posts the pending row, commits and reads the rows again. If the commit fails, the changes are
// rolled back, the grid is refreshed to the stored state and the exception goes on, so the callers
// do not reach SetModalResult and the dialog stays open. The retaining calls keep the transaction
// usable afterwards. Without an active update transaction only the post and the refresh remain.
void TFormCloseProtocolZakladni::Save()
{
    Model->PostPending();
    if (db::Transaction *transaction = FExams.UpdateTransaction(); transaction && transaction->Active()) {
        try {
            transaction->CommitRetaining();
        } catch (...) {
            transaction->RollbackRetaining();
            FExams.Refresh();
            throw;
        }
    }
    FExams.Refresh();
}

void TFormCloseProtocolZakladni::SaveResults()
{
    Save();
    // The results are saved, yet the answer is mrCancel, because callers take mrOk as the wish to
    // close the protocol.
    SetModalResult(mrCancel);
}

void TFormCloseProtocolZakladni::SaveAndClose()
{
    Save();
    SetModalResult(mrOk);
}

// Cancelling drops only the row still in edit. Rows already posted, for example by SetRowPassed or
// by moving the edit to another row, are undone by the rollback, and the refresh then brings the
// stored values back to the grid.
void TFormCloseProtocolZakladni::Discard()
{
    if (FExams.State() == db::DataSetState::Edit || FExams.State() == db::DataSetState::Insert)
        FExams.Cancel();
    if (db::Transaction *transaction = FExams.UpdateTransaction(); transaction && transaction->Active())
        transaction->RollbackRetaining();
    FExams.Refresh();
    SetModalResult(mrCancel);
}

bool ExecuteCloseProtocolZakladni(db::DataSet &AExams)
{
    TFormCloseProtocolZakladni dialog(AExams, {{QStringLiteral("C_CISLOZKOUSKY"), QStringLiteral("Číslo zk."), false},
                                               {QStringLiteral("C_JMENO"), QStringLiteral("Jméno"), false},
                                               {QStringLiteral("TEORIE"), QStringLiteral("Teorie"), true},
                                               {QStringLiteral("PRAXE"), QStringLiteral("Praxe"), true}});
    return dialog.ShowModal() == mrOk;
}
