#pragma once
// The header of a railway course (AKURZYTNZ), shared by both railway
// codes: its number (highest + 1 of the customer's own or shared series,
// checked again under the series lock at "&Uložit"), start, exam date and
// place (a new course takes the customer's address), the board and a note.
// "&Uložit" posts and the entry routine commits; otherwise the row is
// cancelled and the transaction rolled back.

#include "protocols/UEditProtocolHeader.h"

class QDateEdit;
class QLabel;
class QPlainTextEdit;

class TFormEditProtokolTNZ : public TFormEditProtocolHeader
{
    Q_OBJECT
public:
    explicit TFormEditProtokolTNZ(QWidget *AParent = nullptr);

    QLabel *lblCustomer = nullptr;
    QLineEdit *cxteCustomer = nullptr;
    QDateEdit *cxDBdeZacatek = nullptr;
    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QPlainTextEdit *cxDBMemoAdresa = nullptr;
    QLineEdit *cxDBtePredseda = nullptr;
    QLineEdit *cxDBteKomise1 = nullptr;
    QLineEdit *cxDBteKomise2 = nullptr;
    QLineEdit *cxDBteKomise3 = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;

protected:
    // Refuses a customer type other than 'S' and 'T' before anything is
    // shown, binds the editors and shows the customer.
    void BindEditors(db::DataSet &AProtocols) override;
    // The customer's address as the place.
    void PrepareNewRow(db::DataSet &AProtocols) override;
    QString EditCaption() const override;
    bool ValidateProtocol() override;
    int LastNumber() override;
    bool IsNumberUsed(int ANumber, db::Transaction *ATransaction) override;
};

// Runs the dialog on the current course row (insert or edit state); OK
// commits the update transaction keeping its context, anything else
// cancels the row and rolls the transaction back the same way. True on OK.
bool EditProtokolTNZ(db::DataSet &AProtocols);

// The customer's table by its type: SKOLY for 'S', TECHNOLOGOVE for 'T';
// any other type raises "Chybný typ odběratele".
QString TNZCustomerTable(const QString &ACustType);
