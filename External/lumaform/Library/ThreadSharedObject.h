#pragma once
// A reference-counted object that several owners (on any thread) may hold. The count starts at 1
// for the maker; the last Release destroys the object.

#include <atomic>

#include "Runtime/Allocator/MemoryLabels.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // For objects made with new.
    void Release();
    // For objects made through the memory manager under `label`.
    void Release(MemLabelId label);
    int GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

private:
    std::atomic<int> m_RefCount{1};
};
