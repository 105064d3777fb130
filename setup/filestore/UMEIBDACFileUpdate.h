#pragma once
// The client-files store over our data-access layer: the setup library
// writes the table through it, and the update from the table is here too.
// The store works in a transaction of its own on Database.

#include "setup/filestore/UMEDBFileUpdateBase.h"

#include <memory>

namespace db {
class Attachment;
class Statement;
class Transaction;
} // namespace db

class TMEIBDACFileUpdate : public TMEDBFileUpdateBase
{
public:
    explicit TMEIBDACFileUpdate(const QString &AName = QStringLiteral("MEDBFileUpdate1"));
    ~TMEIBDACFileUpdate() override;

    // The connection (not owned); changing it ends the store's transaction.
    db::Attachment *Database() const { return FDatabase; }
    void SetDatabase(db::Attachment *AValue);
    // The store's transaction, once created.
    db::Transaction *Transaction() const { return FTransaction.get(); }

    // Maps the content routines' stages to operation codes, then reports.
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;

protected:
    void InitTransaction() override;
    void CheckDatabase() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    void SaveFileToDBInternal(const QString &FileName, const QString &FileNameInDB, TFileUpdateFlags aFlags,
                              TMOSPlatforms APlatforms) override;
    bool OwnsTransaction() const override { return FTransaction != nullptr; }
    void OpenSelect(const QString &ASQL, bool AUsePlatform) override;
    bool NextRow(TMEStoredFileRow &ARow) override;
    QByteArray ReadRowContent(IMDBCompressor *ACompressor) override;
    void CloseSelect() override;

    // The on-disk structure's major and minor number: from 11.1 on a row is
    // written by one update-or-insert, before that by a count and an update
    // or an insert.
    virtual void GetOdsVersion(int &AMajor, int &AMinor);
    // The transaction the store reads and writes in: its own here; a store
    // that works in its caller's transaction answers that one.
    virtual db::Transaction *TransactionInUse() const { return FTransaction.get(); }

private:
    db::Attachment *FDatabase = nullptr;
    std::unique_ptr<db::Transaction> FTransaction;
    std::unique_ptr<db::Statement> FQuery;
    bool FQueryHasPlatform = false;
};
