/*
 * Backs the scripts' string lists with a QStringList, Lines. Register publishes TStrings with the
 * shared members, then TStringList, which adds the constructor and sorting; the member callbacks
 * first turn the call's Self into the list through From, then work on Lines directly or through
 * the C++ methods. Create looks its class up by name, so Register must have run on that registry
 * or one further up its chain. ScriptLimits is consulted where lists grow or are joined into text.
 */
#include "platform/script/ScriptStringList.h"

#include "platform/script/Script.h"
#include "platform/script/ScriptLimits.h"

#include <algorithm>

namespace {
const QString LineBreak = QStringLiteral("\r\n");

// Takes the script's 64-bit integer and narrows it only after the range test: 4294967296 cast
// first would turn into 0 and pass as the first line.
int CheckIndex(const ScriptStringList &list, qint64 index)
{
    if (index < 0 || index >= list.Lines.size())
        throw EScriptRuntimeError(QStringLiteral("Index seznamu mimo rozsah (%1)").arg(index));
    return int(index);
}
} // namespace

ScriptStringList &ScriptStringList::From(const ScriptValue &value, const ScriptRegistry &registry)
{
    const ScriptClass *cls = value.Class();
    // The static_cast below checks nothing itself, so this test alone decides what is treated as a
    // list. A host class registered as a descendant of TStrings must therefore really point to a
    // ScriptStringList.
    if (!value.Instance() || !cls || !registry.ClassInherits(cls->Name(), QStringLiteral("TStrings")))
        throw EScriptRuntimeError(QStringLiteral("Hodnota typu %1 není seznam řetězců").arg(value.TypeName()));
    return *static_cast<ScriptStringList *>(value.Instance());
}

ScriptValue ScriptStringList::Create(const ScriptRegistry &registry)
{
    return ScriptValue::FromObject(std::make_shared<ScriptStringList>(), registry.FindClass(QStringLiteral("TStringList")));
}

QString ScriptStringList::Text() const
{
    // Adds up the exact size first, so the limit is tested before memory is reserved. The last
    // line gets a break too: "a" and "bc" give 3 + 4 = 7 characters.
    qint64 length = 0;
    for (const QString &line : Lines)
        length += line.size() + LineBreak.size();
    ScriptLimits::CheckStringLength(length);
    QString text;
    text.reserve(length);
    for (const QString &line : Lines)
        text += line + LineBreak;
    return text;
}

void ScriptStringList::SetText(const QString &text)
{
    QString t = text;
    // Pairs go first; replacing the lone CR before them would make two breaks of each CR LF and
    // add empty lines.
    t.replace(LineBreak, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ScriptLimits::CheckItemCount(t.count(QLatin1Char('\n')));
    Lines = t.split(QLatin1Char('\n'));
    // A final break ends the last line and starts no new one: "a\r\nb\r\n" splits into "a", "b"
    // and "", and the "" is dropped. Empty text likewise becomes an empty list. Just one is
    // removed, so "a\n\n" keeps its empty second line.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
}

QString ScriptStringList::CommaText() const
{
    QStringList items;
    qint64 length = 0;
    for (const QString &line : Lines) {
        // An empty line needs quotes, or a list holding just one would give the same text as an
        // empty list.
        const bool quote = line.isEmpty() || line.contains(QLatin1Char(' ')) || line.contains(QLatin1Char(','))
            || line.contains(QLatin1Char('"'));
        if (quote) {
            QString q = line;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            items << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            items << line;
        }
        // Counts a comma after each item, and the check takes the last one off: "a" and "bc" reach
        // 5, checked as 4 for "a,bc". Checking inside the loop stops before the remaining items
        // are copied.
        length += items.last().size() + 1;
        ScriptLimits::CheckStringLength(length - 1);
    }
    return items.join(QLatin1Char(','));
}

void ScriptStringList::SetCommaText(const QString &text)
{
    Lines.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Whitespace separates unquoted items just as a comma does: "a b,c" gives three.
    const auto isSep = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString item;
        // Inside quotes separators are plain text and a doubled quote stands for one. A missing
        // closing quote lets the item run to the end of the text.
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !isSep(text[i]))
                item += text[i++];
        }
        ScriptLimits::CheckItemCount(Lines.size() + 1);
        Lines << item;
        while (i < n && text[i].isSpace())
            ++i;
        // Takes one comma at most, so "a,,b" yields an empty middle item, while a trailing comma
        // adds none. This step also moves past a comma at which the unquoted branch read nothing;
        // without it the loop would not end.
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
}

int ScriptStringList::IndexOf(const QString &s) const
{
    for (int i = 0; i < Lines.size(); ++i)
        if (Lines[i].compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ScriptStringList::Sort()
{
    // Stable, so lines differing only in case keep their order: "b", "A", "a" becomes "A", "a",
    // "b".
    std::stable_sort(Lines.begin(), Lines.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void ScriptStringList::Register(ScriptRegistry &registry)
{
    // Captures nothing and is copied into each callback, so they stay valid after Register
    // returns. The class is checked against the calling script's registry chain.
    const auto self = [](ScriptCall &call) -> ScriptStringList & { return From(call.Self(), call.Owner()); };
    ScriptClass &strings = registry.AddClass(QStringLiteral("TStrings"), QStringLiteral("TObject"));
    strings.AddMethod(QStringLiteral("function Add(const S: string): Integer"), [self](ScriptCall &call) {
        ScriptStringList &l = self(call);
        ScriptLimits::CheckItemCount(l.Lines.size() + 1);
        l.Lines.append(call.String(0));
        return ScriptValue(qint64(l.Lines.size() - 1));
    });
    strings.AddMethod(QStringLiteral("procedure Clear"), [self](ScriptCall &call) {
        self(call).Lines.clear();
        return ScriptValue();
    });
    strings.AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), [self](ScriptCall &call) {
        ScriptStringList &l = self(call);
        l.Lines.removeAt(CheckIndex(l, call.Int(0)));
        return ScriptValue();
    });
    strings.AddMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"), [self](ScriptCall &call) {
        ScriptStringList &l = self(call);
        const qint64 index = call.Int(0);
        if (index != l.Lines.size())
            CheckIndex(l, index);
        ScriptLimits::CheckItemCount(l.Lines.size() + 1);
        l.Lines.insert(int(index), call.String(1));
        return ScriptValue();
    });
    strings.AddMethod(QStringLiteral("function IndexOf(const S: string): Integer"), [self](ScriptCall &call) {
        return ScriptValue(qint64(self(call).IndexOf(call.String(0))));
    });
    strings.AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), [self](ScriptCall &call) {
        return ScriptValue(qint64(self(call).Lines.size()));
    });
    strings.AddProperty(
        QStringLiteral("Text"), QStringLiteral("string"), [self](ScriptCall &call) { return ScriptValue(self(call).Text()); },
        [self](ScriptCall &call) {
            self(call).SetText(call.String(0));
            return ScriptValue();
        });
    strings.AddProperty(
        QStringLiteral("CommaText"), QStringLiteral("string"),
        [self](ScriptCall &call) { return ScriptValue(self(call).CommaText()); },
        [self](ScriptCall &call) {
            self(call).SetCommaText(call.String(0));
            return ScriptValue();
        });
    // Registered as the default property, so List[0] reaches Strings[0]. The setter receives the
    // index first and the new value second.
    strings.AddIndexedProperty(
        QStringLiteral("Strings"), QStringLiteral("string"),
        [self](ScriptCall &call) {
            ScriptStringList &l = self(call);
            return ScriptValue(l.Lines[CheckIndex(l, call.Int(0))]);
        },
        [self](ScriptCall &call) {
            ScriptStringList &l = self(call);
            l.Lines[CheckIndex(l, call.Int(0))] = call.String(1);
            return ScriptValue();
        },
        true);

    ScriptClass &list = registry.AddClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    list.AddConstructor(QStringLiteral("constructor Create"), [](ScriptCall &call) {
        // The class comes from the call's Self, not from a lookup by name as in Create.
        return ScriptValue::FromObject(std::make_shared<ScriptStringList>(), call.Self().Class());
    });
    list.AddMethod(QStringLiteral("procedure Sort"), [self](ScriptCall &call) {
        self(call).Sort();
        return ScriptValue();
    });
}
