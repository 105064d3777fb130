#pragma once
// The re-examination window of one standard family: candidates (welders whose
// validity ends inside a date window and who were not invited recently) on
// the first page, the family's terms with their invitations on the second.
// The families (UDates705, UDatesEN, UDatesTNZ) give the captions, the detail
// columns, the term-assignment dialog and the term editor.

#include "core/UMDIChild.h"
#include "registers/UTermsCandidates.h"

#include <QSortFilterProxyModel>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeView;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

// The candidate tree's columns (master rows; the detail rows use the same
// columns: the designation under "ID svářeče", the process or standard under
// "Jméno", the validity under "Platnost do").
enum TCandidateColumn {
    ccPozvat,
    ccIDSvarece,
    ccJmeno,
    ccDatumNarMNar,
    ccZamestnavatel,
    ccPlatnostDo,
    ccEmail,
    ccCount
};
constexpr int ccZkouska = ccIDSvarece;
constexpr int ccDetail = ccJmeno; // EN: the process, railway: the standard code

// Sorts the candidates by "Platnost do" (empty last) and shows, when asked,
// only the ticked welders and (EN) only the exams with a process.
class TCandidateProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TCandidateProxy(QObject *AParent = nullptr);
    void SetPozvatOnly(bool AValue);
    void SetMetodaOnly(bool AValue);
    bool PozvatOnly() const { return FPozvatOnly; }
    bool MetodaOnly() const { return FMetodaOnly; }

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const override;
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override;

private:
    bool FPozvatOnly = false;
    bool FMetodaOnly = false;
};

// The style of a "Platnost do" cell here: expired = error; empty or ending
// within 60 days = warning.
QBrush CandidatePlatnostBrush(const QDate &AValue, const QDate &AToday);

class TFormDatesBase : public TFormMDIChild
{
    Q_OBJECT
public:
    enum TPrintKind { pkTerms = 0, pkInvitations = 1 };

    TFormDatesBase(TTermsFamily AFamily, QWidget *AParent = nullptr);
    ~TFormDatesBase() override;

    TTermsFamily Family() const { return FFamily; }
    void RefreshForm() override;

    // The candidate grid: the source model (welders with their exam rows)
    // and the view's proxy (the rows the user sees).
    QStandardItemModel *CandidateModel() const { return FCandidates; }
    TCandidateProxy *CandidateView() const { return FCandidateProxy; }
    QTreeView *CandidateTree() const { return cxGridExams; }
    QDate PlatnostOd() const;
    QDate PlatnostDo() const;
    // The filter as the editors hold it.
    TCandidateFilter Filter() const;
    int IgnoreDays() const { return FIgnoreDays; }

    db::DataSet *TermsDataSet() const { return pFIBdsDates; }
    db::DataSet *InvitationsDataSet() const { return pFIBdsDatesExams; }
    db::Transaction *Transaction() const { return pFIBtrReexams.get(); }
    QTableView *TermsGrid() const { return tvDates; }
    // The IDs of the selected terms, in view order.
    QList<int> SelectedTermIDs() const;

    // Loading the candidates ("Použít").
    void ApplyFilter();
    // Reloads the terms page.
    void RefreshDates();
    // "Termíny": the ticked welders by validity to the assignment dialog.
    void CreateDates();
    // Deletes the selected terms after the question, all or nothing.
    void DeleteDates();
    // The welder's mail with the subject "TARU".
    void SendEmailToWelder();

    // Hooks of the tests and the main program.
    std::function<bool(TFormDatesBase &)> OnExecuteCreateDates;
    std::function<bool(db::DataSet &)> OnEditDate;
    std::function<bool(const QString &, const QStringList &)> OnLaunchProgram;

    QAction *ActionApplyFilter = nullptr;
    QAction *ActionShowWelder = nullptr;
    QAction *ActionEditWelder = nullptr;
    QAction *ActionDeleteWelder = nullptr;
    QAction *ActionSendEmailToWelder = nullptr;
    QAction *ActionCheckAllRecords = nullptr;
    QAction *ActionCollapseAllWeldersDetails = nullptr;
    QAction *ActionCreateDates = nullptr;
    QAction *ActionEditDate = nullptr;
    QAction *ActionDeleteDate = nullptr;
    QAction *ActionPrintDates = nullptr;
    QAction *ActionPrintInvitations = nullptr;
    QAction *ActionSelectAllDates = nullptr;

    QSpinBox *cxseIgnoreDays = nullptr;
    QCheckBox *cxcbFilterZamestnavatel = nullptr;
    QComboBox *cxlcbFilterZamestnavatel = nullptr;
    QCheckBox *cxcbFilterPlatnost = nullptr;
    QDateEdit *cxdeFilterPlatnostMin = nullptr;
    QDateEdit *cxdeFilterPlatnostMax = nullptr;
    QCheckBox *cxcbPozvankyDomu = nullptr;
    QCheckBox *cxcbPozvankyPodnik = nullptr;
    QCheckBox *cxcbPozvankyNikdy = nullptr;
    QCheckBox *cxcbTNZCD = nullptr;
    QCheckBox *cxcbTNMHD = nullptr;

    // The terms with their examiner (C_ODBER), fill (C_POCET) and time text
    // (C_CAS).
    virtual QString TermsSQL() const = 0;
    // The template of a print kind.
    virtual QString ReportName(int AKind) const = 0;
    // Builds the terms page and reads N (the remembered ignore days).
    void InitForm() override;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

    // The family's texts.
    // The caption of the exam rows ("Zkoušky podle …").
    virtual QString DetailCaption() const = 0;
    virtual QString InvitationsSQL() const;
    virtual bool ReportHasValidity(int AKind) const;

    void UpdateActions();
    QStandardItem *FocusedWelder() const;
    qint64 WelderIDAt(int ARow) const;

private:
    void BuildWidgets();
    void FillCandidates(const std::vector<TCandidateWelder> &AWelders);
    void ShowWelderAction();
    void EditWelderAction();
    void DeleteWelderAction();
    void EditDateAction();
    void FilterCheckBoxClick();
    void RefreshInvitations();

    TTermsFamily FFamily;
    int FIgnoreDays = 60;
    std::unique_ptr<TCandidateQuery> FQuery;
    QTabWidget *cxPageControl = nullptr;
    QStandardItemModel *FCandidates = nullptr;
    TCandidateProxy *FCandidateProxy = nullptr;
    QTreeView *cxGridExams = nullptr;
    std::unique_ptr<db::Transaction> pFIBtrReexams;
    db::DataSet *pFIBdsDates = nullptr;
    db::DataSet *pFIBdsDatesExams = nullptr;
    db::DataSetModel *FDatesModel = nullptr;
    db::DataSetModel *FDatesExamsModel = nullptr;
    TMGridFilterModel *FDatesExamsFilter = nullptr;
    QTableView *tvDates = nullptr;
    QTableView *tvExams = nullptr;
};
