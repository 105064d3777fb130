#pragma once
// Standards under which exams are taken (codes, names, editions in force),
// welding processes after ISO 4063 (number, metal transfer, safety-rule
// group) and the filler-material groups.

#include "core/base/METypes.h"
#include "examrules/UMECodeList.h"

#include <QDate>
#include <QString>
#include <QVariant>

enum TISO4063Version : uint8_t { iso4063_2001, iso4063_2010 };

// An edition of a standard with an optional amendment.
struct TENNormVersion
{
    quint16 FNormYear = 0;      // 0: no edition known
    QChar FAmType = QChar(' '); // blank: no amendment
    quint16 FAmNumber = 0;
    quint16 FAmYear = 0;

    void Clear() { *this = TENNormVersion(); }
    bool HasAmendment() const { return FAmType != QChar(' ') && FAmYear > 1950; }
    // "A1:2014"
    QString AmendmentStr() const;

    friend bool operator==(const TENNormVersion &, const TENNormVersion &) = default;
};

// Word kinds of the standard-name scanner.
enum TWordType : uint8_t { wtEof, wtColon, wtDash, wtNumber, wtStrEN, wtStrISO, wtString };

// A supported standard: its numeric code and its name.
class TENNorm
{
public:
    TENNorm() = default;
    // Raises "Neznámý kód EN normy %d" for a code that is not in the table.
    explicit TENNorm(int AENCode);
    // Name lookup: "ČSN EN ISO 9606-1:2017", "iso 9606-1", "EN ISO 9606-1"
    // all give 9606; an unknown name raises "Neznámé označení normy \"%s\"".
    static TENNorm FromString(QStringView AValue);
    static TENNorm FromString(const QString &AValue) { return FromString(QStringView(AValue)); }
    // An integer variant is a code, anything else a name.
    static TENNorm FromVariant(const QVariant &AValue);

    void Clear();
    int ENCode() const { return FENCode; }
    const QString &NormStr() const { return FNormStr; }
    bool operator==(int ACode) const { return FENCode == ACode; }

    // The table name of a code, "" for an unlisted code.
    static QString GetNormName(int AENCode);
    // Table index of the code, or -1.
    static int IndexOfENCode(int AENCode);
    // The standards whose exam kind is in AExamTypes (all of them for an
    // empty set), in table order: code (integer) and name.
    static TMECodeList AddENNormsToDataset(TTypyZkousek AExamTypes);

    static TTypZkousky GetExamTypeFromENCode(int AENCode);
    static bool IsEN287Code(int AENCode);
    static bool IsEN17660Code(int AENCode);
    static bool IsISO9606Code(int AENCode);

    // The standard implied by a parent-material group; Null when none.
    static QVariant GetENCodeFromBaseMat(const QVariant &ABaseMat);
    // The edition of the standard in force on the date.
    static TENNormVersion GetENVersion(int AENCode, const QDate &ADate);
    // The year of that edition (its amendment's year when it has one), or
    // -1 when no edition is known.
    static int GetENYear(int AENCode, const QDate &ADate);
    // The backing codes allowed after a weld-detail code (see
    // UMEENCodeLists.h, where it is defined).
    static QVariant GetWeldDetailBackings(const TENNorm &AEN, const QString &ADetail);

    // Splits a standard name into its words; raises on a malformed name.
    static void DecodeNormStr(const QString &AValue, QString &ACSN, QString &AEN, QString &AISO,
                              QString &ANorm1, QString &ANorm2, QString &ANormYear);
    // Composes a standard name from its words, skipping empty ones.
    static QString EncodeNormStr(const QString &ACSN, const QString &AEN, const QString &AISO,
                                 const QString &ANorm1, const QString &ANorm2,
                                 const QString &ANormYear);
    static QString GetISO4063NormStr(TISO4063Version AVersion);

private:
    static QString NormaliseName(const QString &AValue);

    int FENCode = 0;
    QString FNormStr;
};

// A welding process: the ISO 4063 number and an optional metal-transfer
// letter.
class TENMethod
{
public:
    TENMethod() = default;
    // "135" or "135-S"; raises on more than three digits or a wrong letter.
    static TENMethod FromString(const QString &AValue);
    // Null gives the empty process.
    static TENMethod FromVariant(const QVariant &AValue);
    // The number as text, without any check.
    static TENMethod FromInt(int AValue);
    // AValue parsed, then the metal transfer replaced by AMetalTransfer.
    static TENMethod Create(const QString &AValue, const QString &AMetalTransfer);

    const QString &Value() const { return FValue; }
    const QString &MetalTransfer() const { return FMetalTransfer; }
    TISO4063Version ISO4063Version() const { return FISO4063Version; }
    // Compares the process number; a non-numeric process raises.
    bool operator==(int AValue) const;

    void CheckValue() const;
    // Safety-rule group 0 to 3 of the process; raises for a process that
    // is not a number of 2 or 3 characters.
    int SafetyGroup() const;

    // The process needs a current type and polarity (first digit 1 or 2).
    static bool CanUseCurrentTypeWithMethod(const QString &AMethod);
    // The process needs a metal-transfer mode (131, 135, 138).
    static bool CanUseMetalTransferWithMethod(const QString &AMethod);
    bool CanUseMetalTransferWithMethod() const { return CanUseMetalTransferWithMethod(FValue); }
    // The process needs a shielding gas (13x, 14x).
    static bool NeedsProtectiveGas(const QString &AMethod);
    static bool IsBrazingMethod(const QString &AMethod);
    static bool IsSolderingMethod(const QString &AMethod);
    bool IsBrazingMethod() const { return IsBrazingMethod(FValue); }
    bool IsSolderingMethod() const { return IsSolderingMethod(FValue); }
    // The brazing variables of EN ISO 13585 apply (912, 916).
    static bool GetISO13585VariablesNeeded(QStringView AMethod);
    static bool GetISO13585VariablesNeeded(const QString &AMethod)
    {
        return GetISO13585VariablesNeeded(QStringView(AMethod));
    }
    bool GetISO13585VariablesNeeded() const { return GetISO13585VariablesNeeded(FValue); }

    // The filler-material groups with their descriptions.
    static TMECodeList GetFillMatGroups(bool AAddEndNullRecord);

private:
    QString FValue;
    QString FMetalTransfer;
    TISO4063Version FISO4063Version = iso4063_2010;
};

// Aliases under which the exam windows know the process tests.
inline bool CanUseCurrentType(const QString &AMethod) { return TENMethod::NeedsProtectiveGas(AMethod); }
inline bool CanUseMetalTransfer(const QString &AMethod)
{
    return TENMethod::CanUseMetalTransferWithMethod(AMethod);
}

// A filler-material group FM1 to FM6 or FM- with its description.
struct TENFillMatGroup
{
    QString FValue;
    QString FDescription;

    static TENFillMatGroup FromString(const QString &AValue);
};
