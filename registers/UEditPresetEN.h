#pragma once
// The pick lists of the exam designations: welding processes, base
// materials and filler materials (each tied to a standard) and shielding
// gases. The table is one of a fixed list, never a text from elsewhere.

#include "registers/UPresetGridBase.h"

class QLineEdit;
class TMLookupComboBox;

enum class TExamPresetTable { Metody, Zaklmat, Pridmat, OchrPlyny };

class TFormEditExamPreset : public TFormPresetGridBase
{
    Q_OBJECT
public:
    TFormEditExamPreset(TDM1 &ADM, TExamPresetTable ATable, QWidget *AParent = nullptr);

    // "&Tisk": the main window's print action of the list.
    void PrintExecute();

    const TExamPresetTable FTableKind;
    QString FTable;
    QString FPrintAction;
    bool HasNorma() const;
    TMLookupComboBox *cxlcbNorma = nullptr;
    QLineEdit *edValue = nullptr;
    QLineEdit *edPOPIS = nullptr;

protected:
    // "Norma" (where the list has it) and the value must be given.
    void CheckRow(db::DataSet &ARow) override;

private:
    QString FValueField;
    QString FValueCaption;
};

// Welding processes; true when confirmed.
bool EditPresetMetody();
// Base materials; true when confirmed.
bool EditPresetZaklmat();
// Filler materials; true when confirmed.
bool EditPresetPridmat();
// Shielding gases; true when confirmed.
bool EditPresetOchrPlyny();
