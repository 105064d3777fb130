#pragma once
// The database as report, update and installer scripts see it: the
// connection object with the helper methods (existence tests, schema
// changes, privileges, name lists), transactions, queries, datasets and
// their field and parameter values. One implementation serves both sets of
// class names the scripts know (fs_fibdbrtti registers the first set,
// fs_iibdacrtti the second as aliases of the same members).
//
// Transactions: every helper call, query and dataset of a connection runs
// in the connection's default transaction. When the host gives a
// transaction (the update-script runner gives the item's transaction), that
// one is the default transaction; otherwise the connection object owns one.
// Calls start it when it is not active and never commit it: the script
// commits (Transaction.Commit, CommitRetaining, or the connection's
// CommitRetaining) or the host commits or rolls back afterwards. A
// transaction the object owns is rolled back when the object goes, so a
// script that does not commit leaves nothing behind.
//
// The host's attachment and transaction must outlive the script that uses
// them (and every object the script made).

#include "dbadmin/UMFBDBSchemaHelpers.h"

#include "platform/script/ScriptValue.h"

#include <memory>

class ScriptClass;
class ScriptRegistry;

// The object behind the script classes TFIBDatabase, TpFIBDatabase and
// TIBCConnection.
class TMDBScriptDatabase
{
public:
    // ATransaction: the host's transaction for every call (not owned), or
    // nullptr for a default transaction of the object's own.
    TMDBScriptDatabase(db::Attachment &AConnection, db::Transaction *ATransaction,
                       TMDBBuild ABuild = TMDBBuild::FIBPlus);
    ~TMDBScriptDatabase();
    TMDBScriptDatabase(const TMDBScriptDatabase &) = delete;
    TMDBScriptDatabase &operator=(const TMDBScriptDatabase &) = delete;

    db::Attachment &Connection() const { return FConnection; }
    TMDBSchemaHelper &Helper() { return FHelper; }
    // The transaction the calls run in (possibly not active).
    db::Transaction &DefaultTransaction() const { return *FTransaction; }
    // The same, started when it is not active.
    db::Transaction &StartedTransaction();
    bool OwnsTransaction() const { return FOwnTransaction != nullptr; }

    // "Připojení k databázi není aktivní" unless connected.
    void CheckConnected() const;

    // A number the scripts may keep with the connection (LastError).
    int LastError() const { return FLastError; }
    void SetLastError(int AValue) { FLastError = AValue; }

private:
    db::Attachment &FConnection;
    TMDBSchemaHelper FHelper;
    std::unique_ptr<db::Transaction> FOwnTransaction;
    db::Transaction *FTransaction;
    int FLastError = 0;
};

// Script class names of the first set (the primary registrations).
namespace MDBScriptClass {
inline const QString Database = QStringLiteral("TFIBDatabase");
inline const QString pDatabase = QStringLiteral("TpFIBDatabase");
inline const QString Transaction = QStringLiteral("TFIBTransaction");
inline const QString pTransaction = QStringLiteral("TpFIBTransaction");
inline const QString DataSet = QStringLiteral("TFIBDataSet");
inline const QString pDataSet = QStringLiteral("TpFIBDataSet");
inline const QString Query = QStringLiteral("TFIBQuery");
inline const QString pQuery = QStringLiteral("TpFIBQuery");
inline const QString StoredProc = QStringLiteral("TpFIBStoredProc");
inline const QString SQLVar = QStringLiteral("TFIBXSQLVAR");
inline const QString SQLDA = QStringLiteral("TFIBXSQLDA");
// The second set.
inline const QString IBCConnection = QStringLiteral("TIBCConnection");
inline const QString CustomDADataSet = QStringLiteral("TCustomDADataSet");
inline const QString CustomIBCDataSet = QStringLiteral("TCustomIBCDataSet");
inline const QString IBCQuery = QStringLiteral("TIBCQuery");
inline const QString IBCTable = QStringLiteral("TIBCTable");
inline const QString IBCStoredProc = QStringLiteral("TIBCStoredProc");
} // namespace MDBScriptClass

// The members of each kind of class, added to AClass (used by both
// modules; the object types behind them are those above and the private
// query, dataset and value objects of the .cpp).
namespace MDBScriptMembers {
// The helper methods of the connection classes (same heads in both sets).
void AddConnectionHelpers(ScriptClass &AClass);
// GetTableNames, GetFieldNames, GetServerTime (TpFIBDatabase, TIBCConnection).
void AddConnectionNameLists(ScriptClass &AClass);
// The connection's properties (version parts, dialect, ...), DefaultTransaction
// and Open/Close.
void AddConnectionProperties(ScriptClass &AClass);
// StartTransaction, Commit, CommitRetaining, Rollback, RollbackRetaining,
// SetSavePoint, RollbackToSavePoint, Active.
void AddTransactionMembers(ScriptClass &AClass);
// Create, Database, Transaction, SQL, Open, Close, First, Next, Prior,
// Last, Eof, Bof, RecordCount, IsEmpty, Active, FetchAll, FieldByName,
// FindField, FieldCount, Fields, ParamByName, Edit, Insert, Append, Post,
// Cancel, Delete, DomainForField; the second set also SelectSQL, TableName,
// Exists, EmptyTable, DeleteTable, StoredProcName, ExecProc, PrepareSQL,
// QueryKeyFields.
void AddDataSetMembers(ScriptClass &AClass);
// Create, Database, Transaction, SQL, Prepare, ExecQuery, ExecSQL, Close,
// Next, Current, Bof, Eof, RecordCount, RowsAffected, ParamCount,
// ParamExist, ParamByName, Params, FieldCount, FieldExist, FieldByName,
// Fields; stored procedures also StoredProcName and ExecProc.
void AddQueryMembers(ScriptClass &AClass, bool AStoredProc);
// Name, Value, IsNull, AsBoolean, AsDateTime, AsDouble, AsFloat,
// AsInteger, AsLargeInt, AsString (the field and parameter values).
void AddSQLVarMembers(ScriptClass &AClass);
// ByName, Count (a query's current row).
void AddSQLDAMembers(ScriptClass &AClass);
} // namespace MDBScriptMembers

// Publishes a connection to a script under AName ("Database") together
// with its default transaction as "Transaction", registering the data-access
// classes of both modules on AScript first when it does not know them yet.
// Calls run in ATransaction when given (the update runner's item
// transaction: nothing is committed by these objects unless the script asks
// for it), else in a default transaction of the returned object's own. The
// returned object is shared with the script; the host keeps it while it
// wants the default transaction alive.
std::shared_ptr<TMDBScriptDatabase> RegisterDBScriptDatabase(ScriptRegistry &AScript, db::Attachment &AConnection,
                                                             db::Transaction *ATransaction,
                                                             const QString &AName = QStringLiteral("Database"),
                                                             TMDBBuild ABuild = TMDBBuild::FIBPlus);

// Publishes a dataset of the connection to a script under AName (a
// TpFIBDataSet, or a TIBCQuery for the second set), running in the
// connection's default transaction; the script sets its SQL and opens it.
void RegisterDBScriptDataSet(ScriptRegistry &AScript, const std::shared_ptr<TMDBScriptDatabase> &ADatabase,
                             const QString &AName, TMDBBuild ABuild = TMDBBuild::FIBPlus);

// The connection object behind a script value of one of the connection
// classes (nullptr for nil or any other value).
TMDBScriptDatabase *ScriptDatabaseFrom(const ScriptValue &AValue, const ScriptRegistry &ANames);
