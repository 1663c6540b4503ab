/*
 * Keeps a heap record per texture id, holding a reference to a Metal texture plus its sampler
 * settings; the id map stores the record's address. Uploads pick a Metal pixel format, get or
 * replace the id's texture through TextureFor, convert the pixels where the format needs it and
 * copy them in level by level. Binding looks up the record and pairs its texture with a sampler
 * state cached by settings. The device methods at the end trim 2D mip chains and skip repeated
 * binds before handing over to the registry. Sampler settings belong to the record, so they
 * survive a change of texture, but can be set only once the record exists.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// One texture shared by the ids given to RegisterDummyTexture2D. This pointer owns a reference of
// its own, apart from those of the records, until DestroyDummyTexture drops it.
MTLTexture* s_DummyTexture2D = nullptr;

// format is the lookup key, uploadAs the layout the pixels must have when they reach Metal, and
// the two numbers are raw Metal pixel formats. Where both numbers are equal, as for RGB565, a
// request for sRGB gives the same format as a linear one.
struct TextureFormatEntry
{
    TextureFormat format;
    TextureFormat uploadAs;
    uint32_t linear, sRGB;
};

// Rows whose first two formats differ make Upload2DData convert on the CPU: RGB24, for one, is
// expanded to RGBA32, and ARGB32 is reordered into it. The first matching row wins, so a format
// should be listed once.
const TextureFormatEntry kTextureFormats[] = {
    {kTexFormatAlpha8, kTexFormatAlpha8, 1, 1},
    {kTexFormatARGB4444, kTexFormatRGBA4444, 42, 42},
    {kTexFormatRGBA4444, kTexFormatRGBA4444, 42, 42},
    {kTexFormatRGB24, kTexFormatRGBA32, 70, 71},
    {kTexFormatARGB32, kTexFormatRGBA32, 70, 71},
    {kTexFormatBGR24, kTexFormatRGBA32, 70, 71},
    {kTexFormatRGBA32, kTexFormatRGBA32, 70, 71},
    {kTexFormatARGBFloat, kTexFormatARGBFloat, 125, 125},
    {kTexFormatRGB565, kTexFormatRGB565, 40, 40},
    {kTexFormatAlphaLum16, kTexFormatAlphaLum16, 20, 20},
    {kTexFormatBGRA32, kTexFormatBGRA32, 80, 81},
    {kTexFormatRGBAHalf, kTexFormatRGBAHalf, 115, 115},
    {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGB2, 160, 161},
    {kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGBA2, 164, 165},
    {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGB4, 162, 163},
    {kTexFormatPVRTC_RGBA4, kTexFormatPVRTC_RGBA4, 166, 167},
    {kTexFormatEAC_R, kTexFormatEAC_R, 170, 170},
    {kTexFormatEAC_R_SIGNED, kTexFormatEAC_R_SIGNED, 172, 172},
    {kTexFormatEAC_RG, kTexFormatEAC_RG, 174, 174},
    {kTexFormatEAC_RG_SIGNED, kTexFormatEAC_RG_SIGNED, 176, 176},
    {kTexFormatETC2_RGB, kTexFormatETC2_RGB, 180, 181},
    {kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA1, 182, 183},
    {kTexFormatETC2_RGBA8, kTexFormatETC2_RGBA8, 178, 179},
};

// Indexed by render texture format, 0 to 20; an entry of 0 means there is no Metal format for it.
// The sRGB table below must keep the same order and length, and differs from this one just at
// indices 0, 7, 16 and 20.
const uint32_t kMetalRTFormats[21] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80};
const uint32_t kMetalRTFormatsSRGB[21] = {81, 0, 115, 0, 40, 42, 41, 71, 90, 92, 0, 125, 105, 65, 55, 25, 11, 123, 103, 53, 81};

// Indexed by the filter setting, like the mip table below. Settings 1 and 2 both filter linearly
// inside a level; they differ in the mip table, where 1 takes the nearest level and 2 blends two
// levels.
const MTLSamplerMinMagFilter kMetalFilters[3] = {MTLSamplerMinMagFilterNearest, MTLSamplerMinMagFilterLinear,
                                                 MTLSamplerMinMagFilterLinear};
const MTLSamplerMipFilter kMetalFiltersMip[3] = {MTLSamplerMipFilterNearest, MTLSamplerMipFilterNearest,
                                                 MTLSamplerMipFilterLinear};
const MTLSamplerAddressMode kMetalWrapModes[2] = {MTLSamplerAddressModeRepeat, MTLSamplerAddressModeClampToEdge};

// Relies on the four PVRTC formats lying next to each other in the enum, from RGB2 to RGBA4.
// Another format placed between them would be taken for PVRTC and uploaded with zero strides.
bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// A 2D level has about a quarter of the pixels of the one above it, and 1 + 1/4 + 1/16 + ... tends
// to 1.33. A top level of 1000 bytes with mips is thus reported as 1330. The factor is the same
// for a short chain, so the figure is an estimate.
float MipFactor(int mipCount)
{
    return mipCount > 1 ? 1.33f : 1.0f;
}

// The texture pointer is the key the size is entered under, so the matching deallocation call has
// to pass the same pointer. Fractions of a byte are cut off.
void ReportAllocation(MTLTexture* texture, double bytes, TextureID id)
{
    register_external_gfx_allocation(texture, static_cast<size_t>(bytes), id.m_ID, __FILE__, __LINE__);
}
} // namespace

namespace metal
{
// ARGB32 with sRGB, for example, returns 71 and sets uploadFormat to RGBA32. uploadFormat may be
// null when the caller wants just the number.
uint32_t PixelFormat(TextureFormat format, bool sRGB, TextureFormat* uploadFormat)
{
    for (const TextureFormatEntry& entry : kTextureFormats)
        if (entry.format == format)
        {
            if (uploadFormat != nullptr)
                *uploadFormat = entry.uploadAs;
            return sRGB ? entry.sRGB : entry.linear;
        }
    // No row matched: the caller's own format is handed back, so a later comparison of the two
    // formats starts no conversion.
    if (uploadFormat != nullptr)
        *uploadFormat = format;
    return 0;
}

uint32_t PixelFormat(int renderTextureFormat, bool sRGB)
{
    // The bounds match the 21 entries of both tables. An out-of-range format and a listed one
    // without a Metal counterpart both give 0, so callers can't tell them apart.
    if (renderTextureFormat < 0 || renderTextureFormat > 20)
        return 0;
    return sRGB ? kMetalRTFormatsSRGB[renderTextureFormat] : kMetalRTFormats[renderTextureFormat];
}

// Depth and stencil are two separate Metal formats. Together with StencilPixelFormat, a
// depthFormat of 0 gives neither, 1 gives depth alone and 2 gives both.
uint32_t DepthPixelFormat(int depthFormat)
{
    return depthFormat == 0 ? 0u : uint32_t(MTLPixelFormatDepth32Float);
}

uint32_t StencilPixelFormat(int depthFormat)
{
    return depthFormat == 2 ? uint32_t(MTLPixelFormatStencil8) : 0u;
}

// The linear and sRGB variants store their bytes alike, so 70 and 71 give the same answer. A
// number not listed, such as 80 or 81, falls through to BGRA32.
TextureFormat QuarnTextureFormat(uint32_t pixelFormat)
{
    if (pixelFormat == 70 || pixelFormat == 71)
        return kTexFormatRGBA32;
    if (pixelFormat == 115)
        return kTexFormatRGBAHalf;
    return kTexFormatBGRA32;
}
} // namespace metal

// Compares raw bytes, which works because the struct has no padding: four bytes of zero, then four
// single-byte fields. The order has no meaning beyond being consistent, which is what the map
// needs. A new field must not introduce padding, or equal keys could compare as different. The
// flags take part too, so keys that differ only there get separate sampler states.
bool TexturesMetal::MetalSampler::operator<(const MetalSampler& other) const
{
    return std::memcmp(this, &other, sizeof(MetalSampler)) < 0;
}

// Only the sampler states go here. Records are reached through TextureIdMap and are freed one by
// one in RemoveCreatedTexture.
TexturesMetal::~TexturesMetal()
{
    ClearTextureResources();
}

// The map's native value is the address of a Record, not of an MTLTexture. Callers take null to
// mean an unknown id. The pointer goes stale once RemoveCreatedTexture deletes the record, so look
// it up again instead of keeping it.
TexturesMetal::Record* TexturesMetal::FindRecord(TextureID id)
{
    return reinterpret_cast<Record*>(TextureIdMap::QueryNativeTexture(id));
}

// An id that has a record just swaps its texture: the sampler settings and flags stay, and
// external is not looked at. A new record takes the flag and zeroed settings. The record adds its
// own reference, so the caller still owns the one it came with.
void TexturesMetal::AddCreatedTexture(TextureID id, MTLTexture* texture, bool external)
{
    // Retain before the release below: if the id already holds this very texture, releasing first
    // could destroy it.
    MTLRetain(texture);
    if (Record* record = FindRecord(id))
    {
        MTLRelease(record->texture);
        record->texture = texture;
        return;
    }
    auto* record = new Record();
    record->texture = texture;
    record->sampler.flags = external ? kFlagExternal : 0;
    TextureIdMap::UpdateTexture(id, reinterpret_cast<intptr_t>(record));
}

// Frees the record before the id leaves the map, so nothing may look the id up between those
// steps. The memory profiler is not told here; DeleteTexture does that before it calls this.
void TexturesMetal::RemoveCreatedTexture(TextureID id)
{
    Record* record = FindRecord(id);
    if (record == nullptr)
        return;
    MTLRelease(record->texture);
    delete record;
    TextureIdMap::RemoveTexture(id);
}

// The record takes its own reference. Its settings start at zero, which GetSampler reads as
// nearest filtering, repeat wrapping and the descriptor's default anisotropy.
intptr_t TexturesMetal::RegisterNativeTexture(MTLTexture* texture)
{
    MTLRetain(texture);
    auto* record = new Record();
    record->texture = texture;
    return reinterpret_cast<intptr_t>(record);
}

// Without a device no texture is made, and a later call tries again; an id registered before that
// keeps the null it was given. The settings are linear within a level, clamped to the edge and
// without mips.
void TexturesMetal::RegisterDummyTexture2D(TextureID id)
{
    if (s_DummyTexture2D == nullptr && metal::g_Device != nullptr)
    {
        MTLTextureDescriptor descriptor;
        descriptor.width = descriptor.height = 4;
        descriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
        s_DummyTexture2D = metal::g_Device->NewTexture(descriptor);
    }
    AddCreatedTexture(id, s_DummyTexture2D, false);
    SetTextureParams(id, 1, 1, 1, false);
}

// Drops only the reference held by the static pointer; records that use the texture keep theirs.
// Setting it to null lets the next registration create a new one.
void TexturesMetal::DestroyDummyTexture()
{
    MTLRelease(s_DummyTexture2D);
    s_DummyTexture2D = nullptr;
}

MTLTexture* TexturesMetal::GetNativeTexture(TextureID id) const
{
    const Record* record = FindRecord(id);
    return record != nullptr ? record->texture : nullptr;
}

// Clamping keeps filter and wrap inside the lookup tables and makes the values fit their byte
// fields: an anisotropy of 300 is stored as 255, and GetSampler later cuts it to 16. An unknown id
// is ignored.
void TexturesMetal::SetTextureParams(TextureID id, int filter, int wrap, int anisotropy, bool hasMips)
{
    Record* record = FindRecord(id);
    if (record == nullptr)
        return;
    record->sampler.filter = static_cast<uint8_t>(std::clamp(filter, 0, 2));
    record->sampler.wrap = static_cast<uint8_t>(std::clamp(wrap, 0, 1));
    record->sampler.anisotropy = static_cast<uint8_t>(std::clamp(anisotropy, 0, 255));
    // Replaces the mip bit alone, so the external flag set when the record was made is kept.
    record->sampler.flags = static_cast<uint8_t>((record->sampler.flags & ~kFlagHasMips) | (hasMips ? kFlagHasMips : 0));
}

// The result tells whether the id has a record, not whether something was bound: without an
// encoder, or for a stage other than fragment and vertex, it is still true. The texture and the
// sampler have separate slot numbers because a shader may number them differently.
bool TexturesMetal::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID id)
{
    Record* record = FindRecord(id);
    if (record == nullptr)
        return false;
    MTLSamplerState* sampler = GetSampler(record->sampler);
    MTLRenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    if (encoder == nullptr)
        return true;
    if (stage == kShaderFragment)
    {
        encoder->SetFragmentTexture(record->texture, uint32_t(unit));
        encoder->SetFragmentSamplerState(sampler, uint32_t(samplerUnit));
    }
    else if (stage == kShaderVertex)
    {
        encoder->SetVertexTexture(record->texture, uint32_t(unit));
        encoder->SetVertexSamplerState(sampler, uint32_t(samplerUnit));
    }
    return true;
}

// Returns the cached state for these settings or builds one. The map keeps the reference, so
// callers must not release the result, and it is valid only until ClearTextureResources.
MTLSamplerState* TexturesMetal::GetSampler(const MetalSampler& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MTLSamplerDescriptor descriptor;
    // Records hold clamped values, but the key is a public struct that can be filled in by hand,
    // so the table index is bounded again here and for wrap below.
    const int filter = std::min<int>(key.filter, 2);
    descriptor.minFilter = descriptor.magFilter = kMetalFilters[filter];
    descriptor.mipFilter = kMetalFiltersMip[filter];
    // Zero leaves the descriptor's default in place. Metal accepts a maximum anisotropy from 1 to
    // 16, hence the upper bound.
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint32_t>(key.anisotropy, 16);
    descriptor.rAddressMode = descriptor.tAddressMode = descriptor.sAddressMode =
        kMetalWrapModes[std::min<int>(key.wrap, 1)];
    // The label names filter and wrap only, so states that differ in anisotropy or flags show up
    // under the same name in a GPU capture.
    descriptor.label = "Sampler_flt" + std::to_string(key.filter) + "_wrap" + std::to_string(key.wrap);
    MTLSamplerState* sampler = metal::g_Device != nullptr ? metal::g_Device->NewSamplerState(descriptor) : nullptr;
    m_Samplers.emplace(key, sampler);
    return sampler;
}

// Pointers handed out by GetSampler are invalid after this. The registry itself stays usable,
// since the next bind fills the map again.
void TexturesMetal::ClearTextureResources()
{
    for (auto& entry : m_Samplers)
        MTLRelease(entry.second);
    m_Samplers.clear();
}

void TexturesMetal::DeleteTexture(TextureID id)
{
    Record* record = FindRecord(id);
    if (record == nullptr)
        return;
    // Must come before the removal, which may destroy the texture whose pointer is the profiler's
    // key.
    register_external_gfx_deallocation(record->texture, __FILE__, __LINE__);
    RemoveCreatedTexture(id);
}

void TexturesMetal::SetTextureName(TextureID id, const char* name)
{
    Record* record = FindRecord(id);
    if (record != nullptr && record->texture != nullptr && name != nullptr)
        record->texture->label = name;
}

// The result is borrowed: the record owns the texture. Null means that there is no device or that
// creation failed, and the upload methods then return without copying.
MTLTexture* TexturesMetal::TextureFor(TextureID id, uint32_t type, int width, int height, int depth,
                                      uint32_t pixelFormat, int mipCount, double reportBytes)
{
    if (Record* record = FindRecord(id); record != nullptr && record->texture != nullptr)
    {
        const MTLTextureDescriptor& d = record->texture->descriptor;
        // Another size or format would write past the old texture: make a new one instead.
        if (d.textureType == type && d.width == uint32_t(width) && d.height == uint32_t(height) &&
            d.depth == uint32_t(depth) && d.pixelFormat == pixelFormat && d.mipmapLevelCount == uint32_t(mipCount))
            return record->texture;
        // The old texture is still needed as the profiler's key here; AddCreatedTexture below
        // releases it when it puts the new one into the record.
        register_external_gfx_deallocation(record->texture, __FILE__, __LINE__);
    }
    if (metal::g_Device == nullptr)
        return nullptr;
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType(type);
    descriptor.width = uint32_t(width);
    descriptor.height = uint32_t(height);
    descriptor.depth = uint32_t(depth);
    descriptor.pixelFormat = MTLPixelFormat(pixelFormat);
    descriptor.mipmapLevelCount = uint32_t(std::max(1, mipCount));
    MTLTexture* texture = metal::g_Device->NewTexture(descriptor);
    if (texture == nullptr)
        return nullptr;
    AddCreatedTexture(id, texture, false);
    // Creation gave one reference and AddCreatedTexture added another. Dropping the first leaves
    // the record as owner; without this the texture would outlive its record.
    MTLRelease(texture); // the record holds it
    ReportAllocation(texture, reportBytes * MipFactor(mipCount), id);
    return texture;
}

// Copies one image into one place of the texture. slice picks the cube face and z the depth layer
// of a 3D texture; whichever does not apply is 0. data is in format and is converted only if
// uploadFormat differs.
void TexturesMetal::Upload2DData(const uint8_t* data, TextureFormat format, int width, int height, MTLTexture* texture,
                                 TextureFormat uploadFormat, int level, int slice, int z)
{
    // Uninitialised: the conversion writes every byte, and zeroing would be one more pass.
    std::unique_ptr<uint8_t[]> converted;
    if (format != uploadFormat)
    {
        converted.reset(new uint8_t[static_cast<size_t>(CalculateImageSize(width, height, uploadFormat))]);
        // The cast removes const because ImageReference takes a writable pointer; this image is
        // just the source of the blit.
        ImageReference source(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, format)), format,
                              const_cast<uint8_t*>(data));
        ImageReference destination(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, uploadFormat)),
                                   uploadFormat, converted.get());
        destination.BlitImage(source);
        // data now points into converted, which therefore has to live until ReplaceRegion has run.
        data = converted.get();
    }
    // Metal expects both strides to be 0 for PVRTC, whose data is not laid out in rows. Other
    // formats pass the size of an image one pixel high as the row stride.
    const bool pvrtc = IsPVRTC(uploadFormat);
    const uint32_t rowBytes = pvrtc ? 0 : uint32_t(CalculateImageSize(width, 1, uploadFormat));
    const uint32_t imageBytes = pvrtc ? 0 : uint32_t(CalculateImageSize(width, height, uploadFormat));
    texture->ReplaceRegion(MTLRegion{{0, 0, uint32_t(z)}, {uint32_t(width), uint32_t(height), 1}}, uint32_t(level),
                           uint32_t(slice), data, rowBytes, imageBytes);
}

// data holds the levels back to back, largest first. An 8x4 texture with four levels is read as
// 8x4, 4x2, 2x1 and 1x1, since a side never goes below 1. A colorSpace of 1 selects the sRGB pixel
// format.
void TexturesMetal::UploadTexture2D(TextureID id, const uint8_t* data, int width, int height, TextureFormat format,
                                    int mipCount, int colorSpace)
{
    if (width == 0 || height == 0)
        return;
    TextureFormat uploadFormat = format;
    const uint32_t pixelFormat = metal::PixelFormat(format, colorSpace == 1, &uploadFormat);
    MTLTexture* texture = TextureFor(id, MTLTextureType2D, width, height, 1, pixelFormat, mipCount,
                                     double(CalculateImageSizeForTypicalGPU(width, height, format)));
    if (texture == nullptr)
        return;
    for (int level = 0; level < mipCount; ++level)
    {
        Upload2DData(data, format, width, height, texture, uploadFormat, level, 0, 0);
        // Steps by the size in the source format, not the upload format: the caller's data is
        // unconverted, and the two sizes can differ.
        data += CalculateImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
}

// Writes into the texture the id already has and never creates one. The row stride is computed
// from the rectangle's own width, so its rows must be packed tightly, not spaced by the full
// texture's width.
void TexturesMetal::UploadTextureSubData2D(TextureID id, const uint8_t* data, int mipLevel, int x, int y, int width,
                                           int height, TextureFormat format)
{
    MTLTexture* texture = GetNativeTexture(id);
    if (texture == nullptr)
        return;
    texture->ReplaceRegion(MTLRegionMake2D(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)),
                           uint32_t(mipLevel), data, uint32_t(GetRowBytesFromWidthAndFormat(width, format)));
}

void TexturesMetal::UploadTextureCube(TextureID id, const uint8_t* data, int faceDataSize, int size,
                                      TextureFormat format, int mipCount, int colorSpace)
{
    const int smallest = (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
                             ? 16
                             : GetMinimumTextureMipSizeForFormat(format);
    // Levels below the smallest allowed size are not uploaded.
    int smallMips = 0;
    // Counts the levels at or below the smallest size; all but the first of them are dropped. For
    // PVRTC_RGB4 with size 64 and 7 levels, the sizes 16, 8, 4, 2 and 1 count as 5, so 7 - 4 = 3
    // levels remain: 64, 32 and 16. With size 8 and 4 levels all count, and one level remains.
    for (int level = 0, s = size; level < mipCount; ++level, s = std::max(1, s / 2))
        if (s <= smallest)
            ++smallMips;
    const int levels = std::max(1, mipCount - std::max(0, smallMips - 1));
    TextureFormat uploadFormat = format;
    const uint32_t pixelFormat = metal::PixelFormat(format, colorSpace == 1, &uploadFormat);
    MTLTexture* texture = TextureFor(id, MTLTextureTypeCube, size, size, 1, pixelFormat, levels,
                                     6.0 * CalculateImageSize(size, size, format));
    if (texture == nullptr)
        return;
    for (int face = 0; face < 6; ++face)
    {
        // Each face starts at its own multiple of faceDataSize, so levels left out at the end of
        // one face do not shift the next. The cast comes before the product to keep it from
        // overflowing an int.
        const uint8_t* level = data + static_cast<size_t>(face) * faceDataSize;
        int s = size;
        for (int i = 0; i < levels; ++i)
        {
            Upload2DData(level, format, s, s, texture, uploadFormat, i, face, 0);
            level += CalculateImageSize(s, s, format);
            s = std::max(1, s / 2);
        }
    }
}

// Depth is halved along with width and height, and a level's layers are stored one after another.
// A 4x4x4 texture with three levels reads 4 + 2 + 1 = 7 images. The pixel format is the linear
// one, as there is no color space argument.
void TexturesMetal::UploadTexture3D(TextureID id, const uint8_t* data, int width, int height, int depth,
                                    TextureFormat format, int mipCount)
{
    TextureFormat uploadFormat = format;
    const uint32_t pixelFormat = metal::PixelFormat(format, false, &uploadFormat);
    MTLTexture* texture = TextureFor(id, MTLTextureType3D, width, height, depth, pixelFormat, mipCount,
                                     double(depth) * CalculateImageSize(width, height, format));
    if (texture == nullptr)
        return;
    for (int level = 0; level < mipCount; ++level)
    {
        for (int z = 0; z < depth; ++z)
        {
            Upload2DData(data, format, width, height, texture, uploadFormat, level, 0, z);
            data += CalculateImageSize(width, height, format);
        }
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        depth = std::max(1, depth / 2);
    }
}

// Device side: binding, uploads, readback.

void GfxDeviceMetal::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension,
                                float)
{
    // The bounds protect the table of bound ids, and the last test avoids binding the same texture
    // to a unit twice in a row.
    if (stage < 0 || stage >= kStages || unit < 0 || unit >= kUnits || m_BoundTextures[stage][unit] == texture)
        return;
    // The id is remembered only on success, so one without a record is looked up again on the next
    // call, when it may have been registered.
    if (m_Textures.SetTexture(stage, unit, samplerUnit, texture))
        m_BoundTextures[stage][unit] = texture;
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int anisoLevel,
                                      bool hasMipMap, int)
{
    m_Textures.SetTextureParams(texture, filter, wrap, anisoLevel, hasMipMap);
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    m_Textures.SetTextureName(texture, name);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int width, int height,
                                     TextureFormat format, int mipCount, uint32_t, int skipMipLevels, int colorSpace)
{
    // At least one level has to remain, so the skip is at most mipCount - 1. It is then lowered
    // until both sides are 8 or more. For 64x16 with a skip of 3, the sides would be 8x2, then
    // 16x4, then 32x8, so one level is skipped.
    int skip = std::min(skipMipLevels, mipCount - 1);
    while (skip >= 1 && (std::max(1, width >> skip) < 8 || std::max(1, height >> skip) < 8))
        --skip;
    for (int i = 0; i < skip; ++i)
    {
        data += CalculateImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    mipCount -= std::max(0, skip);
    const int maxSize = gGraphicsCaps.maxTextureSize;
    // Drops further top levels while the image exceeds the device limit. With a limit of 4096, an
    // 8192x8192 image with 14 levels goes up as 4096x4096 with 13.
    while (mipCount > 1 && (width > maxSize || height > maxSize))
    {
        data += CalculateImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        --mipCount;
    }
    // The last remaining level is still too large for the device. A single pixel is uploaded in
    // its place, so that the id has a texture to bind.
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kPlaceholder[4] = {255, 128, 128, 255};
        m_Textures.UploadTexture2D(texture, kPlaceholder, 1, 1, kTexFormatARGB32, 1, colorSpace);
        return;
    }
    m_Textures.UploadTexture2D(texture, data, width, height, format, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                            int width, int height, TextureFormat format, int)
{
    m_Textures.UploadTextureSubData2D(texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                       TextureFormat format, int mipCount, uint32_t, int colorSpace)
{
    m_Textures.UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                                     TextureFormat format, int mipCount, uint32_t)
{
    m_Textures.UploadTexture3D(texture, data, width, height, depth, format, mipCount);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.DeleteTexture(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return m_Textures.GetNativeTexture(texture);
}

// The new record is flagged external and holds its own reference; the caller keeps the one it has.
TextureID GfxDeviceMetal::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    // A record address does not fit a 32-bit id: the texture gets a fresh id in the table instead.
    const TextureID id = CreateTextureID();
    m_Textures.AddCreatedTexture(id, reinterpret_cast<MTLTexture*>(nativeTexture), true);
    return id;
}

// Swaps the texture under an existing id. The record's settings and its external flag stay as they
// were, because AddCreatedTexture reads its last argument only when it makes a new record.
void GfxDeviceMetal::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    m_Textures.AddCreatedTexture(texture, reinterpret_cast<MTLTexture*>(nativeTexture), false);
}
