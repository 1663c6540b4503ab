// One-dimensional arrays: System.Array (header, bounds pointer, length, elements) and the typed
// view Oxbind::Array<T>, the C++ form of C#'s T[]. Elements of class and interface types are
// references (Ref<T>); elements of value types and primitives are stored inline. Indexing outside
// [0, Length) throws System.IndexOutOfRangeException.
//
//     Ref<Array<Transform>> children = Array<Transform>::New(4);   // new Transform[4]
//     Ref<Array<float>> weights = Array<float>::New({0.5f, 0.5f}); // new float[] { .5f, .5f }
#pragma once

#include <initializer_list>

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Object.h"

namespace Oxbind
{
namespace Internal
{
System::Array* NewArray(TypeInfo* elementClass, int32_t length);
TypeInfo* ArrayClassOf(TypeInfo* elementClass);
[[noreturn]] void ThrowIndexOutOfRange();
} // namespace Internal
} // namespace Oxbind

namespace System
{
class Array : public Object, public Collections::IList
{
    OXBIND_CLASS(Array, Object)
public:
    int32_t ListCount() final { return get_Length(); }
    // Elements of value types come boxed.
    Oxbind::Ref<Object> ListItem(int32_t index) final;

    int32_t get_Length() const { return static_cast<int32_t>(m_Length); }
    int32_t get_Rank() const { return 1; }
    Oxbind::TypeInfo* GetElementClass() const;
    int32_t GetElementSize() const;
    unsigned char* ElementsAddress() { return reinterpret_cast<unsigned char*>(this) + sizeof(Array); }

    // Zeroes `length` elements from `index`.
    static void Clear(Oxbind::Ref<Array> array, int32_t index, int32_t length);
    // Copies between arrays of the same element class (overlapping ranges included).
    static void Copy(Oxbind::Ref<Array> source, int32_t sourceIndex, Oxbind::Ref<Array> destination,
                     int32_t destinationIndex, int32_t length);
    static void Copy(Oxbind::Ref<Array> source, Oxbind::Ref<Array> destination, int32_t length);

protected:
    friend struct Oxbind::Internal::ObjectAccess;
    void* m_Bounds;
    uint32_t m_Length;
    uint32_t m_Padding;
};
} // namespace System

namespace Oxbind
{
// Offset of element 0 from the start of an array object (the header and the bounds and length words).
inline constexpr int32_t kArrayElementsOffset = static_cast<int32_t>(sizeof(System::Array));

// The typed view of a System.Array whose elements are T. Arrays are always System.Array objects
// (the engine makes them knowing only the element class); this class adds no data and no
// virtual functions and is only ever reached through Ref<Array<T>>.
template <class T>
class Array
{
public:
    using Element = ElementOf<T>;

    static TypeInfo* StaticClass() { return Internal::ArrayClassOf(ClassOf<T>::Get()); }

    // new T[length], zero-filled.
    static Ref<Array> New(int32_t length)
    {
        return Ref<Array>::FromObject(Internal::NewArray(ClassOf<T>::Get(), length));
    }
    static Ref<Array> New(std::initializer_list<Element> values)
    {
        Ref<Array> array = New(static_cast<int32_t>(values.size()));
        Element* out = array->Data();
        for (const Element& v : values)
            *out++ = v;
        return array;
    }

    int32_t get_Length() const { return Base()->get_Length(); }
    Element& operator[](int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(get_Length())) [[unlikely]]
            Internal::ThrowIndexOutOfRange();
        return Data()[index];
    }
    Element* Data() { return reinterpret_cast<Element*>(Base()->ElementsAddress()); }
    Element* begin() { return Data(); }
    Element* end() { return Data() + get_Length(); }
    System::Array* Base() const { return reinterpret_cast<System::Array*>(const_cast<Array*>(this)); }

    Array() = delete;
    Array(const Array&) = delete;
};
} // namespace Oxbind
