#pragma once
// The animation core never calls the memory manager itself: every record it builds is carved from
// an Allocator. Records are plain data; Construct and ConstructArray default-construct them in
// place and Deallocate of the same allocator releases them (no destructor runs).
#include <cstddef>
#include <cstdint>
#include <new>

namespace kinetra
{
namespace memory
{
class Allocator
{
public:
    // At least size bytes aligned to alignment (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

    template<class T>
    T* Construct(size_t alignment = alignof(T))
    {
        void* memory = Allocate(sizeof(T), alignment);
        return memory ? new (memory) T() : nullptr;
    }

    // Null without allocating for a count of 0, and for a count whose byte size does not fit.
    template<class T>
    T* ConstructArray(size_t count, size_t alignment = alignof(T))
    {
        if (count == 0 || count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* memory = Allocate(count * sizeof(T), alignment);
        if (!memory)
            return nullptr;
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }

protected:
    // Owners destroy allocators by their concrete type.
    ~Allocator() = default;

    static bool IsPowerOfTwo(size_t alignment) { return alignment != 0 && (alignment & (alignment - 1)) == 0; }
};
} // namespace memory
} // namespace kinetra
