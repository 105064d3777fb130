#include "protocols/UOpravaDelnika.h"

#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UOpravaSvarece.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cPROSPEL = QStringLiteral("PROSPEL");

} // namespace

TFormOpravaDelnika::TFormOpravaDelnika(QWidget *AParent) : TFormModalDialog(AParent)
{
    setWindowTitle(QStringLiteral("Oprava zaškoleného pracovníka"));
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setEnabled(false);
    cxDBteCisloZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeCisloZkousky, this));
    cxDBmeOsvedceni = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaDelnik, this));
    cxDBcbxProspel = new QCheckBox(QStringLiteral("Prospěl"), this);
    connect(cxDBcbxProspel, &QCheckBox::clicked, this, [this] { ProspelChanged(); });
    QWidget *organizace = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbOrganizace = TMEditRepository::LookupCombo(organizace);

    ActionSave = new QAction(MainImage(32), QStringLiteral("&OK"), this);
    connect(ActionSave, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    ActionCancel = new QAction(MainImage(33), QStringLiteral("&Storno"), this);
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    ActionEditWelder = new QAction(MainImage(35), QStringLiteral("S&vářeč"), this);
    connect(ActionEditWelder, &QAction::triggered, this, [this] { MDBGuarded([this] { EditWelder(); }); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jméno:"), cxDBteJmeno);
    form->addRow(QStringLiteral("Číslo zkoušky:"), cxDBteCisloZkousky);
    form->addRow(QStringLiteral("Osvědčení:"), cxDBmeOsvedceni);
    form->addRow(QString(), cxDBcbxProspel);
    form->addRow(QStringLiteral("Pro organizaci:"), organizace);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {ActionEditWelder, ActionSave, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TFormOpravaDelnika::Prepare(db::DataSet &AExams)
{
    SetDataset(&AExams);
    Bindings().Bind(cxDBteJmeno, &AExams, QStringLiteral("C_JMENO"));
    Bindings().Bind(cxDBteCisloZkousky, &AExams, QStringLiteral("CISLOZKOUSKY"));
    Bindings().Bind(cxDBmeOsvedceni, &AExams, QStringLiteral("OSVEDCENI"));
    Bindings().Bind(cxDBlcbOrganizace, &AExams, QStringLiteral("ORGANIZACE"));
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    Bindings().Load();
    cxDBcbxProspel->setChecked(AExams.Value(cPROSPEL).toInt() == 1);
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
    CheckControlFilled(cxDBlcbOrganizace, QStringLiteral("Organizaci je nutno zadat"));
    if (cxDBcbxProspel->isChecked()) {
        CheckControlFilled(cxDBteCisloZkousky, QStringLiteral("Číslo zkoušky je nutno zadat"));
        CheckControlFilled(cxDBmeOsvedceni, QStringLiteral("Číslo osvědčení je nutno zadat"));
    }
    db::DataSet &ds = *Dataset();
    Bindings().Store();
    ds.SetValue(cPROSPEL, cxDBcbxProspel->isChecked() ? 1 : 0);
    const QVariantList typed = CurrentRowValues(ds);
    ds.Post();
    if (db::Transaction *transaction = ds.UpdateTransaction(); transaction && transaction->Active()) {
        try {
            transaction->CommitRetaining();
        } catch (...) {
            // Nothing half-saved: the write is undone and the row is typed
            // again for another try.
            transaction->RollbackRetaining();
            RestoreTypedRow(ds, typed, false);
            throw;
        }
    }
    SetModalResult(mrOk);
}

void TFormOpravaDelnika::EditWelder()
{
    db::DataSet &ds = *Dataset();
    if (!EditWelderOfDataset(ds))
        return;
    // The row shows the welder as saved.
    ds.Cancel();
    ds.Refresh();
    ds.Edit();
    Bindings().Load();
    cxDBcbxProspel->setChecked(ds.Value(cPROSPEL).toInt() == 1);
    ProspelChanged();
}

bool CorrectDelnikExam(db::DataSet &AExams)
{
    TFormOpravaDelnika dialog;
    dialog.Prepare(AExams);
    const bool ok = dialog.ShowModal() == mrOk;
    if (!ok && AExams.State() == db::DataSetState::Edit)
        AExams.Cancel();
    return ok;
}
