#pragma once
// The engine memory manager under one memory label, block by block.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace memory
{
class KinetraAllocator : public Allocator
{
public:
    explicit KinetraAllocator(MemLabelId label) : m_Label(label) {}

    // The engine's null when it refuses (after its out-of-memory report).
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace memory
} // namespace kinetra
