#pragma once
// Named statement parameters (`:P_NAME`) turned into the positional `?`
// markers that the engine takes.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql
{
    QString Sql;         // the text with each parameter replaced by ?
    QStringList Names;   // the name of each marker in order ("" for a plain ?)
};

// Replaces `:NAME` outside string literals, quoted names and comments.
// The bodies of procedures, triggers and EXECUTE BLOCK use `:name` for their
// own variables, so DDL is left unchanged and only the header of an
// EXECUTE BLOCK (before its AS) is read for parameters.
ParsedSql ParseNamedParams(const QString &sql);

// The one reader of SQL text that the parameter parser and the script
// splitter share: when a string literal ('…', q'{…}' and the other q-literal
// delimiters), a quoted name or a comment starts at `index`, the index just
// after it (a line comment with its line end); otherwise `index`.
int SkipLiteralOrComment(const QString &sql, int index);

// The first keyword(s) of a statement, upper-cased, with comments skipped
// (for example "SELECT", "EXECUTE BLOCK", "CREATE").
QString LeadingKeywords(const QString &sql, int count = 2);

} // namespace db
