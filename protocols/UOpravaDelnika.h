#pragma once
// The correction of a trained worker's exam row: exam number, certificate,
// result and organisation. A failed exam has neither number nor
// certificate.

#include "core/UFormModalDialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;

class TFormOpravaDelnika : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormOpravaDelnika(QWidget *AParent = nullptr);

    // Binds the exam row (in edit state) and sets the editors' state.
    void Prepare(db::DataSet &AExams);
    // "&OK": the organisation, then (passed) the number and certificate;
    // post and commit keeping the context. A failing commit is rolled back
    // and the row stays in edit state with the values typed.
    void Save();
    // "Prospěl" ticked: number and certificate editable; unticked: both
    // emptied and disabled.
    void ProspelChanged();
    // "S&vářeč": the welder's personal data; saved → the exam rows are read
    // again and the row put back into edit state.
    void EditWelder();

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteCisloZkousky = nullptr;
    QLineEdit *cxDBmeOsvedceni = nullptr;
    QCheckBox *cxDBcbxProspel = nullptr;
    QComboBox *cxDBlcbOrganizace = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionEditWelder = nullptr;
};

// The dialog on the exam row (in edit state); unless OK a row still in
// edit state is cancelled. True on OK.
bool CorrectDelnikExam(db::DataSet &AExams);
