/*
 * Reads and writes pixels in raw image memory, converting between the packed formats and colour
 * values. Coordinates of single-pixel and bilinear accesses are wrapped or clamped, while blocks
 * must lie wholly inside the image. Uncompressed pixels are addressed directly; DXT pixels are
 * read by decoding the 4x4 blocks around them into RGBA32 first, and cannot be written. Reads that
 * fail return opaque white or false, and the functions share no changing state.
 */
#include "Runtime/Graphics/ImagePixels.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char kUnsupportedGetPixelOpFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kUnsupportedSetPixelOpFormatMessage[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

static const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);
static const ColorRGBAf kOpaqueWhiteF(1.0f, 1.0f, 1.0f, 1.0f);

// Relies on the enum keeping the DXT formats together: any value between DXT1 and DXT5 takes the
// block path.
static bool IsDXTFormat(TextureFormat format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

int WrapPixelCoordinate(int coordinate, int size, int wrapMode)
{
    if (coordinate >= 0 && coordinate < size)
        return coordinate;
    // Every mode other than repeat clamps: with size 8, 10 becomes 7 and -3 becomes 0.
    if (wrapMode != kTexWrapRepeat)
    {
        if (size < 1 || coordinate < 0)
            return 0;
        return size - 1;
    }
    // Guards the division and remainder below.
    if (size == 0)
        return 0;
    // 64 bits, because for coordinates near the lower int limit the multiplier below may not fit
    // in an int.
    int64_t c = coordinate;
    // Lifts a negative value to a non-negative one by whole multiples of the size, since % keeps
    // the sign in C++. For -5 and size 4, -5 / 4 is -1, so 2 * 4 is added, giving 3; -1 gains 4
    // and also gives 3.
    if (c < 0)
        c += (1 - c / size) * int64_t(size);
    return int(c % size);
}

// ---- reading

static inline uint16_t Read16(const uint8_t* p)
{
    // Low byte first, put together bytewise, so neither the machine's byte order nor the pointer's
    // alignment matters. WritePixel stores RGB565 the same way.
    return uint16_t(p[0] | (p[1] << 8));
}

// Formats the single-pixel read handles; false for the others.
static bool ReadPixel(const uint8_t* p, TextureFormat format, ColorRGBA32& out)
{
    // When the format is not handled, the output colour is left untouched, so callers either test
    // the result or check the format beforehand.
    switch (format)
    {
    case kTexFormatAlpha8:
        // Alpha8 has no colour, so it reads as white with the stored alpha.
        out = ColorRGBA32(255, 255, 255, p[0]);
        return true;
    case kTexFormatARGB4444:
    {
        uint16_t v = Read16(p);
        // Multiplying by 17 spreads 4 bits over the full 8-bit range: 15 gives 255 and 8 gives
        // 136.
        out = ColorRGBA32(uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17),
                          uint8_t((v >> 12) * 17));
        return true;
    }
    case kTexFormatRGBA4444:
    {
        uint16_t v = Read16(p);
        out = ColorRGBA32(uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                          uint8_t((v & 15) * 17));
        return true;
    }
    case kTexFormatRGB24:
        out = ColorRGBA32(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatRGBA32:
        out = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        out = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatRGB565:
    {
        uint16_t v = Read16(p);
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the low ones so that full intensity reaches 255: red 31
        // gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        out = ColorRGBA32(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255);
        return true;
    }
    case kTexFormatBGRA32:
        out = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return true;
    default:
        return false;
    }
}

static inline ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Assumes rows follow one another without padding. In an RGB24 image 5 wide, pixel (2, 3) lies at
// (3 * 5 + 2) * 3 = 51 bytes. 64-bit arithmetic keeps large images from overflowing.
static inline const uint8_t* PixelAt(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const int64_t bpp = GetBytesFromTextureFormat(format);
    return data + (int64_t(y) * width + x) * bpp;
}

// DXT1 packs a 4x4 block into 8 bytes; the other DXT formats take 16.
static int DXTBlockBytes(TextureFormat format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

// Decodes the DXT blocks covering the 4-aligned region [x0, x0 + regionWidth) x [y0, y0 +
// regionHeight) into out (RGBA32, regionWidth wide), one band of four rows at a time. False when
// the decoder has no path for the format: out is then not to be looked at.
static bool DecodeDXTRegion(const uint8_t* data, int width, TextureFormat format, int x0, int y0, int regionWidth,
                            int regionHeight, uint32_t* out)
{
    // A partly filled block at the right edge is stored whole, so width 10 takes 3 blocks per row.
    const int64_t blocksPerRow = std::max<int64_t>(1, (int64_t(width) + 3) / 4);
    const int blockBytes = DXTBlockBytes(format);
    for (int band = 0; band < regionHeight; band += 4)
    {
        // Finds the band's first block. For DXT1 of width 10 and a region at (4, 8), that is (2 *
        // 3 + 1) * 8 = 56 bytes in.
        const uint8_t* blocks = data + (int64_t((y0 + band) / 4) * blocksPerRow + x0 / 4) * blockBytes;
        // Blocks side by side are contiguous only within one block row of the image, so a region
        // narrower than the image has to be decoded one band at a time.
        if (!DecompressNativeTextureFormat(format, regionWidth, 4, reinterpret_cast<const uint32_t*>(blocks),
                                           regionWidth, 4, out + int64_t(band) * regionWidth))
            return false;
    }
    return true;
}

ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y)
{
    // Checked before wrapping, so both sizes are positive from here on; this case returns white
    // without logging.
    if (data == nullptr || width <= 0 || height <= 0)
        return kOpaqueWhite;
    x = WrapPixelCoordinate(x, width, wrapMode);
    y = WrapPixelCoordinate(y, height, wrapMode);
    if (IsDXTFormat(format))
    {
        // One pixel costs a whole block. Pixel (6, 9) decodes the block at (4, 8) and takes entry
        // 1 * 4 + 2 = 6. For many pixels, GetImagePixelBlock shares the decoding.
        uint32_t block[16];
        if (!DecodeDXTRegion(data, width, format, x & ~3, y & ~3, 4, 4, block))
        {
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return kOpaqueWhite;
        }
        return ColorRGBA32(block[(y & 3) * 4 + (x & 3)]);
    }
    ColorRGBA32 color;
    if (!ReadPixel(PixelAt(data, width, format, x, y), format, color))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return kOpaqueWhite;
    }
    return color;
}

// Floor of a float as the sampler takes it: truncation, after subtracting just under 1 from
// negative values. Out-of-range and NaN inputs are held to where the conversion is defined.
static int SampleFloor(float f)
{
    // NaN is the one value that differs from itself; converting it to int would be undefined.
    if (!(f == f))
        return 0;
    // The limits are plus and minus 2^30, which a float holds exactly and which leave room for the
    // + 1 of the neighbouring pixel.
    f = std::fmin(std::fmax(f, -1073741824.0f), 1073741824.0f);
    // For -0.25 the sum is about -1.25, which truncates to -1; plain truncation would give 0 and a
    // negative weight in the sampler.
    return f >= 0.0f ? int(f) : int(f - 0.99999994f);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode,
                                 float u, float v)
{
    // There is no half-pixel offset: pixel i is hit exactly at u = i / width. With width 4, u =
    // 0.375 gives fx = 1.5, so x0 is 1, tx is 0.5, and pixels 1 and 2 count equally.
    float fx = u * float(width), fy = v * float(height);
    int x0 = SampleFloor(fx), y0 = SampleFloor(fy);
    float tx = fx - float(x0), ty = fy - float(y0);
    ColorRGBAf c00, c10, c01, c11;
    if (IsDXTFormat(format))
    {
        // When all four corners lie inside, they are fetched as one 2x2 block, so each DXT block
        // involved is decoded once. At the edges, each corner has to be wrapped on its own.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
        {
            ColorRGBAf corners[4];
            // A failed block read has already logged its error, so white is returned without a
            // second message.
            if (!GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, corners))
                return kOpaqueWhiteF;
            c00 = corners[0];
            c10 = corners[1];
            c01 = corners[2];
            c11 = corners[3];
        }
        else
        {
            c00 = ToFloat(GetImagePixel(data, width, height, format, wrapMode, x0, y0));
            c10 = ToFloat(GetImagePixel(data, width, height, format, wrapMode, x0 + 1, y0));
            c01 = ToFloat(GetImagePixel(data, width, height, format, wrapMode, x0, y0 + 1));
            c11 = ToFloat(GetImagePixel(data, width, height, format, wrapMode, x0 + 1, y0 + 1));
        }
    }
    else
    {
        // Narrower than what ReadPixel handles: the 16-bit formats readable as single pixels are
        // refused here. Since every format let through is one ReadPixel knows, the lambda below
        // can ignore its result.
        switch (format)
        {
        case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatBGRA32:
            break;
        default:
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return kOpaqueWhiteF;
        }
        if (data == nullptr || width <= 0 || height <= 0)
            return kOpaqueWhiteF;
        // Each corner wraps by itself, so in repeat mode a sample past the last column blends it
        // with column 0.
        auto corner = [&](int x, int y) {
            ColorRGBA32 c;
            ReadPixel(PixelAt(data, width, format, WrapPixelCoordinate(x, width, wrapMode),
                              WrapPixelCoordinate(y, height, wrapMode)),
                      format, c);
            return ToFloat(c);
        };
        c00 = corner(x0, y0);
        c10 = corner(x0 + 1, y0);
        c01 = corner(x0, y0 + 1);
        c11 = corner(x0 + 1, y0 + 1);
    }
    ColorRGBAf result;
    // Blends along x in both rows, then along y, for each of the four channels. The weights add up
    // to 1: tx = 0.5 and ty = 0.25 give 0.375 to each upper-index-free corner, c00 and c10, and
    // 0.125 to c01 and c11.
    for (int i = 0; i < 4; ++i)
        result[i] = (c00[i] * (1.0f - tx) + c10[i] * tx) * (1.0f - ty) + (c01[i] * (1.0f - tx) + c11[i] * tx) * ty;
    return result;
}

// Checks a block against the image; logs the last broken condition's message.
static bool CheckBlockInside(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    std::string message;
    if (x < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = Format("Texture rectangle is out of bounds (%d < 0)", y);
    // Summed in 64 bits, so a huge x plus the block width cannot wrap round and pass the test.
    if (int64_t(x) + blockWidth > width)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        message = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (message.empty())
        return true;
    ErrorString(message);
    return false;
}

bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    // On every failure of this function the output array stays unwritten.
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!CheckBlockInside(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (IsDXTFormat(format))
    {
        // Widens the block outwards to whole DXT blocks. For x = 5 and a width of 6, x0 is 4 and
        // the end, 11, rounds up to 12, so the region is 8 pixels wide.
        const int x0 = x & ~3, y0 = y & ~3;
        const int regionWidth = ((x + blockWidth + 3) & ~3) - x0;
        const int regionHeight = ((y + blockHeight + 3) & ~3) - y0;
        const size_t bytes = size_t(regionWidth) * size_t(regionHeight) * 4;
        alignas(16) uint8_t stackBuffer[2000];
        uint8_t* buffer = stackBuffer;
        // Small regions avoid the allocator. Each DXT block decodes to 64 bytes, so 31 blocks
        // (1984 bytes) still fit on the stack, while 32 (2048 bytes) are allocated.
        if (bytes + 15 >= sizeof(stackBuffer))
            buffer = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        uint32_t* region = reinterpret_cast<uint32_t*>(buffer);
        bool decoded = DecodeDXTRegion(data, width, format, x0, y0, regionWidth, regionHeight, region);
        if (decoded)
        {
            for (int j = 0; j < blockHeight; ++j)
            {
                for (int i = 0; i < blockWidth; ++i)
                    colors[j * blockWidth + i] =
                        ToFloat(ColorRGBA32(region[int64_t(y - y0 + j) * regionWidth + (x - x0 + i)]));
            }
        }
        // Both outcomes pass through here, so an allocated buffer is released before a failed
        // decode is reported.
        if (buffer != stackBuffer)
            QUARN_FREE(kMemTempAlloc, buffer);
        if (!decoded)
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return decoded;
    }
    // The format is settled once before the loops, so the result of ReadPixel can be ignored and
    // no partial block is produced. RGB565 is accepted here, though the bilinear sampler refuses
    // it.
    switch (format)
    {
    case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32: case kTexFormatRGB565:
    case kTexFormatBGRA32:
        break;
    default:
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
    {
        for (int i = 0; i < blockWidth; ++i)
        {
            ColorRGBA32 c;
            ReadPixel(PixelAt(data, width, format, x + i, y + j), format, c);
            colors[j * blockWidth + i] = ToFloat(c);
        }
    }
    return true;
}

// ---- writing

static inline uint32_t Quantize(float v, uint32_t maximum)
{
    // NaN fails this comparison and the next, and is caught by the third test, so only values from
    // 0 to 1 reach the conversion to an integer.
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return maximum;
    if (!(v == v))
        return 0;
    // Adding 0.5 before the floor rounds to nearest: 0.5 with a maximum of 255 gives floor(128.0)
    // = 128, and 1.0 gives 255.
    return uint32_t(std::floor(v * float(maximum) + 0.5f));
}

// Formats the writes handle; false for the others.
static bool WritePixel(uint8_t* p, TextureFormat format, const ColorRGBAf& c)
{
    // Channels the format cannot hold are dropped: Alpha8 keeps alpha alone, while RGB24 and
    // RGB565 lose it.
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = uint8_t(Quantize(c.a, 255));
        return true;
    case kTexFormatRGB24:
        p[0] = uint8_t(Quantize(c.r, 255));
        p[1] = uint8_t(Quantize(c.g, 255));
        p[2] = uint8_t(Quantize(c.b, 255));
        return true;
    case kTexFormatRGBA32:
        p[0] = uint8_t(Quantize(c.r, 255));
        p[1] = uint8_t(Quantize(c.g, 255));
        p[2] = uint8_t(Quantize(c.b, 255));
        p[3] = uint8_t(Quantize(c.a, 255));
        return true;
    case kTexFormatARGB32:
        p[0] = uint8_t(Quantize(c.a, 255));
        p[1] = uint8_t(Quantize(c.r, 255));
        p[2] = uint8_t(Quantize(c.g, 255));
        p[3] = uint8_t(Quantize(c.b, 255));
        return true;
    case kTexFormatRGB565:
    {
        // Red takes the top 5 bits, green the middle 6 and blue the low 5. The colour (1, 0.5, 0)
        // gives 31 << 11 | 32 << 5 = 0xFC00, stored as the bytes 00, FC.
        uint32_t v = (Quantize(c.r, 31) << 11) | (Quantize(c.g, 63) << 5) | Quantize(c.b, 31);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        return true;
    }
    default:
        return false;
    }
}

// Has to list the same formats as the cases of WritePixel: both writers check here and then ignore
// its result, so a format listed only here would silently write nothing. BGRA32 can be read but
// not written.
static bool IsWritableFormat(TextureFormat format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatRGB565;
}

void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    // An image without memory is skipped silently; an unsupported format is logged.
    if (image.GetImageData() == nullptr)
        return;
    if (!IsWritableFormat(image.GetFormat()))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return;
    }
    x = WrapPixelCoordinate(x, image.GetWidth(), wrapMode);
    y = WrapPixelCoordinate(y, image.GetHeight(), wrapMode);
    // Steps by the image's own row size, so rows with padding work here, unlike in the functions
    // that take a bare data pointer.
    uint8_t* p = image.GetImageData() + int64_t(y) * image.GetRowBytes() +
                 int64_t(x) * GetBytesFromTextureFormat(image.GetFormat());
    WritePixel(p, image.GetFormat(), color);
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    // All checks come before the first write, so a refused block leaves the image unchanged. A
    // compressed format is reported ahead of any fault in the rectangle.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Multiplied in 64 bits: 65536 * 65536 would not fit in an int. Extra colours beyond the
    // block's area are allowed and ignored.
    if (int64_t(blockWidth) * blockHeight > colorCount)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    // Blocks are never wrapped or clamped, unlike the coordinates of SetImagePixel.
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsWritableFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    const int64_t bpp = GetBytesFromTextureFormat(format);
    const int64_t rowBytes = int64_t(width) * bpp;
    for (int j = 0; j < blockHeight; ++j)
    {
        uint8_t* row = data + int64_t(y + j) * rowBytes;
        // Colours are read row by row without gaps: in a block 3 wide, the pixel at column 1 of
        // row 2 takes colour 2 * 3 + 1 = 7.
        for (int i = 0; i < blockWidth; ++i)
            WritePixel(row + int64_t(x + i) * bpp, format, colors[int64_t(j) * blockWidth + i]);
    }
    return true;
}
