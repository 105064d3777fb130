/*
 * Runs the plastics welding exam window: choosing a school by its ATB number, its courses, the
 * exams entered in them, and the welder's own certificate records. The chosen ATB selects the
 * courses and the exam number series and is remembered per user. A designation typed in, or a
 * record picked for prolonging, goes through ProlongRecord to fill the exam kind and certificate
 * number, and SaveZkouska writes the exam from those editors. Exams are written in the protocol
 * transaction, certificate records in the welder's transaction, so the two are committed
 * independently. Closing a course first asks for its results and then continues with the base
 * window's closing step.
 */
#include "protocols/UZkouskaTPG927.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UDMPresets.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMLookupComboBox.h"
#include "core/UMPresetList.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersTPGExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "protocols/UClassBook.h"
#include "protocols/UCloseProtocolTPG927.h"
#include "protocols/UEditProtokolTPG927.h"
#include "protocols/UOpravaTPG927.h"
#include "registers/UEditDTPG927.h"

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
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");
const QString cZKOUSKA = QStringLiteral("ZKOUSKA");
const QString cTYPZKOUSKY = QStringLiteral("TYPZKOUSKY");
const QString cVYSVEDCENI = QStringLiteral("VYSVEDCENI");
const QString cC_PLATNOST = QStringLiteral("C_PLATNOST");

// A course is identified by ATB and course number together, and the exam count uses the same pair.
// LoadProtocols passes the selected ATB; when none is selected the parameter is null, the
// comparison matches no row and the list stays empty.
const QString cProtocolsSQL = QStringLiteral(
    "select APT.*, extract(YEAR from DATUMZKOUSKY) as C_ROK,\n"
    "(select count(*) from ATPG927 A\n"
    " where A.ATB = APT.ATB and A.CISLOKURZU = APT.CISLOKURZU) as POCETZKOUSEK\n"
    "from APROTOKOLYTPG927 APT\n"
    "where ATB = :P_ATB\n"
    "order by CISLOKURZU");
// Any failed part fails the exam; otherwise a missing part leaves it open.
const QString cExamsSQL = QStringLiteral(
    "select A.*,\n"
    "case when A.TEORIE_PISEMNA=0 or A.TEORIE_USTNI=0 or A.PRAXE=0 then 0\n"
    "     when A.TEORIE_PISEMNA + A.TEORIE_USTNI + A.PRAXE is null then null\n"
    "     else 1 end as C_PROSPEL,\n"
    "O.C_JMENO, O.DATUMNAR, O.MNAR\n"
    "from ATPG927 A inner join OSOBNI O\n"
    "on O.IDSVARECE = A.IDSVARECE\n"
    "where ATB = :ATB and CISLOKURZU = :CISLOKURZU\n"
    "order by ID");
// Uses the same result rule as the exam list: parts 1, null and 0 give 0 because a failed part is
// tested first, while 1, null and 1 give null because the sum with a missing part is null.
// C_PROTOKOL joins ATB and course number, so ATB 123 and course 4 read "123/4".
const QString cFindSQL = QStringLiteral(
    "select (A.ATB || '/' || A.CISLOKURZU) as C_PROTOKOL, A.ZKOUSKA,\n"
    "case when A.TEORIE_PISEMNA=0 or A.TEORIE_USTNI=0 or A.PRAXE=0 then 0\n"
    "     when A.TEORIE_PISEMNA + A.TEORIE_USTNI + A.PRAXE is null then null\n"
    "     else 1 end as C_PROSPEL,\n"
    "O.C_JMENO, O.DATUMNAR, O.DATUMNAR1, O.PRIJMENI, O.MNAR, P.DATUMZKOUSKY,\n"
    "extract(Day from O.DATUMNAR) || '.' || extract(Month from O.DATUMNAR) || '.' || extract(Year from O.DATUMNAR) "
    "|| ', ' || O.MNAR as C_DATUMNARMNAR\n"
    "from ATPG927 A\n"
    "inner join OSOBNI O on O.IDSVARECE = A.IDSVARECE\n"
    "inner join APROTOKOLYTPG927 P on P.ATB = A.ATB and P.CISLOKURZU = A.CISLOKURZU");
// The group by reduces a welder with several exams in the course to one row before his personal
// data are joined.
const QString cAcceptSQL = QStringLiteral(
    "select OSOBNI.* from\n"
    "(select IDSVARECE from ATPG927 A\n"
    " where A.ATB = :ATB and A.CISLOKURZU = :CISLOKURZU\n"
    " group by IDSVARECE) as A\n"
    "inner join OSOBNI\n"
    "on OSOBNI.IDSVARECE = A.IDSVARECE");
// The welder's records, the longest valid first.
const QString cDTPG927SQL = QStringLiteral(
    "select DTPG927.*, dateadd(2 year to DATUMZKOUSKY) as C_PLATNOST\n"
    "from DTPG927\n"
    "where IDSVARECE = :IDSVARECE\n"
    "order by C_PLATNOST desc");
// The class book's course: the school's key and the course number as the
// template's PROTOKOL; ATB and course number are parameters.
const QString cClassBookProtocolSQL = QStringLiteral(
    "select APP.*, ZACATEK as KURZOD, KONEC as KURZDO,\r\n"
    "       S.ADRESA, 'S' as TYPODBER, S.ZO, S.DIVIZE, S.EVCISLO, APP.CISLOKURZU as PROTOKOL\r\n"
    "from APROTOKOLYTPG927 as APP\r\n"
    "inner join SKOLY S\r\n"
    "on S.ATBPLASTY = APP.ATB\r\n"
    "where APP.ATB = :ATB and APP.CISLOKURZU = :CISLOKURZU");
// Takes the same two parameters as the course select above, so DoPrint can serve both with one
// parameter list.
const QString cClassBookExamsSQL = QStringLiteral(
    "select AP.*, O.C_JMENO\r\n"
    "from ATPG927 as AP\r\n"
    "inner join OSOBNI O\r\n"
    "on O.IDSVARECE = AP.IDSVARECE\r\n"
    "where ATB = :ATB and CISLOKURZU = :CISLOKURZU\r\n"
    "order by O.PRIJMENI, AP.IDSVARECE");

const QString cNoPlasticsSchool = QStringLiteral(
    "Pro zadávání zkoušek svářečů plastů je třeba nejprve zadat školu v nastavení aplikace a přiřadit ji číslo ATB");

// The exam kind's text in a grid.
class TExamTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Translates the number only for display. The dataset keeps the numeric kind, which
    // ProlongRecord reads to work out the next one; a null kind shows as an empty cell.
    QString displayText(const QVariant &AValue, const QLocale &) const override
    {
        return AValue.isNull() ? QString() : TTPG927ExamTypeRec::Create(AValue.toInt()).Text;
    }
};

// Decides when SaveZkouska insists on a certificate number: for kinds 1 and 2. With another kind
// the field may stay empty and is then stored as null.
bool IsKindWithCertificate(const QVariant &AKind)
{
    return !AKind.isNull() && (AKind.toInt() == 1 || AKind.toInt() == 2);
}

} // namespace

// ================================================================ protocol

void TProtocolTPG927::Assign(const TProtocol &ASource)
{
    TProtocol::Assign(ASource);
    // A source of another protocol class has none of these four values, so the cast fails and the
    // present ones stay as they are.
    if (const auto *own = dynamic_cast<const TProtocolTPG927 *>(&ASource)) {
        FATB = own->FATB;
        FTestSystem = own->FTestSystem;
        FTechnolog = own->FTechnolog;
        FInstruktor = own->FInstruktor;
    }
}

// The base part runs first because it may refresh the dataset that the fields below are read from.
// A field that ReadField cannot deliver leaves the previous value in place.
void TProtocolTPG927::Refresh(bool ARefreshDataset)
{
    TProtocol::Refresh(ARefreshDataset);
    QVariant value;
    if (ReadField(QStringLiteral("ATB"), value))
        FATB = value.toInt();
    // Kept as a QVariant, so that a course without a test system stays distinguishable from one
    // whose system number is 0; GetCaption depends on that difference.
    if (ReadField(QStringLiteral("TYPSYSTEMU"), value))
        FTestSystem = value;
    if (ReadField(QStringLiteral("TECHNOLOG"), value))
        FTechnolog = value.toString().trimmed();
    if (ReadField(QStringLiteral("INSTRUKTOR"), value))
        FInstruktor = value.toString().trimmed();
}

QString TProtocolTPG927::GetCaption() const
{
    // Nodes that are not courses keep the base caption. A null test system is turned into an empty
    // text and not passed to the conversion, where it would count as number 0.
    if (GetNodeType() != ntProtocol)
        return TProtocol::GetCaption();
    const QString system = FTestSystem.isNull() ? QString()
                                                : TestSystemToStr(static_cast<TTestSystem>(FTestSystem.toInt()));
    return QStringLiteral("Kurz č. %1 v systému %2").arg(GetProtocolNumber()).arg(system);
}

QString TProtocolTPG927::GetHint() const
{
    if (GetNodeType() != ntProtocol)
        return TProtocol::GetHint();
    QString hint = QStringLiteral("Kurz č.: %1\r\nDatum zkoušky: %2\r\n")
                       .arg(GetProtocolNumber())
                       .arg(QLocale().toString(GetDate().date(), QLocale::ShortFormat));
    // The technologist and instructor lines appear only when filled in, so a course with neither
    // has a hint of three lines: number, date and count.
    if (!FTechnolog.isEmpty())
        hint += QStringLiteral("Technolog: ") + FTechnolog + QStringLiteral("\r\n");
    if (!FInstruktor.isEmpty())
        hint += QStringLiteral("Instruktor: ") + FInstruktor + QStringLiteral("\r\n");
    return hint + QStringLiteral("Počet zkoušek: ") + QString::number(GetRecordCount());
}

// ================================================================== window

TFormZkouskaTPG927::TFormZkouskaTPG927(QWidget *AParent) : TFormZkouska(AParent)
{
    setWindowTitle(QStringLiteral("Zkoušky podle TPG 927 04(05)"));
    FAllowSchool = true;
    FAllowTechnologist = false;
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLTPG927");
    // The selects are set here already, while the update tables and the first load wait for
    // InitForm.
    pFIBDataSetProtokoly->SetSelectSQL(cProtocolsSQL);
    pFIBDataSetZkousky->SetSelectSQL(cExamsSQL);
    pFIBDataSetAccept->SetSelectSQL(cAcceptSQL);
    pFIBDataSetFindZkouska->SetSelectSQL(cFindSQL);
    DataSourceZkousky->SetCaption(cZKOUSKA, QStringLiteral("Zkouška"));

    // The customer box works with the ATB number as its key and shows POPIS, so KeyValue,
    // SelectedATB and the remembered setting all deal in ATB numbers.
    cbxOdber->SetKeyFieldNames(QStringLiteral("ATB"));
    cbxOdber->SetListFieldName(QStringLiteral("POPIS"));
    cbxOdber->setToolTip(QStringLiteral("Číslo ATB"));

    // The welder's own records, read and written in the welder's transaction.
    pFIBdsDTPG927 = new db::DataSet(pFIBDataSetOsobni->Database(), this);
    pFIBdsDTPG927->setObjectName(QStringLiteral("pFIBdsDTPG927"));
    pFIBdsDTPG927->SetTransaction(pFIBTransactionOsobni.get());
    pFIBdsDTPG927->SetUpdateTransaction(pFIBTransactionOsobni.get());
    pFIBdsDTPG927->SetSelectSQL(cDTPG927SQL);
    pFIBdsDTPG927->SetUpdateTable(QStringLiteral("DTPG927"));
    // Asks before the row is deleted, with the second button as the default, so pressing Enter
    // does not confirm. Abort leaves Delete with an exception, which DeleteDTPG927Exam catches
    // before its commit.
    pFIBdsDTPG927->BeforeDelete = [](db::DataSet &) {
        if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit zkoušku?"), MEMsgFlags::mbDefButton2))
            Abort();
    };

    ActionPreviewCertificate->setText(QStringLiteral("Protokoly"));
    ActionPreviewCertificate->setToolTip(QStringLiteral("Tisk protokolů o zkoušce"));
    ActionPreviewCertificate->setStatusTip(QStringLiteral("Tisk protokolů o zkoušce"));
    ActionPreviewProtocol->setVisible(false);
    ActionPreviewRequestForExam = new QAction(QStringLiteral("Žádost o složení zkoušky"), this);
    ActionPreviewRequestForExam->setToolTip(QStringLiteral("Tisk žádosti o složení zkoušky"));
    connect(ActionPreviewRequestForExam, &QAction::triggered, this, [this] { MDBGuarded([this] { PrintReport(10, true); }); });
    // Follows the selection directly, so the request action changes state with each change of
    // selected exams and not just when RefreshForm runs.
    connect(tvWelder->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ActionPreviewRequestForExam->setEnabled(HasSelectedExams()); });
    // Puts the request action into each menu that already holds the certificate action, just
    // before the cards item, so the new entry needs no knowledge of which menus the base window
    // built.
    for (QObject *owner : ActionPreviewCertificate->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(owner))
            menu->insertAction(ActionPreviewCards, ActionPreviewRequestForExam);

    ActionInsertDTPG927Exam = RecordAction(QStringLiteral("Přidat záznam"), QStringLiteral("Přidat nový záznam o zkoušce"),
                                           &TFormZkouskaTPG927::InsertDTPG927Exam);
    ActionEditDTPG927Exam = RecordAction(QStringLiteral("Opravit záznam"), QStringLiteral("Opravit záznam o zkoušce"),
                                         &TFormZkouskaTPG927::EditDTPG927Exam);
    ActionDeleteDTPG927Exam = RecordAction(QStringLiteral("Odstranit záznam"), QStringLiteral("Odstranit záznam o zkoušce"),
                                           &TFormZkouskaTPG927::DeleteDTPG927Exam);
    ActionProlongDTPGExam = RecordAction(QStringLiteral("Prodloužit platnost"),
                                         QStringLiteral("Použít záznam zkoušky pro vydání nové zkoušky"),
                                         &TFormZkouskaTPG927::ProlongDTPGExam);

    // The certificate records.
    cxGridDTPG927 = new QTabWidget(gbZkouska);
    cxGridDTPG927->setObjectName(QStringLiteral("cxGridDTPG927"));
    tvDTPG927 = new QTableView(cxGridDTPG927);
    tvDTPG927->setObjectName(QStringLiteral("tvDTPG927"));
    auto *records = new db::DataSetModel(pFIBdsDTPG927, tvDTPG927);
    records->SetCaption(cZKOUSKA, QStringLiteral("Zkouška"));
    records->SetCaption(cTYPZKOUSKY, QStringLiteral("Typ zkoušky"));
    records->SetCaption(cC_PLATNOST, QStringLiteral("Platnost"));
    tvDTPG927->setModel(records);
    tvDTPG927->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDTPG927->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDTPG927->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDTPG927->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The view's context menu is made of its own actions, so adding them here is what creates the
    // menu, in this order.
    for (QAction *a : {ActionInsertDTPG927Exam, ActionEditDTPG927Exam, ActionDeleteDTPG927Exam, ActionProlongDTPGExam})
        tvDTPG927->addAction(a);
    auto *validity = new TMGridStyleDelegate(TMGridStyleRule::Platnost, tvDTPG927);
    auto *kind = new TExamTypeDelegate(tvDTPG927);
    // Columns are known once the dataset is open, and the select starts with "DTPG927.*", so
    // visibility and delegates are assigned by field name after each reset. Passing nullptr
    // returns a column to the view's normal delegate. The view does not own column delegates; both
    // are children of the view and so live as long as it does.
    connect(records, &QAbstractItemModel::modelReset, tvDTPG927, [this, validity, kind] {
        for (int column = 0; column < pFIBdsDTPG927->FieldCount(); ++column) {
            const QString name = pFIBdsDTPG927->Field(column).Name;
            tvDTPG927->setColumnHidden(column, name != cZKOUSKA && name != cTYPZKOUSKY && name != cC_PLATNOST);
            tvDTPG927->setItemDelegateForColumn(column, name == cC_PLATNOST ? static_cast<QStyledItemDelegate *>(validity)
                                                        : name == cTYPZKOUSKY ? kind
                                                                              : nullptr);
        }
        UpdateDTPG927Actions();
    });
    // Connected after setModel on purpose: setting a model gives the view a new selection model,
    // and a connection made earlier would stay on the old one.
    connect(tvDTPG927->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateDTPG927Actions(); });
    connect(tvDTPG927, &QTableView::doubleClicked, ActionEditDTPG927Exam, &QAction::trigger);
    cxGridDTPG927->addTab(tvDTPG927, QStringLiteral("Základní zkoušky"));

    // The exam's editors.
    cxteZkouska = new QLineEdit(gbZkouska);
    cxteZkouska->setObjectName(QStringLiteral("cxteZkouska"));
    // The signal comes on Enter as well as on leaving the field, so ZkouskaChanged has to cope
    // with being called repeatedly for the same text.
    connect(cxteZkouska, &QLineEdit::editingFinished, this, [this] { MDBGuarded([this] { ZkouskaChanged(); }); });
    cxteOsvedceni = new QLineEdit(gbZkouska);
    cxteOsvedceni->setObjectName(QStringLiteral("cxteOsvedceni"));
    cxlcbTypZkousky =
        qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbTPGExamType, gbZkouska));
    cxlcbTypZkousky->setObjectName(QStringLiteral("cxlcbTypZkousky"));
    cxmeCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, gbZkouska));
    cxmeCisloZkousky->setObjectName(QStringLiteral("cxmeCisloZkousky"));
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnikFixed, gbZkouska);
    // The repository returns a composite widget for the employer. The layout gets the whole
    // widget, while the combo inside it is kept for reading and setting the value.
    cxlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    cxcbOpakovanaZkouska = new QCheckBox(QStringLiteral("Opakovaná zkouška"), gbZkouska);
    cxcbOpakovanaZkouska->setObjectName(QStringLiteral("cxcbOpakovanaZkouska"));

    auto *designation = new QHBoxLayout;
    designation->addWidget(cxteZkouska, 2);
    designation->addWidget(cxteOsvedceni, 1);
    auto *number = new QHBoxLayout;
    number->addWidget(cxlcbTypZkousky, 2);
    number->addWidget(cxmeCisloZkousky, 1);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Označení zkoušky a číslo osvědčení:"), gbZkouska), designation);
    form->addRow(new QLabel(QStringLiteral("Typ a číslo zkoušky:"), gbZkouska), number);
    form->addRow(new QLabel(QStringLiteral("Zaměstnavatel:"), gbZkouska), zamestnavatel);
    form->addRow(QString(), cxcbOpakovanaZkouska);
    // Places the certificate records first and the exam form second, above whatever the base put
    // into the group box.
    if (auto *layout = qobject_cast<QVBoxLayout *>(gbZkouska->layout())) {
        layout->insertWidget(0, cxGridDTPG927);
        layout->insertLayout(1, form);
    }

    // The close dialog comes before the question and the procedure.
    QObject::disconnect(ActionCloseProtocol, &QAction::triggered, nullptr, nullptr);
    // The disconnect just above removes the base window's handler too; otherwise one click would
    // also start the base closing step without the results dialog.
    connect(ActionCloseProtocol, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            CloseTPG927Protocol();
            UpdateActions();
        });
    });
    // No welder is loaded yet and the records dataset is closed, so this first call disables all
    // four record actions.
    UpdateDTPG927Actions();
}

// Builds an action whose slot runs under MDBGuarded, so exceptions from the record methods end up
// there. The enabled states are worked out again after a slot that returns normally, since
// inserting or deleting can change whether any rows are left.
QAction *TFormZkouskaTPG927::RecordAction(const QString &ACaption, const QString &AHint,
                                          void (TFormZkouskaTPG927::*ASlot)())
{
    auto *action = new QAction(ACaption, this);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    connect(action, &QAction::triggered, this, [this, ASlot] {
        MDBGuarded([this, ASlot] {
            (this->*ASlot)();
            UpdateDTPG927Actions();
        });
    });
    return action;
}

// Names the tables that the course and exam datasets write to, limits the certificate number to
// the size of its column, and then clears the welder and loads the courses. The update tables are
// set before the load, so the datasets are ready for editing once courses appear.
void TFormZkouskaTPG927::InitForm()
{
    TFormZkouska::InitForm();
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("APROTOKOLYTPG927"));
    pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("ATPG927"));
    if (TDM1 *dm = DM1()) {
        const int size = dm->GetFieldSize(QStringLiteral("ATPG927"), cVYSVEDCENI);
        if (size > 0)
            cxteOsvedceni->setMaxLength(size);
    }
    ClearWelder();
    ActionRefreshProtocols->trigger();
}

// The base may enable the protocol preview according to its own rules; this window does not offer
// that action, so it is switched off again after the base has run.
void TFormZkouskaTPG927::RefreshForm()
{
    TFormZkouska::RefreshForm();
    ActionPreviewProtocol->setEnabled(false);
    ActionPreviewRequestForExam->setEnabled(HasSelectedExams());
    UpdateDTPG927Actions();
}

// ---------------------------------------------------------------- customer

QString TFormZkouskaTPG927::SettingsKey() const
{
    // The user name is part of the key, so users sharing a computer account keep separate choices.
    // Without a data module the name is empty.
    TDM1 *dm = DM1();
    return CustomerSelectionKey(cbxOdber, dm ? dm->GetUserName() : QString());
}

// Copies the preset list of schools into the window's own list and restores the last chosen ATB. A
// missing or empty list raises the message asking for a school in the settings; the window is
// closed and the exception passed on, because without an ATB there is nothing to work with.
void TFormZkouskaTPG927::LoadCustomerList()
{
    // More than one field means that an earlier call already filled the list. Returning here also
    // avoids doubling the rows and connecting the change signal twice.
    if (dxmdOdber->FieldCount() > 1)
        return;
    try {
        TDMPresets *presets = DMPresets();
        TMPresetList *source = presets ? presets->List(QStringLiteral("dxmdATBPlasty")) : nullptr;
        if (!source)
            throw Exception(cNoPlasticsSchool);
        // The fields are copied before the rows because the row values are appended by position in
        // the same field order.
        dxmdOdber->SetFields(source->Fields());
        for (int row = 0; row < source->RowCount(); ++row) {
            QVariantList values;
            for (int field = 0; field < source->FieldCount(); ++field)
                values << source->Value(row, field);
            dxmdOdber->AppendRow(values);
        }
        if (dxmdOdber->RowCount() == 0)
            throw Exception(cNoPlasticsSchool);
        cbxOdber->SetListSource(dxmdOdber);
        // The window's property store: the ATB chosen last time.
        auto settings = MEOpenHive(TMEHive::User);
        const QVariant stored = settings->value(SettingsKey() + QLatin1Char('/') + StoredATBName());
        // A remembered ATB may no longer be among the presets, so it is used only if the list
        // still contains it; otherwise the first row is chosen below.
        if (stored.isValid() && cbxOdber->FindKeyRow(stored.toInt()) >= 0)
            cbxOdber->SetKeyValue(stored.toInt());
        if (cbxOdber->KeyValue().isNull())
            cbxOdber->setCurrentIndex(0);
        // Connected after the initial choice, so restoring the remembered ATB does not set off
        // cbxOdberChange while the window is still being set up.
        connect(cbxOdber, &TMLookupComboBox::KeyValueChanged, this, [this] { MDBGuarded([this] { cbxOdberChange(); }); });
    } catch (...) {
        // The window's opener destroys it when its initialisation fails.
        close();
        throw;
    }
}

// Remembers the chosen ATB for the next opening. It does nothing while the list has fewer than two
// fields: if LoadCustomerList failed, the empty selection would otherwise delete the stored value.
// A write error is reported and not passed on, so the caller carries on.
void TFormZkouskaTPG927::SaveCustomer()
{
    if (!cbxOdber || dxmdOdber->FieldCount() < 2)
        return;
    try {
        auto settings = MEOpenHive(TMEHive::User);
        const QVariant atb = SelectedATB();
        if (atb.isNull())
            settings->remove(SettingsKey() + QLatin1Char('/') + StoredATBName());
        else
            settings->setValue(SettingsKey() + QLatin1Char('/') + StoredATBName(), atb.toInt());
    } catch (const std::exception &e) {
        MDBHandleException(e);
    }
}

// Gives the ATB as an integer or a null value. Callers test for null, so no selection must not
// turn into 0.
QVariant TFormZkouskaTPG927::SelectedATB() const
{
    const QVariant value = cbxOdber->KeyValue();
    if (value.isNull() || !value.isValid())
        return QVariant();
    return value.toInt();
}

// The ATB is translated to the school's customer key through the number series. With no ATB or no
// data module an empty customer is returned, so callers have to expect one.
TCustomer TFormZkouskaTPG927::GetSelectedCustomer() const
{
    const QVariant atb = SelectedATB();
    TDM1 *dm = DM1();
    if (atb.isNull() || !dm)
        return TCustomer();
    return dm->NumberSeries().GetCustomerFromATB(atb.toInt());
}

// Proposes the next number in the school's series: 41 as the last number gives 42, and a null
// result converts to 0 and gives 1. It is not a reservation; SaveZkouska checks the number again.
int TFormZkouskaTPG927::NextExamNumber() const
{
    const QVariant atb = SelectedATB();
    if (atb.isNull())
        return 1;
    return DM1()->NumberSeries().GetLastTPG927CisloZkousky(atb.toInt()).toInt() + 1;
}

// The ATB parameter has to be set before FillProtocolTree reads the courses. The number proposal
// is renewed as well, because another ATB means another number series.
void TFormZkouskaTPG927::LoadProtocols()
{
    TFormZkouska::LoadProtocols();
    pFIBDataSetProtokoly->SetParam(QStringLiteral("P_ATB"), SelectedATB());
    FillProtocolTree(ProtocolClass<TProtocolTPG927>());
    cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
}

// ---------------------------------------------------------------- protocols

void TFormZkouskaTPG927::SetCloseProtocolParams(const TProtocol &AProtocol)
{
    const auto *course = dynamic_cast<const TProtocolTPG927 *>(&AProtocol);
    UzavriProtokolParams.clear();
    // Prefers the ATB stored in the course over the one selected in the box, so the closing
    // procedure is given the course's own key. The old parameters are cleared first so that
    // nothing from an earlier close remains.
    UzavriProtokolParams.insert(QStringLiteral("P_ATB"), course ? course->ATB() : SelectedATB().toInt());
    UzavriProtokolParams.insert(QStringLiteral("P_CISLOKURZU"), AProtocol.GetProtocolNumber());
}

bool TFormZkouskaTPG927::DeleteProtocol()
{
    return DeleteProtocolRow();
}

bool TFormZkouskaTPG927::EditProtocol()
{
    return EditProtocolTPG927(*pFIBDataSetProtokoly);
}

QStandardItem *TFormZkouskaTPG927::NewProtocol()
{
    // The dataset is expected to stand on a new row already, as nothing is appended here. ATB is
    // filled in before the dialog; a cancelled dialog returns null and adds no node.
    db::DataSet &row = *pFIBDataSetProtokoly;
    row.SetValue(QStringLiteral("ATB"), SelectedATB());
    if (!EditProtocolTPG927(row))
        return nullptr;
    return AddSavedProtocolNode(ProtocolClass<TProtocolTPG927>());
}

// Positions the course dataset on the node's course by ATB and number. SaveZkouska relies on that
// position when it copies both values into the exam. On failure the status text is cleared, so the
// date of another course does not stay on display.
bool TFormZkouskaTPG927::LocateProtocol(QStandardItem *ANode)
{
    const auto *course = IsProtocolNode(ANode) ? dynamic_cast<TProtocolTPG927 *>(GetNodeProtocol(ANode)) : nullptr;
    bool found = false;
    if (course && pFIBDataSetProtokoly->Active() && !pFIBDataSetProtokoly->IsEmpty()) {
        pFIBDataSetProtokoly->First();
        found = pFIBDataSetProtokoly->Locate(QStringLiteral("ATB;CISLOKURZU"), {course->ATB(), course->GetProtocolNumber()});
    }
    if (!found) {
        sbProtocol->clear();
        return false;
    }
    const QDate date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY")).toDate();
    sbProtocol->setText(QStringLiteral("Protokol ze dne ") + QLocale().toString(date, QLocale::ShortFormat));
    return true;
}

QString TFormZkouskaTPG927::GetCourseName() const
{
    return QStringLiteral("Kurz svářeče plastů podle TPG G 927 04");
}

// Stops quietly without a selected course or when it is closed already. The exam dataset is opened
// if needed because the results dialog edits its rows; only a confirmed dialog goes on to the base
// window's question and procedure.
void TFormZkouskaTPG927::CloseTPG927Protocol()
{
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol || protocol->GetClosed())
        return;
    if (!pFIBDataSetZkousky->Active())
        ResyncProtocol();
    if (!CloseProtocolDlgTPG927(*pFIBDataSetZkousky))
        return;
    CloseProtocolAction();
}

// -------------------------------------------------------------------- exams

void TFormZkouskaTPG927::ClearWelder()
{
    TFormZkouska::ClearWelder();
    // A null key empties the employer, so that of the previous welder is not carried into the next
    // exam.
    static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)->SetKeyValue(QVariant());
}

bool TFormZkouskaTPG927::EditZkouska()
{
    // The correction dialog is reached only when the base window's check returns true.
    return TFormZkouska::EditZkouska() && EditExamTPG927(*pFIBDataSetZkousky);
}

void TFormZkouskaTPG927::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    Q_UNUSED(AForeigner)
    Q_UNUSED(AState)
    pFIBdsDTPG927->Close();
    // Forgetting the applied text lets the same designation be looked up again, now in the records
    // of the newly loaded welder.
    FAppliedZkouska.clear();
    if (ALoaded && pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty()) {
        pFIBdsDTPG927->SetParam(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
        pFIBdsDTPG927->Open();
        static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)
            ->SetKeyValue(pFIBDataSetOsobni->Value(QStringLiteral("ZAMESTNAVATEL")));
        cxteZkouska->setFocus();
    }
    UpdateDTPG927Actions();
}

// Looks up the typed designation among the welder's records and takes over the kind and
// certificate of the first match. Comparing with FAppliedZkouska keeps a second call for the same
// text from overwriting a kind or certificate the user has meanwhile corrected by hand.
void TFormZkouskaTPG927::ZkouskaChanged()
{
    const QString zkouska = cxteZkouska->text().trimmed();
    if (zkouska == FAppliedZkouska)
        return;
    // Remembered before the lookup, so a designation without a matching record is not searched for
    // again until the text changes.
    FAppliedZkouska = zkouska;
    if (!pFIBdsDTPG927->Active() || zkouska.isEmpty())
        return;
    // The rows come longest valid first: the first record of the
    // designation is the one that counts.
    const int field = pFIBdsDTPG927->FieldIndex(cZKOUSKA);
    for (int row = 0; row < pFIBdsDTPG927->RecordCount(); ++row) {
        if (pFIBdsDTPG927->RowValue(row, field).toString().trimmed() == zkouska) {
            ProlongRecord(row);
            return;
        }
    }
}

// Fills the exam editors from one certificate record, given by its row and not by the current
// position. Both the typed designation and the prolong action end here. If designation, validity
// or kind is missing, the editors stay untouched, which is the same condition UpdateDTPG927Actions
// uses for enabling the action.
void TFormZkouskaTPG927::ProlongRecord(int ARow)
{
    try {
        db::DataSet &records = *pFIBdsDTPG927;
        const QVariant zkouska = records.RowValue(ARow, records.CheckedFieldIndex(cZKOUSKA));
        const QVariant platnost = records.RowValue(ARow, records.CheckedFieldIndex(cC_PLATNOST));
        const QVariant kind = records.RowValue(ARow, records.CheckedFieldIndex(cTYPZKOUSKY));
        if (zkouska.isNull() || zkouska.toString().trimmed().isEmpty() || platnost.isNull() || kind.isNull())
            return;
        const QString designation = zkouska.toString().trimmed();
        // Recording the designation as applied matters when the user picked an older record:
        // leaving the field would otherwise start ZkouskaChanged, which would replace the choice
        // with the longest valid record of the same designation.
        if (cxteZkouska->text().trimmed() != designation) {
            cxteZkouska->setText(designation);
            FAppliedZkouska = designation;
        }
        // The editor gets the kind that follows the recorded one, not the recorded kind itself,
        // while the certificate number is taken over unchanged.
        cxlcbTypZkousky->SetKeyValue(TTPG927ExamTypeRec::Create(kind.toInt()).GetNextExamType());
        cxteOsvedceni->setText(records.RowValue(ARow, records.CheckedFieldIndex(cVYSVEDCENI)).toString().trimmed());
    } catch (...) {
        // After a failure the kind and certificate could belong to different records, so both are
        // emptied before the exception goes on.
        cxlcbTypZkousky->SetKeyValue(QVariant());
        cxteOsvedceni->clear();
        throw;
    }
}

// Saves a new exam in the selected course. All inputs are checked, and the designation confirmed,
// before the transaction is started; inside it the number is checked again, the row posted and the
// change committed. On failure the row and the transaction are taken back and the editors keep
// their contents for another attempt.
void TFormZkouskaTPG927::SaveZkouska()
{
    TProtocol *protocol = GetSelectedProtocol();
    // Besides checking the selection, this places the course dataset on the row from which ATB and
    // course number are read below.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    CheckControlFilled(cxteZkouska, QStringLiteral("Označení zkoušky je nutno zadat"));
    const QVariant kind = cxlcbTypZkousky->KeyValue();
    if (kind.isNull())
        RaiseControlDataError(cxlcbTypZkousky, QStringLiteral("Typ zkoušky je nutno zadat"));
    CheckControlFilled(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
    // Depends on the kind, so it can only follow the null check of the kind above.
    if (IsKindWithCertificate(kind))
        CheckControlFilled(cxteOsvedceni, QStringLiteral("Je třeba zadat číslo osvědčení"));
    // Asked before anything is written or locked: wanting to correct the
    // designation stops the save silently.
    if (!ValidateTPG927ExamControl(cxteZkouska->text().trimmed())) {
        EMEControlDataError::FocusErrorControl(cxteZkouska);
        Abort();
    }
    const int atb = pFIBDataSetProtokoly->Value(QStringLiteral("ATB")).toInt();
    const int number = cxmeCisloZkousky->text().trimmed().toInt();
    db::DataSet &exams = *pFIBDataSetZkousky;
    pFIBTransactionProtokoly->EnsureStarted();
    try {
        // The proposal is checked again under the series lock: another
        // user of the school may have used the number meanwhile.
        if (DM1()->NumberSeries().IsTPG927CisloZkouskyUsed(atb, number, pFIBTransactionProtokoly.get()))
            RaiseControlDataErrorFmt(cxmeCisloZkousky, QStringLiteral("Číslo zkoušky %1 již v číselné řadě existuje"),
                                     number);
        // ResyncProtocol opens the exams of the selected course when the dataset is closed; Append
        // needs it open.
        if (!exams.Active())
            ResyncProtocol();
        exams.Append();
        exams.SetValue(QStringLiteral("ATB"), atb);
        exams.SetValue(QStringLiteral("CISLOKURZU"), pFIBDataSetProtokoly->Value(QStringLiteral("CISLOKURZU")));
        exams.SetValue(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
        exams.SetValue(cTYPZKOUSKY, kind);
        exams.SetValue(cZKOUSKA, cxteZkouska->text().trimmed());
        const QString osvedceni = cxteOsvedceni->text().trimmed();
        // An empty certificate is stored as null and not as an empty text.
        exams.SetValue(cVYSVEDCENI, osvedceni.isEmpty() ? QVariant() : QVariant(osvedceni));
        exams.SetValue(QStringLiteral("ZAMESTNAVATEL"),
                       static_cast<TMLookupComboBox *>(cxlcbZamestnavatel)->KeyValue());
        exams.SetValue(QStringLiteral("CISLOZKOUSKY"), number);
        exams.SetValue(QStringLiteral("OPAKOVANAZKOUSKA"), cxcbOpakovanaZkouska->isChecked() ? 1 : 0);
        exams.SetValue(QStringLiteral("VYDATPRUKAZ"), 0);
        exams.Post();
        pFIBTransactionProtokoly->CommitRetaining();
    } catch (...) {
        // Cancelling first removes the unfinished row from the dataset; the rollback then ends the
        // database side and gives up what the number check held.
        if (exams.State() == db::DataSetState::Insert)
            exams.Cancel();
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        throw;
    }
    // The certificate belongs to the welder just saved: it goes with his
    // designation and kind.
    cxteZkouska->clear();
    cxteOsvedceni->clear();
    cxlcbTypZkousky->SetKeyValue(QVariant());
    // With the applied text cleared too, entering the same designation for a further exam runs the
    // lookup again instead of being taken for unchanged.
    FAppliedZkouska.clear();
    cxmeCisloZkousky->setText(QString::number(NextExamNumber()));
    protocol->Refresh(true);
}

// ------------------------------------------------------ certificate records

void TFormZkouskaTPG927::UpdateDTPG927Actions()
{
    // The prolong action is the last of the four to be created, so once it exists the other three
    // do as well.
    if (!ActionProlongDTPGExam)
        return;
    const bool welder = pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty();
    const bool open = pFIBdsDTPG927->Active();
    const bool rows = open && !pFIBdsDTPG927->IsEmpty();
    ActionInsertDTPG927Exam->setEnabled(welder && open && !pFIBdsDTPG927->ReadOnly());
    ActionEditDTPG927Exam->setEnabled(rows && !pFIBdsDTPG927->ReadOnly());
    ActionDeleteDTPG927Exam->setEnabled(rows && !pFIBdsDTPG927->ReadOnly());
    bool prolong = false;
    const QModelIndex current = tvDTPG927->currentIndex();
    // The view's current index is compared with the record count because the two can briefly
    // disagree while rows are being reloaded.
    if (rows && current.isValid() && current.row() < pFIBdsDTPG927->RecordCount()) {
        prolong = true;
        for (const QString &name : {cZKOUSKA, cTYPZKOUSKY, cC_PLATNOST}) {
            const QVariant value = pFIBdsDTPG927->RowValue(current.row(), pFIBdsDTPG927->FieldIndex(name));
            prolong = prolong && !value.isNull() && !value.toString().trimmed().isEmpty();
        }
    }
    ActionProlongDTPGExam->setEnabled(prolong);
}

void TFormZkouskaTPG927::InsertDTPG927Exam()
{
    if (!pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty() || !pFIBdsDTPG927->Active())
        return;
    pFIBdsDTPG927->Append();
    // The record is tied to the loaded welder before the dialog opens, since the records select
    // finds rows by this ID alone.
    pFIBdsDTPG927->SetValue(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
    EditDTPG927Record(*pFIBdsDTPG927); // saves and commits, or cancels the row
}

void TFormZkouskaTPG927::EditDTPG927Exam()
{
    if (!pFIBdsDTPG927->Active() || pFIBdsDTPG927->IsEmpty())
        return;
    const QModelIndex current = tvDTPG927->currentIndex();
    // The grid's current row and the dataset's current record are separate, so the dataset is
    // moved to the marked row before Edit; otherwise another record could be opened for
    // correction.
    if (current.isValid())
        pFIBdsDTPG927->SetRecNo(current.row());
    pFIBdsDTPG927->Edit();
    EditDTPG927Record(*pFIBdsDTPG927);
}

void TFormZkouskaTPG927::DeleteDTPG927Exam()
{
    if (!pFIBdsDTPG927->Active() || pFIBdsDTPG927->IsEmpty())
        return;
    const QModelIndex current = tvDTPG927->currentIndex();
    // As with editing, the dataset must first be moved to the marked row, or the deletion would
    // hit whichever record it stands on.
    if (current.isValid())
        pFIBdsDTPG927->SetRecNo(current.row());
    try {
        pFIBdsDTPG927->Delete(); // asks first
    } catch (const EAbort &) {
        return; // declined: nothing changes
    }
    // Reached after a confirmed deletion. The commit concerns the welder's transaction, in which
    // these records are written, and leaves exams in the protocol transaction alone.
    pFIBTransactionOsobni->CommitRetaining();
}

// Uses the marked row as it is, so an older record of a designation can be chosen here, whereas
// typing the designation takes the longest valid one.
void TFormZkouskaTPG927::ProlongDTPGExam()
{
    const QModelIndex current = tvDTPG927->currentIndex();
    if (pFIBdsDTPG927->Active() && current.isValid())
        ProlongRecord(current.row());
}

// ----------------------------------------------------------------- printing

void TFormZkouskaTPG927::DoPrint(const QVariant &AParams, bool APreview)
{
    TDM1 *dm = DM1();
    IMDBProgress *progress = dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr;
    switch (AParams.toInt()) {
    case 1:
        PrintReportGrid(progress, QStringLiteral("EV$PROTOKOL_ZKOUSKY_TPG927"), *tvWelder, APreview, nullptr, fcrSelected,
                        {});
        break;
    case 4: {
        // Brings the datasets in line with the selected tree node before the course is read; when
        // that node is not a plastics course, nothing is printed.
        ResyncProtocol();
        const auto *course = dynamic_cast<const TProtocolTPG927 *>(GetSelectedProtocol());
        if (!course)
            break;
        // One parameter list goes with both select texts, which use the same two names, ATB and
        // CISLOKURZU.
        PrintClassBook(*this, cClassBookProtocolSQL, cClassBookExamsSQL, APreview, nullptr,
                       MakeReportParams({QStringLiteral("ATB"), QStringLiteral("CISLOKURZU")},
                                        {course->ATB(), course->GetProtocolNumber()}));
        break;
    }
    case 10:
        // The request is always shown as a preview, whatever APreview says, and the chosen ATB
        // goes along as a report parameter.
        PrintReportGrid(progress, QStringLiteral("EV$TPG927_ZADOST_O_SLOZENI_ZKOUSKY"), *tvWelder, true, nullptr,
                        fcrSelected, MakeReportParams({QStringLiteral("ATB")}, {SelectedATB()}));
        break;
    default:
        TFormZkouska::DoPrint(AParams, APreview);
        break;
    }
}

void ShowZkouskyTPG927()
{
    TFormMDIChild::CreateForm<TFormZkouskaTPG927>(false);
}
