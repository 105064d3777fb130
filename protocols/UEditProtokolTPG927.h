#pragma once
// The header of a TPG 927 04 course: the school's ATB and the course
// number, dates, hours, the test system (of those TPG 927 04 allows), the
// exam date, the board (chairman, technologist and instructor offered from
// the most frequent names of earlier courses), a second instructor, place
// and note, and "Uzavřít protokol:" that stores the course as closed.
//
// A new course gets the school's highest course number + 1 and the
// school's place of examination; at "&OK" a new or changed number is
// checked again under the lock of the school's series, so that a number
// taken meanwhile is refused before anything is written.

#include "core/UFormModalDialog.h"

#include <QVariant>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TMLookupComboBox;

class TFormEditProtokolTPG927 : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditProtokolTPG927(QWidget *AParent = nullptr);

    // Binds the course row (in insert or edit state) and sets the dialog up.
    void Prepare(db::DataSet &ACourses);
    // "&OK": the required values, the number checked again, post; OK.
    void Save();

    QTabWidget *PageControl = nullptr;
    QLineEdit *cxDBteATB = nullptr;
    QLineEdit *cxDBteCisloKurzu = nullptr;
    QDateEdit *cxDBdeZacatek = nullptr;
    QDateEdit *cxDBdeKonec = nullptr;
    QLineEdit *cxDBteTeorie = nullptr;
    QLineEdit *cxDBtePraxe = nullptr;
    TMLookupComboBox *cxDBlcbTypSystemu = nullptr;
    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QComboBox *cxDBcbZkousejici = nullptr;
    QComboBox *cxDBcbTechnolog = nullptr;
    QComboBox *cxDBcbInstruktor = nullptr;
    QLineEdit *cxDBteInstruktor2 = nullptr;
    QLineEdit *cxDBteMistoZkousky = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;
    QCheckBox *cxDBcbUzavreno = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;

private:
    void CheckNumberUnused();

    QVariant FOpenedNumber; // the number the row had when the dialog opened
};

// The dialog on the course dataset (in insert or edit state). OK commits
// the update transaction keeping its context (a failing commit rolls back
// the same way and raises); otherwise the row is cancelled. True on OK.
bool EditProtocolTPG927(db::DataSet &ACourses);
