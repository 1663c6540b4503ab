#pragma once
// Row conversion between two integer pixel formats, chosen once per blit: a plain copy for equal
// formats, a byte shuffle when every channel of both is a whole byte (the 24- and 32-bit
// layouts), otherwise one table per channel that maps the source channel's value straight to
// the destination's bits.

#include <cstdint>

#include "Platform/ProphecySDK/PixelFormat.h"

namespace prcore
{

class PixelConverter
{
public:
    PixelConverter(const PixelFormat& destination, const PixelFormat& source);

    void ConvertRow(uint8_t* destination, const uint8_t* source, int count) const;

private:
    template<int SourceBytes, int DestinationBytes>
    void TableRow(uint8_t* destination, const uint8_t* source, int count) const;

    enum Path
    {
        kPathCopy,
        kPathFixedShuffle,
        kPathShuffle,
        kPathTable,
    };
    typedef void (*RowFunction)(uint8_t* destination, const uint8_t* source, int count);

    Path m_Path;
    // The common byte layouts (RGBA32, ARGB32, BGRA32, RGB24, BGR24) get a loop with the byte
    // order compiled in.
    RowFunction m_FixedShuffle = nullptr;
    int m_SourceBytes;
    int m_DestinationBytes;
    // Shuffle: destination byte k is ((pixel >> m_ByteShift[k]) & m_ByteMask[k]) << 8k, ORed
    // with m_Constant (all ones for channels the source lacks).
    int m_ByteShift[4] = {0, 0, 0, 0};
    uint32_t m_ByteMask[4] = {0, 0, 0, 0};
    uint32_t m_Constant = 0;
    // Table: the source channel's value (shifted down and masked) indexes m_Table[c].
    int m_ChannelCount = 0;
    int m_SourceShift[4] = {0, 0, 0, 0};
    uint32_t m_SourceMask[4] = {0, 0, 0, 0};
    uint32_t m_Table[4][256];
};

// Widening by bit replication and narrowing with rounding, for channels of 1 to 8 bits.
uint32_t WidenChannel(uint32_t value, int bits);
uint32_t NarrowChannel(uint32_t value8, int bits);

uint32_t ReadPixelBits(const uint8_t* pixel, int bytes);
void WritePixelBits(uint8_t* pixel, int bytes, uint32_t value);

} // namespace prcore
