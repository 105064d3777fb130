/*
 * Builds the exam dialog for manual and partly mechanised welding with one or two processes. The
 * constructor sets the rules, lays the extra editors beside the base ones or in new rows, and
 * registers them by field name; after that the enabled and visible states come from the rules'
 * answers. BindEditors ties the editors to the row, and HookEditors picks those whose change runs
 * the rules again. InitDialog opens the documents, fills in initial values and applies the rules,
 * in that order.
 */
#include "protocols/UEditZkouskaEN287.h"

#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

TFormEditZkouskaEN287::TFormEditZkouskaEN287(QWidget *AParent) : TFormEditZkouskaENStd(AParent)
{
    SetRules(EN287Rules, EN287Check);
    FWPSType = wtWPS;
    SetAllowedENCodes(EN287Codes());
    QWidget *p = tsMain;

    // These edits are created disabled, and the rules switch them through the entries registered
    // at the end of the constructor.
    cxDBtePrenosKovuOblouk1 = NewEdit(QStringLiteral("Přenos kovu v oblouku"), false);
    cxDBtePolarita1 = NewEdit(QStringLiteral("Druh proudu a polarita"), false);
    cxDBtePrenosKovuOblouk2 = NewEdit(QStringLiteral("Přenos kovu v oblouku"), false);
    cxDBtePolarita2 = NewEdit(QStringLiteral("Druh proudu a polarita"), false);
    lblMetoda1->setText(QStringLiteral("Metoda 1, přenos a polarita:"));
    lblMetoda2->setText(QStringLiteral("Metoda 2, přenos a polarita:"));
    // PlaceBeside looks up the base editor in the main grid, so the base editor must already have
    // its cell there. The new editors take the next columns: the metal transfer first, then the
    // polarity.
    PlaceBeside(cxDBteMetoda1, {cxDBtePrenosKovuOblouk1, cxDBtePolarita1});
    PlaceBeside(cxDBteMetoda2, {cxDBtePrenosKovuOblouk2, cxDBtePolarita2});
    cxDBtePridMatSkupina1 = NewEdit(QStringLiteral("Skupina přídavného materiálu"), false);
    cxDBtePridMatSkupina2 = NewEdit(QStringLiteral("Skupina přídavného materiálu"), false);
    PlaceBeside(cxDBtePridmat1Spec, {cxDBtePridMatSkupina1});
    PlaceBeside(cxDBtePridmat2Spec, {cxDBtePridMatSkupina2});

    cxDBteOchrPlyn = NewEdit(QStringLiteral("Ochranný plyn"), false);
    cxDBteOchrPlynSpec = NewEdit(QStringLiteral("Specifikace ochranného plynu"), false);
    AddRow(QStringLiteral("Ochranný plyn:"), {cxDBteOchrPlyn, cxDBteOchrPlynSpec});
    cxDBlcbKoren1 = PresetLookup(QStringLiteral("dsKoren1"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p);
    cxDBlcbKoren1->setToolTip(QStringLiteral("Úprava keřenu"));
    cxDBlcbKoren2 = PresetLookup(QStringLiteral("dsKoren2"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p);
    cxDBlcbKoren2->setToolTip(QStringLiteral("Úprava kořenu"));
    lblKoren = AddRow(QStringLiteral("Úprava kořenu:"), {cxDBlcbKoren1, cxDBlcbKoren2});
    cxDBlcbVicevrstvy =
        PresetLookup(QStringLiteral("dsVicevrstvy"), QStringLiteral("VICEVRSTVY"), QStringLiteral("POPIS"), p);
    cxDBlcbVicevrstvy->setToolTip(QStringLiteral("Jedno / vícevrstvý svar"));
    AddRow(QStringLiteral("Vícevrstvý svar:"), {cxDBlcbVicevrstvy});
    cxDBlcbSmerSvarovani =
        PresetLookup(QStringLiteral("dsSmerSvarovani"), QStringLiteral("SMERSVAROVANI"), QStringLiteral("POPIS"), p);
    cxDBlcbSmerSvarovani->setToolTip(QStringLiteral("Směr postupu svařování"));
    AddRow(QStringLiteral("Směr svařování:"), {cxDBlcbSmerSvarovani});
    // The first string of each pair is the key and the second the text shown, so choosing the
    // three-year item puts "a" into ZPUSOBOBNOVENI. CodeLookup adds an empty row for no choice.
    cxDBlcbZpusobObnoveni = CodeLookup({{QStringLiteral("a"), QStringLiteral("a) každé tři roky")},
                                        {QStringLiteral("b"), QStringLiteral("b) každé dva roky")}},
                                       p);
    lblZpusobObnoveni = AddRow(QStringLiteral("Způsob obnovení:"), {cxDBlcbZpusobObnoveni});
    cxDBcbxEN12732 = NewCheckBox(QStringLiteral("Podle EN 12732"),
                                 QStringLiteral("Zaškrtněte, pokud byla zkouška vykonána v souladu s EN 12732"));
    cxDBcbxTlakovaZarizeni = NewCheckBox(QStringLiteral("Tlaková zařízení dle PED 2014/68/EU"),
                                         QStringLiteral("Zaškrtněte, pokud požadujete autorizaci dle PED 2014/68/EU"));
    cxDBcbDoplnkovySvar = NewCheckBox(QStringLiteral("Doplňkový FW svar"),
                                      QStringLiteral("Zaškrtněte, pokud požadujete svařování doplňkového svaru"));
    // An empty caption makes a row without a label, and the nullptr AddRow then returns is not
    // needed.
    AddRow(QString(), {cxDBcbxEN12732, cxDBcbxTlakovaZarizeni, cxDBcbDoplnkovySvar});
    // Disabled until the first ApplyRules, which switches each of them through its own field entry
    // below.
    for (QWidget *editor : {static_cast<QWidget *>(cxDBlcbKoren1), static_cast<QWidget *>(cxDBlcbKoren2),
                            static_cast<QWidget *>(cxDBlcbVicevrstvy), static_cast<QWidget *>(cxDBlcbSmerSvarovani),
                            static_cast<QWidget *>(cxDBlcbZpusobObnoveni)})
        editor->setEnabled(false);

    AddFieldControls(QStringLiteral("OCHRPLYNSPEC"), {cxDBteOchrPlynSpec});
    // The label hangs on KOREN1 and not on KOREN2, so it is shown, hidden and enabled with the
    // first backing lookup. The lookup stands first because ControlOf answers the first control,
    // and that is where a failed check points.
    AddFieldControls(QStringLiteral("KOREN1"), {cxDBlcbKoren1, lblKoren});
    AddFieldControls(QStringLiteral("KOREN2"), {cxDBlcbKoren2});
    AddFieldControls(QStringLiteral("VICEVRSTVY"), {cxDBlcbVicevrstvy});
    AddFieldControls(QStringLiteral("SMERSVAROVANI"), {cxDBlcbSmerSvarovani});
    AddFieldControls(QStringLiteral("ZPUSOBOBNOVENI"), {cxDBlcbZpusobObnoveni, lblZpusobObnoveni});
    AddFieldControls(QStringLiteral("DOPLNKOVYSVAR"), {cxDBcbDoplnkovySvar});
    AddFieldControls(QStringLiteral("PRENOS_KOVU_OBLOUK1"), {cxDBtePrenosKovuOblouk1});
    AddFieldControls(QStringLiteral("PRENOS_KOVU_OBLOUK2"), {cxDBtePrenosKovuOblouk2});
    AddFieldControls(QStringLiteral("POLARITA1"), {cxDBtePolarita1});
    AddFieldControls(QStringLiteral("POLARITA2"), {cxDBtePolarita2});
    AddFieldControls(QStringLiteral("PRIDMAT_SKUPINA1"), {cxDBtePridMatSkupina1});
    AddFieldControls(QStringLiteral("PRIDMAT_SKUPINA2"), {cxDBtePridMatSkupina2});
    // KOREN2 is the one field here whose list the rules can narrow. Its codes are compared with
    // the list column KOREN, which is also the lookup's key column, so the filter and the stored
    // value use the same codes.
    AddFieldList(QStringLiteral("KOREN2"), cxDBlcbKoren2, QStringLiteral("KOREN"));
}

void TFormEditZkouskaEN287::BindEditors()
{
    // The base binds its own editors first. BindField skips a field the row lacks, so the dialog
    // also opens over a dataset without some of these columns.
    TFormEditZkouskaENStd::BindEditors();
    BindField(cxDBteOchrPlyn, QStringLiteral("OCHRPLYN"));
    BindField(cxDBteOchrPlynSpec, QStringLiteral("OCHRPLYNSPEC"));
    BindField(cxDBlcbKoren1, QStringLiteral("KOREN1"));
    BindField(cxDBlcbKoren2, QStringLiteral("KOREN2"));
    BindField(cxDBlcbVicevrstvy, QStringLiteral("VICEVRSTVY"));
    BindField(cxDBlcbSmerSvarovani, QStringLiteral("SMERSVAROVANI"));
    BindField(cxDBtePrenosKovuOblouk1, QStringLiteral("PRENOS_KOVU_OBLOUK1"));
    BindField(cxDBtePolarita1, QStringLiteral("POLARITA1"));
    BindField(cxDBtePrenosKovuOblouk2, QStringLiteral("PRENOS_KOVU_OBLOUK2"));
    BindField(cxDBtePolarita2, QStringLiteral("POLARITA2"));
    BindField(cxDBtePridMatSkupina1, QStringLiteral("PRIDMAT_SKUPINA1"));
    BindField(cxDBtePridMatSkupina2, QStringLiteral("PRIDMAT_SKUPINA2"));
    BindField(cxDBlcbZpusobObnoveni, QStringLiteral("ZPUSOBOBNOVENI"));
    BindField(cxDBcbxEN12732, QStringLiteral("EN12732"));
    BindField(cxDBcbxTlakovaZarizeni, QStringLiteral("TLAKOVAZARIZENI"));
    BindField(cxDBcbDoplnkovySvar, QStringLiteral("DOPLNKOVYSVAR"));
}

void TFormEditZkouskaEN287::HookEditors()
{
    TFormEditZkouskaENStd::HookEditors();
    // These are the editors whose change must send the row through the rules again. The renewal
    // method, the check boxes and the transfer, polarity and filler group edits are bound but not
    // hooked here; a rule that comes to depend on one of them needs it in this list.
    for (QWidget *editor : {static_cast<QWidget *>(cxDBlcbCisloEN), static_cast<QWidget *>(cxDBteOchrPlyn),
                            static_cast<QWidget *>(cxDBlcbKoren1), static_cast<QWidget *>(cxDBlcbKoren2),
                            static_cast<QWidget *>(cxDBlcbVicevrstvy), static_cast<QWidget *>(cxDBlcbSmerSvarovani)})
        HookEditor(editor, true);
}

void TFormEditZkouskaEN287::InitDialog()
{
    TFormEditZkouskaENStd::InitDialog();
    // The text is the tail of the subquery in WPSDocumentSQL, hence the closing parenthesis
    // without an opening one. Both conditions must hold: a listed mechanisation degree and
    // BETONARSKA equal to 0.
    OpenDocuments(WPSDocumentSQL(QStringLiteral("where STUPENMECHANIZACE in ('R','C') and BETONARSKA = 0)")));
    // Runs for stored rows as well as new ones; EN287InitialValues gets the present row and
    // decides from it what to set. The rules follow so that they see those values.
    SetValues(EN287InitialValues(RowValues()));
    ApplyRules();
}

void TFormEditZkouskaEN287::CopyDocumentValues()
{
    // Runs inside ApplyWPS with composing suspended. The values come from the document query's
    // current row, so the document must have been located before.
    SetValues(EN287WPSValues(DocumentValues()));
    CopyWPSParams();
}
