#pragma once
// The header dialog of an EN/ISO course (AKURZYUREDNI): number, start,
// exam date, board, place and note of a school's or technologist's course.
// A new course gets the customer's address as its place and the highest
// number of the customer's series + 1 (its own courses, or those of every
// customer of its type sharing the series); the number is only a proposal
// and is checked again under the series lock when the header is saved, so
// that a number a partner saved meanwhile is refused before anything is
// written. An EN course is closed through its close dialog, not here.

#include "core/UFormModalDialog.h"
#include "core/base/METypes.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFormEditProtokolUredni : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditProtokolUredni(QWidget *AParent = nullptr);

    // Binds the course row (insert or edit state) and sets the dialog up:
    // caption, customer box, and for a new row its number and place. A
    // customer type other than 'S' or 'T' raises "Chybný typ odběratele".
    void Prepare(db::DataSet &ACourses);
    // "&Uložit": the required values (the first missing one raises on its
    // editor), the number checked again, post; ends with OK.
    void Save();

    // The row's customer ('S' or 'T'; any other type raises).
    TCustomer Customer() const;

    QLabel *lblOdber = nullptr;
    QLineEdit *cxteOdber = nullptr;
    QLineEdit *cxDBteProtokol = nullptr;
    QDateEdit *cxDBdeZacatek = nullptr;
    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QLineEdit *cxDBtePredseda = nullptr;
    QLineEdit *cxDBteKomise1 = nullptr;
    QLineEdit *cxDBteKomise2 = nullptr;
    QLineEdit *cxDBteKomise3 = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;
    QLineEdit *cxDBteAdresa = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;

private:
    // The customer's shared-series flag is the series' business; here only
    // the address for the place of a new course.
    QVariant CustomerAddress(const TCustomer &ACustomer) const;
    void CheckNumberUnused();

    QVariant FOpenedNumber; // the number the row had when the dialog opened
};

// Shows the header dialog on ACourses (insert or edit state). OK commits the
// update transaction keeping its context (a failing commit rolls back the
// same way and raises); otherwise the row is cancelled and the transaction
// rolled back keeping its context. True on OK.
bool EditProtokolUredni(db::DataSet &ACourses);
