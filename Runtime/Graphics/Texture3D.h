#pragma once

// Volume textures: width x height x depth texels of one uncompressed format (codes 1 to 9), all mip
// levels after level 0, uploaded as one 3D texture when the device has them; the texels stay.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class Texture3D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture3D, Texture)

    Texture3D(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(m_DataSize); }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* image, int imageIndex) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap);
    bool UploadTexture(bool reupload);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();
    uint8_t* AllocateTextureData(uint64_t size, TextureFormat format, bool initialize);

    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint8_t* GetImageDataPointer() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsTextureUploaded() const { return m_TextureUploaded; }

protected:
    ~Texture3D() override;
    void DeleteGfxTexture();
    void FreeTexels();

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};

// Bytes of the first `levels` levels of a volume (64-bit: a 1024^3 RGBA32 volume wraps 32 bits).
uint64_t CalculateMipOffset3D(int levels, int width, int height, int depth, TextureFormat format);

void RegisterClass_Texture3D();
