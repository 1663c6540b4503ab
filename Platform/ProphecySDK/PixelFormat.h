#pragma once
// A pixel layout of the imaging core: size in bits, a kind and four channel masks (R, G, B, A).
// For integer kinds a mask selects the channel's bits in the pixel read as one little-endian
// integer; for the floating-point kinds mask bit 1, 2, 4 or 8 names the element (0..3) that holds
// the channel. A format with no bits is unusable and every blit ignores it.

#include <cstdint>

namespace prcore
{

class PixelFormat
{
public:
    enum Kind : uint8_t
    {
        kKindNone = 0,
        kKindDirect,    // integer, up to four channels
        kKindIntensity, // integer, one channel (the alpha mask)
        kKindFloat,     // 32-bit float elements
        kKindHalf,      // 16-bit half elements
    };

    PixelFormat() = default;
    PixelFormat(Kind kind, int bits, uint32_t rmask, uint32_t gmask, uint32_t bmask, uint32_t amask);

    Kind GetKind() const { return m_Kind; }
    int GetBits() const { return m_Bits; }
    int GetBytes() const { return m_Bits / 8; }
    uint32_t GetMask(int channel) const { return m_Mask[channel]; }
    bool IsValid() const { return m_Kind != kKindNone && m_Bits > 0; }
    bool IsFloatingPoint() const { return m_Kind == kKindFloat || m_Kind == kKindHalf; }
    bool IsInteger() const { return m_Kind == kKindDirect || m_Kind == kKindIntensity; }

    // Per channel: the lowest set bit of the mask and the number of bits from there to the
    // highest one (0 for an absent channel); for floating-point kinds the element index.
    int GetShift(int channel) const { return m_Shift[channel]; }
    int GetChannelBits(int channel) const { return m_ChannelBits[channel]; }
    int GetHighestBit(int channel) const { return m_HighestBit[channel]; }

    bool operator==(const PixelFormat& other) const;
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }

private:
    void ComputeMask();

    Kind m_Kind = kKindNone;
    int m_Bits = 0;
    uint32_t m_Mask[4] = {0, 0, 0, 0};
    int8_t m_Shift[4] = {0, 0, 0, 0};
    int8_t m_ChannelBits[4] = {0, 0, 0, 0};
    int8_t m_HighestBit[4] = {-1, -1, -1, -1};
};

enum ChannelIndex
{
    kChannelR = 0,
    kChannelG = 1,
    kChannelB = 2,
    kChannelA = 3,
};

} // namespace prcore
