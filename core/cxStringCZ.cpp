/*
 * Reads interface texts from an INI resource into a lookup table and installs Qt's own Czech
 * translation. InitCzechUITexts drives both steps: it fills the shared localizer through
 * LoadFromResource and Load, then looks for the Qt catalogue. Callers afterwards fetch texts by
 * identifier with a default to fall back on.
 */
#include "core/cxStringCZ.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The resource lives in a static library: it has to be pulled in by name
// (outside any namespace).
static void InitResources()
{
    Q_INIT_RESOURCE(cxStringCZ);
}

void TMUILocalizer::Load(const QString &AIniText, int ALocale)
{
    FLocale = ALocale;
    FTexts.clear();
    const QString wanted = QStringLiteral("[%1]").arg(ALocale);
    bool inSection = false;
    const QStringList lines = AIniText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the wanted section; with locale 1029 only "[1029]" matches
            // exactly.
            inSection = line == wanted;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first equals sign divides the line, so the text may contain more of them.
        if (!inSection || eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A repeated identifier keeps its last text.
        FTexts.insert(line.left(eq).trimmed(), value);
    }
}

void TMUILocalizer::LoadFromResource(int ALocale)
{
    InitResources();
    QFile file(QStringLiteral(":/CXLOCALIZATION"));
    // Without the resource, earlier texts and locale stay unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return;
    Load(QString::fromUtf8(file.readAll()), ALocale);
}

QString TMUILocalizer::Text(const QString &AIdentifier, const QString &ADefault) const
{
    return FTexts.value(AIdentifier, ADefault);
}

TMUILocalizer &UILocalizer()
{
    static TMUILocalizer localizer;
    return localizer;
}

bool InitCzechUITexts(QCoreApplication &AApp)
{
    UILocalizer().LoadFromResource(CzechLocaleId);
    auto *translator = new QTranslator(&AApp);
    const bool loaded = translator->load(QLocale(QLocale::Czech, QLocale::Czechia), QStringLiteral("qtbase"),
                                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        AApp.installTranslator(translator);
    else
        delete translator;
    return loaded;
}
