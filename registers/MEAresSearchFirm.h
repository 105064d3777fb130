#pragma once
// The dialog "Vyhledání firmy z registru ARES": looks a company up in the
// business register by its IČ or by part of its name, lists what the
// register returns and gives the chosen company's full record
// (SearchFirmInARES).

#include "core/UFormModalDialog.h"
#include "registers/MEAres.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

class TFormARESSearchFirm : public TFormModalDialog
{
    Q_OBJECT
public:
    // The columns of the list (ODPOVED_INDEX and ZAZNAM_INDEX are kept as
    // data of the IČ cell).
    enum TColumn { colIC, colNazev };

    // ABaseURL empty: the register's address from the settings.
    explicit TFormARESSearchFirm(const QString &ABaseURL = QString(), QWidget *AParent = nullptr);

    // "Hledat v ARESu": by IČ when one is typed, then by name when the IČ
    // gave no answer and the trimmed name is longer than four characters;
    // the list filled, its first row focused, the count shown.
    void ActionSearchExecute();
    // The enabled state of every action.
    void UpdateActions();
    // The IČ of the focused row; empty when none.
    QString FocusedIC() const;
    int RowCount() const;
    // After OK: the basic record of the focused row's IČ into ARecord
    // (cleared first); false when the register gives no answer.
    bool LoadChosenFirm(TARESFirmRec &ARecord);
    // The text "Bylo nalezeno %d záznamů" after a search.
    QString StatusText() const;

    TXMLAresWWW &Ares() { return FAres; }

    QLineEdit *edIC = nullptr;
    QLineEdit *edName = nullptr;
    QTableView *tvFirms = nullptr;
    QAction *ActionSearch = nullptr;
    QAction *ActionOK = nullptr;
    QAction *ActionCancel = nullptr;
    QList<TActionARESShowWWWFirm *> RegisterActions;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Accept();

    TXMLAresWWW FAres;
    QStandardItemModel *FModel = nullptr;
    QSortFilterProxyModel *FSorted = nullptr;
    QLabel *FStatus = nullptr;
};

// The search dialog; ARecord is cleared first and filled with the register's
// basic record of the company chosen. Answers whether one was chosen.
// ABaseURL empty: the address from the settings.
bool SearchFirmInARES(TARESFirmRec &ARecord, const QString &ABaseURL = QString());
// What SearchFirmInARES calls (tests replace the dialog).
using TMSearchFirmInARES = std::function<bool(TARESFirmRec &ARecord)>;
void SetSearchFirmInARESHook(TMSearchFirmInARES AHook);
bool RunSearchFirmInARES(TARESFirmRec &ARecord);
