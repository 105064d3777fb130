#pragma once
// Tokens of the Pascal script language (internal to the interpreter).

#include <QString>

enum class Tok : quint8
{
    End, Ident, IntLit, FloatLit, StrLit,
    // symbols
    Plus, Minus, Star, Slash, Eq, NotEq, Less, Greater, LessEq, GreaterEq, Assign,
    LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot,
    // keywords
    KwAnd, KwArray, KwBegin, KwCase, KwConst, KwConstructor, KwDiv, KwDo, KwDownto, KwElse, KwEnd,
    KwExcept, KwFinally, KwFor, KwFunction, KwIf, KwIn, KwMod, KwNil, KwNot, KwOf, KwOn, KwOr,
    KwProcedure, KwProgram, KwRaise, KwRepeat, KwSet, KwShl, KwShr, KwThen, KwTo, KwTry, KwType,
    KwUntil, KwVar, KwWhile, KwXor
};

struct Token
{
    Tok kind = Tok::End;
    QString text;   // identifier as written, string literal value
    qint64 intValue = 0;
    double floatValue = 0;
    int line = 1;
    int column = 1;
};

class ScriptLexer
{
public:
    // Raises EScriptCompileError for a text longer than a string may be.
    explicit ScriptLexer(const QString &text);
    // The next token; raises EScriptCompileError for bad characters,
    // unterminated strings and comments.
    Token Next();

    static QString Describe(Tok kind);

private:
    void SkipBlanks();
    QChar Peek(int ahead = 0) const;
    void Advance();

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};
