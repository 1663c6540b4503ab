/*
 * Checks texture upload, sampler state and format mapping on the Metal device. An upload ties a
 * Metal texture to a texture id, converting the data or skipping levels where needed, and the
 * tests compare that texture's descriptor, stored bytes and write counters. Filter, wrap and
 * anisotropy are kept with the id and looked up in a shared set of sampler states, which the
 * encoder receives when the texture is bound. Parameters can be set only after an upload has given
 * the id a texture. The fixture deletes each id it handed out.
 */
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

#include <vector>

class MetalTextures : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateDevice();
    }
    void TearDown() override
    {
        // Runs before the base teardown, while the device is still there to delete them.
        for (TextureID id : m_Ids)
            m_Device->DeleteTexture(id);
        MetalDeviceTest::TearDown();
    }
    TextureID NewId()
    {
        m_Ids.push_back(m_Device->CreateTextureID());
        return m_Ids.back();
    }
    // Null when the id has no texture, as after an upload in an unsupported format.
    MTLTexture* Native(TextureID id) { return static_cast<MTLTexture*>(m_Device->GetNativeTexturePointer(id)); }

    std::vector<TextureID> m_Ids;
};

namespace
{
// Bytes taken by the first levels of a mip chain. Both sides halve and stop at 1, so a 16x16
// Alpha8 chain of 5 levels takes 256 + 64 + 16 + 4 + 1 = 341 bytes.
int64_t ChainSize(int width, int height, TextureFormat format, int levels)
{
    int64_t size = 0;
    for (int i = 0; i < levels; ++i, width = std::max(1, width / 2), height = std::max(1, height / 2))
        size += CalculateImageSize(width, height, format);
    return size;
}
} // namespace

TEST_F(MetalTextures, UploadsConvertSkipAndFallBackAsTheFormatAndSizeSay)
{
    struct Case
    {
        const char* name;
        int width, height;
        TextureFormat format;
        int mips, skip, colorSpace;
        uint32_t pixelFormat;
        uint32_t width0, height0, levels;
    };
    // The skip column is a request. With 3 levels and a skip of 2, 4096 goes to 2048 and then
    // 1024, leaving one level. The 16x16 texture also asks for 2 but gives up only one, so it
    // starts at 8x8 with 4 of its 5 levels. The 8192 texture is replaced by a 1x1 one.
    const Case cases[] = {
        {"RGB24 as RGBA32", 2, 2, kTexFormatRGB24, 1, 0, 0, 70, 2, 2, 1},
        {"RGB24 sRGB", 2, 2, kTexFormatRGB24, 1, 0, 1, 71, 2, 2, 1},
        {"RGBA4444 as is", 2, 2, kTexFormatRGBA4444, 1, 0, 0, 42, 2, 2, 1},
        {"4096 skips two", 4096, 4096, kTexFormatAlpha8, 3, 2, 0, 1, 1024, 1024, 1},
        {"16 skips one", 16, 16, kTexFormatAlpha8, 5, 2, 0, 1, 8, 8, 4},
        {"8192 placeholder", 8192, 8192, kTexFormatAlpha8, 1, 0, 0, 70, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 8192 case steps over nothing and reads nothing.
        const int64_t size = c.width > 4096 ? 16 : ChainSize(c.width, c.height, c.format, c.mips);
        // A real 8192x8192 Alpha8 level would take 67,108,864 bytes; 16 are enough, as the
        // placeholder path does not touch the source.
        std::vector<uint8_t> data(static_cast<size_t>(size));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7 + 1);
        const TextureID id = NewId();
        m_Device->UploadTexture2D(id, kTexDim2D, data.data(), c.width, c.height, c.format, c.mips, 0, c.skip,
                                  c.colorSpace);
        MTLTexture* texture = Native(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->descriptor.pixelFormat, c.pixelFormat);
        EXPECT_EQ(texture->descriptor.width, c.width0);
        EXPECT_EQ(texture->descriptor.height, c.height0);
        EXPECT_EQ(texture->descriptor.mipmapLevelCount, c.levels);
        // Catches a level whose region or row size does not fit the texture.
        EXPECT_EQ(texture->rejectedWrites, 0);
    }

    // The bytes: RGB24 gains an opaque alpha, RGBA4444 lands unchanged, the placeholder is opaque pink.
    const uint8_t rgb[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const TextureID rgbId = NewId();
    m_Device->UploadTexture2D(rgbId, kTexDim2D, rgb, 2, 2, kTexFormatRGB24, 1, 0, 0, 0);
    EXPECT_EQ(Native(rgbId)->Storage(0), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100,
                                                                110, 120, 255}));
    const uint8_t packed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const TextureID packedId = NewId();
    m_Device->UploadTexture2D(packedId, kTexDim2D, packed, 2, 2, kTexFormatRGBA4444, 1, 0, 0, 0);
    EXPECT_EQ(Native(packedId)->Storage(0), (std::vector<uint8_t>(packed, packed + 8)));
    const TextureID hugeId = NewId();
    // Passes an 8-byte array as the source of a huge image, which is valid only because the
    // placeholder is chosen before any source byte is read.
    m_Device->UploadTexture2D(hugeId, kTexDim2D, packed, 8192, 8192, kTexFormatAlpha8, 1, 0, 0, 0);
    EXPECT_EQ(Native(hugeId)->Storage(0), (std::vector<uint8_t>{128, 128, 255, 255})); // ARGB 255, 128, 128, 255
}

TEST_F(MetalTextures, CubesStopAtTheSmallestLevelAndUnsupportedFormatsUploadNothing)
{
    // The source holds all 7 levels of each face, down to 1x1, even though not all are uploaded.
    // The face size is therefore the distance from one face to the next.
    const int faceSize = static_cast<int>(ChainSize(64, 64, kTexFormatPVRTC_RGB4, 7));
    std::vector<uint8_t> faces(static_cast<size_t>(faceSize) * 6);
    const TextureID cube = NewId();
    m_Device->UploadTextureCube(cube, faces.data(), faceSize, 64, kTexFormatPVRTC_RGB4, 7, 0, 0);
    ASSERT_NE(Native(cube), nullptr);
    EXPECT_EQ(Native(cube)->descriptor.textureType, MTLTextureTypeCube);
    EXPECT_EQ(Native(cube)->descriptor.pixelFormat, 162u);
    // Six faces for each of three levels: 64, 32 and 16. The levels from 8 down are left out of
    // the texture.
    EXPECT_EQ(Native(cube)->writesPerLevel, (std::vector<int>{6, 6, 6}));

    // DXT5 packs 4x4 pixels in 16 bytes, so 8x8 pixels are 4 blocks and 64 bytes. The data is
    // complete, and the format alone is the reason that nothing is uploaded.
    const std::vector<uint8_t> dxt(64);
    const TextureID unsupported = NewId();
    m_Device->UploadTexture2D(unsupported, kTexDim2D, dxt.data(), 8, 8, kTexFormatDXT5, 1, 0, 0, 0);
    EXPECT_EQ(Native(unsupported), nullptr);
    m_Device->SetTextureParams(unsupported, kTexDim2D, 1, 0, 1, false, 0); // ignored, no record
}

// An upload of the same size and format writes into the existing texture and keeps its pointer. A
// new size cannot fit there, so the id gets another texture while staying the same for its users.
TEST_F(MetalTextures, ReuploadingAnotherSizeMakesANewTexture)
{
    // Sized for the largest upload, 16x16 at 4 bytes; the 4x4 uploads read only the first 64
    // bytes.
    std::vector<uint8_t> data(16 * 16 * 4);
    const TextureID id = NewId();
    m_Device->UploadTexture2D(id, kTexDim2D, data.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    MTLTexture* first = Native(id);
    m_Device->UploadTexture2D(id, kTexDim2D, data.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_EQ(Native(id), first);
    m_Device->UploadTexture2D(id, kTexDim2D, data.data(), 16, 16, kTexFormatRGBA32, 1, 0, 0, 0);
    ASSERT_NE(Native(id), nullptr);
    // The width proves the change. The pointer would not, since a new texture may land at the
    // address of a released one.
    EXPECT_EQ(Native(id)->descriptor.width, 16u);
    EXPECT_EQ(Native(id)->rejectedWrites, 0);

    const uint8_t patch[4] = {9, 8, 7, 6};
    // Texel (15, 15) is the last of the 16x16 level, at byte (15 * 16 + 15) * 4 = 1020, so the
    // patch must appear in the final four bytes.
    m_Device->UploadTextureSubData2D(id, patch, 0, 15, 15, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ((std::vector<uint8_t>(Native(id)->Storage(0).end() - 4, Native(id)->Storage(0).end())),
              (std::vector<uint8_t>(patch, patch + 4)));
    m_Device->SetTextureName(id, "Tiles");
    EXPECT_EQ(Native(id)->label, "Tiles");
}

// Sampler states are shared by value: a and b have the same settings and c differs, so three
// textures need two states.
TEST_F(MetalTextures, EqualSamplerSettingsShareOneSamplerState)
{
    const uint8_t pixel[4] = {};
    const TextureID a = NewId(), b = NewId(), c = NewId();
    for (TextureID id : {a, b, c})
        m_Device->UploadTexture2D(id, kTexDim2D, pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureParams(a, kTexDim2D, 1, 0, 1, false, 0);
    m_Device->SetTextureParams(b, kTexDim2D, 1, 0, 1, false, 0);
    m_Device->SetTextureParams(c, kTexDim2D, 2, 1, 4, true, 0);
    m_Device->SetTextureName(a, "a");
    m_Device->SetTextureName(c, "c");

    StartShellFrame(1);
    // Opens the pass, as the binds below are recorded on the current encoder.
    ClearColor(0, 0, 0, 1);
    MTLRenderCommandEncoder* pass = metal::g_CurrentEncoder;
    m_Device->SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    m_Device->SetTexture(kShaderFragment, 1, 1, b, kTexDim2D, 0);
    m_Device->SetTexture(kShaderFragment, 1, 1, b, kTexDim2D, 0); // cached
    m_Device->SetTexture(kShaderVertex, 0, 0, c, kTexDim2D, 0);
    EXPECT_EQ(m_Device->GetTextures().SamplerCount(), 2u);
    // The first two entries come from opening the pass. The repeated bind of b adds nothing, so
    // slot 1 appears once.
    EXPECT_EQ(pass->calls, (std::vector<std::string>{"viewport 0 0 320 480", "scissor 0 0 320 480",
                                                     "fragmentTexture 0 a", "fragmentSampler 0 Sampler_flt1_wrap0",
                                                     "fragmentTexture 1 ", "fragmentSampler 1 Sampler_flt1_wrap0",
                                                     "vertexTexture 0 c", "vertexSampler 0 Sampler_flt2_wrap1"}));
    // The record keeps the settings, and GetSampler turns them into the shared state object.
    const MTLSamplerDescriptor& trilinear =
        m_Device->GetTextures().GetSampler(TexturesMetal::FindRecord(c)->sampler)->descriptor;
    EXPECT_EQ(trilinear.mipFilter, MTLSamplerMipFilterLinear);
    EXPECT_EQ(trilinear.sAddressMode, MTLSamplerAddressModeClampToEdge);
    EXPECT_EQ(trilinear.maxAnisotropy, 4u);

    // A changed setting takes effect the next time the device binds the texture.
    m_Device->SetTextureParams(a, kTexDim2D, 0, 1, 1, false, 0);
    // Slot 0 still holds this texture, so without the reset the next bind would count as a repeat
    // and be skipped, leaving the old sampler in place.
    m_Device->InvalidateState();
    m_Device->SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    EXPECT_EQ(pass->calls.back(), "fragmentSampler 0 Sampler_flt0_wrap1");
}

TEST_F(MetalTextures, TheDummyTextureIsOneSharedBilinearClampedTexture)
{
    const TextureID a = NewId(), b = NewId();
    Metal_RegisterDummyTexture2D(a);
    Metal_RegisterDummyTexture2D(b);
    ASSERT_NE(Native(a), nullptr);
    // Both ids refer to the same native texture, and both are still passed to DeleteTexture at
    // teardown.
    EXPECT_EQ(Native(a), Native(b));
    EXPECT_EQ(Native(a)->descriptor.width, 4u);
    EXPECT_EQ(Native(a)->descriptor.pixelFormat, MTLPixelFormatBGRA8Unorm);
    // These settings come from the registration itself; SetTextureParams is never called for these
    // ids.
    const TexturesMetal::MetalSampler& sampler = TexturesMetal::FindRecord(a)->sampler;
    EXPECT_EQ(sampler.filter, 1);
    EXPECT_EQ(sampler.wrap, 1);
    EXPECT_EQ(sampler.anisotropy, 1);
    EXPECT_EQ(sampler.flags, 0);
}

// Pins the mapping tables number by number, so a changed entry is caught even where no other test
// uploads that format. Formats without an sRGB form must return the linear number for both
// requests, and 0 means that there is no pixel format.
TEST_F(MetalTextures, TextureAndRenderTextureFormatsMapToMetalsPixelFormats)
{
    // Texture format, the format its data is uploaded as, the linear and the sRGB pixel format.
    const struct
    {
        TextureFormat format, uploadAs;
        uint32_t linear, sRGB;
    } textures[] = {
        {kTexFormatAlpha8, kTexFormatAlpha8, 1, 1},
        {kTexFormatARGB4444, kTexFormatRGBA4444, 42, 42},
        {kTexFormatRGBA4444, kTexFormatRGBA4444, 42, 42},
        {kTexFormatRGB24, kTexFormatRGBA32, 70, 71},
        {kTexFormatARGB32, kTexFormatRGBA32, 70, 71},
        {kTexFormatBGR24, kTexFormatRGBA32, 70, 71},
        {kTexFormatRGBA32, kTexFormatRGBA32, 70, 71},
        {kTexFormatARGBFloat, kTexFormatARGBFloat, 125, 125},
        {kTexFormatRGB565, kTexFormatRGB565, 40, 40},
        {kTexFormatAlphaLum16, kTexFormatAlphaLum16, 20, 20},
        {kTexFormatBGRA32, kTexFormatBGRA32, 80, 81},
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf, 115, 115},
        {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGB2, 160, 161},
        {kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGBA2, 164, 165},
        {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGB4, 162, 163},
        {kTexFormatPVRTC_RGBA4, kTexFormatPVRTC_RGBA4, 166, 167},
        {kTexFormatEAC_R, kTexFormatEAC_R, 170, 170},
        {kTexFormatEAC_R_SIGNED, kTexFormatEAC_R_SIGNED, 172, 172},
        {kTexFormatEAC_RG, kTexFormatEAC_RG, 174, 174},
        {kTexFormatEAC_RG_SIGNED, kTexFormatEAC_RG_SIGNED, 176, 176},
        {kTexFormatETC2_RGB, kTexFormatETC2_RGB, 180, 181},
        {kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA1, 182, 183},
        {kTexFormatETC2_RGBA8, kTexFormatETC2_RGBA8, 178, 179},
        {kTexFormatDXT5, kTexFormatDXT5, 0, 0},
    };
    for (const auto& t : textures)
    {
        // Reset for each row, so a value left over from the row before cannot satisfy the checks.
        TextureFormat linearUpload = TextureFormat(0), sRGBUpload = TextureFormat(0);
        EXPECT_EQ(metal::PixelFormat(t.format, false, &linearUpload), t.linear) << "format " << int(t.format);
        EXPECT_EQ(metal::PixelFormat(t.format, true, &sRGBUpload), t.sRGB) << "format " << int(t.format) << " sRGB";
        // With no pixel format there is nothing to upload as, so the upload format is left
        // unchecked.
        if (t.linear != 0)
        {
            EXPECT_EQ(linearUpload, t.uploadAs) << "format " << int(t.format);
            EXPECT_EQ(sRGBUpload, t.uploadAs) << "format " << int(t.format) << " sRGB";
        }
    }

    // Render-texture formats 0 to 20; only ARGB32, Default, R8 and BGRA32 have an sRGB form.
    const uint32_t linear[21] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80};
    for (int format = 0; format < 21; ++format)
    {
        uint32_t sRGB = linear[format];
        // For these four the sRGB number follows the linear one, so format 16 goes from 10 to 11.
        if (format == 0 || format == 7 || format == 16 || format == 20)
            sRGB += 1;
        EXPECT_EQ(metal::PixelFormat(format, false), linear[format]) << "render-texture format " << format;
        EXPECT_EQ(metal::PixelFormat(format, true), sRGB) << "render-texture format " << format << " sRGB";
    }
}

// Filter 1 smooths within a level but still takes the nearest level; only filter 2 blends between
// levels as well.
TEST_F(MetalTextures, PointBilinearAndTrilinearTakeTheirSamplerFilters)
{
    const struct
    {
        int filter;
        MTLSamplerMinMagFilter minMag;
        MTLSamplerMipFilter mip;
    } filters[] = {{0, MTLSamplerMinMagFilterNearest, MTLSamplerMipFilterNearest},
                   {1, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterNearest},
                   {2, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear}};
    const uint8_t pixel[4] = {};
    for (const auto& f : filters)
    {
        const TextureID id = NewId();
        // The upload has to come first, because parameters set on an id without a texture are
        // ignored and FindRecord would have nothing to return.
        m_Device->UploadTexture2D(id, kTexDim2D, pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
        m_Device->SetTextureParams(id, kTexDim2D, f.filter, 0, 1, true, 0);
        const MTLSamplerDescriptor& d = m_Device->GetTextures().GetSampler(TexturesMetal::FindRecord(id)->sampler)->descriptor;
        EXPECT_EQ(d.minFilter, f.minMag) << "filter " << f.filter;
        EXPECT_EQ(d.magFilter, f.minMag) << "filter " << f.filter;
        EXPECT_EQ(d.mipFilter, f.mip) << "filter " << f.filter;
        // Wrap 0 repeats, whatever the filter; wrap 1 is the one that clamps to the edge.
        EXPECT_EQ(d.sAddressMode, MTLSamplerAddressModeRepeat);
    }
}
