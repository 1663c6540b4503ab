// The floating-point blitter: blits where either surface holds 32-bit float or 16-bit half
// channels. Integer pixels reach it in one of four byte layouts read or written directly; other
// integer layouts go through a bitmap of the first (B G R A) by an integer blit.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/ProphecySDK/Half.h"
#include "Platform/ProphecySDK/ImagingLog.h"
#include "Platform/ProphecySDK/Internal/SurfaceScale.h"
#include "Platform/ProphecySDK/Surface.h"

namespace prcore
{

namespace
{

const char kDifferentFormatsMessage[] = "Bilinear floating-point blitter is not supported for different pixel formats";
const char kOnlyRGBAFloatMessage[] = "Bilinear floating-point blitter is only supported for RGBA float formats";

// Nearest float to 1/255 (0x3B808081).
const float kByteToFloat = 0.003921569f;

const PixelFormat kDirectLayouts[4] = {
    PixelFormat(PixelFormat::kKindDirect, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), // B G R A
    PixelFormat(PixelFormat::kKindDirect, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF), // A R G B
    PixelFormat(PixelFormat::kKindDirect, 24, 0xFF0000, 0xFF00, 0xFF, 0),          // B G R
    PixelFormat(PixelFormat::kKindDirect, 24, 0xFF, 0xFF00, 0xFF0000, 0),          // R G B
};

bool IsDirectLayout(const PixelFormat& format)
{
    for (const PixelFormat& layout : kDirectLayouts)
    {
        if (format == layout)
            return true;
    }
    return false;
}

// Byte offset of each channel in an integer pixel of a direct layout (-1: absent).
struct ByteChannels
{
    int offset[4];
    int step;

    explicit ByteChannels(const PixelFormat& format) : step(format.GetBits() / 8)
    {
        for (int c = 0; c < 4; ++c)
            offset[c] = format.GetMask(c) != 0 ? format.GetHighestBit(c) / 8 : -1;
    }
};

// Element offset in bytes of each channel of a floating-point pixel (-1: absent). The pixel
// step comes from the format, so clipped views of wider images work as well as packed ones.
struct ElementChannels
{
    int offset[4];
    int step;

    explicit ElementChannels(const PixelFormat& format) : step(format.GetBits() / 8)
    {
        int elementBytes = format.GetKind() == PixelFormat::kKindFloat ? 4 : 2;
        for (int c = 0; c < 4; ++c)
            offset[c] = format.GetMask(c) != 0 ? format.GetShift(c) * elementBytes : -1;
    }
};

inline float LoadElement(const uint8_t* p, float*)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline float LoadElement(const uint8_t* p, half_bits*)
{
    half_bits h;
    std::memcpy(&h, p, 2);
    return HalfToFloat(h);
}

inline void StoreElement(uint8_t* p, float v, float*)
{
    std::memcpy(p, &v, 4);
}

inline void StoreElement(uint8_t* p, float v, half_bits*)
{
    half_bits h = FloatToHalf(v);
    std::memcpy(p, &h, 2);
}

inline uint8_t Quantize(float v)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    if (!(v == v)) // NaN has no byte value; it reads as 0
        return 0;
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

int OverlapWidth(const Surface& a, const Surface& b)
{
    return std::min(a.GetWidth(), b.GetWidth());
}

int OverlapHeight(const Surface& a, const Surface& b)
{
    return std::min(a.GetHeight(), b.GetHeight());
}

// Walks the overlap of the two surfaces and calls convert(destination element, source element)
// for every channel the destination has; the source element is null where the source lacks
// the channel.
template<class From, class To, class Convert>
void ForEachChannel(const Surface& destination, const Surface& source, Convert convert)
{
    From from(source.GetPixelFormat());
    To to(destination.GetPixelFormat());
    int width = OverlapWidth(destination, source), height = OverlapHeight(destination, source);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* s = source.GetImage() + ptrdiff_t(y) * source.GetPitch();
        uint8_t* d = destination.GetImage() + ptrdiff_t(y) * destination.GetPitch();
        for (int x = 0; x < width; ++x, s += from.step, d += to.step)
        {
            for (int c = 0; c < 4; ++c)
            {
                if (to.offset[c] >= 0)
                    convert(d + to.offset[c], from.offset[c] >= 0 ? s + from.offset[c] : nullptr);
            }
        }
    }
}

template<class D>
void BlitIntegerToFloat(const Surface& destination, const Surface& source)
{
    ForEachChannel<ByteChannels, ElementChannels>(destination, source, [](uint8_t* d, const uint8_t* s) {
        uint32_t byte = s != nullptr ? *s : 255u;
        StoreElement(d, float(byte) * kByteToFloat, static_cast<D*>(nullptr));
    });
}

void BlitIntegerToFloatInternal(const Surface& destination, const Surface& source)
{
    bool half = destination.GetPixelFormat().GetKind() == PixelFormat::kKindHalf;
    if (IsDirectLayout(source.GetPixelFormat()))
    {
        half ? BlitIntegerToFloat<half_bits>(destination, source) : BlitIntegerToFloat<float>(destination, source);
        return;
    }
    Bitmap direct(source.GetWidth(), source.GetHeight(), kDirectLayouts[0]);
    if (direct.IsEmpty())
        return;
    direct.BlitImage(source, Surface::kBlitCopy);
    half ? BlitIntegerToFloat<half_bits>(destination, direct) : BlitIntegerToFloat<float>(destination, direct);
}

template<class S>
void BlitFloatToInteger(const Surface& destination, const Surface& source)
{
    ForEachChannel<ElementChannels, ByteChannels>(destination, source, [](uint8_t* d, const uint8_t* s) {
        *d = s != nullptr ? Quantize(LoadElement(s, static_cast<S*>(nullptr))) : uint8_t(255);
    });
}

void BlitFloatToIntegerInternal(const Surface& destination, const Surface& source)
{
    bool half = source.GetPixelFormat().GetKind() == PixelFormat::kKindHalf;
    if (IsDirectLayout(destination.GetPixelFormat()))
    {
        half ? BlitFloatToInteger<half_bits>(destination, source) : BlitFloatToInteger<float>(destination, source);
        return;
    }
    // Only the overlap is converted, so the intermediate holds just that much: nothing
    // unwritten reaches the destination.
    Bitmap direct(OverlapWidth(destination, source), OverlapHeight(destination, source), kDirectLayouts[0]);
    if (direct.IsEmpty())
        return;
    half ? BlitFloatToInteger<half_bits>(direct, source) : BlitFloatToInteger<float>(direct, source);
    Surface target = destination;
    target.BlitImage(direct, Surface::kBlitCopy);
}

template<class D, class S>
void BlitCopyFloat(const Surface& destination, const Surface& source)
{
    ForEachChannel<ElementChannels, ElementChannels>(destination, source, [](uint8_t* d, const uint8_t* s) {
        // Half to half and float to float keep the element's bits.
        if (s != nullptr && sizeof(D) == sizeof(S))
            std::memcpy(d, s, sizeof(D));
        else
            StoreElement(d, s != nullptr ? LoadElement(s, static_cast<S*>(nullptr)) : 1.0f, static_cast<D*>(nullptr));
    });
}

void BlitCopyFloatInternal(const Surface& destination, const Surface& source)
{
    bool halfDestination = destination.GetPixelFormat().GetKind() == PixelFormat::kKindHalf;
    bool halfSource = source.GetPixelFormat().GetKind() == PixelFormat::kKindHalf;
    if (halfDestination)
        halfSource ? BlitCopyFloat<half_bits, half_bits>(destination, source) : BlitCopyFloat<half_bits, float>(destination, source);
    else
        halfSource ? BlitCopyFloat<float, half_bits>(destination, source) : BlitCopyFloat<float, float>(destination, source);
}

// Bilinear stretch of four 32-bit float channels. Refuses (logs, writes nothing) unless both
// formats are that same 128-bit layout.
bool BlitBilinearFloat(const Surface& destination, const Surface& source)
{
    const PixelFormat& format = source.GetPixelFormat();
    if (destination.GetPixelFormat() != format)
    {
        LogError(kDifferentFormatsMessage);
        return false;
    }
    if (format.GetBits() != 128 || format.GetKind() != PixelFormat::kKindFloat)
    {
        LogError(kOnlyRGBAFloatMessage);
        return false;
    }
    const int sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    BilinearAxis ax = MakeBilinearAxis(sourceWidth, destination.GetWidth());
    BilinearAxis ay = MakeBilinearAxis(sourceHeight, destination.GetHeight());
    const float kFraction = 1.0f / 65536.0f;
    for (int j = 0; j < destination.GetHeight(); ++j)
    {
        int64_t p = std::max<int64_t>(ay.first + j * ay.step, 0);
        int row0 = int(std::min<int64_t>(p >> 16, sourceHeight - 1));
        int row1 = std::min(row0 + 1, sourceHeight - 1);
        float ty = float(p & 0xFFFF) * kFraction;
        const float* r0 = reinterpret_cast<const float*>(source.GetImage() + ptrdiff_t(row0) * source.GetPitch());
        const float* r1 = reinterpret_cast<const float*>(source.GetImage() + ptrdiff_t(row1) * source.GetPitch());
        float* out = reinterpret_cast<float*>(destination.GetImage() + ptrdiff_t(j) * destination.GetPitch());
        for (int i = 0; i < destination.GetWidth(); ++i)
        {
            int64_t q = std::max<int64_t>(ax.first + i * ax.step, 0);
            int x0 = int(std::min<int64_t>(q >> 16, sourceWidth - 1));
            int x1 = std::min(x0 + 1, sourceWidth - 1);
            float tx = float(q & 0xFFFF) * kFraction;
            for (int e = 0; e < 4; ++e)
            {
                float top = r0[x0 * 4 + e] * (1.0f - tx) + r0[x1 * 4 + e] * tx;
                float bottom = r1[x0 * 4 + e] * (1.0f - tx) + r1[x1 * 4 + e] * tx;
                out[i * 4 + e] = ty * bottom + (1.0f - ty) * top;
            }
        }
    }
    return true;
}

} // namespace

void Surface::BlitImageFloat(const Surface& source, BlitMode mode)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    const bool destinationFloat = m_Format.IsFloatingPoint();
    const bool sourceFloat = source.m_Format.IsFloatingPoint();
    const bool scaled = (m_Width != source.m_Width || m_Height != source.m_Height) &&
                        (mode == kBlitScale || mode == kBlitBilinearScale);
    if (!sourceFloat && destinationFloat)
    {
        if (!scaled)
        {
            BlitIntegerToFloatInternal(*this, source);
            return;
        }
        Bitmap converted(source.m_Width, source.m_Height, m_Format);
        if (converted.IsEmpty())
            return;
        BlitIntegerToFloatInternal(converted, source);
        BlitBilinearFloat(*this, converted);
    }
    else if (sourceFloat && !destinationFloat)
    {
        if (!scaled)
        {
            BlitFloatToIntegerInternal(*this, source);
            return;
        }
        Bitmap stretched(m_Width, m_Height, source.m_Format);
        if (stretched.IsEmpty())
            return;
        if (BlitBilinearFloat(stretched, source))
            BlitFloatToIntegerInternal(*this, stretched);
    }
    else if (sourceFloat && destinationFloat)
    {
        if (scaled)
            BlitBilinearFloat(*this, source);
        else
            BlitCopyFloatInternal(*this, source);
    }
}

} // namespace prcore
