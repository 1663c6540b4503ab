/*
 * Tests the stack allocator behind temporary allocations and the wrapper that gives each engine
 * thread a stack of its own. Blocks follow one another with a header in front of each, requests
 * that do not fit go to the allocator of the overflow label, and an empty stack can be enlarged
 * later from the overflow peak it recorded. The first group drives a local StackAllocator
 * directly; the second goes through the memory manager and worker threads. Much of the behaviour
 * depends on the stack being empty, so the order of frees matters throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

// Overflow blocks go to label TempOverflow, which is "ALLOC_DEFAULT" once the runtime is up.
class StackAllocatorTest : public RuntimeFixture
{
protected:
    BaseAllocator* Overflow() { return GetMemoryManager().GetAllocator(kMemTempOverflow); }
};

TEST_F(StackAllocatorTest, ConsecutiveAllocationsFollowEachOtherWithHeaders)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD");
    const char* start = stack.GetBlockStart();
    void* first = stack.Allocate(100, 16);
    void* second = stack.Allocate(100, 16);
    // Offsets from the block start: header at 0, first block at 16, its rounded end at 128, second
    // header there, second block at 144.
    EXPECT_EQ(start + 16, first);
    EXPECT_EQ(start + 16 + 112 + 16, second); // 100 rounded up to 112, then the next header
    EXPECT_EQ(100u, stack.GetPtrSize(first));
    // The allocated size counts the bytes asked for, 100 + 100, without the rounding; the total
    // used adds one header per block.
    EXPECT_EQ(200u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(200u + 2 * StackAllocator::kHeaderSize, stack.GetAllocatorSizeTotalUsed());
    EXPECT_EQ(65536u, stack.GetReservedSizeTotal());

    // A larger alignment takes a larger header.
    void* aligned = stack.Allocate(8, 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 64);
    stack.Deallocate(aligned);
    stack.Deallocate(second);
    stack.Deallocate(first);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, SmallAlignmentsStillKeepHeadersAligned)
{
    StackAllocator stack(4096, "ALLOC_TEMP_THREAD");
    std::vector<void*> held;
    for (size_t size : {3u, 1u, 7u, 2u})
    {
        // The alignment of 1 is only a lower bound. The pointer must still be a multiple of the
        // header's alignment, while GetPtrSize reports the size asked for and not a rounded one.
        held.push_back(stack.Allocate(size, 1));
        EXPECT_TRUE(stack.Contains(held.back()));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(held.back()) % alignof(StackAllocator::Header));
        EXPECT_EQ(size, stack.GetPtrSize(held.back()));
    }
    // Frees go from the newest block to the oldest here; other orders have their own test below.
    std::reverse(held.begin(), held.end());
    for (void* p : held)
        stack.Deallocate(p);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, FreesInAnyOrderEmptyTheStack)
{
    std::vector<int> order = {0, 1, 2};
    // The order starts sorted and next_permutation returns false after the last arrangement, so
    // the body runs for all 3! = 6 orders, each with a new stack.
    do
    {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        StackAllocator stack(65536, "ALLOC_TEMP_THREAD");
        // Braced initializers are evaluated left to right, so blocks[0] lies lowest and blocks[2]
        // on top. In the order 0, 1, 2 the final free therefore has to recover the space of both
        // blocks below it.
        void* blocks[3] = {stack.Allocate(40, 16), stack.Allocate(500, 16), stack.Allocate(24, 32)};
        for (int i : order)
        {
            // A block that is still held must be recognised even after its neighbours have been
            // freed.
            EXPECT_TRUE(stack.Contains(blocks[i]));
            stack.Deallocate(blocks[i]);
        }
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
        EXPECT_EQ(0u, stack.GetNumberOfAllocations());
        // The space of blocks freed out of order came back: the next block starts at the bottom again.
        void* again = stack.Allocate(16, 16);
        EXPECT_EQ(stack.GetBlockStart() + 16, again);
        stack.Deallocate(again);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(StackAllocatorTest, WhatDoesNotFitOverflowsToTheDefaultAllocator)
{
    StackAllocator stack(4096, "ALLOC_TEMP_THREAD");
    void* inBlock = stack.Allocate(3000, 16);
    // The 3000 bytes and their header leave fewer than 1100 of the 4096 bytes, so 2000 cannot fit.
    void* overflow = stack.Allocate(2000, 16); // more than the room left
    ASSERT_NE(nullptr, overflow);
    // InBlock covers only the stack's own memory, while Contains also accepts a live overflow
    // block.
    EXPECT_FALSE(stack.InBlock(overflow));
    EXPECT_TRUE(Overflow()->Contains(overflow));
    EXPECT_TRUE(stack.IsOverflowAllocation(overflow));
    EXPECT_TRUE(stack.Contains(overflow));
    EXPECT_EQ(2000u, stack.GetOverflowBytes());
    EXPECT_EQ(2000u, stack.GetPtrSize(overflow));
    EXPECT_EQ(3000u, stack.GetAllocatedMemorySize()); // overflow blocks are counted by their allocator

    // Growing may move the block, so the pointer is replaced. The overflow count goes from 2000 to
    // 5000 and not to 7000, and the peak shows that the two sizes were never counted together.
    overflow = stack.Reallocate(overflow, 5000, 16);
    ASSERT_NE(nullptr, overflow);
    EXPECT_EQ(5000u, stack.GetOverflowBytes());
    EXPECT_EQ(5000u, stack.GetOverflowPeak());

    stack.Deallocate(overflow);
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    // The old pointer is only looked up here, not read, as its memory has been given back.
    EXPECT_FALSE(Overflow()->Contains(overflow));
    stack.Deallocate(inBlock);
}

TEST_F(StackAllocatorTest, ReallocateInPlaceOrMove)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD");
    char* bottom = static_cast<char*>(stack.Allocate(64, 16));
    char* last = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(bottom, 'b', 64);
    std::memset(last, 'l', 64);

    // The last allocation grows where it is.
    EXPECT_EQ(last, stack.Reallocate(last, 4000, 16));
    EXPECT_EQ(4000u, stack.GetPtrSize(last));
    // 64 for bottom plus the new 4000 for last; the earlier 64 of last is no longer counted.
    EXPECT_EQ(4064u, stack.GetAllocatedMemorySize());
    // One below it shrinks in place but must move to grow.
    EXPECT_EQ(bottom, stack.Reallocate(bottom, 32, 16));
    // Last sits directly above bottom, so 128 bytes cannot be had in place and the new block comes
    // from the top of the stack.
    char* moved = static_cast<char*>(stack.Reallocate(bottom, 128, 16));
    EXPECT_NE(bottom, moved);
    EXPECT_GT(moved, last);
    // Bottom had shrunk to 32 bytes before it moved, so only those are compared; nothing is
    // expected of the rest of the new block.
    EXPECT_EQ(std::string(32, 'b'), std::string(moved, 32));
    EXPECT_EQ(std::string(64, 'l'), std::string(last, 64));

    // The move released the old place of bottom. If it had not, the stack would not be empty after
    // these two frees.
    stack.Deallocate(moved);
    stack.Deallocate(last);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, ContainsTheBlockOnlyWhileNotEmpty)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD");
    // No request ever covers this address. Contains answers for the whole block as soon as
    // anything is allocated in it, not for single allocations.
    const char* inside = stack.GetBlockStart() + 1000;
    EXPECT_FALSE(stack.Contains(inside));
    void* ptr = stack.Allocate(16, 16);
    EXPECT_TRUE(stack.Contains(ptr));
    EXPECT_TRUE(stack.Contains(inside));
    stack.Deallocate(ptr);
    EXPECT_FALSE(stack.Contains(inside));
    EXPECT_FALSE(stack.Contains(ptr));
}

TEST_F(StackAllocatorTest, GrowsAfterOverflowOnlyWhenEmpty)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD");
    // This block keeps the stack in use, so growth has to wait; replacing the memory while it is
    // held would leave the pointer dangling.
    void* held = stack.Allocate(16, 16);
    void* overflow = stack.Allocate(100000, 16);
    EXPECT_EQ(100000u, stack.GetOverflowPeak());

    stack.FrameMaintenance(false); // an overflow block is alive and the stack is not empty
    EXPECT_EQ(65536u, stack.GetBlockSize());
    stack.Deallocate(overflow);
    stack.FrameMaintenance(false); // still not empty
    EXPECT_EQ(65536u, stack.GetBlockSize());
    stack.Deallocate(held);

    stack.FrameMaintenance(false);
    EXPECT_EQ(262144u, stack.GetBlockSize()); // smallest step of the series at least 65536 + 100000
    EXPECT_EQ(262144u, stack.GetReservedSizeTotal());
    // Growing uses up the recorded peak. If it stayed, the next maintenance call would enlarge the
    // stack again.
    EXPECT_EQ(0u, stack.GetOverflowPeak());
    stack.FrameMaintenance(false); // nothing overflowed since
    EXPECT_EQ(262144u, stack.GetBlockSize());

    // Past 2 MiB the series grows by 1 MiB steps.
    void* big = stack.Allocate(2500000, 16);
    // The block overflowed, and its peak outlives the free. 262144 + 2500000 = 2762144, which lies
    // between 2 MiB (2097152) and 3 MiB (3145728), so the next size is 3 MiB.
    stack.Deallocate(big);
    stack.ManageSize();
    EXPECT_EQ(3145728u, stack.GetBlockSize());
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Written by one worker and read by the test after WaitForExit, so it needs no lock. The defaults
// are the failing values: a worker that never ran fails the test.
struct WorkerResult
{
    StackAllocator* stack = nullptr;
    bool servedFromOwnStack = false;
    bool emptyAfterwards = false;
};

// Allocates through the temp label and records whether the calling thread's own stack served each
// block. The sizes of a run from 64 to 263, and each round ends with both blocks freed.
void* TempAllocWorker(void* user)
{
    WorkerResult* result = static_cast<WorkerResult*>(user);
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetThreadTempAllocator();
    result->stack = temp->GetCurrentAllocator();
    bool own = result->stack != nullptr;
    for (int i = 0; i < 200; ++i)
    {
        void* a = QUARN_MALLOC(kMemTempAlloc, 64 + i);
        void* b = QUARN_MALLOC(kMemTempAlloc, 16);
        // Own is false from the start when there is no stack, and the short-circuit then keeps the
        // null pointer from being used.
        own = own && result->stack->InBlock(a) && result->stack->InBlock(b);
        QUARN_FREE(kMemTempAlloc, a); // out of order: b pops both
        QUARN_FREE(kMemTempAlloc, b);
    }
    result->servedFromOwnStack = own;
    result->emptyAfterwards = result->stack && result->stack->IsEmpty();
    return nullptr;
}
}

class TLSAllocatorTest : public RuntimeFixture
{
};

TEST_F(TLSAllocatorTest, EveryEngineThreadHasItsOwnStack)
{
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetThreadTempAllocator();
    ASSERT_NE(nullptr, temp);
    StackAllocator* mainStack = temp->GetCurrentAllocator();
    ASSERT_NE(nullptr, mainStack);
    EXPECT_EQ(MemoryManager::kMainThreadTempSize, mainStack->GetBlockSize());
    // Only the main thread's stack exists at this point, so the sum over threads equals its size.
    EXPECT_EQ(MemoryManager::kMainThreadTempSize, temp->GetReservedSizeTotal());

    const int kThreads = 3;
    Thread threads[kThreads];
    WorkerResult results[kThreads];
    // Each thread gets its own element of results, which must stay alive until the threads have
    // been waited for.
    for (int i = 0; i < kThreads; ++i)
        threads[i].Run(TempAllocWorker, &results[i]);
    for (Thread& thread : threads)
        thread.WaitForExit();

    for (const WorkerResult& result : results)
    {
        // The stacks ended with their threads, so these pointers are compared but not followed.
        // The workers are not compared with each other, since a later stack may reuse the address
        // of one already gone.
        EXPECT_NE(nullptr, result.stack);
        EXPECT_NE(mainStack, result.stack);
        EXPECT_TRUE(result.servedFromOwnStack);
        EXPECT_TRUE(result.emptyAfterwards);
    }
    // The workers' stacks went with their threads.
    EXPECT_EQ(MemoryManager::kMainThreadTempSize, temp->GetReservedSizeTotal());
}

TEST_F(TLSAllocatorTest, StatisticsSumTheStacksOfLivingThreads)
{
    TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetThreadTempAllocator();
    void* mainBlock = QUARN_MALLOC(kMemTempAlloc, 100);

    // Holds the worker at the point where its block is alive: allocated tells the main thread that
    // the sums can be read, and mayFree lets the worker go on to free its block.
    struct Handshake
    {
        Semaphore allocated;
        Semaphore mayFree;
    } handshake;
    Thread worker;
    worker.Run([](void* user) -> void* {
        Handshake& handshake = *static_cast<Handshake*>(user);
        void* block = QUARN_MALLOC(kMemTempAlloc, 300);
        handshake.allocated.Signal();
        handshake.mayFree.WaitForSignal();
        QUARN_FREE(kMemTempAlloc, block);
        return nullptr;
    }, &handshake);
    handshake.allocated.WaitForSignal();

    // 100 bytes from the main thread and 300 from the worker, with one header in each stack.
    EXPECT_EQ(400u, temp->GetAllocatedMemorySize());
    EXPECT_EQ(400u + 2 * StackAllocator::kHeaderSize, temp->GetAllocatorSizeTotalUsed());
    EXPECT_EQ(MemoryManager::kMainThreadTempSize + MemoryManager::kWorkerThreadTempSize, temp->GetReservedSizeTotal());
    // This signal must come before WaitForExit, because the worker waits for it before it can end.
    handshake.mayFree.Signal();
    worker.WaitForExit();
    QUARN_FREE(kMemTempAlloc, mainBlock);
    EXPECT_EQ(0u, temp->GetAllocatedMemorySize());
}

TEST_F(TLSAllocatorTest, ASecondInstanceIsReported)
{
    LogCapture capture;
    {
        // The runtime's own instance is the first, so this one makes two. It is still constructed
        // and counted, and its destructor takes it off the count again.
        TLSAllocator<StackAllocator> second("second");
        EXPECT_EQ(2, TLSAllocator<StackAllocator>::GetNumberOfInstances());
    }
    EXPECT_EQ(1, TLSAllocator<StackAllocator>::GetNumberOfInstances());
    ASSERT_EQ(1u, capture.EntryCount());
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ("Only one instance of the TLS allocator is allowed because of TLS implementation", entry.message);
    EXPECT_EQ(kError, entry.mode);
    EXPECT_EQ(18, entry.line);
}
