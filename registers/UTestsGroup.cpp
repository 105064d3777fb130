/*
 * Edits one row of question groups in a modal dialog. The dataset arrives in insert or edit state,
 * the bindings copy its fields into the controls, and saving runs the other way: validate, store,
 * post, commit. EditTestsGroupRecord leaves no pending row behind when the dialog ends without OK.
 */
#include "registers/UTestsGroup.h"

#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TFormEditTestsGroup::TFormEditTestsGroup(db::DataSet &ADataSet, QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditTestsGroup"));
    SetDataset(&ADataSet);
    const bool isNew = ADataSet.State() == db::DataSetState::Insert;
    setWindowTitle(isNew ? QStringLiteral("Nový okruh otázek") : QStringLiteral("Úprava okruhu otázek"));
    // Must come before the bindings load, or the spin box would not show the default of 3. A count
    // already present in the new row is kept.
    if (isNew && ADataSet.Value(QStringLiteral("POCETODPOVEDI")).isNull())
        ADataSet.SetValue(QStringLiteral("POCETODPOVEDI"), 3);
    auto *form = new QFormLayout;
    edJMENO = AddBoundLine(*this, form, QStringLiteral("Jméno okruhu:"), ADataSet, QStringLiteral("JMENO"));
    sePOCETODPOVEDI = new QSpinBox(this);
    sePOCETODPOVEDI->setObjectName(QStringLiteral("sePOCETODPOVEDI"));
    sePOCETODPOVEDI->setRange(1, 6);
    // The cards of existing questions follow the count: it is chosen once.
    sePOCETODPOVEDI->setEnabled(isNew);
    form->addRow(QStringLiteral("Počet odpovědí:"), sePOCETODPOVEDI);
    Bindings().Bind(sePOCETODPOVEDI, &ADataSet, QStringLiteral("POCETODPOVEDI"));
    edPOPIS = new QPlainTextEdit(this);
    edPOPIS->setObjectName(QStringLiteral("edPOPIS"));
    form->addRow(QStringLiteral("Popis okruhu:"), edPOPIS);
    Bindings().Bind(edPOPIS, &ADataSet, QStringLiteral("POPIS"));
    AddNotEmptyControlValidator(edJMENO, QStringLiteral("Jméno okruhu je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(sePOCETODPOVEDI, QStringLiteral("Počet odpovědí je nutno zadat"), vwAllways,
                                QByteArrayLiteral("value"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); },
                                    [this] { CancelExecute(); }));
    Bindings().Load();
}

void TFormEditTestsGroup::SaveExecute()
{
    ValidateControls(true);
    Bindings().Store();
    db::DataSet &row = *Dataset();
    // Validation or a refused post leaves by an exception, so the commit and the OK result are
    // reached only with a posted row and the dialog stays open otherwise.
    PostKeepingEdit(row);
    CommitRetaining(row);
    SetModalResult(mrOk);
}

void TFormEditTestsGroup::CancelExecute()
{
    CancelRollingBack(*Dataset());
    SetModalResult(mrCancel);
}

bool EditTestsGroupRecord(db::DataSet &ADataSet)
{
    TFormEditTestsGroup dialog(ADataSet);
    if (dialog.ShowModal() == mrOk)
        return true;
    // Covers a dialog that ended without passing through CancelExecute.
    CancelEditing(ADataSet);
    return false;
}
