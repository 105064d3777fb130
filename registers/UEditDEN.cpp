/*
 * Builds the dialog for one DEN row, in which the standard chosen in CISLOEN decides whether a
 * renewal method is asked for. CreateOwnEditor makes the renewal box hidden, with the methods of
 * both standards in its list. Prepare connects the standard's box to StandardChanged, runs that
 * once for the loaded row and gives the designation editor its completion items. From then on each
 * change of the standard filters and shows the box, or hides and clears it.
 */
#include "registers/UEditDEN.h"

#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"

#include <QCompleter>
#include <QLineEdit>

namespace {

constexpr int cISO9606 = 9606;
constexpr int cISO14732 = 14732;

TRecordDialogDef DENDef()
{
    using K = TRecordEditorKind;
    using R = TMEditRepository;
    TRecordDialogDef def;
    def.NewCaption = QStringLiteral("Nový záznam");
    def.EditCaption = QStringLiteral("Úprava záznamu");
    def.ZkouskyTable = QStringLiteral("DEN");
    // The renewal method is required under vwVisible, unlike the other fields, so a row of a
    // standard that hides the box can be saved without it.
    def.Fields = {
        {QStringLiteral("Označení zkoušky:"), QStringLiteral("ZKOUSKA"), K::Text, {},
         QStringLiteral("Zkoušku je nutno zadat")},
        {QStringLiteral("Číslo EN normy:"), QStringLiteral("CISLOEN"), K::Lookup, R::cxerlcbCisloEN,
         QStringLiteral("EN normu je nutno zadat")},
        {QStringLiteral("Škola / technolog:"), QStringLiteral("TYPODBER"), K::Lookup, R::cxerlcbTypOdber,
         QStringLiteral("Typ odběratele je nutno zadat")},
        {QStringLiteral("Číslo ZO:"), QStringLiteral("ZO"), K::Text, R::cxermeZO, QStringLiteral("Číslo ZO je nutno zadat")},
        {QStringLiteral("Číslo divize:"), QStringLiteral("DIVIZE"), K::Lookup, R::cxerlcbDivize,
         QStringLiteral("Číslo divize je nutno zadat")},
        {QStringLiteral("Číslo vysvědčení:"), QStringLiteral("VYSVEDCENI"), K::Text, {},
         QStringLiteral("Číslo vysvědčení je nutno zadat")},
        {QStringLiteral("Datum zkoušky:"), QStringLiteral("DATUMZKOUSKY"), K::Date, {},
         QStringLiteral("Datum zkoušky je nutno zadat")},
        {{}, QStringLiteral("ZPUSOBOBNOVENI"), K::Own, {}, QStringLiteral("Způsob obnovení je nutno zadat"), vwVisible},
    };
    return def;
}

} // namespace

TFormEditDEN::TFormEditDEN(QWidget *AParent) : TFormEditRecordBase(DENDef(), AParent)
{
    setObjectName(QStringLiteral("FormEditDEN"));
}

// The letters repeat between the standards: "a" is three years under 9606 but six years under
// 14732. A letter therefore names one method only together with NORMA.
QStandardItemModel *TFormEditDEN::CreateRenewalMethods(QObject *AParent)
{
    const struct
    {
        int Norma;
        const char *Zkratka;
        const char *Popis;
    } rows[] = {
        {cISO9606, "a", "a) každé tři roky"},
        {cISO9606, "b", "b) každé dva roky"},
        {cISO14732, "a", "a) každých šest let"},
        {cISO14732, "b", "b) každé dva roky"},
    };
    auto *model = new QStandardItemModel(0, 3, AParent);
    model->setHorizontalHeaderLabels({QStringLiteral("NORMA"), QStringLiteral("ZKRATKA"), QStringLiteral("POPIS")});
    for (const auto &row : rows) {
        auto *norma = new QStandardItem;
        // Kept as a number, the same type as the norma that StandardChanged passes to the filter.
        norma->setData(row.Norma, Qt::EditRole);
        model->appendRow({norma, new QStandardItem(QString::fromUtf8(row.Zkratka)),
                          new QStandardItem(QString::fromUtf8(row.Popis))});
    }
    return model;
}

QWidget *TFormEditDEN::CreateOwnEditor(const TRecordFieldDef &AField)
{
    Q_UNUSED(AField)
    cxlcbZpusobObnoveni = new TMLookupComboBox(this);
    // The row stores just the letter; the list shows the full text. The key is unique only once
    // the list is filtered to one standard.
    cxlcbZpusobObnoveni->SetKeyFieldNames(QStringLiteral("ZKRATKA"));
    cxlcbZpusobObnoveni->SetListFieldName(QStringLiteral("POPIS"));
    cxlcbZpusobObnoveni->SetListSource(CreateRenewalMethods(this));
    // StandardChanged decides on showing it, when Prepare first calls it.
    cxlcbZpusobObnoveni->setVisible(false);
    return cxlcbZpusobObnoveni;
}

void TFormEditDEN::Prepare()
{
    // The cast is used without a test, so CISLOEN must stay a Lookup field in DENDef.
    auto *standard = qobject_cast<TMLookupComboBox *>(Editor(QStringLiteral("CISLOEN")));
    connect(standard, &TMLookupComboBox::KeyValueChanged, this, [this] { StandardChanged(); });
    // A row of 9606 or 14732 shows its renewal method from the start.
    StandardChanged();

    QStringList items;
    db::DataSet &ds = *Dataset();
    // The query reads through the dataset's own database and transaction, so it sees what that
    // transaction sees.
    db::Statement query(*ds.Database(), ds.GetTransaction());
    // The limit of 40 counts pairs of standard and designation. A designation used under two
    // standards takes two of the 40 places, so the list can come out shorter than 40.
    query.Prepare(QStringLiteral("select first 40 CISLOEN, ZKOUSKA from DEN group by CISLOEN, ZKOUSKA "
                                 "order by count(*) desc"));
    query.Execute();
    while (query.Fetch()) {
        // Trimmed before both comparisons, so a padded value is still recognised as one the welder
        // holds or one already listed.
        const QString zkouska = query.Value(1).toString().trimmed();
        if (!Zkousky().contains(zkouska) && !items.contains(zkouska))
            items.append(zkouska);
    }
    query.Close();
    auto *completer = new QCompleter(items, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Completion only suggests: other designations can still be typed. The cast relies on ZKOUSKA
    // being a Text field.
    qobject_cast<QLineEdit *>(Editor(QStringLiteral("ZKOUSKA")))->setCompleter(completer);
}

void TFormEditDEN::StandardChanged()
{
    const QVariant code = qobject_cast<TMLookupComboBox *>(Editor(QStringLiteral("CISLOEN")))->KeyValue();
    // Null becomes 0, which matches neither standard, so a row without a standard takes the hiding
    // branch.
    const int norma = code.isNull() ? 0 : code.toInt();
    if (norma == cISO9606 || norma == cISO14732) {
        // Filtered before it is shown, so the user never sees both standards' methods at once. For
        // 14732 the rows left are "a" with six years and "b" with two.
        TMcxLookupComboBoxHelper::SetListFilter(*cxlcbZpusobObnoveni, QStringLiteral("NORMA"),
                                                TMcxLookupComboBoxHelper::foEqual, norma);
        cxlcbZpusobObnoveni->setVisible(true);
    } else {
        cxlcbZpusobObnoveni->setVisible(false);
        // Clearing the key keeps a method chosen under the previous standard from staying behind
        // in the hidden box.
        cxlcbZpusobObnoveni->SetKeyValue(QVariant());
    }
}

bool EditDENRecord(db::DataSet &ADataset)
{
    TFormEditDEN dialog;
    return dialog.Execute(ADataset);
}
