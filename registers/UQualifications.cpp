/*
 * Shows the qualification records of one kind in a child window and lets the user filter, edit,
 * delete and print them. ShowQualifications sets the kind's ID, InitForm checks it and connects
 * the dataset to a transaction, and RefreshQualifications builds the select and reads the rows.
 * Filters, record edits and worker edits lead back to RefreshQualifications, which keeps the
 * current record where it can. The actions' enabled states follow the dataset and the grid's
 * current row through signals, and the execute methods test them again before acting.
 */
#include "registers/UQualifications.h"

#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/UEditQualification.h"
#include "registers/UOpravaSvarece.h"
#include "registers/URegisterForms.h"
#include "registers/USelectQualification.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The inner join supplies the worker's name for the grid; a record without a matching worker does
// not appear in the list.
const char *const QualificationsSelect =
    "select OPRAVNENIZKOUSKY.*, OSOBNI.C_JMENO\n"
    "from OPRAVNENIZKOUSKY\n"
    "inner join OSOBNI on OSOBNI.IDSVARECE = OPRAVNENIZKOUSKY.IDSVARECE";

QAction *MakeAction(QObject *AOwner, const QString &ACaption, const QString &AHint)
{
    auto *action = new QAction(ACaption, AOwner);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    return action;
}

// The box starts empty, and an empty box means no limit on that side in ApplyFilter.
QDateEdit *MakeFilterDate(QWidget *AParent, const QString &AName)
{
    auto *edit = new QDateEdit(AParent);
    edit->setObjectName(AName);
    TMEditRepository::ApplyNullableDate(*edit);
    TMEditRepository::SetDateValue(*edit, QVariant());
    return edit;
}

} // namespace

// Keys under which InitForm registers the two date conditions and ApplyFilter switches them on.
const QString TFormQualifications::FcondDateFrom = QStringLiteral("COND_PLATNOSTOD");
const QString TFormQualifications::FCondDateTo = QStringLiteral("COND_PLATNOSTDO");

// Builds everything that needs no database. The dataset gets its connection only in InitForm,
// since the kind's ID is assigned after construction.
TFormQualifications::TFormQualifications(QWidget *AParent) : TFormMDIChild(AParent)
{
    setObjectName(QStringLiteral("FormQualifications"));
    OnEditQualification = EditQualificationRecord;
    OnEditWelder = EditWelderOfDataset;
    // A function and not a stored date, so a window left open overnight filters by the new day.
    Today = [] { return QDate::currentDate(); };

    pFIBdsOpravneniZkousky = new db::DataSet(nullptr, this);
    pFIBdsOpravneniZkousky->setObjectName(QStringLiteral("pFIBdsOpravneniZkousky"));
    // The select joins two tables, so the dataset is told which one it writes to and that ID
    // identifies the row.
    pFIBdsOpravneniZkousky->SetUpdateTable(QStringLiteral("OPRAVNENIZKOUSKY"));
    pFIBdsOpravneniZkousky->SetKeyFields({QStringLiteral("ID")});
    FModel = new db::DataSetModel(pFIBdsOpravneniZkousky, this);
    FFilter = new TMGridFilterModel(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortLocaleAware(true);

    cxGridQualifications = new QTableView(this);
    cxGridQualifications->setObjectName(QStringLiteral("cxGridQualifications"));
    cxGridQualifications->setModel(FFilter);
    cxGridQualifications->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridQualifications->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridQualifications->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridQualifications->setSortingEnabled(true);
    cxGridQualifications->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGridQualifications->verticalHeader()->hide();
    cxGridQualifications->horizontalHeader()->setStretchLastSection(true);
    // Edit and delete work on the dataset's current record, not on a grid index, so that record
    // has to follow the row the user stands on.
    TMcxGridDBTableViewHelper::FollowCurrentRow(*cxGridQualifications);

    ActionInsertQualification = MakeAction(this, QStringLiteral("Přidat"), QStringLiteral("Přidat novou kvalifikaci"));
    ActionEditQualification = MakeAction(this, QStringLiteral("Upravit"), QStringLiteral("Upravit kvalifikaci"));
    ActionDeleteQualification = MakeAction(this, QStringLiteral("Odstranit"), QStringLiteral("Odstranit kvalifikaci"));
    ActionPrintQualifications =
        MakeAction(this, QStringLiteral("Tisk"), QStringLiteral("Tisk seznamu pracovníků a kvalifikací"));
    ActionEditPerson =
        MakeAction(this, QStringLiteral("Opravit pracovníka"), QStringLiteral("Opravit osobní údaje pracovníka"));
    ActionRefreshQualifications =
        MakeAction(this, QStringLiteral("Aktualizovat"), QStringLiteral("Znovu načíst seznam kvalifikací"));
    ActionApplyFilter =
        MakeAction(this, QStringLiteral("Aplikovat filtr"), QStringLiteral("Aplikovat filtr na zobrazená data"));
    ActionFilterValidQualifications = MakeAction(this, QStringLiteral("Platné kvalifikace"),
                                                 QStringLiteral("Nastavit a aplikovat filtr platných kvalifikací"));
    ActionFilterNotValidQualifications =
        MakeAction(this, QStringLiteral("Končící platnost"),
                   QStringLiteral("Nastavit a aplikovat filtr kavalifikací s končící platností"));
    // AMethod is captured by value because the connection outlives this call; the inner lambda may
    // use references as it serves the running call only. Errors of the actions thus pass through
    // MDBGuarded.
    const auto guarded = [this](QAction *AAction, void (TFormQualifications::*AMethod)()) {
        connect(AAction, &QAction::triggered, this, [this, AMethod] { MDBGuarded([&] { (this->*AMethod)(); }); });
    };
    guarded(ActionInsertQualification, &TFormQualifications::ActionInsertQualificationExecute);
    guarded(ActionEditQualification, &TFormQualifications::ActionEditQualificationExecute);
    guarded(ActionDeleteQualification, &TFormQualifications::ActionDeleteQualificationExecute);
    guarded(ActionEditPerson, &TFormQualifications::ActionEditPersonExecute);
    guarded(ActionRefreshQualifications, &TFormQualifications::RefreshQualifications);
    guarded(ActionApplyFilter, &TFormQualifications::ApplyFilter);
    guarded(ActionFilterValidQualifications, &TFormQualifications::FilterValid);
    guarded(ActionFilterNotValidQualifications, &TFormQualifications::FilterNotValid);
    connect(ActionPrintQualifications, &QAction::triggered, this,
            [this] { MDBGuarded([&] { PrintReport(pkSeznam, true); }); });
    // Goes through the action, so a disabled edit stays disabled here too. Double clicks with only
    // the right or middle button held are ignored.
    connect(cxGridQualifications, &QTableView::doubleClicked, this, [this] {
        if (ActionEditQualification->isEnabled() && (QApplication::mouseButtons() == Qt::NoButton
                                                     || QApplication::mouseButtons() & Qt::LeftButton))
            ActionEditQualification->trigger();
    });

    auto *listBar = new QToolBar(QStringLiteral("Seznam kvalifikací"), this);
    for (QAction *action : {ActionInsertQualification, ActionEditQualification, ActionDeleteQualification,
                            ActionPrintQualifications, ActionEditPerson, ActionRefreshQualifications}) {
        listBar->addAction(action);
        // The grid's context menu is built from the widget's own actions, so adding them here
        // gives it the same items as the toolbar.
        cxGridQualifications->addAction(action);
    }
    auto *filterBar = new QToolBar(QStringLiteral("Filtr"), this);
    cxdePlatnostOd = MakeFilterDate(this, QStringLiteral("cxdePlatnostOd"));
    cxdePlatnostDo = MakeFilterDate(this, QStringLiteral("cxdePlatnostDo"));
    filterBar->addWidget(new QLabel(QStringLiteral("Platnost od"), this));
    filterBar->addWidget(cxdePlatnostOd);
    filterBar->addWidget(new QLabel(QStringLiteral("do"), this));
    filterBar->addWidget(cxdePlatnostDo);
    auto *applyButton = new QToolButton(this);
    applyButton->setDefaultAction(ActionApplyFilter);
    auto *presets = new QMenu(applyButton);
    presets->addAction(ActionFilterValidQualifications);
    presets->addAction(ActionFilterNotValidQualifications);
    applyButton->setMenu(presets);
    // The button itself applies the dates as entered; its arrow opens the two ready-made filters.
    applyButton->setPopupMode(QToolButton::MenuButtonPopup);
    filterBar->addWidget(applyButton);

    auto *bars = new QHBoxLayout;
    bars->addWidget(listBar);
    bars->addWidget(filterBar);
    bars->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bars);
    layout->addWidget(cxGridQualifications, 1);

    connect(pFIBdsOpravneniZkousky, &db::DataSet::Reset, this, &TFormQualifications::UpdateActions);
    connect(pFIBdsOpravneniZkousky, &db::DataSet::StateChanged, this, &TFormQualifications::UpdateActions);
    connect(pFIBdsOpravneniZkousky, &db::DataSet::RowInserted, this, &TFormQualifications::UpdateActions);
    connect(pFIBdsOpravneniZkousky, &db::DataSet::RowRemoved, this, &TFormQualifications::UpdateActions);
    // The selection model belongs to the model set above; a later setModel on the grid would
    // create another one and leave this connection behind.
    connect(cxGridQualifications->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormQualifications::UpdateActions);
    // Sets the first state by hand, before any of the signals has come.
    UpdateActions();
}

// The dataset is closed before its transaction is committed. FTransaction is still null when
// InitForm failed early or never ran.
TFormQualifications::~TFormQualifications()
{
    pFIBdsOpravneniZkousky->Close();
    if (FTransaction && FTransaction->Active())
        FTransaction->Commit();
}

// Needs FQualificationID to be set. Raises when the database is not connected or the kind has no
// name, before any transaction is created.
void TFormQualifications::InitForm()
{
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    const QVariant name = dataModule->QueryValue(QStringLiteral("select NAZEV from OPRAVNENIDRUHY where ID = :ID"),
                                                 {{QStringLiteral("ID"), FQualificationID}});
    // The opener destroys a window whose InitForm failed.
    if (name.isNull())
        throw Exception(QStringLiteral("Kvalifikace ID = %1 neexistuje").arg(FQualificationID));
    FQualificationName = name.toString();
    setWindowTitle(QStringLiteral("Seznam kvalifikací \"%1\"").arg(FQualificationName));

    // Reading and writing share this one transaction, so the list sees the changes made through
    // the dataset.
    FTransaction = std::make_unique<db::Transaction>(dataModule->Database());
    pFIBdsOpravneniZkousky->SetDatabase(&dataModule->Database());
    pFIBdsOpravneniZkousky->SetTransaction(FTransaction.get());
    pFIBdsOpravneniZkousky->SetUpdateTransaction(FTransaction.get());
    // A record without an end date passes the lower limit through "is null". The upper limit drops
    // it, because a comparison with null is not true in SQL.
    FConditions.Add(FcondDateFrom, QStringLiteral("(PLATNOSTDO is null or PLATNOSTDO >= :P_DATEFROM)"));
    FConditions.Add(FCondDateTo, QStringLiteral("PLATNOSTDO <= :P_DATETO"));
    RefreshQualifications();
}

// Closes the dataset, builds the select from the conditions, reads again and restores columns,
// sorting and position. The update lock covers the whole rebuild.
void TFormQualifications::RefreshQualifications()
{
    TMUpdateLock<TFormZuvuBase> lock(this);
    // Read before Close, while there is still a current record; null when the list was closed or
    // empty.
    const QVariant current = pFIBdsOpravneniZkousky->Active() && !pFIBdsOpravneniZkousky->IsEmpty()
        ? pFIBdsOpravneniZkousky->Value(QStringLiteral("ID"))
        : QVariant();
    pFIBdsOpravneniZkousky->Close();
    pFIBdsOpravneniZkousky->SetSelectSQL(FConditions.Build(QString::fromUtf8(QualificationsSelect),
                                                           QStringLiteral("OPRAVNENIZKOUSKY.IDDRUHU = :P_IDDRUHU"),
                                                           QString()));
    QVariantMap params = FConditions.Params();
    // The base condition on the kind is part of every select, so its parameter is added to those
    // of the date conditions.
    params.insert(QStringLiteral("P_IDDRUHU"), FQualificationID);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pFIBdsOpravneniZkousky->SetParam(it.key(), it.value());
    FTransaction->EnsureStarted();
    pFIBdsOpravneniZkousky->Open();

    static const QList<std::pair<QString, QString>> columns{
        {QStringLiteral("C_JMENO"), QStringLiteral("Pracovník")},
        {QStringLiteral("OSVEDCENI"), QStringLiteral("Číslo osvědčení")},
        {QStringLiteral("DATUMZKOUSKY"), QStringLiteral("Datum zkoušky")},
        {QStringLiteral("PLATNOSTDO"), QStringLiteral("Platnost do")}};
    // The fields are known only after Open. All but the four listed ones are hidden, yet still
    // available to the code, such as ID.
    for (int c = 0; c < pFIBdsOpravneniZkousky->FieldCount(); ++c) {
        bool shown = false;
        for (const auto &[field, caption] : columns)
            shown = shown || pFIBdsOpravneniZkousky->Field(c).Name == field;
        cxGridQualifications->setColumnHidden(c, !shown);
    }
    for (const auto &[field, caption] : columns)
        FModel->SetCaption(field, caption);
    const int validity = pFIBdsOpravneniZkousky->FieldIndex(QStringLiteral("PLATNOSTDO"));
    // A delegate from an earlier refresh is kept; without the test each refresh would set another
    // one on the column.
    if (!qobject_cast<TMGridStyleDelegate *>(cxGridQualifications->itemDelegateForColumn(validity)))
        SetGridColumnStyle(*cxGridQualifications, validity, TMGridStyleRule::Platnost);
    // Runs at every refresh, so an order the user chose by clicking a header goes back to the
    // worker's name.
    cxGridQualifications->sortByColumn(pFIBdsOpravneniZkousky->FieldIndex(QStringLiteral("C_JMENO")),
                                       Qt::AscendingOrder);
    // A record that was deleted or no longer passes the filter can't be found, and then the first
    // row is chosen. Otherwise its position in the dataset is mapped through the filter model,
    // since sorting gives it another row in the grid.
    if (current.isNull() || !pFIBdsOpravneniZkousky->Locate(QStringLiteral("ID"), {current}))
        TMcxGridTableViewHelper::SelectFirstRow(*cxGridQualifications);
    else
        cxGridQualifications->setCurrentIndex(
            FFilter->mapFromSource(FModel->index(pFIBdsOpravneniZkousky->RecNo(), validity)));
    UpdateActions();
    RefreshForm();
}

// All conditions are switched off first, so clearing a date really removes its limit. With only
// "from" set to 1 March, records ending on 1 March or later and those without an end remain.
void TFormQualifications::ApplyFilter()
{
    const QVariant from = TMEditRepository::DateValue(*cxdePlatnostOd);
    const QVariant to = TMEditRepository::DateValue(*cxdePlatnostDo);
    FConditions.CancelAll();
    if (!from.isNull()) {
        FConditions.SetEnabled(FcondDateFrom, true);
        FConditions.SetParam(FcondDateFrom, QStringLiteral("P_DATEFROM"), from.toDate());
    }
    if (!to.isNull()) {
        FConditions.SetEnabled(FCondDateTo, true);
        FConditions.SetParam(FCondDateTo, QStringLiteral("P_DATETO"), to.toDate());
    }
    RefreshQualifications();
}

// The lower limit alone: records that end today still count as valid.
void TFormQualifications::FilterValid()
{
    TMEditRepository::SetDateValue(*cxdePlatnostOd, Today());
    TMEditRepository::SetDateValue(*cxdePlatnostDo, QVariant());
    ApplyFilter();
}

// Has no lower limit, so records that have already expired are listed as well. On 15 January the
// limit is 15 March; on 31 December addMonths gives the last day of February.
void TFormQualifications::FilterNotValid()
{
    TMEditRepository::SetDateValue(*cxdePlatnostOd, QVariant());
    TMEditRepository::SetDateValue(*cxdePlatnostDo, Today().addMonths(2));
    ApplyFilter();
}

// A closed dataset counts as empty.
int TFormQualifications::RowCount() const
{
    return pFIBdsOpravneniZkousky->Active() ? pFIBdsOpravneniZkousky->RecordCount() : 0;
}

QString TFormQualifications::StatusText() const
{
    if (!pFIBdsOpravneniZkousky->Active())
        return QStringLiteral("Neaktivní");
    return QStringLiteral("Seznam kvalifikací \"%1\", %2 záznamů").arg(FQualificationName).arg(RowCount());
}

// Does nothing when there is no main window.
void TFormQualifications::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
}

// Editing the worker needs a record just as editing the qualification does, so both share one
// test; printing asks for a focused row.
void TFormQualifications::UpdateActions()
{
    const bool canEdit = TMcxGridDBTableViewHelper::CanEditDataset(*cxGridQualifications);
    ActionInsertQualification->setEnabled(TMcxGridDBTableViewHelper::CanInsertDataset(*cxGridQualifications));
    ActionEditQualification->setEnabled(canEdit);
    ActionDeleteQualification->setEnabled(TMcxGridDBTableViewHelper::CanDeleteDataset(*cxGridQualifications));
    ActionPrintQualifications->setEnabled(TMcxGridTableViewHelper::HasFocusedRow(*cxGridQualifications));
    ActionEditPerson->setEnabled(canEdit);
}

// Shared path of insert and edit. The dataset is put into insert or edit state first, and each way
// out without a save cancels that state, so no half-edited row stays behind.
void TFormQualifications::RunRecordEditor(bool AInsert)
{
    if (AInsert) {
        pFIBdsOpravneniZkousky->Append();
        // Without the kind's ID the new record would not meet the list's own condition and would
        // be missing after the refresh.
        pFIBdsOpravneniZkousky->SetValue(QStringLiteral("IDDRUHU"), FQualificationID);
    } else {
        pFIBdsOpravneniZkousky->Edit();
    }
    bool saved = false;
    try {
        saved = OnEditQualification(*pFIBdsOpravneniZkousky, false);
    } catch (...) {
        // Cancels the pending row, then passes the error on to the caller's guard.
        CancelEditing(*pFIBdsOpravneniZkousky);
        throw;
    }
    if (!saved) {
        CancelEditing(*pFIBdsOpravneniZkousky);
        return;
    }
    // The row again with its worker's name.
    RefreshQualifications();
}

// A disabled QAction does not trigger, but the method can also be called directly; the test covers
// that way too.
void TFormQualifications::ActionInsertQualificationExecute()
{
    if (ActionInsertQualification->isEnabled())
        RunRecordEditor(true);
}

void TFormQualifications::ActionEditQualificationExecute()
{
    if (ActionEditQualification->isEnabled())
        RunRecordEditor(false);
}

void TFormQualifications::ActionDeleteQualificationExecute()
{
    if (!ActionDeleteQualification->isEnabled())
        return;
    // The flag makes the second button the default, so a hasty Enter does not confirm.
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit kvalifikaci pracovníka %1 ?"), MEMsgFlags::mbDefButton2,
                     pFIBdsOpravneniZkousky->Value(QStringLiteral("C_JMENO")).toString()))
        return;
    // The central delete confirmation follows; its No ends silently.
    try {
        // Only EAbort is swallowed; other errors go on to the guard and the commit below is not
        // reached.
        pFIBdsOpravneniZkousky->Delete();
    } catch (const EAbort &) {
        return;
    }
    // Commits but keeps the transaction going, so the list can stay open. The rows are not read
    // again; only actions and status text are updated.
    CommitRetaining(*pFIBdsOpravneniZkousky);
    UpdateActions();
    RefreshForm();
}

// The worker's name comes from the join, so a saved change shows only after the list is read
// again.
void TFormQualifications::ActionEditPersonExecute()
{
    if (ActionEditPerson->isEnabled() && OnEditWelder(*pFIBdsOpravneniZkousky))
        RefreshQualifications();
}

// Names and values are paired by position, and the names go to the report exactly as spelled here.
// The dates are read from the boxes at the time of printing; an empty box gives a null value.
TReportParams TFormQualifications::ReportParams() const
{
    return MakeReportParams({QStringLiteral("IDKvalifikace"), QStringLiteral("PlatnsotOd"), QStringLiteral("PlatnostDo")},
                            {FQualificationID, TMEditRepository::DateValue(*cxdePlatnostOd),
                             TMEditRepository::DateValue(*cxdePlatnostDo)});
}

// Print kinds other than the list are ignored without a message.
void TFormQualifications::DoPrint(const QVariant &AParams, bool APreview)
{
    if (AParams.toInt() != pkSeznam)
        return;
    PrintReportIBDAC(MainForm(), QStringLiteral("EV$SEZNAM_PRACOVNIKU_A_KVALIFIKACI"), ReportParams(), APreview);
}

TFormQualifications *ShowQualifications(qint64 AQualificationID)
{
    // One window per kind: the open one of this kind comes to the front.
    return static_cast<TFormQualifications *>(TFormMDIChild::CreateForm(
        TFormQualifications::staticMetaObject,
        [AQualificationID] {
            auto *form = new TFormQualifications;
            // The ID has to be set before InitForm looks up the kind by it.
            form->FQualificationID = AQualificationID;
            return form;
        },
        false,
        [AQualificationID](TFormMDIChild *AOpen) {
            return static_cast<TFormQualifications *>(AOpen)->FQualificationID == AQualificationID;
        }));
}

// False means the user chose no kind; an error while opening the window is passed on to the
// caller.
bool ExecuteOtherQualification()
{
    TSelectedQualification kind;
    if (!SelectQualification(kind))
        return false;
    ShowQualifications(kind.ID);
    return true;
}
