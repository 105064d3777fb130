#pragma once
// The base of the modal edit and choice dialogs. Each dialog unit offers one
// entry routine that creates the dialog, fills it, shows it modally, reads
// the result and frees it:
//
//     bool EditPSC(db::DataSet &AQuery)          // in insert or edit state
//     {
//         TFormEditPSC dialog;                   // builds its widgets and
//         dialog.SetDataset(&AQuery);            // binds them (Bindings())
//         dialog.Bindings().Load();
//         if (dialog.ShowModal() != mrOk) {      // OK runs the dialog's
//             AQuery.Cancel();                   // Store + ValidateControls
//             return false;
//         }
//         AQuery.Post();
//         return true;
//     }
//
// A choice dialog connects its grid with ConnectGridDoubleClick, so that a
// double-click on a row closes it with OK.

#include "core/UZuvuBaseForm.h"

class QAbstractItemView;
class QEventLoop;

// The result a modal dialog closes with.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TFormModalDialog : public TFormZuvuBase
{
    Q_OBJECT
public:
    // Without a parent the dialog belongs to the main window.
    explicit TFormModalDialog(QWidget *AParent = nullptr);

    // The dataset the dialog edits (not owned).
    db::DataSet *Dataset() const { return FDataset; }
    void SetDataset(db::DataSet *ADataSet) { FDataset = ADataSet; }
    // True when the dataset is set and inserting a new row.
    bool IsNewRecord() const;

    // Prepares the dialog (FormCreate), runs RefreshForm and shows it
    // modally until a modal result is set; answers that result. Closing the
    // window or Escape gives mrCancel.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone ends ShowModal.
    void SetModalResult(int AValue);

    // A left double-click on a data row of AView closes the dialog with OK.
    void ConnectGridDoubleClick(QAbstractItemView *AView);

    // The main window's status text becomes the dialog's caption.
    virtual void RefreshForm();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    db::DataSet *FDataset = nullptr;
    int FModalResult = mrNone;
    QEventLoop *FLoop = nullptr;
    QList<QAbstractItemView *> FChoiceViews;
};
