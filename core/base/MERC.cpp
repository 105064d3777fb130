/*
 * Converts a Czech birth number between typed text, date of birth with sex, and the stored date
 * plus code. TMERCRec::Create strips the separators; DecodeDate then reads the date for the check,
 * the date query and the encoding alike. Encode keeps the plain date and puts suffix and
 * supplement into the code, and ToRC joins both into the number again. Encode tests neither the
 * check digit nor a future date, so a caller that needs this runs CheckRC first. Nothing is shared
 * but constants, yet results can depend on today's date.
 */
#include "core/base/MERC.h"

#include <algorithm>

namespace {

const QString InvalidRCPrefix = QStringLiteral("Chyba při kódování rodného čísla\r\n");

// DATUMNAR1: the suffix characters S1..S4 and the supplement P are placed
// in the order S3 P S1 S4 S2 and each is replaced by the character of
// Alphabet found Shift[position] places further on (cyclically). The
// alphabet holds the digits, the blank and every letter (the country code
// of the foreigner form). A supplement of a number whose month carries the
// addition of 20 (men from 2004, women's +70) is written as a letter: digit
// d as 'A' + d, a missing supplement as 'K'; decoding turns it back.
const QString Alphabet = QStringLiteral("LHS26M159T40Z7JYDUXEGKCOR83PABNFQV WI");
constexpr int CodeLen = 5;
constexpr int Order[CodeLen] = {2, 4, 0, 3, 1}; // code position -> plain index (0..3 suffix, 4 supplement)
// Suffix 1234 with supplement 1 gives the plain text "12341". Position 0 takes its index 2, '3' at
// alphabet place 26, and 26 + 7 = 33 is 'V'; position 3 takes '4' at place 10, and (10 + 28) % 37
// = 1 is 'H'. The whole code is "V8THY". Changing Alphabet, Order or Shift would make codes
// already stored decode to something else.
constexpr int Shift[CodeLen] = {7, 19, 3, 28, 12};
static_assert(TMEDatumNarRec::SupplementPos == 1 && Order[1] == 4);
constexpr char BlankPlus20 = 'K';

struct TRCDate
{
    QDate Date;
    bool Woman = false;
    bool Plus20 = false; // the month carries the addition of 20
};

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool AllDigits(const QString &S)
{
    return std::all_of(S.begin(), S.end(), IsAsciiDigit);
}

int TwoDigits(const QString &S, int APos)
{
    // The digits are tested first because toInt would also accept a sign or surrounding blanks,
    // such as "+5".
    const QString part = S.mid(APos, 2);
    if (part.size() != 2 || !AllDigits(part))
        throw Exception(QStringLiteral("\"%1\" není platné celé číslo").arg(part));
    return part.toInt();
}

// A date alone depends on today: "300101" means 1930 until the year 2030 begins. Ten digits
// starting with 30 mean 2030 at once, and CheckRC refuses them while that date lies ahead.
int Century(const QString &S, int YY)
{
    if (S.size() == 9 && AllDigits(S))
        return 1900;
    if (S.size() == 10 && AllDigits(S))
        return YY < 54 ? 2000 : 1900;
    return YY < 54 && 2000 + YY <= QDate::currentDate().year() ? 2000 : 1900;
}

// Date of birth of an unformatted number.
TRCDate DecodeDate(const QString &S)
{
    try {
        if (S.size() < 6)
            throw EMEInvalidRCError(QStringLiteral("Pro určení data narození musí mít rodné číslo alespoň 6 znaků"));
        const int YY = TwoDigits(S, 0), DD = TwoDigits(S, 4);
        int MM = TwoDigits(S, 2);
        const int year = Century(S, YY) + YY;
        TRCDate r;
        // From 2004 on, 27, 57 and 77 all mean July: 27 is a man with the addition of 20, 57 a
        // woman without it and 77 a woman with it.
        if (MM > 70) {
            r.Woman = r.Plus20 = true;
            MM -= 70;
        } else if (MM > 50) {
            r.Woman = true;
            MM -= 50;
        }
        if (year >= 2004 && MM > 20) {
            MM -= 20;
            r.Plus20 = true;
        }
        r.Date = QDate(year, MM, DD);
        if (!r.Date.isValid())
            throw Exception(QStringLiteral("Neplatné datum %1.%2.%3").arg(DD).arg(MM).arg(year));
        return r;
    } catch (Exception &e) {
        // The caught object itself is changed and rethrown, so its class and recorded stack stay
        // those of the first failure. Encode adds its own line the same way.
        e.SetMessage(QStringLiteral("Chyba při dekódování rodného čísla \"%1\":\r\n%2").arg(S, e.Message()));
        throw;
    }
}

QChar MapChar(QChar c, int APos, bool AEncode)
{
    const int idx = Alphabet.indexOf(c);
    if (idx < 0)
        throw EMEInvalidRCError(QStringLiteral("Nepovolený znak '%1'").arg(c));
    const int n = int(Alphabet.size());
    // Decoding adds n - shift instead of subtracting, so the index never goes negative: 'H' at
    // place 1 in position 3 gives (1 + 37 - 28) % 37 = 10, which is '4' again.
    return Alphabet.at((idx + (AEncode ? Shift[APos] : n - Shift[APos])) % n);
}

} // namespace

EMEInvalidRCError::EMEInvalidRCError(const QString &AMessage) : Exception(InvalidRCPrefix + AMessage)
{
}

TMERCRec TMERCRec::Create(const QString &ARC, QChar ARC1)
{
    return TMERCRec{UnFormatRC(ARC), ARC1};
}

void TMERCRec::Clear()
{
    *this = TMERCRec();
}

QString TMERCRec::UnFormatRC(const QString &ARC)
{
    QString s = ARC;
    for (const QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('-')})
        s.remove(c);
    // Trimming comes last so that blanks laid bare by a removed separator go too, as in "850101
    // /". Blanks inside the text stay.
    return s.trimmed();
}

bool TMERCRec::IsRCFormatted(const QString &AValue)
{
    return AValue.contains(QLatin1Char('.'));
}

QString TMERCRec::FormatRC(const QString &ARC, bool AFixed14)
{
    QString r;
    if (IsRCFormatted(ARC)) {
        r = ARC;
    } else {
        // Short input is formatted as far as it goes: "8501" gives "85.01", and "8501011234" gives
        // "85.01.01/1234". Characters after the tenth are dropped.
        QStringList date;
        for (int at = 0; at < 6 && at < ARC.size(); at += 2)
            date << ARC.mid(at, 2);
        r = date.join(QLatin1Char('.'));
        if (ARC.size() > 6)
            r += QLatin1Char('/') + ARC.mid(6, 4);
    }
    return AFixed14 ? r.leftJustified(14, QLatin1Char(' ')) : r;
}

QDate TMERCRec::GetDatumNarFromRC(const QString &ARC, bool &AWoman)
{
    const TRCDate d = DecodeDate(UnFormatRC(ARC));
    AWoman = d.Woman;
    return d.Date;
}

// A broken rule answers false even with ARaiseError; only a date that cannot be decoded raises.
// The out values are set as far as the check got, so ACountry keeps the caller's text when
// decoding fails or the date is in the future.
bool TMERCRec::CheckRC(const QString &ARC, bool &AIsForeigner, bool &AIsWoman, QString &ACountry,
                       const QStringList *ACountries, bool ARaiseError)
{
    AIsForeigner = false;
    AIsWoman = false;
    try {
        const QString S = UnFormatRC(ARC);
        const TRCDate d = DecodeDate(S);
        AIsWoman = d.Woman;
        // Nobody is born in the future (a ten-digit number of a year not yet begun).
        if (d.Date > QDate::currentDate())
            return false;
        // DecodeDate has ensured six characters, so only the seventh needs guarding. A date alone
        // takes this branch and fails on its length below.
        if (S.size() < 7 || IsAsciiDigit(S.at(6))) {
            ACountry = QStringLiteral("CZ");
            if (!AllDigits(S))
                return false;
            if (d.Date.year() <= 1953)
                return S.size() - 6 == 3;
            if (S.size() != 10)
                return false;
            // For "8501011233", 850101123 % 11 is 3, equal to the tenth digit, so the number
            // passes. A remainder of 10 calls for a final 0.
            const int r = int(S.left(9).toLongLong() % 11);
            return S.at(9).digitValue() == (r == 10 ? 0 : r);
        }
        AIsForeigner = true;
        ACountry = S.mid(6, 2);
        // The foreigner form has no check digit here: two letters and two digits are enough. The
        // country is compared with the list as typed, so case matters.
        if (S.size() != 10 || !IsAsciiLetter(S.at(6)) || !IsAsciiLetter(S.at(7)) || !IsAsciiDigit(S.at(8))
            || !IsAsciiDigit(S.at(9)))
            return false;
        return !ACountries || ACountries->contains(ACountry);
    } catch (...) {
        if (ARaiseError)
            throw;
        return false;
    }
}

QString TMERCRec::SetRCCountry(const QString &ARC, const QString &ACountry)
{
    if (ACountry.size() != 2)
        throw Exception(QStringLiteral("\"%1\" není platná značka státu").arg(ACountry));
    QString r = UnFormatRC(ARC);
    // Text shorter than six characters comes back without its separators and without the country.
    if (r.size() >= 6)
        r.replace(6, 2, ACountry);
    return r;
}

TMEDatumNarRec TMEDatumNarRec::Create(const QDate &ADatumNar, const QByteArray &ADatumNar1)
{
    return TMEDatumNarRec{ADatumNar, ADatumNar1.left(CodeLen)};
}

void TMEDatumNarRec::Clear()
{
    *this = TMEDatumNarRec();
}

void TMEDatumNarRec::Encode(const TMERCRec &ARC, TMEDatumNarRec &AResult)
{
    AResult.Clear();
    try {
        const QString &rc = ARC.FRC;
        // FRC is used as it stands. Separators left in it would count towards the length and shift
        // the date positions, so the record should come from TMERCRec::Create.
        if (rc.size() < 8)
            throw EMEInvalidRCError(QStringLiteral("rodné číslo musí mít minimálně 8 znaků"));
        if (rc.size() > 10)
            throw EMEInvalidRCError(QStringLiteral("rodné číslo může mít nejvýše 10 znaků"));
        const TRCDate d = DecodeDate(rc);
        AResult.DatumNar = d.Date;
        const QChar sup = ARC.FRC1;
        const bool womanSup = sup >= QLatin1Char('6') && sup <= QLatin1Char('9');
        if (sup != QLatin1Char(' ') && !IsAsciiDigit(sup))
            throw EMEInvalidRCError(QStringLiteral("Nepovolený znak '%1'").arg(sup));
        // The supplement tells the sex when the number is decoded again.
        if (d.Woman && !womanSup)
            throw EMEInvalidRCError(QStringLiteral("Ženy musí mít doplněk rodného čísla %1 až %2. \"%3\"")
                                        .arg(6)
                                        .arg(9)
                                        .arg(ARC.GetFormattedRC()));
        if (!d.Woman && womanSup)
            throw EMEInvalidRCError(QStringLiteral("Muži musí mít doplněk rodného čísla %1 až %2. \"%3\"")
                                        .arg(1)
                                        .arg(5)
                                        .arg(ARC.GetFormattedRC()));
        // A nine-digit number has a suffix of three, filled with a blank so that the supplement
        // lands at index 4, where Order expects it. Alphabet has no small letters, hence toUpper.
        QString plain = rc.mid(6, 4).toUpper().leftJustified(4, QLatin1Char(' '));
        // The stored date holds the plain month, so the addition of 20 survives only in this
        // letter: supplement 7 becomes 'H'.
        if (!d.Plus20)
            plain += sup;
        else if (sup == QLatin1Char(' '))
            plain += QLatin1Char(BlankPlus20);
        else
            plain += QChar(QLatin1Char('A').unicode() + sup.digitValue());
        QByteArray code(CodeLen, ' ');
        for (int pos = 0; pos < CodeLen; ++pos)
            code[pos] = MapChar(plain.at(Order[pos]), pos, true).toLatin1();
        AResult.DatumNar1 = code;
    } catch (Exception &e) {
        e.SetMessage(QStringLiteral("Chyba při kódování rodného čísla \"%1\":\r\n%2")
                         .arg(ARC.GetFormattedRC(), e.Message()));
        throw;
    }
}

TMEDatumNarRec TMEDatumNarRec::FromRC(const TMERCRec &ARC)
{
    TMEDatumNarRec r;
    Encode(ARC, r);
    return r;
}

TMERCRec TMEDatumNarRec::ToRC() const
{
    TMERCRec r;
    // A cleared record holds a single zero byte, which counts as no code, just like an empty one.
    if (!DatumNar.isValid() || DatumNar1.isEmpty() || DatumNar1.at(0) == '\0')
        return r;
    // The blank is a code character too, so a code that lost its trailing blanks is filled up
    // again before decoding.
    const QString code = QString::fromLatin1(DatumNar1.left(CodeLen)).leftJustified(CodeLen, QLatin1Char(' '));
    QString plain(CodeLen, QLatin1Char(' '));
    for (int pos = 0; pos < CodeLen; ++pos)
        plain[Order[pos]] = MapChar(code.at(pos), pos, false);
    QChar sup = plain.at(4);
    bool plus20 = false;
    if (sup == QLatin1Char(BlankPlus20)) {
        sup = QLatin1Char(' ');
        plus20 = true;
    } else if (sup >= QLatin1Char('A') && sup < QLatin1Char(BlankPlus20)) {
        sup = QChar(QLatin1Char('0').unicode() + (sup.unicode() - 'A'));
        plus20 = true;
    }
    r.FRC1 = sup;
    // Rebuilds the month as typed: July 2005 with the letter 'H' gives supplement 7, so 7 + 50 +
    // 20 = 77. The sex is known from the supplement alone.
    int month = DatumNar.month();
    if (sup > QLatin1Char('5') && sup <= QLatin1Char('9'))
        month += 50;
    if (plus20)
        month += 20;
    // UnFormatRC also takes off the blank that filled the suffix of a nine-digit number.
    r.FRC = TMERCRec::UnFormatRC(QStringLiteral("%1%2%3")
                                     .arg(DatumNar.year() % 100, 2, 10, QLatin1Char('0'))
                                     .arg(month, 2, 10, QLatin1Char('0'))
                                     .arg(DatumNar.day(), 2, 10, QLatin1Char('0'))
                                 + plain.left(4));
    return r;
}

int GetSearchValueKind(const QString &S)
{
    // The prefix is tested before the length, otherwise "ID" texts would be sorted as parts of a
    // birth number.
    if (S.startsWith(QLatin1String("ID")))
        return S.mid(2).trimmed().size() > 1 ? 5 : 4;
    // Separators do not count: "85.01.01" has six characters left and gives 2, "85.01.01/1234" has
    // ten and gives 3.
    const qsizetype n = TMERCRec::UnFormatRC(S).size();
    return n == 0 ? 0 : n <= 5 ? 1 : n <= 8 ? 2 : 3;
}

bool IsRCSearchValue(const QString &S)
{
    const int k = GetSearchValueKind(S);
    return k == 2 || k == 3;
}

bool IsFullRCSearchValue(const QString &S)
{
    return GetSearchValueKind(S) == 3;
}
