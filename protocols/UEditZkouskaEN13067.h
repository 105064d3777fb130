#pragma once
// The EN 13067 exam-record dialog (plastics welders): the standard, the
// dates, one to five test groups, the EWF 581 and TPG 927 04 variants and
// the remark of one row of APROTOKOLYEN13067; the designation is composed
// from the groups. The row stays in insert or edit state for the caller to
// post or cancel.

#include "core/UFormModalDialog.h"
#include "protocols/UEditEN13067OneGroup.h"
#include "protocols/UExamRecordEngine.h"

#include <QPointer>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class TMEWeldersENExam;
class TMLookupComboBox;

namespace db {
class DataSet;
}

class TFormZkouskaEN13067 : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormZkouskaEN13067(QWidget *AParent = nullptr);

    TExamRecordEngine &Engine() { return FEngine; }
    TEN13067GroupController &Groups() { return *FGroups; }
    bool EnableCalcZkouska() const { return FEngine.ComposingAllowed(); }
    void SetEnableCalcZkouska(bool AValue) { FEngine.SetComposingAllowed(AValue); }

    // The edited row becomes the dialog's data source.
    void SetDataSource(db::DataSet &ADataset);
    virtual void InitDialog();
    virtual void EditValueChanged(QWidget *ASender);
    // Validation: no group, then the required values, then the modules of
    // an EWF 581 exam.
    bool ValidateControls(bool ABRaiseError) override;
    // "Uložit": the TPG 927 04 state checked again, the designation
    // composed from the groups with raising (in automatic mode),
    // validation with raising, the groups written to the slots.
    void SaveRecord();
    // The group actions.
    void InsertExam();
    void EditExam();
    void DeleteExam();

    // The group dialog (EditEN13067Group unless replaced).
    std::function<bool(TEN13067GroupController &, bool AEWF581, bool ATPG92704)> OnEditGroup;

    QPointer<TMLookupComboBox> cxDBlcbCisloEN;
    QPointer<QDateEdit> cxDBdeDatumZkousky;
    QPointer<QDateEdit> cxDBdeVizualni;
    QPointer<QDateEdit> cxDBdeDatumTeorie;
    QPointer<QCheckBox> cxcbZkouska;
    QPointer<QLineEdit> cxDBteZkouska;
    QPointer<QCheckBox> cxDBcbxEWF581;
    QPointer<QCheckBox> cxDBcbxTPG92704;
    QPointer<QGroupBox> cxDBrgTPGTypZkousky;
    QPointer<QRadioButton> FrbFirstExam;
    QPointer<QRadioButton> FrbPeriodicExam;
    QPointer<QRadioButton> FrbApprovalExam;
    QPointer<QLabel> lblTPG92704Zkouska;
    QPointer<QLineEdit> cxDBteTPG92704Zkouska;
    QPointer<QPlainTextEdit> cxDBMemoPoznamka;
    QPointer<QTableView> tvExams;
    QAction *ActionInsertExam = nullptr;
    QAction *ActionEditExam = nullptr;
    QAction *ActionDeleteExam = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    TMEWeldersENExam *MEWeldersENExam1 = nullptr;

protected:
    virtual void HookEditors();
    // The groups written to the slots, the designation composed; Null when
    // it does not validate, or the error passed on with ARaise.
    QVariant ComposeDesignation(bool ARaise);

private:
    void WriteGroupSlots();
    void ApplyTPGState(bool ASenderIsTPG);
    void ShowTPGExamType();
    void UpdateActions();
    void GroupPosted();
    bool Manual() const;

    TExamRecordEngine FEngine;
    TEN13067GroupController *FGroups = nullptr;
    QButtonGroup *FTPGTypes = nullptr;
    bool FLoading = false;
};

// Runs the dialog the way the entry routine does, without showing it (the
// dialog stays the caller's): composing off, the row as data source,
// InitDialog, composing on.
void PrepareEN13067ExamDialog(TFormZkouskaEN13067 &ADialog, db::DataSet &ADataset);

// Opens the EN 13067 record dialog on a row in insert or edit state; true
// when the user confirmed it.
bool EditEN13067ExamRecord(db::DataSet &ADataset);
