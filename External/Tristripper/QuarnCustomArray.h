#pragma once
// A growable store of 32-bit values in a chain of blocks, each twice the size of the one before,
// collapsed once into one contiguous buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CustomArray
{
public:
    explicit CustomArray(size_t firstBlockBytes = 4096);

    CustomArray& StoreU32(uint32_t value);
    // Copies everything into destination, or into a buffer the array owns when it is null.
    void* Collapse(void* destination = nullptr);
    size_t GetSize() const { return m_TotalBytes; }

private:
    struct Block
    {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size;
        size_t used;
    };
    void NewBlock(size_t bytes);

    std::vector<Block> m_Blocks;
    size_t m_TotalBytes = 0;
    std::unique_ptr<uint8_t[]> m_Collapsed;
};
