/*
 * Registers the second set of database names on a script, over the same connection object and
 * shared members as the first set. The constructor first makes sure that the base, value and
 * transaction classes exist, then fills the connection class and last the dataset classes. Methods
 * that run SQL fetch the connection through Connection, which insists on an open one, and work in
 * its started transaction. They leave the commit to the script or the host; CommitRetaining is the
 * script's way to ask for it here.
 */
#include "dbadmin/script/fs_iibdacrtti.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/script/UMDBScriptDataAccess.h"
#include "dbadmin/script/fs_fibdbrtti.h"

#include "platform/db/Statement.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptStringList.h"

namespace {

const QString ComponentClass = QStringLiteral("TComponent");

// Raised for bad arguments found before anything is executed: an empty procedure name, or a number
// of values that does not match the parameters.
WENDLOR_DECLARE_EXCEPTION(EMDBScriptIBDACError, Exception)

TMDBScriptDatabase &Connection(ScriptCall &c)
{
    // The reference points to the object behind the script's instance and is not owned here. The
    // connected test comes before any statement is made, so the script gets the plain message
    // about the connection.
    TMDBScriptDatabase &database = *c.RequireInstance<TMDBScriptDatabase>();
    database.CheckConnected();
    return database;
}

// "execute procedure NAME(?, ...)" for as many values as the array holds;
// the name is quoted, the values travel as parameters.
QVariant ExecuteProcedure(ScriptCall &c)
{
    TMDBScriptDatabase &database = Connection(c);
    // Firebird stores unquoted names in upper case and compares quoted ones exactly, so the name
    // must be raised before it is quoted: " my_proc " is looked up as MY_PROC.
    const QString name = c.String(0).trimmed().toUpper();
    if (name.isEmpty())
        throw EMDBScriptIBDACError(QStringLiteral("Není zadán název procedury"));
    const ScriptArray &values = c.Arg(1).ToArray();
    QStringList marks;
    for (size_t i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    // Two values give execute procedure "MY_PROC"(?,?); with none the parentheses are left out
    // altogether. Both texts go into one arg call, so a percent sign in the name is not taken for
    // a placeholder.
    const QString sql = QStringLiteral("execute procedure %1%2")
                            .arg(MDBQuotedIdent(name), marks.isEmpty() ? QString() : QStringLiteral("(%1)").arg(marks.join(u',')));
    db::Statement statement(database.Connection(), &database.StartedTransaction(), sql);
    // Parameters count from 0, and there are as many marks as values by construction.
    for (size_t i = 0; i < values.size(); ++i)
        statement.SetParam(int(i), values[i].ToQVariant());
    statement.Execute();
    // The first output column, or a null value when the procedure returns nothing; it is read
    // before Close ends the result.
    const QVariant result = statement.ColumnCount() > 0 ? statement.Value(0) : QVariant();
    statement.Close();
    return result;
}

} // namespace

const QString &TfsIBDACFunctions::ModuleName()
{
    static const QString name = QStringLiteral("TfsIBDACFunctions");
    return name;
}

TfsIBDACFunctions::TfsIBDACFunctions(ScriptRegistry &AScript)
{
    ScriptOwnerScope owner(AScript, ModuleName());
    AScript.AddEnum(QStringLiteral("TIBCProtocol"), {QStringLiteral("TCP"), QStringLiteral("NetBEUI"), QStringLiteral("SPX")});
    AScript.AddEnum(QStringLiteral("TGeneratorMode"), {QStringLiteral("gmInsert"), QStringLiteral("gmPost")});
    AScript.AddEnum(QStringLiteral("TLockMode"),
                    {QStringLiteral("lmNone"), QStringLiteral("lmLockImmediate"), QStringLiteral("lmLockDelayed")});
    if (!AScript.FindClass(ComponentClass))
        AScript.AddClass(ComponentClass, QStringLiteral("TObject"));
    // The value classes are the first module's; the aliases need them.
    if (!AScript.FindClass(MDBScriptClass::SQLVar)) {
        MDBScriptMembers::AddSQLVarMembers(AScript.AddClass(MDBScriptClass::SQLVar, QStringLiteral("TObject")));
        MDBScriptMembers::AddSQLDAMembers(AScript.AddClass(MDBScriptClass::SQLDA, QStringLiteral("TObject")));
    }
    // The derived class is tested because it is added after its base; when it is known, both are
    // there.
    if (!AScript.FindClass(MDBScriptClass::pTransaction)) {
        MDBScriptMembers::AddTransactionMembers(AScript.AddClass(MDBScriptClass::Transaction, ComponentClass));
        AScript.AddClass(MDBScriptClass::pTransaction, MDBScriptClass::Transaction);
    }

    using namespace MDBScriptMembers;
    // The connection and the query are added only when no other module has
    // them; the members are added either way.
    const bool hadConnection = AScript.FindClass(MDBScriptClass::IBCConnection) != nullptr;
    // A class that exists already is reached by name alone, without stating a parent again.
    ScriptClass &connection = hadConnection ? AScript.AddClass(MDBScriptClass::IBCConnection)
                                            : AScript.AddClass(MDBScriptClass::IBCConnection, ComponentClass);
    AddConnectionHelpers(connection);
    AddConnectionNameLists(connection);
    AddConnectionProperties(connection);
    connection.AddProperty(QStringLiteral("IsReadOnly"), QStringLiteral("Boolean"), [](ScriptCall &c) {
        // Called just for its check: reading the property on a closed connection raises the error.
        Connection(c);
        return ScriptValue(false); // connections are opened for reading and writing
    });
    // Uses the instance directly, without the connected test, so the number can be read and set
    // while the connection is closed.
    connection.AddProperty(
        QStringLiteral("LastError"), QStringLiteral("Integer"),
        [](ScriptCall &c) { return ScriptValue(qint64(c.RequireInstance<TMDBScriptDatabase>()->LastError())); },
        [](ScriptCall &c) {
            c.RequireInstance<TMDBScriptDatabase>()->SetLastError(int(c.Int(0)));
            return ScriptValue();
        });
    connection.AddMethod(QStringLiteral("procedure ExecProc(Name: string; const Params: array of variant)"), [](ScriptCall &c) {
        ExecuteProcedure(c);
        return ScriptValue();
    });
    connection.AddMethod(QStringLiteral("procedure ExecProcEx(Name: string; const Params: array of variant)"), [](ScriptCall &c) {
        ExecuteProcedure(c);
        return ScriptValue();
    });
    connection.AddMethod(QStringLiteral("function ExecSQLEx(Text: string; const Params: array of variant): variant"),
                         [](ScriptCall &c) {
                             TMDBScriptDatabase &database = Connection(c);
                             db::Statement statement(database.Connection(), &database.StartedTransaction(), c.String(0));
                             const ScriptArray &values = c.Arg(1).ToArray();
                             // Checked before any value is set: a text with three parameters and
                             // an array of two raises the error, and nothing is executed.
                             if (int(values.size()) != statement.ParamCount())
                                 throw EMDBScriptIBDACError(QStringLiteral("Počet hodnot (%1) neodpovídá počtu parametrů (%2)")
                                                                .arg(values.size())
                                                                .arg(statement.ParamCount()));
                             for (size_t i = 0; i < values.size(); ++i)
                                 statement.SetParam(int(i), values[i].ToQVariant());
                             statement.Execute();
                             // A select needs a fetch before it has a current row. Other
                             // statements, such as execute procedure, have their output ready
                             // after Execute.
                             if (statement.Type() == db::StatementType::Select)
                                 statement.Fetch();
                             // The result is the first column of the first row. A statement
                             // without columns, such as an update, gives a null value.
                             const QVariant result = statement.ColumnCount() > 0 ? statement.Value(0) : QVariant();
                             statement.Close();
                             return ScriptValue::FromQVariant(result);
                         });
    connection.AddMethod(QStringLiteral("procedure GetGeneratorNames(List: TStrings)"), [](ScriptCall &c) {
        TMDBScriptDatabase &database = Connection(c);
        QStringList names;
        database.Helper().GetGeneratorNames(names, false, &database.StartedTransaction());
        // The names are collected first and then replace the list's lines, so a failing query
        // leaves the script's list as it was.
        ScriptStringList::From(c.Arg(0), c.Owner()).Lines = names;
        return ScriptValue();
    });
    // Commits the work so far and keeps the transaction active for the calls that follow. When the
    // host gave the transaction, it is the host's that is committed. An inactive one is started
    // first.
    connection.AddMethod(QStringLiteral("procedure CommitRetaining"), [](ScriptCall &c) {
        Connection(c).StartedTransaction().CommitRetaining();
        return ScriptValue();
    });
    // Undoes what has not been committed and keeps the transaction active; in a host's transaction
    // this includes the host's own uncommitted work.
    connection.AddMethod(QStringLiteral("procedure RollbackRetaining"), [](ScriptCall &c) {
        Connection(c).StartedTransaction().RollbackRetaining();
        return ScriptValue();
    });

    AScript.AddClass(MDBScriptClass::CustomDADataSet, ComponentClass);
    // The dataset members sit on this class, so the table and stored procedure classes below
    // inherit them and add none of their own.
    ScriptClass &dataSet = AScript.AddClass(MDBScriptClass::CustomIBCDataSet, MDBScriptClass::CustomDADataSet);
    AddDataSetMembers(dataSet);
    if (!AScript.FindClass(MDBScriptClass::IBCQuery))
        AScript.AddClass(MDBScriptClass::IBCQuery, MDBScriptClass::CustomIBCDataSet);
    AScript.AddClass(MDBScriptClass::IBCTable, MDBScriptClass::CustomIBCDataSet);
    AScript.AddClass(MDBScriptClass::IBCStoredProc, MDBScriptClass::CustomIBCDataSet);
}

void TfsIBDACFunctions::Register()
{
    ScriptModules::Add(ModuleName(), [](ScriptRegistry &script) { TfsIBDACFunctions module(script); });
}

void TfsIBDACFunctions::Unregister()
{
    ScriptModules::Remove(ModuleName());
}
