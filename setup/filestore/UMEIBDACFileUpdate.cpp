/*
 * Stores client files as rows of a database table and reads them back, through one transaction and
 * at most one open select per object. A save starts the transaction, lets the before-save handler
 * change the name, flags and platforms, writes the content as a blob and then binds its id with
 * the rest of the row. Reading goes through OpenSelect, NextRow for each row, ReadRowContent when
 * the content is wanted, and CloseSelect; they share FQuery, so the order matters. A save does not
 * commit: its rows stay pending until CommitTransaction.
 */
#include "setup/filestore/UMEIBDACFileUpdate.h"

#include "core/base/Exception.h"
#include "platform/db/Statement.h"
#include "setup/filestore/UMEBlobTransfer.h"
#include "setup/filestore/UMESQLNames.h"
#include "setup/filestore/UMESQLVarSetters.h"

#include <QBuffer>
#include <QFile>

TMEIBDACFileUpdate::TMEIBDACFileUpdate(const QString &AName) : TMEDBFileUpdateBase(AName)
{
}

TMEIBDACFileUpdate::~TMEIBDACFileUpdate()
{
    // The select runs inside the transaction, so it is released first.
    FQuery.reset();
    FTransaction.reset(); // an active transaction is rolled back
}

void TMEIBDACFileUpdate::SetDatabase(db::Attachment *AValue)
{
    // Setting the same connection again keeps the running transaction and its uncommitted rows.
    if (AValue == FDatabase)
        return;
    FQuery.reset();
    FTransaction.reset();
    FDatabase = AValue;
}

void TMEIBDACFileUpdate::InitTransaction()
{
    // This only creates the object, and FDatabase must already be set. Starting it is left to
    // EnsureStarted.
    if (!FTransaction)
        FTransaction = std::make_unique<db::Transaction>(*FDatabase);
}

void TMEIBDACFileUpdate::CheckDatabase()
{
    if (!FDatabase)
        RaiseError(QStringLiteral("Databáze není přiřazena"));
    InitTransaction();
    if (!FDatabase->IsConnected())
        RaiseError(QStringLiteral("Databáze není aktivní"));
}

void TMEIBDACFileUpdate::CommitTransaction()
{
    if (FTransaction && FTransaction->Active())
        FTransaction->Commit();
}

void TMEIBDACFileUpdate::RollbackTransaction()
{
    FQuery.reset();
    if (FTransaction && FTransaction->Active()) {
        try {
            FTransaction->Rollback();
        } catch (...) {
            // A lost connection ends the transaction on its own.
        }
    }
}

void TMEIBDACFileUpdate::GetOdsVersion(int &AMajor, int &AMinor)
{
    AMajor = FDatabase->OdsMajorVersion();
    AMinor = FDatabase->OdsMinorVersion();
}

bool TMEIBDACFileUpdate::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    // The stage number arrives in AData: 2, for example, selects BlobWrite before the base class
    // reports. Other numbers, such as 1 or 3, leave the current operation as it was.
    if (AKind == pkMsg) {
        switch (AData.toInt()) {
        case 0: SetCurrentOperation(MEDBFileUpdateOp::Compress); break;
        case 2: SetCurrentOperation(MEDBFileUpdateOp::BlobWrite); break;
        case 4: SetCurrentOperation(MEDBFileUpdateOp::BlobRead); break;
        case 6: SetCurrentOperation(MEDBFileUpdateOp::Decompress); break;
        default: break;
        }
    }
    return TMEDBFileUpdateBase::ShowProgress(AKind, AData, AMsg);
}

void TMEIBDACFileUpdate::SaveFileToDBInternal(const QString &FileName, const QString &FileNameInDB,
                                              TFileUpdateFlags aFlags, TMOSPlatforms APlatforms)
{
    CheckDatabase();
    InitTransaction();
    // Taken from the virtual method rather than from FTransaction, so that a derived store can
    // have the count, the blob and the row all go into its caller's transaction.
    db::Transaction &transaction = *TransactionInUse();
    transaction.EnsureStarted();
    // The handler receives these copies by reference; from here on the arguments themselves no
    // longer count, except FileName.
    QString storedName = FileNameInDB;
    TFileUpdateFlags flags = aFlags;
    TMOSPlatforms platforms = APlatforms;
    bool goOn = true;
    if (OnBeforeSaveFileToDB())
        OnBeforeSaveFileToDB()(this, storedName, goOn, flags, platforms);
    if (!goOn)
        return;
    // Decided after the handler has run, so a handler that sets the platforms to 0 also drops the
    // platform column from the statement.
    const bool withPlatform = platforms != 0;
    // Only for the progress text: "bin\a.dll" is shown as "a.dll". Without a separator lastIndexOf
    // gives -1, and mid(0) keeps the whole name.
    QString shortName = storedName;
    shortName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    shortName = shortName.mid(shortName.lastIndexOf(QLatin1Char('/')) + 1);
    DoProgress(MEDBFileUpdateOp::SaveFile, QStringLiteral("Ukládám soubor \"%1\"").arg(shortName), 0);

    QFile source(FileName);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(FileName, source.errorString()));
    const QByteArray content = source.readAll();
    source.close();

    int odsMajor = 0;
    int odsMinor = 0;
    GetOdsVersion(odsMajor, odsMinor);
    bool update = false;
    QString sql;
    // 11.1 and 12.0 come here, 11.0 and 10.1 go to the count. On this path update stays false, so
    // no key parameters are added at the end.
    if (odsMajor > 11 || (odsMajor == 11 && odsMinor >= 1)) {
        sql = GetUpdateOrInsertSQL(withPlatform);
    } else {
        QString count = QStringLiteral("select count(*) from %1 where %2 = ?")
                            .arg(MECatalogName(TableName()), MECatalogName(FileNameFieldName()));
        QVariantList params{storedName};
        if (withPlatform) {
            count += QStringLiteral(" and %1 = ?").arg(MECatalogName(PlatformFieldName()));
            params << static_cast<int>(platforms);
        }
        // Counting in the same transaction also finds rows saved earlier but not yet committed, so
        // a second save of one name becomes an update.
        db::Statement counter(*FDatabase, &transaction, count);
        for (int i = 0; i < params.size(); ++i)
            counter.SetParam(i, params.at(i));
        counter.Execute();
        update = counter.Fetch() && counter.Value(0).toLongLong() > 0;
        counter.Close();
        sql = update ? GetUpdateSQL(withPlatform) : GetInsertSQL(withPlatform);
    }

    // The parameters must follow the order of the SQL: 0 name, 1 hash, 2 blob id, 3 flags, then
    // the platform if used. An update repeats the key after them: the name at 4, or with a
    // platform at 5 and the platform again at 6.
    db::Statement statement(*FDatabase, &transaction, sql);
    SQLVARSetString(statement, 0, storedName);
    // The hash covers the file's content before any compression.
    SQLVARSetBytes(statement, 1, HashOf(content));
    {
        const QString msg = QStringLiteral("Načítám \"%1\"").arg(storedName);
        DoProgress(MEDBFileUpdateOp::WriteStart, msg, 0);
        try {
            QBuffer buffer;
            buffer.setData(content);
            buffer.open(QIODevice::ReadOnly);
            auto compressor = CompressorFor(flags);
            ISC_QUAD id{};
            // The blob has to exist before the row can refer to it, hence it is written ahead of
            // the statement.
            IBDACWriteStreamToBlob(*FDatabase, transaction, &buffer, compressor.get(), this, id);
            SQLVARSetBlobID(statement, 2, id);
        } catch (...) {
            // Reported on failure too, so that each WriteStart gets its WriteEnd.
            DoProgress(MEDBFileUpdateOp::WriteEnd, msg, 0);
            throw;
        }
        DoProgress(MEDBFileUpdateOp::WriteEnd, msg, 0);
    }
    SQLVARSetInteger(statement, 3, flags);
    int next = 4;
    if (withPlatform)
        SQLVARSetInteger(statement, next++, platforms);
    if (update) {
        SQLVARSetString(statement, next++, storedName);
        if (withPlatform)
            SQLVARSetInteger(statement, next++, platforms);
    }
    statement.ExecuteDescriptor();
    if (statement.RowsAffected() == 0)
        RaiseError(QStringLiteral("Vložení záznamu nebylo úspěšné"));
}

void TMEIBDACFileUpdate::OpenSelect(const QString &ASQL, bool AUsePlatform)
{
    TransactionInUse()->EnsureStarted();
    FQuery = std::make_unique<db::Statement>(*FDatabase, TransactionInUse(), ASQL);
    FQuery->SetReadBlobs(false); // a content is read only when its file differs
    FQueryHasPlatform = AUsePlatform;
    FQuery->Execute();
}

bool TMEIBDACFileUpdate::NextRow(TMEStoredFileRow &ARow)
{
    if (!FQuery->Fetch())
        return false;
    // Column 2, the content, is passed over here; ReadRowContent fetches it through its blob id
    // while this row is still the current one.
    ARow.Name = FQuery->Value(0).toString();
    ARow.Hash = FQuery->Value(1).toByteArray();
    ARow.Flags = static_cast<TFileUpdateFlags>(FQuery->Value(3).toInt());
    ARow.Platforms = FQueryHasPlatform ? static_cast<TMOSPlatforms>(FQuery->Value(4).toInt()) : 0;
    return true;
}

QByteArray TMEIBDACFileUpdate::ReadRowContent(IMDBCompressor *ACompressor)
{
    const ISC_QUAD id = FQuery->BlobId(2);
    if (id.gds_quad_high == 0 && id.gds_quad_low == 0)
        return QByteArray(); // a row without content stands for an empty file
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    IBDACReadBlobToStream(*FDatabase, *TransactionInUse(), id, &target, ACompressor, this);
    return target.data();
}

void TMEIBDACFileUpdate::CloseSelect()
{
    if (FQuery)
        FQuery->Close();
    FQuery.reset();
}
