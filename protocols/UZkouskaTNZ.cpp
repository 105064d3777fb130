/*
 * Runs the railway exam window for one code, from listing a school's courses through saving exams
 * to closing a course and printing. The select texts and the code parameter are set in InitForm
 * before the first refresh; after that the base window's course and exam datasets work on the
 * railway tables. Loading a welder fills the exam box with proposals, and SaveZkouska turns the
 * box, the exam dialog and the selected course into a single exam row. The stamp, the exam and the
 * card booking share the protocol transaction, so a failure or a cancelled dialog takes all of
 * them back. Closing a course goes through the results dialog before the base window's own closing
 * step.
 */
#include "protocols/UZkouskaTNZ.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMEditRepository.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UClassBook.h"
#include "protocols/UCloseProtocolTNZ.h"
#include "protocols/UEditKurzTNZ.h"
#include "protocols/UEditZkouskaTNZ.h"
#include "protocols/UOpravaPeriody.h"
#include "protocols/UOpravaTNZ.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");
// Must match the placeholder spelled out in ExamsSQL and AcceptSQL; InitForm sets it on both
// datasets, so renaming it in one place would leave the code filter unset.
const QString cP_CISLOEN = QStringLiteral("P_CISLOEN");

// Doubles as the check of the code: InitForm calls it before the select texts are set, so a window
// opened with a number other than the two listed fails there with the exception.
QString NormCaption(int AENCode)
{
    switch (AENCode) {
    case 50715:
        return QStringLiteral("Zkoušky podle ČD TNŽ 05 0715");
    case 50716:
        return QStringLiteral("Zkoušky podle TN MHD 05 0715");
    default:
        throw Exception(MEFormat(QStringLiteral("Neznámý kód TNŽ normy %1"), AENCode));
    }
}

} // namespace

// ================================================================ protocol

QString TProtocolTNZ::GetHint() const
{
    // Nodes that are not courses have no number, date or count of their own and keep the base
    // hint.
    if (GetNodeType() != ntProtocol)
        return TProtocol::GetHint();
    return QStringLiteral("Protokol č.: %1\r\nDatum zkoušky: %2\r\nPočet zkoušek: %3")
        .arg(GetProtocolNumber())
        .arg(QLocale().toString(GetDate().date(), QLocale::ShortFormat))
        .arg(GetRecordCount());
}

// ================================================================== window

std::function<bool(db::DataSet &, int)> TFormZkouskaTNZ::EditZkouskaHook = [](db::DataSet &AExams, int AENCode) {
    // SaveZkouska reaches the exam dialog through this hook. A replacement has to keep the same
    // contract: it gets the appended row with its dates already filled, and returning false
    // cancels the whole save, including a stamp issued a moment earlier.
    return EditZkouskaTNZ(AExams, AENCode);
};

// Lists one customer's courses with a derived year and exam count. The counting subselect has no
// CISLOEN condition, so a course with three exams of 50715 and two of 50716 reports 5 in both
// windows, although ExamsSQL lists three rows in one window and two in the other.
QString TFormZkouskaTNZ::CoursesSQL()
{
    // The exam count of a course takes both codes, of the course's own
    // customer type.
    return QStringLiteral("select AKURZYTNZ.*,\n"
                          "extract(YEAR FROM DATUMZKOUSKY) as C_ROK,\n"
                          "(select count(*) FROM APROTOKOLYTNZ A\n"
                          "where A.TYPODBER = AKURZYTNZ.TYPODBER and A.ZO = AKURZYTNZ.ZO and A.DIVIZE = AKURZYTNZ.DIVIZE and\n"
                          "A.EVCISLO = AKURZYTNZ.EVCISLO and A.CISLOKURZU = AKURZYTNZ.PROTOKOL) as POCETZKOUSEK\n"
                          "from AKURZYTNZ\n"
                          "where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO\n"
                          "order by PROTOKOL");
}

// Reads the selected course's exams for the window's code. C_PROSPEL is 1 when both parts are 1, 0
// as soon as either part is 0, and null otherwise: TEORIE 1 with PRAXE null stays null, TEORIE 0
// with PRAXE null gives 0. The requested card is joined when the welder has no PRUKAZ1 and the
// exam has VYDATPRUKAZ = 1; without a match C_VYDATPRUKAZCISLO is null. Apart from P_CISLOEN, the
// parameters carry the names of the course's columns.
QString TFormZkouskaTNZ::ExamsSQL()
{
    return QStringLiteral("select OSV.*,\n"
                          "case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1 \n"
                          "     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0 \n"
                          "     else null end AS C_PROSPEL,\n"
                          "O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,\n"
                          "O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,\n"
                          "iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,\n"
                          "PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO\n"
                          "from APROTOKOLYTNZ OSV inner join OSOBNI O\n"
                          "on O.IDSVARECE = OSV.IDSVARECE\n"
                          "left outer join PRUKAZY_VYDAT PV\n"
                          "on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE\n"
                          "where OSV.TYPODBER = :TYPODBER and OSV.ZO = :ZO and OSV.DIVIZE = :DIVIZE and "
                          "OSV.EVCISLO = :EVCISLO and OSV.CISLOKURZU = :PROTOKOL\n"
                          "and OSV.CISLOEN = :P_CISLOEN\n"
                          "order by OSV.PROTOKOL");
}

// Yields each welder of the course once: the inner group by collapses his exam rows before the
// join, so a welder with three exams under this code gives one OSOBNI row.
QString TFormZkouskaTNZ::AcceptSQL()
{
    return QStringLiteral("select OSOBNI.* from\n"
                          "(select IDSVARECE from\n"
                          " APROTOKOLYTNZ\n"
                          "where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and "
                          "CISLOKURZU = :PROTOKOL\n"
                          "and CISLOEN = :P_CISLOEN\n"
                          " group by IDSVARECE)as A\n"
                          "inner join OSOBNI\n"
                          "on OSOBNI.IDSVARECE = A.IDSVARECE");
}

// Builds the searchable exam list over both codes, as there is no CISLOEN condition. C_PROTOKOL
// joins the key parts with the register number padded to three digits: ZO 5, EVCISLO 7 and
// PROTOKOL 12 give "5-007/12".
QString TFormZkouskaTNZ::FindSQL()
{
    // DATUMNAR1 and PRIJMENI for the search conditions of the base window.
    return QStringLiteral("select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||\n"
                          "A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,\n"
                          "O.DATUMNAR1, O.PRIJMENI,\n"
                          "A.ZKOUSKA, A.DATUMZKOUSKY,\n"
                          "cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1 \n"
                          "     when A.TEORIE is null or A.PRAXE is null then null\n"
                          "     else 0 end as type of BOOLEAN) as C_PROSPEL\n"
                          ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || "
                          "Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR \n"
                          "from APROTOKOLYTNZ A\n"
                          "inner join OSOBNI O\n"
                          "on O.IDSVARECE = A.IDSVARECE");
}

// Fills the placeholders through the free function of the same name, which this member hides,
// hence the leading "::". The customer type condition is appended after that call, so the format
// has to end inside an open where clause. The type is text and goes in as a quoted literal. The
// hour columns are selected as null so that they still exist in the result.
QString TFormZkouskaTNZ::ClassBookProtocolSQL(const TProtocol &AProtocol)
{
    // The course of the customer's own type only: a technologist's course
    // of the same key is another course.
    const QString format = QStringLiteral(
        "select APP.*,%1 as TYPSYSTEMU,ZACATEK as KURZOD,DATUMZKOUSKY as KURZDO,\r\n"
        "       null as HODINTEORIE, null as HODINPRAXE,\r\n"
        "       O.ADRESA\r\n"
        "from AKURZYTNZ as APP\r\n"
        "inner join VW_SKOLYATECHNOLOGOVE O\r\n"
        "on O.TYPODBER = APP.TYPODBER and O.ZO = APP.ZO and \r\n"
        "   O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO\r\n"
        "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5");
    return ::ClassBookProtocolSQL(format, AProtocol) + QStringLiteral(" and APP.TYPODBER = ") +
           MDBQuotedStr(QString(AProtocol.GetCustomer().CustType));
}

// The parameter names equal column names of the course row, the same key that ClassBookProtocolSQL
// selects by. Ordering by surname and then IDSVARECE keeps the exams of one welder together even
// when two welders share a surname.
QString TFormZkouskaTNZ::ClassBookExamsSQL()
{
    // The course's exams of both codes.
    return QStringLiteral("select AP.*, O.C_JMENO\r\n"
                          "from APROTOKOLYTNZ as AP\r\n"
                          "inner join OSOBNI O\r\n"
                          "on O.IDSVARECE = AP.IDSVARECE\r\n"
                          "where AP.TYPODBER = :TYPODBER and AP.ZO = :ZO and AP.DIVIZE = :DIVIZE and\r\n"
                          "AP.EVCISLO = :EVCISLO and AP.CISLOKURZU = :PROTOKOL\r\n"
                          "order by O.PRIJMENI, AP.IDSVARECE");
}

TFormZkouskaTNZ::TFormZkouskaTNZ(int AENCode, QWidget *AParent)
    : TFormZkouska(AParent), FENCode(AENCode), FProtocolClass(ProtocolClass<TProtocolTNZ>())
{
    // These railway courses belong to schools, so technologists are ruled out as customers. The
    // procedure name below is what the base window's closing step uses for this kind of course.
    FAllowTechnologist = false;
    FAllowSchool = true;
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLTNZ");

    pFIBDataSetDTNZ = new db::DataSet(pFIBDataSetOsobni->Database(), this);
    pFIBDataSetDTNZ->setObjectName(QStringLiteral("pFIBDataSetDTNZ"));
    // The welder's earlier railway exams are read in the same transaction as the welder himself,
    // and read only: this window displays them and does not change them.
    pFIBDataSetDTNZ->SetTransaction(pFIBTransactionOsobni.get());
    pFIBDataSetDTNZ->SetReadOnly(true);

    // The exam box.
    cxmeProtokol = new QLineEdit(gbZkouska);
    cxmeProtokol->setObjectName(QStringLiteral("cxmeProtokol"));
    // The mask accepts up to six digits and also an empty text, so the box can be cleared;
    // SaveZkouska is where an empty number is refused. Six digits also keep the later conversion
    // to int within range.
    TMEditRepository::ApplyMask(*cxmeProtokol, QStringLiteral("\\d{0,6}"), false);
    cxmeProtokol->setMaxLength(6);
    cxcbTypDokladu = CreateTypDokladuBox(gbZkouska);
    cxcbTypDokladu->setObjectName(QStringLiteral("cxcbTypDokladu"));
    cxteCisloDokladu = new QLineEdit(gbZkouska);
    cxteCisloDokladu->setObjectName(QStringLiteral("cxteCisloDokladu"));
    // The call returns the widget to lay out and hands the combo box inside it back through the
    // second argument. The form row below therefore takes the returned widget, while values are
    // read and set through cxlcbZamestnavatel.
    QWidget *employer = CreateEmployerEditor(gbZkouska, cxlcbZamestnavatel);
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    cxcbVydatPrukaz = new QCheckBox(QStringLiteral("Vydat nový průkaz"), gbZkouska);
    cxcbVydatPrukaz->setObjectName(QStringLiteral("cxcbVydatPrukaz"));
    cxcbRazidlo = new QCheckBox(QStringLiteral("Přidělit razidlo č.:"), gbZkouska);
    cxcbRazidlo->setObjectName(QStringLiteral("cxcbRazidlo"));
    cxcbRazidlo->setToolTip(QStringLiteral("Přidělit razidlo svářeče"));
    cxteRazidlo = new QLineEdit(gbZkouska);
    cxteRazidlo->setObjectName(QStringLiteral("cxteRazidlo"));
    tvDTNZ = new QTableView(gbZkouska);
    tvDTNZ->setObjectName(QStringLiteral("tvDTNZ"));
    DataSourceDTNZ = new db::DataSetModel(pFIBDataSetDTNZ, this);
    DataSourceDTNZ->SetCaption(QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"));
    DataSourceDTNZ->SetCaption(QStringLiteral("DATUMPLATNOSTI"), QStringLiteral("Platnost"));
    tvDTNZ->setModel(DataSourceDTNZ);
    tvDTNZ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDTNZ->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDTNZ->horizontalHeader()->setStretchLastSection(true);
    tvDTNZ->setMaximumHeight(110);
    // Only the designation and its validity are shown.
    connect(DataSourceDTNZ, &QAbstractItemModel::modelReset, this, [this] {
        for (int column = 0; column < DataSourceDTNZ->columnCount(); ++column) {
            // A closed dataset has no fields to ask, so the name stays empty and the column is
            // hidden. Columns are matched by name because the select is "select *" and their
            // positions follow the table.
            const QString name = pFIBDataSetDTNZ->Active() ? pFIBDataSetDTNZ->Field(column).Name : QString();
            tvDTNZ->setColumnHidden(column, name != QLatin1String("ZKOUSKA") && name != QLatin1String("DATUMPLATNOSTI"));
        }
    });

    auto *document = new QHBoxLayout;
    document->addWidget(cxcbTypDokladu, 1);
    document->addWidget(cxteCisloDokladu, 1);
    auto *stamp = new QHBoxLayout;
    stamp->addWidget(cxcbRazidlo);
    stamp->addWidget(cxteRazidlo, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Číslo zkoušky:"), cxmeProtokol);
    form->addRow(QStringLiteral("Průkaz totožnosti:"), document);
    form->addRow(QStringLiteral("Zaměstnavatel:"), employer);
    form->addRow(QString(), cxcbVydatPrukaz);
    form->addRow(stamp);
    form->addRow(tvDTNZ);
    // The cast is unchecked and relies on the base window having given gbZkouska a vertical box
    // layout. Position 0 puts the exam box above whatever the base already placed there.
    static_cast<QVBoxLayout *>(gbZkouska->layout())->insertLayout(0, form);

    ActionPreviewCertificate->setVisible(false);
    ActionPreviewCertificate->setEnabled(false);
    // The window's close takes the results first.
    QObject::disconnect(ActionCloseProtocol, &QAction::triggered, nullptr, nullptr);
    // The disconnect above drops all receivers of the action's signal, the base window's included.
    // Without it one click would run both the base closing step and CloseTNZProtocol.
    // UpdateActions runs when the close returns normally; an exception skips it and goes to
    // MDBGuarded.
    connect(ActionCloseProtocol, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            CloseTNZProtocol();
            UpdateActions();
        });
    });
}

// Points the base window's datasets at the railway tables. The order matters: each select text is
// set before its parameter, and the refresh that reads the courses comes after all of them.
// Clearing the welder at the end leaves the exam box empty for the first entry.
void TFormZkouskaTNZ::InitForm()
{
    TFormZkouska::InitForm();
    setWindowTitle(NormCaption(FENCode));
    pFIBDataSetProtokoly->SetSelectSQL(CoursesSQL());
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("AKURZYTNZ"));
    pFIBDataSetZkousky->SetSelectSQL(ExamsSQL());
    pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("APROTOKOLYTNZ"));
    pFIBDataSetZkousky->SetParam(cP_CISLOEN, FENCode);
    pFIBDataSetAccept->SetSelectSQL(AcceptSQL());
    pFIBDataSetAccept->SetParam(cP_CISLOEN, FENCode);
    pFIBDataSetFindZkouska->SetSelectSQL(FindSQL());
    pFIBDataSetDTNZ->SetSelectSQL(QStringLiteral("select * from DTNZ\n"
                                                 "where IDSVARECE = :IDSVARECE\n"
                                                 "order by DATUMPLATNOSTI desc"));
    // The editors take their length limits from the database columns, so an overlong employer or
    // stamp is stopped while typing instead of failing at the save. A size of zero or less leaves
    // the editor's default limit.
    if (TDM1 *dm = DM1()) {
        const int employer = dm->GetFieldSize(QStringLiteral("OSOBNI"), QStringLiteral("ZAMESTNAVATEL"));
        if (employer > 0 && cxlcbZamestnavatel->lineEdit())
            cxlcbZamestnavatel->lineEdit()->setMaxLength(employer);
        const int stamp = dm->GetFieldSize(QStringLiteral("RAZIDLA"), QStringLiteral("RAZIDLO"));
        if (stamp > 0)
            cxteRazidlo->setMaxLength(stamp);
    }
    ActionRefreshProtocols->trigger();
    ClearWelder();
}

// Passing the protocol class makes the tree build TProtocolTNZ nodes, which is what gives the
// courses their own hint.
void TFormZkouskaTNZ::LoadProtocols()
{
    TFormZkouska::LoadProtocols();
    FillProtocolTree(FProtocolClass);
}

// Unticking the stamp box together with clearing its number matters most here: a tick left over
// from one welder would make the next save issue a stamp to another.
void TFormZkouskaTNZ::ClearWelder()
{
    TFormZkouska::ClearWelder();
    SetEmployerValue(*cxlcbZamestnavatel, QVariant());
    cxteCisloDokladu->clear();
    cxcbRazidlo->setChecked(false);
    cxteRazidlo->clear();
}

// With 41 as the last number of the series the result is 42. Nothing is reserved, so two windows
// can be offered the same number.
int TFormZkouskaTNZ::NextExamNumber(const TCustomer &ACustomer) const
{
    // A proposal only: SaveZkouska checks it under the series lock.
    return DM1()->GetLastTNZProtocol(ACustomer) + 1;
}

// Closes the previous welder's railway exams before anything else, so that a failed or empty load
// does not leave them on screen. For a loaded welder it fills the proposals: his employer, the
// next exam number when a course is selected, the first document type with the text of cxmeRC as
// its number, and a card request when PRUKAZ1 is null.
void TFormZkouskaTNZ::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    Q_UNUSED(AForeigner)
    Q_UNUSED(AState)
    pFIBDataSetDTNZ->Close();
    if (!ALoaded || !pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        return;
    pFIBDataSetDTNZ->SetParam(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
    pFIBDataSetDTNZ->Open();
    const QVariant employer = pFIBDataSetOsobni->Value(QStringLiteral("ZAMESTNAVATEL"));
    SetEmployerValue(*cxlcbZamestnavatel, employer);
    if (TProtocol *protocol = GetSelectedProtocol())
        cxmeProtokol->setText(QString::number(NextExamNumber(protocol->GetCustomer())));
    cxcbTypDokladu->setCurrentIndex(0);
    cxteCisloDokladu->setText(cxmeRC->text());
    cxcbVydatPrukaz->setChecked(pFIBDataSetOsobni->Value(QStringLiteral("PRUKAZ1")).isNull());
    cxmeProtokol->setFocus();
}

bool TFormZkouskaTNZ::DeleteProtocol()
{
    return DeleteProtocolRow();
}

bool TFormZkouskaTNZ::EditProtocol()
{
    return EditProtokolTNZ(*pFIBDataSetProtokoly);
}

// Writes the customer's key straight into the course dataset without an Append, so the caller must
// already have placed it on a new row. A cancelled dialog returns null, and then no tree node is
// added.
QStandardItem *TFormZkouskaTNZ::NewProtocol()
{
    const TCustomer customer = GetSelectedCustomer();
    db::DataSet &row = *pFIBDataSetProtokoly;
    row.SetValue(QStringLiteral("TYPODBER"), QString(customer.CustType));
    row.SetValue(QStringLiteral("ZO"), customer.ZO);
    row.SetValue(QStringLiteral("DIVIZE"), customer.Divize);
    row.SetValue(QStringLiteral("EVCISLO"), customer.EvCislo);
    row.SetValue(QStringLiteral("UZAVRENO"), 0);
    if (!EditProtokolTNZ(row))
        return nullptr;
    return AddSavedProtocolNode(FProtocolClass);
}

// Moves the course dataset to the node's row by its full key and reports whether it was found. The
// move is more than a check: SaveZkouska reads the date and the course key from that current row
// afterwards. The status text combines date and count, ending for example in ", 8 zkoušek"; when
// nothing is found it is cleared.
bool TFormZkouskaTNZ::LocateProtocol(QStandardItem *ANode)
{
    TProtocol *protocol = IsProtocolNode(ANode) ? GetNodeProtocol(ANode) : nullptr;
    bool found = false;
    if (protocol && pFIBDataSetProtokoly->Active()) {
        const TCustomer c = protocol->GetCustomer();
        pFIBDataSetProtokoly->First();
        found = pFIBDataSetProtokoly->Locate(QStringLiteral("TYPODBER;ZO;DIVIZE;EVCISLO;PROTOKOL"),
                                             {QString(c.CustType), c.ZO, c.Divize, c.EvCislo,
                                              protocol->GetProtocolNumber()});
    }
    if (!found) {
        sbProtocol->clear();
        return false;
    }
    const QDate date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY")).toDate();
    sbProtocol->setText(QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(", ") +
                        pFIBDataSetProtokoly->Value(QStringLiteral("POCETZKOUSEK")).toString() + QStringLiteral(" zkoušek"));
    return true;
}

bool TFormZkouskaTNZ::EditZkouska()
{
    // The base check runs first, and the correction dialog opens only if it returns true.
    return TFormZkouska::EditZkouska() && EditOpravaTNZ(*pFIBDataSetZkousky);
}

QString TFormZkouskaTNZ::GetCourseName() const
{
    return QStringLiteral("Zkoušky svářečů podle TNŽ");
}

// Gives the stamp text for the exam. With the box unticked it looks up the latest stamp not yet
// returned; two issued on the same day are decided by the higher ID. With the box ticked it
// inserts a new RAZIDLA row. Both run in the protocol transaction, so SaveZkouska must have
// started it, and its rollback also removes a stamp issued here.
QVariant TFormZkouskaTNZ::ExamStamp(qint64 AWelderID)
{
    TDM1 *dm = DM1();
    if (!cxcbRazidlo->isChecked())
        return db::Statement::QueryValue(dm->Database(), pFIBTransactionProtokoly.get(),
                                         QStringLiteral("select first 1 RAZIDLO from RAZIDLA\n"
                                                        "where IDSVARECE = :P_IDSVARECE and DATUMODEVZDANI is null\n"
                                                        "order by DATUMVYDANI desc, ID desc"),
                                         {{QStringLiteral("P_IDSVARECE"), AWelderID}});
    const QString stamp = cxteRazidlo->text().trimmed();
    // The insert statement is created on first use and kept for later saves, so both parameters
    // are set again for each welder.
    if (!FInsertRazidlo)
        FInsertRazidlo = std::make_unique<db::Statement>(dm->Database(), pFIBTransactionProtokoly.get(),
                                                         QStringLiteral("insert into RAZIDLA \n"
                                                                        "(IDSVARECE, RAZIDLO, DATUMVYDANI) \n"
                                                                        "values\n"
                                                                        "(:P_IDSVARECE, :P_RAZIDLO, CURRENT_DATE)"));
    FInsertRazidlo->SetParam(QStringLiteral("P_IDSVARECE"), AWelderID);
    FInsertRazidlo->SetParam(QStringLiteral("P_RAZIDLO"), stamp);
    FInsertRazidlo->Execute();
    FInsertRazidlo->Close();
    return stamp;
}

// Saves one exam with its stamp and card booking. Inputs and the selected course are checked
// before the transaction starts; the number check, stamp, dialog, exam row and card then follow
// inside it, and one commit ends them. An exception from any of those steps reaches the catch
// block, which undoes them and passes the exception on.
void TFormZkouskaTNZ::SaveZkouska()
{
    CheckControlFilled(cxmeProtokol, QStringLiteral("Číslo zkoušky je nutno zadat"));
    CheckControlFilled(cxcbTypDokladu, QStringLiteral("Typ průkazu totožnosti je nutno zadat"));
    CheckControlFilled(cxteCisloDokladu, QStringLiteral("Číslo průkazu totožnosti je nutno zadat"));
    CheckControlFilled(cxlcbZamestnavatel, QStringLiteral("Zaměstnavatele svářeče je nutno zadat"));
    TProtocol *protocol = GetSelectedProtocol();
    // LocateProtocol is called for its side effect too: it puts the course dataset on the selected
    // course, whose date and key are copied into the exam below.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    if (cxcbRazidlo->isChecked())
        CheckControlFilled(cxteRazidlo, QStringLiteral("Číslo razidla je nutno zadat"));
    // Leading zeros disappear here, so "007" is checked and stored as 7.
    const int number = cxmeProtokol->text().trimmed().toInt();
    // Taken as a copy, so the next number can still be worked out from it after RefreshForm.
    const TCustomer customer = protocol->GetCustomer();
    const qint64 welder = pFIBDataSetOsobni->Value(cIDSVARECE).toLongLong();
    db::DataSet &courses = *pFIBDataSetProtokoly;
    db::DataSet &exams = *pFIBDataSetZkousky;
    db::Transaction &transaction = *pFIBTransactionProtokoly;
    transaction.EnsureStarted();
    try {
        // The proposal is checked again under the series lock: a partner
        // of a shared series may have used the number meanwhile.
        if (DM1()->NumberSeries().IsTNZProtocolUsed(customer, number, &transaction))
            RaiseControlDataErrorFmt(cxmeProtokol, QStringLiteral("Číslo zkoušky %1 již v číselné řadě existuje"), number);
        const QVariant stamp = ExamStamp(welder);
        if (!exams.Active())
            ResyncProtocol();
        exams.Append();
        const QVariant date = courses.Value(QStringLiteral("DATUMZKOUSKY"));
        // The course date is put in before the dialog opens and so serves as a default the user
        // can change there. The fields written after the dialog are fixed by the window and
        // override whatever the dialog left in them.
        for (const char *field : {"DATUMZKOUSKY", "DATUMVIZUALNI", "DATUMTEORIE"})
            exams.SetValue(QString::fromLatin1(field), date);
        if (!EditZkouskaHook(exams, FENCode))
            Abort(); // the stamp issued above goes with the rest
        for (const char *field : {"TYPODBER", "ZO", "DIVIZE", "EVCISLO"})
            exams.SetValue(QString::fromLatin1(field), courses.Value(QString::fromLatin1(field)));
        exams.SetValue(QStringLiteral("CISLOKURZU"), courses.Value(QStringLiteral("PROTOKOL")));
        exams.SetValue(QStringLiteral("CISLOEN"), FENCode);
        exams.SetValue(QStringLiteral("PROTOKOL"), number);
        exams.SetValue(QStringLiteral("RAZIDLO"), stamp);
        exams.SetValue(cIDSVARECE, welder);
        exams.SetValue(QStringLiteral("ZAMESTNAVATEL"), EmployerValue(*cxlcbZamestnavatel));
        exams.SetValue(QStringLiteral("TYPDOKLADU"), cxcbTypDokladu->currentText().trimmed());
        exams.SetValue(QStringLiteral("CISLODOKLADU"), cxteCisloDokladu->text().trimmed());
        exams.SetValue(QStringLiteral("VYDATPRUKAZ"), cxcbVydatPrukaz->isChecked() ? 1 : 0);
        // Both results start as null, which ExamsSQL reports as an undecided C_PROSPEL until the
        // course's results are entered.
        exams.SetValue(QStringLiteral("TEORIE"), QVariant());
        exams.SetValue(QStringLiteral("PRAXE"), QVariant());
        exams.Post();
        // The card is booked with the exam: both are kept or neither.
        TPrukazRec card;
        BookWelderCard(transaction, card);
        transaction.CommitRetaining();
    } catch (...) {
        // An exception before or during Post can leave the row still being entered; it has to be
        // cancelled before the dataset can be closed and reopened below.
        if (exams.State() == db::DataSetState::Insert || exams.State() == db::DataSetState::Edit)
            exams.Cancel();
        if (transaction.Active())
            transaction.RollbackRetaining();
        // A failure after Post, such as in the card booking, leaves the dataset holding an exam
        // that the rollback has just removed from the database. Reopening makes the list match the
        // stored rows again.
        if (exams.Active()) {
            exams.Close();
            exams.Open();
        }
        throw;
    }
    RefreshForm();
    cxmeProtokol->setText(QString::number(NextExamNumber(customer)));
    protocol->Refresh(true);
}

// Does nothing without a selected course or when it is already closed. The exams are opened first
// because the results dialog works on that dataset. The window is refreshed whatever the dialog
// returns, and the base closing step follows only after a confirmation.
void TFormZkouskaTNZ::CloseTNZProtocol()
{
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol || protocol->GetClosed())
        return;
    if (!pFIBDataSetZkousky->Active())
        ResyncProtocol();
    const bool closed = CloseProtocolTNZ(*pFIBDataSetZkousky);
    RefreshForm();
    if (closed)
        CloseProtocolAction();
}

void TFormZkouskaTNZ::UpdateActions()
{
    // The base decides the states first and these two lines then override it; in the reverse order
    // the base could enable the certificate action again.
    TFormZkouska::UpdateActions();
    ActionPreviewProtocol->setEnabled(HasSelectedExams());
    ActionPreviewCertificate->setEnabled(false);
}

// Handles two print numbers itself and leaves the rest to the base window. 0 prints the protocol
// for the selected exams, and 4 prints the class book for the selected course or does nothing when
// none is selected. The progress display is optional and stays null without a main window.
void TFormZkouskaTNZ::DoPrint(const QVariant &AParams, bool APreview)
{
    TDM1 *dm = DM1();
    IMDBProgress *progress = dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr;
    switch (AParams.toInt()) {
    case 0:
        PrintReportGrid(progress, QStringLiteral("EV$PROTOKOL_ZKOUSKY_TNZ"), *tvWelder, APreview, nullptr, fcrSelected, {});
        break;
    case 4: {
        TProtocol *protocol = GetSelectedProtocol();
        if (protocol)
            PrintClassBook(*this, ClassBookProtocolSQL(*protocol), ClassBookExamsSQL(), APreview);
        break;
    }
    default:
        TFormZkouska::DoPrint(AParams, APreview);
        break;
    }
}

// The predicate compares the code, so the windows for 50715 and 50716 can be open side by side
// while a second call with the same code finds the existing one. Its cast relies on being offered
// windows of this class.
void ShowZkouskyTNZ(int ANormCode)
{
    TFormMDIChild::CreateForm(
        TFormZkouskaTNZ::staticMetaObject, [ANormCode] { return new TFormZkouskaTNZ(ANormCode); }, false,
        [ANormCode](TFormMDIChild *AForm) { return static_cast<TFormZkouskaTNZ *>(AForm)->ENCode() == ANormCode; });
}
