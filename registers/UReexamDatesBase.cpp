/*
 * Creates examination terms one after another and assigns to each the candidates shown in the
 * terms window behind the dialog. SaveTerm() drives the work: it checks the form, takes a snapshot
 * of the visible candidates, lets the derived class choose whom to invite, stores the term and
 * then removes the invited rows from that window. The ids of the stored terms collect in
 * FCreatedTerms, which decides whether printing is possible and what the dialog reports at its
 * end. One transaction, created last in the constructor, serves both the saving and the printed
 * list.
 */
#include "registers/UReexamDatesBase.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMPresetList.h"
#include "core/UMain.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UDatesBase.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The "no date" marker: the minimum of the date box, shown as a blank, and refused by
// SetDateFields().
const QDate cEmptyDate(100, 1, 1);

QString SettingsKey(const QString &AClass, const QString &AName)
{
    return TFormZuvuBase::StoreRoot() + QLatin1Char('/') + AClass + QLatin1Char('/') + AName;
}

} // namespace

TFormReexamDatesBase::TFormReexamDatesBase(TFormDatesBase &AFormDates, bool AAllowSchool, bool AAllowTechnologist,
                                           QWidget *AParent)
    : TFormModalDialog(AParent), FFormDates(AFormDates), FFamily(AFormDates.Family())
{
    // The examiners of the allowed kinds, from the presets' customer list.
    FOdber = new QStandardItemModel(this);
    // Missing presets or a missing list are not reported here; they leave FOdber empty and end in
    // the exception below.
    if (TDMPresets *presets = DMPresets())
        if (TMPresetList *list = presets->List(QStringLiteral("dxmdOdber")))
            for (int i = 0; i < list->RowCount(); ++i) {
                const QString typ = list->Value(i, QStringLiteral("TYPODBER")).toString();
                // A row passes only if its type is allowed by the matching flag. With AAllowSchool
                // false and AAllowTechnologist true, a row of type "S" is skipped, one of type "T"
                // is kept, and one of another type is dropped in either case.
                if (!((typ == QLatin1String("S") && AAllowSchool) || (typ == QLatin1String("T") && AAllowTechnologist)))
                    continue;
                auto *item = new QStandardItem(list->Value(i, QStringLiteral("C_FULLEVCISLO")).toString());
                // The examiner's key travels with the item as a list of four in this order: type,
                // ZO, DIVIZE, EVCISLO. SetDateFields() reads it by position and checks its size,
                // so both places must change together.
                item->setData(QVariantList{typ, list->Value(i, QStringLiteral("ZO")), list->Value(i, QStringLiteral("DIVIZE")),
                                           list->Value(i, QStringLiteral("EVCISLO"))},
                              Qt::UserRole);
                // The address sits under its own role, from which OdberChange() takes it.
                item->setData(list->Value(i, QStringLiteral("ADRESA")), Qt::UserRole + 1);
                FOdber->appendRow(item);
            }
    // Without an examiner no term could pass SetDateFields(), so the dialog refuses to open at
    // all.
    if (FOdber->rowCount() == 0)
        throw Exception(QStringLiteral("Pro zadavání zkoušek musíte nejprve zadat školu nebo technologa"));

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    cbxOdber = new QComboBox(page);
    cbxOdber->setObjectName(QStringLiteral("cbxOdber"));
    cbxOdber->setModel(FOdber);
    cbxOdber->setToolTip(QStringLiteral("Evidenční číslo"));
    form->addRow(QStringLiteral("Zkoušející:"), cbxOdber);
    cxdeDatumZkousky = new QDateEdit(page);
    cxdeDatumZkousky->setObjectName(QStringLiteral("cxdeDatumZkousky"));
    cxdeDatumZkousky->setCalendarPopup(true);
    cxdeDatumZkousky->setMinimumDate(cEmptyDate);
    cxdeDatumZkousky->setSpecialValueText(QStringLiteral(" "));
    cxdeDatumZkousky->setDate(cEmptyDate);
    form->addRow(QStringLiteral("Datum zkoušek:"), cxdeDatumZkousky);
    cxseMaxPocet = new QSpinBox(page);
    cxseMaxPocet->setObjectName(QStringLiteral("cxseMaxPocet"));
    cxseMaxPocet->setRange(1, 9999);
    form->addRow(QStringLiteral("Max. počet svářečů:"), cxseMaxPocet);
    cxteCasZkousky = new QTimeEdit(page);
    cxteCasZkousky->setObjectName(QStringLiteral("cxteCasZkousky"));
    cxteCasZkousky->setDisplayFormat(QStringLiteral("HH:mm"));
    form->addRow(QStringLiteral("Čas zahájení:"), cxteCasZkousky);
    cxMemoAdresa = new QPlainTextEdit(page);
    cxMemoAdresa->setObjectName(QStringLiteral("cxMemoAdresa"));
    cxMemoAdresa->setToolTip(QStringLiteral("Adresa konání zkoušek, bude se tisknout na pozvánky"));
    form->addRow(QStringLiteral("Adresa zkoušek:"), cxMemoAdresa);
    // For EN the note box is not created; SetDateFields() tests the pointer before reading it.
    if (FFamily != TTermsFamily::tfEN) {
        cxMemoPoznamka = new QPlainTextEdit(page);
        cxMemoPoznamka->setObjectName(QStringLiteral("cxMemoPoznamka"));
        form->addRow(QStringLiteral("Poznámky:"), cxMemoPoznamka);
    }
    tabs->addTab(page, QStringLiteral("Termín"));
    // The page is added to the tabs without any content here; only the EN family has it.
    if (FFamily == TTermsFamily::tfEN) {
        FExtraPage = new QWidget;
        tabs->addTab(FExtraPage, QStringLiteral("Metody svařování"));
    }

    // Remembered per dialog class: the maximum and the time.
    QSettings settings;
    const QString cls = QString::fromLatin1(metaObject()->className());
    bool ok = false;
    const int max = settings.value(SettingsKey(cls, QStringLiteral("MaxPocet")), 1).toInt(&ok);
    // Text that is not a number, or a number below 1, becomes 1, the bottom of the box's range: 0
    // gives 1, 25 stays 25.
    cxseMaxPocet->setValue(ok && max >= 1 ? max : 1);
    QTime time = QTime::fromString(settings.value(SettingsKey(cls, QStringLiteral("CasZkousky"))).toString(),
                                   QStringLiteral("HH:mm"));
    // A missing or unreadable text parses to an invalid time, which is replaced by 7:00.
    cxteCasZkousky->setTime(time.isValid() ? time : QTime(7, 0));

    FTerms = new QStandardItemModel(this);
    FTerms->setHorizontalHeaderLabels({QStringLiteral("Datum")});
    tvDates = new QTreeView(this);
    tvDates->setObjectName(QStringLiteral("tvDates"));
    tvDates->setModel(FTerms);
    tvDates->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ActionSaveDate = new QAction(QStringLiteral("Uložit termín"), this);
    ActionSaveDate->setObjectName(QStringLiteral("ActionSaveDate"));
    ActionSaveDate->setToolTip(QStringLiteral("Potvrdit termín a přiřadit svářeče"));
    connect(ActionSaveDate, &QAction::triggered, this, [this] { SaveTerm(); });
    ActionPrintDatesList = new QAction(QStringLiteral("Seznam"), this);
    ActionPrintDatesList->setObjectName(QStringLiteral("ActionPrintDatesList"));
    ActionPrintDatesList->setToolTip(QStringLiteral("Tisk seznamu termínů a svářečů"));
    connect(ActionPrintDatesList, &QAction::triggered, this, [this] { PrintDatesList(); });
    ActionExit = new QAction(QStringLiteral("Konec"), this);
    ActionExit->setObjectName(QStringLiteral("ActionExit"));
    ActionExit->setToolTip(QStringLiteral("Uložit změny a skončit"));
    connect(ActionExit, &QAction::triggered, this, [this] { Exit(); });
    auto *bar = new QToolBar(this);
    bar->addAction(ActionSaveDate);
    bar->addAction(ActionPrintDatesList);
    bar->addAction(ActionExit);

    auto *body = new QHBoxLayout;
    body->addWidget(tvDates);
    body->addWidget(tabs, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(cbxOdber, &QComboBox::currentIndexChanged, this, [this] { OdberChange(); });
    cbxOdber->setCurrentIndex(0);
    // The signal comes only when the index really changes, and row 0 may be current already since
    // the model was set. The direct call fills in the first examiner's address in either case.
    OdberChange();

    TDM1 *dm = DM1();
    if (!dm)
        throw Exception(QStringLiteral("Databáze není připojena"));
    // Owned by the dialog and separate from the transactions of the terms window, so it must not
    // outlive the database of DM1.
    pFIBTransactionTerminy = std::make_unique<db::Transaction>(dm->Database());
}

TFormReexamDatesBase::~TFormReexamDatesBase() = default;

// Replaces the whole address box with the address of the chosen examiner, so text typed for the
// previous one is lost. With no row selected the box is cleared.
void TFormReexamDatesBase::OdberChange()
{
    const int row = cbxOdber->currentIndex();
    cxMemoAdresa->setPlainText(row < 0 ? QString() : FOdber->item(row)->data(Qt::UserRole + 1).toString());
}

// A spin box whose text was deleted still returns a number from value(), so the blank text is
// tested first and reported as 0.
int TFormReexamDatesBase::GetMaxPocet() const
{
    return cxseMaxPocet->text().trimmed().isEmpty() ? 0 : cxseMaxPocet->value();
}

void TFormReexamDatesBase::SaveSettings() const
{
    QSettings settings;
    const QString cls = QString::fromLatin1(metaObject()->className());
    settings.setValue(SettingsKey(cls, QStringLiteral("MaxPocet")), cxseMaxPocet->value());
    settings.setValue(SettingsKey(cls, QStringLiteral("CasZkousky")), cxteCasZkousky->time().toString(QStringLiteral("HH:mm")));
}

// Checks the form and fills the record. The first failed check throws with the control concerned,
// and the record is written only after all checks have passed. SaveTerm() calls this before it
// touches the database, so a refusal changes nothing.
void TFormReexamDatesBase::SetDateFields(TTermRecord &ARecord)
{
    if (cbxOdber->currentIndex() < 0)
        throw EMEControlDataError(cbxOdber, QStringLiteral("Zkoušející je nutno zadat"));
    if (cxdeDatumZkousky->date() <= cEmptyDate)
        throw EMEControlDataError(cxdeDatumZkousky, QStringLiteral("Datum zkoušek je nutno zadat"));
    if (cxseMaxPocet->text().trimmed().isEmpty())
        throw EMEControlDataError(cxseMaxPocet, QStringLiteral("Maximální počet svářečů na termín je nutno zadat"));
    if (GetMaxPocet() < 1)
        throw EMEControlDataError(cxseMaxPocet, QStringLiteral("Maximální počet svářečů na termín nesmí být 0"));
    const QVariant key = FOdber->item(cbxOdber->currentIndex())->data(Qt::UserRole);
    // Guards the positional reads below against an item whose key was not built as the list of
    // four.
    if (key.typeId() != QMetaType::QVariantList || key.toList().size() != 4)
        throw Exception(QStringLiteral("Hodnota není pole"));
    const QVariantList k = key.toList();
    ARecord.TypOdber = k.at(0);
    ARecord.ZO = k.at(1).toInt();
    ARecord.Divize = k.at(2).toInt();
    ARecord.EvCislo = k.at(3).toInt();
    ARecord.DatumZkousky = cxdeDatumZkousky->date();
    ARecord.CasZkousky = cxteCasZkousky->time();
    ARecord.MaxPocet = GetMaxPocet();
    ARecord.Adresa = cxMemoAdresa->toPlainText();
    // Where there is no note box the record's note keeps its initial value; an empty box gives a
    // null value.
    if (cxMemoPoznamka) {
        const QString note = cxMemoPoznamka->toPlainText();
        ARecord.Poznamka = note.isEmpty() ? QVariant() : QVariant(note);
    }
    // Only EN terms carry a validity period, and it comes from the terms window, not from this
    // dialog.
    if (FFamily == TTermsFamily::tfEN) {
        ARecord.DatumOd = FFormDates.PlatnostOd();
        ARecord.DatumDo = FFormDates.PlatnostDo();
    }
}

// Takes a snapshot of the candidates as the view shows them, so rows hidden by its filter take no
// part in the assignment. The three results run in parallel: AMasters[w] and AExams[w][x] are the
// rows of welders[w] and its Exams[x]. RemoveInvited() depends on this, so a row must not be
// skipped in one of them alone.
std::vector<TCandidateWelder>
TFormReexamDatesBase::CandidatesInView(std::vector<QPersistentModelIndex> &AMasters,
                                       std::vector<std::vector<QPersistentModelIndex>> &AExams) const
{
    TCandidateProxy *view = FFormDates.CandidateView();
    std::vector<TCandidateWelder> welders;
    AMasters.clear();
    AExams.clear();
    for (int r = 0; r < view->rowCount(); ++r) {
        const QModelIndex master = view->index(r, ccPozvat);
        TCandidateWelder welder;
        welder.IDSvarece = view->index(r, ccIDSvarece).data(Qt::EditRole).toLongLong();
        welder.Jmeno = view->index(r, ccJmeno).data().toString();
        welder.PlatnostDo = view->index(r, ccPlatnostDo).data(Qt::EditRole).toDate();
        std::vector<QPersistentModelIndex> exams;
        for (int x = 0; x < view->rowCount(master); ++x) {
            TCandidateExam exam;
            exam.Zkouska = view->index(x, ccZkouska, master).data().toString();
            const QVariant detail = view->index(x, ccDetail, master).data(Qt::EditRole);
            // The same detail column holds the method for EN and the EN number for TNZ; for the
            // remaining family it is not used.
            if (FFamily == TTermsFamily::tfEN)
                exam.Metoda = detail;
            else if (FFamily == TTermsFamily::tfTNZ)
                exam.CisloEN = detail;
            exam.PlatnostDo = view->index(x, ccPlatnostDo, master).data(Qt::EditRole).toDate();
            welder.Exams.push_back(exam);
            // Stored as an index of the source model, because rows are removed there and not in
            // the view. Being persistent, it follows its row when others are deleted.
            exams.emplace_back(view->mapToSource(view->index(x, ccPozvat, master)));
        }
        welders.push_back(std::move(welder));
        AMasters.emplace_back(view->mapToSource(master));
        AExams.push_back(std::move(exams));
    }
    return welders;
}

// Runs one whole round: check, snapshot, assignment, storing, and only then the changes on screen.
// An exception from any step up to the storing leaves the candidates and the list of terms as they
// were, so the user can correct the form and try again.
void TFormReexamDatesBase::SaveTerm()
{
    TTermRecord record;
    SetDateFields(record);
    std::vector<QPersistentModelIndex> masters;
    std::vector<std::vector<QPersistentModelIndex>> exams;
    const std::vector<TCandidateWelder> welders = CandidatesInView(masters, exams);
    // The assignment refers to welders and exams by their position in this vector, so the vector
    // and the two index lists must stay unchanged until RemoveInvited() is done.
    const TTermAssignment assignment = AssignWelders(welders);
    TDM1 *dm = DM1();
    // The term and its invitations are committed together; only then do
    // the invited candidates leave the window's view.
    const int id = ::SaveTerm(dm->Database(), *pFIBTransactionTerminy, FFamily, record, assignment.Invitations);
    FCreatedTerms << id;
    SaveSettings();

    // The left-hand tree gets the term as a parent with its date and, under it, a line for each
    // invitation.
    auto *term = new QStandardItem(QLocale().toString(record.DatumZkousky, QLocale::ShortFormat));
    term->setData(id, Qt::UserRole);
    for (const TTermInvitation &invitation : assignment.Invitations) {
        QString name;
        // The invitation carries only the welder's id, so the name is looked up in the snapshot.
        for (const TCandidateWelder &w : welders)
            if (w.IDSvarece == invitation.IDSvarece)
                name = w.Jmeno;
        // An invitation without an exam shows the name alone; one with an exam shows both, as in
        // "name – exam".
        term->appendRow(new QStandardItem(invitation.Zkouska.isEmpty() ? name : name + QStringLiteral(" – ") + invitation.Zkouska));
    }
    FTerms->appendRow(term);
    tvDates->collapseAll();

    RemoveInvited(assignment, masters, exams);
    AfterAssign(assignment);
    // Back to the empty marker, so the next save is refused until a new date is picked and a
    // repeated click cannot store the same term again.
    cxdeDatumZkousky->setDate(cEmptyDate);
    cxdeDatumZkousky->setFocus();
    FFormDates.RefreshForm();
    RefreshForm();
}

// Deletes the invited rows from the candidate model. The rows are collected first and deleted
// afterwards, which works because persistent indexes follow the shifts: once row 1 is gone, the
// index of row 2 under the same welder reads row 1.
void TFormReexamDatesBase::RemoveInvited(const TTermAssignment &AAssignment,
                                         const std::vector<QPersistentModelIndex> &AMasters,
                                         const std::vector<std::vector<QPersistentModelIndex>> &AExams)
{
    QStandardItemModel *model = FFormDates.CandidateModel();
    std::vector<QPersistentModelIndex> rows;
    std::vector<QPersistentModelIndex> masters;
    // Each pair is the position of a welder in the snapshot and the position of an exam among his.
    for (const auto &[w, x] : AAssignment.RemovedExams)
        rows.push_back(AExams[static_cast<size_t>(w)][static_cast<size_t>(x)]);
    for (int w : AAssignment.RemovedWelders) {
        // For tf705 the exams need no deleting of their own, as removing the welder's row takes
        // its children along. The other families delete only the exams that were visible in the
        // snapshot.
        if (FFamily != TTermsFamily::tf705)
            for (const QPersistentModelIndex &exam : AExams[static_cast<size_t>(w)])
                rows.push_back(exam);
        masters.push_back(AMasters[static_cast<size_t>(w)]);
    }
    for (const QPersistentModelIndex &row : rows)
        if (row.isValid())
            model->removeRow(row.row(), row.parent());
    // A welder goes when no exam row is left under him (EN keeps the rows
    // hidden for want of a process).
    for (const QPersistentModelIndex &master : masters)
        if (master.isValid() && (FFamily == TTermsFamily::tf705 || model->rowCount(master) == 0))
            model->removeRow(master.row());
}

QString TFormReexamDatesBase::StatusText() const
{
    return QStringLiteral("Přiřazeno %1 termínů, zbývá %2 zkoušek")
        .arg(FCreatedTerms.size())
        .arg(FFormDates.CandidateView()->rowCount());
}

// Saving makes sense only while a candidate is left in the view, and printing only once a term was
// created here. It also passes the refresh on to the terms window, so that both windows agree
// after a save.
void TFormReexamDatesBase::RefreshForm()
{
    ActionSaveDate->setEnabled(FFormDates.CandidateView()->rowCount() > 0);
    ActionPrintDatesList->setEnabled(!FCreatedTerms.isEmpty());
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
    FFormDates.RefreshForm();
}

// Prints the terms created in this dialog, not all terms of the window. The early return also
// keeps an empty "in ()" out of the query.
void TFormReexamDatesBase::PrintDatesList()
{
    if (FCreatedTerms.isEmpty())
        return;
    QStringList params;
    QVariantMap values;
    for (int i = 0; i < FCreatedTerms.size(); ++i) {
        // One parameter per term: for two terms the query ends up with "in (:P_ID0, :P_ID1)". The
        // colon belongs to the SQL text only; the names in the map go without it.
        params << QStringLiteral(":P_ID%1").arg(i);
        values.insert(QStringLiteral("P_ID%1").arg(i), FCreatedTerms.at(i));
    }
    db::DataSet terms(&DM1()->Database());
    terms.SetTransaction(pFIBTransactionTerminy.get());
    terms.SetReadOnly(true);
    // The window's own query is wrapped as a derived table, so the restriction by id applies on
    // top of its conditions; it must deliver the columns ID and DATUMZKOUSKY. Both texts go in
    // through a single arg() call, so a "%1" or "%2" inside the first is not replaced again.
    terms.SetSelectSQL(QStringLiteral("select * from (%1) T where T.ID in (%2) order by T.DATUMZKOUSKY")
                           .arg(FFormDates.TermsSQL(), params.join(QStringLiteral(", "))));
    for (auto it = values.begin(); it != values.end(); ++it)
        terms.SetParam(it.key(), it.value());
    // The transaction may be inactive after the last save, and the dataset reads through it, so it
    // has to run before Open().
    pFIBTransactionTerminy->EnsureStarted();
    terms.Open();
    // Stays empty unless the derived class says that its report shows the validity period.
    TReportParams report;
    if (TermsListHasValidity())
        report = {{QStringLiteral("Platnost_od"), FFormDates.PlatnostOd()},
                  {QStringLiteral("Platnost_do"), FFormDates.PlatnostDo()}};
    PrintReportDataset(MainForm(), TermsListReport(), terms, true, nullptr, report);
}

void TFormReexamDatesBase::Exit()
{
    // Ends whatever is still open on the transaction, such as the reading started by
    // PrintDatesList().
    if (pFIBTransactionTerminy->Active())
        pFIBTransactionTerminy->Commit();
    SetModalResult(FCreatedTerms.isEmpty() ? mrCancel : mrOk);
}

// The answer comes from the list of created terms and not from the modal result, so terms already
// stored count even when the dialog is closed in another way than through Exit().
bool ExecuteReexamDatesDialog(TFormReexamDatesBase &ADialog)
{
    ADialog.ShowModal();
    return !ADialog.CreatedTerms().isEmpty();
}
