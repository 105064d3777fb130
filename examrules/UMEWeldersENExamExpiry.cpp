// TMEWeldersENExam: the end of validity of an EN/ISO qualification and the
// values derived from the designation (test specimens, EN 13067 subgroups,
// insertion depth of a brazed pipe joint).

#include "examrules/UMEWeldersENExam.h"

#include "examrules/UMEExamConvert.h"

using namespace examrules;

namespace {

// The way of revalidation as its letter 'a', 'b' or 'c' (given in either
// case, blanks around it ignored); 0 for anything else: Null, another
// letter, or a longer text such as "b2" or "az".
char16_t RevalidationLetter(const QVariant &AKind)
{
    if (AKind.isNull())
        return 0;
    const QString text = VarToStr(AKind);
    const QStringView letter = TrimCtl(QStringView(text));
    if (letter.size() != 1)
        return 0;
    const char16_t c = letter.front().toLower().unicode();
    return c >= u'a' && c <= u'c' ? c : 0;
}

// The standards whose validity follows the way of revalidation: months
// for a, b and c; 0 for a qualification without an end.
struct TRevalidationRule
{
    int Code;
    const char *Standard;
    int Months[3];
};

constexpr TRevalidationRule cRevalidationRules[] = {
    {9606, "EN ISO 9606-1", {36, 24, 6}},
    {14732, "EN ISO 14732", {72, 36, 0}},
};

// Months of validity of an exam; 0 for a qualification without an end.
int ValidityMonths(int AENCode, const QVariant &ARevalidationKind)
{
    for (const TRevalidationRule &rule : cRevalidationRules) {
        if (rule.Code != AENCode)
            continue;
        const char16_t letter = RevalidationLetter(ARevalidationKind);
        if (letter == 0)
            throw Exception(QStringLiteral("Pro normu %1 musí být stanoven způsob obnovení kvalifikace")
                                .arg(QString::fromUtf8(rule.Standard)));
        return rule.Months[letter - u'a'];
    }
    if (AENCode == 13133 || AENCode == 13585)
        return 36;
    return 24;
}

// The specimens are cut from the circumference D x 3.14 until they make
// 150 mm, at most this many.
constexpr int cMaxSpecimens = 3;

// The insertion depth of a brazed pipe joint: the first row whose bound
// the diameter stays below. Depths are kept in tenths of a millimetre, so
// that each is the exact decimal of the table.
struct TInsertionDepthRow
{
    double DiameterBelow;
    int DepthTenths;
};

constexpr TInsertionDepthRow cInsertionDepths[] = {
    {8, 58},    {9, 68},     {12, 78},  {14, 86},    {18, 106}, {21, 126},   {25, 154},  {27.4, 164}, {34, 184},
    {40, 230},  {53.6, 270}, {64, 320}, {66.7, 325}, {80, 335}, {88.9, 355}, {106, 375}, {110, 475},
};

} // namespace

QDateTime TMEWeldersENExam::GetExamExpirationDate(const QDateTime &AExamDate, int AENCode,
                                                  const QVariant &ARevalidationKind)
{
    const int months = ValidityMonths(AENCode, ARevalidationKind);
    if (months == 0) {
        // No end: a null date, whatever the exam date (a date far enough in
        // the future would be one that no database date can hold). The
        // exam date must still be one: an invalid one raises here.
        AddValidityPeriod(AExamDate, 0);
        return QDateTime();
    }
    return AddValidityPeriod(AExamDate, months, -1);
}

QDateTime TMEWeldersENExam::GetExpirationDate(const QDateTime &AExamDate) const
{
    if (FCisloEN.IsNull())
        throw Exception(QStringLiteral("Neznámé číslo EN, nelze určit datum platnosti zkoušky"));
    return GetExamExpirationDate(AExamDate, int(FCisloEN.Value().ToInt64()), FRevalidationKind.Variant());
}

QVariant TMEWeldersENExam::SpecimensCount() const
{
    // The standard first: an exam without one has no count (a conversion
    // error), whatever its form.
    const qint64 code = FCisloEN.Value().ToInt64();
    const bool tubeRule = code == 1 || code == 13585 || TENNorm::IsISO9606Code(int(code));
    if (!tubeRule || int(code) != code || !FTvar.Value().TextIs(u"T"))
        return 1;
    if (FPrumer.IsNull())
        return QVariant();
    const double diameter = FPrumer.Value().ToFloat();
    if (!(diameter > 0))
        return QVariant();
    // The fewest specimens whose length reaches 150 mm: 150 / (D x 3.14)
    // rounded up, compared as a product so that no quotient is rounded.
    for (int n = 1; n < cMaxSpecimens; ++n)
        if (n * diameter * 3.14 >= 150)
            return n;
    return cMaxSpecimens;
}

TEN13067Subgroups TMEWeldersENExam::EN13067Subgroups() const
{
    if (Code() != 13067)
        throw Exception(QStringLiteral("Položku pro plasty lze získat pouze pro zkoušku dle EN 13067"));
    const TMEExamField *materials[] = {&FZaklmat1, &FZaklmat2, &FZaklmat3, &FZaklmat4, &FZaklmat5};
    const TMEExamField *groups[] = {&FPlastySkupina1, &FPlastySkupina2, &FPlastySkupina3, &FPlastySkupina4,
                                    &FPlastySkupina5};
    TEN13067Subgroups r;
    for (int i = 0; i < 5; ++i)
        r.SetGroup(i + 1, TEN13067Subgroup(materials[i]->Value().ToString(), groups[i]->Value().ToString()));
    return r;
}

QVariant GetBrazingInsertionDepth(const QVariant &ADiameter)
{
    if (ADiameter.isNull())
        return QVariant();
    const double diameter = VarToFloat(ADiameter);
    // A pipe has a diameter above 0; nothing is proposed for one without.
    if (!(diameter > 0))
        return QVariant();
    for (const TInsertionDepthRow &row : cInsertionDepths) {
        if (diameter < row.DiameterBelow) {
            if (row.DepthTenths % 10 == 0)
                return row.DepthTenths / 10;
            return row.DepthTenths / 10.0;
        }
    }
    return QVariant();
}
