/*
 * Derives each channel's shift, width and top bit from its mask once, at construction, so the
 * getters only read stored values.
 */
#include "Platform/ProphecySDK/PixelFormat.h"

namespace prcore
{

PixelFormat::PixelFormat(Kind kind, int bits, uint32_t rmask, uint32_t gmask, uint32_t bmask, uint32_t amask)
    : m_Kind(kind), m_Bits(bits), m_Mask{rmask, gmask, bmask, amask}
{
    ComputeMask();
}

void PixelFormat::ComputeMask()
{
    for (int c = 0; c < 4; ++c)
    {
        uint32_t mask = m_Mask[c];
        if (mask == 0)
        {
            m_Shift[c] = 0;
            m_ChannelBits[c] = 0;
            m_HighestBit[c] = -1;
            continue;
        }
        // Mask 0x07E0 gives low 5 and high 10, so shift 5 and 6 bits. Zero masks are handled above
        // because both builtins are undefined for 0.
        int low = __builtin_ctz(mask);
        int high = 31 - __builtin_clz(mask);
        m_Shift[c] = int8_t(low);
        m_ChannelBits[c] = int8_t(high - low + 1);
        m_HighestBit[c] = int8_t(high);
    }
}

bool PixelFormat::operator==(const PixelFormat& other) const
{
    return m_Kind == other.m_Kind && m_Bits == other.m_Bits && m_Mask[0] == other.m_Mask[0] &&
           m_Mask[1] == other.m_Mask[1] && m_Mask[2] == other.m_Mask[2] && m_Mask[3] == other.m_Mask[3];
}

} // namespace prcore
