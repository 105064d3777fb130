#pragma once
// The text side of a report's expressions: a memo's text split into
// literal parts and [expression] parts, the aggregate calls (SUM, COUNT,
// MIN, MAX, AVG) taken out of an expression, and a value shown with a
// memo's display format (Czech: decimal comma, dd.mm.yyyy).

#include "platform/report/ReportTemplate.h"
#include "platform/script/ScriptValue.h"

#include <functional>

namespace report {

struct TextPart
{
    bool Expression = false;
    QString Text;
};

// "Strana [Page] z [TotalPages]" gives "Strana ", Page, " z ", TotalPages.
// An expression ends at the "]" that closes its "[" (brackets and quoted
// strings inside it are skipped); "[[" is a literal "[". Raises EReportError
// (message only) for an expression that is not closed.
std::vector<TextPart> SplitExpressions(const QString &AText);

// The text with every expression replaced by AEvaluate's answer ("[[" as
// "[").
QString ExpandExpressions(const QString &AText, const std::function<QString(const QString &)> &AEvaluate);

struct AggregateCall
{
    AggregateFunc Func = AggregateFunc::Sum;
    QString Expression; // empty for COUNT
    QString Band;       // the data band named as the last argument, or empty
};

// Replaces every aggregate call of an expression by "_Aggregate(n)", n
// being AOnCall's answer for the call. Raises EReportError (message only)
// for a call with wrong arguments or an aggregate inside another.
QString ReplaceAggregates(const QString &AExpression, const std::function<int(const AggregateCall &)> &AOnCall);

// Whether AText names AIdentifier as a whole word (without regard to case).
bool MentionsIdentifier(const QString &AText, const QString &AIdentifier);

// The value as a memo shows it: Null as nothing, numbers and dates by the
// display kind and format (the defaults "%2.2n" and "dd.mm.yyyy"), other
// values as their text. Raises EScriptRuntimeError for a format that does
// not fit the value.
QString DisplayValue(const ScriptValue &AValue, DisplayKind AKind, const QString &AFormat);

} // namespace report
