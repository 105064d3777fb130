// Compiles script text into the node tree of ScriptNodes.h in one pass:
// every name is resolved while it is parsed, except calls of routines that
// the program declares further down, which are bound at the end.
//
// Nesting is limited (ScriptLimits::MaxNesting): the parser's own recursion
// by a count of levels, the tree the interpreter walks by its height. Both
// also stop short of the end of the thread's stack. The functions the
// parser recurses through keep their frames small: error messages are
// built in separate functions.

#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptLimits.h"
#include "platform/script/ScriptNodes.h"
#include "platform/script/ScriptStack.h"

#include <optional>

namespace {

// Program names are looked up by this lower-cased form, which makes them case-insensitive: `Count`
// and `COUNT` find the same map entry. A name must pass through here before it is stored in or
// searched for in the program's or a scope's maps.
QString Lower(const QString &s)
{
    return s.toLower();
}

// A binary operator: its precedence level (0 comparing, 1 adding,
// 2 multiplying), its node for two operands and its link of a longer chain.
struct BinaryOperator
{
    Tok token;
    int level;
    // Used when a level has exactly one operator: ParseOperands calls it with the left and right
    // operand and gets one ordinary node.
    ExprPtr (*make)(ExprPtr, ExprPtr);
    // Used when two or more operators of the same level follow each other: it is stored in a link
    // of a ChainExpr and no separate node is made.
    ChainExpr::Step step;
};

// Gives every node class the same plain function signature, so that its address fits
// BinaryOperator::make. The node takes ownership of both operands; its position is set later by
// the caller.
template <class N>
ExprPtr MakeOperation(ExprPtr l, ExprPtr r)
{
    return ExprPtr(new N(std::move(l), std::move(r)));
}

template <BinOp Op>
constexpr BinaryOperator Binary(Tok token, int level)
{
    return {token, level, MakeOperation<BinaryExpr<Op>>, BinaryExpr<Op>::Step};
}

template <bool IsAnd>
constexpr BinaryOperator Logical(Tok token, int level)
{
    return {token, level, MakeOperation<LogicalExpr<IsAnd>>, LogicalExpr<IsAnd>::Step};
}

// Returns null for a token that is no binary operator, which is how ParseOperands notices the end
// of an expression. The pointer refers to a static table and stays valid.
const BinaryOperator *BinaryOperatorOf(Tok token)
{
    // `or` shares a level with `+` and `and` shares one with `*`, so both bind tighter than
    // comparisons. `a < b and c < d` is read as `a < (b and c)` and the second `<` is then left
    // over; each comparison needs its own parentheses. A new operator needs a row here, and its
    // level must stay within 0 to 2 or the climbing in ParseOperands changes meaning.
    static const BinaryOperator operators[] = {
        Binary<BinOp::Eq>(Tok::Eq, 0),          Binary<BinOp::NotEq>(Tok::NotEq, 0),
        Binary<BinOp::Less>(Tok::Less, 0),      Binary<BinOp::Greater>(Tok::Greater, 0),
        Binary<BinOp::LessEq>(Tok::LessEq, 0),  Binary<BinOp::GreaterEq>(Tok::GreaterEq, 0),
        Binary<BinOp::In>(Tok::KwIn, 0),        Binary<BinOp::Add>(Tok::Plus, 1),
        Binary<BinOp::Sub>(Tok::Minus, 1),      Logical<false>(Tok::KwOr, 1),
        Binary<BinOp::Xor>(Tok::KwXor, 1),      Binary<BinOp::Mul>(Tok::Star, 2),
        Binary<BinOp::Div>(Tok::Slash, 2),      Binary<BinOp::IntDiv>(Tok::KwDiv, 2),
        Binary<BinOp::Mod>(Tok::KwMod, 2),      Logical<true>(Tok::KwAnd, 2),
        Binary<BinOp::Shl>(Tok::KwShl, 2),      Binary<BinOp::Shr>(Tok::KwShr, 2),
    };
    for (const BinaryOperator &op : operators)
        if (op.token == token)
            return &op;
    return nullptr;
}

// What a name that takes arguments resolved to, until they are parsed.
struct Callee
{
    enum Kind : quint8 { None, Routine, Later, Host, Constructor };
    // After ResolveName returns null this is one of the other kinds, so MakeCall has a case to act
    // on. Later carries no pointer, since nothing is known yet but the name.
    Kind kind = None;
    const ScriptRoutine *routine = nullptr;   // Routine
    const ScriptFunction *function = nullptr; // Host, Constructor
    const ScriptClass *cls = nullptr;         // Constructor
    int line = 0;                             // the constructor's name
    int column = 0;
};

class Parser
{
public:
    // `program` is null when only a routine head is parsed.
    Parser(const QString &text, const ScriptRegistry &registry, ScriptProgram *program, bool lenientTypes)
        : m_lexer(text), m_registry(registry), m_program(program), m_lenientTypes(lenientTypes)
    {
        // Reads the first token at once, so m_tok is the first token not yet consumed from here
        // on. An error in that first token is therefore thrown by the constructor.
        m_tok = m_lexer.Next();
    }

    void ParseProgram();
    ExprPtr ParseStandaloneExpression();
    ScriptSignature ParseHead(ScriptSignature::Kind kind);
    ScriptSignature ParseDeclaration();

private:
    // What a local name stands for. `slot` indexes the routine's slotDefaults, and `byRef` decides
    // whether ResolveName makes a RefVarExpr or a LocalVarExpr.
    struct Local
    {
        int slot;
        ScriptTypeRef type;
        bool byRef;
    };
    // Names of the one routine being parsed, keyed in lower case. Constants are kept apart from
    // variables because they take no slot: their value is put straight into the tree.
    struct Scope
    {
        ScriptRoutine *routine = nullptr;
        std::unordered_map<QString, Local> names;
        std::unordered_map<QString, ScriptValue> consts;
    };

    // -- tokens
    bool Is(Tok k) const { return m_tok.kind == k; }
    // Looks one token past m_tok without consuming anything. The lexer is then one token ahead,
    // which m_hasPeek records so that Advance takes the stored token before it asks the lexer
    // again; without that the peeked token would be lost.
    const Token &PeekTok()
    {
        if (!m_hasPeek) {
            m_peek = m_lexer.Next();
            m_hasPeek = true;
        }
        return m_peek;
    }
    Token Advance()
    {
        // Copied before m_tok is overwritten, because callers use the returned token for its text
        // and its position.
        Token t = m_tok;
        if (m_hasPeek) {
            m_tok = m_peek;
            m_hasPeek = false;
        } else {
            m_tok = m_lexer.Next();
        }
        return t;
    }
    bool Accept(Tok k)
    {
        if (!Is(k))
            return false;
        Advance();
        return true;
    }
    Token Expect(Tok k)
    {
        if (!Is(k))
            ErrorExpected(k);
        return Advance();
    }
    QString ExpectIdent()
    {
        if (!Is(Tok::Ident))
            ErrorExpectedIdent();
        return Advance().text;
    }
    QString Found() const
    {
        if (m_tok.kind == Tok::Ident)
            return QLatin1Char('\'') + m_tok.text + QLatin1Char('\'');
        return ScriptLexer::Describe(m_tok.kind);
    }
    // Reports at the token not yet consumed. Code that finds a fault in something already read has
    // to remember that token and use ErrorAt.
    [[noreturn]] void Error(const QString &message) const { ErrorAt(message, m_tok.line, m_tok.column); }
    [[noreturn]] static void ErrorAt(const QString &message, int line, int column)
    {
        throw EScriptCompileError(message, line, column);
    }
    // The common errors, each built outside the frames of the functions the
    // parser recurses through.
    [[noreturn]] void ErrorExpected(Tok expected) const;
    [[noreturn]] void ErrorExpectedIdent() const;
    [[noreturn]] void ErrorFound(const char *what) const; // "Očekáván <what>, nalezeno ..."
    [[noreturn]] static void ErrorUnknown(const QString &name, int line, int column);
    [[noreturn]] static void ErrorNotConstant(int line, int column);
    template <class N>
    static N *At(N *node, const Token &t)
    {
        // Stamps the position and returns the same pointer, so it can wrap a `new` expression. It
        // takes no ownership; the caller puts the result into a smart pointer.
        return At(node, t.line, t.column);
    }
    template <class N>
    static N *At(N *node, int line, int column)
    {
        node->line = line;
        node->column = column;
        return node;
    }

    // -- nesting
    // One more level of nesting while it lives: a statement, a factor of an
    // expression, a routine's body.
    class Level
    {
    public:
        // If EnterLevel throws, the object was never constructed and its destructor does not run.
        // EnterLevel raises the count only after its test has passed, so the count stays balanced
        // either way.
        explicit Level(Parser &parser) : m_parser(parser) { parser.EnterLevel(); }
        ~Level() { --m_parser.m_nesting; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &m_parser;
    };
    void EnterLevel();
    // Refuses a tree deeper than the limit, at the position of its root.
    static void CheckHeight(const Node &root);
    [[noreturn]] static void ErrorTooDeep(int line, int column);

    // -- types and heads
    ScriptTypeRef ParseType();
    ScriptTypeRef ResolveType(const QString &name, const Token &at) const;
    QList<ScriptParam> ParseParams();
    ScriptValue ParseConstValue();
    // A constant converted to a declared type.
    ScriptValue ParseConstValue(const ScriptTypeRef &type);

    // -- declarations
    void ParseConstSection(Scope *scope);
    void ParseVarSection(Scope *scope);
    void ParseTypeSection();
    void ParseRoutine(ScriptSignature::Kind kind);
    int AddSlot(Scope *scope, const QString &name, const ScriptTypeRef &type, const ScriptValue &init, const Token &at);
    void CheckNewName(Scope *scope, const QString &lower, const Token &at) const;

    // -- statements
    StmtPtr ParseBody(); // of the program or a routine
    StmtPtr ParseStatement();
    bool AtFlowWord() const;
    std::vector<StmtPtr> ParseStatementList(std::initializer_list<Tok> terminators);
    StmtPtr ParseCompound();
    StmtPtr ParseIf();
    StmtPtr ParseWhile();
    StmtPtr ParseRepeat();
    StmtPtr ParseFor();
    StmtPtr ParseCase();
    StmtPtr ParseTry();
    TryExceptStmt::Handler ParseHandler();
    StmtPtr ParseRaise();
    StmtPtr ParseFlow(const Token &t);
    StmtPtr ParseSimpleStatement();
    static void CheckTarget(const Expr &target, const Token &t);
    static StmtPtr MakeAssignment(ExprPtr target, ExprPtr value, const Token &t);

    // -- expressions
    ExprPtr ParseExpression();
    ExprPtr ParseOperands(int minLevel);
    ExprPtr ParseFactor();
    ExprPtr ParseLiteral();
    ExprPtr ParseUnary();
    ExprPtr ParseDesignator();
    bool ParseSelector(ExprPtr &e); // one ".Name(args)" or "[indices]"
    ExprPtr ResolveName(const Token &t, Callee &callee);
    ExprPtr ResolveEntry(const ScriptRegistry::Entry &e, const Token &t, Callee &callee);
    ExprPtr MakeCall(const Token &t, const Callee &callee, ExprList args);
    void NotConstant(const Token &t) const;
    ExprList ParseArgs(); // after '(' was seen: args and ')'
    ExprList ParseOptionalArgs();
    ExprPtr ParseArrayLiteral();
    // Keeps the position of `at` for errors, as the parser has usually moved past the constant by
    // the time it is evaluated.
    ScriptValue EvalConstant(const Expr &e, const Token &at) const { return EvalConstant(e, at.line, at.column); }
    ScriptValue EvalConstant(const Expr &e, int line, int column) const;
    std::unique_ptr<VarExpr> ResultVar(const Token &at) const;
    // Argument count and var arguments against a routine head.
    static void CheckArgs(const ScriptSignature &sig, const ExprList &args, int line, int column);

    ScriptLexer m_lexer;
    Token m_tok;
    // Meaningful only while m_hasPeek is set.
    Token m_peek;
    bool m_hasPeek = false;
    const ScriptRegistry &m_registry;
    // Not owned. Declarations are written into it while parsing goes on; the code for types,
    // defaults and names tests it for null, as those also occur in a routine head.
    ScriptProgram *m_program;
    // When set, a type name that is not known becomes a Variant carrying that name, where it would
    // otherwise be an error.
    bool m_lenientTypes;
    Scope *m_scope = nullptr;      // current routine, null in the main block
    // While set, variables, calls, host objects and member access are refused, so what remains can
    // be evaluated without a running program. ParseConstValue saves and restores it.
    bool m_constOnly = false;      // parsing a constant expression
    // Not owned: the nodes belong to the tree. A node listed here must stay alive until the list
    // is worked off at the end, so code that drops or replaces part of a tree must not drop such a
    // call.
    std::vector<ScriptCallExpr *> m_pending; // calls of routines not yet declared
    // Number of loop bodies around the current statement. Zero means that `break` and `continue`
    // are refused.
    int m_loopDepth = 0;
    // Changed only through Level, so that it also goes back down on the way out of a function with
    // several returns.
    int m_nesting = 0;
};

// ---------------------------------------------------------------- errors and nesting

void Parser::ErrorExpected(Tok expected) const
{
    Error(QStringLiteral("Očekáváno %1, nalezeno %2").arg(ScriptLexer::Describe(expected), Found()));
}

void Parser::ErrorExpectedIdent() const
{
    ErrorFound("identifikátor");
}

void Parser::ErrorFound(const char *what) const
{
    Error(QStringLiteral("Očekáván %1, nalezeno %2").arg(QString::fromUtf8(what), Found()));
}

void Parser::ErrorUnknown(const QString &name, int line, int column)
{
    ErrorAt(QStringLiteral("Neznámý identifikátor '%1'").arg(name), line, column);
}

void Parser::ErrorNotConstant(int line, int column)
{
    ErrorAt(QStringLiteral("Očekáván konstantní výraz"), line, column);
}

void Parser::ErrorTooDeep(int line, int column)
{
    ErrorAt(QStringLiteral("Příliš hluboké vnoření (nejvýše %1 úrovní)").arg(ScriptLimits::MaxNesting), line, column);
}

void Parser::EnterLevel()
{
    // Tested before the increment, so exactly MaxNesting levels may be open at once. The second
    // test covers a stack that runs short before the count does.
    if (m_nesting >= ScriptLimits::MaxNesting || ScriptStack::Exhausted())
        ErrorTooDeep(m_tok.line, m_tok.column);
    ++m_nesting;
}

void Parser::CheckHeight(const Node &root)
{
    // The position reported is that of the subtree's root, so the root must have its position set
    // before it gets here. A height equal to the limit still passes.
    if (root.height > ScriptLimits::MaxNesting)
        ErrorTooDeep(root.line, root.column);
}

// ---------------------------------------------------------------- types

ScriptTypeRef Parser::ResolveType(const QString &name, const Token &at) const
{
    const QString lower = Lower(name);
    // Types the program declares come first and so hide registered ones of the same name. There is
    // no program when only a head is parsed.
    if (m_program) {
        auto it = m_program->types.find(lower);
        if (it != m_program->types.end())
            return it->second;
    }
    ScriptTypeRef type;
    if (m_registry.FindType(name, type))
        return type;
    // The name is kept in the type reference although the kind falls back to Variant, so the
    // declared type can still be read from the signature.
    if (m_lenientTypes)
        return ScriptTypeRef::Of(ScriptTypeRef::Variant, name);
    ErrorAt(QStringLiteral("Neznámý typ '%1'").arg(name), at.line, at.column);
}

ScriptTypeRef Parser::ParseType()
{
    const Token t = m_tok;
    // The element type is parsed, which consumes it and checks its name, but the result is
    // dropped: `array of Integer` and `array of String` give the same type reference. A bare
    // `array` and `array of const` are accepted too.
    if (Accept(Tok::KwArray)) {
        if (Accept(Tok::KwOf)) {
            if (!Accept(Tok::KwConst))
                ParseType();
        }
        return ScriptTypeRef::Of(ScriptTypeRef::Array, QStringLiteral("array"));
    }
    if (Accept(Tok::KwSet)) {
        Expect(Tok::KwOf);
        ParseType();
        // A set has the kind Array as well and differs only in the name it carries.
        return ScriptTypeRef::Of(ScriptTypeRef::Array, QStringLiteral("set"));
    }
    if (Is(Tok::KwConst)) // "array of const" handled above; a bare const is no type
        Error(QStringLiteral("Očekáván typ"));
    const QString name = ExpectIdent();
    return ResolveType(name, t);
}

ScriptValue Parser::ParseConstValue()
{
    const Token t = m_tok;
    // The previous value is restored and not simply cleared, so a constant parsed inside another
    // constant expression would not lift the restriction early.
    const bool saved = m_constOnly;
    m_constOnly = true;
    ExprPtr e = ParseExpression();
    m_constOnly = saved;
    return EvalConstant(*e, t);
}

ScriptValue Parser::ParseConstValue(const ScriptTypeRef &type)
{
    const Token t = m_tok;
    // Parsed outside the try block, so a compile error from the expression keeps its own position;
    // only a failed conversion is reported at the start of the constant.
    ScriptValue value = ParseConstValue();
    try {
        // A string given for a declared type it can't be converted to is thus a compile error, not
        // a surprise at run time.
        return CoerceTo(std::move(value), type);
    } catch (const EScriptError &e) {
        ErrorAt(e.Message(), t.line, t.column);
    }
}

ScriptValue Parser::EvalConstant(const Expr &e, int line, int column) const
{
    // A literal or an already folded operand needs no evaluation. Anything else, such as `2 + 3 *
    // 4`, is run through the interpreter's own Eval and gives 14, so constants follow the same
    // arithmetic as running code.
    if (const ScriptValue *v = e.ConstValue())
        return *v;
    // The context wants a pointer to a termination flag; this one is never set, so evaluation
    // isn't cut short. The context has nothing else filled in here, so the expression must not
    // contain variables or calls.
    static std::atomic<bool> never{false};
    ExecContext ctx;
    ctx.terminated = &never;
    try {
        return e.Eval(ctx);
    } catch (const EScriptError &err) {
        // Evaluation errors, a division by zero for instance, are turned into compile errors at
        // the place of the constant.
        ErrorAt(err.Message(), line, column);
    }
}

QList<ScriptParam> Parser::ParseParams()
{
    QList<ScriptParam> params;
    // Missing parentheses and empty ones both mean no parameters.
    if (!Accept(Tok::LParen))
        return params;
    if (Accept(Tok::RParen))
        return params;
    for (;;) {
        bool byRef = false, isConst = false;
        if (Accept(Tok::KwVar))
            byRef = true;
        else if (Accept(Tok::KwConst))
            isConst = true;
        // One group shares its modifier, type and default. `var a, b: Integer` yields two
        // parameters, both by reference; `a, b: Integer = 5` gives each the default 5, evaluated
        // once.
        QStringList names{ExpectIdent()};
        while (Accept(Tok::Comma))
            names << ExpectIdent();
        // Without a colon the type stays as constructed, which is how an untyped parameter is
        // represented.
        ScriptTypeRef type;
        if (Accept(Tok::Colon))
            type = ParseType();
        ScriptValue def;
        bool hasDefault = false;
        if (Accept(Tok::Eq)) {
            def = ParseConstValue(type);
            hasDefault = true;
        }
        for (const QString &n : names) {
            ScriptParam p;
            p.name = n;
            p.type = type;
            p.byRef = byRef;
            p.isConst = isConst;
            p.hasDefault = hasDefault;
            p.defaultValue = def;
            params.append(p);
        }
        if (Accept(Tok::RParen))
            break;
        Expect(Tok::Semicolon);
    }
    // Arguments can be left out only from the end, so after the first default every later
    // parameter needs one too: `a: Integer = 1; b: Integer` is refused. CheckArgs relies on this
    // when it compares a mere count with RequiredCount.
    bool defaults = false;
    for (const ScriptParam &p : params) {
        if (defaults && !p.hasDefault)
            Error(QStringLiteral("Parametr %1 musí mít výchozí hodnotu").arg(p.name));
        defaults = defaults || p.hasDefault;
    }
    return params;
}

// Reads the part after the keyword, up to but not including the semicolon. Only a function states
// its result type; a constructor gets the kind Object without a class name.
ScriptSignature Parser::ParseHead(ScriptSignature::Kind kind)
{
    ScriptSignature sig;
    sig.kind = kind;
    sig.name = ExpectIdent();
    sig.params = ParseParams();
    if (kind == ScriptSignature::Function) {
        Expect(Tok::Colon);
        sig.result = ParseType();
    } else if (kind == ScriptSignature::Constructor) {
        sig.result = ScriptTypeRef::Of(ScriptTypeRef::Object);
    }
    return sig;
}

ScriptSignature Parser::ParseDeclaration()
{
    ScriptSignature::Kind kind;
    if (Accept(Tok::KwFunction))
        kind = ScriptSignature::Function;
    else if (Accept(Tok::KwProcedure))
        kind = ScriptSignature::Procedure;
    else if (Accept(Tok::KwConstructor))
        kind = ScriptSignature::Constructor;
    else
        Error(QStringLiteral("Očekáváno function, procedure nebo constructor"));
    ScriptSignature sig = ParseHead(kind);
    // The closing semicolon is optional here, unlike in a program, but nothing may follow it.
    Accept(Tok::Semicolon);
    if (!Is(Tok::End))
        Error(QStringLiteral("Neočekávaný text za deklarací: %1").arg(Found()));
    return sig;
}

// ---------------------------------------------------------------- declarations

void Parser::CheckNewName(Scope *scope, const QString &lower, const Token &at) const
{
    // A local name is compared only with its own routine's names, so it may hide a global one. At
    // program level variables, constants, routines and types share a single set of names. `lower`
    // must already be lower-cased, while the message shows the name as written.
    const bool taken = scope ? (scope->names.count(lower) > 0 || scope->consts.count(lower) > 0)
                             : (m_program->globalNames.count(lower) || m_program->consts.count(lower)
                                || m_program->routines.count(lower) || m_program->types.count(lower));
    if (taken)
        ErrorAt(QStringLiteral("Identifikátor '%1' je již deklarován").arg(at.text), at.line, at.column);
}

int Parser::AddSlot(Scope *scope, const QString &name, const ScriptTypeRef &type, const ScriptValue &init, const Token &at)
{
    const QString lower = Lower(name);
    CheckNewName(scope, lower, at);
    if (scope) {
        // The slot is the index the new entry is about to get, so it has to be taken before the
        // push. slotDefaults holds one starting value per slot.
        const int slot = int(scope->routine->slotDefaults.size());
        scope->routine->slotDefaults.push_back(init);
        scope->names[lower] = Local{slot, type, false};
        return slot;
    }
    const int slot = int(m_program->globals.size());
    // globals and globalTypes are indexed by the same slot and must grow together.
    m_program->globals.push_back(init);
    m_program->globalTypes.push_back(type);
    m_program->globalNames[lower] = ScriptProgram::Global{slot, type};
    return slot;
}

void Parser::ParseConstSection(Scope *scope)
{
    // The section has no closing word: it ends at the first token that is not an identifier, which
    // the caller then examines.
    while (Is(Tok::Ident)) {
        const Token t = Advance();
        ScriptTypeRef type;
        if (Accept(Tok::Colon))
            type = ParseType();
        Expect(Tok::Eq);
        const ScriptValue value = ParseConstValue(type); // untyped: a Variant
        Expect(Tok::Semicolon);
        const QString lower = Lower(t.text);
        // The name is entered only after its value was parsed. In `const A = A + 1` the A on the
        // right is therefore looked up outside: in a routine it can be a global constant, and if
        // there is none the name is unknown.
        CheckNewName(scope, lower, t);
        (scope ? scope->consts : m_program->consts)[lower] = value;
    }
}

void Parser::ParseVarSection(Scope *scope)
{
    while (Is(Tok::Ident)) {
        // The tokens are kept, not just the names, so that a duplicate in `a, b, a: Integer` is
        // reported at the third name and not at the end of the line.
        std::vector<Token> names{Advance()};
        while (Accept(Tok::Comma)) {
            if (!Is(Tok::Ident))
                ErrorExpectedIdent();
            names.push_back(Advance());
        }
        Expect(Tok::Colon);
        const ScriptTypeRef type = ParseType();
        // Gives a variable without an initializer the default value of its type. With one, the
        // constant is evaluated once and every name of the group starts with it.
        ScriptValue init = DefaultOf(type);
        if (Accept(Tok::Eq))
            init = ParseConstValue(type);
        Expect(Tok::Semicolon);
        for (const Token &n : names)
            AddSlot(scope, n.text, type, init, n);
    }
}

void Parser::ParseTypeSection()
{
    while (Is(Tok::Ident)) {
        const Token t = Advance();
        const QString lower = Lower(t.text);
        // Type sections occur only at program level, hence the null scope.
        CheckNewName(nullptr, lower, t);
        Expect(Tok::Eq);
        if (Accept(Tok::LParen)) {
            // An enumeration becomes plain integer constants: `TColor = (Red, Green)` defines Red
            // as 0 and Green as 1 among the program's constants, and TColor as an Integer type
            // with that name. Each item is stored at once, so a repeated item is caught by the
            // next check.
            qint64 ordinal = 0;
            do {
                const Token item = m_tok;
                const QString name = ExpectIdent();
                CheckNewName(nullptr, Lower(name), item);
                m_program->consts[Lower(name)] = ScriptValue(ordinal++);
            } while (Accept(Tok::Comma));
            Expect(Tok::RParen);
            m_program->types[lower] = ScriptTypeRef::Of(ScriptTypeRef::Integer, t.text);
        } else {
            m_program->types[lower] = ParseType();
        }
        Expect(Tok::Semicolon);
    }
}

void Parser::ParseRoutine(ScriptSignature::Kind kind)
{
    // The keyword is already consumed, so this is the routine's name; errors about the whole
    // declaration are reported here.
    const Token start = m_tok;
    if (m_scope)
        Error(QStringLiteral("Vnořené procedury nejsou podporovány"));
    ScriptSignature sig = ParseHead(kind);
    Expect(Tok::Semicolon);
    const QString lower = Lower(sig.name);
    ScriptRoutine *routine = nullptr;
    auto it = m_program->routines.find(lower);
    if (it != m_program->routines.end()) {
        // An entry without a body comes from a forward declaration and is completed in place.
        // Calls parsed in between were bound to this very object, so it must not be replaced by a
        // new one. An entry that has a body is a duplicate.
        routine = it->second.get();
        if (routine->body)
            ErrorAt(QStringLiteral("Identifikátor '%1' je již deklarován").arg(sig.name), start.line, start.column);
        if (routine->signature.params.size() != sig.params.size())
            ErrorAt(QStringLiteral("Hlavička '%1' neodpovídá předběžné deklaraci").arg(sig.name), start.line, start.column);
    } else {
        Token nameTok = start;
        nameTok.text = sig.name;
        CheckNewName(nullptr, lower, nameTok);
        auto owned = std::make_unique<ScriptRoutine>();
        routine = owned.get();
        // Registered before the body is parsed, so the routine can call itself. The map holds a
        // unique_ptr: the routine's address stays the same when the map grows, and bound calls
        // keep pointing to it.
        m_program->routines[lower] = std::move(owned);
    }
    routine->signature = sig;
    routine->line = start.line;
    routine->column = start.column;
    // `forward` is compared as text because it is an ordinary identifier to the lexer. The routine
    // stays without a body, which ParseProgram tests at the end.
    if (Is(Tok::Ident) && Lower(m_tok.text) == QLatin1String("forward")) {
        Advance();
        Expect(Tok::Semicolon);
        return;
    }
    // Slots are numbered from zero in a fixed order: parameters, then the result, then the local
    // variables. For `function F(a, b: Integer): Integer; var c: Integer;` a is 0, b is 1, the
    // result is 2 and c is 3.
    routine->slotDefaults.clear();
    Scope scope;
    scope.routine = routine;
    for (const ScriptParam &p : sig.params) {
        const QString pl = Lower(p.name);
        if (scope.names.count(pl))
            ErrorAt(QStringLiteral("Identifikátor '%1' je již deklarován").arg(p.name), start.line, start.column);
        scope.names[pl] = Local{int(routine->slotDefaults.size()), p.type, p.byRef};
        // Only a placeholder, which keeps the slot numbers in step with the parameter positions.
        routine->slotDefaults.push_back(ScriptValue());
    }
    if (kind == ScriptSignature::Function) {
        routine->resultSlot = int(routine->slotDefaults.size());
        // The result is an ordinary local variable under the name `result`. It is entered before
        // the local sections are read, so a function can't declare another local of that name.
        scope.names[QStringLiteral("result")] = Local{routine->resultSlot, sig.result, false};
        routine->slotDefaults.push_back(DefaultOf(sig.result));
    }
    // From here names are resolved in the routine first. It is set before the local sections, so
    // that a local constant can use one declared above it.
    m_scope = &scope;
    for (;;) {
        if (Accept(Tok::KwVar))
            ParseVarSection(&scope);
        else if (Accept(Tok::KwConst))
            ParseConstSection(&scope);
        else if (Is(Tok::KwProcedure) || Is(Tok::KwFunction))
            Error(QStringLiteral("Vnořené procedury nejsou podporovány"));
        else
            break;
    }
    if (!Is(Tok::KwBegin))
        ErrorExpected(Tok::KwBegin);
    routine->body = ParseBody();
    // The scope lives in this call's frame, so the pointer must be cleared before returning;
    // declarations after the routine belong to the program again.
    m_scope = nullptr;
    Expect(Tok::Semicolon);
}

void Parser::ParseProgram()
{
    if (Accept(Tok::KwProgram)) {
        ExpectIdent();
        Expect(Tok::Semicolon);
    }
    // Sections may come in any order and more than once. The loop is left only at `begin`, so main
    // is parsed last and sees all declarations.
    for (;;) {
        if (Accept(Tok::KwConst))
            ParseConstSection(nullptr);
        else if (Accept(Tok::KwVar))
            ParseVarSection(nullptr);
        else if (Accept(Tok::KwType))
            ParseTypeSection();
        else if (Accept(Tok::KwProcedure))
            ParseRoutine(ScriptSignature::Procedure);
        else if (Accept(Tok::KwFunction))
            ParseRoutine(ScriptSignature::Function);
        else if (Is(Tok::KwBegin))
            break;
        else
            ErrorExpected(Tok::KwBegin);
    }
    m_program->main = ParseBody();
    Expect(Tok::Dot);
    // Runs before the calls are bound, so that each of them gets a routine that has a body. A
    // routine declared forward and never completed is reported at its declaration.
    for (const auto &r : m_program->routines)
        if (!r.second->body)
            ErrorAt(QStringLiteral("Chybí tělo procedury '%1'").arg(r.second->signature.name), r.second->line,
                    r.second->column);
    // These calls were parsed before their routine was known, so neither the name nor the
    // arguments could be checked then. Both checks happen now, at the position of the call.
    // `Foo(1)` placed above `procedure Foo(a, b: Integer)` is thus still refused for its argument
    // count.
    for (ScriptCallExpr *call : m_pending) {
        auto it = m_program->routines.find(Lower(call->Name()));
        if (it == m_program->routines.end())
            ErrorUnknown(call->Name(), call->line, call->column);
        call->Bind(it->second.get());
        CheckArgs(call->Routine()->signature, call->Args(), call->line, call->column);
    }
}

ExprPtr Parser::ParseStandaloneExpression()
{
    ExprPtr e = ParseExpression();
    if (!Is(Tok::End))
        Error(QStringLiteral("Neočekávaný text za výrazem: %1").arg(Found()));
    // No declarations can follow an expression, so a name left open is simply unknown; the first
    // one in the list is reported.
    for (ScriptCallExpr *call : m_pending)
        ErrorUnknown(call->Name(), call->line, call->column);
    return e;
}

// ---------------------------------------------------------------- statements

StmtPtr Parser::ParseBody()
{
    // Body and main block enter through here and not through ParseStatement, so they need their
    // own level and their own height check.
    Level level(*this);
    StmtPtr body = ParseCompound();
    CheckHeight(*body);
    return body;
}

// Reads up to one of the terminators but doesn't consume it, so the caller can see which one it
// was. ParseTry depends on that to tell `except` from `finally`.
std::vector<StmtPtr> Parser::ParseStatementList(std::initializer_list<Tok> terminators)
{
    std::vector<StmtPtr> list;
    const auto atEnd = [&]() {
        for (Tok k : terminators)
            if (Is(k))
                return true;
        return false;
    };
    for (;;) {
        if (!atEnd()) {
            // An empty statement comes back as null and is left out of the list, so `begin a; ; b;
            // end` yields two statements.
            if (StmtPtr s = ParseStatement())
                list.push_back(std::move(s));
        }
        if (Accept(Tok::Semicolon))
            continue;
        // Two statements without a semicolon between them end here: after `a` in `a b` the next
        // token is neither a semicolon nor a terminator.
        if (!atEnd())
            ErrorExpected(Tok::Semicolon);
        return list;
    }
}

StmtPtr Parser::ParseCompound()
{
    const Token t = Expect(Tok::KwBegin);
    std::vector<StmtPtr> list = ParseStatementList({Tok::KwEnd});
    Expect(Tok::KwEnd);
    return StmtPtr(At(new BlockStmt(std::move(list)), t));
}

StmtPtr Parser::ParseStatement()
{
    Level level(*this);
    StmtPtr s;
    switch (m_tok.kind) {
    case Tok::KwBegin: s = ParseCompound(); break;
    case Tok::KwIf: s = ParseIf(); break;
    case Tok::KwWhile: s = ParseWhile(); break;
    case Tok::KwRepeat: s = ParseRepeat(); break;
    case Tok::KwFor: s = ParseFor(); break;
    case Tok::KwCase: s = ParseCase(); break;
    case Tok::KwTry: s = ParseTry(); break;
    case Tok::KwRaise: s = ParseRaise(); break;
    case Tok::Semicolon:
    case Tok::KwEnd:
    case Tok::KwElse:
    case Tok::KwUntil:
        // An empty statement: the token belongs to the enclosing construct and is left in place.
        // The caller gets null, so a branch or a loop body can be null, as in `if a then else b`.
        return nullptr;
    case Tok::Ident:
        // These words are not reserved in the lexer. At the start of a statement they are taken as
        // flow words before any name is looked up.
        s = AtFlowWord() ? ParseFlow(Advance()) : ParseSimpleStatement();
        break;
    default:
        ErrorFound("příkaz");
    }
    CheckHeight(*s);
    return s;
}

bool Parser::AtFlowWord() const
{
    const QString lower = Lower(m_tok.text);
    return lower == QLatin1String("exit") || lower == QLatin1String("break") || lower == QLatin1String("continue");
}

StmtPtr Parser::ParseFlow(const Token &t)
{
    const QString lower = Lower(t.text);
    if (lower == QLatin1String("exit")) {
        // `exit(value)` is turned into a FlowStmt that holds both the result variable and the
        // value. It is allowed only where there is a result slot, which a procedure and the main
        // block lack.
        if (Accept(Tok::LParen)) {
            if (!m_scope || m_scope->routine->resultSlot < 0)
                ErrorAt(QStringLiteral("Exit s hodnotou lze použít jen ve funkci"), t.line, t.column);
            ExprPtr value = ParseExpression();
            Expect(Tok::RParen);
            return StmtPtr(At(new FlowStmt(Flow::Exit, ResultVar(t), std::move(value)), t));
        }
        return StmtPtr(At(new FlowStmt(Flow::Exit, nullptr, nullptr), t));
    }
    if (m_loopDepth == 0)
        ErrorAt(QStringLiteral("%1 lze použít jen uvnitř cyklu").arg(t.text), t.line, t.column);
    return StmtPtr(At(new FlowStmt(lower == QLatin1String("break") ? Flow::Break : Flow::Continue, nullptr, nullptr), t));
}

// Needs a current routine with a result slot; both callers test that first.
std::unique_ptr<VarExpr> Parser::ResultVar(const Token &at) const
{
    auto *v = new LocalVarExpr(m_scope->routine->resultSlot, m_scope->routine->signature.result);
    return std::unique_ptr<VarExpr>(At(v, at));
}

StmtPtr Parser::ParseSimpleStatement()
{
    const Token t = m_tok;
    ExprPtr target;
    // Assigning to the function's own name sets its result.
    if (m_scope && m_scope->routine->resultSlot >= 0 && Lower(t.text) == Lower(m_scope->routine->signature.name)
        && PeekTok().kind == Tok::Assign) {
        Advance();
        target = ResultVar(t);
    } else {
        target = ParseDesignator();
    }
    if (Accept(Tok::Assign)) {
        CheckTarget(*target, t);
        ExprPtr value = ParseExpression();
        return MakeAssignment(std::move(target), std::move(value), t);
    }
    // A bare variable or constant does nothing and is refused as a statement. A bare unknown name
    // passes, because it may be a call of a routine declared further down.
    if (dynamic_cast<VarExpr *>(target.get()) || target->ConstValue())
        ErrorAt(QStringLiteral("Očekáván příkaz"), t.line, t.column);
    return StmtPtr(At(new ExprStmt(std::move(target)), t));
}

void Parser::CheckTarget(const Expr &target, const Token &t)
{
    // An unresolved name is parsed as a call to be bound later. On the left of `:=` it can be no
    // such call, so a misspelled variable is reported as unknown, which says more than the general
    // message below.
    if (auto *call = dynamic_cast<const ScriptCallExpr *>(&target); call && !call->Routine())
        ErrorUnknown(call->Name(), t.line, t.column);
    if (!target.CanStore())
        ErrorAt(QStringLiteral("Do výrazu nelze přiřadit hodnotu"), t.line, t.column);
}

StmtPtr Parser::MakeAssignment(ExprPtr target, ExprPtr value, const Token &t)
{
    // `s := s + x` with a String variable becomes an append to s. The left operand has to be the
    // same variable. `s := s + a + b` is parsed as a ChainExpr, not as a single Add node, so it
    // takes the plain assignment below.
    if (auto *var = dynamic_cast<VarExpr *>(target.get()); var && var->Type().kind == ScriptTypeRef::String) {
        if (auto *add = dynamic_cast<BinaryExpr<BinOp::Add> *>(value.get())) {
            auto *left = dynamic_cast<const VarExpr *>(add->Left());
            if (left && left->SameAs(*var)) {
                std::unique_ptr<VarExpr> v(static_cast<VarExpr *>(target.release()));
                // Takes the right operand out of the addition; the rest of it, with the second
                // reference to the variable, is freed together with `value`.
                return StmtPtr(At(new AppendStmt(std::move(v), add->TakeRight()), t));
            }
        }
    }
    return StmtPtr(At(new AssignStmt(std::move(target), std::move(value)), t));
}

StmtPtr Parser::ParseIf()
{
    const Token t = m_tok;
    std::vector<IfStmt::Branch> branches;
    StmtPtr otherwise;
    // The ladder "else if ... else if ..." is read in this loop, one level.
    for (;;) {
        // Consumes the `if`, on the first pass the one that brought us here and later the one
        // after `else`.
        Advance();
        IfStmt::Branch branch;
        branch.cond = ParseExpression();
        Expect(Tok::KwThen);
        // A nested `if` is parsed completely by this call, including its `else`. In `if a then if
        // b then x else y` the `else` therefore belongs to `if b`.
        branch.then = ParseStatement();
        branches.push_back(std::move(branch));
        if (!Accept(Tok::KwElse))
            break;
        if (!Is(Tok::KwIf)) {
            otherwise = ParseStatement();
            break;
        }
    }
    return StmtPtr(At(new IfStmt(std::move(branches), std::move(otherwise)), t));
}

StmtPtr Parser::ParseWhile()
{
    const Token t = Advance();
    ExprPtr cond = ParseExpression();
    Expect(Tok::KwDo);
    // Raised around the body only. It isn't restored when an error is thrown, as the whole parse
    // ends then.
    ++m_loopDepth;
    StmtPtr body = ParseStatement();
    --m_loopDepth;
    return StmtPtr(At(new WhileStmt(std::move(cond), std::move(body), false), t));
}

StmtPtr Parser::ParseRepeat()
{
    const Token t = Advance();
    ++m_loopDepth;
    std::vector<StmtPtr> list = ParseStatementList({Tok::KwUntil});
    --m_loopDepth;
    Expect(Tok::KwUntil);
    ExprPtr cond = ParseExpression();
    StmtPtr body(At(new BlockStmt(std::move(list)), t));
    // Both loops share WhileStmt; the last argument tells them apart and is true for `repeat`,
    // whose condition comes after the body. The statements between `repeat` and `until` need no
    // `begin`, so they are wrapped in a block here.
    return StmtPtr(At(new WhileStmt(std::move(cond), std::move(body), true), t));
}

StmtPtr Parser::ParseFor()
{
    const Token t = Advance();
    const Token varTok = m_tok;
    // Parsed as any designator and then tested, so `a[0]` or `x.y` fails the cast and is refused
    // as a loop variable.
    ExprPtr var = ParseDesignator();
    auto *v = dynamic_cast<VarExpr *>(var.get());
    if (!v)
        ErrorAt(QStringLiteral("Řídicí proměnná cyklu musí být proměnná"), varTok.line, varTok.column);
    // Ownership moves from the general pointer to the typed one; the cast above has already shown
    // that the type is right.
    std::unique_ptr<VarExpr> loopVar(static_cast<VarExpr *>(var.release()));
    Expect(Tok::Assign);
    ExprPtr from = ParseExpression();
    bool down = false;
    if (Accept(Tok::KwDownto))
        down = true;
    else
        Expect(Tok::KwTo);
    ExprPtr to = ParseExpression();
    Expect(Tok::KwDo);
    ++m_loopDepth;
    StmtPtr body = ParseStatement();
    --m_loopDepth;
    return StmtPtr(At(new ForStmt(std::move(loopVar), std::move(from), std::move(to), down, std::move(body)), t));
}

StmtPtr Parser::ParseCase()
{
    const Token t = Advance();
    ExprPtr selector = ParseExpression();
    Expect(Tok::KwOf);
    std::vector<CaseStmt::Branch> branches;
    StmtPtr otherwise;
    while (!Is(Tok::KwEnd) && !Is(Tok::KwElse)) {
        CaseStmt::Branch b;
        do {
            CaseStmt::Label l;
            // Labels are evaluated at compile time, so a label can be any constant expression but
            // no variable. In `1, 3..5:` the first label has only `from`, the second has from 3,
            // to 5 and `range` set.
            l.from = ParseConstValue();
            if (Accept(Tok::DotDot)) {
                l.to = ParseConstValue();
                l.range = true;
            }
            b.labels.push_back(std::move(l));
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        b.body = ParseStatement();
        branches.push_back(std::move(b));
        // The semicolon before `else` or `end` may be left out; after a branch without one only
        // those two can follow.
        if (!Accept(Tok::Semicolon))
            break;
    }
    if (Accept(Tok::KwElse)) {
        const Token e = m_tok;
        otherwise.reset(At(new BlockStmt(ParseStatementList({Tok::KwEnd})), e));
    }
    Expect(Tok::KwEnd);
    return StmtPtr(At(new CaseStmt(std::move(selector), std::move(branches), std::move(otherwise)), t));
}

StmtPtr Parser::ParseTry()
{
    const Token t = Advance();
    // The list stops at either word, and the next test decides which kind of statement this is;
    // one `try` can't have both parts.
    StmtPtr body(At(new BlockStmt(ParseStatementList({Tok::KwExcept, Tok::KwFinally})), t));
    if (Accept(Tok::KwFinally)) {
        const Token f = m_tok;
        StmtPtr fin(At(new BlockStmt(ParseStatementList({Tok::KwEnd})), f));
        Expect(Tok::KwEnd);
        return StmtPtr(At(new TryFinallyStmt(std::move(body), std::move(fin)), t));
    }
    const Token e = Expect(Tok::KwExcept);
    std::vector<TryExceptStmt::Handler> handlers;
    StmtPtr plain;
    // There are two forms: a list of `on` handlers, or plain statements for the whole except part.
    // Only one of `handlers` and `plain` is filled.
    if (Is(Tok::KwOn)) {
        while (Accept(Tok::KwOn)) {
            handlers.push_back(ParseHandler());
            if (!Accept(Tok::Semicolon))
                break;
        }
        if (Accept(Tok::KwElse)) {
            // The `else` part is appended as the last handler, with neither a class name nor a
            // variable set.
            TryExceptStmt::Handler h;
            const Token el = m_tok;
            h.body.reset(At(new BlockStmt(ParseStatementList({Tok::KwEnd})), el));
            handlers.push_back(std::move(h));
        }
    } else {
        plain.reset(At(new BlockStmt(ParseStatementList({Tok::KwEnd})), e));
    }
    Expect(Tok::KwEnd);
    return StmtPtr(At(new TryExceptStmt(std::move(body), std::move(handlers), std::move(plain)), t));
}

// After "on": [E:] Class do statement.
TryExceptStmt::Handler Parser::ParseHandler()
{
    TryExceptStmt::Handler h;
    const Token first = m_tok;
    QString name = ExpectIdent();
    QString varName;
    // One identifier alone is the class; only the colon shows that the first one was the variable.
    if (Accept(Tok::Colon)) {
        varName = name;
        name = ExpectIdent();
    }
    h.className = name;
    Expect(Tok::KwDo);
    // The handler's variable exists only inside the handler.
    const QString lowerVar = Lower(varName);
    // The variable has the kind Object and carries the class name as written; the name isn't
    // looked up here.
    ScriptTypeRef type = ScriptTypeRef::Of(ScriptTypeRef::Object, name);
    std::optional<Local> hiddenLocal;
    std::optional<ScriptProgram::Global> hiddenGlobal;
    if (!varName.isEmpty()) {
        if (m_scope) {
            auto old = m_scope->names.find(lowerVar);
            // Copied, since the entry is overwritten below. A variable of the same name is hidden
            // during the handler and gets its own slot back afterwards, so with x in slot 1 a
            // handler `on x: ...` may use slot 4, and x means slot 1 again after it.
            if (old != m_scope->names.end())
                hiddenLocal = old->second;
            // Always a new slot, so the handler can't overwrite the hidden variable. CheckNewName
            // is left out on purpose of hiding: a repeated name is allowed here.
            const int slot = int(m_scope->routine->slotDefaults.size());
            m_scope->routine->slotDefaults.push_back(ScriptValue::Nil());
            m_scope->names[lowerVar] = Local{slot, type, false};
            h.var.reset(At(new LocalVarExpr(slot, type), first));
        } else {
            auto old = m_program->globalNames.find(lowerVar);
            if (old != m_program->globalNames.end())
                hiddenGlobal = old->second;
            const int slot = int(m_program->globals.size());
            m_program->globals.push_back(ScriptValue::Nil());
            m_program->globalTypes.push_back(type);
            m_program->globalNames[lowerVar] = ScriptProgram::Global{slot, type};
            h.var.reset(At(new GlobalVarExpr(slot, type), first));
        }
    }
    h.body = ParseStatement();
    // Only the name is taken back. The slot stays reserved, because the handler's nodes refer to
    // it by number.
    if (!varName.isEmpty()) {
        if (m_scope) {
            if (hiddenLocal)
                m_scope->names[lowerVar] = *hiddenLocal;
            else
                m_scope->names.erase(lowerVar);
        } else {
            if (hiddenGlobal)
                m_program->globalNames[lowerVar] = *hiddenGlobal;
            else
                m_program->globalNames.erase(lowerVar);
        }
    }
    return h;
}

StmtPtr Parser::ParseRaise()
{
    const Token t = Advance();
    ExprPtr e;
    // `raise` without an expression is recognised by what follows it, and the node then gets a
    // null expression.
    if (!Is(Tok::Semicolon) && !Is(Tok::KwEnd) && !Is(Tok::KwElse) && !Is(Tok::KwUntil))
        e = ParseExpression();
    return StmtPtr(At(new RaiseStmt(std::move(e)), t));
}

// ---------------------------------------------------------------- expressions

ExprPtr Parser::ParseExpression()
{
    ExprPtr e = ParseOperands(0);
    CheckHeight(*e);
    return e;
}

// Factors joined by operators of `minLevel` and above (precedence
// climbing). Consecutive operators of one level make one chain; a single
// comparison is allowed.
ExprPtr Parser::ParseOperands(int minLevel)
{
    // For `1 + 2 * 3 - 4` the first operand is 1. After `+` the call for level 2 returns `2 * 3`
    // as one node, then `-` continues the same level with 4. The result is a chain that starts
    // with 1 and has two links, `+ (2 * 3)` and `- 4`.
    ExprPtr left = ParseFactor();
    for (;;) {
        const BinaryOperator *first = BinaryOperatorOf(m_tok.kind);
        if (!first || first->level < minLevel)
            return left;
        const int level = first->level;
        std::vector<ChainExpr::Link> links;
        for (const BinaryOperator *op = first; op && op->level == level;) {
            // The link remembers the operator's own position, taken before the token is consumed,
            // so an error can point at the operator that caused it.
            ChainExpr::Link link{op->step, nullptr, Node()};
            At(&link.at, m_tok);
            Advance();
            // Asks only for tighter operators, which leaves operators of the same level to this
            // loop and makes them group from the left: `8 - 3 - 2` is 3, not 7.
            link.right = ParseOperands(level + 1);
            links.push_back(std::move(link));
            // Null after a comparison, so `a = b = c` makes no chain; the second `=` is left for
            // the caller, which doesn't expect it.
            op = level > 0 ? BinaryOperatorOf(m_tok.kind) : nullptr;
        }
        if (links.size() == 1) {
            left = first->make(std::move(left), std::move(links[0].right));
            At(left.get(), links[0].at.line, links[0].at.column);
        } else {
            // Copied before `links` is moved into the chain.
            const Node at = links[0].at;
            left.reset(At(new ChainExpr(std::move(left), std::move(links)), at.line, at.column));
        }
        // Every other level goes round again, as a looser operator may follow: in `2 * 3 + 4` the
        // product becomes the left operand of the addition.
        if (level == 0)
            return left;
    }
}

ExprPtr Parser::ParseFactor()
{
    // Parentheses leave no node behind, so the tree's height alone would not limit them: `((1))`
    // is a single node but takes three levels here.
    Level level(*this);
    ExprPtr e;
    switch (m_tok.kind) {
    case Tok::LParen:
        Advance();
        // The closing height check of ParseFactor covers this operand, so ParseOperands is called
        // directly.
        e = ParseOperands(0);
        Expect(Tok::RParen);
        break;
    case Tok::KwNot:
    case Tok::Minus:
    case Tok::Plus:
        e = ParseUnary();
        break;
    case Tok::LBracket:
        e = ParseArrayLiteral();
        break;
    case Tok::Ident:
        e = ParseDesignator();
        break;
    default:
        e = ParseLiteral();
        break;
    }
    CheckHeight(*e);
    return e;
}

ExprPtr Parser::ParseLiteral()
{
    ScriptValue value;
    switch (m_tok.kind) {
    case Tok::IntLit: value = ScriptValue(m_tok.intValue); break;
    case Tok::FloatLit: value = ScriptValue(m_tok.floatValue); break;
    case Tok::StrLit: value = ScriptValue(m_tok.text); break;
    case Tok::KwNil: value = ScriptValue::Nil(); break;
    default: ErrorFound("výraz");
    }
    // Consumed only after the value was copied out of m_tok, which this call overwrites.
    const Token t = Advance();
    return ExprPtr(At(new ConstExpr(std::move(value)), t));
}

// not, unary minus and plus; a constant operand is folded at once.
ExprPtr Parser::ParseUnary()
{
    const Token t = Advance();
    // The operand is a single factor, so the sign binds tighter than any binary operator: `-a * b`
    // is `(-a) * b`, and `not a = b` is `(not a) = b`.
    ExprPtr operand = ParseFactor();
    if (t.kind == Tok::Plus)
        return operand;
    // Asked before the operand is moved into the new node. Folding makes `-5` a constant like 5,
    // so it also counts as constant inside an array literal.
    const bool constant = operand->ConstValue() != nullptr;
    ExprPtr e;
    if (t.kind == Tok::KwNot)
        e.reset(At(new UnaryExpr<true>(std::move(operand)), t));
    else
        e.reset(At(new UnaryExpr<false>(std::move(operand)), t));
    if (constant)
        return ExprPtr(At(new ConstExpr(EvalConstant(*e, t)), t));
    return e;
}

ExprPtr Parser::ParseArrayLiteral()
{
    const Token t = Expect(Tok::LBracket);
    std::vector<ArrayLiteralExpr::Item> items;
    // Stays true for an empty list, so `[]` is folded into a constant too. A single item that
    // isn't constant, at either end of a range, keeps the whole literal as a node evaluated at run
    // time.
    bool constant = true;
    if (!Is(Tok::RBracket)) {
        do {
            ArrayLiteralExpr::Item item;
            item.from = ParseExpression();
            if (Accept(Tok::DotDot))
                item.to = ParseExpression();
            constant = constant && item.from->ConstValue() && (!item.to || item.to->ConstValue());
            items.push_back(std::move(item));
        } while (Accept(Tok::Comma));
    }
    Expect(Tok::RBracket);
    ExprPtr owned(At(new ArrayLiteralExpr(std::move(items)), t));
    if (constant)
        return ExprPtr(At(new ConstExpr(EvalConstant(*owned, t)), t));
    return owned;
}

ExprList Parser::ParseArgs()
{
    ExprList args;
    if (Accept(Tok::RParen))
        return args;
    do
        args.push_back(ParseExpression());
    while (Accept(Tok::Comma));
    Expect(Tok::RParen);
    return args;
}

ExprList Parser::ParseOptionalArgs()
{
    if (Accept(Tok::LParen))
        return ParseArgs();
    return {};
}

void Parser::CheckArgs(const ScriptSignature &sig, const ExprList &args, int line, int column)
{
    // With `(a: Integer; b: Integer = 2)` one or two arguments are accepted. The count has to be
    // checked first, since the loop below indexes the parameters by argument number.
    if (int(args.size()) > sig.params.size() || int(args.size()) < sig.RequiredCount())
        ErrorAt(QStringLiteral("Nesprávný počet parametrů pro %1").arg(sig.name), line, column);
    for (size_t i = 0; i < args.size(); ++i)
        if (sig.params[int(i)].byRef && !args[i]->CanStore())
            ErrorAt(QStringLiteral("Parametr %1 musí být proměnná").arg(sig.params[int(i)].name), args[i]->line,
                    args[i]->column);
}

void Parser::NotConstant(const Token &t) const
{
    if (m_constOnly)
        ErrorNotConstant(t.line, t.column);
}

// A name as a value; a name that takes arguments only fills `callee` (the
// arguments are parsed after this frame is gone).
ExprPtr Parser::ResolveName(const Token &t, Callee &callee)
{
    // The order of the lookups is the visibility rule: the routine's own names, then the
    // program's, then the registry. An inner name hides an outer one because the search stops at
    // the first hit.
    const QString lower = Lower(t.text);
    if (m_scope) {
        if (auto c = m_scope->consts.find(lower); c != m_scope->consts.end())
            return ExprPtr(At(new ConstExpr(c->second), t));
        auto it = m_scope->names.find(lower);
        if (it != m_scope->names.end()) {
            NotConstant(t);
            const Local &l = it->second;
            // Reading and assigning through such a parameter has to reach the caller's variable,
            // hence a different node for the same kind of slot.
            if (l.byRef)
                return ExprPtr(At(new RefVarExpr(l.slot, l.type), t));
            return ExprPtr(At(new LocalVarExpr(l.slot, l.type), t));
        }
    }
    if (m_program) {
        if (auto it = m_program->consts.find(lower); it != m_program->consts.end())
            return ExprPtr(At(new ConstExpr(it->second), t));
        if (auto it = m_program->globalNames.find(lower); it != m_program->globalNames.end()) {
            NotConstant(t);
            return ExprPtr(At(new GlobalVarExpr(it->second.slot, it->second.type), t));
        }
        if (auto it = m_program->routines.find(lower); it != m_program->routines.end()) {
            NotConstant(t);
            callee.kind = Callee::Routine;
            callee.routine = it->second.get();
            return nullptr;
        }
    }
    if (const ScriptRegistry::Entry *e = m_registry.Find(t.text))
        return ResolveEntry(*e, t, callee);
    // A constant is needed at once and a head has no program behind it, so in both cases a later
    // declaration can't help.
    if (!m_program || m_constOnly)
        ErrorUnknown(t.text, t.line, t.column);
    // A routine the program declares further down.
    callee.kind = Callee::Later;
    return nullptr;
}

ExprPtr Parser::ResolveEntry(const ScriptRegistry::Entry &e, const Token &t, Callee &callee)
{
    switch (e.kind) {
    case ScriptRegistry::Entry::Const:
        return ExprPtr(At(new ConstExpr(e.value), t));
    case ScriptRegistry::Entry::Variable:
        NotConstant(t);
        return ExprPtr(At(new CellVarExpr(e.cell, e.type), t));
    case ScriptRegistry::Entry::Object:
        NotConstant(t);
        // The value is known now and goes into the tree as a constant, but the check above still
        // keeps host objects out of constant expressions.
        return ExprPtr(At(new ConstExpr(e.value), t));
    case ScriptRegistry::Entry::Function:
        NotConstant(t);
        callee.kind = Callee::Host;
        callee.function = e.function;
        return nullptr;
    case ScriptRegistry::Entry::Class: {
        NotConstant(t);
        // A class is usable only as `Class.Constructor`. The position of the constructor's name is
        // saved in `callee`, so that a wrong argument count is reported there, while the node
        // itself gets the position of the class name.
        Expect(Tok::Dot);
        const Token m = m_tok;
        const QString member = ExpectIdent();
        const ScriptFunction *ctor = m_registry.FindMethod(e.cls->Name(), Lower(member));
        if (!ctor || ctor->signature.kind != ScriptSignature::Constructor)
            ErrorAt(QStringLiteral("Třída %1 nemá konstruktor %2").arg(e.cls->Name(), member), m.line, m.column);
        callee.kind = Callee::Constructor;
        callee.function = ctor;
        callee.cls = e.cls;
        callee.line = m.line;
        callee.column = m.column;
        return nullptr;
    }
    case ScriptRegistry::Entry::Type:
        break;
    }
    ErrorAt(QStringLiteral("Typ '%1' nelze použít jako hodnotu").arg(t.text), t.line, t.column);
}

ExprPtr Parser::MakeCall(const Token &t, const Callee &callee, ExprList args)
{
    switch (callee.kind) {
    case Callee::Routine: {
        auto call = std::make_unique<ScriptCallExpr>(t.text, std::move(args));
        At(call.get(), t);
        call->Bind(callee.routine);
        // The arguments were moved into the node above, so they are read back from it. For host
        // functions the check comes before the move.
        CheckArgs(callee.routine->signature, call->Args(), t.line, t.column);
        return call;
    }
    case Callee::Later: {
        auto call = std::make_unique<ScriptCallExpr>(t.text, std::move(args));
        At(call.get(), t);
        // The node keeps its address while its owner is moved around in the tree, so the raw
        // pointer stays usable.
        m_pending.push_back(call.get());
        return call;
    }
    case Callee::Host:
        CheckArgs(callee.function->signature, args, t.line, t.column);
        return ExprPtr(At(new HostCallExpr(callee.function, std::move(args)), t));
    case Callee::Constructor:
        CheckArgs(callee.function->signature, args, callee.line, callee.column);
        return ExprPtr(At(new ConstructorExpr(callee.cls, callee.function, std::move(args)), t));
    case Callee::None:
        break;
    }
    return nullptr;
}

ExprPtr Parser::ParseDesignator()
{
    const Token t = Expect(Tok::Ident);
    Callee callee;
    ExprPtr e = ResolveName(t, callee);
    // A null result means that `callee` is filled in. Parentheses are optional, so `Foo` and
    // `Foo()` are the same call.
    if (!e)
        e = MakeCall(t, callee, ParseOptionalArgs());
    // Each selector wraps the expression in another node. `a.b.c.d` grows the tree in a loop,
    // without recursion, so Level doesn't notice it and the height has to be checked after every
    // step.
    while (ParseSelector(e))
        CheckHeight(*e);
    return e;
}

// Replaces `e` by a node that owns the old one, and returns false with nothing consumed when no
// selector follows.
bool Parser::ParseSelector(ExprPtr &e)
{
    const Token p = m_tok;
    if (Accept(Tok::Dot)) {
        // Member access is refused in a constant expression; indexing is not, so an element of a
        // constant array can be used there.
        if (m_constOnly)
            ErrorNotConstant(p.line, p.column);
        const Token m = m_tok;
        const QString name = ExpectIdent();
        // Kept separately because an empty argument list alone can't tell `x.Name` from
        // `x.Name()`.
        bool parens = false;
        ExprList args;
        if (Accept(Tok::LParen)) {
            parens = true;
            args = ParseArgs();
        }
        e.reset(At(new MemberExpr(std::move(e), name, std::move(args), parens), m));
        return true;
    }
    if (Accept(Tok::LBracket)) {
        ExprList indices;
        do
            indices.push_back(ParseExpression());
        while (Accept(Tok::Comma));
        Expect(Tok::RBracket);
        // Positioned at the bracket, while a member gets the position of its name, so errors in a
        // long designator point at the selector concerned.
        e.reset(At(new IndexExpr(std::move(e), std::move(indices)), p));
        return true;
    }
    return false;
}

} // namespace

namespace ScriptCompiler {

std::unique_ptr<ScriptProgram> CompileProgram(const QString &text, Script &script)
{
    // Set up before the parser, whose nesting test asks ScriptStack, and kept until the parser is
    // gone.
    ScriptStack::Scope stack;
    auto program = std::make_unique<ScriptProgram>();
    Parser parser(text, script, program.get(), false);
    parser.ParseProgram();
    // A program is returned only when it was parsed completely; if an error is thrown the
    // half-built one is freed on the way out.
    return program;
}

ExprPtr CompileExpression(const QString &text, Script &script, ScriptProgram &program)
{
    ScriptStack::Scope stack;
    // Names are resolved against the given program, and variables are stored in the tree as its
    // slot numbers, so the expression has to be evaluated with that same program. Parsing an
    // expression declares nothing in it.
    Parser parser(text, script, &program, false);
    return parser.ParseStandaloneExpression();
}

ScriptSignature ParseSignature(const QString &declaration, const ScriptRegistry &types)
{
    ScriptStack::Scope stack;
    // There is no program here, so types and default values are looked up in the registry alone,
    // and a type it doesn't know is accepted as a Variant.
    Parser parser(declaration, types, nullptr, true);
    return parser.ParseDeclaration();
}

} // namespace ScriptCompiler
