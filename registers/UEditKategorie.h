#pragma once
// The category dialog of the address book ("Nová kategorie" / "Úprava
// kategorie").

#include "core/UFormModalDialog.h"

class QLineEdit;

class TFormEditKategorie : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditKategorie(db::DataSet &ADataSet, QWidget *AParent = nullptr);

    // "&Uložit": the name required, the row posted and committed keeping
    // the transaction's context, OK; a failed post puts the row back into
    // edit state and raises.
    void SaveExecute();
    // "&Storno": the row cancelled, the transaction rolled back keeping its
    // context.
    void CancelExecute();

    QLineEdit *edNazev = nullptr;
};

bool EditKategorie(db::DataSet &ADataSet);
