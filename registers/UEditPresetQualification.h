#pragma once
// "Definice kvalifikace pracovníků": one kind of the other professional
// qualifications (a row of OPRAVNENIDRUHY) — its name, description,
// validity in days and note. The caller puts the row into insert or edit
// state and commits after a save.

#include "core/UFormModalDialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace db {
class DataSet;
}

class TFormEditPresetQualification : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditPresetQualification(db::DataSet &ADataSet, QWidget *AParent = nullptr);

    // "&Uložit": checks the editors (the first failure raised with its
    // control), posts the row and ends with OK; a refused post puts the
    // row back into edit state and raises the error again.
    void SaveExecute();
    // "&Storno": cancels the row and ends with Cancel.
    void CancelExecute();

    QLineEdit *edNAZEV = nullptr;
    QLineEdit *edPOPIS = nullptr;
    QLineEdit *edPLATNOST = nullptr;
    QPlainTextEdit *edPOZNAMKA = nullptr;
};

// Shows the kind editor over ADataSet (OPRAVNENIDRUHY in insert or edit
// state); true when it ended with "&Uložit". A row not saved is cancelled.
bool EditPresetQualification(db::DataSet &ADataSet);
