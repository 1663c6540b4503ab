/*
 * Appends values to the last block, adding a block of twice the size when one does not fit;
 * Collapse then joins the used parts in order. A caller's destination needs room for GetSize()
 * bytes.
 */
#include "External/Tristripper/QuarnCustomArray.h"

#include <cstring>

CustomArray::CustomArray(size_t firstBlockBytes)
{
    // At least 4 bytes, so a value fits in any block and doubling never starts from 0.
    NewBlock(firstBlockBytes < 4 ? 4 : firstBlockBytes);
}

void CustomArray::NewBlock(size_t bytes)
{
    m_Blocks.push_back(Block{std::make_unique<uint8_t[]>(bytes), bytes, 0});
}

CustomArray& CustomArray::StoreU32(uint32_t value)
{
    if (m_Blocks.back().used + sizeof(value) > m_Blocks.back().size)
        NewBlock(m_Blocks.back().size * 2);
    Block& block = m_Blocks.back();
    std::memcpy(block.bytes.get() + block.used, &value, sizeof(value));
    block.used += sizeof(value);
    m_TotalBytes += sizeof(value);
    return *this;
}

void* CustomArray::Collapse(void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (out == nullptr)
    {
        m_Collapsed = std::make_unique<uint8_t[]>(m_TotalBytes == 0 ? 1 : m_TotalBytes);
        out = m_Collapsed.get();
    }
    size_t at = 0;
    for (const Block& block : m_Blocks)
    {
        if (block.used != 0)
            std::memcpy(out + at, block.bytes.get(), block.used);
        at += block.used;
    }
    return out;
}
