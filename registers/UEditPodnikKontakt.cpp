/*
 * Lets the user edit one contact person of a company, working directly on the row the caller has
 * put into insert or edit state. The constructor builds two tabs of editors, binds most of them to
 * the row's fields and loads them. Typing in either name editor refreshes the displayed name, and
 * saving moves the editors into the row, checks them, posts and commits. EditPodnikKontakt() runs
 * the dialog modally and reverts the row unless it closed with mrOk.
 */
#include "registers/UEditPodnikKontakt.h"

#include "core/MEExceptions.h"
#include "core/UMEditRepository.h"
#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFormEditPodnikKontakt::TFormEditPodnikKontakt(db::DataSet &ADataSet, const QString &APodnik, QWidget *AParent)
    : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditPodnikKontakt"));
    SetDataset(&ADataSet);
    // The caption depends on this: an existing contact is titled with its stored CELEJMENO, which
    // a new row has no use for.
    const bool isNew = IsNewRecord();
    setWindowTitle(isNew ? QStringLiteral("Nový kontakt")
                         : QStringLiteral("Kontakt na %1").arg(ADataSet.Value(QStringLiteral("CELEJMENO")).toString()));
    const auto line = [&](QFormLayout *ALayout, const QString &ACaption, const QString &AField,
                          QLineEdit *AEditor = nullptr) {
        return AddBoundLine(*this, ALayout, ACaption, ADataSet, AField, AEditor);
    };
    auto *basic = new QWidget(this);
    auto *basicForm = new QFormLayout(basic);
    edJmeno = line(basicForm, QStringLiteral("Křestní jméno:"), QStringLiteral("JMENO"));
    edPrijmeni = line(basicForm, QStringLiteral("Příjmení:"), QStringLiteral("PRIJMENI"));
    // Left without a binding on purpose of the data flow: Store() must not write CELEJMENO, which
    // the database computes, so the text here is only a preview from CeleJmeno().
    edCeleJmeno = new QLineEdit(this);
    edCeleJmeno->setObjectName(QStringLiteral("edCELEJMENO"));
    edCeleJmeno->setReadOnly(true);
    basicForm->addRow(QStringLiteral("Zobrazovat jméno:"), edCeleJmeno);
    // Shows the company name handed in by the caller; it is not bound, so saving does not touch
    // it.
    edFirma = new QLineEdit(APodnik, this);
    edFirma->setReadOnly(true);
    basicForm->addRow(QStringLiteral("Firma:"), edFirma);
    line(basicForm, QStringLiteral("Pracovní zařazení:"), QStringLiteral("POZICE"));
    auto *note = new QPlainTextEdit(this);
    basicForm->addRow(QStringLiteral("Poznámka:"), note);
    Bindings().Bind(note, &ADataSet, QStringLiteral("POZNAMKA"));

    auto *contact = new QWidget(this);
    auto *contactForm = new QFormLayout(contact);
    line(contactForm, QStringLiteral("Telefon do zaměstnání:"), QStringLiteral("TELEFONZAMESTNANI"));
    line(contactForm, QStringLiteral("Telefon domů:"), QStringLiteral("TELEFONDOMU"));
    line(contactForm, QStringLiteral("Mobilní telefon:"), QStringLiteral("MOBIL"));
    line(contactForm, QStringLiteral("Fax:"), QStringLiteral("FAX"));
    line(contactForm, QStringLiteral("Pager:"), QStringLiteral("PAGER"));
    // Should the repository's editor not be a QLineEdit, the cast gives null, the same value the
    // helper passes when no editor is supplied.
    line(contactForm, QStringLiteral("E-mail:"), QStringLiteral("EMAIL1"),
         qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEMail, this)));
    line(contactForm, QStringLiteral("Další e-mail:"), QStringLiteral("EMAIL2"),
         qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEMail, this)));
    line(contactForm, QStringLiteral("WWW stránky:"), QStringLiteral("WWW"));
    line(contactForm, QStringLiteral("Adresa domů:"), QStringLiteral("ADRESADOMU"));

    auto *tabs = new QTabWidget(this);
    tabs->addTab(basic, QStringLiteral("&Zákl. údaje"));
    tabs->addTab(contact, QStringLiteral("&Kontakt"));

    AddNotEmptyControlValidator(edJmeno, QStringLiteral("Křestní jméno je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(edPrijmeni, QStringLiteral("Příjmení je nutno zadat"), vwAllways);
    // The preview is empty only when both name editors are blank after trimming.
    AddNotEmptyControlValidator(edCeleJmeno, QStringLiteral("Zobrazované jméno je nutno zadat"), vwAllways);

    // textEdited fires for the user's typing but not for setText(), so NameEdited() can replace
    // the text without calling itself again.
    connect(edJmeno, &QLineEdit::textEdited, this, [this] { NameEdited(edJmeno); });
    connect(edPrijmeni, &QLineEdit::textEdited, this, [this] { NameEdited(edPrijmeni); });

    QHBoxLayout *buttons =
        DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); }, [this] { SetModalResult(mrCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    Bindings().Load();
    // Loading does not emit textEdited, so the preview has to be filled once by hand.
    edCeleJmeno->setText(CeleJmeno());
}

void TFormEditPodnikKontakt::NameEdited(QLineEdit *AEditor)
{
    // Typing "j" gives "J"; at "Ja" the length is 2 and the text is left alone, as is a pasted
    // "jan".
    if (AEditor->text().size() == 1) {
        const QString upper = AEditor->text().toUpper();
        if (upper != AEditor->text()) {
            AEditor->setText(upper);
            AEditor->setCursorPosition(1);
        }
    }
    edCeleJmeno->setText(CeleJmeno());
}

QString TFormEditPodnikKontakt::CeleJmeno() const
{
    // The outer trim removes the joining blank when one part is missing: "Jan" and "" give "Jan",
    // not "Jan ".
    return (edJmeno->text().trimmed() + QLatin1Char(' ') + edPrijmeni->text().trimmed()).trimmed();
}

void TFormEditPodnikKontakt::SaveExecute()
{
    // mrOk is set last, so an exception from any step before it leaves the dialog without an OK
    // result.
    Bindings().Store();
    ValidateControls(true);
    db::DataSet *dataSet = Dataset();
    dataSet->Post();
    CommitRetaining(*dataSet);
    SetModalResult(mrOk);
}

bool EditPodnikKontakt(db::DataSet &ADataSet, const QString &APodnik)
{
    TFormEditPodnikKontakt dialog(ADataSet, APodnik);
    if (dialog.ShowModal() == mrOk)
        return true;
    // The Cancel button only sets the modal result; the row is reverted here, whichever way the
    // dialog was left.
    CancelEditing(ADataSet);
    return false;
}
