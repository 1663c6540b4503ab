// PVRTC decoding (2 and 4 bits per pixel) after the format's reference decoding: each pixel mixes
// the bilinear interpolations of the A and B colours of the four blocks around it by its
// modulation weight, in eighths. The image tiles: neighbours wrap at every edge.

#include <algorithm>
#include "Runtime/Math/MathUtils.h"
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"

namespace
{

struct Colour
{
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

struct Block
{
    uint32_t modulation;
    uint32_t colour;
};

Colour ColourA(uint32_t c)
{
    if (c & 0x8000)
        return {int((c >> 10) & 31), int((c >> 5) & 31), int((c & 0x1E) | ((c & 0x1E) >> 4)), 15};
    return {int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
            int(((c << 1) & 0x1C) | ((c >> 2) & 3)), int((c >> 11) & 0xE)};
}

Colour ColourB(uint32_t c)
{
    if (c & 0x80000000u)
        return {int((c >> 26) & 31), int((c >> 21) & 31), int((c >> 16) & 31), 15};
    return {int(((c >> 23) & 0x1E) | ((c >> 27) & 1)), int(((c >> 19) & 0x1E) | ((c >> 23) & 1)),
            int(((c >> 15) & 0x1E) | ((c >> 19) & 1)), int((c >> 27) & 0xE)};
}

int Log2(int v)
{
    int n = 0;
    while ((1 << n) < v)
        ++n;
    return n;
}

// Block (x, y) in twiddled order: bit k of y to bit 2k, bit k of x to bit 2k + 1, for the bits
// the smaller count needs; the larger coordinate's remaining bits follow above, unshuffled.
uint32_t TwiddledIndex(uint32_t x, uint32_t y, int blocksWide, int blocksHigh)
{
    const int shared = std::min(Log2(blocksWide), Log2(blocksHigh));
    uint32_t index = 0;
    for (int k = 0; k < shared; ++k)
        index |= (((y >> k) & 1) << (2 * k)) | (((x >> k) & 1) << (2 * k + 1));
    uint32_t rest = blocksWide > blocksHigh ? (x >> shared) : (y >> shared);
    return index | (rest << (2 * shared));
}

const int kStandardWeights[4] = {0, 3, 5, 8};
const int kPunchThroughFlag = 16;

// Modulation weights (in eighths, kPunchThroughFlag added where alpha becomes 0) of one block's
// pixels, written into a grid at (offsetX, offsetY). For 2 bpp the pixels not stored in the
// interpolated modes are marked by mode (1: four neighbours, 2: horizontal, 3: vertical) and
// filled in afterwards.
void UnpackModulation(const Block& block, bool twoBpp, int* weights, int* modes, int gridWidth, int offsetX,
                      int offsetY)
{
    uint32_t bits = block.modulation;
    const bool modeFlag = (block.colour & 1) != 0;
    if (!twoBpp)
    {
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x, bits >>= 2)
            {
                int value = int(bits & 3);
                int weight = kStandardWeights[value];
                if (modeFlag)
                    weight = value == 0 ? 0 : value == 1 ? 4 : value == 2 ? 4 + kPunchThroughFlag : 8;
                weights[(offsetY + y) * gridWidth + offsetX + x] = weight;
                modes[(offsetY + y) * gridWidth + offsetX + x] = 0;
            }
        }
        return;
    }
    if (!modeFlag)
    {
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 8; ++x, bits >>= 1)
            {
                weights[(offsetY + y) * gridWidth + offsetX + x] = (bits & 1) ? 8 : 0;
                modes[(offsetY + y) * gridWidth + offsetX + x] = 0;
            }
        }
        return;
    }
    int mode = 1;
    if (bits & 1)
    {
        mode = (bits & (1u << 20)) ? 3 : 2;
        if (bits & (1u << 21))
            bits |= 1u << 20;
        else
            bits &= ~(1u << 20);
    }
    if (bits & 2)
        bits |= 1;
    else
        bits &= ~1u;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            int cell = (offsetY + y) * gridWidth + offsetX + x;
            modes[cell] = mode;
            if (((x ^ y) & 1) == 0)
            {
                weights[cell] = kStandardWeights[bits & 3];
                bits >>= 2;
            }
        }
    }
}

int ModulationWeight(const int* weights, const int* modes, int gridWidth, int x, int y)
{
    int cell = y * gridWidth + x;
    if (modes[cell] == 0 || ((x ^ y) & 1) == 0)
        return weights[cell];
    int left = weights[cell - 1], right = weights[cell + 1];
    int up = weights[cell - gridWidth], down = weights[cell + gridWidth];
    if (modes[cell] == 1)
        return (up + down + left + right + 2) / 4;
    if (modes[cell] == 2)
        return (left + right + 1) / 2;
    return (up + down + 1) / 2;
}

// Bilinear interpolation of four block colours (P top-left, Q top-right, R bottom-left, S
// bottom-right) over one quad of blockWidth x 4 pixels, to 8 bits per channel.
void Interpolate(const Colour& p, const Colour& q, const Colour& r, const Colour& s, int blockWidth, Colour* out)
{
    const int w = blockWidth, h = 4;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The colour times 4w, as the reference's running sums give it; then to 8 bits.
            auto mix = [&](int cp, int cq, int cr, int cs) {
                return cp * (w - x) * (h - y) + cq * x * (h - y) + cr * (w - x) * y + cs * x * y;
            };
            int red = mix(p.r, q.r, r.r, s.r), green = mix(p.g, q.g, r.g, s.g), blue = mix(p.b, q.b, r.b, s.b);
            int alpha = mix(p.a, q.a, r.a, s.a);
            Colour& c = out[y * w + x];
            if (w == 4)
            {
                c.r = (red >> 6) + (red >> 1);
                c.g = (green >> 6) + (green >> 1);
                c.b = (blue >> 6) + (blue >> 1);
                c.a = (alpha >> 4) + alpha;
            }
            else
            {
                c.r = (red >> 7) + (red >> 2);
                c.g = (green >> 7) + (green >> 2);
                c.b = (blue >> 7) + (blue >> 2);
                c.a = (alpha >> 5) + (alpha >> 1);
            }
        }
    }
}

} // namespace

bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int destinationWidth)
{
    if (width <= 0 || height <= 0)
        return true;
    const int blockWidth = twoBitsPerPixel ? 8 : 4, blockHeight = 4;
    const int blocksWide = std::max(width / blockWidth, 2), blocksHigh = std::max(height / blockHeight, 2);
    if (!::IsPowerOfTwo(blocksWide) || !::IsPowerOfTwo(blocksHigh))
        return false;
    const int gridPixelsWide = blocksWide * blockWidth, gridPixelsHigh = blocksHigh * blockHeight;

    auto blockAt = [&](int bx, int by) {
        bx = (bx + blocksWide) % blocksWide;
        by = (by + blocksHigh) % blocksHigh;
        const uint8_t* p = source + size_t(TwiddledIndex(uint32_t(bx), uint32_t(by), blocksWide, blocksHigh)) * 8;
        Block block;
        block.modulation = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        block.colour = uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24);
        return block;
    };

    // Modulation grid of the 2x2 blocks around one quad, and the quad's colours.
    const int gridWidth = 2 * blockWidth;
    int weights[16 * 8];
    int modes[16 * 8];
    Colour colourA[8 * 4], colourB[8 * 4];
    // The whole grid is decoded, then the level is taken from it with wrap-around (levels
    // smaller than the minimum grid, or not a whole number of blocks wide).
    std::vector<uint8_t> decoded(size_t(gridPixelsWide) * size_t(gridPixelsHigh) * 4);

    for (int by = -1; by < blocksHigh - 1; ++by)
    {
        for (int bx = -1; bx < blocksWide - 1; ++bx)
        {
            const Block p = blockAt(bx, by), q = blockAt(bx + 1, by), r = blockAt(bx, by + 1), s = blockAt(bx + 1, by + 1);
            UnpackModulation(p, twoBitsPerPixel, weights, modes, gridWidth, 0, 0);
            UnpackModulation(q, twoBitsPerPixel, weights, modes, gridWidth, blockWidth, 0);
            UnpackModulation(r, twoBitsPerPixel, weights, modes, gridWidth, 0, blockHeight);
            UnpackModulation(s, twoBitsPerPixel, weights, modes, gridWidth, blockWidth, blockHeight);
            Interpolate(ColourA(p.colour), ColourA(q.colour), ColourA(r.colour), ColourA(s.colour), blockWidth, colourA);
            Interpolate(ColourB(p.colour), ColourB(q.colour), ColourB(r.colour), ColourB(s.colour), blockWidth, colourB);
            for (int y = 0; y < blockHeight; ++y)
            {
                const int py = (by * blockHeight + blockHeight / 2 + y + gridPixelsHigh) % gridPixelsHigh;
                for (int x = 0; x < blockWidth; ++x)
                {
                    const int px = (bx * blockWidth + blockWidth / 2 + x + gridPixelsWide) % gridPixelsWide;
                    int weight = ModulationWeight(weights, modes, gridWidth, x + blockWidth / 2, y + blockHeight / 2);
                    const bool punchThrough = weight >= kPunchThroughFlag;
                    weight &= kPunchThroughFlag - 1;
                    const Colour& a = colourA[y * blockWidth + x];
                    const Colour& b = colourB[y * blockWidth + x];
                    uint8_t* out = decoded.data() + (size_t(py) * size_t(gridPixelsWide) + size_t(px)) * 4;
                    out[0] = uint8_t((a.r * (8 - weight) + b.r * weight) / 8);
                    out[1] = uint8_t((a.g * (8 - weight) + b.g * weight) / 8);
                    out[2] = uint8_t((a.b * (8 - weight) + b.b * weight) / 8);
                    out[3] = punchThrough ? 0 : uint8_t((a.a * (8 - weight) + b.a * weight) / 8);
                }
            }
        }
    }
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = decoded.data() + size_t(y % gridPixelsHigh) * size_t(gridPixelsWide) * 4;
        uint8_t* out = destination + int64_t(y) * destinationWidth * 4;
        for (int x = 0; x < width; ++x, out += 4)
        {
            const uint8_t* p = row + size_t(x % gridPixelsWide) * 4;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = p[3];
        }
    }
    return true;
}
