/*
 * Runs one modal pick list over three kinds of rows: the dialog's own query, a dataset of the
 * caller, or a list model. Whichever source is set goes through one sorting proxy into the grid,
 * and ApplyView fits columns, captions and sorting to the chosen view and to the fields the source
 * really has. The select functions at the end follow a fixed order: set the source, set the view,
 * open the own query if it is used, locate the editor's value, show the dialog. After OK they read
 * a field of the current row and write it back, through the form's binding when the editor has
 * one.
 */
#include "registers/UPresets.h"

#include "core/McxGridExport.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMLookupComboBox.h"
#include "core/UMScopeGuards.h"
#include "core/UZuvuBaseForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/UEditPodnik.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// The rows of a pick list, sorted, with the view's captions.
class TMSelectGridModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Keyed by source column number. The proxy filters out no columns, so the same number is the
    // header's logical section, also after sections were moved.
    QMap<int, QString> Captions;

    // A caption of the view replaces the source's header text; columns without one and the other
    // roles keep what the source answers.
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && Captions.contains(ASection))
            return Captions.value(ASection);
        return QSortFilterProxyModel::headerData(ASection, AOrientation, ARole);
    }
};

namespace {

// One column of a view. Field is compared as Latin-1, Caption is decoded as UTF-8 because of its
// Czech letters.
struct TViewColumn
{
    const char *Field;
    const char *Caption;
};

// The order of each list is the order of the columns on screen. The document view names both WPS
// and BPS; ApplyView skips the fields a source lacks, so one list serves both tables.
const QList<TViewColumn> &ViewColumns(TFormSelectGrid::TPresetsView AView)
{
    static const QList<TViewColumn> staty{{"STAT", "Značka"}, {"NAZEV", "Název státu"}};
    static const QList<TViewColumn> podniky{{"NAZEV", "Název Firmy"}, {"MESTO", "Sídlo"}};
    static const QList<TViewColumn> wps{{"WPS", "WPS"},           {"BPS", "BPS"},
                                        {"C_METODA", "Metoda"},   {"TVAR", "Tvar"},
                                        {"DRUH", "Druh"},         {"C_ZAKLMAT", "Zákl. mat."},
                                        {"C_PRIDMAT", "Příd. mat."}, {"C_ROZMER", "Rozměry"},
                                        {"POLOHA", "Poloha"},     {"C_DODATEK", "Dodatek"}};
    switch (AView) {
    case TFormSelectGrid::tvStaty:
        return staty;
    case TFormSelectGrid::tvPodniky:
        return podniky;
    default:
        return wps;
    }
}

// An empty result means that the field depends on the source: ApplyView then decides between WPS
// and BPS.
QString SortField(TFormSelectGrid::TPresetsView AView)
{
    return AView == TFormSelectGrid::tvWPS ? QString() : QStringLiteral("NAZEV");
}

} // namespace

// Without a connected database the own query gets neither database nor transaction, and the dialog
// is still usable with a list model. The grid is attached to the proxy once; later only the
// proxy's source changes.
TFormSelectGrid::TFormSelectGrid(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormSelectGrid"));
    resize(560, 420);
    OnEditPodnik = EditPodnik;

    TDM1 *dataModule = DM1();
    IBCQueryPresets = new db::DataSet(dataModule && dataModule->GetConnected() ? &dataModule->Database() : nullptr, this);
    IBCQueryPresets->setObjectName(QStringLiteral("IBCQueryPresets"));
    if (dataModule && dataModule->GetConnected()) {
        IBCTrSelectGrid = std::make_unique<db::Transaction>(dataModule->Database());
        IBCQueryPresets->SetTransaction(IBCTrSelectGrid.get());
        IBCQueryPresets->SetUpdateTransaction(IBCTrSelectGrid.get());
    }
    FOwnModel = new db::DataSetModel(IBCQueryPresets, this);
    FSorted = new TMSelectGridModel(this);
    FSorted->setSortLocaleAware(true);

    cxGridPresets = new QTableView(this);
    cxGridPresets->setObjectName(QStringLiteral("cxGridPresets"));
    cxGridPresets->setModel(FSorted);
    cxGridPresets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPresets->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridPresets->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridPresets->verticalHeader()->hide();
    cxGridPresets->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see Enter before the table handles the key itself.
    cxGridPresets->installEventFilter(this);
    ConnectGridDoubleClick(cxGridPresets);
    // A reset can bring other columns, so hiding, order, captions and sorting are worked out
    // again.
    connect(FSorted, &QAbstractItemModel::modelReset, this, &TFormSelectGrid::ApplyView);

    ActionNewPodnik = new QAction(QStringLiteral("Nová firma"), this);
    ActionNewPodnik->setToolTip(QStringLiteral("Vložit novou firmu"));
    connect(ActionNewPodnik, &QAction::triggered, this, &TFormSelectGrid::ActionNewPodnikExecute);
    ActionEditPodnik = new QAction(QStringLiteral("Upravit firmu"), this);
    ActionEditPodnik->setToolTip(QStringLiteral("Upravit záznam firmy"));
    connect(ActionEditPodnik, &QAction::triggered, this, &TFormSelectGrid::ActionEditPodnikExecute);
    ActionExport = new QAction(QStringLiteral("Excel"), this);
    ActionExport->setToolTip(QStringLiteral("Exportovat seznam do excelu"));
    connect(ActionExport, &QAction::triggered, this, &TFormSelectGrid::ActionExportExecute);
    dxBarPodniky = new QToolBar(QStringLiteral("Předvolby"), this);
    dxBarPodniky->addActions({ActionNewPodnik, ActionEditPodnik, ActionExport});
    dxBarPodniky->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dxBarPodniky);
    layout->addWidget(cxGridPresets);
    SetSourceModel(FOwnModel);
}

TFormSelectGrid::~TFormSelectGrid() = default;

void TFormSelectGrid::SetSourceModel(QAbstractItemModel *AModel)
{
    FSorted->setSourceModel(AModel);
    ApplyView();
}

void TFormSelectGrid::SetPresetsView(TPresetsView AView)
{
    FView = AView;
    dxBarPodniky->setVisible(AView == tvPodniky);
    ApplyView();
}

// FDataSet is compared with IBCQueryPresets elsewhere to tell the own query from a caller's
// dataset, so the null argument is stored as the own query and not as null. FList is cleared first
// because ColumnOf prefers it to any dataset.
void TFormSelectGrid::SetPresetsDataSet(db::DataSet *ADataSet)
{
    FList = nullptr;
    if (!ADataSet) {
        FDataSet = IBCQueryPresets;
        SetSourceModel(FOwnModel);
        return;
    }
    FDataSet = ADataSet;
    // Drops the wrapper of an earlier call; on the first call the pointer is null and delete does
    // nothing.
    delete FCallerModel;
    FCallerModel = new db::DataSetModel(ADataSet, this);
    SetSourceModel(FCallerModel);
}

void TFormSelectGrid::SetPresetsList(QAbstractItemModel *AList)
{
    FDataSet = nullptr;
    FList = AList;
    SetSourceModel(AList);
}

// Gives the source column, which is also the proxy's column, or -1 for an unknown field. A closed
// dataset counts as having no fields, so the view can't be fitted before the query is open.
int TFormSelectGrid::ColumnOf(const QString &AFieldName) const
{
    if (FList)
        return TMLookupComboBox::FieldColumn(*FList, AFieldName);
    const db::DataSet *dataSet = FDataSet ? FDataSet : IBCQueryPresets;
    return dataSet->Active() ? dataSet->FieldIndex(AFieldName) : -1;
}

bool TFormSelectGrid::HasField(const QString &AFieldName) const
{
    return ColumnOf(AFieldName) >= 0;
}

// Collects the source columns the view wants, hides the others, moves the wanted ones to the front
// and sorts. It can run repeatedly, and it must run again whenever the source, its fields or the
// view change.
void TFormSelectGrid::ApplyView()
{
    QAbstractItemModel *source = FSorted->sourceModel();
    if (!source)
        return;
    QList<int> shown;
    FSorted->Captions.clear();
    const QList<TViewColumn> &columns = ViewColumns(FView);
    for (const TViewColumn &column : columns) {
        int index = ColumnOf(QLatin1String(column.Field));
        // The documents of the own query have the layers' method instead.
        if (index < 0 && QLatin1String(column.Field) == QLatin1String("C_METODA"))
            index = ColumnOf(QStringLiteral("METODA1"));
        if (index >= 0) {
            shown << index;
            FSorted->Captions.insert(index, QString::fromUtf8(column.Caption));
        }
    }
    // Hidden columns stay in the model, so CurrentValue can still read a field such as ID that no
    // view shows.
    for (int c = 0; c < source->columnCount(); ++c)
        cxGridPresets->setColumnHidden(c, !shown.contains(c));
    // The columns in the view's order.
    QHeaderView *header = cxGridPresets->horizontalHeader();
    // Each move shifts other sections, so the visual index is looked up anew in every pass. With
    // shown = {5, 2}, section 5 goes to place 0 and then section 2 to place 1.
    for (int i = 0; i < shown.size(); ++i)
        header->moveSection(header->visualIndex(shown[i]), i);
    // States and companies sort by NAZEV. Documents sort by WPS unless the source has BPS and no
    // WPS.
    QString sortField = SortField(FView);
    if (sortField.isEmpty())
        sortField = FView == tvWPS && HasField(QStringLiteral("BPS")) && !HasField(QStringLiteral("WPS"))
                        ? QStringLiteral("BPS")
                        : QStringLiteral("WPS");
    // When the field is missing the column is -1, which makes the proxy return to the source's own
    // order.
    const int sortColumn = ColumnOf(sortField);
    FSorted->sort(sortColumn, Qt::AscendingOrder);
    // Captions was changed behind the model's back; without this signal the header could keep
    // showing old texts.
    emit FSorted->headerDataChanged(Qt::Horizontal, 0, qMax(0, source->columnCount() - 1));
}

// The condition is appended behind the whole select, so ASQL must not have an outer where, group
// by or order by. "select * from PODNIKY" with the condition "ID > 5" ends in "where (ID > 5)"; a
// blank condition adds nothing. A caller's dataset is left as it is.
void TFormSelectGrid::OpenPresets(const QString &ASQL, const QString &ACondition)
{
    if (FDataSet && FDataSet != IBCQueryPresets)
        return;
    QString sql = ASQL;
    if (!ACondition.trimmed().isEmpty())
        sql += QStringLiteral("\r\nwhere (%1)").arg(ACondition);
    IBCQueryPresets->Close();
    IBCQueryPresets->SetSelectSQL(sql);
    IBCQueryPresets->Open();
    IBCQueryPresets->First();
    // The fields are known only now that the query is active, so the columns are fitted after
    // Open.
    ApplyView();
    UpdateActions();
}

// Walks the rows in sorted order and compares the values as strings, so case and spaces count and
// among duplicates the topmost row wins. A null value or an unknown field matches nothing and
// leads to the first row with the answer false.
bool TFormSelectGrid::LocatePresets(const QString &AFieldName, const QVariant &AValue)
{
    TMWaitCursor cursor;
    // Covers callers that chose the own query but did not open it through OpenPresets.
    if (FDataSet == IBCQueryPresets && !IBCQueryPresets->Active())
        IBCQueryPresets->Open();
    const int column = ColumnOf(AFieldName);
    int found = -1;
    if (column >= 0 && !AValue.isNull())
        for (int row = 0; row < FSorted->rowCount() && found < 0; ++row) {
            const QVariant value = FSorted->index(row, column).data(Qt::EditRole);
            if (!value.isNull() && value.toString() == AValue.toString())
                found = row;
        }
    // An empty list has no row 0, so the current index is then left alone; an unknown field falls
    // back to column 0.
    const int row = found >= 0 ? found : 0;
    if (row < FSorted->rowCount())
        cxGridPresets->setCurrentIndex(FSorted->index(row, qMax(0, column)));
    UpdateActions();
    return found >= 0;
}

// Reads through the proxy, so the row number is the one on screen after sorting. Without a current
// row or with an unknown field the result is an invalid QVariant.
QVariant TFormSelectGrid::CurrentValue(const QString &AFieldName) const
{
    const QModelIndex current = cxGridPresets->currentIndex();
    const int column = ColumnOf(AFieldName);
    if (!current.isValid() || column < 0)
        return {};
    return FSorted->index(current.row(), column).data(Qt::EditRole);
}

bool TFormSelectGrid::IsColumnShown(const QString &AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    return column >= 0 && !cxGridPresets->isColumnHidden(column);
}

int TFormSelectGrid::RowCount() const
{
    return FSorted->rowCount();
}

// isVisibleTo ignores that the dialog itself may not be shown yet, so the states come out right
// before ShowModal too. Adding needs an open query, editing at least one row.
void TFormSelectGrid::UpdateActions()
{
    const bool companies = FView == tvPodniky && dxBarPodniky->isVisibleTo(this);
    ActionNewPodnik->setVisible(FView == tvPodniky);
    ActionEditPodnik->setVisible(FView == tvPodniky);
    ActionNewPodnik->setEnabled(companies && IBCQueryPresets->Active());
    ActionEditPodnik->setEnabled(companies && RowCount() > 0);
}

// Append leaves a pending row in the query; EditCompanyRow either gets it saved or cancels it.
void TFormSelectGrid::ActionNewPodnikExecute()
{
    if (FView != tvPodniky || !IBCQueryPresets->Active())
        return;
    IBCQueryPresets->Append();
    EditCompanyRow();
}

void TFormSelectGrid::ActionEditPodnikExecute()
{
    if (FView != tvPodniky || RowCount() == 0)
        return;
    const QVariant id = CurrentValue(QStringLiteral("ID"));
    // The grid's row and the query's current record are separate positions, so the query is moved
    // by ID before Edit; otherwise another company could be opened.
    if (id.isNull() || !IBCQueryPresets->Locate(QStringLiteral("ID"), {id}))
        return;
    IBCQueryPresets->Edit();
    EditCompanyRow();
}

void TFormSelectGrid::EditCompanyRow()
{
    if (!OnEditPodnik(*IBCQueryPresets)) {
        CancelEditing(*IBCQueryPresets);
        return;
    }
    // The name is read before the reload, which may move the current record. If two companies
    // share it, the first in sort order becomes current.
    const QVariant name = IBCQueryPresets->Value(QStringLiteral("NAZEV"));
    RefreshCompanyPresets();
    LocatePresets(QStringLiteral("NAZEV"), name);
}

void TFormSelectGrid::ActionExportExecute()
{
    QString fileName = QFileDialog::getSaveFileName(this, ActionExport->toolTip(), QString(),
                                                    QStringLiteral("Sešit Excelu (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    // "firmy" becomes "firmy.xlsx", while "Firmy.XLSX" stays as typed.
    if (!fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".xlsx");
    ExportGridToXlsx(*cxGridPresets, fileName);
}

// Enter on a row acts as OK and is consumed here. With no current row the key goes on to the base
// class.
bool TFormSelectGrid::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == cxGridPresets && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cxGridPresets->currentIndex().isValid()) {
            SetModalResult(mrOk);
            return true;
        }
    }
    return TFormModalDialog::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- entries

namespace {

// Climbs from the editor's parent and returns the nearest form of this type; null for a null
// editor or when no ancestor is one.
TFormZuvuBase *OwnerForm(QWidget *AEditor)
{
    for (QWidget *w = AEditor ? AEditor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TFormZuvuBase *>(w))
            return form;
    return nullptr;
}

} // namespace

// The lookup box is tested first so that its key wins over its text; the text counts only when
// there is no key and the box is editable. Other kinds of widget give an invalid value.
QVariant PickerValue(QWidget *AEditor)
{
    if (auto *lookup = qobject_cast<TMLookupComboBox *>(AEditor)) {
        const QVariant key = lookup->KeyValue();
        return key.isNull() && lookup->isEditable() ? QVariant(lookup->currentText()) : key;
    }
    if (auto *combo = qobject_cast<QComboBox *>(AEditor))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(AEditor))
        return edit->text();
    return {};
}

// A bound editor is written through its binding, so the field gets the value too, and the function
// ends there. Otherwise the widget is set directly: a value missing from a list is entered as text
// if the box is editable, and ignored if it is not.
void SetPickedValue(QWidget *AEditor, const QVariant &AValue)
{
    if (TFormZuvuBase *form = OwnerForm(AEditor); form && form->Bindings().IsBound(AEditor)) {
        form->Bindings().PostValue(AEditor, AValue);
        return;
    }
    if (auto *lookup = qobject_cast<TMLookupComboBox *>(AEditor)) {
        if (!lookup->SetKeyValue(AValue) && lookup->isEditable())
            lookup->setCurrentText(AValue.toString());
    } else if (auto *combo = qobject_cast<QComboBox *>(AEditor)) {
        const int index = combo->findText(AValue.toString());
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setCurrentText(AValue.toString());
    } else if (auto *edit = qobject_cast<QLineEdit *>(AEditor)) {
        edit->setText(AValue.toString());
    }
}

// AState changes only on OK. An empty state is passed on as a null value, so nothing is searched
// for and the first row is current. The code comes back without surrounding spaces.
bool SelectState(QString &AState)
{
    TFormSelectGrid dialog;
    dialog.setWindowTitle(QStringLiteral("Výběr státu"));
    TDMPresets *presets = DMPresets();
    dialog.SetPresetsList(presets ? presets->List(QStringLiteral("dxmdStaty")) : nullptr);
    dialog.SetPresetsView(TFormSelectGrid::tvStaty);
    dialog.LocatePresets(QStringLiteral("STAT"), AState.isEmpty() ? QVariant() : QVariant(AState));
    dialog.FormCreate();
    if (dialog.ShowModal() != mrOk)
        return false;
    AState = dialog.CurrentValue(QStringLiteral("STAT")).toString().trimmed();
    return true;
}

bool SelectStateForEdit(QWidget *AEdit)
{
    QString state = PickerValue(AEdit).toString();
    if (!SelectState(state))
        return false;
    SetPickedValue(AEdit, state);
    return true;
}

// The list is positioned by NAZEV whatever AResultField is; the two may differ, and then the
// editor receives another field than the one searched.
bool SelectCompanyForEdit(QWidget *AEdit, const QString &AResultField, const QString &ACondition)
{
    TFormSelectGrid dialog;
    dialog.setWindowTitle(QStringLiteral("Výběr firmy"));
    dialog.SetPresetsDataSet(nullptr);
    dialog.SetPresetsView(TFormSelectGrid::tvPodniky);
    dialog.OpenPresets(QStringLiteral("select * from PODNIKY"), ACondition);
    dialog.LocatePresets(QStringLiteral("NAZEV"), PickerValue(AEdit));
    dialog.FormCreate();
    dialog.UpdateActions();
    if (dialog.ShowModal() != mrOk)
        return false;
    SetPickedValue(AEdit, dialog.CurrentValue(AResultField));
    return true;
}

// Every %1 is replaced by the same name: for "WPS" the inner select reads WPSVRSTVY where WPS =
// WPS.WPS, takes the method with the highest count and returns it as METODA1. The name becomes SQL
// text, so it must be one of the program's table names.
QString WPSPresetsSQL(const QString &ATable)
{
    return QStringLiteral("select %1.*, \r\n  (select first 1 METODA from %1VRSTVY \r\n   where %1 = %1.%1 \r\n"
                          "   group by METODA order by count(*) desc) as METODA1\r\nfrom %1")
        .arg(ATable);
}

// The table name is also the name of its key field, so it serves for the query, the search and the
// result. ACondition takes effect only with the own query; with a caller's dataset it is not used.
bool SelectWPS(int AKind, QComboBox *ACombo, const QString &ACondition, db::DataSet *ADataSet)
{
    if (AKind != 0 && AKind != 1)
        throw Exception(QStringLiteral("Neznámý typ WPS"));
    const QString table = AKind == 0 ? QStringLiteral("WPS") : QStringLiteral("BPS");
    TFormSelectGrid dialog;
    dialog.setWindowTitle(QStringLiteral("Výběr ") + table);
    dialog.SetPresetsDataSet(ADataSet);
    dialog.SetPresetsView(TFormSelectGrid::tvWPS);
    if (!ADataSet)
        dialog.OpenPresets(WPSPresetsSQL(table), ACondition);
    dialog.LocatePresets(table, PickerValue(ACombo));
    dialog.FormCreate();
    if (dialog.ShowModal() != mrOk)
        return false;
    SetPickedValue(ACombo, dialog.CurrentValue(table));
    return true;
}
