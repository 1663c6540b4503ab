// System.Array: allocation of one-dimensional arrays, element access helpers, Clear and Copy.
#include <cstring>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace Oxbind::Internal
{
namespace
{
System::Array* MakeArray(void* memory, TypeInfo* arrayClass, int32_t length)
{
    (void)arrayClass;
    System::Array* array = ::new (memory) System::Array(ObjectAccess::MakeRawInit());
    ObjectAccess::SetLength(array, static_cast<uint32_t>(length));
    return array;
}

size_t ArrayBytes(TypeInfo* element, int32_t length)
{
    if (length < 0)
        ThrowException(System::OverflowException::StaticClass(), "Arithmetic operation resulted in an overflow.");
    uint64_t bytes = static_cast<uint64_t>(kArrayElementsOffset) +
                     static_cast<uint64_t>(length) * static_cast<uint64_t>(element->arrayElementSize);
    if (bytes > (uint64_t(1) << 40))
        throw std::bad_alloc();
    return static_cast<size_t>(bytes);
}
} // namespace

System::Array* NewArray(TypeInfo* elementClass, int32_t length)
{
    TypeInfo* arrayClass = ArrayClassOf(elementClass);
    size_t bytes = ArrayBytes(elementClass, length);
    return MakeArray(AllocateObject(arrayClass, bytes), arrayClass, length);
}

System::Array* EmptyArray(TypeInfo* elementClass)
{
    if (System::Array* existing = elementClass->emptyArray.load(std::memory_order_acquire))
        return existing;
    TypeInfo* arrayClass = ArrayClassOf(elementClass);
    System::Array* array = MakeArray(AllocateUncollectableObject(arrayClass, kArrayElementsOffset), arrayClass, 0);
    System::Array* expected = nullptr;
    if (!elementClass->emptyArray.compare_exchange_strong(expected, array))
    {
        GC_FREE(array);
        return expected;
    }
    return array;
}

void ThrowIndexOutOfRange()
{
    ThrowException(System::IndexOutOfRangeException::StaticClass(), nullptr);
}
} // namespace Oxbind::Internal

OXBIND_DEFINE_CLASS(System, Array)

void System::Array::Bind(ClassBuilder<Array>& c)
{
    c.Abstract();
    c.Serializable();
    c.Implements<Collections::IList>();
    c.Property("Length", &Array::get_Length);
    c.Method("get_Count", &Array::ListCount, Access::Private);
    c.Method("get_Item", &Array::ListItem, Access::Private);
    c.Property("Rank", &Array::get_Rank);
    c.Method("Clear", &Array::Clear);
    c.Method("Copy", Overload<void(Ref<Array>, int32_t, Ref<Array>, int32_t, int32_t)>(&Array::Copy));
}

Oxbind::TypeInfo* System::Array::GetElementClass() const
{
    return GetClass()->elementClass;
}

int32_t System::Array::GetElementSize() const
{
    return GetClass()->elementClass->arrayElementSize;
}

namespace
{
bool HoldsReferences(const TypeInfo* element)
{
    return element->kind == ClassKind::Class || element->kind == ClassKind::Interface || element->kind == ClassKind::Array;
}
} // namespace

Ref<System::Object> System::Array::ListItem(int32_t index)
{
    if (static_cast<uint32_t>(index) >= m_Length)
        ThrowIndexOutOfRange();
    TypeInfo* element = GetElementClass();
    const unsigned char* address = ElementsAddress() + static_cast<size_t>(index) * static_cast<size_t>(element->arrayElementSize);
    if (HoldsReferences(element))
        return Ref<Object>::FromObject(*reinterpret_cast<Object* const*>(address));
    return Ref<Object>::FromObject(BoxValue(element, address));
}

void System::Array::Clear(Ref<Array> array, int32_t index, int32_t length)
{
    if (!array)
        ThrowNew<ArgumentNullException>("array");
    if (index < 0 || length < 0 || index > array->get_Length() - length)
        ThrowNew<IndexOutOfRangeException>();
    int32_t size = array->GetElementSize();
    std::memset(array->ElementsAddress() + static_cast<size_t>(index) * size, 0, static_cast<size_t>(length) * size);
}

void System::Array::Copy(Ref<Array> source, int32_t sourceIndex, Ref<Array> destination, int32_t destinationIndex,
                         int32_t length)
{
    if (!source)
        ThrowNew<ArgumentNullException>("sourceArray");
    if (!destination)
        ThrowNew<ArgumentNullException>("destinationArray");
    if (length < 0)
        ThrowArgumentOutOfRange("length");
    if (sourceIndex < 0)
        ThrowArgumentOutOfRange("srcIndex");
    if (destinationIndex < 0)
        ThrowArgumentOutOfRange("dstIndex");
    if (sourceIndex > source->get_Length() - length || destinationIndex > destination->get_Length() - length)
        ThrowNew<ArgumentException>("length");
    TypeInfo* from = source->GetElementClass();
    TypeInfo* to = destination->GetElementClass();
    bool references = HoldsReferences(from);
    if (from != to)
    {
        if (!references || !HoldsReferences(to))
            ThrowNew<ArgumentException>("Arrays must be of the same element type.");
        // Each reference must fit the destination's element class.
        Object** items = reinterpret_cast<Object**>(source->ElementsAddress());
        for (int32_t i = 0; i < length; ++i)
            if (Object* o = items[sourceIndex + i]; o != nullptr && !IsInstance(o, to))
                ThrowNew<InvalidCastException>();
    }
    int32_t size = from->arrayElementSize;
    std::memmove(destination->ElementsAddress() + static_cast<size_t>(destinationIndex) * size,
                 source->ElementsAddress() + static_cast<size_t>(sourceIndex) * size, static_cast<size_t>(length) * size);
}

void System::Array::Copy(Ref<Array> source, Ref<Array> destination, int32_t length)
{
    Copy(source, 0, destination, 0, length);
}
