#pragma once
// The correction dialog of a saved EN/ISO exam: identity document,
// employer, certificate number (which marks both results passed), results,
// card request; "&Zkouška" opens the exam-record dialog of the standard the
// row was examined by, "S&vářeč" the welder's personal data.

#include "core/base/METypes.h"
#include "protocols/UExamCorrection.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TMLookupComboBox;

// The exam kind of a standard code (CISLOEN): 1-6 and 9606 EN 287/ISO 9606,
// 1418 and 14732 ISO 14732, 13067 EN 13067, 13133 and 13585 ISO 13585,
// 17660 and 17662 ISO 17660; any other raises "Chybný kód EN " + code.
TTypZkousky ENExamTypeOfCode(const QVariant &ACisloEN);

class TFormOpravaEN : public TFormExamCorrection
{
    Q_OBJECT
public:
    explicit TFormOpravaEN(QWidget *AParent = nullptr);

    // "&OK": post, commit keeping the context; a failing commit is rolled
    // back and the row stays in edit state with the values typed.
    void Save() override;
    // "&Zkouška": the record dialog of the row's standard, this dialog
    // hidden meanwhile (shown again on every path).
    void EditExam();
    // A certificate number given: both results passed.
    void VysvedceniChanged();

    // The record dialog the correction opens (by default the kind's
    // exam-record dialog).
    std::function<bool(TTypZkousky, db::DataSet &)> EditRecord;

    QLineEdit *cxDBteJmeno = nullptr;
    QLineEdit *cxDBteProtokol = nullptr;
    QComboBox *cxDBcbTypDokladu = nullptr;
    QLineEdit *cxDBteCisloDokladu = nullptr;
    QComboBox *cxDBlcbZamestnavatel = nullptr;
    QLabel *lblVysvedceniZO = nullptr;
    QLineEdit *cxDBteVysvedceni = nullptr;
    TMLookupComboBox *cxDBlcbTeorie = nullptr;
    TMLookupComboBox *cxDBlcbPraxe = nullptr;
    QCheckBox *cxDBcbxVydatPrukaz = nullptr;
    QAction *ActionEditExam = nullptr;

protected:
    void BindRow(db::DataSet &AExams) override;
    void LoadRow() override;

private:
    void StoreRow();
    bool FLoading = false;
};

// The correction dialog on the exam row (edit state); unless OK the row is
// cancelled. True on OK.
bool CorrectENExam(db::DataSet &AExams);
