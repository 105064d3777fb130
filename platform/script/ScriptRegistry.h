#pragma once
// What a host gives the scripts: constants, variables, types and
// enumerations, global functions, classes with methods and properties, and
// named objects. Functions and methods are registered by their Pascal
// declaration text ("function IncDay(const AValue: TDateTime; const
// ANumberOfDays: Word): TDateTime"); the interpreter converts the arguments
// to the declared types before it calls the C++ callback. Names are
// compared without regard to case.
//
// Registries form a chain: a script's own registrations come first, then
// those of its parent registry, and at the end the built-in library.
// Extension modules (ScriptModules) add their registrations to every new
// script.

#include "platform/script/ScriptValue.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

class Script;
class ScriptRegistry;

// A declared type: the interpreter converts values to it on assignment and
// when passing arguments.
struct ScriptTypeRef
{
    enum Kind : quint8 { Variant, Integer, Double, Boolean, String, Char, DateTime, Object, Array };
    Kind kind = Variant;
    QString name; // as written (class name for objects)

    static ScriptTypeRef Of(Kind k, const QString &n = QString()) { return ScriptTypeRef{k, n}; }
};

struct ScriptParam
{
    QString name;
    ScriptTypeRef type;
    bool byRef = false;   // var
    bool isConst = false; // const
    bool hasDefault = false;
    ScriptValue defaultValue;
};

// A routine head as parsed from its declaration text.
struct ScriptSignature
{
    enum Kind : quint8 { Procedure, Function, Constructor };
    Kind kind = Procedure;
    QString name;
    QList<ScriptParam> params;
    ScriptTypeRef result;

    int RequiredCount() const;
    // Parses "function Name(params): Type", "procedure ...", "constructor ...";
    // a trailing ';' is allowed. Unknown type names become Variant (host
    // classes that are not registered yet are object references).
    static ScriptSignature Parse(const QString &declaration, const ScriptRegistry &types);
};

// One call of a host callback: the arguments (already converted to the
// declared types; a `var` argument written here is stored back into the
// script's variable), the instance for methods and properties, and the
// script that calls.
class ScriptCall
{
public:
    ScriptCall(Script &script, const QString &name, ScriptValue *args, int count, const ScriptValue *self)
        : m_script(script), m_name(name), m_args(args), m_count(count), m_self(self)
    {
    }

    Script &Owner() const { return m_script; }
    const QString &Name() const { return m_name; } // as registered
    int Count() const { return m_count; }
    ScriptValue &Arg(int i) const;
    qint64 Int(int i) const { return Arg(i).ToInt(); }
    double Double(int i) const { return Arg(i).ToDouble(); }
    bool Bool(int i) const { return Arg(i).ToBool(); }
    QString String(int i) const { return Arg(i).ToString(); }

    // The object a method or property is called on (nullptr for global
    // functions). Objects are registered as pointers to the class that the
    // callbacks cast back to.
    const ScriptValue &Self() const;
    void *Instance() const { return m_self ? m_self->Instance() : nullptr; }
    template <class T>
    T *Instance() const
    {
        return static_cast<T *>(Instance());
    }
    // Raises the error "the instance is nil" when there is none.
    void *RequireInstance() const;
    template <class T>
    T *RequireInstance() const
    {
        return static_cast<T *>(RequireInstance());
    }

private:
    Script &m_script;
    const QString &m_name;
    ScriptValue *m_args;
    int m_count;
    const ScriptValue *m_self;
};

using ScriptCallback = std::function<ScriptValue(ScriptCall &)>;

struct ScriptFunction
{
    ScriptSignature signature;
    QString declaration;
    QString description;
    QString category;
    QString owner; // the module that added it (ScriptOwnerScope)
    ScriptCallback callback;
};

struct ScriptProperty
{
    QString name;
    ScriptTypeRef type;
    ScriptCallback getter;       // args: the index for indexed properties
    ScriptCallback setter;       // args: [index,] value; empty = read-only
    bool indexed = false;
};

class ScriptClass
{
public:
    ScriptClass(const QString &name, const QString &parentName) : m_name(name), m_parentName(parentName) {}

    const QString &Name() const { return m_name; }
    const QString &ParentName() const { return m_parentName; }

    ScriptFunction &AddMethod(const QString &declaration, ScriptCallback callback,
                              const QString &description = QString());
    // "constructor Create(...)"; the callback returns the new object.
    ScriptFunction &AddConstructor(const QString &declaration, ScriptCallback callback);
    void AddProperty(const QString &name, const QString &typeName, ScriptCallback getter,
                     ScriptCallback setter = {});
    // Strings[Index]; the default one is also reached as Object[Index].
    void AddIndexedProperty(const QString &name, const QString &typeName, ScriptCallback getter,
                            ScriptCallback setter = {}, bool isDefault = false);

    const ScriptFunction *OwnMethod(const QString &lowerName) const;
    const ScriptProperty *OwnProperty(const QString &lowerName) const;
    const ScriptProperty *OwnDefaultProperty() const { return m_default; }

private:
    friend class ScriptRegistry;
    QString m_name;
    QString m_parentName;
    const ScriptRegistry *m_registry = nullptr; // for the declared types of members
    std::unordered_map<QString, std::unique_ptr<ScriptFunction>> m_methods;
    std::unordered_map<QString, std::unique_ptr<ScriptProperty>> m_properties;
    const ScriptProperty *m_default = nullptr;
};

class ScriptRegistry
{
public:
    // A registry whose lookups continue in `parent` (the built-in library
    // when not given).
    explicit ScriptRegistry(const ScriptRegistry *parent);
    ScriptRegistry();
    virtual ~ScriptRegistry();
    ScriptRegistry(const ScriptRegistry &) = delete;
    ScriptRegistry &operator=(const ScriptRegistry &) = delete;

    const ScriptRegistry *Parent() const { return m_parent; }
    // Grows with every change of the registrations here or in a parent, so
    // that what was compiled against them can tell it is out of date.
    quint64 Generation() const { return m_generation + (m_parent ? m_parent->Generation() : 0); }
    // Called by the classes of this registry when members are added.
    void NoteChange() const { ++m_generation; }
    void SetParent(const ScriptRegistry *parent);

    void AddConst(const QString &name, const QString &typeName, const ScriptValue &value,
                  const QString &description = QString());
    // A variable shared by the host and the script; the host reads the
    // script's changes with Variable().
    void AddVariable(const QString &name, const QString &typeName, const ScriptValue &value,
                     const QString &description = QString());
    // A type name standing for another type ("TFBDBPrivileges" = "Integer").
    void AddType(const QString &name, const QString &baseTypeName);
    // An enumeration: its names become integer constants 0, 1, 2 ...
    void AddEnum(const QString &typeName, const QStringList &names);
    // A set type: its element names become constants 0, 1, 2 ...; set
    // values are passed as arrays ([qoAutoCommit, qoTrimCharFields]).
    void AddSet(const QString &typeName, const QStringList &names);
    ScriptFunction &AddFunction(const QString &declaration, ScriptCallback callback,
                                const QString &category = QString(), const QString &description = QString());
    // Adds a class, or returns the one this registry already has. A class
    // of that name registered further up the chain is extended: members
    // added here are seen by scripts of this registry only.
    ScriptClass &AddClass(const QString &name, const QString &parentName = QStringLiteral("TObject"));
    // Publishes an object under a name.
    void AddObject(const QString &name, const ScriptValue &object);
    template <class T>
    void AddObject(const QString &name, const QString &className, T *instance)
    {
        AddObject(name, ScriptValue::FromHostObject(instance, &AddClass(className)));
    }

    // Lookups through the chain (names without regard to case).
    bool HasFunction(const QString &name) const;
    const ScriptFunction *FindFunction(const QString &name) const;
    const ScriptClass *FindClass(const QString &name) const;
    bool ClassInherits(const QString &className, const QString &ancestor) const;
    // Whether `name` denotes any registered item of this chain.
    bool IsDefined(const QString &name) const;
    // Resolves a type name; false when unknown.
    bool FindType(const QString &name, ScriptTypeRef &type) const;
    // Method or property of a class or its ancestors, through the chain.
    const ScriptFunction *FindMethod(const QString &className, const QString &name) const;
    const ScriptProperty *FindProperty(const QString &className, const QString &name) const;
    const ScriptProperty *FindDefaultProperty(const QString &className) const;

    // Every function of this registry (not its parents), in the order added.
    QList<const ScriptFunction *> Functions() const;

    // Who is adding registrations now (an extension module's name).
    const QString &Owner() const { return m_owner; }
    void SetOwner(const QString &owner) { m_owner = owner; }

    // Removes everything this registry holds.
    void ClearRegistrations();

    // The built-in library at the end of every chain.
    static const ScriptRegistry &Builtins();

    // The entries as the compiler sees them.
    struct Entry
    {
        enum Kind : quint8 { Const, Variable, Function, Class, Object, Type };
        Kind kind = Const;
        QString name;
        ScriptTypeRef type;
        ScriptValue value;                      // constants, objects
        std::shared_ptr<ScriptValue> cell;      // variables
        const ScriptFunction *function = nullptr;
        const ScriptClass *cls = nullptr;
        QString description;
    };
    const Entry *Find(const QString &name) const;
    const Entry *FindOwn(const QString &lowerName) const;

protected:
    struct BuiltinsTag {};
    explicit ScriptRegistry(BuiltinsTag);
    // A type name the language knows by itself (Integer, String ...).
    void AddBaseType(const QString &name, ScriptTypeRef::Kind kind);

private:
    Entry &Put(const QString &name, Entry::Kind kind);
    ScriptClass *OwnClass(const QString &lowerName) const;
    // Walks a class and its ancestors, each through every registry of the
    // chain, until `pick` finds the member.
    const void *FindMember(const QString &className,
                           const std::function<const void *(const ScriptClass &)> &pick) const;

    const ScriptRegistry *m_parent = nullptr;
    mutable quint64 m_generation = 0;
    QString m_owner;
    std::unordered_map<QString, Entry> m_entries;
    std::unordered_map<QString, std::unique_ptr<ScriptClass>> m_classes;
    std::vector<std::unique_ptr<ScriptFunction>> m_functions;
};

// Marks the registrations made while it lives as added by `owner` and
// restores the previous marker afterwards.
class ScriptOwnerScope
{
public:
    ScriptOwnerScope(ScriptRegistry &registry, const QString &owner)
        : m_registry(registry), m_previous(registry.Owner())
    {
        registry.SetOwner(owner);
    }
    ~ScriptOwnerScope() { m_registry.SetOwner(m_previous); }
    ScriptOwnerScope(const ScriptOwnerScope &) = delete;
    ScriptOwnerScope &operator=(const ScriptOwnerScope &) = delete;

private:
    ScriptRegistry &m_registry;
    QString m_previous;
};

// The process-wide list of extension modules. Every Script constructed (or
// cleared) afterwards runs each module on itself, in the order added.
namespace ScriptModules {
using Module = std::function<void(ScriptRegistry &)>;
void Add(const QString &id, Module module);
void Remove(const QString &id);
bool Contains(const QString &id);
void ApplyTo(ScriptRegistry &registry);
} // namespace ScriptModules
