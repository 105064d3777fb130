#pragma once
// TMIBDACBatchMove moves the data of one database into another of the same
// structure: table by table in foreign-key order (a referenced table before
// the tables that reference it), then the generator values and the role
// memberships. The rows themselves are copied by TFIBMoveData (blobs are
// written anew in the destination).
//
// Precondition: the source has every table and column the destination's
// tables have (the columns are taken from the destination; a column the
// source lacks fails that table's select).
//
// The component owns the transactions of a move: the source is read in a
// read-only snapshot, the destination written in one transaction that is
// committed at the end of MoveDatabase (and by nothing else).

#include "core/base/Exception.h"
#include "dbadmin/FIBMoveData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Attachment;
class Transaction;
} // namespace db

// A foreign-key cycle among the tables to be moved.
WENDLOR_DECLARE_EXCEPTION(EMIBDACBatchMoveError, Exception)

// The row mover's whole-database settings (triggers, emptying, generators,
// roles, the ignore lists; IgnoreFields entries are "TABLE.COLUMN") with
// the table order of the last move.
class TMIBDACMoveDatabaseOptions : public TFIBMoveDatabaseOptions
{
public:
    // The table order of the last move.
    const QStringList &TableList() const { return Tables(); }

    // The columns IgnoreFields names for ATableName (exact comparison).
    QStringList GetIgnoreFieldsForTable(const QString &ATableName) const;
    // Every user table of ADatabase except AIgnoreTables, each referenced
    // table before the tables that reference it (self-references aside);
    // ties keep the order: referenced tables in the order of their
    // references, then the others as the server lists them. A cycle raises
    // an error naming its tables.
    static QStringList CreateTableOrderList(db::Attachment &ADatabase, const QStringList &AIgnoreTables);
    // Fills TableList from IgnoreTables.
    void CreateTableOrderList(db::Attachment &ADatabase) { SetTables(CreateTableOrderList(ADatabase, IgnoreTables())); }
};

class TMIBDACBatchMove
{
public:
    explicit TMIBDACBatchMove(const QString &AName = QStringLiteral("MIBDACBatchMove1"));
    ~TMIBDACBatchMove();
    TMIBDACBatchMove(const TMIBDACBatchMove &) = delete;
    TMIBDACBatchMove &operator=(const TMIBDACBatchMove &) = delete;

    const QString &Name() const { return FName; }
    db::Attachment *SourceConnection() const { return FSource; }
    void SetSourceConnection(db::Attachment *AValue) { FSource = AValue; }
    db::Attachment *DestConnection() const { return FDest; }
    void SetDestConnection(db::Attachment *AValue) { FDest = AValue; }
    TMIBDACMoveDatabaseOptions &MoveDatabaseOptions() { return FMoveDatabaseOptions; }
    // Write with UPDATE OR INSERT instead of INSERT.
    bool UseUpdateOrInsert() const { return FUseUpdateOrInsert; }
    void SetUseUpdateOrInsert(bool AValue) { FUseUpdateOrInsert = AValue; }
    // Columns whose values are added to a failing row's message; empty: the
    // source table's primary-key columns.
    const QStringList &ErrorFieldNames() const { return FErrorFieldNames; }
    void SetErrorFieldNames(const QStringList &AValue) { FErrorFieldNames = AValue; }
    // The row mover, for its row events (BeforeMoveRecord ...).
    TFIBMoveData &Mover() { return FMover; }

    // Progress texts.
    std::function<void(const QString &AMsg)> OnDBMoveMessage;

    // Moves every table (see above); answers the number of rows moved.
    qint64 MoveDatabase();
    // Moves one table's rows (ADestTable empty: the same name) within the
    // transactions of a running MoveDatabase.
    int MoveTableToTable(const QString &ASrcTable, const QString &ADestTable, const QString &AWhereClause,
                         const QStringList &AIgnoreFields, bool AEmptyDestTable);
    int CreateMissingGenerators(const QStringList &AIgnoreGens);
    int MoveGeneratorValues(const QStringList &AIgnoreGens);
    int MoveRolePrivileges(const QStringList &AIgnoreRoles);

private:
    [[noreturn]] void RaiseError(const QString &AMsg) const;
    void Message(const QString &AMsg);
    qint64 MoveTables();

    QString FName;
    db::Attachment *FSource = nullptr;
    db::Attachment *FDest = nullptr;
    TMIBDACMoveDatabaseOptions FMoveDatabaseOptions;
    bool FUseUpdateOrInsert = false;
    QStringList FErrorFieldNames;
    QString FErrorDescription;
    TFIBMoveData FMover;
    std::unique_ptr<db::Transaction> FSrcTransaction;
    std::unique_ptr<db::Transaction> FDstTransaction;
};
