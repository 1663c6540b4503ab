// ETC2 and EAC decoding as the OpenGL ES 3.0 specification defines it: individual, differential,
// T, H and planar colour modes, punch-through alpha, and the 8-bit EAC alpha block.

#include <algorithm>

#include "Runtime/Graphics/TextureDecompression.h"

namespace
{

// The row is a sub-block's 3-bit table number and the column, small or large, is the low bit of
// the pixel index. The high bit gives the sign.
const int kIntensityModifiers[8][2] = {
    {2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183},
};

// How far the T and H paint colours lie from their base colour, picked by a 3-bit number.
const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// The row is the block's 4-bit table number and the column a pixel's 3-bit index. Columns 0 to 3
// lower the alpha; 4 to 7 raise it or leave it.
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Both ends are included, so Bits(block, 39, 37) is a 3-bit value.
inline uint32_t Bits(uint64_t block, int high, int low)
{
    return uint32_t((block >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

inline uint8_t Clamp255(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// These four widen a channel to 8 bits by repeating its top bits at the bottom, so 0 stays 0 and
// the maximum becomes 255: Extend5(31) = 248 | 7 = 255, Extend5(16) = 128 | 4 = 132.
inline int Extend4(uint32_t v) { return int((v << 4) | v); }
inline int Extend5(uint32_t v) { return int((v << 3) | (v >> 2)); }
inline int Extend6(uint32_t v) { return int((v << 2) | (v >> 4)); }
inline int Extend7(uint32_t v) { return int((v << 1) | (v >> 6)); }

// The 2-bit index of pixel (x, y): pixels are numbered down the columns.
inline int PixelIndex(uint64_t block, int x, int y)
{
    int i = x * 4 + y;
    return int((((block >> (i + 16)) & 1) << 1) | ((block >> i) & 1));
}

// The first byte lands in bits 63 to 56, the numbering the field reads rely on, whatever the
// host's byte order.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Colours may arrive out of range, since base plus modifier can leave 0 to 255, and are clamped
// here. A null alpha leaves the alphas unwritten.
void SetPixel(uint8_t* rgb, uint8_t* alpha, int x, int y, int r, int g, int b, uint8_t a)
{
    uint8_t* p = rgb + (y * 4 + x) * 3;
    p[0] = Clamp255(r);
    p[1] = Clamp255(g);
    p[2] = Clamp255(b);
    if (alpha)
        alpha[y * 4 + x] = a;
}

// Individual and differential modes: two sub-blocks with a base colour and a modifier table each.
void DecodeSubBlocks(uint64_t block, const int base[2][3], uint8_t* rgb, uint8_t* alpha, bool transparentAllowed)
{
    const int table[2] = {int(Bits(block, 39, 37)), int(Bits(block, 36, 34))};
    const bool flip = Bits(block, 32, 32) != 0;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            // A flipped block is split into top and bottom halves, others into left and right.
            int sub = flip ? (y >= 2) : (x >= 2);
            int index = PixelIndex(block, x, y);
            // Where transparency is allowed, index 2 is a transparent black pixel and index 0 the
            // bare base colour; 1 and 3 keep the large modifier, added or subtracted.
            if (transparentAllowed && index == 2)
            {
                SetPixel(rgb, alpha, x, y, 0, 0, 0, 0);
                continue;
            }
            int modifier;
            if (transparentAllowed && index == 0)
                modifier = 0;
            else
            {
                // Indices 0 to 3 mean +small, +large, -small, -large: with table 3 that is +13,
                // +42, -13, -42.
                int magnitude = kIntensityModifiers[table[sub]][index & 1];
                modifier = (index & 2) ? -magnitude : magnitude;
            }
            SetPixel(rgb, alpha, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
    }
}

// T and H modes: four paint colours, the pixel index picks one.
void DecodePaintColours(uint64_t block, const int paint[4][3], uint8_t* rgb, uint8_t* alpha, bool transparentAllowed)
{
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            int index = PixelIndex(block, x, y);
            if (transparentAllowed && index == 2)
                SetPixel(rgb, alpha, x, y, 0, 0, 0, 0);
            else
                SetPixel(rgb, alpha, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
    }
}

// Reads three colours: at the origin (o), four pixels right (h) and four pixels down (v). Bits 63,
// 55, 47 to 45, 42 and 33 are passed over, as they steer the mode choice in DecompressETC2Block.
// Alpha is 255 throughout, even if the opaque flag is clear.
void DecodePlanar(uint64_t block, uint8_t* rgb, uint8_t* alpha)
{
    const int ro = Extend6(Bits(block, 62, 57));
    const int go = Extend7((Bits(block, 56, 56) << 6) | Bits(block, 54, 49));
    const int bo = Extend6((Bits(block, 48, 48) << 5) | (Bits(block, 44, 43) << 3) | Bits(block, 41, 39));
    const int rh = Extend6((Bits(block, 38, 34) << 1) | Bits(block, 32, 32));
    const int gh = Extend7(Bits(block, 31, 25));
    const int bh = Extend6(Bits(block, 24, 19));
    const int rv = Extend6(Bits(block, 18, 13));
    const int gv = Extend7(Bits(block, 12, 6));
    const int bv = Extend6(Bits(block, 5, 0));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            // Interpolates in quarters, with + 2 for rounding. For ro = 100, rh = 140 and rv =
            // 100, pixel (1, 0) gets (40 + 400 + 2) >> 2 = 110.
            SetPixel(rgb, alpha, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                     (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2, (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2,
                     255);
        }
    }
}

// Three-bit two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
inline int SignExtend3(uint32_t v)
{
    return (v & 4) ? int(v) - 8 : int(v);
}

} // namespace

// Picks the block's mode and fills 48 bytes of RGB, plus 16 alphas unless alpha is null. The tests
// must run red, green, blue: a block whose red sum is out of range is T mode whatever its green
// and blue sums are.
void DecompressETC2Block(uint64_t block, uint8_t* rgb, uint8_t* alpha, bool punchThrough)
{
    // With punch-through alpha bit 33 is the opaque flag and every block is differential.
    const bool differential = punchThrough || Bits(block, 33, 33) != 0;
    const bool transparentAllowed = punchThrough && Bits(block, 33, 33) == 0;
    if (!differential)
    {
        const int base[2][3] = {
            {Extend4(Bits(block, 63, 60)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 47, 44))},
            {Extend4(Bits(block, 59, 56)), Extend4(Bits(block, 51, 48)), Extend4(Bits(block, 43, 40))},
        };
        // Reached only without punch-through, so no pixel can be transparent.
        DecodeSubBlocks(block, base, rgb, alpha, false);
        return;
    }
    const int r = int(Bits(block, 63, 59)), g = int(Bits(block, 55, 51)), b = int(Bits(block, 47, 43));
    // The second colour is the first plus a signed offset. A sum outside 0 to 31 is no colour but
    // the signal for another mode: r = 30 with offset 3 gives 33, so T mode.
    const int r2 = r + SignExtend3(Bits(block, 58, 56));
    const int g2 = g + SignExtend3(Bits(block, 50, 48));
    const int b2 = b + SignExtend3(Bits(block, 42, 40));
    if (r2 < 0 || r2 > 31)
    {
        // T mode.
        const int c1[3] = {Extend4((Bits(block, 60, 59) << 2) | Bits(block, 57, 56)), Extend4(Bits(block, 55, 52)),
                           Extend4(Bits(block, 51, 48))};
        const int c2[3] = {Extend4(Bits(block, 47, 44)), Extend4(Bits(block, 43, 40)), Extend4(Bits(block, 39, 36))};
        // Bit 33 is skipped because it is the differential or opaque flag.
        const int d = kDistances[(Bits(block, 35, 34) << 1) | Bits(block, 32, 32)];
        const int paint[4][3] = {
            {c1[0], c1[1], c1[2]},
            {c2[0] + d, c2[1] + d, c2[2] + d},
            {c2[0], c2[1], c2[2]},
            {c2[0] - d, c2[1] - d, c2[2] - d},
        };
        DecodePaintColours(block, paint, rgb, alpha, transparentAllowed);
        return;
    }
    if (g2 < 0 || g2 > 31)
    {
        // H mode.
        const uint32_t r1 = Bits(block, 62, 59);
        // Bits 55 to 53 and 50 belong to no field here; they are what pushes the green sum out of
        // range.
        const uint32_t g1 = (Bits(block, 58, 56) << 1) | Bits(block, 52, 52);
        const uint32_t b1 = (Bits(block, 51, 51) << 3) | Bits(block, 49, 47);
        const uint32_t rr2 = Bits(block, 46, 43), gg2 = Bits(block, 42, 39), bb2 = Bits(block, 38, 35);
        // The lowest bit of the distance number is not stored but follows from comparing the two
        // colours as 12-bit numbers. With bits 34 and 32 set and the first colour not smaller, the
        // number is 7 and d is 64.
        const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((rr2 << 8) | (gg2 << 4) | bb2) ? 1 : 0;
        const int d = kDistances[(Bits(block, 34, 34) << 2) | (Bits(block, 32, 32) << 1) | order];
        const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
        const int c2[3] = {Extend4(rr2), Extend4(gg2), Extend4(bb2)};
        const int paint[4][3] = {
            {c1[0] + d, c1[1] + d, c1[2] + d},
            {c1[0] - d, c1[1] - d, c1[2] - d},
            {c2[0] + d, c2[1] + d, c2[2] + d},
            {c2[0] - d, c2[1] - d, c2[2] - d},
        };
        DecodePaintColours(block, paint, rgb, alpha, transparentAllowed);
        return;
    }
    if (b2 < 0 || b2 > 31)
    {
        DecodePlanar(block, rgb, alpha);
        return;
    }
    // All three sums are within 0 to 31 by now, as Extend5 needs.
    const int base[2][3] = {
        {Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
        {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))},
    };
    DecodeSubBlocks(block, base, rgb, alpha, transparentAllowed);
}

namespace
{

// Alpha is base plus modifier times multiplier: base 100, multiplier 2, table 0 and index 3 give
// 100 - 15 * 2 = 70.
void DecodeEACAlpha(uint64_t block, uint8_t* alpha)
{
    const int base = int(Bits(block, 63, 56));
    const int multiplier = int(Bits(block, 55, 52));
    const int* modifiers = kAlphaModifiers[Bits(block, 51, 48)];
    for (int x = 0; x < 4; ++x)
    {
        for (int y = 0; y < 4; ++y)
        {
            int i = x * 4 + y;
            // Indices run from the top down: pixel 0 is in bits 47 to 45 and pixel 15 in bits 2 to
            // 0. They count down the columns, while the output goes by rows.
            int index = int((block >> (45 - 3 * i)) & 7);
            alpha[y * 4 + x] = Clamp255(base + modifiers[index] * multiplier);
        }
    }
}

enum class ETC2Kind
{
    kRGB8,
    kRGB8A1,
    kRGBA8,
};

// Width and height set how many source blocks are read, rounded up, so a width of 5 takes 2
// blocks. The destination size sets the row pitch and the clipping, and may differ.
void DecompressETC2(ETC2Kind kind, uint8_t* destination, const uint8_t* source, int width, int height,
                    int destinationWidth, int destinationHeight)
{
    const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    const int blockBytes = kind == ETC2Kind::kRGBA8 ? 16 : 8;
    uint8_t rgb[48];
    uint8_t alpha[16];
    for (int by = 0; by < blocksHigh; ++by)
    {
        for (int bx = 0; bx < blocksWide; ++bx, source += blockBytes)
        {
            const uint8_t* colour = source;
            // The alpha block comes first in each 16-byte unit, the colour block after it.
            if (kind == ETC2Kind::kRGBA8)
            {
                DecodeEACAlpha(ReadBigEndian64(source), alpha);
                colour = source + 8;
            }
            const bool punchThrough = kind == ETC2Kind::kRGB8A1;
            // Alpha is passed for punch-through alone; with kRGBA8 the colour decoder would
            // overwrite the EAC alphas with 255.
            DecompressETC2Block(ReadBigEndian64(colour), rgb, punchThrough ? alpha : nullptr, punchThrough);
            // For a destination 6 wide, the second block writes min(4, 6 - 4) = 2 columns. A block
            // wholly outside gets zero or less, and its loop does not run.
            const int columns = std::min(4, destinationWidth - 4 * bx);
            const int rows = std::min(4, destinationHeight - 4 * by);
            for (int r = 0; r < rows; ++r)
            {
                uint8_t* out = destination + (int64_t(4 * by + r) * destinationWidth + 4 * bx) * 4;
                for (int c = 0; c < columns; ++c, out += 4)
                {
                    const uint8_t* p = rgb + (r * 4 + c) * 3;
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                    // The alpha buffer is never filled for kRGB8, so it must not be read then.
                    out[3] = kind == ETC2Kind::kRGB8 ? 255 : alpha[r * 4 + c];
                }
            }
        }
    }
}

} // namespace

void DecompressETC2_RGB8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight)
{
    DecompressETC2(ETC2Kind::kRGB8, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2_RGB8_A1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                            int destinationHeight)
{
    DecompressETC2(ETC2Kind::kRGB8A1, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationHeight)
{
    DecompressETC2(ETC2Kind::kRGBA8, destination, source, width, height, destinationWidth, destinationHeight);
}
