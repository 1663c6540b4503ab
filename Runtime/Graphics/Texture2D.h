#pragma once

// The 2D texture asset: texels of one format, stored as loaded (with an optional mip chain, one or
// more images of equal size), uploaded to the device at a size it accepts, scaled and decompressed
// when needed, plus an edge-padded copy at the stored scale. A texture that is not readable gives
// its texels back after the upload. Textures loaded on the loading thread upload in batches on the
// main thread.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

struct ColorRGBAf;
struct ColorRGBA32;

class Texture2D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)

    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = kTexFormatARGB32;
        int imageSize = 0;
    };

    // Creation flags (InitTexture and m_InitFlags).
    enum
    {
        kMipmapMask = 1 << 0,
        kNoReleaseTexelsMask = 1 << 2,
        kOSDrawingCompatibleMask = 1 << 3
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return int(sizeof(*this)); }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    TextureDimension GetDimension() const override { return TextureDimension(m_TextureDimension); }
    bool ExtractImage(ImageReference* image, int imageIndex) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_TexData.width; }
    int GetDataHeight() const override { return m_TexData.height; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool reupload);
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags = 0, int imageCount = 1,
                             intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    int CountDataMipmaps() const;
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mip);
    bool ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const;
    bool ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int imageIndex) const;
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    TextureFormat GetTextureFormat() const { return m_TexData.format; }
    uint8_t* GetRawImageData() const { return m_TexData.data; }
    int GetCompleteImageSize() const { return m_TexData.imageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetInitFlags() const { return m_InitFlags; }
    TextureID GetUnscaledTextureIDRaw() const { return m_UnscaledTexID; }
    bool IsTextureUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledTextureUploaded() const { return m_UnscaledTextureUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool GetIsUnreloadable() const { return m_IsUnreloadable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    static bool s_ScreenReadAllowed;

    // Pixel access on the stored texels (Texture2DPixels.cpp); image indexes 0 to m_ImageCount - 1.
    // Reads need texels and read permission; writes show on the device after Apply.
    bool CheckHasPixelData() const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mip,
                   int image);
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    // The size GetPixels32 writes for a level: compressed levels are raised to the format's
    // smallest block area.
    void GetPixels32Size(int mip, int& width, int& height) const;
    // False without texels or permission, for a destination of fewer pixels than GetPixels32Size
    // gives, or for a compressed format the software decoders cannot read.
    bool GetPixels32(int mip, ColorRGBA32* destination, int destinationCount) const;
    bool ResizeWithFormat(int width, int height, TextureFormat format, bool mipMap);
    // Copies a rectangle of the current render target into level 0 of an image.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                    bool computeMipMap);
    bool EncodeToPNG(dynamic_array<unsigned char>& buffer);

    uint8_t* AllocateTextureData(size_t size, TextureFormat format, bool initialize);
    void DeallocateTextureData(uint8_t* data);
    MemLabelId GetTextureDataMemoryLabel() const;

    // Uploads the textures whose loading finished on the loading thread (main thread). A batch of
    // at most kIntegrationUnlockedBytes uploads after releasing the list's lock; a larger one holds
    // it, so the loading thread waits while it goes up.
    static void IntegrateLoadedImmediately();
    enum { kIntegrationUnlockedBytes = 0x80000 };
    // Whether the list of loaded textures is locked by someone (tests of the integration).
    static bool IsLoadedListLocked();

protected:
    ~Texture2D() override;
    void DeleteGfxTexture();
    void DestroyTexture();
    void UpdatePOTStatus();
    void InitTextureRepresentations(TextureRepresentation& scaled, TextureRepresentation& unscaled);
    void InitTextureRepresentation(TextureRepresentation& rep, TextureFormat format);
    void ExtractMipLevel(TextureRepresentation& rep, int imageIndex, int level, bool allowCompressedCopy, bool scale);
    void ReleaseRepresentation(TextureRepresentation& rep);
    // Checks the stored form read before the texels: the size, format and image count InitTexture
    // would accept and an image size and byte count large enough for them.
    bool CheckLoadedImageData(uint32_t byteCount);
    void SetGLSizeFromData();

    TextureRepresentation m_TexData;
    TextureID m_UnscaledTexID;
    int m_ImageCount = 0;
    int m_TextureDimension = kTexDimNone;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};

// Device size rules.
bool IsNPOTTextureAllowed(bool hasMipMap);
int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format);
int SourceMipLevelForBlit(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Kind 0 PNG, 1 JPG (with the quality).
bool Texture2D_EncodeTo(Texture2D& texture, dynamic_array<unsigned char>& buffer, int kind, int quality);

void RegisterClass_Texture2D();
