/*
 * Scans SQL text by index to find its named parameters, its first keywords and the parts that must
 * not be read as code. SkipLiteralOrComment is the base of the rest: each scanning loop asks it
 * first at the current index and jumps when the answer differs, so a colon, bracket or keyword
 * inside a quoted text or a comment is passed over. ParseNamedParams uses LeadingKeywords to
 * decide how much of a statement to rewrite, then copies it with ? in place of each name. No state
 * is kept between calls.
 */
#include "platform/db/SqlParams.h"

namespace db {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The closing character of a q-literal's opening one: brackets close with
// their pair, any other character with itself.
QChar QLiteralClose(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '{': return QLatin1Char('}');
    case '[': return QLatin1Char(']');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

} // namespace

// The index must lie inside the text, since s[i] is read unchecked. An unclosed literal or block
// comment gives s.size(), which ends the callers' loops.
int SkipLiteralOrComment(const QString &s, int i)
{
    const QChar c = s[i];
    // q'<x>...<y>': the text between the delimiters is taken as it is,
    // quotes included. After a name or a colon (":q") the q belongs to the
    // name.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < s.size() && s[i + 1] == QLatin1Char('\'')
        && !s[i + 2].isSpace() && (i == 0 || (!IsNameChar(s[i - 1]) && s[i - 1] != QLatin1Char(':')))) {
        const QChar close = QLiteralClose(s[i + 2]);
        // In q'{it's}' the quote at index 5 has no closing brace before it and ends nothing; the
        // brace at 7 and the quote at 8 do, so the result is 9.
        for (int j = i + 3; j + 1 < s.size(); ++j)
            if (s[j] == close && s[j + 1] == QLatin1Char('\''))
                return j + 2;
        return s.size();
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is part of the text: in 'it''s' the pair at 3 and 4 is stepped
                // over, and the quote at 6 ends the literal.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    }
    if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
        const int end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
        const int end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return i;
}

namespace {

// Index of the AS that ends an EXECUTE BLOCK header, or -1.
int ExecuteBlockHeaderEnd(const QString &s)
{
    int depth = 0;
    for (int i = 0; i < s.size();) {
        const int skipped = SkipLiteralOrComment(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && IsNameChar(c)) {
            int j = i;
            while (j < s.size() && IsNameChar(s[j]))
                ++j;
            if (s.mid(i, j - i).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
                return i;
            i = j;
            continue;
        }
        ++i;
    }
    return -1;
}

} // namespace

// Stops at the first character that is neither blank nor part of a name, so "select * from T"
// gives just SELECT even for a count of 2.
QString LeadingKeywords(const QString &sql, int count)
{
    QStringList words;
    for (int i = 0; i < sql.size() && words.size() < count;) {
        const int skipped = SkipLiteralOrComment(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (IsNameChar(sql[i])) {
            int j = i;
            while (j < sql.size() && IsNameChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
            continue;
        }
        if (!sql[i].isSpace())
            break;
        ++i;
    }
    return words.join(QLatin1Char(' '));
}

ParsedSql ParseNamedParams(const QString &sql)
{
    const QString lead = LeadingKeywords(sql, 1);
    static const QStringList ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("RECREATE"),
                                    QStringLiteral("DROP"), QStringLiteral("DECLARE"), QStringLiteral("COMMENT"),
                                    QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("SET")};
    if (ddl.contains(lead))
        return {sql, {}};
    int limit = sql.size();
    if (LeadingKeywords(sql, 2) == QLatin1String("EXECUTE BLOCK")) {
        const int headerEnd = ExecuteBlockHeaderEnd(sql);
        if (headerEnd >= 0)
            limit = headerEnd;
    }

    ParsedSql result;
    QString &out = result.Sql;
    out.reserve(sql.size());
    int i = 0;
    while (i < limit) {
        const int skipped = SkipLiteralOrComment(sql, i);
        if (skipped != i) {
            out += sql.mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char('?')) {
            // The empty name keeps Names in step with the markers, which Statement matches by
            // position.
            result.Names << QString();
            out += c;
            ++i;
            continue;
        }
        // A colon right after a name character is no parameter, so the array slice A[1:2] stays as
        // it is.
        if (c == QLatin1Char(':') && i + 1 < limit && IsNameChar(sql[i + 1])
            && (i == 0 || !IsNameChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < limit && IsNameChar(sql[j]))
                ++j;
            // A repeated name is listed once per marker: "A = :x OR B = :x" gives two entries X.
            result.Names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    out += sql.mid(limit);
    return result;
}

} // namespace db
