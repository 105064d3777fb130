/*
 * Adds three text functions to a script's function table and holds the C++ code behind them.
 * Register stores a callback under the module name; when that callback gets a registry, it
 * constructs the class, and the constructor does the adding. Each script call then unpacks its
 * arguments in a small lambda and goes to the matching static method. No state is kept between
 * calls.
 */
#include "dbadmin/script/fs_strutilrtti.h"

#include "platform/script/ScriptLimits.h"
#include "platform/script/ScriptRegistry.h"

#include <QSet>

namespace {

const QString ModuleName = QStringLiteral("TfsStrUtilFunctions");
const QString Category = QStringLiteral("StrUtil");

} // namespace

TfsStrUtilFunctions::TfsStrUtilFunctions(ScriptRegistry &AScript)
{
    // Must live until the constructor ends, so that the functions added below are marked with this
    // module's name.
    ScriptOwnerScope owner(AScript, ModuleName);
    if (!AScript.HasFunction(QStringLiteral("ReplaceStr")))
        AScript.AddFunction(QStringLiteral("function ReplaceStr(const S, Srch, Replace: string): string"),
                            [](ScriptCall &c) { return ScriptValue(ReplaceStr(c.String(0), c.String(1), c.String(2))); },
                            Category, QStringLiteral("Nahradí podřetězce"));
    AScript.AddFunction(QStringLiteral("function ExtractWord(Num:integer; Str: string; WordDelims:set of char):string"),
                        [](ScriptCall &c) { return ScriptValue(ExtractWord(c.Int(0), c.String(1), c.Arg(2))); },
                        Category, QStringLiteral("Extrahuje slovo z řetězce"));
    AScript.AddFunction(QStringLiteral("function StringInArray(s:string; a:array of string):boolean"),
                        [](ScriptCall &c) { return ScriptValue(StringInArray(c.String(0), c.Arg(1))); },
                        Category, QStringLiteral("Zjišťuje, zda je zadaný řetězec obsažen  v poli řetězců"));
}

void TfsStrUtilFunctions::Register()
{
    // The module object is a temporary without data: the lambdas it registers capture nothing, so
    // they stay callable after it is gone.
    ScriptModules::Add(ModuleName, [](ScriptRegistry &script) { TfsStrUtilFunctions module(script); });
}

void TfsStrUtilFunctions::Unregister()
{
    ScriptModules::Remove(ModuleName);
}

QString TfsStrUtilFunctions::ReplaceStr(const QString &S, const QString &Srch, const QString &Replace)
{
    // An empty search text would match at every position, so it is turned away before counting.
    if (Srch.isEmpty())
        return S;
    // The result is measured before it is built: a script may not make a
    // string larger than the interpreter allows.
    const qint64 count = S.count(Srch, Qt::CaseSensitive);
    // Replacing "a" by "bbb" in "banana" gives 6 + 3 * (3 - 1) = 12.
    ScriptLimits::CheckStringLength(S.size() + count * (static_cast<qint64>(Replace.size()) - Srch.size()));
    QString result = S;
    return result.replace(Srch, Replace, Qt::CaseSensitive);
}

QString TfsStrUtilFunctions::ExtractWord(qint64 Num, const QString &Str, const ScriptValue &WordDelims)
{
    QSet<QChar> delims;
    for (const ScriptValue &item : WordDelims.ToArray()) {
        const QString text = item.ToDisplayString();
        if (text.size() == 1)
            delims.insert(text[0]);
    }
    const int n = int(Str.size());
    int count = 0;
    int i = 0;
    while (i < n) {
        // Skipping the whole run of delimiters means that no empty words are counted: with "," as
        // delimiter, word 2 of "a,,b" is "b".
        while (i < n && delims.contains(Str[i]))
            ++i;
        if (i >= n)
            break;
        const int start = i;
        while (i < n && !delims.contains(Str[i]))
            ++i;
        if (++count == Num)
            return Str.mid(start, i - start);
    }
    // A text without any word is its own first word.
    if (count == 0 && Num == 1)
        return Str;
    // Reached when Num is beyond the last word, and for zero or a negative Num, since counting
    // starts at 1.
    return QString();
}

bool TfsStrUtilFunctions::StringInArray(const QString &s, const ScriptValue &a)
{
    // Strings are compared exactly, case included; other elements are compared by their display
    // text. An empty array gives false.
    for (const ScriptValue &item : a.ToArray())
        if (item.IsString() ? item.RawString() == s : item.ToDisplayString() == s)
            return true;
    return false;
}
