/*
 * Registers the first set of database names on a script: constants, type names, the query options
 * set and the class tree. The constructor does the work in one pass, while the members come from
 * the MDBScriptMembers functions. Base classes are registered ahead of the classes that name them
 * as parent, and the type names ahead of the helper methods whose heads use them; keep that order
 * when adding something.
 */
#include "dbadmin/script/fs_fibdbrtti.h"

#include "dbadmin/script/UMDBScriptDataAccess.h"

#include "platform/script/ScriptRegistry.h"

namespace {

const QString ComponentClass = QStringLiteral("TComponent");

} // namespace

const QString &TfsFIBFunctions::ModuleName()
{
    // Built on the first call, so a caller in another file does not depend on the order in which
    // static objects are initialised.
    static const QString name = QStringLiteral("TfsFIBFunctions");
    return name;
}

TfsFIBFunctions::TfsFIBFunctions(ScriptRegistry &AScript)
{
    // Lives to the end of the constructor, so the registrations below are marked as this module's.
    ScriptOwnerScope owner(AScript, ModuleName());
    AScript.AddConst(QStringLiteral("CRLF"), QStringLiteral("string"), ScriptValue(QStringLiteral("\r\n")));
    // The values come from the C++ constants, so scripts and helpers use the same numbers. The
    // privileges are single bits and can be combined: priv_SELECT 2 and priv_INSERT 4 together
    // give 6.
    const struct
    {
        const char *Name;
        int Value;
    } constants[] = {
        {"priv_UNKNOWN", priv_UNKNOWN},
        {"priv_SELECT", priv_SELECT},
        {"priv_INSERT", priv_INSERT},
        {"priv_UPDATE", priv_UPDATE},
        {"priv_DELETE", priv_DELETE},
        {"priv_EXECUTE", priv_EXECUTE},
        {"priv_REFERENCES", priv_REFERENCES},
        {"obj_relation", obj_relation},
        {"obj_view", obj_view},
        {"obj_trigger", obj_trigger},
        {"obj_computed", obj_computed},
        {"obj_validation", obj_validation},
        {"obj_procedure", obj_procedure},
        {"obj_expression_index", obj_expression_index},
        {"obj_exception", obj_exception},
        {"obj_user", obj_user},
        {"obj_field", obj_field},
        {"obj_index", obj_index},
        {"obj_count", obj_count},
        {"obj_user_group", obj_user_group},
        {"obj_sql_role", obj_sql_role},
    };
    for (const auto &c : constants)
        AScript.AddConst(QString::fromUtf8(c.Name), QStringLiteral("integer"), ScriptValue(c.Value));
    AScript.AddType(QStringLiteral("TFBDBObjectType"), QStringLiteral("Integer"));
    AScript.AddType(QStringLiteral("TFBDBPrivileges"), QStringLiteral("Integer"));
    AScript.AddSet(QStringLiteral("TpFIBQueryOptions"),
                   {QStringLiteral("qoStartTransaction"), QStringLiteral("qoAutoCommit"), QStringLiteral("qoTrimCharFields"),
                    QStringLiteral("qoNoForceIsNull")});

    // Another module may have added the base class already.
    if (!AScript.FindClass(ComponentClass))
        AScript.AddClass(ComponentClass, QStringLiteral("TObject"));

    using namespace MDBScriptMembers;
    ScriptClass &database = AScript.AddClass(MDBScriptClass::Database, ComponentClass);
    AddConnectionHelpers(database);
    AddConnectionProperties(database);
    // The name lists go on the descendant, so a plain TFIBDatabase does not offer them; the
    // helpers and properties above are inherited.
    AddConnectionNameLists(AScript.AddClass(MDBScriptClass::pDatabase, MDBScriptClass::Database));

    AddTransactionMembers(AScript.AddClass(MDBScriptClass::Transaction, ComponentClass));
    AScript.AddClass(MDBScriptClass::pTransaction, MDBScriptClass::Transaction);

    AddDataSetMembers(AScript.AddClass(MDBScriptClass::DataSet, ComponentClass));
    AScript.AddClass(MDBScriptClass::pDataSet, MDBScriptClass::DataSet);

    AddQueryMembers(AScript.AddClass(MDBScriptClass::Query, ComponentClass), false);
    AScript.AddClass(MDBScriptClass::pQuery, MDBScriptClass::Query);
    // Passing true adds StoredProcName and ExecProc, which the plain query classes registered
    // above do not get.
    AddQueryMembers(AScript.AddClass(MDBScriptClass::StoredProc, MDBScriptClass::pQuery), true);

    AddSQLVarMembers(AScript.AddClass(MDBScriptClass::SQLVar, QStringLiteral("TObject")));
    AddSQLDAMembers(AScript.AddClass(MDBScriptClass::SQLDA, QStringLiteral("TObject")));
}

void TfsFIBFunctions::Register()
{
    ScriptModules::Add(ModuleName(), [](ScriptRegistry &script) { TfsFIBFunctions module(script); });
}

void TfsFIBFunctions::Unregister()
{
    ScriptModules::Remove(ModuleName());
}
