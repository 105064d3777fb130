/*
 * Gives update scripts access to a database through classes registered with the script
 * interpreter. A shared database object joins an attachment, its schema helper and a default
 * transaction. Queries and datasets hold that object, a list of SQL lines and a map of parameters,
 * and turn them into a prepared statement or an open dataset when they run. Fields, parameters and
 * rows reach the script as small wrappers whose closures share ownership of their source, so they
 * read live values. Work on the database checks the connection and starts the transaction first;
 * committing is left to the script or the caller.
 */
#include "dbadmin/script/UMDBScriptDataAccess.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/script/fs_fibdbrtti.h"
#include "dbadmin/script/fs_iibdacrtti.h"

#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptStringList.h"

#include <functional>

// Raised for what this layer itself refuses: no connection or database, an unknown field or
// parameter, a value of the wrong class. Errors of the database calls underneath pass through
// unchanged.
WENDLOR_DECLARE_EXCEPTION(EMDBScriptDataAccessError, Exception)

TMDBScriptDatabase::TMDBScriptDatabase(db::Attachment &AConnection, db::Transaction *ATransaction, TMDBBuild ABuild)
    : FConnection(AConnection), FHelper(AConnection, ABuild)
{
    // Without a transaction from the caller the object makes and owns one. A transaction that is
    // passed in stays the caller's, is kept only as a pointer and so must outlive this object.
    if (!ATransaction) {
        FOwnTransaction = std::make_unique<db::Transaction>(AConnection);
        ATransaction = FOwnTransaction.get();
    }
    // From here on both cases look the same: the other methods use FTransaction and need not know
    // who owns it.
    FTransaction = ATransaction;
}

// The own transaction's destructor rolls back what the script left
// uncommitted.
TMDBScriptDatabase::~TMDBScriptDatabase() = default;

// Gives the default transaction ready for use. The connection is tested first, so that a script on
// a closed connection gets the readable message instead of an error from starting the transaction.
// After a commit or rollback the next call starts the transaction again.
db::Transaction &TMDBScriptDatabase::StartedTransaction()
{
    CheckConnected();
    FTransaction->EnsureStarted();
    return *FTransaction;
}

// Raises when the attachment is not connected. Members that need the server but no transaction
// call this directly, the others come through StartedTransaction.
void TMDBScriptDatabase::CheckConnected() const
{
    if (!FConnection.IsConnected())
        throw EMDBScriptDataAccessError(QStringLiteral("Připojení k databázi není aktivní"));
}

namespace {

using DatabasePtr = std::shared_ptr<TMDBScriptDatabase>;

// The result of script procedures and property setters, which have no value to give. It is an
// unset value, distinct from Nil, which stands for a missing object.
ScriptValue None()
{
    return ScriptValue();
}

// Looks up a registered class and raises when it is absent, so that no object is handed to the
// script with a null class.
const ScriptClass *ClassOf(ScriptCall &c, const QString &AName)
{
    const ScriptClass *cls = c.Owner().FindClass(AName);
    if (!cls)
        throw EMDBScriptDataAccessError(QStringLiteral("Třída %1 není registrována").arg(AName));
    return cls;
}

// The object behind TFIBTransaction and TpFIBTransaction.
struct TMDBScriptTransaction
{
    // Shared, because the transaction below may be owned by this database object. As long as a
    // script keeps the wrapper, the pointer to a default transaction stays valid.
    DatabasePtr Database;
    db::Transaction *Transaction = nullptr;
};

// One field or parameter value as scripts see it (TFIBXSQLVAR).
struct TMDBScriptSQLVar
{
    // The name shown to the script and used in the read-only error. Get and Set do not look at it;
    // they carry their own index or key.
    QString Name;
    // Called at each read, so the wrapper follows its source: a field shows the row that is
    // current at that moment, not the one current when the wrapper was made.
    std::function<QVariant()> Get;
    std::function<void(const QVariant &)> Set; // empty: read-only
};

// The SQL text and connection that queries and datasets share.
struct TMDBScriptCommand
{
    // Null until the script assigns a database, or assigns a transaction, which brings its
    // database along. Running without one raises the error of RequireDatabase.
    DatabasePtr Database;
    db::Transaction *Transaction = nullptr; // nullptr: the connection's default
    ScriptValue SQLValue;                   // the script's TStrings
    // Points into the object that SQLValue holds and is valid only while SQLValue keeps it. It is
    // null until Init has run, and Text uses it without a test.
    ScriptStringList *SQL = nullptr;
    // Values wait here until the command runs. Keys must be inserted in upper case, because
    // Execute looks them up by the upper-cased parameter name: "id" and "Id" both land under "ID".
    QVariantMap Params;                     // by upper-case name
    QString StoredProcName;

    // Must be called right after construction. It creates the script's string list and keeps a
    // direct pointer to it, so that later reads of the SQL need no registry.
    void Init(const ScriptRegistry &AScript)
    {
        SQLValue = ScriptStringList::Create(AScript);
        SQL = &ScriptStringList::From(SQLValue, AScript);
    }
    // The database as a reference, or the error for a command that has none assigned. It says
    // nothing about the connection being open.
    TMDBScriptDatabase &RequireDatabase() const
    {
        if (!Database)
            throw EMDBScriptDataAccessError(QStringLiteral("Není přiřazena databáze"));
        return *Database;
    }
    // Picks the transaction the command runs in: the assigned one, otherwise the database's
    // default. Both ways check the connection before starting, the first inside the database's own
    // StartedTransaction.
    db::Transaction &StartedTransaction() const
    {
        TMDBScriptDatabase &database = RequireDatabase();
        if (!Transaction)
            return database.StartedTransaction();
        database.CheckConnected();
        Transaction->EnsureStarted();
        return *Transaction;
    }
    // The lines joined by CR LF. A stored procedure name takes precedence over the lines, and the
    // text is then empty; callers build the statement from the name instead.
    QString Text() const
    {
        if (!StoredProcName.isEmpty())
            return QString();
        return SQL->Lines.join(QStringLiteral("\r\n"));
    }
};

// TFIBQuery, TpFIBQuery, TpFIBStoredProc.
struct TMDBScriptQuery : TMDBScriptCommand
{
    // Null until the first Prepare. Closing the cursor keeps it, so the column list stays readable
    // and the next run with the same text need not prepare again.
    std::unique_ptr<db::Statement> Statement;
    // The text Statement was prepared from. Prepare compares it with the present text to notice
    // that the script has edited its SQL lines, since those lines send no notification.
    QString PreparedText;
    // With no result open both Eof and Bof are true, so a loop on "not Eof" over a query that has
    // not run ends at once.
    bool Eof = true;
    bool Bof = true;
    bool HasRow = false;
    // Counts the rows fetched so far, not the size of the result. A select of three rows gives 1
    // after Execute, then 2 and 3 after two calls of Next, and stays 3 at the end.
    int RecordCount = 0;

    // The statement to run. For a stored procedure the helper builds it on every call, so a
    // procedure whose parameters have changed yields a different text and is prepared anew.
    QString EffectiveText()
    {
        if (StoredProcName.isEmpty())
            return Text();
        // The procedure's input parameters by name, in their order.
        return RequireDatabase().Helper().ExecProcStatement(StoredProcName, &StartedTransaction());
    }
    // Makes Statement fit the present text and transaction, and does nothing when it already does.
    // Methods that need parameter names call it too, so asking for a parameter needs a database
    // and starts the transaction.
    void Prepare()
    {
        const QString text = EffectiveText();
        // A statement belongs to the transaction it was created with, so assigning another
        // transaction forces a new one even when the text is the same. Evaluating this line also
        // restarts a transaction that the script has committed.
        if (Statement && PreparedText == text && Statement->CurrentTransaction() == &StartedTransaction())
            return;
        // The old cursor and the row state go before the statement is replaced; otherwise Eof,
        // HasRow and RecordCount would describe a result that no longer exists.
        CloseCursor();
        Statement = std::make_unique<db::Statement>(RequireDatabase().Connection(), &StartedTransaction());
        Statement->Prepare(text);
        PreparedText = text;
    }
    // Ends the result and resets the row state, but keeps the prepared statement and the parameter
    // values for another run. It may be called when nothing was ever prepared.
    void CloseCursor()
    {
        if (Statement)
            Statement->Close();
        Eof = Bof = true;
        HasRow = false;
        RecordCount = 0;
    }
    // Prepares if needed, binds the collected parameters, runs the statement and, for a select,
    // fetches the first row at once. The script therefore reads its first row without calling
    // Next.
    void Execute()
    {
        Prepare();
        // Goes by the statement's parameters rather than by the map, so values left over from an
        // earlier SQL text do no harm. A parameter the script has not set is not touched here.
        for (const QString &name : Statement->ParamNames()) {
            const auto it = Params.constFind(name.toUpper());
            if (it != Params.constEnd())
                Statement->SetParam(name, *it);
        }
        // When the same statement runs again, Prepare has returned early and the cursor of the
        // previous run may still be open. It has to be closed before the new execution.
        Statement->Close();
        Statement->Execute();
        Bof = true;
        RecordCount = 0;
        // Only selects have a cursor to fetch from. An empty result gives HasRow false, Eof true
        // and RecordCount 0; otherwise the first row is current and RecordCount is 1.
        if (Statement->Type() == db::StatementType::Select || Statement->Type() == db::StatementType::SelectForUpdate) {
            HasRow = Statement->Fetch();
            Eof = !HasRow;
            RecordCount = HasRow ? 1 : 0;
        } else {
            // EXECUTE PROCEDURE and RETURNING have their one row at once.
            HasRow = Statement->ColumnCount() > 0;
            // No further row can follow, so Eof is true although HasRow may be true as well.
            // Scripts read such results directly through the fields, since a loop on "not Eof"
            // would skip them.
            Eof = true;
        }
    }
    // Moves to the next row and tells whether there is one. At Eof, or before the first run, it
    // changes nothing and gives false.
    bool Next()
    {
        if (!Statement || Eof)
            return false;
        // Set before the fetch: after one step the query is no longer at its beginning, even when
        // the step runs past the last row.
        Bof = false;
        HasRow = Statement->Fetch();
        Eof = !HasRow;
        if (HasRow)
            ++RecordCount;
        return HasRow;
    }
    // Gives -1 for an unknown name and also when nothing has been prepared yet.
    int FieldIndex(const QString &AName) const { return Statement ? Statement->ColumnIndex(AName) : -1; }
    // The lookup for members that must have the field; a missing one raises an error that names
    // it, where FieldIndex would give -1.
    int CheckedFieldIndex(const QString &AName) const
    {
        const int index = FieldIndex(AName);
        if (index < 0)
            throw EMDBScriptDataAccessError(QStringLiteral("Pole \"%1\" neexistuje").arg(AName));
        return index;
    }
    // The value of a column in the current row. The index is checked at every read, because a
    // field wrapper keeps its index while the script may prepare other SQL with fewer columns.
    // Without a current row the value is null, not an error.
    QVariant FieldValue(int AIndex) const
    {
        if (!Statement || AIndex < 0 || AIndex >= Statement->ColumnCount())
            throw EMDBScriptDataAccessError(QStringLiteral("Pole číslo %1 neexistuje").arg(AIndex));
        return HasRow ? Statement->Value(AIndex) : QVariant();
    }
    // Finds a parameter regardless of case and gives it in the statement's own spelling. It
    // prepares first, because the names are known only from the prepared statement.
    QString CheckedParamName(const QString &AName)
    {
        Prepare();
        for (const QString &name : Statement->ParamNames())
            if (name.compare(AName, Qt::CaseInsensitive) == 0)
                return name;
        throw EMDBScriptDataAccessError(QStringLiteral("Parametr \"%1\" neexistuje").arg(AName));
    }
};

// TFIBDataSet, TpFIBDataSet and the second set's datasets.
struct TMDBScriptDataSet : TMDBScriptCommand
{
    // Holds the rows and the current position. Unlike a query's statement, it gets its SQL and
    // parameters only in Open, so changes made while it is active wait until it is closed and
    // opened again.
    db::DataSet DataSet;
    ScriptValue UpdateSQLValue;
    // Points into UpdateSQLValue, under the same rule as SQL in the base: null before Init and
    // valid only while that value is kept.
    ScriptStringList *UpdateSQL = nullptr;
    QString TableName;

    // Hides the base's Init and has to be the one called for datasets. With the base's alone
    // UpdateSQL would stay null, and Open reads through it.
    void Init(const ScriptRegistry &AScript)
    {
        TMDBScriptCommand::Init(AScript);
        UpdateSQLValue = ScriptStringList::Create(AScript);
        UpdateSQL = &ScriptStringList::From(UpdateSQLValue, AScript);
    }
    // Chooses the source of rows in a fixed order: the table name, then the stored procedure name,
    // then the SQL lines. With TableName "ITEMS" set, the other two are ignored and the text is
    // "select * from" and the quoted name.
    QString SelectText()
    {
        if (!TableName.isEmpty())
            return QStringLiteral("select * from %1").arg(MDBQuotedIdent(TableName));
        if (!StoredProcName.isEmpty())
            return QStringLiteral("select * from %1").arg(MDBQuotedIdent(StoredProcName));
        return Text();
    }
    // Hands the database, transaction, texts and parameters to the dataset and opens it. An active
    // dataset is left as it is, which is why the setters of the table and procedure names close it
    // first.
    void Open()
    {
        if (DataSet.Active())
            return;
        TMDBScriptDatabase &database = RequireDatabase();
        db::Transaction &transaction = StartedTransaction();
        DataSet.SetDatabase(&database.Connection());
        DataSet.SetTransaction(&transaction);
        // Reading and writing share one transaction, so the dataset's updates are committed or
        // rolled back together with the rest of the script's work.
        DataSet.SetUpdateTransaction(&transaction);
        DataSet.SetSelectSQL(SelectText());
        const QString update = UpdateSQL->Lines.join(QStringLiteral("\r\n"));
        // Only a text with something in it is passed on; a list of blank lines counts as no update
        // statement.
        if (!update.trimmed().isEmpty())
            DataSet.SetUpdateSQL(update);
        // Unlike a query's Execute, this passes every collected value by its upper-case key
        // without first comparing it with the parameters in the SQL.
        for (auto it = Params.constBegin(); it != Params.constEnd(); ++it)
            DataSet.SetParam(it.key(), it.value());
        DataSet.Open();
    }
    // Guards members that need rows or a field list, so that the script reads that the dataset is
    // not open rather than that a field is missing.
    void RequireActive() const
    {
        if (!DataSet.Active())
            throw EMDBScriptDataAccessError(QStringLiteral("Datová sada není otevřena"));
    }
};

// The native object behind the script object of the call. The reference is meant for the length of
// the call; a closure that outlives it must hold a pointer from SharedCommand instead.
template <class T>
T &Self(ScriptCall &c)
{
    return *c.RequireInstance<T>();
}

// Queries and datasets travel as pointers to their common base, so that the
// members they share reach the same object whichever kind it is.
template <>
TMDBScriptCommand &Self<TMDBScriptCommand>(ScriptCall &c)
{
    return *c.RequireInstance<TMDBScriptCommand>();
}
// The step down from the common base is an unchecked cast. Members using it may be registered only
// at classes whose objects are made as TMDBScriptQuery, which includes the row class, whose object
// is the query itself.
template <>
TMDBScriptQuery &Self<TMDBScriptQuery>(ScriptCall &c)
{
    return static_cast<TMDBScriptQuery &>(Self<TMDBScriptCommand>(c));
}
// The same unchecked step for datasets. Members written with it must not be added to a query
// class, where the cast would reach fields that do not exist.
template <>
TMDBScriptDataSet &Self<TMDBScriptDataSet>(ScriptCall &c)
{
    return static_cast<TMDBScriptDataSet &>(Self<TMDBScriptCommand>(c));
}

// Like Self, but sharing ownership, for wrappers that stay with the script after the call. The
// untyped pointer is first taken back to TMDBScriptCommand, the type CommandValue stored, and only
// then to T.
template <class T>
std::shared_ptr<T> SharedCommand(ScriptCall &c)
{
    c.RequireInstance();
    return std::static_pointer_cast<T>(std::static_pointer_cast<TMDBScriptCommand>(c.Self().SharedInstance()));
}

// Wraps a query or dataset for the script as a pointer to the common base. TMDBScriptCommand has
// no virtual destructor, so the object must come from make_shared of its real type; the shared
// pointer then remembers how to destroy it.
template <class T>
ScriptValue CommandValue(const std::shared_ptr<T> &ACommand, const ScriptClass *AClass)
{
    return ScriptValue::FromObject(std::static_pointer_cast<TMDBScriptCommand>(ACommand), AClass);
}

// Turns a script value into a shared database. Nil gives nullptr, which lets a script detach a
// command; a value of another class raises. The class is tested before the cast, because the cast
// itself checks nothing.
DatabasePtr SharedDatabase(ScriptCall &c, const ScriptValue &AValue)
{
    if (AValue.Instance() == nullptr)
        return nullptr;
    if (!ScriptDatabaseFrom(AValue, c.Owner()))
        throw EMDBScriptDataAccessError(QStringLiteral("Parametr není databázové připojení"));
    return std::static_pointer_cast<TMDBScriptDatabase>(AValue.SharedInstance());
}

// Wraps the existing database object under the given class name, or gives Nil. No copy is made:
// the script and the command work on the same database.
ScriptValue DatabaseValue(ScriptCall &c, const DatabasePtr &ADatabase, const QString &AClass)
{
    if (!ADatabase)
        return ScriptValue::Nil();
    return ScriptValue::FromObject(ADatabase, ClassOf(c, AClass));
}

// Makes a new wrapper at every call, but all wrappers of one transaction act on that same
// transaction. It gives Nil when either part is missing, so a wrapper from here has both.
ScriptValue TransactionValue(ScriptCall &c, const DatabasePtr &ADatabase, db::Transaction *ATransaction)
{
    if (!ADatabase || !ATransaction)
        return ScriptValue::Nil();
    return ScriptValue::FromObject(std::make_shared<TMDBScriptTransaction>(TMDBScriptTransaction{ADatabase, ATransaction}),
                                   ClassOf(c, MDBScriptClass::pTransaction));
}

// Moves a name and its closures into a script object. Whatever the closures hold, such as the
// query of a field, lives at least as long as this object.
ScriptValue VarValue(ScriptCall &c, TMDBScriptSQLVar AVar)
{
    return ScriptValue::FromObject(std::make_shared<TMDBScriptSQLVar>(std::move(AVar)), ClassOf(c, MDBScriptClass::SQLVar));
}

// Reads an "array of string" argument as text. A value that is not an array gives an empty list,
// which the callers pass on as nothing to ignore.
QStringList StringArray(const ScriptValue &AValue)
{
    QStringList result;
    if (AValue.IsArray())
        for (const ScriptValue &item : AValue.ToArray())
            result << item.ToDisplayString();
    return result;
}

// Fills the script's list and answers the count.
ScriptValue FillList(ScriptCall &c, int AArg, const QStringList &ANames)
{
    // Replaces the earlier content of the list rather than adding to it.
    ScriptStringList::From(c.Arg(AArg), c.Owner()).Lines = ANames;
    return ScriptValue(qint64(ANames.size()));
}

// The helper of the connection a method is called on, and the transaction
// the call runs in.
struct Call
{
    // The order of these two members matters: they are initialised as declared, and Transaction is
    // taken from Database. Swapped, the constructor would read a reference not yet bound.
    TMDBScriptDatabase &Database;
    db::Transaction *Transaction;
    // Creating a Call is what checks the connection and starts the transaction, so the helper
    // callbacks make one before anything else.
    explicit Call(ScriptCall &c) : Database(Self<TMDBScriptDatabase>(c)), Transaction(&Database.StartedTransaction()) {}
    TMDBSchemaHelper *operator->() { return &Database.Helper(); }
};

void AddHelper(ScriptClass &AClass, const char *ADeclaration, ScriptCallback ACallback)
{
    AClass.AddMethod(QString::fromUtf8(ADeclaration), std::move(ACallback));
}

// Reads one part of the server's version through the given helper method. It needs a connection
// but starts no transaction, so asking for the version does not begin one.
ScriptValue VersionPart(ScriptCall &c, uint16_t (TFIBDatabaseHelper::*APart)())
{
    TMDBScriptDatabase &database = Self<TMDBScriptDatabase>(c);
    database.CheckConnected();
    return ScriptValue(qint64((database.Helper().*APart)()));
}

// Adds the members that queries and datasets share. They go through the common base, so one set of
// callbacks serves both kinds.
void AddCommandMembers(ScriptClass &AClass)
{
    AClass.AddProperty(
        QStringLiteral("Database"), QStringLiteral("TComponent"),
        [](ScriptCall &c) {
            // The database is reported as the pDatabase class, even when the script was given its
            // connection under the other set's class.
            const DatabasePtr &database = Self<TMDBScriptCommand>(c).Database;
            return database ? DatabaseValue(c, database, MDBScriptClass::pDatabase) : ScriptValue::Nil();
        },
        [](ScriptCall &c) {
            Self<TMDBScriptCommand>(c).Database = SharedDatabase(c, c.Arg(0));
            return None();
        });
    AClass.AddProperty(
        QStringLiteral("Transaction"), QStringLiteral("TComponent"),
        [](ScriptCall &c) {
            // Reads the transaction the command would use. When none is assigned the database's
            // default one is shown; without a database there is nothing to show and the result is
            // Nil.
            TMDBScriptCommand &command = Self<TMDBScriptCommand>(c);
            if (!command.Database)
                return ScriptValue::Nil();
            return TransactionValue(c, command.Database,
                                    command.Transaction ? command.Transaction : &command.Database->DefaultTransaction());
        },
        [](ScriptCall &c) {
            TMDBScriptCommand &command = Self<TMDBScriptCommand>(c);
            const ScriptValue &v = c.Arg(0);
            // Assigning nil does not leave the command without a transaction; it goes back to the
            // database's default one.
            if (!v.Instance()) {
                command.Transaction = nullptr;
                return None();
            }
            // The instance is an untyped pointer, so its class has to be verified before the cast
            // below. Descendants of the transaction class are accepted too.
            if (!v.Class() || !c.Owner().ClassInherits(v.Class()->Name(), MDBScriptClass::Transaction))
                throw EMDBScriptDataAccessError(QStringLiteral("Parametr není transakce"));
            const auto *tr = static_cast<TMDBScriptTransaction *>(v.Instance());
            // A command without a database takes the transaction's, so a script may assign just
            // the transaction. A database already assigned is kept.
            if (!command.Database)
                command.Database = tr->Database;
            command.Transaction = tr->Transaction;
            return None();
        });
    // There is no setter: scripts edit the lines of the list, and the pointer kept in the command
    // goes on pointing to the same object.
    AClass.AddProperty(QStringLiteral("SQL"), QStringLiteral("TStrings"),
                       [](ScriptCall &c) { return Self<TMDBScriptCommand>(c).SQLValue; });
}

} // namespace

// Gives the database behind a script value, or nullptr for nil and for objects of other classes.
// Classes of both component sets are accepted, since both stand for the same native type. The
// caller gets no ownership.
TMDBScriptDatabase *ScriptDatabaseFrom(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    const ScriptClass *cls = AValue.Class();
    if (!cls || !AValue.Instance())
        return nullptr;
    if (!ANames.ClassInherits(cls->Name(), MDBScriptClass::Database)
        && !ANames.ClassInherits(cls->Name(), MDBScriptClass::IBCConnection))
        return nullptr;
    return static_cast<TMDBScriptDatabase *>(AValue.Instance());
}

namespace MDBScriptMembers {

// Publishes the schema helper's methods on a connection class. Each callback reads its arguments
// by position in the declaration text, so changing a declaration means changing the indexes with
// it. Those that make a Call run in the default transaction, and their changes last only once that
// is committed.
void AddConnectionHelpers(ScriptClass &AClass)
{
    AddHelper(AClass, "function QueryValue(aSQL: string; FieldNo: integer): Variant", [](ScriptCall &c) {
        Call call(c);
        return ScriptValue::FromQVariant(call->QueryValue(c.String(0), int(c.Int(1)), {}, call.Transaction));
    });
    // The tests for existence differ only in the helper method, so a table pairs each declaration
    // with its method and one callback serves them all.
    struct Exists
    {
        const char *Declaration;
        bool (TFIBDatabaseHelper::*Test)(const QString &, db::Transaction *);
    };
    const Exists tests[] = {
        {"function ViewExists(ViewName: string): Boolean", &TFIBDatabaseHelper::ViewExists},
        {"function TableExists(TableName: string): Boolean", &TFIBDatabaseHelper::TableExists},
        {"function RelationExists(RelationName: string): Boolean", &TFIBDatabaseHelper::RelationExists},
        {"function IndexExists(IndexName: string): Boolean", &TFIBDatabaseHelper::IndexExists},
        {"function ForeignKeyConstraintExists(RI: string): Boolean", &TFIBDatabaseHelper::ForeignKeyConstraintExists},
        {"function GeneratorExists(GenName: string): Boolean", &TFIBDatabaseHelper::GeneratorExists},
        {"function ProcedureExists(ProcName: string): Boolean", &TFIBDatabaseHelper::ProcedureExists},
        {"function FunctionExists(FunctionName: string): Boolean", &TFIBDatabaseHelper::FunctionExists},
        {"function RoleExists(RoleName: string): Boolean", &TFIBDatabaseHelper::RoleExists},
    };
    // The method pointer is copied into the callback, because the table is local to this function
    // and gone by the time a script calls.
    for (const Exists &test : tests)
        AddHelper(AClass, test.Declaration, [fn = test.Test](ScriptCall &c) {
            Call call(c);
            return ScriptValue((call.Database.Helper().*fn)(c.String(0), call.Transaction));
        });
    AddHelper(AClass, "function FieldExists(TableName, FieldName: string): Boolean", [](ScriptCall &c) {
        Call call(c);
        return ScriptValue(call->FieldExists(c.String(0), c.String(1), call.Transaction));
    });
    // Registered under two names below, so scripts written with either one get the same behaviour.
    const auto addField = [](ScriptCall &c) {
        Call call(c);
        call->AddField(c.String(0), c.String(1), c.String(2), c.String(3), int(c.Int(4)), call.Transaction);
        return None();
    };
    AddHelper(AClass, "procedure AddField(TableName, FieldName, DataType, Description: string; Position: integer)", addField);
    AddHelper(AClass, "procedure CreateField(TableName, FieldName, DataType, Desc: string; Position: integer)", addField);
    AddHelper(AClass, "procedure AlterComputedField(TableName, FieldName, NewSource: string)", [](ScriptCall &c) {
        Call call(c);
        call->AlterComputedField(c.String(0), c.String(1), c.String(2), call.Transaction);
        return None();
    });
    const auto createDomain = [](ScriptCall &c) {
        Call call(c);
        call->CreateDomain(c.String(0), c.String(1), c.String(2), call.Transaction);
        return None();
    };
    AddHelper(AClass, "procedure AddDomain(sDomainName, sDataType, sDesc: string)", createDomain);
    AddHelper(AClass, "procedure CreateDomain(DomainName, DataType, Description: string)", createDomain);
    AddHelper(AClass, "procedure CreateGenerator(GenName: string; Value: integer; Description: string)", [](ScriptCall &c) {
        Call call(c);
        call->CreateGenerator(c.String(0), c.Int(1), c.String(2), call.Transaction);
        return None();
    });
    // The callback reads all six arguments, so it counts on the defaults written in the
    // declaration for those a script leaves out.
    AddHelper(AClass,
              "procedure CreateIndex(const AIndexName, ATableName, AColumns: string; ADescription: string = ''; "
              "AUnique: Boolean = false; ADescending: Boolean = false)",
              [](ScriptCall &c) {
                  Call call(c);
                  call->CreateIndex(c.String(0), c.String(1), c.String(2), c.String(3), c.Bool(4), c.Bool(5),
                                    call.Transaction);
                  return None();
              });
    AddHelper(AClass, "procedure CreateRole(ARoleName: string; ADescription: string = '')", [](ScriptCall &c) {
        Call call(c);
        call->CreateRole(c.String(0), c.String(1), call.Transaction);
        return None();
    });
    AddHelper(AClass, "procedure DropDomain(ADomainName: string)", [](ScriptCall &c) {
        Call call(c);
        call->DropDomain(c.String(0), call.Transaction);
        return None();
    });
    AddHelper(AClass, "procedure DropField(ATableName, AFieldName: string)", [](ScriptCall &c) {
        Call call(c);
        call->DropField(c.String(0), c.String(1), call.Transaction);
        return None();
    });
    // The names are gathered in a local list and then put into the script's list, argument 0,
    // replacing its content. The result is their number.
    AddHelper(AClass,
              "function GetIndexNames(AList: TStrings; AActive, AInactive, ASystem: Boolean; ATableName: string; "
              "AIgnore: array of string): integer",
              [](ScriptCall &c) {
                  Call call(c);
                  QStringList names;
                  call->GetIndexNames(names, c.Bool(1), c.Bool(2), c.Bool(3), c.String(4), StringArray(c.Arg(5)),
                                      call.Transaction);
                  return FillList(c, 0, names);
              });
    AddHelper(AClass, "function GetProcedureNames(AList: TStrings; AIgnore: array of string): integer", [](ScriptCall &c) {
        Call call(c);
        QStringList names;
        call->GetProcedureNames(names, StringArray(c.Arg(1)), call.Transaction);
        return FillList(c, 0, names);
    });
    AddHelper(AClass,
              "function GetRelationNames(AList: TStrings; ATables, AViews, ASystem: Boolean; AIgnore: array of string): integer",
              [](ScriptCall &c) {
                  Call call(c);
                  QStringList names;
                  call->GetRelationNames(names, c.Bool(1), c.Bool(2), c.Bool(3), StringArray(c.Arg(4)), call.Transaction);
                  return FillList(c, 0, names);
              });
    // Asks the helper without making a Call, so only the connection is needed and no transaction
    // is started.
    AddHelper(AClass, "function IsFirebirdConnect: Boolean", [](ScriptCall &c) {
        TMDBScriptDatabase &database = Self<TMDBScriptDatabase>(c);
        database.CheckConnected();
        return ScriptValue(database.Helper().IsFirebirdConnect());
    });
    AddHelper(AClass, "function GetTablePrimaryKeyConstraint(TableName: string): string", [](ScriptCall &c) {
        Call call(c);
        return ScriptValue(call->GetTablePrimaryKeyConstraint(c.String(0), call.Transaction));
    });
    AddHelper(AClass, "function GetTablePrimaryKeyIndex(TableName: string): string", [](ScriptCall &c) {
        Call call(c);
        return ScriptValue(call->GetTablePrimaryKeyIndex(c.String(0), call.Transaction));
    });
    // The set of privileges crosses to the script as one integer. GrantPrivileges and
    // SetPrivileges take the same form back, so a script can read privileges from one object and
    // apply them to another.
    AddHelper(AClass,
              "function GetPrivileges(const UserName, ObjectName: string; UserType, ObjectType: integer): integer",
              [](ScriptCall &c) {
                  Call call(c);
                  return ScriptValue(qint64(
                      call->GetPrivileges(c.String(0), c.String(1), int(c.Int(2)), int(c.Int(3)), call.Transaction).AsInteger()));
              });
    AddHelper(AClass,
              "function GrantPrivileges(const AUserName, AObjectName: string; AUserType, AObjectType, APrivileges: integer): integer",
              [](ScriptCall &c) {
                  Call call(c);
                  return ScriptValue(qint64(call->GrantPrivileges(c.String(0), c.String(1), int(c.Int(2)), int(c.Int(3)),
                                                                  TFBDBPrivileges(int(c.Int(4))), call.Transaction)
                                                .AsInteger()));
              });
    AddHelper(AClass,
              "procedure RevokeAllPrivileges(const AUserName, AObjectName: string; AUserType, AObjectType: TFBDBObjectType)",
              [](ScriptCall &c) {
                  Call call(c);
                  call->RevokeAllPrivileges(c.String(0), c.String(1), int(c.Int(2)), int(c.Int(3)), call.Transaction);
                  return None();
              });
    AddHelper(AClass,
              "procedure SetPrivileges(const AUserName, AObjectName: string; AUserType, AObjectType, APrivileges: integer)",
              [](ScriptCall &c) {
                  Call call(c);
                  call->SetPrivileges(c.String(0), c.String(1), int(c.Int(2)), int(c.Int(3)), TFBDBPrivileges(int(c.Int(4))),
                                      call.Transaction);
                  return None();
              });
}

// Adds the lists of names and the server time. The two list procedures use FillList for its effect
// and drop the count, as their declarations have no result.
void AddConnectionNameLists(ScriptClass &AClass)
{
    AddHelper(AClass, "procedure GetTableNames(TableNames: TStrings; WithSystem: Boolean)", [](ScriptCall &c) {
        Call call(c);
        QStringList names;
        // Both tables and views are requested, so views appear among the names too; the script's
        // flag only decides about system relations.
        call->GetRelationNames(names, true, true, c.Bool(1), {}, call.Transaction);
        FillList(c, 0, names);
        return None();
    });
    AddHelper(AClass, "procedure GetFieldNames(TableName: string; FieldNames: TStrings)", [](ScriptCall &c) {
        Call call(c);
        QStringList names;
        // The table name is compared as given, without trimming or a change of case, so the script
        // must spell it as the system tables store it. The names are trimmed because those columns
        // are padded with blanks, and come in the order of the table's fields.
        call->GetNameList(names,
                          QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                         "where RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION"),
                          {c.String(0)}, call.Transaction);
        FillList(c, 1, names);
        return None();
    });
    AddHelper(AClass, "function GetServerTime: TDateTime", [](ScriptCall &c) {
        Call call(c);
        return ScriptValue::FromQVariant(call->GetServerTime(call.Transaction));
    });
}

// Adds the connection's state and its opening and closing. The server's version parts and the
// dialect require a connection, while DBSiteName and Connected can be read without one.
void AddConnectionProperties(ScriptClass &AClass)
{
    AClass.AddProperty(QStringLiteral("ServerMajorVersion"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return VersionPart(c, &TFIBDatabaseHelper::ServerMajorVersion); });
    AClass.AddProperty(QStringLiteral("ServerMinorVersion"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return VersionPart(c, &TFIBDatabaseHelper::ServerMinorVersion); });
    AClass.AddProperty(QStringLiteral("ServerRelease"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return VersionPart(c, &TFIBDatabaseHelper::ServerRelease); });
    AClass.AddProperty(QStringLiteral("ServerBuild"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return VersionPart(c, &TFIBDatabaseHelper::ServerBuild); });
    AClass.AddProperty(QStringLiteral("DBSQLDialect"), QStringLiteral("Integer"), [](ScriptCall &c) {
        Self<TMDBScriptDatabase>(c).CheckConnected();
        return ScriptValue(qint64(3)); // the only dialect the layer connects with
    });
    AClass.AddProperty(QStringLiteral("DBSiteName"), QStringLiteral("string"), [](ScriptCall &c) {
        // Taken from the connection parameters, not from the server, by splitting the database
        // name and keeping its server part.
        return ScriptValue(ParseDatabaseName(Self<TMDBScriptDatabase>(c).Connection().Params().Database).Server);
    });
    AClass.AddProperty(QStringLiteral("Connected"), QStringLiteral("Boolean"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptDatabase>(c).Connection().IsConnected()); });
    AClass.AddProperty(QStringLiteral("DefaultTransaction"), QStringLiteral("TFIBTransaction"), [](ScriptCall &c) {
        // The shared pointer is needed here rather than Self, because the wrapper must keep the
        // database alive for as long as the script holds the transaction.
        auto database = std::static_pointer_cast<TMDBScriptDatabase>(c.Self().SharedInstance());
        return TransactionValue(c, database, &database->DefaultTransaction());
    });
    AClass.AddMethod(QStringLiteral("procedure Open"), [](ScriptCall &c) {
        db::Attachment &connection = Self<TMDBScriptDatabase>(c).Connection();
        // Connects again with the parameters the attachment already has. On an open connection it
        // does nothing, so a script may call it without asking first.
        if (!connection.IsConnected())
            connection.Attach(connection.Params());
        return None();
    });
    // An attachment with a running transaction stays open (the engine
    // refuses): the script commits or rolls back first.
    AClass.AddMethod(QStringLiteral("procedure Close"), [](ScriptCall &c) {
        db::Attachment &connection = Self<TMDBScriptDatabase>(c).Connection();
        if (connection.IsConnected())
            connection.Detach(db::Attachment::OpenTransactions::Refuse);
        return None();
    });
}

// Adds the control of a transaction. The steps and savepoints check the connection first; the two
// state properties only read a flag and can be asked at any time.
void AddTransactionMembers(ScriptClass &AClass)
{
    // Takes a plain function pointer, so the steps below must be lambdas without captures. The
    // registered callback keeps a copy of the pointer, while the reference to AClass is used only
    // during registration.
    const auto step = [&AClass](const char *ADeclaration, void (*AStep)(TMDBScriptTransaction &)) {
        AClass.AddMethod(QString::fromUtf8(ADeclaration), [AStep](ScriptCall &c) {
            TMDBScriptTransaction &tr = Self<TMDBScriptTransaction>(c);
            tr.Database->CheckConnected();
            AStep(tr);
            return None();
        });
    };
    // Uses Start, not EnsureStarted, so starting an already running transaction is not skipped
    // here but left to the transaction to judge.
    step("procedure StartTransaction", [](TMDBScriptTransaction &t) { t.Transaction->Start(); });
    step("procedure Commit", [](TMDBScriptTransaction &t) { t.Transaction->Commit(); });
    step("procedure CommitRetaining", [](TMDBScriptTransaction &t) { t.Transaction->CommitRetaining(); });
    step("procedure Rollback", [](TMDBScriptTransaction &t) { t.Transaction->Rollback(); });
    step("procedure RollbackRetaining", [](TMDBScriptTransaction &t) { t.Transaction->RollbackRetaining(); });
    // A savepoint name is an identifier and cannot be bound as a parameter, so it is quoted and
    // put into the statement's text. Both procedures quote alike, so a name must be written the
    // same way, including case, to be found again.
    const auto savepoint = [&AClass](const char *ADeclaration, const char *AStatement) {
        AClass.AddMethod(QString::fromUtf8(ADeclaration), [AStatement](ScriptCall &c) {
            TMDBScriptTransaction &tr = Self<TMDBScriptTransaction>(c);
            tr.Database->CheckConnected();
            // A savepoint exists only inside a running transaction, so one is started when the
            // script has not done so.
            tr.Transaction->EnsureStarted();
            db::Statement::ExecuteSql(tr.Database->Connection(), tr.Transaction,
                                      QString::fromUtf8(AStatement).arg(MDBQuotedIdent(c.String(0))));
            return None();
        });
    };
    savepoint("procedure SetSavePoint(SavePointName: string)", "savepoint %1");
    savepoint("procedure RollbackToSavePoint(SavePointName: string)", "rollback to savepoint %1");
    AClass.AddProperty(QStringLiteral("Active"), QStringLiteral("Boolean"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptTransaction>(c).Transaction->Active()); });
    AClass.AddProperty(QStringLiteral("InTransaction"), QStringLiteral("Boolean"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptTransaction>(c).Transaction->Active()); });
}

// Adds the members of a field or parameter value. They all go through the wrapper's Get and Set,
// so the same class serves query fields, dataset fields and parameters.
void AddSQLVarMembers(ScriptClass &AClass)
{
    const auto get = [](ScriptCall &c) { return Self<TMDBScriptSQLVar>(c).Get(); };
    const auto set = [](ScriptCall &c, const QVariant &AValue) {
        TMDBScriptSQLVar &var = Self<TMDBScriptSQLVar>(c);
        // Query fields have no Set and end here with an error; parameters and dataset fields have
        // one.
        if (!var.Set)
            throw EMDBScriptDataAccessError(QStringLiteral("Hodnotu \"%1\" nelze měnit").arg(var.Name));
        var.Set(AValue);
        return None();
    };
    AClass.AddProperty(QStringLiteral("Name"), QStringLiteral("string"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptSQLVar>(c).Name); });
    AClass.AddProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"), [get](ScriptCall &c) { return ScriptValue::FromQVariant(get(c)); },
        [set](ScriptCall &c) { return set(c, c.Arg(0).ToQVariant()); });
    AClass.AddMethod(QStringLiteral("function IsNull: Boolean"), [get](ScriptCall &c) { return ScriptValue(get(c).isNull()); });
    // The typed accessors give 0, '' or False for Null, as the data-access
    // layer's fields do; writing one sets the value of that type.
    struct Typed
    {
        const char *Name;
        const char *Type;
        ScriptValue (*Convert)(const ScriptValue &);
    };
    // Each conversion serves reading and writing. Writing '12' through AsInteger stores the number
    // 12, and writing Null through it stores 0; to store a real Null the script has to use Value.
    const Typed typed[] = {
        {"AsString", "string", [](const ScriptValue &v) { return ScriptValue(v.ToDisplayString()); }},
        {"AsInteger", "Integer", [](const ScriptValue &v) { return v.IsNull() || v.IsEmpty() ? ScriptValue(0) : ScriptValue(v.ToInt()); }},
        {"AsLargeInt", "Int64", [](const ScriptValue &v) { return v.IsNull() || v.IsEmpty() ? ScriptValue(0) : ScriptValue(v.ToInt()); }},
        {"AsFloat", "Double", [](const ScriptValue &v) { return v.IsNull() || v.IsEmpty() ? ScriptValue(0.0) : ScriptValue(v.ToDouble()); }},
        {"AsDouble", "Double", [](const ScriptValue &v) { return v.IsNull() || v.IsEmpty() ? ScriptValue(0.0) : ScriptValue(v.ToDouble()); }},
        {"AsBoolean", "Boolean", [](const ScriptValue &v) { return ScriptValue(!v.IsNull() && !v.IsEmpty() && v.ToBool()); }},
        {"AsDateTime", "TDateTime",
         [](const ScriptValue &v) { return ScriptValue::FromDateTime(v.IsNull() || v.IsEmpty() ? 0.0 : v.ToDouble()); }},
    };
    for (const Typed &t : typed) {
        // Copied to a local so that the callbacks hold the function pointer itself and not a
        // reference into the local table.
        const auto convert = t.Convert;
        AClass.AddProperty(
            QString::fromUtf8(t.Name), QString::fromUtf8(t.Type),
            [get, convert](ScriptCall &c) { return convert(ScriptValue::FromQVariant(get(c))); },
            [set, convert](ScriptCall &c) { return set(c, convert(c.Arg(0)).ToQVariant()); });
    }
    // Copies only the value the source has at this moment, Null included. Its name is not taken
    // over, and later changes of the source are not followed.
    AClass.AddMethod(QStringLiteral("procedure Assign(Source: TFIBXSQLVAR)"), [set](ScriptCall &c) {
        const ScriptValue &source = c.Arg(0);
        if (!source.Class() || !c.Owner().ClassInherits(source.Class()->Name(), MDBScriptClass::SQLVar))
            throw EMDBScriptDataAccessError(QStringLiteral("Parametr není hodnota pole"));
        return set(c, static_cast<TMDBScriptSQLVar *>(source.Instance())->Get());
    });
}

namespace {

// Wraps a column of a query. The closure keeps the query and the column's index, so a field taken
// once shows the new row after each Next, and Null when there is none. Its empty Set makes it
// read-only.
ScriptValue QueryField(ScriptCall &c, const std::shared_ptr<TMDBScriptQuery> &AQuery, int AIndex)
{
    AQuery->FieldValue(AIndex); // the missing-field error
    const QString name = AQuery->Statement->ColumnAt(AIndex).Alias;
    return VarValue(c, TMDBScriptSQLVar{name, [AQuery, AIndex] { return AQuery->FieldValue(AIndex); }, {}});
}

// Wraps an entry of the command's parameter map. Writing changes the map only, so a new value
// counts from the next execution or opening. A parameter not yet set reads as Null.
ScriptValue QueryParam(ScriptCall &c, const std::shared_ptr<TMDBScriptCommand> &ACommand, const QString &AName)
{
    const QString key = AName.toUpper();
    return VarValue(c, TMDBScriptSQLVar{AName, [ACommand, key] { return ACommand->Params.value(key); },
                                        [ACommand, key](const QVariant &v) { ACommand->Params.insert(key, v); }});
}

// For members whose result must keep the query alive after the call; the others use Self.
std::shared_ptr<TMDBScriptQuery> SharedQuery(ScriptCall &c)
{
    return SharedCommand<TMDBScriptQuery>(c);
}

std::shared_ptr<TMDBScriptDataSet> SharedDataSet(ScriptCall &c)
{
    return SharedCommand<TMDBScriptDataSet>(c);
}

} // namespace

// Adds what a query class offers; AStoredProc adds the procedure name and ExecProc. The usual
// order for scripts is to set the SQL or the name, then the parameters, execute, and read the
// first row before calling Next.
void AddQueryMembers(ScriptClass &AClass, bool AStoredProc)
{
    AClass.AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), [](ScriptCall &c) {
        auto query = std::make_shared<TMDBScriptQuery>();
        query->Init(c.Owner());
        // The class comes from the constructor call, so one callback creates objects of whichever
        // class it is registered at. The owner argument is not used: the object lives as long as
        // something shares it.
        return CommandValue(query, c.Self().Class());
    });
    AddCommandMembers(AClass);
    const auto step = [&AClass](const char *ADeclaration, void (*AStep)(TMDBScriptQuery &)) {
        AClass.AddMethod(QString::fromUtf8(ADeclaration), [AStep](ScriptCall &c) {
            AStep(Self<TMDBScriptQuery>(c));
            return None();
        });
    };
    step("procedure Prepare", [](TMDBScriptQuery &q) { q.Prepare(); });
    step("procedure ExecQuery", [](TMDBScriptQuery &q) { q.Execute(); });
    step("procedure ExecSQL", [](TMDBScriptQuery &q) { q.Execute(); });
    step("procedure Close", [](TMDBScriptQuery &q) { q.CloseCursor(); });
    if (AStoredProc) {
        step("procedure ExecProc", [](TMDBScriptQuery &q) { q.Execute(); });
        AClass.AddProperty(
            QStringLiteral("StoredProcName"), QStringLiteral("string"),
            [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptQuery>(c).StoredProcName); },
            [](ScriptCall &c) {
                TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
                // The open result belongs to the previous procedure, so it is closed before the
                // name changes. The name is trimmed and upper-cased, " my_proc " becoming
                // "MY_PROC"; an empty name puts the SQL lines back in use.
                q.CloseCursor();
                q.StoredProcName = c.String(0).trimmed().toUpper();
                return None();
            });
    }
    // The row object is the query itself under another class, not a copy of the row. A row kept by
    // the script therefore shows the later row once Next has moved on.
    const auto currentRow = [](ScriptCall &c, const std::shared_ptr<TMDBScriptQuery> &q) {
        return q->HasRow ? CommandValue(q, ClassOf(c, MDBScriptClass::SQLDA)) : ScriptValue::Nil();
    };
    // Execution has already fetched the first row, so the first call gives the second one. Scripts
    // loop with "while not Eof", reading the row before calling Next.
    AClass.AddMethod(QStringLiteral("function Next: TFIBXSQLDA"), [currentRow](ScriptCall &c) {
        auto q = SharedQuery(c);
        q->Next();
        return currentRow(c, q);
    });
    AClass.AddMethod(QStringLiteral("function Current: TFIBXSQLDA"),
                     [currentRow](ScriptCall &c) { return currentRow(c, SharedQuery(c)); });
    AClass.AddProperty(QStringLiteral("Eof"), QStringLiteral("Boolean"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptQuery>(c).Eof); });
    AClass.AddProperty(QStringLiteral("Bof"), QStringLiteral("Boolean"),
                       [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptQuery>(c).Bof); });
    AClass.AddProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return ScriptValue(qint64(Self<TMDBScriptQuery>(c).RecordCount)); });
    AClass.AddProperty(QStringLiteral("RowsAffected"), QStringLiteral("Integer"), [](ScriptCall &c) {
        TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
        return ScriptValue(q.Statement ? q.Statement->RowsAffected() : qint64(0));
    });
    // The number of the statement's parameters, known only after preparing; a query without a
    // database or with faulty SQL therefore raises here.
    AClass.AddMethod(QStringLiteral("function ParamCount: integer"), [](ScriptCall &c) {
        TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
        q.Prepare();
        return ScriptValue(qint64(q.Statement->ParamNames().size()));
    });
    AClass.AddMethod(QStringLiteral("function ParamExist(ParamName: string): boolean"), [](ScriptCall &c) {
        TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
        q.Prepare();
        return ScriptValue(q.Statement->ParamNames().contains(c.String(0), Qt::CaseInsensitive));
    });
    AClass.AddMethod(QStringLiteral("function ParamByName(ParamName: string): TFIBXSQLVAR"), [](ScriptCall &c) {
        auto q = SharedQuery(c);
        // The name is checked against the statement first, so a mistyped one raises at once
        // instead of leaving an unused value in the map.
        return QueryParam(c, q, q->CheckedParamName(c.String(0)));
    });
    AClass.AddMethod(QStringLiteral("function Params(index: integer): TFIBXSQLVAR"), [](ScriptCall &c) {
        auto q = SharedQuery(c);
        q->Prepare();
        const QStringList names = q->Statement->ParamNames();
        const qint64 index = c.Int(0);
        // Indexes start at 0. The test is made on the 64-bit value, before it is narrowed for the
        // list.
        if (index < 0 || index >= names.size())
            throw EMDBScriptDataAccessError(QStringLiteral("Parametr číslo %1 neexistuje").arg(index));
        return QueryParam(c, q, names.at(int(index)));
    });
    AClass.AddMethod(QStringLiteral("function FieldCount: integer"), [](ScriptCall &c) {
        TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
        // Does not prepare, in contrast to ParamCount: before the first preparation the count is
        // 0, and FieldExist gives false.
        return ScriptValue(qint64(q.Statement ? q.Statement->ColumnCount() : 0));
    });
    AClass.AddMethod(QStringLiteral("function FieldExist(FieldName: string): boolean"),
                     [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptQuery>(c).FieldIndex(c.String(0)) >= 0); });
    AClass.AddMethod(QStringLiteral("function FieldByName(FieldName: string): TFIBXSQLVAR"), [](ScriptCall &c) {
        auto q = SharedQuery(c);
        return QueryField(c, q, q->CheckedFieldIndex(c.String(0)));
    });
    AClass.AddMethod(QStringLiteral("function Fields(index: integer): TFIBXSQLVAR"),
                     [](ScriptCall &c) { return QueryField(c, SharedQuery(c), int(c.Int(0))); });
}

// Adds the row class. Its objects are queries passed under this class by Next and Current, which
// is why the query's own helpers can be used on them.
void AddSQLDAMembers(ScriptClass &AClass)
{
    AClass.AddMethod(QStringLiteral("function ByName(Idx: string): TFIBXSQLVAR"), [](ScriptCall &c) {
        auto q = SharedQuery(c);
        return QueryField(c, q, q->CheckedFieldIndex(c.String(0)));
    });
    AClass.AddMethod(QStringLiteral("function Count: integer"), [](ScriptCall &c) {
        TMDBScriptQuery &q = Self<TMDBScriptQuery>(c);
        return ScriptValue(qint64(q.Statement ? q.Statement->ColumnCount() : 0));
    });
}

// Adds what a dataset class offers. The names and texts are set first, Open reads the rows, and
// then come moving, editing and the fields. The members concerned with tables use TableName and
// need no open dataset.
void AddDataSetMembers(ScriptClass &AClass)
{
    AClass.AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"), [](ScriptCall &c) {
        auto dataSet = std::make_shared<TMDBScriptDataSet>();
        dataSet->Init(c.Owner());
        return CommandValue(dataSet, c.Self().Class());
    });
    AddCommandMembers(AClass);
    // The same list as the SQL property, so text written through either name is what Open uses.
    AClass.AddProperty(QStringLiteral("SelectSQL"), QStringLiteral("TStrings"),
                       [](ScriptCall &c) { return Self<TMDBScriptDataSet>(c).SQLValue; });
    AClass.AddProperty(QStringLiteral("UpdateSQL"), QStringLiteral("TStrings"),
                       [](ScriptCall &c) { return Self<TMDBScriptDataSet>(c).UpdateSQLValue; });
    // Takes a pointer to a member of the common base. TableName belongs to the dataset and does
    // not fit that type, so it has its own property below.
    const auto name = [&AClass](const char *AName, QString TMDBScriptCommand::*AMember) {
        AClass.AddProperty(
            QString::fromUtf8(AName), QStringLiteral("string"),
            [AMember](ScriptCall &c) { return ScriptValue(Self<TMDBScriptDataSet>(c).*AMember); },
            [AMember](ScriptCall &c) {
                TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
                // Open does nothing on an active dataset, so without closing it the new name would
                // have no effect.
                d.DataSet.Close();
                d.*AMember = c.String(0).trimmed().toUpper();
                return None();
            });
    };
    name("StoredProcName", &TMDBScriptCommand::StoredProcName);
    AClass.AddProperty(
        QStringLiteral("TableName"), QStringLiteral("string"),
        [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptDataSet>(c).TableName); },
        [](ScriptCall &c) {
            TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
            d.DataSet.Close();
            d.TableName = c.String(0).trimmed().toUpper();
            return None();
        });
    const auto step = [&AClass](const char *ADeclaration, void (*AStep)(TMDBScriptDataSet &)) {
        AClass.AddMethod(QString::fromUtf8(ADeclaration), [AStep](ScriptCall &c) {
            AStep(Self<TMDBScriptDataSet>(c));
            return None();
        });
    };
    step("procedure Open", [](TMDBScriptDataSet &d) { d.Open(); });
    step("procedure Close", [](TMDBScriptDataSet &d) { d.DataSet.Close(); });
    // The same as Open: a procedure is run by selecting from it, so its result rows are available
    // like those of a table.
    step("procedure ExecProc", [](TMDBScriptDataSet &d) { d.Open(); });
    // Accepted so that scripts calling it run, but without effect; the SQL is handed over in Open.
    step("procedure PrepareSQL(IsQuery: boolean = false)", [](TMDBScriptDataSet &) {});
    step("procedure FetchAll", [](TMDBScriptDataSet &d) { d.RequireActive(); }); // every row is read at Open
    step("procedure First", [](TMDBScriptDataSet &d) { d.DataSet.First(); });
    step("procedure Last", [](TMDBScriptDataSet &d) { d.DataSet.Last(); });
    step("procedure Next", [](TMDBScriptDataSet &d) { d.DataSet.Next(); });
    step("procedure Prior", [](TMDBScriptDataSet &d) { d.DataSet.Prior(); });
    step("procedure Edit", [](TMDBScriptDataSet &d) { d.DataSet.Edit(); });
    step("procedure Insert", [](TMDBScriptDataSet &d) { d.DataSet.Insert(); });
    step("procedure Append", [](TMDBScriptDataSet &d) { d.DataSet.Append(); });
    step("procedure Post", [](TMDBScriptDataSet &d) { d.DataSet.Post(); });
    step("procedure Cancel", [](TMDBScriptDataSet &d) { d.DataSet.Cancel(); });
    step("procedure Delete", [](TMDBScriptDataSet &d) { d.DataSet.Delete(); });
    AClass.AddProperty(
        QStringLiteral("Active"), QStringLiteral("Boolean"),
        [](ScriptCall &c) { return ScriptValue(Self<TMDBScriptDataSet>(c).DataSet.Active()); },
        [](ScriptCall &c) {
            // Setting True on an open dataset changes nothing. To read the rows again a script
            // sets False and then True.
            TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
            if (c.Bool(0))
                d.Open();
            else
                d.DataSet.Close();
            return None();
        });
    const auto flag = [&AClass](const char *AName, bool (*AGet)(const db::DataSet &)) {
        AClass.AddProperty(QString::fromUtf8(AName), QStringLiteral("Boolean"),
                           [AGet](ScriptCall &c) { return ScriptValue(AGet(Self<TMDBScriptDataSet>(c).DataSet)); });
    };
    flag("Eof", [](const db::DataSet &d) { return d.Eof(); });
    flag("Bof", [](const db::DataSet &d) { return d.Bof(); });
    flag("IsEmpty", [](const db::DataSet &d) { return d.IsEmpty(); });
    AClass.AddProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return ScriptValue(qint64(Self<TMDBScriptDataSet>(c).DataSet.RecordCount())); });
    // The dataset counts positions from 0 and scripts from 1, so the first row, position 0, is
    // shown as 1.
    AClass.AddProperty(QStringLiteral("RecNo"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return ScriptValue(qint64(Self<TMDBScriptDataSet>(c).DataSet.RecNo() + 1)); });
    // Wraps a column of the open dataset. The closures keep the dataset and the index, so the
    // value follows the current row, and writing goes to the dataset's current record.
    const auto field = [](ScriptCall &c, const std::shared_ptr<TMDBScriptDataSet> &d, int AIndex) {
        d->RequireActive();
        if (AIndex < 0 || AIndex >= d->DataSet.FieldCount())
            throw EMDBScriptDataAccessError(QStringLiteral("Pole číslo %1 neexistuje").arg(AIndex));
        return VarValue(c, TMDBScriptSQLVar{d->DataSet.Field(AIndex).Name, [d, AIndex] { return d->DataSet.Value(AIndex); },
                                            [d, AIndex](const QVariant &v) { d->DataSet.SetValue(AIndex, v); }});
    };
    AClass.AddMethod(QStringLiteral("function FieldByName(const FieldName: string): TFIBXSQLVAR"), [field](ScriptCall &c) {
        auto d = SharedDataSet(c);
        // Tested before the name is looked up, because a closed dataset should be reported as
        // closed and not as lacking the field.
        d->RequireActive();
        return field(c, d, d->DataSet.CheckedFieldIndex(c.String(0)));
    });
    AClass.AddMethod(QStringLiteral("function FindField(const FieldName: string): TFIBXSQLVAR"), [field](ScriptCall &c) {
        auto d = SharedDataSet(c);
        d->RequireActive();
        const int index = d->DataSet.FieldIndex(c.String(0));
        // A missing field gives Nil here, while FieldByName raises; scripts use this one to ask
        // whether a field is there.
        return index < 0 ? ScriptValue::Nil() : field(c, d, index);
    });
    AClass.AddMethod(QStringLiteral("function Fields(Index: integer): TFIBXSQLVAR"),
                     [field](ScriptCall &c) { return field(c, SharedDataSet(c), int(c.Int(0))); });
    AClass.AddProperty(QStringLiteral("FieldCount"), QStringLiteral("Integer"),
                       [](ScriptCall &c) { return ScriptValue(qint64(Self<TMDBScriptDataSet>(c).DataSet.FieldCount())); });
    // The name is not checked, since a dataset has no prepared statement before Open. It is also
    // the key under which Open passes the value on.
    AClass.AddMethod(QStringLiteral("function ParamByName(Name: String): TFIBXSQLVAR"),
                     [](ScriptCall &c) { return QueryParam(c, SharedDataSet(c), c.String(0)); });
    AClass.AddMethod(QStringLiteral("function DomainForField(FieldName: string): string"), [](ScriptCall &c) {
        TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
        d.RequireActive();
        const db::FieldDef &f = d.DataSet.Field(d.DataSet.CheckedFieldIndex(c.String(0)));
        // A computed column comes from no table field and so has no domain; the result is then an
        // empty text. Otherwise the lookup uses the field's real name in its table, which may
        // differ from its alias in the select.
        if (f.Relation.isEmpty() || f.Origin.isEmpty())
            return ScriptValue(QString());
        return ScriptValue(d.RequireDatabase()
                               .Helper()
                               .QueryValue(QStringLiteral("select trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS "
                                                          "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
                                           0, {f.Relation, f.Origin}, &d.StartedTransaction())
                               .toString());
    });
    AClass.AddProperty(QStringLiteral("Exists"), QStringLiteral("Boolean"), [](ScriptCall &c) {
        TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
        // An empty table name gives False before the database is touched, so the property can then
        // be read without one assigned.
        return ScriptValue(!d.TableName.isEmpty()
                           && d.RequireDatabase().Helper().RelationExists(d.TableName, &d.StartedTransaction()));
    });
    // Builds the procedures that act on the whole table. The statement runs in the command's
    // transaction, so a rollback can still undo it.
    const auto tableStatement = [&AClass](const char *ADeclaration, const char *AStatement) {
        AClass.AddMethod(QString::fromUtf8(ADeclaration), [AStatement](ScriptCall &c) {
            TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
            if (d.TableName.isEmpty())
                throw EMDBScriptDataAccessError(QStringLiteral("Není zadán název tabulky"));
            // Closed first, so the dataset does not go on showing rows of a table that is being
            // emptied or dropped.
            d.DataSet.Close();
            d.RequireDatabase().Helper().ExecuteStatement(QString::fromUtf8(AStatement).arg(MDBQuotedIdent(d.TableName)),
                                                          &d.StartedTransaction());
            return None();
        });
    };
    tableStatement("procedure EmptyTable", "delete from %1");
    tableStatement("procedure DeleteTable", "drop table %1");
    // Finds the columns of a table's primary key, in key order. They replace the content of the
    // list and are also returned joined: a key of A and B gives "A;B". A table without a primary
    // key gives an empty list and an empty text.
    AClass.AddMethod(QStringLiteral("function QueryKeyFields(TableName: string; List: TStrings): string"), [](ScriptCall &c) {
        TMDBScriptDataSet &d = Self<TMDBScriptDataSet>(c);
        QStringList names;
        d.RequireDatabase().Helper().GetNameList(
            names,
            QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                           "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                           "where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                           "order by s.RDB$FIELD_POSITION"),
            {c.String(0).trimmed().toUpper()}, &d.StartedTransaction());
        ScriptStringList::From(c.Arg(1), c.Owner()).Lines = names;
        return ScriptValue(names.join(u';'));
    });
}

} // namespace MDBScriptMembers

// Makes a connection known to a script under AName, together with its default transaction as
// "Transaction". The connection, and a transaction passed in, must outlive the script's use of
// them. The result is shared and can be passed on to RegisterDBScriptDataSet.
std::shared_ptr<TMDBScriptDatabase> RegisterDBScriptDatabase(ScriptRegistry &AScript, db::Attachment &AConnection,
                                                             db::Transaction *ATransaction, const QString &AName,
                                                             TMDBBuild ABuild)
{
    // One class of each set tells whether that set is registered already, so a second connection
    // in the same registry does not add it again. Both sets are needed whatever ABuild is, because
    // transactions and field values are wrapped in classes of fixed names.
    if (!AScript.FindClass(MDBScriptClass::pDatabase))
        TfsFIBFunctions module(AScript);
    if (!AScript.FindClass(MDBScriptClass::IBCConnection))
        TfsIBDACFunctions module(AScript);
    auto database = std::make_shared<TMDBScriptDatabase>(AConnection, ATransaction, ABuild);
    // ABuild only decides under which class the script sees the connection; the object behind it
    // is of the same type either way.
    const QString className = ABuild == TMDBBuild::FIBPlus ? MDBScriptClass::pDatabase : MDBScriptClass::IBCConnection;
    AScript.AddObject(AName, ScriptValue::FromObject(database, AScript.FindClass(className)));
    AScript.AddObject(QStringLiteral("Transaction"),
                      ScriptValue::FromObject(std::make_shared<TMDBScriptTransaction>(
                                                  TMDBScriptTransaction{database, &database->DefaultTransaction()}),
                                              AScript.FindClass(MDBScriptClass::pTransaction)));
    return database;
}

// Adds a ready dataset bound to a database. It must come after RegisterDBScriptDatabase on the
// same registry, which registers the class looked up here. No transaction is assigned, so the
// dataset works in the database's default one.
void RegisterDBScriptDataSet(ScriptRegistry &AScript, const std::shared_ptr<TMDBScriptDatabase> &ADatabase,
                             const QString &AName, TMDBBuild ABuild)
{
    auto dataSet = std::make_shared<TMDBScriptDataSet>();
    // Has to precede any use of the dataset, as it creates the two SQL lists that the script edits
    // and Open reads.
    dataSet->Init(AScript);
    dataSet->Database = ADatabase;
    const QString className = ABuild == TMDBBuild::FIBPlus ? MDBScriptClass::pDataSet : MDBScriptClass::IBCQuery;
    AScript.AddObject(AName, CommandValue(dataSet, AScript.FindClass(className)));
}
