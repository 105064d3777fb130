/*
 * Runs a compiled script as a tree: expressions return a value from Eval, statements return a Flow
 * from Exec, and both reach variables through the ExecContext handed down. Each parent takes over
 * its finished children and sets its height above theirs, so trees are built from the leaves up.
 * Operators try plain integers first and leave the rest to ScriptOps. Break, Continue and Exit
 * travel as returned Flow values, while errors travel as EScriptRuntimeError and keep the first
 * position a node adds. Routines, classes and host functions are held by bare pointer, so their
 * owners must outlive the tree.
 */
#pragma once
// Expression and statement nodes of compiled scripts (internal).

#include "platform/script/ScriptProgram.h"

#include <typeinfo>

// ---------------------------------------------------------------- values

class ConstExpr final : public Expr
{
public:
    explicit ConstExpr(ScriptValue v) : m_value(std::move(v)) {}
    ScriptValue Eval(ExecContext &) const override { return m_value; }
    // Non-null here, unlike in the base class, so a caller can recognise a constant and read it
    // without an ExecContext. The pointer is good as long as this node lives.
    const ScriptValue *ConstValue() const override { return &m_value; }

private:
    ScriptValue m_value;
};

// Storing into a typed variable: the fast path keeps a value of the
// declared type as it is.
inline bool FitsType(const ScriptValue &value, const ScriptTypeRef &type)
{
    // False does not prove a mismatch: kinds not tested here, such as Array or Object, take the
    // CoerceTo path even when the value already matches. The integer 5 fits Integer and Variant,
    // but not String.
    return type.kind == ScriptTypeRef::Variant
        || (type.kind == ScriptTypeRef::Integer && value.Type() == ScriptValueType::Integer)
        || (type.kind == ScriptTypeRef::String && value.Type() == ScriptValueType::String);
}

// The conversion is complete before the slot is assigned, so if CoerceTo throws, the variable
// keeps its old value.
inline void StoreTyped(ScriptValue &slot, ScriptValue &&value, const ScriptTypeRef &type)
{
    if (FitsType(value, type))
        slot = std::move(value);
    else
        slot = CoerceTo(std::move(value), type);
}

// Base of the variable nodes. A subclass supplies the storage through Ref, and reading and typed
// storing follow from it. Ref must not return null here, because Eval and Store dereference it
// unchecked.
class VarExpr : public Expr
{
public:
    explicit VarExpr(ScriptTypeRef type) : m_type(std::move(type)) {}
    ScriptValue Eval(ExecContext &ctx) const override { return *Ref(ctx); }
    bool CanStore() const override { return true; }
    // Works for every subclass through Ref, so a store to a local, a global, a var parameter or a
    // host cell is converted to the declared type by the same rule.
    void Store(ExecContext &ctx, ScriptValue value) const override { StoreTyped(*Ref(ctx), std::move(value), m_type); }
    const ScriptTypeRef &Type() const { return m_type; }
    // Whether two nodes name the same variable.
    bool SameAs(const VarExpr &other) const { return typeid(*this) == typeid(other) && Key() == other.Key(); }

protected:
    // The slot number or cell address that, with the node's class, names
    // the variable.
    virtual quintptr Key() const = 0;

private:
    ScriptTypeRef m_type;
};

// The slot is an index into the frame that ctx.locals points to at that moment, so the same node
// reads a different variable in each activation of a recursive routine.
class LocalVarExpr final : public VarExpr
{
public:
    LocalVarExpr(int slot, ScriptTypeRef type) : VarExpr(std::move(type)), m_slot(slot) {}
    // Gives the same result as the base Eval but indexes the frame directly, saving the virtual
    // call to Ref on a very common read.
    ScriptValue Eval(ExecContext &ctx) const override { return ctx.locals[m_slot]; }
    ScriptValue *Ref(ExecContext &ctx) const override { return &ctx.locals[m_slot]; }
    // Local slot 3 and global slot 3 have the same key. SameAs tells them apart by comparing the
    // node class first.
    quintptr Key() const override { return quintptr(m_slot); }

private:
    int m_slot;
};

// Like LocalVarExpr, but the index counts from ctx.globals, which does not change with the routine
// being run.
class GlobalVarExpr final : public VarExpr
{
public:
    GlobalVarExpr(int slot, ScriptTypeRef type) : VarExpr(std::move(type)), m_slot(slot) {}
    ScriptValue Eval(ExecContext &ctx) const override { return ctx.globals[m_slot]; }
    ScriptValue *Ref(ExecContext &ctx) const override { return &ctx.globals[m_slot]; }
    quintptr Key() const override { return quintptr(m_slot); }

private:
    int m_slot;
};

// A var parameter: the frame slot refers to the caller's variable.
class RefVarExpr final : public VarExpr
{
public:
    RefVarExpr(int slot, ScriptTypeRef type) : VarExpr(std::move(type)), m_slot(slot) {}
    // Goes through the reference held in the slot, so the caller's variable is read as it is now
    // and not as it was when the call began. The slot must already hold a reference when this
    // runs.
    ScriptValue Eval(ExecContext &ctx) const override { return *ctx.locals[m_slot].RawRef(); }
    ScriptValue *Ref(ExecContext &ctx) const override { return ctx.locals[m_slot].RawRef(); }
    quintptr Key() const override { return quintptr(m_slot); }

private:
    int m_slot;
};

// A variable registered by the host.
class CellVarExpr final : public VarExpr
{
public:
    // Sharing ownership keeps the cell alive for this node even when the registry drops or
    // replaces the variable. A tree compiled before a replacement goes on using the old cell.
    CellVarExpr(std::shared_ptr<ScriptValue> cell, ScriptTypeRef type) : VarExpr(std::move(type)), m_cell(std::move(cell)) {}
    ScriptValue *Ref(ExecContext &) const override { return m_cell.get(); }
    // The cell address serves as the key, so two names registered with separate cells are
    // different variables even if their values are equal.
    quintptr Key() const override { return quintptr(m_cell.get()); }

private:
    std::shared_ptr<ScriptValue> m_cell;
};

// ---------------------------------------------------------------- operators

enum class BinOp : quint8 { Add, Sub, Mul, Div, IntDiv, Mod, Xor, Shl, Shr, Eq, NotEq, Less, Greater, LessEq, GreaterEq, In };

// The operator's work on two values that the fast path does not take; an
// error gets the position of `at`.
template <BinOp Op>
ScriptValue SlowBinary(const ScriptValue &a, const ScriptValue &b, const Node &at)
{
    using R = ScriptOps::Relation;
    // Op is a template constant, so each instance runs just one of these cases. The try covers the
    // operator alone; the operands were evaluated by the caller and their errors do not pass
    // through here.
    try {
        switch (Op) {
        case BinOp::Add: return ScriptOps::Add(a, b);
        case BinOp::Sub: return ScriptOps::Subtract(a, b);
        case BinOp::Mul: return ScriptOps::Multiply(a, b);
        case BinOp::Div: return ScriptOps::Divide(a, b);
        case BinOp::IntDiv: return ScriptOps::IntDivide(a, b);
        case BinOp::Mod: return ScriptOps::Modulo(a, b);
        case BinOp::Xor: return ScriptOps::Xor(a, b);
        case BinOp::Shl: return ScriptOps::ShiftLeft(a, b);
        case BinOp::Shr: return ScriptOps::ShiftRight(a, b);
        case BinOp::Eq: return ScriptValue(ScriptOps::Compare(a, b, R::Equal));
        case BinOp::NotEq: return ScriptValue(ScriptOps::Compare(a, b, R::NotEqual));
        case BinOp::Less: return ScriptValue(ScriptOps::Compare(a, b, R::Less));
        case BinOp::Greater: return ScriptValue(ScriptOps::Compare(a, b, R::Greater));
        case BinOp::LessEq: return ScriptValue(ScriptOps::Compare(a, b, R::LessEqual));
        case BinOp::GreaterEq: return ScriptValue(ScriptOps::Compare(a, b, R::GreaterEqual));
        case BinOp::In: return ScriptValue(ScriptOps::In(a, b));
        }
    } catch (EScriptRuntimeError &e) {
        at.Rethrow(e);
    }
    // Not reached for any BinOp, since every case returns and Rethrow does not come back. It gives
    // the function a value on its formal last path.
    return ScriptValue();
}

// The operator's work on two values: integers directly, the rest by the
// Variant rules.
template <BinOp Op>
inline ScriptValue ApplyBinary(const ScriptValue &a, const ScriptValue &b, const Node &at)
{
    // Operators missing from this list, such as Div, Xor, the shifts and In, go to SlowBinary even
    // for two integers. `if constexpr` leaves just the one matching calculation in each instance.
    if constexpr (Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul || Op == BinOp::Eq || Op == BinOp::NotEq
                  || Op == BinOp::Less || Op == BinOp::Greater || Op == BinOp::LessEq || Op == BinOp::GreaterEq
                  || Op == BinOp::IntDiv || Op == BinOp::Mod) {
        if (a.Type() == ScriptValueType::Integer && b.Type() == ScriptValueType::Integer) {
            // Add, Sub and Mul below work on quint64 because signed overflow is undefined in C++,
            // while unsigned arithmetic wraps. The largest qint64 plus 1 therefore becomes the
            // smallest qint64.
            const qint64 x = a.RawInt(), y = b.RawInt();
            if constexpr (Op == BinOp::Add)
                return ScriptValue(qint64(quint64(x) + quint64(y)));
            if constexpr (Op == BinOp::Sub)
                return ScriptValue(qint64(quint64(x) - quint64(y)));
            if constexpr (Op == BinOp::Mul)
                return ScriptValue(qint64(quint64(x) * quint64(y)));
            if constexpr (Op == BinOp::Eq)
                return ScriptValue(x == y);
            if constexpr (Op == BinOp::NotEq)
                return ScriptValue(x != y);
            if constexpr (Op == BinOp::Less)
                return ScriptValue(x < y);
            if constexpr (Op == BinOp::Greater)
                return ScriptValue(x > y);
            if constexpr (Op == BinOp::LessEq)
                return ScriptValue(x <= y);
            if constexpr (Op == BinOp::GreaterEq)
                return ScriptValue(x >= y);
            if constexpr (Op == BinOp::IntDiv) {
                // Only a positive divisor is handled here: 7 div 2 gives 3. Zero would trap and
                // the smallest qint64 divided by -1 would overflow, so zero and all negative
                // divisors go to SlowBinary.
                if (y > 0)
                    return ScriptValue(x / y);
            }
            if constexpr (Op == BinOp::Mod) {
                // The same guard as for division, since x % 0 and the smallest qint64 % -1 are
                // undefined too. With y > 0 the sign follows x: -7 mod 2 gives -1.
                if (y > 0)
                    return ScriptValue(x % y);
            }
        }
    }
    return SlowBinary<Op>(a, b, at);
}

// Two operands of an operator. Its Step serves as a link of a ChainExpr.
class OperatorExpr : public Expr
{
public:
    OperatorExpr(ExprPtr l, ExprPtr r) : m_l(std::move(l)), m_r(std::move(r))
    {
        // Two leaves of height 1 give an operator of height 2. If one operand already has height
        // 5, the result is 6, as the deeper side decides.
        Above(m_l.get());
        Above(m_r.get());
    }

protected:
    ExprPtr m_l;
    ExprPtr m_r;
};

template <BinOp Op>
class BinaryExpr final : public OperatorExpr
{
public:
    using OperatorExpr::OperatorExpr;
    const Expr *Left() const { return m_l.get(); }
    // Moves the right operand out and leaves null behind. Eval would then dereference null, so the
    // node may only be thrown away afterwards.
    ExprPtr TakeRight() { return std::move(m_r); }
    ScriptValue Eval(ExecContext &ctx) const override
    {
        // Two separate statements fix the order left, then right. Passing both Eval calls as
        // arguments of one call would leave their order to the compiler, which matters when
        // operands have side effects.
        const ScriptValue a = m_l->Eval(ctx);
        const ScriptValue b = m_r->Eval(ctx);
        return ApplyBinary<Op>(a, b, *this);
    }
    // The same work as Eval with the left value already known. The operator's position comes in as
    // `at` because a chain link has no BinaryExpr object of its own.
    static ScriptValue Step(ExecContext &ctx, const ScriptValue &a, const Expr &right, const Node &at)
    {
        const ScriptValue b = right.Eval(ctx);
        return ApplyBinary<Op>(a, b, at);
    }
};

// `and` / `or`: Boolean operands are evaluated left to right and the right
// one only when it matters; integers combine bit by bit.
template <bool IsAnd>
class LogicalExpr final : public OperatorExpr
{
public:
    using OperatorExpr::OperatorExpr;
    ScriptValue Eval(ExecContext &ctx) const override
    {
        const ScriptValue a = m_l->Eval(ctx);
        return Step(ctx, a, *m_r, *this);
    }
    static ScriptValue Step(ExecContext &ctx, const ScriptValue &a, const Expr &right, const Node &at)
    {
        // `false and x` and `true or x` are settled by the left value, so x is not evaluated at
        // all. An integer on the left does not cut short: with `0 and f()`, f still runs.
        if (a.Type() == ScriptValueType::Boolean && (IsAnd ? a.RawInt() == 0 : a.RawInt() != 0))
            return a;
        const ScriptValue b = right.Eval(ctx);
        // The left value did not decide the outcome, so the right one is the outcome: `true and b`
        // is b, and `false or b` is b.
        if (a.Type() == ScriptValueType::Boolean && b.Type() == ScriptValueType::Boolean)
            return b;
        try {
            // At least one operand is not Boolean here. Two integers are combined by bits, so 6
            // and 3 gives 2, and 6 or 3 gives 7.
            return IsAnd ? ScriptOps::And(a, b) : ScriptOps::Or(a, b);
        } catch (EScriptRuntimeError &e) {
            at.Rethrow(e);
        }
    }
};

// a + b - c ...: three or more operands joined by operators of one
// precedence, evaluated from left to right in a loop, so that a long chain
// needs no deep recursion.
class ChainExpr final : public Expr
{
public:
    using Step = ScriptValue (*)(ExecContext &ctx, const ScriptValue &left, const Expr &right, const Node &at);
    struct Link
    {
        // A plain function pointer to a Step such as BinaryExpr's or LogicalExpr's, so links of
        // one chain can mix operators, as + and - do.
        Step step;
        ExprPtr right;
        Node at; // the operator
    };
    ChainExpr(ExprPtr first, std::vector<Link> links) : m_first(std::move(first)), m_links(std::move(links))
    {
        // Every operand sits directly below the chain, so a + b - c over three leaves has height
        // 2. Nested binary nodes would give 3 and grow by one with each further operand.
        Above(m_first.get());
        for (const Link &link : m_links)
            Above(link.right.get());
    }
    ScriptValue Eval(ExecContext &ctx) const override
    {
        ScriptValue value = m_first->Eval(ctx);
        // For 10 - 3 + 2 the value goes 10, 7, 9. Each link passes its own operator position, so
        // an error points at the operator that failed. In a chain of `or`, once the value is true
        // the remaining links still run, but each returns at once without evaluating its operand.
        for (const Link &link : m_links)
            value = link.step(ctx, value, *link.right, link.at);
        return value;
    }

private:
    ExprPtr m_first;
    std::vector<Link> m_links;
};

template <bool IsNot>
class UnaryExpr final : public Expr
{
public:
    explicit UnaryExpr(ExprPtr e) : m_e(std::move(e)) { Above(m_e.get()); }
    ScriptValue Eval(ExecContext &ctx) const override
    {
        // Evaluated outside the try, so an error raised inside the operand is not given the
        // position of this operator.
        const ScriptValue a = m_e->Eval(ctx);
        try {
            return IsNot ? ScriptOps::Not(a) : ScriptOps::Negate(a);
        } catch (EScriptRuntimeError &e) {
            Rethrow(e);
        }
    }

private:
    ExprPtr m_e;
};

// [a, b, c..d]: an open array (ranges are expanded).
class ArrayLiteralExpr final : public Expr
{
public:
    struct Item
    {
        ExprPtr from;
        ExprPtr to; // ranges only
    };
    explicit ArrayLiteralExpr(std::vector<Item> items) : m_items(std::move(items))
    {
        for (const Item &item : m_items) {
            Above(item.from.get());
            // Null for a single element; Above ignores null, so no test is needed here.
            Above(item.to.get());
        }
    }
    ScriptValue Eval(ExecContext &ctx) const override;

private:
    std::vector<Item> m_items;
};

// ---------------------------------------------------------------- calls

class ScriptCallExpr final : public Expr
{
public:
    ScriptCallExpr(QString name, ExprList args) : m_name(std::move(name)), m_args(std::move(args)) { AboveAll(m_args); }
    ScriptValue Eval(ExecContext &ctx) const override;
    const QString &Name() const { return m_name; }
    const ExprList &Args() const { return m_args; }
    // Stores the routine's address, not its body, so a call can be bound while the body is still
    // uncompiled. It has to be bound before it is evaluated, as the pointer starts as null.
    void Bind(const ScriptRoutine *routine) { m_routine = routine; }
    const ScriptRoutine *Routine() const { return m_routine; }

private:
    QString m_name;
    ExprList m_args;
    const ScriptRoutine *m_routine = nullptr;
};

class HostCallExpr final : public Expr
{
public:
    HostCallExpr(const ScriptFunction *fn, ExprList args) : m_fn(fn), m_args(std::move(args)) { AboveAll(m_args); }
    // The null argument means there is no object: plain functions have no Self. This node serves
    // as the position for errors of the call.
    ScriptValue Eval(ExecContext &ctx) const override { return CallHostFunction(ctx, *m_fn, m_args, nullptr, *this); }

private:
    const ScriptFunction *m_fn;
    ExprList m_args;
};

// obj.Name, obj.Name(args): a property or a method, found by the object's
// class when the program runs.
class MemberExpr final : public Expr
{
public:
    MemberExpr(ExprPtr object, QString name, ExprList args, bool hasParens)
        : m_object(std::move(object)), m_name(std::move(name)), m_lower(m_name.toLower()), m_args(std::move(args)),
          m_hasParens(hasParens)
    {
        Above(m_object.get());
        AboveAll(m_args);
    }
    ScriptValue Eval(ExecContext &ctx) const override;
    // Parentheses mark a call, so `obj.Name() := x` has no place to store, while `obj.Name := x`
    // may be a property.
    bool CanStore() const override { return !m_hasParens; }
    void Store(ExecContext &ctx, ScriptValue value) const override;
    // obj.Name[index] when Name is an indexed property; false otherwise
    // (then the caller indexes the member's value).
    bool IndexedGet(ExecContext &ctx, const ExprList &indices, ScriptValue &result) const;
    bool IndexedSet(ExecContext &ctx, const ExprList &indices, ScriptValue &value) const;
    bool HasParens() const { return m_hasParens; }

private:
    ScriptValue Object(ExecContext &ctx) const;
    // The member of the object's class, looked up once per class.
    void Lookup(ExecContext &ctx, const ScriptClass *cls) const;

    ExprPtr m_object;
    // Mutable so that const evaluation can refill the cache. Running one tree therefore may write
    // to it, and two threads must not evaluate the same tree at once without a lock around it. The
    // pointers refer to registry-owned items and are not owned here.
    mutable const ScriptClass *m_cachedClass = nullptr;
    mutable const ScriptFunction *m_cachedMethod = nullptr;
    mutable const ScriptProperty *m_cachedProperty = nullptr;
    // Must stay declared before m_lower: members are initialized in declaration order, and the
    // constructor computes m_lower from m_name.
    QString m_name;
    QString m_lower;
    ExprList m_args;
    bool m_hasParens;
};

class IndexExpr final : public Expr
{
public:
    IndexExpr(ExprPtr base, ExprList indices) : m_base(std::move(base)), m_indices(std::move(indices))
    {
        Above(m_base.get());
        AboveAll(m_indices);
    }
    ScriptValue Eval(ExecContext &ctx) const override;
    // Answers true without looking at the base, so this answer alone does not prove that the base
    // accepts an element.
    bool CanStore() const override { return true; }
    void Store(ExecContext &ctx, ScriptValue value) const override;

private:
    ExprPtr m_base;
    ExprList m_indices;
};

class ConstructorExpr final : public Expr
{
public:
    ConstructorExpr(const ScriptClass *cls, const ScriptFunction *ctor, ExprList args)
        : m_class(cls), m_ctor(ctor), m_args(std::move(args))
    {
        AboveAll(m_args);
    }
    ScriptValue Eval(ExecContext &ctx) const override;

private:
    // The class and its constructor belong to the registry; deleting or replacing them leaves this
    // node unusable.
    const ScriptClass *m_class;
    const ScriptFunction *m_ctor;
    ExprList m_args;
};

// ---------------------------------------------------------------- statements

// Runs a nested statement (a loop body, a branch) so that an error without
// a position gets that statement's position.
inline Flow ExecChild(const Stmt *s, ExecContext &ctx)
{
    // An empty body or a missing branch is null and counts as a statement that ran normally.
    if (!s)
        return Flow::Normal;
    try {
        return s->Exec(ctx);
    } catch (EScriptRuntimeError &e) {
        // An error that got a position deeper down keeps it. Rethrow does not return, which is why
        // no value follows.
        s->Rethrow(e);
    }
}

class ExprStmt final : public Stmt
{
public:
    explicit ExprStmt(ExprPtr e) : m_e(std::move(e)) { Above(m_e.get()); }
    Flow Exec(ExecContext &ctx) const override
    {
        // The result is dropped; the expression runs for its effects.
        m_e->Eval(ctx);
        return Flow::Normal;
    }

private:
    ExprPtr m_e;
};

class AssignStmt final : public Stmt
{
public:
    AssignStmt(ExprPtr target, ExprPtr value) : m_target(std::move(target)), m_value(std::move(value))
    {
        Above(m_target.get());
        Above(m_value.get());
    }
    Flow Exec(ExecContext &ctx) const override
    {
        // The value is computed in full before Store begins, so in x := x + 1 the right side sees
        // the old x, and an error there leaves the target untouched.
        m_target->Store(ctx, m_value->Eval(ctx));
        return Flow::Normal;
    }

private:
    ExprPtr m_target;
    ExprPtr m_value;
};

// s := s + x on a string variable appends in place.
class AppendStmt final : public Stmt
{
public:
    // Copying the old string on every pass gets costly in loops: adding one character 1000 times
    // would copy 0 + 1 + ... + 999 = 499500 characters.
    AppendStmt(std::unique_ptr<VarExpr> target, ExprPtr tail) : m_target(std::move(target)), m_tail(std::move(tail))
    {
        Above(m_target.get());
        Above(m_tail.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    // A VarExpr and not just any Expr, since appending in place needs the variable's own storage,
    // which Ref gives.
    std::unique_ptr<VarExpr> m_target;
    ExprPtr m_tail; // x
};

class BlockStmt final : public Stmt
{
public:
    explicit BlockStmt(std::vector<StmtPtr> list) : m_list(std::move(list)) { AboveAll(m_list); }
    Flow Exec(ExecContext &ctx) const override
    {
        // Entries must not be null: AboveAll would accept one, but this loop calls Exec without a
        // test.
        for (const StmtPtr &s : m_list) {
            try {
                const Flow f = s->Exec(ctx);
                // The rest of the block is skipped and the reason is handed up, so that an
                // enclosing loop or routine can act on it.
                if (f != Flow::Normal)
                    return f;
            } catch (EScriptRuntimeError &e) {
                s->Rethrow(e);
            }
        }
        return Flow::Normal;
    }

private:
    std::vector<StmtPtr> m_list;
};

// if ... then ... else if ... then ... else ...: the branches of an else-if
// ladder sit side by side, so that a long ladder needs no deep recursion.
class IfStmt final : public Stmt
{
public:
    struct Branch
    {
        ExprPtr cond;
        StmtPtr then;
    };
    // `branches` holds at least the `if` branch.
    IfStmt(std::vector<Branch> branches, StmtPtr otherwise)
        : m_if(std::move(branches.front())), m_elseIfs(std::make_move_iterator(branches.begin() + 1),
                                                        std::make_move_iterator(branches.end())),
          m_else(std::move(otherwise))
    {
        // All conditions and bodies are direct children, so 300 else-if branches over bodies of
        // height 2 still give height 3. Nested as else inside else, they would pass the limit of
        // 200.
        Above(m_if.cond.get());
        Above(m_if.then.get());
        for (const Branch &b : m_elseIfs) {
            Above(b.cond.get());
            Above(b.then.get());
        }
        Above(m_else.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    Branch m_if;
    std::vector<Branch> m_elseIfs;
    StmtPtr m_else;
};

class WhileStmt final : public Stmt
{
public:
    WhileStmt(ExprPtr cond, StmtPtr body, bool isRepeat) : m_cond(std::move(cond)), m_body(std::move(body)), m_repeat(isRepeat)
    {
        Above(m_cond.get());
        // The body may be null, as in a loop that does nothing; it then adds no height.
        Above(m_body.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    ExprPtr m_cond;
    StmtPtr m_body;
    bool m_repeat; // repeat ... until cond
};

class ForStmt final : public Stmt
{
public:
    ForStmt(std::unique_ptr<VarExpr> var, ExprPtr from, ExprPtr to, bool down, StmtPtr body)
        : m_var(std::move(var)), m_from(std::move(from)), m_to(std::move(to)), m_down(down), m_body(std::move(body))
    {
        Above(m_var.get());
        Above(m_from.get());
        Above(m_to.get());
        Above(m_body.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    // Held as a VarExpr so that the loop has a real variable to count in, with a declared type and
    // storage reachable through Ref.
    std::unique_ptr<VarExpr> m_var;
    ExprPtr m_from;
    ExprPtr m_to;
    bool m_down;
    StmtPtr m_body;
};

class CaseStmt final : public Stmt
{
public:
    struct Label
    {
        // Labels hold finished values, not expressions, so nothing is evaluated for them at run
        // time and they add no height.
        ScriptValue from;
        ScriptValue to;
        bool range = false;
    };
    struct Branch
    {
        std::vector<Label> labels;
        StmtPtr body;
    };
    CaseStmt(ExprPtr selector, std::vector<Branch> branches, StmtPtr otherwise)
        : m_selector(std::move(selector)), m_branches(std::move(branches)), m_else(std::move(otherwise))
    {
        Above(m_selector.get());
        for (const Branch &b : m_branches)
            Above(b.body.get());
        Above(m_else.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    ExprPtr m_selector;
    std::vector<Branch> m_branches;
    StmtPtr m_else;
};

class TryExceptStmt final : public Stmt
{
public:
    struct Handler
    {
        QString className;               // empty: catch-all else branch
        // Null when the handler gives the exception no name; the constructor passes it to Above,
        // which allows that.
        std::unique_ptr<VarExpr> var;    // on E: ...
        StmtPtr body;
    };
    TryExceptStmt(StmtPtr body, std::vector<Handler> handlers, StmtPtr plain)
        : m_body(std::move(body)), m_handlers(std::move(handlers)), m_plain(std::move(plain))
    {
        Above(m_body.get());
        for (const Handler &h : m_handlers) {
            Above(h.var.get());
            Above(h.body.get());
        }
        Above(m_plain.get());
    }
    Flow Exec(ExecContext &ctx) const override;

private:
    Flow Handle(ExecContext &ctx, const EScriptRuntimeError &error) const;

    StmtPtr m_body;
    std::vector<Handler> m_handlers; // `on` handlers, then an optional `else` (className empty)
    StmtPtr m_plain;                 // except without `on`
};

class TryFinallyStmt final : public Stmt
{
public:
    TryFinallyStmt(StmtPtr body, StmtPtr fin) : m_body(std::move(body)), m_finally(std::move(fin))
    {
        Above(m_body.get());
        Above(m_finally.get());
    }
    // Break, Continue and Exit leave the body as an ordinary return and not as an exception, so
    // both ways out concern this statement.
    Flow Exec(ExecContext &ctx) const override;

private:
    StmtPtr m_body;
    StmtPtr m_finally;
};

class RaiseStmt final : public Stmt
{
public:
    explicit RaiseStmt(ExprPtr e) : m_e(std::move(e)) { Above(m_e.get()); }
    Flow Exec(ExecContext &ctx) const override;

private:
    // With no expression, the error to raise again comes from ctx.handling, which is set while an
    // except block runs.
    ExprPtr m_e; // null: re-raise
};

class FlowStmt final : public Stmt
{
public:
    FlowStmt(Flow f, std::unique_ptr<VarExpr> result, ExprPtr value)
        : m_flow(f), m_result(std::move(result)), m_value(std::move(value))
    {
        Above(m_result.get());
        Above(m_value.get());
    }
    Flow Exec(ExecContext &ctx) const override
    {
        // Exit(5) stores 5 in the result variable, converted to its declared type, and then
        // returns the flow. A value requires a result variable: m_result is dereferenced whenever
        // m_value is set.
        if (m_value)
            m_result->Store(ctx, m_value->Eval(ctx));
        return m_flow;
    }

private:
    Flow m_flow;
    std::unique_ptr<VarExpr> m_result; // Exit(value)
    ExprPtr m_value;
};

// The object an `on E: Exception do` handler sees.
struct ScriptExceptionObject
{
    QString className;
    QString message;
};
