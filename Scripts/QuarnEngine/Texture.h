// QuarnEngine.Texture, Texture2D and RenderTexture: proxies of the engine's textures. The script side
// adds the constructors' fixed arguments, the mip-level size of SetPixels, the order of the render
// texture constructor's steps and the refusal to resize a texture through the base class.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/Rect.h"

namespace QuarnEngine
{
// The aliases at the end name the values of the four PVRTC formats above them.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    ATC_RGB4 = 35,
    ATC_RGBA8 = 36,
    ATF_RGB_DXT1 = 38,
    ATF_RGBA_JPG = 39,
    ATF_RGB_JPG = 40,
    EAC_R = 41,
    EAC_R_SIGNED = 42,
    EAC_RG = 43,
    EAC_RG_SIGNED = 44,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC_RGB_4x4 = 48,
    ASTC_RGB_5x5 = 49,
    ASTC_RGB_6x6 = 50,
    ASTC_RGB_8x8 = 51,
    ASTC_RGB_10x10 = 52,
    ASTC_RGB_12x12 = 53,
    ASTC_RGBA_4x4 = 54,
    ASTC_RGBA_5x5 = 55,
    ASTC_RGBA_6x6 = 56,
    ASTC_RGBA_8x8 = 57,
    ASTC_RGBA_10x10 = 58,
    ASTC_RGBA_12x12 = 59,
    PVRTC_2BPP_RGB = 30,
    PVRTC_2BPP_RGBA = 31,
    PVRTC_4BPP_RGB = 32,
    PVRTC_4BPP_RGBA = 33
};

enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    DefaultHDR = 9,
    ARGBFloat = 11,
    RGFloat = 12,
    RGHalf = 13,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
    ARGBInt = 17,
    RGInt = 18,
    RInt = 19
};

// A render texture's surface as the engine hands it out; scripts only pass it on.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    intptr_t m_BufferPtr = 0;
    OXBIND_STRUCT(RenderBuffer)
};

class Texture : public Object
{
    OXBIND_CLASS(Texture, Object)
public:
    virtual int32_t get_width();
    // Only render textures change their size: "not implemented" here.
    virtual void set_width(int32_t value);
    virtual int32_t get_height();
    virtual void set_height(int32_t value);

private:
    static int32_t Internal_GetWidth(Ref<Texture> mono);
    static int32_t Internal_GetHeight(Ref<Texture> mono);
};

class Texture2D : public Texture
{
    OXBIND_CLASS(Texture2D, Texture)
public:
    // ARGB32 with a mip chain.
    Texture2D(int32_t width, int32_t height);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap);

    static Ref<Texture2D> get_whiteTexture();
    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixelBilinear(float u, float v);
    void SetPixels(Ref<Oxbind::Array<Color>> colors);
    // The whole of that level: its size from the texture's, shifted and at least 1.
    void SetPixels(Ref<Oxbind::Array<Color>> colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Oxbind::Array<Color>> colors,
                   int32_t miplevel);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply();
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    // The PNG file's bytes, or null.
    Ref<Oxbind::Array<uint8_t>> EncodeToPNG();

private:
    static void Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                void* nativeTex);
    // The internal calls, structures by reference.
    static void INTERNAL_CALL_SetPixel(Ref<Texture2D> self, int32_t x, int32_t y, Color& color);
    static void INTERNAL_CALL_ReadPixels(Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps);
};

class RenderTexture : public Texture
{
    OXBIND_CLASS(RenderTexture, Texture)
public:
    RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format);
    RenderTexture(int32_t width, int32_t height, int32_t depth);

    int32_t get_width() override;
    void set_width(int32_t value) override;
    int32_t get_height() override;
    void set_height(int32_t value) override;
    void set_depth(int32_t value);
    void set_format(RenderTextureFormat value);
    bool Create();
    bool IsCreated();
    // Null: the back buffer.
    static void set_active(Ref<RenderTexture> value);

private:
    static void Internal_CreateRenderTexture(Ref<RenderTexture> rt);
    static int32_t Internal_GetWidth(Ref<RenderTexture> mono);
    static void Internal_SetWidth(Ref<RenderTexture> mono, int32_t width);
    static int32_t Internal_GetHeight(Ref<RenderTexture> mono);
    static void Internal_SetHeight(Ref<RenderTexture> mono, int32_t width);
    static void Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB);
    static bool INTERNAL_CALL_Create(Ref<RenderTexture> self);
    static bool INTERNAL_CALL_IsCreated(Ref<RenderTexture> self);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::TextureFormat)
OXBIND_ENUM(QuarnEngine::RenderTextureFormat)
