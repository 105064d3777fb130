#pragma once
// The consent with the use of personal data: the welders of an exam
// protocol in a grid, those without a consent preselected; "&Tisk"
// previews the consent form for the selected welders and, once it has been
// printed from the preview, stores today's date as their consent date
// (OSOBNI.SOUHLAS). A preview closed without printing stores nothing: a
// consent is recorded only when there is a paper to sign.

#include "core/UFormModalDialog.h"
#include "core/base/METypes.h"

#include <functional>

class QAction;
class QTableView;

namespace db {
class DataSet;
}
namespace report {
struct PreparedPages;
}

class TFormPersonalAgreement : public TFormModalDialog
{
    Q_OBJECT
public:
    // The grid over ADataSet (one row per welder: IDSVARECE, C_JMENO,
    // DATUMNAR, MNAR, SOUHLAS; open, owned by the caller) whose customer
    // is in the current row of AMaster.
    TFormPersonalAgreement(db::DataSet &ADataSet, const db::DataSet &AMaster, QWidget *AParent = nullptr);

    // Preselects the welders without a consent.
    void Prepare();

    // The customer of the printed consents: the school of the plastics
    // testing body when the master has ATB, else TYPODBER, ZO, DIVIZE,
    // EVCISLO of the master.
    TCustomer GetCustomer() const;

    // "&Tisk": the preview of the selected welders' consents; when it was
    // printed, their consent date is stored and committed, the rows read
    // again and the welders without a consent preselected.
    void PrintAccept();
    // "Označit nevytištěné": exactly the rows without a consent date.
    void SelectNoPrinted();
    int SelectedCount() const;
    void UpdateActions();

    // The preview of the prepared consents; answers whether they were
    // printed from it. Default: the report preview window.
    static std::function<bool(const report::PreparedPages &APages, const QString &AName)> OnShowPreview;

    QTableView *tvWelder = nullptr;
    QAction *ActionPreviewAccept = nullptr;
    QAction *ActionSelectAll = nullptr;
    QAction *ActionSelectNoPrinted = nullptr;
    QAction *ActionUnselectAll = nullptr;

private:
    // The IDs of the selected welders.
    QList<qint64> SelectedWelderIDs() const;
    // Stores today's date as the consent date of AIDs in the dataset's
    // update transaction, committed keeping its context; all or none.
    void SetAccepted(const QList<qint64> &AIDs);

    db::DataSet &FDataset;
    const db::DataSet &FMaster;
};

// Shows the dialog for the welders of ADataSet whose customer is in the
// current row of AMaster; the consent dates are written and committed
// when the dialog closes.
void ShowPersonalAgreement(db::DataSet &ADataSet, const db::DataSet &AMaster);
