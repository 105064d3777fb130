#pragma once
// The window "Poštovní směrovací čísla": the towns with their post codes,
// post offices and districts (view VW_PSC), read only in a read-only
// transaction, narrowed to the towns beginning with a letter chosen on the
// letter bar (in Czech alphabetical order).

#include "core/UMDIChild.h"

class QListWidget;
class QTableView;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormPSC : public TFormMDIChild
{
    Q_OBJECT
public:
    explicit TFormPSC(QWidget *AParent = nullptr);
    ~TFormPSC() override;

    // Fills the letter bar from OBCE, opens the view sorted by town and
    // chooses "Všechny".
    void InitForm() override;
    // The status text of the rows shown.
    void RefreshForm() override;
    QString StatusText() const;

    // AFirstChar empty: every town; otherwise the towns beginning with it.
    void SelectFirstChar(const QString &AFirstChar);
    const QString &FirstChar() const { return FFirstChar; }
    // The letters of the bar after "Všechny", in their order.
    QStringList Letters() const;
    int RowCount() const;

    QListWidget *JvXPBar1 = nullptr;
    QTableView *cxGridPSC = nullptr;
    db::DataSet *pFIBDataSetPSC = nullptr;

private:
    std::unique_ptr<db::Transaction> pFIBTransactionPSC;
    db::DataSetModel *FModel = nullptr;
    TMGridFilterModel *FFilter = nullptr;
    QString FFirstChar;
};

// Opens the window, or brings the open one to the front.
void ShowPSC();
