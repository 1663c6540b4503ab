/*
 * Runs queued blocks in order on one worker thread, with m_Lock guarding the list, running count
 * and stop flag. The one condition variable wakes both worker and waiters.
 */
#include "Platform/CoreMotion/OperationQueue.h"

NSOperationQueue::NSOperationQueue() : m_Thread([this] { Run(); }) {}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
        m_Changed.notify_all();
    }
    m_Thread.join();
}

void NSOperationQueue::AddOperation(std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Blocks.push_back(std::move(block));
    m_Changed.notify_all();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The running block has already left m_Blocks, so m_Running must be checked too.
    m_Changed.wait(lock, [this] { return m_Blocks.empty() && m_Running == 0; });
}

void NSOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Blocks.empty(); });
        // Empty here means stopping: blocks still queued at destruction run first.
        if (m_Blocks.empty())
            return;
        std::function<void()> block = std::move(m_Blocks.front());
        m_Blocks.pop_front();
        ++m_Running;
        // Unlocked so that the block can add operations itself.
        lock.unlock();
        block();
        lock.lock();
        --m_Running;
        m_Changed.notify_all();
    }
}
