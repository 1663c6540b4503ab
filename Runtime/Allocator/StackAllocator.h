// One block of memory used as a stack: an allocation is a pointer bump and freeing the most recent
// allocation pops it. What does not fit goes to the allocator of label TempOverflow.
//
// Each allocation is preceded by a header rounded up to its alignment whose last two words are the
// previous allocation and the size word (size << 1, bit 0 set when freed out of order and not yet
// popped).
#pragma once

#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator final : public BaseAllocator
{
public:
    struct Header
    {
        char* previous;
        size_t sizeWord;
    };
    // Bookkeeping bytes of one allocation inside the block.
    static constexpr size_t kHeaderSize = sizeof(Header);

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

    // The common cases, inlined into the memory manager's TempAlloc path: an allocation that fits
    // (null when it does not; Allocate then overflows) and the free of the last allocation.
    void* AllocateInBlock(size_t size, int align)
    {
        // The header before each allocation must itself be aligned, whatever the caller asks.
        if (align < int(alignof(Header)))
            align = int(alignof(Header));
        char* top = m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
        const size_t header = AlignUp(kHeaderSize, size_t(align));
        char* alignedTop = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(top), size_t(align)));
        const size_t used = size_t(alignedTop - m_Block);
        if (used >= m_BlockSize || size >= m_BlockSize || m_BlockSize - used < AlignUp(size + header, size_t(align)))
            return nullptr;
        char* ptr = alignedTop + header;
        Header* h = HeaderOf(ptr);
        h->previous = m_LastAlloc;
        h->sizeWord = size << 1;
        m_LastAlloc = ptr;
        RegisterAllocationData(size, kHeaderSize);
        return ptr;
    }
    bool IsLastAllocation(const void* ptr) const { return ptr == m_LastAlloc && ptr != nullptr; }
    void DeallocateLast()
    {
        RegisterDeallocationData(SizeOf(m_LastAlloc), kHeaderSize);
        m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
        while (m_LastAlloc && (HeaderOf(m_LastAlloc)->sizeWord & 1))
            m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
    }

    bool IsOverflowAllocation(const void* ptr);
    void SetBlockSize(size_t size);
    // Grows the block after overflow, once the stack is empty and no overflow block is alive.
    void ManageSize();

    bool InBlock(const void* ptr) const
    {
        const char* p = static_cast<const char*>(ptr);
        return p >= m_Block && p < m_Block + m_BlockSize;
    }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    const char* GetBlockStart() const { return m_Block; }
    size_t GetBlockSize() const { return m_BlockSize; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

private:
    static uintptr_t AlignUp(uintptr_t value, size_t align) { return (value + align - 1) & ~uintptr_t(align - 1); }
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }
    static size_t SizeOf(const void* ptr) { return HeaderOf(ptr)->sizeWord >> 1; }
    BaseAllocator* OverflowAllocator() const;
    void AddOverflow(uint64_t bytes);

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;
    uint64_t m_OverflowBytes;
    uint64_t m_OverflowPeak;
};
