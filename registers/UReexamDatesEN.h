#pragma once
// Term assignment of the EN window: schools and technologists examine; the
// user sets per welding process how many exams one term takes.

#include "registers/UReexamDatesBase.h"

#include <map>

class QStandardItemModel;
class QTableView;

class TFormReexamDatesEN : public TFormReexamDatesBase
{
    Q_OBJECT
public:
    enum TMethodsColumn { mcMetoda, mcMaxPocet, mcCelkem, mcZbyva, mcZapsano };

    explicit TFormReexamDatesEN(TFormDatesBase &AFormDates, QWidget *AParent = nullptr);

    // Counts the candidate exams of each process in the window's view.
    void PrepareMethods();
    // The processes with a limit: process → "Max. počet".
    std::map<int, int> Limits() const;
    int GetMaxPocet() const override;
    QStandardItemModel *Methods() const { return FMethodsModel; }

protected:
    TTermAssignment AssignWelders(const std::vector<TCandidateWelder> &AWelders) override;
    void AfterAssign(const TTermAssignment &AAssignment) override;
    QString StatusText() const override;
    QString TermsListReport() const override { return QStringLiteral("EV$SEZNAM_TERMINU_EN"); }

private:
    std::map<int, int> FMethods;  // process → its row in the methods grid
    QStandardItemModel *FMethodsModel = nullptr;
    QTableView *tvMethods = nullptr;
};

bool ExecuteReexamDatesEN(TFormDatesBase &AFormDates);
