/*
 * Records the exams of trained workers under a technologist's protocol and prints their documents.
 * The constructor gives the inherited datasets their selects and adds the exam editors; InitForm
 * names the tables to be written and loads the protocols. ProspelChanged proposes certificate and
 * exam numbers without reserving them, so SaveZkouska has CheckPassedExam test them again in the
 * transaction that writes the exam. The exam row and the new value of the certificate series are
 * committed together or rolled back together.
 */
#include "protocols/UZkouska705Delnik.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMDIChild.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UEditProtokolDelnik.h"
#include "protocols/UOpravaDelnika.h"
#include "protocols/UPassedExamsSelection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// POCETZKOUSEK is counted by the select itself, so reading the protocol row again also brings the
// current number of exams.
const QString cProtocolsSQL = QStringLiteral(
    "select APD.*, 'T' as TYPODBER,\n"
    "(select count(*) from ADELNICI\n"
    " where ZO = APD.ZO and DIVIZE = APD.DIVIZE and\n"
    "       EVCISLO = APD.EVCISLO and\n"
    "       PROTOKOL = APD.PROTOKOL) as POCETZKOUSEK\n"
    "from APROTOKOLYDELNICI APD\n"
    "where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO\n"
    "order by PROTOKOL");
// The iif gives 0 for a null PROSPEL as well, since a comparison with null is not true; C_PROSPEL
// is therefore 1 or 0.
const QString cExamsSQL = QStringLiteral(
    "select A.*,\n"
    "iif(PROSPEL = 1, 1, 0) as C_PROSPEL,\n"
    "O.C_JMENO, O.DATUMNAR, O.MNAR\n"
    "from ADELNICI A inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE\n"
    "where ZO = :ZO and DIVIZE = :DIVIZE AND\n"
    "EVCISLO = :EVCISLO AND PROTOKOL = :PROTOKOL\n"
    "order by ID");
// The inner grouping reduces several exams of one worker in the protocol to a single IDSVARECE, so
// the join returns the person once.
const QString cAcceptSQL = QStringLiteral(
    "select OSOBNI.* from\n"
    "(select IDSVARECE from ADELNICI A\n"
    " where ZO = :ZO and DIVIZE = :DIVIZE and\n"
    "       EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\n"
    " group by IDSVARECE) as A\n"
    "inner join OSOBNI\n"
    "on OSOBNI.IDSVARECE = A.IDSVARECE");
// C_PROTOKOL pads EVCISLO with zeros to three digits: ZO 12, EVCISLO 7 and PROTOKOL 3 give
// 12/007/3.
const QString cFindSQL = QStringLiteral(
    "select (A.ZO || '/' || lpad(A.EVCISLO,3,'0') || '/' ||\n"
    "A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,\n"
    "P.ZKOUSKA, P.DATUMZKOUSKY, A.PROSPEL as C_PROSPEL\n"
    ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' "
    "|| MNAR as C_DATUMNARMNAR \n"
    "from ADELNICI A\n"
    "inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE\n"
    "inner join APROTOKOLYDELNICI P\n"
    "on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and\n"
    "   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL");
// The class book's protocol: integers only (ClassBookProtocolSQL).
const QString cClassBookProtocolSQL = QStringLiteral(
    "select APP.*,%1 as TYPSYSTEMU,ZACATEK as KURZOD,KONEC as KURZDO,\r\n"
    "       T.ADRESA, 'T' as TYPODBER\r\n"
    "from APROTOKOLYDELNICI as APP\r\n"
    "inner join TECHNOLOGOVE T\r\n"
    "on T.ZO = APP.ZO and T.DIVIZE = APP.DIVIZE and T.EVCISLO = APP.EVCISLO\r\n"
    "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5");

const QString cOSVEDCENI = QStringLiteral("OSVEDCENI");
const QString cCISLOZKOUSKY = QStringLiteral("CISLOZKOUSKY");

QVariant TextOrNull(const QString &AText)
{
    // Text made of blanks alone counts as empty and is stored as NULL, not as an empty string.
    const QString text = AText.trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// ================================================================ protocol

void TProtocolDelnici::Assign(const TProtocol &ASource)
{
    TProtocol705Course::Assign(ASource);
    // The export mark and organisation are taken over only from a protocol of this class; from
    // another source just the inherited part is copied.
    if (const auto *own = dynamic_cast<const TProtocolDelnici *>(&ASource)) {
        FANBID = own->FANBID;
        FOrganizace = own->FOrganizace;
    }
}

void TProtocolDelnici::Refresh(bool ARefreshDataset)
{
    TProtocol705Course::Refresh(ARefreshDataset);
    QVariant value;
    // Each field is replaced only when ReadField succeeds, so a failed reading keeps the older
    // value.
    if (ReadField(QStringLiteral("ORGANIZACE"), value))
        FOrganizace = value.toString().trimmed();
    if (ReadField(QStringLiteral("ANBID"), value))
        FANBID = value;
}

bool TProtocolDelnici::GetExported() const
{
    // The presence of ANBID is the whole test for an exported protocol. GetCanUnlock and
    // GetImageIndex both depend on it, so a change here affects unlocking as well as the icon.
    return !FANBID.isNull() && !FANBID.toString().isEmpty();
}

QString TProtocolDelnici::GetHint() const
{
    // The inherited hint serves the other nodes, which have no number, date or organisation of a
    // single protocol.
    if (GetNodeType() != ntProtocol)
        return TProtocol705Course::GetHint();
    return QStringLiteral("Protokol č.: %1\r\nDatum zkoušky: %2\r\nPro organizaci: %3\r\nPočet zkoušek: %4")
        .arg(GetProtocolNumber())
        .arg(QLocale().toString(GetDate().date(), QLocale::ShortFormat), FOrganizace)
        .arg(GetRecordCount());
}

int TProtocolDelnici::GetImageIndex() const
{
    return GetExported() ? 16 : TProtocol705Course::GetImageIndex();
}

// ================================================================== window

TFormDelnik::TFormDelnik(QWidget *AParent) : TFormZkouska705Course(AParent)
{
    setWindowTitle(QStringLiteral("Zaškolení pracovníci"));
    FAllowTechnologist = true;
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLDELNICI");
    // Only the worker's trainings are shown beside the exam, without a tab.
    SetZakladniVisible(false);
    // With the basic exams hidden a single page remains, so a tab bar would offer nothing to
    // choose.
    cxGridD705->tabBar()->setVisible(false);
    pFIBDataSetProtokoly->SetSelectSQL(cProtocolsSQL);
    pFIBDataSetZkousky->SetSelectSQL(cExamsSQL);
    pFIBDataSetAccept->SetSelectSQL(cAcceptSQL);
    pFIBDataSetFindZkouska->SetSelectSQL(cFindSQL);
    DataSourceZkousky->SetCaption(cOSVEDCENI, QStringLiteral("Osvědčení"));

    // Only passed exams are marked for the certificate and card prints.
    connect(RestrictSelectionToPassed(*tvWelder), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });

    QWidget *organizace = TMEditRepository::Create(TMEditRepository::cxerPodnik, gbZkouska);
    // The repository returns a widget that contains the combo box. The combo is kept for reading
    // and setting the value, while the whole widget goes into the form row.
    cxlcbOrganizace = TMEditRepository::LookupCombo(organizace);
    cxlcbOrganizace->setObjectName(QStringLiteral("cxlcbOrganizace"));
    cxcbxProspel = new QCheckBox(QStringLiteral("Prospěl"), gbZkouska);
    cxcbxProspel->setChecked(true);
    // The clicked signal comes from the user's click and not from setChecked, so ticking the box
    // in code does not propose new numbers.
    connect(cxcbxProspel, &QCheckBox::clicked, this, [this] { MDBGuarded([this] { ProspelChanged(); }); });
    cxmeOsvedceni = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaDelnik, gbZkouska));
    cxmeOsvedceni->setObjectName(QStringLiteral("cxmeOsvedceni"));
    cxmeCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, gbZkouska));
    cxmeCisloZkousky->setObjectName(QStringLiteral("cxmeCisloZkousky"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Pro organizaci:"), organizace);
    form->addRow(QString(), cxcbxProspel);
    form->addRow(QStringLiteral("Osvědčení:"), cxmeOsvedceni);
    form->addRow(QStringLiteral("Číslo zkoušky:"), cxmeCisloZkousky);
    // Index 0 puts the editors above what the base window has already placed in the box. The
    // static cast requires the layout of gbZkouska to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(gbZkouska->layout())->insertLayout(0, form);

    ActionSendProtocolOnline = new QAction(MainImage(16), QStringLiteral("Odeslat"), this);
    ActionSendProtocolOnline->setToolTip(QStringLiteral("Poslat protokol po Internetu na zkušební organizaci a uzavřít"));
    // Trained-worker protocols have no exchange with the national body.
    ActionSendProtocolOnline->setVisible(false);
    connect(ActionSendProtocolOnline, &QAction::triggered, this, [] {
        MDBGuarded([] { throw Exception(QStringLiteral("Protokoly zaškolených pracovníků zatím nelze exportovat")); });
    });
    const QList<QAction *> toolbar = dxBarProtocols->actions();
    const int close = toolbar.indexOf(ActionCloseProtocol);
    // QList::value returns a null action past the end, and insertAction then appends. With the
    // close action at index 2 the new one goes before index 3; if the close action is last, the
    // new one is added at the end.
    dxBarProtocols->insertAction(toolbar.value(close + 1), ActionSendProtocolOnline);
    ActionPreviewCards->setVisible(true);
}

void TFormDelnik::InitForm()
{
    // The base is initialised first; the tables to be written are set before the protocols are
    // loaded by the refresh at the end.
    TFormZkouska705Course::InitForm();
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("APROTOKOLYDELNICI"));
    pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("ADELNICI"));
    // The exam select joins OSOBNI, so the delete names ADELNICI and its ID explicitly: the exam
    // row goes and the person's record stays.
    pFIBDataSetZkousky->SetDeleteSQL(QStringLiteral("DELETE FROM ADELNICI\nWHERE ID = :ID"));
    ClearWelder();
    ActionRefreshProtocols->trigger();
}

void TFormDelnik::cbxOdberChange()
{
    TFormZkouska705Course::cbxOdberChange();
    // Certificate and exam numbers run per technologist, so proposals made for the previous
    // customer no longer apply.
    ProspelChanged();
}

void TFormDelnik::ClearWelder()
{
    TFormZkouska705Course::ClearWelder();
    // Proposes the numbers for the next worker after the inherited part has emptied the box.
    ProspelChanged();
}

int TFormDelnik::NextExamNumber()
{
    // The select has no condition on PROTOKOL, so the numbering continues across the
    // technologist's protocols. With a highest number of 41 the result is 42; with no exam yet,
    // max is null, coalesce turns it into 0 and the result is 1. Nothing is reserved here, which
    // is why CheckPassedExam looks for the number again before saving.
    const TCustomer customer = GetSelectedCustomer();
    pFIBTransactionProtokoly->EnsureStarted();
    return db::Statement::QueryValue(DM1()->Database(), pFIBTransactionProtokoly.get(),
                                     QStringLiteral("select coalesce(max(CISLOZKOUSKY),0) + 1 from ADELNICI "
                                                    "where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO"),
                                     CustomerKeyParams(customer))
        .toInt();
}

void TFormDelnik::ProspelChanged()
{
    // A failed exam gets no certificate or exam number, and without a customer there is no series
    // to read.
    if (!cxcbxProspel->isChecked() || GetSelectedCustomer().IsEmpty()) {
        cxmeOsvedceni->clear();
        cxmeCisloZkousky->clear();
        return;
    }
    // A series that cannot be read leaves the editors for the user.
    try {
        // The certificate is set before the exam number is read, so a failure of the second query
        // leaves the certificate proposal standing.
        cxmeOsvedceni->setText(
            TDM1NumberSeries::IncOsv(DM1()->NumberSeries().GetLastDelniciOsv(GetSelectedCustomer())).toString());
        cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
    } catch (const std::exception &) {
    }
}

bool TFormDelnik::EditZkouska()
{
    // The correction dialog opens only after the inherited method has agreed; a refusal there ends
    // the edit.
    return TFormZkouska705Course::EditZkouska() && CorrectDelnikExam(*pFIBDataSetZkousky);
}

void TFormDelnik::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    TFormZkouska705Course::WelderLoaded(ALoaded, AForeigner, AState);
    // The numbers are already proposed, so the cursor goes to the certificate, the first of them
    // to be confirmed or changed.
    if (ALoaded)
        cxmeOsvedceni->setFocus();
}

bool TFormDelnik::EditHeader(db::DataSet &AProtocols)
{
    return EditProtokolDelnik(AProtocols);
}

void TFormDelnik::ProtocolLocated(TProtocol *AProtocol)
{
    const auto *protocol = dynamic_cast<const TProtocolDelnici *>(AProtocol);
    // A null key empties the box when no protocol was located. The static cast relies on the
    // repository having created a TMLookupComboBox.
    static_cast<TMLookupComboBox *>(cxlcbOrganizace)->SetKeyValue(protocol ? QVariant(protocol->Organizace()) : QVariant());
}

bool TFormDelnik::CheckPassedExam(bool &AUpdateSeries)
{
    // The checks run in a fixed order: required fields, an existing holder of the certificate, the
    // series, then the exam number. The caller must have started the transaction. Wrong input
    // raises an error at its editor; false is returned just for the user's wish to correct the
    // certificate.
    CheckControlFilled(cxlcbOrganizace, QStringLiteral("Organizaci je nutno zadat"));
    const QString osvedceni = cxmeOsvedceni->text().trimmed();
    if (osvedceni.isEmpty())
        RaiseControlDataError(cxmeOsvedceni, QStringLiteral("Číslo osvědčení je nutno zadat"));
    // The search covers the certificates of all technologists, not only the selected one. If
    // several exams carry the number, the one with the lowest ID supplies the name for the
    // question.
    const QVariant owner = db::Statement::QueryValue(
        DM1()->Database(), pFIBTransactionProtokoly.get(),
        QStringLiteral("select first 1 O.C_JMENO from ADELNICI A inner join OSOBNI O on O.IDSVARECE = A.IDSVARECE "
                       "where A.OSVEDCENI = :P_OSVEDCENI order by A.ID"),
        {{QStringLiteral("P_OSVEDCENI"), osvedceni}});
    // Yes means going back to correct the number. No accepts it although another exam already
    // carries it, and the checks continue.
    if (!owner.isNull() &&
        AskYesNoFmt(QStringLiteral("Číslo osvědčení %1 již bylo vydáno svářeči %2, chcete opravit číslo osvědčení ?"), 0,
                    osvedceni, owner.toString().trimmed())) {
        EMEControlDataError::FocusErrorControl(cxmeOsvedceni);
        return false;
    }
    // The series is read under the technologist's lock in the transaction
    // that writes the exam and the new series value.
    const QVariant last = DM1()->NumberSeries().GetLastDelniciOsv(GetSelectedCustomer(), pFIBTransactionProtokoly.get());
    // Without a stored value the typed certificate starts the series without a question, and the
    // expected next number moves it on silently. A question comes only for a number off the
    // sequence: if 16 is expected and 20 is typed, Yes sets the series to 20 and No saves the exam
    // but leaves the series as it was.
    AUpdateSeries = true;
    if (!last.isNull() && TDM1NumberSeries::IncOsv(last).toString() != osvedceni)
        AUpdateSeries =
            AskYesNoFmt(QStringLiteral("Chcete přenastavit číselnou řadu osvědčení na %1 ? Původní řada je %2."), 0,
                        osvedceni, last.toString().trimmed());
    CheckControlFilled(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
    // The proposed exam number is checked again while the technologist's
    // row is locked: another user may have saved it meanwhile.
    QVariantMap params = CustomerKeyParams(GetSelectedCustomer());
    // The customer's key parameters are extended by the typed number, so the count covers the same
    // range of exams as NextExamNumber.
    params.insert(QStringLiteral("P_CISLOZKOUSKY"), cxmeCisloZkousky->text().trimmed().toInt());
    // If two users were both offered 42 and the first has saved it, the count for the second is 1
    // and the error points to the exam number editor.
    if (db::Statement::QueryValue(DM1()->Database(), pFIBTransactionProtokoly.get(),
                                  QStringLiteral("select count(*) from ADELNICI where ZO = :P_ZO and DIVIZE = :P_DIVIZE "
                                                 "and EVCISLO = :P_EVCISLO and CISLOZKOUSKY = :P_CISLOZKOUSKY"),
                                  params)
            .toInt()
        > 0)
        RaiseControlDataErrorFmt(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky %1 již v číselné řadě existuje"),
                                 cxmeCisloZkousky->text().trimmed());
    return true;
}

void TFormDelnik::SaveZkouska()
{
    TProtocol *protocol = GetSelectedProtocol();
    // LocateProtocol is called for its effect too: it places pFIBDataSetProtokoly on the selected
    // protocol, and the key of the new exam is copied from that row below.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    const bool passed = cxcbxProspel->isChecked();
    // Stays false for a failed exam, so the certificate series is then left untouched.
    bool updateSeries = false;
    pFIBTransactionProtokoly->EnsureStarted();
    try {
        // CheckPassedExam is skipped for a failed exam, which needs neither an organisation nor
        // numbers.
        if (passed && !CheckPassedExam(updateSeries)) {
            // The lock of the series ends with the user's correction.
            pFIBTransactionProtokoly->RollbackRetaining();
            Abort();
        }
        db::DataSet &exams = *pFIBDataSetZkousky;
        // Append needs an open dataset, so a closed one is first brought in line with the
        // protocol.
        if (!exams.Active())
            ResyncProtocol();
        exams.Append();
        // The key comes from the located protocol row, which ties the exam to exactly that
        // protocol.
        for (const char *field : {"ZO", "DIVIZE", "EVCISLO", "PROTOKOL"})
            exams.SetValue(QString::fromLatin1(field), pFIBDataSetProtokoly->Value(QString::fromLatin1(field)));
        exams.SetValue(QStringLiteral("IDSVARECE"), pFIBDataSetOsobni->Value(QStringLiteral("IDSVARECE")));
        // Empty editors, as ProspelChanged leaves them for a failed exam, become NULL in both
        // number columns.
        exams.SetValue(cCISLOZKOUSKY, TextOrNull(cxmeCisloZkousky->text()));
        exams.SetValue(cOSVEDCENI, TextOrNull(cxmeOsvedceni->text()));
        exams.SetValue(QStringLiteral("ORGANIZACE"), TMDataBindings::EditorValue(cxlcbOrganizace));
        exams.SetValue(QStringLiteral("PROSPEL"), passed ? 1 : 0);
        exams.Post();
        // The series takes the certificate from the posted row, in the same transaction. It must
        // come before the commit, or a failure between the two could leave the exam saved with the
        // old series value.
        if (updateSeries)
            DM1()->NumberSeries().SetLastDelniciOsv(GetSelectedCustomer(), exams.Value(cOSVEDCENI),
                                                   pFIBTransactionProtokoly.get());
        pFIBTransactionProtokoly->CommitRetaining();
    } catch (const EAbort &) {
        // The rollback for the user's correction was done before Abort, so the exception is only
        // passed on.
        throw;
    } catch (...) {
        // A row still being inserted is dropped first, because the refresh below needs the dataset
        // out of its insert state.
        if (pFIBDataSetZkousky->State() == db::DataSetState::Insert)
            pFIBDataSetZkousky->Cancel();
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        // The buffer holds no row that was never committed.
        if (pFIBDataSetZkousky->Active())
            pFIBDataSetZkousky->Refresh();
        throw;
    }
    // Reads the protocol's row again after the commit, so that its exam count includes the new
    // row.
    protocol->Refresh(true);
}

QString TFormDelnik::CardsReportName()
{
    return WendlorRegistry().PrintCardsDelniciRotated() ? QStringLiteral("EV$KARTICKY_ZASKOLENEHO_PRACOVNIKA_ROT")
                                                        : QStringLiteral("EV$KARTICKY_ZASKOLENEHO_PRACOVNIKA");
}

void TFormDelnik::DoPrint(const QVariant &AParams, bool APreview)
{
    TProtocol *protocol = GetSelectedProtocol();
    // A null or non-numeric parameter converts to 0 and so selects the protocol report. Reports 0
    // and 6 need a selected protocol; certificates and cards work from the exam grid instead.
    switch (AParams.toInt()) {
    case 0:
        if (protocol)
            PrintReportFIB(MainProgress(), QStringLiteral("EV$PROTOKOL_ZASKOLENI_ZKOUSKY"),
                           protocol->GetProtocolReportParams(), APreview);
        break;
    case 1:
        PrintReportGrid(MainProgress(), QStringLiteral("EV$OSVEDCENI_DELNICI"), *tvWelder, true, nullptr, fcrSelected, {});
        break;
    case 2: {
        const TWendlorRegistry &settings = WendlorRegistry();
        // The left and top position of the card come from the settings and reach the report as
        // Karta_Left and Karta_Top.
        PrintReportGrid(MainProgress(), CardsReportName(), *tvWelder, APreview, nullptr, fcrSelected,
                        MakeReportParams({QStringLiteral("Karta_Left"), QStringLiteral("Karta_Top")},
                                         {settings.PrintCardsDelniciLeft(), settings.PrintCardsDelniciTop()}));
        break;
    }
    case 4:
        // No test for a protocol is needed here, since PrintCourseClassBook returns without one.
        // The extra column ends with a comma because more columns follow it in the select; the
        // organisation is printed as the employer.
        PrintCourseClassBook(cClassBookProtocolSQL, QStringLiteral("ADELNICI"), QStringLiteral("AP.ORGANIZACE as ZAMESTNAVATEL, "),
                             APreview);
        break;
    case 6:
        if (protocol)
            PrintReportFIB(MainProgress(), QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU_ZASKOLENI"),
                           protocol->GetProtocolReportParams(), APreview);
        break;
    default:
        TFormZkouska705Course::DoPrint(AParams, APreview);
        break;
    }
}

void ShowDelnici()
{
    TFormMDIChild::CreateForm<TFormDelnik>(false);
}
