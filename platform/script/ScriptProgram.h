#pragma once
// The compiled form of a script (internal to the interpreter): a tree of
// expression and statement nodes whose names are all resolved to frame
// slots, registered items or routines before the program runs.

#include "platform/script/Script.h"

#include <atomic>
#include <memory>
#include <vector>

class ScriptRoutine;

// Run-time state of one execution.
struct ExecContext
{
    Script *script = nullptr;
    ScriptValue *locals = nullptr;  // the current routine's frame
    ScriptValue *globals = nullptr;
    std::atomic<bool> *terminated = nullptr;
    qint64 steps = 0;
    qint64 stepLimit = 0;  // 0 = none
    int depth = 0;
    std::exception_ptr handling; // the error an except block handles (for `raise;`)

    void Step(int line, int column)
    {
        if (terminated->load(std::memory_order_relaxed) || (stepLimit && ++steps > stepLimit))
            Abort(line, column);
    }
    [[noreturn]] void Abort(int line, int column);
};

struct Node
{
    int line = 0;
    int column = 0;
    // Levels from this node down to its deepest leaf. The compiler keeps it
    // within the nesting limit, which bounds the interpreter's recursion
    // inside one routine (and the destruction of the tree).
    int height = 1;
    // Adds this node's position to an error that has none yet.
    [[noreturn]] void Rethrow(EScriptRuntimeError &e) const;

protected:
    // Puts this node above a child (which may be null).
    void Above(const Node *child)
    {
        if (child && child->height >= height)
            height = child->height + 1;
    }
    template <class Ptr>
    void AboveAll(const std::vector<Ptr> &children)
    {
        for (const Ptr &child : children)
            Above(child.get());
    }
};

class Expr : public Node
{
public:
    virtual ~Expr() = default;
    virtual ScriptValue Eval(ExecContext &ctx) const = 0;
    // The storage of a plain variable (for var parameters and loops).
    virtual ScriptValue *Ref(ExecContext &) const { return nullptr; }
    virtual bool CanStore() const { return false; }
    virtual void Store(ExecContext &ctx, ScriptValue value) const;
    // A constant's value, when the node is one.
    virtual const ScriptValue *ConstValue() const { return nullptr; }
};
using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>;

enum class Flow : quint8 { Normal, Break, Continue, Exit };

class Stmt : public Node
{
public:
    virtual ~Stmt() = default;
    virtual Flow Exec(ExecContext &ctx) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

// A routine written in the script.
class ScriptRoutine
{
public:
    ScriptSignature signature;
    int line = 0;
    int column = 0;
    int resultSlot = -1;              // functions only
    std::vector<ScriptValue> slotDefaults; // parameters first, then locals
    StmtPtr body;                     // null until its body is compiled

    ScriptValue Invoke(ExecContext &ctx, ScriptValue *args, int count, const Node &at) const;
};

// Converts a value to a declared type (assignment and argument passing).
ScriptValue CoerceTo(ScriptValue value, const ScriptTypeRef &type);
// The value a variable of the type starts with.
ScriptValue DefaultOf(const ScriptTypeRef &type);
// Runs a host callback; its own errors reach the script as run-time errors
// with their message unchanged and the position of `at`.
ScriptValue InvokeHost(const ScriptCallback &callback, ScriptCall &call, const Node &at);
// Calls a host function or method: converts the arguments to the declared
// parameter types, appends defaults, writes var arguments back.
ScriptValue CallHostFunction(ExecContext &ctx, const ScriptFunction &fn, const ExprList &args,
                             const ScriptValue *self, const Node &at);

class ScriptProgram
{
public:
    struct Global
    {
        int slot;
        ScriptTypeRef type;
    };
    std::unordered_map<QString, Global> globalNames; // lower-case
    std::unordered_map<QString, ScriptValue> consts;
    std::unordered_map<QString, ScriptTypeRef> types;
    std::unordered_map<QString, std::unique_ptr<ScriptRoutine>> routines;
    std::vector<ScriptValue> globals;
    std::vector<ScriptTypeRef> globalTypes;
    StmtPtr main;

    // Runs a statement or evaluates an expression in a fresh context.
    void Execute(Script &script, const Stmt &stmt);
    ScriptValue Evaluate(Script &script, const Expr &expr);
    ScriptValue Call(Script &script, const ScriptRoutine &routine, QList<ScriptValue> args);

private:
    ExecContext MakeContext(Script &script);
};

// Compiles a whole program, or one expression in a program's context.
namespace ScriptCompiler {
std::unique_ptr<ScriptProgram> CompileProgram(const QString &text, Script &script);
ExprPtr CompileExpression(const QString &text, Script &script, ScriptProgram &program);
// The head of a host declaration.
ScriptSignature ParseSignature(const QString &declaration, const ScriptRegistry &types);
} // namespace ScriptCompiler
