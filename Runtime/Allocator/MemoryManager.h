// The memory manager: turns a memory label into an allocator, creates the allocators of the main
// thread, gives every engine thread its temporary stack and writes the out-of-memory report.
//
// Until the main thread's allocators exist (and again after they are destroyed) every label is served
// by the fallback heap, so allocations of static constructors work before anything has run.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

class BaseAllocator;
class LowLevelAllocator;
class SlabHeap;
class StackAllocator;
template<class LLAllocator> class DynamicHeapAllocator;
template<class UnderlyingAllocator> class TLSAllocator;

class MemoryManager
{
public:
    // The C heap prefix of LowLevelAllocate: the requested size in the first word, 16 bytes so that
    // the returned pointer keeps the C heap's alignment.
    static constexpr size_t kLowLevelHeaderSize = 16;
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempSize = 524288;
    static constexpr size_t kWorkerThreadTempSize = 65536;
    static constexpr size_t kFallbackPoolSize = 1048576;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int align, MemLabelId label, int allocateOptions = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void* Reallocate(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, MemLabelId label);
    void Deallocate(void* ptr);

    BaseAllocator* GetAllocator(MemLabelId label)
    {
        return label.label < kMemLabelCount ? m_AllocatorMap[label.label] : GetCustomAllocator(label);
    }
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    static void StaticInitialize();
    static void StaticDestroy();
    void ThreadInitialize(size_t stackSize = 0);
    void ThreadCleanup();
    void SetTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);

    static void* LowLevelAllocate(size_t size)
    {
        if (size > SIZE_MAX - kLowLevelHeaderSize)
            return nullptr;
        return WithLowLevelHeader(std::malloc(size + kLowLevelHeaderSize), size);
    }
    static void* LowLevelCAllocate(size_t count, size_t size)
    {
        if (size != 0 && count > (SIZE_MAX - kLowLevelHeaderSize) / size)
            return nullptr;
        return WithLowLevelHeader(std::calloc(1, count * size + kLowLevelHeaderSize), count * size);
    }
    // ptr must come from LowLevelAllocate or LowLevelCAllocate.
    static void* LowLevelReallocate(void* ptr, size_t size)
    {
        if (size > SIZE_MAX - kLowLevelHeaderSize)
            return nullptr;
        return WithLowLevelHeader(std::realloc(static_cast<char*>(ptr) - kLowLevelHeaderSize, size + kLowLevelHeaderSize), size);
    }
    static void LowLevelFree(void* ptr)
    {
        if (ptr)
            std::free(static_cast<char*>(ptr) - kLowLevelHeaderSize);
    }

    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}

    bool IsActive() const { return m_IsActive; }
    bool AreMainThreadAllocatorsCreated() const { return m_IsInitialized; }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetFallbackAllocator() const;
    TLSAllocator<StackAllocator>* GetThreadTempAllocator() const { return m_FrameTempAllocator; }

    // Bytes of the static block the manager places itself and its own allocators in.
    static size_t GetPreallocatedBlockSize();

private:
    static void* WithLowLevelHeader(void* block, size_t size)
    {
        if (!block)
            return nullptr;
        *static_cast<size_t*>(block) = size;
        return static_cast<char*>(block) + kLowLevelHeaderSize;
    }

private:
    // The thread stack's common cases, also inline in the engine's allocation calls; null or false
    // when they do not apply, with nothing changed.
    friend void* malloc_internal(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
    friend void free_alloc_internal(void* ptr, MemLabelId label);
    inline void* TryAllocateTemp(size_t size, int align);
    inline bool TryFreeTemp(void* ptr);
    // The TempAlloc cases of the engine's allocation calls, apart so that their other cases need not
    // save registers.
    __attribute__((noinline)) static void* AllocateTempLabel(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
    __attribute__((noinline)) static void FreeTempLabel(void* ptr, MemLabelId label);
    __attribute__((noinline)) void* AllocateGeneral(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
    __attribute__((noinline)) void DeallocateGeneral(void* ptr, MemLabelId label);
    __attribute__((noinline)) void* AllocateSlow(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
    __attribute__((noinline, cold)) void* AllocationRefused(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
    __attribute__((noinline)) void DeallocateSlow(void* ptr, MemLabelId label);
    BaseAllocator* GetCustomAllocator(MemLabelId label);
    void InitializeMainThreadAllocators();
    void AddAllocator(BaseAllocator* allocator);
    void BindAllLabels(BaseAllocator* allocator);

    int m_NumAllocators;
    BaseAllocator* m_Allocators[kMaxAllocators];
    bool m_IsInitialized;
    bool m_IsActive;
    TLSAllocator<StackAllocator>* m_FrameTempAllocator;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
};

// Heap allocations and reallocations the calling thread has asked the manager for (every label but
// TempAlloc, and TempAlloc blocks that do not fit the thread's stack): lets benchmarks check that a
// steady frame allocates nothing.
uint64_t GetThreadHeapAllocationCount();

extern std::atomic<MemoryManager*> g_MemoryManager;
__attribute__((noinline, cold)) MemoryManager& CreateMemoryManager();

// The manager, created in its static block on first use.
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager == nullptr, 0))
        return CreateMemoryManager();
    return *manager;
}

// Allocators for labels above the fixed ones; nothing in the engine adds entries. Null while empty.
extern std::map<int, BaseAllocator*>* g_CustomAllocators;

void OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file);
void PrintShortMemoryStats(TempString& text, MemLabelId label);

// Memory the graphics driver holds for the engine's textures and buffers.
struct ExternalAllocInfo
{
    size_t size;
    size_t relatedID;
    const char* file;
    int line;
};
void register_external_gfx_allocation(void* ptr, size_t size, size_t relatedID, const char* file, int line);
void register_external_gfx_deallocation(void* ptr, const char* file, int line);
// The record of a pointer, for tests and the memory overview; false when none.
bool GetExternalGfxAllocation(const void* ptr, ExternalAllocInfo* info);
