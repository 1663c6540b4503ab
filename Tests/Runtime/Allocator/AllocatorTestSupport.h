// Shared pieces of the allocator tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

inline bool IsAligned(const void* ptr, size_t align)
{
    return reinterpret_cast<uintptr_t>(ptr) % align == 0;
}

// An allocator that refuses everything, bound to a custom label while it lives.
class RefusingAllocator : public BaseAllocator
{
public:
    explicit RefusingAllocator(MemLabelId label) : BaseAllocator("REFUSING"), m_Label(label)
    {
        g_CustomAllocators = new std::map<int, BaseAllocator*>();
        (*g_CustomAllocators)[int(label.label)] = this;
    }
    ~RefusingAllocator() override
    {
        delete g_CustomAllocators;
        g_CustomAllocators = nullptr;
    }
    void* Allocate(size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) override { return false; }

    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
