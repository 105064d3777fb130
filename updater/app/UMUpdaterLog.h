#pragma once
// The web updater's log: one entry a line, UTF-8, each run framed by a
// separator line of 64 asterisks. Before an entry is added to a log of more
// than 500 lines its first 101 lines go, and then lines up to the next
// separator, so that the log always begins with a whole run.

#include <QString>
#include <QStringList>

class TMUpdaterLog
{
public:
    static QString Separator() { return QString(64, QLatin1Char('*')); }

    const QStringList &Lines() const { return FLines; }
    // A file that cannot be read gives an empty log.
    void Load(const QString &AFileName);
    void Save(const QString &AFileName) const;
    // Adds a raw line (the separator) with the trimming rule.
    void AddLine(const QString &ALine);
    // "[date time]Info>text" or "...Error>text".
    void Info(const QString &AText) { AddLine(Entry(false, AText)); }
    void Error(const QString &AText) { AddLine(Entry(true, AText)); }

    // The log file of the updater AProgram: beside it when its folder can
    // be written, else in the user's data folder.
    static QString FileNameFor(const QString &AProgram);

private:
    static QString Entry(bool AError, const QString &AText);
    QStringList FLines;
};
