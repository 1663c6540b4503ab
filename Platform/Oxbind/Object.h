// System.Object, the root of every script class, and the C++ forms of the C# operators on
// objects: New<T> (new), As<T> (as), Is<T> (is), Cast<T> (a cast), Box and Unbox.
//
// A script class is a C++ class deriving from System::Object (directly or through other script
// classes) and from any number of script interfaces. It declares itself with OXBIND_CLASS in its
// body and defines its records with OXBIND_DEFINE_CLASS and a Bind function (ClassBuilder.h).
// Script objects live only in the collected heap: they are made with New<T>, never on the stack,
// as members or with plain new. The collector never runs C++ destructors, so a script class holds
// only script types (Ref, value types, primitives); owned native resources are released in
// Finalize(), which runs on the main thread at the run time's finaliser point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Platform/Oxbind/Ref.h"

namespace System
{
class Array;
class String;
class Type;
} // namespace System

namespace Oxbind
{
template <class T>
class ClassBuilder;

namespace Internal
{
struct ObjectAccess;
template <class T>
struct Construct;
// Returns the class that New<T> (or the run time) armed for an object being built at `self`;
// stops the program when a script object is constructed anywhere else.
TypeInfo* ClaimClass(const void* self);
// Zero-filled memory for one instance of `klass` in the collected heap, armed for ClaimClass.
void* AllocateInstance(TypeInfo* klass);
bool IsInstance(System::Object* object, TypeInfo* klass);
[[noreturn]] void ThrowInvalidCast(System::Object* object, TypeInfo* klass);
System::Object* BoxValue(TypeInfo* klass, const void* value);
void* UnboxValue(System::Object* object, TypeInfo* klass);
} // namespace Internal

// An argument typed by a type argument of a shared generic body (ClassBuilder.h, GenericArgument<N>):
// the object itself for a reference type, a pointer to the value for a value type (which of the two,
// the body asks its class: Internal::GenericValueToObject).
struct GenericValue
{
    void* pointer;
};

namespace Internal
{
// The closed instance of a generic definition over the arguments: the one already declared or made,
// else a new one over the definition's shared body; null for a definition without one.
TypeInfo* CloseGeneric(TypeInfo* definition, TypeInfo* const* arguments, int count);
inline TypeInfo* CloseGeneric(TypeInfo* definition, std::initializer_list<TypeInfo*> arguments)
{
    return CloseGeneric(definition, arguments.begin(), static_cast<int>(arguments.size()));
}
// Type argument `index` of the object's class (a closed generic instance), and how many it has.
TypeInfo* GenericArgumentOf(const System::Object* object, int index);
int GenericArgumentCount(const System::Object* object);
// A GenericValue of that type as an object: a value is boxed, a reference passes through.
System::Object* GenericValueToObject(TypeInfo* argument, GenericValue value);
} // namespace Internal

// Tag of the constructor with which the run time makes an object without running a constructor
// body (oxbind_object_new); only the run time can make one.
class RawInit
{
    constexpr RawInit() = default;
    friend struct Internal::ObjectAccess;
    template <class>
    friend struct Internal::Construct;
};

// The class record of a C++ type: script classes, interfaces and value types through their
// StaticClass(), primitives and enumerations through specialisations.
template <class T, class = void>
struct ClassOf;

template <class T>
struct ClassOf<T, std::void_t<decltype(T::StaticClass())>>
{
    static TypeInfo* Get() { return T::StaticClass(); }
};
template <class T>
struct ClassOf<Ref<T>, void> : ClassOf<T>
{
};

#define OXBIND_DECLARE_PRIMITIVE(T) \
    template <>                     \
    struct ClassOf<T, void>         \
    {                               \
        static TypeInfo* Get();     \
    };
OXBIND_DECLARE_PRIMITIVE(void)
OXBIND_DECLARE_PRIMITIVE(void*)
OXBIND_DECLARE_PRIMITIVE(bool)
OXBIND_DECLARE_PRIMITIVE(char16_t)
OXBIND_DECLARE_PRIMITIVE(int8_t)
OXBIND_DECLARE_PRIMITIVE(uint8_t)
OXBIND_DECLARE_PRIMITIVE(int16_t)
OXBIND_DECLARE_PRIMITIVE(uint16_t)
OXBIND_DECLARE_PRIMITIVE(int32_t)
OXBIND_DECLARE_PRIMITIVE(uint32_t)
OXBIND_DECLARE_PRIMITIVE(long)
OXBIND_DECLARE_PRIMITIVE(unsigned long)
OXBIND_DECLARE_PRIMITIVE(long long)
OXBIND_DECLARE_PRIMITIVE(unsigned long long)
OXBIND_DECLARE_PRIMITIVE(float)
OXBIND_DECLARE_PRIMITIVE(double)
#undef OXBIND_DECLARE_PRIMITIVE

} // namespace Oxbind

// Inside the body of a script class: `class Ball : public MonoBehaviour { OXBIND_CLASS(Ball, MonoBehaviour) ... };`
// Declares the class record accessor and the bind function, and inherits the run time's raw
// constructor. What follows the macro is private, as in C#.
#define OXBIND_CLASS(Name, Base)                                                    \
public:                                                                             \
    using Super = Base;                                                             \
    using Super::Super;                                                             \
    static ::Oxbind::TypeInfo* StaticClass();                                       \
    static void Bind(::Oxbind::ClassBuilder<Name>& c);                              \
    static constexpr bool OxbindDeclaresFinalize()                                  \
    {                                                                               \
        return ::std::is_same_v<decltype(&Name::Finalize), void (Name::*)()>;      \
    }                                                                               \
                                                                                    \
private:

// Inside the C++ class shared by every instance of a generic class (Internal::DeclareSharedGeneric):
// OXBIND_CLASS without a record of its own. Its typed facades (`template <class T> class Holder final
// : public HolderBody`, adding no data) give the closed records through Internal::CloseGeneric, so
// an object is only ever tested against those.
#define OXBIND_SHARED_GENERIC_BODY(Name, Base)                                      \
public:                                                                             \
    using Super = Base;                                                             \
    using Super::Super;                                                             \
    static void Bind(::Oxbind::ClassBuilder<Name>& c);                              \
    static constexpr bool OxbindDeclaresFinalize()                                  \
    {                                                                               \
        return ::std::is_same_v<decltype(&Name::Finalize), void (Name::*)()>;      \
    }                                                                               \
                                                                                    \
private:

// Inside the body of a script interface (a C++ abstract class deriving from Oxbind::Interface).
#define OXBIND_INTERFACE(Name)                         \
public:                                                \
    static ::Oxbind::TypeInfo* StaticClass();          \
    static void Bind(::Oxbind::ClassBuilder<Name>& c); \
                                                       \
private:

// Inside a value type (a plain struct of value-type and primitive fields).
#define OXBIND_STRUCT(Name)                   \
    static ::Oxbind::TypeInfo* StaticClass(); \
    static void Bind(::Oxbind::ClassBuilder<Name>& c);

// At global scope after an enumeration: `OXBIND_ENUM(QuarnEngine::HideFlags)`.
#define OXBIND_ENUM(QualifiedName)                          \
    template <>                                             \
    struct Oxbind::ClassOf<QualifiedName, void>             \
    {                                                       \
        static ::Oxbind::TypeInfo* Get();                   \
    };

// The engine's handle of a script object: an empty base at the start of every script object, so
// that OxbindObject* and System::Object* designate the same address.
struct OxbindObject
{
};

namespace System
{
class Object : public OxbindObject
{
public:
    Object() : m_Class(Oxbind::Internal::ClaimClass(this)), m_Monitor(nullptr) {}
    explicit Object(Oxbind::RawInit) : m_Class(Oxbind::Internal::ClaimClass(this)), m_Monitor(nullptr) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Script objects are made with Oxbind::New<T>(...), never with plain new.
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    virtual bool Equals(Oxbind::Ref<Object> other);
    virtual int32_t GetHashCode();
    virtual Oxbind::Ref<String> ToString();
    Oxbind::Ref<Type> GetType();
    static bool Equals(Oxbind::Ref<Object> a, Oxbind::Ref<Object> b);
    static bool ReferenceEquals(Oxbind::Ref<Object> a, Oxbind::Ref<Object> b);

    Oxbind::TypeInfo* GetClass() const { return m_Class; }

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<Object>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

protected:
    // The C# finaliser. A class that overrides it gets it called once, on the main thread at the
    // finaliser point, after the object became unreachable.
    virtual void Finalize() {}
    Oxbind::Ref<Object> MemberwiseClone();

private:
    friend struct Oxbind::Internal::ObjectAccess;
    Oxbind::TypeInfo* m_Class;
    void* m_Monitor;
};
} // namespace System

namespace Oxbind
{
// Size of the object header (C++ virtual table pointer, class record, monitor word): the offset of
// the first field of a class deriving directly from System.Object and of a boxed value.
inline constexpr int32_t kObjectHeaderSize = static_cast<int32_t>(sizeof(System::Object));
static_assert(kObjectHeaderSize == 3 * sizeof(void*), "the header is the virtual table pointer, class record and monitor");

template <class T, class... A>
Ref<T> New(A&&... args)
{
    static_assert(std::is_base_of_v<System::Object, T>, "New<T>: T must be a script class");
    static_assert(std::is_trivially_destructible_v<T>,
                  "script classes must not hold members with destructors (std::string, std::vector, ...): "
                  "the collector never runs destructors; use String, List<T>, Dictionary<K,V> or a finaliser");
    void* memory = Internal::AllocateInstance(T::StaticClass());
    return Ref<T>(::new (memory) T(std::forward<A>(args)...));
}

// C# `object as T`: the object as a T, or null.
template <class T, class U>
Ref<T> As(const Ref<U>& reference)
{
    System::Object* object = reference.GetObject();
    if (object != nullptr && Internal::IsInstance(object, ClassOf<T>::Get()))
        return Ref<T>::FromObject(object);
    return nullptr;
}

// C# `object is T`.
template <class T, class U>
bool Is(const Ref<U>& reference)
{
    System::Object* object = reference.GetObject();
    return object != nullptr && Internal::IsInstance(object, ClassOf<T>::Get());
}

// C# `(T)object`: null stays null; an object of another class throws System.InvalidCastException.
template <class T, class U>
Ref<T> Cast(const Ref<U>& reference)
{
    System::Object* object = reference.GetObject();
    if (object != nullptr && !Internal::IsInstance(object, ClassOf<T>::Get()))
        Internal::ThrowInvalidCast(object, ClassOf<T>::Get());
    return Ref<T>::FromObject(object);
}

// C# boxing of a value type or primitive.
template <class T>
Ref<System::Object> Box(const T& value)
{
    static_assert(!kIsReferenceType<T> && !IsRefType<T>::value, "Box: only values are boxed");
    return Ref<System::Object>::FromObject(Internal::BoxValue(ClassOf<T>::Get(), &value));
}

// C# unboxing: System.NullReferenceException for null, System.InvalidCastException for a box of
// another type.
template <class T>
T Unbox(const Ref<System::Object>& boxed)
{
    return *static_cast<const T*>(Internal::UnboxValue(boxed.GetObject(), ClassOf<T>::Get()));
}

// Any value as a script object: references pass through, values are boxed, nullptr is null.
template <class T>
Ref<System::Object> ToObject(T&& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>)
        return nullptr;
    else if constexpr (IsRefType<U>::value)
        return Ref<System::Object>::FromObject(value.GetObject());
    else if constexpr (std::is_pointer_v<U> && kIsReferenceType<std::remove_pointer_t<U>>)
        return Ref<System::Object>(Ref<std::remove_pointer_t<U>>(value));
    else
        return Box<U>(value);
}
} // namespace Oxbind
