#include "examrules/UMEWeldersENExam.h"

#include "core/base/MEUtils.h"
#include "examrules/MEExamExceptions.h"
#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO17672Solders.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <span>

using namespace examrules;

namespace {

// Codes written in the trailing weld-detail part of a designation.
const QStringList cDetailCodes = {"ss", "bs", "ci", "nb", "mb", "ng", "gg", "gb", "fb", "sl", "ml", "lw", "rw"};

// The first code of AList (in list order) that occurs among the tokens.
QVariant FirstOf(std::span<const QStringView> ATokens, std::initializer_list<const char *> AList)
{
    for (const char *code : AList)
        if (std::find(ATokens.begin(), ATokens.end(), QLatin1String(code)) != ATokens.end())
            return QString::fromLatin1(code);
    return QVariant();
}

// "ml" or "sl" for a layer value (Boolean or 0/1), "" for Null.
QString LayerCode(const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    return AValue.toBool() ? QStringLiteral("ml") : QStringLiteral("sl");
}

bool IsOneOf(int ACode, std::initializer_list<int> ACodes)
{
    for (int c : ACodes)
        if (c == ACode)
            return true;
    return false;
}

// EN 287-1, EN ISO 9606-1 to -5.
bool IsEN287Family(int ACode) { return IsOneOf(ACode, {1, 2, 3, 4, 5, 9606}); }

// A number written behind a one-letter prefix ("t10,5", "D60.3").
double NumberBehind(const QString &APrefix, QStringView AToken)
{
    if (!AToken.startsWith(APrefix, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Očekává se \"%1\", nalezeno \"%2\"").arg(APrefix, AToken));
    return StrToFloat(AToken.mid(APrefix.size()).toString());
}

bool IsNumberBehind(const QString &APrefix, QStringView AToken)
{
    double v = 0;
    return AToken.startsWith(APrefix, Qt::CaseInsensitive) &&
           TryStrToFloat(AToken.mid(APrefix.size()).toString(), v);
}

// The parent-material element of an EN ISO 13585 designation: the group
// (A to F) of the material or, for a material that has no group (24, 46),
// the material as it is given.
//
// The reader takes the element by its position and stores whatever stands
// there, so that stored designations, also those with a material number in
// place of the group ("1.1"), keep reading. Writing nothing for a material
// without a group (as the composer did) dropped a whole element and shifted
// the rest: "... P BW 24 F t1" became "... P BW F t1", which no longer
// reads. So the composer changes, not the reader: it writes the material
// itself, which reads back and composes to the same text again, and a
// material with a group is written as its group as before, so that every
// text composed so far stays the same.
QVariant ISO13585Material(const QVariant &AMaterial)
{
    const QString material = VarToStr(AMaterial);
    const QString group = TENZaklmat::GetISO13585Group(material);
    return TrimToVarNull(group.isEmpty() ? material : group);
}

// Runs AStep; an error there is raised again as the same kind of error with
// AFormat filled with the designation and the error's own message.
template <class TStep>
void Wrapped(const QString &AFormat, const QString &AText, TStep &&AStep)
{
    try {
        AStep();
    } catch (const EConvertError &e) {
        throw EConvertError(AFormat.arg(AText, e.Message()));
    } catch (const Exception &e) {
        throw Exception(AFormat.arg(AText, e.Message()));
    }
}

const QString cThicknessError = QStringLiteral("Nelze dekódovat tloušťku zkoušky \"%1\":\r\n%2");
const QString cDiameterError = QStringLiteral("Nelze dekódovat průměr trubky zkoušky \"%1\":\r\n%2");
const QString cOverlapError = QStringLiteral("Nelze dekódovat délku přeplátování zkoušky \"%1\":\r\n%2");
const QString cMethodError = QStringLiteral("Nelze dekódovat metodu svařování zkoušky \"%1\":\r\n%2");

// The AIndex-th (from 1) of the items of AToken separated by any of
// ASeparators; "" when there are fewer items. Empty items count: "a//b"
// has "" as its second item.
QString SplitItem(int AIndex, QStringView AToken, QStringView ASeparators)
{
    // A plain search: the separators are one or two characters.
    const auto isSeparator = [&](QChar c) {
        return std::find(ASeparators.begin(), ASeparators.end(), c) != ASeparators.end();
    };
    int index = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= AToken.size(); ++i) {
        if (i < AToken.size() && !isSeparator(AToken.at(i)))
            continue;
        if (index == AIndex)
            return i > start ? AToken.mid(start, i - start).toString() : QString();
        ++index;
        start = i + 1;
    }
    return QString();
}

// The element of a pair of fields: the first value alone when the second is
// Null or the same, else both joined by the separator; "" for two Nulls.
QString PairText(const QVariant &AFirst, const QVariant &ASecond, QChar ASeparator)
{
    const QString a = VarToStr(AFirst);
    const QString b = VarToStr(ASecond);
    if (b.isEmpty() || a == b)
        return a;
    return a + ASeparator + b;
}

// The reader's check of an element read from a token of the text: the
// composer leaves out an element that writes nothing, which would shift
// every element after it, so a token that gives only empty values ("/",
// "-") is refused.
void RequireElement(const QString &AElement, QStringView AToken, const QString &AText)
{
    if (AElement.isEmpty())
        throw Exception(
            QStringLiteral("Nelze dekódovat zkoušku \"%1\": prvek \"%2\" nic neoznačuje").arg(AText, AToken));
}

// Builds a designation: elements separated by one blank, Null ones left out.
class TComposer
{
public:
    explicit TComposer(const QString &AHead) : FText(AHead) { FText.reserve(64); }

    void Add(const QString &AElement)
    {
        if (AElement.isEmpty())
            return;
        FText += u' ';
        FText += AElement;
    }
    void Add(const QVariant &AValue) { Add(VarToStr(AValue)); }
    // A number behind its one-letter prefix ("t10", "D60,3").
    void AddNumber(QStringView APrefix, const QString &ANumber)
    {
        FText += u' ';
        FText += APrefix;
        FText += ANumber;
    }
    const QString &Text() const { return FText; }

private:
    QString FText;
};

} // namespace

// The tokens of a designation text. Tokens are separated by blanks; a run
// of blanks (and control characters, which the fields trim like blanks) is
// one separator. The composer writes no empty element, so an empty token
// read from a doubled blank would only shift the elements after it.
// Tokens are views into the reader's own copy of the text; only a token
// taken as a value becomes a text of its own.
class TMEWeldersENExam::TReader
{
public:
    explicit TReader(const QString &AText) : FText(AText)
    {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= FText.size(); ++i) {
            const bool separator = i == FText.size() || FText.at(i).unicode() <= 32;
            if (separator && start >= 0) {
                FTokens.push_back(QStringView(FText).mid(start, i - start));
                start = -1;
            } else if (!separator && start < 0) {
                start = i;
            }
        }
    }

    const QString &Text() const { return FText; }
    bool AtEnd() const { return FPos >= FTokens.size(); }
    QStringView Peek() const { return AtEnd() ? QStringView() : FTokens.at(FPos); }
    // The next token, for a token that is only split or compared.
    QStringView TakeView()
    {
        if (AtEnd())
            throw Exception(QStringLiteral("Nočekávaný konec zkoušky \"%1\"").arg(FText));
        return FTokens.at(FPos++);
    }
    QString Take() { return TakeView().toString(); }
    // The tokens not taken yet, valid as long as the reader.
    std::span<const QStringView> Rest()
    {
        const std::span<const QStringView> r(FTokens.constData() + FPos, FTokens.size() - FPos);
        FPos = FTokens.size();
        return r;
    }

private:
    QString FText;
    // A designation has a dozen tokens or so: they are kept without a heap
    // allocation.
    QVarLengthArray<QStringView, 16> FTokens;
    qsizetype FPos = 0;
};

// ---------------------------------------------------------------------------
// TENZaklmat

TENZaklmat TENZaklmat::FromString(const QString &AValue)
{
    TENZaklmat r;
    r.FValue = TrimCtl(AValue);
    r.CheckValue();
    return r;
}

void TENZaklmat::CheckValue() const
{
    if (FValue.size() > 5)
        throw Exception(QStringLiteral("Označení základního materiálu smí mít max. 5 znaků \"%1\"").arg(FValue));
}

QString TENZaklmat::GetISO13585Group(const QString &ABaseMat)
{
    static const QStringList groups = {"A", "B", "C", "D", "E", "F"};
    if (groups.contains(ABaseMat))
        return ABaseMat;
    int g = 0;
    if (!TryStrToInt(ABaseMat.section(u'.', 0, 0), g))
        return QString();
    if ((g >= 1 && g <= 6) || g == 9 || g == 11)
        return QStringLiteral("A");
    if (g == 7 || g == 8 || g == 10)
        return QStringLiteral("B");
    if (g >= 21 && g <= 23)
        return QStringLiteral("C");
    if ((g >= 31 && g <= 34) || g == 37 || g == 38)
        return QStringLiteral("D");
    if (g >= 41 && g <= 45)
        return QStringLiteral("E");
    if (g >= 51 && g <= 54)
        return QStringLiteral("F");
    return QString();
}

// ---------------------------------------------------------------------------
// TMEWeldersENExam: fields

TMEWeldersENExam::TMEWeldersENExam(QObject *AOwner) : TMEWeldersExam(AOwner)
{
    Clear();
    SetModified(false);
}

void TMEWeldersENExam::SetVicevrstvy(const QVariant &AValue)
{
    if (AValue.isNull() || AValue.typeId() == QMetaType::Bool) {
        SetValue(AValue, FVicevrstvy);
        return;
    }
    // An integer is the Boolean 0/1; any other number is no layer.
    if (VarIsOrdinal(AValue)) {
        const qint64 v = AValue.toLongLong();
        if (v != 0 && v != 1)
            throw Exception(QStringLiteral("Chybný kód vícevrstvého svařování \"%1\"").arg(v));
        SetValue(v == 1, FVicevrstvy);
        return;
    }
    // A text is a layer code: "sl" is single-layer (any other non-empty
    // text converted to a Boolean would be true, i.e. multi-layer).
    SetValue(TENMultiRunWeld::FromString(VarToStr(AValue)).AsVariantBool(), FVicevrstvy);
}

QVariant TMEWeldersENExam::TloustkaMetodou2() const
{
    if (FMetoda2.isNull())
        return QVariant();
    try {
        return VarToFloat(FTloustka) - VarToFloat(FTloustkaMetodou1);
    } catch (const Exception &) {
        return QVariant();
    }
}

void TMEWeldersENExam::SetDatumZkousky(const QDateTime &AValue)
{
    if (AValue == FDatumZkousky)
        return;
    FDatumZkousky = AValue;
    SetModified(true);
}

bool TMEWeldersENExam::IsISO14732MechanizedWelding() const
{
    return Code() == 14732 && VarToStr(FStupenMechanizace) == u"P";
}

bool TMEWeldersENExam::IsISO14732AutomaticWelding() const
{
    return Code() == 14732 && VarToStr(FStupenMechanizace) == u"A";
}

QVariant TMEWeldersENExam::Details() const
{
    QStringList parts;
    for (const QString &p : {VarToStr(FKoren1), VarToStr(FKoren2), LayerCode(FVicevrstvy), VarToStr(FSmerSvarovani),
                             VarToStr(FWeldMetal)})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QStringLiteral(", "));
}

int TMEWeldersENExam::Code() const
{
    if (FCisloEN.isNull())
        return 0;
    try {
        return int(VarToInt64(FCisloEN));
    } catch (const Exception &) {
        return 0;
    }
}

void TMEWeldersENExam::Clear()
{
    FDatumZkousky = QDateTime();
    // Every field is cleared, also the supplementary weld flag and the
    // parent materials 3 to 5: an instance is reused for many exams, and a
    // value kept from the previous one would be taken for this one's.
    ClearValues({&FCisloEN,           &FTvar,                &FDruh,                    &FDruhSpoje,
                 &FZaklmat1,          &FZaklmat2,            &FPridmat1,                &FPridmat2,
                 &FFillMatGroup1,     &FFillMatGroup2,       &FMetalTransfer1,          &FMetalTransfer2,
                 &FMetoda1,           &FMetoda2,             &FTloustka,                &FTloustka2,
                 &FTloustkaMetodou1,  &FPrumer,              &FPrumer2,                 &FLengthOverlap,
                 &FPoloha,            &FKoren1,              &FKoren2,                  &FVicevrstvy,
                 &FSmerSvarovani,     &FWeldMetal,           &FRevalidationKind,        &FStupenMechanizace,
                 &FSolderApplyingMethod, &FSolderApplyingDirection, &FPlastyModul1,     &FPlastySkupina1,
                 &FPlastySkupina2,    &FPlastySkupina3,      &FPlastySkupina4,          &FPlastySkupina5,
                 &FDoplnkovySvar,     &FZaklmat3,            &FZaklmat4,                &FZaklmat5});
}

// ---------------------------------------------------------------------------
// Texts

QString TMEWeldersENExam::ENNameFromENNumber(const TENNorm &AEN) const
{
    const QString name = TENNorm::GetNormName(AEN.ENCode());
    if (name.isEmpty())
        throw Exception(QStringLiteral("Nelze dekódovat číslo normy %1").arg(AEN.ENCode()));
    return FEnableCSNPrefix ? QStringLiteral("ČSN ") + name : name;
}

QString TMEWeldersENExam::GetExamNormStr() const
{
    return TENNorm::FromVariant(FCisloEN).NormStr();
}

TENNormVersion TMEWeldersENExam::GetENNormVersion(const QDate &AExamDate) const
{
    return TENNorm::GetENVersion(Code(), AExamDate);
}

QString TMEWeldersENExam::GetExamNormStr(const QDate &AExamDate) const
{
    const QString name = GetExamNormStr();
    const TENNormVersion v = GetENNormVersion(AExamDate);
    if (v.HasAmendment())
        return name + u'+' + v.AmendmentStr();
    if (v.FNormYear > 1950)
        return name + u':' + QString::number(v.FNormYear);
    return name;
}

QString TMEWeldersENExam::GetThicknessPrefix(int AENCode, const QVariant &ADruh)
{
    if (TENNorm::IsEN17660Code(AENCode))
        return QStringLiteral("d");
    if (AENCode == 9606 && VarToStr(ADruh) == u"BW")
        return QStringLiteral("s");
    return QStringLiteral("t");
}

QString TMEWeldersENExam::GetThicknessPrefix() const { return GetThicknessPrefix(Code(), FDruh); }

TENFloatPrecision TMEWeldersENExam::GetIdealFloatPrecision(double AValue)
{
    if (AValue < 0.1)
        return 4;
    if (AValue < 1)
        return 2;
    return 1;
}

// ---------------------------------------------------------------------------
// Composing

QString TMEWeldersENExam::GetZkouska()
{
    try {
        return CalcZkouska(true);
    } catch (const Exception &) {
        return QString();
    }
}

QString TMEWeldersENExam::CalcZkouska(bool ABValidate)
{
    if (ABValidate)
        Validate();
    const TENNorm norm = TENNorm::FromVariant(FCisloEN);
    const int code = norm.ENCode();
    TComposer c(ENNameFromENNumber(norm));

    if (code == 13067) {
        QStringList groups;
        for (const QVariant *g : {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4,
                                  &FPlastySkupina5}) {
            if (g->isNull())
                break;
            if (!groups.contains(VarToStr(*g)))
                groups << VarToStr(*g);
        }
        c.Add(groups.join(u'/'));
        return c.Text();
    }

    c.Add(PairText(FMetoda1, FMetoda2, u'/'));
    if (TENNorm::IsEN17660Code(code)) {
        c.Add(WeldTypeElement(code));
        c.Add(BaseMatElement(code));
        c.Add(FillerElement(code));
        if (ABValidate || !FTloustka.isNull())
            c.AddNumber(u"d", FormatDiameter(VarToFloat(FTloustka)));
        c.Add(FPoloha);
        c.Add(FKoren1);
        c.Add(FKoren2);
        c.Add(LayerCode(FVicevrstvy));
        return c.Text();
    }
    if (code == 6) {
        c.Add(FDruh);
        c.Add(BaseMatElement(code));
        c.Add(FWeldMetal);
        c.Add(FPoloha);
        c.Add(FKoren1);
        c.Add(FKoren2);
        return c.Text();
    }
    if (code == 13585) {
        if (!TENMethod::GetISO13585VariablesNeeded(VarToStr(FMetoda1)))
            return c.Text();
        c.Add(FTvar);
        c.Add(FDruh);
        c.Add(BaseMatElement(code));
        c.Add(FillerElement(code));
        c.Add(FSolderApplyingMethod);
        if (!FTloustka.isNull())
            c.AddNumber(u"t", FormatThickness(VarToFloat(FTloustka)));
        if (!FPrumer.isNull())
            c.AddNumber(u"D", FormatDiameter(VarToFloat(FPrumer)));
        if (!FLengthOverlap.isNull())
            c.AddNumber(u"L", FormatThickness(VarToFloat(FLengthOverlap)));
        c.Add(FSolderApplyingDirection);
        return c.Text();
    }

    // EN 13133 designations carry neither a weld type nor a position (they
    // are not read back either).
    c.Add(FTvar);
    if (code != 13133)
        c.Add(FDruh);
    c.Add(BaseMatElement(code));
    c.Add(FillerElement(code));
    if (!FTloustka.isNull()) {
        const QString prefix = GetThicknessPrefix();
        const double t = VarToFloat(FTloustka);
        if (code == 9606 && VarToStr(FDruh) == u"FW" && !FTloustka2.isNull() && VarToFloat(FTloustka2) != t)
            c.Add(prefix + FormatThickness(t) + u'/' + FormatThickness(VarToFloat(FTloustka2)));
        else
            c.AddNumber(prefix, FormatThickness(t));
    }
    if (!FPrumer.isNull())
        c.AddNumber(u"D", FormatDiameter(VarToFloat(FPrumer)));
    if (code != 13133)
        c.Add(FPoloha);
    c.Add(FKoren1);
    c.Add(FKoren2);
    c.Add(LayerCode(FVicevrstvy));
    c.Add(FSmerSvarovani);
    return c.Text();
}

QString TMEWeldersENExam::WeldTypeElement(int ACode) const
{
    return TENNorm::IsEN17660Code(ACode) ? PairText(FDruh, FDruhSpoje, u'-') : VarToStr(FDruh);
}

QString TMEWeldersENExam::BaseMatElement(int ACode) const
{
    if (ACode == 13585)
        return PairText(ISO13585Material(FZaklmat1), ISO13585Material(FZaklmat2), u'-');
    if (ACode == 9606 && !FFillMatGroup1.isNull())
        return PairText(FFillMatGroup1, FFillMatGroup2, u'/');
    return PairText(FZaklmat1, FZaklmat2, u'/');
}

QString TMEWeldersENExam::FillerElement(int ACode) const
{
    if (ACode == 13585)
        return PairText(TENSolderRec::FromVariant(FPridmat1).ToVariant(),
                        TENSolderRec::FromVariant(FPridmat2).ToVariant(), u'/');
    return PairText(FPridmat1, FPridmat2, u'/');
}

// ---------------------------------------------------------------------------
// Reading

void TMEWeldersENExam::LoadFromString(const QString &AValue)
{
    Clear();
    TReader r(TrimCtl(AValue));
    QString token = r.Take();
    if (token == u"ČSN" || token == u"DIN")
        token = r.Take();
    QString head;
    if (token == u"EN") {
        head = QStringLiteral("EN ");
        token = r.Take();
    }
    if (token == u"ISO") {
        head += QStringLiteral("ISO ");
        token = r.Take();
    }
    SetValue(TENNorm::FromString(head + token).ENCode(), FCisloEN);

    switch (Code()) {
    case 13067:
        ReadEN13067(r);
        break;
    case 13585:
        ReadISO13585(r);
        break;
    case 6:
        ReadEN2876(r);
        break;
    default:
        ReadOther(r);
        break;
    }
}

void TMEWeldersENExam::ReadMethods(QStringView AToken, const QString &AText)
{
    Wrapped(cMethodError, AText, [&] { SetValue(StrToInt(SplitItem(1, AToken, u"/")), FMetoda1); });
    int second = 0;
    SetValue(TryStrToInt(SplitItem(2, AToken, u"/"), second) ? QVariant(second) : QVariant(), FMetoda2);
}

void TMEWeldersENExam::ReadEN13067(TReader &AReader)
{
    // The composer writes the groups joined by "/"; a module token ("M...")
    // may stand before them. Every group is read, not only the first one.
    // A token is the module only when the groups follow it: the last token
    // is the groups whatever it begins with, as the composer wrote them.
    QString token = AReader.Take();
    if (token.startsWith(u'M') && !AReader.AtEnd()) {
        SetValue(SplitItem(1, token, u"/"), FPlastyModul1);
        token = AReader.Take();
    }
    // The composer stops at the first missing group, so an empty item
    // ("/3.6", "3.4//3.8") is skipped rather than read as a missing group;
    // a text without any group has nothing to compose and is refused.
    const QStringList items = token.split(u'/', Qt::SkipEmptyParts);
    if (items.isEmpty())
        throw Exception(QStringLiteral("Nelze dekódovat skupiny svařování plastů zkoušky \"%1\"").arg(AReader.Text()));
    QVariant *groups[] = {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4, &FPlastySkupina5};
    for (int i = 0; i < 5; ++i)
        SetValue(items.value(i), *groups[i]);
}

void TMEWeldersENExam::ReadISO13585(TReader &AReader)
{
    const QString &text = AReader.Text();
    ReadMethods(AReader.TakeView(), text);
    if (!TENMethod::GetISO13585VariablesNeeded(VarToStr(FMetoda1)))
        return;
    SetValue(AReader.Take(), FTvar);
    SetValue(AReader.Take(), FDruh);
    QStringView token = AReader.TakeView();
    SetValue(SplitItem(1, token, u"/-"), FZaklmat1);
    SetValue(SplitItem(2, token, u"/-"), FZaklmat2);
    RequireElement(BaseMatElement(13585), token, text);
    token = AReader.TakeView();
    SetValue(SplitItem(1, token, u"/"), FPridmat1);
    SetValue(SplitItem(2, token, u"/"), FPridmat2);
    RequireElement(FillerElement(13585), token, text);
    // The way of applying the filler is not written when it is not given.
    if (!IsNumberBehind(QStringLiteral("t"), AReader.Peek()))
        SetValue(AReader.Take(), FSolderApplyingMethod);
    token = AReader.TakeView();
    Wrapped(cThicknessError, text, [&] { SetValue(NumberBehind(QStringLiteral("t"), token), FTloustka); });
    if (VarToStr(FTvar) == u"T" || IsNumberBehind(QStringLiteral("D"), AReader.Peek()))
        Wrapped(cDiameterError, text,
                [&] { SetValue(NumberBehind(QStringLiteral("D"), AReader.TakeView()), FPrumer); });
    if (VarToStr(FDruh) == u"O" || IsNumberBehind(QStringLiteral("L"), AReader.Peek()))
        Wrapped(cOverlapError, text,
                [&] { SetValue(NumberBehind(QStringLiteral("L"), AReader.TakeView()), FLengthOverlap); });
    if (!AReader.AtEnd())
        SetValue(AReader.Take(), FSolderApplyingDirection);
}

void TMEWeldersENExam::ReadEN2876(TReader &AReader)
{
    ReadMethods(AReader.TakeView(), AReader.Text());
    SetValue(AReader.Take(), FDruh);
    SetValue(QVariant(), FDruhSpoje);
    const QStringView token = AReader.TakeView();
    SetValue(SplitItem(1, token, u"/"), FZaklmat1);
    SetValue(SplitItem(2, token, u"/"), FZaklmat2);
    RequireElement(BaseMatElement(6), token, AReader.Text());
    SetValue(AReader.Take(), FWeldMetal);
    SetValue(AReader.Take(), FPoloha);
    const std::span<const QStringView> rest = AReader.Rest();
    SetValue(FirstOf(rest, {"ss", "bs"}), FKoren1);
    SetValue(FirstOf(rest, {"nb", "mb", "ng", "gg"}), FKoren2);
}

void TMEWeldersENExam::ReadOther(TReader &AReader)
{
    const QString &text = AReader.Text();
    const int code = Code();
    const bool is17660 = TENNorm::IsEN17660Code(code);
    ReadMethods(AReader.TakeView(), text);
    SetValue(is17660 ? QVariant() : QVariant(AReader.Take()), FTvar);
    if (code != 13133) {
        if (is17660) {
            const QStringView token = AReader.TakeView();
            SetValue(SplitItem(1, token, u"-"), FDruh);
            SetValue(SplitItem(2, token, u"-"), FDruhSpoje);
            RequireElement(WeldTypeElement(code), token, text);
        } else {
            SetValue(AReader.Take(), FDruh);
            SetValue(QVariant(), FDruhSpoje);
        }
    }
    QStringView token = AReader.TakeView();
    for (int i = 1; i <= 2; ++i) {
        const QString item = SplitItem(i, token, u"/");
        if (code == 9606 && item.startsWith(u"FM"))
            SetValue(item, i == 1 ? FFillMatGroup1 : FFillMatGroup2);
        else
            SetValue(item, i == 1 ? FZaklmat1 : FZaklmat2);
    }
    RequireElement(BaseMatElement(code), token, text);
    token = AReader.TakeView();
    SetValue(SplitItem(1, token, u"/"), FPridmat1);
    SetValue(SplitItem(2, token, u"/"), FPridmat2);
    RequireElement(FillerElement(code), token, text);

    // EN 1418 and EN ISO 14732 designations need no thickness: it is read
    // only when the next element is one.
    const bool thicknessOptional = code == 1418 || code == 14732;
    if (!thicknessOptional || IsNumberBehind(QStringLiteral("t"), AReader.Peek())) {
        token = AReader.TakeView();
        Wrapped(cThicknessError, text, [&] {
            if (token.contains(u'/')) {
                // The fillet-weld pair of EN ISO 9606-1 ("t10/5"), read as
                // numbers like any other thickness.
                SetValue(StrToFloat(SplitItem(1, token, u"/").mid(1, 10)), FTloustka);
                SetValue(StrToFloat(SplitItem(2, token, u"/")), FTloustka2);
            } else {
                QString prefix = QStringLiteral("t");
                if (is17660)
                    prefix = QStringLiteral("d");
                else if (code == 9606 && token.startsWith(u's'))
                    prefix = QStringLiteral("s");
                SetValue(NumberBehind(prefix, token), FTloustka);
            }
        });
    }
    // A tube has its diameter next; any other form may have one too.
    if (VarToStr(FTvar) == u"T" || (!is17660 && IsNumberBehind(QStringLiteral("D"), AReader.Peek())))
        Wrapped(cDiameterError, text,
                [&] { SetValue(NumberBehind(QStringLiteral("D"), AReader.TakeView()), FPrumer); });
    else
        SetValue(QVariant(), FPrumer);

    if (code != 13133) {
        // The position is required for EN 287-1, EN ISO 9606 and EN ISO 17660;
        // elsewhere it is there only when the next element is no weld detail.
        const bool positionRequired = IsEN287Family(code) || is17660;
        if (positionRequired || (!AReader.AtEnd() && !cDetailCodes.contains(AReader.Peek())))
            SetValue(AReader.Take(), FPoloha);
    }
    ReadDetails(AReader, code == 9606);
}

void TMEWeldersENExam::ReadDetails(TReader &AReader, bool AISO9606)
{
    const std::span<const QStringView> rest = AReader.Rest();
    SetValue(AISO9606 ? FirstOf(rest, {"ss", "bs", "ci"}) : FirstOf(rest, {"ss", "bs"}), FKoren1);
    SetValue(AISO9606 ? FirstOf(rest, {"nb", "mb", "gb", "fb"}) : FirstOf(rest, {"nb", "mb", "ng", "gg"}), FKoren2);
    SetValue(FirstOf(rest, {"lw", "rw"}), FSmerSvarovani);
    SetVicevrstvy(FirstOf(rest, {"sl", "ml"}));
}

// ---------------------------------------------------------------------------
// Validation

void TMEWeldersENExam::Validate() const
{
    const auto require = [](const QVariant &AValue, const char *AField, const char *ALabel) {
        if (AValue.isNull())
            throw EMEExamFieldError::Required(QString::fromLatin1(AField), QString::fromUtf8(ALabel));
    };
    require(FCisloEN, "CisloEN", "EN normu");
    const int code = TENNorm::FromVariant(FCisloEN).ENCode();

    if (code == 13067) {
        require(FZaklmat1, "Zaklmat1", "1. základní materiál");
        require(FPlastySkupina1, "PlastySkupina1", "1. skupinu svařování plastů");
        return;
    }
    if (code == 13585) {
        require(FMetoda1, "Metoda1", "Metodu svařování");
        if (!TENMethod::GetISO13585VariablesNeeded(VarToStr(FMetoda1)))
            return;
    }
    const bool is17660 = TENNorm::IsEN17660Code(code);
    if (!is17660 && code != 6)
        require(FTvar, "Tvar", "Tvar zkušebního vzorku");
    if (code != 13133)
        require(FDruh, "Druh", "Druh svaru");
    if (is17660)
        require(FDruhSpoje, "DruhSpoje", "Druh svarového spoje");
    if (code == 9606) {
        if (FZaklmat1.isNull() && FFillMatGroup1.isNull())
            throw EMEExamFieldError(QStringLiteral("Zaklmat1"),
                                    QStringLiteral("Skupinu FM nebo základní materiál je nutno zadat"));
    } else {
        require(FZaklmat1, "Zaklmat1", "Základní materiál");
    }
    require(FMetoda1, "Metoda1", "Metodu svařování");
    if (code != 6)
        require(FPridmat1, "Pridmat1", "Přídavný materiál");
    if (!IsOneOf(code, {6, 1418, 14732}))
        require(FTloustka, "Tloustka", "Tloušťku zkušebního kusu");
    if (!is17660 && VarToStr(FTvar) == u"T")
        require(FPrumer, "Prumer", "Vnější průměr trubky");
    if (IsEN287Family(code) || code == 6 || is17660) {
        require(FPoloha, "Poloha", "Polohu svařování");
        const int year = FDatumZkousky.isValid() ? FDatumZkousky.date().year() : 1899;
        if (VarToStr(FDruh) == u"BW")
            require(FKoren1, "Koren1", "Úpravu kořenu");
        else if (year > 2004 && code != 6)
            require(FVicevrstvy, "Vicevrstvy", "Jedno / vícevrstvý svar");
        if (!is17660 && code != 6 && year > 2004 && TrimCtl(VarToStr(FMetoda1)) == u"311")
            require(FSmerSvarovani, "SmerSvarovani", "Směr svařování");
        if (code == 6)
            require(FWeldMetal, "WeldMetal", "svarový kov");
    }
}

// ---------------------------------------------------------------------------
// Loading from a dataset row

void TMEWeldersENExam::DoLoadFromDB(const IMEDataRow &ADB)
{
    const auto load = [&](const char *AColumn, QVariant &AField) {
        LoadValueFromDB(ADB, QString::fromLatin1(AColumn), AField);
    };
    // The column holds the layer code ("sl", "ml"): read through the setter.
    const auto loadLayers = [&] { SetVicevrstvy(GetDBValue(ADB, QStringLiteral("VICEVRSTVY"))); };
    load("CISLOEN", FCisloEN);
    const int code = Code();

    if (code == 13067) {
        load("MODUL1", FPlastyModul1);
        QVariant *mats[] = {&FZaklmat1, &FZaklmat2, &FZaklmat3, &FZaklmat4, &FZaklmat5};
        QVariant *groups[] = {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4,
                              &FPlastySkupina5};
        for (int i = 0; i < 5; ++i) {
            load(QStringLiteral("ZAKLMAT%1").arg(i + 1).toLatin1().constData(), *mats[i]);
            load(QStringLiteral("SKUPINA%1").arg(i + 1).toLatin1().constData(), *groups[i]);
        }
        return;
    }
    if (TENNorm::IsEN17660Code(code)) {
        for (const auto &[column, field] : std::initializer_list<std::pair<const char *, QVariant *>>{
                 {"METODA1", &FMetoda1},
                 {"DRUH", &FDruh},
                 {"DRUHSPOJE", &FDruhSpoje},
                 {"ZAKLMAT1", &FZaklmat1},
                 {"PRIDMAT1", &FPridmat1},
                 {"TLOUSTKA", &FTloustka},
                 {"PRUMER", &FPrumer},
                 {"POLOHA", &FPoloha}})
            load(column, *field);
        if (VarToStr(FDruh) == u"FW") {
            loadLayers();
        } else if (VarToStr(FDruh) == u"BW") {
            load("KOREN1", FKoren1);
            load("KOREN2", FKoren2);
        }
        return;
    }

    load("TVAR", FTvar);
    if (code != 13133)
        load("DRUH", FDruh);
    if ((code == 1 || code == 9606) && ADB.HasColumn(QStringLiteral("DOPLNKOVYSVAR"))) {
        try {
            load("DOPLNKOVYSVAR", FDoplnkovySvar);
        } catch (const Exception &) {
        }
    }
    load("ZAKLMAT1", FZaklmat1);
    load("ZAKLMAT2", FZaklmat2);
    load("PRIDMAT1", FPridmat1);
    load("PRIDMAT2", FPridmat2);
    if (code == 9606) {
        load("TLOUSTKA2", FTloustka2);
        load("PRIDMAT_SKUPINA1", FFillMatGroup1);
        load("PRIDMAT_SKUPINA2", FFillMatGroup2);
        load("PRENOS_KOVU_OBLOUK1", FMetalTransfer1);
        load("PRENOS_KOVU_OBLOUK2", FMetalTransfer2);
        load("ZPUSOBOBNOVENI", FRevalidationKind);
    }
    load("METODA1", FMetoda1);
    if (code != 13133 && code != 13585)
        load("METODA2", FMetoda2);
    load("TLOUSTKA", FTloustka);
    if (IsEN287Family(code))
        load("TLOUSTKAMETODOU1", FTloustkaMetodou1);
    load("PRUMER", FPrumer);
    if (code != 13133 && code != 13585) {
        load("POLOHA", FPoloha);
        load("KOREN1", FKoren1);
        load("KOREN2", FKoren2);
        if (code == 1418 || code == 14732 || VarToStr(FDruh) != u"BW")
            loadLayers();
        else
            FVicevrstvy = QVariant();
        if (IsEN287Family(code))
            load("SMERSVAROVANI", FSmerSvarovani);
    }
    if (code == 13585) {
        load("PREPLATOVANI", FLengthOverlap);
        load("STUPENMECHANIZACE", FStupenMechanizace);
        load("ZPUSOBNANASENIPAJKY", FSolderApplyingMethod);
        load("SMERNANASENIPAJKY", FSolderApplyingDirection);
        load("TLOUSTKA2", FTloustka2);
        load("PRUMER2", FPrumer2);
    }
    if (code == 14732)
        load("STUPENMECHANIZACE", FStupenMechanizace);
    if (code == 6)
        load("SVAROVYKOV", FWeldMetal);
    else
        FWeldMetal = QVariant();
    if (code == 14732 || code == 9606)
        load("ZPUSOBOBNOVENI", FRevalidationKind);
}
