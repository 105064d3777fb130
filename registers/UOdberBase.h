#pragma once
// What the school and technologist dialogs share: the customer key editors
// (organisation, division, registration number), the address and contact
// editors, the division rule, and the checks of the key and the address
// that both make in the same order with the same messages before the row
// is posted. Committing is the caller's.

#include "core/UFormModalDialog.h"

#include <QString>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class TMLookupComboBox;

// The one testing organisation whose customers have divisions 1 to 3;
// every other organisation uses division 1.
constexpr int DividedOrganisationZO = 1;

// The division box is enabled only for the divided organisation.
bool IsDivizeEnabled(const QString &AZO);

// The values the checks read, as typed (empty: not filled).
struct TOdberValues
{
    QString ZO, Divize, EvCislo, Adresa;
    // school
    QString Prukaz2, Prukaz3;
    // technologist
    QString Prijmeni, Jmeno;
};

// The control a check failed on, with its message; Field empty: passed.
struct TOdberCheck
{
    QString Field;
    QString Message;
    bool Passed() const { return Field.isEmpty(); }
};

enum class TOdberKind { Skola, Technolog };

// The eight checks of a school or a technologist, in their order; the
// first that fails is answered.
TOdberCheck CheckOdber(TOdberKind AKind, const TOdberValues &AValues);

class TFormEditOdberBase : public TFormModalDialog
{
    Q_OBJECT
public:
    TFormEditOdberBase(TOdberKind AKind, const QString &ATable, QWidget *AParent = nullptr);

    // Binds the editors to the row and shows it; a new row gets
    // SPOLCISELNARADA = 0.
    void SetRecord(db::DataSet &ADataSet);
    // "&Uložit": the values stored, the checks (the first failure raises
    // EMEControlDataError with its control), the row posted, OK.
    void SaveExecute();
    // "&Storno".
    void CancelExecute();
    // The division rule, run on every change of ZO.
    void ApplyDivizeRule();

    QLineEdit *edZO = nullptr;
    TMLookupComboBox *cbDivize = nullptr;
    QLineEdit *edEvCislo = nullptr;
    QPlainTextEdit *mmAdresa = nullptr;
    QCheckBox *cbSpolCiselnaRada = nullptr;

protected:
    // The values of the dialog as typed.
    virtual TOdberValues Values() const;
    // The editor of a field named by the checks.
    virtual QWidget *ControlOf(const QString &AField) const;
    // A line editor bound to AField; its length follows the column.
    QLineEdit *AddLine(QFormLayout *ALayout, const QString &ACaption, const QString &AField, QLineEdit *AEditor = nullptr);
    // IČ, DIČ, account, bank, bank code, two telephones and fax.
    void AddBankAndPhoneLines(QFormLayout *ALayout);
    // Binds an editor placed elsewhere like the line editors.
    void AddBoundLine(QLineEdit *AEditor, const QString &AField) { FLines.append({AEditor, AField}); }
    // A WWW editor with a button that opens its page (http and https only).
    QLineEdit *AddWWWLine(QFormLayout *ALayout, const QString &ACaption, const QString &AField);
    QFormLayout *KeyLayout() const { return FKeyLayout; }
    QFormLayout *ContactLayout() const { return FContactLayout; }
    // After the key editors change (the school shows its key text).
    virtual void KeyChanged() {}

private:
    TOdberKind FKind;
    QString FTable;
    QFormLayout *FKeyLayout = nullptr;
    QFormLayout *FContactLayout = nullptr;
    QList<std::pair<QLineEdit *, QString>> FLines;
};
