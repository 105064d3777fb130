#pragma once
// The program's date formats: the short date format and the date separator
// that date editors and conversions use, read from the locale, and the
// correction of a separator that is longer than one character (a full stop
// followed by a blank in some Czech settings) to its first character.

#include <QLocale>
#include <QString>

struct TMFormatSettings
{
    QString ShortDateFormat; // a QDate format, e.g. "dd.MM.yyyy"
    QString DateSeparator;
};

// The program's one set of format settings.
TMFormatSettings &FormatSettings();

// The separator between the first two parts of the locale's short date
// (". " for "d. M. yyyy"); empty when the format has none.
QString LocaleDateSeparator(const QLocale &ALocale);

// The locale's format settings. A two-digit year is widened to four digits:
// dates of birth and exams span more than a century.
TMFormatSettings ReadFormatSettings(const QLocale &ALocale);
// Reads the default locale's settings into FormatSettings().
void ReadFormatSettings();

// An empty or one-character ALocaleSeparator changes nothing. Otherwise its
// first non-blank character replaces every occurrence of it in the short
// date format and becomes the date separator.
void CorrectDateSeparator(TMFormatSettings &ASettings, const QString &ALocaleSeparator);
// The same for FormatSettings() and the default locale.
void CorrectDateSeparator();

// Makes ALocale the program's locale, reads the format settings again and
// corrects the date separator.
void SetAppLocale(const QLocale &ALocale);

// Czech (Czechia), the program's locale.
QLocale CzechLocale();
