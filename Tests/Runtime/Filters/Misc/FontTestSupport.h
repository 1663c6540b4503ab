#pragma once
// The engine with textures and fonts on a device that records texture uploads, a log capture, and
// fonts made from code: static ones with hand-made tables, dynamic ones with a glyph texture and
// (optionally) a font file from the system's DejaVu fonts.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace QuarnTest
{
inline const char* DejaVuPath(const char* file)
{
    static std::string path;
    path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
    return path.c_str();
}

inline std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutU32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = char(uint8_t(value >> (24 - 8 * k)));
}

inline uint32_t GetU32(const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value = (value << 8) | uint8_t(bytes[at + size_t(k)]);
    return value;
}

// A font collection of `faces` faces that all share one font's tables; a non-zero
// `lastFaceOffset` replaces the last face's offset.
inline std::vector<char> Collection(const std::vector<char>& font, uint32_t faces, uint32_t lastFaceOffset = 0)
{
    const uint32_t prefix = 12 + 4 * faces;
    std::vector<char> bytes(prefix);
    bytes[0] = 't', bytes[1] = 't', bytes[2] = 'c', bytes[3] = 'f';
    PutU32(bytes, 4, 0x00010000u);
    PutU32(bytes, 8, faces);
    for (uint32_t i = 0; i < faces; ++i)
        PutU32(bytes, 12 + 4 * i, i + 1 == faces && lastFaceOffset != 0 ? lastFaceOffset : prefix);
    bytes.insert(bytes.end(), font.begin(), font.end());
    // Table offsets count from the collection's start.
    const size_t tables = (size_t(uint8_t(font[4])) << 8) | uint8_t(font[5]);
    for (size_t t = 0; t < tables; ++t)
    {
        const size_t at = prefix + 12 + 16 * t + 8;
        PutU32(bytes, at, GetU32(bytes, at) + prefix);
    }
    return bytes;
}

// One sub-image upload as the device was given it.
struct SubImageUpload
{
    uint32_t texture;
    int x, y, width, height, format;
    std::vector<uint8_t> bytes;
};

class FontRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t*, int width, int height, TextureFormat format,
                         int, uint32_t, int, int) override
    {
        fullUploads.push_back(SubImageUpload{texture.m_ID, 0, 0, width, height, int(format), {}});
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int x, int y, int width, int height,
                                TextureFormat format, int) override
    {
        subUploads.push_back(SubImageUpload{texture.m_ID, x, y, width, height, int(format),
                                            std::vector<uint8_t>(data, data + size_t(width) * size_t(height))});
    }
    std::vector<SubImageUpload> fullUploads;
    std::vector<SubImageUpload> subUploads;
};

class FontFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.npotTextureLevel = 2;
        for (bool& supported : gGraphicsCaps.supportsTextureFormat)
            supported = true;
        if (WithDevice())
            InstallDevice();
        EngineBootstrapOptions options;
        options.classIDs = ClassIDs();
        m_Engine = std::make_unique<ScopedEngine>(options);
        m_Log = std::make_unique<LogCapture>();
        Font::s_FrameCount = 1;
    }
    void TearDown() override
    {
        Font::SetCharacterBitmapSource(nullptr);
        SetApplyToMeshesHook(nullptr);
        m_Log.reset();
        m_Engine.reset();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    // False: the engine runs as a process without a graphics device does (tools, headless checks).
    virtual bool WithDevice() const { return true; }
    void InstallDevice()
    {
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    // The classes the engine registers.
    virtual std::vector<int> ClassIDs() const { return {ClassID_Texture, ClassID_Texture2D, ClassID_Material, ClassID_Font}; }

    template<class T> static T& New()
    {
        return *CreateObjectFromCode<T>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    }
    // A font made from code, not yet awakened.
    static Font& NewFont()
    {
        Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
        font.Reset();
        return font;
    }
    // A dynamic font of the given size with a glyph texture, awakened (its texture reset); the font
    // file when a DejaVu file name is given.
    static Font& NewDynamicFont(int fontSize, const char* dejaVuFile = nullptr, float ascent = 0.0F)
    {
        Font& font = NewFont();
        font.SetConvertCase(Font::kDynamicConvertCase);
        font.SetFontSize(fontSize);
        font.SetAscent(ascent);
        Texture2D& texture = New<Texture2D>();
        font.SetTexture(&texture);
        if (dejaVuFile != nullptr)
        {
            const std::vector<char> bytes = ReadFileBytes(DejaVuPath(dejaVuFile));
            font.GetFontData().assign(bytes.begin(), bytes.end());
        }
        font.GetFontNames().push_back(QuarnStr("Test Font"));
        font.AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    FontRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
};
} // namespace QuarnTest
