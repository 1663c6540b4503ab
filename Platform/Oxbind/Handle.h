// Handle<T> and WeakHandle<T>: script objects held from native memory (engine objects, C++
// containers), the C++ form of a GCHandle. A Handle keeps its object alive wherever the Handle
// itself lives; a WeakHandle reads as null once its object became unreachable.
#pragma once

#include <utility>

#include "Platform/Oxbind/Object.h"

namespace Oxbind
{
namespace Internal
{
uint32_t NewStrongHandle(System::Object* object);
uint32_t NewWeakHandle(System::Object* object);
System::Object* HandleTarget(uint32_t handle);
void FreeHandle(uint32_t handle);
} // namespace Internal

template <class T, bool kWeak>
class BasicHandle
{
public:
    BasicHandle() = default;
    BasicHandle(const Ref<T>& object) : m_Handle(Make(object.GetObject())) {}
    BasicHandle(const BasicHandle& other) : m_Handle(Make(Internal::HandleTarget(other.m_Handle))) {}
    BasicHandle(BasicHandle&& other) noexcept : m_Handle(std::exchange(other.m_Handle, 0u)) {}
    BasicHandle& operator=(BasicHandle other) noexcept
    {
        std::swap(m_Handle, other.m_Handle);
        return *this;
    }
    ~BasicHandle() { Internal::FreeHandle(m_Handle); }

    // The object (null when none, or for a weak handle whose object was collected).
    Ref<T> Get() const { return Ref<T>::FromObject(Internal::HandleTarget(m_Handle)); }
    uint32_t Value() const { return m_Handle; }

private:
    static uint32_t Make(System::Object* object)
    {
        if (object == nullptr)
            return 0;
        return kWeak ? Internal::NewWeakHandle(object) : Internal::NewStrongHandle(object);
    }
    uint32_t m_Handle = 0;
};

template <class T>
using Handle = BasicHandle<T, false>;
template <class T>
using WeakHandle = BasicHandle<T, true>;
} // namespace Oxbind
