// Class records: declaration, initialisation (Bind, virtual table, interface map), subclass
// tests, interface casts, array and generic classes, images.
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind::Internal
{
namespace
{
// Builds and serves the class records that describe managed types at run time. The Declare
// functions fill in a record, FinishDeclaration gives it its ancestor chain and puts it in the
// class list, and EnsureInitialized later completes it: parent first, then bind, implicit members,
// types, virtual table and interface map. Casts and interface lookups read those finished tables.
// Closed generic instances and array classes are cached once made, because classes are compared by
// address throughout.
std::mutex g_RegistryMutex;          // the class list and the image class lists
// Where both mutexes are needed, this one is taken first: CloseGeneric and ArrayClassOf hold it
// while FinishDeclaration locks g_RegistryMutex. Taking them the other way round could deadlock.
std::recursive_mutex g_InitMutex;    // class initialisation (Bind may touch other classes)
// Records live for the whole run: the list is never destroyed, so they stay reachable at exit.
std::vector<TypeInfo*>& g_Classes = *new std::vector<TypeInfo*>();

// Turns "System::Collections" into "System.Collections". Spaces are dropped, and an empty string
// gives an empty result.
std::string CSharpNamespace(const char* cppNamespace)
{
    std::string result;
    for (const char* p = cppNamespace; *p != '\0'; ++p)
    {
        if (p[0] == ':' && p[1] == ':')
        {
            // A leading "::" adds no dot, so "::System" becomes "System".
            if (!result.empty())
                result += '.';
            // Skips the second colon; the loop's own increment then moves past the pair.
            ++p;
        }
        else if (*p != ' ')
            result += *p;
    }
    return result;
}

// Reads name, namespaze, kind and genericDefinition, so these must be set before FinishDeclaration
// runs. Object and String are recognised by name because their kind alone would make them plain
// classes.
uint8_t ElementTypeOf(const TypeInfo* klass)
{
    if (klass->namespaze == "System")
    {
        if (klass->name == "Object")
            return kTypeObject;
        if (klass->name == "String")
            return kTypeString;
    }
    switch (klass->kind)
    {
    case ClassKind::Struct:
    case ClassKind::Enum:
        return kTypeValueType;
    case ClassKind::Array:
        return kTypeSZArray;
    default:
        // A primitive also lands here and gets kTypeClass, which DeclarePrimitive replaces
        // afterwards.
        return klass->genericDefinition != nullptr ? kTypeGenericInst : kTypeClass;
    }
}

// Last common step of each declaration. The parent must already have been through it, since its
// depth and supertypes are copied here.
void FinishDeclaration(TypeInfo* k)
{
    if (k->parent != nullptr)
    {
        k->depth = k->parent->depth + 1;
        // The list runs from the root to the class itself, so supertypes[depth] is the class. For
        // a root R with child A and grandchild B, B has depth 2 and the list R, A, B; IsSubclassOf
        // relies on that to test an ancestor with one index.
        k->supertypes = k->parent->supertypes;
        k->hasFinalizer = k->hasFinalizer || k->parent->hasFinalizer;
    }
    k->supertypes.push_back(k);
    k->byval.klass = k;
    k->byval.elementType = ElementTypeOf(k);
    k->byref.klass = k;
    k->byref.elementType = k->byval.elementType;
    k->byref.byref = true;
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    g_Classes.push_back(k);
}

// Compares resolved types, so ResolveTypes must have run on both owners. Return types play no
// part, while a by-reference parameter differs from a by-value one of the same class.
bool SameParameters(const MethodInfo* a, const MethodInfo* b)
{
    if (a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
        if (a->parameters[i]->klass != b->parameters[i]->klass || a->parameters[i]->byref != b->parameters[i]->byref)
            return false;
    return true;
}

const int kMaxGenericArity = 4;
// Only the addresses of these entries matter: a pointer into the array says "type argument number
// i" until ResolvePlaceholder swaps it for the real type.
OxbindType g_GenericPlaceholders[kMaxGenericArity];

// Within the records of a closed instance, a type-argument placeholder is that instance's argument.
const OxbindType* ResolvePlaceholder(TypeInfo* k, const OxbindType* type)
{
    // Pointers outside the placeholder array are ordinary types and pass through unchanged.
    if (type < g_GenericPlaceholders || type >= g_GenericPlaceholders + kMaxGenericArity)
        return type;
    size_t index = static_cast<size_t>(type - g_GenericPlaceholders);
    // A class that is not a closed instance has no arguments, so any placeholder in its records
    // ends here.
    if (index >= k->genericArguments.size())
        FatalError("%s registers a parameter of type argument %zu but has %zu type arguments", k->fullName.c_str(), index,
                   k->genericArguments.size());
    // For an instance closed over Int32, placeholder 0 becomes the by-value type of Int32.
    return &k->genericArguments[index]->byval;
}

void ResolveTypes(TypeInfo* k)
{
    for (FieldInfo* f : k->fields)
        if (f->typeGetter != nullptr)
            f->type = ResolvePlaceholder(k, f->typeGetter());
    for (MethodInfo* m : k->methods)
    {
        m->returnType = ResolvePlaceholder(k, m->returnGetter());
        m->parameters.clear();
        for (TypeGetter g : m->parameterGetters)
            m->parameters.push_back(ResolvePlaceholder(k, g()));
    }
}

// Closed generic instances by definition and arguments (under g_InitMutex).
std::map<std::pair<TypeInfo*, std::vector<TypeInfo*>>, TypeInfo*>& g_GenericInstances =
    *new std::map<std::pair<TypeInfo*, std::vector<TypeInfo*>>, TypeInfo*>();

// Decides whether values of the class can hold no reference. It needs resolved field types, hence
// its place after ResolveTypes in EnsureInitialized.
bool ComputePointerFree(TypeInfo* k)
{
    if (k->kind == ClassKind::Enum || k->kind == ClassKind::Primitive)
        return true;
    if (k->kind != ClassKind::Struct)
        return false;
    // Pointer-free only when every byte of the value belongs to a registered pointer-free field:
    // an unregistered member might hold a reference.
    int32_t covered = 0;
    for (FieldInfo* f : k->fields)
    {
        // Static fields take no room in the value, so they count neither for nor against it.
        if ((f->flags & kFieldStatic) != 0)
            continue;
        TypeInfo* fk = f->type->klass;
        if (f->type->byref || (fk->kind != ClassKind::Primitive && fk->kind != ClassKind::Enum && fk->kind != ClassKind::Struct))
            return false;
        // A nested struct's pointerFree flag is computed by its own initialisation, so that has to
        // come first.
        Initialized(fk);
        if (!fk->pointerFree)
            return false;
        covered += fk->valueSize;
    }
    // Padding counts as uncovered. A struct of a 4-byte and a 1-byte field padded to 8 bytes
    // covers 5 of 8 and is reported as possibly holding references, which is the cautious answer.
    return covered == k->valueSize;
}

// Gives each virtual method its slot. The parent's table must be complete, because it is copied
// and then patched or extended; inherited methods therefore keep the same slot number in derived
// classes.
void BuildVirtualTable(TypeInfo* k)
{
    if (k->kind == ClassKind::Interface)
    {
        // Interface slots count instance methods in registration order and index
        // InterfaceEntry::methods, not a vtable. With A, static S and B registered, A gets 0 and B
        // gets 1.
        int32_t slot = 0;
        for (MethodInfo* m : k->methods)
            if ((m->flags & kMethodStatic) == 0)
                m->slot = slot++;
        return;
    }
    if (k->parent != nullptr)
        k->vtable = k->parent->vtable;
    for (MethodInfo* m : k->methods)
    {
        if ((m->flags & kMethodVirtual) == 0)
            continue;
        int32_t baseSlot = -1;
        // The loop does not stop at the first match, so the highest slot wins. If one base class
        // introduced a method at slot 4 and a later one hid it with a new one at slot 7, an
        // override takes slot 7.
        for (size_t s = 0; s < k->vtable.size(); ++s)
            if (k->vtable[s]->name == m->name && SameParameters(k->vtable[s], m))
                baseSlot = static_cast<int32_t>(s);
        if (m->kind == MethodKind::Override)
        {
            if (baseSlot < 0)
                FatalError("%s.%s is registered with Override, but no base class of %s has a virtual method %s",
                           k->fullName.c_str(), m->name.c_str(), k->fullName.c_str(), DescribeSignature(m).c_str());
            m->slot = baseSlot;
            // Replacing the entry in this class's copy leaves the parent's table as it was.
            k->vtable[baseSlot] = m;
            continue;
        }
        // With cppVirtual zero, a matching name is accepted as hiding: the method gets a new slot
        // below and the base slot keeps its old entry.
        if (baseSlot >= 0 && m->cppVirtual != 0)
            FatalError("%s.%s overrides the virtual method %s of a base class: register it with Override",
                       k->fullName.c_str(), m->name.c_str(), DescribeSignature(k->vtable[baseSlot]).c_str());
        m->slot = static_cast<int32_t>(k->vtable.size());
        k->vtable.push_back(m);
    }
}

// Searches from the class up to the root, so the most derived match wins, and an inherited method
// can satisfy an interface that the base class does not declare. Null means no match.
MethodInfo* FindImplementation(TypeInfo* k, const MethodInfo* interfaceMethod)
{
    for (TypeInfo* c = k; c != nullptr; c = c->parent)
        for (MethodInfo* m : c->methods)
            if ((m->flags & kMethodStatic) == 0 && m->name == interfaceMethod->name && SameParameters(m, interfaceMethod))
                return m->slot >= 0 && (m->flags & kMethodVirtual) != 0 ? k->vtable[m->slot] : m;
    return nullptr;
}

// Adds an interface and those it extends, at most one entry per interface. The interface is
// initialised first because its own interface list and method slots are needed.
void AddInterfaceEntry(std::vector<InterfaceEntry>& entries, TypeInfo* interfaceClass, ptrdiff_t offset)
{
    Initialized(interfaceClass);
    bool present = false;
    for (InterfaceEntry& e : entries)
        if (e.interfaceClass == interfaceClass)
        {
            // An interface inherited from the parent and declared again takes the offset of the
            // new declaration.
            e.offset = offset;
            present = true;
        }
    if (!present)
        entries.push_back({interfaceClass, offset, {}});
    for (const InterfaceEntry& extended : interfaceClass->interfaces)
        AddInterfaceEntry(entries, extended.interfaceClass, offset + extended.offset);
}

// Starts from the parent's entries but fills the method lists anew for this class, so an override
// made here also reaches calls through an interface that only the parent declared.
void BuildInterfaceMap(TypeInfo* k)
{
    std::vector<InterfaceEntry> entries;
    if (k->parent != nullptr)
        entries = k->parent->interfaces;
    for (const InterfaceEntry& declared : k->declaredInterfaces)
        AddInterfaceEntry(entries, declared.interfaceClass, declared.offset);
    if (k->kind != ClassKind::Interface)
    {
        bool mayLeaveAbstract = (k->flags & kTypeAbstract) != 0;
        for (InterfaceEntry& e : entries)
        {
            // Sized by all methods, static ones included, so each slot fits; places that no slot
            // uses stay null.
            e.methods.assign(e.interfaceClass->methods.size(), nullptr);
            for (size_t i = 0; i < e.interfaceClass->methods.size(); ++i)
            {
                const MethodInfo* im = e.interfaceClass->methods[i];
                if (im->slot < 0)
                    continue;
                MethodInfo* impl = FindImplementation(k, im);
                // An abstract class may leave a gap, which stays null in its map. A concrete
                // subclass searches again and must find the method.
                if (impl == nullptr && !mayLeaveAbstract)
                    FatalError("%s implements %s but registers no method %s", k->fullName.c_str(),
                               e.interfaceClass->fullName.c_str(), DescribeSignature(im).c_str());
                e.methods[im->slot] = impl;
            }
        }
    }
    k->interfaces = std::move(entries);
}
} // namespace

// Gives text such as "Copy(System.Array,System.Int32&)". Parameters must already be resolved.
std::string DescribeSignature(const MethodInfo* method)
{
    std::string text = method->name + "(";
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (i > 0)
            text += ",";
        text += method->parameters[i]->klass->fullName;
        if (method->parameters[i]->byref)
            text += "&";
    }
    return text + ")";
}

// Makes the record from the static description only. Members, virtual table and interfaces wait
// for EnsureInitialized, so classes can be declared without running each other's bind.
TypeInfo* DeclareClass(const ClassDecl& d)
{
    TypeInfo* k = new TypeInfo();
    k->name = d.name;
    k->namespaze = CSharpNamespace(d.namespaze);
    k->fullName = k->namespaze.empty() ? k->name : k->namespaze + "." + k->name;
    k->parent = d.parent;
    k->rawConstruct = d.rawConstruct;
    k->defaultConstruct = d.defaultConstruct;
    k->bind = d.bind;
    k->declaresFinalizer = d.declaresFinalizer;
    k->hasFinalizer = d.declaresFinalizer;
    k->hooks = {d.toString, d.hash, d.equals};
    k->enumBase = d.enumBase;
    switch (d.kind)
    {
    case kKindClass:
        k->kind = ClassKind::Class;
        // A class that cannot be constructed raw is marked abstract.
        k->flags = kTypePublic | kTypeBeforeFieldInit | (d.rawConstruct == nullptr ? kTypeAbstract : 0u);
        // For a class d.size already includes the object header. For structs and enums it is the
        // bare value, so the header is added to get the boxed size.
        k->instanceSize = d.size;
        // A variable or array element of a class type holds a pointer, whatever the size of the
        // object.
        k->valueSize = sizeof(void*);
        k->arrayElementSize = sizeof(void*);
        break;
    case kKindStruct:
        k->kind = ClassKind::Struct;
        k->flags = kTypePublic | kTypeSealed | kTypeSequentialLayout | kTypeBeforeFieldInit;
        k->instanceSize = kObjectHeaderSize + d.size;
        k->valueSize = d.size;
        k->arrayElementSize = d.size;
        break;
    case kKindEnum:
        k->kind = ClassKind::Enum;
        k->flags = kTypePublic | kTypeSealed;
        k->instanceSize = kObjectHeaderSize + d.size;
        k->valueSize = d.size;
        k->arrayElementSize = d.size;
        // Known at once for an enum; for a struct it waits for ComputePointerFree, which needs the
        // fields.
        k->pointerFree = true;
        break;
    case kKindInterface:
        k->kind = ClassKind::Interface;
        k->flags = kTypePublic | kTypeInterface | kTypeAbstract;
        k->valueSize = sizeof(void*);
        k->arrayElementSize = sizeof(void*);
        break;
    }
    FinishDeclaration(k);
    return k;
}

// Declares one closed instance of a definition and enters it in the map where CloseGeneric looks
// it up. The name stays that of the definition and only fullName carries the arguments, as in
// "System.Collections.Generic.List`1<System.Int32>".
TypeInfo* DeclareGenericInstance(const ClassDecl& d, TypeInfo* definition, TypeInfo* const* arguments, int count)
{
    TypeInfo* k = new TypeInfo();
    k->genericDefinition = definition;
    k->genericArguments.assign(arguments, arguments + count);
    k->name = definition->name;
    k->namespaze = definition->namespaze;
    k->fullName = definition->fullName + "<";
    for (int i = 0; i < count; ++i)
        k->fullName += (i > 0 ? "," : "") + arguments[i]->fullName;
    k->fullName += ">";
    k->image = definition->image;
    k->parent = d.parent;
    k->kind = ClassKind::Class;
    k->flags = kTypePublic | kTypeSerializable | kTypeBeforeFieldInit;
    k->instanceSize = d.size;
    k->valueSize = sizeof(void*);
    k->arrayElementSize = sizeof(void*);
    k->rawConstruct = d.rawConstruct;
    k->defaultConstruct = d.defaultConstruct;
    k->bind = d.bind;
    k->declaresFinalizer = d.declaresFinalizer;
    k->hasFinalizer = d.declaresFinalizer;
    FinishDeclaration(k);
    std::lock_guard<std::recursive_mutex> lock(g_InitMutex);
    g_GenericInstances[{definition, k->genericArguments}] = k;
    return k;
}

// The same index yields the same address on each call, which is what ResolvePlaceholder tests.
// Valid indexes are 0 to 3.
const OxbindType* GenericArgumentPlaceholder(int index)
{
    if (index < 0 || index >= kMaxGenericArity)
        FatalError("type argument %d: at most %d type arguments", index, kMaxGenericArity);
    return &g_GenericPlaceholders[index];
}

// Declares an open definition without a body. CloseGeneric can find its instances only after
// DeclareGenericInstance has registered them.
TypeInfo* DeclareGenericDefinition(const char* namespaze, const char* name, int arity, TypeInfo* parent)
{
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = parent != nullptr ? parent : Core().object;
    d.kind = kKindClass;
    d.size = kObjectHeaderSize;
    TypeInfo* k = DeclareClass(d);
    k->isGenericDefinition = true;
    k->genericArity = arity;
    k->flags = kTypePublic | kTypeSerializable | kTypeBeforeFieldInit | kTypeAbstract;
    return k;
}

// Keeps a copy of the body, from which CloseGeneric can make an instance for any arguments of the
// right count.
TypeInfo* DeclareSharedGenericDefinition(const char* namespaze, const char* name, int arity, const ClassDecl& body,
                                         TypeInfo* parentDefinition)
{
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = body.parent != nullptr ? body.parent : Core().object;
    d.kind = kKindClass;
    d.size = kObjectHeaderSize;
    TypeInfo* k = DeclareClass(d);
    k->isGenericDefinition = true;
    k->genericArity = arity;
    k->flags |= kTypeAbstract; // a definition has no instances of its own
    k->hasSharedBody = true;
    k->sharedBody = body;
    k->sharedParentDefinition = parentDefinition;
    return k;
}

// Returns the cached instance or makes one from the shared body. The result is null if the
// instance is unknown and the definition has no shared body or another arity.
TypeInfo* CloseGeneric(TypeInfo* definition, TypeInfo* const* arguments, int count)
{
    std::vector<TypeInfo*> key(arguments, arguments + count);
    // Held from lookup to insertion, so two threads cannot both create the same instance. The
    // recursive calls and DeclareGenericInstance lock it again, which a plain mutex would not
    // allow.
    std::lock_guard<std::recursive_mutex> lock(g_InitMutex);
    auto found = g_GenericInstances.find({definition, key});
    if (found != g_GenericInstances.end())
        return found->second;
    if (!definition->hasSharedBody || count != definition->genericArity)
        return nullptr;
    ClassDecl d = definition->sharedBody;
    // The parent is closed over the same arguments, so an instance over Int32 derives from the
    // parent definition's instance over Int32.
    if (definition->sharedParentDefinition != nullptr)
        d.parent = CloseGeneric(definition->sharedParentDefinition, arguments, count);
    TypeInfo* k = DeclareGenericInstance(d, definition, arguments, count);
    // Replaces the flags set by DeclareGenericInstance: a shared-body instance is not marked
    // serializable, and it is abstract when it has no raw constructor.
    k->flags = kTypePublic | kTypeBeforeFieldInit | (d.rawConstruct == nullptr ? kTypeAbstract : 0u);
    return k;
}

TypeInfo* GenericArgumentOf(const System::Object* object, int index)
{
    return object->GetClass()->genericArguments[static_cast<size_t>(index)];
}

int GenericArgumentCount(const System::Object* object)
{
    return static_cast<int>(object->GetClass()->genericArguments.size());
}

// For value kinds the pointer addresses the value, which gets boxed; for the others the pointer is
// the object reference itself.
System::Object* GenericValueToObject(TypeInfo* argument, GenericValue value)
{
    ClassKind kind = argument->kind;
    if (kind == ClassKind::Struct || kind == ClassKind::Enum || kind == ClassKind::Primitive)
        return BoxValue(argument, value.pointer);
    return static_cast<System::Object*>(value.pointer);
}

TypeInfo* DeclarePrimitive(const char* name, ElementType elementType, int32_t size, ValueHooks hooks)
{
    TypeInfo* k = new TypeInfo();
    k->name = name;
    k->namespaze = "System";
    k->fullName = std::string("System.") + name;
    k->parent = ValueTypeClass();
    k->kind = ClassKind::Primitive;
    k->flags = kTypePublic | kTypeSealed | kTypeSerializable | kTypeSequentialLayout | kTypeBeforeFieldInit;
    k->instanceSize = kObjectHeaderSize + size;
    k->valueSize = size;
    k->arrayElementSize = size;
    k->pointerFree = true;
    k->hooks = hooks;
    FinishDeclaration(k);
    // Must follow FinishDeclaration, which would otherwise overwrite it with the result of
    // ElementTypeOf.
    k->byval.elementType = elementType;
    k->byref.elementType = elementType;
    return k;
}

namespace
{
System::Object* InvokeDefaultConstructor(const MethodInfoBase* method, System::Object* self, void**)
{
    void (*construct)(void*);
    // The method record stores its function as raw bytes, so the pointer is copied out the same
    // way AddImplicitMembers copied it in.
    std::memcpy(&construct, method->pointer, sizeof construct);
    construct(self);
    return nullptr;
}

// What C# compilers add on their own: the parameterless .ctor of a class that has one (a static
// class, abstract and sealed, has none), and the value__ field and the named constants of an
// enumeration.
void AddImplicitMembers(TypeInfo* k)
{
    const bool staticClass = (k->flags & (kTypeAbstract | kTypeSealed)) == (kTypeAbstract | kTypeSealed);
    if (k->kind == ClassKind::Class && k->defaultConstruct != nullptr && !staticClass)
    {
        for (MethodInfo* m : k->methods)
            if (m->name == ".ctor" && m->parameterGetters.empty())
                return;
        MethodInfo* m = new MethodInfo();
        m->invoker = &InvokeDefaultConstructor;
        std::memcpy(m->pointer, &k->defaultConstruct, sizeof k->defaultConstruct);
        m->name = ".ctor";
        m->klass = k;
        m->kind = MethodKind::Constructor;
        m->flags = static_cast<uint32_t>(Access::Public) | kMethodHideBySig | kMethodSpecialName | kMethodRTSpecialName;
        m->returnGetter = &TypeGetterFor<void>;
        k->methods.push_back(m);
    }
    if (k->kind == ClassKind::Enum && k->fields.empty())
    {
        FieldInfo* value = new FieldInfo();
        value->name = "value__";
        value->parent = k;
        value->type = &k->enumBase->byval;
        // Counted from the start of the boxed object, so the value sits right after the header.
        value->offset = kObjectHeaderSize;
        value->flags = static_cast<uint32_t>(Access::Public) | kFieldSpecialName | kFieldRTSpecialName;
        k->fields.push_back(value);
        for (const auto& named : k->enumValues)
        {
            FieldInfo* constant = new FieldInfo();
            constant->name = named.first;
            constant->parent = k;
            // A named constant has the enum's own type, whereas value__ has the underlying type.
            constant->type = &k->byval;
            constant->flags = static_cast<uint32_t>(Access::Public) | kFieldStatic | kFieldLiteral | kFieldHasDefault;
            k->fields.push_back(constant);
        }
    }
}
} // namespace

// Completes a record once. Threads wait on the mutex, so another thread does not see a half-built
// class as initialized.
void EnsureInitialized(TypeInfo* k)
{
    std::lock_guard<std::recursive_mutex> lock(g_InitMutex);
    // The initializing test ends cycles: if bind leads back to the same class on this thread, the
    // inner call returns at once and sees a record that is still incomplete.
    if (k->initialized.load(std::memory_order_relaxed) || k->initializing)
        return;
    k->initializing = true;
    if (k->parent != nullptr)
        EnsureInitialized(k->parent);
    if (k->bind != nullptr)
        k->bind(k);
    // Must come after bind, to see which members exist, and before ResolveTypes, which gives the
    // implicit constructor its return type.
    AddImplicitMembers(k);
    ResolveTypes(k);
    if (k->kind == ClassKind::Struct)
        k->pointerFree = ComputePointerFree(k);
    BuildVirtualTable(k);
    BuildInterfaceMap(k);
    k->initializing = false;
    // Stored last with release order, so a thread that reads true with acquire order also sees the
    // finished tables.
    k->initialized.store(true, std::memory_order_release);
}

// True for the class itself and its ancestors, false if either argument is null. Interfaces count
// only when checkInterfaces is set, except that an interface is a subclass of itself in either
// case.
bool IsSubclassOf(TypeInfo* k, TypeInfo* base, bool checkInterfaces)
{
    if (k == nullptr || base == nullptr)
        return false;
    if (k == base)
        return true;
    if (base->kind == ClassKind::Interface)
        return checkInterfaces && FindInterface(k, base) != nullptr;
    if (k->kind == ClassKind::Interface)
        return base == Core().object; // interfaces count as derived from System.Object
    // The depth test also keeps the index in range. With k at depth 3 and base at depth 1, the
    // answer is whether k's entry 1 is base.
    return k->depth > base->depth && k->supertypes[base->depth] == base;
}

// Initialises the class first, since the interface map is empty before that. Only the exact
// interface matches; the returned entry belongs to the class record.
const InterfaceEntry* FindInterface(TypeInfo* k, TypeInfo* interfaceClass)
{
    Initialized(k);
    for (const InterfaceEntry& e : k->interfaces)
        if (e.interfaceClass == interfaceClass)
            return &e;
    return nullptr;
}

// Moves the pointer to the interface part of the object, or returns null if the class does not
// implement it. The object itself must not be null.
void* ObjectToInterface(System::Object* object, TypeInfo* interfaceClass)
{
    const InterfaceEntry* e = FindInterface(object->GetClass(), interfaceClass);
    return e != nullptr ? reinterpret_cast<char*>(object) + e->offset : nullptr;
}

bool IsInstance(System::Object* object, TypeInfo* klass)
{
    return IsSubclassOf(object->GetClass(), klass, true);
}

// Makes the array class of an element type on first use and caches it in the element's record.
TypeInfo* ArrayClassOf(TypeInfo* element)
{
    if (TypeInfo* existing = element->arrayClass.load(std::memory_order_acquire))
        return existing;
    // Needed before the element's pointerFree is read, because a struct computes it during
    // initialisation; the base array class must likewise have its tables ready to be copied.
    Initialized(element);
    TypeInfo* arrayBase = Core().array;
    Initialized(arrayBase);
    std::lock_guard<std::recursive_mutex> lock(g_InitMutex);
    // Another thread may have created the class between the first check and the lock.
    if (TypeInfo* existing = element->arrayClass.load(std::memory_order_acquire))
        return existing;
    TypeInfo* k = new TypeInfo();
    k->name = element->name + "[]";
    k->namespaze = element->namespaze;
    k->fullName = element->fullName + "[]";
    k->image = element->image;
    k->parent = arrayBase;
    k->kind = ClassKind::Array;
    k->flags = kTypePublic | kTypeSealed | kTypeSerializable;
    k->elementClass = element;
    k->rank = 1;
    k->instanceSize = kArrayElementsOffset;
    k->valueSize = sizeof(void*);
    // The size of one slot when this array is itself an element, as in an array of arrays. The
    // slot size of its own elements is in the element's record.
    k->arrayElementSize = sizeof(void*);
    // Slots of reference kinds hold pointers whatever the target's own flag says. An Int32 array
    // is pointer-free, a String array is not.
    k->pointerFree = element->kind != ClassKind::Class && element->kind != ClassKind::Interface &&
                     element->kind != ClassKind::Array && element->pointerFree;
    FinishDeclaration(k);
    k->vtable = arrayBase->vtable;
    k->interfaces = arrayBase->interfaces;
    // Marked initialized directly: with the base tables copied there is nothing to bind.
    k->initialized.store(true, std::memory_order_release);
    element->arrayClass.store(k, std::memory_order_release);
    return k;
}

// Lists a class in an image; a repeat for the image it already belongs to has no effect. A closed
// generic instance may be listed by several images, other classes by one.
void RegisterClassInImage(OxbindImage* image, TypeInfo* klass)
{
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    if (klass->image == image)
    {
        // A matching image does not prove the class is listed: DeclareGenericInstance copies the
        // definition's image without adding the instance to the list.
        for (TypeInfo* c : image->classes)
            if (c == klass)
                return;
    }
    else if (klass->image != nullptr && klass->genericDefinition == nullptr)
        FatalError("class %s is listed by two assemblies, %s and %s", klass->fullName.c_str(),
                   klass->image->name.c_str(), image->name.c_str());
    klass->image = image;
    image->classes.push_back(klass);
}

// Expects the dotted namespace, such as "System.Collections". The first match in registration
// order is returned, or null if there is none.
TypeInfo* FindClassInImage(OxbindImage* image, const char* namespaze, const char* name)
{
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    for (TypeInfo* c : image->classes)
        if (c->name == name && c->namespaze == namespaze)
            return c;
    return nullptr;
}

// Copies the list under the lock, so the caller can walk it while other classes are being
// declared.
void SnapshotClasses(std::vector<TypeInfo*>& out)
{
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    out = g_Classes;
}

const OxbindType* ByValueType(TypeInfo* klass)
{
    return &klass->byval;
}

const OxbindType* ByReferenceType(TypeInfo* klass)
{
    return &klass->byref;
}

const char* ClassName(const TypeInfo* klass)
{
    return klass->fullName.c_str();
}
} // namespace Oxbind::Internal

void Oxbind::AssemblyBuilder::Add(TypeInfo* klass)
{
    // The filter sees the short name without its namespace; with no filter every class is
    // registered.
    if (m_Keep != nullptr && !m_Keep(klass->name.c_str()))
        return;
    Internal::RegisterClassInImage(m_Image, klass);
}
