#pragma once

// A standard allocator for node containers (ordered maps and sets): single nodes come from a
// shared fixed-size pool of exactly the node's size, made on first use and kept until run-time
// clean-up, so inserting and erasing never reaches the general heap. Anything else (arrays, nodes
// of an alignment the pools do not give) goes to the PoolAlloc label. Main thread only.

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"

namespace NodePools
{
// The shared pool whose blocks have `size` bytes; null once every pool slot serves another size.
MemoryPool* PoolForSize(size_t size);
void* AllocateFallback(size_t size, size_t alignment);
void FreeFallback(void* pointer);
} // namespace NodePools

template<class T>
class NodePoolAllocator
{
public:
    typedef T value_type;
    template<class U> struct rebind { typedef NodePoolAllocator<U> other; };

    NodePoolAllocator() noexcept {}
    template<class U> NodePoolAllocator(const NodePoolAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (MemoryPool* pool = PoolFor(count))
            return static_cast<T*>(pool->Allocate());
        return static_cast<T*>(NodePools::AllocateFallback(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t count) noexcept
    {
        if (MemoryPool* pool = PoolFor(count))
            pool->Deallocate(p);
        else
            NodePools::FreeFallback(p);
    }

    template<class U> bool operator==(const NodePoolAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const NodePoolAllocator<U>&) const noexcept { return false; }

private:
    static MemoryPool* PoolFor(size_t count)
    {
        if (count != 1 || alignof(T) > alignof(std::max_align_t))
            return nullptr;
        return NodePools::PoolForSize(sizeof(T));
    }
};
