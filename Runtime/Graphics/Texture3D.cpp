/*
 * Keeps the texels of a volume in one CPU buffer, the mip levels packed one after another, and
 * mirrors them in a device texture. InitTexture and a reading Transfer fill in the size, format
 * and buffer; both drop the old device texture and neither uploads. The upload follows from
 * AwakeFromLoad, UpdateImageData or a direct UploadTexture call. m_TextureUploaded records whether
 * a device texture exists and so steers both creation and deletion.
 */
#include "Runtime/Graphics/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Texture3D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Texture3D)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Texture3D)

namespace
{
const int kMaxVolumeSize = 1024;

// Volume formats: the uncompressed codes 1 to 9.
bool IsVolumeFormat(TextureFormat format)
{
    return format >= 1 && format <= 9 && IsValidTextureFormat(format);
}
}

// Sums the first levels, which gives the offset of the next level or, with the full count, the
// size of the chain. For 4x2x1 RGBA32 and 3 levels that is 32 + 8 + 4 = 44 bytes. Each side stops
// at 1, so flat volumes keep a valid size in each level.
uint64_t CalculateMipOffset3D(int levels, int width, int height, int depth, TextureFormat format)
{
    uint64_t total = 0;
    const uint64_t bpp = uint64_t(GetBytesFromTextureFormat(format));
    for (int i = 0; i < levels; ++i)
        total += uint64_t(std::max(width >> i, 1)) * uint64_t(std::max(height >> i, 1)) *
                 uint64_t(std::max(depth >> i, 1)) * bpp;
    return total;
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// If MainThreadCleanup has already run, the second DeleteGfxTexture finds the flag cleared and
// does nothing.
Texture3D::~Texture3D()
{
    FreeTexels();
    DeleteGfxTexture();
}

// Can be called with no buffer. Pointer and size are cleared together, so m_DataSize never
// describes a freed buffer.
void Texture3D::FreeTexels()
{
    if (m_Data)
        QUARN_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

// Releases the device texture only; the CPU texels stay until the destructor.
void Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    Super::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

// Allocates one texel more than size; that extra texel is not counted in m_DataSize. Returns null
// when memory runs out, so callers must test the result. The new buffer belongs to the caller,
// which stores it in m_Data.
uint8_t* Texture3D::AllocateTextureData(uint64_t size, TextureFormat format, bool initialize)
{
    const uint64_t total = size + uint64_t(GetBytesFromTextureFormat(format));
    uint8_t* data = static_cast<uint8_t*>(malloc_internal(size_t(total), 32, kMemTexture, kAllowNullResult, __FILE__, __LINE__));
    if (data && initialize)
        std::memset(data, 0xCD, size_t(total));
    return data;
}

// Sets up the CPU side and leaves the upload to a later call. New texels hold the 0xCD fill, not
// zeros, until the caller writes them. Each refusal happens before a member changes, so the old
// texture survives a false result.
bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap)
{
    if (!::IsPowerOfTwo(width) || !::IsPowerOfTwo(height) || !::IsPowerOfTwo(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > 9 || !IsVolumeFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (unsigned(width) > kMaxVolumeSize || height < 0 || height > kMaxVolumeSize || depth < 0 || depth > kMaxVolumeSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = CalculateMipOffset3D(levels, width, height, depth, format);
    // The stored size is 32 bits: refuse what it cannot describe.
    if (size + uint64_t(GetBytesFromTextureFormat(format)) > UINT32_MAX)
    {
        ErrorStringObject(Format("Texture3D of %d x %d x %d needs %llu bytes, more than a volume texture can hold", width,
                                 height, depth, (unsigned long long)size),
                          GetInstanceID());
        return false;
    }
    uint8_t* data = AllocateTextureData(size, format, true);
    // A failed allocation leaves the texture as it was.
    if (data == nullptr)
        return false;
    // The old buffer is released only now that the new one exists. The device texture goes too, as
    // its size or format may no longer match; the next upload then creates a fresh one.
    FreeTexels();
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    m_Data = data;
    m_DataSize = uint32_t(size);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_Depth, "m_Depth", kNotEditableMask);
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", kNotEditableMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    // When writing, this is the size of the buffer. When reading, it receives the stored length,
    // which the checks below use in place of the m_DataSize field.
    unsigned byteCount = m_Data ? m_DataSize : 0;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        // The old texels go before the checks, since the size fields have already been overwritten
        // and no longer describe them. This also resets m_DataSize.
        FreeTexels();
        DeleteGfxTexture();
        const bool validSize = ::IsPowerOfTwo(m_Width) && ::IsPowerOfTwo(m_Height) && ::IsPowerOfTwo(m_Depth) && m_Width <= kMaxVolumeSize &&
                               m_Height <= kMaxVolumeSize && m_Depth <= kMaxVolumeSize && IsVolumeFormat(m_Format);
        // The mip chain is measured only for a valid size and format. A 4x4x4 RGBA32 volume with
        // mips needs 256 + 32 + 4 = 292 bytes; a shorter block is refused, a longer one is kept
        // whole.
        const uint64_t needed = validSize ? CalculateMipOffset3D(CountMipmaps(), m_Width, m_Height, m_Depth, m_Format) : 0;
        if (!validSize || byteCount < needed || needed > UINT32_MAX)
        {
            ErrorStringObject(Format("Texture3D '%s' (%d x %d x %d, format %u) holds %u bytes of image data, too few for "
                                     "its size and format",
                                     GetName(), m_Width, m_Height, m_Depth, unsigned(m_Format), byteCount),
                              GetInstanceID());
            m_Width = m_Height = m_Depth = 0;
            m_MipMap = false;
            // Each path that starts the block with TransferTypeless also ends it with
            // TransferTypelessData, here without a buffer to receive the bytes.
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }
        // No fill is needed, because the transfer below writes the stored bytes into the buffer.
        m_Data = AllocateTextureData(byteCount, m_Format, false);
        if (m_Data == nullptr)
        {
            m_Width = m_Height = m_Depth = 0;
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }
        m_DataSize = byteCount;
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
    else
    {
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A texture just created from code has no texels yet; they arrive with InitTexture.
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

// Returns false and changes nothing when the device has no 3D textures, there is no device or
// there are no texels. The last upload argument is 1 for a first or forced upload and 0 for an
// update of an existing texture.
bool Texture3D::UploadTexture(bool reupload)
{
    GfxDevice* device = CurrentDevice();
    if (!gGraphicsCaps.has3DTexture || device == nullptr || m_Data == nullptr)
        return false;
    device->UploadTexture3D(m_TexID, m_Data, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(),
                            (reupload || !m_TextureUploaded) ? 1u : 0u);
    RecordUploadedTexture(m_TexID, this);
    ApplySettings();
    m_TextureUploaded = true;
    return true;
}

// Harmless to repeat, as the flag guards the delete. The flag is cleared even without a current
// device, so a later upload counts as a first one.
void Texture3D::DeleteGfxTexture()
{
    if (!m_TextureUploaded)
        return;
    if (GfxDevice* device = CurrentDevice())
        device->DeleteTexture(m_TexID);
    m_TextureUploaded = false;
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

// Rebuilding comes first so that the upload carries the new levels.
void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

// Wraps the start of the buffer, the first depth slice of level 0, as a 2D image without copying
// it, then scales it to the size of the target. The image index is ignored.
bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_Data == nullptr)
        return false;
    ImageReference slice(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Data);
    image->BlitImage(slice, ImageReference::kBlitBilinearScale);
    return true;
}
