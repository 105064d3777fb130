#pragma once
// The company dialog ("Nový podnik" / "Podnik \"...\""): the company's
// data and contacts, its people (KONTAKTY) and its categories, and the
// look-up of a company by its IČ in the business register ("Načíst z
// ARESu"). It edits the caller's row of PODNIKY and saves through the
// caller's update transaction (committed keeping its context).

#include "core/UFormModalDialog.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
struct TARESFirmRec;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormEditPodnik : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditPodnik(db::DataSet &ADataSet, QWidget *AParent = nullptr);
    ~TFormEditPodnik() override;

    // "Načíst z ARESu": the register's basic record of the typed IČ into
    // the editors; "Záznam nebyl v databázi ARES nalezen" when it has none.
    void ActionLoadFromAresExecute();
    // The record written into the editors (name, town, address text with
    // the name as its first line, DIČ).
    void ApplyFirmRec(const TARESFirmRec &AFirm);
    // "&Uložit": required fields, the company posted, the category rows
    // posted, the transaction committed keeping its context, OK.
    void SaveExecute();
    void CancelExecute();

    // Contacts: new, edit (the contact dialog), delete (asked), reload.
    void ActionNewContactExecute();
    void ActionEditContactExecute();
    void ActionDeleteContactExecute();
    void RefreshContacts();
    void UpdateActions();

    // The base URL of the register (empty: the setting).
    QString AresBaseURL;

    QTabWidget *Tabs = nullptr;
    QLineEdit *edNazev = nullptr;
    QLineEdit *edMesto = nullptr;
    QPlainTextEdit *mmAdresa = nullptr;
    QLineEdit *edICO = nullptr;
    QLineEdit *edDIC = nullptr;
    QLineEdit *edWWW = nullptr;
    QAction *ActionLoadFromAres = nullptr;
    QAction *ActionNewContact = nullptr;
    QAction *ActionEditContact = nullptr;
    QAction *ActionDeleteContact = nullptr;
    QTableView *tvKontakty = nullptr;
    QTableView *tvKategorie = nullptr;
    db::DataSet *IBCQueryKontakty = nullptr;
    db::DataSet *IBCQueryKategorie = nullptr;

private:
    void NameChanged();
    // The contact of the grid's current row made current; false without
    // contacts.
    bool FocusContact();
    QWidget *ContactsPage();
    QWidget *CategoriesPage();

    db::DataSet &FDataSet;
    db::DataSetModel *FContactsModel = nullptr;
    db::DataSetModel *FCategoriesModel = nullptr;
    int FTabPeople = -1, FTabCategories = -1;
};

// The dialog over ADataSet (a company in insert or edit state); true when
// saved. On any other close the row's changes are cancelled.
bool EditPodnik(db::DataSet &ADataSet);
// Reloads the presets module's company list (after a company changed).
void RefreshCompanyPresets();
