/*
 * Lets the user correct one trained worker's exam row and commits the result. CorrectDelnikExam
 * hands a dialog to ExecuteExamCorrection. BindRow ties four editors to fields of the row, while
 * the PROSPEL tick box is carried by hand: LoadRow reads it and Save writes it. ProspelChanged
 * keeps the number and certificate in step with that tick, so it has to run after loads as well as
 * after clicks.
 */
#include "protocols/UOpravaDelnika.h"

#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

const QString cPROSPEL = QStringLiteral("PROSPEL");

} // namespace

TFormOpravaDelnika::TFormOpravaDelnika(QWidget *AParent)
    : TFormExamCorrection(QStringLiteral("Oprava zaškoleného pracovníka"), 35, AParent)
{
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setEnabled(false);
    cxDBteCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, this));
    cxDBmeOsvedceni = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaDelnik, this));
    cxDBcbxProspel = new QCheckBox(QStringLiteral("Prospěl"), this);
    // The clicked signal comes from the user's clicks and not from setChecked, which is why
    // LoadRow calls ProspelChanged itself.
    connect(cxDBcbxProspel, &QCheckBox::clicked, this, [this] { ProspelChanged(); });
    QWidget *organizace = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbOrganizace = TMEditRepository::LookupCombo(organizace);

    Form()->addRow(QStringLiteral("Jméno:"), cxDBteJmeno);
    Form()->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteCisloZkousky);
    Form()->addRow(QStringLiteral("Osvědčení:"), cxDBmeOsvedceni);
    Form()->addRow(QString(), cxDBcbxProspel);
    Form()->addRow(QStringLiteral("Pro organizaci:"), organizace);
}

void TFormOpravaDelnika::BindRow(db::DataSet &AExams)
{
    Bindings().Bind(cxDBteJmeno, &AExams, QStringLiteral("C_JMENO"));
    Bindings().Bind(cxDBteCisloZkousky, &AExams, QStringLiteral("CISLOZKOUSKY"));
    Bindings().Bind(cxDBmeOsvedceni, &AExams, QStringLiteral("OSVEDCENI"));
    Bindings().Bind(cxDBlcbOrganizace, &AExams, QStringLiteral("ORGANIZACE"));
}

void TFormOpravaDelnika::LoadRow()
{
    Bindings().Load();
    // Only the value 1 counts as passed; a Null converts to 0 and shows as unticked.
    cxDBcbxProspel->setChecked(Dataset()->Value(cPROSPEL).toInt() == 1);
    ProspelChanged();
}

void TFormOpravaDelnika::ProspelChanged()
{
    const bool passed = cxDBcbxProspel->isChecked();
    for (QLineEdit *edit : {cxDBteCisloZkousky, cxDBmeOsvedceni}) {
        if (!passed)
            edit->clear();
        edit->setEnabled(passed);
    }
}

void TFormOpravaDelnika::Save()
{
    // The return of the checks is not looked at, so a missing value can stop Save only by an
    // exception. They stand before Store so that a refused save has not yet touched the row. A
    // failed exam needs the organisation alone, its other two editors being empty and disabled.
    CheckControlFilled(cxDBlcbOrganizace, QStringLiteral("Organizaci je nutno zadat"));
    if (cxDBcbxProspel->isChecked()) {
        CheckControlFilled(cxDBteCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
        CheckControlFilled(cxDBmeOsvedceni, QStringLiteral("Číslo osvědčení je nutno zadat"));
    }
    db::DataSet &ds = *Dataset();
    Bindings().Store();
    ds.SetValue(cPROSPEL, cxDBcbxProspel->isChecked() ? 1 : 0);
    // Nothing half-saved: a failed commit leaves the row typed again for
    // another try.
    PostAndCommitRetaining(ds);
    SetModalResult(mrOk);
}

bool CorrectDelnikExam(db::DataSet &AExams)
{
    TFormOpravaDelnika dialog;
    return ExecuteExamCorrection(dialog, AExams);
}
