// The memory manager: turns a memory label into an allocator, creates the allocators of the main
// thread, gives every engine thread its temporary stack and writes the out-of-memory report.
//
// Until the main thread's allocators exist (and again after they are destroyed) every label is served
// by the fallback heap, so allocations of static constructors work before anything has run.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

class BaseAllocator;
class LowLevelAllocator;
class StackAllocator;
template<class LLAllocator> class DynamicHeapAllocator;
template<class UnderlyingAllocator> class TLSAllocator;

class MemoryManager
{
public:
    // The C heap prefix of LowLevelAllocate: the requested size in the first word, 16 bytes so that
    // the returned pointer keeps the C heap's alignment.
    static const size_t kLowLevelHeaderSize = 16;
    static const int kMaxAllocators = 16;
    static const size_t kMainThreadTempSize = 524288;
    static const size_t kWorkerThreadTempSize = 65536;
    static const size_t kFallbackPoolSize = 1048576;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int align, MemLabelId label, int allocateOptions = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void* Reallocate(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void Deallocate(void* ptr, MemLabelId label);
    void Deallocate(void* ptr);

    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    static void StaticInitialize();
    static void StaticDestroy();
    void ThreadInitialize(size_t stackSize = 0);
    void ThreadCleanup();
    void SetTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);

    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* ptr, size_t size);
    static void LowLevelFree(void* ptr);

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

extern std::atomic<MemoryManager*> g_MemoryManager;
MemoryManager& CreateMemoryManager();

// The manager, created in its static block on first use.
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    return manager ? *manager : CreateMemoryManager();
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
