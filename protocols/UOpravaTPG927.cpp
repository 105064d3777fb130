/*
 * Runs the correction dialog for one exam row. The constructor builds the editors, BindRow ties
 * the plain text columns to them, LoadRow fills the dialog and Save writes it back. The three
 * results and the repeated-exam flag bypass Bindings(), because a choice has to be turned into 1,
 * 0 or null and back; ResultToField and ResultFromField do that for the results. A changed result
 * goes to StoreResult at once, and Save writes the three again before posting.
 */
#include "protocols/UOpravaTPG927.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "protocols/UOpravaZakladni.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Columns converted by hand in LoadRow and Save. The three result names also form the editors'
// object names, so renaming one changes both.
const QString cTEORIE_PISEMNA = QStringLiteral("TEORIE_PISEMNA");
const QString cTEORIE_USTNI = QStringLiteral("TEORIE_USTNI");
const QString cPRAXE = QStringLiteral("PRAXE");
const QString cOPAKOVANAZKOUSKA = QStringLiteral("OPAKOVANAZKOUSKA");

} // namespace

TFormOpravaTPG927::TFormOpravaTPG927(QWidget *AParent)
    : TFormExamCorrection(QStringLiteral("Oprava zkoušky podle TPG G 927 04"), -1, AParent)
{
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setEnabled(false);
    // The cast relies on the repository making a QLineEdit for this kind; another widget type
    // would give null here.
    cxDBteCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, this));
    cxDBteCisloZkousky->setObjectName(QStringLiteral("cxDBteCisloZkousky"));
    // Two pointers to one editor: the whole widget goes into the form, while the combo inside it
    // is the part that BindRow binds.
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    cxDBteZkouska = new QLineEdit(this);
    cxDBteZkouska->setObjectName(QStringLiteral("cxDBteZkouska"));
    cxDBlcbTypZkousky =
        qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbTPGExamType, this));
    cxDBlcbTypZkousky->setObjectName(QStringLiteral("cxDBlcbTypZkousky"));
    cxDBteVysvedceni = new QLineEdit(this);
    cxDBteVysvedceni->setObjectName(QStringLiteral("cxDBteVysvedceni"));

    // The results are passed or failed (1, 0) or not given, as the
    // window's result column reads them.
    auto *results = new QGroupBox(QStringLiteral("Prospěch"), this);
    // Makes one result editor, named after its column, such as cxDBlcbPRAXE for PRAXE. The inner
    // lambda copies AField and the editor pointer, since it runs long after this call has returned
    // and references would dangle.
    auto result = [this, results](const QString &AField) {
        auto *editor = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, results));
        editor->setObjectName(QStringLiteral("cxDBlcb") + AField);
        connect(editor, &TMLookupComboBox::KeyValueChanged, this, [this, editor, AField] { StoreResult(AField, ResultToField(editor->KeyValue())); });
        return editor;
    };
    cxDBlcbTeoriePisemna = result(cTEORIE_PISEMNA);
    cxDBlcbTeorieUstni = result(cTEORIE_USTNI);
    cxDBlcbPraxe = result(cPRAXE);
    auto *resultsForm = new QFormLayout(results);
    resultsForm->addRow(QStringLiteral("Písemná zkouška:"), cxDBlcbTeoriePisemna);
    resultsForm->addRow(QStringLiteral("Ústní zkouška:"), cxDBlcbTeorieUstni);
    resultsForm->addRow(QStringLiteral("Praktická zkouška:"), cxDBlcbPraxe);
    cxDBcbOpakovanaZkouska = new QCheckBox(QStringLiteral("Opakovaná zkouška"), this);
    cxDBcbOpakovanaZkouska->setObjectName(QStringLiteral("cxDBcbOpakovanaZkouska"));

    ActionSave->setText(QStringLiteral("OK"));
    ActionCancel->setText(QStringLiteral("Storno"));
    ActionEditWelder->setText(QStringLiteral("Svářeč"));
    ActionEditWelder->setToolTip(QStringLiteral("Upravit osobní data svářeče"));
    ActionProspel = new QAction(QStringLiteral("Prospěl"), this);
    ActionProspel->setToolTip(QStringLiteral("Nastavit výsledek teoretické i praktické zkoušky na \"prospěl\""));
    connect(ActionProspel, &QAction::triggered, this, [this] { MDBGuarded([this] { SetPassed(); }); });

    Form()->addRow(QStringLiteral("Jméno:"), cxDBteJmeno);
    Form()->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteCisloZkousky);
    Form()->addRow(QStringLiteral("Zaměstnavatel:"), zamestnavatel);
    Form()->addRow(QStringLiteral("Označení zkoušky:"), cxDBteZkouska);
    Form()->addRow(QStringLiteral("Typ zkoušky:"), cxDBlcbTypZkousky);
    Form()->addRow(QStringLiteral("Číslo osvědčení:"), cxDBteVysvedceni);
    Form()->addRow(results);
    Form()->addRow(QString(), cxDBcbOpakovanaZkouska);
    AddButton(ActionProspel, 0);
}

// Lists the columns that need no conversion. The results and OPAKOVANAZKOUSKA are left out on
// purpose: a new column of that sort needs its own line in both LoadRow and Save.
void TFormOpravaTPG927::BindRow(db::DataSet &AExams)
{
    Bindings().Bind(cxDBteJmeno, &AExams, QStringLiteral("C_JMENO"));
    Bindings().Bind(cxDBteCisloZkousky, &AExams, QStringLiteral("CISLOZKOUSKY"));
    Bindings().Bind(cxDBlcbZamestnavatel, &AExams, QStringLiteral("ZAMESTNAVATEL"));
    Bindings().Bind(cxDBteZkouska, &AExams, QStringLiteral("ZKOUSKA"));
    Bindings().Bind(cxDBlcbTypZkousky, &AExams, QStringLiteral("TYPZKOUSKY"));
    Bindings().Bind(cxDBteVysvedceni, &AExams, QStringLiteral("VYSVEDCENI"));
}

void TFormOpravaTPG927::LoadRow()
{
    db::DataSet &ds = *Dataset();
    Bindings().Load();
    // A null column stays an empty choice, so a result not yet given does not show as failed.
    cxDBlcbTeoriePisemna->SetKeyValue(ResultFromField(ds.Value(cTEORIE_PISEMNA)));
    cxDBlcbTeorieUstni->SetKeyValue(ResultFromField(ds.Value(cTEORIE_USTNI)));
    cxDBlcbPraxe->SetKeyValue(ResultFromField(ds.Value(cPRAXE)));
    // A null flag converts to 0 and shows as unticked; Save then writes it as 0.
    cxDBcbOpakovanaZkouska->setChecked(ds.Value(cOPAKOVANAZKOUSKA).toInt() != 0);
    // Comes last because the button's state is worked out from the three editors just filled.
    RefreshState();
}

void TFormOpravaTPG927::RefreshState()
{
    bool allPassed = true;
    // Empty counts as not passed. Results 1, 1 and null leave allPassed false and the button
    // enabled; 1, 1 and 1 disable it.
    for (TMLookupComboBox *editor : {cxDBlcbTeoriePisemna, cxDBlcbTeorieUstni, cxDBlcbPraxe}) {
        const QVariant value = ResultToField(editor->KeyValue());
        allPassed = allPassed && !value.isNull() && value.toInt() != 0;
    }
    ActionProspel->setEnabled(!allPassed);
}

void TFormOpravaTPG927::SetPassed()
{
    for (TMLookupComboBox *editor : {cxDBlcbTeoriePisemna, cxDBlcbTeorieUstni, cxDBlcbPraxe})
        editor->SetKeyValue(true);
    // The row gets the values directly as well, so that editors and row agree without relying on
    // the change signal. The row must be in edit state.
    for (const QString &field : {cTEORIE_PISEMNA, cTEORIE_USTNI, cPRAXE})
        Dataset()->SetValue(field, 1);
    RefreshState();
}

void TFormOpravaTPG927::Save()
{
    // The checks stand ahead of Bindings().Store(), so a missing value is reported before the
    // bound columns are written. Their order decides which message the user sees first.
    CheckControlFilled(cxDBteZkouska, QStringLiteral("Označení zkoušky je nutno zadat"));
    const QVariant kind = cxDBlcbTypZkousky->KeyValue();
    if (kind.isNull())
        RaiseControlDataError(cxDBlcbTypZkousky, QStringLiteral("Typ zkoušky je nutno zadat"));
    if (cxDBcbOpakovanaZkouska->checkState() == Qt::PartiallyChecked)
        RaiseControlDataError(cxDBcbOpakovanaZkouska, QStringLiteral("Je nutno zadat zda se jedná o opakovanou zkoušku"));
    CheckControlFilled(cxDBteCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
    // Kinds 1 and 2 require a certificate number; a row of kind 3, for example, skips this check
    // and may be posted without one.
    if (kind.toInt() == 1 || kind.toInt() == 2)
        CheckControlFilled(cxDBteVysvedceni, QStringLiteral("Je třeba zadat číslo osvědčení"));
    db::DataSet &ds = *Dataset();
    // Everything is written before Post, which ends the edit. The modal result is set after it, so
    // a Post that throws does not close the dialog as OK.
    Bindings().Store();
    ds.SetValue(cTEORIE_PISEMNA, ResultToField(cxDBlcbTeoriePisemna->KeyValue()));
    ds.SetValue(cTEORIE_USTNI, ResultToField(cxDBlcbTeorieUstni->KeyValue()));
    ds.SetValue(cPRAXE, ResultToField(cxDBlcbPraxe->KeyValue()));
    ds.SetValue(cOPAKOVANAZKOUSKA, cxDBcbOpakovanaZkouska->isChecked() ? 1 : 0);
    ds.Post();
    SetModalResult(mrOk);
}

bool EditExamTPG927(db::DataSet &AExams)
{
    // The dialog lives on the stack for this one correction and is gone when the result is
    // returned.
    TFormOpravaTPG927 dialog;
    return ExecuteExamCorrection(dialog, AExams);
}
