#pragma once
// The engine's allocation calls. Every call names a memory label; alignment is a power of two
// (rounded up to 16 by the manager). Option bit 0 (kAllowNullResult) lets a call answer null
// without an out-of-memory report.

#include <cstddef>
#include <new>
#include <string>
#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllowNullResult = 1,
};

enum { kDefaultMemoryAlignment = 16 };

void* malloc_internal(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
void free_alloc_internal(void* ptr, MemLabelId label);

// Per-thread set-up and tear-down of the memory manager; every engine thread runs them first and
// last (Thread::RunThreadWrapper). A stack size of 0 selects the default.
void MemoryManagerThreadInitialize(size_t stackSize);
void MemoryManagerThreadCleanup();

// Labelled operator new/delete. The bool is unused; the delete form is only called by the
// compiler when a constructor throws.
void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line);
void operator delete(void* ptr, MemLabelId label, bool, int align, const char* file, int line);

template<class T>
inline void delete_internal(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal(ptr, label);
}

#define QUARN_MALLOC(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define QUARN_MALLOC_ALIGNED(label, size, align) malloc_internal(size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define QUARN_MALLOC_NULL(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllowNullResult, __FILE__, __LINE__)
#define QUARN_REALLOC_(label, ptr, size) realloc_internal(ptr, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define QUARN_REALLOC_ALIGNED(label, ptr, size, align) realloc_internal(ptr, size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define QUARN_FREE(label, ptr) free_alloc_internal(ptr, label)
#define QUARN_NEW(type, label) new (label, false, kDefaultMemoryAlignment, __FILE__, __LINE__) type
#define QUARN_NEW_ALIGNED(type, label, align) new (label, false, align, __FILE__, __LINE__) type
#define QUARN_DELETE(ptr, label) do { delete_internal(ptr, label); ptr = nullptr; } while (0)

// Standard-library allocator that allocates through the manager under a fixed label.
template<class T, MemLabelIdentifier Label = kMemSTLId, int Align = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // The older allocator members that sparsehash's tables still ask for.
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    template<class U> struct rebind { typedef stl_allocator<U, Label, Align> other; };

    stl_allocator() noexcept {}
    template<class U> stl_allocator(const stl_allocator<U, Label, Align>&) noexcept {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(malloc_internal(count * sizeof(T), Align, MemLabelId(Label), kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) noexcept { free_alloc_internal(p, MemLabelId(Label)); }
    size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }

    template<class U> bool operator==(const stl_allocator<U, Label, Align>&) const noexcept { return true; }
    template<class U> bool operator!=(const stl_allocator<U, Label, Align>&) const noexcept { return false; }
};

// The engine's string for names, paths and stored text (label String); scratch strings use
// TempAlloc.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16> > QuarnStr;
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16> > TempString;
