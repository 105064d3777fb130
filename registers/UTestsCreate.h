#pragma once
// "Vytvoření testu": the number of questions of a new test — at least 1,
// at most the questions available but never more than 60, stepping by
// 10; 30 the first time, afterwards the last number chosen.

#include "core/UFormModalDialog.h"

class QSpinBox;

class TFormDlgCreateTest : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormDlgCreateTest(int AAvailable, QWidget *AParent = nullptr);

    // The most a test may have: the questions available, at most 60.
    static int MaxQuestions(int AAvailable);
    // "OK": remembers the number and ends with OK.
    void OKExecute();
    int Value() const;

    QSpinBox *cxseCount = nullptr;
};

// Asks the number of questions for a new test of AAvailable questions.
int AskTestQuestionCount(int AAvailable);
