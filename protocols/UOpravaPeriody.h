#pragma once
// The correction of one periodic safety exam row (APERIODY): certificate,
// employer, the safety norms and the result. A passed exam needs a norm and
// a certificate; unticking "Prospěl:" clears the certificate. "S&vářeč"
// edits the welder of the row in between.

#include "core/UFormModalDialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;

class TFormOpravaPeriody : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormOpravaPeriody(QWidget *AParent = nullptr);

    // Shows the exam row (in edit state) in the editors.
    void LoadRow();
    // "Prospěl:" clicked: its value into the row, the certificate editor
    // enabled exactly while ticked (and cleared when it is disabled).
    void ProspelClicked();
    // "&OK": the checks, the values into the row, post; ends with OK.
    void Save();
    // "&Storno": the row cancelled; ends with Cancel.
    void CancelRow();
    // "S&vářeč": the welder of the row edited, the row read again.
    void EditWelder();

    QLineEdit *cxDBmeOsvedceni = nullptr;
    QLineEdit *cxDBteJmeno = nullptr;
    QComboBox *cxDBlcbZamestnavatel = nullptr;
    QCheckBox *DBcb610 = nullptr;
    QCheckBox *DBcb630 = nullptr;
    QCheckBox *DBcb650 = nullptr;
    QCheckBox *DBcbPlasty = nullptr;
    QCheckBox *DBcbOstatni = nullptr;
    QCheckBox *cxDBcbxProspel = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionEditWelder = nullptr;

    // Hook of "S&vářeč" (tests): edits the welder of the dataset's row.
    static std::function<bool(db::DataSet &)> EditWelderHook;

private:
    void StoreRow();
};

// Corrects the current row of the exam dataset; unless OK a row still in
// edit state is cancelled. True on OK.
bool CorrectPeriodyExam(db::DataSet &AExams);

// The employer of a company lookup box: the chosen company, else the typed
// name; Null when blank. And showing one in it.
QVariant EmployerValue(const QComboBox &ABox);
void SetEmployerValue(QComboBox &ABox, const QVariant &AValue);
