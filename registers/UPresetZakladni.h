#pragma once
// Course presets: for each exam designation of a basic course (kind 0,
// TEXTPROTOKOLYZAKLADNI) or a trained-worker course (kind 1,
// TEXTPROTOKOLYDELNICI) the hours of theory and practice and the course
// title, which the course header dialogs copy into a new protocol.

#include "registers/UPresetGridBase.h"

class QLineEdit;
class QPlainTextEdit;

class TFormPresetZakladni : public TFormPresetGridBase
{
    Q_OBJECT
public:
    // AKind 0 or 1; any other raises "Chybný typ zkoušky".
    TFormPresetZakladni(TDM1 &ADM, int AKind, QWidget *AParent = nullptr);

    // The course table of a kind (a fixed name; raises for another kind).
    static QString TableOf(int AKind);

    const int FTypZk;
    QLineEdit *edZKOUSKA = nullptr;
    QLineEdit *edHODINTEORIE = nullptr;
    QLineEdit *edHODINPRAXE = nullptr;
    QPlainTextEdit *edNAZEV = nullptr;

protected:
    // The four values in this order: designation, theory hours, practice
    // hours, course title.
    void CheckRow(db::DataSet &ARow) override;
};

// The presets of basic exams (0) or trained workers (1); true when saved.
bool EditPresetZakladni(int AKind);
