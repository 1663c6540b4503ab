/*
 * Carves one pool into blocks that tile it end to end and finds a free block through a two-level
 * bitmap over size-class lists, without scanning the pool. An allocation rounds the size, takes
 * the head of a list whose blocks all fit, splits off the surplus and marks the rest used; a free
 * merges the block with free neighbours and lists it again. All state lives in the control
 * structure and the block headers. A class is computed from the block's size, so a block must
 * leave its list before that size changes. Between calls no two free blocks are adjacent.
 */
#include "Runtime/Allocator/Internal/tlsf.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

// Layout of a block. The previous-physical link lives in the last word of the previous block and is
// valid only while that block is free; a used block spends only its size word.
//
//   [prevPhys][size|flags][caller memory ........................][next block's prevPhys ...]
//                         ^ pointer handed out
namespace
{
const int kAlignSizeLog2 = sizeof(void*) == 8 ? 3 : 2;
const size_t kAlignSize = size_t(1) << kAlignSizeLog2;

const int kSLIndexCountLog2 = 5;
const int kSLIndexCount = 1 << kSLIndexCountLog2;
const int kFLIndexMax = 30;
// With 8-byte pointers the shift is 5 + 3 = 8, so sizes below 256 share first level 0 and there
// are 30 - 8 + 1 = 23 first levels.
const int kFLIndexShift = kSLIndexCountLog2 + kAlignSizeLog2;
const int kFLIndexCount = kFLIndexMax - kFLIndexShift + 1;
const size_t kSmallBlockSize = size_t(1) << kFLIndexShift;

// Sizes are multiples of the pointer size, which leaves the two lowest bits of the size word for
// flags: size 40 with both flags set is stored as 43.
const size_t kBlockFreeBit = 1;
const size_t kBlockPrevFreeBit = 2;
const size_t kBlockFlagBits = kBlockFreeBit | kBlockPrevFreeBit;

struct BlockHeader
{
    BlockHeader* prevPhys;
    size_t size;
    // Both list links overlay the caller's memory, so they mean something only while the block is
    // free.
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

const size_t kBlockHeaderOverhead = sizeof(size_t);
const size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block must hold its two list links and the next block's prevPhys, 24 bytes with 8-byte
// pointers; anything smaller would overlap the following size word.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
const size_t kBlockSizeMax = size_t(1) << kFLIndexMax;
// One size word for the first block and one for the zero-size sentinel that ends the pool.
const size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

struct Control
{
    // Stands for the end of each free list instead of a null pointer, so linking and unlinking can
    // write through a neighbour without testing it.
    BlockHeader blockNull;
    unsigned flBitmap;
    // Bit j of slBitmap[i] is set exactly when blocks[i][j] is non-empty, and bit i of flBitmap
    // exactly when slBitmap[i] is non-zero. The search relies on both.
    unsigned slBitmap[kFLIndexCount];
    BlockHeader* blocks[kFLIndexCount][kSLIndexCount];
};

static_assert(sizeof(Control) % kAlignSize == 0, "the pool after the control structure must stay aligned");
static_assert(kFLIndexCount <= 32, "first-level bitmap is one word");

int FindFirstSet(unsigned word) { return word ? __builtin_ctz(word) : -1; }
int FindLastSet(size_t size) { return size ? int(sizeof(size_t) * 8 - 1) - __builtin_clzll(size) : -1; }

size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }

size_t BlockSize(const BlockHeader* b) { return b->size & ~kBlockFlagBits; }
// Keeps whatever flag bits the word already holds. On a header laid over raw memory those bits are
// garbage until both flags have been set explicitly.
void SetBlockSize(BlockHeader* b, size_t size) { b->size = size | (b->size & kBlockFlagBits); }
bool IsLast(const BlockHeader* b) { return BlockSize(b) == 0; }
bool IsFree(const BlockHeader* b) { return (b->size & kBlockFreeBit) != 0; }
void SetFree(BlockHeader* b) { b->size |= kBlockFreeBit; }
void SetUsed(BlockHeader* b) { b->size &= ~kBlockFreeBit; }
bool IsPrevFree(const BlockHeader* b) { return (b->size & kBlockPrevFreeBit) != 0; }
void SetPrevFree(BlockHeader* b) { b->size |= kBlockPrevFreeBit; }
void SetPrevUsed(BlockHeader* b) { b->size &= ~kBlockPrevFreeBit; }

BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
void* BlockToPtr(const BlockHeader* b)
{
    return const_cast<char*>(reinterpret_cast<const char*>(b)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
BlockHeader* BlockNext(const BlockHeader* b)
{
    // Steps back one word because the next header begins in this block's last word: for size 24
    // the pointer is b + 16 and the next header b + 32. Must not be used on the sentinel, whose
    // size is 0.
    return OffsetToBlock(BlockToPtr(b), ptrdiff_t(BlockSize(b) - kBlockHeaderOverhead));
}
BlockHeader* BlockLinkNext(BlockHeader* b)
{
    BlockHeader* next = BlockNext(b);
    // Overwrites the last word of b's memory, so that word must not hold caller data.
    next->prevPhys = b;
    return next;
}
void BlockMarkAsFree(BlockHeader* b)
{
    BlockHeader* next = BlockLinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}
void BlockMarkAsUsed(BlockHeader* b)
{
    SetPrevUsed(BlockNext(b));
    SetUsed(b);
}

void MappingInsert(size_t size, int* fli, int* sli)
{
    int fl, sl;
    if (size < kSmallBlockSize)
    {
        fl = 0;
        // Level 0 is linear: with 8-byte pointers each class is 256 / 32 = 8 bytes wide and so
        // holds a single block size.
        sl = int(size / (kSmallBlockSize / kSLIndexCount));
    }
    else
    {
        fl = FindLastSet(size);
        // The five bits below the leading one pick the class; the XOR drops the leading one. Size
        // 1000 has its top bit at 9, 1000 >> 4 = 62, so sl = 30 and fl = 9 - 7 = 2, the class for
        // 992 to 1007.
        sl = int(size >> (fl - kSLIndexCountLog2)) ^ (1 << kSLIndexCountLog2);
        fl -= kFLIndexShift - 1;
    }
    *fli = fl;
    *sli = sl;
}

// Rounds the request up to the next second-level boundary, so that any block of the class found fits.
void MappingSearch(size_t size, int* fli, int* sli)
{
    // Size 1000 becomes 1015 and maps to (2, 31), whose blocks start at 1008. Without the
    // rounding, (2, 30) could yield a block of 992.
    if (size >= (size_t(1) << kSLIndexCountLog2))
        size += (size_t(1) << (FindLastSet(size) - kSLIndexCountLog2)) - 1;
    MappingInsert(size, fli, sli);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    // Looks first in the same first level, at classes no smaller than the one asked for; failing
    // that, any class of a higher first level is large enough.
    unsigned slMap = control->slBitmap[fl] & (~0u << *sli);
    if (!slMap)
    {
        // The guard avoids a shift by the full width of the word, which is undefined.
        const unsigned flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (!flMap)
            return nullptr;
        fl = FindFirstSet(flMap);
        *fli = fl;
        // Cannot be zero, since the first-level bit was set, so the bit search below finds a
        // class.
        slMap = control->slBitmap[fl];
    }
    const int sl = FindFirstSet(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    // Either neighbour may be blockNull; its links then take a throwaway value that nothing here
    // reads.
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The surplus must cover a size word plus a block of minimum size. Splitting 128 for a request of
// 40 passes (128 >= 32 + 40) and leaves 128 - 48 = 80.
bool BlockCanSplit(const BlockHeader* block, size_t size) { return BlockSize(block) >= sizeof(BlockHeader) + size; }

BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), ptrdiff_t(size - kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    SetBlockSize(remaining, remainSize);
    SetBlockSize(block, size);
    BlockMarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    // Plain addition leaves prev's flags intact, as the sum added is a multiple of the pointer
    // size. The absorbed size word becomes usable memory.
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    BlockLinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhys;
        // Unlisted before absorbing, because the list to remove it from is derived from its
        // present size.
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    // The sentinel is never marked free, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

void BlockTrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        BlockLinkNext(block);
        // The front part still counts as free here; BlockMarkAsUsed clears this bit once the block
        // is handed out.
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        SetPrevUsed(remaining);
        // A shrinking block may be followed by a free one, and leaving the two apart would put
        // free blocks side by side.
        remaining = BlockMergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* BlockLocateFree(Control* control, size_t size)
{
    if (!size)
        return nullptr;
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    // Rounding can push a request just under 2^30 to first level 23, one past the end of the
    // tables.
    if (fl >= kFLIndexCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block)
        RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* BlockPrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!block)
        return nullptr;
    BlockTrimFree(control, block, size);
    BlockMarkAsUsed(block);
    return BlockToPtr(block);
}

size_t AdjustRequestSize(size_t size)
{
    if (!size || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, kAlignSize);
    // Alignment alone can reach the limit: 2^30 - 3 rounds up to 2^30. The 0 returned makes
    // BlockLocateFree answer null.
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

Control* ToControl(tlsf_t tlsf) { return static_cast<Control*>(tlsf); }
void* PoolOf(tlsf_t tlsf) { return static_cast<char*>(tlsf) + sizeof(Control); }
}

size_t tlsf_block_size_min() { return kBlockSizeMin; }
size_t tlsf_block_size_max() { return kBlockSizeMax; }
size_t tlsf_alloc_overhead() { return kBlockHeaderOverhead; }
size_t tlsf_pool_size_min() { return sizeof(Control) + kPoolOverhead + kBlockSizeMin; }
// The pool's one free block must stay below the largest class, so the bound is exclusive of 2^30.
size_t tlsf_pool_size_max() { return sizeof(Control) + kPoolOverhead + kBlockSizeMax - 1; }

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    if (bytes < tlsf_pool_size_min() || bytes > tlsf_pool_size_max())
    {
        printf_console("tlsf_create: Pool size must be between %u and %u bytes.\n",
                       unsigned(tlsf_pool_size_min()), unsigned(tlsf_pool_size_max()));
        return nullptr;
    }

    Control* control = static_cast<Control*>(mem);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int i = 0; i < kFLIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSLIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }

    // The first block's prevPhys word falls inside the control structure; it is never read because
    // the block's previous-free bit stays clear.
    void* pool = PoolOf(control);
    const size_t poolBytes = AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    BlockHeader* block = OffsetToBlock(pool, -ptrdiff_t(kBlockHeaderOverhead));
    // Clears the flag bits, which SetBlockSize would otherwise carry over from the caller's
    // memory.
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    BlockHeader* sentinel = BlockLinkNext(block);
    // Size 0 marks the end for IsLast, and the used state keeps the last real block from merging
    // past the pool.
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void tlsf_destroy(tlsf_t)
{
}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    Control* control = ToControl(tlsf);
    const size_t adjust = AdjustRequestSize(bytes);
    return BlockPrepareUsed(control, BlockLocateFree(control, adjust), adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (!ptr)
        return;
    Control* control = ToControl(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    // Must come first: it writes the link and flag in the following block that later merges depend
    // on.
    BlockMarkAsFree(block);
    block = BlockMergePrev(control, block);
    block = BlockMergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t bytes)
{
    if (ptr && bytes == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (!ptr)
        return tlsf_malloc(tlsf, bytes);

    Control* control = ToControl(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    const size_t curSize = BlockSize(block);
    const size_t combined = curSize + BlockSize(next) + kBlockHeaderOverhead;
    const size_t adjust = AdjustRequestSize(bytes);
    // A size that cannot be served fails with the old block untouched and still owned by the
    // caller.
    if (!adjust)
        return nullptr;

    if (adjust > curSize && (!IsFree(next) || adjust > combined))
    {
        void* moved = tlsf_malloc(tlsf, bytes);
        if (moved)
        {
            std::memcpy(moved, ptr, curSize < bytes ? curSize : bytes);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }

    if (adjust > curSize)
    {
        // Grows in place. The block beyond the absorbed one still has its previous-free bit set,
        // which BlockMarkAsUsed clears.
        BlockMergeNext(control, block);
        BlockMarkAsUsed(block);
    }
    BlockTrimUsed(control, block, adjust);
    return ptr;
}

size_t tlsf_block_size(const void* ptr)
{
    return ptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = ToControl(tlsf);
    int failures = 0;
    auto expect = [&failures](bool condition) { failures += condition ? 0 : 1; };

    for (int i = 0; i < kFLIndexCount; ++i)
    {
        for (int j = 0; j < kSLIndexCount; ++j)
        {
            const bool flBit = (control->flBitmap & (1u << i)) != 0;
            const bool slBit = (control->slBitmap[i] & (1u << j)) != 0;
            const BlockHeader* block = control->blocks[i][j];

            expect(control->slBitmap[i] == 0 || flBit);
            if (!slBit)
            {
                expect(block == &control->blockNull);
                continue;
            }
            expect(block != &control->blockNull);
            for (; block != &control->blockNull; block = block->nextFree)
            {
                expect(IsFree(block));
                // A free block with a free neighbour means a merge was missed.
                expect(!IsPrevFree(block));
                expect(!IsFree(BlockNext(block)));
                expect(IsPrevFree(BlockNext(block)));
                expect(BlockSize(block) >= kBlockSizeMin);
                int fl, sl;
                MappingInsert(BlockSize(block), &fl, &sl);
                expect(fl == i && sl == j);
            }
        }
    }
    return failures;
}

int tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    int broken = 0;
    bool prevFree = false;
    BlockHeader* block = OffsetToBlock(PoolOf(tlsf), -ptrdiff_t(kBlockHeaderOverhead));
    while (block && !IsLast(block))
    {
        if (IsPrevFree(block) != prevFree || (prevFree && block->prevPhys == nullptr))
            ++broken;
        if (walker)
            walker(BlockToPtr(block), BlockSize(block), !IsFree(block), user);
        prevFree = IsFree(block);
        // Read after the walker returns, so a walker that frees or resizes blocks would change the
        // chain under the walk.
        BlockHeader* next = BlockNext(block);
        if (prevFree && next->prevPhys != block)
            ++broken;
        block = next;
    }
    if (IsPrevFree(block) != prevFree)
        ++broken;
    return broken;
}
