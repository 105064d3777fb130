/*
 * Translates between names of welding standards, their integer codes, exam types and editions, and
 * interprets process numbers and filler groups. A standard's name is cut into words by a scanner,
 * sorted into parts and joined again without national prefix and year, so that different spellings
 * meet in one form that is looked up in cNorms. Codes then lead to exam types and, through
 * cEditions, to the edition in force on a date. A process text is split at its dash into number
 * and metal transfer and then checked; the classifying functions work on the number alone.
 */
#include "examrules/UMEISO4063Methods.h"

#include "core/base/MEUtils.h"
#include "examrules/UMEExamConvert.h"

#include <algorithm>
#include <initializer_list>

using namespace examrules;

namespace {

// Code is a key, not always the standard's number: 2 stands for EN ISO 9606-2 and 17662 for EN ISO
// 17660-2. A new code also needs a case in GetExamTypeFromENCode, or its type is tzUnknown, and
// rows in cEditions, or no edition is found.
struct TNormRow
{
    int Code;
    const char *Name;
};

// The supported standards; the position is the index that lookups return.
constexpr TNormRow cNorms[] = {
    {1, "EN 287-1"},
    {9606, "EN ISO 9606-1"},
    {2, "EN ISO 9606-2"},
    {3, "EN ISO 9606-3"},
    {4, "EN ISO 9606-4"},
    {5, "EN ISO 9606-5"},
    {6, "EN 287-6"},
    {1418, "EN 1418"},
    {14732, "EN ISO 14732"},
    {13133, "EN 13133"},
    {13585, "EN ISO 13585"},
    {13067, "EN 13067"},
    {17660, "EN ISO 17660-1"},
    {17662, "EN ISO 17660-2"},
    {24394, "ISO 24394"},
};

// The start date and the year in Version are independent: code 6 carries the 2018 edition but
// counts from 1 January 2019. Codes such as 12732 have editions without a row in cNorms, so
// GetENVersion knows them while the TENNorm constructor raises.
struct TEditionRow
{
    int Code;
    int Year, Month, Day; // in force from
    TENNormVersion Version;
};

constexpr TENNormVersion Ed(quint16 AYear) { return {AYear, u' ', 0, 0}; }

// Editions of the standards, each code's rows in date order.
const TEditionRow cEditions[] = {
    {1, 1995, 11, 1, Ed(1995)},
    {1, 2004, 12, 1, Ed(2004)},
    {1, 2012, 4, 1, Ed(2012)},
    {9606, 2014, 1, 1, Ed(2014)},
    {9606, 2018, 4, 1, Ed(2018)},
    {2, 2005, 10, 1, Ed(2005)},
    {3, 2000, 8, 1, Ed(2000)},
    {4, 2000, 8, 1, Ed(2000)},
    {5, 2001, 6, 1, Ed(2001)},
    {6, 2019, 1, 1, Ed(2018)},
    {1418, 1999, 5, 1, Ed(1999)},
    {14732, 2014, 1, 1, Ed(2014)},
    {13133, 2001, 11, 1, Ed(2001)},
    {13585, 2013, 6, 1, Ed(2013)},
    {13067, 2004, 1, 1, Ed(2004)},
    {13067, 2013, 9, 1, Ed(2013)},
    {13067, 2021, 4, 1, Ed(2021)},
    {13067, 2022, 5, 1, Ed(2022)},
    {17660, 2007, 7, 1, Ed(2007)},
    {17662, 2007, 7, 1, Ed(2007)},
    {12732, 2001, 5, 1, Ed(2001)},
    {12732, 2013, 11, 1, Ed(2013)},
    {12732, 2014, 8, 1, {2013, u'A', 1, 2014}},
    {12732, 2022, 4, 1, Ed(2022)},
    {50715, 2002, 12, 31, Ed(2002)},
    {50716, 2005, 12, 1, Ed(2005)},
};

// Process numbers that exist only in the older edition of ISO 4063.
constexpr int cISO4063Only2001[] = {113, 115, 118, 137, 149, 181, 32,  321,
                                    322, 43,  752, 77,  781, 917, 923, 953};

constexpr TMECodeDesc cFillMatGroups[] = {
    {"FM1", "Nelegované a jemnozrnné oceli"},
    {"FM2", "Vysokopevné oceli"},
    {"FM3", "Oceli odolávájící creepu Cr < 3,75%"},
    {"FM4", "Oceli odolávající creepu 3,75% <= Cr <= 12%"},
    {"FM5", "Korozivzdorné a žáruvzdorné oceli"},
    {"FM6", "Nikl a niklové slitiny"},
    {"FM-", "Nezařazeno do žádné skupiny"},
};

bool In(int AValue, std::initializer_list<int> AList)
{
    return std::find(AList.begin(), AList.end(), AValue) != AList.end();
}

// Upper-cases the ASCII letters only.
QString AsciiUpper(const QString &S)
{
    QString r = S;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads the words of a standard name such as "ČSN EN ISO 9606-1:2017".
class TNormScanner
{
public:
    explicit TNormScanner(const QString &AText) : FText(AText) {}

    // True right after the last word, since Next has already skipped the blanks behind it.
    bool Eof() const { return FPos >= FText.size(); }
    const QString &ActiveStr() const { return FActiveStr; }
    TWordType ActiveType() const { return FActiveType; }

    // Reads the next word; raises when its kind is not one of ATypes or,
    // for a plain word, when it is not one of AStrings (if given).
    TWordType Next(std::initializer_list<TWordType> ATypes, std::initializer_list<const char16_t *> AStrings = {})
    {
        if (FPos >= FText.size())
            throw Exception(QStringLiteral("Nočekávaný konec označení normy \"%1\"").arg(FText));
        const qsizetype start = FPos;
        // A delimiter is a word of its own, so "9606-1:2017" reads as 9606, -, 1, : and 2017. A
        // blank never starts a word: the text arrives trimmed and the blanks behind each word are
        // skipped.
        if (IsDelimiter(FText.at(FPos))) {
            ++FPos;
        } else {
            while (FPos < FText.size() && !IsDelimiter(FText.at(FPos)))
                ++FPos;
        }
        FActiveStr = FText.mid(start, FPos - start);
        while (FPos < FText.size() && FText.at(FPos) == u' ')
            ++FPos;
        FActiveType = Classify(FActiveStr);
        if (std::find(ATypes.begin(), ATypes.end(), FActiveType) == ATypes.end())
            throw Exception(QStringLiteral("Nesprávný typ %1 na pozici %2. Norma \"%3\"")
                                .arg(int(FActiveType))
                                .arg(start + 1)
                                .arg(FText));
        if (FActiveType == wtString && AStrings.size() > 0) {
            const bool found = std::any_of(AStrings.begin(), AStrings.end(),
                                           [this](const char16_t *s) { return FActiveStr == QStringView(s); });
            if (!found)
                throw Exception(QStringLiteral("Nesprávný řetězec %1 na pozici %2. Norma \"%3\"")
                                    .arg(FActiveStr)
                                    .arg(start + 1)
                                    .arg(FText));
        }
        return FActiveType;
    }

private:
    static bool IsDelimiter(QChar c) { return c == u' ' || c == u'-' || c == u':'; }

    // Compares exactly, so "en" is a plain word; NormaliseName upper-cases the text beforehand.
    // Next never gets wtEof from here, because it reads at least one character.
    static TWordType Classify(const QString &W)
    {
        if (W.isEmpty())
            return wtEof;
        if (W == u":")
            return wtColon;
        if (W == u"-")
            return wtDash;
        if (W == u"EN")
            return wtStrEN;
        if (W == u"ISO")
            return wtStrISO;
        if (IsAsciiDigit(W.at(0)) && IsDigitsOnly(W))
            return wtNumber;
        return wtString;
    }

    // A copy, because DecodeNormStr hands over a temporary that ends with the declaration.
    QString FText;
    qsizetype FPos = 0;
    QString FActiveStr;
    TWordType FActiveType = wtEof;
};

// The names of the table rows, converted once.
const QStringList &NormNames()
{
    static const QStringList names = [] {
        QStringList r;
        for (const TNormRow &row : cNorms)
            r << QString::fromUtf8(row.Name);
        return r;
    }();
    return names;
}

const QString &NormNameAt(qsizetype AIndex) { return NormNames().at(AIndex); }

} // namespace

// ---------------------------------------------------------------------------
// TENNormVersion

QString TENNormVersion::AmendmentStr() const
{
    return QStringLiteral("%1%2:%3").arg(FAmType).arg(FAmNumber).arg(FAmYear);
}

// ---------------------------------------------------------------------------
// TENNorm

TENNorm::TENNorm(int AENCode)
{
    const int i = IndexOfENCode(AENCode);
    if (i < 0)
        throw Exception(QStringLiteral("Neznámý kód EN normy %1").arg(AENCode));
    FENCode = AENCode;
    FNormStr = NormNameAt(i);
}

void TENNorm::Clear()
{
    FENCode = 0;
    FNormStr.clear();
}

// Brings a name to the form used for comparing: "ČSN en iso 9606-1:2017" decodes to ČSN, EN, ISO,
// 9606, 1 and 2017 and comes back as "EN ISO 9606-1". Text that does not follow the grammar raises
// inside and is returned trimmed, in its own case.
QString TENNorm::NormaliseName(const QString &AValue)
{
    const QString trimmed = TrimCtl(AValue);
    try {
        QString csn, en, iso, n1, n2, year;
        DecodeNormStr(AsciiUpper(trimmed), csn, en, iso, n1, n2, year);
        if (!iso.isEmpty() && en.isEmpty())
            en = QStringLiteral("EN");
        return EncodeNormStr(QString(), en, iso, n1, n2, QString());
    } catch (const Exception &) {
        return trimmed;
    }
}

TENNorm TENNorm::FromString(QStringView AValue)
{
    // The table names normalise to themselves except "ISO 24394", which
    // gains "EN" like any ISO name; comparing the normalised forms on both
    // sides lets that standard be found by its own name as well.
    static const QStringList normalisedNames = [] {
        QStringList r;
        for (const TNormRow &row : cNorms)
            r << NormaliseName(QString::fromUtf8(row.Name));
        return r;
    }();
    // A name written as in the table (the common case) needs no
    // normalising: its normalised form is that of its row.
    const QStringView trimmed = TrimCtl(AValue);
    const QStringList &names = NormNames();
    const qsizetype row = std::find(names.begin(), names.end(), trimmed) - names.begin();
    const QString name = row < names.size() ? normalisedNames.at(row) : NormaliseName(AValue.toString());
    const qsizetype i = normalisedNames.indexOf(name);
    if (i >= 0) {
        TENNorm r;
        r.FENCode = cNorms[i].Code;
        // The object takes the table's spelling: "iso 24394" is compared as "EN ISO 24394" but
        // stored as "ISO 24394".
        r.FNormStr = NormNameAt(i);
        return r;
    }
    throw Exception(QStringLiteral("Neznámé označení normy \"%1\"").arg(name));
}

TENNorm TENNorm::FromVariant(const QVariant &AValue)
{
    // Only an integer variant is a code. The text "9606" is read as a name, which cannot start
    // with a number, and raises; Null becomes the empty text and raises too.
    if (VarIsOrdinal(AValue))
        return TENNorm(int(AValue.toLongLong()));
    return FromString(VarToStr(AValue));
}

QString TENNorm::GetNormName(int AENCode)
{
    const int i = IndexOfENCode(AENCode);
    return i < 0 ? QString() : NormNameAt(i);
}

int TENNorm::IndexOfENCode(int AENCode)
{
    for (int i = 0; i < int(std::size(cNorms)); ++i)
        if (cNorms[i].Code == AENCode)
            return i;
    return -1;
}

TMECodeList TENNorm::AddENNormsToDataset(TTypyZkousek AExamTypes)
{
    TMECodeList r;
    // An empty set means no filter. Code 24394 has the type tzUnknown, so a filtered list shows it
    // only when the set contains that type.
    for (const TNormRow &row : cNorms)
        if (AExamTypes.IsEmpty() || AExamTypes.Contains(GetExamTypeFromENCode(row.Code)))
            r.append(TMECodeListItem{row.Code, QString::fromUtf8(row.Name), {}});
    return r;
}

TTypZkousky TENNorm::GetExamTypeFromENCode(int AENCode)
{
    // tzEN287 covers both EN 287 and EN ISO 9606. The codes 50715 and 50716 have a type although
    // cNorms has no row for them.
    switch (AENCode) {
    case 1:
    case 9606:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return tzEN287;
    case 1418:
    case 14732:
        return tzEN1418;
    case 13133:
    case 13585:
        return tzEN13133;
    case 13067:
        return tzEN13067;
    case 17660:
    case 17662:
        return tzEN17660;
    case 50715:
    case 50716:
        return tzTNZ050715;
    default:
        return tzUnknown;
    }
}

bool TENNorm::IsEN287Code(int AENCode) { return AENCode == 1 || AENCode == 6; }

bool TENNorm::IsEN17660Code(int AENCode) { return GetExamTypeFromENCode(AENCode) == tzEN17660; }

bool TENNorm::IsISO9606Code(int AENCode)
{
    return GetExamTypeFromENCode(AENCode) == tzEN287 && !IsEN287Code(AENCode);
}

QVariant TENNorm::GetENCodeFromBaseMat(const QVariant &ABaseMat)
{
    const QString s = VarToStr(ABaseMat);
    if (s.isEmpty())
        return QVariant();
    // After W the whole rest must be a number ("W23" gives 23); otherwise the part before the
    // first dot counts ("8.1" gives 8).
    const QString groupText = s.startsWith(u'W') ? s.mid(1) : s.section(u'.', 0, 0);
    int group = 0;
    if (!TryStrToInt(groupText, group))
        return QVariant();
    // The upper bounds rise, so each test relies on the ones before it: 23 fails the first, passes
    // the second and gives 2. Groups 60 to 69 and from 80 on give Null.
    if (group < 20)
        return 9606;
    if (group < 30)
        return 2;
    if (group < 40)
        return 3;
    if (group < 50)
        return 4;
    if (group < 60)
        return 5;
    if (group >= 70 && group < 80)
        return 6;
    return QVariant();
}

TENNormVersion TENNorm::GetENVersion(int AENCode, const QDate &ADate)
{
    TENNormVersion r;
    // The last row already in force wins, so the rows of a code must stay in date order. For 12732
    // on 1 January 2015 the rows of 2001, 2013 and August 2014 apply in turn, leaving 2013 with
    // its 2014 amendment. Without a matching row the default version is returned.
    for (const TEditionRow &row : cEditions)
        if (row.Code == AENCode && QDate(row.Year, row.Month, row.Day) <= ADate)
            r = row.Version;
    return r;
}

int TENNorm::GetENYear(int AENCode, const QDate &ADate)
{
    const TENNormVersion v = GetENVersion(AENCode, ADate);
    // A year of 1000 or less counts as no edition and gives -1. For an amended edition the
    // amendment's year is the answer, 2014 rather than 2013 for 12732.
    if (v.FNormYear <= 1000)
        return -1;
    return v.HasAmendment() ? v.FAmYear : v.FNormYear;
}

void TENNorm::DecodeNormStr(const QString &AValue, QString &ACSN, QString &AEN, QString &AISO,
                            QString &ANorm1, QString &ANorm2, QString &ANormYear)
{
    // Emptied first, so a part missing from the name is not left over from an earlier call. When a
    // word raises, parts already read stay filled.
    ACSN.clear();
    AEN.clear();
    AISO.clear();
    ANorm1.clear();
    ANorm2.clear();
    ANormYear.clear();
    TNormScanner s(TrimCtl(AValue));
    s.Next({wtStrEN, wtStrISO, wtString}, {u"ČSN", u"DIN"});
    // Each branch lets only later kinds follow, so the prefixes come in the order ČSN or DIN, EN,
    // ISO, and the loop ends after three rounds at the latest. A name that starts with its number
    // has already raised above.
    while (s.ActiveType() != wtNumber) {
        switch (s.ActiveType()) {
        case wtString:
            ACSN = s.ActiveStr();
            s.Next({wtNumber, wtStrEN, wtStrISO});
            break;
        case wtStrEN:
            AEN = s.ActiveStr();
            s.Next({wtNumber, wtStrISO});
            break;
        default: // wtStrISO
            AISO = s.ActiveStr();
            s.Next({wtNumber});
            break;
        }
    }
    ANorm1 = s.ActiveStr();
    if (s.Eof())
        return;
    // A colon brings the year, a dash the part number, which may have a year after it.
    if (s.Next({wtColon, wtDash}) == wtColon) {
        s.Next({wtNumber});
        ANormYear = s.ActiveStr();
    } else {
        s.Next({wtNumber});
        ANorm2 = s.ActiveStr();
        if (!s.Eof()) {
            s.Next({wtColon});
            s.Next({wtNumber});
            ANormYear = s.ActiveStr();
        }
    }
    if (!s.Eof()) {
        s.Next({wtEof, wtColon, wtDash, wtNumber, wtStrEN, wtStrISO, wtString});
        throw Exception(QStringLiteral("Očekává se konec normy, nalezeno bylo \"%1\"").arg(s.ActiveStr()));
    }
}

QString TENNorm::EncodeNormStr(const QString &ACSN, const QString &AEN, const QString &AISO,
                               const QString &ANorm1, const QString &ANorm2, const QString &ANormYear)
{
    QString r;
    // An empty part is dropped together with its separator, and the first part written gets none:
    // EN, ISO, 4063, an empty part and 2000 give "EN ISO 4063:2000".
    const auto add = [&r](const QString &APart, QChar ASep) {
        const QString p = TrimCtl(APart);
        if (p.isEmpty())
            return;
        if (!r.isEmpty())
            r += ASep;
        r += p;
    };
    add(ACSN, u' ');
    add(AEN, u' ');
    add(AISO, u' ');
    add(ANorm1, u' ');
    add(ANorm2, u'-');
    add(ANormYear, u':');
    return r;
}

QString TENNorm::GetISO4063NormStr(TISO4063Version AVersion)
{
    switch (AVersion) {
    case iso4063_2001:
        return EncodeNormStr(QString(), QStringLiteral("EN"), QStringLiteral("ISO"), QStringLiteral("4063"),
                             QString(), QStringLiteral("2000"));
    case iso4063_2010:
        return EncodeNormStr(QString(), QStringLiteral("EN"), QStringLiteral("ISO"), QStringLiteral("4063"),
                             QString(), QStringLiteral("2009"));
    }
    return QString();
}

// ---------------------------------------------------------------------------
// TENMethod

TENMethod TENMethod::FromString(const QString &AValue)
{
    TENMethod r;
    // Only the first dash splits. Of the text behind it just one character is kept, so "135-Sx"
    // gives 135 and S.
    const qsizetype dash = AValue.indexOf(u'-');
    if (dash >= 0) {
        // Blanks around the dash belong to neither part ("135 - S").
        r.FValue = TrimCtl(AValue.left(dash));
        r.FMetalTransfer = TrimCtl(AValue.mid(dash + 1)).left(1);
    } else {
        r.FValue = TrimCtl(AValue);
    }
    int number = 0;
    // A number found in the table of the older edition decides the version; any other text leaves
    // the field at its initial value.
    if (TryStrToInt(r.FValue, number) && std::ranges::find(cISO4063Only2001, number) != std::end(cISO4063Only2001))
        r.FISO4063Version = iso4063_2001;
    r.CheckValue();
    return r;
}

TENMethod TENMethod::FromVariant(const QVariant &AValue) { return FromString(VarToStr(AValue)); }

TENMethod TENMethod::FromInt(int AValue)
{
    TENMethod r;
    r.FValue = QString::number(AValue);
    return r;
}

TENMethod TENMethod::Create(const QString &AValue, const QString &AMetalTransfer)
{
    TENMethod r = FromString(AValue);
    r.FMetalTransfer = TrimCtl(AMetalTransfer);
    return r;
}

bool TENMethod::operator==(int AValue) const { return StrToInt(FValue) == AValue; }

void TENMethod::CheckValue() const
{
    // The emptiness test must come first, since StrToInt raises on an empty text. The limit
    // applies to the value, not to the length.
    if (!TrimCtl(FValue).isEmpty() && StrToInt(FValue) >= 1000)
        throw Exception(QStringLiteral("Označení metody svařování smí mít max. 3 znaky \"%1\"").arg(FValue));
    // The empty text is listed because a method need not name a transfer.
    static const QStringList transfers = {QString(), QStringLiteral("D"), QStringLiteral("G"), QStringLiteral("S"),
                                          QStringLiteral("P")};
    if (!transfers.contains(FMetalTransfer))
        throw Exception(QStringLiteral("Označení přenosu kovu smí být D,G,S nebo P \"%1\"").arg(FMetalTransfer));
}

int TENMethod::SafetyGroup() const
{
    const int whole = StrToInt(FValue);
    const int firstTwo = StrToInt(FValue.left(2));
    if (FValue.size() < 2 || FValue.size() > 3)
        throw Exception(
            QStringLiteral("Pro určení bezpečnostní normy musí být označení metody 2 až 3 znaky, \"%1\"").arg(FValue));
    const QChar first = FValue.at(0);
    // The first digit or first two digits cover a whole family (311 gives 1, 821 gives 2 through
    // 82), whereas the listed whole numbers stand for themselves: 71 gives 1, but 711 falls
    // through to 0. No number fits two groups, so the order of the tests does not matter.
    if (first == u'3' || In(whole, {47, 71, 81, 86, 91, 912, 94, 942, 971}))
        return 1;
    if (first == u'1' || In(whole, {72, 73, 781, 783, 784, 83, 88, 972}) || In(firstTwo, {72, 73, 82, 87}))
        return 2;
    if (first == u'2' || In(whole, {74, 741, 742, 782, 785, 786, 787, 916, 918, 948}))
        return 3;
    return 0;
}

bool TENMethod::CanUseCurrentTypeWithMethod(const QString &AMethod)
{
    // Raises for an empty text or a first character that is not a digit, while the checks below
    // answer false.
    const int first = StrToInt(AMethod.left(1));
    return first == 1 || first == 2;
}

bool TENMethod::CanUseMetalTransferWithMethod(const QString &AMethod)
{
    int n = 0;
    return TryStrToInt(AMethod, n) && In(n, {131, 135, 138});
}

bool TENMethod::NeedsProtectiveGas(const QString &AMethod)
{
    const QString two = AMethod.left(2);
    return two == u"13" || two == u"14";
}

bool TENMethod::IsBrazingMethod(const QString &AMethod)
{
    // Brazing and soldering share the first digit 9 and the second one separates them: 912 is
    // brazing, 942 soldering.
    const QString two = AMethod.left(2);
    return two == u"91" || two == u"92" || two == u"93" || two == u"97";
}

bool TENMethod::IsSolderingMethod(const QString &AMethod)
{
    const QString two = AMethod.left(2);
    return two == u"94" || two == u"95" || two == u"96";
}

bool TENMethod::GetISO13585VariablesNeeded(QStringView AMethod)
{
    int n = 0;
    return TryStrToInt(AMethod, n) && (n == 912 || n == 916);
}

TMECodeList TENMethod::GetFillMatGroups(bool AAddEndNullRecord)
{
    return MECodeListFromTable(cFillMatGroups, AAddEndNullRecord);
}

// ---------------------------------------------------------------------------
// TENFillMatGroup

TENFillMatGroup TENFillMatGroup::FromString(const QString &AValue)
{
    // An unknown code is kept as the value and only finds no description; nothing raises. The
    // comparison is case-sensitive, so "fm1" finds none either.
    TENFillMatGroup r;
    r.FValue = TrimCtl(AValue);
    for (const TMECodeDesc &d : cFillMatGroups)
        if (r.FValue == QString::fromUtf8(d.Code))
            r.FDescription = QString::fromUtf8(d.Description);
    return r;
}
