#pragma once

// The texture the device renders into. Only its description is stored; the device surfaces are made
// on first use (Create, SetActive, GrabPixels) and dropped on Release or a device reload. Also the
// device's active render texture and the operation that binds a render texture or the back buffer.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace Lumaform
{
struct FastPropertyName;
}

enum RenderTextureFormatCode
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 21
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2
};

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)

    RenderTexture(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetRuntimeMemorySize() const override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    TextureDimension GetDimension() const override { return TextureDimension(m_Dimension); }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Refused once created, with an error and no change.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    void SetColorFormat(RenderTextureFormat format);
    void SetDimension(TextureDimension dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetSRGBReadWrite(bool sRGB);
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    void SetDepthSampleOnly(bool sampleOnly) { m_DepthSampleOnly = sampleOnly; }
    void SetFromScript(bool fromScript) { m_FromScript = fromScript; }

    int GetDepthFormat() const { return m_DepthFormat; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetFromScript() const { return m_FromScript; }
    bool GetDepthSampleOnly() const { return m_DepthSampleOnly; }
    bool GetMipMap() const { return m_MipMap; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }

    bool Create();
    void Release();
    void DestroySurfaces();
    bool IsCreated() const;
    void ResolveAntiAliasedSurface();
    void DiscardContents();
    // Copies a rectangle of the bound frame buffer into the texture (the resolve surface when
    // multisampled).
    void GrabPixels(int x, int y, int width, int height);
    void CorrectVerticalTexelSize(bool positive);
    void UpdateTexelSize();
    // Binds the texture to that global shader texture property with an untransformed placement.
    void SetGlobalProperty(const Lumaform::FastPropertyName& name);

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolveSurfaceHandle() const { return m_ResolveSurface; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthSurface; }

    // Set-active flags: 1 keeps the viewport; 2 resolves the active texture even when the target
    // stays; bits 2 and 3 only reach the device's surface flags.
    enum { kFlagDontSetViewport = 1, kFlagForceResolve = 2 };
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown,
                          unsigned flags = 0);
    static bool SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture,
                          int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static RenderTexture* GetActive();
    static void FindAndSetSRGBWrite(RenderTexture* texture);
    static void ReleaseAll();
    static int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, int depthFormat,
                                         TextureDimension dimension, bool mips);
    // Registers ReleaseAll with the device's resource reload.
    static void InitializeClass();
    static void CleanupClass() {}

protected:
    ~RenderTexture() override;

private:
    void Link();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_FromScript = false;
    bool m_DepthSampleOnly = false;
    bool m_InvertProjection = true;
    TextureID m_DepthTextureID;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_ResolveSurface;
    RenderSurfaceHandle m_DepthSurface;
    int m_CountedBytes = 0;
    bool m_Linked = false;
    bool m_DepthIsTexture = false;
};

RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture);
// The surfaces of the texture, or the back buffer's for null (no resolve surface there).
void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth);

void RegisterClass_RenderTexture();
