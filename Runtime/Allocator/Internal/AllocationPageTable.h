// Exact record of live block start addresses, at a granularity of 16 bytes.
//
// A radix tree over the user address range of x86_64 (bits 47..4). Four directory levels, laid out
// like the processor's own page tables, lead to a leaf of 512 bits covering 8 KiB of addresses. Tables
// are zero-filled when made and made on the way down; a leaf is released when its last block goes;
// directories stay once made. The owner locks around every request.
//
// Blocks cluster, so the last leaf used is remembered and most requests skip the walk. A released
// leaf is empty, that is all zeros: one released leaf stays where it is as a spare, so that an
// allocate/free pair in an otherwise empty region neither makes and frees a leaf nor walks the tree
// each time; a new leaf elsewhere takes the spare from its place. The spare counts as released in
// the bookkeeping.
//
// Addresses above the 48-bit user range (kernel half, or a 57-bit space the process opted into)
// cannot be recorded: Register answers false and the owner refuses the block.
#pragma once

#include <cstddef>
#include <cstdint>

enum PageRequest
{
    kPageRegister,
    kPageUnregister,
    kPageTest
};

class AllocationPageTable
{
public:
    static constexpr int kAddressBits = 48;
    static constexpr int kGranularityShift = 4;

    static constexpr int kLeafBits = 9;   // bits 12..4: 16 words of 32 bits
    static constexpr int kLeafWords = (1 << kLeafBits) / 32;
    static constexpr int kDirectoryLevels = 4;
    static constexpr int kDirectoryBits[kDirectoryLevels] = {9, 9, 9, 8};     // root first
    static constexpr int kDirectoryShift[kDirectoryLevels] = {39, 30, 21, 13};

    struct Leaf
    {
        uint32_t bits[kLeafWords];
        uint32_t liveBlocks;
    };

    // Bookkeeping bytes of each table, as the owner accounts them.
    static size_t DirectoryBytes(int level);
    static size_t LeafBytes() { return sizeof(Leaf); }

    AllocationPageTable()
        : m_Root(nullptr), m_BookkeepingBytes(0), m_CachedKey(~uintptr_t(0)), m_CachedLeaf(nullptr), m_CachedSlot(nullptr),
          m_SpareLeaf(nullptr), m_SpareSlot(nullptr) {}
    ~AllocationPageTable() { Clear(); }
    AllocationPageTable(const AllocationPageTable&) = delete;
    AllocationPageTable& operator=(const AllocationPageTable&) = delete;

    static bool IsTrackable(const void* ptr) { return (reinterpret_cast<uintptr_t>(ptr) >> kAddressBits) == 0; }

    // Register: false when the address cannot be recorded or a table could not be made.
    // Unregister: false when the address was not recorded. Test: whether the address is recorded.
    template<PageRequest Request>
    bool Request(const void* ptr);

    size_t GetBookkeepingBytes() const { return m_BookkeepingBytes; }
    void Clear();

private:
    Leaf* FindLeaf(uintptr_t address, bool create, void*** leafSlot);
    Leaf* MakeLeaf();
    void ReleaseLeaf(Leaf* leaf, void** slot);

    void** m_Root;
    size_t m_BookkeepingBytes;
    uintptr_t m_CachedKey;   // address >> 13 of the cached leaf
    Leaf* m_CachedLeaf;
    void** m_CachedSlot;     // the directory entry that points to it
    Leaf* m_SpareLeaf;       // an empty leaf left in its place, or null
    void** m_SpareSlot;      // its directory entry
};

extern template bool AllocationPageTable::Request<kPageRegister>(const void*);
extern template bool AllocationPageTable::Request<kPageUnregister>(const void*);
extern template bool AllocationPageTable::Request<kPageTest>(const void*);
