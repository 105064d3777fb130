#pragma once
// One script: its registrations (it is a ScriptRegistry), its program text,
// the compiled program and the program's variables. Load a text, compile it
// (EScriptCompileError with line and column), run it (EScriptRuntimeError
// with line and column), then read or set its variables, call its
// functions or evaluate an expression in the context of the program.
//
// A script reaches only what is registered: the language itself has no
// file, process or network access. A running script can be stopped from
// another thread with Terminate() or by a step limit. While it runs, its
// text and registrations stay as they are (SetText, Compile and Clear
// refuse).

#include "platform/script/ScriptRegistry.h"

#include <atomic>
#include <functional>

class ScriptProgram;

class Script : public ScriptRegistry
{
public:
    // A script whose names resolve through `parent` (the built-ins when
    // none is given). The extension modules are applied at once.
    explicit Script(const ScriptRegistry *parent = nullptr);
    ~Script() override;

    // Drops the program, the registrations and the variables, then applies
    // the extension modules again.
    void Clear();

    void SetText(const QString &text);
    const QString &Text() const { return m_text; }

    // Compiles the text. Raises EScriptCompileError.
    void Compile();
    bool IsCompiled() const { return m_program != nullptr; }
    // Compiles when needed, then runs the main block. Raises
    // EScriptRuntimeError, EScriptAborted or EScriptCompileError.
    void Run();
    // Evaluates one expression with the names of the last compiled program
    // (its variables keep the values its run left).
    ScriptValue Evaluate(const QString &expression);
    // Calls a function or procedure of the program.
    ScriptValue CallFunction(const QString &name, const QList<ScriptValue> &args = {});

    // A variable of the program, else a registered variable.
    ScriptValue Variable(const QString &name) const;
    void SetVariable(const QString &name, const ScriptValue &value);

    // Stops the running program at the next loop step or call (thread-safe).
    void Terminate() { m_terminated.store(true, std::memory_order_relaxed); }
    bool IsTerminated() const { return m_terminated.load(std::memory_order_relaxed); }
    // At most this many loop iterations and calls per run (0 = unlimited).
    void SetMaxSteps(qint64 steps) { m_maxSteps = steps; }
    qint64 MaxSteps() const { return m_maxSteps; }

    // ShowMessage of the scripts. Without a handler it goes to the
    // program's question interface.
    using MessageHandler = std::function<void(const QString &)>;
    void SetShowMessageHandler(MessageHandler handler) { m_showMessage = std::move(handler); }
    void ShowMessage(const QString &text);

    // Internal: the run-time state shared with the interpreter.
    std::atomic<bool> &TerminatedFlag() { return m_terminated; }
    ScriptProgram *Program() const { return m_program.get(); }

private:
    // Expressions compiled once and evaluated again (a report evaluates the
    // same few for every record); dropped when the program or the
    // registrations change.
    struct ExpressionCache;

    QString m_text;
    std::unique_ptr<ScriptProgram> m_program;
    std::unique_ptr<ExpressionCache> m_expressions;
    std::atomic<bool> m_terminated{false};
    qint64 m_maxSteps = 0;
    MessageHandler m_showMessage;
    int m_running = 0; // nesting of Run, Evaluate and CallFunction

    friend class ScriptRunGuard;
    void CheckNotRunning() const;
};
