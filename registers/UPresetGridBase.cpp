/*
 * Keeps a sorted list, its dataset and a set of bound editors in step within one transaction. A
 * subclass opens its table through OpenPresets, binds its editors, hands them to WatchEditor and
 * then calls LoadEditors. Typing then puts the current row into edit, and moving to another row
 * posts it through CheckRow before the next one is loaded. These paths share FLoading: while it is
 * set, editor signals and row changes are not taken as the user's doing.
 */
#include "registers/UPresetGridBase.h"

#include "core/UDM1.h"
#include "core/UMcxGridClassHelpers.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>

TFormPresetGridBase::TFormPresetGridBase(TDM1 &ADM, QWidget *AParent) : TFormModalDialog(AParent), FDM(ADM)
{
    FTransaction = std::make_unique<db::Transaction>(FDM.Database());
    pFIBDataSetPresets = new db::DataSet(&FDM.Database(), this);
    pFIBDataSetPresets->setObjectName(QStringLiteral("pFIBDataSetPresets"));
    // Reading and writing share one transaction, so the list shows the dialog's own uncommitted
    // rows.
    pFIBDataSetPresets->SetTransaction(FTransaction.get());
    pFIBDataSetPresets->SetUpdateTransaction(FTransaction.get());
    // CheckRow is pure virtual here, so it is reached only through this lambda at a post, once the
    // subclass exists.
    pFIBDataSetPresets->BeforePost = [this](db::DataSet &ARow) { CheckRow(ARow); };
    FModel = new db::DataSetModel(pFIBDataSetPresets, this);
    // The sorting filter stands between view and model, so a view row must go through mapToSource
    // before it can serve as a record number.
    FFilter = new TMGridFilterModel(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortLocaleAware(true);

    cxGridPresets = new QTableView(this);
    cxGridPresets->setObjectName(QStringLiteral("cxGridPresets"));
    cxGridPresets->setModel(FFilter);
    cxGridPresets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPresets->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridPresets->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridPresets->setSortingEnabled(true);
    cxGridPresets->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGridPresets->verticalHeader()->hide();
    cxGridPresets->horizontalHeader()->setStretchLastSection(true);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(cxGridPresets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormPresetGridBase::CurrentChanged);

    BarPresets = new QToolBar(QStringLiteral("Předvolby"), this);
    ActionInsert = new QAction(this);
    ActionDelete = new QAction(this);
    connect(ActionInsert, &QAction::triggered, this, [this] { MDBGuarded([this] { InsertRow(); }); });
    connect(ActionDelete, &QAction::triggered, this, [this] { MDBGuarded([this] { DeleteRow(); }); });
    // The grid gets the same actions as the toolbar and, through ActionsContextMenu, offers them
    // as its context menu.
    for (QAction *action : {ActionInsert, ActionDelete}) {
        BarPresets->addAction(action);
        cxGridPresets->addAction(action);
    }
    connect(pFIBDataSetPresets, &db::DataSet::StateChanged, this, &TFormPresetGridBase::UpdateActions);
    connect(pFIBDataSetPresets, &db::DataSet::Reset, this, &TFormPresetGridBase::UpdateActions);
    connect(pFIBDataSetPresets, &db::DataSet::RowInserted, this, &TFormPresetGridBase::UpdateActions);
    connect(pFIBDataSetPresets, &db::DataSet::RowRemoved, this, &TFormPresetGridBase::UpdateActions);
}

TFormPresetGridBase::~TFormPresetGridBase()
{
    // Closed here while FTransaction still exists: the dataset is a child object, deleted by the
    // base destructor only after this class's members are gone.
    pFIBDataSetPresets->Close();
    // Nothing the user did not save stays behind.
    if (FTransaction->Active())
        FTransaction->Rollback();
}

void TFormPresetGridBase::OpenPresets(const QString &ASQL, const QString &ATable, const QStringList &AKeyFields,
                                      const QList<std::pair<QString, QString>> &AShown)
{
    pFIBDataSetPresets->Close();
    pFIBDataSetPresets->SetSelectSQL(ASQL);
    pFIBDataSetPresets->SetUpdateTable(ATable);
    pFIBDataSetPresets->SetKeyFields(AKeyFields);
    FTransaction->EnsureStarted();
    {
        // Opening and sorting can move the current row; CurrentChanged ignores that while the flag
        // is set. The block ends before the first row is selected, so that this selection does
        // reach CurrentChanged.
        const QScopedValueRollback<bool> loading(FLoading, true);
        pFIBDataSetPresets->Open();
        // A column stays hidden unless AShown names it, so the query may fetch more fields than
        // the list displays.
        for (int c = 0; c < pFIBDataSetPresets->FieldCount(); ++c) {
            bool shown = false;
            for (const auto &[field, caption] : AShown)
                shown = shown || pFIBDataSetPresets->Field(c).Name == field;
            cxGridPresets->setColumnHidden(c, !shown);
        }
        for (const auto &[field, caption] : AShown)
            FModel->SetCaption(field, caption);
        if (!AShown.isEmpty())
            cxGridPresets->sortByColumn(pFIBDataSetPresets->FieldIndex(AShown.first().first), Qt::AscendingOrder);
    }
    // A successful selection loads the editors through CurrentChanged; without one they are loaded
    // here.
    if (!TMcxGridTableViewHelper::SelectFirstRow(*cxGridPresets))
        LoadEditors();
    UpdateActions();
}

void TFormPresetGridBase::LoadEditors()
{
    const QScopedValueRollback<bool> loading(FLoading, true);
    Bindings().Load();
}

int TFormPresetGridBase::RowCount() const
{
    return FFilter->rowCount();
}

// textEdited and activated come from the user only, but textChanged and valueChanged also fire
// when a binding fills the editor. The FLoading test keeps such a fill from starting an edit.
void TFormPresetGridBase::WatchEditor(QWidget *AEditor)
{
    const auto edited = [this] {
        if (!FLoading)
            StartEditing();
    };
    if (auto *line = qobject_cast<QLineEdit *>(AEditor))
        connect(line, &QLineEdit::textEdited, this, edited);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(AEditor))
        connect(text, &QPlainTextEdit::textChanged, this, edited);
    else if (auto *spin = qobject_cast<QSpinBox *>(AEditor))
        connect(spin, &QSpinBox::valueChanged, this, edited);
    else if (auto *combo = qobject_cast<QComboBox *>(AEditor))
        connect(combo, &QComboBox::activated, this, edited);
}

// Only a browsed, existing row is switched to edit; in Edit or Insert state further typing needs
// nothing more.
void TFormPresetGridBase::StartEditing()
{
    if (pFIBDataSetPresets->Active() && pFIBDataSetPresets->State() == db::DataSetState::Browse
        && !pFIBDataSetPresets->IsEmpty())
        pFIBDataSetPresets->Edit();
}

void TFormPresetGridBase::PostPending()
{
    if (!IsEditing(*pFIBDataSetPresets))
        return;
    // Stored before the post, since CheckRow runs inside Post and must see what the editors hold.
    // A failed check throws out of here, which stops InsertRow and SaveAll before their next step.
    Bindings().Store();
    pFIBDataSetPresets->Post();
}

bool TFormPresetGridBase::FocusRow(int ARow)
{
    const QList<int> columns = TMcxGridTableViewHelper::VisibleColumns(*cxGridPresets);
    const QModelIndex index = FFilter->index(ARow, columns.isEmpty() ? 0 : columns.first());
    if (!index.isValid())
        return false;
    // Runs CurrentChanged before returning. If leaving row 1 for row 3 fails to post, the focus is
    // back on row 1, and 1 == 3 gives false. The IsEditing test covers a row that is still being
    // edited.
    cxGridPresets->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return cxGridPresets->currentIndex().row() == ARow && !IsEditing(*pFIBDataSetPresets);
}

void TFormPresetGridBase::CurrentChanged(const QModelIndex &ACurrent, const QModelIndex &APrevious)
{
    if (FLoading)
        return;
    // Cleared inside the guarded call and set again only once PostPending returns, so a post that
    // throws leaves it false.
    bool posted = true;
    MDBGuarded([&] {
        posted = false;
        PostPending();
        posted = true;
    });
    // Set after the post, so that putting the focus back below does not enter this slot again and
    // repeat the failing post.
    const QScopedValueRollback<bool> loading(FLoading, true);
    if (!posted) {
        // The row being edited keeps the focus until its values pass.
        if (APrevious.isValid())
            cxGridPresets->setCurrentIndex(APrevious);
        cxGridPresets->setFocus();
        return;
    }
    // If view row 0 shows source row 4, record 4 becomes the current one.
    if (ACurrent.isValid())
        pFIBDataSetPresets->SetRecNo(FFilter->mapToSource(ACurrent).row());
    Bindings().Load();
    UpdateActions();
}

void TFormPresetGridBase::InsertRow()
{
    // Posted before anything is appended: a row that fails its checks stays in the editors and no
    // new row is begun.
    PostPending();
    const QScopedValueRollback<bool> loading(FLoading, true);
    pFIBDataSetPresets->Append();
    Bindings().Load();
    UpdateActions();
}

void TFormPresetGridBase::DeleteRow()
{
    // The view's current row moves while the row goes: the editors follow
    // below, once the dataset is settled.
    const QScopedValueRollback<bool> loading(FLoading, true);
    // A row not yet posted has nothing to delete in the table, so cancelling is enough and no
    // question is asked.
    if (pFIBDataSetPresets->State() == db::DataSetState::Insert) {
        CancelEditing(*pFIBDataSetPresets);
    } else {
        if (pFIBDataSetPresets->IsEmpty())
            return;
        CancelEditing(*pFIBDataSetPresets);
        // The central question; its No ends silently.
        try {
            pFIBDataSetPresets->Delete();
        } catch (const EAbort &) {
            return;
        }
    }
    // CurrentChanged is idle while FLoading is set, so a current row kept by the view is passed on
    // to the dataset here.
    const QModelIndex current = cxGridPresets->currentIndex();
    if (!current.isValid() || RowCount() == 0)
        TMcxGridTableViewHelper::SelectFirstRow(*cxGridPresets);
    else if (!pFIBDataSetPresets->IsEmpty())
        pFIBDataSetPresets->SetRecNo(FFilter->mapToSource(current).row());
    Bindings().Load();
    UpdateActions();
}

void TFormPresetGridBase::SaveAll()
{
    // Post, commit and result must keep this order: an exception from either of the first two
    // leaves the dialog without mrOk.
    PostPending();
    FTransaction->Commit();
    SetModalResult(mrOk);
}

void TFormPresetGridBase::DropAll()
{
    // Cancelled rather than posted, so an incomplete row cannot keep the user from leaving.
    CancelEditing(*pFIBDataSetPresets);
    if (FTransaction->Active())
        FTransaction->Rollback();
    SetModalResult(mrCancel);
}

void TFormPresetGridBase::UpdateActions()
{
    ActionInsert->setEnabled(pFIBDataSetPresets->Active());
    // The Insert test keeps deleting possible for a new row even while the record count is 0.
    ActionDelete->setEnabled(pFIBDataSetPresets->Active()
                             && (pFIBDataSetPresets->RecordCount() > 0
                                 || pFIBDataSetPresets->State() == db::DataSetState::Insert));
}
