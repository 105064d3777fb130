// The built-in library at the end of every registry chain: the type names,
// True/False/Null/Empty, the standard functions, TObject, Exception and the
// string lists.

#include "platform/script/Script.h"
#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptLimits.h"
#include "platform/script/ScriptNodes.h"
#include "platform/script/ScriptStringList.h"

#include <cmath>

namespace {

// The registry the built-ins live in; it alone may enter the base types.
class BuiltinTypes : public ScriptRegistry
{
public:
    // The using-declaration below makes AddBaseType public, so that RegisterTypes, a free
    // function, can call it. The other Register functions need only a plain ScriptRegistry.
    BuiltinTypes() : ScriptRegistry(BuiltinsTag{}) {}
    using ScriptRegistry::AddBaseType;
};

// The group names handed over with the functions below; class members are registered without one.
const QString CatConversion = QStringLiteral("Konverze");
const QString CatString = QStringLiteral("Řetězce");
const QString CatDate = QStringLiteral("Datum a čas");
const QString CatMath = QStringLiteral("Matematika");
const QString CatOther = QStringLiteral("Ostatní");

// A string result, within the length limit (a case change may lengthen a
// text).
ScriptValue Str(QString s)
{
    ScriptLimits::CheckStringLength(s.size());
    return ScriptValue(std::move(s));
}

ScriptValue Int(qint64 i)
{
    return ScriptValue(i);
}

// Goes through FromDateTime rather than the plain constructor from a double, so that the result is
// a date and not just a number.
ScriptValue Date(double d)
{
    return ScriptValue::FromDateTime(d);
}

// A rounded float as a 64-bit integer.
qint64 WholeNumber(double x)
{
    // The limit lies a little below 2^63 (about 9.223e18), since converting a double outside the
    // 64-bit range is undefined in C++. NaN and infinities are refused for the same reason. The
    // cast would cut off a fraction, so callers round or truncate first.
    if (!std::isfinite(x) || std::fabs(x) > 9.2e18)
        throw EScriptRuntimeError(QStringLiteral("Číslo je mimo rozsah"));
    return qint64(x);
}

// Each list maps many Pascal names to one kind. Width and precision are not carried along: Byte
// and Int64 are both entered as Integer, Single and Currency both as Double. To add another alias,
// put its name in the list of its kind.
void RegisterTypes(BuiltinTypes &r)
{
    const QStringList integers = {QStringLiteral("Integer"), QStringLiteral("Int64"), QStringLiteral("Word"),
                                  QStringLiteral("Byte"), QStringLiteral("Cardinal"), QStringLiteral("LongInt"),
                                  QStringLiteral("LongWord"), QStringLiteral("SmallInt"), QStringLiteral("ShortInt"),
                                  QStringLiteral("LargeInt"), QStringLiteral("UInt64"), QStringLiteral("NativeInt")};
    const QStringList floats = {QStringLiteral("Double"), QStringLiteral("Extended"), QStringLiteral("Real"),
                                QStringLiteral("Single"), QStringLiteral("Currency"), QStringLiteral("Float")};
    const QStringList strings = {QStringLiteral("String"), QStringLiteral("AnsiString"), QStringLiteral("WideString"),
                                 QStringLiteral("UnicodeString"), QStringLiteral("ShortString")};
    const QStringList chars = {QStringLiteral("Char"), QStringLiteral("WideChar"), QStringLiteral("AnsiChar")};
    const QStringList dates = {QStringLiteral("TDateTime"), QStringLiteral("TDate"), QStringLiteral("TTime")};
    const QStringList variants = {QStringLiteral("Variant"), QStringLiteral("OleVariant"), QStringLiteral("Pointer")};
    const auto put = [&r](const QStringList &names, ScriptTypeRef::Kind kind) {
        for (const QString &n : names)
            r.AddBaseType(n, kind);
    };
    put(integers, ScriptTypeRef::Integer);
    put(floats, ScriptTypeRef::Double);
    put(strings, ScriptTypeRef::String);
    put(chars, ScriptTypeRef::Char);
    put(dates, ScriptTypeRef::DateTime);
    put(variants, ScriptTypeRef::Variant);
    put({QStringLiteral("Boolean"), QStringLiteral("Bool")}, ScriptTypeRef::Boolean);
}

void RegisterConstants(ScriptRegistry &r)
{
    r.AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), ScriptValue(true));
    r.AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), ScriptValue(false));
    // Null and Empty are two different values: Null() here and a default-made ScriptValue below.
    // VarIsNull and VarIsEmpty test for them separately.
    r.AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), ScriptValue::Null());
    r.AddConst(QStringLiteral("Empty"), QStringLiteral("Variant"), ScriptValue());
}

// Each function is a declaration in the script's own syntax plus a handler that reads its
// arguments by position, counted from 0. When parameters are added or reordered in the
// declaration, the indexes in the handler must follow.
void RegisterConversions(ScriptRegistry &r)
{
    r.AddFunction(QStringLiteral("function IntToStr(i: Int64): string"),
                  [](ScriptCall &c) { return Str(QString::number(c.Int(0))); }, CatConversion);
    r.AddFunction(QStringLiteral("function StrToInt(const s: string): Int64"),
                  [](ScriptCall &c) { return Int(ScriptFormat::StrToInt(c.String(0))); }, CatConversion);
    r.AddFunction(QStringLiteral("function FloatToStr(e: Extended): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::FloatToStr(c.Double(0))); }, CatConversion);
    r.AddFunction(QStringLiteral("function StrToFloat(const s: string): Extended"),
                  [](ScriptCall &c) { return ScriptValue(ScriptFormat::StrToFloat(c.String(0))); }, CatConversion);
    r.AddFunction(QStringLiteral("function VarToStr(const V: Variant): string"),
                  [](ScriptCall &c) { return Str(c.Arg(0).ToDisplayString()); }, CatConversion);
    r.AddFunction(QStringLiteral("function VarIsNull(const V: Variant): Boolean"),
                  [](ScriptCall &c) { return ScriptValue(c.Arg(0).IsNull()); }, CatConversion);
    r.AddFunction(QStringLiteral("function VarIsEmpty(const V: Variant): Boolean"),
                  [](ScriptCall &c) { return ScriptValue(c.Arg(0).IsEmpty()); }, CatConversion);
    // Takes a Variant so that both characters and ordinal values are accepted: a text goes by its
    // single character, Ord('A') = 65, and other values by their integer value.
    r.AddFunction(QStringLiteral("function Ord(X: Variant): Integer"), [](ScriptCall &c) {
        const ScriptValue &v = c.Arg(0);
        if (v.IsString()) {
            // Counts UTF-16 units, so the empty text is refused and so is a character beyond
            // U+FFFF, which takes two units.
            if (v.RawString().size() != 1)
                throw EScriptRuntimeError(QStringLiteral("Ord očekává jeden znak"));
            return Int(v.RawString()[0].unicode());
        }
        return Int(v.ToInt());
    }, CatConversion);
    r.AddFunction(QStringLiteral("function Chr(X: Integer): Char"), [](ScriptCall &c) {
        const qint64 code = c.Int(0);
        // The range of one UTF-16 unit. Checked before the cast to char16_t, which would silently
        // wrap 65601 to 65, 'A'. Within the range Ord(Chr(X)) gives X again.
        if (code < 0 || code > 0xFFFF)
            throw EScriptRuntimeError(QStringLiteral("Neplatný kód znaku %1").arg(code));
        return Str(QString(QChar(char16_t(code))));
    }, CatConversion);
}

void RegisterStrings(ScriptRegistry &r)
{
    // An array gives its number of items. Other values are turned into text first, and its UTF-16
    // units are counted.
    r.AddFunction(QStringLiteral("function Length(S: Variant): Integer"), [](ScriptCall &c) {
        const ScriptValue &v = c.Arg(0);
        if (v.IsArray())
            return Int(qint64(v.ToArray().size()));
        return Int(v.ToString().size());
    }, CatString);
    // Positions count from 1, as in Pascal: Copy('report', 3, 2) takes mid(2, 2) and gives 'po'.
    r.AddFunction(QStringLiteral("function Copy(S: string; Index, Count: Integer): string"), [](ScriptCall &c) {
        const QString s = c.String(0);
        qint64 index = c.Int(1);
        qint64 count = c.Int(2);
        // A start before the text is moved to 1 without shortening the count: Copy('abc', -1, 2)
        // gives 'ab'.
        if (index < 1)
            index = 1;
        if (index > s.size() || count <= 0)
            return Str(QString());
        // The count is capped at the text's length before it is narrowed to int; a huge count, the
        // usual way to ask for the rest of the text, would otherwise be cut to a wrong number.
        return Str(s.mid(int(index - 1), int(std::min<qint64>(count, s.size()))));
    }, CatString);
    r.AddFunction(QStringLiteral("function Pos(Substr, S: string): Integer"), [](ScriptCall &c) {
        const QString sub = c.String(0);
        // indexOf finds an empty text at 0, which would be reported as position 1; here it counts
        // as not found.
        if (sub.isEmpty())
            return Int(0);
        // Adding 1 turns the 0-based index into a Pascal position and the -1 of a failed search
        // into 0: Pos('b', 'abc') = 2, Pos('x', 'abc') = 0.
        return Int(c.String(1).indexOf(sub, 0, Qt::CaseSensitive) + 1);
    }, CatString);
    r.AddFunction(QStringLiteral("function UpperCase(S: string): string"),
                  [](ScriptCall &c) { return Str(c.String(0).toUpper()); }, CatString);
    r.AddFunction(QStringLiteral("function LowerCase(S: string): string"),
                  [](ScriptCall &c) { return Str(c.String(0).toLower()); }, CatString);
    r.AddFunction(QStringLiteral("function Trim(S: string): string"), [](ScriptCall &c) {
        // Control characters and blanks at both ends, as the classic Trim.
        const QString s = c.String(0);
        int a = 0, b = int(s.size());
        // The test a < b stops a text made only of blanks at its end; the second loop then has
        // nothing to do and the result is empty. A no-break space (160) is above 32 and stays.
        while (a < b && s[a].unicode() <= 32)
            ++a;
        while (b > a && s[b - 1].unicode() <= 32)
            --b;
        return Str(s.mid(a, b - a));
    }, CatString);
    // The open array arrives as one argument holding all the values, hence Arg(1).ToArray() and
    // not one argument for each value.
    r.AddFunction(QStringLiteral("function Format(const Fmt: string; Args: array of const): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::Format(c.String(0), c.Arg(1).ToArray())); }, CatString);
}

void RegisterDates(ScriptRegistry &r)
{
    r.AddFunction(QStringLiteral("function Date: TDateTime"), [](ScriptCall &) { return Date(ScriptDateTime::Today()); },
                  CatDate);
    r.AddFunction(QStringLiteral("function Now: TDateTime"), [](ScriptCall &) { return Date(ScriptDateTime::Now()); },
                  CatDate);
    // Reads the clock through Now and keeps the time part of it.
    r.AddFunction(QStringLiteral("function Time: TDateTime"),
                  [](ScriptCall &) { return Date(ScriptDateTime::TimeOf(ScriptDateTime::Now())); }, CatDate);
    // Dates travel as doubles, so the functions that take one read it with c.Double.
    r.AddFunction(QStringLiteral("function FormatDateTime(const Fmt: string; DateTime: TDateTime): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::FormatDateTime(c.String(0), c.Double(1))); }, CatDate);
    r.AddFunction(QStringLiteral("function DateToStr(D: TDateTime): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::DateToStr(c.Double(0))); }, CatDate);
    r.AddFunction(QStringLiteral("function TimeToStr(D: TDateTime): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::TimeToStr(c.Double(0))); }, CatDate);
    r.AddFunction(QStringLiteral("function DateTimeToStr(D: TDateTime): string"),
                  [](ScriptCall &c) { return Str(ScriptFormat::DateTimeToStr(c.Double(0))); }, CatDate);
    r.AddFunction(QStringLiteral("function EncodeDate(Year, Month, Day: Word): TDateTime"), [](ScriptCall &c) {
        return Date(ScriptDateTime::EncodeDate(c.Int(0), c.Int(1), c.Int(2)));
    }, CatDate);
    r.AddFunction(QStringLiteral("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime"), [](ScriptCall &c) {
        return Date(ScriptDateTime::EncodeTime(c.Int(0), c.Int(1), c.Int(2), c.Int(3)));
    }, CatDate);
    // The var parameters are returned by assigning to c.Arg: the date is argument 0, so year,
    // month and day are 1 to 3. As a procedure it hands back an empty value.
    r.AddFunction(QStringLiteral("procedure DecodeDate(const Date: TDateTime; var Year, Month, Day: Word)"),
                  [](ScriptCall &c) {
                      int y = 0, m = 0, d = 0;
                      ScriptDateTime::DecodeDate(c.Double(0), y, m, d);
                      c.Arg(1) = Int(y);
                      c.Arg(2) = Int(m);
                      c.Arg(3) = Int(d);
                      return ScriptValue();
                  }, CatDate);
    r.AddFunction(QStringLiteral("procedure DecodeTime(const Time: TDateTime; var Hour, Min, Sec, MSec: Word)"),
                  [](ScriptCall &c) {
                      int h = 0, n = 0, s = 0, ms = 0;
                      ScriptDateTime::DecodeTime(c.Double(0), h, n, s, ms);
                      // The same scheme as in DecodeDate, with four results in arguments 1 to 4 in
                      // the order of the declaration.
                      c.Arg(1) = Int(h);
                      c.Arg(2) = Int(n);
                      c.Arg(3) = Int(s);
                      c.Arg(4) = Int(ms);
                      return ScriptValue();
                  }, CatDate);
}

void RegisterOthers(ScriptRegistry &r)
{
    // N may be left out and is then 1, from the default in the declaration. The sum is made in
    // unsigned arithmetic because signed overflow is undefined in C++: the largest Int64 plus 1
    // wraps to the smallest. A negative N works as well: 5 and -2 give 3.
    r.AddFunction(QStringLiteral("procedure Inc(var X: Int64; N: Int64 = 1)"), [](ScriptCall &c) {
        c.Arg(0) = Int(qint64(quint64(c.Int(0)) + quint64(c.Int(1))));
        return ScriptValue();
    }, CatOther);
    // Wraps like Inc, in the other direction.
    r.AddFunction(QStringLiteral("procedure Dec(var X: Int64; N: Int64 = 1)"), [](ScriptCall &c) {
        c.Arg(0) = Int(qint64(quint64(c.Int(0)) - quint64(c.Int(1))));
        return ScriptValue();
    }, CatOther);
    // Arrays count from 0 and texts from 1; High has to keep to the same bases.
    r.AddFunction(QStringLiteral("function Low(X: Variant): Integer"),
                  [](ScriptCall &c) { return Int(c.Arg(0).IsArray() ? 0 : 1); }, CatOther);
    r.AddFunction(QStringLiteral("function High(X: Variant): Integer"), [](ScriptCall &c) {
        const ScriptValue &v = c.Arg(0);
        // An empty array gives -1 and an empty text 0, each one below Low, so a loop from Low to
        // High does not run at all.
        return Int(v.IsArray() ? qint64(v.ToArray().size()) - 1 : v.ToString().size());
    }, CatOther);
    // True only for a value that refers to an object instance.
    r.AddFunction(QStringLiteral("function Assigned(Obj: Variant): Boolean"),
                  [](ScriptCall &c) { return ScriptValue(c.Arg(0).Instance() != nullptr); }, CatOther);
    // Goes to the script that makes the call, so its own message handler is used when one is set.
    r.AddFunction(QStringLiteral("procedure ShowMessage(Msg: Variant)"), [](ScriptCall &c) {
        c.Owner().ShowMessage(c.Arg(0).ToDisplayString());
        return ScriptValue();
    }, CatOther);
    // nearbyint follows the current rounding mode, by default to the nearest even number on a tie:
    // 2.5 gives 2 and 3.5 gives 4. WholeNumber then checks the range.
    r.AddFunction(QStringLiteral("function Round(X: Extended): Int64"),
                  [](ScriptCall &c) { return Int(WholeNumber(std::nearbyint(c.Double(0)))); }, CatMath);
    // Cuts towards zero: -2.7 gives -2.
    r.AddFunction(QStringLiteral("function Trunc(X: Extended): Int64"),
                  [](ScriptCall &c) { return Int(WholeNumber(std::trunc(c.Double(0)))); }, CatMath);
    r.AddFunction(QStringLiteral("function Abs(X: Variant): Variant"), [](ScriptCall &c) {
        const ScriptValue &v = c.Arg(0);
        // Null is passed through instead of being converted to a number.
        if (v.IsNull())
            return v;
        // Integers stay integers, as a detour through double would lose digits above 2^53. The
        // sign is turned in unsigned arithmetic, so that the smallest Int64, which has no positive
        // counterpart, comes back unchanged instead of overflowing.
        if (v.Type() == ScriptValueType::Integer)
            return Int(v.RawInt() < 0 ? qint64(0 - quint64(v.RawInt())) : v.RawInt());
        return ScriptValue(std::fabs(v.ToDouble()));
    }, CatMath);
}

void RegisterClasses(ScriptRegistry &r)
{
    // TObject has no ancestor, hence the empty name. It is registered before Exception, which
    // names it as its parent.
    ScriptClass &object = r.AddClass(QStringLiteral("TObject"), QString());
    object.AddMethod(QStringLiteral("function ClassName: string"),
                     [](ScriptCall &c) { return Str(c.Self().Class()->Name()); });
    // Objects live while a value refers to them; Free only lets go of the
    // script's interest, so no reference can dangle.
    object.AddMethod(QStringLiteral("procedure Free"), [](ScriptCall &) { return ScriptValue(); });

    ScriptClass &exception = r.AddClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    // The cast is unchecked, so objects of Exception and of classes derived from it must be
    // ScriptExceptionObject. The handlers capture this lambda by value because they outlive this
    // function.
    const auto data = [](ScriptCall &c) -> ScriptExceptionObject & {
        return *static_cast<ScriptExceptionObject *>(c.RequireInstance());
    };
    // Takes the class from Self rather than naming Exception, so that a derived class using this
    // constructor gets objects with its own class and name.
    exception.AddConstructor(QStringLiteral("constructor Create(const Msg: string)"), [](ScriptCall &c) {
        auto obj = std::make_shared<ScriptExceptionObject>(ScriptExceptionObject{c.Self().Class()->Name(), c.String(0)});
        return ScriptValue::FromObject(std::move(obj), c.Self().Class());
    });
    // As Create, but the message is first put together by the same formatter as the script
    // function Format.
    exception.AddConstructor(QStringLiteral("constructor CreateFmt(const Msg: string; const Args: array of const)"),
                             [](ScriptCall &c) {
                                 auto obj = std::make_shared<ScriptExceptionObject>(ScriptExceptionObject{
                                     c.Self().Class()->Name(), ScriptFormat::Format(c.String(0), c.Arg(1).ToArray())});
                                 return ScriptValue::FromObject(std::move(obj), c.Self().Class());
                             });
    // Replaces TObject's version: the name comes from the exception object, where it was stored at
    // creation, and not from the class of the value.
    exception.AddMethod(QStringLiteral("function ClassName: string"), [data](ScriptCall &c) { return Str(data(c).className); });
    exception.AddProperty(
        QStringLiteral("Message"), QStringLiteral("string"), [data](ScriptCall &c) { return Str(data(c).message); },
        [data](ScriptCall &c) {
            // Writes into the shared object, so every value that refers to this exception sees the
            // new message.
            data(c).message = c.String(0);
            return ScriptValue();
        });

    ScriptStringList::Register(r);
}

// Fills itself while it is constructed. It derives from BuiltinTypes because RegisterTypes needs
// the public AddBaseType.
class BuiltinLibrary : public BuiltinTypes
{
public:
    BuiltinLibrary()
    {
        // The type names go in first, since the constants, classes and functions after them use
        // these names in their declarations.
        RegisterTypes(*this);
        RegisterConstants(*this);
        RegisterClasses(*this);
        RegisterConversions(*this);
        RegisterStrings(*this);
        RegisterDates(*this);
        RegisterOthers(*this);
    }
};

} // namespace

const ScriptRegistry &ScriptRegistry::Builtins()
{
    // Built on the first call and shared by all who ask; C++ guarantees that threads calling at
    // the same time get one finished instance. It is handed out as const, so registrations of a
    // script belong in its own registry.
    static const BuiltinLibrary library;
    return library;
}
