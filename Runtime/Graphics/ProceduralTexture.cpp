/*
 * Moves one output of a procedural material through its states on the graphics device: a one-pixel
 * placeholder, texels stored with the asset, and generated output. AwakeFromLoad picks between the
 * first two, and UploadSubstanceTexture replaces either with generated texels. All three paths go
 * through Upload, which sets the flag that RemoveTexture later checks. The m_Uploaded fields
 * remember the last baked or generated upload and decide whether the device texture can be reused.
 * A clone keeps the texture id of its source until its first generated upload, when AwakeClone
 * rebinds the material's slots.
 */
#include "Runtime/Graphics/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"

IMPLEMENT_CLASS(ProceduralTexture)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ProceduralTexture)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ProceduralTexture)

namespace
{
// These values must agree with the header, where m_Format starts at 4 and both m_UploadedFormat
// and textureFormat start at 60.
const int kFormatRGBA32 = 4;
const int kFormatARGB32 = 5;
const int kFormatPVRTC_RGB4 = 32;
const int kFormatPVRTC_RGBA4 = 33;
const int kFormatNone = 60;
} // namespace

// The second argument has no effect. Of the values Transfer lets through, 1 and 3 give RGBA32, the
// only result for which UploadSubstanceTexture can keep a CPU copy.
int GetSubstanceTextureFormat(SubstanceOutputFormat format, bool)
{
    if (format == 0)
        return kFormatPVRTC_RGBA4;
    if (format == 2)
        return kFormatPVRTC_RGB4;
    return kFormatRGBA32;
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BakedData(kMemTexture)
{
}

ProceduralTexture::~ProceduralTexture()
{
    ProceduralMaterial* owner = m_Owner;
    // A texture that never got an owner through SetOwner may still refer to its material by
    // instance id, so the material is looked up that way and told to forget this texture. m_Owner
    // is filled in before the system is notified, so GetOwner gives the same answer during that
    // call.
    if (owner == nullptr)
        owner = dynamic_pptr_cast<ProceduralMaterial>(Object::IDToPointerNoThreadCheck(m_SubstanceMaterial.GetInstanceID()));
    m_Owner = owner;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyTextureDestruction(this);
    if (owner)
        owner->ForgetTexture(this);
    RemoveTexture();
}

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The strings are the names the values are stored under, and some differ from the members,
    // such as m_LightmapFormat for m_UsageMode. Renaming one would lose the value in existing
    // assets. m_Format is not transferred here, since it is derived from m_OutputFormat after
    // loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_OutputFormat, "Format");
    // The cast to unsigned catches negative values too: -1 becomes 4294967295, which is above 3,
    // and so turns into 0.
    if (uint32_t(m_OutputFormat) > 3)
        m_OutputFormat = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After a threaded load the reference is not resolved here, so m_Owner may still be null.
    if ((mode & kDidLoadThreaded) == 0 && m_Owner == nullptr)
        SetOwner(m_SubstanceMaterial);
    // Stored texels replace the placeholder, but not a baked or generated texture that is already
    // in use. The placeholder itself is uploaded only from kUploadNone.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_UploadState == kUploadNone || m_UploadState == kUploadWaiting)
            UploadBakedTexture();
    }
    else if (m_UploadState == kUploadNone)
        UploadWaitingTexture();
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner)
{
    // The first owner stays: another one is ignored until ClearOwner has run.
    if (m_Owner == nullptr)
        m_Owner = owner;
}

void ProceduralTexture::SetSubstanceShuffledUID(uint32_t uid)
{
    // Only the low half changes: 0x1111111122222222 with uid 0x33333333 becomes
    // 0x1111111133333333.
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid;
}

void ProceduralTexture::RemoveTexture()
{
    // A repeated call ends here. The upload paths must set m_UploadState after calling this
    // method, because it resets the state.
    if ((m_TextureFlags & kFlagHasDeviceTexture) == 0)
        return;
    if (GfxDevice* device = CurrentDevice())
        device->DeleteTexture(m_TexID);
    m_TextureFlags &= ~uint32_t(kFlagHasDeviceTexture);
    m_UploadState = kUploadNone;
}

void ProceduralTexture::Invalidate()
{
    // The device texture is not touched. Zero sizes and kFormatNone match no real output, so the
    // next UploadSubstanceTexture deletes the old texture and starts a new one.
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = kFormatNone;
}

void ProceduralTexture::FixNormalUsageAndFormatAtRuntime()
{
    // Both awake steps run this, and a second run changes nothing: the format is derived afresh,
    // and a usage mode of 3 becomes 4, which is then left alone.
    m_Format = GetSubstanceTextureFormat(m_OutputFormat, false);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
}

void ProceduralTexture::Upload(const uint8_t* data, int width, int height, int format, int mips, uint32_t flags, int skip,
                               int colorSpace)
{
    if (GfxDevice* device = CurrentDevice())
        device->UploadTexture2D(m_TexID, kTexDim2D, data, width, height, format, mips, flags, skip, colorSpace);
    RecordUploadedTexture(m_TexID, this);
    m_TextureFlags |= kFlagHasDeviceTexture;
}

void ProceduralTexture::ApplyTextureSettings(bool hasMipMap, int colorSpace)
{
    m_TextureSettings.Apply(m_TexID, kTexDim2D, hasMipMap, colorSpace, false);
}

void ProceduralTexture::UploadWaitingTexture()
{
    RemoveTexture();
    const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0xFF};
    // One opaque pixel in ARGB order with a single mip level. The m_Uploaded fields are left as
    // they are, so on a new texture GetDataWidth still answers 0.
    Upload(blue, 1, 1, kFormatARGB32, 1, 1, 0, 0);
    m_UploadState = kUploadWaiting;
    ApplyTextureSettings(false, 0);
}

void ProceduralTexture::UploadBakedTexture()
{
    // The offset of the level after the last one is the size of the whole chain: 256x256 in RGBA32
    // with 9 levels has 87381 texels and needs 349524 bytes. A refusal comes before RemoveTexture,
    // so the current device texture and the stored texels stay as they were.
    const TextureParameters& p = m_BakedParameters;
    // Stored texels that do not cover their own mip chain stay off the device.
    if (p.width <= 0 || p.height <= 0 || p.mipLevels <= 0 || !IsValidTextureFormat(p.textureFormat) ||
        p.mipLevels > CalculateMipMapCount3D(p.width, p.height, 1) ||
        int64_t(m_BakedData.size()) < CalculateMipMapOffset(p.width, p.height, p.textureFormat, p.mipLevels))
    {
        ErrorStringObject("Procedural texture stored data is shorter than its mip chain", GetInstanceID());
        return;
    }
    RemoveTexture();
    const int colorSpace = GetActiveTextureColorSpace();
    Upload(m_BakedData.data(), p.width, p.height, p.textureFormat, p.mipLevels, 1, 0, colorSpace);
    m_UploadState = kUploadBaked;
    ApplyTextureSettings(p.mipLevels != 1, colorSpace);
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    // The CPU copy is dropped after the upload while m_BakedParameters stays. A nonzero width with
    // an empty array is how UploadToGfxDevice knows that it must read from disk.
    m_BakedData.resize_uninitialized(0);
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& output)
{
    const int width = output.level0Width, height = output.level0Height;
    // A count of 0 stands for the full chain; the computed count is also written back to the
    // caller's struct.
    if (output.mipmapCount == 0)
        output.mipmapCount = uint8_t(CalculateMipMapCount3D(width, height, 1));
    const int mips = output.mipmapCount;
    uint32_t flags = 0;
    // An output with the size, mip count and format of the last upload goes into the existing
    // texture with flags 0. Any difference deletes that texture first and sets flags to 1.
    if (width != m_UploadedWidth || height != m_UploadedHeight || mips != m_UploadedMipCount || m_Format != m_UploadedFormat)
    {
        RemoveTexture();
        flags = 1;
    }
    // One level must remain: a limit of 2 skips 2 levels of a 10-level chain, but 0 of a
    // single-level one.
    const int skip = std::min(GetMasterTextureLimit(), mips - 1);
    const int colorSpace = GetActiveTextureColorSpace();
    Upload(static_cast<const uint8_t*>(output.buffer), width, height, m_Format, mips, flags, skip, colorSpace);
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mips;
    m_UploadedFormat = m_Format;
    if (m_Owner && (m_Owner->GetSubstanceFlags() & ProceduralMaterial::kFlagKeepCPUCopy) &&
        (m_Format == kFormatRGBA32 || m_Format == kFormatARGB32))
    {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        m_BakedData.resize_uninitialized(bytes);
        std::memcpy(m_BakedData.data(), output.buffer, bytes);
        m_BakedParameters = TextureParameters{width, height, mips, m_Format};
    }
    // The clone now has texels of its own, so the material's slots can be moved over to it.
    if (m_TextureFlags & kFlagAwaitingClone)
        AwakeClone();
    ApplyTextureSettings(mips != 1, colorSpace);
    m_UploadState = kUploadGenerated;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // With a width of 0 nothing was baked, so there is nothing to restore here.
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
        GetPersistentManager().ReloadFromDisk(this);
    else
        UploadBakedTexture();
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    // Copies the description but neither baked texels nor their parameters, so the clone's real
    // content comes from a later UploadSubstanceTexture.
    ProceduralTexture* clone = CreateObjectFromCode<ProceduralTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(owner ? owner->GetInstanceID() : 0);
    clone->m_Owner = owner;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_OutputFormat = m_OutputFormat;
    clone->m_Format = m_Format;
    // This is the id of the source, not of the clone: AwakeClone looks for it in the material's
    // property sheet.
    clone->m_SourceTextureID = m_TexID;
    clone->SetName(GetName());
    clone->m_TextureFlags |= kFlagAwaitingClone;
    clone->SetUsageMode(m_UsageMode);
    clone->SetStoredColorSpace(m_ColorSpace);
    return clone;
}

void ProceduralTexture::AwakeClone()
{
    if (m_Owner)
    {
        const Lumaform::PropertySheet& sheet = m_Owner->GetPropertiesBuilt();
        // The matching names are collected first, so that SetTexture does not change the material
        // while its map is being walked.
        std::vector<int> names;
        for (const auto& entry : sheet.GetTexEnvsMap())
            if (entry.second.texEnv && entry.second.texEnv->GetTextureID() == m_SourceTextureID)
                names.push_back(entry.first);
        for (int name : names)
            m_Owner->SetTexture(Lumaform::FastPropertyName(name), this);
    }
    // Cleared even without an owner, so the rebinding is tried once.
    m_TextureFlags &= ~uint32_t(kFlagAwaitingClone);
}
