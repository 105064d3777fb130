#pragma once
// The dialog of a welder's railway exam by ČD TNŽ 05 0715 or TN MHD 05 0715
// (table DTNZ): the norm chosen offers its designations, and a validity
// date far from the designation's years of validity is questioned.

#include "registers/UEditRecordBase.h"

#include <QDate>

class QComboBox;

class TFormEditDTNZ : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditDTNZ(QWidget *AParent = nullptr);

    // The question a validity date needs after an exam on AExamDate for a
    // designation valid AYears years: empty when it lies from 12 × years
    // to 12 × years + 6 months after the exam.
    static QString ValidityQuestion(const QDate &AExamDate, int AYears, const QDate &AValidity);

    QComboBox *cxcbNorma = nullptr;
    QComboBox *cxcbZkouska = nullptr;

protected:
    QWidget *CreateOwnEditor(const TRecordFieldDef &AField) override;
    // The two norms, the row's one chosen; a new row is a school's.
    void Prepare() override;
    // The validity date against the designation's years of validity.
    void CheckRecord() override;
    // CISLOEN from the norm.
    void StoreRecord() override;
    // The welder may not hold the designation twice under one norm.
    void CheckDuplicates() override;

private:
    // The norm's designations offered (none, and the designation cleared,
    // without a norm).
    void NormChanged();
    // The chosen norm's code, Null when none.
    QVariant NormCode() const;
};

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditDTNZRecord(db::DataSet &ADataset);
