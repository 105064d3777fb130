/*
 * Keeps what a host offers to scripts under lower-case names, and finds it by walking from one
 * registry up through its parents, so that a near registration hides a farther one. Constants,
 * variables, types, functions, classes and objects share one entry map filled through Put, while
 * classes and functions are owned in their own containers. A class may be spread over several
 * registries, and member lookup joins the pieces. The module list at the end is shared by the
 * process, guarded by a mutex, and replayed onto a registry by ApplyTo.
 */
#include "platform/script/ScriptRegistry.h"

#include "platform/script/ScriptProgram.h"

#include <QMutex>

namespace {
// Parents are stored as names and may form a ring, such as A under B and B under A. The limit ends
// such a walk after 64 steps.
constexpr int MaxClassDepth = 64;

// An empty or unknown type name becomes a Variant that keeps the name, so registration goes on
// without an error. The lookup happens now: registering the type later does not change what was
// already declared with it.
ScriptTypeRef LenientType(const ScriptRegistry &registry, const QString &typeName)
{
    ScriptTypeRef type;
    if (typeName.isEmpty() || !registry.FindType(typeName, type))
        return ScriptTypeRef::Of(ScriptTypeRef::Variant, typeName);
    return type;
}
} // namespace

// ---------------------------------------------------------------- signature and call

int ScriptSignature::RequiredCount() const
{
    int n = 0;
    for (const ScriptParam &p : params) {
        // Counting stops at the first default, so (a, b, c = 0) needs 2 arguments.
        if (p.hasDefault)
            break;
        ++n;
    }
    return n;
}

ScriptSignature ScriptSignature::Parse(const QString &declaration, const ScriptRegistry &types)
{
    return ScriptCompiler::ParseSignature(declaration, types);
}

// Returns a reference into the argument array, so a callback can assign to a var parameter through
// it. Indices count from 0 but the message counts from 1: Arg(2) in a call with two arguments
// reports parameter 3.
ScriptValue &ScriptCall::Arg(int i) const
{
    if (i < 0 || i >= m_count)
        throw EScriptRuntimeError(QStringLiteral("%1: chybí parametr %2").arg(m_name).arg(i + 1));
    return m_args[i];
}

const ScriptValue &ScriptCall::Self() const
{
    // A shared empty value to refer to when the call has no object, as in a plain function.
    static const ScriptValue none;
    return m_self ? *m_self : none;
}

// For members that cannot work without an object: a nil object becomes a script error naming the
// member, so the callback need not test the pointer.
void *ScriptCall::RequireInstance() const
{
    void *instance = Instance();
    if (!instance)
        throw EScriptRuntimeError(QStringLiteral("Objekt není vytvořen (nil), člen %1").arg(m_name));
    return instance;
}

// ---------------------------------------------------------------- classes

ScriptFunction &ScriptClass::AddMethod(const QString &declaration, ScriptCallback callback, const QString &description)
{
    if (m_registry)
        m_registry->NoteChange();
    auto fn = std::make_unique<ScriptFunction>();
    // Parsed before the method map is touched, so a bad declaration that throws leaves the
    // existing methods as they were.
    fn->signature = ScriptSignature::Parse(declaration, *m_registry);
    fn->declaration = declaration;
    fn->description = description;
    fn->owner = m_registry->Owner();
    fn->callback = std::move(callback);
    // Taken before the move, which empties fn but leaves the function object at the same address.
    ScriptFunction &ref = *fn;
    // Names differing only in case are one method. Adding a name again replaces the earlier
    // function, so a reference kept from the first call must not be used any more.
    m_methods[fn->signature.name.toLower()] = std::move(fn);
    return ref;
}

ScriptFunction &ScriptClass::AddConstructor(const QString &declaration, ScriptCallback callback)
{
    if (m_registry)
        m_registry->NoteChange();
    // Constructors share the method map, so a constructor and a method of the same name replace
    // each other. The kind and result are then set here whatever the declaration said: for class
    // TFoo the result is an object of type TFoo.
    ScriptFunction &fn = AddMethod(declaration, std::move(callback));
    fn.signature.kind = ScriptSignature::Constructor;
    fn.signature.result = ScriptTypeRef::Of(ScriptTypeRef::Object, m_name);
    return fn;
}

void ScriptClass::AddProperty(const QString &name, const QString &typeName, ScriptCallback getter, ScriptCallback setter)
{
    if (m_registry)
        m_registry->NoteChange();
    auto p = std::make_unique<ScriptProperty>();
    p->name = name;
    p->type = LenientType(*m_registry, typeName);
    p->getter = std::move(getter);
    p->setter = std::move(setter);
    // A later property with the same name, in any case, takes the place of the earlier one.
    m_properties[name.toLower()] = std::move(p);
}

void ScriptClass::AddIndexedProperty(const QString &name, const QString &typeName, ScriptCallback getter,
                                     ScriptCallback setter, bool isDefault)
{
    if (m_registry)
        m_registry->NoteChange();
    AddProperty(name, typeName, std::move(getter), std::move(setter));
    // AddProperty returns nothing, so the new property is fetched again by its key to be marked as
    // indexed. When several are added with isDefault, the last one is the default.
    ScriptProperty *p = m_properties[name.toLower()].get();
    p->indexed = true;
    if (isDefault)
        m_default = p;
}

// Expects a name already in lower case and does not convert it, so callers searching many classes
// convert once.
const ScriptFunction *ScriptClass::OwnMethod(const QString &lowerName) const
{
    auto it = m_methods.find(lowerName);
    return it == m_methods.end() ? nullptr : it->second.get();
}

const ScriptProperty *ScriptClass::OwnProperty(const QString &lowerName) const
{
    auto it = m_properties.find(lowerName);
    return it == m_properties.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- registry

ScriptRegistry::ScriptRegistry(const ScriptRegistry *parent) : m_parent(parent ? parent : &Builtins()) {}

// Without a given parent the registry hangs below Builtins, so the built-in names are found from
// it.
ScriptRegistry::ScriptRegistry() : ScriptRegistry(nullptr) {}

// Used for the root itself. It takes no parent, because asking for Builtins while Builtins is
// being built would call itself.
ScriptRegistry::ScriptRegistry(BuiltinsTag) : m_parent(nullptr) {}

ScriptRegistry::~ScriptRegistry() = default;

void ScriptRegistry::SetParent(const ScriptRegistry *parent)
{
    if (!parent)
        parent = &Builtins();
    // Lookups follow parents until null, so a ring would make them run forever. If A is below B,
    // then B.SetParent(A) walks A, B, meets itself and throws with the old parent still in place.
    for (const ScriptRegistry *r = parent; r; r = r->m_parent)
        if (r == this)
            throw EScriptError(QStringLiteral("Registr skriptu nemůže být svým vlastním předkem"));
    m_parent = parent;
}

ScriptRegistry::Entry &ScriptRegistry::Put(const QString &name, Entry::Kind kind)
{
    NoteChange();
    Entry &e = m_entries[name.toLower()];
    // Clears whatever the name stood for before, so a constant registered again as a function
    // leaves no old value or type behind.
    e = Entry();
    e.kind = kind;
    e.name = name;
    return e;
}

void ScriptRegistry::AddConst(const QString &name, const QString &typeName, const ScriptValue &value,
                              const QString &description)
{
    const ScriptTypeRef type = LenientType(*this, typeName);
    // Converted before Put, so a failed conversion leaves an earlier entry of this name intact,
    // and the argument may even refer to that entry's own value.
    ScriptValue v = CoerceTo(value, type);
    Entry &e = Put(name, Entry::Const);
    e.type = type;
    e.value = std::move(v);
    e.description = description;
}

void ScriptRegistry::AddVariable(const QString &name, const QString &typeName, const ScriptValue &value,
                                 const QString &description)
{
    const ScriptTypeRef type = LenientType(*this, typeName);
    // Each registration makes a new cell. Nodes compiled earlier share ownership of the old one
    // and keep working on it.
    auto cell = std::make_shared<ScriptValue>(CoerceTo(value, type));
    Entry &e = Put(name, Entry::Variable);
    e.type = type;
    e.cell = std::move(cell);
    e.description = description;
}

void ScriptRegistry::AddType(const QString &name, const QString &baseTypeName)
{
    ScriptTypeRef type = LenientType(*this, baseTypeName);
    // An alias of a simple type takes the new name and keeps the kind. An alias of a class keeps
    // the class name, because members are looked up by it.
    if (type.kind != ScriptTypeRef::Object)
        type.name = name;
    Entry &e = Put(name, Entry::Type);
    e.type = type;
}

void ScriptRegistry::AddBaseType(const QString &name, ScriptTypeRef::Kind kind)
{
    Put(name, Entry::Type).type = ScriptTypeRef::Of(kind, name);
}

void ScriptRegistry::AddEnum(const QString &typeName, const QStringList &names)
{
    Put(typeName, Entry::Type).type = ScriptTypeRef::Of(ScriptTypeRef::Integer, typeName);
    // Values count from 0, so three names get 0, 1 and 2. They are ordinary constants in the
    // common name space, and a later registration of the same name replaces them.
    for (int i = 0; i < names.size(); ++i) {
        Entry &e = Put(names[i], Entry::Const);
        e.type = ScriptTypeRef::Of(ScriptTypeRef::Integer, typeName);
        e.value = ScriptValue(qint64(i));
    }
}

void ScriptRegistry::AddSet(const QString &typeName, const QStringList &names)
{
    // The elements get a type of their own: a set TStyles yields the integer type TStylesElement
    // with its constants, and TStyles itself becomes an array type.
    AddEnum(typeName + QStringLiteral("Element"), names);
    Put(typeName, Entry::Type).type = ScriptTypeRef::Of(ScriptTypeRef::Array, typeName);
}

ScriptFunction &ScriptRegistry::AddFunction(const QString &declaration, ScriptCallback callback,
                                            const QString &category, const QString &description)
{
    auto fn = std::make_unique<ScriptFunction>();
    fn->signature = ScriptSignature::Parse(declaration, *this);
    fn->declaration = declaration;
    fn->category = category;
    fn->description = description;
    fn->owner = m_owner;
    fn->callback = std::move(callback);
    // The entry points at the newest function of that name. An older one stays in m_functions, so
    // pointers held by compiled calls remain good until ClearRegistrations.
    Put(fn->signature.name, Entry::Function).function = fn.get();
    m_functions.push_back(std::move(fn));
    return *m_functions.back();
}

ScriptClass *ScriptRegistry::OwnClass(const QString &lowerName) const
{
    auto it = m_classes.find(lowerName);
    return it == m_classes.end() ? nullptr : it->second.get();
}

ScriptClass &ScriptRegistry::AddClass(const QString &name, const QString &parentName)
{
    const QString lower = name.toLower();
    // Asking again for a class of this registry returns the same object, and parentName is then
    // ignored.
    if (ScriptClass *own = OwnClass(lower))
        return *own;
    // A class known further up keeps its ancestry; this registry only
    // extends it.
    const ScriptClass *known = FindClass(name);
    auto cls = std::make_unique<ScriptClass>(known ? known->Name() : name, known ? known->ParentName() : parentName);
    // TObject is the root: with its parent cleared, walks along the parent names end here.
    if (cls->m_name.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0)
        cls->m_parentName.clear();
    // Has to be set before the class is handed out, since adding members parses types and notes
    // changes through it.
    cls->m_registry = this;
    ScriptClass &ref = *cls;
    m_classes[lower] = std::move(cls);
    Put(ref.Name(), Entry::Class).cls = &ref;
    return ref;
}

void ScriptRegistry::AddObject(const QString &name, const ScriptValue &object)
{
    if (!object.IsObject())
        throw EScriptError(QStringLiteral("Hodnota objektu %1 není objekt").arg(name));
    Entry &e = Put(name, Entry::Object);
    e.value = object;
    // The type carries the class name, through which the object's members are found. An object
    // without a class gets an empty name.
    e.type = ScriptTypeRef::Of(ScriptTypeRef::Object, object.Class() ? object.Class()->Name() : QString());
}

const ScriptRegistry::Entry *ScriptRegistry::FindOwn(const QString &lowerName) const
{
    auto it = m_entries.find(lowerName);
    return it == m_entries.end() ? nullptr : &it->second;
}

const ScriptRegistry::Entry *ScriptRegistry::Find(const QString &name) const
{
    const QString lower = name.toLower();
    for (const ScriptRegistry *r = this; r; r = r->m_parent)
        if (const Entry *e = r->FindOwn(lower))
            return e;
    return nullptr;
}

bool ScriptRegistry::HasFunction(const QString &name) const
{
    return FindFunction(name) != nullptr;
}

const ScriptFunction *ScriptRegistry::FindFunction(const QString &name) const
{
    const Entry *e = Find(name);
    // The nearest entry of any kind decides: a variable in this registry hides a function of the
    // same name further up, and the result is null.
    return e && e->kind == Entry::Function ? e->function : nullptr;
}

const ScriptClass *ScriptRegistry::FindClass(const QString &name) const
{
    const QString lower = name.toLower();
    // Looks in the class maps and not in the entries, so unlike FindFunction it passes over
    // constants or functions that bear the same name.
    for (const ScriptRegistry *r = this; r; r = r->m_parent)
        if (const ScriptClass *c = r->OwnClass(lower))
            return c;
    return nullptr;
}

bool ScriptRegistry::ClassInherits(const QString &className, const QString &ancestor) const
{
    QString name = className;
    for (int i = 0; i < MaxClassDepth && !name.isEmpty(); ++i) {
        // Compared before the class is looked up, so a class counts as inheriting from itself, and
        // a name can match even when no such class is registered.
        if (name.compare(ancestor, Qt::CaseInsensitive) == 0)
            return true;
        const ScriptClass *cls = FindClass(name);
        if (!cls)
            return false;
        name = cls->ParentName();
    }
    return false;
}

bool ScriptRegistry::IsDefined(const QString &name) const
{
    return Find(name) != nullptr;
}

bool ScriptRegistry::FindType(const QString &name, ScriptTypeRef &type) const
{
    const Entry *e = Find(name);
    // On false the output is left unchanged, so the caller must not rely on it. A name that stands
    // for something other than a type or a class is also false.
    if (!e)
        return false;
    if (e->kind == Entry::Type) {
        type = e->type;
        return true;
    }
    if (e->kind == Entry::Class) {
        type = ScriptTypeRef::Of(ScriptTypeRef::Object, e->cls->Name());
        return true;
    }
    return false;
}

// Looks through every registry for one class before moving to its parent class, so an extension of
// the same class wins over an inherited member. The untyped pointer lets one walk serve methods,
// properties and default properties.
const void *ScriptRegistry::FindMember(const QString &className,
                                       const std::function<const void *(const ScriptClass &)> &pick) const
{
    QString name = className;
    for (int i = 0; i < MaxClassDepth && !name.isEmpty(); ++i) {
        const QString lower = name.toLower();
        const ScriptClass *first = nullptr;
        for (const ScriptRegistry *r = this; r; r = r->m_parent) {
            const ScriptClass *c = r->OwnClass(lower);
            if (!c)
                continue;
            // The nearest piece of the class tells which parent comes next, while pieces further
            // up still offer their members.
            if (!first)
                first = c;
            if (const void *m = pick(*c))
                return m;
        }
        if (!first)
            return nullptr;
        name = first->ParentName();
    }
    return nullptr;
}

const ScriptFunction *ScriptRegistry::FindMethod(const QString &className, const QString &name) const
{
    const QString lower = name.toLower();
    // The cast must name the same type that the lambda returned, since the pointer passes through
    // const void.
    return static_cast<const ScriptFunction *>(
        FindMember(className, [&](const ScriptClass &c) -> const void * { return c.OwnMethod(lower); }));
}

const ScriptProperty *ScriptRegistry::FindProperty(const QString &className, const QString &name) const
{
    const QString lower = name.toLower();
    return static_cast<const ScriptProperty *>(
        FindMember(className, [&](const ScriptClass &c) -> const void * { return c.OwnProperty(lower); }));
}

const ScriptProperty *ScriptRegistry::FindDefaultProperty(const QString &className) const
{
    return static_cast<const ScriptProperty *>(
        FindMember(className, [](const ScriptClass &c) -> const void * { return c.OwnDefaultProperty(); }));
}

// In order of registration, including functions whose name has since been registered again.
QList<const ScriptFunction *> ScriptRegistry::Functions() const
{
    QList<const ScriptFunction *> list;
    for (const auto &fn : m_functions)
        list.append(fn.get());
    return list;
}

void ScriptRegistry::ClearRegistrations()
{
    // Destroys the functions and classes of this registry, so pointers to them end here; the
    // parent is not touched. Variable cells survive as long as a compiled node shares them.
    NoteChange();
    m_entries.clear();
    m_classes.clear();
    m_functions.clear();
}

// ---------------------------------------------------------------- modules

namespace {
struct ModuleList
{
    QMutex mutex;
    QList<QPair<QString, ScriptModules::Module>> modules;
};

ModuleList &Modules()
{
    // Created on first use, so a module can be added even while static objects of other files are
    // being initialized.
    static ModuleList list;
    return list;
}
} // namespace

namespace ScriptModules {

void Add(const QString &id, Module module)
{
    ModuleList &list = Modules();
    QMutexLocker lock(&list.mutex);
    for (auto &m : list.modules)
        if (m.first == id) {
            // Replaced in place, so a module added again keeps its turn in the order of ApplyTo.
            m.second = std::move(module);
            return;
        }
    list.modules.append({id, std::move(module)});
}

void Remove(const QString &id)
{
    ModuleList &list = Modules();
    QMutexLocker lock(&list.mutex);
    list.modules.removeIf([&](const auto &m) { return m.first == id; });
}

bool Contains(const QString &id)
{
    ModuleList &list = Modules();
    QMutexLocker lock(&list.mutex);
    for (const auto &m : list.modules)
        if (m.first == id)
            return true;
    return false;
}

void ApplyTo(ScriptRegistry &registry)
{
    QList<QPair<QString, Module>> modules;
    {
        ModuleList &list = Modules();
        QMutexLocker lock(&list.mutex);
        // Copied under the lock and run without it, so a module may call Add, Remove or Contains
        // itself without a deadlock. A module removed after this copy still runs in this pass.
        modules = list.modules;
    }
    for (const auto &m : modules) {
        // Lasts for one pass of the loop, so the owner id covers just this module's registrations.
        // If a module throws, the later ones do not run and what was registered before stays.
        ScriptOwnerScope owner(registry, m.first);
        m.second(registry);
    }
}

} // namespace ScriptModules
