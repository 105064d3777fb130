/*
 * Corrects a saved exam row and can pass it to the exam editor chosen by its CISLOEN value.
 * BindRow ties the plain fields to their editors; the employer and both results need conversion,
 * so LoadRow and StoreRow carry them by hand, using the employer helpers of the periodic exam
 * dialog. Both Save and EditExam begin with StoreRow, which makes the row the current copy of the
 * typed values before it is committed or handed on. Two small factories build the document and
 * employer boxes.
 */
#include "protocols/UOpravaTNZ.h"

#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "protocols/UEditZkouskaTNZ.h"
#include "protocols/UOpravaPeriody.h"
#include "protocols/UOpravaZakladni.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

const QString cTEORIE = QStringLiteral("TEORIE");
const QString cPRAXE = QStringLiteral("PRAXE");
const QString cZAMESTNAVATEL = QStringLiteral("ZAMESTNAVATEL");

} // namespace

// The box offers two documents but accepts other text. NoInsert keeps text confirmed with Enter
// from being added to the list.
QComboBox *CreateTypDokladuBox(QWidget *AParent)
{
    auto *box = new QComboBox(AParent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("občanský průkaz"), QStringLiteral("pas")});
    return box;
}

// Returns the whole editor for the layout and gives the combo box inside it through ABox, because
// values are read and set on the box. It is made editable so that an employer outside the company
// list can be typed.
QWidget *CreateEmployerEditor(QWidget *AParent, QComboBox *&ABox)
{
    QWidget *editor = TMEditRepository::Create(TMEditRepository::cxerPodnik, AParent);
    ABox = TMEditRepository::LookupCombo(editor);
    ABox->setEditable(true);
    return editor;
}

// Shared by all dialogs of this class; a replacement stays in force until it is set back.
std::function<bool(db::DataSet &, int)> TFormOpravaTNZ::EditExamHook = [](db::DataSet &AExams, int AENCode) {
    return EditZkouskaTNZ(AExams, AENCode);
};

TFormOpravaTNZ::TFormOpravaTNZ(QWidget *AParent)
    : TFormExamCorrection(QStringLiteral("Oprava zkoušky podle TNŽ"), -1, AParent)
{
    setObjectName(QStringLiteral("FormOpravaTNZ"));
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setEnabled(false);
    cxDBteProtokol = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, this));
    cxDBteProtokol->setToolTip(QStringLiteral("Číslo zkoušky (protokolu)"));
    cxDBcbVydatPrukaz = new QCheckBox(QStringLiteral("Vydat nový průkaz"), this);
    cxDBcbVydatPrukaz->setToolTip(QStringLiteral("Zaškrtněte, pokud požadujete vydání nového svářečského průkazu"));
    cxDBcbTypDokladu = CreateTypDokladuBox(this);
    cxDBcbTypDokladu->setToolTip(QStringLiteral("Druh průkazu totožnosti, např. občanský průkaz nebo pas"));
    cxDBteCisloDokladu = new QLineEdit(this);
    cxDBteCisloDokladu->setToolTip(QStringLiteral("Číslo průkazu totožnosti"));
    QWidget *employer = CreateEmployerEditor(this, cxDBlcbZamestnavatel);
    cxDBlcbZamestnavatel->setToolTip(QStringLiteral("Zaměstnavatel svářeče"));
    lblZO = new QLabel(this);
    cxDBteVysvedceni = new QLineEdit(this);
    cxDBteVysvedceni->setObjectName(QStringLiteral("cxDBteVysvedceni"));
    // textEdited fires for the user's typing and not for setText, so loading a row cannot mark its
    // results passed and no loading flag is needed.
    connect(cxDBteVysvedceni, &QLineEdit::textEdited, this, [this] { MDBGuarded([this] { VysvedceniChanged(); }); });
    cxDBlcbTeorie = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, this));
    cxDBlcbPraxe = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, this));

    auto *document = new QHBoxLayout;
    document->addWidget(cxDBcbTypDokladu, 1);
    document->addWidget(cxDBteCisloDokladu, 1);
    auto *certificate = new QHBoxLayout;
    certificate->addWidget(lblZO);
    certificate->addWidget(cxDBteVysvedceni, 1);
    Form()->addRow(QStringLiteral("Jméno svářeče:"), cxDBteJmeno);
    Form()->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteProtokol);
    Form()->addRow(QString(), cxDBcbVydatPrukaz);
    Form()->addRow(QStringLiteral("Průkaz totožnosti:"), document);
    Form()->addRow(QStringLiteral("Zaměstnavatel:"), employer);
    Form()->addRow(QStringLiteral("Č. osvědčení:"), certificate);
    Form()->addRow(QStringLiteral("Teorie:"), cxDBlcbTeorie);
    Form()->addRow(QStringLiteral("Praxe:"), cxDBlcbPraxe);

    ActionEditExam = new QAction(QStringLiteral("&Zkouška"), this);
    connect(ActionEditExam, &QAction::triggered, this, [this] { MDBGuarded([this] { EditExam(); }); });
    AddButton(ActionEditExam, 1);
}

void TFormOpravaTNZ::BindRow(db::DataSet &AExams)
{
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBteJmeno, "C_JMENO"},          {cxDBteProtokol, "PROTOKOL"},           {cxDBcbVydatPrukaz, "VYDATPRUKAZ"},
        {cxDBcbTypDokladu, "TYPDOKLADU"}, {cxDBteCisloDokladu, "CISLODOKLADU"}, {cxDBteVysvedceni, "VYSVEDCENI"}};
    // The card request is bound here like a text field, so StoreRow has no line of its own for it.
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &AExams, QString::fromLatin1(field));
    // Both boxes take free text, so typing is limited to the column sizes. A missing data module,
    // a size of 0 or less, or a box without a line editor leaves the limit unset.
    if (TDM1 *dm = DM1()) {
        for (const auto &[box, field] : {std::pair<QComboBox *, QString>{cxDBcbTypDokladu, QStringLiteral("TYPDOKLADU")},
                                         {cxDBlcbZamestnavatel, cZAMESTNAVATEL}}) {
            const int size = dm->GetFieldSize(QStringLiteral("APROTOKOLYTNZ"), field);
            if (size > 0 && box->lineEdit())
                box->lineEdit()->setMaxLength(size);
        }
    }
}

// Runs when the row is first shown and again after a successful EditExam, so it has to set each
// value that Bindings does not cover.
void TFormOpravaTNZ::LoadRow()
{
    db::DataSet &ds = *Dataset();
    Bindings().Load();
    // Shown as a prefix, for example 12 as "12/"; it is not part of the text stored in VYSVEDCENI.
    lblZO->setText(ds.Value(QStringLiteral("ZO")).toString() + QLatin1Char('/'));
    SetEmployerValue(*cxDBlcbZamestnavatel, ds.Value(cZAMESTNAVATEL));
    cxDBlcbTeorie->SetKeyValue(ResultFromField(ds.Value(cTEORIE)));
    cxDBlcbPraxe->SetKeyValue(ResultFromField(ds.Value(cPRAXE)));
}

void TFormOpravaTNZ::VysvedceniChanged()
{
    // Erasing the number changes nothing: results already marked passed stay so until the user
    // picks others.
    if (cxDBteVysvedceni->text().trimmed().isEmpty())
        return;
    cxDBlcbTeorie->SetKeyValue(true);
    cxDBlcbPraxe->SetKeyValue(true);
}

void TFormOpravaTNZ::StoreRow()
{
    db::DataSet &ds = *Dataset();
    // Puts a row in Browse state into edit first, since SetValue needs it. This lets the method be
    // called again after the exam editor has left the row posted or cancelled.
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
    Bindings().Store();
    // A blank employer is stored as Null, because EmployerValue returns an empty variant for it.
    ds.SetValue(cZAMESTNAVATEL, EmployerValue(*cxDBlcbZamestnavatel));
    ds.SetValue(cTEORIE, ResultToField(cxDBlcbTeorie->KeyValue()));
    ds.SetValue(cPRAXE, ResultToField(cxDBlcbPraxe->KeyValue()));
}

void TFormOpravaTNZ::EditExam()
{
    db::DataSet &ds = *Dataset();
    // What is typed here reaches the row first, so that the exam dialog
    // neither loses nor shows stale values.
    StoreRow();
    hide();
    // Shows the dialog again on return or exception. LoadRow runs before the guard, so the user
    // sees the refreshed values at once.
    const auto back = qScopeGuard([this] { show(); });
    // A Null or non-numeric CISLOEN converts to 0 and is passed on as such; the code is not
    // checked here. When the hook returns false the editors are left alone, as they match what
    // StoreRow wrote.
    if (EditExamHook(ds, ds.Value(QStringLiteral("CISLOEN")).toInt()))
        LoadRow();
}

void TFormOpravaTNZ::Save()
{
    StoreRow();
    // The modal result is set only after the commit. If posting or committing throws, the dialog
    // is not ended and the typed values remain in the editors.
    PostAndCommitRetaining(*Dataset());
    SetModalResult(mrOk);
}

bool EditOpravaTNZ(db::DataSet &AExams)
{
    TFormOpravaTNZ dialog;
    return ExecuteExamCorrection(dialog, AExams);
}
