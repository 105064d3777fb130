#pragma once
// The editor definitions shared by the data forms: one factory that makes
// (or prepares) the editor of a named item, so that a birth number, a
// welder ID, a card number, a company or a country is edited the same way
// in every window. An item is a masked line edit (a regular expression the
// whole text must match, optionally upper case, optionally a check with a
// Czech message), one of a few special editors (e-mail with a Send button,
// folder, district, safety-training date, Boolean pictures, polarity) or a
// lookup box over a list of the presets module found by its data-source
// name.
//
// The services the editors need (the lists, the company and country
// pickers, the folder dialog, the mail program) are hooks that the program
// sets once; tests set their own.

#include "core/UMGridStyles.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QUrl;
class QWidget;

// The kinds of editor an item makes.
enum class TMEditItemKind {
    Mask,       // QLineEdit with the item's mask
    EMail,      // QLineEdit with a Send button
    SelectDir,  // read-only QLineEdit with a folder button
    Okres,      // QLineEdit with the districts as suggestions
    DateBezp,   // QDateEdit of a safety-training date
    Boolean,    // QComboBox of the two Boolean pictures
    Combo,      // QComboBox of fixed texts
    Lookup,     // TMLookupComboBox over a list
};

// The pickers of the company and country lookups: choose a row (a window
// of the registers) and write its key into the editor (the lookup box);
// answer whether one was chosen.
enum class TMEditPicker { None, Company, State };

struct TMEditItem
{
    QString Name;
    TMEditItemKind Kind = TMEditItemKind::Mask;
    // Mask: the regular expression in the editor's mask language (a quoted
    // 'x' is the literal x); the whole text must match it. Empty: any text.
    QString Mask;
    bool UpperCase = false;
    // The item's own check of a finished text: the Czech message, or empty
    // when the text is accepted. nullptr: every text is accepted.
    QString (*Check)(const QString &AText) = nullptr;
    // Combo: the texts offered.
    QStringList Items;
    // Lookup: the list's data-source name ("dsStaty"), the key field(s)
    // separated by ";", the field shown.
    QString DataSource;
    QString KeyFields;
    QString ListField;
    // Lookup: only the rows whose field RowFilterField holds RowFilterValue.
    QString RowFilterField;
    QString RowFilterValue;
    TMEditPicker Picker = TMEditPicker::None;
};

class TMEditRepository
{
public:
    // The item names.
    static inline const QString cxermeRC = QStringLiteral("cxermeRC");
    static inline const QString cxermeFindRC = QStringLiteral("cxermeFindRC");
    static inline const QString cxermeFindRCIDSvarece = QStringLiteral("cxermeFindRCIDSvarece");
    static inline const QString cxerIDSvarece = QStringLiteral("cxerIDSvarece");
    static inline const QString cxermeFindIDSvarece = QStringLiteral("cxermeFindIDSvarece");
    static inline const QString cxerPrukaz = QStringLiteral("cxerPrukaz");
    static inline const QString cxermeKartaPerioda = QStringLiteral("cxermeKartaPerioda");
    static inline const QString cxermeKartaDelnik = QStringLiteral("cxermeKartaDelnik");
    static inline const QString cxermeCisloVysvedceni = QStringLiteral("cxermeCisloVysvedceni");
    static inline const QString cxermeCisloZkousky = QStringLiteral("cxermeCisloZkousky");
    static inline const QString cxermeZO = QStringLiteral("cxermeZO");
    static inline const QString cxermeATBPlasty = QStringLiteral("cxermeATBPlasty");
    static inline const QString cxermeEvCislo = QStringLiteral("cxermeEvCislo");
    static inline const QString cxermeTelephonNumber = QStringLiteral("cxermeTelephonNumber");
    static inline const QString cxermeEMail = QStringLiteral("cxermeEMail");
    static inline const QString cxerbeSelectDir = QStringLiteral("cxerbeSelectDir");
    static inline const QString cxerteOkres = QStringLiteral("cxerteOkres");
    static inline const QString cxerdeBezp = QStringLiteral("cxerdeBezp");
    static inline const QString cxericbBoolean = QStringLiteral("cxericbBoolean");
    static inline const QString cxerPolarita = QStringLiteral("cxerPolarita");
    static inline const QString cxerZnamka = QStringLiteral("cxerZnamka");
    static inline const QString cxerVyhovel = QStringLiteral("cxerVyhovel");
    static inline const QString cxerPodnik = QStringLiteral("cxerPodnik");
    static inline const QString cxerPodnikFixed = QStringLiteral("cxerPodnikFixed");
    static inline const QString cxerlcbStat = QStringLiteral("cxerlcbStat");
    static inline const QString cxerlcbPoloha = QStringLiteral("cxerlcbPoloha");
    static inline const QString cxerlcbZaklMat = QStringLiteral("cxerlcbZaklMat");
    static inline const QString cxerlcbSkoly = QStringLiteral("cxerlcbSkoly");
    static inline const QString cxerlcbTechnologove = QStringLiteral("cxerlcbTechnologove");
    static inline const QString cxerlcbTypOdber = QStringLiteral("cxerlcbTypOdber");
    static inline const QString cxerlcbCisloEN = QStringLiteral("cxerlcbCisloEN");
    static inline const QString cxerlcbDivize = QStringLiteral("cxerlcbDivize");
    static inline const QString cxerlcbText705Zaskoleni = QStringLiteral("cxerlcbText705Zaskoleni");
    static inline const QString cxerlcbTextZakladni = QStringLiteral("cxerlcbTextZakladni");
    static inline const QString cxerlcbOchrPlyn = QStringLiteral("cxerlcbOchrPlyn");
    static inline const QString cxerlcbMetoda = QStringLiteral("cxerlcbMetoda");
    static inline const QString cxerlcbPridmat = QStringLiteral("cxerlcbPridmat");
    static inline const QString cxerlcbDruhSpoje = QStringLiteral("cxerlcbDruhSpoje");
    static inline const QString cxerlcbSmerSvarovani = QStringLiteral("cxerlcbSmerSvarovani");
    static inline const QString cxerlcbTestSystem = QStringLiteral("cxerlcbTestSystem");
    static inline const QString cxerlcbTPGExamType = QStringLiteral("cxerlcbTPGExamType");
    static inline const QString cxerlcbATBPlasty = QStringLiteral("cxerlcbATBPlasty");
    static inline const QString cxerlcbStupenMechanizace = QStringLiteral("cxerlcbStupenMechanizace");
    static inline const QString cxerlcbZpusobNanaseniPejky = QStringLiteral("cxerlcbZpusobNanaseniPejky");
    static inline const QString cxerlcbSmerNanaseniPajky = QStringLiteral("cxerlcbSmerNanaseniPajky");
    static inline const QString cxerlcbPajky = QStringLiteral("cxerlcbPajky");
    static inline const QString cxerlcbPrenosKovu = QStringLiteral("cxerlcbPrenosKovu");
    static inline const QString cxerlcbPridmatSkupina = QStringLiteral("cxerlcbPridmatSkupina");
    static inline const QString cxerlcbPodnikID = QStringLiteral("cxerlcbPodnikID");
    static inline const QString cxerlcbPlastySkupiny = QStringLiteral("cxerlcbPlastySkupiny");
    static inline const QString cxerlcbPlastyModuly = QStringLiteral("cxerlcbPlastyModuly");

    // The masks with an alternative, as the editors take them.
    static inline const QString RCMask = QStringLiteral(R"((\d\d\.){2}(\d\d)\/((\d{2}|[a-zA-Z]{2})\d{1,2}))");
    static inline const QString FindRCIDMask =
        QStringLiteral(R"(((\d\d\.){2}(\d\d)\/((\d{2}|[a-zA-Z]{2})\d{1,2})|ID' '\-?\d{1,12}))");
    static inline const QString EMailPattern =
        QStringLiteral(R"([A-Za-z]+(\.?[A-Za-z0-9\-\_])+@[A-Za-z0-9]+(\.?[A-Za-z0-9\-\_])+)");

    // The items, in their order; nullptr for a name that is no item.
    static const QList<TMEditItem> &Items();
    static const TMEditItem *Item(const QString &AName);

    // A new editor of the item AItemName (an unknown name raises): a
    // QLineEdit, QDateEdit, QComboBox or TMLookupComboBox; a company or
    // country lookup comes as a row of the lookup box and its "…" picker
    // button (LookupCombo finds the box).
    static QWidget *Create(const QString &AItemName, QWidget *AParent);
    // Prepares an editor made elsewhere as the item says; the editor must be
    // of the item's class (else raises). The pickers' button comes only
    // with Create.
    static void Apply(QWidget *AEditor, const QString &AItemName);
    // A date editor that may hold no date (shown blank): DateValue and
    // SetDateValue read and set it.
    static void ApplyNullableDate(QDateEdit &AEdit);
    // A new date editor of AParent made so by ApplyNullableDate.
    static QDateEdit *CreateNullableDate(QWidget *AParent);
    // A window's own masked editor (a mask no item has): the typing rules of
    // the items' masks, upper case when asked.
    static void ApplyMask(QLineEdit &AEdit, const QString &AMask, bool AUpperCase);
    // The item an editor was made for; empty for another widget.
    static QString ItemName(const QWidget *AEditor);
    // The lookup box of a lookup editor (the editor itself, or the box in
    // a row with a picker button); nullptr for other editors.
    static QComboBox *LookupCombo(QWidget *AEditor);

    // The rules without a widget.
    // Whether AText matches the item's mask as a whole (the empty text
    // always does: a field may be cleared). An item without a mask accepts
    // everything.
    static bool MaskAccepts(const QString &AItemName, const QString &AText);
    // The item's check of a finished text: the Czech message, or empty
    // when the text is accepted (always empty for items without a check).
    static QString CheckText(const QString &AItemName, const QString &AText);
    // The check of the editor's current text.
    static QString Validate(const QWidget *AEditor);
    // Whether the trimmed text is an e-mail address as a whole.
    static bool IsEMailAddress(const QString &AText);
    // The background of a safety-training date (empty: None; older than 24
    // months: Error; older than 21 months: DontKnow; else None).
    static TMGridStyle BezpStyle(const QDate &ADate, const QDate &AToday);
    // The date of a date editor made for an item: Null while it is empty.
    static QVariant DateValue(const QDateEdit &AEditor);
    static void SetDateValue(QDateEdit &AEditor, const QVariant &AValue);

    // The services.
    using TListResolver = std::function<QAbstractItemModel *(const QString &ADataSourceName)>;
    using TPicker = std::function<bool(QWidget *AEditor)>;
    using TFolderDialog = std::function<QString(QWidget *AParent, const QString &ACaption, const QString &ADir)>;
    using TUrlOpener = std::function<bool(const QUrl &AUrl)>;

    // The lists of the lookups and districts by data-source name; nullptr
    // when there is none. A new resolver reports each missing list again.
    static const TListResolver &ListResolver();
    static void SetListResolver(TListResolver AResolver);
    // The pickers of the company and country lookups; unset, the button
    // tells that this part of the program is not available yet.
    static const TPicker &SelectCompanyForEdit();
    static void SetSelectCompanyForEdit(TPicker APicker);
    static const TPicker &SelectStateForEdit();
    static void SetSelectStateForEdit(TPicker APicker);
    // The folder dialog: the chosen folder or empty (unset: the standard
    // dialog).
    static void SetFolderDialog(TFolderDialog ADialog);
    // Opens a mailto: address in the desktop's mail program (unset: the
    // desktop services); answers whether it could.
    static void SetUrlOpener(TUrlOpener AOpener);
};
