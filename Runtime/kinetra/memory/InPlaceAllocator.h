#pragma once
// A bump allocator over a buffer the caller owns (a record tree copied back into memory it already
// has). Null when the buffer is full; it never frees the buffer.
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace memory
{
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size) : m_Current(static_cast<uint8_t*>(buffer)), m_Begin(static_cast<uint8_t*>(buffer)), m_Size(size) {}

    // Null, with nothing changed, when the aligned block does not fit behind the last one.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    // Bytes handed out so far, alignment gaps included.
    size_t GetUsedSize() const { return size_t(m_Current - m_Begin); }

private:
    uint8_t* m_Current;
    uint8_t* m_Begin;
    size_t m_Size;
};
} // namespace memory
} // namespace kinetra
