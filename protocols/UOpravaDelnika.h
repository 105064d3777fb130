#pragma once
// The correction of a trained worker's exam row: exam number, certificate,
// result and organisation. A failed exam has neither number nor
// certificate.

#include "protocols/UExamCorrection.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFormOpravaDelnika : public TFormExamCorrection
{
    Q_OBJECT
public:
    explicit TFormOpravaDelnika(QWidget *AParent = nullptr);

    // "&OK": the organisation, then (passed) the number and certificate;
    // post and commit keeping the context. A failing commit is rolled back
    // and the row stays in edit state with the values typed.
    void Save() override;
    // "Prospěl" ticked: number and certificate editable; unticked: both
    // emptied and disabled.
    void ProspelChanged();

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteCisloZkousky = nullptr;
    QLineEdit *cxDBmeOsvedceni = nullptr;
    QCheckBox *cxDBcbxProspel = nullptr;
    QComboBox *cxDBlcbOrganizace = nullptr;

protected:
    void BindRow(db::DataSet &AExams) override;
    void LoadRow() override;
};

// The dialog on the exam row (in edit state); unless OK a row still in
// edit state is cancelled. True on OK.
bool CorrectDelnikExam(db::DataSet &AExams);
