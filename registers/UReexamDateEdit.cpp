/*
 * Edits one term row that the caller has already put into insert or edit state. The constructor
 * copies the row into plain widgets, and Save() is what carries their contents back, so typing
 * alone does not change the dataset. The two entry routines share one template that differs only
 * in the dialog class. It returns true after a successful save and otherwise makes sure that the
 * dataset is not left in the middle of an edit.
 */
#include "registers/UReexamDateEdit.h"

#include "core/MEExceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Stands for "no date", as a QDateEdit cannot be empty. It is also the minimum of the date box,
// where Qt shows the special value text, here a space, in place of the date.
const QDate cEmptyDate(100, 1, 1);

QDate DateOf(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime().date();
    return AValue.toDate();
}

} // namespace

TFormEditReexamDateBase::TFormEditReexamDateBase(db::DataSet &ADates, bool AWithTime, QWidget *AParent)
    : TFormModalDialog(AParent), FDates(ADates)
{
    SetDataset(&ADates);
    // The state is read before anything is edited, so it still tells a new row from an existing
    // one.
    setWindowTitle(ADates.State() == db::DataSetState::Insert ? QStringLiteral("Nový termín")
                                                             : QStringLiteral("Úprava termínu"));
    auto *form = new QFormLayout;
    cxdbteID = new QLineEdit(this);
    cxdbteID->setReadOnly(true);
    cxdbteID->setText(ADates.Value(QStringLiteral("ID")).toString());
    form->addRow(QStringLiteral("ID termínu:"), cxdbteID);
    cxdbseMaxPocet = new QSpinBox(this);
    cxdbseMaxPocet->setObjectName(QStringLiteral("cxdbseMaxPocet"));
    cxdbseMaxPocet->setRange(0, 9999);
    cxdbseMaxPocet->setValue(ADates.Value(QStringLiteral("MAXPOCET")).toInt());
    form->addRow(QStringLiteral("Maximální počet:"), cxdbseMaxPocet);
    cxdbdeDatumZkousky = new QDateEdit(this);
    cxdbdeDatumZkousky->setObjectName(QStringLiteral("cxdbdeDatumZkousky"));
    cxdbdeDatumZkousky->setCalendarPopup(true);
    cxdbdeDatumZkousky->setMinimumDate(cEmptyDate);
    cxdbdeDatumZkousky->setSpecialValueText(QStringLiteral(" "));
    const QDate date = DateOf(ADates.Value(QStringLiteral("DATUMZKOUSKY")));
    // A row without a date gets the marker, so the box looks blank and Save() refuses it until the
    // user picks a date.
    cxdbdeDatumZkousky->setDate(date.isValid() ? date : cEmptyDate);
    form->addRow(QStringLiteral("Datum zkoušky:"), cxdbdeDatumZkousky);
    // Without the time the pointer stays null, and Save() relies on that to leave CASZKOUSKY
    // untouched.
    if (AWithTime) {
        cxdbteCasZkousky = new QTimeEdit(this);
        cxdbteCasZkousky->setObjectName(QStringLiteral("cxdbteCasZkousky"));
        cxdbteCasZkousky->setDisplayFormat(QStringLiteral("HH:mm"));
        cxdbteCasZkousky->setTime(ADates.Value(QStringLiteral("CASZKOUSKY")).toTime());
        form->addRow(QStringLiteral("Čas zahájení:"), cxdbteCasZkousky);
    }
    cxdbmAdresa = new QPlainTextEdit(ADates.Value(QStringLiteral("ADRESA")).toString(), this);
    form->addRow(QStringLiteral("Adresa:"), cxdbmAdresa);
    cxdbmPoznamka = new QPlainTextEdit(ADates.Value(QStringLiteral("POZNAMKA")).toString(), this);
    form->addRow(QStringLiteral("Poznámka:"), cxdbmPoznamka);
    auto *ok = new QPushButton(QStringLiteral("&Uložit"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Storno"), this);
    connect(ok, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Storno(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormEditReexamDateBase::Save()
{
    // Checked before the first SetValue(), so a refused date leaves the row as it was and the
    // dialog open. The marker 1.1.100 itself counts as empty, hence "<=".
    if (cxdbdeDatumZkousky->date() <= cEmptyDate)
        throw EMEControlDataError(cxdbdeDatumZkousky, QStringLiteral("Datum zkoušek je nutno zadat"));
    try {
        FDates.SetValue(QStringLiteral("MAXPOCET"), cxdbseMaxPocet->value());
        FDates.SetValue(QStringLiteral("DATUMZKOUSKY"), cxdbdeDatumZkousky->date());
        if (cxdbteCasZkousky)
            FDates.SetValue(QStringLiteral("CASZKOUSKY"), cxdbteCasZkousky->time());
        const QString address = cxdbmAdresa->toPlainText();
        // An emptied text is written as a null value, not as an empty string; the note below
        // follows the same rule.
        FDates.SetValue(QStringLiteral("ADRESA"), address.isEmpty() ? QVariant() : QVariant(address));
        const QString note = cxdbmPoznamka->toPlainText();
        FDates.SetValue(QStringLiteral("POZNAMKA"), note.isEmpty() ? QVariant() : QVariant(note));
        FDates.Post();
        if (db::Transaction *update = FDates.UpdateTransaction(); update && update->Active())
            update->CommitRetaining();
    } catch (...) {
        // When Post() succeeded but the commit failed, the dataset is already back in browse
        // state. Reopening the edit lets the user correct the values and press save again, since
        // SetValue() is meant for a row being edited.
        if (FDates.State() == db::DataSetState::Browse)
            FDates.Edit();
        throw;
    }
    // Reached only when nothing was thrown, so mrOk means that the row was posted and any active
    // update transaction committed.
    SetModalResult(mrOk);
}

void TFormEditReexamDateBase::Storno()
{
    // The pending row is dropped first, then the transaction is rolled back; the retaining form
    // keeps the transaction context open for the owner of the dataset.
    FDates.Cancel();
    if (db::Transaction *update = FDates.UpdateTransaction(); update && update->Active())
        update->RollbackRetaining();
    SetModalResult(mrCancel);
}

namespace {

template <class T>
bool EditReexamDate(db::DataSet &ADates)
{
    T dialog(ADates);
    if (dialog.ShowModal() == mrOk)
        return true;
    // Covers a dialog that ended without Save() or Storno() having closed the edit. After Storno()
    // the dataset is normally in browse state already and this is skipped.
    if (ADates.State() != db::DataSetState::Browse)
        ADates.Cancel();
    return false;
}

} // namespace

bool EditReexamDate705(db::DataSet &ADates)
{
    return EditReexamDate<TFormEditReexamDate705>(ADates);
}

bool EditReexamDateEN(db::DataSet &ADates)
{
    return EditReexamDate<TFormEditReexamDateEN>(ADates);
}
