#pragma once
// The welder's personal data: the one dialog that creates a welder (row of
// OSOBNI, numbered by the database) and edits one. It decides what makes a
// welder valid and unique: a valid birth number with its supplement, the
// names, citizenship and place of birth, no second welder with the same
// birth number, a question before a welder is saved whose card or whose
// date of birth and surname another welder has, and a way of sending
// re-examination invitations that fits the contact data. After every save
// the open windows hear of it (UWelderChanged).

#include "core/UFormModalDialog.h"
#include "core/base/MERC.h"

#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TDM1;

namespace db {
class DataSet;
class Transaction;
} // namespace db

class TFormEditWelder : public TFormModalDialog
{
    Q_OBJECT
public:
    // The ways of sending re-examination invitations (POZVANKY N, D, P);
    // piNone: not chosen yet.
    enum TPozvanky { piNone = -1, piNikdy = 0, piDomu = 1, piPodnik = 2 };

    explicit TFormEditWelder(TDM1 &ADM, QWidget *AParent = nullptr);
    ~TFormEditWelder() override;

    // A new welder: an empty row appended (caption "Nový svářeč").
    void PrepareInsert();
    // The welder AWelderID in edit state; false (and nothing open) when
    // there is no such welder.
    bool LoadWelder(qint64 AWelderID);
    // Reads and writes in the transactions of ACaller's dataset instead of
    // its own; a save then commits them keeping their context.
    void TakeOverTransactions(db::DataSet &ACaller);
    // The last step before the dialog is shown: a birth number already in
    // the editor is checked (without the question).
    void Prepare();
    // Shows a birth number and its supplement in the two editors.
    void SetRC(const TMERCRec &ARC);
    // The birth number as the editors hold it now (unformatted, trimmed;
    // the supplement a blank when empty).
    TMERCRec EnteredRC() const;

    // The birth-number check (when the editor was changed since the last
    // one): the foreign form's state, the supplement rule, citizenship CZ.
    // With AAskQuestion an invalid Czech number asks whether to type it
    // again; answers whether the number is valid.
    bool CheckRC(bool AAskQuestion);
    // Saves (the button "&Uložit"); refusals raise, a declined question
    // ends silently; on success the dialog closes with OK.
    void Save();
    // Fetches the welder of the typed birth number from the national body
    // and edits him ("Načíst z ANB").
    void LoadWelderFromANB();
    void UpdateActions();

    // The welder saved last (Null before a save).
    QVariant ResultWelderID() const { return FResultWelderID; }
    TPozvanky Pozvanky() const;
    void SetPozvanky(TPozvanky AValue);

    // The state picker (opened on the code found in a foreign birth
    // number): the chosen state's code, empty when closed without a choice.
    static std::function<QString(const QString &ACode)> SelectState;
    // Finds the welder of a birth number on the national body's server and
    // imports him: his ID, or -1.
    static std::function<qint64(const TMERCRec &ARC)> FindWelderOnlineByRC;

    db::DataSet *pFIBdsEditWelder = nullptr;

    QTabWidget *PageControl = nullptr;
    QLineEdit *cxdbteIDSvarece = nullptr;
    QLineEdit *cxmeRC = nullptr;
    QLineEdit *cxmeRC1 = nullptr;
    QLineEdit *cxdbtePrijmeni = nullptr;
    QLineEdit *cxdbteJmeno = nullptr;
    QLineEdit *cxdbteTitulPredJmenem = nullptr;
    QComboBox *cxdblcbStat = nullptr;
    QLineEdit *cxdbteMNar = nullptr;
    QLineEdit *cxmePrukaz = nullptr;
    QLineEdit *cxdbteOsobniCislo = nullptr;
    QLineEdit *cxdbteStredisko = nullptr;
    QDateEdit *cxdbdeZdravotniProhlidka = nullptr;
    QComboBox *cxdblcbZamestnavatel = nullptr;
    QPlainTextEdit *cxdbmAdresa = nullptr;
    QLineEdit *cxdbteEMail = nullptr;
    QLineEdit *cxdbteTelefon1 = nullptr;
    QLineEdit *cxdbteTelefon2 = nullptr;
    QButtonGroup *rgPozvanky = nullptr;
    QDateEdit *cxdbdeBezp610 = nullptr;
    QDateEdit *cxdbdeBezp630 = nullptr;
    QDateEdit *cxdbdeBezp650 = nullptr;
    QDateEdit *cxdbdeBezpPlasty = nullptr;
    QDateEdit *cxdbdeBezpOstatni = nullptr;
    QPlainTextEdit *cxdbmPoznamka = nullptr;

    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionLoadWelderFromANB = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildPersonalPage(QWidget *APage);
    void BuildContactPage(QWidget *APage);
    void BuildSafetyPage(QWidget *APage);
    void OpenDataset(const QVariant &AWelderID);
    void ShowRow();
    void ShowCard();
    void SetRCError(bool AError);
    void UpperFirstLetter();
    // Save steps.
    void CheckRequired();
    // False when the user declined to go on.
    bool CheckDuplicates();
    void ChooseInvitations();

    TDM1 &FDM;
    std::unique_ptr<db::Transaction> pFIBtrEditWelder;
    QVariant FResultWelderID;
    bool FRCChanged = false;
    bool FCheckingRC = false;
    bool FUpperingName = false;
};

// A new welder (the main menu, and callers that want his ID).
bool InsertNewWelder(qint64 &AWelderID);
// A new welder for the birth number ARC (an exam window's typed number);
// on OK ARC is the number as saved.
bool InsertNewWelder(TMERCRec &ARC);
// Edits the welder AWelderID; "Svářeč neexistuje" when there is none.
bool EditWelderByID(qint64 AWelderID);
// Edits the welder of ADataSet's current row (IDSVARECE) in ADataSet's
// transactions; a save commits its update transaction keeping the context.
bool EditWelderOfDataset(db::DataSet &ADataSet);
// The main menu: a new welder; a found welder edited.
void ExecuteInsertWelder();
void ExecuteEditWelder();
