/*
 * Builds and equips the editors of the data windows from a table of named items. Create picks the
 * widget for an item's kind and hands it to Apply, which adds the mask, list, button or colouring
 * and finally stores the item's name on the widget; ItemName and Validate find the item again
 * through that name. Typing is governed by a validator, while the checks of finished values run
 * when the focus leaves. Lists, pickers, the folder dialog and the URL opener come from one shared
 * set of services. The list resolver has to be set before lookups are applied, because it is asked
 * only then.
 */
#include "core/UMEditRepository.h"

#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMain.h"
#include "core/MEExceptions.h"
#include "core/base/MEUtils.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEWelderPersonData.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QToolButton>
#include <QUrl>
#include <QValidator>

namespace {

// The dynamic property that names an editor's item.
constexpr char cItemProperty[] = "editRepositoryItem";

// ---------------------------------------------------------------- services

struct TServices
{
    // Asked once while an item is applied; an editor keeps the list it got even when the resolver
    // is replaced later.
    TMEditRepository::TListResolver Resolver;
    // The pickers, the folder dialog and the URL opener are looked up at the click, so setting
    // them later also reaches editors that already exist.
    TMEditRepository::TPicker SelectCompany;
    TMEditRepository::TPicker SelectState;
    TMEditRepository::TFolderDialog FolderDialog;
    TMEditRepository::TUrlOpener UrlOpener;
    // The items whose list was reported missing since the resolver was set.
    QSet<QString> ReportedMissing;
};

TServices &Services()
{
    // One set for the whole program, built at the first use. Nothing locks it, so it belongs to
    // the GUI thread like the editors themselves.
    static TServices services;
    return services;
}

// ------------------------------------------------------------------ masks

// The mask language writes a literal between single quotes ('x'); the
// rest is a regular expression.
QString MaskToRegExp(const QString &AMask)
{
    QString result;
    for (qsizetype i = 0; i < AMask.size(); ++i) {
        const QChar c = AMask.at(i);
        // An escape is copied as a pair, so that an escaped quote does not open a literal.
        if (c == u'\\' && i + 1 < AMask.size()) {
            result += c;
            result += AMask.at(++i);
        } else if (c == u'\'') {
            // A quote that is never closed takes the rest of the mask as its literal. For \d'.'\d
            // the quotes stand at 2 and 4, the text between them is escaped to \. and the result
            // is \d\.\d.
            const qsizetype end = AMask.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? AMask.size() : end;
            result += QRegularExpression::escape(AMask.mid(i + 1, stop - i - 1));
            i = stop;
        } else {
            result += c;
        }
    }
    return result;
}

// The characters a mask holds as literals (escaped or quoted), which the
// editor puts in by itself where the mask expects them.
QString MaskLiterals(const QString &AMask)
{
    // Holds each literal once, in the order of its first appearance. TMMaskValidator tries them in
    // this order and takes the first that fits.
    QString literals;
    const auto add = [&literals](QChar c) {
        if (!literals.contains(c))
            literals += c;
    };
    for (qsizetype i = 0; i < AMask.size(); ++i) {
        const QChar c = AMask.at(i);
        if (c == u'\\' && i + 1 < AMask.size()) {
            const QChar next = AMask.at(++i);
            // An escaped letter or digit has a meaning of its own in a regular expression, such as
            // \d, and is no literal. The card mask (\d){1,2}\-\d{6}\-[a-zA-Z]? therefore yields
            // just "-".
            if (!next.isLetterOrNumber())
                add(next);
        } else if (c == u'\'') {
            for (++i; i < AMask.size() && AMask.at(i) != u'\''; ++i)
                add(AMask.at(i));
        }
    }
    return literals;
}

QRegularExpression MaskRegExp(const QString &AMask)
{
    // Anchored at both ends, so the whole text has to match; otherwise seven digits would pass a
    // mask of six by matching a part of them.
    return QRegularExpression(QRegularExpression::anchoredPattern(MaskToRegExp(AMask)));
}

// The state of a text under a mask: the empty text is acceptable (a field
// may be cleared); a beginning of a matching text is intermediate.
QValidator::State MaskState(const QRegularExpression &ARegExp, const QString &AText)
{
    if (AText.isEmpty())
        return QValidator::Acceptable;
    // A complete match wins over a partial one, so "12" under \d{1,6} is acceptable although more
    // digits could follow. Under [a-zA-Z]\d{6}, "A12" is intermediate, "A123456" acceptable and
    // "1" invalid.
    const QRegularExpressionMatch m = ARegExp.match(AText, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (m.hasMatch())
        return QValidator::Acceptable;
    return m.hasPartialMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

bool MatchesMask(const QString &AMask, const QString &AText)
{
    // A mere beginning of a matching text is not a match here, unlike during typing.
    return AMask.isEmpty() || MaskState(MaskRegExp(AMask), AText) == QValidator::Acceptable;
}

// The typing rule of a masked editor: what the mask cannot take is refused,
// the literals of the mask ("85.01.01/" of a birth number, the dashes of a
// card number) are put in where the mask expects them, and upper-case items
// upper-case what is typed.
class TMMaskValidator : public QValidator
{
public:
    // FAnyText is kept apart because an empty mask compiles to an expression that matches only the
    // empty text.
    TMMaskValidator(const QString &AMask, bool AUpperCase, QObject *AParent)
        : QValidator(AParent), FRegExp(MaskRegExp(AMask)), FLiterals(MaskLiterals(AMask)), FUpperCase(AUpperCase),
          FAnyText(AMask.isEmpty())
    {
    }

    State validate(QString &AInput, int &APos) const override
    {
        // Upper-casing comes first, so the mask judges the text as it will stand in the editor. It
        // replaces character by character, which keeps the length and the cursor position right.
        if (FUpperCase)
            for (QChar &c : AInput)
                c = c.toUpper();
        // Without a mask every text is taken, only upper-cased.
        if (FAnyText)
            return Acceptable;
        // Only a text the mask refuses is typed again; an intermediate one is left as the user
        // wrote it.
        const State state = MaskState(FRegExp, AInput);
        return state == Invalid ? Retype(AInput, APos) : state;
    }

    // A finished text that lacks only a literal at its end gets it.
    void fixup(QString &AInput) const override
    {
        // A line edit calls this when editing ends with a text that is not acceptable. "1-123456"
        // under the card mask lacks its second dash: with "-" added it matches and is taken. At
        // most one literal is added, and a text that needs more stays unchanged.
        if (MaskState(FRegExp, AInput) != Intermediate)
            return;
        for (QChar c : FLiterals)
            if (MaskState(FRegExp, AInput + c) == Acceptable) {
                AInput += c;
                return;
            }
    }

private:
    // The text typed again character by character, with a literal put in
    // wherever a character fits only after one.
    State Retype(QString &AInput, int &APos) const
    {
        // Typing 3 after "12" in a card number gives "123", which the mask refuses. Here "1" and
        // "12" are taken again, "123" fails, "12-3" fits as a beginning, and the editor shows
        // "12-3". The same loop puts the dashes into a number pasted without them.
        QString typed;
        int pos = 0;
        for (qsizetype i = 0; i < AInput.size(); ++i) {
            QString next = typed + AInput.at(i);
            if (MaskState(FRegExp, next) == Invalid) {
                bool fits = false;
                // One literal at most is tried before each character, so a place in the mask with
                // two literals in a row is not bridged.
                for (QChar c : FLiterals) {
                    next = typed + c + AInput.at(i);
                    if (MaskState(FRegExp, next) != Invalid) {
                        fits = true;
                        break;
                    }
                }
                // Leaves before AInput and APos are assigned, so a refused text is handed back
                // without any inserted literals.
                if (!fits)
                    return Invalid;
            }
            typed = next;
            // The cursor follows the last character that stood before it, counting the inserted
            // literals: in the "12-3" case it moves from 3 to 4.
            if (i < APos)
                pos = int(typed.size());
        }
        AInput = typed;
        APos = pos;
        return MaskState(FRegExp, typed);
    }

    QRegularExpression FRegExp;
    QString FLiterals;
    bool FUpperCase;
    bool FAnyText;
};

// ----------------------------------------------------------------- checks

const QString cInvalidWelderID = QStringLiteral("ID svářeče není platné");

// Whether AValue is a welder ID (a multiple of 11), by the rule of the
// welder records.
bool IsWelderID(qint64 AValue)
{
    // The rule reports a bad number by raising, which is turned into an answer here so that the
    // callers can word their own message.
    try {
        TMEWelderIDRec::CheckValidWelderID(AValue);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// A welder ID: a number that is no multiple of 11 is refused; a text that
// is no number passes.
QString CheckIDSvarece(const QString &AText)
{
    qint64 value = 0;
    try {
        // The item's mask lets through at most 12 digits, which fit into 64 bits. Text set by code
        // does not pass the mask, so the conversion can still fail.
        value = examrules::StrToInt64(AText);
    } catch (const EConvertError &) {
        return {};
    }
    return IsWelderID(value) ? QString() : cInvalidWelderID;
}

// The welder-ID search box: the text must be a number and a multiple of
// 11. The empty box searches nothing and passes.
QString CheckFindIDSvarece(const QString &AText)
{
    // Has to come before the conversion, because a failed conversion is an error in this check,
    // whereas CheckIDSvarece lets it pass.
    if (AText.isEmpty())
        return {};
    qint64 value = 0;
    try {
        value = examrules::StrToInt64(AText);
    } catch (const EConvertError &e) {
        return cInvalidWelderID + QStringLiteral(":\r\n") + e.Message();
    }
    return IsWelderID(value) ? QString() : cInvalidWelderID;
}

// One or two digits, a dash, six digits, a dash and an optional letter: "12-345678-" and
// "12-345678-A" both match. The item's typing rule and CheckPrukaz share it, so a change here
// affects both.
const QString cPrukazMask = QStringLiteral(R"((\d){1,2}\-\d{6}\-[a-zA-Z]?)");

// A welder card number: the mask and the card-number decoder must both take
// it. No card number passes.
QString CheckPrukaz(const QString &AText)
{
    if (AText.isEmpty())
        return {};
    int part1 = 0;
    QString part2;
    QString part3;
    // The mask is tested first, so the decoder only gets a text of the right form. The decoded
    // parts are dropped; only whether decoding succeeded counts.
    if (!MatchesMask(cPrukazMask, AText) || !TPrukazRec::DecodePrukaz(AText, part1, part2, part3, false))
        return QStringLiteral("Zadané číslo svářečského průkazu není platné");
    return {};
}

// Checks a line edit's text when the user leaves it (not when the window
// is only deactivated or a popup opens): a refused text is shown as a
// warning and the editor gets the focus back.
class TMEditCheckFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Answers false throughout, so the editor still handles its focus event itself.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // The warning box takes the focus too; FShowing keeps a focus loss during that time from
        // queueing a second check.
        if (AEvent->type() == QEvent::FocusOut && !FShowing) {
            // The queued call can outlive the editor, hence the QPointer: Check then gets a null
            // object and ends. The filter is a child of the editor, and a call queued for a
            // deleted filter is dropped by Qt.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(AEvent)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                // After the focus has moved: a box in the middle of the move
                // would leave the focus between two controls.
                QMetaObject::invokeMethod(this, [this, editor = QPointer<QObject>(AWatched)] { Check(editor); },
                                          Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check(QObject *AWatched)
    {
        auto *editor = qobject_cast<QLineEdit *>(AWatched);
        if (!editor)
            return;
        // The text is read now and not when the focus left, so a correction made in between
        // counts.
        const QString error = TMEditRepository::Validate(editor);
        if (error.isEmpty())
            return;
        FShowing = true;
        ShowWarning(error);
        FShowing = false;
        // Comes after the box is closed, since a focus set while it was open would not stay with
        // the editor. The whole text is then selected so that typing replaces it.
        EMEControlDataError::FocusErrorControl(editor);
        editor->selectAll();
    }

    bool FShowing = false;
};

// ------------------------------------------------------------------ items

TMEditItem MaskItem(const QString &AName, const QString &AMask, bool AUpperCase,
                    QString (*ACheck)(const QString &) = nullptr)
{
    // Leaves Kind at the default of TMEditItem. Without ACheck the item has only its typing rule,
    // and ApplyMaskItem installs no focus filter.
    TMEditItem item;
    item.Name = AName;
    item.Mask = AMask;
    item.UpperCase = AUpperCase;
    item.Check = ACheck;
    return item;
}

// AItems matters for the Combo kind alone; Apply does not read it for the others.
TMEditItem KindItem(const QString &AName, TMEditItemKind AKind, const QStringList &AItems = {})
{
    TMEditItem item;
    item.Name = AName;
    item.Kind = AKind;
    item.Items = AItems;
    return item;
}

// AKeyFields names the columns that identify a row and may hold several separated by ";", as
// CustomerItem does. AListField is the column given to the box for display.
TMEditItem LookupItem(const QString &AName, const QString &ADataSource, const QString &AKeyFields,
                      const QString &AListField, TMEditPicker APicker = TMEditPicker::None)
{
    TMEditItem item;
    item.Name = AName;
    item.Kind = TMEditItemKind::Lookup;
    item.DataSource = ADataSource;
    item.KeyFields = AKeyFields;
    item.ListField = AListField;
    item.Picker = APicker;
    return item;
}

TMEditItem CustomerItem(const QString &AName, const QString &ATypOdber)
{
    // Schools and technologists come from the same data source; the row filter set below is all
    // that separates them, so the type is also part of the key.
    TMEditItem item = LookupItem(AName, QStringLiteral("dsOdber"), QStringLiteral("TYPODBER;ZO;DIVIZE;EVCISLO"),
                                 QStringLiteral("C_EVCISLO"));
    item.RowFilterField = QStringLiteral("TYPODBER");
    item.RowFilterValue = ATypOdber;
    return item;
}

// Item answers the first entry with a given name, so a second entry of the same name would never
// be reached. A new kind needs its case in both Create and Apply.
QList<TMEditItem> MakeItems()
{
    using R = TMEditRepository;
    const QString zkratka = QStringLiteral("ZKRATKA");
    const QString popis = QStringLiteral("POPIS");
    // A certificate card: one letter (a letter class: a comma is no letter)
    // and six digits.
    const QString karta = QStringLiteral("[a-zA-Z]\\d{6}");
    return {
        MaskItem(R::cxermeRC, R::RCMask, true),
        MaskItem(R::cxermeFindRC, R::RCMask, true),
        MaskItem(R::cxermeFindRCIDSvarece, R::FindRCIDMask, true),
        MaskItem(R::cxerIDSvarece, QStringLiteral("\\d{1,12}"), false, CheckIDSvarece),
        MaskItem(R::cxermeFindIDSvarece, QStringLiteral("\\-?\\d{1,12}"), false, CheckFindIDSvarece),
        MaskItem(R::cxerPrukaz, cPrukazMask, true, CheckPrukaz),
        MaskItem(R::cxermeKartaPerioda, karta, true),
        MaskItem(R::cxermeKartaDelnik, karta, true),
        MaskItem(R::cxermeCisloVysvedceni, QStringLiteral("\\d{1,8}"), false),
        MaskItem(R::cxermeCisloZkousky, QStringLiteral("\\d{1,6}"), false),
        MaskItem(R::cxermeZO, QStringLiteral("\\d{1,2}"), false),
        MaskItem(R::cxermeATBPlasty, QStringLiteral("\\d{1,2}"), false),
        MaskItem(R::cxermeEvCislo, QStringLiteral("(\\d){0,3}"), false),
        MaskItem(R::cxermeTelephonNumber, QString(), false),
        KindItem(R::cxermeEMail, TMEditItemKind::EMail),
        KindItem(R::cxerbeSelectDir, TMEditItemKind::SelectDir),
        KindItem(R::cxerteOkres, TMEditItemKind::Okres),
        KindItem(R::cxerdeBezp, TMEditItemKind::DateBezp),
        KindItem(R::cxericbBoolean, TMEditItemKind::Boolean),
        KindItem(R::cxerPolarita, TMEditItemKind::Combo,
                 {QStringLiteral("DC/+"), QStringLiteral("DC/-"), QStringLiteral("AC")}),
        LookupItem(R::cxerZnamka, QStringLiteral("dsZnamka"), QStringLiteral("ZNAMKA"), QStringLiteral("ZNAMKA")),
        LookupItem(R::cxerVyhovel, QStringLiteral("dsVyhovel"), QStringLiteral("VYSLEDEK"), popis),
        LookupItem(R::cxerPodnik, QStringLiteral("dsPodniky"), QStringLiteral("NAZEV"), QStringLiteral("NAZEV"),
                   TMEditPicker::Company),
        LookupItem(R::cxerPodnikFixed, QStringLiteral("dsPodniky"), QStringLiteral("NAZEV"), QStringLiteral("NAZEV"),
                   TMEditPicker::Company),
        LookupItem(R::cxerlcbStat, QStringLiteral("dsStaty"), QStringLiteral("STAT"), QStringLiteral("NAZEV"),
                   TMEditPicker::State),
        LookupItem(R::cxerlcbPoloha, QStringLiteral("dsPolohy"), QStringLiteral("POLOHA"), QStringLiteral("POLOHA")),
        LookupItem(R::cxerlcbZaklMat, QStringLiteral("dsZaklmatPopis"), QStringLiteral("ZAKLMAT"),
                   QStringLiteral("ZAKLMAT")),
        CustomerItem(R::cxerlcbSkoly, QStringLiteral("S")),
        CustomerItem(R::cxerlcbTechnologove, QStringLiteral("T")),
        LookupItem(R::cxerlcbTypOdber, QStringLiteral("dsTypOdber"), QStringLiteral("TYPODBER"), popis),
        LookupItem(R::cxerlcbCisloEN, QStringLiteral("dsENNormy"), QStringLiteral("CISLOEN"), QStringLiteral("NORMA")),
        LookupItem(R::cxerlcbDivize, QStringLiteral("dsDivize"), QStringLiteral("DIVIZE"), popis),
        LookupItem(R::cxerlcbText705Zaskoleni, QStringLiteral("dsProtokolyDelnici"), QStringLiteral("ZKOUSKA"),
                   QStringLiteral("ZKOUSKA")),
        LookupItem(R::cxerlcbTextZakladni, QStringLiteral("dsProtokolyZakladni"), QStringLiteral("ZKOUSKA"),
                   QStringLiteral("ZKOUSKA")),
        LookupItem(R::cxerlcbOchrPlyn, QStringLiteral("dsOchrplyn"), QStringLiteral("OCHRPLYN"),
                   QStringLiteral("OCHRPLYN")),
        LookupItem(R::cxerlcbMetoda, QStringLiteral("dsMetodyPopis"), QStringLiteral("METODA"),
                   QStringLiteral("METODA")),
        LookupItem(R::cxerlcbPridmat, QStringLiteral("dsPridmatPopis"), QStringLiteral("PRIDMAT"),
                   QStringLiteral("PRIDMAT")),
        LookupItem(R::cxerlcbDruhSpoje, QStringLiteral("dsDruhySpoju"), QStringLiteral("DRUH"), QStringLiteral("DRUH")),
        LookupItem(R::cxerlcbSmerSvarovani, QStringLiteral("dsSmerSvarovani"), QStringLiteral("SMERSVAROVANI"),
                   QStringLiteral("SMERSVAROVANI")),
        LookupItem(R::cxerlcbTestSystem, QStringLiteral("dsTestSystems"), QStringLiteral("KOD"), popis),
        LookupItem(R::cxerlcbTPGExamType, QStringLiteral("dsTPGExamTypes"), QStringLiteral("KOD"), popis),
        LookupItem(R::cxerlcbATBPlasty, QStringLiteral("dsATBPlasty"), QStringLiteral("ATB"), popis),
        LookupItem(R::cxerlcbStupenMechanizace, QStringLiteral("dsStupenMechanizace"), zkratka, popis),
        LookupItem(R::cxerlcbZpusobNanaseniPejky, QStringLiteral("dsZpusobNanaseniPajky"), zkratka, zkratka),
        LookupItem(R::cxerlcbSmerNanaseniPajky, QStringLiteral("dsSmerNanaseniPajky"), zkratka, zkratka),
        LookupItem(R::cxerlcbPajky, QStringLiteral("dsPajky"), zkratka, zkratka),
        LookupItem(R::cxerlcbPrenosKovu, QStringLiteral("dsPrenosKovu"), zkratka, zkratka),
        LookupItem(R::cxerlcbPridmatSkupina, QStringLiteral("dsPridMatSkupina"), zkratka, zkratka),
        LookupItem(R::cxerlcbPodnikID, QStringLiteral("dsPodniky"), QStringLiteral("ID"), QStringLiteral("NAZEV")),
        LookupItem(R::cxerlcbPlastySkupiny, QStringLiteral("dsPlastySkupiny"), QStringLiteral("SKUPINA"),
                   QStringLiteral("SKUPINA")),
        LookupItem(R::cxerlcbPlastyModuly, QStringLiteral("dsPlastyModuly"), QStringLiteral("MODUL"),
                   QStringLiteral("MODUL")),
    };
}

// For callers that cannot go on without the item. The reference stays valid, because the table is
// static and constant.
const TMEditItem &CheckedItem(const QString &AName)
{
    const TMEditItem *item = TMEditRepository::Item(AName);
    if (!item)
        throw Exception(QStringLiteral("Položka editoru %1 neexistuje").arg(AName));
    return *item;
}

template <typename W>
W &EditorAs(QWidget *AEditor, const TMEditItem &AItem)
{
    // A null editor ends here as well, as does one of the wrong class. Apply casts before it
    // changes anything, so a refused widget is left as it was.
    auto *editor = qobject_cast<W *>(AEditor);
    if (!editor)
        throw Exception(QStringLiteral("Editor %1 nelze nastavit podle položky %2")
                            .arg(AEditor ? AEditor->objectName() : QString(), AItem.Name));
    return *editor;
}

// Only the rows of a list whose field holds one value (the schools or the
// technologists of the customers' list).
class TMRowFilterProxy : public QSortFilterProxyModel
{
public:
    TMRowFilterProxy(const QString &AField, const QString &AValue, QObject *AParent)
        : QSortFilterProxyModel(AParent), FField(AField), FValue(AValue)
    {
    }

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const override
    {
        // The column is looked up for each row because the source may get its columns only later;
        // until the field exists no row is let through.
        const int column = TMLookupComboBox::FieldColumn(*sourceModel(), FField);
        return column >= 0 &&
               TMLookupComboBox::KeysEqual(sourceModel()->index(ASourceRow, column, ASourceParent).data(Qt::EditRole),
                                           FValue);
    }

private:
    QString FField;
    QString FValue;
};

// The list of a data source, or nullptr; a lookup without its list is
// reported once per item (the editor stays, empty).
QAbstractItemModel *ResolveList(const QString &ADataSource)
{
    const TMEditRepository::TListResolver &resolver = Services().Resolver;
    return resolver ? resolver(ADataSource) : nullptr;
}

void ReportMissingList(const QString &AItemName)
{
    // Every editor made from the item would otherwise show the same warning again. SetListResolver
    // empties the set.
    if (Services().ReportedMissing.contains(AItemName))
        return;
    Services().ReportedMissing.insert(AItemName);
    ShowWarningFmt(QStringLiteral("komponenta %1 nemá přiřazenu vlastnost ListSource"), AItemName);
}

// --------------------------------------------------------------- editors

void ApplyMaskItem(QLineEdit &AEdit, const TMEditItem &AItem)
{
    TMEditRepository::ApplyMask(AEdit, AItem.Mask, AItem.UpperCase);
    // The editor owns the filter, which therefore lives exactly as long as the text it checks.
    if (AItem.Check)
        AEdit.installEventFilter(new TMEditCheckFilter(&AEdit));
}

void ApplyEMail(QLineEdit &AEdit)
{
    QAction *send = AEdit.addAction(MainImage(imgSendMail), QLineEdit::TrailingPosition);
    send->setToolTip(QStringLiteral("Odeslat email"));
    const auto update = [edit = &AEdit, send] {
        const QString text = edit->text();
        const bool valid = TMEditRepository::IsEMailAddress(text);
        send->setEnabled(valid);
        QPalette palette = edit->palette();
        // Red marks a wrong address, not an empty field. The normal colour comes from the
        // application's palette, because the editor's own may still be red from the last change.
        palette.setColor(QPalette::Text, !valid && !text.trimmed().isEmpty()
                                             ? QColor(Qt::red)
                                             : QApplication::palette(edit).color(QPalette::Text));
        edit->setPalette(palette);
    };
    QObject::connect(&AEdit, &QLineEdit::textChanged, send, update);
    QObject::connect(send, &QAction::triggered, &AEdit, [edit = &AEdit] {
        // IsEMailAddress trims for itself only, so the address is trimmed here before it goes into
        // the URL.
        const QString address = edit->text().trimmed();
        if (!TMEditRepository::IsEMailAddress(address))
            return;
        // The address as the recipient of a mailto: URL built part by part:
        // nothing typed can add headers or another recipient.
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        const TMEditRepository::TUrlOpener &opener = Services().UrlOpener;
        const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
        if (!opened)
            ShowWarning(QStringLiteral("Poštovní program se nepodařilo otevřít."));
    });
    // Sets the button and the colour for the text the editor already holds; textChanged only tells
    // of later changes.
    update();
}

void ApplySelectDir(QLineEdit &AEdit)
{
    // The path can be changed only through the dialog or by code, not by typing.
    AEdit.setReadOnly(true);
    QAction *browse = AEdit.addAction(MainImage(imgFolder), QLineEdit::TrailingPosition);
    QObject::connect(browse, &QAction::triggered, &AEdit, [edit = &AEdit] {
        const QString caption = QStringLiteral("Výběr adresáře");
        const TMEditRepository::TFolderDialog &dialog = Services().FolderDialog;
        const QString folder = dialog ? dialog(edit->window(), caption, edit->text())
                                      : QFileDialog::getExistingDirectory(edit->window(), caption, edit->text());
        // An empty answer means the dialog was cancelled, and the old folder stays.
        if (folder.isEmpty())
            return;
        edit->setText(QDir::toNativeSeparators(folder));
        // Has to follow setText, which resets the modified flag. A text set by code does not emit
        // editingFinished either, so it is emitted by hand.
        edit->setModified(true);
        emit edit->editingFinished(); // the value is taken at once
    });
}

// Every change of a district gets its first letter upper-cased, the cursor
// and the selection kept.
void CapitaliseOkres(QLineEdit &AEdit, const QString &AText)
{
    // setText below emits textChanged and so leads back here; the second pass finds nothing to
    // change and ends the chain.
    const QString capitalised = UpperFirstChar(AText, false);
    if (capitalised == AText)
        return;
    // Cursor, selection and modified flag are read before setText, which loses all three.
    const int cursor = AEdit.cursorPosition();
    const int start = AEdit.selectionStart();
    const int length = int(AEdit.selectedText().size());
    const bool modified = AEdit.isModified();
    AEdit.setText(capitalised);
    AEdit.setModified(modified);
    // A cursor at the start means the text was selected backwards. With start 2 and length 3,
    // selecting from 5 by -3 marks the same characters and leaves the cursor at 2.
    if (length > 0 && cursor == start)
        AEdit.setSelection(start + length, -length);
    else if (length > 0)
        AEdit.setSelection(start, length);
    else
        AEdit.setCursorPosition(cursor);
}

void ApplyOkres(QLineEdit &AEdit)
{
    // Connected before the list is asked for, so capitalising works even without a list of
    // districts; only the completion is lost.
    QObject::connect(&AEdit, &QLineEdit::textChanged, &AEdit,
                     [edit = &AEdit](const QString &AText) { CapitaliseOkres(*edit, AText); });
    QAbstractItemModel *districts = ResolveList(QStringLiteral("dsOkresy"));
    if (!districts)
        return;
    // Each editor sorts through its own proxy, so the shared list keeps its order for other users.
    auto *sorted = new QSortFilterProxyModel(&AEdit);
    sorted->setSourceModel(districts);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted->setSortLocaleAware(true);
    auto *completer = new QCompleter(sorted, &AEdit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The column of OKRES is known once the list has its columns (a list
    // of the database gets them at its first loading).
    const auto findColumn = [districts, sorted, completer] {
        const int column = TMLookupComboBox::FieldColumn(*districts, QStringLiteral("OKRES"));
        if (column < 0)
            return;
        completer->setCompletionColumn(column);
        sorted->sort(column);
    };
    // Both signals are needed: a list may fill itself by a reset or by inserting columns. The
    // completer is the context, so the connections end with it.
    QObject::connect(districts, &QAbstractItemModel::modelReset, completer, findColumn);
    QObject::connect(districts, &QAbstractItemModel::columnsInserted, completer, findColumn);
    findColumn();
    AEdit.setCompleter(completer);
}

// The date editor shows the empty date as its lowest date.
const QDate cEmptyDate(100, 1, 1);

void ApplyDateBezp(QDateEdit &AEdit)
{
    // Comes before the connection is made, so setting the empty date does not trigger the
    // colouring; the call at the end does it once.
    TMEditRepository::ApplyNullableDate(AEdit);
    const auto update = [edit = &AEdit] {
        const QVariant value = TMEditRepository::DateValue(*edit);
        // An empty date is passed on as an invalid one, for which BezpStyle gives no colour.
        // Today's date is read at each change of the editor and not in between.
        const TMGridStyle style =
            TMEditRepository::BezpStyle(value.isNull() ? QDate() : value.toDate(), QDate::currentDate());
        const QBrush brush = GridStyleBrush(style);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, brush.style() != Qt::NoBrush
                                             ? brush.color()
                                             : QApplication::palette(edit).color(QPalette::Base));
        edit->setPalette(palette);
    };
    QObject::connect(&AEdit, &QDateEdit::dateChanged, &AEdit, update);
    update();
}

void ApplyBoolean(TMLookupComboBox &ACombo)
{
    // The keys are real booleans and the shown column has pictures without text. The header labels
    // must stay equal to the key and list field names set below. The box owns the model.
    auto *model = new QStandardItemModel(0, 2, &ACombo);
    model->setHorizontalHeaderLabels({QStringLiteral("HODNOTA"), QStringLiteral("OBRAZEK")});
    const auto addRow = [model](bool AValue, int AImage) {
        auto *value = new QStandardItem;
        value->setData(AValue, Qt::EditRole);
        auto *picture = new QStandardItem(MainImage(AImage), QString());
        model->appendRow({value, picture});
    };
    addRow(true, imgTrue);
    addRow(false, imgFalse);
    ACombo.SetKeyFieldNames(QStringLiteral("HODNOTA"));
    ACombo.SetListFieldName(QStringLiteral("OBRAZEK"));
    ACombo.SetListSource(model);
}

void ApplyLookup(TMLookupComboBox &ACombo, const TMEditItem &AItem)
{
    ACombo.SetKeyFieldNames(AItem.KeyFields);
    ACombo.SetListFieldName(AItem.ListField);
    QAbstractItemModel *list = ResolveList(AItem.DataSource);
    // The box is left without a source but otherwise intact, so the window still opens.
    if (!list) {
        ReportMissingList(AItem.Name);
        ACombo.SetListSource(nullptr);
        return;
    }
    if (!AItem.RowFilterField.isEmpty()) {
        // The filter belongs to this box alone, so the other lookups on the same list still see
        // all rows.
        auto *rows = new TMRowFilterProxy(AItem.RowFilterField, AItem.RowFilterValue, &ACombo);
        rows->setSourceModel(list);
        list = rows;
    }
    ACombo.SetListSource(list);
}

void RunPicker(TMEditPicker APicker, QWidget *ACombo)
{
    // Everything but Company goes to the state picker; Create keeps None away from here.
    const TMEditRepository::TPicker &picker =
        APicker == TMEditPicker::Company ? Services().SelectCompany : Services().SelectState;
    if (!picker)
        RaiseNotBuiltYet();
    picker(ACombo);
}

// A lookup box in a row with its picker's "…" button.
QWidget *CreatePickerRow(TMLookupComboBox *ACombo, TMEditPicker APicker, QWidget *AParent)
{
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The box moves from the window into the row, which from now on owns it and goes into the
    // window in its place.
    ACombo->setParent(row);
    layout->addWidget(ACombo, 1);
    auto *button = new QToolButton(row);
    button->setText(QStringLiteral("…"));
    layout->addWidget(button);
    // Setting the focus on the row reaches the box, so callers can treat the row as the editor.
    row->setFocusProxy(ACombo);
    QObject::connect(button, &QToolButton::clicked, ACombo, [ACombo, APicker] {
        try {
            RunPicker(APicker, ACombo);
        } catch (const std::exception &e) {
            // It must not leave the button's slot.
            HandleApplicationException(e);
        }
    });
    return row;
}

} // namespace

// -------------------------------------------------------------------- items

const QList<TMEditItem> &TMEditRepository::Items()
{
    // Built at the first call, when the file's constant strings such as cPrukazMask exist. A call
    // from a static initialiser elsewhere could come before them.
    static const QList<TMEditItem> items = MakeItems();
    return items;
}

// Compares with letter case. Unknown and empty names give nullptr, which Validate relies on for
// widgets that came from no item.
const TMEditItem *TMEditRepository::Item(const QString &AName)
{
    for (const TMEditItem &item : Items())
        if (item.Name == AName)
            return &item;
    return nullptr;
}

QWidget *TMEditRepository::Create(const QString &AItemName, QWidget *AParent)
{
    // An unknown name raises here, before any widget is created.
    const TMEditItem &item = CheckedItem(AItemName);
    QWidget *editor = nullptr;
    // The class chosen for a kind has to be the one Apply casts to for that kind, or Apply raises.
    switch (item.Kind) {
    case TMEditItemKind::Mask:
    case TMEditItemKind::EMail:
    case TMEditItemKind::SelectDir:
    case TMEditItemKind::Okres:
        editor = new QLineEdit(AParent);
        break;
    case TMEditItemKind::DateBezp:
        editor = new QDateEdit(AParent);
        break;
    case TMEditItemKind::Combo:
        editor = new QComboBox(AParent);
        break;
    case TMEditItemKind::Boolean:
    case TMEditItemKind::Lookup:
        editor = new TMLookupComboBox(AParent);
        break;
    }
    Apply(editor, AItemName);
    if (item.Picker == TMEditPicker::None)
        return editor;
    // The cast holds because only LookupItem sets a picker, and its items get a TMLookupComboBox
    // above.
    QWidget *row = CreatePickerRow(static_cast<TMLookupComboBox *>(editor), item.Picker, AParent);
    // The row and the box inside both carry the name, so ItemName works on either; LookupCombo
    // leads from the row to the box.
    row->setProperty(cItemProperty, item.Name);
    return row;
}

// Also equips a widget made elsewhere, but adds no picker button, which only Create does. Meant
// for one call per editor: a second one would add actions, filters and combo entries again.
void TMEditRepository::Apply(QWidget *AEditor, const QString &AItemName)
{
    const TMEditItem &item = CheckedItem(AItemName);
    switch (item.Kind) {
    case TMEditItemKind::Mask:
        ApplyMaskItem(EditorAs<QLineEdit>(AEditor, item), item);
        break;
    case TMEditItemKind::EMail:
        ApplyEMail(EditorAs<QLineEdit>(AEditor, item));
        break;
    case TMEditItemKind::SelectDir:
        ApplySelectDir(EditorAs<QLineEdit>(AEditor, item));
        break;
    case TMEditItemKind::Okres:
        ApplyOkres(EditorAs<QLineEdit>(AEditor, item));
        break;
    case TMEditItemKind::DateBezp:
        ApplyDateBezp(EditorAs<QDateEdit>(AEditor, item));
        break;
    case TMEditItemKind::Combo: {
        auto &combo = EditorAs<QComboBox>(AEditor, item);
        combo.addItems(item.Items);
        // Adding entries to an empty combo box selects the first one; this undoes it, so a new
        // editor shows no value.
        combo.setCurrentIndex(-1);
        break;
    }
    case TMEditItemKind::Boolean:
        ApplyBoolean(EditorAs<TMLookupComboBox>(AEditor, item));
        break;
    case TMEditItemKind::Lookup:
        ApplyLookup(EditorAs<TMLookupComboBox>(AEditor, item), item);
        break;
    }
    // Set last, so an editor that could not be equipped does not carry the item's name.
    AEditor->setProperty(cItemProperty, item.Name);
}

void TMEditRepository::ApplyNullableDate(QDateEdit &AEdit)
{
    AEdit.setCalendarPopup(true);
    // The minimum is lowered before the date is set, because a date edit starts with a later
    // minimum and would not take the empty date.
    AEdit.setMinimumDate(cEmptyDate);
    // Qt shows this text in place of the minimum date. It has to be a blank and not an empty
    // string, which would switch the feature off; DateValue tests for it as well.
    AEdit.setSpecialValueText(QStringLiteral(" "));
    AEdit.setDate(cEmptyDate); // a new editor holds no date
}

QDateEdit *TMEditRepository::CreateNullableDate(QWidget *AParent)
{
    auto *edit = new QDateEdit(AParent);
    ApplyNullableDate(*edit);
    return edit;
}

void TMEditRepository::ApplyMask(QLineEdit &AEdit, const QString &AMask, bool AUpperCase)
{
    // With neither a mask nor upper-casing there is nothing to govern, as for
    // cxermeTelephonNumber, and the editor gets no validator.
    if (!AMask.isEmpty() || AUpperCase)
        AEdit.setValidator(new TMMaskValidator(AMask, AUpperCase, &AEdit));
}

QString TMEditRepository::ItemName(const QWidget *AEditor)
{
    return AEditor ? AEditor->property(cItemProperty).toString() : QString();
}

QComboBox *TMEditRepository::LookupCombo(QWidget *AEditor)
{
    if (!AEditor)
        return nullptr;
    // Accepts the box itself or the row Create puts around it. Only direct children are searched,
    // so a larger container does not yield a box from deep inside.
    if (auto *combo = qobject_cast<TMLookupComboBox *>(AEditor))
        return combo;
    return AEditor->findChild<TMLookupComboBox *>(QString(), Qt::FindDirectChildrenOnly);
}

// -------------------------------------------------------------------- rules

bool TMEditRepository::MaskAccepts(const QString &AItemName, const QString &AText)
{
    // Judges the text as given: nothing is upper-cased and no literal is put in. The empty text
    // and items without a mask are accepted.
    return MatchesMask(CheckedItem(AItemName).Mask, AText);
}

QString TMEditRepository::CheckText(const QString &AItemName, const QString &AText)
{
    const TMEditItem &item = CheckedItem(AItemName);
    // An unknown name raises, whereas Validate answers an empty text for a widget without an item.
    return item.Check ? item.Check(AText) : QString();
}

QString TMEditRepository::Validate(const QWidget *AEditor)
{
    const TMEditItem *item = Item(ItemName(AEditor));
    const auto *edit = qobject_cast<const QLineEdit *>(AEditor);
    // An empty answer means no objection; it also stands for widgets this rule does not concern,
    // such as the lookup boxes.
    if (!item || !item->Check || !edit)
        return {};
    return item->Check(edit->text());
}

bool TMEditRepository::IsEMailAddress(const QString &AText)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(EMailPattern));
    return pattern.match(AText.trimmed()).hasMatch();
}

TMGridStyle TMEditRepository::BezpStyle(const QDate &ADate, const QDate &AToday)
{
    if (!ADate.isValid())
        return TMGridStyle::None;
    // The older limit is tested first, since such dates also lie before the second one. With today
    // at 15 June 2024 the limits are 15 June 2022 and 15 September 2022: 14 June 2022 gives Error,
    // 15 June to 14 September 2022 give DontKnow, and 15 September 2022 gives None.
    if (ADate < AToday.addMonths(-24))
        return TMGridStyle::Error;
    if (ADate < AToday.addMonths(-21))
        return TMGridStyle::DontKnow;
    return TMGridStyle::None;
}

QVariant TMEditRepository::DateValue(const QDateEdit &AEditor)
{
    const QDate date = AEditor.date();
    // The minimum stands for no date only in an editor that has a special text; in a plain date
    // edit every date counts as a value.
    return date == AEditor.minimumDate() && !AEditor.specialValueText().isEmpty() ? QVariant() : QVariant(date);
}

void TMEditRepository::SetDateValue(QDateEdit &AEditor, const QVariant &AValue)
{
    // The counterpart of DateValue: null becomes the minimum, which DateValue reads back as null
    // in an editor set up by ApplyNullableDate.
    AEditor.setDate(AValue.isNull() ? AEditor.minimumDate() : AValue.toDate());
}

// ----------------------------------------------------------------- services

const TMEditRepository::TListResolver &TMEditRepository::ListResolver() { return Services().Resolver; }

void TMEditRepository::SetListResolver(TListResolver AResolver)
{
    Services().Resolver = std::move(AResolver);
    // A list the old resolver lacked may be reported again if the new one lacks it too. Editors
    // already applied are not connected anew.
    Services().ReportedMissing.clear();
}

const TMEditRepository::TPicker &TMEditRepository::SelectCompanyForEdit() { return Services().SelectCompany; }

void TMEditRepository::SetSelectCompanyForEdit(TPicker APicker) { Services().SelectCompany = std::move(APicker); }

const TMEditRepository::TPicker &TMEditRepository::SelectStateForEdit() { return Services().SelectState; }

void TMEditRepository::SetSelectStateForEdit(TPicker APicker) { Services().SelectState = std::move(APicker); }

// An empty function brings back Qt's own folder dialog.
void TMEditRepository::SetFolderDialog(TFolderDialog ADialog) { Services().FolderDialog = std::move(ADialog); }

void TMEditRepository::SetUrlOpener(TUrlOpener AOpener) { Services().UrlOpener = std::move(AOpener); }
