/*
 * Keeps the log in memory as a list of lines: Load replaces the list, AddLine trims and appends,
 * Save writes all of it back. Load must come before the first entry, or Save would overwrite the
 * earlier runs. A file that cannot be opened is passed over silently in both directions.
 */
#include "updater/app/UMUpdaterLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

void TMUpdaterLog::Load(const QString &AFileName)
{
    FLines.clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FLines = text.split(QLatin1Char('\n'));
    // Save ends each line with a line feed, so the split leaves one empty item at the end; kept,
    // it would become a blank line.
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast();
}

void TMUpdaterLog::Save(const QString &AFileName) const
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString &line : FLines)
        file.write(line.toUtf8() + '\n');
    file.commit();
}

void TMUpdaterLog::AddLine(const QString &ALine)
{
    if (FLines.size() > 500) {
        FLines.erase(FLines.begin(), FLines.begin() + 101);
        while (!FLines.isEmpty() && FLines.first() != Separator())
            FLines.removeFirst();
    }
    FLines << ALine;
}

QString TMUpdaterLog::Entry(bool AError, const QString &AText)
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
    // All three texts go into one arg call, so a "%1" inside AText is not replaced.
    return QStringLiteral("[%1]%2>%3").arg(stamp, AError ? QStringLiteral("Error") : QStringLiteral("Info"), AText);
}

QString TMUpdaterLog::FileNameFor(const QString &AProgram)
{
    const QFileInfo program(AProgram);
    const QString name = program.completeBaseName() + QStringLiteral(".log");
    if (QFileInfo(program.absolutePath()).isWritable())
        return program.absolutePath() + QLatin1Char('/') + name;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(data);
    return data + QLatin1Char('/') + name;
}
