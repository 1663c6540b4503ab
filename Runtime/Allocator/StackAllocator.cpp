/*
 * Bumps allocations through one block and turns to the kMemTempOverflow allocator when the block
 * has no room. Headers chain each allocation to the one before it, with m_LastAlloc as the top; a
 * block freed out of order is only marked, and is popped once everything above it is gone.
 * Overflow bytes are tallied with their peak, from which FrameMaintenance picks a larger block
 * when nothing is live. The code takes no lock of its own.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
char* AlignPtr(char* ptr, size_t align) { return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(ptr) + align - 1) & ~uintptr_t(align - 1)); }
int OverflowAlignment(int align) { return (align + 15) & ~15; }
}

// If the block is refused the size becomes 0, so AllocateInBlock turns every request away and the
// stack runs on overflow alone.
StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
    , m_Block(static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize)))
    , m_BlockSize(m_Block ? blockSize : 0)
    , m_LastAlloc(nullptr)
    , m_OverflowBytes(0)
    , m_OverflowPeak(0)
{
    m_TotalReservedMemory = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    MemoryManager::LowLevelFree(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}

void StackAllocator::AddOverflow(uint64_t bytes)
{
    m_OverflowBytes += bytes;
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (void* ptr = AllocateInBlock(size, align))
        return ptr;

    BaseAllocator* overflow = OverflowAllocator();
    void* ptr = overflow->Allocate(size, OverflowAlignment(align));
    if (ptr)
        AddOverflow(overflow->GetPtrSize(ptr));
    return ptr;
}

void StackAllocator::Deallocate(void* ptr)
{
    if (!ptr)
        return;

    if (ptr == m_LastAlloc)
    {
        DeallocateLast();
        return;
    }

    if (!InBlock(ptr))
    {
        // The overflow allocator answers Contains for all of its blocks, not only this stack's, so
        // the count may see blocks it never counted: it stops at zero.
        BaseAllocator* overflow = OverflowAllocator();
        const uint64_t size = overflow->GetPtrSize(ptr);
        m_OverflowBytes -= size < m_OverflowBytes ? size : m_OverflowBytes;
        overflow->Deallocate(ptr);
        return;
    }

    // With A, B and C stacked, freeing B only marks it; freeing C then pops both and leaves A on
    // top. The bytes are counted out here because DeallocateLast pops marked entries without
    // counting them.
    RegisterDeallocationData(SizeOf(ptr), kHeaderSize);
    HeaderOf(ptr)->sizeWord |= 1;
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (!ptr)
        return Allocate(size, align);

    if (!InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        const uint64_t oldSize = overflow->GetPtrSize(ptr);
        void* moved = overflow->Reallocate(ptr, size, OverflowAlignment(align));
        if (!moved)
            return nullptr;
        m_OverflowBytes -= oldSize < m_OverflowBytes ? oldSize : m_OverflowBytes;
        AddOverflow(overflow->GetPtrSize(moved));
        return moved;
    }

    const size_t oldSize = SizeOf(ptr);
    char* top = m_LastAlloc ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
    const ptrdiff_t room = ptrdiff_t(m_BlockSize) - (AlignPtr(top, size_t(align)) - m_Block);
    const size_t roomLeft = room > 0 ? size_t(room) : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & uintptr_t(align - 1)) == 0;
    // Only the last allocation can grow, since others have a neighbour above them. In a 1024-byte
    // block that starts on a multiple of 16, a last allocation of 100 bytes at offset 16 ends at
    // 116; the top aligned to 16 is 128, which leaves 896, so sizes up to 995 stay in place.
    if ((ptr == m_LastAlloc || size <= oldSize) && aligned && size < oldSize + roomLeft)
    {
        Header* h = HeaderOf(ptr);
        h->sizeWord = (size << 1) | (h->sizeWord & 1);
        m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        return ptr;
    }

    void* moved = Allocate(size, align);
    if (!moved)
        return nullptr;
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr == m_LastAlloc && ptr)
        return true;
    // While the stack is not empty, any address inside the block counts, even one in the middle of
    // an allocation.
    if (m_LastAlloc && InBlock(ptr))
        return true;
    return IsOverflowAllocation(ptr);
}

bool StackAllocator::IsOverflowAllocation(const void* ptr)
{
    return OverflowAllocator()->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    return InBlock(ptr) ? SizeOf(ptr) : OverflowAllocator()->GetPtrSize(ptr);
}

void StackAllocator::FrameMaintenance(bool)
{
    ManageSize();
}

// Needs an empty stack: the block may move, while m_LastAlloc and the header links hold plain
// addresses that are not adjusted. If memory is refused, the old block and size stay.
void StackAllocator::SetBlockSize(size_t size)
{
    void* block = m_Block ? MemoryManager::LowLevelReallocate(m_Block, size) : MemoryManager::LowLevelAllocate(size);
    if (!block)
        return;
    m_Block = static_cast<char*>(block);
    m_BlockSize = size;
    m_TotalReservedMemory = size;
}

void StackAllocator::ManageSize()
{
    if (m_LastAlloc || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;

    const uint32_t target = uint32_t(m_BlockSize + m_OverflowPeak);
    size_t newSize = 1;
    // Doubles up to 2 MiB, then adds 1 MiB at a time: a target of 75536 gives 131072, and 3000000
    // gives 3145728.
    while (newSize < target)
        newSize = newSize < 2097152 ? newSize * 2 : newSize + 1048576;

    // Take the new block before giving up the old one, so that a refused block leaves the stack as it was.
    void* block = MemoryManager::LowLevelAllocate(newSize);
    if (!block)
        return;
    MemoryManager::LowLevelFree(m_Block);
    m_Block = static_cast<char*>(block);
    m_BlockSize = newSize;
    m_TotalReservedMemory = newSize;
    m_OverflowBytes = 0;
    // With the peak cleared, later calls return early until something overflows again.
    m_OverflowPeak = 0;
}
