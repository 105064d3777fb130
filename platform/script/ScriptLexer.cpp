/*
 * Turns Pascal script text into tokens, one per call to Next(), which first runs SkipBlanks() and
 * then picks a branch by the first character: word, number, string or symbol. The scanning methods
 * share a single cursor of offset, line and column, read through Peek() and moved forward through
 * Advance(). Text that fits no token raises EScriptCompileError with a line and column. The
 * keyword table serves both directions, from word to kind in Next() and from kind to word in
 * Describe().
 */
#include "platform/script/ScriptLexer.h"

#include "platform/script/ScriptErrors.h"
#include "platform/script/ScriptLimits.h"

#include <QHash>

namespace {

// Keys must be lower case, because Next() lowers a word before looking it up. Describe() searches
// the same table by value, so a keyword kind without an entry here would get an empty description.
const QHash<QString, Tok> &Keywords()
{
    static const QHash<QString, Tok> keywords = {
        {QStringLiteral("and"), Tok::KwAnd},         {QStringLiteral("array"), Tok::KwArray},
        {QStringLiteral("begin"), Tok::KwBegin},     {QStringLiteral("case"), Tok::KwCase},
        {QStringLiteral("const"), Tok::KwConst},     {QStringLiteral("constructor"), Tok::KwConstructor},
        {QStringLiteral("div"), Tok::KwDiv},         {QStringLiteral("do"), Tok::KwDo},
        {QStringLiteral("downto"), Tok::KwDownto},   {QStringLiteral("else"), Tok::KwElse},
        {QStringLiteral("end"), Tok::KwEnd},         {QStringLiteral("except"), Tok::KwExcept},
        {QStringLiteral("finally"), Tok::KwFinally}, {QStringLiteral("for"), Tok::KwFor},
        {QStringLiteral("function"), Tok::KwFunction}, {QStringLiteral("if"), Tok::KwIf},
        {QStringLiteral("in"), Tok::KwIn},           {QStringLiteral("mod"), Tok::KwMod},
        {QStringLiteral("nil"), Tok::KwNil},         {QStringLiteral("not"), Tok::KwNot},
        {QStringLiteral("of"), Tok::KwOf},           {QStringLiteral("on"), Tok::KwOn},
        {QStringLiteral("or"), Tok::KwOr},           {QStringLiteral("procedure"), Tok::KwProcedure},
        {QStringLiteral("program"), Tok::KwProgram}, {QStringLiteral("raise"), Tok::KwRaise},
        {QStringLiteral("repeat"), Tok::KwRepeat},   {QStringLiteral("set"), Tok::KwSet},
        {QStringLiteral("shl"), Tok::KwShl},         {QStringLiteral("shr"), Tok::KwShr},
        {QStringLiteral("then"), Tok::KwThen},       {QStringLiteral("to"), Tok::KwTo},
        {QStringLiteral("try"), Tok::KwTry},         {QStringLiteral("type"), Tok::KwType},
        {QStringLiteral("until"), Tok::KwUntil},     {QStringLiteral("var"), Tok::KwVar},
        {QStringLiteral("while"), Tok::KwWhile},     {QStringLiteral("xor"), Tok::KwXor},
    };
    return keywords;
}

// Letters are ASCII only, so an accented letter outside strings and comments reaches the symbol
// switch in Next() and is refused there.
bool IsIdentStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_');
}

bool IsIdentChar(QChar c)
{
    return IsIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

// The length is checked before any scanning, so the error carries the fixed position 1, 1. A text
// of exactly the permitted length is accepted.
ScriptLexer::ScriptLexer(const QString &text) : m_text(text)
{
    if (text.size() > ScriptLimits::MaxStringLength())
        throw EScriptCompileError(
            QStringLiteral("Text skriptu je delší než povolených %1 znaků").arg(ScriptLimits::MaxStringLength()), 1, 1);
}

// Past the end this gives a null QChar, which is no digit, letter, quote or symbol. Callers can
// therefore look one or two characters ahead without a bounds check, and their loops stop at the
// end of the text.
QChar ScriptLexer::Peek(int ahead) const
{
    const qsizetype p = m_pos + ahead;
    return p < m_text.size() ? m_text[p] : QChar();
}

// Offset, line and column change only here, which keeps error positions in step with the cursor.
// Lines and columns count from 1, and a tab counts as one column. At the end of the text the call
// does nothing.
void ScriptLexer::Advance()
{
    if (m_pos < m_text.size()) {
        if (m_text[m_pos] == QLatin1Char('\n')) {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        ++m_pos;
    }
}

void ScriptLexer::SkipBlanks()
{
    // Blanks and comments can follow one another in any order, so each pass removes one blank or
    // one comment, until something else or the end is found.
    for (;;) {
        const QChar c = Peek();
        if (c.isNull())
            return;
        if (c.isSpace()) {
            Advance();
        } else if (c == QLatin1Char('/') && Peek(1) == QLatin1Char('/')) {
            // The line break itself stays unread; the next pass takes it as a blank.
            while (!Peek().isNull() && Peek() != QLatin1Char('\n'))
                Advance();
        } else if (c == QLatin1Char('{')) {
            // The opening position is kept because an unfinished comment is noticed only at the
            // end of the text, far from where it began. Comments do not nest: the first closing
            // brace ends this one.
            const int line = m_line, column = m_column;
            while (!Peek().isNull() && Peek() != QLatin1Char('}'))
                Advance();
            if (Peek().isNull())
                throw EScriptCompileError(QStringLiteral("Neukončený komentář"), line, column);
            Advance();
        } else if (c == QLatin1Char('(') && Peek(1) == QLatin1Char('*')) {
            const int line = m_line, column = m_column;
            // Both opening characters are consumed before the search for the end. Otherwise the
            // star in "(*)" would serve as opener and closer at once.
            Advance();
            Advance();
            while (!Peek().isNull() && !(Peek() == QLatin1Char('*') && Peek(1) == QLatin1Char(')')))
                Advance();
            if (Peek().isNull())
                throw EScriptCompileError(QStringLiteral("Neukončený komentář"), line, column);
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

Token ScriptLexer::Next()
{
    SkipBlanks();
    Token t;
    // Taken after the blanks are skipped, so the position is that of the token's first character.
    // Errors further down report this start, not the place where scanning stopped.
    t.line = m_line;
    t.column = m_column;
    const QChar c = Peek();
    // The token still has its default kind, Tok::End. The cursor does not move, so further calls
    // return End again.
    if (c.isNull())
        return t;
    if (IsIdentStart(c)) {
        const qsizetype start = m_pos;
        while (IsIdentChar(Peek()))
            Advance();
        t.text = m_text.mid(start, m_pos - start);
        // Keywords match in any letter case while the text keeps its spelling: "Begin" gives
        // KwBegin with the text "Begin". A word missing from the table becomes Ident.
        t.kind = Keywords().value(t.text.toLower(), Tok::Ident);
        return t;
    }
    if (c.isDigit() || (c == QLatin1Char('$') && Peek(1).isLetterOrNumber())) {
        const qsizetype start = m_pos;
        if (c == QLatin1Char('$')) {
            Advance();
            // Takes every letter and digit, not just hexadecimal ones, so that "$12G" fails as one
            // bad number instead of splitting into $12 and a name G.
            while (Peek().isLetterOrNumber())
                Advance();
            bool ok = false;
            // Parsed as unsigned and then cast, so all 64 bits can be written: $FFFFFFFFFFFFFFFF
            // becomes -1. More than 64 bits makes the conversion fail.
            t.intValue = qint64(m_text.mid(start + 1, m_pos - start - 1).toULongLong(&ok, 16));
            if (!ok)
                throw EScriptCompileError(QStringLiteral("Neplatné číslo"), t.line, t.column);
            t.kind = Tok::IntLit;
            return t;
        }
        while (Peek().isDigit())
            Advance();
        bool isFloat = false;
        // The point belongs to the number only if a digit follows. In "1..5" the number ends at 1,
        // leaving ".." to become DotDot.
        if (Peek() == QLatin1Char('.') && Peek(1).isDigit()) {
            isFloat = true;
            Advance();
            while (Peek().isDigit())
                Advance();
        }
        // An exponent needs a digit after the "e" or after its sign. "2e-3" is one float, whereas
        // "2e" yields the integer 2 and then the identifier e.
        if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E'))
            && (Peek(1).isDigit() || ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && Peek(2).isDigit()))) {
            isFloat = true;
            // The first step passes the "e", the second the sign or first digit already checked
            // above.
            Advance();
            Advance();
            while (Peek().isDigit())
                Advance();
        }
        const QString text = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (isFloat) {
            t.kind = Tok::FloatLit;
            t.floatValue = text.toDouble(&ok);
        } else {
            t.kind = Tok::IntLit;
            t.intValue = text.toLongLong(&ok);
        }
        // Catches values out of range, such as the integer 9223372036854775808. A minus sign is a
        // token of its own and never part of the number.
        if (!ok)
            throw EScriptCompileError(QStringLiteral("Neplatné číslo %1").arg(text), t.line, t.column);
        return t;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        t.kind = Tok::StrLit;
        // Quoted parts and character codes that touch form one literal: 'a'#13#10'b' gives a
        // single token of four characters. Each pass reads one such part.
        for (;;) {
            if (Peek() == QLatin1Char('\'')) {
                Advance();
                for (;;) {
                    const QChar ch = Peek();
                    // A quoted part may not run over a line break; one can be put into the value
                    // as a code such as #10.
                    if (ch.isNull() || ch == QLatin1Char('\n'))
                        throw EScriptCompileError(QStringLiteral("Neukončený řetězec"), t.line, t.column);
                    Advance();
                    if (ch == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one quote in the value, so 'it''s' reads
                        // as it's. A single quote closes the part.
                        if (Peek() == QLatin1Char('\'')) {
                            t.text += QLatin1Char('\'');
                            Advance();
                            continue;
                        }
                        break;
                    }
                    t.text += ch;
                }
            } else if (Peek() == QLatin1Char('#')) {
                Advance();
                // Past 0xFFFF the code stops growing: too large is an
                // error, not a wrap-around.
                qint64 code = 0;
                bool any = false;
                if (Peek() == QLatin1Char('$')) {
                    Advance();
                    // toLatin1() gives 0 for a character outside Latin-1, which ends the run of
                    // digits.
                    while (Peek().isLetterOrNumber() && Peek().toLatin1() && QByteArray("0123456789abcdefABCDEF").contains(Peek().toLatin1())) {
                        if (code <= 0xFFFF)
                            code = code * 16 + QString(Peek()).toInt(nullptr, 16);
                        Advance();
                        any = true;
                    }
                } else {
                    while (Peek().isDigit()) {
                        // For #700000 the code reaches 70000 and then stays there, while the last
                        // digit is still consumed.
                        if (code <= 0xFFFF)
                            code = code * 10 + Peek().digitValue();
                        Advance();
                        any = true;
                    }
                }
                // The any flag tells a bare "#" or "#$" from a valid code of zero such as #0. Both
                // #65 and #$41 give "A".
                if (!any || code > 0xFFFF)
                    throw EScriptCompileError(QStringLiteral("Neplatný znak"), t.line, t.column);
                t.text += QChar(char16_t(code));
            } else {
                // A blank ends the literal too, so 'a' 'b' makes two tokens.
                break;
            }
        }
        return t;
    }
    // With the first character consumed, n is the one after it. Symbols that may have two
    // characters test n first and consume it only on a match, so ":=" is Assign and never Colon
    // followed by Eq.
    Advance();
    const QChar n = Peek();
    switch (c.unicode()) {
    case '+': t.kind = Tok::Plus; break;
    case '-': t.kind = Tok::Minus; break;
    case '*': t.kind = Tok::Star; break;
    case '/': t.kind = Tok::Slash; break;
    case '=': t.kind = Tok::Eq; break;
    // Comment openers never get this far, since SkipBlanks() has removed them; the same holds for
    // the slash.
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case '[': t.kind = Tok::LBracket; break;
    case ']': t.kind = Tok::RBracket; break;
    case ',': t.kind = Tok::Comma; break;
    case ';': t.kind = Tok::Semicolon; break;
    case '<':
        if (n == QLatin1Char('>')) { Advance(); t.kind = Tok::NotEq; }
        else if (n == QLatin1Char('=')) { Advance(); t.kind = Tok::LessEq; }
        else t.kind = Tok::Less;
        break;
    case '>':
        if (n == QLatin1Char('=')) { Advance(); t.kind = Tok::GreaterEq; }
        else t.kind = Tok::Greater;
        break;
    case ':':
        if (n == QLatin1Char('=')) { Advance(); t.kind = Tok::Assign; }
        else t.kind = Tok::Colon;
        break;
    case '.':
        if (n == QLatin1Char('.')) { Advance(); t.kind = Tok::DotDot; }
        else t.kind = Tok::Dot;
        break;
    default:
        throw EScriptCompileError(QStringLiteral("Neočekávaný znak '%1'").arg(c), t.line, t.column);
    }
    return t;
}

QString ScriptLexer::Describe(Tok kind)
{
    switch (kind) {
    case Tok::End: return QStringLiteral("konec textu");
    case Tok::Ident: return QStringLiteral("identifikátor");
    case Tok::IntLit:
    case Tok::FloatLit: return QStringLiteral("číslo");
    case Tok::StrLit: return QStringLiteral("řetězec");
    case Tok::Plus: return QStringLiteral("'+'");
    case Tok::Minus: return QStringLiteral("'-'");
    case Tok::Star: return QStringLiteral("'*'");
    case Tok::Slash: return QStringLiteral("'/'");
    case Tok::Eq: return QStringLiteral("'='");
    case Tok::NotEq: return QStringLiteral("'<>'");
    case Tok::Less: return QStringLiteral("'<'");
    case Tok::Greater: return QStringLiteral("'>'");
    case Tok::LessEq: return QStringLiteral("'<='");
    case Tok::GreaterEq: return QStringLiteral("'>='");
    case Tok::Assign: return QStringLiteral("':='");
    case Tok::LParen: return QStringLiteral("'('");
    case Tok::RParen: return QStringLiteral("')'");
    case Tok::LBracket: return QStringLiteral("'['");
    case Tok::RBracket: return QStringLiteral("']'");
    case Tok::Comma: return QStringLiteral("','");
    case Tok::Semicolon: return QStringLiteral("';'");
    case Tok::Colon: return QStringLiteral("':'");
    case Tok::Dot: return QStringLiteral("'.'");
    case Tok::DotDot: return QStringLiteral("'..'");
    // Keyword kinds come here and are found by the table search below.
    default:
        break;
    }
    const auto &kw = Keywords();
    for (auto it = kw.begin(); it != kw.end(); ++it)
        if (it.value() == kind)
            return QLatin1Char('\'') + it.key() + QLatin1Char('\'');
    // Reached only for a kind that neither the switch nor the keyword table covers.
    return QString();
}
