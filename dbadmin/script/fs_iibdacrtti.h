#pragma once
// The second script module of database access: the enumerations
// TIBCProtocol, TGeneratorMode and TLockMode, and the second set of class
// names (TIBCConnection, TCustomDADataSet, TCustomIBCDataSet, TIBCQuery,
// TIBCTable, TIBCStoredProc) as aliases over the same implementation as
// the first module's (UMDBScriptDataAccess), plus the connection's own
// members ExecProc, ExecSQLEx, ExecProcEx, GetGeneratorNames,
// CommitRetaining, RollbackRetaining. A class that another module already
// registered is extended, not replaced.

#include <QString>

class ScriptRegistry;

class TfsIBDACFunctions
{
public:
    explicit TfsIBDACFunctions(ScriptRegistry &AScript);

    static void Register();
    static void Unregister();
    static const QString &ModuleName();
};
