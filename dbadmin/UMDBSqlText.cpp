/*
 * Quotes values and names for SQL statements and masks passwords in statement texts. Quoting works
 * on a copy and doubles the enclosing quote character, so it's becomes 'it''s'. The masking of
 * PASSWORD clauses scans the text once from left to right, while a known secret is found by plain
 * search, without regard to SQL syntax.
 */
#include "dbadmin/UMDBSqlText.h"


QString MDBEscapeStr(const QString &AValue)
{
    QString s = AValue;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString MDBQuotedStr(const QString &AValue)
{
    return QLatin1Char('\'') + MDBEscapeStr(AValue) + QLatin1Char('\'');
}

QString MDBQuotedIdent(const QString &AName)
{
    QString s = AName;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString BuildInList(const QStringList &ANames)
{
    // "in ()" is not valid SQL, so the caller gets an empty text it can test for.
    if (ANames.isEmpty())
        return QString();
    QString result = QStringLiteral("in (") + MDBQuotedStr(ANames.first());
    for (qsizetype i = 1; i < ANames.size(); ++i)
        result += QLatin1Char(',') + MDBQuotedStr(ANames.at(i));
    return result + QLatin1Char(')');
}

QString MDBRedactPasswords(const QString &AText)
{
    // Reads the text as SQL: quoted names and literals are skipped as a
    // whole, so that a name containing the word PASSWORD cannot hide the
    // real clause; the literal right after the keyword is replaced.
    QString result;
    QString lastWord;
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // Answers the position after the closing quote. A doubled quote belongs to the content: for
    // 'a''b' the answer lies 6 characters after the opening quote.
    const auto quotedEnd = [&](qsizetype from, QChar quote) {
        qsizetype j = from + 1;
        while (j < n) {
            if (AText.at(j) == quote) {
                if (j + 1 < n && AText.at(j + 1) == quote) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text, so an unfinished password literal is
        // masked too.
        return n;
    };
    while (i < n) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = quotedEnd(i, c);
            if (c == QLatin1Char('\'') && lastWord == QLatin1String("PASSWORD"))
                result += QStringLiteral("'***'");
            else
                result += AText.mid(i, end - i);
            lastWord.clear();
            i = end;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            qsizetype end = i;
            while (end < n && (AText.at(end).isLetterOrNumber() || AText.at(end) == QLatin1Char('_')
                               || AText.at(end) == QLatin1Char('$')))
                ++end;
            // Upper case lets the keyword match however it was typed.
            lastWord = AText.mid(i, end - i).toUpper();
            result += AText.mid(i, end - i);
            i = end;
        } else {
            // White space keeps the last word, so the literal may stand on the line after
            // PASSWORD; a comma or bracket clears it.
            if (!c.isSpace())
                lastWord.clear();
            result += c;
            ++i;
        }
    }
    return result;
}

QString MDBRedactSecret(const QString &AText, const QString &ASecret)
{
    if (ASecret.isEmpty())
        return AText;
    QString s = AText;
    // The doubled form goes first: for a secret ending in a quote, the plain search would match
    // inside the doubled form and leave one quote behind.
    s.replace(MDBEscapeStr(ASecret), QStringLiteral("***"));
    return s.replace(ASecret, QStringLiteral("***"));
}
