// Small blocks by size class, from slabs each thread keeps for itself.
//
// A slab is 64 KiB of memory aligned to its size, holding blocks of one size class: a header, a
// 16-bit word per block (the requested size plus one while the block lives, 0 while it is free) and
// the blocks. Slabs are carved from one address range the heap reserves for itself. So "is this a
// live block of mine" is answered from the pointer alone: whether it lies in the range, the slab
// header found by masking the address, the block's offset and its word. Nothing per block is
// recorded anywhere else. When the range is used up, or cannot be had, the owner serves small
// blocks elsewhere too.
//
// Each thread that allocates gets a thread heap per slab heap: its current slab per class and its
// counters. A block is freed straight into its slab when the slab is the freeing thread's own; a
// block of another thread's slab goes onto that slab's list of returned blocks, and a slab whose list
// was empty onto its thread heap's list of slabs with returned blocks. The owner takes them back when
// it next runs short, a whole slab's list at once: the list's word holds its first and last block and
// its count, so taking it back touches one block, not each. Counters are kept by the thread that allocates or
// frees, so a thread's own sum may go negative; the sum over all thread heaps is exact whenever
// nothing is in flight. A slab goes back to the shared pool when its last block is freed and it is
// not its class's current one; for blocks returned by other threads that happens when the owner
// takes them back, so the slab bookkeeping follows a little later. A thread heap is left for
// another thread to take over when its thread ends, with its slabs and its counters.
//
// The highest total is exact while a single thread allocates (others may free): a thread checks
// the sum of all counters whenever its own count rises past the headroom it last saw below the peak.
// When several threads allocate, each may use that same headroom without looking again, so a high
// they reach together can be missed, by at most the headroom. An exact peak across threads would
// need a shared count written on every allocation.
//
// Address-sanitizer builds serve nothing from slabs, so that the sanitizer's own allocator sees
// every block.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "QuarnConfig.h"
#include "Runtime/Allocator/Internal/AllocatorLock.h"

struct SlabBlock
{
    SlabBlock* next;
};

class SlabHeap;
struct SlabThreadHeap;

// The header at the start of every slab.
struct alignas(64) Slab
{
    // Read by any thread; set when the slab is handed to a thread heap.
    std::atomic<SlabHeap*> owner; // null while the slab is in the pool, or kept by blocks its ended heap left
    std::atomic<SlabThreadHeap*> heap;
    std::atomic<uint32_t> classIndex;
    std::atomic<uint32_t> ownerSlot; // the owner's slot and id, so that a free need not read the owner
    std::atomic<uint32_t> ownerId;
    // The owning thread heap's own (or the pool's, under its lock).
    uint32_t live;
    SlabBlock* freeList;
    Slab* prev;
    Slab* next;
    bool inPartialList;
    // Blocks other threads freed: the first and the last block's offsets in bits 0-15 and 16-31 (a
    // block never lies at offset 0), their count in bits 32-63. Zeroed only by the owner.
    alignas(64) std::atomic<uint64_t> returned;
    std::atomic<Slab*> nextReturned; // in the thread heap's list of slabs with returned blocks

    std::atomic<uint16_t>* Words() { return reinterpret_cast<std::atomic<uint16_t>*>(this + 1); }
};

struct SlabClass
{
    uint32_t blockSize;
    uint32_t firstOffset; // of the first block from the slab start: header and words, the slab's overhead
    uint32_t span;        // bytes of the blocks: their number times blockSize
    uint32_t reciprocal;  // ceil(2^32 / blockSize): the block index of an offset by multiplication
};

// What the memory manager keeps per label to reach the calling thread's heap of a slab heap
// without reading the slab heap first.
struct SlabRoute
{
    SlabHeap* heap; // null: the label's allocator has no slabs
    int slot;
    uint32_t id;
    bool counting;
};

class SlabHeap
{
public:
    static constexpr size_t kSlabSize = 65536;
    static constexpr size_t kMaxBlockSize = 2048;
    static constexpr int kClassCount = 28;
    static constexpr int kMaxHeaps = 64;
#if QUARN_SANITIZE_ADDRESS
    static constexpr bool kEnabled = false;
#else
    static constexpr bool kEnabled = true;
#endif

    // counting: whether the heap keeps counters at all.
    explicit SlabHeap(bool counting);
    ~SlabHeap();
    SlabHeap(const SlabHeap&) = delete;
    SlabHeap& operator=(const SlabHeap&) = delete;

    // Requests the slabs serve; the owner takes the others elsewhere.
    static bool Serves(size_t size, int align) { return kEnabled && size <= kMaxBlockSize && align <= 16; }
    // Whether the address lies in slab memory of any heap (live, free or pooled).
    static inline bool IsSlabAddress(const void* ptr);
    static const SlabClass& ClassOf(size_t size) { return s_Classes[s_ClassOfSize[(size + 15) >> 4]]; }

    // Null when no slab memory can be had.
    inline void* Allocate(size_t size);
    // For addresses in slab memory: frees the block and answers true when it is a live block of this
    // heap, answers false and changes nothing otherwise.
    inline bool TryDeallocate(void* ptr);
    // For addresses in slab memory: frees a live block of whichever heap holds it.
    static inline bool DeallocateAny(void* ptr);
    // The same, but only when that needs no call: the calling thread's current slab has a free block
    // and the peak need not be checked; the block is freed into a slab of the calling thread that
    // stays where it is. Null or false otherwise, and nothing changed, so that the caller's common
    // path saves no registers.
    static inline void* TryAllocateQuick(const SlabRoute& route, size_t size);
    SlabRoute GetRoute() { return {this, m_Slot, m_Id, m_Counting}; }
    static inline bool TryDeallocateQuick(void* ptr);
    // The same for a block of the route's heap only: the thread heap comes from the route rather
    // than from the block's slab, so that its counters' address does not wait on the slab header.
    static inline bool TryDeallocateQuick(const SlabRoute& route, void* ptr);
    bool Contains(const void* ptr) const;
    // The requested size of a live block of this heap; 0 for anything else.
    size_t GetSize(const void* ptr) const;
    // The class's block size for a live block, as the C heap would answer its usable size.
    size_t GetUsableSize(const void* ptr) const;
    // Changes the recorded size of a live block in place; false when the new size needs another class.
    bool Resize(void* ptr, size_t size);

    // Counts of blocks the owner serves elsewhere, so that totals and the peak cover both.
    void AddOther(int64_t requested, int64_t count);

    struct Totals
    {
        int64_t requested;
        int64_t count;
    };
    Totals Sum() const;
    size_t GetPeak() const;
    // Header and word bytes of the slabs the heap holds.
    size_t GetSlabBookkeeping() const { return m_SlabBookkeeping.load(std::memory_order_relaxed); }

private:
    struct ThreadRef
    {
        uint32_t id;
        SlabThreadHeap* heap;
    };
    friend struct SlabThreadExit;

    inline SlabThreadHeap* CurrentThreadHeap();
    SlabThreadHeap* ThreadHeapSlow();
    SlabThreadHeap* MakeThreadHeap();
    void* AllocateWithoutHeap(size_t size);
    bool FreeWithoutHeap(Slab* slab, SlabBlock* block, size_t size);
    static inline std::atomic<uint16_t>* BlockWord(Slab* slab, const SlabClass& c, const void* ptr);
    // The live block's word, or null when ptr (an address in slab memory) is no live block of this heap.
    inline std::atomic<uint16_t>* LiveWord(const void* ptr, Slab** slab) const;
    // The same for a slab already known to be held by some heap.
    static inline std::atomic<uint16_t>* LiveWordIn(Slab* slab, const void* ptr);

    inline void* AllocateIn(SlabThreadHeap* heap, size_t size);
    void* AllocateSlow(SlabThreadHeap* heap, size_t size);
    SlabThreadHeap* UnownedLocked();
    void* AllocateUnowned(size_t size);
    inline void FreeIn(SlabThreadHeap* heap, Slab* slab, SlabBlock* block, size_t size);
    static inline void ReturnToOwner(Slab* slab, SlabBlock* block);
    void FreeUnowned(Slab* slab, SlabBlock* block, size_t size);
    inline void SlabGained(SlabThreadHeap* heap, Slab* slab);
    void TakeBackReturned(SlabThreadHeap* heap);
    void Release(Slab* slab);
    inline void Count(SlabThreadHeap* heap, int64_t requested, int64_t count);
    // Checks the peak and answers the block, so that it is called last.
    void* CheckPeak(SlabThreadHeap* heap, void* block);
    void SlabGainedSlow(SlabThreadHeap* heap, Slab* slab);
    void CountResize(SlabThreadHeap* heap, int64_t change);
    int64_t SumRequested() const;

    static const std::array<SlabClass, kClassCount> s_Classes;
    static const std::array<uint8_t, kMaxBlockSize / 16 + 1> s_ClassOfSize;
    static constinit thread_local ThreadRef t_Heaps[kMaxHeaps + 1];

    const bool m_Counting;
    uint32_t m_Id;
    int m_Slot; // index into t_Heaps; kMaxHeaps, whose entry never matches, when every slot is taken
    std::atomic<SlabThreadHeap*> m_ThreadHeaps;
    // Serves threads without a heap of their own (ended, or no slot): used under the lock.
    SlabThreadHeap* m_Unowned;
    AllocatorLock m_UnownedLock;
    std::atomic<int64_t> m_OtherRequested;
    std::atomic<int64_t> m_OtherCount;
    std::atomic<int64_t> m_Peak;
    std::atomic<size_t> m_SlabBookkeeping;
};

// The thread heap: the owner thread's alone, except the list of returned blocks and the counters,
// which others read.
struct SlabThreadHeap
{
    Slab* current[SlabHeap::kClassCount];
    Slab* partial[SlabHeap::kClassCount]; // slabs with free blocks other than the current one
    std::atomic<int64_t> requested;
    std::atomic<int64_t> count;
    int64_t peakLimit; // the own count above which the peak is checked
    SlabHeap* heap;
    SlabThreadHeap* next;      // in the heap's list, fixed once published
    std::atomic<bool> claimed; // a thread owns it
    alignas(64) std::atomic<Slab*> returnedSlabs; // slabs with blocks other threads freed
};

// ---------------------------------------------------------------------------------------------
// The common paths, inline for the two allocators that use them.

// Slab memory is one range of address space reserved up front and made usable from its start a
// region at a time, so whether an address lies in it is one subtraction and one comparison. The
// used length is published after the base, and read first.
extern std::atomic<uintptr_t> g_SlabSpaceBase;
extern std::atomic<uintptr_t> g_SlabSpaceUsed;

inline bool SlabHeap::IsSlabAddress(const void* ptr)
{
    const uintptr_t used = g_SlabSpaceUsed.load(std::memory_order_acquire);
    return reinterpret_cast<uintptr_t>(ptr) - g_SlabSpaceBase.load(std::memory_order_relaxed) < used;
}

inline std::atomic<uint16_t>* SlabHeap::LiveWord(const void* ptr, Slab** slabOut) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Slab* slab = reinterpret_cast<Slab*>(address & ~uintptr_t(kSlabSize - 1));
    if (slab->owner.load(std::memory_order_acquire) != this)
        return nullptr;
    *slabOut = slab;
    return LiveWordIn(slab, ptr);
}

inline std::atomic<uint16_t>* SlabHeap::LiveWordIn(Slab* slab, const void* ptr)
{
    const SlabClass& c = s_Classes[slab->classIndex.load(std::memory_order_relaxed)];
    const uint64_t offset = reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(slab) - c.firstOffset;
    if (offset >= c.span)
        return nullptr;
    const uint64_t index = (offset * c.reciprocal) >> 32;
    if (index * c.blockSize != offset)
        return nullptr;
    std::atomic<uint16_t>* word = slab->Words() + index;
    return word->load(std::memory_order_relaxed) != 0 ? word : nullptr;
}

inline SlabThreadHeap* SlabHeap::CurrentThreadHeap()
{
    const ThreadRef& ref = t_Heaps[m_Slot];
    return __builtin_expect(ref.id == m_Id, 1) ? ref.heap : ThreadHeapSlow();
}

inline std::atomic<uint16_t>* SlabHeap::BlockWord(Slab* slab, const SlabClass& c, const void* ptr)
{
    const uint64_t offset = reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(slab) - c.firstOffset;
    return slab->Words() + ((offset * c.reciprocal) >> 32);
}

// A fall needs no look at the peak.
inline void SlabHeap::Count(SlabThreadHeap* heap, int64_t requested, int64_t count)
{
    if (!m_Counting)
        return;
    heap->requested.store(heap->requested.load(std::memory_order_relaxed) + requested, std::memory_order_relaxed);
    heap->count.store(heap->count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
}

inline void* SlabHeap::AllocateIn(SlabThreadHeap* heap, size_t size)
{
    const unsigned index = s_ClassOfSize[(size + 15) >> 4];
    Slab* slab = heap->current[index];
    SlabBlock* block = slab->freeList;
    if (__builtin_expect(block == nullptr, 0))
        return AllocateSlow(heap, size);
    slab->freeList = block->next;
    ++slab->live;
    BlockWord(slab, s_Classes[index], block)->store(uint16_t(size + 1), std::memory_order_relaxed);
    if (m_Counting)
    {
        const int64_t total = heap->requested.load(std::memory_order_relaxed) + int64_t(size);
        heap->requested.store(total, std::memory_order_relaxed);
        heap->count.store(heap->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (__builtin_expect(total > heap->peakLimit, 0))
            return CheckPeak(heap, block);
    }
    return block;
}

inline void* SlabHeap::Allocate(size_t size)
{
    const ThreadRef& ref = t_Heaps[m_Slot];
    if (__builtin_expect(ref.id == m_Id, 1))
        return AllocateIn(ref.heap, size);
    return AllocateWithoutHeap(size);
}

// Another thread's slab: the block goes onto the slab's list of returned blocks; the first block
// there also puts the slab on its thread heap's list. The owner's exchange that empties a slab's list
// happens before the next first block, so the slab is never on the heap's list twice.
inline void SlabHeap::ReturnToOwner(Slab* slab, SlabBlock* block)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(slab);
    const uint64_t offset = reinterpret_cast<uintptr_t>(block) - base;
    uint64_t old = slab->returned.load(std::memory_order_relaxed);
    uint64_t desired;
    do
    {
        const bool first = (old >> 32) == 0;
        block->next = first ? nullptr : reinterpret_cast<SlabBlock*>(base + (old & 0xffff));
        const uint64_t last = first ? offset : (old >> 16) & 0xffff;
        desired = (((old >> 32) + 1) << 32) | (last << 16) | offset;
    } while (!slab->returned.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_relaxed));
    if ((old >> 32) != 0)
        return;
    std::atomic<Slab*>& slabs = slab->heap.load(std::memory_order_relaxed)->returnedSlabs;
    Slab* head = slabs.load(std::memory_order_relaxed);
    do
        slab->nextReturned.store(head, std::memory_order_relaxed);
    while (!slabs.compare_exchange_weak(head, slab, std::memory_order_release, std::memory_order_relaxed));
}

inline void SlabHeap::FreeIn(SlabThreadHeap* heap, Slab* slab, SlabBlock* block, size_t size)
{
    Count(heap, -int64_t(size), -1);
    if (slab->heap.load(std::memory_order_relaxed) != heap)
    {
        ReturnToOwner(slab, block);
        return;
    }
    const bool wasFull = slab->freeList == nullptr;
    block->next = slab->freeList;
    slab->freeList = block;
    --slab->live;
    if (__builtin_expect(wasFull || slab->live == 0, 0))
        SlabGained(heap, slab);
}

// Only a slab other than the current one of its class changes lists.
inline void SlabHeap::SlabGained(SlabThreadHeap* heap, Slab* slab)
{
    if (slab != heap->current[slab->classIndex.load(std::memory_order_relaxed)])
        SlabGainedSlow(heap, slab);
}

__attribute__((always_inline)) inline void* SlabHeap::TryAllocateQuick(const SlabRoute& route, size_t size)
{
    const ThreadRef& ref = t_Heaps[route.slot];
    if (__builtin_expect(ref.id != route.id, 0))
        return nullptr;
    SlabThreadHeap* heap = ref.heap;
    const unsigned index = s_ClassOfSize[(size + 15) >> 4];
    Slab* slab = heap->current[index];
    SlabBlock* block = slab->freeList;
    if (__builtin_expect(block == nullptr, 0))
        return nullptr;
    if (route.counting)
    {
        const int64_t total = heap->requested.load(std::memory_order_relaxed) + int64_t(size);
        if (__builtin_expect(total > heap->peakLimit, 0))
            return nullptr;
        heap->requested.store(total, std::memory_order_relaxed);
        heap->count.store(heap->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    slab->freeList = block->next;
    ++slab->live;
    BlockWord(slab, s_Classes[index], block)->store(uint16_t(size + 1), std::memory_order_relaxed);
    return block;
}

// The quick frees' common end: the block's size word cleared and the block back on its slab's free
// list. Callers have sent the frees that change a slab's standing (a full slab, its last block) to
// the full path, unless it is the heap's current slab.
__attribute__((always_inline)) inline void ReleaseQuick(Slab* slab, std::atomic<uint16_t>* word, void* ptr)
{
    word->store(0, std::memory_order_relaxed);
    SlabBlock* block = static_cast<SlabBlock*>(ptr);
    block->next = slab->freeList;
    slab->freeList = block;
    --slab->live;
}

__attribute__((always_inline)) inline bool SlabHeap::TryDeallocateQuick(void* ptr)
{
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kSlabSize - 1));
    SlabHeap* owner = slab->owner.load(std::memory_order_acquire);
    if (!owner)
        return false;
    std::atomic<uint16_t>* word = LiveWordIn(slab, ptr);
    const ThreadRef& ref = t_Heaps[slab->ownerSlot.load(std::memory_order_relaxed)];
    if (!word || ref.id != slab->ownerId.load(std::memory_order_relaxed) || slab->heap.load(std::memory_order_relaxed) != ref.heap)
        return false;
    SlabThreadHeap* heap = ref.heap;
    if ((slab->freeList == nullptr || slab->live == 1) && slab != heap->current[slab->classIndex.load(std::memory_order_relaxed)])
        return false;
    owner->Count(heap, -(int64_t(word->load(std::memory_order_relaxed)) - 1), -1);
    ReleaseQuick(slab, word, ptr);
    return true;
}

__attribute__((always_inline)) inline bool SlabHeap::TryDeallocateQuick(const SlabRoute& route, void* ptr)
{
    const ThreadRef& ref = t_Heaps[route.slot];
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kSlabSize - 1));
    SlabThreadHeap* heap = ref.heap;
    // A slab of the calling thread's heap: held by the route's heap, so its header is the thread's own.
    if (ref.id != route.id || slab->heap.load(std::memory_order_relaxed) != heap)
        return false;
    std::atomic<uint16_t>* word = LiveWordIn(slab, ptr);
    if (!word)
        return false;
    if ((slab->freeList == nullptr || slab->live == 1) && slab != heap->current[slab->classIndex.load(std::memory_order_relaxed)])
        return false;
    if (route.counting)
    {
        heap->requested.store(heap->requested.load(std::memory_order_relaxed) - (int64_t(word->load(std::memory_order_relaxed)) - 1),
                              std::memory_order_relaxed);
        heap->count.store(heap->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    ReleaseQuick(slab, word, ptr);
    return true;
}

inline bool SlabHeap::DeallocateAny(void* ptr)
{
    const Slab* slab = reinterpret_cast<const Slab*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kSlabSize - 1));
    SlabHeap* owner = slab->owner.load(std::memory_order_acquire);
    return owner && owner->TryDeallocate(ptr);
}

inline bool SlabHeap::TryDeallocate(void* ptr)
{
    Slab* slab;
    std::atomic<uint16_t>* word = LiveWord(ptr, &slab);
    if (!word)
        return false;
    const size_t size = size_t(word->load(std::memory_order_relaxed)) - 1;
    word->store(0, std::memory_order_relaxed);
    const ThreadRef& ref = t_Heaps[m_Slot];
    if (__builtin_expect(ref.id != m_Id, 0))
        return FreeWithoutHeap(slab, static_cast<SlabBlock*>(ptr), size);
    FreeIn(ref.heap, slab, static_cast<SlabBlock*>(ptr), size);
    return true;
}
