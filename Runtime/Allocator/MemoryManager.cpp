/*
 * Turns a size, alignment and label into a block by trying ever more general paths: a thread slab
 * or the thread's stack inline, then the label's entry in the allocator map, then a slow path for
 * temp overflow, custom labels and the inactive state. Frees climb a similar ladder and end in a
 * search for the allocator that contains the pointer. ThreadInitialize on the main thread builds
 * the allocators and makes the manager active; ThreadCleanup there destroys them and binds the
 * labels to the fallback heap again. Threads share those allocators, so the main thread's cleanup
 * has to come last.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Internal/SlabHeap.h"
#include "Runtime/Allocator/Internal/SlabRoutes.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

typedef QuarnDefaultAllocator<LowLevelAllocator> MainAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef TLSAllocator<StackAllocator> ThreadTempAllocator;

// Constant-initialised to null, so a static constructor that allocates before this unit's dynamic
// initialisers have run still reads null and creates the manager.
std::atomic<MemoryManager*> g_MemoryManager(nullptr);
std::map<int, BaseAllocator*>* g_CustomAllocators = nullptr;
// Beside the manager rather than in it, so that the common path need not read the manager first.
SlabRoute g_SlabRoutes[kMemLabelCount];
// constinit rules out run-time initialisation, so a new thread starts at 0 with no set-up code to
// run on access.
constinit thread_local uint64_t t_HeapAllocationCount = 0;

// ---------------------------------------------------------------------------------------------
// The static block: the manager and the allocator objects it makes for itself live here and are
// never freed, so creating the manager needs no heap.

namespace
{
const size_t kPieceAlign = 16;
// Rounds up to the next multiple of 16: 1 and 16 give 16, 17 gives 32.
constexpr size_t Piece(size_t size) { return (size + kPieceAlign - 1) & ~(kPieceAlign - 1); }

// The manager, the fallback heap, the thread temp allocator, four default allocators and the
// new/delete allocator.
constexpr size_t kPreallocatedBlockSize = Piece(sizeof(MemoryManager)) + Piece(sizeof(FallbackAllocator)) +
                                          Piece(sizeof(ThreadTempAllocator)) + 4 * Piece(sizeof(MainAllocator)) +
                                          Piece(sizeof(IphoneNewLabelAllocator));

// The block starts on a 16-byte boundary and pieces are multiples of 16 long, so each piece is
// 16-byte aligned as well.
alignas(16) char g_MemoryBlockForMemoryManager[kPreallocatedBlockSize];
// Offset of the next free piece. It only grows, because pieces are not handed back.
size_t g_PreallocatedUsed = 0;

// Bump allocation out of the static block. kPreallocatedBlockSize is the exact sum of the pieces
// taken below, so an additional object placed here needs its Piece() added to that sum, or
// start-up ends in the abort.
void* GetPreallocatedMemory(size_t size)
{
    if (g_PreallocatedUsed + Piece(size) > kPreallocatedBlockSize)
    {
        // No heap and no log sink can be trusted here: say why and stop.
        static const char kMessage[] = "Memory manager: preallocated block exhausted\n";
        // write() goes straight to the descriptor without stdio's buffers; the - 1 leaves out the
        // terminating zero.
        ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        (void)ignored;
        std::abort();
    }
    void* piece = g_MemoryBlockForMemoryManager + g_PreallocatedUsed;
    g_PreallocatedUsed += Piece(size);
    return piece;
}

// The pieces for the main thread's allocators, taken on the first start and reused when the
// allocators are made again after a shut-down.
struct MainAllocatorStorage
{
    void* threadTemp = nullptr;
    // In order: default, game object, graphics, profiler.
    void* defaults[4] = {};
    void* newDelete = nullptr;
};
MainAllocatorStorage g_MainAllocatorStorage;
// The process-wide operator new's allocator outlives a shut-down: libraries and the C++ run time keep
// blocks from it for the life of the process (a graphics driver's compiler among them), so a later
// start takes it up again instead of making a new one.
IphoneNewLabelAllocator* g_KeptNewDeleteAllocator = nullptr;

// The slot is taken by reference, so the first call records the address and later calls return it.
// A second start therefore uses no more of the block, but the object that lived there must be
// destroyed before a new one is constructed over it.
void* StoragePiece(void*& piece, size_t size)
{
    if (!piece)
        piece = GetPreallocatedMemory(size);
    return piece;
}

// For a power of two this is the larger of align and 16: 4 becomes 16, 16 stays 16, 64 stays 64.
int RoundAlignment(int align)
{
    return (align + 15) & ~15;
}
}

size_t MemoryManager::GetPreallocatedBlockSize()
{
    return kPreallocatedBlockSize;
}

MemoryManager& CreateMemoryManager()
{
    // A function-local static runs the lambda once even when several threads arrive together; the
    // others wait. Nothing reached from the lambda may allocate through GetMemoryManager: the
    // global pointer is still null, so the call would enter this initialisation again, which the
    // language leaves undefined.
    static MemoryManager* s_Manager = [] {
        InitializeMemoryLabels();
        return new (GetPreallocatedMemory(sizeof(MemoryManager))) MemoryManager();
    }();
    // Pairs with the acquire load in GetMemoryManager: a thread that sees the pointer also sees
    // the finished manager. Threads that waited above store the same value again, which changes
    // nothing.
    g_MemoryManager.store(s_Manager, std::memory_order_release);
    return *s_Manager;
}

// ---------------------------------------------------------------------------------------------

MemoryManager::MemoryManager()
    : m_NumAllocators(0)
    , m_IsInitialized(false)
    , m_IsActive(false)
    , m_FrameTempAllocator(nullptr)
    , m_FallbackAllocator(nullptr)
{
    std::memset(m_Allocators, 0, sizeof(m_Allocators));
    std::memset(m_AllocatorMap, 0, sizeof(m_AllocatorMap));
    std::memset(g_SlabRoutes, 0, sizeof(g_SlabRoutes));
    // The fallback heap is made here rather than with the main thread's allocators, because it
    // serves the requests that come before them.
    m_FallbackAllocator = new (GetPreallocatedMemory(sizeof(FallbackAllocator)))
        FallbackAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    BindAllLabels(m_FallbackAllocator);
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

// Clears the slab routes together with the map: a route left behind would keep serving a label
// from the slabs of its former allocator.
void MemoryManager::BindAllLabels(BaseAllocator* allocator)
{
    for (unsigned i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i] = allocator;
        g_SlabRoutes[i] = SlabRoute();
    }
}

// The position in the list matters: GetAllocatorContainingPtr searches it from the front, and the
// main thread's ThreadCleanup destroys it from the back.
void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    AssertMsg(m_NumAllocators < kMaxAllocators, "too many main allocators (%d)", m_NumAllocators);
    m_Allocators[m_NumAllocators++] = allocator;
}

// Builds the allocators of a start or restart in their static pieces, then the label map, then the
// slab routes derived from the map, and opens the manager last. A label moved to another allocator
// has to be moved before the route loop, or its route would not match the map.
void MemoryManager::InitializeMainThreadAllocators()
{
    MainAllocatorStorage& storage = g_MainAllocatorStorage;
    m_FrameTempAllocator = new (StoragePiece(storage.threadTemp, sizeof(ThreadTempAllocator))) ThreadTempAllocator("ALLOC_TEMP_THREAD");

    // Only the kept operator-new allocator may be listed from the last shut-down; the list is made again.
    m_NumAllocators = 0;
    MainAllocator* defaultAllocator = new (StoragePiece(storage.defaults[0], sizeof(MainAllocator))) MainAllocator("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    // Every label gets the default allocator first; the assignments below then replace single
    // entries, so a label not named there stays on the default.
    BindAllLabels(defaultAllocator);

    m_AllocatorMap[kMemTempAllocId] = m_FrameTempAllocator;
    // The fallback heap is not destroyed by ThreadCleanup, so blocks of this label survive a
    // shut-down.
    m_AllocatorMap[kMemStaticStringId] = m_FallbackAllocator;

    IphoneNewLabelAllocator* newDelete = g_KeptNewDeleteAllocator;
    if (!newDelete)
        newDelete = new (StoragePiece(storage.newDelete, sizeof(IphoneNewLabelAllocator))) IphoneNewLabelAllocator();
    // The allocator is back in the list from here on; ThreadCleanup sets this pointer again.
    g_KeptNewDeleteAllocator = nullptr;
    AddAllocator(newDelete);
    m_AllocatorMap[kMemNewDeleteId] = newDelete;

    MainAllocator* gameObject = new (StoragePiece(storage.defaults[1], sizeof(MainAllocator))) MainAllocator("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    MainAllocator* gfx = new (StoragePiece(storage.defaults[2], sizeof(MainAllocator))) MainAllocator("ALLOC_GFX");
    AddAllocator(gfx);
    MainAllocator* profiler = new (StoragePiece(storage.defaults[3], sizeof(MainAllocator))) MainAllocator("ALLOC_PROFILER");
    AddAllocator(profiler);

    for (MemLabelIdentifier id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId, kMemBatchedGeometryId, kMemTextureId})
        m_AllocatorMap[id] = gfx;
    m_AllocatorMap[kMemBaseObjectId] = gameObject;
    for (MemLabelIdentifier id : {kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId})
        m_AllocatorMap[id] = profiler;

    // Small blocks of these labels skip the allocators' own entry points.
    const std::pair<BaseAllocator*, SlabHeap*> slabs[] = {
        {defaultAllocator, &defaultAllocator->GetSlabHeap()}, {newDelete, &newDelete->GetSlabHeap()},
        {gameObject, &gameObject->GetSlabHeap()}, {gfx, &gfx->GetSlabHeap()}, {profiler, &profiler->GetSlabHeap()}};
    // A label whose allocator is not in the table, such as TempAlloc on the thread stack or
    // StaticString on the fallback heap, matches no entry and keeps the empty route from
    // BindAllLabels.
    for (unsigned label = 0; label < kMemLabelCount; ++label)
    {
        for (const std::pair<BaseAllocator*, SlabHeap*>& entry : slabs)
        {
            if (m_AllocatorMap[label] == entry.first)
                g_SlabRoutes[label] = entry.second->GetRoute();
        }
    }

    // m_IsInitialized stops a second ThreadInitialize on the main thread from building everything
    // again; m_IsActive sends requests through the map instead of the fallback heap. Both are set
    // last, when the map is complete.
    m_IsInitialized = true;
    m_IsActive = true;
}

// ---------------------------------------------------------------------------------------------
// Routing

BaseAllocator* MemoryManager::GetCustomAllocator(MemLabelId label)
{
    // kMemLabelCount itself never names a custom allocator; only ids above it are looked up.
    if (label.label == kMemLabelCount || !g_CustomAllocators)
        return nullptr;
    std::map<int, BaseAllocator*>::const_iterator it = g_CustomAllocators->find(int(label.label));
    return it != g_CustomAllocators->end() ? it->second : nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    // A linear search, so it is the last resort of a free. The fallback heap is asked even while
    // the manager is active, because blocks handed out before the start still live there. Null
    // means that no allocator claims the pointer.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    if (g_CustomAllocators)
    {
        for (const auto& entry : *g_CustomAllocators)
        {
            if (entry.second->Contains(ptr))
                return entry.second;
        }
    }
    if (m_FrameTempAllocator && m_FrameTempAllocator->Contains(ptr))
        return m_FrameTempAllocator;
    return nullptr;
}

uint64_t GetThreadHeapAllocationCount()
{
    return t_HeapAllocationCount;
}

// Null when the thread has no stack, the manager is inactive or the block does not fit; the caller
// then takes the general path, which handles each of these cases.
inline void* MemoryManager::TryAllocateTemp(size_t size, int align)
{
    StackAllocator* stack = ThreadTempAllocator::GetThreadStack();
    return stack && m_IsActive ? stack->AllocateInBlock(size, RoundAlignment(align)) : nullptr;
}

// A stack can only drop its top block cheaply. A block freed out of order makes this return false
// and goes through the general path to the thread temp allocator.
inline bool MemoryManager::TryFreeTemp(void* ptr)
{
    // Checked before the stack is touched, since the main thread's cleanup destroys the thread
    // temp allocator.
    if (!__builtin_expect(m_IsActive, 1))
        return false;
    StackAllocator* stack = ThreadTempAllocator::GetThreadStack();
    if (!stack || !stack->IsLastAllocation(ptr))
        return false;
    stack->DeallocateLast();
    return true;
}

void* MemoryManager::Allocate(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    // The common cases inline and without calls, so that they save no registers: a small block from
    // the slabs of the label's allocator, and a TempAlloc block that fits the thread's stack.
    if (label.label == kMemTempAllocId)
    {
        if (void* ptr = TryAllocateTemp(size, align))
            return ptr;
    }
    else if (void* ptr = TryAllocateFromThreadSlab(size, align, label))
        return ptr;
    // A TempAlloc request that failed above tries the stack once more in there; the first try
    // changed nothing, so the repeat does no harm.
    return AllocateGeneral(size, align, label, allocateOptions, file, line);
}

void* MemoryManager::AllocateGeneral(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    // Fixed labels are counted here, TempAlloc overflow and custom labels in AllocateSlow, so that
    // a request passing through both is not counted twice.
    if (label.label != kMemTempAllocId && label.label < kMemLabelCount)
        ++t_HeapAllocationCount;
    align = RoundAlignment(align);
    if (__builtin_expect(m_IsActive, 1))
    {
        // The common cases inline: a TempAlloc block that fits the thread's stack, and a fixed
        // label's allocator serving the request.
        if (label.label == kMemTempAllocId)
        {
            StackAllocator* stack = ThreadTempAllocator::GetThreadStack();
            if (void* ptr = stack ? stack->AllocateInBlock(size, align) : nullptr)
                return ptr;
        }
        else if (label.label < kMemLabelCount)
        {
            // When a fixed label's allocator refuses, no other allocator is tried.
            if (void* ptr = m_AllocatorMap[label.label]->Allocate(size, align))
                return ptr;
            return AllocationRefused(size, align, label, allocateOptions, file, line);
        }
    }
    return AllocateSlow(size, align, label, allocateOptions, file, line);
}

// Reached with the manager inactive, with a TempAlloc request the stack could not place, or with a
// label above the fixed ones. The alignment has already been rounded by AllocateGeneral.
void* MemoryManager::AllocateSlow(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    // Comes before any use of m_FrameTempAllocator, which is null until the main thread has
    // started and again after it has shut down.
    if (!m_IsActive)
        return m_FallbackAllocator->Allocate(size, align);

    if (label.label >= kMemLabelCount || label.label == kMemTempAllocId)
        ++t_HeapAllocationCount;
    if (label.label == kMemTempAllocId)
    {
        // The stack overflows into label TempOverflow; a thread without a stack uses label Default.
        if (void* ptr = m_FrameTempAllocator->Allocate(size, align))
            return ptr;
        // From here on the request is an ordinary Default one, and an out-of-memory report names
        // that label.
        label = kMemDefault;
    }

    BaseAllocator* allocator = GetAllocator(label);
    AssertMsg(allocator != nullptr, "memory label %u has no allocator", unsigned(label.label));
    if (void* ptr = allocator->Allocate(size, align))
        return ptr;
    return AllocationRefused(size, align, label, allocateOptions, file, line);
}

void* MemoryManager::AllocationRefused(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    // The option decides only about the report; the caller gets null either way and has to handle
    // it.
    if (!(allocateOptions & kAllowNullResult))
        OutOfMemoryError(size, align, label, line, file);
    return nullptr;
}

// Resizes in place of a free and an allocation where it can: the label's own allocator does the
// work if it holds the block, otherwise the contents move to a new block of that label. As with
// realloc, a null pointer makes it a plain allocation.
void* MemoryManager::Reallocate(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    if (!ptr)
        return Allocate(size, align, label, allocateOptions, file, line);

    align = RoundAlignment(align);
    if (!m_IsActive)
        return m_FallbackAllocator->Reallocate(ptr, size, align);

    if (label.label == kMemTempAllocId)
    {
        if (void* moved = m_FrameTempAllocator->Reallocate(ptr, size, align))
        {
            // Counts as a heap allocation only if the result lies outside the thread's stack, the
            // same rule Allocate follows for TempAlloc.
            const StackAllocator* stack = ThreadTempAllocator::GetThreadStack();
            if (stack == nullptr || !stack->InBlock(moved))
                ++t_HeapAllocationCount;
            return moved;
        }
        // The thread temp allocator could not do it, so the block is handled as a Default one, as
        // AllocateSlow does for new blocks.
        label = kMemDefault;
    }
    ++t_HeapAllocationCount;

    BaseAllocator* allocator = GetAllocator(label);
    AssertMsg(allocator != nullptr, "memory label %u has no allocator", unsigned(label.label));
    // The label says where the block should live, not where it does: it may date from before the
    // start, when the fallback heap served the label. An allocator must not be asked to resize a
    // block it does not hold.
    if (allocator->Contains(ptr))
    {
        void* moved = allocator->Reallocate(ptr, size, align);
        if (!moved && !(allocateOptions & kAllowNullResult))
            OutOfMemoryError(size, align, label, line, file);
        return moved;
    }

    // The block lives in another allocator: move it into this label's.
    void* moved = Allocate(size, align, label, allocateOptions, file, line);
    // The old block is left as it was, so the caller still owns it after a failure.
    if (!moved)
        return nullptr;
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    const size_t oldSize = owner ? owner->GetPtrSize(ptr) : 0;
    // Copies the smaller of the two sizes: growing from 100 to 200 bytes copies 100, shrinking
    // from 200 to 50 copies 50.
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    // The form without a label, because label names the allocator of the new block and the old one
    // lives elsewhere.
    Deallocate(ptr);
    return moved;
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    // The common cases inline and without calls: the last block of the thread's stack, and a block
    // of one of the thread's own slabs.
    if (label.label == kMemTempAllocId && TryFreeTemp(ptr))
        return;
    if (TryFreeIntoThreadSlab(ptr))
        return;
    DeallocateGeneral(ptr, label);
}

void MemoryManager::DeallocateGeneral(void* ptr, MemLabelId label)
{
    // A slab block is freed by the allocator whose slab holds it, whatever the label says: the same
    // allocator the search would find.
    if (SlabHeap::IsSlabAddress(ptr))
    {
        SlabHeap::DeallocateAny(ptr);
        return;
    }
    // Tested only here, off the inline paths: freeing null is allowed and does nothing.
    if (!ptr)
        return;
    // TryDeallocate is test and free in one: true means the block is gone, false that this
    // allocator does not hold it and the search has to go on.
    if (__builtin_expect(m_IsActive, 1) && label.label != kMemTempAllocId && label.label < kMemLabelCount &&
        m_AllocatorMap[label.label]->TryDeallocate(ptr))
        return;
    DeallocateSlow(ptr, label);
}

// Finishes the frees that the label's allocator could not settle. Each branch either frees the
// block or falls back to the search by address, so a wrong or outdated label costs time but does
// not free into the wrong allocator.
void MemoryManager::DeallocateSlow(void* ptr, MemLabelId label)
{
    // The map now names the fallback heap for every label, yet the block may belong to the kept
    // operator-new allocator, so the owner is searched for instead.
    if (!m_IsActive)
    {
        Deallocate(ptr);
        return;
    }

    if (label.label == kMemTempAllocId)
    {
        if (m_FrameTempAllocator->TryDeallocate(ptr))
            return;
        // Mirrors AllocateSlow, where a TempAlloc block the temp allocator could not supply came
        // from Default.
        label = kMemDefault;
    }
    else if (label.label < kMemLabelCount)
    {
        // The label's allocator has already said no: the block lives elsewhere.
        Deallocate(ptr);
        return;
    }

    // Two cases are left: TempAlloc turned into Default, and labels above the fixed ones.
    BaseAllocator* allocator = GetAllocator(label);
    AssertMsg(allocator != nullptr, "memory label %u has no allocator", unsigned(label.label));
    if (!allocator->TryDeallocate(ptr))
        Deallocate(ptr);
}

void MemoryManager::Deallocate(void* ptr)
{
    if (!ptr)
        return;
    // A pointer without an owner goes to the C heap only while the manager is active. After a
    // shut-down it may come from an allocator that has been destroyed, and is ignored.
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (m_IsActive && !SlabHeap::IsSlabAddress(ptr))
        std::free(ptr); // slab memory never came from the C heap: a stale slab pointer is left alone
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void MemoryManager::StaticInitialize()
{
    GetMemoryManager().ThreadInitialize(0);
}

void MemoryManager::StaticDestroy()
{
    GetMemoryManager().ThreadCleanup();
}

// Gives the calling thread its temp stack; on the main thread it first builds the allocators if
// they do not exist. A later call on the main thread, with the allocators still there, adds only
// the stack.
void MemoryManager::ThreadInitialize(size_t stackSize)
{
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_IsInitialized)
        InitializeMainThreadAllocators();
    // Threads started before the main thread's allocators exist have no stack: their TempAlloc
    // blocks come from label Default.
    if (!m_FrameTempAllocator)
        return;

    // The defaults are 524288 bytes on the main thread and 65536 on others.
    if (stackSize == 0)
        stackSize = mainThread ? kMainThreadTempSize : kWorkerThreadTempSize;
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    // The thread can run without a stack: its TempAlloc requests then end up under label Default.
    if (!memory)
        return;
    m_FrameTempAllocator->ThreadInitialize(new (memory) StackAllocator(stackSize, "ALLOC_TEMP_THREAD"));
}

namespace
{
// Declared ahead of ThreadCleanup; the map it deletes is defined with the external allocations at
// the end.
void ForgetExternalAllocations();
}

// On a worker this releases only what the allocators keep for the calling thread. On the main
// thread it goes on to take the allocators down, and the order of those steps matters.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->ThreadCleanup();

    // Also ends a second call on the main thread, since m_IsInitialized is cleared below.
    if (!CurrentThreadIsMainThread() || !m_IsInitialized)
        return;

    // Its nodes live in the profiler allocator, destroyed below.
    ForgetExternalAllocations();
    // Switched off before the first destructor runs, so that requests made during the tear-down go
    // to the fallback heap instead of an allocator that is half gone.
    m_IsActive = false;
    // The routes came from slab heaps that belong to the allocators destroyed below, so they are
    // cleared first.
    std::memset(g_SlabRoutes, 0, sizeof(g_SlabRoutes));
    // An explicit destructor call without a delete: the object sits in the static block, and its
    // piece is used again by the next start.
    m_FrameTempAllocator->~ThreadTempAllocator();
    m_FrameTempAllocator = nullptr;
    // Read before BindAllLabels overwrites the map entry.
    BaseAllocator* newDelete = m_AllocatorMap[kMemNewDeleteId];
    // In reverse order of creation, so the default allocator goes last.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        if (m_Allocators[i] != newDelete)
            m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    // Still listed, so that its blocks are found and freed while the fallback heap serves.
    g_KeptNewDeleteAllocator = static_cast<IphoneNewLabelAllocator*>(newDelete);
    m_Allocators[0] = newDelete;
    m_NumAllocators = 1;
    BindAllLabels(m_FallbackAllocator);
    // Lets a later ThreadInitialize on the main thread build the allocators again.
    m_IsInitialized = false;
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (!m_FrameTempAllocator)
        return;
    if (StackAllocator* stack = m_FrameTempAllocator->GetCurrentAllocator())
        stack->SetBlockSize(size);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    // The fallback heap is not in this list and gets no per-frame call.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// ---------------------------------------------------------------------------------------------
// The engine's allocation calls, here so that the manager's paths inline into them.

namespace
{
// The manager's full paths, with the entry points' own parameters so that reaching them is a jump.
__attribute__((noinline, flatten)) void* AllocateThroughManager(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, allocateOptions, file, line);
}

__attribute__((noinline, flatten)) void FreeThroughManager(void* ptr, MemLabelId label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
} // namespace

void* MemoryManager::AllocateTempLabel(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    // Before the manager exists the full path makes it.
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    if (void* ptr = manager ? manager->TryAllocateTemp(size, align) : nullptr)
        return ptr;
    return AllocateThroughManager(size, align, label, allocateOptions, file, line);
}

void MemoryManager::FreeTempLabel(void* ptr, MemLabelId label)
{
    // Loads the pointer directly instead of calling GetMemoryManager, which keeps the creation
    // call out of the short path.
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    if (manager && manager->TryFreeTemp(ptr))
        return;
    FreeThroughManager(ptr, label);
}

void* malloc_internal(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    if (label.label == kMemTempAllocId)
        return MemoryManager::AllocateTempLabel(size, align, label, allocateOptions, file, line);
    // Needs only the label's route and not the manager; a miss falls through to the full path.
    if (void* ptr = TryAllocateFromThreadSlab(size, align, label))
        return ptr;
    return AllocateThroughManager(size, align, label, allocateOptions, file, line);
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, allocateOptions, file, line);
}

void free_alloc_internal(void* ptr, MemLabelId label)
{
    // The TempAlloc branch skips the slab test. A slab block freed under that label is still
    // caught, because the full path tests for slabs before it looks at the label.
    if (label.label == kMemTempAllocId)
        MemoryManager::FreeTempLabel(ptr, label);
    else if (!TryFreeIntoThreadSlab(ptr, label))
        FreeThroughManager(ptr, label);
}

// ---------------------------------------------------------------------------------------------
// Reports

void PrintShortMemoryStats(TempString& text, MemLabelId)
{
    MemoryManager& manager = GetMemoryManager();
    text += "Memory overview\n\n";
    // Covers the listed main allocators; the fallback heap and the thread stacks do not appear.
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        text += FormatString("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                             allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                             allocator->GetReservedSizeTotal());
    }
}

void OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file)
{
    TempString text;
    // Reserved in one piece, so that the appends below need no further allocation while memory is
    // short, as long as the text stays within 30720 characters.
    text.reserve(30720);
    text += "Could not allocate memory: System out of memory!\n";
    text += FormatString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align, GetMemLabelName(label));
    // file is null when the caller left Allocate's default argument, and %s must not be given
    // null.
    text += FormatString("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    PrintShortMemoryStats(text, label);
    // Passed as an argument and not as the format, so a percent sign in a path or name is printed
    // as it is.
    printf_console("%s", text.c_str());
    DebugStringToFile(text.c_str(), 0, "", 920, 0x8011, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// External (driver-held) allocations

namespace
{
// The nodes are allocated under the memory profiler label through the manager, not through the
// process-wide operator new.
typedef std::map<const void*, ExternalAllocInfo, std::less<const void*>,
                 stl_allocator<std::pair<const void* const, ExternalAllocInfo>, kMemMemoryProfilerId> >
    ExternalAllocationMap;

Mutex& ExternalAllocationLock()
{
    // A function-local static is constructed on first use, so the lock works even if a static
    // constructor in another unit registers memory.
    static Mutex g_ExternalAllocationLock;
    return g_ExternalAllocationLock;
}
// Null until the first registration and again after a shut-down; the next registration makes a new
// map. Read and written under the lock.
ExternalAllocationMap* g_ExternalAllocations = nullptr;

void ForgetExternalAllocations()
{
    Mutex::AutoLock lock(ExternalAllocationLock());
    QUARN_DELETE(g_ExternalAllocations, kMemMemoryProfiler);
    g_ExternalAllocations = nullptr;
}
} // namespace

// Keeps one record per address. The first registration wins: a second one for the same pointer
// logs both call sites and both sizes and leaves the old record in place.
void register_external_gfx_allocation(void* ptr, size_t size, size_t relatedID, const char* file, int line)
{
    Mutex::AutoLock lock(ExternalAllocationLock());
    if (!g_ExternalAllocations)
        g_ExternalAllocations = QUARN_NEW(ExternalAllocationMap, kMemMemoryProfiler)();

    ExternalAllocationMap::iterator it = g_ExternalAllocations->find(ptr);
    if (it != g_ExternalAllocations->end())
    {
        const ExternalAllocInfo& info = it->second;
        const std::string message = Format("allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                                           ptr, info.file, info.line, int(info.size), file, line, int(size));
        DebugStringToFile(message.c_str(), 0, "", 1151, kError);
        return;
    }
    // With a relatedID of 0 the block counts as its own relation: pointer 0x1000 gets relatedID
    // 4096. The file name is stored as a pointer, so it must outlive the record, as a __FILE__
    // literal does.
    ExternalAllocInfo info = {size, relatedID ? relatedID : size_t(reinterpret_cast<uintptr_t>(ptr)), file, line};
    g_ExternalAllocations->insert(std::make_pair(static_cast<const void*>(ptr), info));
}

// An unknown pointer is ignored, since erasing a missing key does nothing. The call has to come
// before the driver reuses the address, or the next registration there is reported as a duplicate.
void register_external_gfx_deallocation(void* ptr, const char*, int)
{
    if (!ptr)
        return;
    Mutex::AutoLock lock(ExternalAllocationLock());
    if (g_ExternalAllocations)
        g_ExternalAllocations->erase(ptr);
}

// Copies the record out under the lock, so the caller's copy stays valid if another thread removes
// the entry. When it returns false, *info is left untouched.
bool GetExternalGfxAllocation(const void* ptr, ExternalAllocInfo* info)
{
    Mutex::AutoLock lock(ExternalAllocationLock());
    if (!g_ExternalAllocations)
        return false;
    ExternalAllocationMap::const_iterator it = g_ExternalAllocations->find(ptr);
    if (it == g_ExternalAllocations->end())
        return false;
    *info = it->second;
    return true;
}
