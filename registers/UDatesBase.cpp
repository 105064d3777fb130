/*
 * Finds welders whose exams are running out, lets the user tick whom to invite, and keeps the list
 * of re-examination terms with their invitations. The constructor builds the widgets and works
 * without a database; InitForm then needs a connection, creates the window's transaction and opens
 * the terms. The candidates are a tree model filled by ApplyFilter and seen through a sorting and
 * filtering proxy, while the terms and invitations are two datasets. Reads, edits and deletions
 * share the one transaction, and a change to the terms ends in RefreshDates. Derived windows
 * supply the select, the report names and the hooks.
 */
#include "registers/UDatesBase.h"

#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMGridStyles.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UPodniky.h"
#include "registers/UTermsWidgets.h"
#include "registers/UWelder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// The terms page keeps out of the data module's central dataset rules
// (audit columns, delete confirmation): its writes are the window's own.
class TNoCentralRules : public db::DataSetsContainer
{
public:
    void DataSetEventOccurred(db::DataSet &, db::DataSetEvent) override {}
    bool ApplyDefaultValue(db::DataSet &, int) override { return false; }
    void DatabaseError(db::DataSet &, db::EFbError &) override {}
};

// Built on first use and kept until the program ends, so the datasets of several windows can point
// to the same object without owning it.
TNoCentralRules &NoCentralRules()
{
    static TNoCentralRules rules;
    return rules;
}

// Kept on the ccZkouska cell of an exam row: the exam's method, null when it has none. The proxy's
// method filter reads this role, so FillCandidates has to set it whatever the family shows in its
// columns.
constexpr int RoleMetoda = Qt::UserRole + 1;

// The window's class name is part of the key, so each kind of dates window remembers a number of
// days of its own.
QString IgnoreDaysKey(const QString &AClass)
{
    return TFormZuvuBase::StoreRoot() + QLatin1Char('/') + AClass + QStringLiteral("/IgnoreDays");
}

} // namespace

// An invalid date means the validity is unknown and gets its own colour. Otherwise the colour
// comes from comparing the date with the start of today, so the hour at which the list is loaded
// makes no difference.
QBrush CandidatePlatnostBrush(const QDate &AValue, const QDate &AToday)
{
    if (!AValue.isValid())
        return GridStyleBrush(TMGridStyle::DontKnow);
    return GridStyleBrush(cxGetStyleForPlatnost(AValue, AToday.startOfDay()));
}

// ---------------------------------------------------------------------------

TCandidateProxy::TCandidateProxy(QObject *AParent) : QSortFilterProxyModel(AParent)
{
    setSortRole(Qt::EditRole);
}

// The filter is run again over the rows at once, so the row count RefreshForm shows right after
// this call is already the narrowed one.
void TCandidateProxy::SetPozvatOnly(bool AValue)
{
    FPozvatOnly = AValue;
    invalidateFilter();
}

void TCandidateProxy::SetMetodaOnly(bool AValue)
{
    FMetodaOnly = AValue;
    invalidateFilter();
}

// A row with a valid parent is an exam, one without is a welder. With the method filter on, a
// welder having one exam with a method and one without stays with just the first exam; if neither
// has a method, the welder goes too. Both filters can be on together, and then a welder must pass
// both.
bool TCandidateProxy::filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    if (ASourceParent.isValid()) {
        if (!FMetodaOnly)
            return true;
        return !model->index(ASourceRow, ccZkouska, ASourceParent).data(RoleMetoda).isNull();
    }
    const QModelIndex master = model->index(ASourceRow, ccPozvat);
    if (FPozvatOnly && master.data(Qt::CheckStateRole).toInt() != Qt::Checked)
        return false;
    // The exams are looked through here because accepting the welder on his own would leave him in
    // the tree with no exam under him.
    if (FMetodaOnly) {
        for (int i = 0; i < model->rowCount(master); ++i)
            if (!model->index(i, ccZkouska, master).data(RoleMetoda).isNull())
                return true;
        return false;
    }
    return true;
}

// Only the validity column has an order of its own. An empty date counts as greater than a real
// one, so it comes last in ascending order; descending order swaps the operands and puts it first.
bool TCandidateProxy::lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const
{
    if (ALeft.column() == ccPlatnostDo) {
        const QDate l = ALeft.data(Qt::EditRole).toDate();
        const QDate r = ARight.data(Qt::EditRole).toDate();
        if (l.isValid() != r.isValid())
            return l.isValid();  // empty dates last
        if (l != r)
            return l < r;
        // Equal dates fall back on the source row, which makes the order definite: of rows 4 and 7
        // with the same date, row 4 comes first in ascending order.
        return ALeft.row() < ARight.row();
    }
    return QSortFilterProxyModel::lessThan(ALeft, ARight);
}

// ---------------------------------------------------------------------------

TFormDatesBase::TFormDatesBase(TTermsFamily AFamily, QWidget *AParent)
    : TFormMDIChild(AParent), FFamily(AFamily), FQuery(std::make_unique<TCandidateQuery>(AFamily))
{
    // The default launcher, which does not wait for the program to end. SendEmailToWelder goes
    // through this hook, so a caller can replace it and no process is started.
    OnLaunchProgram = [](const QString &AProgram, const QStringList &AArgs) {
        return QProcess::startDetached(AProgram, AArgs);
    };
    BuildWidgets();
}

// The datasets are children of the window and are deleted by the QObject base, after the members,
// the transaction among them, are gone. They are therefore closed here, while their transaction
// still exists, the invitations before the terms.
TFormDatesBase::~TFormDatesBase()
{
    pFIBdsDatesExams->Close();
    pFIBdsDates->Close();
}

// Creates both pages, the actions and the models, but opens no data: the datasets get their
// database, transaction and SQL in InitForm. The action slots reach widgets through the window
// when they are triggered, so an action may name tvDates before that view is built.
void TFormDatesBase::BuildWidgets()
{
    FCandidates = new QStandardItemModel(this);
    FCandidateProxy = new TCandidateProxy(this);
    FCandidateProxy->setSourceModel(FCandidates);

    cxPageControl = new QTabWidget(this);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));

    // Candidates and their filter.
    auto *pageNew = new QWidget;
    auto *filter = new QGroupBox(QStringLiteral("Nastavení filtru"), pageNew);
    auto *form = new QFormLayout(filter);
    cxseIgnoreDays = new QSpinBox(filter);
    cxseIgnoreDays->setObjectName(QStringLiteral("cxseIgnoreDays"));
    // InitForm accepts a remembered value only within this same range; a change here has to be
    // made there too.
    cxseIgnoreDays->setRange(1, 100);
    cxseIgnoreDays->setValue(60);
    form->addRow(QStringLiteral("Ignorovat termíny starší než počet dní:"), cxseIgnoreDays);
    cxcbFilterZamestnavatel = new QCheckBox(QStringLiteral("Zaměstnavatel:"), filter);
    cxlcbFilterZamestnavatel = new QComboBox(filter);
    cxlcbFilterZamestnavatel->setObjectName(QStringLiteral("cxlcbFilterZamestnavatel"));
    cxlcbFilterZamestnavatel->setEditable(true);
    cxlcbFilterZamestnavatel->setEnabled(false);
    form->addRow(cxcbFilterZamestnavatel, cxlcbFilterZamestnavatel);
    cxcbFilterPlatnost = new QCheckBox(QStringLiteral("Datum platnosti do:"), filter);
    // Ticked and locked: the validity range is a fixed part of the filter, and Filter() takes both
    // dates without asking this box.
    cxcbFilterPlatnost->setChecked(true);
    cxcbFilterPlatnost->setEnabled(false);
    auto *dates = new QHBoxLayout;
    cxdeFilterPlatnostMin = new QDateEdit(filter);
    cxdeFilterPlatnostMin->setObjectName(QStringLiteral("cxdeFilterPlatnostMin"));
    cxdeFilterPlatnostMin->setCalendarPopup(true);
    cxdeFilterPlatnostMin->setToolTip(QStringLiteral("Nastavení filtru platnosti zkoušky svářeče od"));
    cxdeFilterPlatnostMax = new QDateEdit(filter);
    cxdeFilterPlatnostMax->setObjectName(QStringLiteral("cxdeFilterPlatnostMax"));
    cxdeFilterPlatnostMax->setCalendarPopup(true);
    cxdeFilterPlatnostMax->setToolTip(QStringLiteral("Nastavení filtru platnosti zkoušky svářeče do"));
    dates->addWidget(cxdeFilterPlatnostMin);
    dates->addWidget(cxdeFilterPlatnostMax);
    form->addRow(cxcbFilterPlatnost, dates);
    auto *boxes = new QHBoxLayout;
    cxcbPozvankyDomu = new QCheckBox(QStringLiteral("pozvánky domů"), filter);
    cxcbPozvankyDomu->setChecked(true);
    cxcbPozvankyPodnik = new QCheckBox(QStringLiteral("pozvánky do firmy"), filter);
    cxcbPozvankyPodnik->setChecked(true);
    cxcbPozvankyNikdy = new QCheckBox(QStringLiteral("nikdy"), filter);
    boxes->addWidget(cxcbPozvankyDomu);
    boxes->addWidget(cxcbPozvankyPodnik);
    boxes->addWidget(cxcbPozvankyNikdy);
    form->addRow(boxes);
    // These two boxes exist in the TNŽ window alone. Filter() tests the pointer before reading
    // them, and any other code that uses them must do the same.
    if (FFamily == TTermsFamily::tfTNZ) {
        auto *tnz = new QHBoxLayout;
        cxcbTNZCD = new QCheckBox(QStringLiteral("podle ČD TNŽ 05 0715"), filter);
        cxcbTNZCD->setChecked(true);
        cxcbTNMHD = new QCheckBox(QStringLiteral("podle TN MHD 05 0715"), filter);
        cxcbTNMHD->setChecked(true);
        tnz->addWidget(cxcbTNZCD);
        tnz->addWidget(cxcbTNMHD);
        form->addRow(tnz);
    }
    connect(cxcbFilterZamestnavatel, &QCheckBox::toggled, this, [this] { FilterCheckBoxClick(); });

    // The validity window: server date -/+ 3 calendar months.
    QDate today = QDate::currentDate();
    // The window can be built before the database is connected, and a failed read of the server's
    // time must not stop it. A missing connection is reported later, by InitForm.
    try {
        if (TDM1 *dm = DM1(); dm && dm->GetConnected())
            today = dm->GetDBServerDateTime().date();
    } catch (const std::exception &) {
        // the workstation's date serves
    }
    // addMonths keeps to the calendar: on 15 June the range is 15 March to 15 September, and on 31
    // May it starts on the last day of February, since there is no 31st to land on.
    cxdeFilterPlatnostMin->setDate(today.addMonths(-3));
    cxdeFilterPlatnostMax->setDate(today.addMonths(3));

    cxGridExams = new QTreeView(pageNew);
    cxGridExams->setObjectName(QStringLiteral("cxGridExams"));
    cxGridExams->setModel(FCandidateProxy);
    cxGridExams->setSortingEnabled(true);
    cxGridExams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridExams->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The action is owned by the window and also added to it. Without a hint the tooltip is left
    // alone, and Qt then derives it from the caption.
    auto makeAction = [this](const QString &AName, const QString &ACaption, const QString &AHint, auto ASlot) {
        auto *action = new QAction(ACaption, this);
        action->setObjectName(AName);
        if (!AHint.isEmpty())
            action->setToolTip(AHint);
        connect(action, &QAction::triggered, this, ASlot);
        addAction(action);
        return action;
    };
    ActionApplyFilter = makeAction(QStringLiteral("ActionApplyFilter"), QStringLiteral("Použít"),
                                   QStringLiteral("Aplikace nastavení filtru na záznamy"), [this] { ApplyFilter(); });
    ActionShowWelder = makeAction(QStringLiteral("ActionShowWelder"), QStringLiteral("Zobrazit pracovníka"), QString(),
                                  [this] { ShowWelderAction(); });
    ActionEditWelder = makeAction(QStringLiteral("ActionEditWelder"), QStringLiteral("Opravit pracovníka"), QString(),
                                  [this] { EditWelderAction(); });
    ActionDeleteWelder = makeAction(QStringLiteral("ActionDeleteWelder"), QStringLiteral("Odstranit svářeče"),
                                    QStringLiteral("Odstranit svářeče z databáze včetně všech jeho zkoušek"),
                                    [this] { DeleteWelderAction(); });
    ActionSendEmailToWelder = makeAction(QStringLiteral("ActionSendEmailToWelder"), QStringLiteral("Poslat email"),
                                         QString(), [this] { SendEmailToWelder(); });
    ActionCheckAllRecords = makeAction(QStringLiteral("ActionCheckAllRecords"), QStringLiteral("Pozvat všechny"),
                                       QStringLiteral("Nastaví pole pozvat na ano"), [this] {
                                           // Goes through the source model, not the proxy, so
                                           // welders a filter hides at the moment are ticked as
                                           // well.
                                           for (int i = 0; i < FCandidates->rowCount(); ++i)
                                               FCandidates->item(i, ccPozvat)->setCheckState(Qt::Checked);
                                       });
    ActionCollapseAllWeldersDetails = makeAction(QStringLiteral("ActionCollapseAllWeldersDetails"),
                                                 QStringLiteral("Sbalit detaily"), QString(),
                                                 [this] { cxGridExams->collapseAll(); });
    ActionCreateDates = makeAction(QStringLiteral("ActionCreateDates"), QStringLiteral("Termíny"),
                                   QStringLiteral("Přiřadit termíny zkoušek svářečů"), [this] { CreateDates(); });
    ActionEditDate = makeAction(QStringLiteral("ActionEditDate"), QStringLiteral("Upravit termín"), QString(),
                                [this] { EditDateAction(); });
    ActionDeleteDate = makeAction(QStringLiteral("ActionDeleteDate"), QStringLiteral("Odstranit termíny"),
                                  QStringLiteral("Odstranit všechny vybrané termíny"), [this] { DeleteDates(); });
    ActionPrintDates = makeAction(QStringLiteral("ActionPrintDates"), QStringLiteral("Tisk termínů"), QString(),
                                  [this] { PrintReport(pkTerms, true); });
    ActionPrintInvitations = makeAction(QStringLiteral("ActionPrintInvitations"), QStringLiteral("Tisk pozvánek"),
                                        QStringLiteral("Tisk pozvánek na přezkoušení"),
                                        [this] { PrintReport(pkInvitations, true); });
    ActionSelectAllDates = makeAction(QStringLiteral("ActionSelectAllDates"), QStringLiteral("Vybrat vše"), QString(),
                                      [this] { tvDates->selectAll(); });

    auto *barWelders = new QToolBar(QStringLiteral("Svářeči"), pageNew);
    barWelders->addActions({ActionShowWelder, ActionEditWelder, ActionSendEmailToWelder});
    barWelders->addSeparator();
    // A second action only for the sake of its longer caption on the toolbar. It passes the click
    // on to ActionApplyFilter, so the work, and the enabled state that trigger() respects, stay in
    // one place.
    auto *applyButton = new QAction(QStringLiteral("Použít filtr"), barWelders);
    connect(applyButton, &QAction::triggered, ActionApplyFilter, &QAction::trigger);
    barWelders->addAction(applyButton);
    barWelders->addAction(ActionCreateDates);
    cxGridExams->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGridExams->addActions({ActionShowWelder, ActionEditWelder, ActionSendEmailToWelder, ActionDeleteWelder,
                             ActionCheckAllRecords, ActionCollapseAllWeldersDetails});
    auto *layoutNew = new QVBoxLayout(pageNew);
    layoutNew->addWidget(barWelders);
    layoutNew->addWidget(filter);
    layoutNew->addWidget(cxGridExams, 1);
    cxPageControl->addTab(pageNew, QStringLiteral("Přidávání nových termínů"));

    // Terms with their invitations.
    auto *pageTerms = new QWidget;
    // Created without a database. The window is their parent and deletes them.
    pFIBdsDates = new db::DataSet(nullptr, this);
    pFIBdsDates->setObjectName(QStringLiteral("pFIBdsDates"));
    pFIBdsDatesExams = new db::DataSet(nullptr, this);
    pFIBdsDatesExams->setObjectName(QStringLiteral("pFIBdsDatesExams"));
    FDatesModel = new db::DataSetModel(pFIBdsDates, this);
    FDatesExamsModel = new db::DataSetModel(pFIBdsDatesExams, this);
    // The view shows a sorted copy of the order, so a row number in tvDates is not a record number
    // in pFIBdsDates. Columns keep their numbers, which is why a field index of the dataset can be
    // used as a column of the view's model.
    auto *datesSort = new QSortFilterProxyModel(this);
    datesSort->setSourceModel(FDatesModel);
    // Invitations of all terms are loaded once and this filter shows those of one term, so moving
    // through the terms runs no query.
    FDatesExamsFilter = new TMGridFilterModel(this);
    FDatesExamsFilter->setSourceModel(FDatesExamsModel);
    tvDates = new QTableView(pageTerms);
    tvDates->setObjectName(QStringLiteral("tvDates"));
    tvDates->setModel(datesSort);
    tvDates->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDates->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvDates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDates->setSortingEnabled(true);
    tvExams = new QTableView(pageTerms);
    tvExams->setObjectName(QStringLiteral("tvExams"));
    tvExams->setModel(FDatesExamsFilter);
    tvExams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection and current row are followed separately: the invitations belong to the current
    // term, while deleting and printing work on the selection. Ctrl with an arrow key moves the
    // current row and leaves the selection as it is, hence the second connection below.
    connect(tvDates->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        RefreshInvitations();
        UpdateActions();
    });
    connect(tvDates->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { RefreshInvitations(); });
    auto *barTerms = new QToolBar(QStringLiteral("Termíny"), pageTerms);
    barTerms->addActions({ActionEditDate, ActionDeleteDate, ActionPrintDates, ActionPrintInvitations});
    tvDates->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvDates->addActions({ActionEditDate, ActionDeleteDate, ActionPrintDates, ActionPrintInvitations, ActionSelectAllDates});
    auto *splitter = new QSplitter(Qt::Vertical, pageTerms);
    splitter->addWidget(tvDates);
    splitter->addWidget(tvExams);
    auto *layoutTerms = new QVBoxLayout(pageTerms);
    layoutTerms->addWidget(barTerms);
    layoutTerms->addWidget(splitter, 1);
    cxPageControl->addTab(pageTerms, QStringLiteral("Seznam termínů"));
    // Connected after both pages are in place. Adding the first page already emits currentChanged,
    // and RefreshForm would then reach for tvDates before it existed.
    connect(cxPageControl, &QTabWidget::currentChanged, this, [this] { RefreshForm(); });
    // FillCandidates replaces the model under the proxy, not the proxy itself, so the view keeps
    // this selection model and the connection holds across reloads.
    connect(cxGridExams->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl);
}

// Unticking also clears the text, so ticking the box again starts with no employer instead of the
// previous one.
void TFormDatesBase::FilterCheckBoxClick()
{
    const bool on = cxcbFilterZamestnavatel->isChecked();
    if (!on)
        cxlcbFilterZamestnavatel->setCurrentText(QString());
    cxlcbFilterZamestnavatel->setEnabled(on);
}

QDate TFormDatesBase::PlatnostOd() const
{
    return cxdeFilterPlatnostMin->date();
}

QDate TFormDatesBase::PlatnostDo() const
{
    return cxdeFilterPlatnostMax->date();
}

// Collects the filter as plain values, so the query and the loader do not touch widgets. A ticked
// employer box with an empty text sets no employer, the same as an unticked one.
TCandidateFilter TFormDatesBase::Filter() const
{
    TCandidateFilter filter;
    filter.IgnoreDays = FIgnoreDays;
    filter.PlatnostOd = PlatnostOd();
    filter.PlatnostDo = PlatnostDo();
    filter.PozvankyDomu = cxcbPozvankyDomu->isChecked();
    filter.PozvankyPodnik = cxcbPozvankyPodnik->isChecked();
    filter.PozvankyNikdy = cxcbPozvankyNikdy->isChecked();
    const QString employer = cxlcbFilterZamestnavatel->currentText();
    if (cxcbFilterZamestnavatel->isChecked() && !employer.isEmpty())
        filter.Zamestnavatel = employer;
    if (cxcbTNZCD) {
        filter.TNZCD = cxcbTNZCD->isChecked();
        filter.TNMHD = cxcbTNMHD->isChecked();
    }
    return filter;
}

// Must run before any method that loads or writes, because the transaction is created here. It
// raises when the database is not connected, before anything has been changed.
void TFormDatesBase::InitForm()
{
    TDM1 *dm = DM1();
    if (!dm || !dm->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    // N of this window: the remembered value, 60 when it cannot be read.
    QSettings settings;
    bool ok = false;
    const int days = settings.value(IgnoreDaysKey(FormClassName()), 60).toInt(&ok);
    // Text that is no number, 0 or 250 all end as 60; 1 and 100 are still accepted.
    FIgnoreDays = ok && days >= 1 && days <= 100 ? days : 60;
    cxseIgnoreDays->setValue(FIgnoreDays);
    // Connected after setValue above, so that loading the number, or falling back to 60, does not
    // itself write to the settings.
    connect(cxseIgnoreDays, &QSpinBox::valueChanged, this, [this](int AValue) {
        QSettings().setValue(IgnoreDaysKey(FormClassName()), AValue);
    });

    FillComboFromPreset(*cxlcbFilterZamestnavatel, QStringLiteral("dxmdPodniky"), QStringLiteral("NAZEV"));

    pFIBtrReexams = std::make_unique<db::Transaction>(dm->Database());
    const TTermsTables tables = TermsTables(FFamily);
    // Reading and updating share one transaction, so a reload sees what this window has just
    // written even before it is committed. The datasets get a plain pointer; the window owns the
    // transaction.
    for (db::DataSet *dataSet : {pFIBdsDates, pFIBdsDatesExams}) {
        dataSet->SetDatabase(&dm->Database());
        dataSet->SetTransaction(pFIBtrReexams.get());
        dataSet->SetUpdateTransaction(pFIBtrReexams.get());
        dataSet->SetContainer(&NoCentralRules());
    }
    // TermsSQL is virtual and comes from the derived class. The base constructor could not reach
    // that override, which is one reason the datasets are set up here.
    pFIBdsDates->SetSelectSQL(TermsSQL());
    // The select joins tables and adds computed columns, so the table to write to and its key have
    // to be named explicitly.
    pFIBdsDates->SetUpdateTable(tables.Terms);
    pFIBdsDates->SetKeyFields({QStringLiteral("ID")});
    pFIBdsDatesExams->SetSelectSQL(InvitationsSQL());
    pFIBdsDatesExams->SetReadOnly(true);
    RefreshDates();
}

// Has no condition on the term: RefreshInvitations narrows the rows by IDTERMINU, which P.* brings
// in. The inner join leaves out an invitation whose welder is not in OSOBNI.
QString TFormDatesBase::InvitationsSQL() const
{
    return QStringLiteral("select P.*, O.C_JMENO, O.ZAMESTNAVATEL\n"
                          "from %1 P\n"
                          "inner join OSOBNI O on O.IDSVARECE = P.IDSVARECE")
        .arg(TermsTables(FFamily).Invitations);
}

// False in one case, the list of terms of the 705 family. Its invitations and both reports of the
// other families are given the validity range.
bool TFormDatesBase::ReportHasValidity(int AKind) const
{
    return !(FFamily == TTermsFamily::tf705 && AKind == pkTerms);
}

// Reads both datasets anew and sets up their grids. InitForm calls it first, and afterwards it
// follows the creation, editing or deletion of terms. The closing RefreshForm replaces the loading
// text in the status bar with the count.
void TFormDatesBase::RefreshDates()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(QStringLiteral("Načítám data"));
    pFIBdsDatesExams->Close();
    pFIBdsDates->Close();
    pFIBtrReexams->EnsureStarted();
    pFIBdsDates->Open();
    pFIBdsDatesExams->Open();
    FDatesModel->SetCaption(QStringLiteral("C_ODBER"), QStringLiteral("Zkoušející"));
    FDatesModel->SetCaption(QStringLiteral("DATUMZKOUSKY"), QStringLiteral("Datum zkoušky"));
    FDatesModel->SetCaption(QStringLiteral("C_POCET"), QStringLiteral("Počet pozvánek"));
    FDatesExamsModel->SetCaption(QStringLiteral("C_JMENO"), QStringLiteral("Jméno svářeče"));
    FDatesExamsModel->SetCaption(QStringLiteral("ZAMESTNAVATEL"), QStringLiteral("Zaměstnavatel"));
    FDatesExamsModel->SetCaption(QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"));
    // Only the columns the family shows.
    for (int c = 0; c < FDatesModel->columnCount(); ++c) {
        // Model column c is dataset field c, so the field names decide what is shown. The other
        // columns are hidden, not removed: the ID is still read from the model by SelectedTermIDs
        // and RefreshInvitations.
        const QString name = pFIBdsDates->Field(c).Name;
        tvDates->setColumnHidden(c, !QStringList{QStringLiteral("C_ODBER"), QStringLiteral("DATUMZKOUSKY"),
                                                QStringLiteral("C_POCET")}
                                         .contains(name));
    }
    QStringList invitationColumns{QStringLiteral("C_JMENO"), QStringLiteral("ZAMESTNAVATEL")};
    // In the 705 window the exam column of the invitations stays hidden.
    if (FFamily != TTermsFamily::tf705)
        invitationColumns << QStringLiteral("ZKOUSKA");
    for (int c = 0; c < FDatesExamsModel->columnCount(); ++c)
        tvExams->setColumnHidden(c, !invitationColumns.contains(pFIBdsDatesExams->Field(c).Name));
    tvDates->sortByColumn(pFIBdsDates->FieldIndex(QStringLiteral("DATUMZKOUSKY")), Qt::DescendingOrder);
    // Comes after the sort and the reload, so that the invitations match whatever row is current
    // now. If none is, the list is empty until a term is chosen.
    RefreshInvitations();
    RefreshForm();
}

// With the term of ID 17 current, the filter becomes IDTERMINU = 17. Selection signals can arrive
// while the invitations are closed, and then there is nothing to filter.
void TFormDatesBase::RefreshInvitations()
{
    if (!pFIBdsDatesExams->Active())
        return;
    const QModelIndex current = tvDates->currentIndex();
    QVariant id = -1;  // no term: no invitation
    if (current.isValid())
        id = tvDates->model()->index(current.row(), pFIBdsDates->FieldIndex(QStringLiteral("ID"))).data(Qt::EditRole);
    FDatesExamsFilter->SetFilter(QStringLiteral("IDTERMINU"), TMGridFilterOperator::Equal, true, id.toString(), id);
}

// Answers IDs and not row numbers, since a reload or another sort order would make row numbers
// point to different terms. UpdateActions also calls it before the terms are open, and gets an
// empty list.
QList<int> TFormDatesBase::SelectedTermIDs() const
{
    QList<int> ids;
    if (!pFIBdsDates->Active())
        return ids;
    const int idColumn = pFIBdsDates->FieldIndex(QStringLiteral("ID"));
    const QModelIndexList rows = tvDates->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows)
        ids << tvDates->model()->index(row.row(), idColumn).data(Qt::EditRole).toInt();
    return ids;
}

// Loads the candidates with the filter as it stands now. The old list is replaced after loading
// has succeeded, so an exception from the query leaves the previous candidates on screen.
void TFormDatesBase::ApplyFilter()
{
    TDM1 *dm = DM1();
    if (!dm)
        return;
    FQuery->Prepare(Filter());
    ShowFormProgress(true, false, true);
    // Hides the progress on an exception as well as on the normal way out.
    const auto hide = qScopeGuard([this] { ShowFormProgress(true, false, false); });
    SetProgressPosition(0, QStringLiteral("Čistím načtené záznamy"));
    pFIBtrReexams->EnsureStarted();
    const std::vector<TCandidateWelder> welders =
        LoadCandidates(dm->Database(), pFIBtrReexams.get(), *FQuery, Filter(),
                       [this](int APercent) { return SetProgressPosition(APercent, QStringLiteral("Načítám data")); });
    FillCandidates(welders);
    RefreshForm();
}

// Builds a two-level tree: one row per welder, with his exams as child rows. Both levels have
// ccCount cells, so a column means the same place on either, and validity dates line up. Ticks
// made before a reload are lost, because the new rows start ticked.
void TFormDatesBase::FillCandidates(const std::vector<TCandidateWelder> &AWelders)
{
    const QDate today = QDate::currentDate();
    QList<QList<QStandardItem *>> rows;
    rows.reserve(static_cast<int>(AWelders.size()));
    for (const TCandidateWelder &w : AWelders) {
        QList<QStandardItem *> master;
        for (int c = 0; c < ccCount; ++c)
            master << new QStandardItem;
        master[ccPozvat]->setCheckable(true);
        master[ccPozvat]->setCheckState(Qt::Checked);
        // Stored as a number, not as text, so that sorting puts 9 before 10.
        master[ccIDSvarece]->setData(w.IDSvarece, Qt::EditRole);
        // IDs below 0 are local numbers, and the colour tells them from national ones.
        if (w.IDSvarece < 0)
            master[ccIDSvarece]->setBackground(GridStyleBrush(TMGridStyle::DontKnow));
        master[ccJmeno]->setText(w.Jmeno);
        master[ccDatumNarMNar]->setText(w.DatumNarMNar);
        master[ccZamestnavatel]->setText(w.Zamestnavatel);
        master[ccPlatnostDo]->setData(w.PlatnostDo, Qt::EditRole);
        master[ccPlatnostDo]->setBackground(CandidatePlatnostBrush(w.PlatnostDo, today));
        master[ccEmail]->setText(w.Email);
        for (const TCandidateExam &e : w.Exams) {
            QList<QStandardItem *> detail;
            for (int c = 0; c < ccCount; ++c)
                detail << new QStandardItem;
            detail[ccZkouska]->setText(e.Zkouska);
            detail[ccZkouska]->setToolTip(DetailCaption());
            detail[ccZkouska]->setData(e.Metoda, RoleMetoda);
            // The detail column depends on the family: EN shows the method and marks a missing
            // one, TNŽ shows CisloEN, and 705 leaves the cell empty.
            if (FFamily == TTermsFamily::tfEN) {
                detail[ccDetail]->setData(e.Metoda, Qt::EditRole);
                if (e.Metoda.isNull())
                    detail[ccZkouska]->setBackground(GridStyleBrush(TMGridStyle::DontKnow));
            } else if (FFamily == TTermsFamily::tfTNZ) {
                detail[ccDetail]->setData(e.CisloEN, Qt::EditRole);
            }
            detail[ccPlatnostDo]->setData(e.PlatnostDo, Qt::EditRole);
            detail[ccPlatnostDo]->setBackground(CandidatePlatnostBrush(e.PlatnostDo, today));
            // The children hang under the ccPozvat cell. The proxy's filter counts them there, and
            // FocusedWelder returns that same cell, so moving them to another column would break
            // the filter by method.
            master[ccPozvat]->appendRow(detail);
        }
        rows << master;
    }
    // The new rows go into a model no view watches yet, which then takes
    // the old one's place: one reset, the tree is not redrawn per row.
    auto *candidates = new QStandardItemModel(this);
    candidates->setHorizontalHeaderLabels({QStringLiteral("Pozvat"), QStringLiteral("ID svářeče"),
                                           QStringLiteral("Jméno"), QStringLiteral("Datum a místo narození"),
                                           QStringLiteral("Zaměstnavatel"), QStringLiteral("Platnost do"),
                                           QStringLiteral("EMAIL")});
    for (QList<QStandardItem *> &row : rows)
        candidates->appendRow(row);
    // The proxy is switched to the new model before the old one is deleted, so it is not left
    // pointing at a destroyed source.
    FCandidateProxy->setSourceModel(candidates);
    delete FCandidates;
    FCandidates = candidates;
    // The address stays in the model, where UpdateActions and SendEmailToWelder read it.
    cxGridExams->setColumnHidden(ccEmail, true);
    cxGridExams->sortByColumn(ccPlatnostDo, Qt::AscendingOrder);
}

// With an exam row current, its welder is meant, so the index climbs to the parent first. The
// proxy sorts and filters, so the index must be mapped before it is used on FCandidates. The row()
// of the returned item is a source row, which the callers use to reach the other cells; with no
// current row the answer is nullptr.
QStandardItem *TFormDatesBase::FocusedWelder() const
{
    QModelIndex index = cxGridExams->currentIndex();
    if (!index.isValid())
        return nullptr;
    if (index.parent().isValid())
        index = index.parent();
    const QModelIndex source = FCandidateProxy->mapToSource(index);
    return FCandidates->item(source.row(), ccPozvat);
}

// Editing a term needs a current row, while deleting and printing need a selection, the same
// sources those methods read. Dates can be created as long as the proxy shows at least one welder.
void TFormDatesBase::UpdateActions()
{
    QStandardItem *welder = FocusedWelder();
    ActionShowWelder->setEnabled(welder);
    ActionEditWelder->setEnabled(welder);
    ActionDeleteWelder->setEnabled(welder);
    ActionSendEmailToWelder->setEnabled(
        welder && !FCandidates->item(welder->row(), ccEmail)->text().trimmed().isEmpty());
    ActionCreateDates->setEnabled(FCandidateProxy->rowCount() > 0);
    const bool selected = !SelectedTermIDs().isEmpty();
    ActionEditDate->setEnabled(tvDates->currentIndex().isValid());
    ActionDeleteDate->setEnabled(selected);
    ActionPrintDates->setEnabled(selected);
    ActionPrintInvitations->setEnabled(selected);
    ActionSelectAllDates->setEnabled(tvDates->model()->rowCount() > 0);
}

void TFormDatesBase::RefreshForm()
{
    UpdateActions();
    QString text = cxPageControl->tabText(cxPageControl->currentIndex());
    // Counts the rows the proxy shows at the top level, welders and not exams. While CreateDates
    // filters by ticks, 12 loaded welders with 5 ticked read as 5.
    if (cxPageControl->currentIndex() == 0)
        text = QStringLiteral("%1, %2 svářečů").arg(text).arg(FCandidateProxy->rowCount());
    else if (pFIBdsDates->Active())
        text = QStringLiteral("%1, %2 termínů").arg(text).arg(pFIBdsDates->RecordCount());
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(text);
}

void TFormDatesBase::ShowWelderAction()
{
    if (QStandardItem *welder = FocusedWelder())
        ShowWelder(WelderIDAt(welder->row()));
}

qint64 TFormDatesBase::WelderIDAt(int ARow) const
{
    return FCandidates->item(ARow, ccIDSvarece)->data(Qt::EditRole).toLongLong();
}

// Refreshes the welder's personal cells in place after his card was edited, so the list keeps its
// ticks and needs no new search. His exams and validity stay as they were loaded.
void TFormDatesBase::EditWelderAction()
{
    QStandardItem *welder = FocusedWelder();
    if (!welder)
        return;
    const int row = welder->row();
    const qint64 id = WelderIDAt(row);
    if (!EditWelderByID(id))
        return;
    // The welder read again, the ID too (an import may have replaced it).
    db::Statement query(DM1()->Database(), pFIBtrReexams.get(),
                        QStringLiteral("select IDSVARECE, C_JMENO, DATUMNAR, MNAR, ZAMESTNAVATEL, EMAIL as C_EMAIL "
                                       "from OSOBNI where IDSVARECE = :P_IDSVARECE"));
    query.SetParam(QStringLiteral("P_IDSVARECE"), id);
    query.Execute();
    // Without a matching record the row keeps its old texts.
    if (!query.Fetch())
        return;
    // The value numbers follow the order of columns in the select above; a column added there
    // anywhere but at the end shifts them.
    FCandidates->item(row, ccIDSvarece)->setData(query.Value(0).toLongLong(), Qt::EditRole);
    FCandidates->item(row, ccJmeno)->setText(query.Value(1).toString());
    FCandidates->item(row, ccDatumNarMNar)->setText(DatumNarMNarText(query.Value(2), query.Value(3)));
    FCandidates->item(row, ccZamestnavatel)->setText(query.Value(4).toString());
    FCandidates->item(row, ccEmail)->setText(query.Value(5).toString());
}

// The deletion runs in the window's own transaction and is committed here, after DeleteWelder has
// answered true.
void TFormDatesBase::DeleteWelderAction()
{
    QStandardItem *welder = FocusedWelder();
    if (!welder)
        return;
    const int row = welder->row();
    pFIBtrReexams->EnsureStarted();
    if (!DM1()->DeleteWelder(WelderIDAt(row), pFIBtrReexams.get()))
        return;
    // The row leaves the list after the commit, so a commit that raises leaves the welder visible.
    // The retaining form keeps the transaction context, and the open terms and invitations with
    // it.
    pFIBtrReexams->CommitRetaining();
    // Destroys the item that welder points to, so the pointer must not be used past this line.
    FCandidates->removeRow(row);
    RefreshForm();
}

void TFormDatesBase::SendEmailToWelder()
{
    QStandardItem *welder = FocusedWelder();
    if (!welder)
        return;
    const QString address = FCandidates->item(welder->row(), ccEmail)->text().trimmed();
    if (address.isEmpty())
        return;
    QUrl url = MailtoUrl({address});
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("TARU"));
    url.setQuery(query);
    // The address is fully encoded, so spaces and accented letters reach the program
    // percent-encoded, and it is passed as one argument. A launcher that answers false is reported
    // to the user as an error.
    if (!OnLaunchProgram(QStringLiteral("xdg-email"), {url.toString(QUrl::FullyEncoded)}))
        throw Exception(QStringLiteral("Poštovní program (xdg-email) se nepodařilo spustit"));
}

// Hands the window to the hook with the list reduced to the ticked welders. The terms are reloaded
// when the hook answers true; with no hook, or on false, they stay as they are.
void TFormDatesBase::CreateDates()
{
    // The ticked welders, the earliest validity first; the filters go on
    // every path.
    const auto restore = qScopeGuard([this] {
        FCandidateProxy->SetPozvatOnly(false);
        FCandidateProxy->SetMetodaOnly(false);
        RefreshForm();
    });
    // Unlike the filters, this order is not undone afterwards.
    cxGridExams->sortByColumn(ccPlatnostDo, Qt::AscendingOrder);
    FCandidateProxy->SetPozvatOnly(true);
    RefreshForm();
    if (OnExecuteCreateDates && OnExecuteCreateDates(*this))
        RefreshDates();
}

void TFormDatesBase::EditDateAction()
{
    const QModelIndex current = tvDates->currentIndex();
    if (!current.isValid() || !OnEditDate)
        return;
    const int id =
        tvDates->model()->index(current.row(), pFIBdsDates->FieldIndex(QStringLiteral("ID"))).data(Qt::EditRole).toInt();
    // The view is sorted separately, so its first row may be the dataset's twelfth record. The
    // dataset is therefore moved to the term by ID before editing; if the ID is not found, nothing
    // is edited.
    if (!pFIBdsDates->Locate(QStringLiteral("ID"), {id}))
        return;
    pFIBdsDates->Edit();
    // The hook works on the record already in edit mode. A reload after true also renews the
    // columns the select computes, such as the examiner and the number of invitations.
    if (OnEditDate(*pFIBdsDates))
        RefreshDates();
}

// The IDs are taken before the question is asked, so the number the user confirms is the number
// that gets deleted.
void TFormDatesBase::DeleteDates()
{
    const QList<int> ids = SelectedTermIDs();
    if (ids.isEmpty())
        return;
    TMEQuestion ask;
    ask.Text = QStringLiteral("Opravdu chcete odstranit %1 vybraných termínů?").arg(ids.size());
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    ask.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion | MEMsgFlags::mbDefButton2;
    if (MEQuestions().Ask(ask) != MEMsgResult::idYes)
        return;
    // All selected terms or none.
    pFIBtrReexams->EnsureStarted();
    try {
        db::Statement remove(DM1()->Database(), pFIBtrReexams.get(),
                             QStringLiteral("delete from %1 where ID = :P_ID").arg(TermsTables(FFamily).Terms));
        // One statement serves the whole list, with a new ID set before each run. If the third of
        // three terms is refused, the two deleted before it come back with the rollback below.
        for (int id : ids) {
            remove.SetParam(QStringLiteral("P_ID"), id);
            remove.Execute();
        }
        pFIBtrReexams->CommitRetaining();
    } catch (...) {
        // The rollback comes before the reload, so that the list shows the terms as they are in
        // the database again. The original error is then passed on to the caller.
        pFIBtrReexams->RollbackRetaining();
        RefreshDates();
        throw;
    }
    RefreshDates();
}

// AParams carries the kind of report; another number, or an empty selection, prints nothing. Of
// the terms grid only the selected rows are printed.
void TFormDatesBase::DoPrint(const QVariant &AParams, bool APreview)
{
    const int kind = AParams.toInt();
    if (kind != pkTerms && kind != pkInvitations)
        return;
    if (SelectedTermIDs().isEmpty())
        return;
    TReportParams params;
    // The range comes from the date fields on the candidates page as they stand at printing,
    // whatever range the candidates were loaded with.
    if (ReportHasValidity(kind))
        params = {{QStringLiteral("Platnost_od"), PlatnostOd()}, {QStringLiteral("Platnost_do"), PlatnostDo()}};
    PrintReportGrid(MainForm(), ReportName(kind), *tvDates, APreview, nullptr, fcrSelected, params);
}
