#include "Runtime/kinetra/memory/InPlaceAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

namespace kinetra
{
namespace memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment))
    {
        AssertMsg(false, "InPlaceAllocator::Allocate: alignment %zu is not a power of two", alignment);
        return nullptr;
    }
    // Offsets from the buffer's start, so that no pointer is formed outside it.
    const size_t used = size_t(m_Current - m_Begin);
    const size_t gap = size_t(-reinterpret_cast<uintptr_t>(m_Current)) & (alignment - 1);
    if (gap > m_Size - used || size > m_Size - used - gap)
        return nullptr;
    uint8_t* result = m_Current + gap;
    m_Current = result + size;
    return result;
}
} // namespace memory
} // namespace kinetra
