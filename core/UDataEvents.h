#pragma once
// The window "Seznam událostí": the database's event log, newest first,
// with a picture per event code, a filter and the number of events shown.
// An ordinary user sees his own events (and the backups); the database's
// owner and administrators see everyone's: the database decides this in
// the view UDALOSTI_UZIVATELE, which is all the window reads.

#include "core/UFormModalDialog.h"

class QAction;
class QComboBox;
class QLineEdit;
class QStatusBar;
class QTableView;
class TMGridFilterModel;

namespace db {
class Attachment;
class DataSet;
class DataSetModel;
} // namespace db

class TFormDataEvents : public TFormModalDialog
{
    Q_OBJECT
public:
    // The columns of the grid.
    enum TMEventColumn { colKod, colID, colDatum, colJmenoPC, colIPAdresa, colUzivatel, colPopis };

    explicit TFormDataEvents(db::Attachment &ADatabase, QWidget *AParent = nullptr);
    ~TFormDataEvents() override;

    // Reads the log again: hourglass, the query's rows, the grid focused,
    // the count; the cursor comes back on every path.
    void ActionExecQueryExecute();
    // The window's status bar: "Celkem %d událostí" for the rows the
    // filter lets through.
    void RefreshForm() override;
    // Shows the current row's text ("Popis události"); nothing for a row
    // without a text.
    void ShowCurrentDescription();

    // The picture of an event code (none for a code without one).
    static int EventImageIndex(const QVariant &ACode);

    QTableView *tvEvents = nullptr;
    QAction *ActionExecQuery = nullptr;
    QComboBox *cbFilterColumn = nullptr;
    QLineEdit *edFilter = nullptr;
    QStatusBar *StatusBar = nullptr;
    db::DataSet *IBCQueryEvents = nullptr;
    TMGridFilterModel *FilterModel() const { return FFilter; }

private:
    void ApplyFilter();

    db::DataSetModel *FModel = nullptr;
    TMGridFilterModel *FFilter = nullptr;
};

// Creates the window, reads the log, shows it modally and frees it.
void ShowDataEvents();
