/*
 * Drives the window for welder exams under five EN kinds, one form class whose exam table,
 * captions and report names come from a small table keyed by the exam kind. An opener finds or
 * creates the form for its kind; the constructor then adjusts the inherited window, and loading a
 * welder fills in proposals for a new exam. Saving checks those fields, reserves the exam number
 * inside the protocol transaction, lets a dialog complete the new record and posts it. Printing
 * maps an action code to a report and leaves unknown codes to the base class. The form, its
 * actions and its grids share the base's datasets, so a dataset's current row matters in several
 * methods.
 */
#include "protocols/UZkouskaEN.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMDataBindings.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "protocols/UClassBook.h"
#include "protocols/UEditZkouskaEN.h"
#include "protocols/UOpravaEN.h"
#include "protocols/UWizardBPS.h"
#include "protocols/UWizardWPS.h"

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
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

// One row per kind: the kind, its exam table, the window caption and the protocol report.
// ENExamKind and ProtocolReportName both search it, so a kind without a row cannot be opened. The
// strings are built during static initialisation, so no other static initialiser may rely on them.
const TENExamKind cKinds[] = {
    {tzEN287, QStringLiteral("APROTOKOLYEN287"), QStringLiteral("Zkoušky podle EN 287 a EN ISO 9606"),
     QStringLiteral("EV$PROTOKOL_ZKOUSKY_EN287")},
    {tzEN1418, QStringLiteral("APROTOKOLYEN1418"), QStringLiteral("Zkoušky podle EN ISO 14732"),
     QStringLiteral("EV$PROTOKOL_ZKOUSKY_ISO14732")},
    {tzEN13133, QStringLiteral("APROTOKOLYEN13133"), QStringLiteral("Zkoušky podle EN ISO 13585"),
     QStringLiteral("EV$PROTOKOL_ZKOUSKY_ISO13585")},
    {tzEN13067, QStringLiteral("APROTOKOLYEN13067"), QStringLiteral("Zkoušky podle EN 13067"),
     QStringLiteral("EV$PROTOKOL_ZKOUSKY_EN13067")},
    {tzEN17660, QStringLiteral("APROTOKOLYEN17660"), QStringLiteral("Zkoušky podle EN ISO 17660"),
     QStringLiteral("EV$PROTOKOL_ZKOUSKY_EN17660")},
};

// The class book's course: integers and the customer type only (see
// ClassBookProtocolSQL; %6 the type, quoted). ADRESA is the customer's,
// the course's own columns are named one by one.
const QString cClassBookProtocolSQL = QStringLiteral(
    "select APP.TYPODBER, APP.ZO, APP.DIVIZE, APP.EVCISLO, APP.PROTOKOL, APP.ZACATEK, APP.DATUMZKOUSKY,\r\n"
    "       APP.PREDSEDA, APP.KOMISE1, APP.KOMISE2, APP.KOMISE3, APP.UZAVRENO,\r\n"
    "       %1 as TYPSYSTEMU,ZACATEK as KURZOD,DATUMZKOUSKY as KURZDO,\r\n"
    "       null as HODINTEORIE, null as HODINPRAXE,\r\n"
    "       O.ADRESA\r\n"
    "from AKURZYUREDNI as APP\r\n"
    "inner join VW_SKOLYATECHNOLOGOVE O\r\n"
    "on O.TYPODBER = APP.TYPODBER and O.ZO = APP.ZO and \r\n"
    "   O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO\r\n"
    "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5 and APP.TYPODBER = %6");
// The column names cross over here: PROTOKOL of the course is matched with CISLOKURZU of the
// exams, because in an exam record PROTOKOL holds the exam's own number. SaveZkouska fills the two
// columns the same way.
const QString cClassBookExamsSQL = QStringLiteral(
    "select AP.*, O.C_JMENO\r\n"
    "from VW_APROTOKOLYEN as AP\r\n"
    "inner join OSOBNI O\r\n"
    "on O.IDSVARECE = AP.IDSVARECE\r\n"
    "where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and\r\n"
    "EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL\r\n"
    "order by O.PRIJMENI, AP.IDSVARECE");

// The validity column of the welder's EN records.
class TValidityDelegate : public QStyledItemDelegate
{
public:
    // ANow is kept by reference, not copied, so a clock assigned to the form later is used at the
    // next paint. The referenced function object must outlive all painting by this delegate.
    TValidityDelegate(std::function<QDateTime()> &ANow, QObject *AParent) : QStyledItemDelegate(AParent), FNow(ANow) {}

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // The style is worked out from the edit role, which gives the date value rather than its
        // display text. A style without a brush leaves the background set by the base class as it
        // was.
        const QBrush brush = GridStyleBrush(ENValidityStyle(AIndex.data(Qt::EditRole), FNow()));
        if (brush.style() != Qt::NoBrush)
            AOption->backgroundBrush = brush;
    }

private:
    std::function<QDateTime()> &FNow;
};

// Gives null when there is no data module or no main window yet; the print calls below pass the
// result on as it is.
IMDBProgress *MainProgress()
{
    TDM1 *dm = DM1();
    return dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr;
}

} // namespace

// Returns a reference into the static table, so callers may keep it. A kind that has no row raises
// instead of giving a default.
const TENExamKind &ENExamKind(TTypZkousky AKind)
{
    for (const TENExamKind &kind : cKinds)
        if (kind.Kind == AKind)
            return kind;
    throw Exception(QStringLiteral("Chybný typ zkoušky"));
}

// The order of the tests decides the result: missing or unreadable dates first, then expired, then
// close to expiry. With ANow at noon on 1 March, 28 February gives Error, 30 April gives DontKnow
// because it is before noon on the 60th day, and 1 May gives Default.
TMGridStyle ENValidityStyle(const QVariant &AValidity, const QDateTime &ANow)
{
    if (AValidity.isNull() || !AValidity.isValid())
        return TMGridStyle::DontKnow;
    // A plain date is taken as midnight at its start, so that it can be compared with a moment in
    // time.
    const QDateTime validity = AValidity.typeId() == QMetaType::QDate ? QDateTime(AValidity.toDate(), QTime(0, 0))
                                                                      : AValidity.toDateTime();
    if (!validity.isValid())
        return TMGridStyle::DontKnow;
    if (validity < ANow)
        return TMGridStyle::Error;
    if (validity < ANow.addDays(60))
        return TMGridStyle::DontKnow;
    return TMGridStyle::Default;
}

// ================================================================ protocol

QString TProtocolEN::GetHint() const
{
    // Only protocol nodes have a number, a date and a count to show; the other levels of the tree
    // keep the inherited hint.
    if (GetNodeType() != ntProtocol)
        return TProtocolUredni::GetHint();
    return QStringLiteral("Protokol č.: %1\r\nDatum zkoušky: %2\r\nPočet zkoušek: %3")
        .arg(GetProtocolNumber())
        .arg(QLocale().toString(GetDate().date(), QLocale::ShortFormat))
        .arg(GetRecordCount());
}

// ================================================================== window

TFormZkouskaEN::TFormZkouskaEN(TTypZkousky AExamType, QWidget *AParent)
    : TFormZkouskaUredni(AExamType, ENExamKind(AExamType).Table, AParent)
{
    // The base initialiser has already looked the kind up for its table name, so an unknown kind
    // raised before this body runs.
    setWindowTitle(ENExamKind(AExamType).Caption);
    FAllowTechnologist = true;
    FAllowSchool = true;
    FProtocolClass = ProtocolClass<TProtocolEN>();
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLUREDNI");
    // SaveZkouska reaches the exam dialog only through this function object, so the dialog can be
    // replaced without touching the saving. It has to return false when the user gives up, which
    // undoes the whole save.
    EditExamRecord = [](TTypZkousky AKind, db::DataSet &ADataset) { return EditENExamRecord(AKind, ADataset); };
    // The validity delegate calls this on each paint of its column. It must never be left empty,
    // since calling an empty std::function throws.
    Now = [] { return QDateTime::currentDateTime(); };

    DataSourceZkousky->SetCaption(QStringLiteral("TLAKOVAZARIZENI"), QStringLiteral("PED"));
    DataSourceZkousky->SetCaption(QStringLiteral("DOPLNKOVYSVAR"), QStringLiteral("+FW"));
    // After the base's own handler, which shows every column but the ID.
    connect(DataSourceZkousky, &QAbstractItemModel::modelReset, this, [this] { ApplyColumns(); });

    tvDEN = new QTableView(gbZkouska);
    tvDEN->setObjectName(QStringLiteral("tvDEN"));
    tvDEN->setProperty("Tag", 10); // read only whatever the box's state
    tvDEN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataSourceD->SetCaption(QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"));
    DataSourceD->SetCaption(QStringLiteral("C_DATUMPLATNOSTI"), QStringLiteral("Platnost"));
    tvDEN->setModel(DataSourceD);
    auto *validity = new TValidityDelegate(Now, tvDEN);
    // Columns are rebuilt on every reset, so visibility and delegate are set again by field name,
    // not by position. Passing nullptr removes a delegate left from an earlier layout. While the
    // dataset is closed the names are empty and every column is hidden.
    connect(DataSourceD, &QAbstractItemModel::modelReset, this, [this, validity] {
        for (int column = 0; column < DataSourceD->columnCount(); ++column) {
            const QString name = pFIBDataSetD->Active() ? pFIBDataSetD->Field(column).Name : QString();
            tvDEN->setColumnHidden(column, name != QLatin1String("ZKOUSKA") && name != QLatin1String("C_DATUMPLATNOSTI"));
            tvDEN->setItemDelegateForColumn(column, name == QLatin1String("C_DATUMPLATNOSTI") ? validity : nullptr);
        }
    });
    lblTypDokladu = new QLabel(QStringLiteral("Průkaz totožnosti:"), gbZkouska);
    cxcbTypDokladu = new QComboBox(gbZkouska);
    cxcbTypDokladu->setObjectName(QStringLiteral("cxcbTypDokladu"));
    cxcbTypDokladu->setEditable(true);
    cxcbTypDokladu->addItems({QStringLiteral("občanský průkaz"), QStringLiteral("pas")});
    cxteCisloDokladu = new QLineEdit(gbZkouska);
    cxteCisloDokladu->setObjectName(QStringLiteral("cxteCisloDokladu"));
    auto *doklad = new QHBoxLayout;
    doklad->addWidget(cxcbTypDokladu);
    doklad->addWidget(cxteCisloDokladu, 1);
    // The two inserts depend on their order: the document row goes in at 1, then the grid at 0
    // pushes it down, so it ends at row 2 below the base's former first row.
    ExamForm()->insertRow(1, lblTypDokladu, doklad);
    ExamForm()->insertRow(0, tvDEN);

    ActionPreviewProtocol->setText(QStringLiteral("Zápis o zkouškách"));
    ActionPreviewCertificate->setText(QStringLiteral("Protokoly"));
    ActionPreviewCertificate->setToolTip(QStringLiteral("Náhled vybraných protokolů"));
    QMenu *printMenu = nullptr;
    // The print menu is found through an action known to be in it. If no menu holds that action,
    // printMenu stays null and the new actions appear only on the welder grid.
    for (QObject *owner : ActionPreviewProtocol->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(owner))
            printMenu = menu;
    // The work is captured by value, because the parameter is gone by the time the action is
    // triggered. The form owns the action.
    auto addAction = [this, printMenu](const QString &ACaption, const QString &AHint, const std::function<void()> &AWork) {
        auto *action = new QAction(ACaption, this);
        action->setToolTip(AHint);
        connect(action, &QAction::triggered, this, [AWork] { MDBGuarded(AWork); });
        if (printMenu)
            printMenu->addAction(action);
        tvWelder->addAction(action);
        return action;
    };
    // Depending on the kind, either the plastics action or the two WPS actions are created.
    // UpdateENActions therefore tests each pointer before using it.
    if (AExamType == tzEN13067) {
        // Plastics exams have no WPS.
        ActionPreviewWeldProtocolEN13067 =
            addAction(QStringLiteral("Svařovací protokol - vyplňuje svářeč"),
                      QStringLiteral("Svařovací protokol požadovaný EN 13067. Vyplňuje svářeč"), [this] { PrintReport(10, true); });
    } else {
        ActionEditExamWPS = addAction(QStringLiteral("Upravit WPS"), QStringLiteral("Upravit WPS přiřazenou ke zkoušce"),
                                      [this] { EditExamWPS(); });
        ActionPrintWPS = addAction(QStringLiteral("WPS"), QStringLiteral("Tisk WPS k vybraným zkouškám"),
                                   [this] { PrintReport(8, true); });
    }
    // This is bound to the grid's present selection model. Giving tvWelder another model later
    // would replace the selection model and end these updates.
    connect(tvWelder->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateENActions(); });
}

void TFormZkouskaEN::InitForm()
{
    TFormZkouskaUredni::InitForm();
    // Six digits at most also keep the number well within int, so the toInt in SaveZkouska cannot
    // overflow.
    cxmeProtokol->setMaxLength(6);
    TDM1 *dm = DM1();
    const std::pair<QLineEdit *, const char *> sizes[] = {{cxcbTypDokladu->lineEdit(), "TYPDOKLADU"},
                                                          {cxteCisloDokladu, "CISLODOKLADU"},
                                                          {cxlcbZamestnavatel->lineEdit(), "ZAMESTNAVATEL"}};
    // Input is limited to the width of the database column, so that a text too long is stopped
    // while typing and not when posting. A combo box that is not editable has no line edit, and an
    // unknown size is not above zero; both are skipped.
    for (const auto &[edit, field] : sizes)
        if (const int size = dm->GetFieldSize(FOsvTableName, QString::fromLatin1(field)); edit && size > 0)
            edit->setMaxLength(size);
    ClearWelder();
}

void TFormZkouskaEN::ApplyColumns()
{
    if (!pFIBDataSetZkousky->Active())
        return;
    const int ped = pFIBDataSetZkousky->FieldIndex(QStringLiteral("TLAKOVAZARIZENI"));
    const int fw = pFIBDataSetZkousky->FieldIndex(QStringLiteral("DOPLNKOVYSVAR"));
    // The column is shown for tzEN287 only. A negative index means the exam table does not have
    // the field, and then there is nothing to hide.
    if (fw >= 0)
        tvWelder->setColumnHidden(fw, FExamType != tzEN287);
    Q_UNUSED(ped) // shown wherever the exam table has it
}

void TFormZkouskaEN::RefreshForm()
{
    TFormZkouskaUredni::RefreshForm();
    // Needed besides the selectionChanged connection: a model reset clears the selection without
    // emitting that signal, so the actions could otherwise stay enabled with nothing selected.
    UpdateENActions();
}

void TFormZkouskaEN::UpdateENActions()
{
    const bool selected = HasSelectedExams();
    for (QAction *action : {ActionEditExamWPS, ActionPrintWPS, ActionPreviewWeldProtocolEN13067})
        if (action)
            action->setEnabled(selected);
}

QString TFormZkouskaEN::GetCourseName() const
{
    return QStringLiteral("Zkoušky svářečů podle norem EN");
}

// Fills in proposals the user can still overwrite. They are made only when a welder was really
// found; otherwise the fields stay as the base left them.
void TFormZkouskaEN::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    TFormZkouskaUredni::WelderLoaded(ALoaded, AForeigner, AState);
    if (!ALoaded || !pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        return;
    // Without a selected protocol there is no customer whose series could give a number, so the
    // field is left alone.
    if (GetSelectedProtocol())
        cxmeProtokol->setText(QString::number(NextExamNumber()));
    // A foreigner gets the passport with an empty number to be typed in. Anyone else gets the
    // first item of the list and the number already entered in cxmeRC.
    if (AForeigner) {
        cxcbTypDokladu->setCurrentText(QStringLiteral("Pas"));
        cxteCisloDokladu->clear();
    } else {
        cxcbTypDokladu->setCurrentIndex(0);
        cxteCisloDokladu->setText(cxmeRC->text().trimmed());
    }
    // The card is proposed only for a welder whose PRUKAZ1 is null.
    cxcbVydatPrukaz->setChecked(pFIBDataSetOsobni->Value(QStringLiteral("PRUKAZ1")).isNull());
    cxmeProtokol->setFocus();
}

void TFormZkouskaEN::SaveZkouska()
{
    // All required fields are checked before the transaction is started, so a missing one leaves
    // nothing to undo.
    CheckControlFilled(cxmeProtokol, QStringLiteral("Číslo zkoušky je nutno zadat"));
    CheckControlFilled(cxcbTypDokladu, QStringLiteral("Typ průkazu totožnosti je nutno zadat"));
    CheckControlFilled(cxteCisloDokladu, QStringLiteral("Číslo průkazu totožnosti je nutno zadat"));
    CheckControlFilled(cxlcbZamestnavatel, QStringLiteral("Zaměstnavatele svářeče je nutno zadat"));
    TProtocol *protocol = GetSelectedProtocol();
    // Besides testing that the protocol exists, this moves the protocol dataset to it. The exam
    // date is read from that dataset's current row further down, so the step must stay ahead of
    // it.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    const int number = cxmeProtokol->text().trimmed().toInt();
    const TCustomer customer = protocol->GetCustomer();
    db::DataSet &exams = *pFIBDataSetZkousky;
    db::Transaction &transaction = *pFIBTransactionProtokoly;
    if (!exams.Active())
        ResyncProtocol();
    // The transaction has to be running before the number is checked, because the check is made
    // within it and must hold until the record is posted.
    transaction.EnsureStarted();
    try {
        // The proposal is checked again under the series lock: a partner
        // of a shared series may have used the number meanwhile.
        if (DM1()->NumberSeries().IsENProtocolUsed(customer, number, &transaction))
            RaiseControlDataErrorFmt(cxmeProtokol, QStringLiteral("Číslo zkoušky %1 již v číselné řadě existuje"), number);
        InsertStamp(transaction);
        const QVariant date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY"));
        exams.Append();
        // The three dates start as the protocol's exam date and are set before the dialog opens,
        // so the user sees them and may change them.
        for (const char *field : {"DATUMZKOUSKY", "DATUMVIZUALNI", "DATUMTEORIE"})
            exams.SetValue(QString::fromLatin1(field), date);
        // Giving up in the dialog raises through Abort, so it takes the same path as an error: the
        // catch block discards the appended record and passes the exception on.
        if (!EditExamRecord(FExamType, exams))
            Abort();
        // Keys and the values of this window are written after the dialog, so they win over
        // anything it put in the same fields.
        exams.SetValue(QStringLiteral("TYPODBER"), QString(customer.CustType));
        exams.SetValue(QStringLiteral("ZO"), customer.ZO);
        exams.SetValue(QStringLiteral("DIVIZE"), customer.Divize);
        exams.SetValue(QStringLiteral("EVCISLO"), customer.EvCislo);
        // CISLOKURZU ties the exam to its protocol, while PROTOKOL below is the exam's number in
        // the series. For exam 125 in protocol 7 they are 7 and 125.
        exams.SetValue(QStringLiteral("CISLOKURZU"), protocol->GetProtocolNumber());
        exams.SetValue(QStringLiteral("PROTOKOL"), number);
        exams.SetValue(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
        exams.SetValue(QStringLiteral("ZAMESTNAVATEL"), TMDataBindings::EditorValue(cxlcbZamestnavatel));
        exams.SetValue(QStringLiteral("TYPDOKLADU"), cxcbTypDokladu->currentText().trimmed());
        exams.SetValue(QStringLiteral("CISLODOKLADU"), cxteCisloDokladu->text().trimmed());
        exams.SetValue(QStringLiteral("VYDATPRUKAZ"), cxcbVydatPrukaz->isChecked() ? 1 : 0);
        // A new exam is stored without results, whatever the dialog left in these two fields.
        exams.SetValue(QStringLiteral("TEORIE"), QVariant());
        exams.SetValue(QStringLiteral("PRAXE"), QVariant());
        PostExamWithCard(exams, transaction);
    } catch (...) {
        UndoExamSave(exams, transaction);
        throw;
    }
    // The tree node is reread before the window, so its record count includes the new exam. The
    // next free number is then proposed for another entry.
    protocol->Refresh(true);
    RefreshForm();
    cxmeProtokol->setText(QString::number(NextExamNumber()));
}

bool TFormZkouskaEN::EditZkouska()
{
    // The correction dialog opens only if the base agrees; its refusal ends the edit before the
    // record is touched.
    return TFormZkouskaUredni::EditZkouska() && CorrectENExam(*pFIBDataSetZkousky);
}

void TFormZkouskaEN::EditExamWPS()
{
    if (!pFIBDataSetZkousky->Active() || pFIBDataSetZkousky->IsEmpty())
        return;
    // The number comes from the dataset's current record, so one exam is edited even when several
    // are selected.
    const QString wps = pFIBDataSetZkousky->Value(QStringLiteral("WPS")).toString().trimmed();
    if (TDM1::GetWPSTableName(FExamType) == QLatin1String("BPS"))
        EditBPSByNumber(wps);
    else
        EditWPSByNumber(wps);
}

QString TFormZkouskaEN::ProtocolReportName() const
{
    if (FExamType == tzEN13133) {
        TProtocol *protocol = GetSelectedProtocol();
        // Exams for tzEN13133 held before the limit keep the older report. With the limit at 1
        // June 2013, a protocol of 31 May 2013 gets the EN13133 report and one of 1 June the
        // ISO13585 one from the table. If the text does not parse in the user's locale, the fixed
        // date is used. A missing protocol or date also falls through to the table.
        const QDate limit = QLocale().toDate(QStringLiteral("1.6.2013"), QLocale().dateFormat(QLocale::ShortFormat));
        const QDate changed = limit.isValid() ? limit : QDate(2013, 6, 1);
        if (protocol && protocol->GetDate().isValid() && protocol->GetDate().date() < changed)
            return QStringLiteral("EV$PROTOKOL_ZKOUSKY_EN13133");
    }
    for (const TENExamKind &kind : cKinds)
        if (kind.Kind == FExamType)
            return kind.ProtocolReport;
    throw Exception(MEFormat(QStringLiteral("Nepodporované číslo EN %1"), int(FExamType)));
}

void TFormZkouskaEN::DoPrint(const QVariant &AParams, bool APreview)
{
    TProtocol *protocol = GetSelectedProtocol();
    // The codes are those given to PrintReport by the actions, such as 8 and 10 in the
    // constructor. A value that is not a number converts to 0 and so prints the exam record.
    switch (AParams.toInt()) {
    case 0:
        if (protocol)
            PrintReportFIB(MainProgress(), QStringLiteral("EV$ZAPIS_EN"), protocol->GetProtocolReportParams(), true);
        break;
    case 1:
        PrintReportGrid(MainProgress(), ProtocolReportName(), *tvWelder, APreview, nullptr, fcrSelected, {});
        break;
    // The last arg call replaces the lowest marker still left in the text, so ClassBookProtocolSQL
    // must have filled %1 to %5 before the quoted customer type can land in %6.
    case 4:
        if (protocol)
            PrintClassBook(*this,
                           ClassBookProtocolSQL(cClassBookProtocolSQL, *protocol)
                               .arg(MDBQuotedStr(QString(protocol->GetCustomer().CustType))),
                           cClassBookExamsSQL, APreview);
        break;
    case 6:
        if (protocol)
            PrintReportFIB(MainProgress(), QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU_EN"),
                           protocol->GetProtocolReportParams(), true);
        break;
    // The report is named after the table used for the kind, so table BPS prints EV$BPS.
    // EditExamWPS chooses its editor by the same table name.
    case 8:
        PrintReportGrid(MainProgress(), QStringLiteral("EV$") + TDM1::GetWPSTableName(FExamType), *tvWelder, APreview,
                        nullptr, fcrSelected, {});
        break;
    case 10:
        PrintReportGrid(MainProgress(), QStringLiteral("EV$EN13067_SVAROVACI_PROTOKOL"), *tvWelder, APreview, nullptr,
                        fcrSelected, {});
        break;
    default:
        TFormZkouskaUredni::DoPrint(AParams, APreview);
        break;
    }
}

// ================================================================= openers

TFormZkouskaEN *OpenZkouskaENForm(TTypZkousky AExamType, bool &ACreated)
{
    // Cleared first, so it stays false when an open window is reused; only the factory below sets
    // it.
    ACreated = false;
    ENExamKind(AExamType); // an unknown kind raises before anything opens
    TFormMDIChild *form = TFormMDIChild::CreateForm(
        TFormZkouskaEN::staticMetaObject,
        [AExamType, &ACreated] {
            ACreated = true;
            return new TFormZkouskaEN(AExamType);
        },
        false,
        [AExamType](TFormMDIChild *AForm) {
            // One class serves every kind, so the class alone does not identify a window. The exam
            // type is compared too, which lets windows of different kinds be open side by side.
            auto *en = qobject_cast<TFormZkouskaEN *>(AForm);
            return en && en->ExamType() == AExamType;
        });
    return qobject_cast<TFormZkouskaEN *>(form);
}

namespace {

// Used by the menu-style openers below, which need neither the form nor whether it was new.
void ShowKind(TTypZkousky AKind)
{
    bool created = false;
    OpenZkouskaENForm(AKind, created);
}

} // namespace

void ShowZkouskyEN287()
{
    ShowKind(tzEN287);
}

void ShowZkouskyEN1418()
{
    ShowKind(tzEN1418);
}

void ShowZkouskyEN17660()
{
    ShowKind(tzEN17660);
}

void ShowZkouskyEN13133()
{
    ShowKind(tzEN13133);
}

void ShowZkouskyEN13067()
{
    ShowKind(tzEN13067);
}
