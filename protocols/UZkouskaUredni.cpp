/*
 * Shows a customer's courses in the exam window's tree and the exams of one EN table in its grid,
 * and extends the exam box with number, employer, card and stamp editors. The constructor checks
 * the table name and builds the widgets; InitForm then gives the datasets their statements and
 * only after that reads the courses. LocateProtocol moves the course dataset to the selected node,
 * and the key columns of that row have the same names as the parameters of the exam and welder
 * statements. Loading a welder refreshes the DEN rows and the employer, while InsertStamp writes
 * inside a transaction that the caller finishes.
 */
#include "protocols/UZkouskaUredni.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UCloseProtocolUredni.h"
#include "protocols/UEditProtokolUredni.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The exam tables of the EN and ISO kinds: the only names that go into the
// window's statements.
const QStringList cENTables{QStringLiteral("APROTOKOLYEN287"), QStringLiteral("APROTOKOLYEN1418"),
                            QStringLiteral("APROTOKOLYEN13133"), QStringLiteral("APROTOKOLYEN13067"),
                            QStringLiteral("APROTOKOLYEN17660")};

// The course's exams are counted in the window's table by the whole
// customer key: a school and a technologist may have equal numbers.
const QString cCoursesSQL = QStringLiteral(
    "select AKURZYUREDNI.*,\n"
    "extract(YEAR FROM DATUMZKOUSKY) as C_ROK,\n"
    "(select count(*) FROM %1\n"
    "where TYPODBER = AKURZYUREDNI.TYPODBER and ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and\n"
    "EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK\n"
    "from AKURZYUREDNI\n"
    "where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO\n"
    "order by PROTOKOL");

// Shared by the exam and the welder statement, so both must use the alias OSV. The exam's
// CISLOKURZU refers to the course's PROTOKOL; OSV.PROTOKOL is the exam's own number and must not
// be confused with it.
const QString cCourseCondition = QStringLiteral(
    "where OSV.TYPODBER = :TYPODBER and OSV.ZO = :ZO and OSV.DIVIZE = :DIVIZE and OSV.EVCISLO = :EVCISLO and "
    "OSV.CISLOKURZU = :PROTOKOL");

// %1 takes an optional extra column that must end with its own comma, %2 the exam table and %3 the
// course condition. C_PROSPEL has three states: PRAXE 1 with TEORIE null gives null, but PRAXE 0
// with TEORIE null already gives 0. C_FOTO is 0 without a photo or with one 3460 or more days old.
// The card number stays null unless the welder has no PRUKAZ1 and the exam has VYDATPRUKAZ = 1.
const QString cExamsSQL = QStringLiteral(
    "select OSV.*,\n"
    "%1"
    "case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1 \n"
    "     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0 \n"
    "     else null end AS C_PROSPEL,\n"
    "O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,\n"
    "O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,\n"
    "iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,\n"
    "PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO\n"
    "from %2 OSV inner join OSOBNI O\n"
    "on O.IDSVARECE = OSV.IDSVARECE\n"
    "left outer join PRUKAZY_VYDAT PV\n"
    "on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE\n"
    "%3\n"
    "order by OSV.PROTOKOL");

// The welders of the course in all five EN tables.
const QString cAcceptSQL = QStringLiteral(
    "select OSOBNI.* from\n"
    "(select OSV.IDSVARECE from VW_APROTOKOLYEN OSV\n"
    "%1\n"
    " group by OSV.IDSVARECE) as A\n"
    "inner join OSOBNI\n"
    "on OSOBNI.IDSVARECE = A.IDSVARECE");

// The latest C_DATUMPLATNOSTI comes first; WelderLoaded supplies the parameter.
const QString cDENSQL = QStringLiteral(
    "select * from DEN\n"
    "where IDSVARECE = :IDSVARECE\n"
    "order by C_DATUMPLATNOSTI desc");

// ZO 12, EVCISLO 7 and PROTOKOL 5 are shown as "12-007/5". C_PROSPEL differs from the exam grid's
// column: here a missing part keeps the result null even when the other part is 0. There is no
// where clause, so as it stands the statement covers the whole table.
const QString cFindSQL = QStringLiteral(
    "select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||\n"
    "A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,\n"
    "A.ZKOUSKA, A.DATUMZKOUSKY,\n"
    "cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1 \n"
    "     when A.TEORIE is null or A.PRAXE is null then null\n"
    "     else 0 end as type of BOOLEAN) as C_PROSPEL\n"
    ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' "
    "|| MNAR as C_DATUMNARMNAR \n"
    "from %1 A\n"
    "inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE");

// The date of issue is taken from the database server, so the clock of the workstation has no
// influence on it.
const QString cStampSQL = QStringLiteral(
    "insert into RAZIDLA \n"
    "(IDSVARECE, RAZIDLO, DATUMVYDANI) \n"
    "values\n"
    "(:P_IDSVARECE, :P_RAZIDLO, CURRENT_DATE)");

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

} // namespace

// ================================================================ protocol

QString TProtocolUredni::GetCaption() const
{
    const QString caption = TProtocol::GetCaption();
    // Nodes of other types, such as the years, have no exam date to append and keep the base
    // caption.
    if (GetNodeType() != ntProtocol)
        return caption;
    // Both values go in through one arg call, so a percent sequence inside the caption is not
    // taken for a placeholder.
    return QStringLiteral("%1 - %2").arg(caption, QLocale().toString(GetDate().date(), QLocale::ShortFormat));
}

// ================================================================== window

TFormZkouskaUredni::TFormZkouskaUredni(TTypZkousky AExamType, const QString &AOsvTableName, QWidget *AParent)
    : TFormZkouska(AParent), FExamType(AExamType), FOsvTableName(AOsvTableName)
{
    // A table name cannot be bound as a statement parameter and is pasted into the SQL text in
    // InitForm. This test therefore has to come before any use of the name; it is case-sensitive.
    if (!cENTables.contains(FOsvTableName))
        throw Exception(QStringLiteral("Chybný typ zkoušky"));
    DataSourceZkousky->SetCaption(QStringLiteral("PROTOKOL"), QStringLiteral("Č. zk."));
    DataSourceZkousky->SetCaption(QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"));
    DataSourceZkousky->SetCaption(QStringLiteral("C_FOTO"), QStringLiteral("Foto"));

    TDM1 *dm = DM1();
    pFIBDataSetD = new db::DataSet(&dm->Database(), this);
    pFIBDataSetD->setObjectName(QStringLiteral("pFIBDataSetD"));
    // The transaction belongs to the base class, which is constructed before this body runs; only
    // a raw pointer is handed over here.
    pFIBDataSetD->SetTransaction(pFIBTransactionFindZkouska.get());
    pFIBDataSetD->SetReadOnly(true);
    DataSourceD = new db::DataSetModel(pFIBDataSetD, this);

    // The cast gives null when the repository's editor is not a line edit. The plain QLineEdit
    // then takes its place, so the later calls on cxmeProtokol need no check.
    cxmeProtokol = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, gbZkouska));
    if (!cxmeProtokol)
        cxmeProtokol = new QLineEdit(gbZkouska);
    cxmeProtokol->setObjectName(QStringLiteral("cxmeProtokol"));
    cxcbVydatPrukaz = new QCheckBox(QStringLiteral("Vydat nový průkaz"), gbZkouska);
    cxcbVydatPrukaz->setObjectName(QStringLiteral("cxcbVydatPrukaz"));
    // The form receives the widget made by the repository, while the member keeps the combo that
    // LookupCombo finds for it; the two need not be the same object.
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnik, gbZkouska);
    cxlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    cxcbRazidlo = new QCheckBox(QStringLiteral("Přidělit razidlo č.:"), gbZkouska);
    cxcbRazidlo->setObjectName(QStringLiteral("cxcbRazidlo"));
    cxcbRazidlo->setToolTip(QStringLiteral("Přidělit razidlo svářeče"));
    cxteRazidlo = new QLineEdit(gbZkouska);
    cxteRazidlo->setObjectName(QStringLiteral("cxteRazidlo"));
    cxteRazidlo->setEnabled(false);
    cxteRazidlo->setProperty("Tag", 10); // follows its check box, not the box's state
    // The clicked signal comes from the user's action and not from setChecked. Code that changes
    // the box itself has to call RazidloClicked afterwards, as ClearWelder does.
    connect(cxcbRazidlo, &QCheckBox::clicked, this, [this] { RazidloClicked(); });

    FExamForm = new QFormLayout;
    FExamForm->addRow(new QLabel(QStringLiteral("Číslo zkoušky:"), gbZkouska), cxmeProtokol);
    FExamForm->addRow(new QLabel(QStringLiteral("Zaměstnavatel:"), gbZkouska), zamestnavatel);
    FExamForm->addRow(QString(), cxcbVydatPrukaz);
    auto *stamp = new QHBoxLayout;
    stamp->addWidget(cxcbRazidlo);
    stamp->addWidget(cxteRazidlo, 1);
    FExamForm->addRow(stamp);
    // Position 0 puts these rows above whatever the base class has already placed in the box. The
    // cast requires the box to have a QVBoxLayout.
    static_cast<QVBoxLayout *>(gbZkouska->layout())->insertLayout(0, FExamForm);

    // The course is closed through its close dialog first.
    CloseThroughResults(ExecuteCloseProtocolUredni);
}

void TFormZkouskaUredni::InitForm()
{
    TFormZkouska::InitForm();
    // Only tzEN17660 gets this column: DRUH 1 and DRUHSPOJE 2 give "1-2", and a null in either
    // makes it null. For the other kinds the text is empty and the placeholder simply disappears.
    const QString extra = FExamType == tzEN17660 ? QStringLiteral("OSV.DRUH || '-' || OSV.DRUHSPOJE as C_DRUHSPOJE,\n") : QString();
    pFIBDataSetProtokoly->SetSelectSQL(cCoursesSQL.arg(FOsvTableName));
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("AKURZYUREDNI"));
    pFIBDataSetZkousky->SetSelectSQL(cExamsSQL.arg(extra, FOsvTableName, cCourseCondition));
    // The select joins the exams with OSOBNI and PRUKAZY_VYDAT, so the one table that takes the
    // changes has to be named separately.
    pFIBDataSetZkousky->SetUpdateTable(FOsvTableName);
    pFIBDataSetAccept->SetSelectSQL(cAcceptSQL.arg(cCourseCondition));
    pFIBDataSetD->SetSelectSQL(cDENSQL);
    pFIBDataSetFindZkouska->SetSelectSQL(cFindSQL.arg(FOsvTableName));
    TDM1 *dm = DM1();
    // Keeps typed text within the width of the database column. A size of 0 or less leaves the
    // editor's limit alone, and lineEdit() is null when the combo is not editable.
    if (const int size = dm->GetFieldSize(QStringLiteral("OSOBNI"), QStringLiteral("ZAMESTNAVATEL")); size > 0)
        if (QLineEdit *edit = cxlcbZamestnavatel->lineEdit())
            edit->setMaxLength(size);
    if (const int size = dm->GetFieldSize(QStringLiteral("RAZIDLA"), QStringLiteral("RAZIDLO")); size > 0)
        cxteRazidlo->setMaxLength(size);
    // Must follow the statements above, because the courses are read through them.
    RefreshProtocols();
    cxmeProtokol->setText(QString::number(NextExamNumber()));
}

// Proposes 1 while no customer is chosen; with 41 as the customer's last number it proposes 42.
// Nothing is reserved here.
int TFormZkouskaUredni::NextExamNumber()
{
    const TCustomer customer = GetSelectedCustomer();
    if (customer.IsEmpty())
        return 1;
    return DM1()->GetLastENProtocol(customer) + 1;
}

void TFormZkouskaUredni::cbxOdberChange()
{
    TFormZkouska::cbxOdberChange();
    // Replaces whatever number was in the editor, typed or proposed, because the numbering depends
    // on the customer.
    cxmeProtokol->setText(QString::number(NextExamNumber()));
}

void TFormZkouskaUredni::LoadProtocols()
{
    TFormZkouska::LoadProtocols();
    // The node class comes from FProtocolClass, so a derived window changes the type of its course
    // nodes by setting that member rather than by overriding this method.
    FillProtocolTree(FProtocolClass);
}

// Writes the customer's key into the dataset's current row before the dialog opens, so the caller
// must have prepared that row for a new course. A dialog that returns false gives nullptr and no
// node is added.
QStandardItem *TFormZkouskaUredni::NewProtocol()
{
    const TCustomer customer = GetSelectedCustomer();
    db::DataSet &row = *pFIBDataSetProtokoly;
    row.SetValue(QStringLiteral("TYPODBER"), QString(customer.CustType));
    row.SetValue(QStringLiteral("ZO"), customer.ZO);
    row.SetValue(QStringLiteral("DIVIZE"), customer.Divize);
    row.SetValue(QStringLiteral("EVCISLO"), customer.EvCislo);
    if (!EditProtokolUredni(row))
        return nullptr;
    // The row as stored, with its year.
    row.Refresh();
    // C_ROK is computed by the select from DATUMZKOUSKY and is not entered in the dialog, which is
    // why the row is refreshed first. An exam on 20 November 2023 goes under the year 2023.
    QStandardItem *year = AddYearNode(row.Value(QStringLiteral("C_ROK")).toInt(), pFIBDataSetProtokoly);
    return AddProtocolNode(year, FProtocolClass, pFIBDataSetProtokoly);
}

bool TFormZkouskaUredni::EditProtocol()
{
    return EditProtokolUredni(*pFIBDataSetProtokoly);
}

bool TFormZkouskaUredni::DeleteProtocol()
{
    return DeleteProtocolRow();
}

bool TFormZkouskaUredni::LocateProtocol(QStandardItem *ANode)
{
    // Year nodes and other non-course nodes give null here, which ends in the cleared status text
    // and false.
    TProtocol *protocol = IsProtocolNode(ANode) ? GetNodeProtocol(ANode) : nullptr;
    bool found = false;
    if (protocol && pFIBDataSetProtokoly->Active()) {
        // Remembered before the cursor moves. An empty dataset gives an empty list, which differs
        // from any pair, so finding a course then also clears the print marks. Going from course
        // 12 to 13 clears them, while locating 12 again keeps them.
        const QVariantList before = pFIBDataSetProtokoly->IsEmpty()
                                        ? QVariantList()
                                        : QVariantList{pFIBDataSetProtokoly->Value(QStringLiteral("TYPODBER")),
                                                       pFIBDataSetProtokoly->Value(QStringLiteral("PROTOKOL"))};
        const TCustomer c = protocol->GetCustomer();
        pFIBDataSetProtokoly->First();
        // Course numbers repeat between customers, so the whole customer key takes part in the
        // search and not just PROTOKOL.
        found = pFIBDataSetProtokoly->Locate(QStringLiteral("TYPODBER;ZO;DIVIZE;EVCISLO;PROTOKOL"),
                                             {QString(c.CustType), c.ZO, c.Divize, c.EvCislo,
                                              protocol->GetProtocolNumber()});
        // Another course: the exams marked for printing are not its own.
        if (found && before != QVariantList{pFIBDataSetProtokoly->Value(QStringLiteral("TYPODBER")),
                                            pFIBDataSetProtokoly->Value(QStringLiteral("PROTOKOL"))})
            ActionUnselectPrintAllZk->trigger();
    }
    if (!found) {
        sbProtocol->clear();
        return false;
    }
    const QDate date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY")).toDate();
    // The number of exams is a subselect of the course row, so it shows the state when that row
    // was last read.
    sbProtocol->setText(QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(", ") +
                        pFIBDataSetProtokoly->Value(QStringLiteral("POCETZKOUSEK")).toString() +
                        QStringLiteral(" zkoušek"));
    return true;
}

void TFormZkouskaUredni::ClearWelder()
{
    TFormZkouska::ClearWelder();
    // SetKeyValue belongs to TMLookupComboBox, while the member is declared as QComboBox. The cast
    // relies on the constructor having obtained the combo through LookupCombo.
    static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)->SetKeyValue(QVariant());
    cxcbRazidlo->setChecked(false);
    RazidloClicked();
}

void TFormZkouskaUredni::WelderLoaded(bool ALoaded, bool, const QString &)
{
    if (!ALoaded || !pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty()) {
        // Without a welder the list is closed, so the DEN rows of the previous one do not stay on
        // view.
        pFIBDataSetD->Close();
        return;
    }
    // The query has to run again for the new welder: it is closed, given the new key and reopened.
    pFIBDataSetD->Close();
    pFIBDataSetD->SetParam(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
    pFIBDataSetD->Open();
    // Offers the employer stored with the welder as the exam's employer.
    static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)
        ->SetKeyValue(pFIBDataSetOsobni->Value(QStringLiteral("ZAMESTNAVATEL")));
}

void TFormZkouskaUredni::RazidloClicked()
{
    const bool on = cxcbRazidlo->isChecked();
    cxteRazidlo->setEnabled(on);
    // An unticked box leaves no old number behind that would reappear at the next tick.
    if (!on)
        cxteRazidlo->clear();
}

void TFormZkouskaUredni::InsertStamp(db::Transaction &ATransaction)
{
    if (!cxcbRazidlo->isChecked())
        return;
    // Stands before EnsureStarted, so a missing number is refused before this method starts a
    // transaction or writes anything.
    CheckControlFilled(cxteRazidlo, QStringLiteral("Číslo razidla je nutno zadat"));
    ATransaction.EnsureStarted();
    // The welder is taken from the current row of pFIBDataSetOsobni, so that dataset must still
    // stand on the person being examined. Nothing is committed here.
    db::Statement::ExecuteSql(DM1()->Database(), &ATransaction, cStampSQL,
                              {{QStringLiteral("P_IDSVARECE"), pFIBDataSetOsobni->Value(cIDSVARECE)},
                               {QStringLiteral("P_RAZIDLO"), cxteRazidlo->text().trimmed()}});
}

