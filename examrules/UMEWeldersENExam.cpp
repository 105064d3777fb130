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
constexpr QStringView cDetailCodes[] = {u"ss", u"bs", u"ci", u"nb", u"mb", u"ng", u"gg",
                                        u"gb", u"fb", u"sl", u"ml", u"lw", u"rw"};

bool IsDetailCode(QStringView AToken)
{
    return std::any_of(std::begin(cDetailCodes), std::end(cDetailCodes),
                       [&](QStringView ACode) { return SameShortText(ACode, AToken); });
}

// The token that is the first code of AList (in list order) to occur among
// the tokens; an empty view when none occurs.
QStringView FirstOf(std::span<const QStringView> ATokens, std::initializer_list<QStringView> AList)
{
    for (QStringView code : AList) {
        const auto token = std::find_if(ATokens.begin(), ATokens.end(),
                                        [&](QStringView AToken) { return SameShortText(AToken, code); });
        if (token != ATokens.end())
            return *token;
    }
    return QStringView();
}

// "ml" or "sl" for a layer value (Boolean or 0/1), "" for Null.
QStringView LayerCode(const TMEExamValue &AValue)
{
    if (AValue.IsNull())
        return QStringView();
    return AValue.ToBool() ? u"ml" : u"sl";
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
double NumberBehind(QStringView APrefix, QStringView AToken)
{
    if (!AToken.startsWith(APrefix, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Očekává se \"%1\", nalezeno \"%2\"").arg(APrefix, AToken));
    return StrToFloat(AToken.mid(APrefix.size()));
}

bool IsNumberBehind(QStringView APrefix, QStringView AToken)
{
    double v = 0;
    return AToken.startsWith(APrefix, Qt::CaseInsensitive) && TryStrToFloat(AToken.mid(APrefix.size()), v);
}

// The prefix of the thickness (see GetThicknessPrefix) of a butt weld or
// of another weld.
QString ThicknessPrefix(int AENCode, bool AButtWeld)
{
    if (TENNorm::IsEN17660Code(AENCode))
        return QStringLiteral("d");
    if (AENCode == 9606 && AButtWeld)
        return QStringLiteral("s");
    return QStringLiteral("t");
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
void ISO13585Material(TMEValueText &AMaterial)
{
    const QStringView group = TENZaklmat::ISO13585GroupOf(AMaterial.View());
    AMaterial.SetView(TrimCtl(group.isEmpty() ? AMaterial.View() : group));
}

// A filler metal in the filler element of an EN ISO 13585 designation: as
// TENSolderRec holds it, trimmed and without blanks.
void ISO13585Solder(TMEValueText &ASolder)
{
    // A text without a blank is only trimmed: it needs no copy.
    if (ASolder.View().contains(u' '))
        ASolder.SetText(TENSolderRec::FromVariant(ASolder.View().toString()).Value());
    else
        ASolder.SetView(TrimCtl(ASolder.View()));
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

// The first two of the items of AToken separated by any of ASeparators;
// "" for an item that is not there. Empty items count: "a//b" has "" as
// its second item.
struct TTwoItems
{
    QStringView First;
    QStringView Second;
};

TTwoItems SplitItems(QStringView AToken, QStringView ASeparators)
{
    // A plain search: the separators are one or two characters.
    const auto isSeparator = [&](QChar c) {
        return std::find(ASeparators.begin(), ASeparators.end(), c) != ASeparators.end();
    };
    const auto firstEnd = std::find_if(AToken.begin(), AToken.end(), isSeparator);
    if (firstEnd == AToken.end())
        return {AToken, QStringView()};
    const auto secondEnd = std::find_if(firstEnd + 1, AToken.end(), isSeparator);
    return {QStringView(AToken.begin(), firstEnd), QStringView(firstEnd + 1, secondEnd)};
}

// A designation being composed: room for a common one without a heap
// allocation.
using TDesignationText = QVarLengthArray<QChar, 128>;

void Append(TDesignationText &AText, QStringView APart) { AText.append(APart.data(), APart.size()); }

} // namespace

// The element written from a pair of fields: the first text alone when the
// second is empty or the same, else both joined by the separator; nothing
// for two empty texts. It holds views of the fields' texts, so it is used
// while the fields stay as they are.
class TMEWeldersENExam::TPairElement
{
public:
    // ATextOf, when given, turns the text of each field into the text that
    // the element writes of it.
    TPairElement(const TMEExamValue &AFirst, const TMEExamValue &ASecond, QChar ASeparator,
                 void (*ATextOf)(TMEValueText &) = nullptr)
        : FFirst(AFirst), FSecond(ASecond), FSeparator(ASeparator)
    {
        if (ATextOf) {
            ATextOf(FFirst);
            ATextOf(FSecond);
        }
    }

    bool IsEmpty() const { return FFirst.View().isEmpty() && FSecond.View().isEmpty(); }
    void AppendTo(TDesignationText &AText) const
    {
        const QStringView a = FFirst.View();
        const QStringView b = FSecond.View();
        Append(AText, a);
        if (!b.isEmpty() && a != b) {
            AText.append(FSeparator);
            Append(AText, b);
        }
    }

private:
    TMEValueText FFirst;
    TMEValueText FSecond;
    QChar FSeparator;
};

// Builds a designation: elements separated by one blank, empty ones left
// out. Every element is written into the designation directly.
class TMEWeldersENExam::TComposer
{
public:
    TComposer(const TMEWeldersENExam &AExam, const QString &AHead) : FExam(AExam) { Append(FText, AHead); }

    void Add(QStringView AElement)
    {
        if (AElement.isEmpty())
            return;
        FText.append(u' ');
        Append(FText, AElement);
    }
    void Add(const TMEExamValue &AValue) { Add(TMEValueText(AValue).View()); }
    void Add(const TMEExamField &AField) { Add(AField.Value()); }
    void Add(const TPairElement &AElement)
    {
        if (AElement.IsEmpty())
            return;
        FText.append(u' ');
        AElement.AppendTo(FText);
    }
    // A number behind its prefix ("t10", "D60,3"); joined, the prefix and
    // the number ("/5") continue the last element.
    void AddThickness(QStringView APrefix, double AValue)
    {
        FText.append(u' ');
        JoinThickness(APrefix, AValue);
    }
    void JoinThickness(QStringView APrefix, double AValue)
    {
        Append(FText, APrefix);
        Append(FText, FExam.ThicknessText(AValue).View());
    }
    void AddDiameter(QStringView APrefix, double AValue)
    {
        FText.append(u' ');
        Append(FText, APrefix);
        Append(FText, FExam.DiameterText(AValue).View());
    }
    QString Text() const { return QString(FText.constData(), FText.size()); }

private:
    const TMEWeldersENExam &FExam;
    TDesignationText FText;
};

// The tokens of a designation text. Tokens are separated by blanks; a run
// of blanks (and control characters, which the fields trim like blanks) is
// one separator. The composer writes no empty element, so an empty token
// read from a doubled blank would only shift the elements after it.
// Tokens are views into the reader's own share of the text, and a token
// taken as a value is a part of that text, which the value shares.
class TMEWeldersENExam::TReader
{
public:
    // Reads the text trimmed.
    explicit TReader(const QString &AText) : FText(TrimCtl(AText))
    {
        // Characters that the caller only lends (a literal, raw data: no
        // capacity of their own) are copied, so that no value depends on
        // them once the text has been read.
        if (FText.capacity() == 0)
            FText = QString(FText.constData(), FText.size());
        const QChar *end = FText.cend();
        for (const QChar *c = FText.cbegin(); c != end;) {
            if (c->unicode() <= 32) {
                ++c;
                continue;
            }
            const QChar *start = c;
            while (c != end && c->unicode() > 32)
                ++c;
            FTokens.push_back(QStringView(start, c));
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
    // A token or a part of one as a value; an empty part is Null.
    TMEExamValue Value(QStringView APart) const
    {
        return APart.isEmpty() ? TMEExamValue() : TMEExamValue(FText, APart);
    }
    TMEExamValue Take() { return Value(TakeView()); }
    // The check of an element read from AToken: the composer leaves out an
    // element that writes nothing, which would shift every element after
    // it, so a token that gives only empty values ("/", "-") is refused.
    void RequireElement(const TPairElement &AElement, QStringView AToken) const
    {
        if (AElement.IsEmpty())
            throw Exception(
                QStringLiteral("Nelze dekódovat zkoušku \"%1\": prvek \"%2\" nic neoznačuje").arg(FText, AToken));
    }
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

QString TENZaklmat::GetISO13585Group(const QString &ABaseMat) { return ISO13585GroupOf(ABaseMat).toString(); }

QStringView TENZaklmat::ISO13585GroupOf(QStringView ABaseMat)
{
    for (QStringView group : {u"A", u"B", u"C", u"D", u"E", u"F"})
        if (ABaseMat == group)
            return ABaseMat;
    // The number before the first ".", or the whole text.
    const qsizetype dot = ABaseMat.indexOf(u'.');
    int g = 0;
    if (!TryStrToInt(dot < 0 ? ABaseMat : ABaseMat.left(dot), g))
        return QStringView();
    if ((g >= 1 && g <= 6) || g == 9 || g == 11)
        return u"A";
    if (g == 7 || g == 8 || g == 10)
        return u"B";
    if (g >= 21 && g <= 23)
        return u"C";
    if ((g >= 31 && g <= 34) || g == 37 || g == 38)
        return u"D";
    if (g >= 41 && g <= 45)
        return u"E";
    if (g >= 51 && g <= 54)
        return u"F";
    return QStringView();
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
        SetValue(TMEExamValue(v == 1), FVicevrstvy);
        return;
    }
    // A text is a layer code: "sl" is single-layer (any other non-empty
    // text converted to a Boolean would be true, i.e. multi-layer).
    SetValue(TENMultiRunWeld::FromString(VarToStr(AValue)).AsVariantBool(), FVicevrstvy);
}

QVariant TMEWeldersENExam::TloustkaMetodou2() const
{
    if (FMetoda2.IsNull())
        return QVariant();
    try {
        return FTloustka.Value().ToFloat() - FTloustkaMetodou1.Value().ToFloat();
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
    return Code() == 14732 && FStupenMechanizace.Value().TextIs(u"P");
}

bool TMEWeldersENExam::IsISO14732AutomaticWelding() const
{
    return Code() == 14732 && FStupenMechanizace.Value().TextIs(u"A");
}

QVariant TMEWeldersENExam::Details() const
{
    QStringList parts;
    for (const QString &p : {FKoren1.Value().ToString(), FKoren2.Value().ToString(),
                             LayerCode(FVicevrstvy.Value()).toString(), FSmerSvarovani.Value().ToString(),
                             FWeldMetal.Value().ToString()})
        if (!p.isEmpty())
            parts << p;
    return parts.join(QStringLiteral(", "));
}

int TMEWeldersENExam::Code() const
{
    if (FCisloEN.IsNull())
        return 0;
    try {
        return int(FCisloEN.Value().ToInt64());
    } catch (const Exception &) {
        return 0;
    }
}

TENNorm TMEWeldersENExam::Norm() const
{
    // An int is the code itself.
    if (const int *code = FCisloEN.Value().Int())
        return TENNorm(*code);
    return TENNorm::FromVariant(FCisloEN.Value().ToVariant());
}

int TMEWeldersENExam::NormCode() const
{
    // A code of the table needs no TENNorm built.
    const int *code = FCisloEN.Value().Int();
    if (code && TENNorm::IndexOfENCode(*code) >= 0)
        return *code;
    return Norm().ENCode();
}

bool TMEWeldersENExam::ISO13585VariablesNeeded() const
{
    return TENMethod::GetISO13585VariablesNeeded(TMEValueText(FMetoda1.Value()).View());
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

QString TMEWeldersENExam::ENNameFromENNumber(const TENNorm &AEN) const { return ENName(AEN.ENCode()); }

QString TMEWeldersENExam::ENName(int ACode) const
{
    const QString name = TENNorm::GetNormName(ACode);
    if (name.isEmpty())
        throw Exception(QStringLiteral("Nelze dekódovat číslo normy %1").arg(ACode));
    return FEnableCSNPrefix ? QStringLiteral("ČSN ") + name : name;
}

QString TMEWeldersENExam::GetExamNormStr() const { return Norm().NormStr(); }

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
    return ThicknessPrefix(AENCode, VarToStr(ADruh) == u"BW");
}

QString TMEWeldersENExam::GetThicknessPrefix() const { return ThicknessPrefix(Code(), FDruh.Value().TextIs(u"BW")); }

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
    const int code = NormCode();
    TComposer c(*this, ENName(code));

    if (code == 13067) {
        // The groups up to the first missing one, each text once, joined
        // by "/"; the first group is always written, so a later one that
        // is written has a "/" before it.
        const TMEExamField *groups[] = {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4,
                                        &FPlastySkupina5};
        TDesignationText joined;
        for (int i = 0; i < 5 && !groups[i]->IsNull(); ++i) {
            const TMEValueText group(groups[i]->Value());
            const auto sameText = [&](const TMEExamField *AEarlier) {
                return TMEValueText(AEarlier->Value()).View() == group.View();
            };
            if (std::any_of(groups, groups + i, sameText))
                continue;
            if (i > 0)
                joined.append(u'/');
            Append(joined, group.View());
        }
        c.Add(QStringView(joined.constData(), joined.size()));
        return c.Text();
    }

    c.Add(TPairElement(FMetoda1.Value(), FMetoda2.Value(), u'/'));
    if (TENNorm::IsEN17660Code(code)) {
        c.Add(WeldTypeElement(code));
        c.Add(BaseMatElement(code));
        c.Add(FillerElement(code));
        if (ABValidate || !FTloustka.IsNull())
            c.AddDiameter(u"d", FTloustka.Value().ToFloat());
        c.Add(FPoloha);
        c.Add(FKoren1);
        c.Add(FKoren2);
        c.Add(LayerCode(FVicevrstvy.Value()));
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
        if (!ISO13585VariablesNeeded())
            return c.Text();
        c.Add(FTvar);
        c.Add(FDruh);
        c.Add(BaseMatElement(code));
        c.Add(FillerElement(code));
        c.Add(FSolderApplyingMethod);
        if (!FTloustka.IsNull())
            c.AddThickness(u"t", FTloustka.Value().ToFloat());
        if (!FPrumer.IsNull())
            c.AddDiameter(u"D", FPrumer.Value().ToFloat());
        if (!FLengthOverlap.IsNull())
            c.AddThickness(u"L", FLengthOverlap.Value().ToFloat());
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
    if (!FTloustka.IsNull()) {
        const double t = FTloustka.Value().ToFloat();
        c.AddThickness(GetThicknessPrefix(), t);
        // The fillet-weld pair of EN ISO 9606-1 ("t10/5").
        if (code == 9606 && FDruh.Value().TextIs(u"FW") && !FTloustka2.IsNull()) {
            const double t2 = FTloustka2.Value().ToFloat();
            if (t2 != t)
                c.JoinThickness(u"/", t2);
        }
    }
    if (!FPrumer.IsNull())
        c.AddDiameter(u"D", FPrumer.Value().ToFloat());
    if (code != 13133)
        c.Add(FPoloha);
    c.Add(FKoren1);
    c.Add(FKoren2);
    c.Add(LayerCode(FVicevrstvy.Value()));
    c.Add(FSmerSvarovani);
    return c.Text();
}

TMEWeldersENExam::TPairElement TMEWeldersENExam::WeldTypeElement(int ACode) const
{
    if (TENNorm::IsEN17660Code(ACode))
        return TPairElement(FDruh.Value(), FDruhSpoje.Value(), u'-');
    // The weld type alone.
    return TPairElement(FDruh.Value(), TMEExamValue(), u'-');
}

TMEWeldersENExam::TPairElement TMEWeldersENExam::BaseMatElement(int ACode) const
{
    if (ACode == 13585)
        return TPairElement(FZaklmat1.Value(), FZaklmat2.Value(), u'-', ISO13585Material);
    if (ACode == 9606 && !FFillMatGroup1.IsNull())
        return TPairElement(FFillMatGroup1.Value(), FFillMatGroup2.Value(), u'/');
    return TPairElement(FZaklmat1.Value(), FZaklmat2.Value(), u'/');
}

TMEWeldersENExam::TPairElement TMEWeldersENExam::FillerElement(int ACode) const
{
    if (ACode == 13585)
        return TPairElement(FPridmat1.Value(), FPridmat2.Value(), u'/', ISO13585Solder);
    return TPairElement(FPridmat1.Value(), FPridmat2.Value(), u'/');
}

// ---------------------------------------------------------------------------
// Reading

void TMEWeldersENExam::LoadFromString(const QString &AValue)
{
    Clear();
    TReader r(AValue);
    QStringView token = r.TakeView();
    if (token == u"ČSN" || token == u"DIN")
        token = r.TakeView();
    QStringView head;
    if (token == u"EN") {
        head = u"EN ";
        token = r.TakeView();
    }
    if (token == u"ISO") {
        head = head.isEmpty() ? u"ISO " : u"EN ISO ";
        token = r.TakeView();
    }
    // The standard's name: the words read, joined by single blanks.
    QVarLengthArray<QChar, 32> name;
    name.append(head.data(), head.size());
    name.append(token.data(), token.size());
    SetValue(TMEExamValue(TENNorm::FromString(QStringView(name.constData(), name.size())).ENCode()), FCisloEN);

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
    // Named copies, not a structured binding: the lambda below captures it.
    const TTwoItems parts = SplitItems(AToken, u"/");
    const QStringView first = parts.First;
    const QStringView second = parts.Second;
    Wrapped(cMethodError, AText, [&] { SetValue(TMEExamValue(StrToInt(first)), FMetoda1); });
    int secondMethod = 0;
    SetValue(TryStrToInt(second, secondMethod) ? TMEExamValue(secondMethod) : TMEExamValue(), FMetoda2);
}

void TMEWeldersENExam::ReadFillers(const TReader &AReader, QStringView AToken)
{
    const auto [filler1, filler2] = SplitItems(AToken, u"/");
    SetValue(AReader.Value(filler1), FPridmat1);
    SetValue(AReader.Value(filler2), FPridmat2);
}

void TMEWeldersENExam::ReadEN13067(TReader &AReader)
{
    // The composer writes the groups joined by "/"; a module token ("M...")
    // may stand before them. Every group is read, not only the first one.
    // A token is the module only when the groups follow it: the last token
    // is the groups whatever it begins with, as the composer wrote them.
    QStringView token = AReader.TakeView();
    if (token.startsWith(u'M') && !AReader.AtEnd()) {
        SetValue(AReader.Value(SplitItems(token, u"/").First), FPlastyModul1);
        token = AReader.TakeView();
    }
    // The composer stops at the first missing group, so an empty item
    // ("/3.6", "3.4//3.8") is skipped rather than read as a missing group;
    // a text without any group has nothing to compose and is refused.
    const auto items = token.tokenize(QChar(u'/'), Qt::SkipEmptyParts);
    auto item = items.begin();
    if (item == items.end())
        throw Exception(QStringLiteral("Nelze dekódovat skupiny svařování plastů zkoušky \"%1\"").arg(AReader.Text()));
    for (TMEExamField *group :
         {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4, &FPlastySkupina5}) {
        if (item == items.end()) {
            SetValue(TMEExamValue(), *group);
        } else {
            SetValue(AReader.Value(*item), *group);
            ++item;
        }
    }
}

void TMEWeldersENExam::ReadISO13585(TReader &AReader)
{
    const QString &text = AReader.Text();
    ReadMethods(AReader.TakeView(), text);
    if (!ISO13585VariablesNeeded())
        return;
    SetValue(AReader.Take(), FTvar);
    SetValue(AReader.Take(), FDruh);
    QStringView token = AReader.TakeView();
    const auto [material1, material2] = SplitItems(token, u"/-");
    SetValue(AReader.Value(material1), FZaklmat1);
    SetValue(AReader.Value(material2), FZaklmat2);
    AReader.RequireElement(BaseMatElement(13585), token);
    token = AReader.TakeView();
    ReadFillers(AReader, token);
    AReader.RequireElement(FillerElement(13585), token);
    // The way of applying the filler is not written when it is not given.
    if (!IsNumberBehind(u"t", AReader.Peek()))
        SetValue(AReader.Take(), FSolderApplyingMethod);
    token = AReader.TakeView();
    Wrapped(cThicknessError, text, [&] { SetValue(TMEExamValue(NumberBehind(u"t", token)), FTloustka); });
    if (FTvar.Value().TextIs(u"T") || IsNumberBehind(u"D", AReader.Peek()))
        Wrapped(cDiameterError, text,
                [&] { SetValue(TMEExamValue(NumberBehind(u"D", AReader.TakeView())), FPrumer); });
    if (FDruh.Value().TextIs(u"O") || IsNumberBehind(u"L", AReader.Peek()))
        Wrapped(cOverlapError, text,
                [&] { SetValue(TMEExamValue(NumberBehind(u"L", AReader.TakeView())), FLengthOverlap); });
    if (!AReader.AtEnd())
        SetValue(AReader.Take(), FSolderApplyingDirection);
}

void TMEWeldersENExam::ReadEN2876(TReader &AReader)
{
    ReadMethods(AReader.TakeView(), AReader.Text());
    SetValue(AReader.Take(), FDruh);
    SetValue(TMEExamValue(), FDruhSpoje);
    const QStringView token = AReader.TakeView();
    const auto [material1, material2] = SplitItems(token, u"/");
    SetValue(AReader.Value(material1), FZaklmat1);
    SetValue(AReader.Value(material2), FZaklmat2);
    AReader.RequireElement(BaseMatElement(6), token);
    SetValue(AReader.Take(), FWeldMetal);
    SetValue(AReader.Take(), FPoloha);
    const std::span<const QStringView> rest = AReader.Rest();
    SetValue(AReader.Value(FirstOf(rest, {u"ss", u"bs"})), FKoren1);
    SetValue(AReader.Value(FirstOf(rest, {u"nb", u"mb", u"ng", u"gg"})), FKoren2);
}

void TMEWeldersENExam::ReadOther(TReader &AReader)
{
    const QString &text = AReader.Text();
    const int code = Code();
    const bool is17660 = TENNorm::IsEN17660Code(code);
    ReadMethods(AReader.TakeView(), text);
    SetValue(is17660 ? TMEExamValue() : AReader.Take(), FTvar);
    if (code != 13133) {
        if (is17660) {
            const QStringView token = AReader.TakeView();
            const auto [weldType, jointType] = SplitItems(token, u"-");
            SetValue(AReader.Value(weldType), FDruh);
            SetValue(AReader.Value(jointType), FDruhSpoje);
            AReader.RequireElement(WeldTypeElement(code), token);
        } else {
            SetValue(AReader.Take(), FDruh);
            SetValue(TMEExamValue(), FDruhSpoje);
        }
    }
    QStringView token = AReader.TakeView();
    // Under EN ISO 9606-1 a filler-material group ("FM1") may stand in
    // place of a parent material.
    const auto readMaterial = [&](QStringView AItem, TMEExamField &AMaterial, TMEExamField &AGroup) {
        SetValue(AReader.Value(AItem), code == 9606 && AItem.startsWith(u"FM") ? AGroup : AMaterial);
    };
    const auto [material1, material2] = SplitItems(token, u"/");
    readMaterial(material1, FZaklmat1, FFillMatGroup1);
    readMaterial(material2, FZaklmat2, FFillMatGroup2);
    AReader.RequireElement(BaseMatElement(code), token);
    token = AReader.TakeView();
    ReadFillers(AReader, token);
    AReader.RequireElement(FillerElement(code), token);

    // EN 1418 and EN ISO 14732 designations need no thickness: it is read
    // only when the next element is one.
    const bool thicknessOptional = code == 1418 || code == 14732;
    if (!thicknessOptional || IsNumberBehind(u"t", AReader.Peek())) {
        token = AReader.TakeView();
        Wrapped(cThicknessError, text, [&] {
            if (token.contains(u'/')) {
                // The fillet-weld pair of EN ISO 9606-1 ("t10/5"), read as
                // numbers like any other thickness.
                const auto [thickness, thickness2] = SplitItems(token, u"/");
                SetValue(TMEExamValue(StrToFloat(thickness.mid(1, 10))), FTloustka);
                SetValue(TMEExamValue(StrToFloat(thickness2)), FTloustka2);
            } else {
                QStringView prefix = u"t";
                if (is17660)
                    prefix = u"d";
                else if (code == 9606 && token.startsWith(u's'))
                    prefix = u"s";
                SetValue(TMEExamValue(NumberBehind(prefix, token)), FTloustka);
            }
        });
    }
    // A tube has its diameter next; any other form may have one too.
    if (FTvar.Value().TextIs(u"T") || (!is17660 && IsNumberBehind(u"D", AReader.Peek())))
        Wrapped(cDiameterError, text,
                [&] { SetValue(TMEExamValue(NumberBehind(u"D", AReader.TakeView())), FPrumer); });
    else
        SetValue(TMEExamValue(), FPrumer);

    if (code != 13133) {
        // The position is required for EN 287-1, EN ISO 9606 and EN ISO 17660;
        // elsewhere it is there only when the next element is no weld detail.
        const bool positionRequired = IsEN287Family(code) || is17660;
        if (positionRequired || (!AReader.AtEnd() && !IsDetailCode(AReader.Peek())))
            SetValue(AReader.Take(), FPoloha);
    }
    ReadDetails(AReader, code == 9606);
}

void TMEWeldersENExam::ReadDetails(TReader &AReader, bool AISO9606)
{
    const std::span<const QStringView> rest = AReader.Rest();
    const QStringView root = AISO9606 ? FirstOf(rest, {u"ss", u"bs", u"ci"}) : FirstOf(rest, {u"ss", u"bs"});
    SetValue(AReader.Value(root), FKoren1);
    const QStringView backing =
        AISO9606 ? FirstOf(rest, {u"nb", u"mb", u"gb", u"fb"}) : FirstOf(rest, {u"nb", u"mb", u"ng", u"gg"});
    SetValue(AReader.Value(backing), FKoren2);
    SetValue(AReader.Value(FirstOf(rest, {u"lw", u"rw"})), FSmerSvarovani);
    // The layer code found is one of the list's own: "ml" is multi-layer,
    // "sl" single-layer (as SetVicevrstvy takes them).
    const QStringView layers = FirstOf(rest, {u"sl", u"ml"});
    SetValue(layers.isEmpty() ? TMEExamValue() : TMEExamValue(layers == u"ml"), FVicevrstvy);
}

// ---------------------------------------------------------------------------
// Validation

void TMEWeldersENExam::Validate() const
{
    const auto require = [](const TMEExamField &AValue, const char *AField, const char *ALabel) {
        if (AValue.IsNull())
            throw EMEExamFieldError::Required(QString::fromLatin1(AField), QString::fromUtf8(ALabel));
    };
    require(FCisloEN, "CisloEN", "EN normu");
    const int code = NormCode();

    if (code == 13067) {
        require(FZaklmat1, "Zaklmat1", "1. základní materiál");
        require(FPlastySkupina1, "PlastySkupina1", "1. skupinu svařování plastů");
        return;
    }
    if (code == 13585) {
        require(FMetoda1, "Metoda1", "Metodu svařování");
        if (!ISO13585VariablesNeeded())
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
        if (FZaklmat1.IsNull() && FFillMatGroup1.IsNull())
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
    if (!is17660 && FTvar.Value().TextIs(u"T"))
        require(FPrumer, "Prumer", "Vnější průměr trubky");
    if (IsEN287Family(code) || code == 6 || is17660) {
        require(FPoloha, "Poloha", "Polohu svařování");
        const int year = FDatumZkousky.isValid() ? FDatumZkousky.date().year() : 1899;
        if (FDruh.Value().TextIs(u"BW"))
            require(FKoren1, "Koren1", "Úpravu kořenu");
        else if (year > 2004 && code != 6)
            require(FVicevrstvy, "Vicevrstvy", "Jedno / vícevrstvý svar");
        if (!is17660 && code != 6 && year > 2004 && TrimCtl(TMEValueText(FMetoda1.Value()).View()) == u"311")
            require(FSmerSvarovani, "SmerSvarovani", "Směr svařování");
        if (code == 6)
            require(FWeldMetal, "WeldMetal", "svarový kov");
    }
}

// ---------------------------------------------------------------------------
// Loading from a dataset row

void TMEWeldersENExam::DoLoadFromDB(const IMEDataRow &ADB)
{
    const auto load = [&](const char *AColumn, TMEExamField &AField) {
        LoadValueFromDB(ADB, QString::fromLatin1(AColumn), AField);
    };
    // The column holds the layer code ("sl", "ml"): read through the setter.
    const auto loadLayers = [&] { SetVicevrstvy(GetDBValue(ADB, QStringLiteral("VICEVRSTVY"))); };
    load("CISLOEN", FCisloEN);
    const int code = Code();

    if (code == 13067) {
        // The module, then each parent material with its group.
        for (const auto &[column, field] : std::initializer_list<std::pair<const char *, TMEExamField *>>{
                 {"MODUL1", &FPlastyModul1},
                 {"ZAKLMAT1", &FZaklmat1},
                 {"SKUPINA1", &FPlastySkupina1},
                 {"ZAKLMAT2", &FZaklmat2},
                 {"SKUPINA2", &FPlastySkupina2},
                 {"ZAKLMAT3", &FZaklmat3},
                 {"SKUPINA3", &FPlastySkupina3},
                 {"ZAKLMAT4", &FZaklmat4},
                 {"SKUPINA4", &FPlastySkupina4},
                 {"ZAKLMAT5", &FZaklmat5},
                 {"SKUPINA5", &FPlastySkupina5}})
            load(column, *field);
        return;
    }
    if (TENNorm::IsEN17660Code(code)) {
        for (const auto &[column, field] : std::initializer_list<std::pair<const char *, TMEExamField *>>{
                 {"METODA1", &FMetoda1},
                 {"DRUH", &FDruh},
                 {"DRUHSPOJE", &FDruhSpoje},
                 {"ZAKLMAT1", &FZaklmat1},
                 {"PRIDMAT1", &FPridmat1},
                 {"TLOUSTKA", &FTloustka},
                 {"PRUMER", &FPrumer},
                 {"POLOHA", &FPoloha}})
            load(column, *field);
        if (FDruh.Value().TextIs(u"FW")) {
            loadLayers();
        } else if (FDruh.Value().TextIs(u"BW")) {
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
        if (code == 1418 || code == 14732 || !FDruh.Value().TextIs(u"BW"))
            loadLayers();
        else
            FVicevrstvy.Clear();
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
        FWeldMetal.Clear();
    if (code == 14732 || code == 9606)
        load("ZPUSOBOBNOVENI", FRevalidationKind);
}
