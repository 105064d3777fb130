#pragma once
// A theory-test question (a row of TESTYOTAZKY): its text, the answers of
// its group's count with their correct-answer marks, and a note. "Uložit a
// další" saves and starts the next question at once.

#include "core/UFormModalDialog.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QAction;

namespace db {
class DataSet;
}

class TFormEditTestQuestion : public TFormModalDialog
{
    Q_OBJECT
public:
    // AAnswers: the group's answer count (1 to 6).
    TFormEditTestQuestion(db::DataSet &ADataSet, int AAnswers, QWidget *AParent = nullptr);

    // Checks (the answers of the count filled; with no correct answer the
    // user is asked, No ends silently), posts and commits keeping the
    // context; true when saved.
    bool Save();
    void SaveAndNextExecute();
    void SaveAndCloseExecute();
    void CancelExecute();
    void NextAnswerExecute();
    void UpdateActions();
    // The questions saved while the dialog was open.
    int SavedCount() const { return FSaved; }

    QPlainTextEdit *edOTAZKA = nullptr;
    QTabWidget *pcAnswers = nullptr;
    std::array<QLineEdit *, 6> edAnswers{};
    std::array<QCheckBox *, 6> cbCorrect{};
    QLineEdit *edPOZNAMKA = nullptr;
    QAction *ActionNextAnswer = nullptr;
    QAction *ActionSaveAndNext = nullptr;
    QAction *ActionSaveAndClose = nullptr;
    QAction *ActionCancel = nullptr;

private:
    void Prepare();
    const int FAnswers;
    int FSaved = 0;
};

// The question dialog over ADataSet in insert or edit state with the
// group's answer count; answers the number of questions saved.
int EditTestQuestions(db::DataSet &ADataSet, int AAnswers);
