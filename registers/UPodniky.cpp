/*
 * Runs the company directory: a grid of companies, a panel of categories to tick, and actions to
 * add, edit, delete, mail, print and export. InitForm must come first; it puts the company and
 * category datasets on one shared transaction and opens them. Companies pass from their dataset
 * through a model and a filter proxy to the grid, so a grid row is not a record number, and
 * FocusPodnik has to move the dataset before a record is edited or deleted. Ticked categories work
 * differently: they become part of the SQL, so changing them reopens the query. Editors, the ARES
 * search, program launch and file choice are called through replaceable members.
 */
#include "registers/UPodniky.h"

#include "core/McxGridExport.h"
#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMImages.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/MEAresSearchFirm.h"
#include "registers/UEditKategorie.h"
#include "registers/UEditPodnik.h"
#include "registers/UPrintLabelsDialog.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The second e-mail or telephone is used only when the first is null; a blank first one is taken
// as it is. The text ends without a WHERE so that PodnikySQL can append its own.
const char *const PodnikySelect =
    "select P.*, coalesce(P.EMAIL1, P.EMAIL2) as EMAIL, coalesce(P.TELEFON1, P.TELEFON2) as TELEFON, "
    "(select count(*) from KONTAKTY K where K.IDPODNIKU = P.ID) as POCETKONTAKTU from PODNIKY P";

// The other columns of the query are hidden, not left out, so the code can still read fields such
// as ICO and EMAIL from the grid's rows.
const QStringList ShownColumns{QStringLiteral("ID"), QStringLiteral("NAZEV"), QStringLiteral("MESTO"),
                               QStringLiteral("TELEFON"), QStringLiteral("FAX")};

QAction *MakeAction(QObject *AOwner, const QString &ACaption, const QString &AHint = QString())
{
    auto *action = new QAction(ACaption, AOwner);
    if (!AHint.isEmpty())
        action->setToolTip(AHint);
    return action;
}

// An editor that did not save leaves no row being inserted or edited.
bool EditAndSettle(const std::function<bool(db::DataSet &)> &AEdit, db::DataSet &ADataSet)
{
    // The caller has already called Append or Edit. The result tells it whether to go on with
    // committing and refreshing.
    const bool saved = AEdit(ADataSet);
    if (!saved)
        CancelEditing(ADataSet);
    return saved;
}

bool LaunchDetached(const QString &AProgram, const QStringList &AArgs)
{
    // Returns whether the program started and does not wait for it to finish.
    return QProcess::startDetached(AProgram, AArgs);
}

} // namespace

QUrl MailtoUrl(const QStringList &AAddresses)
{
    QStringList encoded;
    // Each address is encoded separately and the separating commas are added afterwards. A comma
    // inside an address becomes %2C and a space %20, so neither can be read as the end of an
    // address; "@" stays as it is.
    for (const QString &address : AAddresses)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
    // The text is already percent-encoded and is parsed as such. In strict mode a malformed text
    // gives an invalid URL instead of a repaired one.
    return QUrl::fromEncoded(QByteArray("mailto:") + encoded.join(QLatin1Char(',')).toLatin1(), QUrl::StrictMode);
}

TFormPodniky::TFormPodniky(QWidget *AParent) : TFormMDIChild(AParent)
{
    setObjectName(QStringLiteral("FormPodniky"));
    setWindowTitle(QStringLiteral("Adresář firem"));
    // Default handlers, which can be exchanged for others. The actions call them without testing
    // them, so they must not be left empty.
    OnEditPodnik = EditPodnik;
    OnEditKategorie = EditKategorie;
    OnSearchFirmInARES = RunSearchFirmInARES;
    OnLaunchProgram = LaunchDetached;
    OnAskExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Exportovat do excelu"), QString(),
                                            QStringLiteral("Sešit Excelu (*.xlsx)"));
    };

    IBCQueryPodniky = new db::DataSet(nullptr, this);
    IBCQueryPodniky->setObjectName(QStringLiteral("IBCQueryPodniky"));
    // The select contains computed columns and a subquery, so the table and key for writing are
    // named explicitly.
    IBCQueryPodniky->SetUpdateTable(QStringLiteral("PODNIKY"));
    IBCQueryPodniky->SetKeyFields({QStringLiteral("ID")});
    IBCQueryKategorie = new db::DataSet(nullptr, this);
    IBCQueryKategorie->setObjectName(QStringLiteral("IBCQueryKategorie"));
    IBCQueryKategorie->SetSelectSQL(QStringLiteral("select * from KATEGORIEADRESAR order by NAZEV"));
    IBCQueryKategorie->SetUpdateTable(QStringLiteral("KATEGORIEADRESAR"));
    IBCQueryKategorie->SetKeyFields({QStringLiteral("ID")});

    FModel = new db::DataSetModel(IBCQueryPodniky, this);
    FFilter = new TMGridFilterModel(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortLocaleAware(true);
    tvPodnik = new QTableView(this);
    tvPodnik->setObjectName(QStringLiteral("tvPodnik"));
    tvPodnik->setModel(FFilter);
    tvPodnik->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPodnik->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPodnik->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvPodnik->setSortingEnabled(true);
    tvPodnik->verticalHeader()->hide();
    tvPodnik->horizontalHeader()->setStretchLastSection(true);
    connect(tvPodnik, &QTableView::doubleClicked, this, &TFormPodniky::ActionEditPodnikExecute);
    // Connected after setModel, because that call creates the selection model. Both the enabled
    // actions and the count in the status text depend on the selection.
    connect(tvPodnik->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateActions();
        RefreshForm();
    });

    tvKategorie = new QListWidget(this);
    tvKategorie->setObjectName(QStringLiteral("tvKategorie"));
    // itemChanged also fires for changes of text and data, not just of ticks, which is why
    // FillKategorie blocks the list's signals. With the filter off, a tick needs no new query.
    connect(tvKategorie, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        if (FFilterOn)
            SetFilterKategorie(true);
    });

    ActionInsertPodnik = MakeAction(this, QStringLiteral("Nová firma"), QStringLiteral("Přidat novou firmu"));
    ActionInsertPodnikFromARES = MakeAction(this, QStringLiteral("Nová firma z ARESu"),
                                            QStringLiteral("Přidat novu firmu pomocí vyhledávání v registru ARES"));
    ActionEditPodnik = MakeAction(this, QStringLiteral("Upravit firmu"), QStringLiteral("Upravit data firmy"));
    ActionDeletePodnik = MakeAction(this, QStringLiteral("Odstranit firmu"), QStringLiteral("Odstranit firmu a kontakty"));
    ActionExportToExcel = MakeAction(this, QStringLiteral("Excel"), QStringLiteral("Exportovat do excelu"));
    ActionEmailPodnik = MakeAction(this, QStringLiteral("&Poslat E-Mail"), QStringLiteral("Poslat E-Mail do firmy"));
    ActionRefreshPodniky = MakeAction(this, QStringLiteral("&Obnovit"), QStringLiteral("Obnovit seznam firem z databáze"));
    ActionSelectAll = MakeAction(this, QStringLiteral("Vybrat vše"));
    ActionDeselectAll = MakeAction(this, QStringLiteral("&Zrušit výběr"));
    ActionPrintEnvelopeC5 = MakeAction(this, QStringLiteral("Obálky C5"));
    ActionPrintEnvelopeC6 = MakeAction(this, QStringLiteral("Obálky C6"));
    ActionPrintEnvelopeDL = MakeAction(this, QStringLiteral("Obálky DL"));
    ActionPrintLabels = MakeAction(this, QStringLiteral("Štítky na obálky"), QStringLiteral("Tisk adresních štítků na obálky"));
    ActionPrintFirmList = MakeAction(this, QStringLiteral("Seznam firem"), QStringLiteral("Tisk seznamu firem a kontaktů"));
    ActionShowKategorie = MakeAction(this, QStringLiteral("Zobrazit kategorie"));
    ActionShowKategorie->setCheckable(true);
    ActionShowKategorie->setChecked(true);
    ActionInsertKategorie = MakeAction(this, QStringLiteral("Nová kat."));
    ActionEditKategorie = MakeAction(this, QStringLiteral("Upravit kat."));
    ActionDeleteKategorie = MakeAction(this, QStringLiteral("Odstranit kat."));
    ActionFilterKategorie = MakeAction(this, QStringLiteral("Filtrovat"));
    ActionFilterKategorie->setCheckable(true);
    ActionRefreshKategorie = MakeAction(this, QStringLiteral("Obnovit"), QStringLiteral("Obnovit seznam kategorií z databáze"));

    connect(ActionInsertPodnik, &QAction::triggered, this, &TFormPodniky::ActionInsertPodnikExecute);
    connect(ActionInsertPodnikFromARES, &QAction::triggered, this, &TFormPodniky::ActionInsertPodnikFromARESExecute);
    connect(ActionEditPodnik, &QAction::triggered, this, &TFormPodniky::ActionEditPodnikExecute);
    connect(ActionDeletePodnik, &QAction::triggered, this, &TFormPodniky::ActionDeletePodnikExecute);
    connect(ActionExportToExcel, &QAction::triggered, this, &TFormPodniky::ActionExportToExcelExecute);
    connect(ActionEmailPodnik, &QAction::triggered, this, &TFormPodniky::ActionEmailPodnikExecute);
    connect(ActionRefreshPodniky, &QAction::triggered, this, &TFormPodniky::RefreshPodniky);
    connect(ActionSelectAll, &QAction::triggered, tvPodnik, &QTableView::selectAll);
    connect(ActionDeselectAll, &QAction::triggered, tvPodnik, &QTableView::clearSelection);
    connect(ActionPrintEnvelopeC5, &QAction::triggered, this, [this] { PrintReport(pkObalkaC5, true); });
    connect(ActionPrintEnvelopeC6, &QAction::triggered, this, [this] { PrintReport(pkObalkaC6, true); });
    connect(ActionPrintEnvelopeDL, &QAction::triggered, this, [this] { PrintReport(pkObalkaDL, true); });
    connect(ActionPrintLabels, &QAction::triggered, this, [this] { PrintReport(pkStitky, true); });
    connect(ActionPrintFirmList, &QAction::triggered, this, [this] { PrintReport(pkSeznamFirem, true); });
    connect(ActionShowKategorie, &QAction::toggled, tvKategorie, &QWidget::setVisible);
    connect(ActionInsertKategorie, &QAction::triggered, this, &TFormPodniky::ActionInsertKategorieExecute);
    connect(ActionEditKategorie, &QAction::triggered, this, &TFormPodniky::ActionEditKategorieExecute);
    connect(ActionDeleteKategorie, &QAction::triggered, this, &TFormPodniky::ActionDeleteKategorieExecute);
    // Connected to toggled, which setChecked emits as well. SetFilterKategorie therefore blocks
    // the action's signals when it sets the check mark itself.
    connect(ActionFilterKategorie, &QAction::toggled, this, &TFormPodniky::SetFilterKategorie);
    connect(ActionRefreshKategorie, &QAction::triggered, this, &TFormPodniky::RefreshKategorie);

    auto *tools = new QToolBar(this);
    tools->addActions({ActionInsertPodnik, ActionInsertPodnikFromARES, ActionEditPodnik, ActionDeletePodnik});
    tools->addSeparator();
    tools->addActions({ActionPrintEnvelopeC5, ActionPrintEnvelopeC6, ActionPrintEnvelopeDL, ActionPrintLabels,
                       ActionPrintFirmList, ActionExportToExcel, ActionEmailPodnik});
    tools->addSeparator();
    tools->addActions({ActionSelectAll, ActionDeselectAll, ActionRefreshPodniky, ActionShowKategorie});
    auto *categoryTools = new QToolBar(this);
    categoryTools->addActions({ActionInsertKategorie, ActionEditKategorie, ActionDeleteKategorie,
                               ActionFilterKategorie, ActionRefreshKategorie});
    tvPodnik->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvPodnik->addActions({ActionInsertPodnik, ActionEditPodnik, ActionDeletePodnik, ActionSelectAll, ActionDeselectAll});

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(categoryTools);
    leftLayout->addWidget(tvKategorie);
    connect(ActionShowKategorie, &QAction::toggled, left, &QWidget::setVisible);
    // Whether the panel is shown is kept with the window's layout.
    connect(ActionShowKategorie, &QAction::toggled, this, [this](bool AShown) {
        MEOpenHive(TMEHive::User)->setValue(StoreRoot() + QStringLiteral("/FormPodniky/ShowKategorie"), AShown);
    });
    // The action starts checked, so toggled is emitted here only when the stored value is false,
    // and the connections above then hide the panel. They have to be made before this line.
    ActionShowKategorie->setChecked(
        MEOpenHive(TMEHive::User)->value(StoreRoot() + QStringLiteral("/FormPodniky/ShowKategorie"), true).toBool());
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("SplitterPodniky"));
    splitter->addWidget(left);
    splitter->addWidget(tvPodnik);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(splitter);
    // The datasets are still closed, so this disables the actions that need rows or a selection
    // until InitForm has run.
    UpdateActions();
}

TFormPodniky::~TFormPodniky() = default;

void TFormPodniky::InitForm()
{
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    // Reading and writing of both datasets share this transaction, so the lists also see changes
    // the form has not committed yet.
    IBCTrPodniky = std::make_unique<db::Transaction>(dataModule->Database());
    for (db::DataSet *dataSet : {IBCQueryPodniky, IBCQueryKategorie}) {
        dataSet->SetDatabase(&dataModule->Database());
        dataSet->SetTransaction(IBCTrPodniky.get());
        dataSet->SetUpdateTransaction(IBCTrPodniky.get());
    }
    OpenPodniky();
    FillKategorie();
    RefreshForm();
}

// Returns the SQL and adds the values for its markers to AParams; with the filter off, AParams is
// left untouched.
QString TFormPodniky::PodnikySQL(QVariantMap &AParams) const
{
    QString sql = QLatin1String(PodnikySelect);
    if (FFilterOn) {
        // The ticked categories as parameters; none ticked leaves the list
        // empty.
        QList<int> ids = CheckedKategorie();
        // An empty "in ()" is not valid SQL. The value -1 keeps the statement valid and matches
        // nothing as long as no category has that ID.
        if (ids.isEmpty())
            ids << -1;
        QStringList markers;
        // With categories 4 and 9 ticked, the condition reads "in (:K1, :K2)" and AParams gets K1
        // = 4 and K2 = 9. The map keys have no colon.
        for (int i = 0; i < ids.size(); ++i) {
            markers << QStringLiteral(":K%1").arg(i + 1);
            AParams.insert(QStringLiteral("K%1").arg(i + 1), ids[i]);
        }
        // With "exists" a company belonging to two ticked categories is still listed once; a join
        // would repeat it.
        sql += QStringLiteral(" where exists(select * from KATEGORIEPODNIKY KP where KP.PODNIK = P.ID and "
                              "KP.KATEGORIE in (%1))")
                   .arg(markers.join(QStringLiteral(", ")));
    }
    return sql;
}

// Builds and opens the query from the present filter state and then sets up the grid for it.
// Refreshing and changes of the category filter come through here as well as the first opening.
void TFormPodniky::OpenPodniky()
{
    TMWaitCursor cursor;
    QVariantMap params;
    const QString sql = PodnikySQL(params);
    // The new SQL is set while the dataset is closed, and the parameters after the SQL that names
    // them. They are set by name, so the map's order, with K10 before K2, does no harm.
    IBCQueryPodniky->Close();
    IBCQueryPodniky->SetSelectSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        IBCQueryPodniky->SetParam(it.key(), it.value());
    IBCQueryPodniky->Open();
    // The columns exist once the query is open.
    for (int c = 0; c < IBCQueryPodniky->FieldCount(); ++c)
        tvPodnik->setColumnHidden(c, !ShownColumns.contains(IBCQueryPodniky->Field(c).Name));
    // The ID column is headed "Kontakty" because the delegate installed below draws contact icons
    // in it instead of the number.
    static const QList<std::pair<QString, QString>> captions{
        {QStringLiteral("ID"), QStringLiteral("Kontakty")},    {QStringLiteral("NAZEV"), QStringLiteral("Firma")},
        {QStringLiteral("MESTO"), QStringLiteral("Město")},    {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
        {QStringLiteral("FAX"), QStringLiteral("Fax")},        {QStringLiteral("ICO"), QStringLiteral("IČ")},
        {QStringLiteral("ADRESA"), QStringLiteral("Adresa")},  {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("POCETKONTAKTU"), QStringLiteral("Kontaktů")}};
    for (const auto &[field, caption] : captions)
        FModel->SetCaption(field, caption);
    const int idColumn = IBCQueryPodniky->FieldIndex(QStringLiteral("ID"));
    // The column's position is known only once the query is open. Later openings find the delegate
    // in place and create no second one. The grid is its parent because a view does not take
    // ownership of a delegate.
    if (!tvPodnik->itemDelegateForColumn(idColumn))
        tvPodnik->setItemDelegateForColumn(
            idColumn, new TMContactIconsDelegate(*IBCQueryPodniky,
                                                 {{QStringLiteral("ADRESA"), 37},
                                                  {QStringLiteral("EMAIL"), 15},
                                                  {QStringLiteral("TELEFON"), 42},
                                                  {QStringLiteral("POCETKONTAKTU"), 26}},
                                                 tvPodnik));
    // Runs at every opening, so a sort order the user chose is replaced by the company name after
    // a refresh or a change of filter.
    tvPodnik->sortByColumn(IBCQueryPodniky->FieldIndex(QStringLiteral("NAZEV")), Qt::AscendingOrder);
    UpdateActions();
    RefreshForm();
}

QString TFormPodniky::StatusText() const
{
    // Before the query is open there are no counts to show, so the window title stands alone.
    if (!IBCQueryPodniky->Active())
        return windowTitle();
    return QStringLiteral("%1, %2 záznamů, vybráno %3 záznamů").arg(windowTitle()).arg(RowCount()).arg(SelectedCount());
}

void TFormPodniky::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
}

int TFormPodniky::RowCount() const
{
    return FFilter->rowCount();
}

int TFormPodniky::SelectedCount() const
{
    // Counts whole selected rows, not cells; without a selection model the answer is 0.
    return tvPodnik->selectionModel() ? static_cast<int>(tvPodnik->selectionModel()->selectedRows().size()) : 0;
}

void TFormPodniky::UpdateActions()
{
    const bool open = IBCQueryPodniky->Active();
    const bool hasRows = open && RowCount() > 0;
    const bool selected = SelectedCount() > 0;
    ActionInsertPodnik->setEnabled(open);
    // Editing and deleting act on the focused row, so rows in the grid are enough. The print
    // actions below take the selected rows and need a selection.
    ActionEditPodnik->setEnabled(hasRows);
    ActionDeletePodnik->setEnabled(hasRows);
    // A selection alone is not enough: at least one selected company must have an address that is
    // not blank.
    ActionEmailPodnik->setEnabled(!SelectedAddresses().isEmpty());
    for (QAction *action : {ActionPrintEnvelopeC5, ActionPrintEnvelopeC6, ActionPrintEnvelopeDL, ActionPrintLabels,
                            ActionPrintFirmList})
        action->setEnabled(selected);
    const bool hasCategories = tvKategorie->count() > 0;
    ActionEditKategorie->setEnabled(hasCategories);
    ActionDeleteKategorie->setEnabled(hasCategories);
}

// Reads from the focused grid row, which need not be the dataset's current record.
QVariant TFormPodniky::FocusedValue(const QString &AField) const
{
    const QModelIndex current = tvPodnik->currentIndex();
    const int column = IBCQueryPodniky->FieldIndex(AField);
    // With no focused row or an unknown field the result is a null variant, which the callers test
    // with isNull().
    if (!current.isValid() || column < 0)
        return {};
    // Field index and grid column are the same number here. EditRole asks for the stored value and
    // not for the text prepared for display.
    return FFilter->index(current.row(), column).data(Qt::EditRole);
}

// Makes the company current in both the grid and the dataset. Actions that edit or delete a record
// rely on the second part.
bool TFormPodniky::FocusPodnik(const QVariant &AID)
{
    const int column = IBCQueryPodniky->FieldIndex(QStringLiteral("ID"));
    // Searches the rows of the proxy, so a company that is not in the list at present gives false,
    // and the edit and delete actions then stop.
    for (int row = 0; row < FFilter->rowCount(); ++row)
        if (FFilter->index(row, column).data(Qt::EditRole) == AID) {
            tvPodnik->setCurrentIndex(FFilter->index(row, IBCQueryPodniky->FieldIndex(QStringLiteral("NAZEV"))));
            // Sorting changes the grid's order but not the dataset's: the first grid row may be
            // record 7. Without this mapping the dataset would stand on another company than the
            // one highlighted.
            const QModelIndex source = FFilter->mapToSource(FFilter->index(row, 0));
            IBCQueryPodniky->SetRecNo(source.row());
            return true;
        }
    return false;
}

QStringList TFormPodniky::SelectedAddresses() const
{
    QStringList addresses;
    // UpdateActions calls this from the constructor, when the query is not open yet.
    if (!IBCQueryPodniky->Active() || !tvPodnik->selectionModel())
        return addresses;
    const int column = IBCQueryPodniky->FieldIndex(QStringLiteral("EMAIL"));
    // Gives one index per selected row, placed in the hidden EMAIL column.
    for (const QModelIndex &row : tvPodnik->selectionModel()->selectedRows(column)) {
        const QVariant address = row.data(Qt::EditRole);
        // Null and blank addresses are dropped, so the result can be shorter than the selection.
        if (!address.isNull() && !address.toString().trimmed().isEmpty())
            addresses << address.toString().trimmed();
    }
    return addresses;
}

void TFormPodniky::RefreshPodniky()
{
    // The ID is remembered, not the row number, because reopening can add, remove and reorder
    // rows. If the company is gone, FocusPodnik finds nothing and the refresh ends quietly.
    const QVariant id = FocusedValue(QStringLiteral("ID"));
    OpenPodniky();
    if (!id.isNull())
        FocusPodnik(id);
}

void TFormPodniky::SelectFocusedRowOnly()
{
    const QModelIndex current = tvPodnik->currentIndex();
    tvPodnik->clearSelection();
    // The Rows flag widens the current cell to its whole row; SelectedCount counts only rows
    // selected completely.
    if (current.isValid())
        tvPodnik->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFormPodniky::AddFocusedRowToSelection()
{
    const QModelIndex current = tvPodnik->currentIndex();
    // Select without a clearing flag leaves the rows selected so far in place.
    if (current.isValid())
        tvPodnik->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFormPodniky::ActionInsertPodnikExecute()
{
    if (!IBCQueryPodniky->Active())
        return;
    // The ID is drawn before the editor opens, so the saved company can be found again by it.
    // RDB$DATABASE has exactly one row, so the generator moves by one. Generators are outside
    // transaction control, and a cancelled insert leaves a gap in the numbers.
    const QVariant id = db::Statement::QueryValue(*IBCQueryPodniky->Database(), IBCTrPodniky.get(),
                                                  QStringLiteral("select gen_id(GEN_PODNIKY_ID, 1) from RDB$DATABASE"));
    IBCQueryPodniky->Append();
    IBCQueryPodniky->SetValue(QStringLiteral("ID"), id);
    if (!EditAndSettle(OnEditPodnik, *IBCQueryPodniky))
        return;
    // Reached only after a successful save. A retaining commit makes the company permanent and
    // keeps the transaction's context for the open lists.
    if (IBCTrPodniky->Active())
        IBCTrPodniky->CommitRetaining();
    FocusPodnik(id);
    AddFocusedRowToSelection();
    RefreshCompanyPresets();
    UpdateActions();
    RefreshForm();
}

void TFormPodniky::ActionInsertPodnikFromARESExecute()
{
    TARESFirmRec firm;
    // A cancelled search or a firm without an IC ends here, before a record has been appended.
    if (!OnSearchFirmInARES(firm) || firm.IC.isEmpty())
        return;
    const int icColumn = IBCQueryPodniky->FieldIndex(QStringLiteral("ICO"));
    // Looks in the listed companies for one with the same ICO before a second is added.
    for (int row = 0; row < FFilter->rowCount(); ++row) {
        if (FFilter->index(row, icColumn).data(Qt::EditRole).toString() != firm.IC)
            continue;
        const QVariant id = FFilter->index(row, IBCQueryPodniky->FieldIndex(QStringLiteral("ID"))).data(Qt::EditRole);
        const QString name = FFilter->index(row, IBCQueryPodniky->FieldIndex(QStringLiteral("NAZEV"))).data().toString();
        // The answer no shows the existing company and stops. The answer yes leaves the loop, so
        // the question is asked once even if further rows have the same number.
        if (!AskYesNoFmt(QStringLiteral("V databázi již existuje firma \"%1\" IČ %2, opravdu chcete pokračovat v přidání firmy?"),
                         0, name, firm.IC)) {
            FocusPodnik(id);
            return;
        }
        break;
    }
    // The register's data are written before the editor opens, so the user sees them there and
    // saves or discards them together with the rest.
    IBCQueryPodniky->Append();
    IBCQueryPodniky->SetValue(QStringLiteral("ICO"), firm.IC);
    IBCQueryPodniky->SetValue(QStringLiteral("DIC"), firm.DIC);
    IBCQueryPodniky->SetValue(QStringLiteral("NAZEV"), firm.Jmeno.trimmed());
    IBCQueryPodniky->SetValue(QStringLiteral("MESTO"), firm.Adresa.Obec);
    // The name as the first line, as "Načíst z ARESu" writes it.
    IBCQueryPodniky->SetValue(QStringLiteral("ADRESA"), GetFirmAddressText(firm));
    if (!EditAndSettle(OnEditPodnik, *IBCQueryPodniky))
        return;
    if (IBCTrPodniky->Active())
        IBCTrPodniky->CommitRetaining();
    // The ID was not set above, so it is read from the record after the editor has saved it.
    FocusPodnik(IBCQueryPodniky->Value(QStringLiteral("ID")));
    SelectFocusedRowOnly();
    UpdateActions();
    RefreshForm();
}

void TFormPodniky::ActionEditPodnikExecute()
{
    if (!IBCQueryPodniky->Active() || RowCount() == 0)
        return;
    // A click in the grid need not have moved the dataset, so the focused ID is looked up and the
    // dataset put on that record before Edit.
    const QVariant id = FocusedValue(QStringLiteral("ID"));
    if (id.isNull() || !FocusPodnik(id))
        return;
    IBCQueryPodniky->Edit();
    if (!EditAndSettle(OnEditPodnik, *IBCQueryPodniky))
        return;
    if (IBCTrPodniky->Active())
        IBCTrPodniky->CommitRetaining();
    FillKategorie();
    RefreshCompanyPresets();
    RefreshForm();
}

void TFormPodniky::ActionDeletePodnikExecute()
{
    // Once FocusPodnik has succeeded, the name in the question and the record to be deleted come
    // from the same dataset position.
    const QVariant id = FocusedValue(QStringLiteral("ID"));
    if (id.isNull() || !FocusPodnik(id))
        return;
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit firmu \"%1\" ?"), MEMsgFlags::mbDefButton2,
                     IBCQueryPodniky->Value(QStringLiteral("NAZEV")).toString()))
        return;
    DeleteConfirmed(*IBCQueryPodniky);
    FillKategorie();
    RefreshCompanyPresets();
    UpdateActions();
    RefreshForm();
}

void TFormPodniky::ActionEmailPodnikExecute()
{
    const QStringList addresses = SelectedAddresses();
    if (addresses.isEmpty())
        return;
    // All addresses go in one mailto URL as a single argument. FullyEncoded keeps the escapes made
    // by MailtoUrl, so a space in an address does not turn up bare in the argument.
    if (!OnLaunchProgram(QStringLiteral("xdg-email"), {MailtoUrl(addresses).toString(QUrl::FullyEncoded)}))
        throw Exception(QStringLiteral("Poštovní program (xdg-email) se nepodařilo spustit"));
}

void TFormPodniky::ActionExportToExcelExecute()
{
    // An empty name means the dialog was cancelled, and nothing is written.
    const QString fileName = OnAskExportFile();
    if (fileName.isEmpty())
        return;
    TMWaitCursor cursor;
    // The ending is added unless it is there in any letter case: "firmy" becomes "firmy.xlsx",
    // while "firmy.XLSX" stays.
    ExportGridToXlsx(*tvPodnik, fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                                    ? fileName
                                    : fileName + QStringLiteral(".xlsx"));
}

// ---------------------------------------------------------------- categories

QList<int> TFormPodniky::CheckedKategorie() const
{
    QList<int> ids;
    for (int i = 0; i < tvKategorie->count(); ++i)
        if (tvKategorie->item(i)->checkState() == Qt::Checked)
            ids << tvKategorie->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Brings the panel into line with the table without rebuilding it, so categories that were there
// before keep their ticks.
void TFormPodniky::FillKategorie()
{
    IBCQueryKategorie->Close();
    IBCQueryKategorie->Open();
    // Setting data, text and ticks emits itemChanged, and with the filter on each of those signals
    // would reopen the company query.
    const QSignalBlocker blocker(tvKategorie);
    QList<QListWidgetItem *> seen;
    for (int row = 0; row < IBCQueryKategorie->RecordCount(); ++row) {
        const int id = IBCQueryKategorie->RowValue(row, IBCQueryKategorie->FieldIndex(QStringLiteral("ID"))).toInt();
        const QString name = IBCQueryKategorie->RowValue(row, IBCQueryKategorie->FieldIndex(QStringLiteral("NAZEV"))).toString();
        QListWidgetItem *item = nullptr;
        // Items are matched by ID, not by name, so a renamed category keeps its item and its tick.
        // A new one is put at the end of the panel, unticked, wherever its name would sort.
        for (int i = 0; i < tvKategorie->count() && !item; ++i)
            if (tvKategorie->item(i)->data(Qt::UserRole).toInt() == id)
                item = tvKategorie->item(i);
        if (!item) {
            item = new QListWidgetItem(tvKategorie);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        item->setData(Qt::UserRole, id);
        item->setText(name);
        // Items not collected here belong to categories no longer in the table. The loop below
        // removes them from the end, since taking an item shifts the ones after it, and deletes
        // them because takeItem hands over ownership.
        seen << item;
    }
    // Categories deleted meanwhile leave the panel.
    for (int i = tvKategorie->count() - 1; i >= 0; --i)
        if (!seen.contains(tvKategorie->item(i)))
            delete tvKategorie->takeItem(i);
    UpdateActions();
}

void TFormPodniky::RefreshKategorie()
{
    // Clearing discards the ticks too, and the refilled panel follows the query's order by name.
    tvKategorie->clear();
    FillKategorie();
    // Clearing and filling emit no itemChanged, so the company list has to be reopened here. Since
    // no category is ticked any more, it comes out empty until the user ticks one.
    if (FFilterOn)
        SetFilterKategorie(true);
}

void TFormPodniky::SetKategorieChecked(int AID, bool AChecked)
{
    // Changing a tick emits itemChanged, so with the filter on the companies are read again at
    // once.
    for (int i = 0; i < tvKategorie->count(); ++i)
        if (tvKategorie->item(i)->data(Qt::UserRole).toInt() == AID)
            tvKategorie->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

void TFormPodniky::SetFilterKategorie(bool AOn)
{
    // Set before OpenPodniky, because PodnikySQL reads this flag to decide on the condition.
    FFilterOn = AOn;
    // The states differ when the call came from code and not from the action. Blocking the signal
    // keeps setChecked from calling this method again and opening the query twice.
    if (ActionFilterKategorie->isChecked() != AOn) {
        const QSignalBlocker blocker(ActionFilterKategorie);
        ActionFilterKategorie->setChecked(AOn);
    }
    // Before InitForm there is no database. The flag is kept and takes effect when InitForm opens
    // the query.
    if (IBCQueryPodniky->Database())
        OpenPodniky();
}

// Moves the category dataset to the panel's current item, which editing and deleting need first.
// Without a current item it returns false and raises nothing, whatever ASilent says.
bool TFormPodniky::LocateKategorie(bool ASilent)
{
    QListWidgetItem *item = tvKategorie->currentItem();
    if (!item)
        return false;
    const int id = item->data(Qt::UserRole).toInt();
    // The panel can show a category that is no longer in the dataset; ASilent chooses between an
    // exception and a plain false.
    if (!IBCQueryKategorie->Locate(QStringLiteral("ID"), {id})) {
        if (!ASilent)
            throw Exception(QStringLiteral("Kategorie ID %1 neexistuje").arg(id));
        return false;
    }
    return true;
}

void TFormPodniky::ActionInsertKategorieExecute()
{
    IBCQueryKategorie->Append();
    if (EditAndSettle(OnEditKategorie, *IBCQueryKategorie)) {
        // Reopens the category query and adds the new item; the ticks of the others stay.
        FillKategorie();
        RefreshForm();
    }
}

void TFormPodniky::ActionEditKategorieExecute()
{
    if (!LocateKategorie(false))
        return;
    IBCQueryKategorie->Edit();
    if (EditAndSettle(OnEditKategorie, *IBCQueryKategorie)) {
        // Writes the new name into the existing item, so its tick survives the change.
        FillKategorie();
        RefreshForm();
    }
}

void TFormPodniky::ActionDeleteKategorieExecute()
{
    if (!LocateKategorie(false))
        return;
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit kategorii \"%1\" ?"), MEMsgFlags::mbDefButton2,
                     IBCQueryKategorie->Value(QStringLiteral("NAZEV")).toString()))
        return;
    DeleteConfirmed(*IBCQueryKategorie);
    // The deleted category is still the panel's current item, so only that one is removed.
    // takeItem gives up ownership, hence the delete.
    delete tvKategorie->takeItem(tvKategorie->currentRow());
    UpdateActions();
    RefreshForm();
}

// ---------------------------------------------------------------- printing

void TFormPodniky::DoPrint(const QVariant &AParams, bool APreview)
{
    // The report is made from the selected rows, so without a selection there is nothing to print.
    if (SelectedCount() == 0)
        return;
    TReportParams params;
    QString report;
    // AParams carries the kind of print as a number. A value not listed here returns without
    // printing.
    switch (AParams.toInt()) {
    case pkObalkaC5:
        report = QStringLiteral("EV$OBALKA_C5");
        break;
    case pkObalkaC6:
        report = QStringLiteral("EV$OBALKA_C6");
        break;
    case pkObalkaDL:
        report = QStringLiteral("EV$OBALKA_DL");
        break;
    case pkStitky: {
        // Labels are the one kind that asks for settings first; closing that dialog without values
        // cancels the print. The other kinds pass empty parameters.
        const std::optional<TPrintLabelsValues> values = ShowPrintLabelsDialog(QVariant());
        if (!values)
            return;
        report = QStringLiteral("EV$STITKY_NA_OBALKU");
        params = values->ReportParams();
        break;
    }
    case pkSeznamFirem:
        report = QStringLiteral("EV$SEZNAM_FIREM");
        break;
    default:
        return;
    }
    PrintReportGrid(MainForm(), report, *tvPodnik, APreview, nullptr, fcrSelected, params);
}

void ShowPodniky()
{
    auto *form = TFormMDIChild::CreateForm<TFormPodniky>(false);
    // Focuses the first row only when no row is current, so a window that was already open keeps
    // the user's place.
    if (form && form->RowCount() > 0 && !form->tvPodnik->currentIndex().isValid())
        TMcxGridTableViewHelper::SelectFirstRow(*form->tvPodnik);
}
