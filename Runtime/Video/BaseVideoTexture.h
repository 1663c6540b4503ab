#pragma once

// The base of textures whose picture a video source replaces over time: sizes the device texture
// for the picture, may keep the picture in a CPU buffer uploaded with a one-texel border, and keeps
// every live video texture in one list so the core can update, pause and stop them together.
// Not a registered class of its own.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const;
    virtual bool CanSetReadable(bool readable) const { return readable; }

    int GetRuntimeMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* image, int imageIndex) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // A new picture is in the image buffer: border it and upload it.
    void UploadTextureData();

    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    bool IsReadable() const { return m_IsReadable; }
    void SetReadable(bool readable) { m_IsReadable = readable; }

    // The core's calls, each over every live video texture in creation order.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();
    static const std::vector<BaseVideoTexture*>& GetVideoList();

protected:
    ~BaseVideoTexture() override;
    void CreateGfxTextureAndUploadData(bool uploadCurrentPicture);
    void UploadGfxTextureBuffer(const uint32_t* pixels);
    // Gives the texture a device parameter set: 2D, bilinear, clamped, no mip maps.
    void SetVideoTextureParams(int colorSpace);

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;
};

// The web-camera class lives in the platform layer; the audio module's class list registers it
// through this hook, which the platform layer sets at start-up (nothing registers without it).
void SetWebCamTextureRegistration(void (*registerClass)());
void RegisterWebCamTextureClass();
