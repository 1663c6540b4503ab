/*
 * Hands blocks from any thread to the one that drains the queue, with one mutex guarding the
 * queue.
 */
#include "Platform/UIKit/MainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace
{
std::mutex s_Lock;
std::condition_variable s_Queued;
std::deque<std::function<void()>> s_Queue;
} // namespace

void DispatchAsyncMain(std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Queue.push_back(std::move(block));
    s_Queued.notify_all();
}

int RunMainQueueOnce()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        // Taken out under the lock but run without it, so a block can queue another without
        // deadlock.
        batch.swap(s_Queue);
    }
    for (auto& block : batch)
        block();
    return int(batch.size());
}

int PendingMainQueueBlocks()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return int(s_Queue.size());
}

void WaitForMainQueueBlocks()
{
    std::unique_lock<std::mutex> lock(s_Lock);
    // Returns at once if blocks are waiting, and removes none.
    s_Queued.wait(lock, [] { return !s_Queue.empty(); });
}
