#pragma once
// The value every script expression yields: a small tagged union in the
// manner of a Pascal Variant. Integers are 64-bit, dates are days since
// 30 December 1899 (the classic date-time number), objects are shared
// references to host instances together with their script class.

#include "platform/script/ScriptErrors.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ScriptClass;
class ScriptValue;

using ScriptArray = std::vector<ScriptValue>;

enum class ScriptValueType : quint8
{
    Empty,    // never assigned
    Null,     // the database's "no value"
    Integer,
    Double,
    Boolean,
    String,
    DateTime,
    Object,   // an instance (or nil) with its class
    Array,    // open-array literal or array argument
    Ref       // internal: a by-reference parameter slot
};

class ScriptValue
{
public:
    ScriptValue() noexcept : m_int(0) {}
    ScriptValue(qint64 v) noexcept : m_type(ScriptValueType::Integer), m_int(v) {}
    ScriptValue(int v) noexcept : m_type(ScriptValueType::Integer), m_int(v) {}
    ScriptValue(double v) noexcept : m_type(ScriptValueType::Double), m_double(v) {}
    ScriptValue(bool v) noexcept : m_type(ScriptValueType::Boolean), m_int(v ? 1 : 0) {}
    ScriptValue(const QString &v) : m_type(ScriptValueType::String), m_int(0) { new (&m_str) QString(v); }
    ScriptValue(QString &&v) noexcept : m_type(ScriptValueType::String), m_int(0) { new (&m_str) QString(std::move(v)); }
    ScriptValue(const char *) = delete; // say QStringLiteral or QString::fromUtf8
    template <class T>
    ScriptValue(T *) = delete; // a pointer would silently become a Boolean

    // Scalars copy only their tag and number; strings, objects and arrays
    // share their data.
    ScriptValue(const ScriptValue &o) : m_type(o.m_type), m_int(o.m_int) { CopySharedFrom(o); }
    ScriptValue(ScriptValue &&o) noexcept : m_type(o.m_type), m_int(o.m_int) { MoveSharedFrom(o); }
    ScriptValue &operator=(const ScriptValue &o)
    {
        if (this != &o) {
            ReleaseShared();
            m_type = o.m_type;
            m_int = o.m_int;
            CopySharedFrom(o);
        }
        return *this;
    }
    ScriptValue &operator=(ScriptValue &&o) noexcept
    {
        if (this != &o) {
            ReleaseShared();
            m_type = o.m_type;
            m_int = o.m_int;
            MoveSharedFrom(o);
        }
        return *this;
    }
    ~ScriptValue() { ReleaseShared(); }

    static ScriptValue Null()
    {
        ScriptValue v;
        v.m_type = ScriptValueType::Null;
        return v;
    }
    static ScriptValue FromDateTime(double days)
    {
        ScriptValue v(days);
        v.m_type = ScriptValueType::DateTime;
        return v;
    }
    // A reference to an object the script does not own (it must outlive
    // the script's use of it).
    template <class T>
    static ScriptValue FromHostObject(T *instance, const ScriptClass *cls)
    {
        return FromObject(std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void *>(instance)), cls);
    }
    // An object shared with the script; it lives while any value refers to it.
    static ScriptValue FromObject(std::shared_ptr<void> instance, const ScriptClass *cls);
    static ScriptValue Nil() { return FromObject(nullptr, nullptr); }
    // Raises EScriptRuntimeError for more items than ScriptLimits allow or
    // arrays nested deeper than statements may be.
    static ScriptValue FromArray(ScriptArray items);
    static ScriptValue FromRef(ScriptValue *target)
    {
        ScriptValue v;
        v.m_type = ScriptValueType::Ref;
        v.m_ref = target;
        return v;
    }
    // Qt's variant types map to the nearest script type; an invalid
    // QVariant becomes Empty, a null one Null.
    static ScriptValue FromQVariant(const QVariant &v);

    ScriptValueType Type() const noexcept { return m_type; }
    bool IsEmpty() const noexcept { return m_type == ScriptValueType::Empty; }
    bool IsNull() const noexcept { return m_type == ScriptValueType::Null; }
    bool IsNumeric() const noexcept
    {
        return m_type == ScriptValueType::Integer || m_type == ScriptValueType::Double
            || m_type == ScriptValueType::DateTime;
    }
    bool IsString() const noexcept { return m_type == ScriptValueType::String; }
    bool IsObject() const noexcept { return m_type == ScriptValueType::Object; }
    bool IsArray() const noexcept { return m_type == ScriptValueType::Array; }

    // Conversions by the Variant rules; a value that does not convert
    // raises EScriptRuntimeError (without a position; the interpreter adds
    // the script's position).
    qint64 ToInt() const;
    double ToDouble() const;
    bool ToBool() const;
    QString ToString() const;
    // Null and Empty give the empty text instead of an error.
    QString ToDisplayString() const;
    QVariant ToQVariant() const;
    // The elements of an array value (an error for anything else).
    const ScriptArray &ToArray() const;
    // The instance and class of an object value (nullptr for nil and for
    // values that are not objects).
    void *Instance() const noexcept { return m_type == ScriptValueType::Object ? m_ptr.get() : nullptr; }
    std::shared_ptr<void> SharedInstance() const { return m_type == ScriptValueType::Object ? m_ptr : nullptr; }
    const ScriptClass *Class() const noexcept { return m_type == ScriptValueType::Object ? m_class : nullptr; }

    // Direct access for the interpreter's fast paths (the type must fit).
    qint64 RawInt() const noexcept { return m_int; }
    double RawDouble() const noexcept { return m_double; }
    const QString &RawString() const noexcept { return m_str; } // strings only
    QString &RawString() noexcept { return m_str; }             // strings only
    ScriptValue *RawRef() const noexcept { return m_ref; }
    void SetRawInt(qint64 v) noexcept { m_int = v; }

    // Name of the value's type as error messages show it.
    QString TypeName() const;

private:
    bool HasString() const noexcept { return m_type == ScriptValueType::String; }
    bool HasPointer() const noexcept
    {
        return m_type == ScriptValueType::Object || m_type == ScriptValueType::Array;
    }
    void CopySharedFrom(const ScriptValue &o)
    {
        if (o.HasString())
            new (&m_str) QString(o.m_str);
        else if (o.HasPointer())
            new (&m_ptr) std::shared_ptr<void>(o.m_ptr);
    }
    void MoveSharedFrom(ScriptValue &o) noexcept
    {
        if (o.HasString())
            new (&m_str) QString(std::move(o.m_str));
        else if (o.HasPointer())
            new (&m_ptr) std::shared_ptr<void>(std::move(o.m_ptr));
    }
    void ReleaseShared() noexcept
    {
        if (HasString())
            m_str.~QString();
        else if (HasPointer())
            m_ptr.~shared_ptr();
    }

    ScriptValueType m_type = ScriptValueType::Empty;
    union {
        qint64 m_int;
        double m_double;
        const ScriptClass *m_class;
        ScriptValue *m_ref;
    };
    // Strings own m_str; objects and arrays own m_ptr (the instance or the
    // array's data); other types own neither.
    union {
        QString m_str;
        std::shared_ptr<void> m_ptr;
    };
};

// Operators with the Variant rules of the language: Null propagates through
// arithmetic, integers stay integers, '/' always divides as a float, '+' on
// two strings concatenates, a date plus a number stays a date.
namespace ScriptOps {
ScriptValue Add(const ScriptValue &a, const ScriptValue &b);
ScriptValue Subtract(const ScriptValue &a, const ScriptValue &b);
ScriptValue Multiply(const ScriptValue &a, const ScriptValue &b);
ScriptValue Divide(const ScriptValue &a, const ScriptValue &b);
ScriptValue IntDivide(const ScriptValue &a, const ScriptValue &b);
ScriptValue Modulo(const ScriptValue &a, const ScriptValue &b);
ScriptValue And(const ScriptValue &a, const ScriptValue &b);
ScriptValue Or(const ScriptValue &a, const ScriptValue &b);
ScriptValue Xor(const ScriptValue &a, const ScriptValue &b);
ScriptValue ShiftLeft(const ScriptValue &a, const ScriptValue &b);
ScriptValue ShiftRight(const ScriptValue &a, const ScriptValue &b);
ScriptValue Negate(const ScriptValue &a);
ScriptValue Not(const ScriptValue &a);

enum class Relation { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
// Comparisons: Null equals only Null and is neither less nor greater than
// anything; strings compare by character code, with case.
bool Compare(const ScriptValue &a, const ScriptValue &b, Relation rel);
bool Equal(const ScriptValue &a, const ScriptValue &b);
// Whether `item` equals one element of `set` (an array value).
bool In(const ScriptValue &item, const ScriptValue &set);
} // namespace ScriptOps
