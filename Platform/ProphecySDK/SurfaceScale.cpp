/*
 * Resizes pixel surfaces with 16.16 fixed-point positions, by nearest sample or by bilinear
 * filtering. Both scalers work out the horizontal sample positions once, before the row loop, and
 * reuse them for every destination row. The nearest path gathers a row in the source format and
 * leaves the format change to PixelConverter, while the bilinear path blends in place and assumes
 * that both surfaces share one format. Neither checks for empty surfaces, and the size divisions
 * need a destination of at least one pixel each way.
 */
#include "Platform/ProphecySDK/Internal/SurfaceScale.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Platform/ProphecySDK/Internal/PixelConverter.h"
#include "Platform/ProphecySDK/Surface.h"

namespace prcore
{

// Gives the position of destination pixel i as first + i * step, in 1/65536 of a source pixel.
// Shrinking aligns pixel centres: from 4 to 2 the step is 0x20000 and first is 0x8000, so the
// samples sit at 0.5 and 2.5. Otherwise the end pixels are aligned, and equal sizes above 1 give a
// step of exactly 0x10000, which maps each pixel to itself.
BilinearAxis MakeBilinearAxis(int sourceSize, int destinationSize)
{
    BilinearAxis axis;
    if (destinationSize < sourceSize)
    {
        axis.step = (int64_t(sourceSize) << 16) / destinationSize;
        axis.first = axis.step / 2 - 0x8000;
    }
    else
    {
        // The max keeps a one-pixel destination from dividing by zero.
        axis.step = (int64_t(sourceSize - 1) << 16) / std::max(destinationSize - 1, 1);
        axis.first = 0;
    }
    return axis;
}

void ScaleNearest(const Surface& destination, const Surface& source)
{
    const int bytes = source.GetPixelFormat().GetBytes();
    const int width = destination.GetWidth();
    std::vector<int> columns(size_t(width), 0);
    // Half a step is added so that the sample comes from the middle of the area a destination
    // pixel covers. From 4 to 2 the columns are 1 and 3; from 2 to 4 they are 0, 0, 1, 1.
    int64_t stepX = (int64_t(source.GetWidth()) << 16) / width;
    for (int i = 0; i < width; ++i)
        columns[size_t(i)] = int(std::min<int64_t>((stepX / 2 + i * stepX) >> 16, source.GetWidth() - 1));
    int64_t stepY = (int64_t(source.GetHeight()) << 16) / destination.GetHeight();

    // Gather each row's samples in the source format, then convert them in one pass.
    std::vector<uint8_t> row(size_t(width) * size_t(bytes));
    PixelConverter converter(destination.GetPixelFormat(), source.GetPixelFormat());
    for (int j = 0; j < destination.GetHeight(); ++j)
    {
        int64_t sy = std::min<int64_t>((stepY / 2 + j * stepY) >> 16, source.GetHeight() - 1);
        const uint8_t* from = source.GetImage() + sy * source.GetPitch();
        uint8_t* gathered = row.data();
        for (int i = 0; i < width; ++i, gathered += bytes)
        {
            const uint8_t* pixel = from + ptrdiff_t(columns[size_t(i)]) * bytes;
            for (int b = 0; b < bytes; ++b)
                gathered[b] = pixel[b];
        }
        converter.ConvertRow(destination.GetImage() + ptrdiff_t(j) * destination.GetPitch(), row.data(), width);
    }
}

namespace
{

struct Tap
{
    int index0;
    int index1;
    uint32_t weight1; // 0..256 on index1; 256 - weight1 on index0
};

// Turns each position into two neighbouring samples and a weight: the upper bits are the index,
// and the top 8 of the 16 fraction bits are the weight. Position 0x8000 gives samples 0 and 1 with
// weight 128.
std::vector<Tap> MakeTaps(int sourceSize, int destinationSize)
{
    BilinearAxis axis = MakeBilinearAxis(sourceSize, destinationSize);
    std::vector<Tap> taps(static_cast<size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i)
    {
        int64_t p = axis.first + i * axis.step;
        if (p < 0)
            p = 0;
        Tap& tap = taps[size_t(i)];
        tap.index0 = int(std::min<int64_t>(p >> 16, sourceSize - 1));
        // At the last sample both taps name the same pixel, so the blend stays inside the source.
        tap.index1 = std::min(tap.index0 + 1, sourceSize - 1);
        tap.weight1 = uint32_t((p & 0xFFFF) >> 8);
    }
    return taps;
}

// The weights of the two axes multiply to a total of 65536, so adding 32768 before the shift
// rounds to nearest. With a = c = 10, b = d = 21, wx = 128 and wy = 0 the exact 15.5 becomes 16.
// Channels of 8 bits stay far below the 32-bit limit.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy)
{
    uint32_t top = a * (256 - wx) + b * wx;
    uint32_t bottom = c * (256 - wx) + d * wx;
    return (top * (256 - wy) + bottom * wy + 32768) >> 16;
}

} // namespace

void ScaleBilinear(const Surface& destination, const Surface& source)
{
    const PixelFormat& format = source.GetPixelFormat();
    const int bytes = format.GetBytes();
    std::vector<Tap> tapsX = MakeTaps(source.GetWidth(), destination.GetWidth());
    std::vector<Tap> tapsY = MakeTaps(source.GetHeight(), destination.GetHeight());

    // Whole-byte channels are filtered byte by byte; other layouts channel by channel.
    bool byteChannels = true;
    for (int c = 0; c < 4; ++c)
    {
        // A channel that is narrower than a byte or straddles two, as in a 5-6-5 layout, must be
        // unpacked first, or the blend would mix bits of neighbouring channels.
        if (format.GetMask(c) != 0 && (format.GetChannelBits(c) != 8 || format.GetShift(c) % 8 != 0))
            byteChannels = false;
    }

    for (int j = 0; j < destination.GetHeight(); ++j)
    {
        const Tap& ty = tapsY[size_t(j)];
        const uint8_t* row0 = source.GetImage() + ptrdiff_t(ty.index0) * source.GetPitch();
        const uint8_t* row1 = source.GetImage() + ptrdiff_t(ty.index1) * source.GetPitch();
        uint8_t* out = destination.GetImage() + ptrdiff_t(j) * destination.GetPitch();
        for (int i = 0; i < destination.GetWidth(); ++i, out += bytes)
        {
            const Tap& tx = tapsX[size_t(i)];
            const uint8_t* p00 = row0 + ptrdiff_t(tx.index0) * bytes;
            const uint8_t* p10 = row0 + ptrdiff_t(tx.index1) * bytes;
            const uint8_t* p01 = row1 + ptrdiff_t(tx.index0) * bytes;
            const uint8_t* p11 = row1 + ptrdiff_t(tx.index1) * bytes;
            if (byteChannels)
            {
                for (int b = 0; b < bytes; ++b)
                    out[b] = uint8_t(Blend(p00[b], p10[b], p01[b], p11[b], tx.weight1, ty.weight1));
                continue;
            }
            uint32_t v00 = ReadPixelBits(p00, bytes), v10 = ReadPixelBits(p10, bytes);
            uint32_t v01 = ReadPixelBits(p01, bytes), v11 = ReadPixelBits(p11, bytes);
            uint32_t result = 0;
            for (int c = 0; c < 4; ++c)
            {
                uint32_t mask = format.GetMask(c);
                if (mask == 0)
                    continue;
                int shift = format.GetShift(c);
                uint32_t m = mask >> shift;
                uint32_t value = Blend((v00 >> shift) & m, (v10 >> shift) & m, (v01 >> shift) & m,
                                       (v11 >> shift) & m, tx.weight1, ty.weight1);
                // A blend lies between its inputs, so it fits the channel's mask. Bits that belong
                // to no channel are written as zero here.
                result |= (value & m) << shift;
            }
            WritePixelBits(out, bytes, result);
        }
    }
}

} // namespace prcore
