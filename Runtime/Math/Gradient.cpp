#include "Runtime/Math/Gradient.h"

#include <algorithm>

GradientNEW::GradientNEW()
    : m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_KeyColors[i] = ColorRGBA32(0u);
        m_ColorKeyTimes[i] = 0;
        m_AlphaKeyTimes[i] = 0;
    }
    m_KeyColors[0] = m_KeyColors[1] = ColorRGBA32(0xFFFFFFFFu);
    m_ColorKeyTimes[1] = m_AlphaKeyTimes[1] = 65535;
}

void GradientNEW::RepairAfterRead()
{
    if (m_NumColorKeys > kMaxNumKeys)
        m_NumColorKeys = kMaxNumKeys;
    if (m_NumAlphaKeys > kMaxNumKeys)
        m_NumAlphaKeys = kMaxNumKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_KeyColors[1].r = m_KeyColors[0].r;
        m_KeyColors[1].g = m_KeyColors[0].g;
        m_KeyColors[1].b = m_KeyColors[0].b;
        m_ColorKeyTimes[0] = 0;
        m_ColorKeyTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_KeyColors[1].a = m_KeyColors[0].a;
        m_AlphaKeyTimes[0] = 0;
        m_AlphaKeyTimes[1] = 65535;
    }
}

namespace
{
// Where a key list of count (2 or more) keys puts time t: the left key j − 1 of the segment and
// the fraction f (0 to 256) of the way to key j. t is clamped to the keys' range first.
void FindSegment(const uint16_t* times, int count, uint32_t t, int& j, int64_t& fraction)
{
    const uint32_t first = times[0], last = times[count - 1];
    const uint32_t clamped = t < first ? first : (t > last ? last : t);
    j = 1;
    while (j < count - 1 && times[j] < clamped)
        ++j;
    // 65535 · 65536 does not fit a signed 32-bit product.
    const int64_t span = std::max<int64_t>(int64_t(times[j]) - int64_t(times[j - 1]), 1);
    fraction = ((int64_t(clamped) - int64_t(times[j - 1])) * 65536 / span) >> 8;
    // Keys out of time order (only from damaged data) would step outside the segment.
    fraction = std::clamp<int64_t>(fraction, 0, 256);
}

// from + floor((to − from) · fraction / 256): the shift of a negative value rounds down.
uint8_t Interpolate(uint8_t from, uint8_t to, int64_t fraction)
{
    return uint8_t(int64_t(from) + (((int64_t(to) - int64_t(from)) * fraction) >> 8));
}
} // namespace

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    // Counts above eight (damaged data) would read past the key arrays.
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxNumKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxNumKeys);

    uint32_t* times = out.keyTimes;
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        times[count++] = m_ColorKeyTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = m_AlphaKeyTimes[i];

    // Drop duplicates: the last entry moves into the duplicate's place.
    for (int i = 0; i < count - 1; ++i)
    {
        for (int j = i + 1; j < count; ++j)
        {
            while (j < count && times[j] == times[i])
            {
                times[j] = times[count - 1];
                --count;
            }
        }
    }

    // Gnome sort: at most sixteen entries.
    for (int i = 0; i + 1 < count;)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            if (i > 0)
                --i;
            else
                ++i;
        }
        else
        {
            ++i;
        }
    }

    for (int k = 0; k < count; ++k)
    {
        ColorRGBA32 color(255, 255, 255, 255);
        int j;
        int64_t fraction;
        if (colorCount >= 2)
        {
            FindSegment(m_ColorKeyTimes, colorCount, times[k], j, fraction);
            const ColorRGBA32& from = m_KeyColors[j - 1];
            const ColorRGBA32& to = m_KeyColors[j];
            color.r = Interpolate(from.r, to.r, fraction);
            color.g = Interpolate(from.g, to.g, fraction);
            color.b = Interpolate(from.b, to.b, fraction);
        }
        // Fewer than two alpha keys (a count set directly) leaves the colour opaque.
        if (alphaCount >= 2)
        {
            FindSegment(m_AlphaKeyTimes, alphaCount, times[k], j, fraction);
            color.a = Interpolate(m_KeyColors[j - 1].a, m_KeyColors[j].a, fraction);
        }
        out.keyColors[k] = color;
    }
    out.keyCount = uint32_t(count);

    for (int i = 1; i < count; ++i)
        out.timeScales[i] = 16777216u / std::max<uint32_t>(times[i] - times[i - 1], 1u) + 1u;
}
