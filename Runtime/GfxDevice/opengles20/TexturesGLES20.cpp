/*
 * Moves pixels between system memory and GL textures: it uploads 2D and cube textures, replaces
 * parts of them, reads the active render target back into an image and deletes textures. An upload
 * first asks a table, together with the device caps, which format GL will take. Each mip level is
 * then passed on as it is, converted or decompressed into a scratch buffer before it goes to GL.
 * The device methods at the end wrap the free functions and put a once-per-frame flush, needed on
 * some GPUs, ahead of uploads. That flush flag and the lazily built format table are the state
 * shared between calls.
 */
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Neither row has a positive GL format or fallback, so GetUploadFormat turns both into RGBA32.
// kNone is also the answer for a format number outside the table.
const TextureFormatInfoGLES20 kNone = {-1, -1, -1, -1};
const TextureFormatInfoGLES20 kZero = {0, 0, 0, 0};

// GL_ATC formats (not in every gl2ext.h).
const int kGLATCRGB = 0x8C92;
const int kGLATCRGBAInterpolated = 0x87EE;

TextureFormatInfoGLES20 s_Table[kTexFormatTotalCount];
bool s_TableReady = false;
bool s_FlushedThisFrame = false;

// Each row holds the linear format, the sRGB format, the pixel type and the fallback format. A
// value of zero or below means there is none. The loop fills every row first, so formats not set
// below still have a defined answer.
void BuildTable()
{
    for (int i = 0; i < kTexFormatTotalCount; ++i)
        s_Table[i] = (i >= 15 && i <= 29) ? kNone : kZero;
    s_Table[1] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, -1};
    // Where both format columns are equal, as here, asking for sRGB changes nothing in the upload.
    s_Table[2] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1};
    s_Table[3] = {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, -1};
    s_Table[4] = {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, -1};
    // No GL format exists for this row, so its pixels are always converted to format 4 before
    // upload. Rows 8 and 9 work the same way with formats 3 and 1, while row 6 uses its fallback
    // only when the caps lack the format.
    s_Table[5] = {-1, -1, -1, 4};
    s_Table[6] = {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4};
    s_Table[7] = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, -1};
    s_Table[8] = {-1, -1, -1, 3};
    s_Table[9] = {-1, -1, -1, 1};
    s_Table[10] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, -1, -1};
    s_Table[11] = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, -1, -1};
    s_Table[12] = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, -1, -1};
    s_Table[13] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1};
    s_Table[14] = {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, -1};
    // From here on the sRGB column is -1, so UploadLevel refuses these formats when sRGB is
    // requested. The type is -1 because glCompressedTexImage2D takes none.
    s_Table[30] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, -1};
    s_Table[31] = {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, -1};
    s_Table[32] = {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, -1};
    s_Table[33] = {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, -1};
    s_Table[34] = {GL_ETC1_RGB8_OES, -1, -1, -1};
    s_Table[35] = {kGLATCRGB, -1, -1, -1};
    s_Table[36] = {kGLATCRGBAInterpolated, -1, -1, -1};
    s_TableReady = true;
}

bool IsCompressedUpload(int f)
{
    // Formats 38 to 59 count as compressed but have no GL format in the table, so GetUploadFormat
    // always sends them through decompression.
    return (f >= 10 && f <= 12) || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
}

// Gives the texture a GL name if needed and binds it through the device rather than by a direct
// glBindTexture, so the device's record of bound textures stays in step. Unpack alignment must be
// 1 because levels are tightly packed: a 3 pixel wide RGB24 row has 9 bytes, and GL's default
// alignment of 4 would step 12.
void CommonStart(TextureID texture, TextureDimension dim)
{
    gles::EnsureTextureName(texture);
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
    GLES_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
}

// The key is the texture's id dressed as a pointer, not an address. It stays the same across
// uploads, so a later deallocation finds the record made by an earlier allocation.
void* GfxKey(TextureID texture) { return reinterpret_cast<void*>(uintptr_t(texture.m_ID)); }

// Puts one level into the form GL takes; answers the pixels to upload (source or scratch).
const uint8_t* PrepareLevel(TextureFormat format, TextureFormat uploadFormat, bool decompress, int w, int h,
                            const uint8_t* source, std::vector<uint8_t>& scratch, bool* ok)
{
    *ok = true;
    if (decompress)
    {
        // Block formats decode in 4x4 units, so levels narrower or lower than 4 need room for a
        // whole block.
        const int pw = std::max(w, 4), ph = std::max(h, 4);
        const size_t padded = size_t(CalculateImageSize(pw, ph, uploadFormat));
        // The scratch buffer only grows and is reused from level to level. A returned pointer into
        // it is therefore good only until the next call with the same buffer.
        if (scratch.size() < padded)
            scratch.resize(padded);
        if (!DecompressTextureForUpload(unsigned(format), w, h, reinterpret_cast<const uint32_t*>(source), pw, ph,
                                        reinterpret_cast<uint32_t*>(scratch.data())))
        {
            *ok = false;
            return nullptr;
        }
        // The decoder writes rows of the padded width; a narrower level is repacked tightly.
        if (pw != w)
        {
            const size_t bpp = size_t(GetBytesFromTextureFormat(uploadFormat));
            // Row 0 is already in place. With w = 2, pw = 4 and 4 bytes per pixel, row 1 moves
            // from offset 16 to offset 8. Rows move towards the start in ascending order, so none
            // is overwritten before it is read; memmove is needed because at w = 3 the two ranges
            // overlap.
            for (int y = 1; y < h; ++y)
                std::memmove(scratch.data() + size_t(y) * w * bpp, scratch.data() + size_t(y) * pw * bpp, w * bpp);
        }
        return scratch.data();
    }
    if (uploadFormat != format)
    {
        const int rowBytes = int(GetRowBytesFromWidthAndFormat(w, uploadFormat));
        const size_t bytes = size_t(rowBytes) * size_t(h);
        if (scratch.size() < bytes)
            scratch.resize(bytes);
        ImageReference dest(w, h, rowBytes, uploadFormat, scratch.data());
        ImageReference src(w, h, int(GetRowBytesFromWidthAndFormat(w, format)), format, const_cast<uint8_t*>(source));
        dest.BlitImage(src);
        return scratch.data();
    }
    return source;
}

// Uploads one prepared level; false when the table has no GL format for it.
bool UploadLevel(GLenum target, int level, TextureFormat uploadFormat, bool compressed, bool sRGB, int w, int h,
                 const uint8_t* pixels)
{
    if (compressed)
    {
        int glFormat = 0, imageSize = 0;
        GetCompressedTextureFormat(uploadFormat, sRGB, w, h, &glFormat, &imageSize);
        // Catches both -1 and 0, the two ways the table says there is no format.
        if (glFormat <= 0)
            return false;
        GLES_CHK(glCompressedTexImage2D(target, level, GLenum(glFormat), w, h, 0, imageSize, pixels));
        return true;
    }
    const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(uploadFormat);
    const int glFormat = sRGB ? info.sRGBFormat : info.linearFormat;
    if (glFormat <= 0)
        return false;
    // ES 2.0 normally wants the internal format equal to the pixel format. BGRA32 is the exception
    // here: GL_RGBA storage is fed with GL_BGRA_EXT pixels.
    const GLint internal = uploadFormat == kTexFormatBGRA32 ? GL_RGBA : glFormat;
    GLES_CHK(glTexImage2D(target, level, internal, w, h, 0, GLenum(glFormat), GLenum(info.type), pixels));
    return true;
}
} // namespace

// Index of the last GL level left once skipped and oversized levels are dropped. For a 1024x1024
// texture with 11 mips, skip 1 and maxSize 256, level 1 (512) is oversized, so the result is 11 -
// 1 - 1 - 1 = 8: source levels 2 to 10 become GL levels 0 to 8. The result is -1 when no level
// fits.
int GetUploadMaxLevelGLES20(int width, int height, int mipCount, int skipMipLevels, int maxSize)
{
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    int oversized = 0;
    for (int level = skip; level < mipCount; ++level)
    {
        if (std::max(width >> level, 1) > maxSize || std::max(height >> level, 1) > maxSize)
            ++oversized;
    }
    return mipCount - 1 - skip - oversized;
}

const TextureFormatInfoGLES20& GetTextureFormatInfoGLES20(TextureFormat format)
{
    if (!s_TableReady)
        BuildTable();
    // The unsigned cast turns a negative format into a huge number, so one comparison guards both
    // ends of the table.
    return unsigned(format) < unsigned(kTexFormatTotalCount) ? s_Table[format] : kNone;
}

// Picks the format GL will receive. A format is kept only if the table has a GL format for it and
// the caps report support; otherwise the fallback is used. At most one flag is set on return:
// uploadCompressed when blocks go to GL unchanged, decompress when they must be decoded first.
// With both clear, a result that differs from the input means a plain pixel conversion.
TextureFormat GetUploadFormat(TextureFormat format, bool* uploadCompressed, bool* decompress)
{
    *uploadCompressed = IsCompressedUpload(format);
    *decompress = false;
    const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(format);
    if (info.linearFormat > 0 && unsigned(format) < unsigned(kGraphicsCapsTextureFormatCount) &&
        gGraphicsCaps.supportsTextureFormat[format])
        return format;
    const TextureFormat fallback = info.fallback > 0 ? info.fallback : kTexFormatRGBA32;
    if (*uploadCompressed)
    {
        *uploadCompressed = false;
        *decompress = true;
        if (format >= 30 && format <= 33)
            printf_console("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= 10 && format <= 12)
            printf_console("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == 34)
            printf_console("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == 35 || format == 36)
            printf_console("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    return fallback;
}

void GetCompressedTextureFormat(TextureFormat format, bool sRGB, int w, int h, int* glFormat, int* imageSize)
{
    const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(format);
    *glFormat = sRGB ? info.sRGBFormat : info.linearFormat;
    // Partial blocks count as whole ones: 10x6 pixels make 3 * 2 = 6 blocks, which is 48 bytes at
    // 8 bytes per block or 96 at 16.
    const int blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case 35:
    case 34:
        *imageSize = blocks * 8;
        break;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case 36:
        *imageSize = blocks * 16;
        break;
    // PVRTC data has a minimum size, 16x8 pixels at 2 bits and 8x8 at 4 bits. A 4x4 level
    // therefore takes 32 bytes in either case.
    case 30:
    case 31:
        *imageSize = (std::max(w, 16) * 2 * std::max(h, 8) + 7) / 8;
        break;
    case 32:
    case 33:
        *imageSize = (std::max(w, 8) * 4 * std::max(h, 8) + 7) / 8;
        break;
    default:
        *imageSize = int(CalculateImageSize(w, h, format));
        break;
    }
}

void UploadTexture2DGLES2(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t, int skipMipLevels, int colorSpace)
{
    if (dim != kTexDim2D)
    {
        ErrorString(Format("Incorrect texture dimension! (dimension = %d)", int(dim)));
        return;
    }
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    register_external_gfx_deallocation(GfxKey(texture), __FILE__, __LINE__);
    CommonStart(texture, kTexDim2D);

    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    const int maxSize = gGraphicsCaps.maxTextureSize;
    // The clamp keeps at least the last mip level, however many levels the caller asks to skip.
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    if (gGraphicsCaps.hasMipMaxLevel && mipCount > 0)
    {
        const int maxLevel = GetUploadMaxLevelGLES20(width, height, mipCount, skipMipLevels, maxSize);
        // Tells GL where the chain ends, so that a texture whose mips stop before 1x1 still counts
        // as complete. The value must agree with the level numbers used in the loop below.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, maxLevel));
    }

    std::vector<uint8_t> scratch;
    size_t total = 0;
    int oversized = 0;
    const uint8_t* source = data;
    for (int level = 0; level < mipCount; ++level)
    {
        // Each side stops at 1 on its own, so an 8x2 texture goes through 8x2, 4x1, 2x1 and 1x1.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const size_t levelBytes = size_t(CalculateImageSize(w, h, format));
        total += levelBytes;
        if (level >= skip)
        {
            if (w > maxSize || h > maxSize)
            {
                ++oversized;
            }
            else
            {
                bool ok = true;
                const uint8_t* pixels = PrepareLevel(format, uploadFormat, decompress, w, h, source, scratch, &ok);
                // Sizes only shrink, so oversized levels all come before the first one that fits.
                // Subtracting them and the skipped levels makes GL levels start at 0 without gaps:
                // with one of each, source level 2 becomes GL level 0.
                if (!ok || !UploadLevel(GL_TEXTURE_2D, level - skip - oversized, uploadFormat, compressed, sRGB, w, h,
                                        pixels))
                {
                    ErrorString(Format("Format not supported: %u!", unsigned(uploadFormat)));
                    return;
                }
            }
        }
        // Moves on for skipped and oversized levels too, and by the size in the source format,
        // since that is how the data is laid out.
        source += levelBytes;
    }
    register_external_gfx_allocation(GfxKey(texture), total, texture.m_ID, __FILE__, __LINE__);
}

// Replaces a rectangle of an existing texture. It does nothing when the texture has no GL name yet
// or when its format is block compressed, whether or not the GPU supports it. mipLevel goes to GL
// unchanged, so it counts from the first level uploaded, not from the first level in the source
// data.
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, int colorSpace)
{
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    if (compressed || decompress)
        return;
    CommonStart(texture, kTexDim2D);
    // glTexSubImage2D writes to whatever is bound on the active unit, so unit 0 is selected
    // explicitly.
    GLES_CHK(glActiveTexture(GL_TEXTURE0));
    std::vector<uint8_t> scratch;
    bool ok = true;
    const uint8_t* pixels = PrepareLevel(format, uploadFormat, false, width, height, data, scratch, &ok);
    const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(uploadFormat);
    const int glFormat = (colorSpace == 1 || colorSpace == 2) ? info.sRGBFormat : info.linearFormat;
    GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(glFormat), GLenum(info.type), pixels));
}

void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t, int colorSpace)
{
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    register_external_gfx_deallocation(GfxKey(texture), __FILE__, __LINE__);
    CommonStart(texture, kTexDimCube);
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    std::vector<uint8_t> scratch;
    size_t total = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Each face starts at its own multiple of faceDataSize, so the mips of one face need not
        // fill that space exactly. Faces must be stored in the order of GL's cube face constants,
        // starting with positive X.
        const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
        for (int level = 0; level < mipCount; ++level)
        {
            const int s = std::max(size >> level, 1);
            const size_t levelBytes = size_t(CalculateImageSize(s, s, format));
            bool ok = true;
            const uint8_t* pixels = PrepareLevel(format, uploadFormat, decompress, s, s, source, scratch, &ok);
            if (ok)
                UploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, uploadFormat, compressed, sRGB, s, s, pixels);
            // Advances even when a level was not uploaded, which keeps the offsets of the
            // following levels right.
            source += levelBytes;
            total += levelBytes;
        }
    }
    register_external_gfx_allocation(GfxKey(texture), total, texture.m_ID, __FILE__, __LINE__);
}

bool ReadbackTextureGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32 && format != kTexFormatRGB565)
        return false;
    if (!gles::ClipReadbackToImage(image, left, bottom, width, height, destX, destY))
        return false;

    // The requested target is bound lazily, so it has to be made current before glReadPixels can
    // see it. The binding is queried after that and before the resolve step, which may bind
    // another framebuffer; the teardown then returns to the requested target.
    gles2::PrepareDrawIntoActiveFBO();
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    RenderSurfaceBase* resolved = ResolveMSAAForReadback_Setup();
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* dest = image.GetImageData() + size_t(image.GetRowBytes()) * destY + size_t(bpp) * destX;

    GLint readFormat = 0, readType = 0;
    GLES_CHK(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat));
    GLES_CHK(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType));
    const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(format);
    // ES 2.0 guarantees RGBA bytes plus one pair of the driver's choice for glReadPixels. When
    // that pair matches the image, pixels can land in it directly, but only for full-width,
    // unpadded rows, because ES 2.0 has no pack row length. ARGB32 has no GL format in the table
    // and always takes the slower path.
    if (info.linearFormat == readFormat && info.type == readType && width == image.GetWidth() &&
        image.GetRowBytes() == width * bpp)
    {
        GLES_CHK(glReadPixels(left, bottom, width, height, GLenum(readFormat), GLenum(readType), dest));
        ResolveMSAAForReadback_Teardown(previous, resolved);
        return true;
    }
    std::vector<uint8_t> block(size_t(width) * size_t(height) * 4);
    GLES_CHK(glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, block.data()));
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, block.data());
    // This view starts at the destination corner but keeps the image's own row pitch, so the blit
    // converts the format and leaves pixels outside the rectangle alone.
    ImageReference target(width, height, image.GetRowBytes(), format, dest);
    target.BlitImage(source);
    ResolveMSAAForReadback_Teardown(previous, resolved);
    return true;
}

namespace AdrenoTextureUploadWorkaround
{
// Waits for the GPU before an existing texture is uploaded again, at most once until the flag is
// cleared. A texture without a GL name cannot be in use by queued draws, so it neither waits nor
// uses up the frame's flush.
void PrepareTextureUpload(TextureID texture)
{
    if (!gGraphicsCaps.gles.adrenoUploadFlush || s_FlushedThisFrame)
        return;
    if (TextureIdMap::QueryNativeTexture(texture) != 0)
    {
        GLES_CHK(glFinish());
        s_FlushedThisFrame = true;
    }
}
} // namespace AdrenoTextureUploadWorkaround

// Has to be called every frame; otherwise the first flush would also be the last.
void ClearUploadFlushGLES20() { s_FlushedThisFrame = false; }

// The device's texture operations.

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int colorSpace)
{
    // Must run before the upload, which creates missing GL names; afterwards a new texture would
    // look like an existing one and cause a needless flush.
    AdrenoTextureUploadWorkaround::PrepareTextureUpload(texture);
    UploadTexture2DGLES2(texture, dim, data, width, height, format, mipCount, uploadFlags, skipMipLevels, colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, int colorSpace)
{
    AdrenoTextureUploadWorkaround::PrepareTextureUpload(texture);
    UploadTextureSubData2DGLES2(texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    AdrenoTextureUploadWorkaround::PrepareTextureUpload(texture);
    UploadTextureCubeGLES2(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, TextureFormat, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
        return;
    register_external_gfx_deallocation(GfxKey(texture), __FILE__, __LINE__);
    GLES_CHK(glDeleteTextures(1, &name));
    const int units = std::min(gGraphicsCaps.maxTexImageUnits, int(kMaxSupportedTextureUnitsGLES));
    // GL may hand the deleted name out again. A unit still recorded as holding it could then make
    // a needed bind look redundant, so matching records are invalidated. The count is capped by
    // the supported maximum as well as by the caps.
    for (int i = 0; i < units; ++i)
    {
        if (GetState().textures[i].texture == name)
            gles::Invalidate(GetState().textures[i]);
    }
    TextureIdMap::RemoveTexture(texture);
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    EnsureSharedFBOs();
    return ReadbackTextureGLES2(image, left, bottom, width, height, destX, destY);
}
