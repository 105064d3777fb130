#pragma once
// The client-files store as the launcher and the main program hold it: the
// store over our data-access layer, working either in a transaction of its
// caller (which the store never commits: the caller does) or, when none is
// given, in one of its own that it commits at the end of the update.
//
// Its statements carry named parameters and have no platform form; content
// transfers report under the operation that started them (a read under
// operation 3).

#include "setup/filestore/UMEIBDACFileUpdate.h"

class TMEDBFileUpdate : public TMEIBDACFileUpdate
{
public:
    explicit TMEDBFileUpdate(const QString &AName = QStringLiteral("MEDBFileUpdate1"));
    ~TMEDBFileUpdate() override;

    // The transaction in use: the caller's when one is set, else the
    // store's own (none before the first need).
    db::Transaction *Transaction() const { return TransactionInUse(); }
    // The caller's transaction (not owned); nullptr goes back to the
    // store's own.
    void SetTransaction(db::Transaction *AValue) { FOuterTransaction = AValue; }

    // Statements with named parameters; the platform form raises
    // "Použití pro různé platformy není podporováno".
    QString GetInsertSQL(bool AWithPlatform) const override;
    QString GetUpdateSQL(bool AWithPlatform) const override;
    QString GetUpdateOrInsertSQL(bool AWithPlatform) const override;

    // The client files of the system: table KLIENT_SOUBORY (JMENO_SOUBORU,
    // HASH, SOUBOR, PRIZNAK), CompressExt ".fxc", no compression on saving.
    void SetClientFilesTable();

    // Reports go on under the current operation code.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;

protected:
    void CheckDatabase() override;
    void SaveFileToDBInternal(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                              TMOSPlatforms APlatforms) override;
    bool OwnsTransaction() const override;
    db::Transaction *TransactionInUse() const override;

private:
    [[noreturn]] void RaisePlatformError() const;
    // The four column names in the statements' order, checked to be plain
    // names (they also name the parameters).
    QStringList ColumnNames() const;

    db::Transaction *FOuterTransaction = nullptr;
};
