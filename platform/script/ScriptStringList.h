#pragma once
// The string lists of the scripts (TStrings, TStringList). Host functions
// that take a list from a script read and fill it through this class.

#include "platform/script/ScriptValue.h"

#include <QStringList>

class ScriptRegistry;

class ScriptStringList
{
public:
    QStringList Lines;

    // The list behind a script value (a TStrings or a descendant in
    // `registry`); raises EScriptRuntimeError for anything else.
    static ScriptStringList &From(const ScriptValue &value, const ScriptRegistry &registry);
    // A new list owned by the scripts that refer to it.
    static ScriptValue Create(const ScriptRegistry &registry);

    // Lines each ended by CR LF.
    QString Text() const;
    void SetText(const QString &text);
    // Comma-separated, items with blanks, commas or quotes in double quotes.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    // Case-insensitive, as the lists compare their strings.
    int IndexOf(const QString &s) const;
    void Sort();

    // Registers TStrings and TStringList.
    static void Register(ScriptRegistry &registry);
};
