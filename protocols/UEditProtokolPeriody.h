#pragma once
// The header dialog of a periodic safety-exam protocol: number, date,
// note and place of a technologist's protocol, on the header dialog base
// that numbers a new protocol and may close it after the save.

#include "protocols/UEditProtocolHeader.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

class TFormEditProtokolPeriody : public TFormEditProtocolHeader
{
    Q_OBJECT
public:
    explicit TFormEditProtokolPeriody(QWidget *AParent = nullptr);

    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;
    QLineEdit *cxteTechnolog = nullptr;
    QWidget *cxDBteMistoZkousky = nullptr;

protected:
    void BindEditors(db::DataSet &AProtocols) override;
    // A new protocol is held today.
    void PrepareNewRow(db::DataSet &AProtocols) override;
    // "Protokol č. <ZO>/<EVCISLO>/<number>".
    QString EditCaption() const override;
};

// Shows the dialog on the protocol dataset (in insert or edit state); OK
// commits keeping the context, anything else cancels the row. True on OK.
bool EditProtokolPeriody(db::DataSet &AProtocols);
