/*
 * Corrects one periodic exam row in a modal dialog that looks after the row's edit state itself.
 * CorrectPeriodyExam sets the dataset, puts the row into edit state, loads the editors and shows
 * the dialog, in that order. The certificate is the one bound field; the employer and the tick
 * boxes are moved by hand in LoadRow and StoreRow. Save checks, stores and posts but does not
 * commit. EditWelder leaves edit state for a while and relies on the editors to keep the typed
 * values until the next StoreRow.
 */
#include "protocols/UOpravaPeriody.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "registers/UOpravaSvarece.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cOSVEDCENI = QStringLiteral("OSVEDCENI");
const QString cPROSPEL = QStringLiteral("PROSPEL");

} // namespace

// Works from the visible text, so a chosen company and a typed name are treated alike. Surrounding
// blanks are dropped, and text of blanks alone gives a Null instead of an empty string.
QVariant EmployerValue(const QComboBox &ABox)
{
    const QString text = ABox.currentText().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Tries the value as a key of the lookup list first and falls back to plain text, so an employer
// missing from the list is still shown. A Null or blank value leaves the box empty.
void SetEmployerValue(QComboBox &ABox, const QVariant &AValue)
{
    const QString text = AValue.isNull() ? QString() : AValue.toString().trimmed();
    auto *lookup = qobject_cast<TMLookupComboBox *>(&ABox);
    if (!text.isEmpty() && lookup && lookup->SetKeyValue(text))
        return;
    // The selection is dropped before the text is set, because changing the index of an editable
    // box also changes its text. In a box that is not editable an unknown name ends as no
    // selection.
    ABox.setCurrentIndex(-1);
    if (ABox.isEditable())
        ABox.setEditText(text);
}

// Static, so a replacement applies to every dialog of this class until it is set back.
std::function<bool(db::DataSet &)> TFormOpravaPeriody::EditWelderHook = [](db::DataSet &ADataSet) {
    return EditWelderOfDataset(ADataSet);
};

TFormOpravaPeriody::TFormOpravaPeriody(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormOpravaPeriody"));
    setWindowTitle(QStringLiteral("Oprava doškolení a přezkoušení z bezpečnosti"));
    auto *form = new QFormLayout;
    cxDBmeOsvedceni = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaPerioda, this));
    cxDBmeOsvedceni->setObjectName(QStringLiteral("cxDBmeOsvedceni"));
    form->addRow(QStringLiteral("Osvědčení:"), cxDBmeOsvedceni);
    cxDBteJmeno = new QLineEdit(this);
    cxDBteJmeno->setObjectName(QStringLiteral("cxDBteJmeno"));
    cxDBteJmeno->setEnabled(false);
    form->addRow(QStringLiteral("Jméno"), cxDBteJmeno);
    QWidget *employer = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    cxDBlcbZamestnavatel = TMEditRepository::LookupCombo(employer);
    cxDBlcbZamestnavatel->setObjectName(QStringLiteral("cxDBlcbZamestnavatel"));
    cxDBlcbZamestnavatel->setEditable(true);
    form->addRow(QStringLiteral("Zaměstnavatel:"), employer);

    auto check = [this](const QString &AName, const QString &ACaption) {
        auto *c = new QCheckBox(ACaption, this);
        c->setObjectName(AName);
        return c;
    };
    DBcb610 = check(QStringLiteral("DBcb610"), QStringLiteral("ČSN 050610"));
    DBcb630 = check(QStringLiteral("DBcb630"), QStringLiteral("ČSN 050630"));
    DBcb650 = check(QStringLiteral("DBcb650"), QStringLiteral("ČSN 050650"));
    DBcbPlasty = check(QStringLiteral("DBcbPlasty"), QStringLiteral("Plasty"));
    DBcbOstatni = check(QStringLiteral("DBcbOstatni"), QStringLiteral("Ostatní"));
    auto *norms = new QGridLayout;
    norms->addWidget(DBcb610, 0, 0);
    norms->addWidget(DBcb630, 0, 1);
    norms->addWidget(DBcb650, 0, 2);
    norms->addWidget(DBcbPlasty, 1, 0);
    norms->addWidget(DBcbOstatni, 1, 1);
    form->addRow(norms);
    cxDBcbxProspel = check(QStringLiteral("cxDBcbxProspel"), QString());
    form->addRow(QStringLiteral("Prospěl:"), cxDBcbxProspel);
    // Reacts to the user's clicks only; the setChecked calls in LoadRow do not reach
    // ProspelClicked and so do not write to the row.
    connect(cxDBcbxProspel, &QCheckBox::clicked, this, [this] { MDBGuarded([this] { ProspelClicked(); }); });

    auto action = [this](const QString &AName, const QString &ACaption, int AImage) {
        auto *a = new QAction(MainImage(AImage), ACaption, this);
        a->setObjectName(AName);
        return a;
    };
    ActionSave = action(QStringLiteral("ActionSave"), QStringLiteral("&OK"), 32);
    ActionCancel = action(QStringLiteral("ActionCancel"), QStringLiteral("&Storno"), 33);
    ActionEditWelder = action(QStringLiteral("ActionEditWelder"), QStringLiteral("S&vářeč"), 19);
    connect(ActionSave, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    connect(ActionCancel, &QAction::triggered, this, [this] { MDBGuarded([this] { CancelRow(); }); });
    connect(ActionEditWelder, &QAction::triggered, this, [this] { MDBGuarded([this] { EditWelder(); }); });
    auto *buttons = new QHBoxLayout;
    for (QAction *a : {ActionEditWelder, ActionSave, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
        // The stretch after the first button keeps it at the left and pushes OK and Storno to the
        // right.
        if (a == ActionEditWelder)
            buttons->addStretch();
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
}

// Needs the dataset to be set. It also makes the binding of the certificate editor, so that
// binding exists only after this call.
void TFormOpravaPeriody::LoadRow()
{
    db::DataSet &row = *Dataset();
    Bindings().Bind(cxDBmeOsvedceni, &row, cOSVEDCENI);
    Bindings().Load();
    cxDBteJmeno->setText(row.Value(QStringLiteral("C_JMENO")).toString());
    SetEmployerValue(*cxDBlcbZamestnavatel, row.Value(QStringLiteral("ZAMESTNAVATEL")));
    // The same pairs stand in StoreRow. A new norm has to be added to both tables and to the test
    // in Save, or it would be shown but not saved, or not count as a chosen norm.
    const std::pair<QCheckBox *, const char *> boxes[] = {{DBcb610, "BEZP610"},     {DBcb630, "BEZP630"},
                                                          {DBcb650, "BEZP650"},     {DBcbPlasty, "BEZPPLASTY"},
                                                          {DBcbOstatni, "BEZPOSTATNI"}, {cxDBcbxProspel, "PROSPEL"}};
    // Any non-zero value ticks the box; a Null converts to 0 and leaves it unticked.
    for (const auto &[box, field] : boxes)
        box->setChecked(row.Value(QString::fromLatin1(field)).toInt() != 0);
    // Set here because loading does not run ProspelClicked. Unlike a click, loading a failed exam
    // disables the certificate editor without clearing it.
    cxDBmeOsvedceni->setEnabled(cxDBcbxProspel->isChecked());
    // Limits typing to the column sizes. Without a data module, or with a size of 0 or less, the
    // editors keep their own limits.
    if (TDM1 *dm = DM1()) {
        const int size = dm->GetFieldSize(QStringLiteral("APERIODY"), cOSVEDCENI);
        if (size > 0)
            cxDBmeOsvedceni->setMaxLength(size);
        const int employerSize = dm->GetFieldSize(QStringLiteral("APERIODY"), QStringLiteral("ZAMESTNAVATEL"));
        if (employerSize > 0 && cxDBlcbZamestnavatel->lineEdit())
            cxDBlcbZamestnavatel->lineEdit()->setMaxLength(employerSize);
    }
}

void TFormOpravaPeriody::StoreRow()
{
    db::DataSet &row = *Dataset();
    // Values can be set only in a row being edited, so a row in Browse state is switched first; in
    // another state it is left as it is.
    if (row.State() == db::DataSetState::Browse)
        row.Edit();
    Bindings().Store();
    row.SetValue(QStringLiteral("ZAMESTNAVATEL"), EmployerValue(*cxDBlcbZamestnavatel));
    const std::pair<QCheckBox *, const char *> boxes[] = {{DBcb610, "BEZP610"},     {DBcb630, "BEZP630"},
                                                          {DBcb650, "BEZP650"},     {DBcbPlasty, "BEZPPLASTY"},
                                                          {DBcbOstatni, "BEZPOSTATNI"}, {cxDBcbxProspel, "PROSPEL"}};
    // An unticked box is stored as 0, so a field that was Null becomes 0 after saving.
    for (const auto &[box, field] : boxes)
        row.SetValue(QString::fromLatin1(field), box->isChecked() ? 1 : 0);
}

// Writes to the row at once, not just on OK; cancelling the row takes it back. When the tick is
// removed the certificate goes from the editor and from the row, where it becomes Null. Should
// EditWelder cancel the row afterwards, the editors still hold the same state and StoreRow writes
// it again.
void TFormOpravaPeriody::ProspelClicked()
{
    const bool passed = cxDBcbxProspel->isChecked();
    cxDBmeOsvedceni->setEnabled(passed);
    if (!passed)
        cxDBmeOsvedceni->clear();
    db::DataSet &row = *Dataset();
    if (row.State() == db::DataSetState::Browse)
        row.Edit();
    row.SetValue(cPROSPEL, passed ? 1 : 0);
    if (!passed)
        row.SetValue(cOSVEDCENI, QVariant());
}

void TFormOpravaPeriody::Save()
{
    // Checked before anything is stored. A passed exam needs at least one of the five norms and a
    // certificate number; a failed one is accepted without either.
    if (cxDBcbxProspel->isChecked()) {
        if (!DBcb610->isChecked() && !DBcb630->isChecked() && !DBcb650->isChecked() && !DBcbPlasty->isChecked()
            && !DBcbOstatni->isChecked())
            RaiseControlDataError(DBcb610, QStringLiteral("Není vybrána žádná bezpečnostní norma"));
        CheckControlFilled(cxDBmeOsvedceni, QStringLiteral("Číslo osvědčení je nutno zadat"));
    }
    StoreRow();
    Dataset()->Post();
    SetModalResult(mrOk);
}

void TFormOpravaPeriody::CancelRow()
{
    // Cancels an inserted row as well as an edited one. A row in Browse state has nothing to undo,
    // and a closed dataset has no row to cancel.
    if (Dataset()->State() != db::DataSetState::Browse && Dataset()->State() != db::DataSetState::Inactive)
        Dataset()->Cancel();
    SetModalResult(mrCancel);
}

void TFormOpravaPeriody::EditWelder()
{
    db::DataSet &row = *Dataset();
    hide();
    // Declared before the guard for the edit state and so run after it: the row is back in edit
    // state by the time the dialog is visible again.
    const auto show = qScopeGuard([this] { this->show(); });
    // The editors keep what was typed; the row itself is read again after
    // the welder was saved and goes back into edit state.
    if (row.State() == db::DataSetState::Edit)
        row.Cancel();
    // Also covers a welder dialog left without saving and an exception. The row is tested for
    // being there, since a refresh can leave the dataset empty and then there is nothing to edit.
    const auto edit = qScopeGuard([&row] {
        if (row.State() == db::DataSetState::Browse && !row.IsEmpty())
            row.Edit();
    });
    // Only the name is taken from the fresh row. A full LoadRow would replace the typed values,
    // which the earlier Cancel has removed from the row and which now live in the editors alone.
    if (EditWelderHook(row)) {
        row.Refresh();
        cxDBteJmeno->setText(row.Value(QStringLiteral("C_JMENO")).toString());
    }
}

bool CorrectPeriodyExam(db::DataSet &AExams)
{
    TFormOpravaPeriody dialog;
    dialog.SetDataset(&AExams);
    if (AExams.State() == db::DataSetState::Browse)
        AExams.Edit();
    dialog.LoadRow();
    const bool ok = dialog.ShowModal() == mrOk;
    // Catches a dialog closed without its buttons. After CancelRow the row has normally left edit
    // state, so nothing is cancelled twice.
    if (!ok && AExams.State() == db::DataSetState::Edit)
        AExams.Cancel();
    return ok;
}
