/*
 * Gives pixel memory a format, size and row pitch, and runs blits, flips, mip generation and
 * border padding over it. Operations on views wrap the memory in a surface of the platform imaging
 * core, whose pixel format comes from one switch; padding and compressed block copies work on the
 * bytes directly. A null pixel pointer marks an empty view, and the view operations test just
 * that. Owned images reuse the view's fields and add allocation, so their buffer must be released
 * exactly once.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Platform/ProphecySDK/ImagingLog.h"
#include "Platform/ProphecySDK/PixelFormat.h"
#include "Platform/ProphecySDK/Surface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// ---- the imaging core's log

static void ForwardImagingMessage(const char* message)
{
    ErrorString(message);
}

void InstallImagingLogHook()
{
    prcore::SetLogHandler(ForwardImagingMessage);
}

static void RemoveImagingLogHook()
{
    prcore::SetLogHandler(nullptr);
}

// Static registration ties the handler to run-time start and cleanup, so no other call is needed
// to install it.
static RegisterRuntimeInitializeAndCleanup s_ImagingLogHook(InstallImagingLogHook, RemoveImagingLogHook);

// ---- pixel formats

prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format)
{
    using prcore::PixelFormat;
    // After the kind come the bits per pixel and then the red, green, blue and alpha masks. The
    // masks apply to the pixel read as a little-endian number: RGBA32 has red in 0xFF, its first
    // byte, while ARGB32 has alpha there. A zero alpha mask means the format stores no alpha.
    switch (format)
    {
    case kTexFormatAlpha8: return PixelFormat(PixelFormat::kKindIntensity, 8, 0, 0, 0, 0xFF);
    case kTexFormatARGB4444: return PixelFormat(PixelFormat::kKindDirect, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24: return PixelFormat(PixelFormat::kKindDirect, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    case kTexFormatRGBA32: return PixelFormat(PixelFormat::kKindDirect, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    case kTexFormatARGB32: return PixelFormat(PixelFormat::kKindDirect, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
    case kTexFormatARGBFloat: return PixelFormat(PixelFormat::kKindFloat, 128, 2, 4, 8, 1);
    case kTexFormatRGB565: return PixelFormat(PixelFormat::kKindDirect, 16, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGR24: return PixelFormat(PixelFormat::kKindDirect, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    case kTexFormatRGBA4444: return PixelFormat(PixelFormat::kKindDirect, 16, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case kTexFormatBGRA32: return PixelFormat(PixelFormat::kKindDirect, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    case kTexFormatRGBAHalf: return PixelFormat(PixelFormat::kKindHalf, 64, 1, 2, 4, 8);
    default: return PixelFormat();
    }
}

// Gatekeeper for both views and buffers. A format let through here also needs a case in
// GetProphecyPixelFormat, or its surfaces would get the default, unusable pixel format.
static bool HasPixelAccess(TextureFormat format)
{
    return (format >= 1 && format <= 8) || format == 13 || format == 14 || format == 17;
}

static prcore::Surface MakeSurface(const ImageReference& image)
{
    return prcore::Surface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                           GetProphecyPixelFormat(image.GetFormat()), image.GetImageData());
}

// ---- views

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // When the test fails, m_Pixels stays null but the size, pitch and format are still stored, so
    // a non-zero width does not prove that there are pixels.
    if (pixels != nullptr && width > 0 && height > 0 && HasPixelAccess(format))
        m_Pixels = static_cast<uint8_t*>(pixels);
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (m_Pixels == nullptr || source.m_Pixels == nullptr)
        return;
    prcore::Surface destination = MakeSurface(*this);
    // The mode crosses over by number, so the values of this enum and the surface's enum must stay
    // equal.
    destination.BlitImage(MakeSurface(source), prcore::Surface::BlitMode(mode));
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (m_Pixels == nullptr || source.m_Pixels == nullptr)
        return;
    prcore::Surface destination = MakeSurface(*this);
    destination.BlitImage(x, y, MakeSurface(source));
}

// Returns a view into the same memory with the same pitch, so it is valid only as long as this
// image's buffer. The origin is clamped first and the size is then cut at the far edges: in an
// image 100 wide, x 90 and width 20 give 10 columns. A negative x moves to 0 without shortening
// the width. If nothing remains, the constructor makes the view empty.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Pixels == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // 64-bit arithmetic keeps x0 + width from overflowing when a caller passes a very large width
    // to mean everything to the right.
    int64_t x0 = std::clamp<int64_t>(x, 0, m_Width);
    int64_t y0 = std::clamp<int64_t>(y, 0, m_Height);
    int64_t clippedWidth = std::max<int64_t>(std::min<int64_t>(x0 + width, m_Width) - x0, 0);
    int64_t clippedHeight = std::max<int64_t>(std::min<int64_t>(y0 + height, m_Height) - y0, 0);
    uint8_t* pixels = m_Pixels + x0 * GetBytesFromTextureFormat(m_Format) + y0 * m_RowBytes;
    return ImageReference(int(clippedWidth), int(clippedHeight), m_RowBytes, m_Format, pixels);
}

void ImageReference::FlipImageY()
{
    if (m_Pixels == nullptr)
        return;
    MakeSurface(*this).FlipImageY();
}

// ---- owned images

// Buffer bytes for width x height of format (row bytes in rowBytes), or 0 when the image can
// have no pixels or its row bytes do not fit the 32-bit field.
static size_t ImageBufferSize(int width, int height, TextureFormat format, int& rowBytes)
{
    rowBytes = 0;
    if (width <= 0 || height <= 0 || !HasPixelAccess(format))
        return 0;
    int64_t row = GetRowBytesFromWidthAndFormat(width, format);
    if (row > std::numeric_limits<int>::max())
        return 0;
    rowBytes = int(row);
    // One pixel of the format's largest size is added after the last row: 4 rows of 32 bytes with
    // 4-byte pixels take 132 bytes.
    return size_t(row) * size_t(height) + size_t(GetMaxBytesPerPixel(format));
}

Image::Image(int width, int height, TextureFormat format)
{
    Allocate(width, height, format);
}

Image::~Image()
{
    Free();
}

// Overwrites m_Pixels without releasing it, so the caller must have freed the old buffer or kept
// its pointer. Size and format are recorded even when no buffer results.
void Image::Allocate(int width, int height, TextureFormat format)
{
    int rowBytes = 0;
    size_t bytes = ImageBufferSize(width, height, format, rowBytes);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    int64_t row = GetRowBytesFromWidthAndFormat(width, format);
    m_RowBytes = (row >= 0 && row <= std::numeric_limits<int>::max()) ? int(row) : 0;
    m_Pixels = bytes != 0 ? static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemNewDelete, bytes, 16)) : nullptr;
}

// Clearing the pointer makes a second call harmless, which matters because the destructor calls
// this too.
void Image::Free()
{
    if (m_Pixels != nullptr)
        QUARN_FREE(kMemNewDelete, m_Pixels);
    m_Pixels = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool shrinkAllowed)
{
    int newRowBytes = 0;
    size_t newSize = ImageBufferSize(width, height, format, newRowBytes);
    // A size or format without pixels never keeps a buffer.
    if (newSize == 0 || m_Pixels == nullptr)
    {
        Free();
        Allocate(width, height, format);
        return;
    }
    // The old size comes from the current dimensions, not from what was first allocated. After a
    // large buffer is kept for a smaller image, growing back therefore allocates again.
    size_t oldSize = size_t(m_Height) * size_t(m_RowBytes) + size_t(GetBytesFromTextureFormat(m_Format));
    newSize = size_t(newRowBytes) * size_t(height) + size_t(GetBytesFromTextureFormat(format));
    // Going from 1028 to 516 bytes keeps the buffer by default, but replaces it with
    // shrinkAllowed, which accepts only an equal size.
    bool keep = shrinkAllowed ? oldSize == newSize : oldSize >= newSize;
    if (!keep)
    {
        uint8_t* old = m_Pixels;
        Allocate(width, height, format);
        QUARN_FREE(kMemNewDelete, old);
        return;
    }
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = newRowBytes;
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    // The result is built in a separate image, and the old buffer is freed only after the blit,
    // because source may be this image or a view into it. If the new size or format has no pixels,
    // the blit does nothing and this image ends up empty.
    Image fresh(width, height, format);
    fresh.BlitImage(source, mode);
    Free();
    *static_cast<ImageReference*>(this) = fresh;
    // The buffer now belongs to this image.
    fresh.m_Pixels = nullptr;
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ReformatImage(*this, width, height, format, mode);
}

// ---- mip maps

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    const int64_t bpp = GetBytesFromTextureFormat(format);
    // The count includes level 0, which the caller supplies, so one fewer level is generated.
    const int levels = CalculateMipMapCount3D(width, height, depth) - 1;
    uint8_t* current = data;
    uint8_t* scratch = nullptr;
    for (int level = 0; level < levels; ++level)
    {
        int nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1), nextDepth = std::max(depth / 2, 1);
        // Levels are packed with no gaps: 8 x 4 pixels of 4 bytes at depth 1 take 128 bytes, so
        // the 4 x 2 level starts 128 bytes further on. data must have room for the whole chain.
        uint8_t* next = current + int64_t(depth) * width * height * bpp;
        int rowBytes = int(width * bpp), nextRowBytes = int(nextWidth * bpp);
        if (depth < 2)
        {
            ImageReference to(nextWidth, nextHeight, nextRowBytes, format, next);
            to.BlitImage(ImageReference(width, height, rowBytes, format, current), ImageReference::kBlitBilinearScale);
        }
        else
        {
            const size_t sliceBytes = size_t(nextWidth) * size_t(nextHeight) * size_t(bpp);
            if (scratch == nullptr)
            {
                // Allocated once, at the first level with depth. Later slices are never larger, so
                // the same buffer serves them all.
                scratch = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sliceBytes + size_t(bpp), 16));
                // A format the blit refuses leaves the scratch unwritten; it is averaged in anyway.
                std::memset(scratch, 0, sliceBytes + size_t(bpp));
            }
            const int64_t currentSlice = int64_t(width) * height * bpp;
            // Each new slice blends slices 2s and 2s + 1 of the level above: the first is scaled
            // into place, the second into scratch, and the two are averaged. With an odd depth the
            // last slice is not read: depth 5 gives 2 slices, made from 0 to 3.
            for (int s = 0; s < nextDepth; ++s)
            {
                uint8_t* slice = next + int64_t(s) * int64_t(sliceBytes);
                ImageReference to(nextWidth, nextHeight, nextRowBytes, format, slice);
                to.BlitImage(ImageReference(width, height, rowBytes, format, current + 2 * s * currentSlice),
                             ImageReference::kBlitBilinearScale);
                ImageReference other(nextWidth, nextHeight, nextRowBytes, format, scratch);
                other.BlitImage(ImageReference(width, height, rowBytes, format, current + (2 * s + 1) * currentSlice),
                                ImageReference::kBlitBilinearScale);
                // The sum is computed as int, so 255 + 255 does not wrap; halves round down, 5 and
                // 8 giving 6.
                for (size_t i = 0; i < sliceBytes; ++i)
                    slice[i] = uint8_t((slice[i] + scratch[i]) >> 1);
            }
        }
        current = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (scratch != nullptr)
        QUARN_FREE(kMemTempAlloc, scratch);
}

// ---- borders

void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* pixels = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    // Requiring at least one used row and column guarantees an edge pixel to repeat; the upper
    // limits keep the reads inside the image.
    if (pixels == nullptr || usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height)
        return;
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    const int64_t rowBytes = image.GetRowBytes();
    // Room for the widest pixel (the float formats), not just 4 bytes.
    uint8_t repeated[16];
    // With 5 x 6 pixels used in an 8 x 8 image, this fills columns 5 to 7 of rows 0 to 5 from
    // column 4.
    for (int r = 0; r < usedHeight; ++r)
    {
        uint8_t* row = pixels + r * rowBytes;
        std::memcpy(repeated, row + int64_t(usedWidth - 1) * bpp, size_t(bpp));
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + int64_t(x) * bpp, repeated, size_t(bpp));
    }
    uint8_t corner[16];
    std::memcpy(corner, pixels + int64_t(usedHeight - 1) * rowBytes + int64_t(usedWidth - 1) * bpp, size_t(bpp));
    const uint8_t* lastUsedRow = pixels + int64_t(usedHeight - 1) * rowBytes;
    // The rows below repeat the last used row, and their right part takes its last used pixel. In
    // the same example, rows 6 and 7 copy row 5 and end in pixel (4, 5).
    for (int r = usedHeight; r < height; ++r)
    {
        uint8_t* row = pixels + r * rowBytes;
        std::memcpy(row, lastUsedRow, size_t(usedWidth) * size_t(bpp));
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + int64_t(x) * bpp, corner, size_t(bpp));
    }
}

// ---- compressed block copies

static int BytesPerBlock(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1: case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
        return 8;
    default:
        return 16;
    }
}

// Both images are tightly packed rows of blocks. The source must not be wider or taller than the
// destination: rows would overrun, and the unsigned remainder passed to the fill would wrap.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* dest, int destWidth, int destHeight, bool fillRest)
{
    const size_t blockBytes = size_t(BytesPerBlock(format));
    // Partial blocks count as whole ones: a width of 5 gives 2 blocks, or 16 bytes with 8-byte
    // blocks. In a destination 16 wide, whose rows take 32 bytes, the fill then zeroes the other
    // 16.
    const size_t sourceRowBytes = blockBytes * size_t((int64_t(sourceWidth) + 3) / 4);
    const size_t destRowBytes = blockBytes * size_t((int64_t(destWidth) + 3) / 4);
    const int64_t rows = (int64_t(sourceHeight) + 3) / 4;
    const int64_t destRows = (int64_t(destHeight) + 3) / 4;
    for (int64_t r = 0; r < rows; ++r)
    {
        uint8_t* to = dest + size_t(r) * destRowBytes;
        std::memcpy(to, source + size_t(r) * sourceRowBytes, sourceRowBytes);
        if (fillRest)
            std::memset(to + sourceRowBytes, 0, destRowBytes - sourceRowBytes);
    }
    if (fillRest)
    {
        for (int64_t r = rows; r < destRows; ++r)
            std::memset(dest + size_t(r) * destRowBytes, 0, destRowBytes);
    }
}

// The source is read straight through as packed 8-byte blocks, while each destination row starts
// at a pitch taken from destWidth. A width of 6 reads 16 bytes and writes 32 per block row;
// destination blocks beyond that are left untouched.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* dest, int destWidth)
{
    const int64_t blocksWide = (int64_t(width) + 3) / 4;
    const int64_t blockRows = (int64_t(height) + 3) / 4;
    const size_t destRowBytes = size_t((int64_t(destWidth) + 3) / 4) * 16;
    for (int64_t r = 0; r < blockRows; ++r)
    {
        uint8_t* to = dest + size_t(r) * destRowBytes;
        for (int64_t b = 0; b < blocksWide; ++b, to += 16, source += 8)
        {
            // The first half of a DXT5 block holds alpha. All ones sets both endpoints to 255 and
            // every 3-bit index to 7, which with equal endpoints also stands for 255.
            std::memset(to, 0xFF, 8);
            std::memcpy(to + 8, source, 8);
        }
    }
}
