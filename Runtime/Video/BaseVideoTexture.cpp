/*
 * Holds a video picture in main memory and mirrors it in a device texture. InitVideoMemory derives
 * the sizes, allocates the buffer for readable textures and creates a blank device texture;
 * UploadTextureData later sends the buffer's current content. The buffer may be one pixel wider
 * and higher than the picture, and the texture larger still, so the UV scale tells which part is
 * picture. Each instance enters itself in a shared list, which the static functions walk to
 * update, pause or stop all of them.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureWrapMode.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kBlankPixel = 255;
const int kStackScratchPixels = 500;

// A function-local static is built at first use, so the list exists even for a texture constructed
// during static initialisation.
std::vector<BaseVideoTexture*>& VideoList()
{
    static std::vector<BaseVideoTexture*> list;
    return list;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    VideoList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // Derived parts are already destroyed at this point, so the base version is named outright. It
    // needs m_PaddedWidth as it was at allocation.
    BaseVideoTexture::ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
    if (GfxDevice* device = CurrentDevice())
        device->DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoList()
{
    return VideoList();
}

int BaseVideoTexture::GetBufferTextureFormat() const
{
    return kTexFormatARGB32;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // The old buffer's spare row is found through the old padded width.
    ReleaseVideoMemory();
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = IsNPOTTextureAllowed(false);
    // Without support for other sizes the texture is rounded up: a 640 x 480 video gets a 1024 x
    // 512 texture.
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    // Where the texture has room, one extra row and column are kept for a copy of the picture's
    // edge. 640 x 480 in 1024 x 512 is padded to 641 x 481; an exact fit gets no padding.
    m_PaddedHeight = height >= m_TextureHeight ? m_TextureHeight : height + 1;
    m_PaddedWidth = width >= m_TextureWidth ? m_TextureWidth : width + 1;

    if (m_IsReadable)
    {
        // Guards the m_PaddedHeight + 1 below, which is computed in int.
        if (m_PaddedHeight == std::numeric_limits<int32_t>::max())
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // Computed in 64 bits so that the check sees the true product. 641 x 481 needs 641 * 482 =
        // 308962 pixels, or 1235848 bytes. A size beyond 32 bits returns with no buffer and no new
        // texture.
        const uint64_t pixels = uint64_t(m_PaddedWidth) * uint64_t(m_PaddedHeight + 1);
        if (pixels > std::numeric_limits<uint32_t>::max() || pixels * 4 > std::numeric_limits<uint32_t>::max())
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        uint32_t* allocation = static_cast<uint32_t*>(QUARN_MALLOC(GetMemoryLabel(), size_t(pixels) * 4));
        // One spare row in front of the picture.
        m_ImageBuffer = allocation + m_PaddedWidth;
        std::fill(m_ImageBuffer, m_ImageBuffer + size_t(m_PaddedWidth) * size_t(m_PaddedHeight), kBlankPixel);
    }
    CreateGfxTextureAndUploadData(false);
}

// m_ImageBuffer points one row into its allocation, so the row is subtracted again to free the
// original address. m_PaddedWidth must not change between allocation and this call. Clearing the
// pointer makes a repeated call do nothing.
void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBuffer)
        QUARN_FREE(GetMemoryLabel(), m_ImageBuffer - m_PaddedWidth);
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadCurrentPicture)
{
    if (m_IsReadable)
    {
        // The buffer can fill the texture directly only when their sizes agree, and then the
        // current picture goes up whatever uploadCurrentPicture says. Otherwise the full texture
        // is created blank first, and the picture is optionally copied into its corner.
        if (m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight)
        {
            UploadGfxTextureBuffer(m_ImageBuffer);
        }
        else
        {
            const size_t count = size_t(m_TextureWidth) * size_t(m_TextureHeight);
            uint32_t stackScratch[kStackScratchPixels] = {};
            // Small textures avoid the heap: 16 x 16 is 256 pixels and stays on the stack, while
            // 32 x 16 is 512 and is allocated.
            uint32_t* scratch = count < size_t(kStackScratchPixels)
                                    ? stackScratch
                                    : static_cast<uint32_t*>(QUARN_MALLOC(kMemTempAlloc, count * 4));
            std::fill(scratch, scratch + count, kBlankPixel);
            UploadGfxTextureBuffer(scratch);
            if (scratch != stackScratch)
                QUARN_FREE(kMemTempAlloc, scratch);
            if (uploadCurrentPicture)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    SetVideoTextureParams(GetActiveTextureColorSpace());
    // The share of the texture that the picture covers: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    m_UVScaleX = float(m_VideoWidth) / float(m_TextureWidth);
    m_UVScaleY = float(m_VideoHeight) / float(m_TextureHeight);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::SetVideoTextureParams(int colorSpace)
{
    if (GfxDevice* device = CurrentDevice())
        device->SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, colorSpace);
}

// pixels must cover the full texture size, not just the padded picture. The old texture is deleted
// first because the new one is created under the same id. Without a device nothing happens.
void BaseVideoTexture::UploadGfxTextureBuffer(const uint32_t* pixels)
{
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
        return;
    device->DeleteTexture(m_TexID);
    device->UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(pixels), m_TextureWidth, m_TextureHeight,
                            TextureFormat(GetBufferTextureFormat()), 1, 1, 0, GetActiveTextureColorSpace());
    RecordUploadedTexture(m_TexID, this);
}

void BaseVideoTexture::UploadTextureData()
{
    // With no buffer there is nothing to send; the flag then reports an update only for a texture
    // that is not readable.
    if (m_ImageBuffer == nullptr)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    const size_t rowPixels = size_t(m_PaddedWidth);
    // Repeats the last picture row in the padding row, so bilinear filtering at the edge blends
    // with picture pixels and not with blank ones.
    if (m_PaddedHeight > m_VideoHeight && m_PaddedHeight >= 2)
        std::memcpy(m_ImageBuffer + rowPixels * size_t(m_VideoHeight), m_ImageBuffer + rowPixels * size_t(m_VideoHeight - 1),
                    rowPixels * 4);
    // Does the same for the right edge. The loop includes the padding row filled above, so the
    // corner pixel repeats the picture's last one.
    if (m_PaddedWidth > m_VideoWidth && m_PaddedWidth > 1)
        for (int y = 0; y < m_PaddedHeight; ++y)
        {
            uint32_t* row = m_ImageBuffer + rowPixels * size_t(y);
            row[m_VideoWidth] = row[m_VideoWidth - 1];
        }
    // Replaces only the padded rectangle; the rest of a larger texture keeps its blank pixels.
    if (GfxDevice* device = CurrentDevice())
        device->UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer), 0, 0, 0, m_PaddedWidth,
                                       m_PaddedHeight, TextureFormat(GetBufferTextureFormat()), GetActiveTextureColorSpace());
    m_DidUpdateThisFrame = true;
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The view has the picture's size but the padded row length in bytes, so the padding is
    // stepped over and stays out of the image.
    ImageReference view(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, TextureFormat(GetBufferTextureFormat()), m_ImageBuffer);
    image->BlitImage(view);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = VideoList();
    // Uses an index and rereads the size each round, because a texture constructed during Update
    // appends to this list and could invalidate iterators.
    for (size_t i = 0; i < list.size(); ++i)
    {
        BaseVideoTexture* texture = list[i];
        // Cleared before Update, so afterwards the flag tells whether a picture was uploaded in
        // this pass; textures that are not playing stay false.
        texture->m_DidUpdateThisFrame = false;
        if (texture->m_IsPlaying)
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = VideoList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = VideoList();
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->Stop();
        list[i]->UnloadFromGfxDevice(false);
        list[i]->UploadToGfxDevice();
    }
}

namespace
{
// Null until SetWebCamTextureRegistration is called; until then RegisterWebCamTextureClass does
// nothing, so the setter has to run first.
void (*gRegisterWebCamTexture)() = nullptr;
}

void SetWebCamTextureRegistration(void (*registerClass)())
{
    gRegisterWebCamTexture = registerClass;
}

void RegisterWebCamTextureClass()
{
    if (gRegisterWebCamTexture)
        gRegisterWebCamTexture();
}
