/*
 * Runs the correction dialog for a basic-course exam and holds the result conversions that the TPG
 * 927 dialog uses too. Bindings() carries the name, exam number and employer; results, card flag
 * and card number are moved by hand in LoadRow and Save. RefreshState keeps the dependent controls
 * consistent and runs after loading, after either tick box changes and after SetPassed. Save
 * checks first, then writes the row and posts it.
 */
#include "protocols/UOpravaZakladni.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Columns that LoadRow and Save convert themselves instead of binding them.
const QString cTEORIE = QStringLiteral("TEORIE");
const QString cPRAXE = QStringLiteral("PRAXE");
const QString cVYDATPRUKAZ = QStringLiteral("VYDATPRUKAZ");

} // namespace

// Keeps three states apart: no choice gives null, true gives 1 and false gives 0. Without the
// first test an empty choice would be stored as failed.
QVariant ResultToField(const QVariant &AChoice)
{
    if (AChoice.isNull() || !AChoice.isValid())
        return QVariant();
    return AChoice.toBool() ? 1 : 0;
}

// Null stays an empty choice, and a nonzero number reads as passed. A stored 2 would thus show as
// passed and go back as 1 through ResultToField.
QVariant ResultFromField(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QVariant();
    return QVariant(AValue.toInt() != 0);
}

TFormOpravaZakladni::TFormOpravaZakladni(QWidget *AParent)
    : TFormExamCorrection(QStringLiteral("Oprava základní zkoušky"), -1, AParent)
{
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setEnabled(false);
    cxDBteCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, this));
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    auto *results = new QGroupBox(QStringLiteral("Prospěch"), this);
    cxDBlcbTeorie = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, results));
    cxDBlcbTeorie->setToolTip(QStringLiteral("Výsledek teoretické zkoušky z technologie svařování"));
    cxDBlcbPraxe = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, results));
    cxDBlcbPraxe->setToolTip(QStringLiteral("Výsledek praktické zkoušky"));
    // Each change is converted and handed on at once, so the row need not wait for Save to learn a
    // new result.
    connect(cxDBlcbTeorie, &TMLookupComboBox::KeyValueChanged, this, [this] { StoreResult(cTEORIE, ResultToField(cxDBlcbTeorie->KeyValue())); });
    connect(cxDBlcbPraxe, &TMLookupComboBox::KeyValueChanged, this, [this] { StoreResult(cPRAXE, ResultToField(cxDBlcbPraxe->KeyValue())); });
    auto *resultsForm = new QFormLayout(results);
    resultsForm->addRow(QStringLiteral("Teorie:"), cxDBlcbTeorie);
    resultsForm->addRow(QStringLiteral("Praxe:"), cxDBlcbPraxe);

    cxDBcbVydatPrukaz = new QCheckBox(QStringLiteral("Vydat průkaz"), this);
    cxDBcbVydatPrukaz->setToolTip(QStringLiteral(
        "Zaškrtněte políčko, pokud chcete aby byl při uzavření protkolu svářeči vydán svářečský průkaz"));
    cxcbPrukazNumber = new QCheckBox(QStringLiteral("Přiřadit číslo průkazu"), this);
    cxcbPrukazNumber->setToolTip(QStringLiteral("Zaškrtněte, pokud nechcete číslo průkazu přidělit automaticky ale ručně"));
    cxmePrukaz = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerPrukaz, this));
    cxmePrukaz->setToolTip(QStringLiteral("Ručně přidělené číslo průkazu"));
    // Both boxes share one handler because the card number field depends on the two together.
    for (QCheckBox *box : {cxDBcbVydatPrukaz, cxcbPrukazNumber})
        connect(box, &QCheckBox::toggled, this, [this] { RefreshState(); });

    ActionSave->setToolTip(QStringLiteral("Uloži zkoušku"));
    ActionEditWelder->setToolTip(QStringLiteral("Upravit osobní data svářeče"));
    ActionProspel = new QAction(QStringLiteral("Prospěl"), this);
    ActionProspel->setToolTip(
        QStringLiteral("Nastavit výsledek teoretické i praktické zkoušky na \"") + QStringLiteral("prospěl") + QLatin1Char('"'));
    connect(ActionProspel, &QAction::triggered, this, [this] { MDBGuarded([this] { SetPassed(); }); });

    Form()->addRow(QStringLiteral("Jméno:"), cxDBteJmeno);
    Form()->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteCisloZkousky);
    Form()->addRow(QStringLiteral("Zaměstnavatel:"), zamestnavatel);
    Form()->addRow(results);
    Form()->addRow(QString(), cxDBcbVydatPrukaz);
    Form()->addRow(cxcbPrukazNumber, cxmePrukaz);
    AddButton(ActionProspel, 0);
}

void TFormOpravaZakladni::BindRow(db::DataSet &AExams)
{
    Bindings().Bind(cxDBteJmeno, &AExams, QStringLiteral("C_JMENO"));
    Bindings().Bind(cxDBteCisloZkousky, &AExams, QStringLiteral("CISLOZKOUSKY"));
    Bindings().Bind(cxDBlcbZamestnavatel, &AExams, QStringLiteral("ZAMESTNAVATEL"));
}

// Fills the dialog from the row. The card number is shown when its first two parts are present; a
// null PRUKAZ3 is passed on as an empty string.
void TFormOpravaZakladni::LoadRow()
{
    db::DataSet &ds = *Dataset();
    Bindings().Load();
    cxDBlcbTeorie->SetKeyValue(ResultFromField(ds.Value(cTEORIE)));
    cxDBlcbPraxe->SetKeyValue(ResultFromField(ds.Value(cPRAXE)));
    cxDBcbVydatPrukaz->setChecked(ds.Value(cVYDATPRUKAZ).toInt() != 0);
    const QVariant p1 = ds.Value(QStringLiteral("PRUKAZ1"));
    const QVariant p2 = ds.Value(QStringLiteral("PRUKAZ2"));
    // Reset first, so that a row without a number, or one whose encoding fails, ends with an empty
    // field and an unticked box.
    cxmePrukaz->clear();
    cxcbPrukazNumber->setChecked(false);
    if (!p1.isNull() && !p2.isNull()) {
        // A number that cannot be shown is left for the user to type.
        try {
            cxmePrukaz->setText(TPrukazRec::EncodePrukaz(p1.toInt(), p2.toString(),
                                                         ds.Value(QStringLiteral("PRUKAZ3")).toString()));
            // Ticked after the text is set: if EncodePrukaz throws, this line is skipped and the
            // box stays unticked.
            cxcbPrukazNumber->setChecked(true);
        } catch (const std::exception &) {
        }
    }
    // This may undo the tick above. With VYDATPRUKAZ 0 and a stored number, the number stays
    // visible but disabled and unticked, and Save then writes null to its three columns.
    RefreshState();
}

void TFormOpravaZakladni::RefreshState()
{
    // Unticking emits toggled and so enters this method once more. The inner call finds the box
    // already unticked, emits nothing and ends. It has to precede the line that enables the number
    // field, which reads this box.
    if (!cxDBcbVydatPrukaz->isChecked())
        cxcbPrukazNumber->setChecked(false);
    cxcbPrukazNumber->setEnabled(cxDBcbVydatPrukaz->isChecked());
    cxmePrukaz->setEnabled(cxcbPrukazNumber->isChecked());
    const QVariant teorie = ResultToField(cxDBlcbTeorie->KeyValue());
    const QVariant praxe = ResultToField(cxDBlcbPraxe->KeyValue());
    // Theory 1 with practice 0 or null keeps the button enabled; 1 and 1 disable it.
    ActionProspel->setEnabled(teorie.isNull() || praxe.isNull() || teorie.toInt() == 0 || praxe.toInt() == 0);
}

void TFormOpravaZakladni::SetPassed()
{
    cxDBlcbTeorie->SetKeyValue(true);
    cxDBlcbPraxe->SetKeyValue(true);
    // Written to the row as well as to the editors, so both hold the same results whatever the
    // change signal does.
    Dataset()->SetValue(cTEORIE, 1);
    Dataset()->SetValue(cPRAXE, 1);
    RefreshState();
}

void TFormOpravaZakladni::Save()
{
    CheckControlFilled(cxDBteCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
    // These stay null unless the box is ticked, and the nulls are what clears the card columns
    // below.
    QVariant p1, p2, p3;
    if (cxcbPrukazNumber->isChecked()) {
        // DecodePrukaz splits the typed text into the three parts. The third is not tested, so a
        // number with just the first two is accepted.
        TPrukazRec::DecodePrukaz(cxmePrukaz->text().trimmed(), p1, p2, p3);
        if (p1.isNull() || p2.isNull())
            RaiseControlDataError(cxmePrukaz, QStringLiteral("Číslo průkazu je nutno zadat"));
    }
    // The checks are done by here; writing starts after them so that a rejected card number leaves
    // the bound columns untouched.
    db::DataSet &ds = *Dataset();
    Bindings().Store();
    ds.SetValue(cTEORIE, ResultToField(cxDBlcbTeorie->KeyValue()));
    ds.SetValue(cPRAXE, ResultToField(cxDBlcbPraxe->KeyValue()));
    ds.SetValue(cVYDATPRUKAZ, cxDBcbVydatPrukaz->isChecked() ? 1 : 0);
    // Without a number by hand the close assigns one: none stays behind.
    ds.SetValue(QStringLiteral("PRUKAZ1"), p1);
    ds.SetValue(QStringLiteral("PRUKAZ2"), p2);
    ds.SetValue(QStringLiteral("PRUKAZ3"), p3);
    // Post precedes the modal result: if it throws, the dialog is not closed as OK.
    ds.Post();
    SetModalResult(mrOk);
}

bool CorrectZakladniExam(db::DataSet &AExams)
{
    TFormOpravaZakladni dialog;
    return ExecuteExamCorrection(dialog, AExams);
}
