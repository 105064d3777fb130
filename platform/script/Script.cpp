/*
 * Ties a script's text, its compiled program and a cache of compiled expressions together and runs
 * them. Run and CallFunction compile the text when there is no program yet, while Evaluate works
 * without one. All three count themselves in m_running through ScriptRunGuard, and as long as that
 * count is above zero CheckNotRunning makes Clear, SetText and Compile throw. Variables are looked
 * up among the program's globals first and then in the registry.
 */
#include "platform/script/Script.h"

#include "core/base/UMEQuestions.h"
#include "platform/script/ScriptNodes.h"

#include <QCoreApplication>

#include <memory>
#include <unordered_map>

// Counts the running calls of a script, so that its program cannot be
// replaced under them.
class ScriptRunGuard
{
public:
    explicit ScriptRunGuard(Script &script) : m_script(script) { ++m_script.m_running; }
    // Being a destructor, it also restores the count when a script error leaves the call as an
    // exception.
    ~ScriptRunGuard() { --m_script.m_running; }
    ScriptRunGuard(const ScriptRunGuard &) = delete;
    ScriptRunGuard &operator=(const ScriptRunGuard &) = delete;

private:
    Script &m_script;
};

void Script::CheckNotRunning() const
{
    if (m_running > 0)
        throw EScriptError(QStringLiteral("Skript nelze měnit, dokud běží"));
}

Script::Script(const ScriptRegistry *parent) : ScriptRegistry(parent)
{
    ScriptModules::ApplyTo(*this);
}

Script::~Script() = default;

void Script::Clear()
{
    CheckNotRunning();
    m_program.reset();
    m_expressions.reset();
    m_text.clear();
    ClearRegistrations();
    ScriptModules::ApplyTo(*this);
}

void Script::SetText(const QString &text)
{
    CheckNotRunning();
    m_text = text;
    m_program.reset();
    // Needed besides the pointer check in Evaluate: a new program may get the address of the old
    // one, and the stale expressions would then look valid.
    m_expressions.reset();
}

void Script::Compile()
{
    CheckNotRunning();
    // The old program goes first, so after a compile error the script has none and IsCompiled() is
    // false.
    m_program.reset();
    m_expressions.reset();
    m_program = ScriptCompiler::CompileProgram(m_text, *this);
}

void Script::Run()
{
    if (!m_program)
        Compile();
    ScriptRunGuard running(*this);
    // Only the outermost call clears the flag. A Run nested in a running script must not cancel a
    // Terminate() meant for the whole.
    if (m_running == 1)
        m_terminated.store(false, std::memory_order_relaxed);
    m_program->Execute(*this, *m_program->main);
}

struct Script::ExpressionCache
{
    static constexpr size_t MaxExpressions = 4096;

    const ScriptProgram *Program = nullptr;
    quint64 Generation = 0;
    ScriptProgram Empty; // the program of expressions without a compiled text
    std::unordered_map<QString, std::shared_ptr<const Expr>> Compiled;
};

ScriptValue Script::Evaluate(const QString &expression)
{
    // Taken before the references below, as SetText, Compile or Clear from within the expression
    // would destroy what they refer to.
    ScriptRunGuard running(*this);
    if (!m_expressions)
        m_expressions = std::make_unique<ExpressionCache>();
    ExpressionCache &cache = *m_expressions;
    ScriptProgram &program = m_program ? *m_program : cache.Empty;
    // A full cache is emptied as a whole, which keeps a script that builds ever new expressions
    // from growing it without bound.
    if (cache.Program != &program || cache.Generation != Generation() || cache.Compiled.size() >= cache.MaxExpressions) {
        cache.Compiled.clear();
        cache.Program = &program;
        cache.Generation = Generation();
    }
    auto found = cache.Compiled.find(expression);
    if (found == cache.Compiled.end())
        found = cache.Compiled.emplace(expression, ScriptCompiler::CompileExpression(expression, *this, program)).first;
    // Held here: evaluating may run code that evaluates other expressions
    // and so clears the cache.
    const std::shared_ptr<const Expr> expr = found->second;
    return program.Evaluate(*this, *expr);
}

ScriptValue Script::CallFunction(const QString &name, const QList<ScriptValue> &args)
{
    if (!m_program)
        Compile();
    // Routine names are stored in lower case, so the call ignores case.
    auto it = m_program->routines.find(name.toLower());
    if (it == m_program->routines.end())
        throw EScriptRuntimeError(QStringLiteral("Skript nemá funkci %1").arg(name));
    ScriptRunGuard running(*this);
    return m_program->Call(*this, *it->second, args);
}

ScriptValue Script::Variable(const QString &name) const
{
    // A global of the program hides a registered name that is spelled the same.
    if (m_program) {
        auto it = m_program->globalNames.find(name.toLower());
        if (it != m_program->globalNames.end())
            return m_program->globals[size_t(it->second.slot)];
    }
    if (const Entry *e = Find(name)) {
        if (e->kind == Entry::Variable)
            return *e->cell;
        if (e->kind == Entry::Const || e->kind == Entry::Object)
            return e->value;
    }
    throw EScriptRuntimeError(QStringLiteral("Neznámá proměnná %1").arg(name));
}

// An existing variable keeps its type and the value is converted to it; a name that is no variable
// is registered as a new Variant.
void Script::SetVariable(const QString &name, const ScriptValue &value)
{
    if (m_program) {
        auto it = m_program->globalNames.find(name.toLower());
        if (it != m_program->globalNames.end()) {
            m_program->globals[size_t(it->second.slot)] = CoerceTo(value, it->second.type);
            return;
        }
    }
    if (const Entry *e = Find(name); e && e->kind == Entry::Variable) {
        *e->cell = CoerceTo(value, e->type);
        return;
    }
    AddVariable(name, QStringLiteral("Variant"), value);
}

void Script::ShowMessage(const QString &text)
{
    if (m_showMessage) {
        m_showMessage(text);
        return;
    }
    TMEQuestion q;
    q.Text = text;
    q.Flags = MEMsgFlags::mbOK; // the caption is the program's title
    MEQuestions().Ask(q);
}
