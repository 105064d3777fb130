/*
 * Builds the six pages of the wizard that edits one WPS header row and keeps the rules that tie
 * its fields together. The constructor creates the editors once; Prepare then binds them to the
 * row, loads them and runs the dependency rules so that the pages match the stored values. After
 * that DependencyRule follows changes of five editors, and LeavePage stores and checks the page
 * being left. The mechanisation box is the main switch: IsAutomatic reads it to choose the page
 * order, the material list, the offered shapes and kinds, and the required fields. Save, cancel
 * and layer handling come from the base class.
 */
#include "protocols/UWizardWPS.h"

#include "core/MEExceptions.h"
#include "core/UMEditRepository.h"
#include "core/UMErrorDisplay.h"
#include "core/UMLookupComboBox.h"
#include "core/UMain.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/UMDataSetHelpers.h"
#include "core/UDM1.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEISO4063Methods.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UWPSImage.h"
#include "protocols/UWPSVrstva.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWizard>

using namespace TMcxLookupComboBoxHelper;

namespace {

const QString cWPS = QStringLiteral("WPS");
const QString cVRSTVA = QStringLiteral("VRSTVA");
const QString cHOUSENKAOD = QStringLiteral("HOUSENKAOD");
const QString cHOUSENKADO = QStringLiteral("HOUSENKADO");

// A lookup over a list of the presets module (by its data-source name).
TMLookupComboBox *ListLookup(const QString &ADataSource, const QString &AKey, const QString &AList, QWidget *AParent)
{
    // Without a registered resolver the box is left with no list. FilterIfListHas tests for that,
    // so the rules can still run over such a box.
    auto *box = new TMLookupComboBox(AParent);
    box->SetKeyFieldNames(AKey);
    box->SetListFieldName(AList);
    if (const auto &resolver = TMEditRepository::ListResolver())
        box->SetListSource(resolver(ADataSource));
    return box;
}

// Creates the repository editor for an item and answers the lookup combo inside it, or null when
// the editor has none. The editor may be more than its combo, so a caller that lays out the whole
// widget takes it through ARow, while bindings and rules work with the returned combo.
TMLookupComboBox *ItemLookup(const QString &AItem, QWidget *AParent, QWidget **ARow = nullptr)
{
    QWidget *editor = TMEditRepository::Create(AItem, AParent);
    if (ARow)
        *ARow = editor;
    return qobject_cast<TMLookupComboBox *>(TMEditRepository::LookupCombo(editor));
}

// Filters a list only on a field it has: a list without the field stays
// whole rather than empty.
void FilterIfListHas(TMLookupComboBox &ABox, const QString &AField, TMListFilterOperator AOp, const QVariant &AValue)
{
    // A box with no list at all is skipped too, so callers need not test for it.
    QAbstractItemModel *list = ABox.ListSource();
    if (list && TMLookupComboBox::FieldColumn(*list, AField) >= 0)
        SetListFilter(ABox, AField, AOp, AValue);
}

} // namespace

// ------------------------------------------------------------------ wizard

namespace {

// Describes the WPS kind to the base class. It uses constants alone, because it runs as a
// constructor argument, before any member of the wizard exists.
TWizardDocumentDef WPSDef()
{
    TWizardDocumentDef def;
    def.Word = QStringLiteral("WPS");
    // The C_ columns are display texts joined in SQL. Joining with a null gives null, so coalesce
    // drops the separator together with the missing part: METODA 135 with transfer D shows as
    // "135-D", without a transfer as "135". Beads 1 and 3 show as "1 - 3". The parameter name must
    // equal Word, and the order by VRSTVA gives the grid its sequence.
    def.LayerSQL = QStringLiteral("select WPSVRSTVY.*,\n"
                                  "       HOUSENKAOD || ' - ' || HOUSENKADO as C_HOUSENKA,\n"
                                  "       METODA || coalesce('-' || PRENOS_KOVU_OBLOUK,'') as C_METODA,\n"
                                  "       coalesce(PRIDMAT_SKUPINA || '-','') || PRIDMAT as C_PRIDMAT\n"
                                  "from WPSVRSTVY where WPS = :WPS order by VRSTVA");
    // Pairs of field and caption, so the entries must stay even in number. The C_ names have to
    // match the aliases in LayerSQL above.
    def.LayerColumns = {QStringLiteral("VRSTVA"), QStringLiteral("Č. vrstvy"), QStringLiteral("C_HOUSENKA"),
                        QStringLiteral("Housenky"), QStringLiteral("C_METODA"), QStringLiteral("Metoda"),
                        QStringLiteral("C_PRIDMAT"), QStringLiteral("Příd. mat.")};
    def.ImagesPage = TFormWizardWPS::wcpImages;
    def.LayersPage = TFormWizardWPS::wcpVrstvy;
    def.NoLayerQuestion = QStringLiteral("Pokud uložíte WPS bez alespoň jedné svarové vrstvy, nelze tuto WPS použít pro "
                                         "zadání zkoušky svářeče. Opravdu chcete pokračovat?");
    return def;
}

} // namespace

// The pages are built here rather than in the base constructor, where the overrides of this class
// could not yet be reached. OnEditLayer gets the real layer dialog as its default and can be
// replaced afterwards.
TFormWizardWPS::TFormWizardWPS(QWidget *AParent) : TFormWizardDocument(WPSDef(), AParent)
{
    setObjectName(QStringLiteral("FormWizardWPS"));
    BuildPages();
    OnEditLayer = EditWPSVrstva;
}

// Manual welding jumps from the technical page over the automatic welding page to the heat
// treatment. The choice is made from the current mechanisation box, so going back and changing it
// changes the path as well.
int TFormWizardWPS::NextPageId(int ACurrent) const
{
    if (ACurrent == wcpWPS && !IsAutomatic())
        return wcpTepelneZpracovani;
    return -2;
}

// Creates the editors of the six pages without touching any data. Editors that the rules need are
// kept in members and bound one by one in Prepare; the plain ones get the name of their column as
// object name instead.
void TFormWizardWPS::BuildPages()
{
    auto page = [this](int AId, const QString &ATitle, const QString &ASubTitle) {
        return AddPage(AId, ATitle, ASubTitle);
    };
    auto number = [this](const QString &AField, QWidget *AParent) { return NumberEditor(AField, AParent); };

    // 1
    QWizardPage *p1 = page(wcpWelcome, QStringLiteral("Průvodce postupem svařování WPS - základní údaje"),
                           QStringLiteral("Zde zadejte základní údaje o postupu svařování WPS"));
    auto *f1 = new QFormLayout(p1);
    BuildNumberEditors(p1, QStringLiteral("Označení WPS, musí se zadat a musí být jedinečné"),
                       QStringLiteral("Kvalifikovaná WPS"));
    f1->addRow(QStringLiteral("WPS číslo:"), FNumber);
    auto *types = new QHBoxLayout;
    types->addWidget(FPRadio);
    types->addWidget(FQualified);
    f1->addRow(types);
    FMechanisation = ItemLookup(TMEditRepository::cxerlcbStupenMechanizace, p1);
    f1->addRow(QStringLiteral("Stupeň mechanizace:"), FMechanisation);
    FBetonarska = new QCheckBox(QStringLiteral("WPS pro betonářskou ocel"), p1);
    f1->addRow(FBetonarska);
    FWPAR = new QLineEdit(p1);
    f1->addRow(QStringLiteral("Číslo WPQR:"), FWPAR);
    QWidget *vyrobceRow = nullptr;
    // The row widget goes into the layout and the combo inside it gets the column name, so the two
    // must not be swapped.
    ItemLookup(TMEditRepository::cxerPodnik, p1, &vyrobceRow)->setObjectName(QStringLiteral("VYROBCE"));
    f1->addRow(QStringLiteral("Výrobce:"), vyrobceRow);
    auto *cisloVykresu = new QLineEdit(p1);
    // The object name is the column name, which is what BindByObjectNames looks for. Renaming it
    // would detach the editor from its column, as Prepare has no Bind line for it.
    cisloVykresu->setObjectName(QStringLiteral("CISLOVYKRESU"));
    f1->addRow(QStringLiteral("Číslo výkresu:"), cisloVykresu);
    auto *popis = new QPlainTextEdit(p1);
    popis->setObjectName(QStringLiteral("POPIS"));
    popis->setToolTip(QStringLiteral("Stručný popis WPS"));
    f1->addRow(QStringLiteral("Popis:"), popis);

    // 2
    QWizardPage *p2 = page(wcpWPS, QStringLiteral("Základní údaje WPS"),
                           QStringLiteral("Zde vyplňte technické údaje WPS a stiskněte \"Další\""));
    auto *f2 = new QFormLayout(p2);
    FTvar = ListLookup(QStringLiteral("dsTvar"), QStringLiteral("TVAR"), QStringLiteral("POPIS"), p2);
    f2->addRow(QStringLiteral("Tvar svaru:"), FTvar);
    FDruh = ListLookup(QStringLiteral("dsDruhSvaru"), QStringLiteral("DRUH"), QStringLiteral("DRUH"), p2);
    f2->addRow(QStringLiteral("Druh svaru:"), FDruh);
    FDruhSpoje = ItemLookup(TMEditRepository::cxerlcbDruhSpoje, p2);
    // The label is a member because DependencyRule hides it together with the combo; an automatic
    // form label would stay behind on the page.
    FDruhSpojeLabel = new QLabel(QStringLiteral("Druh spoje:"), p2);
    f2->addRow(FDruhSpojeLabel, FDruhSpoje);
    FPoloha = ItemLookup(TMEditRepository::cxerlcbPoloha, p2);
    f2->addRow(QStringLiteral("Poloha svařování:"), FPoloha);
    FZaklmat = std::make_unique<db::DataSet>();
    // One dataset and one model serve both material boxes, so a single ReloadMaterialList changes
    // the choice in both. The list stays empty until Prepare gives the dataset its database and
    // transaction.
    FZaklmatModel = new db::DataSetModel(FZaklmat.get(), this);
    FZaklmat1 = new TMLookupComboBox(p2);
    FZaklmat2 = new TMLookupComboBox(p2);
    auto *spec1 = new QLineEdit(p2);
    spec1->setObjectName(QStringLiteral("ZAKLMAT1SPEC"));
    auto *spec2 = new QLineEdit(p2);
    spec2->setObjectName(QStringLiteral("ZAKLMAT2SPEC"));
    for (TMLookupComboBox *box : {FZaklmat1, FZaklmat2}) {
        box->SetKeyFieldNames(QStringLiteral("ZAKLMAT"));
        box->SetListFieldName(QStringLiteral("ZAKLMAT"));
        box->SetListSource(FZaklmatModel);
    }
    // Puts two editors on one form row with a caption between them. The layout moves A and B under
    // the new row widget; an empty caption just leaves an empty label between them.
    auto pair = [p2](QWidget *A, const QString &ACaption, QWidget *B) {
        auto *row = new QWidget(p2);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(A);
        l->addWidget(new QLabel(ACaption, row));
        l->addWidget(B);
        return row;
    };
    f2->addRow(QStringLiteral("1. základní materiál:"), pair(FZaklmat1, QStringLiteral("Specifikace:"), spec1));
    f2->addRow(QStringLiteral("2. základní materiál:"), pair(FZaklmat2, QStringLiteral("Specifikace:"), spec2));
    FTloustka = number(QStringLiteral("TLOUSTKA"), p2);
    FTloustka2 = number(QStringLiteral("TLOUSTKA2"), p2);
    f2->addRow(QStringLiteral("Svařovaná tlouštka:"), pair(FTloustka, QString(), FTloustka2));
    FPrumer = number(QStringLiteral("PRUMER"), p2);
    FPrumerLabel = new QLabel(QStringLiteral("Průměr trubky:"), p2);
    f2->addRow(FPrumerLabel, FPrumer);
    FKoren1 = ListLookup(QStringLiteral("dsKoren1"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p2);
    FKoren2 = ListLookup(QStringLiteral("dsKoren2"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p2);
    FKorenLabel = new QLabel(QStringLiteral("Úprava kořenu:"), p2);
    f2->addRow(FKorenLabel, pair(FKoren1, QString(), FKoren2));
    auto *priprava = new QLineEdit(p2);
    priprava->setObjectName(QStringLiteral("PRIPRAVA"));
    f2->addRow(QStringLiteral("Způsob přípravy:"), priprava);
    auto *poznamka = new QLineEdit(p2);
    poznamka->setObjectName(QStringLiteral("POZNAMKA"));
    f2->addRow(QStringLiteral("Poznámky:"), poznamka);

    // 3
    QWizardPage *p3 = page(wcpAutomatWelding, QStringLiteral("Údaje o svařování automatem"),
                           QStringLiteral("Zde vyplňte údaje o automatickém nebo mechanizovaném svařování. Údaje "
                                          "budou použity pro generování protokolu podle EN ISO 14732"));
    auto *f3 = new QFormLayout(p3);
    // Each pair is a caption and a column name. The captions hold Czech letters and go through
    // fromUtf8, while the column names are plain ASCII.
    for (const auto &[caption, field] : {std::pair{"Svařovací jednotka:", "SVARJEDNOTKA"},
                                         std::pair{"Řídící jednotka:", "RIDICIJEDNOTKA"}, std::pair{"Robot:", "ROBOT"}}) {
        auto *edit = new QLineEdit(p3);
        edit->setObjectName(QString::fromLatin1(field));
        f3->addRow(QString::fromUtf8(caption), edit);
    }
    for (const auto &[caption, field] : {std::pair{"Svařování se snímačem spoje", "SNIMACSPOJE"},
                                         std::pair{"Svařování se snímačem oblouku", "SNIMACOBLOUKU"}}) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), p3);
        box->setObjectName(QString::fromLatin1(field));
        f3->addRow(box);
    }

    // 4
    QWizardPage *p4 = page(wcpTepelneZpracovani, QStringLiteral("Tepelné zpracování"),
                           QStringLiteral("Zde vyplňte údaje o tepelném zpracování"));
    auto *l4 = new QVBoxLayout(p4);
    auto *before = new QGroupBox(QStringLiteral("Tepelné zpracování před a v průběhu svařování"), p4);
    auto *after = new QGroupBox(QStringLiteral("Tepelné zpracování po svařování"), p4);
    l4->addWidget(before);
    l4->addWidget(after);
    auto *fb = new QFormLayout(before);
    auto *fa = new QFormLayout(after);
    // One row of the heat treatment page: either a range from two number columns or, with To null,
    // a single text column. A new row needs one more line in the table and no other code here.
    struct TRange
    {
        QFormLayout *Form;
        const char *Caption;
        const char *From;
        const char *To; // nullptr: a text in words
    };
    const TRange ranges[] = {
        {fb, "Teplota předehřevu (°C):", "TEPLOTA_PREDEHREVUOD", "TEPLOTA_PREDEHREVUDO"},
        {fb, "Teplota interpass (°C):", "TEPLOTA_INTERPASSOD", "TEPLOTA_INTERPASSDO"},
        {fb, "Teplota dohřevu (°C):", "TEPLOTA_DOHREVUOD", "TEPLOTA_DOHREVUDO"},
        {fb, "Výdrž na teplotě dohřevu:", "CAS_DOHREVU", nullptr},
        {fa, "Rychlost ohřevu (°C/min):", "RYCHLOST_OHREVUOD", "RYCHLOST_OHREVUDO"},
        {fa, "Teplota ohřevu (°C):", "TEPLOTA_OHREVUOD", "TEPLOTA_OHREVUDO"},
        {fa, "Výdrž na teplotě ohřevu:", "CAS_VYDRZ_OHREVU", nullptr},
        {fa, "Rychlost ochlazování (°C/min):", "RYCHLOST_OCHLAZOD", "RYCHLOST_OCHLAZDO"},
    };
    for (const TRange &r : ranges) {
        // A duration such as CAS_DOHREVU is free text, so it gets a plain line editor named after
        // its column and not a number editor, which would refuse words.
        if (!r.To) {
            auto *edit = new QLineEdit(p4);
            edit->setObjectName(QString::fromLatin1(r.From));
            r.Form->addRow(QString::fromUtf8(r.Caption), edit);
            continue;
        }
        // For the preheat row this makes two number editors, TEPLOTA_PREDEHREVUOD and
        // TEPLOTA_PREDEHREVUDO, with "až" between them. The two ends are not compared with each
        // other here.
        QLineEdit *from = number(QString::fromLatin1(r.From), p4);
        QLineEdit *to = number(QString::fromLatin1(r.To), p4);
        auto *row = new QWidget(p4);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(from);
        l->addWidget(new QLabel(QStringLiteral("až"), row));
        l->addWidget(to);
        r.Form->addRow(QString::fromUtf8(r.Caption), row);
    }

    // 5
    QWizardPage *p5 = page(wcpImages, QStringLiteral("Tvar spoje a postup svařování"),
                           QStringLiteral("Pokud chcete při tisku WPS zobrazit tvar spoje a postup svařování, můžete je "
                                          "zadat pomocí obrázků. Tvar spoje ani postup svařování nejsou povinné"));
    BuildImagesPage(p5);

    // 6
    QWizardPage *p6 = page(wcpVrstvy, QStringLiteral("Jednotlivé vrstvy postupu svařování"),
                           QStringLiteral("Zde zadejte jednotlivé vrstvy WPS a jejich parametry. Vrstvy nejsou povinné, "
                                          "ale pro správnou činnost při tisku protokolu je nutno zadat alespoň jednu "
                                          "vrstvu. Pro uložení WPS stiskněte \"Uložit\"."));
    BuildLayersPage(p6);
}

// The material filter as an SQL condition. The same standard numbers stand in the two statements
// of ReloadMaterialList, so a change here has to be made there too.
QString TFormWizardWPS::MaterialCondition() const
{
    return IsAutomatic() ? QStringLiteral("CISLOEN in (1418,14732)")
                         : QStringLiteral("not CISLOEN in (1418,14732,13133,13585,13067)");
}

// True for the mechanisation codes P and A; every other code, and an empty box, counts as manual.
// It reads the box and not the header row, so it answers for what is chosen on screen. The trim
// lets a code padded with blanks match.
bool TFormWizardWPS::IsAutomatic() const
{
    const QString m = FMechanisation->KeyValue().toString().trimmed();
    return m == QLatin1String("P") || m == QLatin1String("A");
}

void TFormWizardWPS::Prepare(db::DataSet &AHeader)
{
    // This comes first because the later steps, ReloadMaterialList and DependencyRule among them,
    // work on the header it takes over.
    PrepareHeader(AHeader);
    if (AHeader.State() == db::DataSetState::Insert) {
        // A new row starts with these flags as false instead of null. A value the caller has
        // already filled in is kept.
        for (const QString &f : {QStringLiteral("BETONARSKA"), QStringLiteral("SNIMACSPOJE"), QStringLiteral("SNIMACOBLOUKU")})
            if (AHeader.IsNull(f))
                AHeader.SetValue(f, false);
    }
    TMDataBindings &b = Bindings();
    b.Bind(FMechanisation, &AHeader, QStringLiteral("STUPENMECHANIZACE"));
    b.Bind(FBetonarska, &AHeader, QStringLiteral("BETONARSKA"));
    b.Bind(FWPAR, &AHeader, QStringLiteral("WPAR"));
    b.Bind(FTvar, &AHeader, QStringLiteral("TVAR"));
    b.Bind(FDruh, &AHeader, QStringLiteral("DRUH"));
    b.Bind(FDruhSpoje, &AHeader, QStringLiteral("DRUHSPOJE"));
    b.Bind(FPoloha, &AHeader, QStringLiteral("POLOHA"));
    b.Bind(FZaklmat1, &AHeader, QStringLiteral("ZAKLMAT1"));
    b.Bind(FZaklmat2, &AHeader, QStringLiteral("ZAKLMAT2"));
    b.Bind(FKoren1, &AHeader, QStringLiteral("KOREN1"));
    b.Bind(FKoren2, &AHeader, QStringLiteral("KOREN2"));

    // The material list in the header's transaction.
    FZaklmat->SetDatabase(AHeader.Database());
    FZaklmat->SetTransaction(ReadTransaction());
    FPreparing = true;
    b.Load();
    // The reload has to follow Load: IsAutomatic reads the mechanisation box, and before the load
    // it would be empty and count as manual, giving an automatic WPS the wrong materials.
    ReloadMaterialList();
    FPreparing = false;
    PrepareFinish();

    // The dependent editors post at once and run the rule.
    FAfterChangeList = {FBetonarska, FMechanisation, FTvar, FDruh, FKoren1};
    for (QWidget *w : std::as_const(FAfterChangeList))
        ConnectDependentEditor(w);
    // Each rule runs once so that visibility, enabling and filters fit the loaded row. The list
    // order matters: the FDruh rule may clear KOREN1, and the FKoren1 rule derives the choices of
    // KOREN2 from it. The rules can already change the row here: a stored shape P with a PRUMER
    // loses that PRUMER on opening.
    for (QWidget *w : std::as_const(FAfterChangeList))
        DependencyRule(w);
    // Run once more after the rules, so both material boxes end up showing the values of the
    // header row over the list that fits the mechanisation.
    ReloadMaterialList();
}

// Reopens the list of base materials for the current mechanisation. A material appears when at
// least one of its ZAKLMAT rows has a matching CISLOEN: with rows for both 9606 and 14732 it is in
// both lists, with a row for 13133 alone in neither. A row whose CISLOEN is null matches neither
// condition.
void TFormWizardWPS::ReloadMaterialList()
{
    // Closed before the statement is changed, since the dataset may still be open from an earlier
    // call.
    FZaklmat->Close();
    // One of two fixed statements: automatic welding lists the materials
    // of EN 1418 and EN ISO 14732, manual welding those of the other
    // welder standards.
    FZaklmat->SetSelectSQL(IsAutomatic() ? QStringLiteral("select * from ZAKLMAT_POPIS ZP\n"
                                                          "where exists(select * from ZAKLMAT ZM\n"
                                                          "where ZAKLMAT = ZP.ZAKLMAT and CISLOEN in (1418,14732))")
                                         : QStringLiteral("select * from ZAKLMAT_POPIS ZP\n"
                                                          "where exists(select * from ZAKLMAT ZM\n"
                                                          "where ZAKLMAT = ZP.ZAKLMAT and not CISLOEN in "
                                                          "(1418,14732,13133,13585,13067))"));
    FZaklmat->Open();
    // The boxes show the column's value again over the new list.
    if (FHeader && FHeader->Active()) {
        FZaklmat1->SetKeyValue(FHeader->Value(QStringLiteral("ZAKLMAT1")));
        FZaklmat2->SetKeyValue(FHeader->Value(QStringLiteral("ZAKLMAT2")));
    }
}

// Applies what follows from a change of one editor: hiding, enabling, filtering, and clearing the
// fields that no longer apply. Prepare calls it for each dependent editor, and
// ConnectDependentEditor makes later changes call it too.
void TFormWizardWPS::DependencyRule(QWidget *AEditor)
{
    // The rules write to the header, which needs insert or edit state. In any other state nothing
    // happens at all, so the visible and enabled states stay as they were.
    if (!IsEditing(FHeader))
        return;
    if (AEditor == FBetonarska) {
        const bool on = FBetonarska->isChecked();
        FDruhSpoje->setVisible(on);
        FDruhSpojeLabel->setVisible(on);
        // The joint kind applies to reinforcing steel alone. It is cleared in both box and row, so
        // no hidden value is saved; CheckTechnical asks for it just when BETONARSKA is true.
        if (!on) {
            FDruhSpoje->SetKeyValue(QVariant());
            FHeader->SetValue(QStringLiteral("DRUHSPOJE"), QVariant());
        }
        ReloadMaterialList();
    } else if (AEditor == FMechanisation) {
        ReloadMaterialList();
    } else if (AEditor == FTvar) {
        const QString shape = FTvar->KeyValue().toString().trimmed();
        const bool pipe = shape == QLatin1String("T");
        FPrumer->setEnabled(pipe);
        FPrumerLabel->setEnabled(pipe);
        // A diameter makes sense for the pipe shape T only. The editor is cleared along with the
        // row, because StoreEditors would otherwise write the old text back on the next page
        // change.
        if (!pipe) {
            FPrumer->clear();
            FHeader->SetValue(QStringLiteral("PRUMER"), QVariant());
        }
        FilterIfListHas(*FPoloha, QStringLiteral("TVAR"), foEqual, shape);
    } else if (AEditor == FDruh) {
        const QString kind = FDruh->KeyValue().toString().trimmed();
        FilterIfListHas(*FDruhSpoje, QStringLiteral("DRUH"), foEqual, kind);
        FilterIfListHas(*FPoloha, QStringLiteral("DRUH"), foEqual, kind);
        const bool fillet = kind == QLatin1String("FW");
        // A fillet weld (FW) has no second root value, so KOREN2 is cleared in every case. KOREN1
        // is cleared for manual welding but kept for automatic welding, even though its box is
        // disabled below. CheckTechnical asks for both roots for BW and so never for FW.
        if (fillet) {
            if (!IsAutomatic()) {
                FKoren1->SetKeyValue(QVariant());
                FHeader->SetValue(QStringLiteral("KOREN1"), QVariant());
            }
            FKoren2->SetKeyValue(QVariant());
            FHeader->SetValue(QStringLiteral("KOREN2"), QVariant());
        }
        FKoren1->setEnabled(!fillet);
        FKoren2->setEnabled(!fillet);
        FKorenLabel->setEnabled(!fillet);
    } else if (AEditor == FKoren1) {
        // The second root choices depend on the first. The table is asked for norm 9606 whatever
        // the mechanisation is.
        const QVariant backings =
            GetWeldDetailBackings(TENNorm(9606), FKoren1->KeyValue().toString().trimmed());
        // Null and the empty text are allowed besides the codes, so rows without a code pass the
        // filter. With backings A and B the list becomes null, A, B, empty; with no backings just
        // the two empty values remain.
        QVariantList allowed{QVariant()};
        for (const QString &code : backings.toStringList())
            allowed << code;
        allowed << QString();
        FilterIfListHas(*FKoren2, QStringLiteral("KOREN"), foInList, allowed);
    }
}

// Runs the checks of the page being left; a raised error keeps the wizard on it. The required
// fields are checked on the way forward only, so the user can go back from a half-filled page.
void TFormWizardWPS::LeavePage(int AFrom, int ATo)
{
    // The direction comes from comparing page ids, so the ids have to grow in the order of the
    // pages.
    const bool forward = ATo > AFrom;
    // Typed values go to the row before any rule, because the checks below read the header. This
    // happens in both directions, so a text that is no number also stops a step back.
    StoreEditors();
    if (AFrom == wcpWelcome) {
        if (forward) {
            if (FNumber->text().trimmed().isEmpty())
                RaiseControlDataError(FNumber, QStringLiteral("WPS je nutno zadat"));
            // Must come before the WPQR check, since it raises when neither type button is chosen;
            // after it the type is known to be set.
            StoreType();
            if (FHeader->IsNull(QStringLiteral("STUPENMECHANIZACE")))
                RaiseControlDataError(FMechanisation, QStringLiteral("Stupeň mechanizace je nutno zadat"));
            if (FQualified->isChecked() && FWPAR->text().trimmed().isEmpty())
                RaiseControlDataError(FWPAR,
                                      QStringLiteral("U kvalifikované WPS je nutno zadat č. schvalovacího protokolu WPQR"));
            if (IsAutomatic()) {
                // Every shape and kind again: the filter of manual welding
                // gives way to one over all the values the lists hold.
                for (TMLookupComboBox *box : {FTvar, FDruh}) {
                    QVariantList all;
                    QAbstractItemModel *list = box->ListSource();
                    auto *proxy = qobject_cast<QSortFilterProxyModel *>(list);
                    // The values are read from the model under the proxy, because the proxy may
                    // still carry the filter of manual welding. A list of three shapes narrowed to
                    // P and T would give two values through the proxy, but gives all three from
                    // its source.
                    QAbstractItemModel *source = proxy ? proxy->sourceModel() : list;
                    const QString field = box->KeyFieldNames().value(0);
                    const int column = source ? TMLookupComboBox::FieldColumn(*source, field) : -1;
                    // With no list or no such field the column is -1 and the loop does not run.
                    // The edit role gives the stored key rather than a formatted text.
                    for (int r = 0; column >= 0 && r < source->rowCount(); ++r)
                        all << source->index(r, column).data(Qt::EditRole);
                    FilterIfListHas(*box, field, foInList, all);
                }
            } else {
                // Manual welding offers plate and pipe shapes P and T and the weld kinds BW and
                // FW. A value outside them drops out of its box and then out of the row below, and
                // CheckTechnical reports it as missing when the next page is left.
                FilterIfListHas(*FTvar, QStringLiteral("TVAR"), foInList, QVariantList{QStringLiteral("P"), QStringLiteral("T")});
                FilterIfListHas(*FDruh, QStringLiteral("DRUH"), foInList, QVariantList{QStringLiteral("BW"), QStringLiteral("FW")});
            }
            // The filters clear what they no longer offer.
            FHeader->SetValue(QStringLiteral("TVAR"), FTvar->KeyValue());
            FHeader->SetValue(QStringLiteral("DRUH"), FDruh->KeyValue());
        }
        // Runs in both directions, and after the required fields, so going forward the number is
        // known not to be blank.
        CheckUniqueness();
        // The layer query selects by the WPS number, which this page can change, so the layers are
        // read again.
        ReopenLayers();
    } else if (AFrom == wcpWPS && forward) {
        CheckTechnical();
    } else if (AFrom == wcpImages && forward) {
        // The pictures are stored before the header is posted, the same order as in Save. The row
        // stays in edit state for the pages that follow.
        FImages->Store();
        PostHeaderKeepEditing();
    }
}

// Checks the fields a usable WPS must have, in page order, and stops at the first error, which is
// tied to its editor. It reads the header row, so the result does not depend on which page is
// showing.
void TFormWizardWPS::CheckTechnical()
{
    // Needed although LeavePage has already stored the editors, because Save calls this method
    // directly.
    StoreEditors();
    db::DataSet &h = *FHeader;
    // Null, empty and blank texts all count as missing. The number columns below are tested with
    // IsNull instead, so a thickness of 0 counts as entered.
    auto missing = [&h](const QString &AField) { return h.Value(AField).toString().trimmed().isEmpty(); };
    if (missing(cWPS))
        RaiseControlDataError(FNumber, QStringLiteral("WPS je nutno zadat"));
    if (missing(QStringLiteral("TVAR")))
        RaiseControlDataError(FTvar, QStringLiteral("Tvar zkušebního vzorku je nutno zadat"));
    if (missing(QStringLiteral("DRUH")))
        RaiseControlDataError(FDruh, QStringLiteral("Druh svaru je nutno zadat"));
    if (h.Value(QStringLiteral("BETONARSKA")).toBool() && missing(QStringLiteral("DRUHSPOJE")))
        RaiseControlDataError(FDruhSpoje, QStringLiteral("U betonářských ocelí je třeba zadat druh spoje"));
    // Automatic welding needs neither a position nor a thickness; the shape, the weld kind and the
    // first material are required in both cases.
    const bool automatic = IsAutomatic();
    if (!automatic && missing(QStringLiteral("POLOHA")))
        RaiseControlDataError(FPoloha, QStringLiteral("Polohu svařování je nutno zadat"));
    if (missing(QStringLiteral("ZAKLMAT1")))
        RaiseControlDataError(FZaklmat1, QStringLiteral("Základní materiál je nutno zadat"));
    if (!automatic && h.IsNull(QStringLiteral("TLOUSTKA")))
        RaiseControlDataError(FTloustka, QStringLiteral("Tloušťku zkušebního kusu je nutno zadat"));
    // A second thickness equal to the first adds nothing and is removed: 10 and 10 leaves TLOUSTKA
    // 10 and TLOUSTKA2 null, while 10 and 12 keeps both. The editor is cleared too, so that the
    // next store does not bring the value back.
    if (!h.IsNull(QStringLiteral("TLOUSTKA2"))
        && h.Value(QStringLiteral("TLOUSTKA2")).toDouble() == h.Value(QStringLiteral("TLOUSTKA")).toDouble()) {
        h.SetValue(QStringLiteral("TLOUSTKA2"), QVariant());
        FTloustka2->clear();
    }
    if (h.Value(QStringLiteral("TVAR")).toString().trimmed() == QLatin1String("T") && h.IsNull(QStringLiteral("PRUMER")))
        RaiseControlDataError(FPrumer, QStringLiteral("Průměr trubky je nutno zadat"));
    // The roots are required for butt welds alone, in line with the FDruh rule, which disables
    // both boxes for FW.
    if (h.Value(QStringLiteral("DRUH")).toString().trimmed() == QLatin1String("BW")) {
        if (missing(QStringLiteral("KOREN1")))
            RaiseControlDataError(FKoren1, QStringLiteral("Úpravu kořenu je nutno zadat"));
        if (missing(QStringLiteral("KOREN2")))
            RaiseControlDataError(FKoren2, QStringLiteral("Úpravu kořenu je nutno zadat"));
    }
}


// ------------------------------------------------------------ entry points

bool EditWPS(db::DataSet &AHeader)
{
    // The wizard lives for this one run on the caller's row. The answer is true after a commit;
    // otherwise the row is cancelled and the update transaction rolled back.
    TFormWizardWPS wizard;
    return RunDocumentWizard(wizard, AHeader);
}

// Opens the row by its number in a transaction of its own and hands it to EditWPS. An unknown
// number raises an error instead of answering false.
bool EditWPSByNumber(const QString &ANumber)
{
    return EditDocumentByNumber(QStringLiteral("WPS"), ANumber, EditWPS);
}
