#pragma once
// Other professional qualifications: the list window of one kind (the
// granted qualifications of OPRAVNENIZKOUSKY with their workers) with its
// validity filter and printout, one window per kind, and what the main
// window calls.

#include "core/UMDIChild.h"
#include "core/UDMPrintReport.h"
#include "registers/UTermsConditions.h"

#include <QDate>

#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QTableView;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormQualifications : public TFormMDIChild
{
    Q_OBJECT
public:
    enum TPrintKind { pkSeznam = 0 };

    explicit TFormQualifications(QWidget *AParent = nullptr);
    ~TFormQualifications() override;

    // Reads the kind's name ("Kvalifikace ID = %d neexistuje" when there is
    // none), sets the caption and the dataset with its two conditions (both
    // off) and loads the rows.
    void InitForm() override;
    // The status text.
    void RefreshForm() override;
    QString StatusText() const;
    int RowCount() const;

    // The validity filter from the two date boxes: "od" keeps the
    // qualifications without an end and those ending on or after it, "do"
    // those ending on or before it.
    void ApplyFilter();
    // "Platné kvalifikace": od = today, do empty.
    void FilterValid();
    // "Končící platnost": od empty, do = today plus two calendar months.
    void FilterNotValid();
    // Reopens the dataset with all rows.
    void RefreshQualifications();

    void ActionInsertQualificationExecute();
    void ActionEditQualificationExecute();
    void ActionDeleteQualificationExecute();
    void ActionEditPersonExecute();
    void UpdateActions();

    // The variables of the printout: the kind and the two filter dates.
    TReportParams ReportParams() const;

    // The record and welder dialogs (the registers' own unless replaced).
    std::function<bool(db::DataSet &, bool)> OnEditQualification;
    std::function<bool(db::DataSet &)> OnEditWelder;
    // Today (the clock unless replaced).
    std::function<QDate()> Today;

    qint64 FQualificationID = 0;
    QString FQualificationName;
    // The names of the two validity conditions of the dataset.
    static const QString FcondDateFrom;
    static const QString FCondDateTo;

    db::DataSet *pFIBdsOpravneniZkousky = nullptr;
    QTableView *cxGridQualifications = nullptr;
    QDateEdit *cxdePlatnostOd = nullptr;
    QDateEdit *cxdePlatnostDo = nullptr;
    QAction *ActionInsertQualification = nullptr;
    QAction *ActionEditQualification = nullptr;
    QAction *ActionDeleteQualification = nullptr;
    QAction *ActionPrintQualifications = nullptr;
    QAction *ActionEditPerson = nullptr;
    QAction *ActionRefreshQualifications = nullptr;
    QAction *ActionApplyFilter = nullptr;
    QAction *ActionFilterValidQualifications = nullptr;
    QAction *ActionFilterNotValidQualifications = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    // The record dialog over a new row of the kind or the current row (the
    // kind fixed); a saved row is read again.
    void RunRecordEditor(bool AInsert);
    std::unique_ptr<db::Transaction> FTransaction;
    db::DataSetModel *FModel = nullptr;
    TMGridFilterModel *FFilter = nullptr;
    TMSqlConditions FConditions;
};

// The open list of the kind AQualificationID brought to the front, or a new
// one; a kind that does not exist raises and leaves no window.
TFormQualifications *ShowQualifications(qint64 AQualificationID);

// Lets the user pick a qualification kind and opens its list.
bool ExecuteOtherQualification();
