#pragma once
// What the header dialogs of the ČSN 05 0705 protocols (periodic safety
// exams, trained workers, basic courses) share: the protocol row in insert
// or edit state, its number, the "&OK" that checks, posts and may then
// close the protocol, and the entry routine that commits or cancels.
//
// A kind gives its table, customer type and close procedure, builds its
// editors into ContentLayout() (placing the number editor
// cxDBteProtokol where it belongs), binds them in BindEditors() and checks
// them in ValidateProtocol().
//
// A new row gets the customer's highest number + 1, read under the series
// lock in the dataset's update transaction; at "&OK" the number is checked
// again under the same lock, so that a number a partner of a shared series
// saved meanwhile is refused before anything is written.

#include "core/UFormModalDialog.h"
#include "core/base/METypes.h"

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace db {
class DataSet;
class Transaction;
}

// The table of a kind's protocols, the type of its customers ('T', 'S';
// none: the row's TYPODBER) and the procedure that closes one.
struct TProtocolHeaderKind
{
    QString Table;
    QChar CustType;
    QString CloseProcedure;
};

class TFormEditProtocolHeader : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditProtocolHeader(TProtocolHeaderKind AKind, QWidget *AParent = nullptr);

    // Binds the dataset (in insert or edit state) and sets the dialog up:
    // caption, number of a new row, the close box.
    void Prepare(db::DataSet &AProtocols);

    // "&OK": the kind's checks, the number checked again (a new or
    // renumbered row), post; then, with the close box ticked, the close,
    // whose failure is shown and does not stop the dialog ending with OK.
    void Save();
    // "U&zavřít": asks, then closes the protocol of the posted row in the
    // dataset's update transaction and reads the row again. No stops
    // silently.
    void CloseProtocol();

    // The customer of the row (the kind's type).
    TCustomer Customer() const;
    const TProtocolHeaderKind &Kind() const { return FKind; }

    void RefreshForm() override;

    QLineEdit *cxDBteProtokol = nullptr;
    QCheckBox *cxcbxUzavrit = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionCloseProtocol = nullptr;

protected:
    // Where the kind puts its editors (above the close box and buttons).
    QVBoxLayout *ContentLayout() const { return FContent; }
    // Binds the kind's editors to the dataset (the number editor is bound
    // already).
    virtual void BindEditors(db::DataSet &AProtocols) = 0;
    // Values of a new row besides its number (the dataset is in insert
    // state, the number set).
    virtual void PrepareNewRow(db::DataSet &) {}
    // The caption of an existing row.
    virtual QString EditCaption() const = 0;
    // The kind's checks before the post: a control error raises; false
    // ends the save silently (the user returns to an editor).
    virtual bool ValidateProtocol() { return true; }
    // The kind's number series: the highest number of the customer's series
    // (a proposal, read without the lock), and whether a number is used
    // there (read under the series lock in ATransaction). By default the
    // ČSN 05 0705 series of the kind's table.
    virtual int LastNumber();
    virtual bool IsNumberUsed(int ANumber, db::Transaction *ATransaction);

private:
    void CheckNumberUnused();

    TProtocolHeaderKind FKind;
    QVBoxLayout *FContent = nullptr;
    QVariant FOpenedNumber; // the number the row had when the dialog opened
};

// The frame of a header dialog: AContent (the dialog's editors) above a
// row with the close box "Uzavřít protokol:" on the left and "&OK" (runs
// ASave, its errors shown) and "&Storno" (ends with Cancel) on the right.
struct THeaderFrame
{
    QCheckBox *CloseBox = nullptr;
    QAction *Save = nullptr;
    QAction *Cancel = nullptr;
};
THeaderFrame BuildHeaderFrame(TFormModalDialog &ADialog, QLayout *AContent, const std::function<void()> &ASave);

// Shows the dialog modally on AProtocols (in insert or edit state). OK
// commits the update transaction keeping its context (a failing commit
// rolls it back the same way and raises); otherwise the row is cancelled
// and the transaction rolled back retaining, which also ends the series
// lock the proposed number was read under. True on OK.
bool ExecuteProtocolHeader(TFormEditProtocolHeader &ADialog, db::DataSet &AProtocols);
// The same for any dialog on a row of ARows in insert or edit state:
// APrepare sets the dialog up (its failure cancels the row and rolls back
// keeping the context, then passes on).
bool ExecuteRowDialog(TFormModalDialog &ADialog, db::DataSet &ARows, const std::function<void()> &APrepare);
