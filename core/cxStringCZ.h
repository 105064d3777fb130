#pragma once
// Czech texts of the user interface: the captions and messages of our own
// controls (grids, filters, navigators, editors) from the resource
// "CXLOCALIZATION", and Qt's own dialogs and buttons from the Czech
// translation that comes with Qt.

#include <QHash>
#include <QString>

class QCoreApplication;

// The locale number of Czech (Czechia).
constexpr int CzechLocaleId = 1029;

// The texts of one locale section of a localization INI: lines of the form
// identifier = "text".
class TMUILocalizer
{
public:
    // Reads section "[ALocale]" of AIniText; other sections are ignored.
    void Load(const QString &AIniText, int ALocale);
    // Loads the program's resource "CXLOCALIZATION" for ALocale.
    void LoadFromResource(int ALocale);

    int Locale() const { return FLocale; }
    int Count() const { return int(FTexts.size()); }
    bool Contains(const QString &AIdentifier) const { return FTexts.contains(AIdentifier); }
    // The text of AIdentifier, or ADefault when the section lacks it.
    QString Text(const QString &AIdentifier, const QString &ADefault = QString()) const;

private:
    int FLocale = 0;
    QHash<QString, QString> FTexts;
};

// The program's localizer (empty until InitCzechUITexts has run).
TMUILocalizer &UILocalizer();

// Loads the Czech texts (locale 1029) into UILocalizer() and installs Qt's
// Czech translation on AApp. Answers whether Qt's translation was found
// (without it Qt's dialogs stay in English; nothing else fails).
bool InitCzechUITexts(QCoreApplication &AApp);
