/*
 * Splits a memo's text into literal and expression parts and rewrites the aggregate calls inside
 * an expression into numbered placeholders. Both jobs walk the text by character and rely on the
 * same helpers, which step over quoted strings and pair brackets, so a comma or bracket inside
 * quotes never counts as syntax. ReplaceAggregates cuts out a call and has ParseAggregate check
 * it, and that in turn runs ReplaceAggregates on the argument to refuse nesting. No state is kept
 * between calls; malformed brackets or arguments raise EReportError.
 */
#include "platform/report/ReportExpressions.h"

#include "platform/script/ScriptFormat.h"

#include <algorithm>

namespace report {

namespace {

// ASCII only: an accented letter ends a name and cannot start one.
bool IsIdentStart(QChar AChar)
{
    return (AChar >= QLatin1Char('a') && AChar <= QLatin1Char('z')) || (AChar >= QLatin1Char('A') && AChar <= QLatin1Char('Z'))
        || AChar == QLatin1Char('_');
}

bool IsIdentChar(QChar AChar)
{
    return IsIdentStart(AChar) || (AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9'));
}

// The index after the quoted string that starts at AAt ('' inside is a
// quote); -1 when it is not closed.
qsizetype SkipString(const QString &AText, qsizetype AAt)
{
    // Two quotes in a row are stepped over as a pair. For 'it''s' starting at 0, the quotes at 3
    // and 4 are skipped, the one at 6 closes, and the answer is 7.
    for (qsizetype i = AAt + 1; i < AText.size(); ++i) {
        if (AText[i] != QLatin1Char('\''))
            continue;
        if (i + 1 < AText.size() && AText[i + 1] == QLatin1Char('\'')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The index of the bracket that closes the one at AAt ("[" or "("), with
// brackets of both kinds and strings skipped inside; -1 when none.
qsizetype MatchingBracket(const QString &AText, qsizetype AAt)
{
    // Holds the closing brackets still expected, innermost last. AAt must point at an opening
    // bracket; "[a(1]" gives -1, because ")" is due when "]" comes.
    std::vector<QChar> open;
    for (qsizetype i = AAt; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == QLatin1Char('\'')) {
            i = SkipString(AText, i);
            if (i < 0)
                return -1;
            // SkipString answers the index after the string, and the loop's own ++i would
            // otherwise miss that character.
            --i;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('(')) {
            open.push_back(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char(')'));
        } else if (c == QLatin1Char(']') || c == QLatin1Char(')')) {
            if (open.empty() || open.back() != c)
                return -1;
            open.pop_back();
            if (open.empty())
                return i;
        }
    }
    return -1;
}

// The arguments of a call between the brackets, split at the commas of
// their own level.
QStringList SplitArguments(const QString &AText)
{
    QStringList args;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = SkipString(AText, i);
            // An unclosed string swallows the rest of the text, which then ends up in the last
            // argument.
            i = end < 0 ? AText.size() : end - 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << AText.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // Blank text gives no arguments at all, while "a," gives "a" and an empty one, so that the
    // caller can refuse the stray comma.
    const QString last = AText.mid(start).trimmed();
    if (!last.isEmpty() || !args.isEmpty())
        args << last;
    return args;
}

bool IsIdentifier(const QString &AText)
{
    if (AText.isEmpty() || !IsIdentStart(AText[0]))
        return false;
    return std::all_of(AText.begin(), AText.end(), IsIdentChar);
}

// AFunc is set only when the answer is true.
bool AggregateByName(const QString &AName, AggregateFunc &AFunc)
{
    static const std::pair<const char *, AggregateFunc> names[] = {
        {"SUM", AggregateFunc::Sum}, {"COUNT", AggregateFunc::Count}, {"MIN", AggregateFunc::Min},
        {"MAX", AggregateFunc::Max}, {"AVG", AggregateFunc::Avg},
    };
    for (const auto &[name, func] : names) {
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            AFunc = func;
            return true;
        }
    }
    return false;
}

AggregateCall ParseAggregate(AggregateFunc AFunc, const QString &AName, const QString &AArguments)
{
    const QStringList args = SplitArguments(AArguments);
    AggregateCall call;
    call.Func = AFunc;
    // COUNT takes at most a band name; the others need an expression and may add a band after it.
    const int maxArgs = AFunc == AggregateFunc::Count ? 1 : 2;
    const int minArgs = AFunc == AggregateFunc::Count ? 0 : 1;
    // An empty QString equals a null one, so contains() also catches the gap in "SUM(a,,b)" or
    // "SUM(,b)".
    if (args.size() < minArgs || args.size() > maxArgs || args.contains(QString()))
        throw EReportError(QStringLiteral("Nesprávné parametry funkce %1").arg(AName.toUpper()));
    if (AFunc == AggregateFunc::Count) {
        if (!args.isEmpty())
            call.Band = args[0];
    } else {
        call.Expression = args[0];
        if (args.size() > 1)
            call.Band = args[1];
    }
    // The band must be a plain name: SUM(a, b) passes, SUM(a, b+1) is refused.
    if (!call.Band.isEmpty() && !IsIdentifier(call.Band))
        throw EReportError(QStringLiteral("Funkce %1 čeká jako poslední parametr jméno datového pásu").arg(AName.toUpper()));
    // An aggregate of an aggregate has no meaning.
    ReplaceAggregates(call.Expression, [&AName](const AggregateCall &) -> int {
        // The callback runs only when a nested aggregate was found, so reaching it is the error.
        // The rewritten text is not used.
        throw EReportError(QStringLiteral("Funkce %1 nesmí obsahovat jinou souhrnnou funkci").arg(AName.toUpper()));
    });
    return call;
}

} // namespace

// Apostrophes are ordinary characters in the literal text and quote only inside an expression. A
// "]" outside an expression is literal too.
std::vector<TextPart> SplitExpressions(const QString &AText)
{
    std::vector<TextPart> parts;
    QString literal;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // Tested before the bracket is matched, so an expression cannot itself begin with "[":
        // "[[a]" is the literal "[a]", whereas "[x[1]]" is the expression x[1].
        if (i + 1 < AText.size() && AText[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype end = MatchingBracket(AText, i);
        if (end < 0)
            throw EReportError(QStringLiteral("Výraz v textu není uzavřen závorkou ]: %1").arg(AText.mid(i, 40)));
        if (!literal.isEmpty())
            parts.push_back({false, literal});
        literal.clear();
        parts.push_back({true, AText.mid(i + 1, end - i - 1)});
        // Stops on the closing "]", which the loop's ++i then passes.
        i = end;
    }
    if (!literal.isEmpty())
        parts.push_back({false, literal});
    return parts;
}

// The answers are inserted as they are and not searched for brackets again.
QString ExpandExpressions(const QString &AText, const std::function<QString(const QString &)> &AEvaluate)
{
    QString result;
    for (const TextPart &part : SplitExpressions(AText))
        result += part.Expression ? AEvaluate(part.Text) : part.Text;
    return result;
}

QString ReplaceAggregates(const QString &AExpression, const std::function<int(const AggregateCall &)> &AOnCall)
{
    QString result;
    QChar lastSignificant; // the last character before this one that is no blank
    qsizetype i = 0;
    while (i < AExpression.size()) {
        const QChar c = AExpression[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = SkipString(AExpression, i);
            // An unclosed string is copied through to the end instead of raising an error here.
            const qsizetype stop = end < 0 ? AExpression.size() : end;
            result += AExpression.mid(i, stop - i);
            lastSignificant = c;
            i = stop;
            continue;
        }
        if (!IsIdentStart(c)) {
            result += c;
            if (!c.isSpace())
                lastSignificant = c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < AExpression.size() && IsIdentChar(AExpression[end]))
            ++end;
        const QString name = AExpression.mid(i, end - i);
        qsizetype open = end;
        while (open < AExpression.size() && AExpression[open].isSpace())
            ++open;
        // A name after a dot belongs to an object, so the Count in "List.Count(x)" is left alone
        // even with blanks around the dot.
        const bool member = lastSignificant == QLatin1Char('.');
        // Any letter will do: it only records that a name came last, so that an earlier dot no
        // longer counts.
        lastSignificant = QLatin1Char('a');
        AggregateFunc func;
        if (member || open >= AExpression.size() || AExpression[open] != QLatin1Char('(') || !AggregateByName(name, func)) {
            result += name;
            // Only the name is passed over, so the arguments of an ordinary function are still
            // scanned: "Round(SUM(a))" becomes "Round(_Aggregate(0))" if AOnCall answers 0.
            i = end;
            continue;
        }
        const qsizetype close = MatchingBracket(AExpression, open);
        if (close < 0)
            throw EReportError(QStringLiteral("Funkce %1 nemá uzavřenou závorku").arg(name.toUpper()));
        const AggregateCall call = ParseAggregate(func, name, AExpression.mid(open + 1, close - open - 1));
        result += QStringLiteral("_Aggregate(%1)").arg(AOnCall(call));
        i = close + 1;
    }
    return result;
}

bool MentionsIdentifier(const QString &AText, const QString &AIdentifier)
{
    for (qsizetype at = AText.indexOf(AIdentifier, 0, Qt::CaseInsensitive); at >= 0;
         at = AText.indexOf(AIdentifier, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + AIdentifier.size();
        // A hit inside a longer word is passed over and the search goes on: for "Page" in
        // "TotalPages [Page]", the hit at 5 fails because of the "l" before it, and the one at 12
        // counts. Quoted strings are searched as well.
        if ((at == 0 || !IsIdentChar(AText[at - 1])) && (end >= AText.size() || !IsIdentChar(AText[end])))
            return true;
    }
    return false;
}

QString DisplayValue(const ScriptValue &AValue, DisplayKind AKind, const QString &AFormat)
{
    if (AValue.IsNull() || AValue.IsEmpty())
        return QString();
    const bool number = AValue.Type() == ScriptValueType::Integer || AValue.Type() == ScriptValueType::Double;
    // A value that does not suit the display kind, such as a text in a number memo, falls through
    // to its plain text instead of being formatted.
    if (AKind == DisplayKind::Number && number)
        return ScriptFormat::Format(AFormat.isEmpty() ? QStringLiteral("%2.2n") : AFormat, {AValue});
    if (AKind == DisplayKind::Date && (number || AValue.Type() == ScriptValueType::DateTime))
        return ScriptFormat::FormatDateTime(AFormat.isEmpty() ? QStringLiteral("dd.mm.yyyy") : AFormat, AValue.ToDouble());
    return AValue.ToDisplayString();
}

} // namespace report
