// Ref<T>: a script reference, the C++ form of a C# variable of class or interface type.
//
// A Ref holds the address of the object's header (never of a C++ subobject), so a field of
// interface type holds the same word the engine reads through the field records. Member access
// through a null Ref throws System.NullReferenceException, as in C#.
//
// Where a Ref may live: in a script object, in a List/Dictionary/array, on the stack of an
// attached thread, in static data or in a coroutine frame. The collector scans all of those.
// Checked builds stop the program when a Ref is made anywhere else (C++ heap, thread-local
// storage, a thread that is not attached); native code keeps script objects with Handle<T>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "QuarnConfig.h"

#ifndef OXBIND_CHECKED_REFS
#define OXBIND_CHECKED_REFS QUARN_ENABLE_ASSERTS
#endif

// The run time's records and the engine-facing object handle live in the global namespace, where
// the engine's scripting back end names them.
struct TypeInfo;
struct MethodInfo;
struct FieldInfo;
struct OxbindType;
struct OxbindObject;

namespace System
{
class Object;
class Array;
} // namespace System

namespace Oxbind
{
using ::FieldInfo;
using ::MethodInfo;
using ::OxbindType;
using ::TypeInfo;
template <class T>
class Array;

template <class T>
struct IsArrayView : std::false_type
{
};
template <class T>
struct IsArrayView<Array<T>> : std::true_type
{
};

// Marker base of script interfaces (C++ abstract classes without data).
struct Interface
{
};

// T is a script interface (a class implementing interfaces derives from System.Object).
template <class T>
inline constexpr bool kIsInterface = std::is_base_of_v<Interface, T> && !std::is_base_of_v<System::Object, T>;

template <class T>
inline constexpr bool kIsReferenceType =
    std::is_base_of_v<System::Object, T> || std::is_base_of_v<Interface, T> || IsArrayView<T>::value;

// Whether a reference to U converts implicitly to a reference to T (to a base class or an
// implemented interface; a T[] to System.Array and System.Object).
template <class U, class T>
inline constexpr bool kIsReferenceConvertible =
    !std::is_same_v<U, T> &&
    (std::is_convertible_v<U*, T*> ||
     (IsArrayView<U>::value && (std::is_same_v<T, System::Object> || std::is_same_v<T, System::Array>)));

namespace Internal
{
[[noreturn]] void ThrowNullReference();
void CheckRefLocation(const void* location);
#if OXBIND_CHECKED_REFS
extern __thread const char* t_StackBase;
// Whether a location lies between the stack pointer and the attached thread's stack base: in a live
// frame. Most Refs are locals and temporaries, so this spares them the full check's call.
[[gnu::always_inline]] inline bool IsInLiveFrame(const void* location)
{
    const char* sp;
#if defined(__x86_64__)
    asm("mov %%rsp, %0" : "=r"(sp));
#elif defined(__aarch64__)
    asm("mov %0, sp" : "=r"(sp));
#else
    return false;
#endif
    const char* p = static_cast<const char*>(location);
    return p >= sp && p < t_StackBase;
}
#endif
// The interface subobject of an object, or null when its class does not implement the interface.
void* ObjectToInterface(System::Object* object, TypeInfo* interfaceClass);
} // namespace Internal

template <class T>
class Ref
{
public:
    constexpr Ref() noexcept : m_Object(nullptr) {}
    constexpr Ref(std::nullptr_t) noexcept : m_Object(nullptr) {}

    Ref(T* pointer) : m_Object(ToObject(pointer)) { Check(); }

    template <class U, class = std::enable_if_t<kIsReferenceConvertible<U, T>>>
    Ref(const Ref<U>& other) : m_Object(other.GetObject())
    {
        Check();
    }

#if OXBIND_CHECKED_REFS
    Ref(const Ref& other) : m_Object(other.m_Object) { Check(); }
    Ref& operator=(const Ref& other)
    {
        m_Object = other.m_Object;
        Check();
        return *this;
    }
#else
    Ref(const Ref& other) = default;
    Ref& operator=(const Ref& other) = default;
#endif

    Ref& operator=(std::nullptr_t) noexcept
    {
        m_Object = nullptr;
        return *this;
    }

    // Wraps an object pointer the caller knows to be of class T (invokers, run-time code).
    static Ref FromObject(System::Object* object) noexcept
    {
        Ref r;
        r.m_Object = object;
        return r;
    }
    // The same from an engine handle (an OxbindObject starts every script object; checked at start-up).
    static Ref FromObject(OxbindObject* object) noexcept { return FromObject(reinterpret_cast<System::Object*>(object)); }

    T* operator->() const
    {
        if (m_Object == nullptr) [[unlikely]]
            Internal::ThrowNullReference();
        return Get();
    }
    T& operator*() const { return *operator->(); }

    // The C++ object without a null test (null for a null reference).
    T* Get() const
    {
        if constexpr (kIsInterface<T>)
            return m_Object ? static_cast<T*>(Internal::ObjectToInterface(m_Object, T::StaticClass())) : nullptr;
        else
            return reinterpret_cast<T*>(m_Object);
    }

    // The object header, as the engine and the records see it.
    System::Object* GetObject() const noexcept { return m_Object; }

    explicit operator bool() const noexcept { return m_Object != nullptr; }

    template <class U>
    bool operator==(const Ref<U>& other) const noexcept
    {
        return m_Object == other.GetObject();
    }
    bool operator==(std::nullptr_t) const noexcept { return m_Object == nullptr; }

private:
    static System::Object* ToObject(T* pointer)
    {
        if (pointer == nullptr)
            return nullptr;
        if constexpr (kIsInterface<T>)
            return static_cast<System::Object*>(const_cast<void*>(dynamic_cast<const void*>(pointer)));
        else if constexpr (IsArrayView<T>::value)
            return reinterpret_cast<System::Object*>(pointer);
        else
            return static_cast<System::Object*>(pointer);
    }

    void Check() const
    {
#if OXBIND_CHECKED_REFS
        if (m_Object != nullptr && !Internal::IsInLiveFrame(this))
            Internal::CheckRefLocation(this);
#endif
    }

    System::Object* m_Object;
};

template <class T>
struct IsRefType : std::false_type
{
};
template <class T>
struct IsRefType<Ref<T>> : std::true_type
{
};

// The C++ type that stores one element of type T in arrays and collections:
// Ref<T> for classes and interfaces, T itself for value types and primitives.
template <class T, bool = kIsReferenceType<T>>
struct ElementOfImpl
{
    using Type = T;
};
template <class T>
struct ElementOfImpl<T, true>
{
    using Type = Ref<T>;
};
template <class T>
using ElementOf = typename ElementOfImpl<T>::Type;

} // namespace Oxbind
