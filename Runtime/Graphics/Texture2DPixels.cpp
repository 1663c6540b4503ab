// Pixel access of Texture2D: single pixels, blocks, bilinear samples, whole levels as RGBA32, resizing,
// reading back the current render target and encoding to PNG or JPG.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// GetPixelBilinear returns this on each failure, so a caller cannot tell a refused read from a
// sample that is really white.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The two layouts ReadPixels accepts as its target. RGBA32 is refused too, although its pixels are
// as large as those of ARGB32.
bool IsReadbackFormat(TextureFormat format)
{
    return format == kTexFormatRGB24 || format == kTexFormatARGB32;
}
}

// The data pointer alone decides the result; m_IsReadable just picks which of the two messages is
// logged. The error is reported here, so callers simply return.
bool Texture2D::CheckHasPixelData() const
{
    if (m_TexData.data != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(Format("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringObject(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                 "You can make the texture readable in the Texture Import Settings.",
                                 GetName()),
                          GetInstanceID());
    return false;
}

// Reads also need the texture's read permission, which is stored with it.
static bool CheckReadAllowed(const Texture2D& texture)
{
    if (texture.GetReadAllowed())
        return true;
    ErrorStringObject(Format("Texture '%s' does not allow reading its pixels", texture.GetName()), texture.GetInstanceID());
    return false;
}

// Changes one pixel of the CPU copy. The smaller mip levels are not rebuilt and nothing is
// uploaded here. x and y are not range-checked in this method but passed on together with the wrap
// mode.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    ImageReference view;
    // The view can be refused for more than one reason, so the format is tested afterwards to
    // choose the message.
    if (!GetWriteImageReference(&view, image, 0))
    {
        ErrorStringObject(IsCompressedTextureFormat(m_TexData.format) ? kUnsupportedSetPixelOpFormatMessage
                                                                      : "Unable to retrieve image reference",
                          GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode, color);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                          int mip, int image)
{
    // The zero test comes first, so an empty block returns silently even when the texture has no
    // data.
    if (blockWidth == 0 || blockHeight == 0 || !CheckHasPixelData())
        return;
    if (mip < 0 || mip >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(Format("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    // Images lie imageSize bytes apart, and each holds its own mip chain from level 0 down. For
    // 4x4 RGBA32 with an imageSize of 84, level 1 of image 1 starts at 84 + 64 = 148. The cast
    // makes the product 64-bit, so a high image index cannot wrap it.
    uint8_t* level = m_TexData.data + int64_t(image) * m_TexData.imageSize +
                     CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, mip);
    // Each side halves per level but stops at 1: mip 2 of an 8x2 texture is 2x1, because 2 >> 2
    // gives 0.
    SetImagePixelBlock(level, std::max(m_TexData.width >> mip, 1), std::max(m_TexData.height >> mip, 1),
                       m_TexData.format, x, y, blockWidth, blockHeight, colorCount, colors);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    // A failed data check skips the permission check, so one call logs one error.
    if (!CheckHasPixelData() || !CheckReadAllowed(*this))
        return kWhite;
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(
            Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
            GetInstanceID());
        return kWhite;
    }
    // No mip offset is added to the address, so the sample comes from level 0 of the image.
    return GetImagePixelBilinear(m_TexData.data + int64_t(image) * m_TexData.imageSize, m_TexData.width,
                                 m_TexData.height, m_TexData.format, m_TextureSettings.m_WrapMode, u, v);
}

// Gives the dimensions GetPixels32 will write, which a caller needs to size its buffer. Compressed
// levels do not shrink below the format's minimum: level 2 of an 8x8 ETC2 texture is reported as
// 4x4, while RGBA32 gives 2x2. mip is not checked here, so it must already be a valid level.
void Texture2D::GetPixels32Size(int mip, int& width, int& height) const
{
    width = std::max(m_TexData.width >> mip, 1);
    height = std::max(m_TexData.height >> mip, 1);
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        const int minimum = GetMinimumTextureMipSizeForFormat(m_TexData.format);
        width = std::max(m_TexData.width >> mip, minimum);
        height = std::max(m_TexData.height >> mip, minimum);
    }
}

// Reads image 0, as no image offset is added. On success the rows are packed without gaps, width
// pixels apart, using the size from GetPixels32Size.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* destination, int destinationCount) const
{
    if (!CheckHasPixelData() || !CheckReadAllowed(*this))
        return false;
    if (mip < 0 || mip >= CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    int width = 0, height = 0;
    GetPixels32Size(mip, width, height);
    // The count is in pixels, not bytes, and includes the compressed minimum: a 2x2 level of an
    // ETC2 texture needs room for 16.
    if (destinationCount < width * height)
    {
        ErrorStringObject(Format("GetPixels32 needs room for %d pixels, %d given", width * height, destinationCount),
                          GetInstanceID());
        return false;
    }
    const uint8_t* level =
        m_TexData.data + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, mip);
    if (!IsCompressedTextureFormat(m_TexData.format))
    {
        // ImageReference takes a mutable pointer, hence the cast; this view serves as the source
        // of the blit.
        const ImageReference source(width, height, int(GetRowBytesFromWidthAndFormat(width, m_TexData.format)),
                                    m_TexData.format, const_cast<uint8_t*>(level));
        ImageReference target(width, height, width * 4, kTexFormatRGBA32, destination);
        target.BlitImage(source, ImageReference::kBlitCopy);
        return true;
    }
    const int multiple = GetMinimumTextureMipSizeForFormat(m_TexData.format);
    const uint32_t* blocks = reinterpret_cast<const uint32_t*>(level);
    bool decoded;
    // When both sides are whole multiples of the block size, the decoded rows have the same length
    // as the destination rows, so no intermediate buffer is needed.
    if (width % multiple == 0 && height % multiple == 0)
        decoded = DecompressNativeTextureFormatWithMipLevel(unsigned(m_TexData.format), width, height, mip, blocks, width,
                                                            height, reinterpret_cast<uint32_t*>(destination));
    else
    {
        // Rounds both sides up to whole blocks. A 10x6 level with a multiple of 4 is decoded as
        // 12x8, which would overrun a destination sized for 10x6, so it goes to scratch first.
        const int paddedWidth = (width + multiple - 1) / multiple * multiple;
        const int paddedHeight = (height + multiple - 1) / multiple * multiple;
        std::vector<uint32_t> scratch(size_t(paddedWidth) * size_t(paddedHeight));
        decoded = DecompressNativeTextureFormatWithMipLevel(unsigned(m_TexData.format), paddedWidth, paddedHeight, mip,
                                                            blocks, paddedWidth, paddedHeight, scratch.data());
        // Copies the visible part row by row because the strides differ: in the 10x6 case, 6 rows
        // of 40 bytes are taken from rows that start 12 pixels apart. After a failed decode the
        // destination stays untouched.
        if (decoded)
            for (int y = 0; y < height; ++y)
                std::memcpy(static_cast<void*>(destination + size_t(y) * size_t(width)),
                            scratch.data() + size_t(y) * size_t(paddedWidth), size_t(width) * 4);
    }
    // Compressed formats outside the PVRTC and ETC2 cases of DecompressNativeTextureFormat end
    // here, DXT and ASTC among them.
    if (!decoded)
        ErrorStringObject(Format("GetPixels32: texture format %d cannot be decoded", int(m_TexData.format)),
                          GetInstanceID());
    return decoded;
}

// Both refusals come before InitTexture, so a refused call leaves the texture unchanged.
bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, bool mipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, mipMap ? kMipmapMask : 0, 1, 0);
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                           bool computeMipMap)
{
    // Checks just the corner where writing starts; a rectangle that reaches past the far edges is
    // trimmed further down instead of refused.
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool toScreen = RenderTexture::GetActive() == nullptr;
    // This reports the problem but does not end the call.
    if (!device.IsInsideFrame() && toScreen)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1),
            GetInstanceID());
        return;
    }
    if (!IsReadbackFormat(m_TexData.format))
    {
        ErrorStringObject("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
        return;
    }
    ImageReference view;
    if (!GetWriteImageReference(&view, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Screen reads are relative to the window, so its origin is added. Reads from an active render
    // texture use x and y as given.
    if (toScreen)
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            x = int(float(x) + manager->GetWindowRect().x);
            y = int(float(y) + manager->GetWindowRect().y);
        }
    // Clipping must follow the window offset, since it works on the final source coordinates. With
    // y = -5 and height = 20, 15 rows are read starting at row 0.
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    // Keeps the write inside the texture: with a width of 64, destX = 60 and width = 10, 4 columns
    // remain.
    if (width + destX > GetDataWidth())
        width = GetDataWidth() - destX;
    if (height + destY > GetDataHeight())
        height = GetDataHeight() - destY;
    // Clipping can leave nothing, as y = -30 with height = 20 gives -10. That is no error and
    // returns silently, as does a rectangle that was empty from the start.
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(view, x, y, width, height, destX, destY);
    // Flips the rectangle just written and leaves the rest of the image as it was.
    if (flipped)
        view.ClipImage(destX, destY, width, height).FlipImageY();
    // Has to come after the flip, because the smaller levels are derived from the final pixels of
    // level 0.
    if (computeMipMap && HasMipMap())
        RebuildMipMap();
}

// Kind 0 selects PNG, for which the quality argument is ignored.
bool Texture2D::EncodeToPNG(dynamic_array<unsigned char>& buffer)
{
    return Texture2D_EncodeTo(*this, buffer, 0, 0);
}

// Encodes image 0. Kind 0 means PNG and any other value JPG; quality reaches just the JPG encoder.
// The result is false, with an error logged, when the format is compressed, reading is not
// allowed, no view is available or the encoder fails.
bool Texture2D_EncodeTo(Texture2D& texture, dynamic_array<unsigned char>& buffer, int kind, int quality)
{
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
    {
        ErrorStringObject(kUnsupportedSetPixelOpFormatMessage, texture.GetInstanceID());
        return false;
    }
    if (!CheckReadAllowed(texture))
        return false;
    ImageReference view;
    if (!texture.GetWriteImageReference(&view, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", texture.GetInstanceID());
        return false;
    }
    const bool encoded = kind == 0 ? ConvertImageToPNGBuffer(view, buffer) : ConvertImageToJPGBuffer(view, buffer, quality);
    if (!encoded)
        ErrorStringObject(Format("Failed to encode to %s", kind == 0 ? "PNG" : "JPG"), texture.GetInstanceID());
    return encoded;
}
