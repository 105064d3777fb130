/*
 * Edits one TNZ exam row in a modal dialog. Prepare must run before ShowModal: it fills the
 * designation list for the standard, binds the editors to the caller's dataset and loads the row.
 * While the dialog is open, a change of the designation text looks up its description in that
 * list. Save checks the editors first, then stores them into the row and closes with mrOk; posting
 * the row is not done here. The thickness has no binding and is converted by hand in both
 * directions.
 */
#include "protocols/UEditZkouskaTNZ.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "core/UMPresetList.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cZKOUSKA = QStringLiteral("ZKOUSKA");
const QString cPOPIS = QStringLiteral("POPIS");
const QString cTLOUSTKA = QStringLiteral("TLOUSTKA");
const QString cDATUMZKOUSKY = QStringLiteral("DATUMZKOUSKY");

// The designation list as the drop-down shows it: the columns' captions
// in the header.
class TCaptionHeaders : public QIdentityProxyModel
{
public:
    // The list is both source and parent, so the proxy lives no longer than the list it points to.
    explicit TCaptionHeaders(TMPresetList *AList) : QIdentityProxyModel(AList), FList(AList) { setSourceModel(AList); }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        // Just the horizontal display text is replaced; other roles, the row headers and sections
        // beyond the fields fall through to the base.
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < FList->FieldCount())
            return FList->Field(ASection).Caption;
        return QIdentityProxyModel::headerData(ASection, AOrientation, ARole);
    }

private:
    TMPresetList *FList;
};

} // namespace

TFormEditZkouskaTNZ::TFormEditZkouskaTNZ(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditZkouskaTNZ"));
    dxmdZkousky = new TMPresetList(QStringLiteral("dxmdZkousky"), {}, this);

    PageControl = new QTabWidget(this);
    auto *exam = new QWidget(PageControl);
    auto *other = new QWidget(PageControl);
    PageControl->addTab(exam, QStringLiteral("Údaje o zkoušce"));
    PageControl->addTab(other, QStringLiteral("Ostatní"));

    cxDBlcbZkouska = new QComboBox(exam);
    cxDBlcbZkouska->setObjectName(QStringLiteral("cxDBlcbZkouska"));
    cxDBlcbZkouska->setEditable(true);
    // Typed text stays in the edit line and is not added to the list as a new designation.
    cxDBlcbZkouska->setInsertPolicy(QComboBox::NoInsert);
    // The drop-down shows the designation and its description.
    auto *list = new QTableView(cxDBlcbZkouska);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    cxDBlcbZkouska->setView(list);
    cxDBlcbZkouska->setModel(new TCaptionHeaders(dxmdZkousky));
    // The box is editable, so this fires on typing as well as on choosing, and the description
    // follows each change of the text.
    connect(cxDBlcbZkouska, &QComboBox::currentTextChanged, this, [this] { MDBGuarded([this] { ZkouskaChanged(); }); });
    cxDBtePopisZkousky = new QLineEdit(exam);
    cxDBtePopisZkousky->setReadOnly(true);
    auto line = [exam] { return new QLineEdit(exam); };
    cxDBteZaklMat1 = line();
    cxDBteZaklMat1Spec = line();
    cxDBteZaklMat2 = line();
    cxDBteZaklMat2Spec = line();
    cxDBtePridMat1 = line();
    cxDBtePridMat1Spec = line();
    cxDBtePridMat2 = line();
    cxDBtePridMat2Spec = line();
    cxDBtePomocMat = line();
    cxDBteSvarZdroj = line();
    cxDBdeDatumZkousky = new QDateEdit(exam);
    TMEditRepository::ApplyNullableDate(*cxDBdeDatumZkousky);
    cxDBdeDatumZkousky->setToolTip(QStringLiteral("Datum vykonání zkoušky"));
    cxteTloustka = line();
    cxteTloustka->setToolTip(QStringLiteral("Celková tloušťka zkušebního kusu"));
    // Limits input to 0 to 9999999.99 with two decimals, and standard notation keeps exponents
    // out. Unfinished input can still stand in the box, so Save parses the text itself.
    auto *thickness = new QDoubleValidator(0, 9999999.99, 2, cxteTloustka);
    thickness->setNotation(QDoubleValidator::StandardNotation);
    cxteTloustka->setValidator(thickness);

    auto pair = [](QWidget *A, QWidget *B) {
        auto *row = new QHBoxLayout;
        row->addWidget(A, 1);
        row->addWidget(B, 1);
        return row;
    };
    auto *form = new QFormLayout(exam);
    form->addRow(QStringLiteral("Zkouška:"), pair(cxDBlcbZkouska, cxDBtePopisZkousky));
    form->addRow(QStringLiteral("Základní materiál - kolejnice:"), pair(cxDBteZaklMat1, cxDBteZaklMat1Spec));
    form->addRow(QStringLiteral("Základní materiál - plech:"), pair(cxDBteZaklMat2, cxDBteZaklMat2Spec));
    form->addRow(QStringLiteral("Přídavný materiál:"), pair(cxDBtePridMat1, cxDBtePridMat1Spec));
    form->addRow(QString(), pair(cxDBtePridMat2, cxDBtePridMat2Spec));
    form->addRow(QStringLiteral("Pomocný materiál:"), cxDBtePomocMat);
    form->addRow(QStringLiteral("Svařovací zdroj:"), cxDBteSvarZdroj);
    form->addRow(QStringLiteral("Datum zkoušky:"), cxDBdeDatumZkousky);
    form->addRow(QStringLiteral("Tloušťka:"), cxteTloustka);

    cxDBMemoPoznamka = new QPlainTextEdit(other);
    cxDBMemoPoznamka->setTabChangesFocus(true);
    auto *otherForm = new QFormLayout(other);
    otherForm->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);

    ActionSave = new QAction(MainImage(32), QStringLiteral("Uložit"), this);
    ActionSave->setToolTip(QStringLiteral("Uložit změny"));
    connect(ActionSave, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    ActionCancel = new QAction(MainImage(33), QStringLiteral("Storno"), this);
    ActionCancel->setToolTip(QStringLiteral("Stornovat změny a neukládat"));
    // Closes without storing the editors. Prepare has by then already written CISLOEN into a new
    // row.
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {ActionSave, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
}

void TFormEditZkouskaTNZ::FillDesignations(int AENCode)
{
    // An unknown code throws before the list is touched and before Prepare writes the code into
    // the row.
    if (AENCode != 50715 && AENCode != 50716)
        throw Exception(MEFormat(QStringLiteral("Neznámý kód normy %1"), AENCode));
    // The offered records are collected first because SetFields needs the longest texts before a
    // row is added: designations of 5 and 8 characters give a field size of 8. Base exams are left
    // out of both the list and the sizes.
    QList<TTNZExamRec> offered;
    qsizetype examSize = 0, descSize = 0;
    for (const TTNZExamRec &rec : TMEWeldersTNZExam::GetTNZExamRecs(AENCode)) {
        if (rec.BaseExam)
            continue;
        offered << rec;
        examSize = qMax(examSize, rec.Exam.size());
        descSize = qMax(descSize, rec.Desc.size());
    }
    // Stays alive to the end of the method, so the new fields and all the appended rows fall under
    // one update.
    TMPresetListUpdate hold(*dxmdZkousky);
    dxmdZkousky->SetFields({{cZKOUSKA, QMetaType::QString, int(examSize), QStringLiteral("Zkouška")},
                            {cPOPIS, QMetaType::QString, int(descSize), QStringLiteral("Popis")},
                            {QStringLiteral("PLATNOST"), QMetaType::Int, 0, QStringLiteral("Platnost")}});
    for (const TTNZExamRec &rec : offered)
        dxmdZkousky->AppendRow({rec.Exam, rec.Desc, rec.YearsValidity});
}

void TFormEditZkouskaTNZ::Prepare(db::DataSet &AExams, int AENCode)
{
    SetDataset(&AExams);
    FillDesignations(AENCode);
    // The cast relies on the constructor having set a QTableView as the view. Column 2, the
    // validity, is hidden here and not in the constructor because the list has no columns until
    // FillDesignations has run.
    auto *list = static_cast<QTableView *>(cxDBlcbZkouska->view());
    list->setColumnHidden(2, true);
    const QString norm = GetTNZNormName(AENCode, 0);
    if (IsNewRecord()) {
        setWindowTitle(QStringLiteral("Nová zkouška podle ") + norm);
        // The standard's code is written for a new row only; an existing row keeps its own.
        AExams.SetValue(QStringLiteral("CISLOEN"), AENCode);
    } else {
        setWindowTitle(QStringLiteral("Úprava zkoušky podle ") + norm);
    }
    // One table of editor and field pairs; a new bound editor needs a line here, and Load and
    // Store then cover it.
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBlcbZkouska, "ZKOUSKA"},          {cxDBtePopisZkousky, "POPIS_ZKOUSKY"}, {cxDBteZaklMat1, "ZAKLMAT1"},
        {cxDBteZaklMat1Spec, "ZAKLMAT1SPEC"}, {cxDBteZaklMat2, "ZAKLMAT2"},          {cxDBteZaklMat2Spec, "ZAKLMAT2SPEC"},
        {cxDBtePridMat1, "PRIDMAT1"},         {cxDBtePridMat1Spec, "PRIDMAT1SPEC"},  {cxDBtePridMat2, "PRIDMAT2"},
        {cxDBtePridMat2Spec, "PRIDMAT2SPEC"}, {cxDBtePomocMat, "POMOCMAT"},          {cxDBteSvarZdroj, "SVARZDROJ"},
        {cxDBdeDatumZkousky, "DATUMZKOUSKY"}, {cxDBMemoPoznamka, "POZNAMKA"}};
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &AExams, QString::fromLatin1(field));
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    {
        // The stored description stays as it is until the designation changes.
        const QSignalBlocker quiet(cxDBlcbZkouska);
        // Qt may select the first row when an empty combo box gets its items. Clearing the index
        // keeps that choice from passing for the row's value, and Load then shows what the row
        // holds.
        cxDBlcbZkouska->setCurrentIndex(-1);
        Bindings().Load();
    }
    // A null thickness gives an empty box, not a zero. Otherwise the number is written by the
    // default locale, so 12.5 appears as 12,5 under a Czech one.
    const QVariant thickness = AExams.Value(cTLOUSTKA);
    cxteTloustka->setText(thickness.isNull() ? QString() : QLocale().toString(thickness.toDouble()));
    PageControl->setCurrentIndex(0);
    cxDBlcbZkouska->setFocus();
}

void TFormEditZkouskaTNZ::ZkouskaChanged()
{
    // Compares the whole text with the ZKOUSKA column and takes the first equal row. A half-typed
    // or unlisted designation matches none and empties the description, so an old description does
    // not stay beside a new designation.
    const QString zkouska = cxDBlcbZkouska->currentText();
    QString description;
    const int column = dxmdZkousky->FieldIndex(cZKOUSKA);
    for (int row = 0; row < dxmdZkousky->RowCount(); ++row) {
        if (dxmdZkousky->Value(row, column).toString() == zkouska) {
            description = dxmdZkousky->Value(row, cPOPIS).toString();
            break;
        }
    }
    cxDBtePopisZkousky->setText(description);
}

void TFormEditZkouskaTNZ::Save()
{
    // All checks and the thickness conversion come before Store, so a failure that throws leaves
    // the row unchanged and the dialog open.
    CheckControlFilled(cxDBlcbZkouska, QStringLiteral("Označení zkoušky je nutno zadat"));
    CheckControlFilled(cxDBteZaklMat1, QStringLiteral("Základní materiál je nutno zadat"));
    CheckControlFilled(cxDBtePridMat1, QStringLiteral("Přídavný materiál je nutno zadat"));
    CheckControlFilled(cxDBdeDatumZkousky, QStringLiteral("Datum zkoušky je nutno zadat"));
    QVariant thickness;
    // An empty box leaves the variant null, and that null is written to the row, which clears a
    // thickness stored earlier. The text is read by the same default locale that Prepare writes
    // with.
    if (const QString text = cxteTloustka->text().trimmed(); !text.isEmpty()) {
        bool ok = false;
        const double value = QLocale().toDouble(text, &ok);
        if (!ok)
            RaiseControlDataError(cxteTloustka, QStringLiteral("Tloušťka musí být číslo"));
        thickness = value;
    }
    db::DataSet &ds = *Dataset();
    Bindings().Store();
    ds.SetValue(cTLOUSTKA, thickness);
    // Read from the row, which holds the new exam date only after Store. The visual and theory
    // dates are set to it at every save, replacing what an existing row had there.
    const QVariant date = ds.Value(cDATUMZKOUSKY);
    ds.SetValue(QStringLiteral("DATUMVIZUALNI"), date);
    ds.SetValue(QStringLiteral("DATUMTEORIE"), date);
    SetModalResult(mrOk);
}

// Answers true only after Save has closed the dialog; the caller then has the changed row in
// AExams.
bool EditZkouskaTNZ(db::DataSet &AExams, int AENCode)
{
    TFormEditZkouskaTNZ dialog;
    dialog.Prepare(AExams, AENCode);
    return dialog.ShowModal() == mrOk;
}
