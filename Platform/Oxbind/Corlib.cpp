// The core library image ("mscorlib.dll"): System.Object, the primitive value types, boxing,
// System.ValueType and System.Enum, and the list of core classes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/Decimal.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/GC.h"
#include "Platform/Oxbind/Guid.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/Encoding.h"
#include "Platform/Oxbind/Hashtable.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/NumberFormat.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Math.h"
#include "Platform/Oxbind/Reflection.h"
#include "Platform/Oxbind/Monitor.h"
#include "Platform/Oxbind/Queue.h"
#include "Platform/Oxbind/Random.h"
#include "Platform/Oxbind/Stack.h"
#include "Platform/Oxbind/StackTrace.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Platform/Oxbind/StringReader.h"
#include "Platform/Oxbind/Xml.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace
{
// A boxed value: the header (its class is the value's class) followed by the value. Its virtual
// methods go through the value class's hooks.
class BoxedObject final : public System::Object
{
public:
    explicit BoxedObject(RawInit r) : Object(r) {}
    // The value starts right behind the header, the same place UnboxValue points to, so the two
    // offsets have to stay equal.
    const void* Data() const { return reinterpret_cast<const char*>(this) + kObjectHeaderSize; }

    bool Equals(Ref<Object> other) override
    {
        // Both boxes must have exactly the same class. A boxed Int32 5 differs from a boxed Int64
        // 5, and a boxed enum value differs from its boxed underlying number.
        System::Object* o = other.GetObject();
        if (o == nullptr || o->GetClass() != GetClass())
            return false;
        const ValueHooks& hooks = GetClass()->hooks;
        if (hooks.equals != nullptr)
            return hooks.equals(Data(), static_cast<BoxedObject*>(o)->Data());
        // Without an equality hook the raw bytes decide. The classes are already known to be the
        // same here, so one valueSize fits both sides.
        return std::memcmp(Data(), static_cast<BoxedObject*>(o)->Data(), static_cast<size_t>(GetClass()->valueSize)) == 0;
    }
    int32_t GetHashCode() override
    {
        const ValueHooks& hooks = GetClass()->hooks;
        // Without a hook all boxes of the class share the hash code 0, which still agrees with
        // Equals: equal values never get different codes.
        return hooks.hash != nullptr ? hooks.hash(Data()) : 0;
    }
    Ref<String> ToString() override
    {
        const ValueHooks& hooks = GetClass()->hooks;
        // A class without a toString hook prints its full name, as a plain object does.
        return hooks.toString != nullptr ? hooks.toString(GetClass(), Data()) : String::New(GetClass()->fullName);
    }
};
// A field added to BoxedObject would overlap the value, which BoxValue writes directly behind the
// header.
static_assert(sizeof(BoxedObject) == sizeof(System::Object), "a boxed value starts right after the header");

// The text form is chosen at compile time. bool and char16_t have to be tested before the integer
// branches because both count as unsigned integer types: otherwise true would print as 1 and the
// letter A as 65.
template <class T>
Ref<String> PrimitiveToString(TypeInfo*, const void* value)
{
    T v = *static_cast<const T*>(value);
    if constexpr (std::is_same_v<T, bool>)
        return String::New(v ? "True" : "False");
    else if constexpr (std::is_same_v<T, char16_t>)
        return String::NewUtf16(&v, 1);
    else if constexpr (std::is_floating_point_v<T>)
        return String::New(FormatReal(v, "", std::is_same_v<T, float>));
    else if constexpr (std::is_signed_v<T>)
        return String::New(FormatInteger(v, ""));
    else
        return String::New(FormatUnsigned(v, ""));
}

// Goes with PrimitiveEquals: both rely on the defaults for T, and values that compare equal have
// to hash alike for lookups by key to work.
template <class T>
int32_t PrimitiveHash(const void* value)
{
    return DefaultHashCode<T>(*static_cast<const T*>(value));
}

template <class T>
bool PrimitiveEquals(const void* a, const void* b)
{
    return DefaultEquals<T>(*static_cast<const T*>(a), *static_cast<const T*>(b));
}

// Size and hooks both come from T, so the stored valueSize cannot drift from the type the hooks
// read through their untyped pointers.
template <class T>
TypeInfo* Primitive(const char* name, ElementType elementType)
{
    return DeclarePrimitive(name, elementType, sizeof(T), {&PrimitiveToString<T>, &PrimitiveHash<T>, &PrimitiveEquals<T>});
}

// Reads the pointer as a signed 64-bit number, so an address with its top bit set prints as
// negative; all bits set gives -1.
Ref<String> IntPtrToString(TypeInfo*, const void* value)
{
    return String::New(FormatInteger(*static_cast<const int64_t*>(value), ""));
}

// Declares a class that serves as a parent. No constructors and no bind function are filled in,
// and the size is the bare header because the class adds no fields.
TypeInfo* DeclareAbstract(const char* namespaze, const char* name, TypeInfo* parent)
{
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = parent;
    d.kind = kKindClass;
    d.size = kObjectHeaderSize;
    return DeclareClass(d);
}

} // namespace

// The class is declared on the first Get() and kept in a function-local static. C++ runs that
// initializer once even when threads race, and callers in other static initializers do not depend
// on link order.
#define OXBIND_PRIMITIVE(T, Name, Code)                    \
    TypeInfo* Oxbind::ClassOf<T, void>::Get()              \
    {                                                      \
        static TypeInfo* const s_Class = Primitive<T>(Name, Code); \
        return s_Class;                                    \
    }
OXBIND_PRIMITIVE(bool, "Boolean", kTypeBoolean)
OXBIND_PRIMITIVE(char16_t, "Char", kTypeChar)
OXBIND_PRIMITIVE(int8_t, "SByte", kTypeI1)
OXBIND_PRIMITIVE(uint8_t, "Byte", kTypeU1)
OXBIND_PRIMITIVE(int16_t, "Int16", kTypeI2)
OXBIND_PRIMITIVE(uint16_t, "UInt16", kTypeU2)
OXBIND_PRIMITIVE(int32_t, "Int32", kTypeI4)
OXBIND_PRIMITIVE(uint32_t, "UInt32", kTypeU4)
OXBIND_PRIMITIVE(long, "Int64", kTypeI8)
OXBIND_PRIMITIVE(unsigned long, "UInt64", kTypeU8)
OXBIND_PRIMITIVE(float, "Single", kTypeR4)
OXBIND_PRIMITIVE(double, "Double", kTypeR8)
#undef OXBIND_PRIMITIVE

TypeInfo* Oxbind::ClassOf<long long, void>::Get()
{
    // long and long long are distinct C++ types, yet both stand for Int64. They have to share one
    // TypeInfo, because classes are compared by pointer, as in BoxedObject::Equals and UnboxValue.
    return ClassOf<long>::Get();
}

TypeInfo* Oxbind::ClassOf<unsigned long long, void>::Get()
{
    return ClassOf<unsigned long>::Get();
}

TypeInfo* Oxbind::ClassOf<void*, void>::Get()
{
    // The hash and equality hooks are those of int64_t, which requires a pointer to be eight bytes
    // wide.
    static TypeInfo* const s_Class = DeclarePrimitive("IntPtr", kTypeI, sizeof(void*), {&IntPtrToString, &PrimitiveHash<int64_t>, &PrimitiveEquals<int64_t>});
    return s_Class;
}

TypeInfo* Oxbind::ClassOf<void, void>::Get()
{
    // There are no values of this type, hence size zero and an empty set of hooks.
    static TypeInfo* const s_Class = DeclarePrimitive("Void", kTypeVoid, 0, {});
    return s_Class;
}

namespace Oxbind::Internal
{
TypeInfo* ObjectClass()
{
    return System::Object::StaticClass();
}

TypeInfo* ValueTypeClass()
{
    static TypeInfo* const s_Class = DeclareAbstract("System", "ValueType", System::Object::StaticClass());
    return s_Class;
}

TypeInfo* EnumClass()
{
    // The parent is an argument of the declaration, so ValueType, and Object before it, exist by
    // the time Enum is declared, whichever of them is asked for first.
    static TypeInfo* const s_Class = DeclareAbstract("System", "Enum", ValueTypeClass());
    return s_Class;
}

const CoreClasses& Core()
{
    // The initializer is positional and its entries are all class pointers, so the order has to
    // follow the members of CoreClasses exactly; two swapped entries would still compile.
    // Evaluating the list also declares each of these classes, so they exist once Core() has
    // returned.
    static const CoreClasses s_Core = {
        System::Object::StaticClass(),
        ValueTypeClass(),
        EnumClass(),
        ClassOf<void>::Get(),
        ClassOf<bool>::Get(),
        ClassOf<char16_t>::Get(),
        ClassOf<int8_t>::Get(),
        ClassOf<uint8_t>::Get(),
        ClassOf<int16_t>::Get(),
        ClassOf<uint16_t>::Get(),
        ClassOf<int32_t>::Get(),
        ClassOf<uint32_t>::Get(),
        ClassOf<long>::Get(),
        ClassOf<unsigned long>::Get(),
        ClassOf<float>::Get(),
        ClassOf<double>::Get(),
        ClassOf<void*>::Get(),
        System::String::StaticClass(),
        System::Array::StaticClass(),
        System::Type::StaticClass(),
        System::Exception::StaticClass(),
    };
    return s_Core;
}

// Makes a heap object with its own copy of the value; later changes to the source do not reach the
// box.
System::Object* BoxValue(TypeInfo* klass, const void* value)
{
    Initialized(klass);
    if (klass->kind != ClassKind::Struct && klass->kind != ClassKind::Enum && klass->kind != ClassKind::Primitive)
        FatalError("cannot box a value of the reference type %s", klass->fullName.c_str());
    // The block is sized by the class and not by sizeof(BoxedObject), which covers the header
    // alone. An Int32 box asks for the header plus 4 bytes, a Double box for the header plus 8.
    void* memory = AllocateObject(klass, static_cast<size_t>(kObjectHeaderSize + klass->valueSize));
    // Placement new gives the block the virtual methods of BoxedObject, which is how Equals,
    // GetHashCode and ToString reach the hooks of the value class. The object proper ends with the
    // header, so the value bytes are filled in separately afterwards.
    BoxedObject* box = ::new (memory) BoxedObject(ObjectAccess::MakeRawInit());
    std::memcpy(const_cast<void*>(box->Data()), value, static_cast<size_t>(klass->valueSize));
    return box;
}

// Returns a pointer into the box, not a copy. It is usable only while the box is alive, and a
// write through it changes the boxed value.
void* UnboxValue(System::Object* object, TypeInfo* klass)
{
    if (object == nullptr)
        ThrowNullReference();
    TypeInfo* boxed = object->GetClass();
    // An enum and its underlying type may be read as each other since they share one
    // representation: a boxed Int32 unboxes as an enum based on Int32, and the reverse. Two
    // different enums do not match even with the same base, and numbers are not converted, so a
    // boxed Int32 does not unbox as Int64.
    bool compatible = boxed == klass || (boxed->kind == ClassKind::Enum && boxed->enumBase == klass) ||
                      (klass->kind == ClassKind::Enum && klass->enumBase == boxed);
    // The test of the kind is needed even when the classes are equal: a String asked for as String
    // is a reference object with no boxed value behind its header, so it is refused too.
    if (!compatible || (boxed->kind != ClassKind::Struct && boxed->kind != ClassKind::Enum && boxed->kind != ClassKind::Primitive))
        ThrowInvalidCast(object, klass);
    return reinterpret_cast<char*>(object) + kObjectHeaderSize;
}

// Has the signature of a toString hook, so it can fill that slot for a value class with no text
// form of its own; the value itself is not looked at.
Ref<System::String> DefaultValueToString(TypeInfo* klass, const void*)
{
    return String::New(klass->fullName);
}

namespace
{
// C#'s reading of a [Flags] value: the members, largest (unsigned) first, each taken out of what is
// left while all its bits are; listed from the smallest. Empty when bits no member has are left.
std::string FlagNames(TypeInfo* klass, int64_t v)
{
    // The list holds pointers to the names inside enumValues, so that table must not change while
    // this runs.
    std::vector<std::pair<uint64_t, const std::string*>> members;
    // Members equal to zero are left out: their bits are always all present, so they would turn up
    // in every result.
    for (const auto& [name, number] : klass->enumValues)
        if (number != 0)
            members.emplace_back(static_cast<uint64_t>(number), &name);
    // Compared as unsigned, a member with the top bit set sorts as the largest. The stable sort
    // keeps members of equal value in table order; the walk below runs backwards, so the last of
    // them takes the bits and the others no longer match.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint64_t rest = static_cast<uint64_t>(v);
    std::string names;
    // With A=1, B=2, AB=3 and C=4, the value 7 first gives up C (3 left), then AB (0 left). A and
    // B find their bits gone, and the result is "AB, C".
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        if ((rest & member->first) == member->first)
        {
            // All bits of the member are known to be set in rest, so the subtraction clears
            // exactly those bits and borrows from no other.
            rest -= member->first;
            // Members are met from the largest down, so each name goes in front to leave the
            // smallest first.
            names = *member->second + (names.empty() ? "" : ", ") + names;
        }
    // With the same members, 9 gives up A and keeps 8, which nobody covers. The empty result makes
    // EnumToString print the number instead of a partial list.
    return rest == 0 ? names : std::string();
}
} // namespace

// Tries three forms in turn: the name of a member with exactly this value, a list of flag names,
// and finally the plain number.
Ref<System::String> EnumToString(TypeInfo* klass, const void* value)
{
    Initialized(klass);
    int64_t v = 0;
    switch (klass->valueSize)
    {
    case 1: v = *static_cast<const int8_t*>(value); break;
    case 2: v = *static_cast<const int16_t*>(value); break;
    case 4: v = *static_cast<const int32_t*>(value); break;
    default: v = *static_cast<const int64_t*>(value); break;
    }
    // An exact match goes first, so a member that names a combination prints under its own name
    // even in a flags enum. If several members share the number, the first in the table wins.
    for (const auto& [name, number] : klass->enumValues)
        if (number == v)
            return String::New(name);
    // Zero has no bits to split into names, so without a member of its own it prints as 0. An enum
    // that lacks the attribute does not get a list either.
    if (v != 0 && oxbind_class_has_attribute(klass, System::FlagsAttribute::StaticClass()))
        if (std::string names = FlagNames(klass, v); !names.empty())
            return String::New(names);
    return String::New(FormatInteger(v, ""));
}

// Fills the core library image. A class added to the library needs an entry here to be listed in
// it.
void RegisterCorlib()
{
    const CoreClasses& core = Core();
    AssemblyBuilder corlib(CorlibImage());
    // These classes are at hand as TypeInfo pointers, so they go into the image directly and not
    // through the builder, which takes a C++ type.
    for (TypeInfo* k : {core.object, core.valueType, core.enumClass, core.voidClass, core.boolean, core.charClass,
                        core.sbyte, core.byte, core.int16, core.uint16, core.int32, core.uint32, core.int64,
                        core.uint64, core.single, core.doubleClass, core.intPtr, core.string, core.array, core.type,
                        core.exception})
        RegisterClassInImage(CorlibImage(), k);
    TypeInfo* attribute = System::Attribute::StaticClass();
    TypeInfo* delegate = System::Delegate::StaticClass();
    TypeInfo* multicast = System::MulticastDelegate::StaticClass();
    for (TypeInfo* k : {attribute, delegate, multicast})
        RegisterClassInImage(CorlibImage(), k);
    // The generic collections are listed by their definitions: a template such as List<T> is no
    // single C++ type that could be handed to Class<T>().
    RegisterClassInImage(CorlibImage(), System::Collections::Generic::ListDefinition());
    RegisterClassInImage(CorlibImage(), System::Collections::Generic::DictionaryDefinition());
    RegisterClassInImage(CorlibImage(), System::Collections::Generic::HashSetDefinition());
    RegisterClassInImage(CorlibImage(), System::Collections::Generic::QueueDefinition());
    // Each Class<T>() call hands back the builder, which is what lets the rest of the list be one
    // chained statement.
    corlib.Class<System::SystemException>()
        .Class<System::NullReferenceException>()
        .Class<System::InvalidOperationException>()
        .Class<System::IndexOutOfRangeException>()
        .Class<System::InvalidCastException>()
        .Class<System::NotSupportedException>()
        .Class<System::NotImplementedException>()
        .Class<System::FormatException>()
        .Class<System::OutOfMemoryException>()
        .Class<System::ArithmeticException>()
        .Class<System::DivideByZeroException>()
        .Class<System::OverflowException>()
        .Class<System::ObjectDisposedException>()
        .Class<System::MissingMethodException>()
        .Class<System::ArgumentException>()
        .Class<System::ArgumentNullException>()
        .Class<System::ArgumentOutOfRangeException>()
        .Class<System::Collections::Generic::KeyNotFoundException>()
        .Class<System::Security::SecurityException>()
        .Class<System::IDisposable>()
        .Class<System::IAsyncResult>()
        .Class<System::AsyncCallback>()
        .Class<System::Runtime::Remoting::Messaging::AsyncResult>()
        .Class<System::Collections::IEnumerator>()
        .Class<System::Collections::IEnumerable>()
        .Class<System::Threading::Thread>()
        .Class<System::Threading::Monitor>()
        .Class<System::Threading::SynchronizationLockException>()
        .Class<System::Math>()
        .Class<System::GC>()
        .Class<Oxbind::CoroutineIterator>()
        .Class<System::AttributeTargets>()
        .Class<System::AttributeUsageAttribute>()
        .Class<System::ObsoleteAttribute>()
        .Class<System::FlagsAttribute>()
        .Class<System::TypeLoadException>()
        .Class<System::Collections::Stack>()
        .Class<System::Collections::Hashtable>()
        .Class<System::Guid>()
        .Class<System::Random>()
        .Class<System::Text::StringBuilder>()
        .Class<System::IO::StringReader>()
        .Class<System::Xml::XmlException>().Class<System::Xml::XmlNode>().Class<System::Xml::XmlNodeList>()
        .Class<System::Xml::XmlAttribute>().Class<System::Xml::XmlText>().Class<System::Xml::XmlElement>()
        .Class<System::Xml::XmlDocument>()
        .Class<System::Text::Encoding>()
        .Class<System::UnauthorizedAccessException>()
        .Class<System::IO::IOException>()
        .Class<System::IO::FileNotFoundException>()
        .Class<System::IO::DirectoryNotFoundException>()
        .Class<System::Decimal>().Class<System::DateTime>().Class<System::TimeSpan>().Class<System::DateTimeKind>()
        .Class<System::Diagnostics::StackFrame>()
        .Class<System::Diagnostics::StackTrace>()
        .Class<System::Reflection::BindingFlags>()
        .Class<System::Reflection::MemberInfo>()
        .Class<System::Reflection::MethodBase>()
        .Class<System::Reflection::MethodInfo>()
        .Class<System::Reflection::ConstructorInfo>()
        .Class<System::Reflection::ParameterInfo>()
        .Class<System::Reflection::Binder>()
        .Class<System::Reflection::TargetInvocationException>()
        .Class<System::Reflection::AmbiguousMatchException>();
}
} // namespace Oxbind::Internal

// --- System.Object -------------------------------------------------------------------------------

TypeInfo* System::Object::StaticClass()
{
    // No parent is set because this class is the root of the hierarchy. The lambda runs once, on
    // the first call.
    static TypeInfo* const s_Class = [] {
        ClassDecl d;
        d.namespaze = "System";
        d.name = "Object";
        d.kind = kKindClass;
        d.size = sizeof(Object);
        d.align = alignof(Object);
        d.rawConstruct = &Construct<Object>::Raw;
        d.defaultConstruct = &Construct<Object>::Default;
        d.bind = &Construct<Object>::Bind;
        return DeclareClass(d);
    }();
    return s_Class;
}

void System::Object::Bind(ClassBuilder<Object>& c)
{
    // Equals has two overloads, so its plain address would be ambiguous. Overload picks by
    // signature: the virtual one-argument form here, the static two-argument form further down.
    c.Virtual("Equals", Overload<bool(Ref<Object>)>(&Object::Equals));
    c.Virtual("GetHashCode", &Object::GetHashCode);
    c.Virtual("ToString", &Object::ToString);
    c.Virtual("Finalize", &Object::Finalize, Access::Protected);
    c.Method("GetType", &Object::GetType);
    c.Method("MemberwiseClone", &Object::MemberwiseClone, Access::Protected);
    c.Method("Equals", Overload<bool(Ref<Object>, Ref<Object>)>(&Object::Equals));
    c.Method("ReferenceEquals", &Object::ReferenceEquals);
}

// Plain identity, matching the address-based GetHashCode. A class that overrides one of the two
// has to override the other, or equal objects could get different hash codes.
bool System::Object::Equals(Ref<Object> other)
{
    return other.GetObject() == this;
}

int32_t System::Object::GetHashCode()
{
    // The collector never moves objects, so the address is a stable identity.
    uintptr_t address = reinterpret_cast<uintptr_t>(this) >> 3;
    // The shift dropped three bits that are zero in every object address, since the header holds
    // pointers. Folding in the upper half lets high address bits count as well: address 0x1000
    // becomes 0x200 and hashes to 512.
    return static_cast<int32_t>(address ^ (address >> 32));
}

Ref<System::String> System::Object::ToString()
{
    // m_Class is the class the object was created with, so a derived class without its own
    // ToString prints its own name and not "System.Object".
    return String::New(m_Class->fullName);
}

Ref<System::Type> System::Object::GetType()
{
    return Ref<Type>::FromObject(reinterpret_cast<Object*>(TypeObjectOf(&m_Class->byval)));
}

bool System::Object::Equals(Ref<Object> a, Ref<Object> b)
{
    // Settles the same object and the case of two nulls. After it at most one side is null, which
    // gives false, so the virtual Equals is neither called on null nor handed null. The left
    // object's override decides.
    if (a == b)
        return true;
    return a && b && a->Equals(b);
}

bool System::Object::ReferenceEquals(Ref<Object> a, Ref<Object> b)
{
    return a == b;
}

Ref<System::Object> System::Object::MemberwiseClone()
{
    // Asks the collector for the size of the block instead of using the class, so objects whose
    // length varies, such as boxes, are copied whole. The block may be somewhat larger than was
    // once requested.
    size_t size = GC_size(this);
    void* memory = AllocateObject(m_Class, size);
    ClaimClass(memory);
    // A shallow copy of the entire block, header included. No constructor runs, and both objects
    // refer to the same referenced objects afterwards.
    std::memcpy(memory, static_cast<void*>(this), size);
    Object* clone = static_cast<Object*>(memory);
    // The byte copy brought the source's monitor along. Two objects must not share one lock, so
    // the clone starts without any.
    clone->m_Monitor = nullptr;
    return Ref<Object>::FromObject(clone);
}

OXBIND_DEFINE_CLASS(System, Attribute)

void System::Attribute::Bind(ClassBuilder<Attribute>& c)
{
    c.Abstract();
}

OXBIND_DEFINE_CLASS(System, AttributeUsageAttribute)

void System::AttributeUsageAttribute::Bind(ClassBuilder<AttributeUsageAttribute>& c)
{
    c.Sealed();
    // The class carries the very attribute it defines, which limits its use to classes.
    c.Attribute<AttributeUsageAttribute>(AttributeTargets::Class, false, true);
    c.Field("m_ValidOn", &AttributeUsageAttribute::m_ValidOn, Access::Private);
    c.Field("m_AllowMultiple", &AttributeUsageAttribute::m_AllowMultiple, Access::Private);
    c.Field("m_Inherited", &AttributeUsageAttribute::m_Inherited, Access::Private);
    c.Property("ValidOn", &AttributeUsageAttribute::get_ValidOn);
    c.Property("AllowMultiple", &AttributeUsageAttribute::get_AllowMultiple);
    c.Property("Inherited", &AttributeUsageAttribute::get_Inherited);
}

OXBIND_DEFINE_CLASS(System, ObsoleteAttribute)

void System::ObsoleteAttribute::Bind(ClassBuilder<ObsoleteAttribute>& c)
{
    c.Sealed();
    c.Field("m_Message", &ObsoleteAttribute::m_Message, Access::Private);
    c.Property("Message", &ObsoleteAttribute::get_Message);
}

OXBIND_DEFINE_CLASS(System, FlagsAttribute)

void System::FlagsAttribute::Bind(ClassBuilder<FlagsAttribute>& c)
{
    c.Serializable();
    // Meant for enums only; EnumToString looks for this attribute before it splits a value into
    // names.
    c.Attribute<AttributeUsageAttribute>(AttributeTargets::Enum, false, false);
}

OXBIND_DEFINE_ENUM(System, AttributeTargets)
{
    using System::AttributeTargets;
    // These strings are what EnumToString prints for a single value; an enumerator without an
    // entry here would print as its number.
    c.Value("Assembly", AttributeTargets::Assembly);
    c.Value("Module", AttributeTargets::Module);
    c.Value("Class", AttributeTargets::Class);
    c.Value("Struct", AttributeTargets::Struct);
    c.Value("Enum", AttributeTargets::Enum);
    c.Value("Constructor", AttributeTargets::Constructor);
    c.Value("Method", AttributeTargets::Method);
    c.Value("Property", AttributeTargets::Property);
    c.Value("Field", AttributeTargets::Field);
    c.Value("Event", AttributeTargets::Event);
    c.Value("Interface", AttributeTargets::Interface);
    c.Value("Parameter", AttributeTargets::Parameter);
    c.Value("Delegate", AttributeTargets::Delegate);
    c.Value("ReturnValue", AttributeTargets::ReturnValue);
    c.Value("GenericParameter", AttributeTargets::GenericParameter);
    c.Value("All", AttributeTargets::All);
}
