/*
 * Tests the memory manager through its whole life: the fallback heap before the run-time starts,
 * the allocator bound to each label while it runs, and what is left after it stops. Most checks
 * allocate through a label, ask the manager which allocator owns the address, and compare that
 * allocator's counters with a baseline taken just before. Tests that derive from the fixture
 * expect an active manager, while the plain ones start inactive and open a ScopedRuntime where
 * they need one. The manager, its fallback heap and the external allocation records are
 * process-wide, so each test has to give back what it takes unless keeping it is the point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "QuarnConfig.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Tests/Runtime/Allocator/AllocatorTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

#if QUARN_SANITIZE_ADDRESS
// The out-of-memory tests ask the C heap for impossible sizes; it must answer null, not stop.
extern "C" const char* __asan_default_options();
// AddressSanitizer calls this hook while it starts, before main, so the options hold for the whole
// test binary. A colon separates the two options.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:intercept_tls_get_addr=0"; }
#endif

namespace
{
// Looks the owner up by address alone, with no label. Tests also pass blocks they have already
// freed, to see that nobody claims them. The word for no owner keeps string comparisons away from
// a null pointer.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(ptr);
    return owner ? owner->GetName() : "none";
}

// Lies 14 above the label count, so it is a custom label with no allocator bound to it by default.
const MemLabelId kCustomLabel(MemLabelIdentifier(kMemLabelCount + 14));
}

// ---------------------------------------------------------------------------------------------
// Before the run-time starts (and after it ends) the fallback heap serves every label.

TEST(MemoryManager, BeforeActivationEveryLabelUsesTheFallbackHeap)
{
    MemoryManager& manager = GetMemoryManager();
    // The test means nothing with a run-time active, so it stops here in that case.
    ASSERT_FALSE(manager.IsActive());
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    EXPECT_STREQ("ALLOC_FALLBACK", fallback->GetName());
    // Once the manager is active these five labels lead to five different allocators; here all
    // must give the same pointer.
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemNewDelete, kMemTexture, kMemBaseObject})
    {
        EXPECT_EQ(fallback, manager.GetAllocator(label)) << label.label;
        void* ptr = QUARN_MALLOC(label, 40);
        EXPECT_TRUE(fallback->Contains(ptr)) << label.label;
        QUARN_FREE(label, ptr);
    }
    // The fallback serves the fixed labels only. The count itself and anything above it get null,
    // even while the manager is inactive.
    EXPECT_EQ(nullptr, manager.GetAllocator(MemLabelId(kMemLabelCount)));
    EXPECT_EQ(nullptr, manager.GetAllocator(kCustomLabel));

    // A pointer no allocator claims is left alone while inactive (it is freed here, once).
    void* foreign = std::malloc(32);
    QUARN_FREE(kMemDefault, foreign);
    // This free is right only because the call above did nothing. With an active manager the same
    // macro hands an unclaimed block to the C heap, as a later test relies on.
    std::free(foreign);
}

TEST(MemoryManager, BlocksFromBeforeActivationAreFreedAfterIt)
{
    // Both blocks must be made before the ScopedRuntime below, so that the fallback heap holds
    // them when the manager takes over.
    void* early = QUARN_MALLOC(kMemDefault, 100);
    void* earlyResized = QUARN_MALLOC(kMemBaseObject, 64);
    std::memset(earlyResized, 7, 64);
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    {
        ScopedRuntime runtime;
        EXPECT_STREQ("ALLOC_FALLBACK", OwnerName(early));
        size_t before = fallback->GetAllocatedMemorySize();
        QUARN_FREE(kMemDefault, early);
        // The figure falls by exactly the 100 bytes requested, so the counter leaves out headers
        // and rounding.
        EXPECT_EQ(before - 100, fallback->GetAllocatedMemorySize());

        // Resizing moves it into the label's own allocator.
        before = fallback->GetAllocatedMemorySize();
        unsigned char* moved = static_cast<unsigned char*>(QUARN_REALLOC_(kMemBaseObject, earlyResized, 200));
        EXPECT_EQ(before - 64, fallback->GetAllocatedMemorySize());
        EXPECT_STREQ("ALLOC_GAMEOBJECT", OwnerName(moved));
        // Only the first 64 bytes have known contents; the other 136 of the resized block are
        // unspecified. ASSERT stops at the first wrong byte.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(7, moved[i]);
        QUARN_FREE(kMemBaseObject, moved);
    }
    // Leaving the scope ended the run-time, and the label that led to ALLOC_GAMEOBJECT a moment
    // ago leads to the fallback again.
    EXPECT_FALSE(GetMemoryManager().IsActive());
    EXPECT_EQ(GetMemoryManager().GetFallbackAllocator(), GetMemoryManager().GetAllocator(kMemBaseObject));
}

// ---------------------------------------------------------------------------------------------

class MemoryManagerTest : public RuntimeFixture
{
};

// Checks the binding three ways for each row: the allocator looked up by label, the owner found by
// address, and that allocator's own Contains must agree.
TEST_F(MemoryManagerTest, EveryLabelReachesItsBoundAllocator)
{
    struct Case { MemLabelId label; const char* allocator; };
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"}, {kMemPermanent, "ALLOC_DEFAULT"}, {kMemManager, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"}, {kMemString, "ALLOC_DEFAULT"}, {kMemWinRTTLS, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"}, {kMemVertexData, "ALLOC_GFX"}, {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"}, {kMemBatchedGeometry, "ALLOC_GFX"}, {kMemTexture, "ALLOC_GFX"},
        {kMemProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
    };
    MemoryManager& manager = GetMemoryManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        EXPECT_STREQ(c.allocator, manager.GetAllocator(c.label)->GetName());
        void* ptr = QUARN_MALLOC(c.label, 48);
        EXPECT_STREQ(c.allocator, OwnerName(ptr));
        EXPECT_TRUE(manager.GetAllocator(c.label)->Contains(ptr));
        QUARN_FREE(c.label, ptr);
        if (c.label.label != kMemStaticStringId) // the fallback heap claims every address of its pools
        {
            // Holds straight after the free, so a freed block must stop being claimed at once,
            // even though its address may still lie in memory the allocator keeps.
            EXPECT_STREQ("none", OwnerName(ptr));
        }
    }

    // The order is part of the check. ALLOC_TEMP_THREAD and ALLOC_FALLBACK serve labels in the
    // table above but are not among the indexed allocators.
    const char* mainAllocators[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    ASSERT_EQ(5, manager.GetAllocatorCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(mainAllocators[i], manager.GetAllocatorAtIndex(i)->GetName());
}

TEST_F(MemoryManagerTest, AlignmentIsRoundedUpToSixteen)
{
    // The four labels stand for four allocators: the default one, the thread's stack, the one for
    // operator new and the fallback heap.
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemNewDelete, kMemStaticString})
    {
        for (int align : {1, 4, 16, 32, 64, 256})
        {
            SCOPED_TRACE(::testing::Message() << GetMemLabelName(label) << " " << align);
            // Requests for 1 and 4 must come out as multiples of 16, while 256 must be a true
            // multiple of 256.
            void* ptr = QUARN_MALLOC_ALIGNED(label, 24, align);
            EXPECT_TRUE(IsAligned(ptr, size_t(align < 16 ? 16 : align)));
            // Growing from 24 to 3000 bytes must not lose the alignment, whether the block moves
            // or not.
            ptr = QUARN_REALLOC_ALIGNED(label, ptr, 3000, align);
            EXPECT_TRUE(IsAligned(ptr, size_t(align < 16 ? 16 : align)));
            QUARN_FREE(label, ptr);
        }
    }
}

TEST_F(MemoryManagerTest, ABlockFreedWithTheWrongLabelIsFreedByItsOwner)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* gameObjects = manager.GetAllocator(kMemBaseObject);
    BaseAllocator* gfx = manager.GetAllocator(kMemTexture);
    // A baseline is needed because the run-time may already hold objects of its own here.
    // ALLOC_GFX is compared with plain 0 below, so this test also relies on the fixture leaving
    // that allocator without blocks.
    const size_t before = gameObjects->GetNumberOfAllocations();

    void* ptr = QUARN_MALLOC(kMemBaseObject, 80);
    EXPECT_EQ(before + 1, gameObjects->GetNumberOfAllocations());
    // The label is only where the search begins. The block must leave the counters of the
    // allocator that made it, and those of the named one must not move.
    QUARN_FREE(kMemTexture, ptr);
    EXPECT_EQ(before, gameObjects->GetNumberOfAllocations());
    EXPECT_EQ(0u, gfx->GetNumberOfAllocations());

    // TempAlloc on a block of another allocator: the stack does not hold it, label Default does not
    // either, and the search finds the owner.
    ptr = QUARN_MALLOC(kMemBaseObject, 80);
    QUARN_FREE(kMemTempAlloc, ptr);
    EXPECT_EQ(before, gameObjects->GetNumberOfAllocations());

    // A block of the C heap that no allocator claims goes back to the C heap.
    QUARN_FREE(kMemDefault, std::malloc(64));
}

TEST_F(MemoryManagerTest, ReallocationMovesABlockIntoItsLabelsAllocator)
{
    char* ptr = static_cast<char*>(QUARN_MALLOC(kMemDefault, 32));
    // The text has 31 characters, so 32 bytes include the terminating null. That lets the moved
    // block be read as a string below.
    std::memcpy(ptr, "contents that must survive.....", 32);
    char* moved = static_cast<char*>(QUARN_REALLOC_(kMemVertexData, ptr, 4096));
    EXPECT_STREQ("ALLOC_GFX", OwnerName(moved));
    EXPECT_EQ(std::string("contents that must survive....."), std::string(moved));
    // The old address must no longer be claimed: moving to another allocator copies the contents
    // and also releases the old block.
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(ptr));
    QUARN_FREE(kMemVertexData, moved);
}

TEST_F(MemoryManagerTest, TempAllocComesFromTheThreadsStack)
{
    // The stack belongs to the calling thread, so this pointer describes only allocations made on
    // the test's own thread.
    StackAllocator* stack = GetMemoryManager().GetThreadTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
    void* small = QUARN_MALLOC(kMemTempAlloc, 256);
    EXPECT_TRUE(stack->InBlock(small));
    small = QUARN_REALLOC_(kMemTempAlloc, small, 512); // the last allocation grows in place
    EXPECT_TRUE(stack->InBlock(small));

    // Larger than the main thread's stack: the overflow goes to "ALLOC_DEFAULT".
    void* big = QUARN_MALLOC(kMemTempAlloc, MemoryManager::kMainThreadTempSize + 1);
    // One byte more than the whole stack can never fit, however empty the stack is. The overflow
    // counter carries the full request until the block is freed, then returns to 0.
    EXPECT_FALSE(stack->InBlock(big));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(big));
    EXPECT_EQ(MemoryManager::kMainThreadTempSize + 1, stack->GetOverflowBytes());
    QUARN_FREE(kMemTempAlloc, big);
    EXPECT_EQ(0u, stack->GetOverflowBytes());
    // Freed last, as it was allocated first. An empty stack afterwards shows that neither the
    // resize in place nor the overflow block left anything behind.
    QUARN_FREE(kMemTempAlloc, small);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(MemoryManagerTest, TheThreadsHeapAllocationCountLeavesOutTempAllocThatFitsItsStack)
{
    // The counter only grows, so each check is an offset from this start and not an absolute
    // number.
    const uint64_t start = GetThreadHeapAllocationCount();
    void* small = QUARN_MALLOC(kMemTempAlloc, 256);
    small = QUARN_REALLOC_(kMemTempAlloc, small, 512);
    EXPECT_EQ(start, GetThreadHeapAllocationCount()) << "both fit the stack";

    void* slab = QUARN_MALLOC(kMemDefault, 64);
    void* large = QUARN_MALLOC(kMemDefault, 1 << 20);
    // A resize on the heap counts as one more allocation: two allocations and this one make start
    // + 3.
    slab = QUARN_REALLOC_(kMemDefault, slab, 128);
    EXPECT_EQ(start + 3, GetThreadHeapAllocationCount());
    void* overflow = QUARN_MALLOC(kMemTempAlloc, MemoryManager::kMainThreadTempSize + 1);
    EXPECT_EQ(start + 4, GetThreadHeapAllocationCount()) << "TempAlloc beyond the stack is heap";

    QUARN_FREE(kMemTempAlloc, overflow);
    QUARN_FREE(kMemDefault, large);
    QUARN_FREE(kMemDefault, slab);
    EXPECT_EQ(start + 4, GetThreadHeapAllocationCount()) << "frees do not count";

    uint64_t otherThread = 0;
    // A new thread starts from 0, so its count is compared with plain 1: one allocation, and a
    // free that adds nothing. The result is read only after the join.
    std::thread other([&] {
        QUARN_FREE(kMemDefault, QUARN_MALLOC(kMemDefault, 64));
        otherThread = GetThreadHeapAllocationCount();
    });
    other.join();
    EXPECT_EQ(1u, otherThread) << "each thread counts its own";
    QUARN_FREE(kMemTempAlloc, small);
}

// Enough blocks of one class to fill several slabs, so that the allocation calls take both their
// inline paths and the allocator's (a new slab; a free into a full slab or one it empties), and a
// free on another thread. Every figure of the label's allocator must come out as if one path counted.
TEST_F(MemoryManagerTest, LabelFiguresAreExactWhicheverPathServesTheBlocks)
{
    // 4000 blocks of 40 bytes make 160000 bytes. The size checks expect that sum of the requested
    // sizes, not sizes rounded up to a class.
    const size_t kSize = 40;
    const int kBlocks = 4000;
    std::vector<void*> blocks(kBlocks);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemGeometry);
    const size_t countBefore = allocator->GetNumberOfAllocations();
    const size_t sizeBefore = allocator->GetAllocatedMemorySize();
    const size_t peakBefore = allocator->GetPeakAllocatedMemorySize();
    // Read after the vector has its storage, so only the 4000 allocations of the loop below fall
    // between the two readings.
    const uint64_t heapCountBefore = GetThreadHeapAllocationCount();

    for (void*& ptr : blocks)
        ptr = QUARN_MALLOC(kMemGeometry, kSize);
    EXPECT_EQ(heapCountBefore + kBlocks, GetThreadHeapAllocationCount());
    EXPECT_EQ(countBefore + kBlocks, allocator->GetNumberOfAllocations());
    EXPECT_EQ(sizeBefore + kBlocks * kSize, allocator->GetAllocatedMemorySize());
    // The peak covers the allocator's whole life. If something earlier went higher than this test
    // does, that older value must stay.
    const size_t peak = std::max(peakBefore, sizeBefore + kBlocks * kSize);
    EXPECT_EQ(peak, allocator->GetPeakAllocatedMemorySize());

    // Oldest first: the first free of each full slab and the last block of each go the long way. A
    // tenth are freed under another slab-backed label: their own allocator counts them.
    BaseAllocator* defaults = GetMemoryManager().GetAllocator(kMemDefault);
    const size_t defaultCount = defaults->GetNumberOfAllocations();
    const size_t defaultSize = defaults->GetAllocatedMemorySize();
    for (int i = 0; i < kBlocks / 2; ++i)
        QUARN_FREE(i % 10 == 0 ? kMemDefault : kMemGeometry, blocks[i]);
    // 200 of the 2000 blocks freed above named kMemDefault. Its allocator must show no trace of
    // them, neither in the count nor in the bytes.
    EXPECT_EQ(defaultCount, defaults->GetNumberOfAllocations());
    EXPECT_EQ(defaultSize, defaults->GetAllocatedMemorySize());
    std::thread other([&] {
        for (int i = kBlocks / 2; i < kBlocks * 3 / 4; ++i)
            QUARN_FREE(kMemGeometry, blocks[i]);
    });
    // The join must come before the figures are read, or the other thread's frees might still be
    // under way.
    other.join();
    // 2000 blocks were freed on this thread and 1000 on the other, which leaves 1000 blocks and
    // 40000 bytes above the baseline.
    EXPECT_EQ(countBefore + kBlocks / 4, allocator->GetNumberOfAllocations());
    EXPECT_EQ(sizeBefore + kBlocks / 4 * kSize, allocator->GetAllocatedMemorySize());

    // Made again up to the old high: the peak does not move.
    for (int i = 0; i < kBlocks * 3 / 4; ++i)
        blocks[i] = QUARN_MALLOC(kMemGeometry, kSize);
    // The 3000 freed slots were filled again, so 4000 blocks are live once more: equal to the old
    // high and not above it.
    EXPECT_EQ(peak, allocator->GetPeakAllocatedMemorySize());
    for (void* ptr : blocks)
        QUARN_FREE(kMemGeometry, ptr);
    EXPECT_EQ(countBefore, allocator->GetNumberOfAllocations());
    EXPECT_EQ(sizeBefore, allocator->GetAllocatedMemorySize());
    // Freeing everything brings the count and the size back to the baseline but never lowers the
    // peak.
    EXPECT_EQ(peak, allocator->GetPeakAllocatedMemorySize());
}

TEST_F(MemoryManagerTest, TempAllocOnAThreadWithoutAStackUsesLabelDefault)
{
    BaseAllocator* defaults = GetMemoryManager().GetAllocator(kMemDefault);
    const size_t before = defaults->GetNumberOfAllocations();
    // The thread writes its results into these flags, and the main thread reads them after the
    // join.
    bool servedByDefault = false, resizedByDefault = false;
    std::thread plain([&] {
        // Not an engine thread: it never ran the per-thread initialise.
        EXPECT_EQ(nullptr, GetMemoryManager().GetThreadTempAllocator()->GetCurrentAllocator());
        // With no stack on this thread the request falls through to the allocator of kMemDefault,
        // and the resize and the free have to find the block there as well.
        char* ptr = static_cast<char*>(QUARN_MALLOC(kMemTempAlloc, 100));
        servedByDefault = defaults->Contains(ptr);
        std::memset(ptr, 3, 100);
        ptr = static_cast<char*>(QUARN_REALLOC_(kMemTempAlloc, ptr, 5000));
        // Index 99 is the last byte that was set before the resize, so the value 3 there shows
        // that the copy reached the end of the old contents.
        resizedByDefault = defaults->Contains(ptr) && ptr[99] == 3;
        QUARN_FREE(kMemTempAlloc, ptr);
    });
    plain.join();
    EXPECT_TRUE(servedByDefault);
    EXPECT_TRUE(resizedByDefault);
    EXPECT_EQ(before, defaults->GetNumberOfAllocations());
}

TEST_F(MemoryManagerTest, SetTempAllocatorSizeResizesTheCallersStack)
{
    // The pointer is taken before the resize and asked again after it, so the call must keep the
    // same StackAllocator object and change only its block.
    StackAllocator* stack = GetMemoryManager().GetThreadTempAllocator()->GetCurrentAllocator();
    GetMemoryManager().SetTempAllocatorSize(262144);
    EXPECT_EQ(262144u, stack->GetBlockSize());
    EXPECT_EQ(262144u, stack->GetReservedSizeTotal());
}

// ---------------------------------------------------------------------------------------------

TEST_F(MemoryManagerTest, OutOfMemoryIsReportedWithTheLabelName)
{
    // Must live until the last request under the custom label. It refuses even the 64 bytes asked
    // for below, so that label fails without any need for an impossible size.
    RefusingAllocator refusing(kCustomLabel);
    // Half of the size range is far more than any heap can give, yet it leaves room to add an
    // alignment or a header without wrapping round to a small number.
    const size_t impossible = SIZE_MAX / 2;

    struct Case { MemLabelId label; const char* name; };
    const Case cases[] = {{kMemTexture, "Texture"}, {kMemDefault, "Default"}, {kCustomLabel, "Custom"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so exactly one entry is expected every time.
        LogCapture capture;
        const int line = __LINE__ + 1;
        EXPECT_EQ(nullptr, malloc_internal(impossible, 32, c.label, kAllocateOptionNone, "Somewhere.cpp", line));
        // ASSERT, because the next line reads the first entry.
        ASSERT_EQ(1u, capture.EntryCount());
        const CapturedLogEntry entry = capture.Entries()[0];
        // Only the start of the report is compared as a whole, up to the first figure that depends
        // on what the run-time has allocated. The later allocators are looked up by their
        // headings.
        const std::string head = "Could not allocate memory: System out of memory!\n"
                                 "Trying to allocate: " + std::to_string(impossible) + "B with 32 alignment. MemoryLabel: " + c.name + "\n"
                                 "Allocation happend at: Line:" + std::to_string(line) + " in Somewhere.cpp\n"
                                 "Memory overview\n\n"
                                 "\n[ ALLOC_DEFAULT ] used: ";
        EXPECT_EQ(head, entry.message.substr(0, head.size()));
        EXPECT_NE(std::string::npos, entry.message.find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"));
        EXPECT_NE(std::string::npos, entry.message.find("\n[ ALLOC_PROFILER ] used: "));
        EXPECT_EQ(0x8011, entry.mode);
        // This is the line stored in the log entry itself; the caller's line appears only in the
        // message text.
        EXPECT_EQ(920, entry.line);
        EXPECT_EQ(LogType_Error, entry.type);
        // The console got the report before the log entry.
        EXPECT_EQ(0u, capture.ConsoleText().find(entry.message));
    }

    // With kAllowNullResult a failure is an expected answer: the caller gets null and nothing may
    // be logged, for an allocation or for a resize.
    LogCapture quiet;
    EXPECT_EQ(nullptr, malloc_internal(impossible, 16, kMemTexture, kAllowNullResult, __FILE__, __LINE__));
    EXPECT_EQ(nullptr, malloc_internal(64, 16, kCustomLabel, kAllowNullResult, __FILE__, __LINE__));
    void* ptr = QUARN_MALLOC(kMemDefault, 16);
    // The result is not assigned to ptr, because a null there would lose the block that is still
    // valid.
    EXPECT_EQ(nullptr, realloc_internal(ptr, impossible, 16, kMemDefault, kAllowNullResult, __FILE__, __LINE__));
    EXPECT_EQ(0u, quiet.EntryCount());
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(ptr)); // a refused resize keeps the old block
    QUARN_FREE(kMemDefault, ptr);
}

TEST_F(MemoryManagerTest, ExternalAllocationsAreRecordedOnce)
{
    // Only the addresses of these two variables are used, as keys for the records.
    int texture = 0, buffer = 0;
    // A related id of 0 is replaced by the address itself, while any other value, such as 77 for
    // the buffer, is stored as given. Both are checked below.
    register_external_gfx_allocation(&texture, 4096, 0, "Texture.cpp", 10);
    register_external_gfx_allocation(&buffer, 256, 77, "Buffer.cpp", 20);

    LogCapture capture;
    // The same address with another size and place. This must log one error that names both
    // callers and leave the first record as it was.
    register_external_gfx_allocation(&texture, 100, 0, "Other.cpp", 30);
    char expected[256];
    // The expected text is formatted at run time because the address changes between runs and the
    // form of %p differs between C libraries.
    std::snprintf(expected, sizeof(expected), "allocation 0x%p already registered @ Texture.cpp:l10 size 4096; now calling from Other.cpp:l30 size 100?", static_cast<void*>(&texture));
    ASSERT_EQ(1u, capture.EntryCount());
    EXPECT_EQ(expected, capture.Entries()[0].message);
    EXPECT_EQ(1151, capture.Entries()[0].line);

    ExternalAllocInfo info;
    ASSERT_TRUE(GetExternalGfxAllocation(&texture, &info));
    EXPECT_EQ(4096u, info.size); // the first record stays
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&texture), info.relatedID);
    ASSERT_TRUE(GetExternalGfxAllocation(&buffer, &info));
    EXPECT_EQ(77u, info.relatedID);

    register_external_gfx_deallocation(&texture, "Texture.cpp", 11);
    register_external_gfx_deallocation(&texture, "Texture.cpp", 12); // unknown now: ignored
    register_external_gfx_deallocation(nullptr, "Texture.cpp", 13);
    EXPECT_FALSE(GetExternalGfxAllocation(&texture, &info));
    // Removed so that no record of this test's local variables is left behind.
    register_external_gfx_deallocation(&buffer, "Buffer.cpp", 21);
}

// The records live in the profiler allocator, which a stopping manager destroys.
TEST(MemoryManager, ExternalAllocationRecordsEndWithTheManagerAndANewOneStartsEmpty)
{
    int texture = 0, buffer = 0;
    {
        ScopedRuntime first;
        // Deliberately not deregistered: the record must vanish with the first manager, not
        // through a call.
        register_external_gfx_allocation(&texture, 4096, 0, "Texture.cpp", 10);
    }
    ScopedRuntime second;
    ExternalAllocInfo info;
    // The same address is asked for again under the second manager. It must start with no records
    // and still accept new ones.
    EXPECT_FALSE(GetExternalGfxAllocation(&texture, &info)) << "a record of the stopped manager";
    register_external_gfx_allocation(&buffer, 256, 0, "Buffer.cpp", 20);
    ASSERT_TRUE(GetExternalGfxAllocation(&buffer, &info));
    EXPECT_EQ(256u, info.size);
    register_external_gfx_deallocation(&buffer, "Buffer.cpp", 21);
}

// A process-wide table keeps its blocks across a run-time restart (the texture-id table's 512-byte
// bucket array was handed out again by the next run's slabs and overwritten). Kept for the process,
// as the table is: a static, so that the leak checker sees them reachable.
TEST(MemoryManager, BlocksKeptAcrossARestartAreNotHandedOutAgain)
{
    const size_t sizes[] = {512, 16, 4096};
    // Never freed, neither by this test nor when the first run-time ends; the second one must
    // treat the memory as taken.
    static unsigned char* kept[3];
    {
        ScopedRuntime first;
        for (size_t k = 0; k < 3; ++k)
        {
            kept[k] = static_cast<unsigned char*>(QUARN_MALLOC(kMemSTL, sizes[k]));
            std::memset(kept[k], 0x5a, sizes[k]);
        }
    }
    ScopedRuntime second;
    // Holds every block of the second run until the end. Freeing them along the way would let the
    // same few addresses be reused and leave most of the pool untried.
    std::vector<void*> later;
    for (size_t size : sizes)
    {
        // Blocks enough to take many 64 KiB slabs of the class from the pool.
        for (size_t i = 0; i < 16 * 65536 / size; ++i)
        {
            later.push_back(QUARN_MALLOC(kMemSTL, size));
            // Filled with another byte than the kept blocks. The address search below finds only
            // equal starting addresses; a block that merely overlaps a kept one shows up as a
            // changed byte.
            std::memset(later.back(), 0xa5, size);
        }
    }
    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(sizes[k]);
        EXPECT_EQ(later.end(), std::find(later.begin(), later.end(), kept[k]));
        EXPECT_TRUE(std::all_of(kept[k], kept[k] + sizes[k], [](unsigned char byte) { return byte == 0x5a; }));
    }
    for (void* ptr : later)
        QUARN_FREE(kMemSTL, ptr);
}

// ---------------------------------------------------------------------------------------------
// The process-wide operator new

#if QUARN_REPLACE_GLOBAL_NEW
TEST(MemoryManager, GlobalNewZeroGivesADistinctFourByteBlock)
{
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    // The byte counts below are read from the fallback heap, which serves operator new only while
    // the manager is inactive.
    ASSERT_FALSE(GetMemoryManager().IsActive());
    size_t before = fallback->GetAllocatedMemorySize();
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, b);
    // Two requests for zero bytes are each raised to 4, which makes 8 bytes together.
    EXPECT_EQ(before + 8, fallback->GetAllocatedMemorySize());
    EXPECT_EQ(4u, fallback->GetPtrSize(a));

    // The no-throw form asks for the size as given.
    before = fallback->GetAllocatedMemorySize();
    void* c = ::operator new(0, std::nothrow);
    // A zero request in this form adds no bytes, so the size stays where it was.
    EXPECT_EQ(before, fallback->GetAllocatedMemorySize());
    EXPECT_EQ(0u, fallback->GetPtrSize(c));
    ::operator delete(a);
    ::operator delete(b);
    ::operator delete(c);
}

TEST(MemoryManager, GlobalNewUsesLabelNewDeleteOnceActive)
{
    // Makes two blocks, the string object and its 100 characters, which are too many to fit inside
    // the object. Both come from the fallback heap and both go back there on delete.
    std::string* early = new std::string(100, 'x');
    EXPECT_STREQ("ALLOC_FALLBACK", OwnerName(early));
    {
        ScopedRuntime runtime;
        int* value = new int(5);
        EXPECT_STREQ("IOS new_delete", OwnerName(value));
        // An alignment of 64 is above what plain operator new promises, so the compiler calls the
        // form that takes an alignment. That form must use the same label.
        struct alignas(64) Wide { char bytes[64]; };
        Wide* wide = new Wide();
        EXPECT_TRUE(IsAligned(wide, 64));
        EXPECT_STREQ("IOS new_delete", OwnerName(wide));
        delete wide;
        delete value;
        // Only the address of the deleted int is looked up; the memory is not read.
        EXPECT_STREQ("none", OwnerName(value));
        delete early; // made before activation: found in the fallback heap
    }
}
#endif
