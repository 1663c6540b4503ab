/*
 * Answers register, unregister and test requests for block addresses by setting, clearing or
 * reading one bit in a radix tree. Request gets the leaf from FindLeaf, which tries a one-entry
 * cache before it walks down from the root, and only a register may add tables. When a leaf's
 * count falls to zero, ReleaseLeaf keeps it linked as the spare or frees it, and MakeLeaf takes
 * that spare before it asks for new memory. Even a test may change the cache, so requests on one
 * table must not overlap.
 */
#include "Runtime/Allocator/Internal/AllocationPageTable.h"

#include "Runtime/Allocator/MemoryManager.h"

static_assert(13 == AllocationPageTable::kGranularityShift + AllocationPageTable::kLeafBits, "leaf covers bits 12..4");
static_assert(9 + 9 + 9 + 8 + 13 == AllocationPageTable::kAddressBits, "directories cover bits 47..13");

size_t AllocationPageTable::DirectoryBytes(int level)
{
    return sizeof(void*) << kDirectoryBits[level];
}

// For address 0x2010 at level 3 the shift is 13 and the width 8 bits, so the index is 1.
static inline size_t DirectoryIndex(uintptr_t address, int level)
{
    return (address >> AllocationPageTable::kDirectoryShift[level]) &
           ((uintptr_t(1) << AllocationPageTable::kDirectoryBits[level]) - 1);
}

AllocationPageTable::Leaf* AllocationPageTable::MakeLeaf()
{
    Leaf* leaf = m_SpareLeaf;
    if (leaf)
    {
        // Take the spare from its old place.
        *m_SpareSlot = nullptr;
        // The cache may still tie this leaf to its old address range; left alone, it would send
        // requests for those addresses to a leaf that now records others.
        if (m_CachedLeaf == leaf)
        {
            m_CachedKey = ~uintptr_t(0);
            m_CachedLeaf = nullptr;
            m_CachedSlot = nullptr;
        }
        m_SpareLeaf = nullptr;
        m_SpareSlot = nullptr;
    }
    else
    {
        leaf = static_cast<Leaf*>(MemoryManager::LowLevelCAllocate(1, sizeof(Leaf)));
    }
    if (leaf)
        m_BookkeepingBytes += sizeof(Leaf);
    return leaf;
}

// Expects a leaf with a count of zero, and so with no bit set. The slot must be the directory
// entry that points to it.
void AllocationPageTable::ReleaseLeaf(Leaf* leaf, void** slot)
{
    m_BookkeepingBytes -= sizeof(Leaf);
    if (!m_SpareLeaf)
    {
        m_SpareLeaf = leaf;
        m_SpareSlot = slot;
        return;
    }
    *slot = nullptr;
    if (m_CachedLeaf == leaf)
    {
        m_CachedKey = ~uintptr_t(0);
        m_CachedLeaf = nullptr;
        m_CachedSlot = nullptr;
    }
    MemoryManager::LowLevelFree(leaf);
}

AllocationPageTable::Leaf* AllocationPageTable::FindLeaf(uintptr_t address, bool create, void*** leafSlot)
{
    const uintptr_t key = address >> (kGranularityShift + kLeafBits);
    // The key of an empty cache is all ones, which no shifted address can equal.
    if (key == m_CachedKey)
    {
        *leafSlot = m_CachedSlot;
        return m_CachedLeaf;
    }

    // The slot is where the pointer to the current table is stored, so a new table can be linked
    // exactly where null was found. After the last level, table is the leaf.
    void*** slot = &m_Root;
    void** table = m_Root;
    for (int level = 0; level < kDirectoryLevels; ++level)
    {
        if (!table)
        {
            if (!create)
                return nullptr;
            table = static_cast<void**>(MemoryManager::LowLevelCAllocate(size_t(1) << kDirectoryBits[level], sizeof(void*)));
            if (!table)
                return nullptr;
            m_BookkeepingBytes += DirectoryBytes(level);
            *slot = table;
        }
        slot = reinterpret_cast<void***>(&table[DirectoryIndex(address, level)]);
        table = *slot;
    }

    Leaf* leaf = reinterpret_cast<Leaf*>(table);
    if (!leaf)
    {
        if (!create || !(leaf = MakeLeaf()))
            return nullptr;
        *slot = reinterpret_cast<void**>(leaf);
    }
    m_CachedKey = key;
    m_CachedLeaf = leaf;
    m_CachedSlot = reinterpret_cast<void**>(slot);
    *leafSlot = reinterpret_cast<void**>(slot);
    return leaf;
}

template<PageRequest Request>
bool AllocationPageTable::Request(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!IsTrackable(ptr))
        return false;

    void** leafSlot = nullptr;
    Leaf* leaf = FindLeaf(address, Request == kPageRegister, &leafSlot);
    if (!leaf)
        return false;

    // Address 0x2250 gives block 37 of its leaf, which is bit 5 of word 1.
    const unsigned slot16 = unsigned(address >> kGranularityShift) & ((1u << kLeafBits) - 1);
    uint32_t& word = leaf->bits[slot16 >> 5];
    const uint32_t bit = 1u << (slot16 & 31);

    if (Request == kPageTest)
        return (word & bit) != 0;

    if (Request == kPageRegister)
    {
        // Registering an address again succeeds without counting, which keeps liveBlocks equal to
        // the number of set bits.
        if (!(word & bit))
        {
            if (leaf == m_SpareLeaf)
            {
                // The spare in its own place is in use again.
                m_SpareLeaf = nullptr;
                m_SpareSlot = nullptr;
                m_BookkeepingBytes += sizeof(Leaf);
            }
            word |= bit;
            ++leaf->liveBlocks;
        }
        return true;
    }

    // This also keeps the count of an empty spare leaf from wrapping below zero.
    if (!(word & bit))
        return false;
    word &= ~bit;
    if (--leaf->liveBlocks == 0)
        ReleaseLeaf(leaf, leafSlot);
    return true;
}

template bool AllocationPageTable::Request<kPageRegister>(const void*);
template bool AllocationPageTable::Request<kPageUnregister>(const void*);
template bool AllocationPageTable::Request<kPageTest>(const void*);

static void FreeLevel(void** table, int level)
{
    if (!table)
        return;
    // Levels 0 to 3 hold pointers to follow; level 4 is a leaf, whose bits must not be read as
    // pointers.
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
    FreeLevel(m_Root, 0); // the spare is still in the tree
    m_Root = nullptr;
    m_BookkeepingBytes = 0;
    m_CachedKey = ~uintptr_t(0);
    m_CachedLeaf = nullptr;
    m_CachedSlot = nullptr;
    m_SpareLeaf = nullptr;
    m_SpareSlot = nullptr;
}
