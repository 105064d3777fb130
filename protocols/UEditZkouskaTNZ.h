#pragma once
// The technical data of one railway exam (APROTOKOLYTNZ) of a code (50715
// ČD TNŽ 05 0715, 50716 TN MHD 05 0715): the designation chosen from the
// code's table without its basic-course rows (its description shown
// beside it), materials, welding source, exam date and thickness, and a
// note. "Uložit" checks and writes the values into the row, which the
// caller posts (or cancels).

#include "core/UFormModalDialog.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TMPresetList;

class TFormEditZkouskaTNZ : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaTNZ(QWidget *AParent = nullptr);

    // Binds the exam row (insert or edit state) for the code: the caption,
    // the designation list, CISLOEN of a new row. Another code raises
    // "Neznámý kód normy %d".
    void Prepare(db::DataSet &AExams, int AENCode);
    // The designation typed or chosen: its description, or none for a
    // designation the list does not have.
    void ZkouskaChanged();
    // "Uložit": the required values, the row filled (the visual and theory
    // dates are the exam date), ends with OK.
    void Save();

    QTabWidget *PageControl = nullptr;
    QComboBox *cxDBlcbZkouska = nullptr;
    QLineEdit *cxDBtePopisZkousky = nullptr;
    QLineEdit *cxDBteZaklMat1 = nullptr;
    QLineEdit *cxDBteZaklMat1Spec = nullptr;
    QLineEdit *cxDBteZaklMat2 = nullptr;
    QLineEdit *cxDBteZaklMat2Spec = nullptr;
    QLineEdit *cxDBtePridMat1 = nullptr;
    QLineEdit *cxDBtePridMat1Spec = nullptr;
    QLineEdit *cxDBtePridMat2 = nullptr;
    QLineEdit *cxDBtePridMat2Spec = nullptr;
    QLineEdit *cxDBtePomocMat = nullptr;
    QLineEdit *cxDBteSvarZdroj = nullptr;
    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QLineEdit *cxteTloustka = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;
    // The designations offered: ZKOUSKA, POPIS, PLATNOST.
    TMPresetList *dxmdZkousky = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;

private:
    void FillDesignations(int AENCode);
};

// Runs the dialog on the current exam row (insert or edit state) for the
// code; it neither posts nor cancels the row. True on OK.
bool EditZkouskaTNZ(db::DataSet &AExams, int AENCode);
