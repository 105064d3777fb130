#pragma once
// TFIBMoveData copies the rows of a select on one database into a table of
// another (or the same) database: the destination statement is built from
// the table's writable columns that the select also returns (matched by
// name), values are converted where the column types need it, and every row
// is reported through events so that the caller can skip a row, stop, or
// react to a row that fails.
//
// Names placed into the generated statements (the table, its columns, the
// returning columns) are the names the destination's catalogue holds, each
// quoted; values always travel as parameters. Blobs arrive as their contents
// and are written as new blobs in the destination transaction (a blob id of
// one database means nothing in another).
//
// The caller owns the databases and transactions and keeps them alive while
// the component uses them; the component never starts a transaction and
// never commits one except the retaining commits of CommitAfterEach and
// CommitDestTransaction.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Attachment;
class Statement;
class Transaction;
} // namespace db

// Every failure the component raises itself; the text is the component's
// name, CR LF and the message.
WENDLOR_DECLARE_EXCEPTION(EFIBMoveDataError, Exception)

enum TFIBMoveDataOption { fmdoUseUpdateOrInsert, fmdoIgnoreMissingDestFields, fmdoIgnoreMissingDestParamsWithDefaultValue };

// A set of TFIBMoveDataOption values.
class TFIBMoveDataOptions
{
public:
    TFIBMoveDataOptions() = default;
    TFIBMoveDataOptions(std::initializer_list<TFIBMoveDataOption> AOptions)
    {
        for (const TFIBMoveDataOption o : AOptions)
            FBits |= Bit(o);
    }
    bool Contains(TFIBMoveDataOption AOption) const { return (FBits & Bit(AOption)) != 0; }
    void Include(TFIBMoveDataOption AOption) { FBits |= Bit(AOption); }
    void Exclude(TFIBMoveDataOption AOption) { FBits &= ~Bit(AOption); }
    bool operator==(const TFIBMoveDataOptions &) const = default;

private:
    static unsigned Bit(TFIBMoveDataOption AOption) { return 1u << static_cast<unsigned>(AOption); }
    unsigned FBits = 0;
};

enum TFIBMoveDataState { fmdsReady, fmdsPrepare, fmdsDeleteDestRecords, fmdsMove };
enum TFIBMoveResult { fmrOK, fmrSkip, fmrError };
enum TBatchAction { baContinue, baStop, baSkip };

class TFIBMoveData;

using TFIBMoveDataRecordEvent = std::function<void(TFIBMoveData &Sender, db::Statement &ASrc, db::Statement &ADest,
                                                   qint64 iRecNo, qint64 iRecordCount, TBatchAction &Action)>;
using TFIBMoveDataEvent = std::function<void(TFIBMoveData &Sender, db::Statement &ASrc, db::Statement &ADest,
                                             TBatchAction &Action)>;
using TFIBMoveDataErrorEvent = std::function<void(TFIBMoveData &Sender, db::Statement &ASrc, db::Statement &ADest,
                                                  const Exception &E, TBatchAction &Action)>;
using TFIBMoveDataGetRecCountEvent = std::function<void(TFIBMoveData &Sender, QString &ASQLRecordCount)>;
using TFIBMoveDBMessageEvent = std::function<void(TFIBMoveData &Sender, const QString &AMsg)>;

// Settings of a whole-database copy. The component only keeps them; the
// string lists ignore duplicates.
class TFIBMoveDatabaseOptions
{
public:
    bool DeleteOldDatabase() const { return FDeleteOldDatabase; }
    void SetDeleteOldDatabase(bool AValue) { FDeleteOldDatabase = AValue; }
    bool DisableTriggers() const { return FDisableTriggers; }
    void SetDisableTriggers(bool AValue) { FDisableTriggers = AValue; }
    bool EmptyDestTables() const { return FEmptyDestTables; }
    void SetEmptyDestTables(bool AValue) { FEmptyDestTables = AValue; }
    bool MoveGenerators() const { return FMoveGenerators; }
    void SetMoveGenerators(bool AValue) { FMoveGenerators = AValue; }
    bool MoveRolePrivileges() const { return FMoveRolePrivileges; }
    void SetMoveRolePrivileges(bool AValue) { FMoveRolePrivileges = AValue; }
    bool CreateMissingGenerators() const { return FCreateMissingGenerators; }
    void SetCreateMissingGenerators(bool AValue) { FCreateMissingGenerators = AValue; }
    const QStringList &IgnoreGenerators() const { return FIgnoreGenerators; }
    void SetIgnoreGenerators(const QStringList &AValue) { FIgnoreGenerators = Unique(AValue); }
    const QStringList &IgnoreTables() const { return FIgnoreTables; }
    void SetIgnoreTables(const QStringList &AValue) { FIgnoreTables = Unique(AValue); }
    const QStringList &IgnoreFields() const { return FIgnoreFields; }
    void SetIgnoreFields(const QStringList &AValue) { FIgnoreFields = Unique(AValue); }
    const QStringList &Tables() const { return FTables; }
    void SetTables(const QStringList &AValue) { FTables = AValue; }

    // Copies DisableTriggers, EmptyDestTables, MoveGenerators and the three
    // ignore lists, and nothing else.
    void Assign(const TFIBMoveDatabaseOptions &ASource);

private:
    static QStringList Unique(QStringList AList)
    {
        AList.removeDuplicates();
        return AList;
    }

    bool FDeleteOldDatabase = false;
    bool FDisableTriggers = true;
    bool FEmptyDestTables = false;
    bool FMoveGenerators = true;
    bool FMoveRolePrivileges = true;
    bool FCreateMissingGenerators = true;
    QStringList FIgnoreGenerators;
    QStringList FIgnoreTables;
    QStringList FIgnoreFields;
    QStringList FTables;
};

class TFIBMoveData
{
public:
    explicit TFIBMoveData(const QString &AName = QStringLiteral("FIBMoveData"));
    ~TFIBMoveData();
    TFIBMoveData(const TFIBMoveData &) = delete;
    TFIBMoveData &operator=(const TFIBMoveData &) = delete;

    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }

    db::Attachment *SourceDatabase() const { return FSourceDatabase; }
    void SetSourceDatabase(db::Attachment *AValue);
    db::Transaction *SourceTransaction() const { return FSourceTransaction; }
    void SetSourceTransaction(db::Transaction *AValue);
    db::Attachment *DestDatabase() const { return FDestDatabase; }
    void SetDestDatabase(db::Attachment *AValue);
    db::Transaction *DestTransaction() const { return FDestTransaction; }
    void SetDestTransaction(db::Transaction *AValue);

    const TFIBMoveDataOptions &Options() const { return FOptions; }
    // Raises "Nelze nastavit vlastnost "Options"" while an operation runs.
    void SetOptions(const TFIBMoveDataOptions &AValue);
    // Commit (retaining) the destination after every this many source rows;
    // 0 never.
    int CommitAfterEach() const { return FCommitAfterEach; }
    void SetCommitAfterEach(int AValue) { FCommitAfterEach = AValue; }
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    // Source columns whose values are added to the message of a failing row.
    const QStringList &ErrorFieldNames() const { return FErrorFieldNames; }
    void SetErrorFieldNames(const QStringList &AValue) { FErrorFieldNames = AValue; }
    const TFIBMoveDatabaseOptions &MoveDatabaseOptions() const { return FMoveDatabaseOptions; }
    void SetMoveDatabaseOptions(const TFIBMoveDatabaseOptions &AValue) { FMoveDatabaseOptions.Assign(AValue); }
    // The counting statement; empty counts the rows of the select itself.
    const QString &CountSQLText() const { return FCountSQLText; }
    void SetCountSQLText(const QString &AValue) { FCountSQLText = AValue; }
    // Values of the source select's named parameters (also given to the
    // counting statement derived from it).
    const QVariantMap &SourceParams() const { return FSourceParams; }
    void SetSourceParams(const QVariantMap &AValue) { FSourceParams = AValue; }

    TFIBMoveDataState MoveState() const { return FMoveState; }
    qint64 TotalRecordCount() const { return FTotalRecordCount; }
    // The mapped columns, position by position: the source's column names
    // and the destination's column names.
    const QStringList &SourceFields() const { return FSourceFields; }
    const QStringList &DestParams() const { return FDestParams; }

    // Copies the rows of ASQL into ADestTable (its name as the catalogue
    // holds it); answers the number of rows written.
    int MoveSQLToTable(const QString &ASQL, const QString &ADestTable, const TMDBStringArray &AIgnoreFields = {},
                       const TMDBStringArray &AReturningValues = {}, bool AEmptyDestTable = false,
                       bool AFreeHandles = false);
    // The number of rows of AQuery's statement (or of sSQL), counted inside a
    // savepoint that is rolled back; -1 when no counting statement is left.
    qint64 CalculateRecordCount(db::Statement &AQuery, const QString &sSQL);
    bool CommitDestTransaction();
    void FreeHandles();
    TFIBMoveResult MoveRecord(qint64 iRecNo);
    static void CheckMinServerVersion(db::Attachment &ADatabase, const TMDBVersion &AVersion);
    QString GetErrorFieldValues() const;

    TFIBMoveDataRecordEvent BeforeMoveRecord;
    TFIBMoveDataRecordEvent AfterMoveRecord;
    TFIBMoveDataErrorEvent OnError;
    TFIBMoveDataGetRecCountEvent OnGetRecordCount;
    TFIBMoveDBMessageEvent OnDBMoveMessage;
    TFIBMoveDataEvent OnMoveStart;
    TFIBMoveDataEvent OnMoveFinish;

private:
    [[noreturn]] void RaiseError(const QString &AMsg) const;
    template <typename T>
    void ReplaceLink(T *&AField, T *AValue);
    void CheckDestination(const QString &ADestTable);
    struct TDestColumn
    {
        QString Name;
        bool Boolean = false;
    };
    QList<TDestColumn> ReadDestColumns(const QString &ADestTable);
    QString BuildDestStatement(const QString &ADestTable, const QStringList &AColumns,
                               const TMDBStringArray &AReturningValues);
    int Move();
    void FillParams();
    // Adds the ErrorFieldNames values to the message and asks OnError;
    // answers whether the failure ends the copy.
    bool HandleRowFailure(Exception &E);

    QString FName;
    db::Attachment *FSourceDatabase = nullptr;
    db::Transaction *FSourceTransaction = nullptr;
    db::Attachment *FDestDatabase = nullptr;
    db::Transaction *FDestTransaction = nullptr;
    TFIBMoveDataOptions FOptions {fmdoIgnoreMissingDestParamsWithDefaultValue};
    int FCommitAfterEach = 0;
    QString FDescription;
    QStringList FErrorFieldNames;
    TFIBMoveDatabaseOptions FMoveDatabaseOptions;
    QString FCountSQLText;
    QVariantMap FSourceParams;

    std::unique_ptr<db::Statement> FIntQuery;
    std::unique_ptr<db::Statement> FSrcQuery;
    std::unique_ptr<db::Statement> FDstQuery;
    QStringList FSourceFields;
    QStringList FDestParams;
    QList<int> FSourceIndex;  // per mapped pair: the source column's index
    QList<bool> FDestBoolean; // per mapped pair: the destination is BOOLEAN
    bool FSourceOpen = false;
    qint64 FTotalRecordCount = 0;
    TFIBMoveDataState FMoveState = fmdsReady;
};
