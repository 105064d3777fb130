/*
 * Adds to the common customer dialog what a school needs: its contact lines and the three-part
 * number of the last issued card. The first part is a read-only text that KeyChanged derives from
 * organisation and registration number, while the other two are typed and bound to the row. Values
 * passes those two on to the checks. EditSkola loads the row, then sets the caption from it, then
 * runs the dialog.
 */
#include "registers/UOdberSkola.h"

#include "core/UMEditRepository.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

// Typed letters become capitals; only A to Z are taken.
class TUpperLetterValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // The text is rewritten in place, so a typed "b" appears as "B". An empty text is Intermediate
    // rather than Invalid, which lets the user delete the letter; "1" or "AB" is refused.
    State validate(QString &AInput, int &) const override
    {
        AInput = AInput.toUpper();
        if (AInput.isEmpty())
            return Intermediate;
        return AInput.size() == 1 && AInput.at(0) >= u'A' && AInput.at(0) <= u'Z' ? Acceptable : Invalid;
    }
};

} // namespace

TFormEditSkola::TFormEditSkola(QWidget *AParent) : TFormEditOdberBase(TOdberKind::Skola, QStringLiteral("SKOLY"), AParent)
{
    setObjectName(QStringLiteral("FormEditSkola"));
    QFormLayout *key = KeyLayout();
    key->addRow(QStringLiteral("Ev. číslo (číslo školy)"), edEvCislo);
    key->addRow(QStringLiteral("Adresa"), mmAdresa);
    QFormLayout *contact = ContactLayout();
    AddBankAndPhoneLines(contact);
    AddLine(contact, QStringLiteral("E-Mail"), QStringLiteral("EMAIL"));
    edWWW = AddWWWLine(contact, QStringLiteral("WWW"), QStringLiteral("WWW"));
    AddLine(contact, QStringLiteral("Pracovník"), QStringLiteral("ZASTUPCE"));
    AddLine(key, QStringLiteral("Místo zkoušky:"), QStringLiteral("MISTOZKOUSKY"))
        ->setToolTip(QStringLiteral("Místo zkoušek (např. Nymburce)"));
    AddLine(key, QStringLiteral("Číslo ATB pro zkoušky plastů:"), QStringLiteral("ATBPLASTY"),
            qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeATBPlasty, this)));

    // Must exist before SetRecord, which ends in KeyChanged and writes to this editor. It is not
    // registered in FLines, because its text is computed and has no column in the row.
    edKlicSkoly = new QLineEdit(this);
    edKlicSkoly->setObjectName(QStringLiteral("edKlicSkoly"));
    edKlicSkoly->setReadOnly(true);
    edPrukaz2 = new QLineEdit(this);
    edPrukaz2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,3})")), edPrukaz2));
    edPrukaz3 = new QLineEdit(this);
    edPrukaz3->setValidator(new TUpperLetterValidator(edPrukaz3));
    edPrukaz3->setMaxLength(1);
    auto *card = new QHBoxLayout;
    card->addWidget(edKlicSkoly);
    card->addWidget(new QLabel(QStringLiteral("-"), this));
    card->addWidget(edPrukaz2);
    card->addWidget(new QLabel(QStringLiteral("-"), this));
    card->addWidget(edPrukaz3);
    auto *cardRow = new QWidget(this);
    card->setContentsMargins(0, 0, 0, 0);
    cardRow->setLayout(card);
    key->addRow(QStringLiteral("Poslední vydaný svářečský průkaz:"), cardRow);
    // Bound with the other line editors (their length follows the column).
    AddBoundLine(edPrukaz2, QStringLiteral("PRUKAZ2"));
    // Registration also lets ControlOf find the editor when CheckOdber reports PRUKAZ2 or PRUKAZ3.
    AddBoundLine(edPrukaz3, QStringLiteral("PRUKAZ3"));
}

TOdberValues TFormEditSkola::Values() const
{
    TOdberValues values = TFormEditOdberBase::Values();
    values.Prukaz2 = edPrukaz2->text();
    values.Prukaz3 = edPrukaz3->text();
    return values;
}

// Called by the base class after a change of organisation, division or registration number, and at
// the end of SetRecord. Unless both numbers convert, the text is emptied so that no outdated key
// stays on show.
void TFormEditSkola::KeyChanged()
{
    bool zoOk = false, evOk = false;
    const int zo = edZO->text().trimmed().toInt(&zoOk);
    const int ev = edEvCislo->text().trimmed().toInt(&evOk);
    edKlicSkoly->setText(zoOk && evOk ? FormatCustomerStr(QStringLiteral("S"), zo, ev) : QString());
}

// Reads the row, not the editors, so it belongs after SetRecord and does not follow later typing.
// The registration number is padded to three digits: organisation 1 and number 7 give "1-007".
void TFormEditSkola::UpdateCaption()
{
    if (IsNewRecord() || !Dataset())
        setWindowTitle(QStringLiteral("Nová svářečská škola"));
    else
        setWindowTitle(QStringLiteral("Svářečská škola %1-%2")
                           .arg(Dataset()->Value(QStringLiteral("ZO")).toInt())
                           .arg(Dataset()->Value(QStringLiteral("EVCISLO")).toInt(), 3, 10, QLatin1Char('0')));
}

bool EditSkola(db::DataSet &ADataSet)
{
    TFormEditSkola dialog;
    dialog.SetRecord(ADataSet);
    dialog.UpdateCaption();
    return dialog.ShowModal() == mrOk;
}
