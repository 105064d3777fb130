#pragma once
// The correction of a basic-course exam row: exam number, employer, the
// results of theory and practice, whether a welder card is issued at the
// close and, when the user wants it, the card number typed by hand.

#include "protocols/UExamCorrection.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TMLookupComboBox;

class TFormOpravaZakladni : public TFormExamCorrection
{
    Q_OBJECT
public:
    explicit TFormOpravaZakladni(QWidget *AParent = nullptr);

    // "Přiřadit číslo průkazu" only while "Vydat průkaz" is ticked (else
    // unticked), the card number only while "Přiřadit číslo průkazu" is;
    // "Prospěl" while a result is empty or failed.
    void RefreshState() override;
    // "Prospěl": both results passed.
    void SetPassed();
    // "&OK": the exam number; a hand-given card number must have its first
    // two parts; the row is posted (the window commits).
    void Save() override;

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteCisloZkousky = nullptr;
    QComboBox *cxDBlcbZamestnavatel = nullptr;
    TMLookupComboBox *cxDBlcbTeorie = nullptr;
    TMLookupComboBox *cxDBlcbPraxe = nullptr;
    QCheckBox *cxDBcbVydatPrukaz = nullptr;
    QCheckBox *cxcbPrukazNumber = nullptr;
    QLineEdit *cxmePrukaz = nullptr;
    QAction *ActionProspel = nullptr;

protected:
    void BindRow(db::DataSet &AExams) override;
    // The row; a hand-given card number is shown with "Přiřadit číslo
    // průkazu" ticked.
    void LoadRow() override;
};

// The dialog on the exam row (in edit state); unless OK a row still in
// edit state is cancelled. True on OK.
bool CorrectZakladniExam(db::DataSet &AExams);

// A result column's value (1 passed, 0 failed, null) from a pass/fail
// choice, and back.
QVariant ResultToField(const QVariant &AChoice);
QVariant ResultFromField(const QVariant &AValue);
