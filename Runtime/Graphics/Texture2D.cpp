/*
 * Keeps a texture's texels in one CPU buffer and turns them into device textures. InitTexture or a
 * reading Transfer fills m_TexData and derives the device size from it. UploadTexture then either
 * sends that buffer as it is or builds resized copies through the Extract functions, and may drop
 * the texels afterwards. The upload flags decide what later deletes, re-uploads and ID lookups do,
 * so they change together with the device calls. Textures loaded on another thread wait in a list
 * guarded by a mutex until IntegrateLoadedImmediately uploads them.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Texture2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Texture2D)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Texture2D)

bool Texture2D::s_ScreenReadAllowed = true;

namespace
{
// The bound is inclusive, and zero is also accepted. InitTexture and CheckLoadedImageData both
// test it before they compute any byte size.
const int kMaxTextureDimension = 10000;

// Bytes of padding after the texels: one pixel for uncompressed formats.
int TexelPad(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

// The ETC family's size rule counts texels, not 4x4 blocks: a level that does not fill its blocks is
// stored shorter than the blocks decoders and block copies read. The bytes a buffer needs after its
// stored size so that those reads stay inside it.
int64_t BlockReadSlack(int width, int height, TextureFormat format, bool mipMap)
{
    int blockBytes = 0;
    switch (format)
    {
    case kTexFormatETC_RGB4: case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        blockBytes = 8;
        break;
    case kTexFormatEAC_RG: case kTexFormatEAC_RG_SIGNED: case kTexFormatETC2_RGBA8:
        blockBytes = 16;
        break;
    default:
        return 0;
    }
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
    int64_t slack = 0;
    for (int i = 0; i < levels; ++i)
    {
        const int w = std::max(width >> i, 1), h = std::max(height >> i, 1);
        // Partial blocks count as whole ones: a 5x5 level takes 2 x 2 blocks, which is 32 bytes at
        // 8 bytes a block.
        const int64_t blocks = int64_t((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        // The largest shortfall is enough, not the sum. An early level that is read too far runs
        // into the bytes of the levels behind it, so no read passes the end of the buffer by more
        // than its own level's shortfall.
        slack = std::max(slack, blocks - CalculateImageSize(w, h, format));
    }
    return slack;
}

// Guards gLoadedList, which the loading thread appends to and the integration empties.
Mutex gLoadedListMutex;
// The pointers do not own their textures. An entry stays from AwakeFromLoadThreaded until the next
// integration swaps the list out.
std::vector<Texture2D*> gLoadedList;
}

// ---- Size rules ----------------------------------------------------------------------------------

bool IsNPOTTextureAllowed(bool hasMipMap)
{
    // Level 0 allows no such sizes, level 1 allows them only without mips, and level 2 allows them
    // with mips too.
    return hasMipMap ? gGraphicsCaps.npotTextureLevel == 2 : gGraphicsCaps.npotTextureLevel > 0;
}

int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format)
{
    const int multiple = GetTextureSizeAllowedMultiple(format);
    // Rounds up to the format's multiple: with a multiple of 4, size 5 becomes (5 + 3) / 4 * 4 =
    // 8, and 8 stays 8.
    int s = (size + multiple - 1) / multiple * multiple;
    // At level 1 a texture without mips would pass the test below, so compressed formats that need
    // powers of two are raised here: 100 becomes 128.
    if (gGraphicsCaps.compressedNeedsPOT && IsCompressedTextureFormat(format) && gGraphicsCaps.npotTextureLevel < 2)
        s = NextPowerOfTwo(s);
    return IsNPOTTextureAllowed(hasMipMap) ? s : NextPowerOfTwo(s);
}

int SourceMipLevelForBlit(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    // The difference of the highest set bits is the number of halvings between the sizes: 1024 to
    // 256 gives 10 - 8 = 2.
    const int byWidth = HighestBit(uint32_t(srcWidth)) - HighestBit(uint32_t(dstWidth));
    const int byHeight = HighestBit(uint32_t(srcHeight)) - HighestBit(uint32_t(dstHeight));
    // The axis that shrinks more decides, so the other may have to be enlarged again: 1024x64 to
    // 256x64 picks level 2, which is 256x16. Enlarging on both axes gives level 0. The result can
    // lie beyond the stored chain, so callers limit it to their last level.
    return std::max(0, std::max(byWidth, byHeight));
}

// ---- Life time -----------------------------------------------------------------------------------

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // The second ID is reserved up front, although only some textures ever upload to it. Without a
    // device it keeps its default value.
    if (GfxDevice* device = RealDevice())
        m_UnscaledTexID = device->CreateTextureID();
}

Texture2D::~Texture2D()
{
    // MainThreadCleanup may have run before. DeleteGfxTexture does nothing the second time,
    // because the first run cleared both upload flags.
    DestroyTexture();
    Texture2D::MainThreadCleanup();
}

void Texture2D::DestroyTexture()
{
    // Only the pointer is cleared. Size, format and imageSize stay, so a texture that gave its
    // texels back still knows its dimensions; callers that need the other fields reset do it
    // themselves.
    DeallocateTextureData(m_TexData.data);
    m_TexData.data = nullptr;
}

void Texture2D::MainThreadCleanup()
{
    // Must come before the ID is reset below, because the delete still looks up m_UnscaledTexID.
    DeleteGfxTexture();
    s_TextureIDMap.erase(m_UnscaledTexID.m_ID);
    if (m_UnscaledTexID.m_ID != 0)
        if (GfxDevice* device = RealDevice())
            device->FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = TextureID();
    Super::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

MemLabelId Texture2D::GetTextureDataMemoryLabel() const
{
    // Allocation and release both ask here, so a buffer goes back under the label it was taken
    // from.
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Returns null when memory runs out instead of stopping the program, so callers have to test the
// result. With initialize false the content is undefined and the caller must write every texel it
// lets others read. The size excludes the pad, which is added here.
uint8_t* Texture2D::AllocateTextureData(size_t size, TextureFormat format, bool initialize)
{
    const size_t total = size + size_t(TexelPad(format));
    uint8_t* data = static_cast<uint8_t*>(
        malloc_internal(total, 32, GetTextureDataMemoryLabel(), kAllowNullResult, __FILE__, __LINE__));
    if (data && initialize)
        std::memset(data, 0xCD, total);
    return data;
}

void Texture2D::DeallocateTextureData(uint8_t* data)
{
    if (data)
        QUARN_FREE(GetTextureDataMemoryLabel(), data);
}

// ---- Device size ---------------------------------------------------------------------------------

void Texture2D::UpdatePOTStatus()
{
    m_PowerOfTwo = ::IsPowerOfTwo(m_TexData.width) && ::IsPowerOfTwo(m_TexData.height);
    // Changes the texture's own setting, not just what the device sees: a 100x64 texture without
    // mips on a level 1 device is clamped from here on.
    if (!m_PowerOfTwo && !m_MipMap && gGraphicsCaps.npotTextureLevel == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

bool Texture2D::IsNPOTAllowed() const
{
    if (gGraphicsCaps.npotTextureLevel == 0)
        return false;
    // Matches the compressed case in GetNextAllowedTextureSize. If the two disagreed,
    // InitTextureRepresentations would pass stored texels through at a size the rule wants raised.
    if (gGraphicsCaps.npotTextureLevel == 1 && gGraphicsCaps.compressedNeedsPOT &&
        IsCompressedTextureFormat(m_TexData.format))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

int Texture2D::CountMipmaps() const
{
    // Counts levels at the device size, while CountDataMipmaps counts those actually stored. A
    // size raised from 100 to 128 can have a level more than the stored chain, and the extraction
    // then reuses the last stored level.
    return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_TexData.width, m_TexData.height, 1) : 1;
}

void Texture2D::SetGLSizeFromData()
{
    // Uses m_MipMap and the format as well as the size, so all of them must be set before this
    // call.
    m_GLWidth = GetNextAllowedTextureSize(m_TexData.width, m_MipMap, m_TexData.format);
    m_GLHeight = GetNextAllowedTextureSize(m_TexData.height, m_MipMap, m_TexData.format);
    m_TexelSizeX = 1.0f / float(m_GLWidth);
    m_TexelSizeY = 1.0f / float(m_GLHeight);
}

// ---- Creation --------------------------------------------------------------------------------------

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, intptr_t nativeTexture)
{
    // Each failing path returns before any member changes, so a refused call leaves the old
    // texture usable.
    if (width < 0 || width > kMaxTextureDimension || height < 0 || height > kMaxTextureDimension)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMap = (flags & kMipmapMask) != 0;
    const int64_t imageSize = mipMap ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    const int64_t total = imageSize * int64_t(imageCount);
    // The products are formed in 64 bits so that they can be compared before being narrowed to
    // int. Eight images of 8192x8192 at 4 bytes a texel without mips come to 2147483648 bytes, one
    // more than INT32_MAX, and are refused.
    if (imageCount < 0 || imageSize > INT32_MAX || total > INT32_MAX || total + TexelPad(format) > INT32_MAX)
        return false;

    uint8_t* data = nullptr;
    // A texture wrapped around a native one holds no texels, so its data stays null.
    if (nativeTexture != 0)
    {
        if (GfxDevice* device = CurrentDevice())
            device->UpdateExternalTextureFromNative(m_TexID, nativeTexture);
    }
    else
    {
        const int64_t slack = BlockReadSlack(width, height, format, mipMap);
        // The new buffer is taken while the old one still exists, so running out of memory loses
        // nothing.
        data = AllocateTextureData(size_t(total + slack), format, true);
        if (data == nullptr)
            return false;
        // Replaces the allocation's fill pattern, so block reads past the stored size find zeros.
        std::memset(data + total, 0, size_t(slack));
    }

    // The old texels go in any case (keeping them only leaked them); the flag keeps the device textures.
    DestroyTexture();
    if ((flags & kNoReleaseTexelsMask) == 0)
        DeleteGfxTexture();
    m_TextureDimension = kTexDim2D;
    m_TexData.format = format;
    m_TexData.imageSize = int(imageSize);
    m_TexData.data = data;
    m_TexData.width = width;
    m_TexData.height = height;
    m_MipMap = mipMap;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    // Both calls read the fields assigned above, so they come last.
    UpdatePOTStatus();
    SetGLSizeFromData();
    return true;
}

// ---- Stored form -----------------------------------------------------------------------------------

bool Texture2D::CheckLoadedImageData(uint32_t byteCount)
{
    const int width = m_TexData.width, height = m_TexData.height;
    if (width < 0 || width > kMaxTextureDimension || height < 0 || height > kMaxTextureDimension ||
        !IsValidTextureFormat(m_TexData.format) || m_ImageCount < 0 || m_TexData.imageSize < 0)
    {
        ErrorStringObject(Format("Texture2D '%s' has an invalid size (%d x %d), format (%u) or image count (%d)",
                                 GetName(), width, height, unsigned(m_TexData.format), m_ImageCount),
                          GetInstanceID());
        return false;
    }
    const int64_t rule = m_MipMap ? CalculateImageMipMapSize(width, height, m_TexData.format)
                                  : CalculateImageSize(width, height, m_TexData.format);
    // Images lie imageSize bytes apart. For two 4x4 images at 4 bytes a texel without mips the
    // rule is 64 bytes each: a stored 64 needs 128 bytes, a stored 80 needs 160 and is accepted,
    // and a stored 60 is refused.
    const int64_t needed = int64_t(m_TexData.imageSize) * m_ImageCount;
    // No bytes is a valid state whatever imageSize says, and Transfer then loads a texture without
    // texels.
    if (byteCount == 0)
        return true;
    // Images further apart than their size and format need are read as stored; closer ones, or
    // fewer bytes than the images take, would have every read run past the texels.
    if (m_TexData.imageSize < rule || int64_t(byteCount) < needed)
    {
        ErrorStringObject(Format("Texture2D '%s' holds %u bytes of image data, but its size, format and image count "
                                 "need %lld",
                                 GetName(), byteCount, (long long)std::max(needed, rule * m_ImageCount)),
                          GetInstanceID());
        return false;
    }
    return true;
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // One function serves both directions, so the order of these calls is the stored layout. The
    // size fields precede the texels because the reading branch needs them to judge and allocate
    // the buffer.
    transfer.Transfer(m_TexData.width, "m_Width", kNotEditableMask);
    transfer.Transfer(m_TexData.height, "m_Height", kNotEditableMask);
    transfer.Transfer(m_TexData.imageSize, "m_CompleteImageSize", kNotEditableMask);
    transfer.Transfer(reinterpret_cast<int&>(m_TexData.format), "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kNotEditableMask);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    // Counts the stored images only. The pad and the block slack behind them never reach the
    // stream.
    unsigned byteCount = unsigned(int64_t(m_TexData.imageSize) * m_ImageCount);
    if (m_TexData.data == nullptr)
        byteCount = 0;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        // The fields above already describe the new texture while the pointer still holds the old
        // texels, so those go before anything uses the two together.
        DestroyTexture();
        DeleteGfxTexture();
        if (!CheckLoadedImageData(byteCount))
        {
            // Nothing trustworthy to hold: no texels, and no size that describes any.
            m_TexData = TextureRepresentation();
            m_ImageCount = 0;
            m_GLWidth = m_GLHeight = 0;
            // Each reading path makes this call with the full stored count, including those that
            // keep no texels.
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }
        // Written after a non-readable upload gave its texels back; or images that take no bytes
        // (none, or of no size), whose bytes the writer would not store: either reads back as a
        // texture without texels.
        if (byteCount == 0 || int64_t(m_TexData.imageSize) * m_ImageCount == 0)
        {
            // Width, height and format survive here, unlike after a failed check, so the device
            // size can still be derived.
            m_TexData.imageSize = 0;
            SetGLSizeFromData();
            transfer.TransferTypelessData(byteCount, nullptr);
            UpdatePOTStatus();
            return;
        }
        const int64_t slack = BlockReadSlack(m_TexData.width, m_TexData.height, m_TexData.format, m_MipMap);
        // Sized by the stored count, which may exceed what the images need. No initial fill is
        // asked for, because the read below overwrites these bytes and the slack is zeroed
        // separately.
        m_TexData.data = AllocateTextureData(byteCount + size_t(slack), m_TexData.format, false);
        if (m_TexData.data == nullptr)
        {
            m_TexData = TextureRepresentation();
            m_ImageCount = 0;
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }
        std::memset(m_TexData.data + byteCount, 0, size_t(slack));
        SetGLSizeFromData();
        transfer.TransferTypelessData(byteCount, m_TexData.data);
        UpdatePOTStatus();
    }
    else
    {
        transfer.TransferTypelessData(byteCount, m_TexData.data);
    }
}

// ---- Texel views ---------------------------------------------------------------------------------

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mip)
{
    // Compressed texels have no pixel rows to point at. Otherwise the view aliases m_TexData, so
    // it is valid only until the texels are released. The caller must pass an existing image and
    // mip, as neither is checked.
    if (m_TexData.data == nullptr || IsCompressedTextureFormat(m_TexData.format))
        return false;
    const int width = std::max(m_TexData.width >> mip, 1);
    const int height = std::max(m_TexData.height >> mip, 1);
    // The level's offset inside an image plus whole images before it. With 4x4 texels of 4 bytes
    // and a full chain an image takes 64 + 16 + 4 = 84 bytes, so image 1, mip 1 starts at 64 + 84
    // = 148.
    const int64_t offset = CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, mip) +
                           int64_t(imageIndex) * m_TexData.imageSize;
    *image = ImageReference(width, height, width * GetBytesFromTextureFormat(m_TexData.format), m_TexData.format,
                            m_TexData.data + offset);
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, int imageIndex) const
{
    return ExtractImageInternal(image, true, imageIndex);
}

// Reads the stored level nearest the destination's size, decodes it if compressed, then either
// stretches it over the destination or copies it unscaled into the corner and fills the rest from
// its border. Returns false, with the destination untouched, if there are no texels or decoding
// fails.
bool Texture2D::ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const
{
    if (m_TexData.data == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    // Without a mip chain this is always level 0, however much smaller the destination is.
    const int level = std::min(SourceMipLevelForBlit(m_TexData.width, m_TexData.height, destination->GetWidth(),
                                                     destination->GetHeight()),
                               CountDataMipmaps() - 1);
    const int sw = std::max(m_TexData.width >> level, 1);
    const int sh = std::max(m_TexData.height >> level, 1);
    uint8_t* source = m_TexData.data + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level) +
                      int64_t(imageIndex) * m_TexData.imageSize;

    // Lives outside the branch because the clipped view below points into its pixels until the
    // blit is done.
    Image decoded;
    ImageReference view;
    if (!IsCompressedTextureFormat(m_TexData.format))
        view = ImageReference(sw, sh, sw * GetBytesFromTextureFormat(m_TexData.format), m_TexData.format, source);
    else
    {
        // The decoder writes whole blocks, so a 5x3 level is decoded into 8x4 pixels and then
        // clipped back to 5x3.
        const int dw = (sw + 3) / 4 * 4, dh = (sh + 3) / 4 * 4;
        decoded.SetImage(dw, dh, kTexFormatRGBA32, false);
        if (!decoded.IsValidImage() ||
            !DecompressNativeTextureFormatWithMipLevel(m_TexData.format, sw, sh, level, reinterpret_cast<const uint32_t*>(source),
                                                       dw, dh, reinterpret_cast<uint32_t*>(decoded.GetImageData())))
            return false;
        view = decoded.ClipImage(0, 0, sw, sh);
    }
    if (scale)
        destination->BlitImage(view, ImageReference::kBlitBilinearScale);
    else
    {
        destination->BlitImage(0, 0, view);
        PadImageBorder(*destination, sw, sh);
    }
    return true;
}

// Copies blocks without decoding them. The destination must have room for a width x height level
// in the texture's own format.
bool Texture2D::ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int imageIndex) const
{
    if (m_TexData.data == nullptr)
    {
        ErrorStringObject("Texture data can not be accessed", GetInstanceID());
        return false;
    }
    const int level = std::min(SourceMipLevelForBlit(m_TexData.width, m_TexData.height, width, height), CountDataMipmaps() - 1);
    const int sw = std::max(m_TexData.width >> level, 1);
    const int sh = std::max(m_TexData.height >> level, 1);
    const uint8_t* source = m_TexData.data +
                            CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level) +
                            int64_t(imageIndex) * m_TexData.imageSize;
    BlitCopyCompressedImage(m_TexData.format, source, sw, sh, destination, width, height, true);
    return true;
}

// ---- Upload --------------------------------------------------------------------------------------

void Texture2D::InitTextureRepresentation(TextureRepresentation& rep, TextureFormat format)
{
    rep.format = format;
    // The size follows the format passed in, not the stored one, so a decompressed copy is not
    // bound to the multiple of the compressed format.
    rep.width = GetNextAllowedTextureSize(m_TexData.width, m_MipMap, format);
    rep.height = GetNextAllowedTextureSize(m_TexData.height, m_MipMap, format);
    rep.imageSize = int(m_MipMap ? CalculateImageMipMapSize(rep.width, rep.height, format)
                                 : CalculateImageSize(rep.width, rep.height, format));
    // May be null. ExtractMipLevel then skips the representation. The content starts undefined,
    // and the caller fills it level by level.
    rep.data = AllocateTextureData(size_t(rep.imageSize) * size_t(m_ImageCount), format, false);
}

void Texture2D::ExtractMipLevel(TextureRepresentation& rep, int imageIndex, int level, bool allowCompressedCopy, bool scale)
{
    if (rep.width == 0 || rep.height == 0 || rep.data == nullptr)
        return;
    uint8_t* target = rep.data + CalculateMipMapOffset(rep.width, rep.height, rep.format, level) +
                      int64_t(imageIndex) * rep.imageSize;
    const int width = std::max(rep.width >> level, 1);
    const int height = std::max(rep.height >> level, 1);
    if (allowCompressedCopy && IsCompressedTextureFormat(rep.format))
    {
        ExtractCompressedImageInternal(target, width, height, imageIndex);
        return;
    }
    ImageReference view(width, height, width * GetBytesFromTextureFormat(rep.format), rep.format, target);
    if (!ExtractImageInternal(&view, scale, imageIndex))
        // A level the decoder cannot fill goes up opaque white rather than as whatever memory held.
        std::memset(target, 0xFF, size_t(CalculateImageSize(width, height, rep.format)));
}

void Texture2D::InitTextureRepresentations(TextureRepresentation& scaled, TextureRepresentation& unscaled)
{
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    const int multiple = GetTextureSizeAllowedMultiple(m_TexData.format);
    // Nothing to convert: both representations alias the stored texels, and ReleaseRepresentation
    // recognises them by their pointer.
    if (m_TexData.width % multiple == 0 && m_TexData.height % multiple == 0 && (m_PowerOfTwo || IsNPOTAllowed()))
    {
        scaled = unscaled = m_TexData;
        m_TexelSizeX = 1.0f / float(m_TexData.width);
        m_TexelSizeY = 1.0f / float(m_TexData.height);
        return;
    }
    const bool paddedOnly = m_UsageMode == kTexUsagePaddedOnly;
    // Blocks cannot be scaled bilinearly, so the stretched copy of a compressed texture is decoded
    // to RGBA32. The padded copy below keeps the stored format.
    if (!paddedOnly)
        InitTextureRepresentation(scaled, IsCompressedTextureFormat(m_TexData.format) ? TextureFormat(kTexFormatRGBA32) : m_TexData.format);
    InitTextureRepresentation(unscaled, m_TexData.format);
    const int mips = CountMipmaps();
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < mips; ++level)
        {
            // Where powers of two are required, a 100x100 texture yields two 128x128 copies: here
            // the image stretched over the whole area, below the 100x100 texels in the corner with
            // their border extended.
            if (!paddedOnly)
                ExtractMipLevel(scaled, image, level, false, true);
            ExtractMipLevel(unscaled, image, level, true, false);
        }
    if (paddedOnly)
    {
        // The padded copy becomes the main texture. The other slot falls back to the stored
        // texels, so the two never own the same buffer.
        scaled = unscaled;
        unscaled = m_TexData;
    }
}

void Texture2D::ReleaseRepresentation(TextureRepresentation& rep)
{
    // An alias of the stored texels is only forgotten, because m_TexData still owns them.
    if (rep.data != m_TexData.data)
        DeallocateTextureData(rep.data);
    rep = TextureRepresentation();
}

// Sends the texels to m_TexID, and a padded copy to m_UnscaledTexID when the stored and device
// sizes differ. Textures that are not readable lose their texels at the end, so a second call on
// them only logs the error below.
void Texture2D::UploadTexture(bool reupload)
{
    if (m_TexData.data == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_TexData.width == 0 || m_TexData.height == 0)
        return;
    GfxDevice* device = CurrentDevice();
    if (device == nullptr)
        return;

    TextureRepresentation scaled, unscaled;
    InitTextureRepresentations(scaled, unscaled);
    // The main texture is the padded copy in this mode, so its size replaces the device size
    // before the levels are counted.
    if (m_UsageMode == kTexUsagePaddedOnly)
    {
        m_GLWidth = scaled.width;
        m_GLHeight = scaled.height;
        m_TexelSizeX = 1.0f / float(m_GLWidth);
        m_TexelSizeY = 1.0f / float(m_GLHeight);
    }

    const int mips = CountMipmaps();
    // At least one level is always left to upload: a limit of 2 on a texture with a single level
    // skips min(2, 0) = 0.
    const int skip = std::min(GetMasterTextureLimit(), mips - 1);
    const int colorSpace = GetActiveTextureColorSpace();
    const uint32_t extraFlags = (m_InitFlags & kOSDrawingCompatibleMask) ? 2u : 0u;

    device->UploadTexture2D(m_TexID, GetDimension(), scaled.data, scaled.width, scaled.height, scaled.format, mips,
                            extraFlags | ((reupload || !m_TextureUploaded) ? 1u : 0u), skip, colorSpace);
    RecordUploadedTexture(m_TexID, this);
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace, false);
    m_TextureUploaded = true;

    if ((m_TexData.width != m_GLWidth || m_TexData.height != m_GLHeight) && m_UsageMode != kTexUsagePaddedOnly)
    {
        device->UploadTexture2D(m_UnscaledTexID, GetDimension(), unscaled.data, unscaled.width, unscaled.height,
                                unscaled.format, mips,
                                extraFlags | ((reupload || !m_UnscaledTextureUploaded) ? 1u : 0u), skip, colorSpace);
        // From here on GetUnscaledTextureID returns the second ID instead of m_TexID.
        m_UnscaledTextureUploaded = true;
        RecordUploadedTexture(m_UnscaledTexID, this);
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), m_MipMap, colorSpace, false);
    }

    // Has to happen before DestroyTexture. Once m_TexData.data is null, an alias would no longer
    // be recognised and would be freed a second time.
    ReleaseRepresentation(scaled);
    ReleaseRepresentation(unscaled);
    // UploadToGfxDevice later takes the missing texels of a non-readable texture as the sign to
    // reload it from disk.
    if (!m_IsReadable)
    {
        DestroyTexture();
        m_TexData.imageSize = 0;
    }
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace, false);
    NotifyMipBiasChanged();
}

void Texture2D::DeleteGfxTexture()
{
    GfxDevice* device = CurrentDevice();
    if (m_TextureUploaded)
    {
        // The flags are cleared even without a device, so the next upload counts as a first one.
        if (device)
            device->DeleteTexture(m_TexID);
        m_TextureUploaded = false;
    }
    if (m_UnscaledTextureUploaded)
    {
        if (device)
            device->DeleteTexture(GetUnscaledTextureID());
        // Cleared only after the delete, since GetUnscaledTextureID would otherwise return
        // m_TexID.
        m_UnscaledTextureUploaded = false;
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // UploadToGfxDevice refuses to restore such a texture, so it stays on the device unless the
    // caller forces it.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData.data != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The reload reads m_TextureSettings again through Transfer, so settings changed at run time
    // are kept aside, restored and applied to the device.
    const TextureSettings saved = m_TextureSettings;
    GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A texture without texels is normal in these two modes, and returning here avoids the error
    // UploadTexture would log.
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_TexData.data == nullptr)
        return;
    // The integration has already uploaded this one, so a second upload would be wasted.
    if ((mode & kDidLoadThreaded) && m_TextureUploaded)
        return;
    UploadTexture(false);
}

// ---- Mips and Apply ------------------------------------------------------------------------------

void Texture2D::RebuildMipMap()
{
    if (m_TexData.data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Level 0 of each image is the source, so edits made directly to lower levels are overwritten.
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(m_TexData.data + int64_t(image) * m_TexData.imageSize, m_TexData.width, m_TexData.height, 1,
                     m_TexData.format);
}

void Texture2D::UpdateImageData()
{
    // The mips must be rebuilt first, because the upload may release the texels.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, because UploadTexture reads the flag to decide whether to free
        // the texels. Marking it unreloadable also keeps a later restore from replacing the
        // applied texels with those on disk.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed formats skip the rebuild, which would only log an error for them.
    if (!IsCompressedTextureFormat(m_TexData.format) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

// ---- Loading-thread integration ------------------------------------------------------------------

void Texture2D::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    {
        // The inner scope ends the lock before the sleep, so the integrating thread can take the
        // list meanwhile.
        Mutex::AutoLock lock(gLoadedListMutex);
        gLoadedList.push_back(this);
    }
    Thread::Sleep(0.001);
}

void Texture2D::IntegrateLoadedImmediately()
{
    // Locked by hand because the release comes at one of two places, depending on the batch size.
    gLoadedListMutex.Lock();
    std::vector<Texture2D*> batch;
    // After the swap the batch is local, so new arrivals go into an empty list and wait for the
    // next call.
    batch.swap(gLoadedList);
    int64_t bytes = 0;
    for (Texture2D* texture : batch)
        bytes += texture->m_TexData.imageSize;
    // The limit itself still counts as small: sizes adding up to 524288 release the lock early,
    // and one byte more holds it.
    const bool holdLock = bytes > kIntegrationUnlockedBytes;
    if (!holdLock)
        gLoadedListMutex.Unlock();
    for (Texture2D* texture : batch)
        if (texture->m_TexData.data != nullptr)
            texture->UploadTexture(false);
    if (holdLock)
        gLoadedListMutex.Unlock();
}

bool Texture2D::IsLoadedListLocked()
{
    // Takes the lock for a moment to find out, so the answer describes only that instant.
    if (!gLoadedListMutex.TryLock())
        return true;
    gLoadedListMutex.Unlock();
    return false;
}
