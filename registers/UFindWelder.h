#pragma once
// The find-welder dialog: finds welders by one key at a time (welder ID,
// date of birth, birth number, card number, surname, employer or
// department), hands the chosen welder back to its caller and deletes the
// selected welders with all their records.

#include "core/UFormModalDialog.h"
#include "core/base/MERC.h"

#include <QVariantMap>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;
class TDM1;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormFindWelder : public TFormModalDialog
{
    Q_OBJECT
public:
    // The searches; each has one fixed condition on OSOBNI whose values are
    // always bound as parameters.
    enum TSearch { fsIDSvarece, fsRC, fsDatumNar, fsPrukaz, fsPrijmeni, fsZamestnavatel, fsStredisko };

    // Searches the database of ADM (its connection must be open).
    explicit TFormFindWelder(TDM1 &ADM, QWidget *AParent = nullptr);
    ~TFormFindWelder() override;

    // The condition of a search and its parameters for the text typed.
    // A text that cannot be decoded gives Null parameters: nothing found.
    static QString SearchCondition(TSearch ASearch);
    static QVariantMap SearchParams(TSearch ASearch, const QString &AText);

    // Runs the search with the text of its editor: all rows fetched, the
    // other search editors emptied.
    void Search(TSearch ASearch);
    // The search may run: its editor holds a text it can use.
    bool CanSearch(TSearch ASearch) const;
    // The text of the search's editor.
    QString SearchText(TSearch ASearch) const;

    // "Nalezeno %d svářečů, vybráno %d".
    QString StatusText() const;
    // The row the user points at: a data row of the result.
    bool HasFocusedWelder() const;
    qint64 FocusedWelderID() const;
    // His date of birth and code as a birth number.
    TMERCRec FocusedRC() const;
    // The IDs of the selected rows.
    QList<qint64> SelectedWelderIDs() const;

    // Deletes the selected welders after one question: all of them in one
    // transaction, or none when the database refuses one.
    void DeleteWelders();
    // Enables the actions for the current texts, rows and selection.
    void UpdateActions();

    db::DataSet *pFIBdsOsobni = nullptr;
    QLineEdit *cxmeIDSvarece = nullptr;
    QLineEdit *cxmeRC = nullptr;
    QLineEdit *cxmePrukaz = nullptr;
    QLineEdit *cxtePrijmeni = nullptr;
    QComboBox *cxlcbZamestnavatel = nullptr;
    QLineEdit *cxmeStredisko = nullptr;
    QTableView *tvWelders = nullptr;
    QToolBar *tbSvareci = nullptr;
    QLabel *StatusBar = nullptr;

    QAction *ActionSearchIDSvarece = nullptr;
    QAction *ActionSearchRC = nullptr;
    QAction *ActionSearchDatum = nullptr;
    QAction *ActionSearchPrukaz = nullptr;
    QAction *ActionSearchPrijmeni = nullptr;
    QAction *ActionSearchZamestnavatel = nullptr;
    QAction *ActionSearchStredisko = nullptr;
    QAction *ActionSelectAll = nullptr;
    QAction *ActionInvertSelection = nullptr;
    QAction *ActionDeleteWelder = nullptr;
    QAction *ActionOK = nullptr;

protected:
    // Enter runs the search of the editor it is typed in (the birth-number
    // editor: the birth-number search, else the date search) and OK in the
    // grid; a search that cannot run leaves Enter to the base.
    void DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled) override;

private:
    QAction *SearchAction(TSearch ASearch) const;
    QWidget *SearchEditor(TSearch ASearch) const;
    QAction *AddSearch(TSearch ASearch, const QString &ACaption, const QString &AHint);
    // Opens the result for the search and its parameters.
    void OpenResult(TSearch ASearch, const QVariantMap &AParams);
    void ClearOtherEditors(TSearch ASearch);
    bool TryAction(QAction *AAction);
    void RefreshStatus();

    TDM1 &FDM;
    std::unique_ptr<db::Transaction> FTransaction;
    db::DataSetModel *FModel = nullptr;
    // The search the grid shows, run again after a deletion.
    bool FHasResult = false;
    TSearch FLastSearch = fsIDSvarece;
    QVariantMap FLastParams;
};

// Opens the search dialog and then the card of the chosen welder; nothing
// when cancelled.
void FindAndShowWelder();
// True when the user picked a welder (his IDSVARECE in AWelderID), false
// when cancelled.
bool FindWelderID(qint64 &AWelderID);
// The same, giving the welder's birth number.
bool FindWelderRC(TMERCRec &ARC);
