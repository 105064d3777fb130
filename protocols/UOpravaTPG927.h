#pragma once
// The correction of a TPG 927 04 exam row: exam number, employer,
// designation, exam kind, certificate number, the results of the written,
// oral and practical exam, and whether it is a repeated exam.

#include "protocols/UExamCorrection.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TMLookupComboBox;

class TFormOpravaTPG927 : public TFormExamCorrection
{
    Q_OBJECT
public:
    explicit TFormOpravaTPG927(QWidget *AParent = nullptr);

    // "Prospěl": the three results passed.
    void SetPassed();
    // "Prospěl" is enabled unless all three results are passed already.
    void RefreshState() override;
    // "&OK": the required values in their order (a certificate number for
    // the periodic and approval exams), post; OK.
    void Save() override;

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteCisloZkousky = nullptr;
    QComboBox *cxDBlcbZamestnavatel = nullptr;
    QLineEdit *cxDBteZkouska = nullptr;
    TMLookupComboBox *cxDBlcbTypZkousky = nullptr;
    QLineEdit *cxDBteVysvedceni = nullptr;
    TMLookupComboBox *cxDBlcbTeoriePisemna = nullptr;
    TMLookupComboBox *cxDBlcbTeorieUstni = nullptr;
    TMLookupComboBox *cxDBlcbPraxe = nullptr;
    QCheckBox *cxDBcbOpakovanaZkouska = nullptr;
    QAction *ActionProspel = nullptr;

protected:
    void BindRow(db::DataSet &AExams) override;
    void LoadRow() override;
};

// The dialog on the exam row (in edit state); anything but OK cancels a
// row still in edit state. True on OK.
bool EditExamTPG927(db::DataSet &AExams);
