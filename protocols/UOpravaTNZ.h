#pragma once
// The correction of one railway exam row: exam number, card request,
// identity document, employer, certificate number and the results of
// theory and practice. A certificate number typed in sets both results to
// passed. "&Zkouška" edits the exam's technical data in between, "S&vářeč"
// the welder's personal data. "&OK" posts and commits.

#include "protocols/UExamCorrection.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TMLookupComboBox;

class TFormOpravaTNZ : public TFormExamCorrection
{
    Q_OBJECT
public:
    explicit TFormOpravaTNZ(QWidget *AParent = nullptr);

    // The certificate number was edited: a number makes both results
    // passed.
    void VysvedceniChanged();
    // "&Zkouška": the exam dialog of the row's code on the same row.
    void EditExam();
    // "&OK": the row posted and the update transaction committed keeping
    // its context (a failing commit is rolled back and raised).
    void Save() override;

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteProtokol = nullptr;
    QCheckBox *cxDBcbVydatPrukaz = nullptr;
    QComboBox *cxDBcbTypDokladu = nullptr;
    QLineEdit *cxDBteCisloDokladu = nullptr;
    QComboBox *cxDBlcbZamestnavatel = nullptr;
    QLabel *lblZO = nullptr;
    QLineEdit *cxDBteVysvedceni = nullptr;
    TMLookupComboBox *cxDBlcbTeorie = nullptr;
    TMLookupComboBox *cxDBlcbPraxe = nullptr;
    QAction *ActionEditExam = nullptr;

    // Hook of "&Zkouška" (tests): the exam dialog on the row for a code.
    static std::function<bool(db::DataSet &, int)> EditExamHook;

protected:
    void BindRow(db::DataSet &AExams) override;
    void LoadRow() override;

private:
    void StoreRow();
};

// The dialog on the current exam row (in edit state); unless OK a row
// still in edit state is cancelled. True on OK.
bool EditOpravaTNZ(db::DataSet &AExams);

// The suggestions of an identity-document box: "občanský průkaz", "pas".
QComboBox *CreateTypDokladuBox(QWidget *AParent);
// The employer editor: the company list's lookup box (its picker beside
// it) that also takes a name typed freely; ABox is the box.
QWidget *CreateEmployerEditor(QWidget *AParent, QComboBox *&ABox);
