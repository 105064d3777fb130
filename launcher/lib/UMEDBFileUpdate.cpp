/*
 * Stores client files in a database table through SQL whose parameters are named after the
 * columns. TransactionInUse prefers the caller's transaction to the store's own, and
 * OwnsTransaction is true only for the latter, which marks the work the store itself may commit.
 * The statement builders take their names from ColumnNames, so each name is checked before it
 * enters the SQL. SaveFileToDBInternal tests the hash column before the base class writes
 * anything.
 */
#include "launcher/lib/UMEDBFileUpdate.h"

#include "core/base/Exception.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QRegularExpression>

TMEDBFileUpdate::TMEDBFileUpdate(const QString &AName) : TMEIBDACFileUpdate(AName)
{
}

TMEDBFileUpdate::~TMEDBFileUpdate() = default;

db::Transaction *TMEDBFileUpdate::TransactionInUse() const
{
    return FOuterTransaction ? FOuterTransaction : TMEIBDACFileUpdate::TransactionInUse();
}

bool TMEDBFileUpdate::OwnsTransaction() const
{
    return !FOuterTransaction && TMEIBDACFileUpdate::TransactionInUse() != nullptr;
}

void TMEDBFileUpdate::CheckDatabase()
{
    // The order matters: a missing database must be caught before a transaction is set up on it or
    // its connection is queried. InitTransaction is skipped when the caller has supplied a
    // transaction.
    if (!Database())
        RaiseError(QStringLiteral("Databáze není přiřazena"));
    if (!TransactionInUse())
        InitTransaction();
    if (!Database()->IsConnected())
        RaiseError(QStringLiteral("Databáze není aktivní"));
}

void TMEDBFileUpdate::RaisePlatformError() const
{
    RaiseError(QStringLiteral("Použití pro různé platformy není podporováno"));
}

QStringList TMEDBFileUpdate::ColumnNames() const
{
    // Names cannot be bound as parameters and are pasted into the statement text, so only a letter
    // followed by up to 62 letters, digits, "_" or "$" is accepted. The table name comes first in
    // the list, then the four columns.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    const QStringList names{TableName(), FileNameFieldName(), HashFieldName(), FileFieldName(), FlagsFieldName()};
    for (const QString &name : names)
        if (!plain.match(name).hasMatch())
            RaiseError(QStringLiteral("Chybný název \"%1\"").arg(name));
    return names;
}

QString TMEDBFileUpdate::GetInsertSQL(bool AWithPlatform) const
{
    if (AWithPlatform)
        RaisePlatformError();
    const QStringList n = ColumnNames();
    return QStringLiteral("insert into %1(%2, %3, %4, %5) values(:%2, :%3, :%4, :%5)").arg(n[0], n[1], n[2], n[3], n[4]);
}

QString TMEDBFileUpdate::GetUpdateSQL(bool AWithPlatform) const
{
    if (AWithPlatform)
        RaisePlatformError();
    const QStringList n = ColumnNames();
    // The name's parameter occurs twice, in the set list and in the condition, so the row is found
    // by the same name that is written.
    return QStringLiteral("update %1 set %2 = :%2, %3 = :%3, %4 = :%4, %5 = :%5 where %2 = :%2")
        .arg(n[0], n[1], n[2], n[3], n[4]);
}

QString TMEDBFileUpdate::GetUpdateOrInsertSQL(bool AWithPlatform) const
{
    if (AWithPlatform)
        RaisePlatformError();
    const QStringList n = ColumnNames();
    // Matching on the file name replaces the row of a known file and inserts one for a new file.
    return QStringLiteral("update or insert into %1(%2, %3, %4, %5) values(:%2, :%3, :%4, :%5) matching(%2)")
        .arg(n[0], n[1], n[2], n[3], n[4]);
}

void TMEDBFileUpdate::SetClientFilesTable()
{
    SetTableName(QStringLiteral("KLIENT_SOUBORY"));
    SetFileNameFieldName(QStringLiteral("JMENO_SOUBORU"));
    SetHashFieldName(QStringLiteral("HASH"));
    SetFileFieldName(QStringLiteral("SOUBOR"));
    SetFlagsFieldName(QStringLiteral("PRIZNAK"));
    SetCompressExt(QStringLiteral(".fxc"));
    SetCompressFiles(false);
}

bool TMEDBFileUpdate::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    // Calls the base store directly and so goes past TMEIBDACFileUpdate's own handling.
    return TMEDBFileUpdateBase::ShowProgress(AKind, AData, AMsg);
}

void TMEDBFileUpdate::SaveFileToDBInternal(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                                           TMOSPlatforms APlatforms)
{
    if (APlatforms != 0)
        RaisePlatformError();
    CheckDatabase();
    // The hash column must take exactly the digest: its parameter (the
    // second marker of every statement) is described by the engine.
    {
        db::Statement probe(*Database(), TransactionInUse(), GetInsertSQL(false));
        // Index 1 is the hash because the insert lists name, hash, content and flags in that
        // order; reordering its columns would make this test the wrong one.
        const XSQLVAR &hashVar = probe.InputDescriptor()->sqlvar[1];
        if (hashVar.sqllen != HashSize())
            RaiseError(QStringLiteral("Chybná velikost hashe, atribut %1 velikost %2, očekávána velikost %3")
                           .arg(HashFieldName())
                           .arg(hashVar.sqllen)
                           .arg(HashSize()));
    }
    // The named statements bind in the positional order of the common form
    // (name, hash, content, flags, and the name again in an update).
    TMEIBDACFileUpdate::SaveFileToDBInternal(FileName, FileNameInDB, aFlags, APlatforms);
}
