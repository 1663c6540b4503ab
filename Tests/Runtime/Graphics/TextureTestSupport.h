/*
 * Records what texture classes send to the graphics device, so tests can check uploads without a
 * real one. TextureFixture installs the recorder as both the current and the real device, sets the
 * graphics caps and starts the engine; the textures a test creates then call the recorder. Records
 * pile up in call order until Forget empties them, so a test calls it to leave out earlier
 * traffic. The caps and device pointers are global state, which TearDown puts back once the engine
 * has stopped.
 */
#pragma once
// A device that keeps what texture classes hand it (every upload with a copy of its texels, every
// sampling-state call, every deletion), and an engine fixture with that device as the real one.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"

// One upload as the device saw it. The record owns its copy of the texels, so it stays usable
// after the texture has dropped or changed its own.
struct TextureUploadRecord
{
    std::string kind; // "2D", "Cube" or "3D"
    uint32_t id = 0;
    // The caller's address, kept to tell whether a texture uploaded its own memory or a converted
    // copy. It may dangle later, so contents are read from `bytes`.
    const uint8_t* data = nullptr;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0, depth = 1;
    TextureFormat format = 0;
    int mipCount = 0;
    uint32_t flags = 0;
    // Filled in by 2D uploads alone; cube and volume records keep 0.
    int skipMips = 0;
};

// One sampling-state call, with the enum values stored as plain integers.
struct TextureParamsRecord
{
    uint32_t id;
    int dim, filter, wrap, aniso;
    bool hasMipMap;
};

class TextureRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int width, int height,
                         TextureFormat format, int mipCount, uint32_t flags, int skipMips, int) override
    {
        TextureUploadRecord r = Record("2D", texture, data, width, height, 1, format, mipCount, flags);
        r.skipMips = skipMips;
        // The offset at which level `mipCount` would start is the size of all levels before it. A
        // 4 x 4 RGBA32 texture with one level gives 64 bytes, and `data` must hold that many.
        const int64_t size = CalculateMipMapOffset(width, height, format, mipCount);
        r.bytes.assign(data, data + size);
        uploads.push_back(r);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t flags, int) override
    {
        // The depth of 6 stands for the faces.
        TextureUploadRecord r = Record("Cube", texture, data, size, size, 6, format, mipCount, flags);
        // `faceDataSize` is one face with all its levels. Widening it first keeps the product out
        // of int range trouble.
        r.bytes.assign(data, data + int64_t(faceDataSize) * 6);
        uploads.push_back(r);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t flags) override
    {
        TextureUploadRecord r = Record("3D", texture, data, width, height, depth, format, mipCount, flags);
        // As for 2D, the offset past the last level is the size of the whole volume.
        r.bytes.assign(data, data + CalculateMipOffset3D(mipCount, width, height, depth, format));
        uploads.push_back(r);
    }
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int aniso, bool hasMipMap,
                          int) override
    {
        params.push_back(TextureParamsRecord{texture.m_ID, int(dim), filter, wrap, aniso, hasMipMap});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture.m_ID); }

    // The uploads to one id.
    std::vector<TextureUploadRecord> UploadsTo(TextureID id) const
    {
        // Returns copies in upload order, which outlive Forget and later uploads. An id that
        // received nothing gives an empty vector.
        std::vector<TextureUploadRecord> out;
        for (const TextureUploadRecord& r : uploads)
            if (r.id == id.m_ID)
                out.push_back(r);
        return out;
    }
    void Forget()
    {
        uploads.clear();
        params.clear();
        deleted.clear();
    }

    std::vector<TextureUploadRecord> uploads;
    std::vector<TextureParamsRecord> params;
    std::vector<uint32_t> deleted;

private:
    static TextureUploadRecord Record(const char* kind, TextureID id, const uint8_t* data, int w, int h, int d,
                                      TextureFormat format, int mips, uint32_t flags)
    {
        TextureUploadRecord r;
        r.kind = kind;
        r.id = id.m_ID;
        r.data = data;
        r.width = w;
        r.height = h;
        r.depth = d;
        r.format = format;
        r.mipCount = mips;
        r.flags = flags;
        return r;
    }
};

// The engine with the texture classes, the recording device as the real one (unless a case runs
// without a device) and chosen caps (full non-power-of-two support, 3D textures and every format by
// default).
class TextureFixture : public EngineFixture
{
protected:
    EngineBootstrapOptions Options() const override
    {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_Cubemap, ClassID_Texture3D};
        return options;
    }
    void SetUp() override
    {
        // Saved before any change, as the caps are global and the next test must find them as they
        // were.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.npotTextureLevel = 2;
        gGraphicsCaps.has3DTexture = true;
        gGraphicsCaps.maxTextureSize = 4096;
        for (bool& supported : gGraphicsCaps.supportsTextureFormat)
            supported = true;
        // The device and the caps are in place before the engine starts, so whatever start-up does
        // with textures already meets them.
        if (WithDevice())
            InstallDevice();
        // The sampling policy is static state that an earlier test may have changed.
        Texture::ResetSamplingPolicy();
        EngineFixture::SetUp();
    }
    // False: the engine runs as a process without a graphics device does (tools, headless checks).
    virtual bool WithDevice() const { return true; }
    void InstallDevice()
    {
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The engine stops while the recorder is still installed, so textures destroyed on the way
        // out can reach it. The pointers are cleared afterwards, before m_Device goes away with
        // the fixture.
        EngineFixture::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    template<class T> T* New()
    {
        return CreateObjectFromCode<T>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    }

    TextureRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
};
