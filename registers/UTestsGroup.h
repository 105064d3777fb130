#pragma once
// A group of theory-test questions (a row of TESTYOKRUHY): its name, the
// number of answers of its questions (1 to 6, fixed once the group exists)
// and its description.

#include "core/UFormModalDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace db {
class DataSet;
}

class TFormEditTestsGroup : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditTestsGroup(db::DataSet &ADataSet, QWidget *AParent = nullptr);

    // Checks, posts and commits keeping the context; a refused post puts
    // the row back into edit state and raises again.
    void SaveExecute();
    // Cancels the row and rolls back keeping the context.
    void CancelExecute();

    QLineEdit *edJMENO = nullptr;
    QSpinBox *sePOCETODPOVEDI = nullptr;
    QPlainTextEdit *edPOPIS = nullptr;
};

// The group dialog over ADataSet in insert or edit state; true when saved.
bool EditTestsGroupRecord(db::DataSet &ADataSet);
