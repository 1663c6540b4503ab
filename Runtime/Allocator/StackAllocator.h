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
    static const size_t kHeaderSize = sizeof(Header);

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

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
