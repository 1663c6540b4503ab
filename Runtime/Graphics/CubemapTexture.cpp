/*
 * Adapts the 2D texture class to cube maps by keeping the six faces as six images in one block of
 * memory. InitTexture accepts only square power-of-two sizes and fixes the image count at six, and
 * UploadTexture and RebuildMipMap check that count again before using the faces. UploadTexture
 * hands all faces to the device in one call and then forces clamping.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(Cubemap)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Cubemap)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Cubemap)

namespace
{
const int kCubeFaceCount = 6;
}

// The source list starts with six empty entries, one per face.
Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_SourceTextures(kCubeFaceCount)
{
}

Cubemap::~Cubemap() {}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
}

bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, intptr_t nativeTexture)
{
    if (!::IsPowerOfTwo(width) || !::IsPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, nativeTexture);
}

void Cubemap::UploadTexture(bool reupload)
{
    if (m_TexData.data == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubeFaceCount)
    {
        // The faces the device would read are not there: report and keep what is uploaded.
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
        return;
    // The flag before the colour space is 1 for a first upload or a requested reupload, and 0 when
    // the texture has been uploaded before.
    device->UploadTextureCube(m_TexID, m_TexData.data, m_TexData.imageSize, GetGLWidth(), m_TexData.format,
                              CountMipmaps(), (reupload || !m_TextureUploaded) ? 1u : 0u, GetActiveTextureColorSpace());
    RecordUploadedTexture(m_TexID, this);
    // Runs on each successful upload, so another wrap mode set earlier is replaced by clamp.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    // Must stay after the device call, which reads the data and imageSize.
    if (!m_IsReadable)
    {
        DestroyTexture();
        m_TexData.imageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_TexData.data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // imageSize is the distance between faces, so face 2 starts at 2 * imageSize; the product is
    // formed in 64 bits. Each face is reduced by itself.
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMap(m_TexData.data + int64_t(face) * m_TexData.imageSize, m_TexData.width, m_TexData.width, 1,
                     m_TexData.format);
}
