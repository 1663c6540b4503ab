// The run time's records of classes, fields, methods, type descriptors, images and the domain.
// They are static data of the run time: made once, never freed. A record is built in two steps:
// declared (name, parent, size; cheap, no other class is touched) and initialised (the Bind
// function's fields, methods, interfaces and attributes, the virtual table and interface map),
// so classes may refer to each other through fields without ordering problems.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"

struct OxbindImage;
struct OxbindAssembly;

namespace Oxbind
{
// ECMA-335 element types.
enum ElementType : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericInst = 0x15,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
};

// ECMA-335 TypeAttributes, MethodAttributes and FieldAttributes bits used here.
enum : uint32_t
{
    kTypePublic = 0x1,
    kTypeSequentialLayout = 0x8,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSerializable = 0x2000,
    kTypeBeforeFieldInit = 0x100000,

    kMethodAccessMask = 0x7,
    kMethodStatic = 0x10,
    kMethodFinal = 0x20,
    kMethodVirtual = 0x40,
    kMethodHideBySig = 0x80,
    kMethodNewSlot = 0x100,
    kMethodAbstract = 0x400,
    kMethodSpecialName = 0x800,
    kMethodRTSpecialName = 0x1000,

    kFieldAccessMask = 0x7,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
    kFieldSpecialName = 0x200,
    kFieldRTSpecialName = 0x400,
    kFieldHasDefault = 0x8000,
};

enum class ClassKind : uint8_t
{
    Class,
    Struct,
    Enum,
    Interface,
    Array,
    Primitive,
};

struct PropertyInfo
{
    std::string name;
    TypeInfo* parent = nullptr;
    MethodInfo* getter = nullptr;
    MethodInfo* setter = nullptr;
};

struct InterfaceEntry
{
    TypeInfo* interfaceClass = nullptr;
    ptrdiff_t offset = 0;                // of the interface's C++ subobject in the object
    std::vector<MethodInfo*> methods;    // the implementation of each interface method, by slot
};

struct ValueHooks
{
    Ref<System::String> (*toString)(TypeInfo*, const void*) = nullptr;
    int32_t (*hash)(const void*) = nullptr;
    bool (*equals)(const void*, const void*) = nullptr;
};

} // namespace Oxbind

struct OxbindType
{
    TypeInfo* klass = nullptr;
    uint8_t elementType = Oxbind::kTypeClass;
    bool byref = false;
    std::atomic<System::Type*> object{nullptr}; // its System.Type, made on first request
};

struct FieldInfo
{
    std::string name;
    TypeInfo* parent = nullptr;
    Oxbind::TypeGetter typeGetter = nullptr;
    const OxbindType* type = nullptr; // resolved when the class initialises
    int32_t offset = 0;
    uint32_t flags = 0;
    void* staticAddress = nullptr;
    std::vector<uint32_t> attributes; // strong GC handles of attribute objects
};

struct MethodInfo : Oxbind::MethodInfoBase
{
    std::string name;
    TypeInfo* klass = nullptr;
    uint32_t flags = 0;
    Oxbind::Internal::MethodKind kind = Oxbind::Internal::MethodKind::Normal;
    int cppVirtual = -1;
    int32_t slot = -1;           // virtual-table slot, or the index among an interface's methods
    bool isGeneric = false;
    bool isInflated = false;
    Oxbind::TypeGetter returnGetter = nullptr;
    std::vector<Oxbind::TypeGetter> parameterGetters;
    const OxbindType* returnType = nullptr;
    std::vector<const OxbindType*> parameters;
    std::vector<uint32_t> attributes;
    std::vector<std::pair<int32_t, uint32_t>> parameterAttributes; // (parameter index, strong GC handle)
    std::atomic<System::Object*> reflectionObject{nullptr}; // its System.Reflection.MethodBase, made on first request
};

struct TypeInfo
{
    std::string name;
    std::string namespaze;
    std::string fullName; // "System.Int32", "System.String[]", "System.Collections.Generic.List`1<System.Int32>"
    OxbindImage* image = nullptr;
    TypeInfo* parent = nullptr;
    Oxbind::ClassKind kind = Oxbind::ClassKind::Class;
    uint32_t flags = 0;
    bool isGenericDefinition = false;
    int32_t genericArity = 0;                   // definitions
    bool hasSharedBody = false;                 // definitions whose instances are made on request
    Oxbind::Internal::ClassDecl sharedBody;
    TypeInfo* sharedParentDefinition = nullptr;
    TypeInfo* genericDefinition = nullptr;
    std::vector<TypeInfo*> genericArguments;
    TypeInfo* elementClass = nullptr; // arrays
    int32_t rank = 0;
    TypeInfo* enumBase = nullptr;

    int32_t instanceSize = 0;      // header included; for strings and arrays the fixed part
    int32_t valueSize = 0;         // value types: the size of the value
    int32_t arrayElementSize = 0;  // bytes one element of this class takes in an array
    bool pointerFree = false;      // instances hold no references (GC_MALLOC_ATOMIC)
    bool hasFinalizer = false;

    OxbindType byval;
    OxbindType byref;
    std::atomic<TypeInfo*> arrayClass{nullptr};
    std::atomic<System::Array*> emptyArray{nullptr}; // a shared zero-length array of this element class

    int32_t depth = 0;
    std::vector<TypeInfo*> supertypes; // supertypes[d] is the ancestor at depth d; supertypes[depth] == this

    void (*rawConstruct)(void*) = nullptr;
    void (*defaultConstruct)(void*) = nullptr;
    void (*bind)(TypeInfo*) = nullptr;
    bool declaresFinalizer = false;
    Oxbind::ValueHooks hooks;

    // Filled by the initialisation.
    std::atomic<bool> initialized{false};
    bool initializing = false;
    std::vector<FieldInfo*> fields;
    std::vector<MethodInfo*> methods;
    std::vector<Oxbind::PropertyInfo*> properties;
    std::vector<MethodInfo*> vtable;
    std::vector<Oxbind::InterfaceEntry> declaredInterfaces; // as listed by Implements<I>()
    std::vector<Oxbind::InterfaceEntry> interfaces;         // all implemented, inherited and extended ones included
    std::vector<uint32_t> attributes;
    std::vector<std::pair<std::string, int64_t>> enumValues;
};

namespace Oxbind
{
namespace Internal
{
// Runs the class's Bind and builds its tables on first use; cheap afterwards.
void EnsureInitialized(TypeInfo* klass);
inline void Initialized(TypeInfo* klass)
{
    if (!klass->initialized.load(std::memory_order_acquire))
        EnsureInitialized(klass);
}
bool IsSubclassOf(TypeInfo* klass, TypeInfo* base, bool checkInterfaces);
const InterfaceEntry* FindInterface(TypeInfo* klass, TypeInfo* interfaceClass);
TypeInfo* ArrayClassOf(TypeInfo* elementClass);
void RegisterClassInImage(OxbindImage* image, TypeInfo* klass);
// Every declared class, for the liveness walk.
void SnapshotClasses(std::vector<TypeInfo*>& out);
std::string DescribeSignature(const MethodInfo* method);
} // namespace Internal
} // namespace Oxbind

struct OxbindImage
{
    std::string name;         // "mscorlib.dll"
    std::string assemblyName; // "mscorlib"
    OxbindAssembly* assembly = nullptr;
    std::vector<Oxbind::TypeInfo*> classes;
};

struct OxbindAssembly
{
    OxbindImage image;
    void (*bind)(Oxbind::AssemblyBuilder&) = nullptr;
    bool loaded = false;
};

struct OxbindDomain
{
    std::string friendlyName;
};
