// The header the heap allocators put in front of each caller block.
//
// The allocator takes a raw block of RawSize(size, align) bytes and places the caller's block in it so
// that it is aligned: the word just before the caller's pointer holds size << 1, with bit 0 set when
// there is padding, and then the word before it holds the padding. Words are pointer-sized, so a block
// may be as large as the address space allows.
#pragma once

#include <cstddef>
#include <cstdint>

struct AllocationHeader
{
    static constexpr size_t kWordSize = sizeof(size_t);
    // Raw bytes beyond size + align; with the C heap's prefix this is what a block costs in bookkeeping.
    static constexpr size_t kSlack = kWordSize - 1;

    static size_t RawSize(size_t size, int align) { return size + size_t(align) + kSlack; }
    // No block can be larger than a quarter of the address space; refusing such requests up front
    // keeps the raw size and its rounding from wrapping around.
    static bool Fits(size_t size, int align) { return size < (SIZE_MAX >> 2) && size_t(align) < (SIZE_MAX >> 2); }

    // Padding from the raw start to the header word so that the caller's block is aligned.
    static size_t Pad(const void* raw, int align)
    {
        const uintptr_t headerEnd = reinterpret_cast<uintptr_t>(raw) + kWordSize;
        return size_t(-headerEnd) & size_t(align - 1);
    }

    static void* Write(void* raw, size_t size, size_t pad)
    {
        char* ptr = static_cast<char*>(raw) + pad + kWordSize;
        reinterpret_cast<size_t*>(ptr)[-1] = (size << 1) | (pad != 0 ? 1 : 0);
        if (pad != 0)
            reinterpret_cast<size_t*>(ptr)[-2] = pad;
        return ptr;
    }

    static size_t GetSize(const void* ptr) { return reinterpret_cast<const size_t*>(ptr)[-1] >> 1; }
    static size_t GetPad(const void* ptr)
    {
        const size_t* words = reinterpret_cast<const size_t*>(ptr);
        return (words[-1] & 1) ? words[-2] : 0;
    }
    static void* GetRaw(const void* ptr)
    {
        return const_cast<char*>(static_cast<const char*>(ptr)) - kWordSize - GetPad(ptr);
    }
};
