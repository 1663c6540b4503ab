#include "Runtime/Allocator/Internal/AllocationPageTable.h"

#include "Runtime/Allocator/MemoryManager.h"

static_assert(13 == AllocationPageTable::kGranularityShift + AllocationPageTable::kLeafBits, "leaf covers bits 12..4");
static_assert(9 + 9 + 9 + 8 + 13 == AllocationPageTable::kAddressBits, "directories cover bits 47..13");

size_t AllocationPageTable::DirectoryBytes(int level)
{
    return sizeof(void*) << kDirectoryBits[level];
}

static inline size_t DirectoryIndex(uintptr_t address, int level)
{
    return (address >> AllocationPageTable::kDirectoryShift[level]) &
           ((uintptr_t(1) << AllocationPageTable::kDirectoryBits[level]) - 1);
}

template<PageRequest Request>
bool AllocationPageTable::Request(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsTrackable(ptr))
        return false;

    void*** slot = &m_Root;
    void** table = m_Root;
    for (int level = 0; level < kDirectoryLevels; ++level)
    {
        if (!table)
        {
            if (Request != kPageRegister)
                return false;
            table = static_cast<void**>(MemoryManager::LowLevelCAllocate(size_t(1) << kDirectoryBits[level], sizeof(void*)));
            if (!table)
                return false;
            m_BookkeepingBytes += DirectoryBytes(level);
            *slot = table;
        }
        slot = reinterpret_cast<void***>(&table[DirectoryIndex(address, level)]);
        table = *slot;
    }

    Leaf* leaf = reinterpret_cast<Leaf*>(table);
    if (!leaf)
    {
        if (Request != kPageRegister)
            return false;
        leaf = static_cast<Leaf*>(MemoryManager::LowLevelCAllocate(1, sizeof(Leaf)));
        if (!leaf)
            return false;
        m_BookkeepingBytes += sizeof(Leaf);
        *slot = reinterpret_cast<void**>(leaf);
    }

    const unsigned slot16 = unsigned(address >> kGranularityShift) & ((1u << kLeafBits) - 1);
    uint32_t& word = leaf->bits[slot16 >> 5];
    const uint32_t bit = 1u << (slot16 & 31);

    if (Request == kPageTest)
        return (word & bit) != 0;

    if (Request == kPageRegister)
    {
        if (!(word & bit))
        {
            word |= bit;
            ++leaf->liveBlocks;
        }
        return true;
    }

    if (!(word & bit))
        return false;
    word &= ~bit;
    if (--leaf->liveBlocks == 0)
    {
        *slot = nullptr;
        MemoryManager::LowLevelFree(leaf);
        m_BookkeepingBytes -= sizeof(Leaf);
    }
    return true;
}

template bool AllocationPageTable::Request<kPageRegister>(const void*);
template bool AllocationPageTable::Request<kPageUnregister>(const void*);
template bool AllocationPageTable::Request<kPageTest>(const void*);

static void FreeLevel(void** table, int level)
{
    if (!table)
        return;
    if (level < AllocationPageTable::kDirectoryLevels)
    {
        const size_t entries = size_t(1) << AllocationPageTable::kDirectoryBits[level];
        for (size_t i = 0; i < entries; ++i)
            FreeLevel(static_cast<void**>(table[i]), level + 1);
    }
    MemoryManager::LowLevelFree(table);
}

void AllocationPageTable::Clear()
{
    FreeLevel(m_Root, 0);
    m_Root = nullptr;
    m_BookkeepingBytes = 0;
}
