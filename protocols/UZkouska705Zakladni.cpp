/*
 * Runs the window in which a school's basic course exams are entered, numbered, closed and
 * printed. The SQL texts feed the datasets inherited from the base window, and the protocol class
 * adds the examiner's name to what its base reads and shows. A welder is loaded first, then
 * SaveZkouska writes his exam under the selected protocol with a number from the school's series
 * and both results empty. Closing and the protocol prints first fill in missing exam numbers,
 * because both need a fully numbered protocol. Writes share pFIBTransactionProtokoly, so a failed
 * step is rolled back as a whole and the exam rows are read again.
 */
#include "protocols/UZkouska705Zakladni.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UDMPrintReport.h"
#include "core/UMDIChild.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UCloseProtocolZakladni.h"
#include "protocols/UEditProtokolZakladni.h"
#include "protocols/UOpravaZakladni.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One row per protocol of the chosen school. POCETZKOUSEK is counted over the full four-part key,
// since a protocol number alone may repeat between schools.
const QString cProtocolsSQL = QStringLiteral(
    "SELECT APZ.*, 'S' AS TYPODBER,\n"
    "EXTRACT(YEAR FROM DATUMZKOUSKY) AS C_ROK,\n"
    "(SELECT COUNT(*) FROM AZAKLADNI\n"
    " WHERE ZO = APZ.ZO AND DIVIZE = APZ.DIVIZE AND\n"
    "       EVCISLO = APZ.EVCISLO AND\n"
    "       PROTOKOL = APZ.PROTOKOL) AS POCETZKOUSEK\n"
    "FROM APROTOKOLYZAKLADNI APZ\n"
    "WHERE ZO = :P_ZO AND DIVIZE = :P_DIVIZE AND EVCISLO = :P_EVCISLO\n"
    "ORDER BY ZO, DIVIZE, EVCISLO, PROTOKOL");
// A failed part makes the exam failed even when the other is not entered.
const QString cExamsSQL = QStringLiteral(
    "select A.*,\n"
    "case when TEORIE = 0 or PRAXE = 0 then 0 \n"
    "     when TEORIE is null or PRAXE is null then null \n"
    "     else 1 end as C_PROSPEL, \n"
    "O.C_JMENO, O.DATUMNAR, O.MNAR\n"
    "from AZAKLADNI A inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE\n"
    "where ZO = :ZO and DIVIZE = :DIVIZE and\n"
    "EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\n"
    "order by ID");
// The inner grouping yields a welder once even if he has several exams in the protocol: two rows
// of one IDSVARECE give a single OSOBNI row.
const QString cAcceptSQL = QStringLiteral(
    "select OSOBNI.* from\n"
    "(select IDSVARECE from AZAKLADNI A\n"
    " where ZO = :ZO and DIVIZE = :DIVIZE and\n"
    "       EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\n"
    " group by IDSVARECE) as A\n"
    "inner join OSOBNI\n"
    "on OSOBNI.IDSVARECE = A.IDSVARECE");
// C_PROTOKOL pads only EVCISLO: ZO 12, EVCISLO 7 and PROTOKOL 45 read 12-007/45. DIVIZE is not
// part of that text, yet the join needs it to hit the right protocol. C_DATUMNARMNAR has no
// leading zeros, as in 5.3.1980, and becomes null as a whole when the date or MNAR is null,
// because || with a null gives null. C_PROSPEL follows the same rule as in cExamsSQL, so keep the
// two alike.
const QString cFindSQL = QStringLiteral(
    "select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||\n"
    "A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,\n"
    "P.ZKOUSKA, P.DATUMZKOUSKY,\n"
    "case when A.TEORIE = 0 or A.PRAXE = 0 then 0 \n"
    "     when A.TEORIE is null or A.PRAXE is null then null \n"
    "     else 1 end as C_PROSPEL\n"
    ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' "
    "|| MNAR as C_DATUMNARMNAR \n"
    "from AZAKLADNI A\n"
    "inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE\n"
    "inner join APROTOKOLYZAKLADNI P\n"
    "on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and\n"
    "   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL");
// The class book's protocol: integers only (ClassBookProtocolSQL).
const QString cClassBookProtocolSQL = QStringLiteral(
    "select APP.*,%1 as TYPSYSTEMU,ZACATEK as KURZOD,KONEC as KURZDO,\r\n"
    "       O.ADRESA, 'S' as TYPODBER\r\n"
    "from APROTOKOLYZAKLADNI as APP\r\n"
    "inner join SKOLY O\r\n"
    "on O.ZO = APP.ZO and O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO\r\n"
    "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5");

const QString cCISLOZKOUSKY = QStringLiteral("CISLOZKOUSKY");

} // namespace

// ================================================================ protocol

void TProtocolZakladni::Assign(const TProtocol &ASource)
{
    TProtocol705Course::Assign(ASource);
    // FExaminer exists only in this class; with a source of another class the current value stays
    // as it was.
    if (const auto *own = dynamic_cast<const TProtocolZakladni *>(&ASource))
        FExaminer = own->FExaminer;
}

void TProtocolZakladni::Refresh(bool ARefreshDataset)
{
    TProtocol705Course::Refresh(ARefreshDataset);
    QVariant value;
    // When ReadField returns false the previous examiner is kept. A null PREDSEDA becomes an empty
    // text, which makes GetHint leave out the examiner's line.
    if (ReadField(QStringLiteral("PREDSEDA"), value))
        FExaminer = value.toString().trimmed();
}

QString TProtocolZakladni::GetHint() const
{
    if (GetNodeType() != ntProtocol)
        return TProtocol705Course::GetHint();
    // The last two values go in through one arg call, which replaces %2 and %3 in a single pass.
    // Chained calls would treat a "%3" inside the exam's designation as a placeholder and put the
    // date there.
    QString hint = QStringLiteral("Protokol č.: %1\r\nOznačení zkoušky: %2\r\nDatum zkoušky: %3\r\n")
                       .arg(GetProtocolNumber())
                       .arg(Zkouska(), QLocale().toString(GetDate().date(), QLocale::ShortFormat));
    if (!FExaminer.isEmpty())
        hint += QStringLiteral("Zkušební orgán: ") + FExaminer + QStringLiteral("\r\n");
    return hint + QStringLiteral("Počet zkoušek: ") + QString::number(GetRecordCount());
}

// ================================================================== window

TFormZakladni::TFormZakladni(QWidget *AParent) : TFormZkouska705Course(AParent)
{
    setWindowTitle(QStringLiteral("Základní kurzy"));
    FAllowSchool = true;
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLZAKLADNI");
    SetZaskoleniVisible(false);
    pFIBDataSetProtokoly->SetSelectSQL(cProtocolsSQL);
    pFIBDataSetZkousky->SetSelectSQL(cExamsSQL);
    pFIBDataSetAccept->SetSelectSQL(cAcceptSQL);
    pFIBDataSetFindZkouska->SetSelectSQL(cFindSQL);
    DataSourceZkousky->SetCaption(cCISLOZKOUSKY, QStringLiteral("Č. zk."));
    ActionPreviewCertificate->setVisible(false);

    // Shows the school's part of the number, filled by LoadProtocols. Only the number in
    // cxmeCisloZkousky is stored with the exam.
    cxteCisloZkousky = new QLineEdit(gbZkouska);
    cxteCisloZkousky->setReadOnly(true);
    cxteCisloZkousky->setProperty("Tag", 1); // always read only, whatever the box's state
    cxmeCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, gbZkouska));
    cxmeCisloZkousky->setObjectName(QStringLiteral("cxmeCisloZkousky"));
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnik, gbZkouska);
    // The repository's widget goes into the layout, while the combo taken out of it is what the
    // code reads and sets.
    cxlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    cxcbxVydatPrukaz = new QCheckBox(QStringLiteral("Vydat svářečský průkaz"), gbZkouska);
    auto *number = new QHBoxLayout;
    number->addWidget(cxteCisloZkousky);
    number->addWidget(cxmeCisloZkousky, 1);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Číslo zkoušky:"), gbZkouska), number);
    form->addRow(new QLabel(QStringLiteral("Zaměstnavatel:"), gbZkouska), zamestnavatel);
    form->addRow(QString(), cxcbxVydatPrukaz);
    // Index 0 puts these rows above whatever the box already holds. The cast relies on the base
    // giving gbZkouska a QVBoxLayout.
    static_cast<QVBoxLayout *>(gbZkouska->layout())->insertLayout(0, form);

    ActionPreviewZkList = new QAction(QStringLiteral("Zkušební list"), this);
    ActionPreviewZkList->setToolTip(QStringLiteral("Zobrazit náhled zkušebního listu"));
    connect(ActionPreviewZkList, &QAction::triggered, this, [this] { MDBGuarded([this] { PrintReport(3, true); }); });
    // The action joins each menu that already offers the protocol preview, placed before the cards
    // preview. The associated objects can also be toolbars or buttons, which the cast skips.
    for (QObject *owner : ActionPreviewProtocol->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(owner))
            menu->insertAction(ActionPreviewCards, ActionPreviewZkList);

    // The window's close assigns the numbers and takes the results first.
    QObject::disconnect(ActionCloseProtocol, &QAction::triggered, nullptr, nullptr);
    // The disconnect has dropped all earlier receivers of this signal; with one of them left, a
    // single click would run two closes.
    connect(ActionCloseProtocol, &QAction::triggered, this, [this] { MDBGuarded([this] { CloseZakladniProtocol(); }); });
}

void TFormZakladni::InitForm()
{
    TFormZkouska705Course::InitForm();
    // Both queries return computed columns, and the exam query also joins OSOBNI, so the table
    // that edits are written to is named explicitly.
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("APROTOKOLYZAKLADNI"));
    pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("AZAKLADNI"));
    ClearWelder();
    ActionRefreshProtocols->trigger();
}

void TFormZakladni::RefreshForm()
{
    TFormZkouska705Course::RefreshForm();
    // Active is asked first, so IsEmpty is not called on a closed dataset.
    ActionPreviewZkList->setEnabled(pFIBDataSetZkousky->Active() && !pFIBDataSetZkousky->IsEmpty());
}

// Last number of the school's series plus one: 41 gives 42, and a null result converts to 0 and
// gives 1.
int TFormZakladni::NextExamNumber()
{
    // A proposal only: SaveZkouska checks it under the series lock.
    return DM1()->NumberSeries().GetLastZakladniCisloZkousky(GetSelectedCustomer()).toInt() + 1;
}

void TFormZakladni::LoadProtocols()
{
    cxteCisloZkousky->setText(GetSelectedCustomer().ToString() + QLatin1Char('/'));
    cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
    TFormZkouska705Course::LoadProtocols();
}

void TFormZakladni::ClearWelder()
{
    TFormZkouska705Course::ClearWelder();
    // A null key empties the employer, so the previous welder's company is not saved with the next
    // one. The cast holds because the combo comes from the repository as a TMLookupComboBox.
    static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)->SetKeyValue(QVariant());
}

bool TFormZakladni::EditZkouska()
{
    // The correction dialog opens only after the base has agreed to the edit.
    return TFormZkouska705Course::EditZkouska() && CorrectZakladniExam(*pFIBDataSetZkousky);
}

void TFormZakladni::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    TFormZkouska705Course::WelderLoaded(ALoaded, AForeigner, AState);
    if (!ALoaded || !pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        return;
    // A card is proposed only for a welder whose PRUKAZ1 is null; the user can still change the
    // tick before saving.
    cxcbxVydatPrukaz->setChecked(pFIBDataSetOsobni->Value(QStringLiteral("PRUKAZ1")).isNull());
    const QVariant employer = pFIBDataSetOsobni->Value(QStringLiteral("ZAMESTNAVATEL"));
    static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)->SetKeyValue(employer);
    // With the employer known nothing is left to fill in, so the focus goes straight to the save
    // button.
    if (cxlcbZamestnavatel->currentText().trimmed().isEmpty())
        cxlcbZamestnavatel->setFocus();
    else
        btnSave->setFocus();
}

bool TFormZakladni::EditHeader(db::DataSet &AProtocols)
{
    return EditProtokolZakladni(AProtocols);
}

void TFormZakladni::SaveZkouska()
{
    TProtocol *protocol = GetSelectedProtocol();
    // The key fields of the new exam are copied from the current row of pFIBDataSetProtokoly, so
    // that dataset must stand on the selected protocol before anything is written.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    CheckControlFilled(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
    const int number = cxmeCisloZkousky->text().trimmed().toInt();
    const TCustomer school = GetSelectedCustomer();
    db::DataSet &exams = *pFIBDataSetZkousky;
    // Started before the number check, which runs in this same transaction; check and insert
    // therefore belong together until the commit.
    pFIBTransactionProtokoly->EnsureStarted();
    try {
        // The proposal is checked again under the series lock: a school
        // sharing the series may have used the number meanwhile.
        if (DM1()->NumberSeries().IsZakladniCisloZkouskyUsed(school, number, pFIBTransactionProtokoly.get()))
            RaiseControlDataErrorFmt(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky %1 již v číselné řadě existuje"),
                                     number);
        if (!exams.Active())
            ResyncProtocol();
        exams.Append();
        // These four fields tie the exam to its protocol; cExamsSQL finds it by them.
        for (const char *field : {"ZO", "DIVIZE", "EVCISLO", "PROTOKOL"})
            exams.SetValue(QString::fromLatin1(field), pFIBDataSetProtokoly->Value(QString::fromLatin1(field)));
        exams.SetValue(QStringLiteral("IDSVARECE"), pFIBDataSetOsobni->Value(QStringLiteral("IDSVARECE")));
        exams.SetValue(cCISLOZKOUSKY, number);
        exams.SetValue(QStringLiteral("ZAMESTNAVATEL"), TMDataBindings::EditorValue(cxlcbZamestnavatel));
        exams.SetValue(QStringLiteral("VYDATPRUKAZ"), cxcbxVydatPrukaz->isChecked() ? 1 : 0);
        // Null means not examined yet and leaves C_PROSPEL null. A 0 here would show the welder as
        // failed before his exam.
        exams.SetValue(QStringLiteral("TEORIE"), QVariant());
        exams.SetValue(QStringLiteral("PRAXE"), QVariant());
        exams.Post();
        pFIBTransactionProtokoly->CommitRetaining();
    } catch (...) {
        // The error may come before Append, as with a used number, so a row is cancelled only
        // while one is being inserted. The refresh follows the rollback, so that a row posted but
        // not committed does not remain in the grid.
        if (exams.State() == db::DataSetState::Insert)
            exams.Cancel();
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        if (exams.Active())
            exams.Refresh();
        throw;
    }
    // Asked after the commit, so the new proposal already counts the exam just saved.
    cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
    // The protocol's POCETZKOUSEK has changed with the new exam.
    protocol->Refresh(true);
}

// Gives a number to each exam of the selected protocol that has none, after asking the user. It
// commits on its own, so the numbers stay even if the caller's later step is cancelled.
void TFormZakladni::AssignMissingExamNumbers()
{
    if (!pFIBDataSetZkousky->Active())
        ResyncProtocol();
    db::DataSet &exams = *pFIBDataSetZkousky;
    if (!exams.Active())
        return;
    const int field = exams.FieldIndex(cCISLOZKOUSKY);
    bool missing = false;
    // Looks by row index without moving the current record, and stops at the first empty number.
    for (int row = 0; row < exams.RecordCount() && !missing; ++row)
        missing = exams.RowValue(row, field).isNull();
    if (!missing)
        return;
    // A refusal goes to Abort instead of returning, because a plain return would let the caller
    // close or print a protocol with empty numbers.
    if (!AskYesNo(QStringLiteral("V protokolu jsou nezadaná čísla zkoušek. Pro pokračování program automaticky přidělí "
                                 "tato čísla. Chcete pokračovat?"),
                  MEMsgFlags::mbYesNo))
        Abort();
    // The grid is not repainted row by row.
    tvWelder->setUpdatesEnabled(false);
    // Turns painting on again on every way out, including the rethrow below.
    const auto enable = qScopeGuard([this] { tvWelder->setUpdatesEnabled(true); });
    const int current = exams.RecNo();
    try {
        // Read under the series lock in the transaction that writes them.
        int last = DM1()->NumberSeries().GetLastZakladniCisloZkousky(GetSelectedCustomer(), pFIBTransactionProtokoly.get())
                       .toInt();
        // The dataset is ordered by ID: the order of entry.
        for (int row = 0; row < exams.RecordCount(); ++row) {
            // Numbers already given are kept and gaps are not reused: with 15, null, 16, null and
            // a series ending at 20, the empty rows get 21 and 22.
            if (!exams.RowValue(row, field).isNull())
                continue;
            // Edit works on the current record, unlike RowValue, so the row must be made current
            // first.
            exams.SetRecNo(row);
            exams.Edit();
            exams.SetValue(cCISLOZKOUSKY, ++last);
            exams.Post();
        }
        if (current >= 0 && current < exams.RecordCount())
            exams.SetRecNo(current);
        pFIBTransactionProtokoly->CommitRetaining();
    } catch (...) {
        // The commit comes only after the loop, so an error on a later row also takes back the
        // numbers given to the earlier ones.
        if (exams.State() == db::DataSetState::Edit)
            exams.Cancel();
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        exams.Refresh();
        throw;
    }
    cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
}

void TFormZakladni::CloseZakladniProtocol()
{
    TProtocol *protocol = GetSelectedProtocol();
    // A closed protocol is left untouched: no numbers are assigned and no dialog is shown.
    if (!protocol || protocol->GetClosed())
        return;
    AssignMissingExamNumbers();
    // Results are taken only once all exams are numbered, and the close itself runs only if the
    // dialog is confirmed.
    if (ExecuteCloseProtocolZakladni(*pFIBDataSetZkousky))
        CloseProtocolAction();
}

// Needs a selected protocol, which DoPrint checks before the call. Names and values are paired by
// position, so both lists must keep the same order.
TReportParams TFormZakladni::ProtocolVariables() const
{
    TProtocol *protocol = GetSelectedProtocol();
    const TCustomer school = protocol->GetCustomer();
    return MakeReportParams({QStringLiteral("ZO"), QStringLiteral("DIVIZE"), QStringLiteral("EVCISLO"),
                             QStringLiteral("PROTOKOL")},
                            {school.ZO, school.Divize, school.EvCislo, protocol->GetProtocolNumber()});
}

void TFormZakladni::DoPrint(const QVariant &AParams, bool APreview)
{
    TProtocol *protocol = GetSelectedProtocol();
    const int kind = AParams.toInt();
    switch (kind) {
    case 0:
    case 3:
        // Without a selected protocol the print ends quietly.
        if (!protocol)
            break;
        // Comes before the report so that it prints complete numbers. Even a preview can therefore
        // write to the database.
        AssignMissingExamNumbers();
        PrintReportFIB(MainProgress(),
                       kind == 0 ? QStringLiteral("EV$PROTOKOL_ZAKLADNI_ZKOUSKY") : QStringLiteral("EV$ZKUSEBNI_LIST_ZAKLADNI"),
                       ProtocolVariables(), APreview);
        break;
    case 4:
        PrintCourseClassBook(cClassBookProtocolSQL, QStringLiteral("AZAKLADNI"), QString(), APreview);
        break;
    case 6:
        // This list opens as a preview whatever APreview says.
        if (protocol)
            PrintReportFIB(MainProgress(), QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU_ZAKLADNI"),
                           protocol->GetProtocolReportParams(), true);
        break;
    default:
        // Kinds not handled here, such as the cards, are left to the base window.
        TFormZkouska705Course::DoPrint(AParams, APreview);
        break;
    }
}

void ShowZakladni()
{
    TFormMDIChild::CreateForm<TFormZakladni>(false);
}
