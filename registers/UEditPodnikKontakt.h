#pragma once
// The contact-person dialog of a company ("Nový kontakt" / "Kontakt na
// %s"). The display name CELEJMENO is computed by the database from the
// first name and surname; the dialog shows it as they are typed.

#include "core/UFormModalDialog.h"

class QLineEdit;
class QPlainTextEdit;

class TFormEditPodnikKontakt : public TFormModalDialog
{
    Q_OBJECT
public:
    TFormEditPodnikKontakt(db::DataSet &ADataSet, const QString &APodnik, QWidget *AParent = nullptr);

    // A name editor holding exactly one character gets it in upper case
    // (the cursor stays after it); the display name follows both.
    void NameEdited(QLineEdit *AEditor);
    // The display name: first name, a blank, surname (trimmed).
    QString CeleJmeno() const;
    // "&Uložit": required fields, the row posted, its transaction committed
    // keeping its context, OK.
    void SaveExecute();

    QLineEdit *edJmeno = nullptr;
    QLineEdit *edPrijmeni = nullptr;
    QLineEdit *edCeleJmeno = nullptr;
    QLineEdit *edFirma = nullptr;
};

bool EditPodnikKontakt(db::DataSet &ADataSet, const QString &APodnik);
