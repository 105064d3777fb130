#pragma once
// Conversions that the designation classes share: texts to numbers and back
// with the Czech decimal comma whatever the process locale is, variants to
// texts, and the trimming rule of the designation fields.

#include "core/base/Exception.h"

#include <QString>
#include <QVariant>

#include <algorithm>

// A text or value that does not convert to the number asked for.
WENDLOR_DECLARE_EXCEPTION(EConvertError, Exception)

namespace examrules {

// Where S begins and ends without its leading and trailing blanks and
// control characters (code <= 32).
struct TTrimBounds
{
    qsizetype Begin;
    qsizetype End;
};

inline TTrimBounds TrimBounds(QStringView S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && S.at(b).unicode() <= 32)
        ++b;
    while (e > b && S.at(e - 1).unicode() <= 32)
        --e;
    return {b, e};
}

// Removes leading and trailing blanks and control characters (code <= 32).
QString TrimCtl(const QString &S);
// The same for a view: the part of S between them.
inline QStringView TrimCtl(QStringView S)
{
    const TTrimBounds t = TrimBounds(S);
    return S.sliced(t.Begin, t.End - t.Begin);
}

// Whether two short texts, such as the codes of a designation, are the
// same: compared in place, character by character.
inline bool SameShortText(QStringView A, QStringView B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}

// The text of a variant; Null (and an invalid variant) gives the empty text.
QString VarToStr(const QVariant &V);

// Appends VarToStr(V) to AText; an integer without a text of its own.
void AppendVarStr(QString &AText, const QVariant &V);

// A variant that holds no value.
inline bool VarIsNull(const QVariant &V) { return V.isNull(); }

// The text trimmed; the empty text after trimming becomes Null.
QVariant TrimToVarNull(const QString &S);

// Whole numbers: the text trimmed, ASCII decimal digits with an optional
// sign. Any other character (also one after the number, such as an
// embedded NUL) or a value outside the type raises EConvertError.
// The QString forms take C strings too.
int StrToInt(QStringView S);
inline int StrToInt(const QString &S) { return StrToInt(QStringView(S)); }
qint64 StrToInt64(const QString &S);
bool TryStrToInt(QStringView S, int &AValue);
inline bool TryStrToInt(const QString &S, int &AValue) { return TryStrToInt(QStringView(S), AValue); }

// A variant as a whole number: integer and Boolean variants directly,
// floating-point variants rounded, texts through StrToInt64; Null and
// anything else raise EConvertError.
qint64 VarToInt64(const QVariant &V);

// Whether the variant holds an integer (a number, not a numeric text).
bool VarIsOrdinal(const QVariant &V);

// A decimal number written with "," or "." as the decimal mark, without
// thousands separators, with an optional exponent ("1E+20", as
// FormatFloatGeneral writes large and small values). Any other character
// or a value above 1E+308 in magnitude (or not finite) raises
// EConvertError: up to there a number written by FormatFloatGeneral reads
// back.
double StrToFloat(QStringView S);
inline double StrToFloat(const QString &S) { return StrToFloat(QStringView(S)); }
bool TryStrToFloat(QStringView S, double &AValue);
inline bool TryStrToFloat(const QString &S, double &AValue) { return TryStrToFloat(QStringView(S), AValue); }

// A variant as a decimal number: numbers directly, texts through StrToFloat;
// Null and anything else raise EConvertError.
double VarToFloat(const QVariant &V);

// Shortest text of the number with up to ASignificant significant digits,
// decimal comma (2.5 gives "2,5", 10 gives "10").
QString FormatFloatGeneral(double AValue, int ASignificant = 10);

// Fixed-point text with ADecimals decimals and the decimal comma, no
// thousands separators (60.3 with 1 decimal gives "60,3").
QString FormatFloatFixed(double AValue, int ADecimals);

// The text of a number as FormatFloatGeneral or FormatFloatFixed writes
// it, held in place: a common number needs no text of its own.
class TMENumberText
{
public:
    static TMENumberText General(double AValue, int ASignificant = 10);
    static TMENumberText Fixed(double AValue, int ADecimals);

    QStringView View() const { return FSize > 0 ? QStringView(FChars, FSize) : QStringView(FText); }
    QString ToString() const { return FSize > 0 ? View().toString() : FText; }

private:
    // A common number, written directly: its characters.
    char16_t FChars[24];
    qsizetype FSize = 0;
    // Any other number, as the general conversion writes it.
    QString FText;
};

} // namespace examrules
