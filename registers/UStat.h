#pragma once
// "Statistika databáze": counts of what the database holds, one tab and one
// query per subject — workers, a school's and a technologist's protocols
// and exams, and companies, contacts and procedure specifications.

#include "core/UFormModalDialog.h"

#include <QList>
#include <QString>

class QTabWidget;
class QTreeWidget;
class TDM1;
class TMLookupComboBox;

// One line of a tab: its caption and the column of the tab's query.
struct TStatItem
{
    QString Caption;
    QString Column;
};

// The statement of a tab: one count per single-row sub-select, joined
// crosswise; a school's or technologist's statement takes P_ZO, P_DIVIZE
// and P_EVCISLO.
struct TStatQuery
{
    QString SQL;
    QList<TStatItem> Items;
};

class TFormStat : public TFormModalDialog
{
    Q_OBJECT
public:
    enum TStatTab { stWelders = 0, stSchool = 1, stTechnologist = 2, stOther = 3 };

    explicit TFormStat(TDM1 &ADM, QWidget *AParent = nullptr);

    static TStatQuery QueryOf(TStatTab ATab);

    // Fills the tab's list when the tab is shown: workers and the rest once
    // per dialog, a school's or technologist's counts at every showing and
    // every change of the choice (the first entry chosen when none is).
    void ShowTab(TStatTab ATab);
    // The counts shown on a tab, by caption.
    QList<std::pair<QString, qint64>> Counts(TStatTab ATab) const;

    bool FWeldersShow = false;
    bool FSchoolShow = false;
    bool FTechnologistShow = false;
    bool FOtherShow = false;

    QTabWidget *PageControl = nullptr;
    TMLookupComboBox *cxlcbSkola = nullptr;
    TMLookupComboBox *cxlcbTechnologove = nullptr;
    QTreeWidget *Lists[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    void FillList(TStatTab ATab, const QVariant &AKey);
    TDM1 &FDM;
};

// Shows the statistics dialog modally.
void ShowStat();
