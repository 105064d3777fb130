/*
 * Keeps one set of date settings, filled from the default locale on first use. SetAppLocale must
 * set the default locale first, because the reading and the correction after it both start from
 * QLocale().
 */
#include "core/base/UMLocaleCorrect.h"

#include <QRegularExpression>

TMFormatSettings &FormatSettings()
{
    static TMFormatSettings settings = ReadFormatSettings(QLocale());
    return settings;
}

QLocale CzechLocale()
{
    return QLocale(QLocale::Czech, QLocale::Czechia);
}

QString LocaleDateSeparator(const QLocale &ALocale)
{
    // In "d. M. yyyy" the first run takes "d", the group takes ". " and "M" ends the match.
    static const QRegularExpression separator(QStringLiteral("^[dMy]+([^dMy]*)[dMy]"));
    const auto match = separator.match(ALocale.dateFormat(QLocale::ShortFormat));
    return match.hasMatch() ? match.captured(1) : QString();
}

TMFormatSettings ReadFormatSettings(const QLocale &ALocale)
{
    TMFormatSettings settings;
    settings.ShortDateFormat = ALocale.dateFormat(QLocale::ShortFormat);
    // Matches exactly two y, so "d.M.yy" becomes "d.M.yyyy" and "yyyy" stays.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    settings.ShortDateFormat.replace(twoDigitYear, QStringLiteral("yyyy"));
    settings.DateSeparator = LocaleDateSeparator(ALocale);
    return settings;
}

void ReadFormatSettings()
{
    FormatSettings() = ReadFormatSettings(QLocale());
}

void CorrectDateSeparator(TMFormatSettings &ASettings, const QString &ALocaleSeparator)
{
    if (ALocaleSeparator.size() <= 1)
        return;
    const QString trimmed = ALocaleSeparator.trimmed();
    // A separator of blanks only keeps one blank.
    const QString separator = trimmed.isEmpty() ? ALocaleSeparator.left(1) : trimmed.left(1);
    // With ". " the format "d. M. yyyy" becomes "d.M.yyyy".
    ASettings.ShortDateFormat.replace(ALocaleSeparator, separator);
    ASettings.DateSeparator = separator;
}

void CorrectDateSeparator()
{
    CorrectDateSeparator(FormatSettings(), LocaleDateSeparator(QLocale()));
}

void SetAppLocale(const QLocale &ALocale)
{
    QLocale::setDefault(ALocale);
    ReadFormatSettings();
    CorrectDateSeparator();
}
