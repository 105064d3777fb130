/*
 * Provides the common core of two customer dialogs: editors for the key and address, a list of
 * further line editors, and the save and cancel paths. A derived constructor places the editors
 * and adds lines to FLines; SetRecord then binds them all to one row, loads it and applies the
 * division rule. On saving, the typed values pass through CheckOdber, and a failed check is mapped
 * back to its editor by ControlOf. Only then are the values stored in the row and posted. Derived
 * classes join in by overriding Values and KeyChanged.
 */
#include "registers/UOdberBase.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "registers/MEAres.h"
#include "registers/URegisterForms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A failed conversion leaves 0 in AValue, so callers test the result before they use the number.
// Spaces around the digits are accepted.
bool ToInt(const QString &AText, int &AValue)
{
    bool ok = false;
    AValue = AText.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Text that is not a number counts as not divided: "1" and " 1 " give true, while "2", "1a" and an
// empty text give false.
bool IsDivizeEnabled(const QString &AZO)
{
    int zo = 0;
    return ToInt(AZO, zo) && zo == DividedOrganisationZO;
}

// Stops at the first failure, so the order of the tests is part of the behaviour. A blank test
// precedes the range test of the same field, which gives an empty field its own message. With ZO
// "1", division "4" and no registration number, the answer is DIVIZE with the range message, and
// the missing number is reported on the next attempt.
TOdberCheck CheckOdber(TOdberKind AKind, const TOdberValues &AValues)
{
    const auto blank = [](const QString &AText) { return AText.trimmed().isEmpty(); };
    int value = 0;
    if (blank(AValues.ZO))
        return {QStringLiteral("ZO"), QStringLiteral("Číslo zkušební organizace je nutno zadat")};
    if (!ToInt(AValues.ZO, value) || value < 1)
        return {QStringLiteral("ZO"), QStringLiteral("Číslo zkušební organizace musí být větší než 0")};
    if (blank(AValues.Divize))
        return {QStringLiteral("DIVIZE"), QStringLiteral("Číslo divize zkušební organizace je nutno zadat")};
    // The range is the same for every organisation; that others stay at division 1 is ensured by
    // ApplyDivizeRule in the dialog, not here.
    if (!ToInt(AValues.Divize, value) || value < 1 || value > 3)
        return {QStringLiteral("DIVIZE"), QStringLiteral("Číslo divize zkušební organizace musí být 1 až 3")};
    if (blank(AValues.EvCislo))
        return {QStringLiteral("EVCISLO"), QStringLiteral("Evidenční číslo je nutno zadat")};
    if (blank(AValues.Adresa))
        return {QStringLiteral("ADRESA"), AKind == TOdberKind::Skola ? QStringLiteral("Adresu je nutno zadat")
                                                                      : QStringLiteral("Adresu  je nutno zadat")};
    if (AKind == TOdberKind::Skola) {
        // There is no separate blank test: an empty text fails the conversion and gets the range
        // message. Zero is a valid card number.
        if (!ToInt(AValues.Prukaz2, value) || value < 0 || value > 999)
            return {QStringLiteral("PRUKAZ2"), QStringLiteral("Číslo průkazu musí být 0 až 999")};
        const QString letter = AValues.Prukaz3.trimmed();
        // Whole strings are compared by character code, so "a" sorts after "Z" and fails. The
        // limit to one letter comes from the school dialog's editor.
        if (letter.isEmpty() || letter < QStringLiteral("A") || letter > QStringLiteral("Z"))
            return {QStringLiteral("PRUKAZ3"), QStringLiteral("Doplněk průkazu musí být A až Z")};
    } else {
        if (blank(AValues.Prijmeni))
            return {QStringLiteral("PRIJMENI"), QStringLiteral("Příjmení je nutno zadat")};
        if (blank(AValues.Jmeno))
            return {QStringLiteral("JMENO"), QStringLiteral("Jméno je nutno zadat")};
    }
    return {};
}

// The registration number and address editors are created and wired here but put into no layout;
// the derived constructor adds them to KeyLayout under its own captions and in its own order.
TFormEditOdberBase::TFormEditOdberBase(TOdberKind AKind, const QString &ATable, QWidget *AParent)
    : TFormModalDialog(AParent), FKind(AKind), FTable(ATable)
{
    FKeyLayout = new QFormLayout;
    FContactLayout = new QFormLayout;

    edZO = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeZO, this));
    edZO->setObjectName(QStringLiteral("edZO"));
    edZO->setToolTip(QStringLiteral("Číslo zkušební organizace"));
    cbDivize = qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbDivize, this));
    cbDivize->setObjectName(QStringLiteral("cbDivize"));
    cbDivize->setToolTip(QStringLiteral("Divize 1, 2 a 3 jsou tři pobočky zkušební organizace číslo %1; "
                                        "všechny ostatní zkušební organizace používají divizi 1")
                             .arg(DividedOrganisationZO));
    edEvCislo = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEvCislo, this));
    edEvCislo->setObjectName(QStringLiteral("edEvCislo"));
    mmAdresa = new QPlainTextEdit(this);
    mmAdresa->setObjectName(QStringLiteral("mmAdresa"));
    mmAdresa->setToolTip(QStringLiteral("Korespondenční adresa"));
    mmAdresa->setTabChangesFocus(true);
    cbSpolCiselnaRada = new QCheckBox(QStringLiteral("Společná číselná řada protokolů"), this);
    cbSpolCiselnaRada->setObjectName(QStringLiteral("cbSpolCiselnaRada"));

    FKeyLayout->addRow(QStringLiteral("Číslo ZO:"), edZO);
    FKeyLayout->addRow(QStringLiteral("Divize:"), cbDivize);

    // The division is corrected before KeyChanged runs, so an override that reads cbDivize sees
    // the value that belongs to the new organisation.
    connect(edZO, &QLineEdit::textChanged, this, [this] {
        ApplyDivizeRule();
        KeyChanged();
    });
    connect(cbDivize, &TMLookupComboBox::KeyValueChanged, this, [this] { KeyChanged(); });
    connect(edEvCislo, &QLineEdit::textChanged, this, [this] { KeyChanged(); });

    QHBoxLayout *buttons =
        DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); }, [this] { CancelExecute(); });
    auto *columns = new QHBoxLayout;
    columns->addLayout(FKeyLayout, 1);
    columns->addLayout(FContactLayout, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(cbSpolCiselnaRada);
    layout->addLayout(buttons);
}

// Only records the pair of editor and field; the binding is made in SetRecord, so lines have to be
// added before that call. A null AEditor gives a plain editor. The object name comes from the
// field: ICO becomes edICO.
QLineEdit *TFormEditOdberBase::AddLine(QFormLayout *ALayout, const QString &ACaption, const QString &AField,
                                       QLineEdit *AEditor)
{
    QLineEdit *editor = AEditor ? AEditor : new QLineEdit(this);
    editor->setObjectName(QStringLiteral("ed") + AField);
    ALayout->addRow(ACaption, editor);
    FLines.append({editor, AField});
    return editor;
}

QLineEdit *TFormEditOdberBase::AddWWWLine(QFormLayout *ALayout, const QString &ACaption, const QString &AField)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("ed") + AField);
    auto *open = new QToolButton(this);
    open->setText(QStringLiteral("…"));
    open->setToolTip(QStringLiteral("Otevřít stránku"));
    // The editor is the context object of the connection, so the handler that captured it is
    // dropped when the editor is destroyed.
    connect(open, &QToolButton::clicked, editor, [editor] { OpenWebPageText(editor->text()); });
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor, 1);
    layout->addWidget(open);
    ALayout->addRow(ACaption, row);
    // The form row holds the wrapper widget, so AddLine cannot be used; the inner editor is
    // registered on its own for binding.
    AddBoundLine(editor, AField);
    return editor;
}

void TFormEditOdberBase::AddBankAndPhoneLines(QFormLayout *ALayout)
{
    AddLine(ALayout, QStringLiteral("IČ"), QStringLiteral("ICO"));
    AddLine(ALayout, QStringLiteral("DIČ"), QStringLiteral("DIC"));
    AddLine(ALayout, QStringLiteral("Číslo účtu"), QStringLiteral("CISLOUCTU"));
    AddLine(ALayout, QStringLiteral("Banka"), QStringLiteral("BANKA"));
    AddLine(ALayout, QStringLiteral("Kód banky"), QStringLiteral("KODBANKY"));
    AddLine(ALayout, QStringLiteral("Telefon1"), QStringLiteral("TELEFON1"));
    AddLine(ALayout, QStringLiteral("Telefon2"), QStringLiteral("TELEFON2"));
    AddLine(ALayout, QStringLiteral("Fax"), QStringLiteral("FAX"));
}

// Expects the derived constructor to have finished, because FLines must be complete. The editors
// are bound first and filled by one Load; the key rules run last, on the values then shown.
void TFormEditOdberBase::SetRecord(db::DataSet &ADataSet)
{
    SetDataset(&ADataSet);
    // Set before Load, so the check box already shows the default.
    if (IsNewRecord())
        ADataSet.SetValue(QStringLiteral("SPOLCISELNARADA"), 0);
    Bindings().Bind(edZO, &ADataSet, QStringLiteral("ZO"));
    Bindings().Bind(cbDivize, &ADataSet, QStringLiteral("DIVIZE"));
    Bindings().Bind(edEvCislo, &ADataSet, QStringLiteral("EVCISLO"));
    Bindings().Bind(mmAdresa, &ADataSet, QStringLiteral("ADRESA"));
    Bindings().Bind(cbSpolCiselnaRada, &ADataSet, QStringLiteral("SPOLCISELNARADA"));
    TDM1 *dataModule = DM1();
    for (const auto &[editor, field] : FLines) {
        Bindings().Bind(editor, &ADataSet, field);
        // An editor with a validator keeps the length it was given, such as the single character
        // of the school's PRUKAZ3; the others take the column size, provided the database is
        // connected.
        if (dataModule && dataModule->GetConnected() && editor->validator() == nullptr)
            editor->setMaxLength(dataModule->GetFieldSize(FTable, field));
    }
    Bindings().Load();
    // A row with organisation 5 and division 2 is therefore shown with division 1, whatever was
    // loaded.
    ApplyDivizeRule();
    KeyChanged();
}

void TFormEditOdberBase::ApplyDivizeRule()
{
    const bool enabled = IsDivizeEnabled(edZO->text());
    cbDivize->setEnabled(enabled);
    // For the divided organisation an existing 2 or 3 is kept and only a missing division becomes
    // 1; for the rest the value is forced to 1.
    if (!enabled || cbDivize->KeyValue().isNull())
        cbDivize->SetKeyValue(1);
}

// Fills the fields both kinds share. The card or name fields stay empty here and are added by the
// override of the derived dialog.
TOdberValues TFormEditOdberBase::Values() const
{
    TOdberValues values;
    values.ZO = edZO->text();
    const QVariant divize = cbDivize->KeyValue();
    values.Divize = divize.isNull() ? QString() : divize.toString();
    values.EvCislo = edEvCislo->text();
    values.Adresa = mmAdresa->toPlainText();
    return values;
}

// Has to know each field name that CheckOdber can answer. Names beyond the four fixed ones are
// found only if their editor was registered in FLines; otherwise the result is null.
QWidget *TFormEditOdberBase::ControlOf(const QString &AField) const
{
    if (AField == QLatin1String("ZO"))
        return edZO;
    if (AField == QLatin1String("DIVIZE"))
        return cbDivize;
    if (AField == QLatin1String("EVCISLO"))
        return edEvCislo;
    if (AField == QLatin1String("ADRESA"))
        return mmAdresa;
    for (const auto &[editor, field] : FLines)
        if (field == AField)
            return editor;
    return nullptr;
}

// The checks read the editors, not the row, so a failure raises before Store has written anything
// to the dataset. The modal result is set last and needs a successful post.
void TFormEditOdberBase::SaveExecute()
{
    const TOdberCheck check = CheckOdber(FKind, Values());
    if (!check.Passed())
        throw EMEControlDataError(ControlOf(check.Field), check.Message);
    Bindings().Store();
    // A failed post (a duplicate key) raises here and leaves the dialog open.
    if (db::DataSet *dataSet = Dataset(); dataSet && IsEditing(*dataSet))
        dataSet->Post();
    SetModalResult(mrOk);
}

void TFormEditOdberBase::CancelExecute()
{
    // The row leaves its insert or edit state before the dialog ends, so the caller does not get
    // back a half-edited dataset.
    if (db::DataSet *dataSet = Dataset())
        CancelEditing(*dataSet);
    SetModalResult(mrCancel);
}
