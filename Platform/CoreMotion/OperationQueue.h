#pragma once
// The platform's operation queue: blocks run one after another on a thread of the queue's own.
//
// Implements: adding blocks, waiting until all added blocks ran.
// Does not implement: priorities, dependencies, concurrency above one.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class NSOperationQueue
{
public:
    NSOperationQueue();
    ~NSOperationQueue(); // runs the blocks already added, then stops
    void AddOperation(std::function<void()> block);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Blocks;
    int m_Running = 0;
    bool m_Stopping = false;
    std::thread m_Thread;
};
