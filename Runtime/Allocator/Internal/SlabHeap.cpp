/*
 * Serves small blocks from slabs, each cut into blocks of one size class. A thread heap allocates
 * from its current slab of the class; when that is used up, AllocateSlow takes back blocks other
 * threads returned, then tries a partly used slab, then the shared pool, which opens reserved
 * address space region by region. A slab whose blocks are all free goes back to the pool. Threads
 * that cannot have a heap of their own share one under m_UnownedLock. Counters are kept per thread
 * heap and may go negative there, so only their sum has a meaning.
 */
#include "Runtime/Allocator/Internal/SlabHeap.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

std::atomic<uintptr_t> g_SlabSpaceBase(0);
std::atomic<uintptr_t> g_SlabSpaceUsed(0);

namespace
{
constexpr size_t kSlabSize = SlabHeap::kSlabSize;

constexpr uint32_t kBlockSizes[SlabHeap::kClassCount] = {
    16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256,
    320, 384, 448, 512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048};
static_assert(kBlockSizes[SlabHeap::kClassCount - 1] == SlabHeap::kMaxBlockSize);

// The header is followed by one 16-bit word per block. Rounding up to 16 keeps the blocks 16-byte
// aligned, since slabs start on a slab boundary and block sizes are multiples of 16.
constexpr uint32_t FirstOffset(uint32_t capacity)
{
    return uint32_t((sizeof(Slab) + 2 * capacity + 15) & ~size_t(15));
}

constexpr SlabClass MakeClass(uint32_t blockSize)
{
    // Each block costs its own size plus its two-byte word. The estimate ignores the rounding in
    // FirstOffset, so the loop drops blocks until the last one ends inside the slab.
    uint32_t capacity = uint32_t((kSlabSize - sizeof(Slab)) / (blockSize + 2));
    while (FirstOffset(capacity) + capacity * blockSize > kSlabSize)
        --capacity;
    // The reciprocal is 2^32 / blockSize rounded up. For 48-byte blocks it is 89478486, and offset
    // 96 times that, shifted right by 32, gives index 2. Rounded down, the product would fall just
    // short and give 1.
    const uint64_t one = uint64_t(1) << 32;
    return {blockSize, FirstOffset(capacity), capacity * blockSize, uint32_t(one / blockSize + (one % blockSize != 0))};
}

struct ClassTables
{
    std::array<SlabClass, SlabHeap::kClassCount> classes;
    std::array<uint8_t, SlabHeap::kMaxBlockSize / 16 + 1> classOfSize;
};

constexpr ClassTables MakeTables()
{
    ClassTables tables = {};
    for (int i = 0; i < SlabHeap::kClassCount; ++i)
        tables.classes[i] = MakeClass(kBlockSizes[i]);
    int index = 0;
    // The table is indexed by the size in 16-byte units, rounded up. A request of 257 bytes is 17
    // units, or 272 bytes, and the first class that holds it is 320. Size 0 maps to the 16-byte
    // class.
    for (uint32_t units = 0; units <= SlabHeap::kMaxBlockSize / 16; ++units)
    {
        while (kBlockSizes[index] < units * 16)
            ++index;
        tables.classOfSize[units] = uint8_t(index);
    }
    return tables;
}
constexpr ClassTables kTables = MakeTables();

// The multiplication by the reciprocal must give the exact index of every block start.
constexpr bool ReciprocalsAreExact()
{
    for (const SlabClass& c : kTables.classes)
    {
        for (uint64_t index = 0; index < c.span / c.blockSize; ++index)
        {
            if (((index * c.blockSize * c.reciprocal) >> 32) != index)
                return false;
        }
    }
    return true;
}
static_assert(ReciprocalsAreExact());

// ---------------------------------------------------------------------------------------------
// The pool of free slabs, shared by every slab heap. The reservation is made usable 4 MiB at a time
// and never given back, so every slab header in the used part stays readable for good.

constexpr size_t kRegionSize = 4 << 20;
constexpr size_t kLargestReservation = size_t(32) << 30;
constexpr size_t kSmallestReservation = size_t(256) << 20;

AllocatorLock g_PoolLock;
Slab* g_PoolFree = nullptr;
uintptr_t g_SpaceEnd = 0; // of the reservation; 0 until it is made, or when none could be made
bool g_SpaceTried = false;

bool Reserve()
{
    // Set before the attempt, so that a failed reservation is not tried again on each later
    // allocation.
    g_SpaceTried = true;
    for (size_t size = kLargestReservation; size >= kSmallestReservation; size /= 2)
    {
        // This takes address space only, with no access rights. The extra slab size leaves room to
        // move the start up to a slab boundary and still have the full size behind it.
        void* mapped = mmap(nullptr, size + kSlabSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kSlabSize - 1) & ~uintptr_t(kSlabSize - 1);
        g_SpaceEnd = aligned + size;
        g_SlabSpaceBase.store(aligned, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Makes the next region of the reservation usable and puts its slabs in the pool.
bool MapRegion()
{
    // The caller holds g_PoolLock, which guards the free list and the growth of the used part.
    if (!g_SpaceTried && !Reserve())
        return false;
    const uintptr_t base = g_SlabSpaceBase.load(std::memory_order_relaxed);
    const uintptr_t used = g_SlabSpaceUsed.load(std::memory_order_relaxed);
    if (base == 0 || base + used + kRegionSize > g_SpaceEnd)
        return false;
    char* region = reinterpret_cast<char*>(base + used);
    if (mprotect(region, kRegionSize, PROT_READ | PROT_WRITE) != 0)
        return false;
    // Going from the top down leaves the lowest slab at the head of the free list.
    for (size_t i = kRegionSize / kSlabSize; i-- > 0;)
    {
        Slab* slab = new (region + i * kSlabSize) Slab();
        slab->next = g_PoolFree;
        g_PoolFree = slab;
    }
    // Stored last and with release: a thread that reads the new length with acquire also sees the
    // slab headers built above.
    g_SlabSpaceUsed.store(used + kRegionSize, std::memory_order_release);
    return true;
}

Slab* TakeFromPool()
{
    AllocatorLock::AutoLock lock(g_PoolLock);
    if (!g_PoolFree && !MapRegion())
        return nullptr;
    Slab* slab = g_PoolFree;
    g_PoolFree = slab->next;
    return slab;
}

// The caller holds g_PoolLock. A null owner marks the slab as belonging to no heap, so the scan in
// a heap's destructor passes over it.
void GiveToPoolLocked(Slab* slab)
{
    slab->owner.store(nullptr, std::memory_order_release);
    slab->heap.store(nullptr, std::memory_order_relaxed);
    slab->next = g_PoolFree;
    g_PoolFree = slab;
}

// ---------------------------------------------------------------------------------------------
// Slots in every thread's table of thread heaps.

AllocatorLock g_SlotLock;
// The id of the heap that holds each slot, or 0 for a free slot; ids start at 1. Comparing ids
// tells a live heap from a destroyed one that had the same slot before.
uint32_t g_SlotIds[SlabHeap::kMaxHeaps];
std::atomic<uint32_t> g_NextHeapId(1);
constinit thread_local bool t_ThreadEnded = false;
}

const std::array<SlabClass, SlabHeap::kClassCount> SlabHeap::s_Classes = kTables.classes;
const std::array<uint8_t, SlabHeap::kMaxBlockSize / 16 + 1> SlabHeap::s_ClassOfSize = kTables.classOfSize;

// The additional last entry stays zero: a heap that got no slot has m_Slot equal to kMaxHeaps, and
// ThreadHeapSlow returns before it would write there.
constinit thread_local SlabHeap::ThreadRef SlabHeap::t_Heaps[SlabHeap::kMaxHeaps + 1] = {};

// Gives the ending thread's heaps up for other threads to take over.
struct SlabThreadExit
{
    bool armed = false;
    ~SlabThreadExit()
    {
        // Set first, because thread-local destructors that run later may still allocate or free.
        // ThreadHeapSlow then gives them no heap, as nothing would release its claim again.
        t_ThreadEnded = true;
        AllocatorLock::AutoLock lock(g_SlotLock);
        for (int slot = 0; slot < SlabHeap::kMaxHeaps; ++slot)
        {
            SlabHeap::ThreadRef& ref = SlabHeap::t_Heaps[slot];
            // A matching id under g_SlotLock proves that the heap still exists, since its
            // destructor clears the slot under this lock before it frees the thread heaps.
            if (ref.id != 0 && g_SlotIds[slot] == ref.id)
                ref.heap->claimed.store(false, std::memory_order_release);
            ref = SlabHeap::ThreadRef();
        }
    }
};
namespace
{
thread_local SlabThreadExit t_ThreadExit;
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Stands in for the current slab of a class until the thread heap has one: it has no free block.
Slab g_NoSlab;

SlabThreadHeap* NewThreadHeap(SlabHeap* owner)
{
    // With both address and size a multiple of 64, no two thread heaps share a 64-byte cache line.
    // The size is rounded because aligned_alloc may require a multiple of the alignment.
    void* memory = std::aligned_alloc(64, (sizeof(SlabThreadHeap) + 63) & ~size_t(63));
    if (!memory)
        return nullptr;
    SlabThreadHeap* heap = new (memory) SlabThreadHeap();
    for (int i = 0; i < SlabHeap::kClassCount; ++i)
    {
        heap->current[i] = &g_NoSlab;
        heap->partial[i] = nullptr;
    }
    heap->requested.store(0, std::memory_order_relaxed);
    heap->count.store(0, std::memory_order_relaxed);
    // The lowest possible limit makes the first counted growth call CheckPeak, which sets a real
    // one.
    heap->peakLimit = INT64_MIN;
    heap->heap = owner;
    heap->next = nullptr;
    heap->claimed.store(true, std::memory_order_relaxed);
    heap->returnedSlabs.store(nullptr, std::memory_order_relaxed);
    return heap;
}
}

// A new thread heap, claimed, in the list the counters are summed over.
SlabThreadHeap* SlabHeap::MakeThreadHeap()
{
    SlabThreadHeap* heap = NewThreadHeap(this);
    if (!heap)
        return nullptr;
    // Heaps are pushed at the head and not unlinked before the destructor, so the list can be
    // walked without a lock. The release exchange makes the fields visible to walkers that load
    // the head with acquire; a failed exchange reloads head, and next is set again.
    SlabThreadHeap* head = m_ThreadHeaps.load(std::memory_order_relaxed);
    do
        heap->next = head;
    while (!m_ThreadHeaps.compare_exchange_weak(head, heap, std::memory_order_release, std::memory_order_relaxed));
    return heap;
}

SlabHeap::SlabHeap(bool counting)
    : m_Counting(counting)
    , m_Id(g_NextHeapId.fetch_add(1))
    , m_Slot(kMaxHeaps)
    , m_ThreadHeaps(nullptr)
    , m_Unowned(nullptr)
    , m_OtherRequested(0)
    , m_OtherCount(0)
    , m_Peak(0)
    , m_SlabBookkeeping(0)
{
    AllocatorLock::AutoLock lock(g_SlotLock);
    // When all slots are taken, m_Slot stays at kMaxHeaps and every thread uses the shared unowned
    // heap.
    for (int slot = 0; slot < kMaxHeaps; ++slot)
    {
        if (g_SlotIds[slot] == 0)
        {
            g_SlotIds[slot] = m_Id;
            m_Slot = slot;
            break;
        }
    }
}

SlabHeap::~SlabHeap()
{
    {
        AllocatorLock::AutoLock lock(g_SlotLock);
        if (m_Slot < kMaxHeaps)
            g_SlotIds[m_Slot] = 0;
    }
    {
        // Only empty slabs go back to the pool. Blocks still live leak with their slabs, as C-heap
        // blocks of a destroyed allocator do: a block that outlives its heap (a process-wide table,
        // kept across a run-time restart) keeps its memory, which a later heap would otherwise hand
        // out again. Such a slab has no owner, so a later free of its blocks changes nothing.
        AllocatorLock::AutoLock lock(g_PoolLock);
        const uintptr_t base = g_SlabSpaceBase.load(std::memory_order_relaxed);
        const uintptr_t used = g_SlabSpaceUsed.load(std::memory_order_relaxed);
        for (uintptr_t address = base; address < base + used; address += kSlabSize)
        {
            Slab* slab = reinterpret_cast<Slab*>(address);
            if (slab->owner.load(std::memory_order_relaxed) != this)
                continue;
            // The live count still includes blocks that other threads returned and the owner has
            // not taken back. With 5 live and 5 returned the slab is empty; with 5 and 4 one block
            // is in use.
            const uint32_t returned = uint32_t(slab->returned.load(std::memory_order_acquire) >> 32);
            if (slab->live == returned)
            {
                GiveToPoolLocked(slab);
                continue;
            }
            slab->owner.store(nullptr, std::memory_order_release);
            slab->heap.store(nullptr, std::memory_order_relaxed);
        }
    }
    SlabThreadHeap* heap = m_ThreadHeaps.load(std::memory_order_acquire);
    while (heap)
    {
        SlabThreadHeap* next = heap->next;
        heap->~SlabThreadHeap();
        std::free(heap);
        heap = next;
    }
}

SlabThreadHeap* SlabHeap::ThreadHeapSlow()
{
    if (m_Slot == kMaxHeaps || t_ThreadEnded)
        return nullptr;
    // An abandoned heap is preferred to a new one, as its slabs and counters carry on under the
    // new thread. The acquire pairs with the release store at thread exit, so the last owner's
    // changes are visible.
    SlabThreadHeap* heap = m_ThreadHeaps.load(std::memory_order_acquire);
    for (; heap; heap = heap->next)
    {
        bool claimed = false;
        if (!heap->claimed.load(std::memory_order_relaxed) &&
            heap->claimed.compare_exchange_strong(claimed, true, std::memory_order_acquire))
            break;
    }
    if (!heap)
    {
        heap = MakeThreadHeap();
        if (!heap)
            return nullptr;
    }
    heap->peakLimit = INT64_MIN;
    // Touching this object makes the thread construct it, which in turn registers the destructor
    // that gives the heap up.
    t_ThreadExit.armed = true;
    t_Heaps[m_Slot] = {m_Id, heap};
    return heap;
}

void* SlabHeap::AllocateSlow(SlabThreadHeap* heap, size_t size)
{
    const unsigned index = s_ClassOfSize[(size + 15) >> 4];
    // Done before looking for a slab, because returned blocks may refill the current one or empty
    // others.
    if (heap->returnedSlabs.load(std::memory_order_relaxed))
        TakeBackReturned(heap);
    if (!heap->current[index]->freeList)
    {
        Slab* slab = heap->partial[index];
        // Slabs in this list have free blocks, so the head can become current at once.
        if (slab)
        {
            heap->partial[index] = slab->next;
            if (slab->next)
                slab->next->prev = nullptr;
            slab->inPartialList = false;
        }
        else
        {
            slab = TakeFromPool();
            if (!slab)
                return nullptr;
            const SlabClass& c = s_Classes[index];
            // A zero word means that its block is not live, so all words must be cleared of what
            // the slab's last use left there.
            std::memset(static_cast<void*>(slab->Words()), 0, c.firstOffset - sizeof(Slab));
            char* first = reinterpret_cast<char*>(slab) + c.firstOffset;
            const uint32_t capacity = c.span / c.blockSize;
            // The free blocks are linked in address order, each holding the pointer to the next
            // one.
            for (uint32_t i = 0; i + 1 < capacity; ++i)
                reinterpret_cast<SlabBlock*>(first + size_t(i) * c.blockSize)->next = reinterpret_cast<SlabBlock*>(first + size_t(i + 1) * c.blockSize);
            reinterpret_cast<SlabBlock*>(first + size_t(capacity - 1) * c.blockSize)->next = nullptr;
            slab->freeList = reinterpret_cast<SlabBlock*>(first);
            slab->live = 0;
            slab->prev = slab->next = nullptr;
            slab->inPartialList = false;
            // A slab its heap's end gave back may still hold blocks other threads returned.
            slab->returned.store(0, std::memory_order_relaxed);
            slab->classIndex.store(index, std::memory_order_relaxed);
            slab->ownerSlot.store(uint32_t(m_Slot), std::memory_order_relaxed);
            slab->ownerId.store(m_Id, std::memory_order_relaxed);
            slab->heap.store(heap, std::memory_order_relaxed);
            // The owner is published last: a thread that reads it with acquire also sees the
            // class, slot, id and thread heap set above.
            slab->owner.store(this, std::memory_order_release);
            m_SlabBookkeeping.fetch_add(c.firstOffset, std::memory_order_relaxed);
        }
        // The slab it replaces is full: it joins the partial list again when a block of it is freed.
        heap->current[index] = slab;
    }
    return AllocateIn(heap, size);
}

// The caller holds m_UnownedLock. The heap is claimed from birth and entered in no thread's table,
// so ThreadHeapSlow cannot hand it to a thread.
SlabThreadHeap* SlabHeap::UnownedLocked()
{
    if (!m_Unowned)
    {
        m_Unowned = MakeThreadHeap();
        if (!m_Unowned)
            return nullptr;
    }
    return m_Unowned;
}

void* SlabHeap::AllocateWithoutHeap(size_t size)
{
    if (SlabThreadHeap* heap = ThreadHeapSlow())
        return AllocateIn(heap, size);
    return AllocateUnowned(size);
}

bool SlabHeap::FreeWithoutHeap(Slab* slab, SlabBlock* block, size_t size)
{
    // The block is freed through the calling thread's heap if one can be had, whichever heap owns
    // the slab.
    if (SlabThreadHeap* heap = ThreadHeapSlow())
        FreeIn(heap, slab, block, size);
    else
        FreeUnowned(slab, block, size);
    return true;
}

void* SlabHeap::AllocateUnowned(size_t size)
{
    // A thread heap has no lock of its own; this one makes sure that a single thread at a time
    // works on the shared heap.
    AllocatorLock::AutoLock lock(m_UnownedLock);
    SlabThreadHeap* heap = UnownedLocked();
    return heap ? AllocateIn(heap, size) : nullptr;
}

void SlabHeap::FreeUnowned(Slab* slab, SlabBlock* block, size_t size)
{
    AllocatorLock::AutoLock lock(m_UnownedLock);
    if (SlabThreadHeap* heap = UnownedLocked())
    {
        FreeIn(heap, slab, block, size);
        return;
    }
    // Out of memory even for a thread heap: count here and hand the block back to its slab's owner.
    AddOther(-int64_t(size), -1);
    ReturnToOwner(slab, block);
}

void SlabHeap::SlabGainedSlow(SlabThreadHeap* heap, Slab* slab)
{
    // A slab without live blocks is unlinked and given to the pool; any other slab is put at the
    // head of the partial list unless it is there already. Links and flag are left as they are on
    // release, since AllocateSlow sets them anew when the slab leaves the pool.
    const unsigned index = slab->classIndex.load(std::memory_order_relaxed);
    if (slab->live == 0)
    {
        if (slab->inPartialList)
        {
            if (slab->prev)
                slab->prev->next = slab->next;
            else
                heap->partial[index] = slab->next;
            if (slab->next)
                slab->next->prev = slab->prev;
        }
        Release(slab);
        return;
    }
    if (!slab->inPartialList)
    {
        slab->prev = nullptr;
        slab->next = heap->partial[index];
        if (slab->next)
            slab->next->prev = slab;
        heap->partial[index] = slab;
        slab->inPartialList = true;
    }
}

void SlabHeap::Release(Slab* slab)
{
    // The class must be read before the slab enters the pool, where another heap could take it and
    // set a new class. The amount equals what AllocateSlow added.
    m_SlabBookkeeping.fetch_sub(s_Classes[slab->classIndex.load(std::memory_order_relaxed)].firstOffset, std::memory_order_relaxed);
    AllocatorLock::AutoLock lock(g_PoolLock);
    GiveToPoolLocked(slab);
}

void SlabHeap::TakeBackReturned(SlabThreadHeap* heap)
{
    Slab* slab = heap->returnedSlabs.exchange(nullptr, std::memory_order_acquire);
    while (slab)
    {
        // Read before the exchange: once the slab's list is empty, a freeing thread may list it again.
        Slab* next = slab->nextReturned.load(std::memory_order_relaxed);
        // The value packs the offset of the first block in bits 0 to 15, that of the last in bits
        // 16 to 31 and the count above. 0x0000000301000400 means 3 blocks, from offset 0x400 to
        // offset 0x100. One exchange takes the whole chain.
        const uint64_t taken = slab->returned.exchange(0, std::memory_order_acq_rel);
        const uint32_t count = uint32_t(taken >> 32);
        if (count != 0)
        {
            const uintptr_t base = reinterpret_cast<uintptr_t>(slab);
            SlabBlock* first = reinterpret_cast<SlabBlock*>(base + (taken & 0xffff));
            SlabBlock* last = reinterpret_cast<SlabBlock*>(base + ((taken >> 16) & 0xffff));
            // Noted before the splice, which makes the free list non-empty. A slab that was full
            // may be in no list and has to become findable again; one with no live block left can
            // be released.
            const bool wasFull = slab->freeList == nullptr;
            last->next = slab->freeList;
            slab->freeList = first;
            slab->live -= count;
            if (wasFull || slab->live == 0)
                SlabGained(heap, slab);
        }
        slab = next;
    }
}

// ---------------------------------------------------------------------------------------------

bool SlabHeap::Contains(const void* ptr) const
{
    Slab* slab;
    return IsSlabAddress(ptr) && LiveWord(ptr, &slab) != nullptr;
}

size_t SlabHeap::GetSize(const void* ptr) const
{
    Slab* slab;
    std::atomic<uint16_t>* word = IsSlabAddress(ptr) ? LiveWord(ptr, &slab) : nullptr;
    // The word holds the size plus one, so a live block of size 0 is stored as 1 and differs from
    // a free block. A word of 101 gives 100; an address that is no live block gives 0.
    return word ? size_t(word->load(std::memory_order_relaxed)) - 1 : 0;
}

size_t SlabHeap::GetUsableSize(const void* ptr) const
{
    Slab* slab;
    if (!IsSlabAddress(ptr) || !LiveWord(ptr, &slab))
        return 0;
    return s_Classes[slab->classIndex.load(std::memory_order_relaxed)].blockSize;
}

// The block count stays the same, and only growth can raise the peak.
void SlabHeap::CountResize(SlabThreadHeap* heap, int64_t change)
{
    Count(heap, change, 0);
    if (m_Counting && change > 0 && heap->requested.load(std::memory_order_relaxed) > heap->peakLimit)
        CheckPeak(heap, nullptr);
}

bool SlabHeap::Resize(void* ptr, size_t size)
{
    Slab* slab;
    std::atomic<uint16_t>* word = IsSlabAddress(ptr) ? LiveWord(ptr, &slab) : nullptr;
    // The block stays in place only if the new size has the same class: 100 bytes can grow to 112,
    // but 113 needs the 128-byte class. The limit is tested before the lookup because the table
    // ends at kMaxBlockSize. On false nothing has changed.
    if (!word || size > kMaxBlockSize || s_ClassOfSize[(size + 15) >> 4] != slab->classIndex.load(std::memory_order_relaxed))
        return false;
    // Going from 100 to 112 bytes gives 112 - (101 - 1) = 12. The change is booked on the calling
    // thread's heap, even if another one allocated the block.
    const int64_t change = int64_t(size) - (int64_t(word->load(std::memory_order_relaxed)) - 1);
    word->store(uint16_t(size + 1), std::memory_order_relaxed);
    if (SlabThreadHeap* heap = CurrentThreadHeap())
    {
        CountResize(heap, change);
        return true;
    }
    AllocatorLock::AutoLock lock(m_UnownedLock);
    if (SlabThreadHeap* heap = UnownedLocked())
        CountResize(heap, change);
    else
        AddOther(change, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Counters

int64_t SlabHeap::SumRequested() const
{
    // The heaps are read one after another while other threads may be counting, so the total is no
    // exact snapshot.
    int64_t total = m_OtherRequested.load(std::memory_order_relaxed);
    for (SlabThreadHeap* heap = m_ThreadHeaps.load(std::memory_order_acquire); heap; heap = heap->next)
        total += heap->requested.load(std::memory_order_relaxed);
    return total;
}

SlabHeap::Totals SlabHeap::Sum() const
{
    Totals totals = {m_OtherRequested.load(std::memory_order_relaxed), m_OtherCount.load(std::memory_order_relaxed)};
    for (SlabThreadHeap* heap = m_ThreadHeaps.load(std::memory_order_acquire); heap; heap = heap->next)
    {
        totals.requested += heap->requested.load(std::memory_order_relaxed);
        totals.count += heap->count.load(std::memory_order_relaxed);
    }
    return totals;
}

// Raises the recorded peak to the current total if needed and sets the heap's next limit. With a
// total of 900, a peak of 1000 and 300 requested here, the limit becomes 400, which spares the
// heap the sum until it passes that. The block is handed through untouched.
void* SlabHeap::CheckPeak(SlabThreadHeap* heap, void* block)
{
    const int64_t total = SumRequested();
    int64_t peak = m_Peak.load(std::memory_order_relaxed);
    while (total > peak && !m_Peak.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
    // A successful exchange leaves the old value in peak, so it is brought up to the total before
    // the limit is computed.
    if (total > peak)
        peak = total;
    // The own count may rise by what the total lies below the peak before the peak can move.
    heap->peakLimit = heap->requested.load(std::memory_order_relaxed) + (peak - total);
    return block;
}

// Counts what no thread heap could be found for. There is no limit to compare with here, so each
// growth checks the peak directly.
void SlabHeap::AddOther(int64_t requested, int64_t count)
{
    if (!m_Counting)
        return;
    m_OtherRequested.fetch_add(requested, std::memory_order_relaxed);
    m_OtherCount.fetch_add(count, std::memory_order_relaxed);
    if (requested <= 0)
        return;
    const int64_t total = SumRequested();
    int64_t peak = m_Peak.load(std::memory_order_relaxed);
    while (total > peak && !m_Peak.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

size_t SlabHeap::GetPeak() const
{
    // Several heaps can grow together without one of them passing its own limit, so the current
    // total may lie above the recorded peak.
    const int64_t total = SumRequested();
    const int64_t peak = m_Peak.load(std::memory_order_relaxed);
    return size_t(total > peak ? total : peak);
}
