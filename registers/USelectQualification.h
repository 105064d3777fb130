#pragma once
// "Výběr a definice odborných kvalifikací": the kinds of the other
// professional qualifications (OPRAVNENIDRUHY) with the number of workers
// holding each; kinds are created, changed and deleted here, and one is
// chosen to open its list.

#include "core/UFormModalDialog.h"

#include <QVariant>

#include <memory>

class QAction;
class QTableView;
class TDM1;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

struct TSelectedQualification
{
    qint64 ID = 0;
    QString Nazev;
    QString Popis;
};

class TFormSelectQualification : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormSelectQualification(TDM1 &ADM, QWidget *AParent = nullptr);
    ~TFormSelectQualification() override;

    // Opens the kinds in the dialog's own transaction.
    void OpenKinds();
    // The focused kind (ID 0 when none).
    TSelectedQualification Focused() const;
    // Makes the kind AID the focused row; false when it is not listed.
    bool FocusKind(qint64 AID);
    int RowCount() const;

    void ActionInsertQualificationExecute();
    void ActionEditQualificationExecute();
    // Asks (with the holders' number when there are any, No the default)
    // and deletes the kind; the table's rule deletes its holders' records.
    void ActionDeleteQualificationExecute();
    void UpdateActions();

    // The kind editor (EditPresetQualification unless replaced).
    std::function<bool(db::DataSet &)> OnEditPreset;

    bool FCanEditQualifications = true;
    db::DataSet *IBCQueryDruhy = nullptr;
    QTableView *tvDruhy = nullptr;
    QAction *ActionInsertQualification = nullptr;
    QAction *ActionEditQualification = nullptr;
    QAction *ActionDeleteQualification = nullptr;
    QAction *ActionOK = nullptr;
    QAction *ActionCancel = nullptr;

private:
    // Runs the editor over the row put into insert or edit state and
    // commits keeping the context; a refused commit is rolled back.
    void RunEditor(bool AInsert);
    void CommitOrUndo();

    TDM1 &FDM;
    std::unique_ptr<db::Transaction> FTransaction;
    db::DataSetModel *FModel = nullptr;
};

// Shows the selection dialog; on OK answers true with the focused kind.
bool SelectQualification(TSelectedQualification &AKind);
