// The date formats of the program and the date-separator correction.
#include "core/UMLocaleCorrect.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {
struct TCase
{
    const char *Format;
    const char *LocaleSeparator;
    const char *ExpectedFormat;
    const char *ExpectedSeparator;
};
} // namespace

TEST(LocaleCorrectTest, CorrectDateSeparator)
{
    const TCase cases[] = {
        // One character or none: untouched.
        {"dd.MM.yyyy", ".", "dd.MM.yyyy", "."},
        {"dd/MM/yyyy", "", "dd/MM/yyyy", ""},
        // A full stop and a blank: a full stop without blanks.
        {"d. M. yyyy", ". ", "d.M.yyyy", "."},
        // Leading blanks are trimmed; only the first character is kept.
        {"d -/ M -/ yyyy", " -/ ", "d-M-yyyy", "-"},
        // Blanks only: one blank.
        {"d  M  yyyy", "  ", "d M yyyy", " "},
    };
    for (const TCase &c : cases) {
        TMFormatSettings settings{QString::fromUtf8(c.Format), QString::fromUtf8(c.LocaleSeparator)};
        CorrectDateSeparator(settings, QString::fromUtf8(c.LocaleSeparator));
        EXPECT_EQ(settings.ShortDateFormat, QString::fromUtf8(c.ExpectedFormat)) << c.Format;
        EXPECT_EQ(settings.DateSeparator, QString::fromUtf8(c.ExpectedSeparator)) << c.Format;
    }
}

TEST(LocaleCorrectTest, SeparatorOfTheLocale)
{
    EXPECT_EQ(LocaleDateSeparator(QLocale(QLocale::Slovak, QLocale::Slovakia)), QStringLiteral(". "));
    EXPECT_EQ(LocaleDateSeparator(CzechLocale()), QStringLiteral("."));
    EXPECT_EQ(LocaleDateSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("/"));
}

TEST(LocaleCorrectTest, CzechSettingsReadFourDigitYears)
{
    const QLocale saved;
    SetAppLocale(CzechLocale());
    EXPECT_EQ(FormatSettings().DateSeparator, QStringLiteral("."));
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
    // A date of birth typed by the office keeps its century.
    EXPECT_EQ(QDate::fromString(QStringLiteral("15.03.1924"), FormatSettings().ShortDateFormat),
              QDate(1924, 3, 15));

    // A locale with a two-part separator is corrected at once.
    SetAppLocale(QLocale(QLocale::Slovak, QLocale::Slovakia));
    EXPECT_EQ(FormatSettings().DateSeparator, QStringLiteral("."));
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("d.M.yyyy"));
    SetAppLocale(saved);
}
