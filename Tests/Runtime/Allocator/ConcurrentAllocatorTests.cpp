// The C-heap allocators used from many threads at once: ownership stays exact and the per-thread
// counters add up, also across threads that end while their blocks live on.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "QuarnConfig.h"

#if QUARN_SANITIZE_ADDRESS
// The sanitizer runtime's answer to "did you hand out this block" (its headers are not installed).
extern "C" int __sanitizer_get_ownership(const volatile void* ptr);
#endif

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/Internal/SlabHeap.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocator.h"

typedef QuarnDefaultAllocator<LowLevelAllocator> DefaultAllocator;

namespace
{
// Blocks on their way from one thread to another.
class BlockQueue
{
public:
    void Push(void* ptr)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(ptr);
        m_Changed.notify_all();
    }
    void* Pop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return !m_Blocks.empty(); });
        void* ptr = m_Blocks.front();
        m_Blocks.pop_front();
        return ptr;
    }
    void* TryPop()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Blocks.empty())
            return nullptr;
        void* ptr = m_Blocks.front();
        m_Blocks.pop_front();
        return ptr;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<void*> m_Blocks;
};

size_t SizeOf(int thread, int i)
{
    return size_t(16 + (i * 13 + thread * 7) % 300);
}
}

// Threads allocate, free their own blocks, free blocks other threads made, and keep some alive
// past their own end, while another thread reads the counters and asks about ownership. A second
// round of threads frees what the first left behind.
TEST(ConcurrentAllocators, AllocateFreeAndCrossThreadFreeKeepCountsExact)
{
    DefaultAllocator allocator("stress");
    IphoneNewLabelAllocator newDelete;
    BaseAllocator* allocators[] = {&allocator, &newDelete};
    const int kThreads = 4;
    const int kSteps = 3000;

    std::vector<BlockQueue> queues(kThreads);
    std::atomic<bool> done(false);
    std::thread reader([&] {
        while (!done.load())
        {
            // Values in flight are not checked, only that reading races with nothing.
            volatile size_t sink = allocator.GetAllocatedMemorySize() + allocator.GetNumberOfAllocations() +
                                   allocator.GetBookKeepingMemoryUsage() + allocator.GetPeakAllocatedMemorySize() +
                                   allocator.GetReservedSizeTotal();
            (void)sink;
            int stack = 0;
            EXPECT_FALSE(allocator.Contains(&stack));
            EXPECT_FALSE(newDelete.Contains(&stack));
        }
    });

    // Each thread leaves its last blocks for the next round: 20 per thread per allocator.
    std::vector<void*> leftovers[2];
    std::mutex leftoversMutex;
    size_t leftoverBytes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSteps; ++i)
            {
                BaseAllocator* a = allocators[i & 1];
                void* ptr = a->Allocate(SizeOf(t, i), 16);
                ASSERT_NE(nullptr, ptr);
                ASSERT_TRUE(a->Contains(ptr));
                if (i % 3 == 0)
                    queues[(t + 1) % kThreads].Push(ptr);     // the next thread frees it
                else if (i >= kSteps - 40)
                {
                    std::lock_guard<std::mutex> lock(leftoversMutex);
                    leftovers[i & 1].push_back(ptr);
                    if ((i & 1) == 0)
                        leftoverBytes += SizeOf(t, i);
                }
                else
                    ASSERT_TRUE(a->TryDeallocate(ptr));
                if (void* foreign = queues[t].TryPop())
                {
                    // Ownership decides which allocator frees it.
                    BaseAllocator* owner = allocator.Contains(foreign) ? static_cast<BaseAllocator*>(&allocator) : &newDelete;
                    ASSERT_TRUE(owner->TryDeallocate(foreign));
                    ASSERT_FALSE(owner->Contains(foreign));
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    done = true;
    reader.join();
    for (BlockQueue& queue : queues)
    {
        while (void* ptr = queue.TryPop())
            ASSERT_TRUE(allocator.TryDeallocate(ptr) || newDelete.TryDeallocate(ptr));
    }

    EXPECT_EQ(leftovers[0].size(), allocator.GetNumberOfAllocations());
    EXPECT_EQ(leftoverBytes, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(leftoverBytes + leftovers[0].size() * DefaultAllocator::GetBlockBookkeeping(), allocator.GetReservedSizeTotal());
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), leftoverBytes);

    // New threads take over the records of the ended ones and free their blocks.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < leftovers[0].size(); i += kThreads)
                EXPECT_TRUE(allocator.TryDeallocate(leftovers[0][i]));
            for (size_t i = size_t(t); i < leftovers[1].size(); i += kThreads)
                EXPECT_TRUE(newDelete.TryDeallocate(leftovers[1][i]));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedSizeTotal());
    for (void* ptr : leftovers[1])
        EXPECT_FALSE(newDelete.Contains(ptr));
}

// A block made on one thread and freed on another before the next is made: the peak is the one
// block, not the sum of everything the maker ever made.
TEST(ConcurrentAllocators, PeakOfAHandOffIsTheLiveBlock)
{
    DefaultAllocator allocator("hand-off");
    BlockQueue toConsumer;
    BlockQueue back;
    std::thread consumer([&] {
        for (int i = 0; i < 500; ++i)
        {
            allocator.Deallocate(toConsumer.Pop());
            back.Push(nullptr);
        }
    });
    for (int i = 0; i < 500; ++i)
    {
        toConsumer.Push(allocator.Allocate(100, 16));
        back.Pop();
    }
    consumer.join();
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(100u, allocator.GetPeakAllocatedMemorySize());
}

namespace
{
// Allocates and frees from its destructor, which runs while the thread ends.
struct LateUser
{
    DefaultAllocator* allocator = nullptr;
    void* early = nullptr;
    bool* done = nullptr;
    ~LateUser()
    {
        if (!allocator)
            return;
        void* late = allocator->Allocate(48, 16);
        EXPECT_TRUE(allocator->Contains(late));
        EXPECT_EQ(48u, allocator->GetPtrSize(late));
        EXPECT_TRUE(allocator->TryDeallocate(early));
        EXPECT_TRUE(allocator->TryDeallocate(late));
        *done = true;
    }
};
thread_local LateUser t_LateUser;
}

// Blocks allocated and freed while a thread ends, after it has given up its own heaps: they are
// served and counted all the same.
TEST(ConcurrentAllocators, AThreadThatIsEndingStillAllocatesAndFrees)
{
    DefaultAllocator allocator("ending");
    bool done = false;
    std::thread thread([&] {
        // Made before the thread's first block, so destroyed after the thread gives up its heaps.
        t_LateUser.allocator = &allocator;
        t_LateUser.done = &done;
        t_LateUser.early = allocator.Allocate(100, 16);
    });
    thread.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(148u, allocator.GetPeakAllocatedMemorySize());
}

// Beyond the number of allocators every thread keeps a heap for, the others are still served
// (through one shared heap each) and count exactly.
TEST(ConcurrentAllocators, AllocatorsBeyondTheThreadSlotsStillWork)
{
    std::vector<std::unique_ptr<DefaultAllocator>> allocators;
    for (int i = 0; i < SlabHeap::kMaxHeaps + 8; ++i)
        allocators.emplace_back(new DefaultAllocator("many"));
    std::vector<void*> blocks;
    for (auto& allocator : allocators)
        blocks.push_back(allocator->Allocate(64, 16));
    std::thread other([&] {
        for (size_t i = 0; i < allocators.size(); ++i)
        {
            EXPECT_TRUE(allocators[i]->Contains(blocks[i]));
            EXPECT_FALSE(allocators[(i + 1) % allocators.size()]->Contains(blocks[i]));
            EXPECT_TRUE(allocators[i]->TryDeallocate(blocks[i]));
        }
    });
    other.join();
    for (auto& allocator : allocators)
    {
        EXPECT_EQ(0u, allocator->GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator->GetAllocatedMemorySize());
        EXPECT_EQ(64u, allocator->GetPeakAllocatedMemorySize());
    }
}

#if !QUARN_SANITIZE_ADDRESS
// Blocks another thread freed wait in their slabs until the thread that made them runs short, then
// go back whole slabs at a time, mixed with that thread's own frees: each is handed out again, none
// twice. The slabs come from an allocator that ended while such blocks still waited.
TEST(ConcurrentAllocators, BlocksFreedByAnotherThreadAreHandedOutAgainOnce)
{
    const int kBlocks = 6000; // several slabs of one size class
    {
        IphoneNewLabelAllocator ended;
        std::vector<void*> waiting(kBlocks);
        for (void*& block : waiting)
            block = ended.Allocate(48, 16);
        std::thread([&] {
            for (void* block : waiting)
                EXPECT_TRUE(ended.TryDeallocate(block));
        }).join();
    }
    IphoneNewLabelAllocator allocator;
    std::vector<void*> blocks(kBlocks);
    for (void*& block : blocks)
        block = allocator.Allocate(48, 16);
    // A permutation spread over the slabs; two of every three are freed by the other thread.
    auto nth = [&](int i) { return blocks[size_t(i) * 7919 % kBlocks]; };
    std::thread other([&] {
        for (int i = 0; i < kBlocks; ++i)
        {
            if (i % 3 != 0)
            {
                EXPECT_TRUE(allocator.TryDeallocate(nth(i)));
            }
        }
    });
    other.join();
    for (int i = 0; i < kBlocks; i += 3)
        EXPECT_TRUE(allocator.TryDeallocate(nth(i)));
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());

    std::vector<int*> again(kBlocks);
    for (int i = 0; i < kBlocks; ++i)
    {
        again[i] = static_cast<int*>(allocator.Allocate(48, 16));
        ASSERT_NE(nullptr, again[i]);
        for (int k = 0; k < 12; ++k)
            again[i][k] = i;
    }
    std::set<void*> old(blocks.begin(), blocks.end());
    std::set<void*> handedOut;
    int reused = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        EXPECT_TRUE(handedOut.insert(again[i]).second);
        EXPECT_EQ(i, again[i][0]);
        EXPECT_EQ(i, again[i][11]);
        reused += int(old.count(again[i]));
    }
    EXPECT_GT(reused, kBlocks / 2);
    for (int* block : again)
        EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
}
#endif

#if QUARN_SANITIZE_ADDRESS
// Under the address sanitizer every block still comes from its allocator, so overruns and
// use-after-free of engine blocks are caught.
TEST(ConcurrentAllocators, SanitizerHandsOutTheCHeapBlocks)
{
    DefaultAllocator allocator("asan");
    IphoneNewLabelAllocator newDelete;
    void* ptr = allocator.Allocate(40, 16);
    const char* cHeapBlock = static_cast<const char*>(AllocationHeader::GetRaw(ptr)) - MemoryManager::kLowLevelHeaderSize;
    EXPECT_TRUE(__sanitizer_get_ownership(cHeapBlock));
    void* plain = newDelete.Allocate(40, 16);
    EXPECT_TRUE(__sanitizer_get_ownership(plain));
    allocator.Deallocate(ptr);
    newDelete.Deallocate(plain);
}
#endif
