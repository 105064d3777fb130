// Execution of compiled scripts.

#include "platform/script/ScriptLimits.h"
#include "platform/script/ScriptNodes.h"
#include "platform/script/ScriptStack.h"

namespace {

// Compared with ctx.depth, which FrameGuard raises for script routines. Host functions are checked
// against it but do not add to it.
constexpr int MaxCallDepth = 1000;
// The limit for one a..b range of an array literal; the size of the whole array is checked
// separately.
constexpr qint64 MaxRangeItems = 65536;

[[noreturn]] void RuntimeError(const Node &at, const QString &message)
{
    throw EScriptRuntimeError(message, at.line, at.column);
}

// Restores the caller's frame and call depth on every way out of a call.
class FrameGuard
{
public:
    // The old frame is saved in the initializer list, before the body overwrites ctx.locals.
    // Arguments have to be evaluated before the guard is made, because they refer to the caller's
    // variables.
    FrameGuard(ExecContext &ctx, ScriptValue *frame) : m_ctx(ctx), m_saved(ctx.locals)
    {
        ctx.locals = frame;
        ++ctx.depth;
    }
    ~FrameGuard()
    {
        m_ctx.locals = m_saved;
        --m_ctx.depth;
    }
    FrameGuard(const FrameGuard &) = delete;
    FrameGuard &operator=(const FrameGuard &) = delete;

private:
    ExecContext &m_ctx;
    ScriptValue *m_saved;
};

// Argument storage that avoids the heap for the usual few arguments.
class ArgBuffer
{
public:
    explicit ArgBuffer(int n)
    {
        if (n > int(std::size(m_small))) {
            m_big.resize(size_t(n));
            m_data = m_big.data();
        } else {
            m_data = m_small;
        }
    }
    ScriptValue *Data() { return m_data; }
    ScriptValue &operator[](int i) { return m_data[i]; }

private:
    ScriptValue m_small[4];
    std::vector<ScriptValue> m_big;
    ScriptValue *m_data;
};

// Refuses a call past the call depth or too near the end of the stack.
void CheckCallDepth(const ExecContext &ctx, const QString &name, const Node &at)
{
    // The counter limits the number of calls, the stack test their real size, since routines with
    // deeply nested expressions use more stack per call.
    if (ctx.depth >= MaxCallDepth || ScriptStack::Exhausted())
        RuntimeError(at, QStringLiteral("Příliš mnoho vnořených volání (%1)").arg(name));
}

// Refuses to go deeper near the end of the stack. Within one routine the
// tree's height keeps the interpreter far from it, so only calls get there;
// the nodes with large frames check, so that the ones between two checks
// fit into the stack's reserve.
void CheckStack(const Node &at)
{
    if (ScriptStack::Exhausted())
        RuntimeError(at, QStringLiteral("Příliš mnoho vnořených volání"));
}

// A value that already fits is passed on unchanged. The evaluation stands outside the try, so only
// a failed conversion is given the position of the argument here.
ScriptValue EvalArg(ExecContext &ctx, const Expr &arg, const ScriptTypeRef &type)
{
    ScriptValue v = arg.Eval(ctx);
    if (FitsType(v, type))
        return v;
    try {
        return CoerceTo(std::move(v), type);
    } catch (EScriptRuntimeError &e) {
        arg.Rethrow(e);
    }
}

const ScriptClass *ExceptionClass(ExecContext &ctx)
{
    return ctx.script->FindClass(QStringLiteral("Exception"));
}

} // namespace

void ExecContext::Abort(int line, int column)
{
    // The flag decides the message: if it is set, the run was interrupted from outside, otherwise
    // the step limit was reached. Relaxed order is enough because no other data is read on the
    // strength of the flag.
    if (terminated->load(std::memory_order_relaxed))
        throw EScriptAborted(QStringLiteral("Běh skriptu byl přerušen"), line, column);
    throw EScriptAborted(QStringLiteral("Skript překročil povolený počet kroků"), line, column);
}

// Must be called from inside a catch block with the caught reference, because the bare throw
// passes on that same exception. A position that is already set is kept, so the innermost node
// that knew its place wins as the error travels up.
void Node::Rethrow(EScriptRuntimeError &e) const
{
    if (!e.HasPosition())
        e.SetPosition(line, column);
    throw;
}

// The answer for expressions that do not override Store and therefore cannot stand on the left of
// an assignment.
void Expr::Store(ExecContext &, ScriptValue) const
{
    throw EScriptRuntimeError(QStringLiteral("Do výrazu nelze přiřadit hodnotu"), line, column);
}

ScriptValue CoerceTo(ScriptValue value, const ScriptTypeRef &type)
{
    switch (type.kind) {
    case ScriptTypeRef::Variant:
        return value;
    case ScriptTypeRef::Integer:
        if (value.Type() == ScriptValueType::Integer)
            return value;
        return ScriptValue(value.ToInt());
    case ScriptTypeRef::Double:
        if (value.Type() == ScriptValueType::Double)
            return value;
        return ScriptValue(value.ToDouble());
    case ScriptTypeRef::Boolean:
        if (value.Type() == ScriptValueType::Boolean)
            return value;
        return ScriptValue(value.ToBool());
    case ScriptTypeRef::String:
    case ScriptTypeRef::Char:
        if (value.Type() == ScriptValueType::String)
            return value;
        return ScriptValue(value.ToString());
    case ScriptTypeRef::DateTime:
        if (value.Type() == ScriptValueType::DateTime)
            return value;
        return ScriptValue::FromDateTime(value.ToDouble());
    case ScriptTypeRef::Object:
        if (value.IsObject())
            return value;
        break;
    case ScriptTypeRef::Array:
        if (value.IsArray())
            return value;
        break;
    }
    throw EScriptRuntimeError(QStringLiteral("Hodnotu typu %1 nelze převést na typ %2")
                                  .arg(value.TypeName(), type.name.isEmpty() ? QStringLiteral("Array") : type.name));
}

// The start value of each declared type. An object starts as nil, which is still an object value
// without an instance, whereas a Variant starts with no value at all.
ScriptValue DefaultOf(const ScriptTypeRef &type)
{
    switch (type.kind) {
    case ScriptTypeRef::Integer:
        return ScriptValue(qint64(0));
    case ScriptTypeRef::Double:
        return ScriptValue(0.0);
    case ScriptTypeRef::Boolean:
        return ScriptValue(false);
    case ScriptTypeRef::String:
    case ScriptTypeRef::Char:
        return ScriptValue(QString());
    case ScriptTypeRef::DateTime:
        return ScriptValue::FromDateTime(0);
    case ScriptTypeRef::Object:
        return ScriptValue::Nil();
    case ScriptTypeRef::Array:
        return ScriptValue::FromArray({});
    case ScriptTypeRef::Variant:
        break;
    }
    return ScriptValue();
}

// Brings host exceptions into a form that a script can catch. A script runtime error just gets a
// position, and other script errors pass unchanged. Host and standard exceptions are wrapped with
// their message, a class name for `on` to match and the original exception. The order of the
// handlers matters, as the first that fits is taken.
ScriptValue InvokeHost(const ScriptCallback &callback, ScriptCall &call, const Node &at)
{
    try {
        return callback(call);
    } catch (EScriptRuntimeError &e) {
        at.Rethrow(e);
    } catch (const EScriptError &) {
        throw;
    } catch (const Exception &e) {
        throw EScriptRuntimeError(e.Message(), e.ClassName(), std::current_exception(), at.line, at.column);
    } catch (const std::exception &e) {
        throw EScriptRuntimeError(QString::fromLocal8Bit(e.what()), QStringLiteral("Exception"),
                                  std::current_exception(), at.line, at.column);
    }
}

// By-reference parameters work by copy in and copy out: the host changes the buffer, and the
// changed values are stored in the variables after it returns. If the callback throws, nothing is
// stored. Missing arguments take their defaults, which RequiredCount guarantees to exist.
ScriptValue CallHostFunction(ExecContext &ctx, const ScriptFunction &fn, const ExprList &args,
                             const ScriptValue *self, const Node &at)
{
    const QList<ScriptParam> &params = fn.signature.params;
    const int n = int(params.size());
    const int given = int(args.size());
    if (given > n || given < fn.signature.RequiredCount())
        RuntimeError(at, QStringLiteral("Nesprávný počet parametrů pro %1").arg(fn.signature.name));
    // Done before the arguments are evaluated, since these may hold further calls.
    CheckCallDepth(ctx, fn.signature.name, at);
    ArgBuffer buf(n);
    for (int i = 0; i < given; ++i) {
        // Tested before the host runs, so a call cannot do its work and then fail because its
        // result has nowhere to go.
        if (params[i].byRef && !args[size_t(i)]->CanStore())
            RuntimeError(*args[size_t(i)], QStringLiteral("Parametr %1 musí být proměnná").arg(params[i].name));
        buf[i] = EvalArg(ctx, *args[size_t(i)], params[i].type);
    }
    for (int i = given; i < n; ++i)
        buf[i] = params[i].defaultValue;
    ScriptCall call(*ctx.script, fn.signature.name, buf.Data(), n, self);
    ScriptValue result = InvokeHost(fn.callback, call, at);
    for (int i = 0; i < given; ++i)
        if (params[i].byRef)
            args[size_t(i)]->Store(ctx, std::move(buf[i]));
    // Applies to functions only; what a callback of another kind returns is passed on without a
    // type check.
    if (fn.signature.kind == ScriptSignature::Function && !FitsType(result, fn.signature.result)) {
        try {
            return CoerceTo(std::move(result), fn.signature.result);
        } catch (EScriptRuntimeError &e) {
            at.Rethrow(e);
        }
    }
    return result;
}

// The parameters take the first slots of the frame, so count must not exceed the number of slots.
// The arguments are moved out of the caller's buffer, which holds no usable values afterwards.
ScriptValue ScriptRoutine::Invoke(ExecContext &ctx, ScriptValue *args, int count, const Node &at) const
{
    ctx.Step(at.line, at.column);
    CheckCallDepth(ctx, signature.name, at);
    // A fresh copy for each call, so a recursive routine has its own variables at every level.
    std::vector<ScriptValue> frame(slotDefaults);
    for (int i = 0; i < count; ++i)
        frame[size_t(i)] = std::move(args[i]);
    FrameGuard guard(ctx, frame.data());
    // The returned Flow is dropped on purpose: an exit has done its work once the body is left,
    // and must not end the caller too.
    body->Exec(ctx);
    // The result is moved out before the guard and the frame are destroyed. A negative slot means
    // that the routine has no result.
    return resultSlot >= 0 ? std::move(frame[size_t(resultSlot)]) : ScriptValue();
}

// ---------------------------------------------------------------- program

ExecContext ScriptProgram::MakeContext(Script &script)
{
    ExecContext ctx;
    ctx.script = &script;
    ctx.globals = globals.data();
    // Outside a routine there is no frame of its own, so local access goes to the globals as well.
    ctx.locals = globals.data();
    // Kept as a pointer, so a request to stop that comes during the run is seen. The step limit is
    // copied and stays as it was at the start.
    ctx.terminated = &script.TerminatedFlag();
    ctx.stepLimit = script.MaxSteps();
    return ctx;
}

void ScriptProgram::Execute(Script &script, const Stmt &stmt)
{
    ScriptStack::Scope stack;
    ExecContext ctx = MakeContext(script);
    stmt.Exec(ctx);
}

ScriptValue ScriptProgram::Evaluate(Script &script, const Expr &expr)
{
    ScriptStack::Scope stack;
    ExecContext ctx = MakeContext(script);
    try {
        return expr.Eval(ctx);
    } catch (EScriptRuntimeError &e) {
        // Gives errors that were raised without a place the position of the whole expression.
        expr.Rethrow(e);
    }
}

// Entry for calls that do not come from script code. With no calling node at hand, errors in the
// arguments are reported at the position of the routine itself.
ScriptValue ScriptProgram::Call(Script &script, const ScriptRoutine &routine, QList<ScriptValue> args)
{
    const QList<ScriptParam> &params = routine.signature.params;
    Node at;
    at.line = routine.line;
    at.column = routine.column;
    if (args.size() > params.size() || args.size() < routine.signature.RequiredCount())
        RuntimeError(at, QStringLiteral("Nesprávný počet parametrů pro %1").arg(routine.signature.name));
    // Holds the storage of the by-reference parameters, while refs holds what the routine
    // receives. It has its full size from the start, because resizing would leave the references
    // in refs pointing at freed memory.
    std::vector<ScriptValue> values(size_t(params.size()));
    std::vector<ScriptValue> refs(size_t(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        // Defaults are converted like given arguments, so the routine sees the declared types in
        // either case.
        ScriptValue v = i < args.size() ? args[i] : params[i].defaultValue;
        try {
            v = CoerceTo(std::move(v), params[i].type);
        } catch (EScriptRuntimeError &e) {
            at.Rethrow(e);
        }
        if (params[i].byRef) {
            values[size_t(i)] = std::move(v);
            refs[size_t(i)] = ScriptValue::FromRef(&values[size_t(i)]);
        } else {
            refs[size_t(i)] = std::move(v);
        }
    }
    ScriptStack::Scope stack;
    ExecContext ctx = MakeContext(script);
    return routine.Invoke(ctx, refs.data(), int(refs.size()), at);
}

// ---------------------------------------------------------------- expressions

namespace {
// Refuses `more` items for an array literal that has `items` when the
// array would be larger than allowed.
void CheckRoom(const ScriptArray &items, qint64 more, const Node &at)
{
    try {
        // Called before the items are added, so a range that is too large is refused before its
        // memory is taken.
        ScriptLimits::CheckItemCount(qint64(items.size()) + more);
    } catch (EScriptRuntimeError &e) {
        at.Rethrow(e);
    }
}
} // namespace

ScriptValue ArrayLiteralExpr::Eval(ExecContext &ctx) const
{
    CheckStack(*this);
    ScriptArray items;
    items.reserve(m_items.size());
    for (const Item &item : m_items) {
        ScriptValue from = item.from->Eval(ctx);
        if (!item.to) {
            items.push_back(std::move(from));
            continue;
        }
        const ScriptValue to = item.to->Eval(ctx);
        // Two one-character strings make a range of characters: 'a'..'c' gives three strings, and
        // '1'..'3' gives strings too, not numbers. Other bounds are converted to integers.
        if (from.IsString() && to.IsString() && from.RawString().size() == 1 && to.RawString().size() == 1) {
            const int a = from.RawString()[0].unicode(), b = to.RawString()[0].unicode();
            if (b >= a)
                CheckRoom(items, qint64(b - a) + 1, *this);
            // The counter is an int, since a 16-bit character would wrap round after the last code
            // and never pass b.
            for (int c = a; c <= b; ++c)
                items.push_back(ScriptValue(QString(QChar(c))));
            continue;
        }
        qint64 a = 0, b = 0;
        try {
            a = from.ToInt();
            b = to.ToInt();
        } catch (EScriptRuntimeError &e) {
            Rethrow(e);
        }
        // A descending range adds nothing and is not an error.
        if (b < a)
            continue;
        // b - a may not fit a signed number.
        const quint64 span = quint64(b) - quint64(a);
        // span is one less than the number of items, so 0..65535 is just allowed and 0..65536 is
        // refused.
        if (span >= quint64(MaxRangeItems))
            RuntimeError(*this, QStringLiteral("Příliš velký rozsah"));
        CheckRoom(items, qint64(span) + 1, *this);
        // The end is tested after the item is added, so c is not increased past b even when b is
        // the largest qint64.
        for (qint64 c = a;; ++c) {
            items.push_back(ScriptValue(c));
            if (c == b)
                break;
        }
    }
    try {
        return ScriptValue::FromArray(std::move(items));
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
}

// A by-reference argument that Ref can resolve is passed as a pointer to the variable, so the
// routine's changes are seen at once. For others, such as a property or an array item, a temporary
// is passed and stored back after the call; if the routine throws, they keep their old value.
ScriptValue ScriptCallExpr::Eval(ExecContext &ctx) const
{
    const ScriptRoutine &r = *m_routine;
    CheckCallDepth(ctx, r.signature.name, *this); // before the arguments
    const QList<ScriptParam> &params = r.signature.params;
    const int n = int(params.size());
    const int given = int(m_args.size());
    ArgBuffer buf(n);
    std::vector<ScriptValue> temps; // var arguments that are not plain variables
    for (int i = 0; i < given; ++i) {
        const Expr &arg = *m_args[size_t(i)];
        if (params[i].byRef) {
            if (ScriptValue *p = arg.Ref(ctx)) {
                buf[i] = ScriptValue::FromRef(p);
                continue;
            }
            // Sized once for all parameters, because the references taken below would break if the
            // vector grew.
            if (temps.empty())
                temps.resize(size_t(n));
            temps[size_t(i)] = EvalArg(ctx, arg, params[i].type);
            buf[i] = ScriptValue::FromRef(&temps[size_t(i)]);
            continue;
        }
        buf[i] = EvalArg(ctx, arg, params[i].type);
    }
    for (int i = given; i < n; ++i)
        buf[i] = params[i].defaultValue;
    ScriptValue result = r.Invoke(ctx, buf.Data(), n, *this);
    if (!temps.empty())
        for (int i = 0; i < given; ++i)
            if (params[i].byRef && !m_args[size_t(i)]->Ref(ctx))
                m_args[size_t(i)]->Store(ctx, std::move(temps[size_t(i)]));
    return result;
}

// After this both Instance() and Class() are known to be set, which is why the callers use the
// class without a test.
ScriptValue MemberExpr::Object(ExecContext &ctx) const
{
    ScriptValue self = m_object->Eval(ctx);
    if (!self.IsObject())
        RuntimeError(*this, QStringLiteral("Hodnota typu %1 není objekt (%2)").arg(self.TypeName(), m_name));
    if (!self.Instance() || !self.Class())
        RuntimeError(*this, QStringLiteral("Objekt není vytvořen (nil), člen %1").arg(m_name));
    return self;
}

// Each node remembers the member found for the last class, so a loop over objects of one class
// looks it up once. A method hides a property of the same name. The cached pointers are used again
// without a check, so they must stay valid as long as the node is used.
void MemberExpr::Lookup(ExecContext &ctx, const ScriptClass *cls) const
{
    if (cls == m_cachedClass)
        return;
    m_cachedMethod = ctx.script->FindMethod(cls->Name(), m_lower);
    m_cachedProperty = m_cachedMethod ? nullptr : ctx.script->FindProperty(cls->Name(), m_lower);
    // A member registered later is found on the next call.
    m_cachedClass = (m_cachedMethod || m_cachedProperty) ? cls : nullptr;
}

ScriptValue MemberExpr::Eval(ExecContext &ctx) const
{
    CheckStack(*this);
    // Freeing nil does nothing, as in the classic `finally L.Free`.
    if (m_lower == QLatin1String("free") && m_args.empty()) {
        const ScriptValue v = m_object->Eval(ctx);
        if (v.IsObject() && !v.Instance())
            return ScriptValue();
    }
    const ScriptValue self = Object(ctx);
    Lookup(ctx, self.Class());
    if (m_cachedMethod)
        return CallHostFunction(ctx, *m_cachedMethod, m_args, &self, *this);
    const ScriptProperty *prop = m_cachedProperty;
    if (!prop)
        RuntimeError(*this, QStringLiteral("Třída %1 nemá člen %2").arg(self.Class()->Name(), m_name));
    // An indexed property cannot be read without its index; reads with one come through
    // IndexedGet.
    if (m_hasParens || prop->indexed)
        RuntimeError(*this, QStringLiteral("Vlastnost %1 se takto nepoužívá").arg(m_name));
    ScriptCall call(*ctx.script, prop->name, nullptr, 0, &self);
    return InvokeHost(prop->getter, call, *this);
}

void MemberExpr::Store(ExecContext &ctx, ScriptValue value) const
{
    CheckStack(*this);
    const ScriptValue self = Object(ctx);
    const QString &className = self.Class()->Name();
    // Looks for a property directly and not through the cache, which may hold a method of that
    // name.
    const ScriptProperty *prop = ctx.script->FindProperty(className, m_lower);
    if (!prop || prop->indexed)
        RuntimeError(*this, QStringLiteral("Třída %1 nemá vlastnost %2").arg(className, m_name));
    if (!prop->setter)
        RuntimeError(*this, QStringLiteral("Vlastnost %1 je jen pro čtení").arg(m_name));
    try {
        // The setter thus receives the declared type, or is not called at all if the conversion
        // fails.
        value = CoerceTo(std::move(value), prop->type);
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
    ScriptCall call(*ctx.script, prop->name, &value, 1, &self);
    InvokeHost(prop->setter, call, *this);
}

namespace {
// Evaluates the indices from left to right. The parameter extra reserves room for the value that a
// setter takes after them.
std::vector<ScriptValue> EvalIndices(ExecContext &ctx, const ExprList &indices, int extra)
{
    std::vector<ScriptValue> values;
    values.reserve(indices.size() + size_t(extra));
    for (const ExprPtr &e : indices)
        values.push_back(e->Eval(ctx));
    return values;
}

// Getter and setter share this path. For a setter args must already end with the new value, so
// P[2] := 7 passes 2 and 7.
ScriptValue CallIndexed(ExecContext &ctx, const ScriptProperty &prop, const ScriptValue &self,
                        std::vector<ScriptValue> &args, bool set, const Node &at)
{
    if (set && !prop.setter)
        RuntimeError(at, QStringLiteral("Vlastnost %1 je jen pro čtení").arg(prop.name));
    ScriptCall call(*ctx.script, prop.name, args.data(), int(args.size()), &self);
    return InvokeHost(set ? prop.setter : prop.getter, call, at);
}
} // namespace

// Returns false if the member is no indexed property; the caller then reads it as a plain member
// and indexes the result. The index expressions are not evaluated before that is settled.
bool MemberExpr::IndexedGet(ExecContext &ctx, const ExprList &indices, ScriptValue &result) const
{
    const ScriptValue self = Object(ctx);
    const ScriptProperty *prop = ctx.script->FindProperty(self.Class()->Name(), m_lower);
    if (!prop || !prop->indexed)
        return false;
    std::vector<ScriptValue> args = EvalIndices(ctx, indices, 0);
    result = CallIndexed(ctx, *prop, self, args, false, *this);
    return true;
}

// The value comes by reference and is moved from only once an indexed property is found, so after
// false the caller can still use it.
bool MemberExpr::IndexedSet(ExecContext &ctx, const ExprList &indices, ScriptValue &value) const
{
    const ScriptValue self = Object(ctx);
    const ScriptProperty *prop = ctx.script->FindProperty(self.Class()->Name(), m_lower);
    if (!prop || !prop->indexed)
        return false;
    std::vector<ScriptValue> args = EvalIndices(ctx, indices, 1);
    try {
        args.push_back(CoerceTo(std::move(value), prop->type));
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
    CallIndexed(ctx, *prop, self, args, true, *this);
    return true;
}

namespace {
// Serves strings and arrays, which take exactly one index; properties may take more and use
// EvalIndices.
qint64 IndexOf(ExecContext &ctx, const ExprList &indices, const Node &at)
{
    if (indices.size() != 1)
        RuntimeError(at, QStringLiteral("Nesprávný počet indexů"));
    try {
        return indices[0]->Eval(ctx).ToInt();
    } catch (EScriptRuntimeError &e) {
        at.Rethrow(e);
    }
}

// Finds the property that stands behind obj[i] when no name is given. Nil is refused first,
// because the lookup needs the class.
const ScriptProperty &DefaultProperty(ExecContext &ctx, const ScriptValue &self, const Node &at)
{
    if (!self.Instance() || !self.Class())
        RuntimeError(at, QStringLiteral("Objekt není vytvořen (nil)"));
    // A constant expression (evaluated by the compiler) reaches no host.
    if (!ctx.script)
        RuntimeError(at, QStringLiteral("Očekáván konstantní výraz"));
    const ScriptProperty *prop = ctx.script->FindDefaultProperty(self.Class()->Name());
    if (!prop)
        RuntimeError(at, QStringLiteral("Třída %1 nemá výchozí vlastnost").arg(self.Class()->Name()));
    return *prop;
}
} // namespace

// A member with an index is tried as an indexed property first, since evaluating it without the
// index would raise an error. With parentheses it is a call, and the index applies to its result.
// Otherwise the base is evaluated, and its type decides what the index means.
ScriptValue IndexExpr::Eval(ExecContext &ctx) const
{
    CheckStack(*this);
    if (auto *member = dynamic_cast<const MemberExpr *>(m_base.get()); member && !member->HasParens()) {
        ScriptValue result;
        if (member->IndexedGet(ctx, m_indices, result))
            return result;
    }
    const ScriptValue base = m_base->Eval(ctx);
    if (base.IsString()) {
        const qint64 i = IndexOf(ctx, m_indices, *this);
        // Strings count from 1 and arrays from 0: 'abc'[1] is 'a', while index 1 of an array is
        // its second item.
        if (i < 1 || i > base.RawString().size())
            RuntimeError(*this, QStringLiteral("Index %1 je mimo rozsah řetězce").arg(i));
        return ScriptValue(QString(base.RawString()[int(i - 1)]));
    }
    if (base.IsArray()) {
        const qint64 i = IndexOf(ctx, m_indices, *this);
        const ScriptArray &items = base.ToArray();
        if (i < 0 || i >= qint64(items.size()))
            RuntimeError(*this, QStringLiteral("Index %1 je mimo rozsah pole").arg(i));
        return items[size_t(i)];
    }
    if (base.IsObject()) {
        const ScriptProperty &prop = DefaultProperty(ctx, base, *this);
        std::vector<ScriptValue> args = EvalIndices(ctx, m_indices, 0);
        return CallIndexed(ctx, prop, base, args, false, *this);
    }
    RuntimeError(*this, QStringLiteral("Hodnotu typu %1 nelze indexovat").arg(base.TypeName()));
}

// Strings and arrays are values, so the element is changed in a copy that is then stored in the
// base. With nested indices the base is itself an IndexExpr, and its Store repeats this one level
// up.
void IndexExpr::Store(ExecContext &ctx, ScriptValue value) const
{
    CheckStack(*this);
    if (auto *member = dynamic_cast<const MemberExpr *>(m_base.get()); member && !member->HasParens()) {
        if (member->IndexedSet(ctx, m_indices, value))
            return;
    }
    const ScriptValue base = m_base->Eval(ctx);
    // Handled before the CanStore test: the setter changes the object itself, so the base need not
    // be assignable and may be the result of a function.
    if (base.IsObject()) {
        const ScriptProperty &prop = DefaultProperty(ctx, base, *this);
        std::vector<ScriptValue> args = EvalIndices(ctx, m_indices, 1);
        try {
            args.push_back(CoerceTo(std::move(value), prop.type));
        } catch (EScriptRuntimeError &e) {
            Rethrow(e);
        }
        CallIndexed(ctx, prop, base, args, true, *this);
        return;
    }
    if (!m_base->CanStore())
        RuntimeError(*this, QStringLiteral("Do výrazu nelze přiřadit hodnotu"));
    const qint64 i = IndexOf(ctx, m_indices, *this);
    if (base.IsString()) {
        QString text = base.RawString();
        if (i < 1 || i > text.size())
            RuntimeError(*this, QStringLiteral("Index %1 je mimo rozsah řetězce").arg(i));
        QString ch;
        try {
            ch = value.ToString();
        } catch (EScriptRuntimeError &e) {
            Rethrow(e);
        }
        // The length of the string has to stay the same, so an empty or longer text is refused.
        if (ch.size() != 1)
            RuntimeError(*this, QStringLiteral("Na pozici v řetězci lze přiřadit jen jeden znak"));
        text[int(i - 1)] = ch[0];
        m_base->Store(ctx, ScriptValue(std::move(text)));
        return;
    }
    if (base.IsArray()) {
        ScriptArray items = base.ToArray();
        if (i < 0 || i >= qint64(items.size()))
            RuntimeError(*this, QStringLiteral("Index %1 je mimo rozsah pole").arg(i));
        items[size_t(i)] = std::move(value);
        m_base->Store(ctx, ScriptValue::FromArray(std::move(items)));
        return;
    }
    RuntimeError(*this, QStringLiteral("Hodnotu typu %1 nelze indexovat").arg(base.TypeName()));
}

// The new object is whatever the host callback returns; self carries a class but no instance.
ScriptValue ConstructorExpr::Eval(ExecContext &ctx) const
{
    // The constructor sees the class it is called on (a descendant may
    // inherit its parent's constructor).
    const ScriptValue classRef = ScriptValue::FromObject(nullptr, m_class);
    return CallHostFunction(ctx, *m_ctor, m_args, &classRef, *this);
}

// ---------------------------------------------------------------- statements

Flow AppendStmt::Exec(ExecContext &ctx) const
{
    ScriptValue head = m_target->Eval(ctx);
    const ScriptValue tail = m_tail->Eval(ctx);
    ScriptValue *p = m_target->Ref(ctx);
    // Shared data shows that the variable still holds the text read into head. If evaluating the
    // tail has changed it, the slower path below adds to the old text.
    if (head.IsString() && tail.IsString() && p->IsString() && p->RawString().isSharedWith(head.RawString())) {
        try {
            ScriptLimits::CheckStringLength(qint64(head.RawString().size()) + tail.RawString().size());
        } catch (EScriptRuntimeError &e) {
            Rethrow(e);
        }
        head = ScriptValue(); // leave the variable the only owner, so it grows in place
        p->RawString().append(tail.RawString());
        return Flow::Normal;
    }
    try {
        m_target->Store(ctx, ScriptOps::Add(head, tail));
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
    return Flow::Normal;
}

namespace {
bool ConditionOtherThanBoolean(const ScriptValue &v, const Expr &cond)
{
    try {
        return v.ToBool();
    } catch (EScriptRuntimeError &e) {
        cond.Rethrow(e);
    }
}

inline bool Condition(ExecContext &ctx, const Expr &cond)
{
    const ScriptValue v = cond.Eval(ctx);
    // The usual case is answered without a conversion or a try block; other types go through
    // ToBool, whose errors get the position of the condition.
    if (v.Type() == ScriptValueType::Boolean)
        return v.RawInt() != 0;
    return ConditionOtherThanBoolean(v, cond);
}
} // namespace

// Conditions are evaluated in order up to the first true one. The Flow of the chosen branch is
// handed up as it is, so a break or exit in it reaches the loop or routine around it.
Flow IfStmt::Exec(ExecContext &ctx) const
{
    if (Condition(ctx, *m_if.cond))
        return ExecChild(m_if.then.get(), ctx);
    for (const Branch &b : m_elseIfs)
        if (Condition(ctx, *b.cond))
            return ExecChild(b.then.get(), ctx);
    return ExecChild(m_else.get(), ctx);
}

// Runs both loop forms. With m_repeat the condition is tested after the body and ends the loop
// when true; without it, it is tested before the body and ends the loop when false.
Flow WhileStmt::Exec(ExecContext &ctx) const
{
    CheckStack(*this);
    for (;;) {
        if (!m_repeat && !Condition(ctx, *m_cond))
            return Flow::Normal;
        // Called in each round, so even a loop with an empty body counts steps.
        ctx.Step(line, column);
        const Flow f = ExecChild(m_body.get(), ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        if (m_repeat && Condition(ctx, *m_cond))
            return Flow::Normal;
    }
}

// Both bounds are evaluated once, so changing them in the body has no effect on the number of
// rounds. If the range is empty, the variable keeps its old value.
Flow ForStmt::Exec(ExecContext &ctx) const
{
    CheckStack(*this);
    qint64 from = 0, to = 0;
    try {
        from = m_from->Eval(ctx).ToInt();
        to = m_to->Eval(ctx).ToInt();
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
    if (m_down ? from < to : from > to)
        return Flow::Normal;
    ScriptValue *v = m_var->Ref(ctx);
    // The count is kept in i, apart from the script's variable, so an assignment to the variable
    // in the body does not change the course of the loop.
    for (qint64 i = from;;) {
        // Tested in every round, because the body may have given the variable a value of another
        // type. Store then takes care of any conversion.
        if (v->Type() == ScriptValueType::Integer)
            v->SetRawInt(i);
        else
            m_var->Store(ctx, ScriptValue(i));
        ctx.Step(line, column);
        const Flow f = ExecChild(m_body.get(), ctx);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
        // Compared before the step, so i does not overflow when the bound is the largest or
        // smallest qint64.
        if (i == to)
            break;
        i += m_down ? -1 : 1;
    }
    return Flow::Normal;
}

Flow CaseStmt::Exec(ExecContext &ctx) const
{
    CheckStack(*this);
    const ScriptValue v = m_selector->Eval(ctx);
    try {
        for (const Branch &b : m_branches)
            for (const Label &l : b.labels) {
                // A range includes both ends. Branches and labels are tried in order and the first
                // hit wins, so overlapping labels are no error.
                const bool hit = l.range ? ScriptOps::Compare(v, l.from, ScriptOps::Relation::GreaterEqual)
                        && ScriptOps::Compare(v, l.to, ScriptOps::Relation::LessEqual)
                                         : ScriptOps::Equal(v, l.from);
                if (hit)
                    return ExecChild(b.body.get(), ctx);
            }
    } catch (EScriptRuntimeError &e) {
        Rethrow(e);
    }
    return ExecChild(m_else.get(), ctx);
}

// Catches script runtime errors; exceptions of other types pass through. While the handler runs,
// ctx.handling holds the error for a bare `raise`, and Restore puts back the outer one however the
// handler ends, so nested blocks keep their own.
Flow TryExceptStmt::Exec(ExecContext &ctx) const
{
    CheckStack(*this);
    try {
        return m_body->Exec(ctx);
    } catch (const EScriptRuntimeError &e) {
        const std::exception_ptr saved = ctx.handling;
        ctx.handling = std::current_exception();
        struct Restore
        {
            ExecContext &ctx;
            std::exception_ptr saved;
            ~Restore() { ctx.handling = saved; }
        } restore{ctx, saved};
        return Handle(ctx, e);
    }
}

// A block without `on` parts handles every error that gets here. Otherwise the first matching
// handler runs, so a handler for a base class hides later ones for its descendants. One with an
// empty class name takes whatever reaches it.
Flow TryExceptStmt::Handle(ExecContext &ctx, const EScriptRuntimeError &error) const
{
    if (m_plain)
        return m_plain->Exec(ctx);
    for (const Handler &h : m_handlers) {
        if (!h.className.isEmpty()) {
            // "Exception" is matched by name and so covers host errors whose class the script does
            // not know. The ClassInherits test is for registered classes.
            const bool match = h.className.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0
                || h.className.compare(error.ErrorClass(), Qt::CaseInsensitive) == 0
                || ctx.script->ClassInherits(error.ErrorClass(), h.className);
            if (!match)
                continue;
            if (h.var) {
                // The object is given the script class Exception whatever the error was; the real
                // name is kept in its className, which RaiseStmt uses when the object is raised
                // again.
                auto obj = std::make_shared<ScriptExceptionObject>(ScriptExceptionObject{error.ErrorClass(), error.Message()});
                h.var->Store(ctx, ScriptValue::FromObject(std::move(obj), ExceptionClass(ctx)));
            }
        }
        return ExecChild(h.body.get(), ctx);
    }
    // No handler fits, so the original exception goes on with its type and position intact.
    std::rethrow_exception(ctx.handling);
}

Flow TryFinallyStmt::Exec(ExecContext &ctx) const
{
    CheckStack(*this);
    Flow f = Flow::Normal;
    try {
        f = m_body->Exec(ctx);
    } catch (...) {
        // Runs for every C++ exception, not just script errors. The Flow is dropped, so an exit in
        // the finally part does not swallow the exception; an exception thrown there replaces the
        // first one.
        m_finally->Exec(ctx);
        throw;
    }
    const Flow g = m_finally->Exec(ctx);
    // A break or exit in the finally part overrides that of the body. If the finally part ends
    // normally, the body's own exit takes effect now.
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::Exec(ExecContext &ctx) const
{
    if (!m_e) {
        // Without an expression the error being handled is raised again, complete with its first
        // position.
        if (!ctx.handling)
            RuntimeError(*this, QStringLiteral("Příkaz raise bez výjimky lze použít jen v bloku except"));
        std::rethrow_exception(ctx.handling);
    }
    const ScriptValue v = m_e->Eval(ctx);
    const ScriptClass *exceptionClass = ExceptionClass(ctx);
    if (v.IsObject() && v.Instance() && v.Class()
        && (v.Class() == exceptionClass || ctx.script->ClassInherits(v.Class()->Name(), QStringLiteral("Exception")))) {
        // The cast is not checked at run time, so each class that inherits from Exception must
        // have ScriptExceptionObject instances.
        const auto *obj = static_cast<const ScriptExceptionObject *>(v.Instance());
        // Raising an object makes a new error at this statement. The name comes from the object
        // and not from its script class, so a caught host error keeps its own.
        throw EScriptRuntimeError(obj->message, obj->className, nullptr, line, column);
    }
    RuntimeError(*this, QStringLiteral("Vyvolat lze jen objekt výjimky"));
}
