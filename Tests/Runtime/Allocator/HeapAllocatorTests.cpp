/*
 * Checks the allocators from the bottom up: first the table that records block starts and the TLSF
 * heap on raw memory, then the default, dynamic and new/delete allocators built for the engine.
 * The lower tests pin down exact sizes and bookkeeping bytes, and the allocator tests compare
 * counters against sums worked out from the same constants. Later tests drive different allocators
 * through the shared BaseAllocator interface, once with random operations checked against a list
 * of live blocks and once with pointers the allocator does not own. Each test builds its own
 * allocators, so counters start from zero and a test ends by freeing what it took.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/Internal/AllocationPageTable.h"
#include "Runtime/Allocator/Internal/SlabHeap.h"
#include "Runtime/Allocator/Internal/tlsf.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/QuarnDefaultAllocator.h"
#include "Tests/Runtime/Allocator/AllocatorTestSupport.h"
#include "Tests/Support/LogCapture.h"

typedef QuarnDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> DynamicHeap;

namespace
{
// Makes a pointer that is only ever a key. No memory lies behind it, so it may go to code that
// compares or indexes addresses but never to code that reads through them.
void* FakeAddress(uintptr_t address)
{
    return reinterpret_cast<void*>(address);
}
}

// ---------------------------------------------------------------------------------------------

TEST(AllocationPageTable, RecordsExactStartsAcrossTheUserAddressRange)
{
    AllocationPageTable table;
    // Addresses that agree in the low 32 bits must still be told apart on a 64-bit heap.
    const uintptr_t addresses[] = {0x10, 0x100000010ull, 0x7ffffffffff0ull, 0x7fff00000010ull, 0x555555550000ull};
    // 0x10, 0x100000010 and 0x7fff00000010 all end in the same 32 bits, so a table that dropped
    // the upper half would mix them up. All are registered before the first is tested, so that
    // such a clash would show.
    for (uintptr_t a : addresses)
        ASSERT_TRUE(table.Request<kPageRegister>(FakeAddress(a))) << std::hex << a;
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(table.Request<kPageTest>(FakeAddress(a))) << std::hex << a;
        // The neighbour 16 bytes on was never registered, so a hit here would mean the table
        // records ranges or coarser units instead of starts.
        EXPECT_FALSE(table.Request<kPageTest>(FakeAddress(a + 16))) << std::hex << a;
        // Flipping bit 40 keeps the low bits and changes only the upper part of the address, for
        // example 0x10 becomes 0x10000000010. A lookup that ignored the upper levels would wrongly
        // find it.
        EXPECT_FALSE(table.Request<kPageTest>(FakeAddress(a ^ (uintptr_t(1) << 40)))) << std::hex << a;
    }

    // Beyond the 48-bit user range nothing can be recorded, and nothing is claimed.
    EXPECT_FALSE(table.Request<kPageRegister>(FakeAddress(uintptr_t(1) << 48)));
    // This is the highest 16-byte aligned address. The lookup has to answer false for it without
    // indexing past the top directory.
    EXPECT_FALSE(table.Request<kPageTest>(FakeAddress(~uintptr_t(0) & ~uintptr_t(15))));

    for (uintptr_t a : addresses)
        EXPECT_TRUE(table.Request<kPageUnregister>(FakeAddress(a)));
    // A second unregister of the same address answers false, which is how a caller can tell a
    // repeated free from a first one.
    EXPECT_FALSE(table.Request<kPageUnregister>(FakeAddress(addresses[0])));
    EXPECT_FALSE(table.Request<kPageTest>(FakeAddress(addresses[0])));
}

TEST(AllocationPageTable, ReleasesALeafWithItsLastBlockAndKeepsDirectories)
{
    AllocationPageTable table;
    size_t directories = 0;
    // One directory per level is what a single path from the root to a leaf costs. Both addresses
    // below share that path, so the directory part of the sum stays the same throughout.
    for (int level = 0; level < AllocationPageTable::kDirectoryLevels; ++level)
        directories += AllocationPageTable::DirectoryBytes(level);

    ASSERT_TRUE(table.Request<kPageRegister>(FakeAddress(0x1000)));
    EXPECT_EQ(directories + AllocationPageTable::LeafBytes(), table.GetBookkeepingBytes());
    // 0x1010 falls in the leaf that 0x1000 already created, so the byte count must not grow.
    ASSERT_TRUE(table.Request<kPageRegister>(FakeAddress(0x1010)));
    EXPECT_EQ(directories + AllocationPageTable::LeafBytes(), table.GetBookkeepingBytes());

    // One block is still recorded in the leaf, so it has to stay. Only the next unregister empties
    // it and brings the count down to the directories alone.
    table.Request<kPageUnregister>(FakeAddress(0x1000));
    EXPECT_EQ(directories + AllocationPageTable::LeafBytes(), table.GetBookkeepingBytes());
    table.Request<kPageUnregister>(FakeAddress(0x1010));
    EXPECT_EQ(directories, table.GetBookkeepingBytes());
}

// ---------------------------------------------------------------------------------------------

TEST(Tlsf, CreateRefusesPoolsOutsideTheAcceptedRange)
{
    LogCapture capture;
    // 64-bit elements give the pool memory 8-byte alignment, and the extra element covers the
    // remainder lost in the division.
    std::vector<uint64_t> memory(tlsf_pool_size_min() / 8 + 1);
    EXPECT_EQ(nullptr, tlsf_create(memory.data(), tlsf_pool_size_min() - 8));
    // The size passed here is far larger than the memory behind it, so the range check must come
    // before any write to the pool.
    EXPECT_EQ(nullptr, tlsf_create(memory.data(), tlsf_pool_size_max() + 1));
    const std::string expected = "tlsf_create: Pool size must be between " + std::to_string(tlsf_pool_size_min()) + " and " +
                                 std::to_string(tlsf_pool_size_max()) + " bytes.\n";
    // Both refusals print the same text, so the captured output is exactly that line twice.
    EXPECT_EQ(expected + expected, capture.ConsoleText());

    // A pool of the minimum size holds one minimum-size block: the 1-byte request is rounded up to
    // take all of it, and the next request finds nothing left.
    tlsf_t heap = tlsf_create(memory.data(), tlsf_pool_size_min());
    ASSERT_NE(nullptr, heap);
    void* block = tlsf_malloc(heap, 1);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(tlsf_block_size_min(), tlsf_block_size(block));
    EXPECT_EQ(nullptr, tlsf_malloc(heap, 1));
}

namespace
{
// One entry of a heap walk. The size is the usable size without the block's overhead, and a
// nonzero used marks an allocated block.
struct Block
{
    size_t size;
    int used;
};
// Callback for tlsf_walk_heap, which passes the vector from Walk through the untyped user
// argument.
void Collect(void*, size_t size, int used, void* user)
{
    static_cast<std::vector<Block>*>(user)->push_back({size, used});
}
// Lists the blocks in address order, free ones included. The tests depend on that order when they
// pick a block by index.
std::vector<Block> Walk(tlsf_t heap)
{
    std::vector<Block> blocks;
    EXPECT_EQ(0, tlsf_walk_heap(heap, Collect, &blocks));
    return blocks;
}
}

TEST(Tlsf, SplitsMergesAndGrowsInPlace)
{
    std::vector<uint64_t> memory(65536 / 8);
    tlsf_t heap = tlsf_create(memory.data(), memory.size() * 8);
    ASSERT_NE(nullptr, heap);
    // A fresh heap is one free block. Its size is kept so the end of the test can show that
    // splitting and merging lost nothing.
    const size_t whole = Walk(heap)[0].size;
    const size_t overhead = tlsf_alloc_overhead();

    void* a = tlsf_malloc(heap, 100);
    void* b = tlsf_malloc(heap, 100);
    void* c = tlsf_malloc(heap, 100);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(static_cast<char*>(a) + 104 + overhead, b); // 100 rounded up to the block granule

    tlsf_free(heap, b);
    // The four blocks are a (used), b (free), c (used) and the free rest. The hole left by b
    // cannot merge because both its neighbours are in use.
    std::vector<Block> blocks = Walk(heap);
    ASSERT_EQ(4u, blocks.size());
    EXPECT_EQ(0, blocks[1].used);
    tlsf_free(heap, a); // merges with the free block after it
    blocks = Walk(heap);
    ASSERT_EQ(3u, blocks.size());
    // Merging also wins back the header that stood between a and b, hence one overhead on top of
    // the two 104-byte blocks.
    EXPECT_EQ(104 + overhead + 104, blocks[0].size);
    EXPECT_EQ(0, tlsf_check_heap(heap));

    // c grows into the free space behind it without moving.
    EXPECT_EQ(c, tlsf_realloc(heap, c, 1000));
    EXPECT_EQ(1000u, tlsf_block_size(c));
    EXPECT_EQ(0, tlsf_check_heap(heap));

    // c has free space on both sides, so this single free must merge in both directions to restore
    // the original block.
    tlsf_free(heap, c);
    blocks = Walk(heap);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(whole, blocks[0].size);

    EXPECT_EQ(nullptr, tlsf_malloc(heap, 0));
    EXPECT_EQ(nullptr, tlsf_malloc(heap, tlsf_block_size_max()));
}

// ---------------------------------------------------------------------------------------------

// A small block lives in a slab, whose header and size words count as the allocator's own; a large
// one comes from the C heap and is recorded in the page table.
TEST(QuarnDefaultAllocator, AccountsABlockAndItsTables)
{
    // The cost of recording one block in an empty page table: a directory on each level and one
    // leaf.
    size_t tables = AllocationPageTable::LeafBytes();
    for (int level = 0; level < AllocationPageTable::kDirectoryLevels; ++level)
        tables += AllocationPageTable::DirectoryBytes(level);
    const size_t perBlock = DefaultAllocator::GetBlockBookkeeping();
    EXPECT_EQ(MemoryManager::kLowLevelHeaderSize + sizeof(size_t) - 1, perBlock);

    struct Case { size_t size; size_t structures; size_t structuresAfterFree; };
    // The offset of the first block in a slab is the space taken up ahead of the blocks, which
    // counts as bookkeeping as soon as the slab exists.
    const size_t slab = SlabHeap::ClassOf(100).firstOffset;
    // The 100-byte case depends on the build: with slabs enabled its slab is still counted after
    // the free, otherwise it goes through the page table like the large case and only the
    // directories remain.
    const Case cases[] = {
        SlabHeap::kEnabled ? Case{100, slab, slab} // the slab stays for the class's next block
                           : Case{100, tables, tables - AllocationPageTable::LeafBytes()},
        {SlabHeap::kMaxBlockSize + 1, tables, tables - AllocationPageTable::LeafBytes()}, // the leaf went
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // A new allocator for each case keeps the tables and the peak of one case out of the next.
        DefaultAllocator allocator("test");
        void* ptr = allocator.Allocate(c.size, 16);
        ASSERT_NE(nullptr, ptr);
        EXPECT_TRUE(IsAligned(ptr, 16));
        EXPECT_EQ(c.size, allocator.GetPtrSize(ptr));
        EXPECT_EQ(c.size, allocator.GetAllocatedMemorySize());
        // The reserved size covers the block and its own overhead but not the shared structures.
        // Those appear only in the bookkeeping and in the total used, so the three figures differ
        // on purpose.
        EXPECT_EQ(c.size + perBlock, allocator.GetReservedSizeTotal());
        EXPECT_EQ(perBlock + c.structures, allocator.GetBookKeepingMemoryUsage());
        EXPECT_EQ(c.size + perBlock + c.structures, allocator.GetAllocatorSizeTotalUsed());
        EXPECT_EQ(1u, allocator.GetNumberOfAllocations());

        allocator.Deallocate(ptr);
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(0u, allocator.GetReservedSizeTotal());
        EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
        EXPECT_EQ(c.structuresAfterFree, allocator.GetBookKeepingMemoryUsage());
        // The peak is a high-water mark and survives the free.
        EXPECT_EQ(c.size, allocator.GetPeakAllocatedMemorySize());
    }
}

TEST(QuarnDefaultAllocator, AlignsAndKeepsContentsThroughReallocation)
{
    DefaultAllocator allocator("test");
    // The sizes below both grow and shrink the block, and each is larger than 24, so all 24 marked
    // bytes must survive every step.
    for (int align : {16, 32, 64, 128, 4096})
    {
        SCOPED_TRACE(align);
        unsigned char* ptr = static_cast<unsigned char*>(allocator.Allocate(24, align));
        ASSERT_TRUE(IsAligned(ptr, align));
        for (int i = 0; i < 24; ++i)
            ptr[i] = static_cast<unsigned char>(i + 1);
        // Growing far enough makes the C heap move the block; the padding changes with the address.
        for (size_t size : {size_t(200), size_t(70000), size_t(40), size_t(300000)})
        {
            ptr = static_cast<unsigned char*>(allocator.Reallocate(ptr, size, align));
            ASSERT_NE(nullptr, ptr);
            ASSERT_TRUE(IsAligned(ptr, align));
            EXPECT_EQ(size, allocator.GetPtrSize(ptr));
            EXPECT_TRUE(allocator.Contains(ptr));
            for (int i = 0; i < 24; ++i)
                ASSERT_EQ(i + 1, ptr[i]) << size;
        }
        allocator.Deallocate(ptr);
    }
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(QuarnDefaultAllocator, ThreadsAllocateAndFreeConcurrently)
{
    DefaultAllocator allocator("test");
    const int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop variable changes while the thread runs. It also
        // shifts the sizes slightly, so the threads do not all ask for the same sequence.
        threads.emplace_back([&allocator, t] {
            std::vector<void*> live;
            for (int i = 0; i < 2000; ++i)
            {
                live.push_back(allocator.Allocate(size_t(16 + (i * 7 + t) % 200), 16));
                // Every third step frees the oldest block, so frees mix with allocations while the
                // list keeps growing: 666 of the 2000 blocks go here and 1334 remain for the loop
                // below.
                if (i % 3 == 2)
                {
                    EXPECT_TRUE(allocator.TryDeallocate(live.front()));
                    live.erase(live.begin());
                }
            }
            for (void* p : live)
            {
                EXPECT_TRUE(allocator.Contains(p));
                allocator.Deallocate(p);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

// ---------------------------------------------------------------------------------------------

TEST(DynamicHeapAllocator, RealSizeLandsOnSecondLevelClassBoundaries)
{
    struct Case { size_t size; int align; size_t real; };
    const size_t slack = AllocationHeader::kSlack;
    // Above the smallest sizes the step is 1/32 of the power of two below the padded size. For
    // 5000 that is 4096 / 32 = 128, and 5016 plus slack rounds up to 40 * 128 = 5120; for 100000
    // it is 65536 / 32 = 2048, giving 49 * 2048 = 100352.
    const Case cases[] = {
        {10, 16, 10 + 16 + slack},      // small enough to be used as is
        {1000, 16, 1024},               // 1000 + 16 + slack rounded up to a multiple of 16
        {5000, 16, 5120},               // multiple of 128
        {100000, 64, 100352},           // multiple of 2048
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.real, DynamicHeap::RealSize(c.size, c.align)) << c.size;
}

TEST(DynamicHeapAllocator, PoolsLargeAllocationsAndTheirRelease)
{
    const size_t poolSize = MemoryManager::kFallbackPoolSize;
    // With a split limit of 0 the blocks of this test are all served from the large pool list, so
    // that list alone is counted.
    DynamicHeap heap(poolSize, 0, true, "test");

    // The first small request makes a pool.
    void* small = heap.Allocate(100, 16);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(1u, heap.GetLargePools().count);
    EXPECT_EQ(poolSize, heap.GetReservedSizeTotal());

    // A request the first pool cannot hold, and too big for a pool of its own, is a large allocation.
    void* large = heap.Allocate(poolSize, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(1u, heap.GetLargeAllocationCount());
    EXPECT_EQ(1u, heap.GetLargePools().count);
    EXPECT_EQ(2 * poolSize, heap.GetReservedSizeTotal());
    EXPECT_TRUE(heap.Contains(large));
    // A large allocation is matched by its start only; an address inside it is not owned.
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // Requests below half a pool that no pool can hold get a new pool.
    std::vector<void*> fillers;
    // The loop stops at the request that opened the second pool, so the last filler is the only
    // block in that pool and freeing it must release the pool.
    while (heap.GetLargePools().count == 1)
        fillers.push_back(heap.Allocate(poolSize / 5, 16));
    EXPECT_EQ(2u, heap.GetLargePools().count);
    EXPECT_EQ(3 * poolSize, heap.GetReservedSizeTotal());
    EXPECT_TRUE(heap.CheckIntegrity());

    // Freeing the last block of a pool gives the pool back.
    heap.Deallocate(fillers.back());
    // Taken off the list so that the loop further down does not free it a second time.
    fillers.pop_back();
    EXPECT_EQ(1u, heap.GetLargePools().count);
    EXPECT_EQ(2 * poolSize, heap.GetReservedSizeTotal());

    heap.Deallocate(large);
    EXPECT_EQ(0u, heap.GetLargeAllocationCount());
    EXPECT_EQ(poolSize, heap.GetReservedSizeTotal());
    for (void* p : fillers)
        heap.Deallocate(p);
    // This is the last block in the first pool, so the pool and its reserved bytes go only now.
    heap.Deallocate(small);
    EXPECT_EQ(0u, heap.GetLargePools().count);
    EXPECT_EQ(0u, heap.GetReservedSizeTotal());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
}

TEST(DynamicHeapAllocator, SplitLimitChoosesThePoolList)
{
    // With a limit of 256 bytes, the 100-byte request goes to the small list and the 1000-byte one
    // to the large list, each opening a pool of its own.
    DynamicHeap heap(65536, 256, false, "test");
    void* small = heap.Allocate(100, 16);
    void* large = heap.Allocate(1000, 16);
    EXPECT_EQ(1u, heap.GetSmallPools().count);
    EXPECT_EQ(1u, heap.GetLargePools().count);
    EXPECT_TRUE(heap.GetSmallPools().first->Contains(small));
    EXPECT_TRUE(heap.GetLargePools().first->Contains(large));
    EXPECT_EQ(heap.GetLargePools().first, heap.FindPoolFromPtr(large));
    heap.Deallocate(small);
    heap.Deallocate(large);
    EXPECT_EQ(0u, heap.GetSmallPools().count + heap.GetLargePools().count);
}

TEST(DynamicHeapAllocator, BlockHistogramsByPowerOfTwo)
{
    DynamicHeap heap(65536, 0, true, "test");
    void* a = heap.Allocate(5000, 16);
    void* b = heap.Allocate(100, 16);
    // b lies between the hole and the rest of the pool, so the two free blocks cannot merge and
    // must be counted separately.
    heap.Deallocate(a); // a free block of 5000-odd bytes in front of b, and the rest of the pool

    int histogram[16] = {};
    heap.GetFreeBlockCount(histogram, 16);
    EXPECT_EQ(1, histogram[12]); // floor(log2(5120)) = 12
    EXPECT_EQ(1, histogram[15]); // the rest of the 64 KiB pool, clamped into the last bucket
    // Left uninitialised on purpose of the check: the free count overwrites the array, whereas the
    // used count below adds to it. With 8 buckets, blocks of class 12 and 15 both land in bucket
    // 7.
    int clamped[8];
    heap.GetFreeBlockCount(clamped, 8);
    EXPECT_EQ(2, clamped[7]);

    int used[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    heap.GetUsedBlockCount(used, 8); // adds to what is there
    EXPECT_EQ(5, used[0]);
    // 100 bytes alone would belong to bucket 6 (64 to 127). The block is counted by its real size,
    // which includes header and alignment room, and that lifts it to 128 or more.
    EXPECT_EQ(1, used[7]);
    heap.Deallocate(b);
}

TEST(DynamicHeapAllocator, FreeingAPointerItDoesNotHoldIsReported)
{
    DynamicHeap heap(65536, 0, true, "test");
    void* kept = heap.Allocate(100, 16);
    DefaultAllocator other("other");
    void* foreign = other.Allocate(100, 16);

    LogCapture capture;
    heap.Deallocate(foreign);
    EXPECT_TRUE(capture.HasEntry("Could not find reallocpointer in LargeAllocationlist", kError));
    // The refused free must leave the counters alone: kept is still the one live block with its
    // 100 bytes, and the foreign block still belongs to the other allocator.
    EXPECT_EQ(1u, heap.GetNumberOfAllocations());
    EXPECT_EQ(100u, heap.GetAllocatedMemorySize());
    EXPECT_TRUE(other.Contains(foreign));

    other.Deallocate(foreign);
    heap.Deallocate(kept);
}

// ---------------------------------------------------------------------------------------------
// Random allocate/free/reallocate runs against a model of the live blocks.

namespace
{
// What the model knows about one block: the size last asked for, and the byte that every position
// up to that size must hold.
struct LiveBlock
{
    unsigned char* ptr;
    size_t size;
    int align;
    unsigned char fill;
};

// Writes the full requested size, so a block that overlaps another damages its pattern and Intact
// notices.
void Fill(const LiveBlock& block)
{
    std::memset(block.ptr, block.fill, block.size);
}

// The length is separate from the block's size because after a reallocation only the part common
// to the old and new size is preserved.
bool Intact(const LiveBlock& block, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (block.ptr[i] != block.fill)
            return false;
    }
    return true;
}

// Of 20 kinds, 14 give 1 to 256 bytes, 5 give 257 to 8256 and one gives 8193 to 78192. Small
// blocks dominate, while the largest exceed a whole 64 KiB pool and so force the large allocation
// path.
size_t RandomSize(std::mt19937& random)
{
    const unsigned kind = random() % 20;
    if (kind < 14)
        return 1 + random() % 256;
    if (kind < 19)
        return 257 + random() % 8000;
    return 8193 + random() % 70000;
}

// Runs 3000 seeded steps, about 45% allocations, 35% frees and 20% reallocations, and mirrors each
// in the live list. The same seed repeats the same requests, so a failure can be replayed. The
// allocator must start empty, since the totals are compared with the list alone.
void RunModel(BaseAllocator& allocator, unsigned seed, bool checkHeap)
{
    std::mt19937 random(seed);
    std::vector<LiveBlock> live;
    unsigned char nextFill = 1;
    const int aligns[] = {16, 32, 64};

    // A fatal assertion inside the lambda leaves only the lambda, which is why the caller asks
    // HasFatalFailure afterwards.
    auto checkAll = [&] {
        size_t total = 0;
        for (const LiveBlock& block : live)
        {
            ASSERT_TRUE(allocator.Contains(block.ptr));
            ASSERT_EQ(block.size, allocator.GetPtrSize(block.ptr));
            ASSERT_TRUE(Intact(block, block.size));
            total += block.size;
        }
        ASSERT_EQ(total, allocator.GetAllocatedMemorySize());
        ASSERT_EQ(live.size(), allocator.GetNumberOfAllocations());
        if (checkHeap)
        {
            ASSERT_TRUE(allocator.CheckIntegrity());
        }
    };

    for (int step = 0; step < 3000; ++step)
    {
        const unsigned op = random() % 100;
        // An empty list forces an allocation, so the modulo by live.size() in the other branches
        // never divides by zero.
        if (op < 45 || live.empty())
        {
            LiveBlock block;
            block.size = RandomSize(random);
            block.align = aligns[random() % 3];
            block.fill = nextFill++;
            block.ptr = static_cast<unsigned char*>(allocator.Allocate(block.size, block.align));
            ASSERT_NE(nullptr, block.ptr);
            ASSERT_TRUE(IsAligned(block.ptr, size_t(block.align)));
            Fill(block);
            live.push_back(block);
        }
        else if (op < 80)
        {
            const size_t index = random() % live.size();
            ASSERT_TRUE(Intact(live[index], live[index].size));
            allocator.Deallocate(live[index].ptr);
            // The last entry fills the gap, which avoids shifting the list. Order does not matter
            // because blocks are picked at random.
            live[index] = live.back();
            live.pop_back();
        }
        else
        {
            LiveBlock& block = live[random() % live.size()];
            const size_t newSize = RandomSize(random);
            unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block.ptr, newSize, block.align));
            ASSERT_NE(nullptr, moved);
            ASSERT_TRUE(IsAligned(moved, size_t(block.align)));
            block.ptr = moved;
            // At this point the block has its new address but still its old size and fill. Both
            // are needed for the comparison and may be replaced only after it.
            ASSERT_TRUE(Intact(block, std::min(block.size, newSize)));
            block.size = newSize;
            block.fill = nextFill++;
            Fill(block);
        }
        if (step % 250 == 0)
        {
            checkAll();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    checkAll();
    for (const LiveBlock& block : live)
        allocator.Deallocate(block.ptr);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    // Reaching zero reserved bytes shows that the pools and large allocations were given back too,
    // not just the blocks.
    EXPECT_EQ(0u, allocator.GetReservedSizeTotal());
}
}

TEST(HeapAllocators, RandomRunsKeepIntegrityAndContents)
{
    enum Kind { kSmallPools, kSplitPools, kDefault };
    struct Case { const char* name; Kind kind; unsigned seed; };
    const Case cases[] = {
        {"dynamic heap, 64 KiB pools", kSmallPools, 1},
        {"dynamic heap, 64 KiB pools", kSmallPools, 77},
        {"dynamic heap, split pool lists, no locking", kSplitPools, 2},
        {"dynamic heap, split pool lists, no locking", kSplitPools, 1234},
        {"default allocator", kDefault, 3},
        {"default allocator", kDefault, 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.name << ", seed " << c.seed);
        std::unique_ptr<BaseAllocator> allocator;
        if (c.kind == kSmallPools)
            allocator.reset(new DynamicHeap(65536, 0, true, "small pools"));
        else if (c.kind == kSplitPools)
            allocator.reset(new DynamicHeap(262144, 512, false, "split pools"));
        else
            allocator.reset(new DefaultAllocator("default"));
        // The integrity check is requested only for the two dynamic heap kinds; the default
        // allocator is judged by contents and counters.
        RunModel(*allocator, c.seed, c.kind != kDefault);
    }
}

// ---------------------------------------------------------------------------------------------

// Both allocators answer "is this my block" exactly, also for pointers the C heap never handed out.
TEST(HeapAllocators, OwnershipIsExactForLiveBlockStarts)
{
    DefaultAllocator defaultAllocator("test");
    IphoneNewLabelAllocator newDelete;
    BaseAllocator* allocators[] = {&defaultAllocator, &newDelete};
    for (BaseAllocator* allocator : allocators)
    {
        SCOPED_TRACE(allocator->GetName());
        DefaultAllocator other("other");
        char* ptr = static_cast<char*>(allocator->Allocate(100, 16));
        void* heapBlock = std::malloc(64);
        void* interior = other.Allocate(64, 16); // lies inside a C-heap block, not at its start

        // Only a lower bound, because an allocator may report the usable size of the block instead
        // of the requested 100 bytes.
        EXPECT_GE(allocator->GetPtrSize(ptr), 100u);
        EXPECT_TRUE(allocator->Contains(ptr));
        EXPECT_FALSE(allocator->Contains(ptr + 16));
        EXPECT_FALSE(allocator->Contains(heapBlock));
        EXPECT_FALSE(allocator->Contains(interior));
        EXPECT_FALSE(allocator->Contains(nullptr));
        // A refused pointer must be left untouched: both blocks are released by their real owners
        // at the end of the loop body.
        EXPECT_FALSE(allocator->TryDeallocate(heapBlock));
        EXPECT_FALSE(allocator->TryDeallocate(interior));

        EXPECT_TRUE(allocator->TryDeallocate(ptr));
        EXPECT_FALSE(allocator->Contains(ptr));
        other.Deallocate(interior);
        std::free(heapBlock);
    }
    EXPECT_STREQ("IOS new_delete", newDelete.GetName());
    EXPECT_EQ(0u, newDelete.GetAllocatedMemorySize()); // it keeps no counters
}

TEST(IphoneNewLabelAllocator, ReallocationKeepsContentsAndAlignment)
{
    IphoneNewLabelAllocator allocator;
    for (int align : {16, 64, 256})
    {
        SCOPED_TRACE(align);
        char* ptr = static_cast<char*>(allocator.Allocate(32, align));
        ASSERT_TRUE(IsAligned(ptr, align));
        std::memset(ptr, 0x5a, 32);
        char* moved = static_cast<char*>(allocator.Reallocate(ptr, 100000, align));
        ASSERT_NE(nullptr, moved);
        EXPECT_TRUE(IsAligned(moved, align));
        EXPECT_TRUE(allocator.Contains(moved));
        // If the block grew in place, the old address is still a live block, so it may be tested
        // as gone only after a move.
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(0x5a, moved[i]);
        // A resize to 0 still answers a block.
        moved = static_cast<char*>(allocator.Reallocate(moved, 0, align));
        ASSERT_NE(nullptr, moved);
        EXPECT_TRUE(allocator.Contains(moved));
        // The block from the resize to 0 is a live one and has to be freed like any other.
        allocator.Deallocate(moved);
    }
}
