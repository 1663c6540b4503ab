/*
 * Each 2-D, sub-rectangle and cube upload first picks a path for its format from a table of GL
 * enums and the device caps, then makes sure a GL texture exists and is bound, and only then hands
 * over pixels. The mip loops walk one source pointer from the largest level down, so the source
 * must hold its levels back to back, and they return the byte count that is registered for memory
 * accounting. 3-D uploads keep the same order but choose between direct and converted data inside
 * their own loop. Paths that change the unpack row length put it back to 0 right after the upload
 * call, because that setting outlives the call.
 */
#include "Runtime/GfxDevice/opengles30/TexturesGLES30.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
typedef TextureFormatInfoGLES30 Info;

const GLenum kAtcRGB = 0x8C92;                 // GL_ATC_RGB_AMD
const GLenum kAtcRGBAInterpolated = 0x87EE;    // GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD
// The square block sizes of the RGB and RGBA formats 48-53 and 54-59.
const GLenum kAstc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                         GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                         GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};

// Indexed by format number. Numbers the constructor does not set stay zero, which reads as
// kUnsupported, and an sRGBFormat of 0 means the format has no sRGB variant.
struct Table
{
    Info entries[kTexFormatTotalCount] = {};
    Table()
    {
        auto direct = [&](int f, GLenum linear, GLenum srgb, GLenum format, GLenum type) {
            entries[f] = {Info::kDirect, linear, srgb, format, type, 0};
        };
        // The zeros are format, type and target: glCompressedTexImage2D takes no pixel format or
        // type, and nothing is converted.
        auto compressed = [&](int f, GLenum linear, GLenum srgb) { entries[f] = {Info::kCompressed, linear, srgb, 0, 0, 0}; };
        // GL_ALPHA is an unsized internal format, as are GL_LUMINANCE_ALPHA and GL_BGRA_EXT below.
        // GL wants the internal format and the pixel format to be the same for these, so both
        // columns carry one value.
        direct(1, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE);
        direct(2, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        direct(3, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE);
        direct(4, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
        // A converted format has no GL enums of its own. The uploader follows target to that
        // format's entry and takes the enums from there.
        entries[5] = {Info::kConvert, 0, 0, 0, 0, kTexFormatRGBA32};
        direct(6, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT);
        direct(7, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        entries[8] = {Info::kConvert, 0, 0, 0, 0, kTexFormatRGB24};
        direct(9, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE);
        compressed(10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0x8C4C);  // sRGB DXT1
        compressed(11, 0x83F2, 0x8C4E);                            // DXT3
        compressed(12, 0x83F3, 0x8C4F);                            // DXT5
        direct(13, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        compressed(30, 0x8C01, 0); // PVRTC RGB 2 bpp
        compressed(31, 0x8C03, 0); // PVRTC RGBA 2 bpp
        compressed(32, 0x8C00, 0); // PVRTC RGB 4 bpp
        compressed(33, 0x8C02, 0); // PVRTC RGBA 4 bpp
        // ETC1 data goes up under the ETC2 RGB8 enum, since ETC2 decoders also read ETC1 blocks.
        compressed(34, GL_COMPRESSED_RGB8_ETC2, 0);
        compressed(35, kAtcRGB, 0);
        compressed(36, kAtcRGBAInterpolated, 0);
        direct(37, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
        compressed(41, GL_COMPRESSED_R11_EAC, 0);
        compressed(42, GL_COMPRESSED_SIGNED_R11_EAC, 0);
        compressed(43, GL_COMPRESSED_RG11_EAC, 0);
        compressed(44, GL_COMPRESSED_SIGNED_RG11_EAC, 0);
        compressed(45, GL_COMPRESSED_RGB8_ETC2, 0);
        compressed(46, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0);
        compressed(47, GL_COMPRESSED_RGBA8_ETC2_EAC, 0);
        // ASTC has one GL enum per block size whether or not alpha is used, so the RGB and RGBA
        // formats share it: i = 2 gives formats 50 and 56 the same 6x6 enum.
        for (int i = 0; i < 6; ++i)
        {
            compressed(48 + i, kAstc[i], 0);
            compressed(54 + i, kAstc[i], 0);
        }
    }
};

// The table is built on the first call and lives until the process ends, so references into it can
// be kept.
const Table& GetTable()
{
    static const Table kTable;
    return kTable;
}

// The accounting key is the texture ID cast to a pointer. It is not an address and must not be
// dereferenced.
void* TextureKeyGLES30(TextureID texture) { return reinterpret_cast<void*>(uintptr_t(texture.m_ID)); }

// Dimensions halve per level and stop at 1, so a 256x4 texture has a level 3 of 32x1 rather than
// 32x0.
int LevelSize(int size, int level) { return std::max(1, size >> level); }
// Rounds up to a multiple of 4, the block edge the decoder's output is padded to: 1 gives 4, 5
// gives 8 and 8 stays 8.
int RoundUp4(int v) { return (v + 3) & ~3; }

// What an upload really does, as opposed to the kind in the table: a kCompressed entry ends up as
// kCompressed or kDecompress depending on the GPU.
enum class Path
{
    kDirect,
    kCompressed,
    kDecompress,
    kConvert,
};

// Decides by table kind first and by the caps second. The warnings are printed on each call, so a
// texture updated often in a fallback format logs each time.
Path ChoosePath(TextureFormat format)
{
    const Info& info = GetTextureFormatInfoGLES30(format);
    if (info.kind == Info::kCompressed)
    {
        // The range test comes first because it guards the index into the caps array; a compressed
        // format beyond that array is decompressed.
        if (format < kGraphicsCapsTextureFormatCount && gGraphicsCaps.supportsTextureFormat[format])
            return Path::kCompressed;
        printf_console("WARNING: %s compressed texture format not supported, decompressing!\n",
                       GetCompressedTextureFormatName(format));
        return Path::kDecompress;
    }
    if (format == kTexFormatARGB32 || format == 8)
    {
        printf_console("WARNING: no native support for texture format %d, converting to %d!\n", int(format),
                       info.target);
        return Path::kConvert;
    }
    return Path::kDirect;
}

// The GL name is created on the first upload of a texture ID and recorded in the ID map, so later
// uploads find and reuse it. It must run before any glTexImage or glTexParameter call, which act
// on the bound texture.
void StartUploadGLES30(TextureID texture, TextureDimension dim)
{
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        GLES_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(texture, name);
    }
    BindTextureForEditingGLES3(texture, dim);
    // With alignment 1 GL steps from row to row without padding. A 3-pixel RGB24 row is read as 9
    // bytes, where the default alignment of 4 would step 12 and shear the image.
    GLES_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
}

// A format without an sRGB variant silently falls back to its linear one.
unsigned InternalFormat(const Info& info, bool sRGB) { return sRGB && info.sRGBFormat != 0 ? info.sRGBFormat : info.linearFormat; }

// Uploads levels as they are and returns the bytes consumed. For a 4x4 RGBA32 texture with 3
// levels that is 64 + 16 + 4 = 84.
size_t UploadPyramid(GLenum target, TextureFormat format, bool sRGB, int w, int h, int levels, const uint8_t* data)
{
    const Info& info = GetTextureFormatInfoGLES30(format);
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int lw = LevelSize(w, i), lh = LevelSize(h, i);
        GLES_CHK(glTexImage2D(target, i, GLint(InternalFormat(info, sRGB)), lw, lh, 0, info.format, info.type, data));
        const size_t size = size_t(CalculateImageSize(lw, lh, format));
        data += size;
        total += size;
    }
    return total;
}

size_t UploadPyramidCompressed(GLenum target, TextureFormat format, bool sRGB, int w, int h, int levels,
                               const uint8_t* data)
{
    const Info& info = GetTextureFormatInfoGLES30(format);
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int lw = LevelSize(w, i), lh = LevelSize(h, i);
        // GL checks the byte count against the format and the level's dimensions and raises an
        // error on a mismatch, so it must be computed for each level.
        const size_t size = size_t(CalculateImageSize(lw, lh, format));
        GLES_CHK(glCompressedTexImage2D(target, i, InternalFormat(info, sRGB), lw, lh, 0, GLsizei(size), data));
        data += size;
        total += size;
    }
    return total;
}

// The source pointer advances by sizes in the source format, while the returned total counts the
// converted format, which is what GL receives.
size_t UploadPyramidConvert(GLenum target, TextureFormat format, TextureFormat to, bool sRGB, int w, int h, int levels,
                            const uint8_t* data)
{
    const Info& info = GetTextureFormatInfoGLES30(to);
    // Sized for the first level and reused for the rest, which are never larger.
    std::vector<uint8_t> scratch(size_t(CalculateImageSize(w, h, to)));
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int lw = LevelSize(w, i), lh = LevelSize(h, i);
        ImageReference source(lw, lh, int(GetRowBytesFromWidthAndFormat(lw, format)), format, const_cast<uint8_t*>(data));
        ImageReference dest(lw, lh, int(GetRowBytesFromWidthAndFormat(lw, to)), to, scratch.data());
        dest.BlitImage(source);
        GLES_CHK(glTexImage2D(target, i, GLint(InternalFormat(info, sRGB)), lw, lh, 0, info.format, info.type,
                              scratch.data()));
        data += size_t(CalculateImageSize(lw, lh, format));
        total += size_t(CalculateImageSize(lw, lh, to));
    }
    return total;
}

size_t UploadPyramidDecompress(GLenum target, TextureFormat format, bool sRGB, int w, int h, int levels,
                               const uint8_t* data)
{
    // The scratch image is padded to whole 4x4 blocks: a 10x6 level is decoded into 12x8 pixels.
    std::vector<uint8_t> scratch(size_t(CalculateImageSize(RoundUp4(w), RoundUp4(h), kTexFormatRGBA32)));
    // Decompressed data is plain RGBA32, so sRGB is available here even for formats whose table
    // entry has no sRGB variant.
    const GLint internal = sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    size_t total = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int lw = LevelSize(w, i), lh = LevelSize(h, i);
        const int pw = RoundUp4(lw), ph = RoundUp4(lh);
        if (!DecompressTextureForUpload(unsigned(format), lw, lh, reinterpret_cast<const uint32_t*>(data), pw, ph,
                                        reinterpret_cast<uint32_t*>(scratch.data())))
            ErrorString(Format("Decompressing level %d failed!", i));
        // The decoder writes rows of the padded width: GL reads the level's part of each row.
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, pw));
        GLES_CHK(glTexImage2D(target, i, internal, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data()));
        // The row length is context state. Left at the padded width, it would make later uploads
        // step through their rows wrongly.
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        data += size_t(CalculateImageSize(lw, lh, format));
        // Counts the padded decoded size, so small levels are registered as slightly larger than
        // what GL is given.
        total += size_t(CalculateImageSize(pw, ph, kTexFormatRGBA32));
    }
    return total;
}

// Shared by 2-D and cube uploads; target is GL_TEXTURE_2D or a single cube face. The path is
// passed in so that a cube chooses it, and logs its warning, once rather than per face.
size_t UploadLevels(Path path, GLenum target, TextureFormat format, bool sRGB, int w, int h, int levels,
                    const uint8_t* data)
{
    switch (path)
    {
    case Path::kCompressed: return UploadPyramidCompressed(target, format, sRGB, w, h, levels, data);
    case Path::kDecompress: return UploadPyramidDecompress(target, format, sRGB, w, h, levels, data);
    case Path::kConvert:
        return UploadPyramidConvert(target, format, TextureFormat(GetTextureFormatInfoGLES30(format).target), sRGB, w,
                                    h, levels, data);
    default: return UploadPyramid(target, format, sRGB, w, h, levels, data);
    }
}
} // namespace

// The reference is to static storage in both cases, so callers may hold on to it.
const TextureFormatInfoGLES30& GetTextureFormatInfoGLES30(int format)
{
    static const Info kNone = {};
    return format >= 0 && format < kTexFormatTotalCount ? GetTable().entries[format] : kNone;
}

// Only used to word messages. The ASTC formats 48 to 59 are compressed entries in the table but
// have no name here, so they answer UNKNOWN.
const char* GetCompressedTextureFormatName(int format)
{
    if (format >= 30 && format <= 33)
        return "PVRTC";
    if (format >= 10 && format <= 12)
        return "DXT";
    if (format == 34)
        return "ETC1";
    if (format == 35 || format == 36)
        return "ATC";
    if (format >= 45 && format <= 47)
        return "ETC2";
    if (format >= 41 && format <= 44)
        return "EAC";
    return "UNKNOWN";
}

void UploadTexture2DGLES3(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t, int skipMipLevels, int colorSpace)
{
    const Path path = ChoosePath(format);
    StartUploadGLES30(texture, dim);
    // The caller's skip must leave at least one level.
    const int skip = std::clamp(skipMipLevels, 0, std::max(mipCount - 1, 0));
    // Steps over the skipped levels in the source. With a 64x64 texture of 7 levels and a skip of
    // 2, the data then points at the 16x16 level, which becomes GL level 0.
    for (int i = 0; i < skip; ++i)
        data += size_t(CalculateImageSize(LevelSize(width, i), LevelSize(height, i), format));
    // With a mipCount of 0 the skip is 0 too, nothing is uploaded, and 0 bytes are registered.
    const int levels = mipCount - skip;
    const size_t bytes = levels > 0 ? UploadLevels(path, GL_TEXTURE_2D, format, colorSpace == 1 || colorSpace == 2,
                                                   LevelSize(width, skip), LevelSize(height, skip), levels, data)
                                    : 0;
    // GL assumes a far longer chain by default. Without this limit a texture whose levels stop
    // before 1x1 would be incomplete under a mipmapped filter.
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0)));
    // The old record goes before the new one is made, so uploading to the same texture again
    // replaces its size instead of adding to it.
    register_external_gfx_deallocation(TextureKeyGLES30(texture), __FILE__, __LINE__);
    register_external_gfx_allocation(TextureKeyGLES30(texture), bytes, texture.m_ID, __FILE__, __LINE__);
}

// Replaces a rectangle, given in texels of mipLevel, from data that holds just that rectangle. The
// level must already have storage from a full upload, and the memory accounting is left alone
// because the size does not change.
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, int)
{
    const Path path = ChoosePath(format);
    StartUploadGLES30(texture, kTexDim2D);
    const Info& info = GetTextureFormatInfoGLES30(format);
    switch (path)
    {
    case Path::kCompressed:
        // Compressed data is replaced in whole blocks, so x and y must lie on block boundaries,
        // and a size that is not a whole number of blocks must reach the level's edge.
        GLES_CHK(glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, info.linearFormat,
                                           GLsizei(CalculateImageSize(width, height, format)), data));
        break;
    case Path::kDecompress:
    {
        const int pw = RoundUp4(width), ph = RoundUp4(height);
        std::vector<uint8_t> scratch(size_t(CalculateImageSize(pw, ph, kTexFormatRGBA32)));
        if (!DecompressTextureForUpload(unsigned(format), width, height, reinterpret_cast<const uint32_t*>(data), pw,
                                        ph, reinterpret_cast<uint32_t*>(scratch.data())))
            ErrorString("Decompressing texture data failed!");
        // A 6-pixel-wide rectangle is decoded into rows of 8, and GL has to skip the last 2 pixels
        // of each.
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, pw));
        GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                 scratch.data()));
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        break;
    }
    case Path::kConvert:
    {
        const TextureFormat to = TextureFormat(info.target);
        // The upload call needs the enums of the converted format, since the source format's entry
        // holds zeros.
        const Info& target = GetTextureFormatInfoGLES30(to);
        std::vector<uint8_t> scratch(size_t(CalculateImageSize(width, height, to)));
        ImageReference source(width, height, int(GetRowBytesFromWidthAndFormat(width, format)), format,
                              const_cast<uint8_t*>(data));
        ImageReference dest(width, height, int(GetRowBytesFromWidthAndFormat(width, to)), to, scratch.data());
        dest.BlitImage(source);
        GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, target.format, target.type,
                                 scratch.data()));
        break;
    }
    default:
        GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, info.format, info.type, data));
        break;
    }
}

void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t, int colorSpace)
{
    const Path path = ChoosePath(format);
    StartUploadGLES30(texture, kTexDimCube);
    size_t total = 0;
    // The six face enums are consecutive, so the source must hold its faces in GL's order: +X, -X,
    // +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face)
    {
        total += UploadLevels(path, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), format,
                              colorSpace == 1 || colorSpace == 2, size, size, mipCount, data);
        // Steps by the caller's face size rather than by the bytes uploaded, so each face's block,
        // with all its mips, must start exactly faceDataSize after the previous one.
        data += faceDataSize;
    }
    GLES_CHK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0)));
    register_external_gfx_deallocation(TextureKeyGLES30(texture), __FILE__, __LINE__);
    register_external_gfx_allocation(TextureKeyGLES30(texture), total, texture.m_ID, __FILE__, __LINE__);
}

// Does not go through ChoosePath: compressed formats are refused here instead of being
// decompressed, and the internal format is the linear one.
void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int width, int height, int depth,
                          TextureFormat format, int mipCount, uint32_t)
{
    const Info& info = GetTextureFormatInfoGLES30(format);
    const bool convert = format == kTexFormatARGB32 || format == 8;
    if (convert)
        printf_console("WARNING: no native support for texture format %d, converting to %d!\n", int(format),
                       info.target);
    StartUploadGLES30(texture, kTexDim3D);
    size_t total = 0;
    if (info.kind == Info::kCompressed)
    {
        // The texture name exists and is bound by now, but it gets no storage and is registered
        // with 0 bytes.
        ErrorString("Compressed 3D textures are not supported!");
    }
    else
    {
        const TextureFormat to = convert ? TextureFormat(info.target) : format;
        const Info& target = GetTextureFormatInfoGLES30(to);
        std::vector<uint8_t> scratch;
        // Holds every slice of level 0 at once, because glTexImage3D takes a whole level in one
        // call. Smaller levels reuse the front of it.
        if (convert)
            scratch.resize(size_t(CalculateImageSize(width, height, to)) * size_t(depth));
        for (int i = 0; i < mipCount; ++i)
        {
            // Depth halves along with width and height, unlike in a texture array: an 8x8x4 volume
            // has a level 1 of 4x4x2.
            const int lw = LevelSize(width, i), lh = LevelSize(height, i), ld = LevelSize(depth, i);
            const size_t sourceSlice = size_t(GetRowBytesFromWidthAndFormat(lw, format)) * size_t(lh);
            const size_t targetSlice = size_t(GetRowBytesFromWidthAndFormat(lw, to)) * size_t(lh);
            const uint8_t* pixels = data;
            if (convert)
            {
                // ImageReference describes a 2-D image, so a volume is converted slice by slice
                // into adjacent places. At 8x8 in ARGB32 a slice is 256 bytes, which puts slice 2
                // at offset 512.
                for (int z = 0; z < ld; ++z)
                {
                    ImageReference source(lw, lh, int(GetRowBytesFromWidthAndFormat(lw, format)), format,
                                          const_cast<uint8_t*>(data + sourceSlice * size_t(z)));
                    ImageReference dest(lw, lh, int(GetRowBytesFromWidthAndFormat(lw, to)), to,
                                        scratch.data() + targetSlice * size_t(z));
                    dest.BlitImage(source);
                }
                pixels = scratch.data();
            }
            GLES_CHK(glTexImage3D(GL_TEXTURE_3D, i, GLint(target.linearFormat), lw, lh, ld, 0, target.format,
                                  target.type, pixels));
            // The source moves on by its own slice size, which differs from the target's when the
            // conversion changes the pixel size.
            data += sourceSlice * size_t(ld);
            total += targetSlice * size_t(ld);
        }
        GLES_CHK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0)));
    }
    register_external_gfx_deallocation(TextureKeyGLES30(texture), __FILE__, __LINE__);
    register_external_gfx_allocation(TextureKeyGLES30(texture), total, texture.m_ID, __FILE__, __LINE__);
}
