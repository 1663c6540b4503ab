/*
 * Forwards each request to the memory manager and frees under the same label it allocated with.
 */
#include "Runtime/kinetra/memory/KinetraAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace kinetra
{
namespace memory
{
void* KinetraAllocator::Allocate(size_t size, size_t alignment)
{
    // 0x40000000 is the largest power of two an int holds, so the cast below keeps the value.
    if (!IsPowerOfTwo(alignment) || alignment > 0x40000000u)
    {
        AssertMsg(false, "KinetraAllocator::Allocate: alignment %zu is not a power of two the memory manager takes", alignment);
        return nullptr;
    }
    return malloc_internal(size, int(alignment), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void KinetraAllocator::Deallocate(void* pointer)
{
    free_alloc_internal(pointer, m_Label);
}
} // namespace memory
} // namespace kinetra
