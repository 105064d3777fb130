/*
 * Edits one category row through three bound editors. The caller passes a dataset already in
 * insert or edit state; saving stores the editors, validates, posts and commits, in that order,
 * and cancelling undoes the row and the open transaction. EditKategorie wraps this and leaves the
 * row out of edit state whenever the dialog ends without a save.
 */
#include "registers/UEditKategorie.h"

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/URegisterForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormEditKategorie::TFormEditKategorie(db::DataSet &ADataSet, QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditKategorie"));
    // Has to come before IsNewRecord, which takes no argument and chooses the window title.
    SetDataset(&ADataSet);
    setWindowTitle(IsNewRecord() ? QStringLiteral("Nová kategorie") : QStringLiteral("Úprava kategorie"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    edNazev = new QLineEdit(this);
    auto *popis = new QLineEdit(this);
    auto *poznamka = new QPlainTextEdit(this);
    Bindings().Bind(edNazev, &ADataSet, QStringLiteral("NAZEV"));
    Bindings().Bind(popis, &ADataSet, QStringLiteral("POPIS"));
    Bindings().Bind(poznamka, &ADataSet, QStringLiteral("POZNAMKA"));
    AddNotEmptyControlValidator(edNazev, QStringLiteral("Název kategorie je nutno zadat"), vwAllways);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Název kategorie:"), edNazev);
    form->addRow(QStringLiteral("Popis kategorie:"), popis);
    form->addRow(QStringLiteral("Poznámka:"), poznamka);
    QHBoxLayout *buttons =
        DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); }, [this] { CancelExecute(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Loaded last, when all three editors have been bound.
    Bindings().Load();
}

void TFormEditKategorie::SaveExecute()
{
    // The editors are stored before validation, and a failed check raises, so nothing invalid is
    // posted.
    Bindings().Store();
    ValidateControls(true);
    db::DataSet *dataSet = Dataset();
    // Read before Post, which may change the state. The handler needs it to tell a failed edit,
    // whose row can be reopened, from a failed insert, which has no stored row to return to.
    const bool inserting = dataSet->State() == db::DataSetState::Insert;
    try {
        dataSet->Post();
    } catch (...) {
        // The row stays being edited, so that nothing typed is lost.
        if (dataSet->State() == db::DataSetState::Browse && !inserting)
            dataSet->Edit();
        // Passing the error on skips the commit and the mrOk, so the dialog stays open.
        throw;
    }
    CommitRetaining(*dataSet);
    SetModalResult(mrOk);
}

void TFormEditKategorie::CancelExecute()
{
    db::DataSet *dataSet = Dataset();
    CancelEditing(*dataSet);
    // The transaction may be missing or not started, and then there is nothing to roll back.
    // Otherwise the rollback covers all uncommitted work in it, not just this row.
    if (db::Transaction *transaction = dataSet->UpdateTransaction(); transaction && transaction->Active())
        transaction->RollbackRetaining();
    SetModalResult(mrCancel);
}

bool EditKategorie(db::DataSet &ADataSet)
{
    TFormEditKategorie dialog(ADataSet);
    if (dialog.ShowModal() == mrOk)
        return true;
    // Also catches a dialog ended in some way other than its two buttons, so the caller doesn't
    // get the row back half edited.
    CancelEditing(ADataSet);
    return false;
}
