/*
 * Adds a technologist's name, contacts and last card numbers to the common customer dialog,
 * together with an action that imports his welders. The action follows the key editors through
 * KeyChanged and takes the key as typed. The import itself goes through the replaceable function
 * TechnologistWeldersImport and runs between taking and releasing the national body's module.
 * EditTechnolog loads the row, sets the caption and shows the dialog.
 */
#include "registers/UOdberTechnolog.h"

#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMNotBuiltYet.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"
#include "registers/UDMANB.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// The PIN is asked (an empty one is never sent).
TTechnologistWeldersImport TechnologistWeldersImport = [](TDMANB &ADMANB, const TCustomer &ACustomer) {
    QString pin;
    return int(ADMANB.ImportTechnologistWelders(ACustomer, pin));
};

TFormEditTechnolog::TFormEditTechnolog(QWidget *AParent)
    : TFormEditOdberBase(TOdberKind::Technolog, QStringLiteral("TECHNOLOGOVE"), AParent)
{
    setObjectName(QStringLiteral("FormEditTechnolog"));
    QFormLayout *key = KeyLayout();
    key->addRow(QStringLiteral("Ev. číslo technika"), edEvCislo);
    // The name editors are kept in members because Values reads them for the checks; the other
    // lines are reached through FLines alone.
    edJmeno = AddLine(key, QStringLiteral("Jméno"), QStringLiteral("JMENO"));
    edPrijmeni = AddLine(key, QStringLiteral("Příjmení"), QStringLiteral("PRIJMENI"));
    AddLine(key, QStringLiteral("Titul před"), QStringLiteral("TITULPREDJMENEM"));
    AddLine(key, QStringLiteral("Titul za"), QStringLiteral("TITULZAJMENEM"));
    key->addRow(QStringLiteral("Adresa"), mmAdresa);
    AddLine(key, QStringLiteral("Místo zkoušky:"), QStringLiteral("MISTOZKOUSKY"))
        ->setToolTip(QStringLiteral("Místo zkoušek (např. Nymburce)"));
    QFormLayout *contact = ContactLayout();
    AddBankAndPhoneLines(contact);
    QWidget *email = TMEditRepository::Create(TMEditRepository::cxermeEMail, this);
    // Passing the repository's editor to AddLine gives it the same name, row and binding as a
    // plain line.
    AddLine(contact, QStringLiteral("E-Mail"), QStringLiteral("EMAIL"), qobject_cast<QLineEdit *>(email));
    AddLine(contact, QStringLiteral("Poslední kartička z bezpečnosti:"), QStringLiteral("OSVEDCENI_PERIODY"),
            qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaPerioda, this)));
    AddLine(contact, QStringLiteral("Poslední kartička zaškolení:"), QStringLiteral("OSVEDCENI_ZASKOLENI"),
            qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaDelnik, this)));

    ActionImportWelders = new QAction(QStringLiteral("Import svářečů"), this);
    ActionImportWelders->setToolTip(QStringLiteral("Importovat související svářeče z databáze ANB"));
    connect(ActionImportWelders, &QAction::triggered, this, &TFormEditTechnolog::ActionImportWeldersExecute);
    auto *import = new QToolButton(this);
    import->setDefaultAction(ActionImportWelders);
    contact->addRow(QString(), import);
    // Sets the starting state; from then on KeyChanged repeats it on each change of the key. The
    // action has to exist before SetRecord, which calls KeyChanged.
    UpdateImportAction();
}

TOdberValues TFormEditTechnolog::Values() const
{
    TOdberValues values = TFormEditOdberBase::Values();
    values.Prijmeni = edPrijmeni->text();
    values.Jmeno = edJmeno->text();
    return values;
}

void TFormEditTechnolog::KeyChanged()
{
    UpdateImportAction();
}

// Tests only that the three parts are filled, not that they are valid numbers.
void TFormEditTechnolog::UpdateImportAction()
{
    ActionImportWelders->setEnabled(!edZO->text().trimmed().isEmpty() && !cbDivize->KeyValue().isNull()
                                    && !edEvCislo->text().trimmed().isEmpty());
}

void TFormEditTechnolog::ActionImportWeldersExecute()
{
    // The method is public and can be called without the action, so the condition is evaluated
    // afresh instead of relying on a disabled button.
    UpdateImportAction();
    if (!ActionImportWelders->isEnabled())
        return;
    // Built from the editors, so a key that has been typed but not yet posted is the one sent.
    const TCustomer customer = TCustomer::Create(QStringLiteral("T"), edZO->text().trimmed().toInt(),
                                                 cbDivize->KeyValue().toInt(), edEvCislo->text().trimmed().toInt());
    // Stands before the try block: if taking the module fails, there is no use to give back. From
    // here one ReleaseDMANB follows on each path, in the handler or after the block.
    UseDMANB(true);
    int count = 0;
    try {
        // Raised inside the try block, so that this notice also passes through the release.
        if (!DMANB())
            RaiseNotBuiltYet();
        count = TechnologistWeldersImport(*DMANB(), customer);
    } catch (...) {
        ReleaseDMANB();
        throw;
    }
    ReleaseDMANB();
    // Shown after the release, so the module is not held while the message is open.
    ShowInfoFmt(QStringLiteral("Ze serveru ANB bylo získáno %1 svářečů"), count);
}

void TFormEditTechnolog::UpdateCaption()
{
    setWindowTitle(IsNewRecord() || !Dataset() ? QStringLiteral("Nový pověřený svářečský technik")
                                               : QStringLiteral("Editace pověřeného svářečského technika"));
}

bool EditTechnolog(db::DataSet &ADataSet)
{
    TFormEditTechnolog dialog;
    dialog.SetRecord(ADataSet);
    dialog.UpdateCaption();
    return dialog.ShowModal() == mrOk;
}
