/*
 * Corrects a saved exam row and can open the record dialog that belongs to the row's standard
 * code. LoadRow and StoreRow are the two directions between row and editors: bound fields go
 * through Bindings, while both results and the card request are converted by hand. Save stores,
 * posts and commits; EditExam stores first, so the record dialog works on what was typed, and
 * loads again if that dialog reports success. FLoading tells a certificate number set by the
 * program from one the user typed.
 */
#include "protocols/UOpravaEN.h"

#include "core/MEExceptions.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UEditZkouskaEN.h"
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
const QString cVYSVEDCENI = QStringLiteral("VYSVEDCENI");
const QString cVYDATPRUKAZ = QStringLiteral("VYDATPRUKAZ");

} // namespace

// Trims the code and reads it as a whole number, then maps old and new numbers of a standard to
// one kind. For example "5" and "9606" both give tzEN287, and " 14732 " gives tzEN1418. Empty or
// non-numeric text skips the mapping, and an unlisted number such as 7 falls out of the switch;
// both end at the exception, so callers never get a default kind.
TTypZkousky ENExamTypeOfCode(const QVariant &ACisloEN)
{
    bool ok = false;
    const int code = ACisloEN.toString().trimmed().toInt(&ok);
    if (ok) {
        if ((code >= 1 && code <= 6) || code == 9606)
            return tzEN287;
        switch (code) {
        case 1418:
        case 14732:
            return tzEN1418;
        case 13067:
            return tzEN13067;
        case 13133:
        case 13585:
            return tzEN13133;
        case 17660:
        case 17662:
            return tzEN17660;
        default:
            break;
        }
    }
    throw Exception(QStringLiteral("Chybný kód EN ") + ACisloEN.toString());
}

TFormOpravaEN::TFormOpravaEN(QWidget *AParent) : TFormExamCorrection(QStringLiteral("Oprava zkoušky podle EN"), 35, AParent)
{
    // A replaceable function instead of a direct call, so another one can be assigned after
    // construction; EditExam reads it at the moment of use.
    EditRecord = [](TTypZkousky AKind, db::DataSet &ADataset) { return EditENExamRecord(AKind, ADataset); };

    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setReadOnly(true);
    cxDBteProtokol = new QLineEdit(this);
    cxDBteProtokol->setObjectName(QStringLiteral("cxDBteProtokol"));
    cxDBteProtokol->setToolTip(QStringLiteral("Číslo zkoušky (protokolu)"));
    cxDBcbTypDokladu = new QComboBox(this);
    // Editable, so a document other than the two offered can be typed.
    cxDBcbTypDokladu->setEditable(true);
    cxDBcbTypDokladu->addItems({QStringLiteral("občanský průkaz"), QStringLiteral("pas")});
    cxDBcbTypDokladu->setToolTip(QStringLiteral("Druh průkazu totožnosti, např. občanský průkaz nebo pas"));
    cxDBteCisloDokladu = new QLineEdit(this);
    cxDBteCisloDokladu->setToolTip(QStringLiteral("Číslo průkazu totožnosti"));
    QWidget *zamestnavatel = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbZamestnavatel = TMEditRepository::LookupCombo(zamestnavatel);
    cxDBlcbZamestnavatel->setToolTip(QStringLiteral("Zaměstnavatel svářeče"));
    lblVysvedceniZO = new QLabel(this);
    cxDBteVysvedceni = new QLineEdit(this);
    cxDBteVysvedceni->setObjectName(QStringLiteral("cxDBteVysvedceni"));
    // textChanged also fires when the program sets the text, as Bindings().Load() can do;
    // VysvedceniChanged therefore has to test FLoading.
    connect(cxDBteVysvedceni, &QLineEdit::textChanged, this, [this] { VysvedceniChanged(); });
    cxDBlcbTeorie = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, this));
    cxDBlcbPraxe = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerVyhovel, this));
    cxDBcbxVydatPrukaz = new QCheckBox(QStringLiteral("Vydat nový průkaz"), this);
    cxDBcbxVydatPrukaz->setToolTip(QStringLiteral("Zaškrtněte, pokud požadujete vydání nového svářečského průkazu"));

    Form()->addRow(QStringLiteral("Jméno:"), cxDBteJmeno);
    Form()->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteProtokol);
    auto *doklad = new QHBoxLayout;
    doklad->addWidget(cxDBcbTypDokladu);
    doklad->addWidget(cxDBteCisloDokladu, 1);
    Form()->addRow(QStringLiteral("Průkaz totožnosti:"), doklad);
    Form()->addRow(QStringLiteral("Zaměstnavatel:"), zamestnavatel);
    auto *vysvedceni = new QHBoxLayout;
    vysvedceni->addWidget(lblVysvedceniZO);
    vysvedceni->addWidget(cxDBteVysvedceni, 1);
    Form()->addRow(QStringLiteral("Č. vysvědčení:"), vysvedceni);
    Form()->addRow(QStringLiteral("Teorie:"), cxDBlcbTeorie);
    Form()->addRow(QStringLiteral("Praxe:"), cxDBlcbPraxe);
    Form()->addRow(QString(), cxDBcbxVydatPrukaz);

    ActionEditExam = new QAction(QStringLiteral("&Zkouška"), this);
    connect(ActionEditExam, &QAction::triggered, this, [this] { MDBGuarded([this] { EditExam(); }); });
    AddButton(ActionEditExam, 1);
}

void TFormOpravaEN::BindRow(db::DataSet &AExams)
{
    Bindings().Bind(cxDBteJmeno, &AExams, QStringLiteral("C_JMENO"));
    Bindings().Bind(cxDBteProtokol, &AExams, QStringLiteral("PROTOKOL"));
    Bindings().Bind(cxDBcbTypDokladu, &AExams, QStringLiteral("TYPDOKLADU"));
    Bindings().Bind(cxDBteCisloDokladu, &AExams, QStringLiteral("CISLODOKLADU"));
    Bindings().Bind(cxDBlcbZamestnavatel, &AExams, QStringLiteral("ZAMESTNAVATEL"));
    Bindings().Bind(cxDBteVysvedceni, &AExams, cVYSVEDCENI);
}

void TFormOpravaEN::LoadRow()
{
    FLoading = true;
    // The guard resets the flag even when loading throws. If it stayed set, typed certificate
    // numbers would no longer mark the results passed.
    const auto done = qScopeGuard([this] { FLoading = false; });
    db::DataSet &ds = *Dataset();
    Bindings().Load();
    // The ZO value is shown as a fixed prefix, for example 12 as "12/". It is a label and is not
    // written back; VYSVEDCENI takes just the text of the editor beside it.
    lblVysvedceniZO->setText(ds.Value(QStringLiteral("ZO")).toString() + QLatin1Char('/'));
    cxDBlcbTeorie->SetKeyValue(ResultFromField(ds.Value(cTEORIE)));
    cxDBlcbPraxe->SetKeyValue(ResultFromField(ds.Value(cPRAXE)));
    cxDBcbxVydatPrukaz->setChecked(ds.Value(cVYDATPRUKAZ).toInt() != 0);
}

void TFormOpravaEN::VysvedceniChanged()
{
    // Without the loading test, opening a row that has a certificate number could overwrite its
    // stored results on screen. Emptying the number leaves both results as they are, so they must
    // be changed by hand.
    if (FLoading || cxDBteVysvedceni->text().trimmed().isEmpty())
        return;
    cxDBlcbTeorie->SetKeyValue(ResultFromField(1));
    cxDBlcbPraxe->SetKeyValue(ResultFromField(1));
}

// Writes the editors into the row without posting. It does not switch the row into edit state
// itself, so it relies on the caller having done so.
void TFormOpravaEN::StoreRow()
{
    db::DataSet &ds = *Dataset();
    Bindings().Store();
    ds.SetValue(cTEORIE, ResultToField(cxDBlcbTeorie->KeyValue()));
    ds.SetValue(cPRAXE, ResultToField(cxDBlcbPraxe->KeyValue()));
    ds.SetValue(cVYDATPRUKAZ, cxDBcbxVydatPrukaz->isChecked() ? 1 : 0);
}

void TFormOpravaEN::Save()
{
    StoreRow();
    // An exception here skips the modal result, so the dialog is not closed as OK.
    PostAndCommit();
    SetModalResult(mrOk);
}

void TFormOpravaEN::EditExam()
{
    db::DataSet &ds = *Dataset();
    // The code is checked before the dialog hides: a bad one leaves it open.
    const TTypZkousky kind = ENExamTypeOfCode(ds.Value(QStringLiteral("CISLOEN")));
    StoreRow();
    // Remembered so that a dialog which was not on screen before the call is not brought up by it.
    const bool wasVisible = isVisible();
    hide();
    // Runs on return and on an exception alike, so the user does not lose the dialog when the
    // record editor fails. On success LoadRow has finished by then and the dialog reappears with
    // the new values.
    const auto showAgain = qScopeGuard([this, wasVisible] {
        if (wasVisible)
            show();
    });
    // The row may have been changed by the record dialog, so the editors are filled again. On
    // false they keep what was typed, which StoreRow has already put into the row.
    if (EditRecord(kind, ds))
        LoadRow();
}

bool CorrectENExam(db::DataSet &AExams)
{
    TFormOpravaEN dialog;
    return ExecuteExamCorrection(dialog, AExams);
}
