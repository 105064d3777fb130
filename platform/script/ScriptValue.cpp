/*
 * Builds, converts and combines the values that scripts compute with. Host data enters through
 * FromQVariant, FromObject and FromArray, and the To... conversions either give a result or raise
 * EScriptRuntimeError. Apart from the text cases of Add, the binary arithmetic, logical and shift
 * operators answer Null first, then refuse objects, arrays and references through CheckOperand,
 * and only then convert their operands. Add, Subtract and Multiply share Arith, which picks
 * integer, float or date arithmetic from the operand types. Comparisons run from In through Equal
 * and Compare to Order, which relies on Compare having dealt with Null.
 */
#include "platform/script/ScriptValue.h"

#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptLimits.h"
#include "platform/script/ScriptRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

// What an array value shares: its elements and how deep arrays nest in it
// (an array of plain values is 1 deep).
struct ArrayData
{
    // Kept next to the elements so that FromArray learns the depth of a nested array by looking at
    // its direct items only, without walking the whole tree.
    ScriptArray items;
    int depth;
};

// Being noreturn, this may end a conversion's switch branch without a return value after it.
[[noreturn]] void ConvertError(const ScriptValue &v, const char *target)
{
    throw EScriptRuntimeError(QStringLiteral("Hodnotu typu %1 nelze převést na typ %2")
                                  .arg(v.TypeName(), QString::fromLatin1(target)));
}

[[noreturn]] void OperationError(const char *op, const ScriptValue &a, const ScriptValue &b)
{
    throw EScriptRuntimeError(QStringLiteral("Operaci %1 nelze provést s typy %2 a %3")
                                  .arg(QString::fromLatin1(op), a.TypeName(), b.TypeName()));
}

// Integer arithmetic wraps around like the 64-bit machine words do.
qint64 WrapAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }
// The detour through quint64 matters because signed overflow is undefined in C++, while unsigned
// arithmetic is modulo 2^64. The smallest qint64 minus 1 thus gives the largest one.
qint64 WrapSub(qint64 a, qint64 b) { return qint64(quint64(a) - quint64(b)); }
qint64 WrapMul(qint64 a, qint64 b) { return qint64(quint64(a) * quint64(b)); }

// Both types keep their value in m_int, so RawInt may be read from either without a conversion.
bool IsIntLike(const ScriptValue &v)
{
    return v.Type() == ScriptValueType::Integer || v.Type() == ScriptValueType::Boolean;
}

// Which arithmetic applies to two operands once Null is ruled out.
enum class NumKind { Int, Float, Date };

// The stronger kind of the two operands wins: Date over Float, Float over Int. An Integer with a
// Double is computed as Float, and a DateTime with anything makes it Date. Empty counts as Int
// because it converts to 0.
NumKind NumericKind(const ScriptValue &a, const ScriptValue &b)
{
    const auto kindOf = [](const ScriptValue &v) {
        switch (v.Type()) {
        case ScriptValueType::Integer:
        case ScriptValueType::Boolean:
        case ScriptValueType::Empty:
            return NumKind::Int;
        case ScriptValueType::DateTime:
            return NumKind::Date;
        case ScriptValueType::String: {
            qint64 i = 0;
            return ScriptFormat::TryStrToInt(v.RawString(), i) ? NumKind::Int : NumKind::Float;
        }
        default:
            return NumKind::Float;
        }
    };
    const NumKind ka = kindOf(a), kb = kindOf(b);
    if (ka == NumKind::Date || kb == NumKind::Date)
        return NumKind::Date;
    if (ka == NumKind::Float || kb == NumKind::Float)
        return NumKind::Float;
    return NumKind::Int;
}

// Runs before any conversion so that the error names the operator and both types, not just one
// failed conversion. Null passes this check, so callers have to return for Null beforehand.
void CheckOperand(const char *op, const ScriptValue &a, const ScriptValue &b)
{
    const auto bad = [](const ScriptValue &v) {
        return v.IsObject() || v.IsArray() || v.Type() == ScriptValueType::Ref;
    };
    if (bad(a) || bad(b))
        OperationError(op, a, b);
}

// Shared path of +, - and *. `keepDate` matters only when an operand is a DateTime: it decides
// whether the result stays a date or becomes a plain Double. Strings take part as numbers here, so
// "2" * "3" gives the Integer 6.
template <class IntOp, class FloatOp>
ScriptValue Arith(const char *op, const ScriptValue &a, const ScriptValue &b, IntOp intOp, FloatOp floatOp,
                  bool keepDate)
{
    // Tested before CheckOperand, so Null combined with an array or an object is Null and not an
    // error.
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand(op, a, b);
    switch (NumericKind(a, b)) {
    case NumKind::Int:
        // Integers do not pass through double, which would lose digits beyond 2^53.
        return ScriptValue(intOp(a.ToInt(), b.ToInt()));
    case NumKind::Date: {
        const double r = floatOp(a.ToDouble(), b.ToDouble());
        return keepDate ? ScriptValue::FromDateTime(r) : ScriptValue(r);
    }
    case NumKind::Float:
        break;
    }
    return ScriptValue(floatOp(a.ToDouble(), b.ToDouble()));
}

} // namespace

// A null `instance` still makes an Object value; with a null class as well, that is the script's
// nil.
ScriptValue ScriptValue::FromObject(std::shared_ptr<void> instance, const ScriptClass *cls)
{
    ScriptValue v;
    v.m_type = ScriptValueType::Object;
    v.m_class = cls;
    // A fresh value is Empty and has no live member in the second union, so the pointer must be
    // constructed in place; an assignment would treat raw memory as a shared_ptr.
    new (&v.m_ptr) std::shared_ptr<void>(std::move(instance));
    return v;
}

ScriptValue ScriptValue::FromArray(ScriptArray items)
{
    ScriptLimits::CheckItemCount(qint64(items.size()));
    // Arrays nest no deeper than statements do: their copies and their
    // destruction recurse.
    int depth = 1;
    // One more than the deepest direct item: [1, [2, [3]]] has items of depth 0 and 2 and so gets
    // depth 3. An empty array stays at 1.
    for (const ScriptValue &item : items)
        if (item.IsArray())
            depth = std::max(depth, static_cast<const ArrayData *>(item.m_ptr.get())->depth + 1);
    if (depth > ScriptLimits::MaxNesting)
        throw EScriptRuntimeError(
            QStringLiteral("Příliš hluboko vnořená pole (nejvýše %1 úrovní)").arg(ScriptLimits::MaxNesting));
    ScriptValue v;
    v.m_type = ScriptValueType::Array;
    // The shared_ptr<void> keeps the deleter of ArrayData, so the elements are destroyed properly
    // although the pointer type is void. Copies of the value share this block.
    new (&v.m_ptr) std::shared_ptr<void>(std::make_shared<ArrayData>(ArrayData{std::move(items), depth}));
    return v;
}

ScriptValue ScriptValue::FromQVariant(const QVariant &v)
{
    if (!v.isValid())
        return ScriptValue();
    // Has to come before the switch, because a null variant still carries a type and would
    // otherwise be converted to that type's default value.
    if (v.isNull())
        return Null();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return ScriptValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ScriptValue(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // The 64 bits are kept as they are, so values above 9223372036854775807 turn negative:
        // 18446744073709551615 becomes -1.
        return ScriptValue(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return ScriptValue(v.toDouble());
    case QMetaType::QDate: // an invalid date is no value
        return v.toDate().isValid() ? FromDateTime(ScriptDateTime::FromQDate(v.toDate())) : Null();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? FromDateTime(ScriptDateTime::FromQDateTime(v.toDateTime())) : Null();
    case QMetaType::QTime:
        // A time is the fraction of a day: 06:00 is 21600000 ms, and 21600000 / 86400000 gives
        // 0.25.
        return FromDateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QVariantList: {
        ScriptArray items;
        // Inner lists become nested arrays by recursion, and FromArray checks the limits at each
        // level, the innermost first.
        for (const QVariant &item : v.toList())
            items.push_back(FromQVariant(item));
        return FromArray(std::move(items));
    }
    case QMetaType::QStringList: {
        ScriptArray items;
        for (const QString &item : v.toStringList())
            items.push_back(ScriptValue(item));
        return FromArray(std::move(items));
    }
    default:
        // Other types go by their text; one that QVariant cannot turn into text gives an empty
        // string.
        return ScriptValue(v.toString());
    }
}

QVariant ScriptValue::ToQVariant() const
{
    switch (m_type) {
    case ScriptValueType::Empty:
        return QVariant();
    case ScriptValueType::Null:
        // A null variant that has a type, as opposed to the invalid one for Empty. FromQVariant
        // tells the two apart again, so both survive a round trip.
        return QVariant(QMetaType(QMetaType::QString));
    case ScriptValueType::Integer:
        return QVariant(m_int);
    case ScriptValueType::Double:
        return QVariant(m_double);
    case ScriptValueType::Boolean:
        return QVariant(m_int != 0);
    case ScriptValueType::String:
        return QVariant(m_str);
    case ScriptValueType::DateTime:
        return QVariant(ScriptDateTime::ToQDateTime(m_double));
    case ScriptValueType::Array: {
        // Elements convert recursively, so one object anywhere inside makes the whole conversion
        // fail. The nesting limit in FromArray bounds the recursion.
        QVariantList list;
        for (const ScriptValue &item : ToArray())
            list.append(item.ToQVariant());
        return list;
    }
    case ScriptValueType::Object:
    case ScriptValueType::Ref:
        break;
    }
    ConvertError(*this, "QVariant");
}

QString ScriptValue::TypeName() const
{
    switch (m_type) {
    case ScriptValueType::Empty:
        return QStringLiteral("(Empty)");
    case ScriptValueType::Null:
        return QStringLiteral("(Null)");
    case ScriptValueType::Integer:
        return QStringLiteral("Integer");
    case ScriptValueType::Double:
        return QStringLiteral("Double");
    case ScriptValueType::Boolean:
        return QStringLiteral("Boolean");
    case ScriptValueType::String:
        return QStringLiteral("String");
    case ScriptValueType::DateTime:
        return QStringLiteral("TDateTime");
    case ScriptValueType::Object:
        // An object value without a class has no name to show and is reported as nil.
        return m_class ? m_class->Name() : QStringLiteral("nil");
    case ScriptValueType::Array:
        return QStringLiteral("Array");
    case ScriptValueType::Ref:
        return QStringLiteral("Ref");
    }
    return QString();
}

// Fractions are rounded, not cut off. Null, objects, arrays and references raise an error, while
// Empty counts as 0.
qint64 ScriptValue::ToInt() const
{
    switch (m_type) {
    case ScriptValueType::Integer:
    case ScriptValueType::Boolean:
        return m_int;
    case ScriptValueType::Empty:
        return 0;
    case ScriptValueType::Double:
    case ScriptValueType::DateTime:
        // 9.2e18 lies just below 2^63 (about 9.223e18), which keeps the cast below defined; NaN
        // and infinities are refused too.
        if (!std::isfinite(m_double) || std::fabs(m_double) > 9.2e18)
            ConvertError(*this, "Integer");
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        return qint64(std::nearbyint(m_double));
    case ScriptValueType::String: {
        qint64 i = 0;
        // Integer parsing comes first because a double holds only 53 bits: "9007199254740993"
        // would come out as 9007199254740992 through the float path below.
        if (ScriptFormat::TryStrToInt(m_str, i))
            return i;
        double d = 0;
        if (ScriptFormat::TryStrToFloat(m_str, d) && std::fabs(d) < 9.2e18)
            return qint64(std::nearbyint(d));
        ConvertError(*this, "Integer");
    }
    default:
        ConvertError(*this, "Integer");
    }
}

double ScriptValue::ToDouble() const
{
    switch (m_type) {
    case ScriptValueType::Integer:
    case ScriptValueType::Boolean:
        // Integers beyond 2^53 are rounded to the nearest double here.
        return double(m_int);
    case ScriptValueType::Double:
    case ScriptValueType::DateTime:
        return m_double;
    case ScriptValueType::Empty:
        return 0;
    case ScriptValueType::String: {
        double d = 0;
        if (ScriptFormat::TryStrToFloat(m_str, d))
            return d;
        ConvertError(*this, "Double");
    }
    default:
        ConvertError(*this, "Double");
    }
}

// Numbers are true when they are not zero. A DateTime has no truth value and raises an error, as
// do Null, objects and arrays.
bool ScriptValue::ToBool() const
{
    switch (m_type) {
    case ScriptValueType::Boolean:
    case ScriptValueType::Integer:
        return m_int != 0;
    case ScriptValueType::Double:
        return m_double != 0;
    case ScriptValueType::Empty:
        return false;
    case ScriptValueType::String:
        if (m_str.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_str.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        {
            // Text other than the two words counts by its numeric value: "0" is false, "2" is
            // true, and text that is no number raises the error below.
            double d = 0;
            if (ScriptFormat::TryStrToFloat(m_str, d))
                return d != 0;
        }
        ConvertError(*this, "Boolean");
    default:
        ConvertError(*this, "Boolean");
    }
}

// Null raises an error here although Empty gives an empty string; callers that only show a value
// use ToDisplayString. Objects and arrays have no text in either.
QString ScriptValue::ToString() const
{
    switch (m_type) {
    case ScriptValueType::String:
        return m_str;
    case ScriptValueType::Integer:
        return QString::number(m_int);
    case ScriptValueType::Double:
        return ScriptFormat::FloatToStr(m_double);
    case ScriptValueType::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case ScriptValueType::DateTime:
        return ScriptFormat::DateTimeToStr(m_double);
    case ScriptValueType::Empty:
        return QString();
    default:
        ConvertError(*this, "String");
    }
}

QString ScriptValue::ToDisplayString() const
{
    if (m_type == ScriptValueType::Null)
        return QString();
    return ToString();
}

const ScriptArray &ScriptValue::ToArray() const
{
    if (m_type != ScriptValueType::Array)
        ConvertError(*this, "Array");
    // The reference points into the shared block, so it stays valid only while some value still
    // holds this array.
    return static_cast<const ArrayData *>(m_ptr.get())->items;
}

namespace ScriptOps {

ScriptValue Add(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsString() && b.IsString()) {
        // The length is checked before joining, so an oversized string is refused without being
        // built.
        ScriptLimits::CheckStringLength(qint64(a.RawString().size()) + b.RawString().size());
        return ScriptValue(a.RawString() + b.RawString());
    }
    // Empty next to a string acts as empty text. Arith would treat the pair as numbers and fail on
    // a string such as "abc".
    if ((a.IsString() && b.IsEmpty()) || (a.IsEmpty() && b.IsString()))
        return ScriptValue(a.IsString() ? a.RawString() : b.RawString());
    // Reached by one string and a number as well, which then add up: "1" + 2 is 3, whereas "1" +
    // "2" was joined to "12" above.
    return Arith("+", a, b, WrapAdd, [](double x, double y) { return x + y; }, true);
}

ScriptValue Subtract(const ScriptValue &a, const ScriptValue &b)
{
    // The difference of two dates is a number of days, 45002.5 - 45000 = 2.5 as a Double. With
    // just one date operand the result remains a DateTime.
    const bool bothDates = a.Type() == ScriptValueType::DateTime && b.Type() == ScriptValueType::DateTime;
    return Arith("-", a, b, WrapSub, [](double x, double y) { return x - y; }, !bothDates);
}

ScriptValue Multiply(const ScriptValue &a, const ScriptValue &b)
{
    return Arith("*", a, b, WrapMul, [](double x, double y) { return x * y; }, false);
}

// Does not go through Arith, which would divide two integers as integers: 7 / 2 has to be 3.5. The
// result is a Double even when it comes out whole.
ScriptValue Divide(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand("/", a, b);
    const double d = b.ToDouble();
    if (d == 0)
        throw EScriptRuntimeError(QStringLiteral("Dělení nulou"));
    return ScriptValue(a.ToDouble() / d);
}

// Operands are rounded to integers first, then the quotient is cut towards zero: -7 div 2 is -3,
// and 7.5 div 2 is 8 div 2 = 4.
ScriptValue IntDivide(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand("div", a, b);
    const qint64 y = b.ToInt();
    if (y == 0)
        throw EScriptRuntimeError(QStringLiteral("Dělení nulou"));
    const qint64 x = a.ToInt();
    // The smallest qint64 divided by -1 does not fit in 64 bits, is undefined in C++ and traps on
    // common processors. The wrapping negation gives the smallest value back instead.
    if (y == -1)
        return ScriptValue(WrapSub(0, x));
    return ScriptValue(x / y);
}

// The remainder takes the sign of the left operand: -7 mod 2 is -1.
ScriptValue Modulo(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand("mod", a, b);
    const qint64 y = b.ToInt();
    if (y == 0)
        throw EScriptRuntimeError(QStringLiteral("Dělení nulou"));
    // Nothing remains after dividing by -1, and computing it for the smallest qint64 would
    // overflow just as the division does.
    if (y == -1)
        return ScriptValue(qint64(0));
    return ScriptValue(a.ToInt() % y);
}

namespace {
// A single Boolean operand makes the operation logical, otherwise it works on bits: True and 6 is
// True, while 5 and 3 is 1. Both operands arrive already evaluated, and Null with False is Null,
// not False.
template <class BoolOp, class IntOp>
ScriptValue Logical(const char *op, const ScriptValue &a, const ScriptValue &b, BoolOp boolOp, IntOp intOp)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand(op, a, b);
    if (a.Type() == ScriptValueType::Boolean || b.Type() == ScriptValueType::Boolean)
        return ScriptValue(boolOp(a.ToBool(), b.ToBool()));
    return ScriptValue(intOp(a.ToInt(), b.ToInt()));
}
} // namespace

ScriptValue And(const ScriptValue &a, const ScriptValue &b)
{
    return Logical("and", a, b, [](bool x, bool y) { return x && y; }, [](qint64 x, qint64 y) { return x & y; });
}

ScriptValue Or(const ScriptValue &a, const ScriptValue &b)
{
    return Logical("or", a, b, [](bool x, bool y) { return x || y; }, [](qint64 x, qint64 y) { return x | y; });
}

ScriptValue Xor(const ScriptValue &a, const ScriptValue &b)
{
    return Logical("xor", a, b, [](bool x, bool y) { return x != y; }, [](qint64 x, qint64 y) { return x ^ y; });
}

// C++ leaves shifts by a negative count or by 64 and more undefined, so those give 0. The shift
// runs on unsigned bits, and 1 shl 63 is the smallest qint64.
ScriptValue ShiftLeft(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand("shl", a, b);
    const qint64 s = b.ToInt();
    return ScriptValue(s < 0 || s > 63 ? qint64(0) : qint64(quint64(a.ToInt()) << s));
}

// Shifts zeros in from the left, without keeping the sign: -1 shr 1 is 9223372036854775807.
ScriptValue ShiftRight(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    CheckOperand("shr", a, b);
    const qint64 s = b.ToInt();
    return ScriptValue(s < 0 || s > 63 ? qint64(0) : qint64(quint64(a.ToInt()) >> s));
}

ScriptValue Negate(const ScriptValue &a)
{
    switch (a.Type()) {
    case ScriptValueType::Null:
        return a;
    case ScriptValueType::Integer:
        return ScriptValue(WrapSub(0, a.RawInt()));
    case ScriptValueType::Double:
        return ScriptValue(-a.RawDouble());
    case ScriptValueType::DateTime:
        return ScriptValue::FromDateTime(-a.RawDouble());
    default:
        // Empty, Boolean and String are subtracted from 0 by the rules of Arith, so "5" gives -5
        // and True gives -1. Objects and arrays raise the error for "-".
        return Subtract(ScriptValue(qint64(0)), a);
    }
}

// Integers are inverted bit by bit (not 5 is -6). Other non-null types go through ToBool and yield
// a Boolean, so not Empty is True.
ScriptValue Not(const ScriptValue &a)
{
    switch (a.Type()) {
    case ScriptValueType::Null:
        return a;
    case ScriptValueType::Boolean:
        return ScriptValue(a.RawInt() == 0);
    case ScriptValueType::Integer:
        return ScriptValue(~a.RawInt());
    default:
        return ScriptValue(!a.ToBool());
    }
}

namespace {
// -1, 0, 1; both operands non-null.
int Order(const ScriptValue &a, const ScriptValue &b)
{
    if (a.IsString() && b.IsString()) {
        const int c = a.RawString().compare(b.RawString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Empty compares as empty text. Both sides are strings in the nested call, so it ends in the
    // branch above.
    if ((a.IsString() && b.IsEmpty()) || (a.IsEmpty() && b.IsString()))
        return Order(a.IsEmpty() ? ScriptValue(QString()) : a, b.IsEmpty() ? ScriptValue(QString()) : b);
    if (a.IsObject() || b.IsObject()) {
        // Objects are equal only when they are the same instance; two nils are equal too. The
        // order between different instances is that of their addresses and means nothing beyond
        // that.
        if (a.IsObject() && b.IsObject())
            return a.Instance() == b.Instance() ? 0 : (a.Instance() < b.Instance() ? -1 : 1);
        OperationError("=", a, b);
    }
    if (a.IsArray() || b.IsArray())
        OperationError("=", a, b);
    // Here a Boolean counts as 0 or 1, so True = 1 holds but True = 2 does not. The next branch,
    // for a Boolean against other types, compares truth values, and there True equals 2.5.
    if (IsIntLike(a) && IsIntLike(b))
        return a.RawInt() < b.RawInt() ? -1 : (a.RawInt() > b.RawInt() ? 1 : 0);
    if (a.Type() == ScriptValueType::Boolean || b.Type() == ScriptValueType::Boolean) {
        const bool x = a.ToBool(), y = b.ToBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    // Lets numeric text compare by value against an integer without rounding through double: "10"
    // is greater than 9, although the strings "10" and "9" order the other way round.
    if (NumericKind(a, b) == NumKind::Int) {
        const qint64 x = a.ToInt(), y = b.ToInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

bool Compare(const ScriptValue &a, const ScriptValue &b, Relation rel)
{
    // Handled here because Order cannot place Null. Null <= Null holds as Null = Null does, and
    // Null <> 5 is true, but Null < 5 and Null >= 5 are both false.
    if (a.IsNull() || b.IsNull()) {
        const bool both = a.IsNull() && b.IsNull();
        switch (rel) {
        case Relation::Equal:
        case Relation::LessEqual:
        case Relation::GreaterEqual:
            return both;
        case Relation::NotEqual:
            return !both;
        default:
            return false;
        }
    }
    const int o = Order(a, b);
    switch (rel) {
    case Relation::Equal:
        return o == 0;
    case Relation::NotEqual:
        return o != 0;
    case Relation::Less:
        return o < 0;
    case Relation::Greater:
        return o > 0;
    case Relation::LessEqual:
        return o <= 0;
    case Relation::GreaterEqual:
        return o >= 0;
    }
    return false;
}

bool Equal(const ScriptValue &a, const ScriptValue &b)
{
    return Compare(a, b, Relation::Equal);
}

// Searches in order and stops at the first match. Equal's conversions apply, so "1" is found in
// [1] and Null in an array holding Null. An element that cannot be compared with the item raises
// an error if the search reaches it.
bool In(const ScriptValue &item, const ScriptValue &set)
{
    for (const ScriptValue &element : set.ToArray())
        if (Equal(item, element))
            return true;
    return false;
}

} // namespace ScriptOps
