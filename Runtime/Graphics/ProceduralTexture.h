/*
 * Keeps three descriptions of one texture side by side: what was asked for, what is stored with
 * the asset and what was last uploaded. The size and mip queries answer from the last of these, so
 * they say nothing about baked texels still waiting for upload. The material is held twice, as a
 * serialized reference and as a plain pointer to the resolved object. The one-line setters only
 * store values; the device is reached through the upload methods, RemoveTexture and the overrides
 * that call them.
 */
#pragma once

// The texture that shows one output of a procedural material: a placeholder, texels stored with
// the asset, or an output the procedural system generated. It gives no texels out.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/dynamic_array.h"

class ProceduralMaterial;
struct SubstanceTexture_;

typedef int SubstanceOutputFormat;

// 0 -> PVRTC_RGBA4, 2 -> PVRTC_RGB4, anything else -> RGBA32.
int GetSubstanceTextureFormat(SubstanceOutputFormat format, bool unused);

class ProceduralTexture : public Texture
{
    REGISTER_DERIVED_CLASS(ProceduralTexture, Texture)

public:
    // Describes the contents of m_BakedData. UploadBakedTexture accepts them only if the array is
    // long enough for all mipLevels, and a width of 0 means that nothing is baked.
    struct TextureParameters
    {
        int width = 0, height = 0, mipLevels = 0, textureFormat = 60;

        static const char* GetTypeString() { return "TextureParameters"; }
        // No member refers to another object; adding a PPtr here would mean changing this value.
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(width, "width");
            transfer.Transfer(height, "height");
            transfer.Transfer(mipLevels, "mipLevels");
            transfer.Transfer(textureFormat, "textureFormat");
        }
    };

    // RemoveTexture goes back to kUploadNone when it deletes a device texture. AwakeFromLoad lets
    // baked texels replace only the first two states.
    enum UploadState
    {
        kUploadNone = 0,
        kUploadWaiting = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4
    };
    // Separate bits of m_TextureFlags, so a clone can have a device texture while it still waits
    // for AwakeClone.
    enum Flags : uint32_t
    {
        kFlagHasDeviceTexture = 0x2,
        kFlagAwaitingClone = 0x4
    };

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    // The argument is ignored. m_BakedParameters survives the removal, which lets
    // UploadToGfxDevice bring a baked texture back later.
    void UnloadFromGfxDevice(bool) override { RemoveTexture(); }
    void UploadToGfxDevice() override;

    void SetOwner(ProceduralMaterial* owner);
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void ClearOwner()
    {
        // Both are cleared together: a reference left behind would let AwakeFromLoad or the
        // destructor find the material again.
        m_Owner = nullptr;
        m_SubstanceMaterial = PPtr<ProceduralMaterial>();
    }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }

    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    // The 64-bit id is two halves: 0x0000000A0000000B gives base 10 here and shuffled 11 below.
    uint32_t GetSubstanceBaseTextureUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetSubstanceShuffledUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetSubstanceShuffledUID(uint32_t uid);
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    uint32_t GetSourceOutputUID() const { return m_SourceOutputUID; }
    void SetSourceOutputUID(uint32_t uid) { m_SourceOutputUID = uid; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmapCount() const { return m_Mipmaps; }
    void SetMipmapCount(int mips) { m_Mipmaps = mips; }
    SubstanceOutputFormat GetOutputFormat() const { return m_OutputFormat; }
    // m_Format does not follow until FixNormalUsageAndFormatAtRuntime runs again.
    void SetOutputFormat(SubstanceOutputFormat format) { m_OutputFormat = format; }
    int GetFormat() const { return m_Format; }
    uint32_t GetTextureFlags() const { return m_TextureFlags; }
    int GetUploadState() const { return m_UploadState; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    // Whoever fills the array must also set matching parameters through SetBakedParameters, or
    // UploadBakedTexture may reject the data.
    dynamic_array<uint8_t>& GetWritableBakedData() { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    void SetBakedParameters(const TextureParameters& parameters) { m_BakedParameters = parameters; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

    void RemoveTexture();
    void Invalidate();
    void FixNormalUsageAndFormatAtRuntime();
    void UploadWaitingTexture();
    void UploadBakedTexture();
    void UploadSubstanceTexture(SubstanceTexture_& output);
    ProceduralTexture* Clone(ProceduralMaterial* owner);
    void AwakeClone();

protected:
    // Protected, so outside code cannot delete a texture directly and has to go through the object
    // system.
    ~ProceduralTexture() override;

private:
    void Upload(const uint8_t* data, int width, int height, int format, int mips, uint32_t flags, int skip, int colorSpace);
    void ApplyTextureSettings(bool hasMipMap, int colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    // Does not own the material and may be null, for instance after a threaded load. SetOwner
    // fills it without touching the reference above.
    ProceduralMaterial* m_Owner = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    // Not transferred, unlike the ids around it.
    uint32_t m_SourceOutputUID = 0;
    int m_Type = 0;
    int m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int m_Mipmaps = 0;
    uint32_t m_TextureFlags = 0;
    int m_UploadState = kUploadNone;
    SubstanceOutputFormat m_OutputFormat = 0;
    // Derived from m_OutputFormat and used for generated output; baked texels bring their own
    // format in m_BakedParameters.
    int m_Format = 4;
    // Compared with the next generated output to choose between filling the existing device
    // texture and replacing it.
    int m_UploadedWidth = 0, m_UploadedHeight = 0, m_UploadedMipCount = 0;
    int m_UploadedFormat = 60;
    // Emptied after a baked upload, and filled again when the owner asks for a CPU copy of a
    // generated output.
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    // Set by Clone to the id of the source texture and read by AwakeClone.
    TextureID m_SourceTextureID;
};

void RegisterClass_ProceduralTexture();
