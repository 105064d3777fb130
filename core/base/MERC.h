#pragma once
// The Czech birth number (rodné číslo): check, format, date of birth and
// sex, the foreigner form, and the stored form: date of birth (DATUMNAR)
// plus a five-character code (DATUMNAR1) of the suffix and the supplement.

#include "core/base/Exception.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

// A birth number that cannot be coded; the message starts with
// "Chyba při kódování rodného čísla\r\n".
class EMEInvalidRCError : public Exception
{
public:
    explicit EMEInvalidRCError(const QString &AMessage);
    QString ClassName() const override { return QStringLiteral("EMEInvalidRCError"); }
};

// One birth number as entered.
struct TMERCRec
{
    QString FRC;              // without separators
    QChar FRC1 = QChar(' ');  // supplement: 1-5 man, 6-9 woman

    static TMERCRec Create(const QString &ARC, QChar ARC1);
    void Clear();

    // Removes ".", "/", "\" and "-" and trims blanks.
    static QString UnFormatRC(const QString &ARC);
    static bool IsRCFormatted(const QString &AValue);
    // YY.MM.DD/suffix; a formatted text is returned unchanged; AFixed14 pads
    // with blanks to 14 characters.
    static QString FormatRC(const QString &ARC, bool AFixed14);
    QString GetFormattedRC() const { return FormatRC(FRC, false); }

    // Date of birth and sex. Nine digits are born 1900+YY; ten digits
    // 2000+YY when YY < 54, else 1900+YY; other lengths (a date alone, the
    // foreigner form) 2000+YY when YY < 54 and that year has begun, else
    // 1900+YY. Month +50 (+70 from 2004) is a woman, +20 from 2004 a man.
    static QDate GetDatumNarFromRC(const QString &ARC, bool &AWoman);
    QDate GetDatumNar(bool &AWoman) const { return GetDatumNarFromRC(FRC, AWoman); }

    // Validates a birth number; ACountries (when given) lists the allowed
    // country codes of the foreigner form. Raises only with ARaiseError.
    static bool CheckRC(const QString &ARC, bool &AIsForeigner, bool &AIsWoman, QString &ACountry,
                        const QStringList *ACountries, bool ARaiseError);

    // Writes a two-letter country code at positions 7 and 8.
    static QString SetRCCountry(const QString &ARC, const QString &ACountry);

    friend bool operator==(const TMERCRec &, const TMERCRec &) = default;
};

// The stored form.
struct TMEDatumNarRec
{
    QDate DatumNar;
    QByteArray DatumNar1 = QByteArray(1, '\0');

    // Position (0-based) of the supplement in DATUMNAR1, for searches that
    // leave the supplement open.
    static constexpr int SupplementPos = 1;

    static TMEDatumNarRec Create(const QDate &ADatumNar, const QByteArray &ADatumNar1);
    void Clear();

    // Encoding; raises EMEInvalidRCError (the date stays set when the code
    // fails).
    static void Encode(const TMERCRec &ARC, TMEDatumNarRec &AResult);
    static TMEDatumNarRec FromRC(const TMERCRec &ARC);
    // Decoding; an empty record gives an empty birth number.
    TMERCRec ToRC() const;

    friend bool operator==(const TMEDatumNarRec &, const TMEDatumNarRec &) = default;
};

// Kind of a welder search text: 0 empty, 1 up to five characters, 2 six to
// eight (a date of birth), 3 more (a whole birth number), 4 "ID" alone,
// 5 "ID" and a number.
int GetSearchValueKind(const QString &S);
bool IsRCSearchValue(const QString &S);
bool IsFullRCSearchValue(const QString &S);
