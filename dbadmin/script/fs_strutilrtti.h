#pragma once
// String functions for scripts (report templates, update scripts): an
// extension module that every script gets once Register() has run.

#include <QString>

class ScriptRegistry;
class ScriptValue;

class TfsStrUtilFunctions
{
public:
    // Registers the string functions on AScript, marked as added by this
    // module. ReplaceStr is added only when the script has no function of
    // that name yet.
    explicit TfsStrUtilFunctions(ScriptRegistry &AScript);

    static void Register();
    static void Unregister();

    // The functions themselves, for callers and tests.
    static QString ReplaceStr(const QString &S, const QString &Srch, const QString &Replace);
    // Words are maximal runs of characters that are not delimiters;
    // WordDelims is the script's set of char (an array of one-character
    // strings; other elements are ignored).
    static QString ExtractWord(qint64 Num, const QString &Str, const ScriptValue &WordDelims);
    static bool StringInArray(const QString &s, const ScriptValue &a);
};
