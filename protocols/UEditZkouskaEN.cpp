/*
 * Edits one welder's exam record whose values are largely taken from a welding document, a WPS or
 * a BPS. Picking a document runs EditValueChanged, which has ApplyWPS reopen the document query,
 * find the number and copy its values into the row; the exam designation is then composed from the
 * row. The rules in ENRecordRules are kept apart from the widgets and work on plain rows. The
 * dialog needs its dataset before InitDialog, and composing stays switched off until InitDialog is
 * done, an order PrepareENExamDialog keeps.
 */
#include "protocols/UEditZkouskaEN.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEWeldersENExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "protocols/UWizardBPS.h"
#include "protocols/UWizardWPS.h"
#include "registers/UPresets.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cZkouska = QStringLiteral("ZKOUSKA");
const QString cCisloEN = QStringLiteral("CISLOEN");

// The summary sizes are wide enough for any value the document columns can
// hold, so that no summary is cut ("t12,5/15,5 D114,3").
constexpr int cSummarySize = 250;

// A column the row does not have reads like a Null one, so the same rules serve tables with
// different columns.
QVariant Column(const IMEDataRow &ARow, const QString &AName)
{
    return ARow.HasColumn(AName) ? ARow.Value(AName) : QVariant();
}

// A summary value: text, Null when empty.
QVariant SummaryValue(const QString &AText)
{
    return AText.trimmed().isEmpty() ? QVariant() : QVariant(AText);
}

// A part computed in its own guard: a failing part is Null.
template <typename F>
QVariant Guarded(F AWork)
{
    // The empty QVariant returned on failure counts as Null, so callers treat a failed part like a
    // missing one. Only exceptions derived from std::exception are caught.
    try {
        return AWork();
    } catch (const std::exception &) {
        return {};
    }
}

QLabel *NewLabel(const QString &ACaption, QWidget *AParent)
{
    return new QLabel(ACaption, AParent);
}

// CreateControls passes false for AEnabled throughout, so these boxes start disabled and are
// enabled later, for instance the specification boxes by EditValueChanged.
QLineEdit *NewEdit(const QString &AHint, bool AEnabled, QWidget *AParent)
{
    auto *edit = new QLineEdit(AParent);
    edit->setToolTip(AHint);
    edit->setEnabled(AEnabled);
    return edit;
}

} // namespace

// ---- rules ------------------------------------------------------------------

namespace ENRecordRules {

// Appends A after a blank and B directly behind it with the separator. On an empty text "111" and
// "141" with "/" give "111/141"; adding "BW" then gives "111/141 BW". The separator is written
// whenever B is given, whether or not A is, so a caller that does not want it alone must pass B as
// Null.
void AppendSummaryPart(QString &AText, const QVariant &A, const QVariant &B, const QString &ASeparator)
{
    // Reduces Null, invalid and blank text to Null and trims other text. Values of other types
    // pass unchanged, so a number 0 counts as given.
    const auto given = [](const QVariant &V) -> QVariant {
        if (V.isNull() || !V.isValid())
            return {};
        if (V.typeId() == QMetaType::QString) {
            const QString s = V.toString().trimmed();
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        return V;
    };
    const QVariant a = given(A);
    const QVariant b = given(B);
    if (!a.isNull()) {
        // Trimming first keeps the parts one blank apart, and the test below keeps a blank from
        // opening the text.
        AText = AText.trimmed();
        if (!AText.isEmpty())
            AText += QLatin1Char(' ');
        AText += a.toString();
    }
    if (!b.isNull())
        AText += ASeparator + b.toString();
}

// Computes each part under its own guard, so one unreadable value costs only the parts that use
// it. The order is fixed: Zkouska is put together from Metoda, ZaklMat, PridMat and Dodatek, which
// must be filled before it.
TWPSSummary WPSSummary(const IMEDataRow &ARow, const TMEWeldersENExam &AFormat, bool AWPSKind)
{
    TWPSSummary r;
    const auto thickness = [&](const QString &AName) -> QVariant {
        const QVariant v = Column(ARow, AName);
        return v.isNull() ? QVariant() : QVariant(AFormat.FormatThickness(v.toDouble()));
    };
    const auto diameter = [&](const QString &AName) -> QVariant {
        const QVariant v = Column(ARow, AName);
        return v.isNull() ? QVariant() : QVariant(AFormat.FormatDiameter(v.toDouble()));
    };
    // A missing column, a Null or a failed read all end as false, which selects the TVAR and DRUH
    // form of the designation below.
    const bool reinforcing = Guarded([&] { return QVariant(Column(ARow, QStringLiteral("BETONARSKA")).toInt() != 0); })
                                 .toBool();
    r.Metoda = Guarded([&] {
        QString t;
        AppendSummaryPart(t, Column(ARow, QStringLiteral("P_METODA1")), Column(ARow, QStringLiteral("P_METODA2")),
                          QStringLiteral("/"));
        return SummaryValue(t);
    });
    r.ZaklMat = Guarded([&] {
        QString t;
        AppendSummaryPart(t, Column(ARow, QStringLiteral("ZAKLMAT1")), Column(ARow, QStringLiteral("ZAKLMAT2")),
                          QStringLiteral("/"));
        return SummaryValue(t);
    });
    r.PridMat = Guarded([&] {
        QString t;
        AppendSummaryPart(t, Column(ARow, QStringLiteral("P_PRIDMAT1")), Column(ARow, QStringLiteral("P_PRIDMAT2")),
                          QStringLiteral("/"));
        return SummaryValue(t);
    });
    // "t" + thickness [+ "/" + second thickness], then "D" + diameter.
    const auto dimensions = [&](QString &AText) {
        // The second thickness is looked at only when the first is given. 12.5 and 15.5 with
        // diameter 114.3 grow the text from "t12,5" to "t12,5/15,5" and then "t12,5/15,5 D114,3".
        const QVariant t1 = thickness(QStringLiteral("TLOUSTKA"));
        if (!t1.isNull()) {
            AppendSummaryPart(AText, QStringLiteral("t"), t1, QString());
            const QVariant t2 = thickness(QStringLiteral("TLOUSTKA2"));
            if (!t2.isNull())
                AText += QLatin1Char('/') + t2.toString();
        }
        // The "D" is handed over only together with a diameter; a missing one makes both values
        // Null and nothing is added.
        AppendSummaryPart(AText, diameter(QStringLiteral("PRUMER")).isNull() ? QVariant() : QVariant(QStringLiteral("D")),
                          diameter(QStringLiteral("PRUMER")), QString());
    };
    r.Rozmer = Guarded([&] {
        QString t;
        dimensions(t);
        return SummaryValue(t);
    });
    // For the other document kind Dodatek is not filled, and the designation below simply gets
    // nothing from it.
    if (AWPSKind) {
        r.Dodatek = Guarded([&] {
            QString t;
            if (ARow.HasColumn(QStringLiteral("KOREN1")))
                AppendSummaryPart(t, Column(ARow, QStringLiteral("KOREN1")), Column(ARow, QStringLiteral("KOREN2")),
                                  QStringLiteral(" "));
            // Only a "FW" weld gets this mark. A run count of 0 or 1 gives "sl" and 2 or more
            // "ml"; a Null count reads as 0 and so gives "sl".
            if (Column(ARow, QStringLiteral("DRUH")).toString().trimmed() == QLatin1String("FW"))
                AppendSummaryPart(t,
                                  Column(ARow, QStringLiteral("POCETHOUSENEK")).toInt() < 2 ? QStringLiteral("sl")
                                                                                          : QStringLiteral("ml"),
                                  QVariant(), QString());
            AppendSummaryPart(t, Column(ARow, QStringLiteral("P_SMERSVAROVANI")), QVariant(), QString());
            return SummaryValue(t);
        });
    }
    // The order of the calls is the order in the text. Method "111", shape "P", kind "BW", base
    // material "1.1", thickness 12.5 and position "PA", with nothing else given, make "111 P BW
    // 1.1 t12,5 PA".
    r.Zkouska = Guarded([&] {
        QString t;
        AppendSummaryPart(t, r.Metoda, QVariant(), QString());
        if (!reinforcing) {
            AppendSummaryPart(t, Column(ARow, QStringLiteral("TVAR")), QVariant(), QString());
            AppendSummaryPart(t, Column(ARow, QStringLiteral("DRUH")), QVariant(), QString());
        } else {
            const QVariant druh = Column(ARow, QStringLiteral("DRUH"));
            // DRUHSPOJE is passed only beside a DRUH, otherwise the text would get a "-" with
            // nothing before it. "BW" and "1" give "BW-1".
            AppendSummaryPart(t, druh, ExamRecordRules::HasValue(druh) ? Column(ARow, QStringLiteral("DRUHSPOJE")) : QVariant(),
                              QStringLiteral("-"));
        }
        AppendSummaryPart(t, r.ZaklMat, QVariant(), QString());
        AppendSummaryPart(t, r.PridMat, QVariant(), QString());
        // The dimensions are built again here and not taken from Rozmer, so a failure while
        // formatting them makes the whole designation Null, not just this part.
        dimensions(t);
        AppendSummaryPart(t, Column(ARow, QStringLiteral("POLOHA")), QVariant(), QString());
        AppendSummaryPart(t, r.Dodatek, QVariant(), QString());
        return SummaryValue(t);
    });
    return r;
}

// Derives from the row alone which dependent editors apply; EditValueChanged turns the result into
// enabled and visible controls. A column the row lacks gives false.
TENRecordStates ENRecordStates(const IMEDataRow &ARow)
{
    using ExamRecordRules::HasValue;
    TENRecordStates s;
    s.ZaklMat1Spec = HasValue(Column(ARow, QStringLiteral("ZAKLMAT1")));
    s.ZaklMat2Spec = HasValue(Column(ARow, QStringLiteral("ZAKLMAT2")));
    s.PridMat1Spec = HasValue(Column(ARow, QStringLiteral("PRIDMAT1")));
    s.PridMat2Spec = HasValue(Column(ARow, QStringLiteral("PRIDMAT2")));
    // Follows the second method, not a thickness: how much was welded by the first method is a
    // question only when there are two.
    s.TloustkaMetodou1 = HasValue(Column(ARow, QStringLiteral("METODA2")));
    // Tests for Null only, so a stored 0 still shows the second box.
    s.SecondThickness = ARow.HasColumn(QStringLiteral("TLOUSTKA2")) && !ARow.Value(QStringLiteral("TLOUSTKA2")).isNull();
    return s;
}

} // namespace ENRecordRules

// ---- TFormEditZkouskaEN -------------------------------------------------------

TFormEditZkouskaEN::TFormEditZkouskaEN(QWidget *AParent) : TFormModalDialog(AParent), FEngine(Bindings(), this)
{
    setWindowTitle(QStringLiteral("Nová zkouška podle EN"));
    MEWeldersENExam1 = new TMEWeldersENExam(this);
    // The query and its model must exist before CreateControls, which gives the model to the
    // document box and connects to its reset signal. The database and the transaction follow in
    // InitDialog, so the query cannot be opened before that.
    FQueryWPS = new db::DataSet(nullptr, this);
    FQueryWPS->setObjectName(QStringLiteral("IBCQueryWPS"));
    FQueryWPS->SetReadOnly(true);
    FQueryWPS->BeforeOpen = [this](db::DataSet &) { PrepareWPSQuery(); };
    FQueryWPS->OnCalcFields = [this](db::DataSet &) { WPSQueryCalcFields(); };
    FWPSModel = new db::DataSetModel(FQueryWPS, this);
    FEngine.OnChange = [this](QWidget *AEditor) { EditValueChanged(AEditor); };
    CreateControls();
    // Required values: the diameter only while it can be entered.
    AddRequiredFieldValidator(cxDBlcbWPS, QStringLiteral("WPS"), QStringLiteral("WPS je nutno zadat"), vwAllways);
    AddRequiredFieldValidator(cxDBlcbCisloEN, cCisloEN, QStringLiteral("Zkušební normu je nutno zadat"), vwAllways);
    AddRequiredFieldValidator(cxDBteTloustka, QStringLiteral("TLOUSTKA"),
                              QStringLiteral("Tloušťku zkušebního kusu je nutno zadat"), vwAllways);
    // Kept in a member because ValidateControls switches it by the visibility of the diameter box,
    // and RemoveControls has to forget it together with that box.
    FPrumerValidator = AddRequiredFieldValidator(cxDBtePrumer, QStringLiteral("PRUMER"),
                                                 QStringLiteral("Průměr trubky je nutno zadat"), vwEnabled);
}

// Returns the new validator so that the caller can keep it. An editor that is already bound keeps
// its field, and AField is then not used.
TMBaseValidator *TFormEditZkouskaEN::AddRequiredFieldValidator(QWidget *AEditor, const QString &AField,
                                                               const QString &AErrorMsg, TMValidateWhen AValidateWhen)
{
    // Bound now (to the row once it is given), so that the validator reads
    // the field, whatever the editor shows.
    if (!Bindings().IsBound(AEditor))
        Bindings().Bind(AEditor, Dataset(), AField);
    return AddNotEmptyControlValidator(AEditor, AErrorMsg, AValidateWhen, QByteArray());
}

// The diameter's validator is set anew at each check, because the box can be shown or hidden
// between two checks. Both pointers are tested since RemoveControls may have taken the box away.
bool TFormEditZkouskaEN::ValidateControls(bool ABRaiseError)
{
    // "Visible" is the control's own state: a control on the other tab
    // page is still checked, a hidden one is not.
    if (FPrumerValidator && cxDBtePrumer)
        FPrumerValidator->SetEnabled(!cxDBtePrumer->isHidden());
    return TFormModalDialog::ValidateControls(ABRaiseError);
}

TFormEditZkouskaEN::~TFormEditZkouskaEN()
{
    // The query goes before its transaction.
    delete FWPSModel;
    // Deleted here by hand: FWPSTransaction is a member and is destroyed right after this body,
    // while child objects go only later, in the QObject destructor. Left to its parent, the query
    // would outlive its transaction. The model goes first because it reads from the query.
    delete FQueryWPS;
}

QString TFormEditZkouskaEN::WPSTableName() const
{
    return FWPSType == wtBPS ? QStringLiteral("BPS") : QStringLiteral("WPS");
}

// Builds the pages, editors, labels and actions without touching any data. The boxes whose fields
// differ between exams are created in any case; BindEditors skips those without a field, and
// RemoveControls can take them out.
void TFormEditZkouskaEN::CreateControls()
{
    PageControl = new QTabWidget(this);
    tsMain = new QWidget(PageControl);
    tsOther = new QWidget(PageControl);
    PageControl->addTab(tsMain, QStringLiteral("Údaje o zkoušce"));
    PageControl->addTab(tsOther, QStringLiteral("Ostatní"));
    QWidget *p = tsMain;

    cxDBlcbWPS = new TMLookupComboBox(p);
    cxDBlcbWPS->setToolTip(QStringLiteral("Označení WPS, podle které byla vykonána zkouška"));
    cxDBlcbWPS->SetListSource(FWPSModel);
    // The drop-down shows the documents with their summary.
    auto *wpsList = new QTableView(cxDBlcbWPS);
    wpsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    wpsList->verticalHeader()->hide();
    wpsList->horizontalHeader()->hide();
    wpsList->horizontalHeader()->setStretchLastSection(true);
    wpsList->setMinimumWidth(ScaleToScreenPPI(480));
    cxDBlcbWPS->setView(wpsList);
    // The columns are known only once the query is open, so hiding is redone at each model reset.
    // Just the document number and C_ZKOUSKA stay visible; names are compared without regard to
    // case.
    connect(FWPSModel, &QAbstractItemModel::modelReset, wpsList, [this, wpsList] {
        for (int c = 0; c < FWPSModel->columnCount(); ++c) {
            const QString name = FWPSModel->headerData(c, Qt::Horizontal).toString();
            wpsList->setColumnHidden(c, name.compare(WPSFieldName(), Qt::CaseInsensitive) != 0 &&
                                            name.compare(QStringLiteral("C_ZKOUSKA"), Qt::CaseInsensitive) != 0);
        }
    });
    btnSelectWPS = new QToolButton(p);
    btnSelectWPS->setText(QStringLiteral("…"));
    connect(btnSelectWPS, &QToolButton::clicked, this, [this] { MDBGuarded([this] { SelectWPSDocument(); }); });
    cxDBlcbCisloEN = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbCisloEN, p));
    cxDBlcbCisloEN->setToolTip(QStringLiteral("Norma, podle které byla vykonána zkouška"));
    cxDBteTvar = NewEdit(QStringLiteral("Tvar zkušebního vzorku"), false, p);
    cxDBteDruh = NewEdit(QStringLiteral("Druh svaru"), false, p);
    cxDBteZaklMat1 = NewEdit(QStringLiteral("1. základní materiál"), false, p);
    cxDBteZaklmat2 = NewEdit(QStringLiteral("2. základní materiál"), false, p);
    cxDBteZaklMat1Spec = NewEdit(QStringLiteral("Specifikace 1. základního materiálu"), false, p);
    cxDBteZaklmat2Spec = NewEdit(QStringLiteral("Specifikace 2. základního materiálu"), false, p);
    cxDBtePridmat1 = NewEdit(QStringLiteral("1 přídavný materiál"), false, p);
    cxDBtePridmat2 = NewEdit(QStringLiteral("2. přídavný materiál"), false, p);
    cxDBtePridmat1Spec = NewEdit(QStringLiteral("Specifikace 1. přídavného materiálu"), false, p);
    cxDBtePridmat2Spec = NewEdit(QStringLiteral("Specifikace 1. přídavného materiálu"), false, p);
    cxDBteMetoda1 = NewEdit(QStringLiteral("První metoda svařování"), false, p);
    cxDBteMetoda2 = NewEdit(QStringLiteral("Druhá metoda svařování"), false, p);
    cxDBteTloustka = NewEdit(QStringLiteral("Celková tloušťka zkušebního kusu"), false, p);
    cxDBteTloustka2 = NewEdit(QStringLiteral("Celková tloušťka zkušebního kusu"), false, p);
    // Stays hidden until ShowSecondThickness finds a value in TLOUSTKA2.
    cxDBteTloustka2->setVisible(false);
    cxDBceTloustkaMetodou1 = NewEdit(QStringLiteral("Tloušťka svařovaná první metodou svařování"), false, p);
    cxDBtePrumer = NewEdit(QStringLiteral("Vnější průměr zkušebního kusu"), false, p);
    cxDBdeDatumZkousky = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vykonání zkoušky"), p);
    cxDBdeVizualni = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vyhodnocení vizuální zkoušky"), p);
    cxDBdeDatumTeorie = ExamRecordWidgets::NewDateEdit(QStringLiteral("Datum vykonání teoretiské zkoušky"), p);
    // BindEditors ties this box to no field. It only decides whether the designation is typed by
    // hand or composed from the other values.
    cxcbZkouska = new QCheckBox(QStringLiteral("Označení zkoušky:"), p);
    cxcbZkouska->setToolTip(QStringLiteral("Po zaškrtnutí umožní ručně zadat označení zkoušky"));
    cxDBteZkouska = NewEdit(QStringLiteral("Označení zkoušky svářeče"), false, p);

    lblWPS = NewLabel(QStringLiteral("WPS:"), p);
    lblCisloEN = NewLabel(QStringLiteral("Zkouška podle:"), p);
    lblTvar = NewLabel(QStringLiteral("Tvar vzorku:"), p);
    lblDruh = NewLabel(QStringLiteral("Druh svaru:"), p);
    lblZaklMat1 = NewLabel(QStringLiteral("Zákl. mat. 1:"), p);
    lblZaklMat2 = NewLabel(QStringLiteral("Zákl. mat. 2:"), p);
    lblPridmat1 = NewLabel(QStringLiteral("Přídl. mat. 1:"), p);
    lblPridmat2 = NewLabel(QStringLiteral("Příd. mat. 2:"), p);
    lblMetoda1 = NewLabel(QStringLiteral("Metoda svař. 1:"), p);
    lblMetoda2 = NewLabel(QStringLiteral("Metoda svař. 2:"), p);
    lblTloustka = NewLabel(QStringLiteral("Celková tloušťka:"), p);
    lblTloustkaMetodou1 = NewLabel(QStringLiteral("Tloušťka 1. metodou:"), p);
    lblPrumer = NewLabel(QStringLiteral("Vnější průměr:"), p);

    FMainGrid = new QGridLayout(tsMain);
    AddMainRow(lblWPS, {cxDBlcbWPS, btnSelectWPS});
    AddMainRow(lblCisloEN, {cxDBlcbCisloEN});
    AddMainRow(lblTvar, {cxDBteTvar});
    AddMainRow(lblDruh, {cxDBteDruh});
    AddMainRow(lblZaklMat1, {cxDBteZaklMat1, cxDBteZaklMat1Spec});
    AddMainRow(lblZaklMat2, {cxDBteZaklmat2, cxDBteZaklmat2Spec});
    AddMainRow(lblPridmat1, {cxDBtePridmat1, cxDBtePridmat1Spec});
    AddMainRow(lblPridmat2, {cxDBtePridmat2, cxDBtePridmat2Spec});
    AddMainRow(lblMetoda1, {cxDBteMetoda1});
    AddMainRow(lblMetoda2, {cxDBteMetoda2});
    AddMainRow(lblTloustka, {cxDBteTloustka, cxDBteTloustka2});
    AddMainRow(lblTloustkaMetodou1, {cxDBceTloustkaMetodou1});
    AddMainRow(lblPrumer, {cxDBtePrumer});
    AddMainRow(NewLabel(QStringLiteral("Datum zkoušky:"), p), {cxDBdeDatumZkousky});
    AddMainRow(NewLabel(QStringLiteral("Vizuální zkouška:"), p), {cxDBdeVizualni});
    AddMainRow(NewLabel(QStringLiteral("Teoretická zkouška:"), p), {cxDBdeDatumTeorie});
    // The check box takes the place of the label. Adding it makes the grid one row longer, so the
    // next line needs rowCount() - 1 to hit the same row: placed in row 17, it raises the count to
    // 18, and 18 - 1 is 17.
    FMainGrid->addWidget(cxcbZkouska, FMainGrid->rowCount(), 0);
    FMainGrid->addWidget(cxDBteZkouska, FMainGrid->rowCount() - 1, 1, 1, 3);
    FBaseRows = FMainGrid->rowCount();

    cxDBMemoPoznamka = new QPlainTextEdit(tsOther);
    auto *other = new QVBoxLayout(tsOther);
    other->addWidget(NewLabel(QStringLiteral("Poznámka:"), tsOther));
    other->addWidget(cxDBMemoPoznamka);

    const ExamRecordWidgets::TSaveCancelActions actions =
        ExamRecordWidgets::NewSaveCancelActions(*this, [this] { SaveRecord(); });
    ActionSave = actions.Save;
    ActionCancel = actions.Cancel;
    ActionEditExamWPS = new QAction(QStringLiteral("Upravit WPS"), this);
    ActionEditExamWPS->setToolTip(QStringLiteral("Upravit příslušnou WPS"));
    // Stays disabled until UpdateEditWPSAction finds a document number.
    ActionEditExamWPS->setEnabled(false);
    connect(ActionEditExamWPS, &QAction::triggered, this, [this] { MDBGuarded([this] { EditExamWPS(); }); });

    ExamRecordWidgets::LayOutDialog(*this, PageControl, {ActionEditExamWPS}, actions);
}

// The number of rows as CreateControls left them; rows added later with AddMainRow do not change
// it.
int TFormEditZkouskaEN::MainGridRowCount() const
{
    return FBaseRows;
}

// Appends a row at the bottom of the grid. Column 0 is for the label and stays free when there is
// none; editors start at column 1. One editor covers columns 1 to 3, while two take columns 1 and
// 2 and leave the third empty.
void TFormEditZkouskaEN::AddMainRow(QLabel *ALabel, const QList<QWidget *> &AEditors)
{
    const int row = FMainGrid->rowCount();
    if (ALabel)
        FMainGrid->addWidget(ALabel, row, 0);
    int column = 1;
    for (QWidget *editor : AEditors) {
        // A single editor spans the row.
        const int span = AEditors.size() == 1 ? 3 : 1;
        FMainGrid->addWidget(editor, row, column, 1, span);
        column += span;
    }
}

// Deletes the controls for good; null entries are skipped, so a control that is already gone may
// be listed again.
void TFormEditZkouskaEN::RemoveControls(const QList<QWidget *> &AControls)
{
    for (QWidget *control : AControls) {
        if (!control)
            continue;
        // The member must be cleared before the validator is deleted below, or ValidateControls
        // would call a deleted object.
        if (FPrumerValidator && FPrumerValidator->ControlToValidate() == control)
            FPrumerValidator = nullptr;
        DeleteNotEmptyControlValidator(control);
        // The layout, the validators, the bindings and the members hold it
        // by guarded pointers: they forget it.
        delete control;
    }
}

// The engine gets the dataset before the editors are bound, because BindEditors asks it which
// fields exist.
void TFormEditZkouskaEN::SetDataSource(db::DataSet &ADataset)
{
    SetDataset(&ADataset);
    FEngine.SetDataset(&ADataset);
    BindEditors();
}

// One list serves all the exam tables: an editor that was removed and a field that the row lacks
// are both passed over.
void TFormEditZkouskaEN::BindEditors()
{
    const auto bind = [this](QWidget *AEditor, const char *AField) {
        if (AEditor && FEngine.HasField(QString::fromLatin1(AField)))
            FEngine.Bind(AEditor, QString::fromLatin1(AField));
    };
    bind(cxDBlcbWPS, "WPS");
    bind(cxDBlcbCisloEN, "CISLOEN");
    bind(cxDBteTvar, "TVAR");
    bind(cxDBteDruh, "DRUH");
    bind(cxDBteZaklMat1, "ZAKLMAT1");
    bind(cxDBteZaklmat2, "ZAKLMAT2");
    bind(cxDBteZaklMat1Spec, "ZAKLMAT1SPEC");
    bind(cxDBteZaklmat2Spec, "ZAKLMAT2SPEC");
    bind(cxDBtePridmat1, "PRIDMAT1");
    bind(cxDBtePridmat2, "PRIDMAT2");
    bind(cxDBtePridmat1Spec, "PRIDMAT1SPEC");
    bind(cxDBtePridmat2Spec, "PRIDMAT2SPEC");
    bind(cxDBteMetoda1, "METODA1");
    bind(cxDBteMetoda2, "METODA2");
    bind(cxDBteTloustka, "TLOUSTKA");
    bind(cxDBteTloustka2, "TLOUSTKA2");
    bind(cxDBceTloustkaMetodou1, "TLOUSTKAMETODOU1");
    bind(cxDBtePrumer, "PRUMER");
    bind(cxDBdeDatumZkousky, "DATUMZKOUSKY");
    bind(cxDBdeVizualni, "DATUMVIZUALNI");
    bind(cxDBdeDatumTeorie, "DATUMTEORIE");
    bind(cxDBteZkouska, "ZKOUSKA");
    bind(cxDBMemoPoznamka, "POZNAMKA");
}

// Needs the dataset from SetDataSource. It connects the document query, brings the controls into
// line with the row and only then starts to listen to the editors, so that this setting up is not
// taken for input by the user.
void TFormEditZkouskaEN::InitDialog()
{
    db::DataSet &row = *Dataset();
    // The document query reads committed data in a transaction of its own:
    // a document saved meanwhile (the wizard of "Upravit WPS") is seen when
    // it is applied again.
    db::Attachment *database = row.Database();
    // The row's own database comes first; the data module's serves only a dataset that has none.
    if (!database && DM1())
        database = &DM1()->Database();
    if (!database)
        throw Exception(QStringLiteral("Není připojena databáze"));
    // The query is closed before the next line replaces the transaction, since the assignment
    // destroys the old one and the query must not be open in it.
    FQueryWPS->Close();
    FWPSTransaction = std::make_unique<db::Transaction>(*database, db::TransactionOptions::ReadOnlyCommitted());
    FQueryWPS->SetDatabase(database);
    FQueryWPS->SetTransaction(FWPSTransaction.get());
    cxDBlcbWPS->SetKeyFieldNames(WPSFieldName());
    cxDBlcbWPS->SetListFieldName(WPSFieldName());

    if (IsNewRecord()) {
        setWindowTitle(QStringLiteral("Nová zkouška podle EN"));
    } else {
        setWindowTitle(QStringLiteral("Oprava zkoušky podle EN"));
        // For an existing row the handler is called directly, because the editors are not hooked
        // yet and would report nothing.
        for (QWidget *editor : {static_cast<QWidget *>(cxDBteTvar), static_cast<QWidget *>(cxDBteDruh)})
            if (editor)
                EditValueChanged(editor);
    }
    HookEditors();
    FEngine.RunAfterChangeList();
    UpdateEditWPSAction();
}

// The document box is hooked with AAfterInit false, unlike the value editors: its handler runs
// ApplyWPS, which writes the document's values over those in the row. Editors that may have been
// removed are tested for null.
void TFormEditZkouskaEN::HookEditors()
{
    HookEditor(cxDBlcbWPS, false);
    for (QWidget *editor :
         {static_cast<QWidget *>(cxDBlcbCisloEN), static_cast<QWidget *>(cxDBteTvar), static_cast<QWidget *>(cxDBteDruh),
          static_cast<QWidget *>(cxDBteMetoda1), static_cast<QWidget *>(cxDBteMetoda2),
          static_cast<QWidget *>(cxDBteZaklMat1), static_cast<QWidget *>(cxDBteZaklmat2),
          static_cast<QWidget *>(cxDBtePridmat1), static_cast<QWidget *>(cxDBtePridmat2),
          static_cast<QWidget *>(cxDBteTloustka), static_cast<QWidget *>(cxDBceTloustkaMetodou1),
          static_cast<QWidget *>(cxDBtePrumer)})
        if (editor)
            HookEditor(editor, true);
    HookEditor(cxcbZkouska, false);
}

void TFormEditZkouskaEN::HookEditor(QWidget *AEditor, bool AAfterInit)
{
    FEngine.HookEditor(AEditor, AAfterInit);
}

void TFormEditZkouskaEN::EnableControls(const QList<QWidget *> &AControls, bool AEnabled)
{
    FEngine.EnableControls(AControls, AEnabled);
}

void TFormEditZkouskaEN::ShowControls(const QList<QWidget *> &AControls, bool AVisible)
{
    FEngine.ShowControls(AControls, AVisible);
}

// Limits the list of standards to these codes and remembers them. The row's own CISLOEN is not
// touched, even when it is not among them.
void TFormEditZkouskaEN::SetAllowedENCodes(const QList<int> &ACodes)
{
    FAllowedENCodes = ACodes;
    QVariantList codes;
    for (int code : ACodes)
        codes.append(code);
    TMcxLookupComboBoxHelper::SetListFilter(*cxDBlcbCisloEN, cCisloEN, TMcxLookupComboBoxHelper::foInList, codes);
}

// The one place where a changed editor takes effect. A new document is applied first, then the
// controls that depend on the editor are switched, and at the end the designation is composed
// again. Some methods call it directly when a value needs handling without a change by the user.
void TFormEditZkouskaEN::EditValueChanged(QWidget *AEditor)
{
    // Editors may report changes before SetDataSource has given the dialog a row.
    if (!Dataset())
        return;
    if (AEditor == cxDBlcbWPS) {
        // ApplyWPS reopens the list and shows the box again, which can report a change of the same
        // box; without this test it would start itself anew.
        if (FApplyingWPS)
            return;
        ApplyWPS(FieldValue(QStringLiteral("WPS")).toString().trimmed());
        UpdateEditWPSAction();
    }
    // Read only after a document was applied, so the states match the values just copied and not
    // the earlier ones.
    const ENRecordRules::TENRecordStates states = ENRecordRules::ENRecordStates(TDataSetRow(*Dataset()));
    if (AEditor == cxDBteZaklMat1)
        EnableControls({cxDBteZaklMat1Spec}, states.ZaklMat1Spec);
    else if (AEditor == cxDBteZaklmat2)
        EnableControls({cxDBteZaklmat2Spec}, states.ZaklMat2Spec);
    else if (AEditor == cxDBtePridmat1)
        EnableControls({cxDBtePridmat1Spec}, states.PridMat1Spec);
    else if (AEditor == cxDBtePridmat2)
        EnableControls({cxDBtePridmat2Spec}, states.PridMat2Spec);
    else if (AEditor == cxDBteMetoda2 && cxDBceTloustkaMetodou1) {
        // The label goes with its box, so no caption is left standing alone when the second method
        // is cleared.
        ShowControls({cxDBceTloustkaMetodou1, lblTloustkaMetodou1}, states.TloustkaMetodou1);
        cxDBceTloustkaMetodou1->setEnabled(cxDBteMetoda2 && !cxDBteMetoda2->isHidden());
    } else if (AEditor == cxcbZkouska) {
        EnableControls({cxDBteZkouska}, cxcbZkouska->isChecked());
    }
    // Nothing is composed while the user types the designation by hand or while
    // PrepareENExamDialog is still setting the dialog up.
    if (!cxcbZkouska->isChecked() && EnableCalcZkouska())
        ComposeDesignation(false);
    ShowSecondThickness(HasField(QStringLiteral("TLOUSTKA2")) && states.SecondThickness);
}

void TFormEditZkouskaEN::ShowSecondThickness(bool AVisible)
{
    // The grid shares the row between the two boxes while both are shown.
    if (cxDBteTloustka2)
        cxDBteTloustka2->setVisible(AVisible);
}

// Loads the row into the exam object, has it calculate the designation and returns the result even
// when it is not written to the row. If that fails, ARaise decides: false gives Null, so a
// half-filled record can be edited further, and true passes the exception to the caller, as saving
// needs.
QVariant TFormEditZkouskaEN::ComposeDesignation(bool ARaise)
{
    QVariant value;
    try {
        MEWeldersENExam1->LoadFromDB(TDataSetRow(*Dataset()));
        value = StrToVarNull(MEWeldersENExam1->CalcZkouska(true));
    } catch (const std::exception &) {
        if (ARaise)
            throw;
        value = QVariant();
    }
    // A designation typed by hand is never replaced.
    if (EnableCalcZkouska() && !cxcbZkouska->isChecked() && HasField(cZkouska))
        SetFieldValue(cZkouska, value);
    return value;
}

void TFormEditZkouskaEN::PrepareWPSQuery()
{
    // Runs before each opening, but the fields survive closing. Finding the first of them means
    // that all were added already; adding them twice is thus avoided.
    if (FQueryWPS->FindField(QStringLiteral("C_METODA")))
        return;
    // The summary columns, added once before the first opening.
    for (const QString &name : {QStringLiteral("C_METODA"), QStringLiteral("C_ZAKLMAT"), QStringLiteral("C_PRIDMAT"),
                                QStringLiteral("C_ROZMER"), QStringLiteral("C_ZKOUSKA")})
        CreateCalculatedField(*FQueryWPS, name, TMCalcFieldKind::String, cSummarySize);
    // Matches the kind passed to WPSSummary, which fills Dodatek for a WPS only.
    if (FWPSType == wtWPS)
        CreateCalculatedField(*FQueryWPS, QStringLiteral("C_DODATEK"), TMCalcFieldKind::String, cSummarySize);
}

// Fills the calculated fields of the query's current document. A field that was not created, such
// as C_DODATEK for a BPS, is skipped by the lookup in the lambda.
void TFormEditZkouskaEN::WPSQueryCalcFields()
{
    const ENRecordRules::TWPSSummary s =
        ENRecordRules::WPSSummary(TDataSetRow(*FQueryWPS), *MEWeldersENExam1, FWPSType == wtWPS);
    const auto set = [this](const char *AName, const QVariant &AValue) {
        if (FQueryWPS->FindField(QString::fromLatin1(AName)))
            FQueryWPS->SetValue(QString::fromLatin1(AName), AValue);
    };
    set("C_METODA", s.Metoda);
    set("C_ZAKLMAT", s.ZaklMat);
    set("C_PRIDMAT", s.PridMat);
    set("C_ROZMER", s.Rozmer);
    set("C_DODATEK", s.Dodatek);
    set("C_ZKOUSKA", s.Zkouska);
}

// Copies the named document into the row and returns true. With an empty name or one the query
// does not find it returns false and leaves the row's values as they were, though the list has
// been read again.
bool TFormEditZkouskaEN::ApplyWPS(const QString &AName)
{
    // The former value is put back, not plain false, so a nested call does not lift the outer
    // call's protection. The local struct does it on each way out, an exception included.
    const bool was = FApplyingWPS;
    FApplyingWPS = true;
    struct TRestore
    {
        bool &Flag;
        bool Was;
        ~TRestore() { Flag = Was; }
    } restore{FApplyingWPS, was};

    // Closed and opened again so that a document committed since the last reading is found. The
    // box is shown anew afterwards because its list was replaced.
    FQueryWPS->Close();
    FQueryWPS->Open();
    FQueryWPS->First();
    FEngine.ShowEditor(cxDBlcbWPS);
    if (AName.isEmpty() || !FQueryWPS->Locate(WPSFieldName(), {AName}))
        return false;
    {
        // Holds composing back while the values arrive one by one; otherwise a designation could
        // be built from a mix of the old and the new document. The closing brace ends it, and the
        // call below composes once from the complete set.
        TExamRecordEngine::TSuspendComposing suspend(FEngine);
        // The only optional field of this group: a row without TVAR is passed over, while the
        // others are expected to exist.
        CopyWPSField(QStringLiteral("TVAR"), false);
        CopyWPSField(QStringLiteral("DRUH"), true);
        CopyWPSField(QStringLiteral("TLOUSTKA"), true);
        CopyWPSField(QStringLiteral("PRUMER"), true);
        CopyWPSField(QStringLiteral("ZAKLMAT1"), true);
        CopyWPSField(QStringLiteral("ZAKLMAT1SPEC"), true);
        // Set here directly from the copied material, without waiting for the material box to
        // report a change.
        EnableControls({cxDBteZaklMat1Spec}, !FieldValue(QStringLiteral("ZAKLMAT1")).isNull());
        CopyWPSField(QStringLiteral("ZAKLMAT2"), true);
        CopyWPSField(QStringLiteral("ZAKLMAT2SPEC"), true);
        EnableControls({cxDBteZaklmat2Spec}, !FieldValue(QStringLiteral("ZAKLMAT2")).isNull());
    }
    ComposeDesignation(false);
    return true;
}

// Copies one value of the query's current document; an empty ATarget means the same name on both
// sides. The value goes over as it is, so a Null in the document clears the row's field. ARequired
// false skips a field the row does not have.
void TFormEditZkouskaEN::CopyWPSField(const QString &ASource, bool ARequired, const QString &ATarget)
{
    const QString target = ATarget.isEmpty() ? ASource : ATarget;
    if (!ARequired && !HasField(target))
        return;
    SetFieldValue(target, FQueryWPS->Value(ASource));
}

// Copies the document's welding parameters, whose columns carry the prefix "P_": P_METODA1 goes to
// METODA1. It reads the query's current record, so ApplyWPS must have found the document first.
void TFormEditZkouskaEN::CopyWPSParams()
{
    for (const char *field : {"METODA1", "METODA2", "PRIDMAT1", "PRIDMAT1SPEC", "PRIDMAT2", "PRIDMAT2SPEC", "OCHRPLYN",
                              "OCHRPLYNSPEC"})
        CopyWPSField(QStringLiteral("P_") + QString::fromLatin1(field), true, QString::fromLatin1(field));
    if (HasField(QStringLiteral("SMERSVAROVANI")))
        CopyWPSField(QStringLiteral("P_SMERSVAROVANI"), true, QStringLiteral("SMERSVAROVANI"));
    // Derived from the run count and only for a "FW" weld: 1 run gives FromBool(false), 2 give
    // FromBool(true), and a Null count reads as 0 and gives false. For other welds the field keeps
    // its value.
    if (HasField(QStringLiteral("VICEVRSTVY")) &&
        FieldValue(QStringLiteral("DRUH")).toString().trimmed() == QLatin1String("FW"))
        SetFieldValue(QStringLiteral("VICEVRSTVY"),
                      TENMultiRunWeld::FromBool(FQueryWPS->Value(QStringLiteral("POCETHOUSENEK")).toInt() > 1).Value());
}

// The same copying for a BPS, with its own set of columns; the document must have been found here
// too.
void TFormEditZkouskaEN::CopyBPSParams()
{
    for (const char *field : {"METODA1", "METODA2", "PRIDMAT1", "PRIDMAT1SPEC", "PRIDMAT2", "PRIDMAT2SPEC", "TAVIDLO",
                              "TAVIDLOSPEC", "HORAK", "TLAKPLYNU"})
        CopyWPSField(QStringLiteral("P_") + QString::fromLatin1(field), true, QString::fromLatin1(field));
}

// The required values are checked before composing, so the user hears of an empty box first. A
// designation that cannot be calculated then raises and stops the saving; one typed by hand is
// left alone.
void TFormEditZkouskaEN::SaveRecord()
{
    ValidateControls(true);
    if (!cxcbZkouska->isChecked())
        SetFieldValue(cZkouska, ComposeDesignation(true));
}

// Looks at both the box and the row, since the box can show a number not yet in the row, and the
// row can hold one the box does not show.
void TFormEditZkouskaEN::UpdateEditWPSAction()
{
    ActionEditExamWPS->setEnabled(!cxDBlcbWPS->currentText().trimmed().isEmpty() ||
                                  (Dataset() && HasField(QStringLiteral("WPS")) &&
                                   ExamRecordRules::HasValue(FieldValue(QStringLiteral("WPS")))));
}

// A BPS is opened only if the exam type also works with the BPS table; otherwise the call does
// nothing.
void TFormEditZkouskaEN::EditDocument(const QString &ANumber)
{
    if (FWPSType == wtBPS) {
        if (TDM1::GetWPSTableName(FExamType) == QLatin1String("BPS"))
            EditBPSByNumber(ANumber);
    } else {
        EditWPSByNumber(ANumber);
    }
}

// Opens the record's document and applies it again, so that changes made there reach the row.
void TFormEditZkouskaEN::EditExamWPS()
{
    // Remembered before the document is applied again, so that the standard chosen for the exam
    // can be put back afterwards. A Null is not put back.
    const QVariant standard = FieldValue(cCisloEN);
    EditDocument(FieldValue(QStringLiteral("WPS")).toString().trimmed());
    // Called directly because the number in the box is the same as before, so the box itself
    // reports no change.
    EditValueChanged(cxDBlcbWPS);
    if (!standard.isNull()) {
        SetFieldValue(cCisloEN, standard);
        EditValueChanged(cxDBlcbCisloEN);
    }
}

void TFormEditZkouskaEN::SelectWPSDocument()
{
    SelectWPS(FWPSType == wtBPS ? 1 : 0, cxDBlcbWPS, QString(), FQueryWPS);
}

// ---- running ----------------------------------------------------------------

void PrepareENExamDialog(TFormEditZkouskaEN &ADialog, TTypZkousky AExamType, db::DataSet &ADataset)
{
    // The exam type is set before the row and InitDialog. Composing is off in between:
    // EditValueChanged then composes nothing and ComposeDesignation writes nothing, so merely
    // opening a record leaves its stored designation as it is.
    ADialog.FormCreate();
    ADialog.SetExamType(AExamType);
    ADialog.SetEnableCalcZkouska(false);
    ADialog.SetDataSource(ADataset);
    ADialog.InitDialog();
    ADialog.SetEnableCalcZkouska(true);
}

// Takes over the dialog, which is destroyed on return or when an exception leaves the function;
// callers must not keep a pointer to it. Any result other than OK gives false.
bool RunENExamDialog(std::unique_ptr<TFormEditZkouskaEN> ADialog, TTypZkousky AExamType, db::DataSet &ADataset)
{
    PrepareENExamDialog(*ADialog, AExamType, ADataset);
    return ADialog->ShowModal() == mrOk;
}
