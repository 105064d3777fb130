#pragma once
// What the correction dialogs of an exam row share: the row of the
// window's exam dataset in edit state, the editors in a form, "&OK",
// "&Storno" and "S&vářeč" (the welder's personal data, after which the row
// is read again and edited on), and the entry routine that cancels a row
// left in edit state.

#include "core/UFormModalDialog.h"

class QAction;
class QFormLayout;
class QHBoxLayout;

class TFormExamCorrection : public TFormModalDialog
{
    Q_OBJECT
public:
    // AWelderImage: the picture of "S&vářeč" (-1: none).
    TFormExamCorrection(const QString &ACaption, int AWelderImage, QWidget *AParent = nullptr);

    // Binds the row (in edit state) and shows it.
    void Prepare(db::DataSet &AExams);
    // "&OK": the kind's checks and post; raise to refuse.
    virtual void Save() = 0;
    // "S&vářeč": the welder's personal data; saved → the row is read again
    // and put back into edit state.
    void EditWelder();

    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionEditWelder = nullptr;

protected:
    QFormLayout *Form() const { return FForm; }
    // The button row (the kind may add its own actions in front).
    QHBoxLayout *Buttons() const { return FButtons; }
    void AddButton(QAction *AAction, int AIndex);
    // Posts the row and commits its update transaction keeping the
    // context; a failing commit is rolled back and the row is put back into
    // edit state with the values typed, then the error passes on.
    void PostAndCommit();
    virtual void BindRow(db::DataSet &AExams) = 0;
    // Shows the row (bound editors and the kind's own).
    virtual void LoadRow() = 0;
    // The kind's controls that follow the row's values.
    virtual void RefreshState() {}
    // A result chosen in its editor written into the row being edited,
    // then the controls follow it.
    void StoreResult(const QString &AField, const QVariant &AValue);

private:
    QFormLayout *FForm = nullptr;
    QHBoxLayout *FButtons = nullptr;
};

// Shows the dialog on the exam row (in edit state); unless OK a row still
// in edit state is cancelled. True on OK.
bool ExecuteExamCorrection(TFormExamCorrection &ADialog, db::DataSet &AExams);
