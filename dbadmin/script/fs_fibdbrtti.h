#pragma once
// The first script module of database access: the constants of object
// types and privileges, the type names of the helper heads, the query
// options set, and the data-access classes (TFIBDatabase, TpFIBDatabase,
// TFIBTransaction, TpFIBTransaction, TFIBDataSet, TpFIBDataSet, TFIBQuery,
// TpFIBQuery, TpFIBStoredProc, TFIBXSQLVAR, TFIBXSQLDA and the field
// classes). The members are documented in platform/script/README.md
// ("Database access"); UMDBScriptDataAccess implements them.

#include <QString>

class ScriptRegistry;

// Privilege constants (the bits of TFBDBPrivileges).
constexpr int priv_UNKNOWN = 1;
constexpr int priv_SELECT = 2;
constexpr int priv_INSERT = 4;
constexpr int priv_UPDATE = 8;
constexpr int priv_DELETE = 16;
constexpr int priv_EXECUTE = 32;
constexpr int priv_REFERENCES = 64;

class TfsFIBFunctions
{
public:
    // Registers everything on AScript, marked as added by this module.
    explicit TfsFIBFunctions(ScriptRegistry &AScript);

    // Adds the module to every script created afterwards / removes it.
    static void Register();
    static void Unregister();
    static const QString &ModuleName();
};
