/*
 * Edits one qualification record: its name, description, validity in days and note. The
 * constructor binds the editors to the caller's row and loads them; SaveExecute() checks the
 * input, stores it and posts the row. EditPresetQualification() shows the dialog and cancels the
 * row's changes unless it was saved.
 */
#include "registers/UEditPresetQualification.h"

#include "core/MEExceptions.h"
#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormEditPresetQualification::TFormEditPresetQualification(db::DataSet &ADataSet, QWidget *AParent)
    : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditPresetQualification"));
    SetDataset(&ADataSet);
    setWindowTitle(ADataSet.State() == db::DataSetState::Insert ? QStringLiteral("Nový záznam")
                                                                 : QStringLiteral("Úprava záznamu"));
    auto *form = new QFormLayout;
    edNAZEV = AddBoundLine(*this, form, QStringLiteral("Název oprávnění:"), ADataSet, QStringLiteral("NAZEV"));
    edNAZEV->setToolTip(QStringLiteral("Název kvalifikace (oprávnění)"));
    edPOPIS = AddBoundLine(*this, form, QStringLiteral("Popis oprávnění:"), ADataSet, QStringLiteral("POPIS"));
    edPOPIS->setToolTip(QStringLiteral("Stručný popis oprávnění (kvalifikace)"));
    edPLATNOST = AddBoundLine(*this, form, QStringLiteral("Doba platnosti - počet dnů:"), ADataSet,
                              QStringLiteral("PLATNOST"));
    edPLATNOST->setToolTip(QStringLiteral("Doba platnosti oprávnění ve dnech"));
    // Five characters cap the number at 99999, so the conversion in SaveExecute() cannot overflow
    // an int.
    edPLATNOST->setMaxLength(5);
    edPOZNAMKA = new QPlainTextEdit(this);
    edPOZNAMKA->setObjectName(QStringLiteral("edPOZNAMKA"));
    form->addRow(QStringLiteral("Poznámka:"), edPOZNAMKA);
    Bindings().Bind(edPOZNAMKA, &ADataSet, QStringLiteral("POZNAMKA"));

    AddNotEmptyControlValidator(edNAZEV, QStringLiteral("Název kvalifikace je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(edPOPIS, QStringLiteral("Popis kvalifikace je nutno zadat"), vwAllways);

    QHBoxLayout *buttons = DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); },
                                         [this] { CancelExecute(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    Bindings().Load();
}

// All checks come before Store(), so refused input has not yet been written to the row and the
// dialog stays open for correction.
void TFormEditPresetQualification::SaveExecute()
{
    ValidateControls(true);
    // The validity is either not given or a whole number of days from 1 (the
    // table refuses anything else; the user learns it here, at the editor).
    const QString days = edPLATNOST->text().trimmed();
    // toInt() also reports failure for an empty text, which is why emptiness is tested first. Thus
    // "" and "30" pass, while "0", "-5" and "1,5" are refused.
    bool isNumber = false;
    const int value = days.toInt(&isNumber);
    if (!days.isEmpty() && (!isNumber || value < 1))
        throw EMEControlDataError(edPLATNOST, QStringLiteral("Doba platnosti musí být prázdná nebo alespoň 1 den"));
    Bindings().Store();
    PostKeepingEdit(*Dataset());
    SetModalResult(mrOk);
}

// Reverts the row before closing; EditPresetQualification() then calls CancelEditing() on the same
// row again.
void TFormEditPresetQualification::CancelExecute()
{
    CancelEditing(*Dataset());
    SetModalResult(mrCancel);
}

bool EditPresetQualification(db::DataSet &ADataSet)
{
    TFormEditPresetQualification dialog(ADataSet);
    if (dialog.ShowModal() == mrOk)
        return true;
    // Also covers a close that did not go through CancelExecute(), so no half-edited row is left
    // to the caller.
    CancelEditing(ADataSet);
    return false;
}
