#pragma once
// The term-assignment dialog of the re-examination window: the user picks
// the examiner, date, time, place and maximum; each save creates one term,
// invites the next candidates of the window's view (in its order) and takes
// them out of the view. The families (UReexamDates705, UReexamDatesEN,
// UReexamDatesTNZ) give the rule of whom one term takes.

#include "core/UFormModalDialog.h"
#include "registers/UTermsAssign.h"

#include <QPersistentModelIndex>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QSpinBox;
class QStandardItemModel;
class QTimeEdit;
class QTreeView;
class TFormDatesBase;

class TFormReexamDatesBase;

// Shows a term-assignment dialog over the window's view of ticked
// candidates; true when it created a term.
// Closing by the window button keeps the terms saved until then.
bool ExecuteReexamDatesDialog(TFormReexamDatesBase &ADialog);

class TFormReexamDatesBase : public TFormModalDialog
{
    Q_OBJECT
public:
    // Raises "Pro zadavání zkoušek musíte nejprve zadat školu nebo
    // technologa" when no examiner of the allowed kinds exists.
    TFormReexamDatesBase(TFormDatesBase &AFormDates, bool AAllowSchool, bool AAllowTechnologist,
                         QWidget *AParent = nullptr);
    ~TFormReexamDatesBase() override;

    void RefreshForm() override;

    // "Uložit termín": checks the inputs, saves the term with its
    // invitations in one transaction and only then removes the invited
    // candidates from the window's view.
    void SaveTerm();
    // "Konec".
    void Exit();

    // The IDs of the terms this dialog created.
    const QList<int> &CreatedTerms() const { return FCreatedTerms; }
    // The maximum the term takes (the spin, 0 when empty).
    virtual int GetMaxPocet() const;

    QComboBox *cbxOdber = nullptr;
    QDateEdit *cxdeDatumZkousky = nullptr;
    QSpinBox *cxseMaxPocet = nullptr;
    QTimeEdit *cxteCasZkousky = nullptr;
    QPlainTextEdit *cxMemoAdresa = nullptr;
    QPlainTextEdit *cxMemoPoznamka = nullptr;  // ČSN 05 0705 and railway
    QAction *ActionSaveDate = nullptr;
    QAction *ActionPrintDatesList = nullptr;
    QAction *ActionExit = nullptr;

protected:
    // The rule of the family over the candidates in view order.
    virtual TTermAssignment AssignWelders(const std::vector<TCandidateWelder> &AWelders) = 0;
    // Called after a save with what it took.
    virtual void AfterAssign(const TTermAssignment &) {}
    virtual QString StatusText() const;
    virtual QString TermsListReport() const = 0;
    virtual bool TermsListHasValidity() const { return true; }

    TFormDatesBase &FormDates() const { return FFormDates; }
    // The candidates of the view, in its order, with their source rows.
    std::vector<TCandidateWelder> CandidatesInView(std::vector<QPersistentModelIndex> &AMasters,
                                                   std::vector<std::vector<QPersistentModelIndex>> &AExams) const;
    void SaveSettings() const;
    QWidget *ExtraPage() const { return FExtraPage; }

private:
    void OdberChange();
    void SetDateFields(TTermRecord &ARecord);
    void RemoveInvited(const TTermAssignment &AAssignment, const std::vector<QPersistentModelIndex> &AMasters,
                       const std::vector<std::vector<QPersistentModelIndex>> &AExams);
    void PrintDatesList();

    TFormDatesBase &FFormDates;
    TTermsFamily FFamily;
    std::unique_ptr<db::Transaction> pFIBTransactionTerminy;
    QStandardItemModel *FOdber = nullptr;
    QStandardItemModel *FTerms = nullptr;
    QTreeView *tvDates = nullptr;
    QWidget *FExtraPage = nullptr;
    QList<int> FCreatedTerms;
};
