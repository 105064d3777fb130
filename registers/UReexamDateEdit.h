#pragma once
// The editors of one re-examination term, over the window's terms dataset
// (in insert or edit state): maximum, date, place, note and (ČSN 05 0705)
// the starting time. "&Uložit" posts and commits retaining; "&Storno"
// cancels and rolls back retaining.

#include "core/UFormModalDialog.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;

class TFormEditReexamDateBase : public TFormModalDialog
{
    Q_OBJECT
public:
    TFormEditReexamDateBase(db::DataSet &ADates, bool AWithTime, QWidget *AParent = nullptr);

    // Refuses an empty date ("Datum zkoušek je nutno zadat"), writes the
    // values, posts and commits; on an error the dataset is put back into
    // edit state and the error raised again.
    void Save();
    void Storno();

    QLineEdit *cxdbteID = nullptr;
    QSpinBox *cxdbseMaxPocet = nullptr;
    QDateEdit *cxdbdeDatumZkousky = nullptr;
    QTimeEdit *cxdbteCasZkousky = nullptr;
    QPlainTextEdit *cxdbmAdresa = nullptr;
    QPlainTextEdit *cxdbmPoznamka = nullptr;

private:
    db::DataSet &FDates;
};

class TFormEditReexamDate705 : public TFormEditReexamDateBase
{
    Q_OBJECT
public:
    explicit TFormEditReexamDate705(db::DataSet &ADates, QWidget *AParent = nullptr)
        : TFormEditReexamDateBase(ADates, true, AParent)
    {
        setObjectName(QStringLiteral("FormEditReexamDate705"));
    }
};

class TFormEditReexamDateEN : public TFormEditReexamDateBase
{
    Q_OBJECT
public:
    explicit TFormEditReexamDateEN(db::DataSet &ADates, QWidget *AParent = nullptr)
        : TFormEditReexamDateBase(ADates, false, AParent)
    {
        setObjectName(QStringLiteral("FormEditReexamDateEN"));
    }
};

// The entry routines; true on "&Uložit".
bool EditReexamDate705(db::DataSet &ADates);
bool EditReexamDateEN(db::DataSet &ADates);
