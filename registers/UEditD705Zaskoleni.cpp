/*
 * Describes the D705ZASKOLENI dialog in the same way as the basic exam's, reusing D705CourseFields
 * with another label for EVCISLO. TYPODBER has no ready editor here, so a field of kind Own brings
 * in two radio buttons. Prepare sets them from the row and StoreRecord writes them back, because
 * the definition names no column that could tie them to it.
 */
#include "registers/UEditD705Zaskoleni.h"

#include "core/UMEditRepository.h"
#include "registers/UEditD705.h"
#include "platform/db/DataSet.h"

#include <QHBoxLayout>
#include <QRadioButton>

namespace {

TRecordDialogDef D705ZaskoleniDef()
{
    using K = TRecordEditorKind;
    using R = TMEditRepository;
    TRecordDialogDef def;
    def.NewCaption = QStringLiteral("Nový záznam");
    def.ZkouskyTable = QStringLiteral("D705ZASKOLENI");
    def.Fields = {{QStringLiteral("Název zkoušky:"), QStringLiteral("ZKOUSKA"), K::PresetText,
                   QStringLiteral("dsProtokolyDelnici"), QStringLiteral("Označení zkoušky je nutno zadat")}};
    for (TRecordFieldDef &field : D705CourseFields(QStringLiteral("Evidenční číslo:")))
        def.Fields.push_back(std::move(field));
    def.Fields.push_back(
        {QStringLiteral("Číslo osvědčení:"), QStringLiteral("OSVEDCENI"), K::Text, R::cxermeKartaDelnik, {}});
    // The buttons "Škola" and "Technolog" for TYPODBER.
    def.Fields.push_back({{}, {}, K::Own, {}, {}});
    return def;
}

// Checks one of the buttons, or neither.
void SetChecked(QRadioButton *ASkola, QRadioButton *ATechnolog, QRadioButton *AChecked)
{
    // A checked radio button in an exclusive group can't be unchecked by code, so exclusivity is
    // lifted for the change and restored after it. With nullptr as AChecked, both comparisons are
    // false and both buttons end up unchecked.
    for (QRadioButton *button : {ASkola, ATechnolog}) {
        button->setAutoExclusive(false);
        button->setChecked(button == AChecked);
        button->setAutoExclusive(true);
    }
}

} // namespace

TFormEditD705Zaskoleni::TFormEditD705Zaskoleni(QWidget *AParent) : TFormEditRecordBase(D705ZaskoleniDef(), AParent)
{
    setObjectName(QStringLiteral("FormEditD705Zaskoleni"));
}

QWidget *TFormEditD705Zaskoleni::CreateOwnEditor(const TRecordFieldDef &AField)
{
    // The definition has just one Own field, so there is nothing to tell apart.
    Q_UNUSED(AField)
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("TYPODBER"));
    // Radio buttons exclude each other among siblings, so both need box as their common parent.
    rbSkola = new QRadioButton(QStringLiteral("Škola"), box);
    rbSkola->setToolTip(QStringLiteral("Zkouška ve svářečské škole"));
    rbTechnolog = new QRadioButton(QStringLiteral("Technolog"), box);
    rbTechnolog->setToolTip(QStringLiteral("Zkoušku provedl sv. technolog"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rbSkola);
    layout->addWidget(rbTechnolog);
    layout->addStretch();
    return box;
}

void TFormEditD705Zaskoleni::Prepare()
{
    // Trimming lets a padded "S " match as well as "S". Null, empty or other values leave both
    // buttons unchecked.
    const QString typOdber = Dataset()->Value(QStringLiteral("TYPODBER")).toString().trimmed();
    SetChecked(rbSkola, rbTechnolog,
               typOdber == QLatin1String("S")   ? rbSkola
               : typOdber == QLatin1String("T") ? rbTechnolog
                                                : nullptr);
}

void TFormEditD705Zaskoleni::StoreRecord()
{
    // With neither button checked the column becomes Null, so opening and saving a row without a
    // type keeps it without one.
    Dataset()->SetValue(QStringLiteral("TYPODBER"), rbSkola->isChecked()       ? QVariant(QStringLiteral("S"))
                                                    : rbTechnolog->isChecked() ? QVariant(QStringLiteral("T"))
                                                                               : QVariant());
}

bool EditD705ZaskoleniRecord(db::DataSet &ADataset)
{
    TFormEditD705Zaskoleni dialog;
    return dialog.Execute(ADataset);
}
