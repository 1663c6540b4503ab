/*
 * Tests the pool that hands out fixed-size blocks cut from larger chunks, called bubbles in its
 * interface. Most tests build a local pool on a memory label and watch the bubble count, which
 * rises when a chunk is added and falls to zero on DeallocateAll. The accounting tests read the
 * label's allocator before and after, so they compare differences and not absolute totals. The
 * static pool test tears down shared state and has to set it up again before it ends.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Tests/Runtime/Allocator/AllocatorTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

class MemoryPoolTest : public RuntimeFixture
{
};

TEST_F(MemoryPoolTest, BlocksPerBubbleAndGrowth)
{
    // Blocks per chunk is a whole division: 1024 / 24 gives 42 blocks and leaves 16 bytes unused,
    // while 1000 / 100 fits exactly.
    struct Case { int blockSize; int bubbleSize; int allocSize; int blocksPerBubble; };
    const Case cases[] = {
        {2, 1024, MemoryPool::kMinBlockSize, 1024 / MemoryPool::kMinBlockSize}, // room for the free-list link
        {24, 1024, 24, 42},
        {100, 1000, 100, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        MemoryPool pool(true, "test", c.blockSize, c.bubbleSize, kMemPoolAlloc);
        EXPECT_EQ(c.allocSize, pool.GetAllocSize());
        EXPECT_EQ(c.blocksPerBubble, pool.GetBlocksPerBubble());
        // Constructing the pool takes no chunk; the first Allocate does.
        EXPECT_EQ(0u, pool.GetBubbleCount());

        char* first = static_cast<char*>(pool.Allocate());
        EXPECT_EQ(first + c.allocSize, pool.Allocate()); // handed out upwards from the chunk start
        // Two blocks are already out, so counting from 2 uses up exactly the first chunk and the
        // request after the loop is the one that needs another.
        for (int i = 2; i < c.blocksPerBubble; ++i)
            ASSERT_NE(nullptr, pool.Allocate());
        EXPECT_EQ(1u, pool.GetBubbleCount());
        EXPECT_NE(nullptr, pool.Allocate()); // one more adds a chunk
        EXPECT_EQ(2u, pool.GetBubbleCount());
    }
}

TEST_F(MemoryPoolTest, FreedBlocksAreReusedLastFreedFirst)
{
    MemoryPool pool(false, "test", 32, 4096, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    // Freeing null must leave the free list alone, or the next Allocate would not return b.
    pool.Deallocate(nullptr);
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_EQ(1u, pool.GetBubbleCount());
}

TEST_F(MemoryPoolTest, RequestsLargerThanABlockAreRefused)
{
    MemoryPool pool(false, "test", 24, 1024, kMemPoolAlloc);
    LogCapture capture;
    EXPECT_EQ(nullptr, pool.Allocate(25));
    ASSERT_EQ(1u, capture.EntryCount());
    EXPECT_EQ("requested larger amount than block size! requested: 25, blocksize: 24", capture.Entries()[0].message);
    EXPECT_EQ(kError, capture.Entries()[0].mode);
    EXPECT_EQ(144, capture.Entries()[0].line);
    EXPECT_NE(nullptr, pool.Allocate(10)); // smaller requests get a whole block
}

TEST_F(MemoryPoolTest, ChunksComeFromTheLabelAndGoBackOnlyAllAtOnce)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTexture);
    const size_t before = allocator->GetAllocatedMemorySize();
    {
        MemoryPool pool(false, "test", 64, 4096, kMemTexture);
        void* block = pool.Allocate();
        // 4096 / 64 gives 64 blocks per chunk. With the block taken above, the loop brings the
        // requests to 65, so the last one opens the second chunk.
        for (int i = 0; i < 64; ++i)
            pool.Allocate();
        EXPECT_EQ(2u, pool.GetBubbleCount());
        // The chunks and the list of chunks are under the pool's label.
        EXPECT_EQ(before + 2 * 4096 + 2 * sizeof(void*), allocator->GetAllocatedMemorySize());
        // A freed block returns to the pool's own list, so the label's total does not move.
        pool.Deallocate(block);
        EXPECT_EQ(before + 2 * 4096 + 2 * sizeof(void*), allocator->GetAllocatedMemorySize());

        pool.DeallocateAll();
        EXPECT_EQ(0u, pool.GetBubbleCount());
        // The chunks are gone, but the list of chunks keeps its room for two pointers until the
        // pool is destroyed.
        EXPECT_EQ(before + 2 * sizeof(void*), allocator->GetAllocatedMemorySize());
        EXPECT_NE(nullptr, pool.Allocate());
    }
    EXPECT_EQ(before, allocator->GetAllocatedMemorySize());
}

TEST_F(MemoryPoolTest, ARefusedChunkIsReportedAfterTheManagersReport)
{
    RefusingAllocator refusing(MemLabelIdentifier(kMemLabelCount + 3));
    {
        MemoryPool pool(false, "test", 16, 1024, refusing.GetLabel());
        LogCapture capture;
        EXPECT_EQ(nullptr, pool.Allocate());
        ASSERT_EQ(2u, capture.EntryCount());
        EXPECT_EQ(0u, capture.Entries()[0].message.find("Could not allocate memory: System out of memory!\n"));
        EXPECT_EQ("out of memory!", capture.Entries()[1].message);
        EXPECT_EQ(125, capture.Entries()[1].line);
        EXPECT_EQ(0u, pool.GetBubbleCount());
    }
}

TEST_F(MemoryPoolTest, StaticPoolsAreDestroyedAtCleanup)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemPoolAlloc);
    // This count already includes the list of static pools, which is why it drops to before - 1
    // after StaticDestroy and returns to before with StaticInitialize.
    const size_t before = allocator->GetNumberOfAllocations();
    MemoryPool* pool = QUARN_NEW(MemoryPool, kMemPoolAlloc)(false, "static", 32, 1024, kMemPoolAlloc);
    // Registering hands the pool over: StaticDestroy deletes it, so the test neither frees it nor
    // touches the pointer afterwards.
    MemoryPool::RegisterStaticMemoryPool(pool);
    pool->Allocate();
    EXPECT_LT(before, allocator->GetNumberOfAllocations());

    MemoryPool::StaticDestroy(); // what run-time clean-up does
    EXPECT_EQ(before - 1, allocator->GetNumberOfAllocations()); // the list of pools went too
    MemoryPool::StaticInitialize();
    EXPECT_EQ(before, allocator->GetNumberOfAllocations());
}
