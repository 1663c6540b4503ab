#pragma once
// The Metal device's texture registry (texture id -> Metal texture and sampler settings), pixel
// format mapping, uploads and sampler states.

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class MTLTexture;
class MTLSamplerState;

namespace metal
{
// Metal pixel format of a texture format; uploadFormat gets the format the data must be converted
// to first. 0 for formats Metal cannot sample.
uint32_t PixelFormat(TextureFormat format, bool sRGB, TextureFormat* uploadFormat);
// Metal pixel format of a render-texture format.
uint32_t PixelFormat(int renderTextureFormat, bool sRGB);
uint32_t DepthPixelFormat(int depthFormat);
uint32_t StencilPixelFormat(int depthFormat);
// The texture format readback reads a Metal pixel format as.
TextureFormat QuarnTextureFormat(uint32_t pixelFormat);
} // namespace metal

class TexturesMetal
{
public:
    // The record's sampler half: equal settings share one sampler state.
    struct MetalSampler
    {
        uint32_t zero = 0;
        uint8_t filter = 0, wrap = 0, anisotropy = 0, flags = 0;
        bool operator<(const MetalSampler& other) const;
    };
    struct Record
    {
        MTLTexture* texture = nullptr;
        MetalSampler sampler;
    };
    enum { kFlagHasMips = 1, kFlagExternal = 2 };

    ~TexturesMetal();

    void AddCreatedTexture(TextureID id, MTLTexture* texture, bool external);
    void RemoveCreatedTexture(TextureID id);
    // A record outside the id map, holding the texture; its address is the new id.
    intptr_t RegisterNativeTexture(MTLTexture* texture);
    void RegisterDummyTexture2D(TextureID id);
    MTLTexture* GetNativeTexture(TextureID id) const;
    void SetTextureParams(TextureID id, int filter, int wrap, int anisotropy, bool hasMips);
    // False for an id without a record.
    bool SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID id);
    MTLSamplerState* GetSampler(const MetalSampler& key);
    void ClearTextureResources();
    void DeleteTexture(TextureID id);
    void SetTextureName(TextureID id, const char* name);

    void UploadTexture2D(TextureID id, const uint8_t* data, int width, int height, TextureFormat format, int mipCount,
                         int colorSpace);
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format);
    void UploadTextureCube(TextureID id, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                           int mipCount, int colorSpace);
    void UploadTexture3D(TextureID id, const uint8_t* data, int width, int height, int depth, TextureFormat format,
                         int mipCount);

    static Record* FindRecord(TextureID id);
    size_t SamplerCount() const { return m_Samplers.size(); }
    static void DestroyDummyTexture();

private:
    // The id's texture when it matches the description, else a new one entered under the id and
    // reported to the memory profiler with reportBytes (times 1.33 with mips).
    MTLTexture* TextureFor(TextureID id, uint32_t type, int width, int height, int depth, uint32_t pixelFormat,
                           int mipCount, double reportBytes);
    static void Upload2DData(const uint8_t* data, TextureFormat format, int width, int height, MTLTexture* texture,
                             TextureFormat uploadFormat, int level, int slice, int z);

    std::map<MetalSampler, MTLSamplerState*> m_Samplers;
};
