/*
 * Edits one BPS row in a four-page wizard built on the shared document wizard. The constructor
 * hands the definition from BPSDef to the base and builds the pages, whose editors carry the field
 * names they are later bound by. Prepare then attaches the header row, opens the list of base
 * materials and connects the two editors that steer others. From there LeavePage and
 * CheckTechnical refuse a step by raising a control error, while DependencyRule keeps diameter and
 * overlap length in step with shape and joint kind. EditBPS and EditBPSByNumber are the ways in.
 */
#include "protocols/UWizardBPS.h"

#include "core/MEExceptions.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "platform/db/DataSetModel.h"
#include "protocols/UBPSVrstva.h"
#include "protocols/UWPSImage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QWizardPage>

namespace {

// The base class derives names from Word: the table and its key field (BPS), the type field
// (BPS_TYP), the layer table (BPSVRSTVY) and the parameter :BPS of the layer query. The parameter
// in LayerSQL must therefore be spelt like Word.
TWizardDocumentDef BPSDef()
{
    TWizardDocumentDef def;
    def.Word = QStringLiteral("BPS");
    // The order by VRSTVA matters, because RenumberLayers numbers the layers in the order they are
    // read. The C_ prefix matters too: CloneLayer skips such columns when it copies a row, as they
    // are computed by the query and not stored.
    def.LayerSQL = QStringLiteral("select BPSVRSTVY.*,\n"
                                  "       HOUSENKAOD || ' - ' || HOUSENKADO as C_HOUSENKA\n"
                                  "from BPSVRSTVY where BPS = :BPS order by VRSTVA");
    // Pairs of field and caption, read two at a time by BuildLayersPage.
    def.LayerColumns = {QStringLiteral("VRSTVA"), QStringLiteral("Č. vrstvy"), QStringLiteral("C_HOUSENKA"),
                        QStringLiteral("Housenky"), QStringLiteral("METODA"), QStringLiteral("Metoda"),
                        QStringLiteral("PRIDMAT"), QStringLiteral("Příd. mat.")};
    // The base refreshes the picture captions on the first of these pages, and posts the header
    // and reopens the layers on entering the second.
    def.ImagesPage = TFormWizardBPS::wcpImages;
    def.LayersPage = TFormWizardBPS::wcpVrstvy;
    def.NoLayerQuestion = QStringLiteral("Pokud uložíte BPS bez zadání alespoň jedné vrstvy pájení, nelze tuto BPS "
                                         "použít pro zadání zkoušky páječe. Opravdu chcete pokračovat?");
    return def;
}

// Tells whether a joint kind has an overlap length; for other kinds DependencyRule disables and
// empties that editor.
bool IsOverlapKind(const QString &AKind)
{
    return AKind == QLatin1String("O") || AKind == QLatin1String("OB");
}

} // namespace

// The material dataset is created before BuildPages runs, since the list model made there keeps a
// pointer to it. It stays closed until Prepare gives it a database.
TFormWizardBPS::TFormWizardBPS(QWidget *AParent)
    : TFormWizardDocument(BPSDef(), AParent), FZaklmat(std::make_unique<db::DataSet>())
{
    setObjectName(QStringLiteral("FormWizardBPS"));
    BuildPages();
    // The brazing layer dialog needs the layer row alone, so the header passed as second argument
    // is ignored.
    OnEditLayer = [](db::DataSet &ALayer, db::DataSet &) { return EditBPSVrstva(ALayer); };
}

void TFormWizardBPS::BuildPages()
{
    // The object name is the field name: BindByObjectNames finds the editor by it. A name that
    // matches no field of the header leaves the editor unbound without an error.
    auto line = [](const QString &AField, QWidget *AParent) {
        auto *edit = new QLineEdit(AParent);
        edit->setObjectName(AField);
        return edit;
    };

    // 1
    QWizardPage *p1 = AddPage(wcpWelcome, QStringLiteral("Průvodce postupem pájení BPS - základní údaje"),
                              QStringLiteral("Zde zadejte základní údaje o postupu pájení BPS"));
    auto *f1 = new QFormLayout(p1);
    // Creates FNumber, FPRadio and FQualified, so it has to run before they are put into the form.
    BuildNumberEditors(p1, QStringLiteral("Označení BPS, musí se zadat a musí být jedinečné"),
                       QStringLiteral("Kvalifikovaná BPS"));
    f1->addRow(QStringLiteral("BPS číslo:"), FNumber);
    auto *types = new QHBoxLayout;
    types->addWidget(FPRadio);
    types->addWidget(FQualified);
    f1->addRow(types);
    FMechanisation = qobject_cast<TMLookupComboBox *>(
        TMEditRepository::LookupCombo(TMEditRepository::Create(TMEditRepository::cxerlcbStupenMechanizace, p1)));
    FMechanisation->setObjectName(QStringLiteral("STUPENMECHANIZACE"));
    // Brazing is manual or fully mechanised.
    TMcxLookupComboBoxHelper::SetListFilter(*FMechanisation, QStringLiteral("ZKRATKA"),
                                            TMcxLookupComboBoxHelper::foInList,
                                            QVariantList{QStringLiteral("R"), QStringLiteral("P")});
    f1->addRow(QStringLiteral("Stupeň mechanizace:"), FMechanisation);
    FBPAR = line(QStringLiteral("BPAR"), p1);
    f1->addRow(QStringLiteral("Číslo BPAR:"), FBPAR);
    // The whole row goes into the form, but the field name goes to the combo inside it, because
    // that is the widget to be bound.
    QWidget *vyrobceRow = TMEditRepository::Create(TMEditRepository::cxerPodnik, p1);
    TMEditRepository::LookupCombo(vyrobceRow)->setObjectName(QStringLiteral("VYROBCE"));
    f1->addRow(QStringLiteral("Výrobce:"), vyrobceRow);
    f1->addRow(QStringLiteral("Číslo výkresu:"), line(QStringLiteral("CISLOVYKRESU"), p1));
    f1->addRow(QStringLiteral("Zařízení při mech. pájení:"), line(QStringLiteral("ZARIZENI"), p1));
    auto *popis = new QPlainTextEdit(p1);
    popis->setObjectName(QStringLiteral("POPIS"));
    f1->addRow(QStringLiteral("Popis:"), popis);

    // 2
    QWizardPage *p2 = AddPage(wcpBPS, QStringLiteral("Základní údaje BPS"),
                              QStringLiteral("Zde vyplňte technické údaje o BPS a stiskněte \"Další\""));
    auto *f2 = new QFormLayout(p2);
    FTvar = new TMLookupComboBox(p2);
    FTvar->setObjectName(QStringLiteral("TVAR"));
    FTvar->SetKeyFieldNames(QStringLiteral("TVAR"));
    FTvar->SetListFieldName(QStringLiteral("POPIS"));
    // Without a resolver the shape box simply gets no list.
    if (const auto &resolver = TMEditRepository::ListResolver())
        FTvar->SetListSource(resolver(QStringLiteral("dsTvar")));
    f2->addRow(QStringLiteral("Tvar spoje:"), FTvar);
    // The joint kinds of the list, and any other typed ("OB").
    FDruh = new QComboBox(p2);
    FDruh->setObjectName(QStringLiteral("DRUH"));
    FDruh->setEditable(true);
    if (const auto &resolver = TMEditRepository::ListResolver())
        if (QAbstractItemModel *kinds = resolver(QStringLiteral("dsDruhPajenehoSpoje"))) {
            const int column = TMLookupComboBox::FieldColumn(*kinds, QStringLiteral("DRUH"));
            // If the list has no DRUH column the negative index ends the loop before the first
            // row; the box stays empty but can still be typed into.
            for (int r = 0; column >= 0 && r < kinds->rowCount(); ++r) {
                const QString code = kinds->index(r, column).data(Qt::EditRole).toString().trimmed();
                // Text items: the row takes the text shown, typed or chosen.
                if (!code.isEmpty())
                    FDruh->addItem(code);
            }
        }
    // A combo box selects its first item as soon as one is added. Without this reset a new BPS
    // would show a joint kind nobody has chosen.
    FDruh->setCurrentIndex(-1);
    f2->addRow(QStringLiteral("Druh spoje:"), FDruh);
    FZaklmat1 = new TMLookupComboBox(p2);
    FZaklmat1->setObjectName(QStringLiteral("ZAKLMAT1"));
    FZaklmat2 = new TMLookupComboBox(p2);
    FZaklmat2->setObjectName(QStringLiteral("ZAKLMAT2"));
    // Both material boxes share one model over FZaklmat, so opening that dataset once in Prepare
    // serves the two of them.
    auto *materials = new db::DataSetModel(FZaklmat.get(), this);
    for (TMLookupComboBox *box : {FZaklmat1, FZaklmat2}) {
        box->SetKeyFieldNames(QStringLiteral("ZAKLMAT"));
        box->SetListFieldName(QStringLiteral("ZAKLMAT"));
        box->SetListSource(materials);
    }
    // Puts two editors side by side in one form row. The layout moves them under the new row
    // widget, and the recursive search for bindable editors still finds them there.
    auto pair = [p2](QWidget *A, QWidget *B) {
        auto *row = new QWidget(p2);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(A);
        l->addWidget(new QLabel(QStringLiteral("Specifikace:"), row));
        l->addWidget(B);
        return row;
    };
    f2->addRow(QStringLiteral("1. základní materiál:"), pair(FZaklmat1, line(QStringLiteral("ZAKLMAT1SPEC"), p2)));
    f2->addRow(QStringLiteral("2. základní materiál:"), pair(FZaklmat2, line(QStringLiteral("ZAKLMAT2SPEC"), p2)));
    // Number editors also enter FNumberEdits, through which they are formatted on loading and
    // parsed on storing.
    FTloustka = NumberEditor(QStringLiteral("TLOUSTKA"), p2);
    f2->addRow(QStringLiteral("Pájená tlouštka:"), FTloustka);
    FPrumer = NumberEditor(QStringLiteral("PRUMER"), p2);
    // The label is kept in a field so that DependencyRule can disable it together with its editor.
    FPrumerLabel = new QLabel(QStringLiteral("Průměr trubky:"), p2);
    f2->addRow(FPrumerLabel, FPrumer);
    FPreplatovani = NumberEditor(QStringLiteral("PREPLATOVANI"), p2);
    f2->addRow(QStringLiteral("Délka přeplátování:"), FPreplatovani);
    f2->addRow(QStringLiteral("Uchycení:"), line(QStringLiteral("UCHYCENI"), p2));
    FOhrevPlyny = new QComboBox(p2);
    FOhrevPlyny->setObjectName(QStringLiteral("OHREVPLYNY"));
    FOhrevPlyny->setEditable(true);
    // The suggestions; "propan / vzduch" as the exam dialog writes it.
    FOhrevPlyny->addItems({QStringLiteral("acetylen / kyslík"), QStringLiteral("acetylen / vzduch"),
                           QStringLiteral("zemní plyn / kyslík"), QStringLiteral("zemní plyn / vzduch"),
                           QStringLiteral("propan / kyslík"), QStringLiteral("propan / vzduch")});
    FOhrevPlyny->setCurrentIndex(-1);
    f2->addRow(QStringLiteral("Ohřev / plyny:"), FOhrevPlyny);
    f2->addRow(QStringLiteral("Čištění před pájením:"), line(QStringLiteral("CISTENIPRED"), p2));
    f2->addRow(QStringLiteral("Čištění po pájení:"), line(QStringLiteral("CISTENIPO"), p2));
    f2->addRow(QStringLiteral("Poznámky:"), line(QStringLiteral("POZNAMKA"), p2));

    // 3, 4
    BuildImagesPage(AddPage(wcpImages, QStringLiteral("Tvar spoje a postup pájení"),
                            QStringLiteral("Pokud chcete při tisku BPS zobrazit tvar spoje a postup pájení, můžete je "
                                           "zadat pomocí obrázků. Tvar spoje ani postup pájení nejsou povinné.")));
    BuildLayersPage(AddPage(wcpVrstvy, QStringLiteral("Jednotlivé vrstvy postupu pájení"),
                            QStringLiteral("Zde zadejte jednotlivé vrstvy BPS a jejich parametry. Vrstvy nejsou "
                                           "povinné, ale pro správnou činnost při tisku protokolu je nutno zadat "
                                           "alespoň jednu vrstvu. Pro uložení BPS stiskněte \"Uložit\".")));
}

// PrepareHeader must come first, because ReadTransaction takes its answer from the header set
// there.
void TFormWizardBPS::Prepare(db::DataSet &AHeader)
{
    PrepareHeader(AHeader);
    // The fixed material list of EN 13133 in the header's transaction.
    FZaklmat->SetDatabase(AHeader.Database());
    FZaklmat->SetTransaction(ReadTransaction());
    FZaklmat->SetSelectSQL(QStringLiteral("select * from ZAKLMAT_POPIS ZP\n"
                                          "where exists(select * from ZAKLMAT ZM\n"
                                          "where ZAKLMAT = ZP.ZAKLMAT and CISLOEN = 13133)"));
    // Open before PrepareFinish loads the editors, so that the two material boxes already have
    // rows to match their values against.
    FZaklmat->Open();
    PrepareFinish();

    // Shape and kind post at once and run the rule; the diameter posts at
    // once and has no dependants.
    ConnectDependentEditor(FTvar);
    ConnectDependentEditor(FDruh);
    // The signals are connected after loading, so nothing has run the rules for the loaded row
    // yet. These two calls set the enabled state to match it, and also empty a diameter or overlap
    // length that does not fit its shape or kind.
    DependencyRule(FTvar);
    DependencyRule(FDruh);
}

void TFormWizardBPS::DependencyRule(QWidget *AEditor)
{
    // The rule writes to the header, which is possible in edit or insert state alone.
    if (!IsEditing(FHeader))
        return;
    if (AEditor == FTvar) {
        const bool pipe = FTvar->KeyValue().toString().trimmed() == QLatin1String("T");
        FPrumer->setEnabled(pipe);
        FPrumerLabel->setEnabled(pipe);
        // Both the editor and the field are emptied. If the text stayed, the next StoreEditors
        // would parse it and write the old diameter back into the row.
        if (!pipe) {
            FPrumer->clear();
            FHeader->SetValue(QStringLiteral("PRUMER"), QVariant());
        }
    } else if (AEditor == FDruh) {
        // Takes the text and not a list index, since the kind may be typed: "O" and "OB" enable
        // the length, an empty text disables and clears it.
        const bool overlap = IsOverlapKind(FDruh->currentText().trimmed());
        FPreplatovani->setEnabled(overlap);
        // A disabled overlap length would otherwise stay in the row and go
        // on into exam records: it is cleared like the diameter.
        if (!overlap) {
            FPreplatovani->clear();
            FHeader->SetValue(QStringLiteral("PREPLATOVANI"), QVariant());
        }
    }
}

// Called for steps in both directions; a raised error keeps the user on the page. Forward is told
// from the order of TPage, so its values must follow the page sequence.
void TFormWizardBPS::LeavePage(int AFrom, int ATo)
{
    const bool forward = ATo > AFrom;
    StoreEditors();
    if (AFrom == wcpWelcome) {
        if (forward && FNumber->text().trimmed().isEmpty())
            RaiseControlDataError(FNumber, QStringLiteral("BPS je nutno zadat"));
        // Compares the stored number with the one the row had before, so it relies on StoreEditors
        // having run above.
        CheckUniqueness();
        StoreType();
        if (FQualified->isChecked() && FBPAR->text().trimmed().isEmpty())
            RaiseControlDataError(FBPAR, QStringLiteral("U kvalifikované BPS je nutno zadat č. schvalovacího protokolu BPAR"));
    } else if (AFrom == wcpBPS && forward) {
        // Going back skips the technical checks, so a half-filled page can be left that way; what
        // was typed has been stored already.
        CheckTechnical();
    } else if (AFrom == wcpImages && forward) {
        // The pictures go into the row before it is posted, otherwise the post would not contain
        // them.
        FImages->Store();
        PostHeaderKeepEditing();
    }
}

// Checks the stored row, not the widgets, and stops at the first gap. Save calls it directly as
// well, hence its own StoreEditors.
void TFormWizardBPS::CheckTechnical()
{
    StoreEditors();
    db::DataSet &h = *FHeader;
    auto missing = [&h](const QString &AField) { return h.Value(AField).toString().trimmed().isEmpty(); };
    if (missing(QStringLiteral("BPS")))
        RaiseControlDataError(FNumber, QStringLiteral("BPS je nutno zadat"));
    // Mechanisation sits on the first page, but leaving that page does not ask for it; it is
    // demanded from here on.
    if (missing(QStringLiteral("STUPENMECHANIZACE")))
        RaiseControlDataError(FMechanisation, QStringLiteral("Stupeň mechanizace je nutno zadat"));
    if (missing(QStringLiteral("TVAR")))
        RaiseControlDataError(FTvar, QStringLiteral("Tvar zkuzkušebního vzorku je nutno zadat"));
    if (missing(QStringLiteral("DRUH")))
        RaiseControlDataError(FDruh, QStringLiteral("Druh pájeného spoje je nutno zadat"));
    if (missing(QStringLiteral("ZAKLMAT1")))
        RaiseControlDataError(FZaklmat1, QStringLiteral("Základní materiál je nutno zadat"));
    // An empty number editor is stored as null, so this asks for an entry and accepts a typed 0.
    if (h.IsNull(QStringLiteral("TLOUSTKA")))
        RaiseControlDataError(FTloustka, QStringLiteral("Tloušťku zkušebního kusu je nutno zadat"));
    if (h.Value(QStringLiteral("TVAR")).toString().trimmed() == QLatin1String("T") && h.IsNull(QStringLiteral("PRUMER")))
        RaiseControlDataError(FPrumer, QStringLiteral("Průměr trubky zkušebního kusu je nutno zadat"));
    if (h.Value(QStringLiteral("DRUH")).toString().trimmed() == QLatin1String("O") && h.IsNull(QStringLiteral("PREPLATOVANI")))
        RaiseControlDataError(FPreplatovani, QStringLiteral("Délku přeplátování je nutno zadat"));
}

// ------------------------------------------------------------ entry points

bool EditBPS(db::DataSet &AHeader)
{
    // The result is true after Save has committed; otherwise RunDocumentWizard has undone the
    // changes.
    TFormWizardBPS wizard;
    return RunDocumentWizard(wizard, AHeader);
}

bool EditBPSByNumber(const QString &ANumber)
{
    return EditDocumentByNumber(QStringLiteral("BPS"), ANumber, EditBPS);
}
