#pragma once
// Date arithmetic for scripts (report templates, update scripts): an
// extension module that every script gets once Register() has run.

class ScriptRegistry;

class TfsDateUtilsFunctions
{
public:
    // Registers the date functions on AScript, marked as added by this
    // module.
    explicit TfsDateUtilsFunctions(ScriptRegistry &AScript);

    // Adds the module to the interpreter's list of extension modules, so
    // that every script created afterwards gets the functions; Unregister
    // takes it off again.
    static void Register();
    static void Unregister();
};
