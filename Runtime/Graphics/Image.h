#pragma once
// CPU-side images: ImageReference, a view of width x height pixels of one texture format with a
// row pitch over memory it does not own, and Image, a view owning its buffer. Blits convert and
// scale through the platform imaging core; floating-point formats go to its float blitter.
// Mip generation, border padding and block copies of compressed images live here too.
//
// Only formats the blitter handles (1-8, 13, 14, 17) keep pixels; a view of any other format,
// of zero size or over null memory is empty and every operation leaves it alone.

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

namespace prcore
{
class PixelFormat;
}

class ImageReference
{
public:
    enum BlitMode
    {
        kBlitCopy = 0,
        kBlitScale = 1,
        kBlitBilinearScale = 2,
    };

    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* pixels);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }
    bool IsValidImage() const { return m_Pixels != nullptr; }

    void BlitImage(const ImageReference& source, BlitMode mode = kBlitCopy);
    // Source pixel (0, 0) at (x, y); only the part inside this view is written.
    void BlitImage(int x, int y, const ImageReference& source);
    ImageReference ClipImage(int x, int y, int width, int height) const;
    void FlipImageY();

protected:
    TextureFormat m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

class Image : public ImageReference
{
public:
    Image() = default;
    // The buffer's contents are undefined; null for a size or format without pixels, or one
    // whose row bytes do not fit in 32 bits.
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Keeps the buffer when it is big enough (exactly as big with shrinkAllowed); contents are
    // not cleared.
    void SetImage(int width, int height, TextureFormat format, bool shrinkAllowed);
    // source may be this image.
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format,
                       BlitMode mode = kBlitCopy);
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = kBlitCopy);

private:
    void Allocate(int width, int height, TextureFormat format);
    void Free();
};

// The imaging core's pixel format of a texture format; all zero (unusable) for formats without one.
prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format);

// Fills every mip level after the first from the one before, in place. data holds the chain:
// level 0 (depth slices of width x height, packed) followed by each smaller level.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
// Extends the usedWidth x usedHeight pixels at (0, 0) over the rest by repeating edge pixels.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);
// Copies the 4x4 blocks of a block image into a larger one; fillRest zeroes what remains.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* dest, int destWidth, int destHeight, bool fillRest);
// DXT1 blocks rewritten as fully opaque DXT5 blocks.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* dest, int destWidth);

// Installs the hook that brings the imaging core's messages to the engine log as errors (done at
// run-time start).
void InstallImagingLogHook();
