#pragma once
// The school dialog of the settings window: one row of SKOLY in insert or
// edit state, with the school's last issued welder-card number. The dialog
// posts; the caller commits. A change of the school's key reaches its
// protocols and courses through the database's cascades, with every
// trigger left active.

#include "registers/UOdberBase.h"

class TFormEditSkola : public TFormEditOdberBase
{
    Q_OBJECT
public:
    explicit TFormEditSkola(QWidget *AParent = nullptr);

    // The caption for the row: "Nová svářečská škola" or "Svářečská škola
    // %d-%.3d".
    void UpdateCaption();

    QLineEdit *edKlicSkoly = nullptr; // the read-only first part of the card number
    QLineEdit *edPrukaz2 = nullptr;
    QLineEdit *edPrukaz3 = nullptr;
    QLineEdit *edWWW = nullptr;

protected:
    TOdberValues Values() const override;
    void KeyChanged() override;
};

// Shows the dialog over ADataSet (in insert or edit state); true when the
// row was posted.
bool EditSkola(db::DataSet &ADataSet);
