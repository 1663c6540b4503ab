// The texture base, 2D textures, cube maps and volume textures against a recording device: stored
// forms, the upload decisions, the sampling policy and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureUsers.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

namespace
{
// Adds a texture whose texels name their own position, so an uploaded texel tells which stored one
// it came from.
class TextureTest : public TextureFixture
{
protected:
    // A w x h RGBA32 texture whose texel (x, y) is (x, y, 7, 255).
    Texture2D* Coordinates(int width, int height, int flags = 0)
    {
        Texture2D* texture = New<Texture2D>();
        // With the mip map flag only the top level is filled below; the smaller levels are left as
        // InitTexture made them.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, flags, 1, 0));
        uint8_t* p = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4)
            {
                // Coordinates are stored as bytes and would repeat from 256 on, so the tests stay
                // below that.
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = 7;
                p[3] = 255;
            }
        return texture;
    }
    static const uint8_t* Texel(const TextureUploadRecord& r, int x, int y)
    {
        // Steps by the uploaded width, not the stored one: for a 100-wide texture sent as 128, row
        // 1 starts at byte 512. It suits 4-byte formats and the top level.
        return r.bytes.data() + (y * r.width + x) * 4;
    }
    static std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
    {
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};
} // namespace

// ---- Stored forms --------------------------------------------------------------------------------

TEST_F(TextureTest, Texture2DStoredFormRoundTripsWithItsFieldsInOrder)
{
    Texture2D* texture = Coordinates(2, 2);
    // These settings get values of their own, so that fields stored in the wrong order change the
    // bytes.
    texture->GetSettings().m_Aniso = 3;
    texture->SetUsageMode(2);
    texture->SetStoredColorSpaceNoDirtyNoApply(1);

    const std::vector<std::pair<std::string, int>> expectedFields = {
        {"m_Name", 0x1},           {"m_Width", 0x10},        {"m_Height", 0x10},        {"m_CompleteImageSize", 0x10},
        {"m_TextureFormat", 0x1},  {"m_MipMap", 0x10},       {"m_IsReadable", 0},       {"m_ReadAllowed", 0x10},
        {"m_ImageCount", 0x10},    {"m_TextureDimension", 0x1}, {"m_TextureSettings", 0}, {"m_LightmapFormat", 0},
        {"m_ColorSpace", 0},       {"image data", 0x1}};
    EXPECT_EQ(StoredFields(*texture), expectedFields);

    StoredBytes expected;
    // The image size is 2 * 2 * 4 = 16 bytes. The three flags take one byte each, and the
    // alignment adds a fourth so that the image count starts on a multiple of 4.
    expected.String("").Int32(2).Int32(2).Int32(16).Int32(kTexFormatRGBA32).Byte(0).Byte(1).Byte(1).Align();
    // After the image count and dimension come filter mode, anisotropy, bias and wrap mode, then
    // the usage mode 2 and colour space 1 set above. The last 16 is the length written ahead of
    // the texels.
    expected.Int32(1).Int32(kTexDim2D).Int32(1).Int32(3).Float(0.0f).Int32(0).Int32(2).Int32(1).Int32(16);
    const uint8_t texels[16] = {0, 0, 7, 255, 1, 0, 7, 255, 0, 1, 7, 255, 1, 1, 7, 255};
    for (uint8_t b : texels)
        expected.Byte(b);
    const dynamic_array<uint8_t> written = WrittenBytes(*texture);
    EXPECT_EQ(Bytes(written), Bytes(expected.Bytes()));

    Texture2D* loaded = New<Texture2D>();
    ReadObjectFromVector(loaded, written);
    // Writing the loaded texture again compares all stored fields at once.
    EXPECT_EQ(Bytes(WrittenBytes(*loaded)), Bytes(written));
    EXPECT_EQ(loaded->GetGLWidth(), 2);
    // One texel of a texture two wide is 1 / 2.
    EXPECT_EQ(loaded->GetTexelSizeX(), 0.5f);
}

TEST_F(TextureTest, ANonReadableTextureWritesNoImageDataAfterItsUpload)
{
    Texture2D* texture = Coordinates(4, 4);
    // A texture that is not readable gives up its texels once they have been uploaded, which the
    // two checks below confirm.
    texture->SetIsReadable(false);
    texture->UpdateImageDataDontTouchMipmap();
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    const dynamic_array<uint8_t> written = WrittenBytes(*texture);
    int32_t count;
    // With no texels after it, the length of the image data is the last four bytes of the stream.
    // Copying them out avoids reading through a pointer that may be misaligned.
    std::memcpy(&count, written.data() + written.size() - 4, 4);
    EXPECT_EQ(count, 0);
}

TEST_F(TextureTest, LoadedSettingsOutOfRangeAreClamped)
{
    // Filter modes to 0..2 (point to trilinear), wrap modes to 0..1 (repeat, clamp).
    const int cases[][4] = {{7, -3, 2, 0}, {-1, 5, 0, 1}, {1, 1, 1, 1}};
    for (const int* c : cases)
    {
        Texture2D* texture = Coordinates(2, 2);
        // The values go straight into the settings, past the setters, so the stream really holds
        // the out-of-range numbers.
        texture->GetSettings().m_FilterMode = c[0];
        texture->GetSettings().m_WrapMode = c[1];
        Texture2D* loaded = New<Texture2D>();
        ReadObjectFromVector(loaded, WrittenBytes(*texture));
        // The clamping is checked after this call: filter 7 becomes 2 and wrap -3 becomes 0, while
        // values in range stay.
        loaded->CheckConsistency();
        EXPECT_EQ(loaded->GetSettings().m_FilterMode, c[2]) << c[0];
        EXPECT_EQ(loaded->GetSettings().m_WrapMode, c[3]) << c[1];
    }
}

TEST_F(TextureTest, CubemapAndTexture3DStoredFormsRoundTrip)
{
    Cubemap* cube = New<Cubemap>();
    // A 4 x 4 Alpha8 face takes 16 bytes, so six faces hold the 96 bytes written below.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatAlpha8, 0, 6, 0));
    for (int i = 0; i < 6 * 16; ++i)
        cube->GetRawImageData()[i] = uint8_t(i);
    std::vector<std::pair<std::string, int>> cubeFields = StoredFields(*cube);
    // The 14 fields of a 2D texture come first and the source textures are added at the end.
    ASSERT_EQ(cubeFields.size(), 15u);
    EXPECT_EQ(cubeFields.back(), std::make_pair(std::string("m_SourceTextures"), 0));
    const dynamic_array<uint8_t> cubeBytes = WrittenBytes(*cube);
    // Six null references after the texels.
    EXPECT_EQ(cubeBytes.size() % 4, 0u);
    Cubemap* loadedCube = New<Cubemap>();
    ReadObjectFromVector(loadedCube, cubeBytes);
    EXPECT_EQ(loadedCube->GetImageCount(), 6);
    EXPECT_EQ(Bytes(WrittenBytes(*loadedCube)), Bytes(cubeBytes));

    Texture3D* volume = New<Texture3D>();
    // The volume takes 4 * 2 * 2 = 16 bytes, the number that is stored both as its data size and
    // as the length ahead of the texels.
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatAlpha8, false));
    for (int i = 0; i < 16; ++i)
        volume->GetImageDataPointer()[i] = uint8_t(100 + i);
    const std::vector<std::pair<std::string, int>> volumeFields = {
        {"m_Name", 0x1},   {"m_Width", 0x10},    {"m_Height", 0x10},   {"m_Depth", 0x10},
        {"m_Format", 0x10}, {"m_MipMap", 0x10},  {"m_DataSize", 0x10}, {"m_TextureSettings", 0},
        {"image data", 0x1}};
    EXPECT_EQ(StoredFields(*volume), volumeFields);
    StoredBytes expected;
    // Here a single flag byte is padded to four, and the data size is unsigned, unlike the image
    // size of a 2D texture.
    expected.String("").Int32(4).Int32(2).Int32(2).UInt32(kTexFormatAlpha8).Byte(0).Align().UInt32(16);
    expected.Int32(1).Int32(1).Float(0.0f).Int32(0).Int32(16);
    for (int i = 0; i < 16; ++i)
        expected.Byte(uint8_t(100 + i));
    const dynamic_array<uint8_t> volumeBytes = WrittenBytes(*volume);
    EXPECT_EQ(Bytes(volumeBytes), Bytes(expected.Bytes()));
    Texture3D* loadedVolume = New<Texture3D>();
    ReadObjectFromVector(loadedVolume, volumeBytes);
    EXPECT_EQ(Bytes(WrittenBytes(*loadedVolume)), Bytes(volumeBytes));
}

// Stored counts come from downloaded bundles: a count too small for the described texels, or a size
// or format InitTexture would refuse, loads no texels.
TEST_F(TextureTest, LoadingRefusesImageDataThatDoesNotCoverTheDescribedTexels)
{
    struct Case
    {
        const char* what;
        int width, height, completeImageSize, imageCount;
        TextureFormat format;
        int byteCount;
    };
    // Each row breaks one rule. The first needs 64 * 2 = 128 bytes and has 64. In the second the
    // total fits, 16 * 4 = 64, but one 4 x 4 RGBA32 image alone takes 64. The width of 20000
    // exceeds the 10000 that InitTexture accepts.
    const Case cases[] = {
        {"count below size x images", 4, 4, 64, 2, kTexFormatRGBA32, 64},
        {"image size below the size rule", 4, 4, 16, 4, kTexFormatRGBA32, 64},
        {"width out of range", 20000, 1, 80000, 1, kTexFormatRGBA32, 16},
        {"invalid format", 2, 2, 16, 1, 15, 16},
        {"negative image count", 2, 2, 16, -1, kTexFormatRGBA32, 16},
    };
    // Writes the fields in the order the round-trip test checks, so a row can describe a stream no
    // texture would write itself. The texels are all 0x42.
    auto stored = [](const Case& c) {
        StoredBytes bytes;
        bytes.String("").Int32(c.width).Int32(c.height).Int32(c.completeImageSize).Int32(int32_t(c.format));
        bytes.Byte(0).Byte(1).Byte(1).Align().Int32(c.imageCount).Int32(2).Int32(1).Int32(1).Float(0).Int32(0);
        bytes.Int32(0).Int32(0).Int32(c.byteCount);
        for (int i = 0; i < c.byteCount; ++i)
            bytes.Byte(0x42);
        return bytes;
    };
    for (const Case& c : cases)
    {
        StoredBytes bytes = stored(c);
        Texture2D* texture = New<Texture2D>();
        // Created after the texture, so that the one entry expected below comes from the read.
        LogCapture capture;
        ReadObjectFromVector(texture, bytes.Bytes());
        EXPECT_EQ(texture->GetRawImageData(), nullptr) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), 0) << c.what;
        EXPECT_EQ(capture.EntryCount(), 1u) << c.what;
        // Finishing the load of a refused texture must not send anything to the device either.
        texture->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(m_Device.uploads.empty()) << c.what;

        // A cube map reads its images the same way, before its source textures (none here).
        bytes.Int32(0);
        // The same stream, now with an empty list of source textures at its end, is read as a cube
        // map. The image count is not corrected to 6 on the way, so the same rows are refused.
        Cubemap* cube = New<Cubemap>();
        LogCapture cubeCapture;
        ReadObjectFromVector(cube, bytes.Bytes());
        EXPECT_EQ(cube->GetRawImageData(), nullptr) << c.what;
        EXPECT_EQ(cube->GetCompleteImageSize(), 0) << c.what;
        EXPECT_EQ(cubeCapture.EntryCount(), 1u) << c.what;
    }

    // Images stored further apart than their size and format need load as they are.
    const Case spaced[] = {
        {"image size above the size rule", 4, 4, 96, 2, kTexFormatRGBA32, 192},
        {"image size without dimensions", 0, 0, 32, 1, kTexFormatRGBA32, 32},
    };
    // The first row stores images 96 bytes apart although 4 x 4 RGBA32 needs 64, and 96 * 2 = 192
    // covers both. The second has bytes but no dimensions.
    for (const Case& c : spaced)
    {
        const StoredBytes stream = stored(c);
        const dynamic_array<uint8_t>& bytes = stream.Bytes();
        Texture2D* texture = New<Texture2D>();
        LogCapture capture;
        ReadObjectFromVector(texture, bytes);
        EXPECT_EQ(capture.EntryCount(), 0u) << c.what;
        ASSERT_NE(texture->GetRawImageData(), nullptr) << c.what;
        EXPECT_EQ(texture->GetCompleteImageSize(), c.completeImageSize) << c.what;
        // The last byte of the stream must have arrived, index 191 in the first row, so the extra
        // space was not trimmed.
        EXPECT_EQ(texture->GetRawImageData()[c.byteCount - 1], 0x42) << c.what;
        // Writing it again gives the same bytes, so the wider spacing is kept and not recomputed
        // from size and format.
        EXPECT_EQ(Bytes(WrittenBytes(*texture)), Bytes(bytes)) << c.what;
    }

    // A volume whose stored data size is too small for its sizes.
    StoredBytes volume;
    // The sizes describe 4 * 4 * 4 * 4 = 256 bytes, while the data size and the length both say
    // 16.
    volume.String("").Int32(4).Int32(4).Int32(4).UInt32(kTexFormatRGBA32).Byte(0).Align().UInt32(16);
    volume.Int32(1).Int32(1).Float(0).Int32(0).Int32(16);
    for (int i = 0; i < 16; ++i)
        volume.Byte(1);
    Texture3D* texture3D = New<Texture3D>();
    LogCapture capture;
    ReadObjectFromVector(texture3D, volume.Bytes());
    EXPECT_EQ(texture3D->GetImageDataPointer(), nullptr);
    EXPECT_EQ(texture3D->GetDataWidth(), 0);
    EXPECT_EQ(capture.EntryCount(), 1u);
}

// ---- Upload decisions ----------------------------------------------------------------------------

TEST_F(TextureTest, ATextureTheDeviceAcceptsGoesUpOnceFromItsOwnTexels)
{
    // Neither side is a power of two, but the fixture's caps allow that, so no scaling is needed.
    Texture2D* texture = Coordinates(100, 60);
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    const TextureUploadRecord& r = m_Device.uploads[0];
    EXPECT_EQ(r.id, texture->GetTextureID().m_ID);
    // The same address shows that no intermediate copy was made.
    EXPECT_EQ(r.data, texture->GetRawImageData());
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 60);
    // The first upload to an id carries flag 1; the refill further down carries 0.
    EXPECT_EQ(r.flags, 1u);
    // The extra unscaled copy is made for textures the device cannot take at their own size, which
    // is not the case here.
    EXPECT_FALSE(texture->IsUnscaledTextureUploaded());
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);

    // A second upload refills the same texture.
    texture->UpdateImageDataDontTouchMipmap();
    EXPECT_EQ(m_Device.uploads[1].flags, 0u);
}

TEST_F(TextureTest, WithoutNonPowerOfTwoSupportATextureGoesUpScaledAndAsAnEdgePaddedCopy)
{
    // Level 0 means that every texture has to reach the device with power-of-two sides.
    gGraphicsCaps.npotTextureLevel = 0;
    Texture2D* texture = Coordinates(100, 60);
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    // Two device textures are filled, one per id. The records are copied out because UploadsTo
    // returns a temporary; at(0) throws when an id got nothing.
    const TextureUploadRecord scaled = m_Device.UploadsTo(texture->GetTextureID()).at(0);
    const TextureUploadRecord padded = m_Device.UploadsTo(texture->GetUnscaledTextureIDRaw()).at(0);
    // Each side is rounded up on its own to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    for (const TextureUploadRecord* r : {&scaled, &padded})
    {
        EXPECT_EQ(r->width, 128);
        EXPECT_EQ(r->height, 64);
        EXPECT_EQ(r->format, kTexFormatRGBA32);
        // Both uploads come from converted memory, and the stored texels are left at their own
        // size.
        EXPECT_NE(r->data, texture->GetRawImageData());
    }
    // Scaled: the corners stay the stored corners, the middle is stretched.
    EXPECT_EQ(Texel(scaled, 0, 0)[0], 0);
    EXPECT_EQ(Texel(scaled, 127, 63)[0], 99);
    EXPECT_EQ(Texel(scaled, 127, 63)[1], 59);
    // Column 64 of 128 falls near stored column 64 * 99 / 127, about 49.9. The tolerance leaves
    // room for the rounding of the filter.
    EXPECT_NEAR(Texel(scaled, 64, 0)[0], 50, 1);
    // Padded: stored texels at the stored scale, edges repeated.
    EXPECT_EQ(Texel(padded, 99, 59)[0], 99);
    EXPECT_EQ(Texel(padded, 99, 59)[1], 59);
    // Column 127 lies beyond the stored 100, so it repeats column 99 of the same row; likewise row
    // 63 repeats row 59 below.
    EXPECT_EQ(Texel(padded, 127, 10)[0], 99);
    EXPECT_EQ(Texel(padded, 127, 10)[1], 10);
    EXPECT_EQ(Texel(padded, 5, 63)[0], 5);
    EXPECT_EQ(Texel(padded, 5, 63)[1], 59);
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetUnscaledTextureIDRaw());
    // Texel size of the device texture.
    EXPECT_EQ(texture->GetTexelSizeX(), 1.0f / 128.0f);
}

TEST_F(TextureTest, ACompressedTextureOfAnOddSizeGoesUpDecodedAndAsCopiedBlocks)
{
    gGraphicsCaps.npotTextureLevel = 0;
    // The size rule stores 18 bytes for 6 x 6: two whole blocks of one colour and the start of a third.
    const uint8_t block[8] = {0x80, 0x80, 0x80, 0x02, 0, 0, 0, 0};
    Texture2D* texture = New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatETC2_RGB, 0, 1, 0));
    // At 4 bits a texel, 6 * 6 texels give 18 bytes, although the format works in 4 x 4 blocks of
    // 8 bytes and covering 6 x 6 takes four of them, 32 bytes.
    ASSERT_EQ(texture->GetCompleteImageSize(), 18);
    std::memcpy(texture->GetRawImageData(), block, 8);
    std::memcpy(texture->GetRawImageData() + 8, block, 8);
    texture->GetRawImageData()[16] = texture->GetRawImageData()[17] = 0x80;
    // A copy taken before the upload, to be compared with the uploaded blocks.
    std::vector<uint8_t> stored(texture->GetRawImageData(), texture->GetRawImageData() + 18);
    uint32_t colour[16];
    // The decoder itself gives the expected colour, so the test does not depend on working out the
    // block by hand.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 4, 4, reinterpret_cast<const uint32_t*>(block), 4, 4, colour));

    texture->UpdateImageDataDontTouchMipmap();
    const TextureUploadRecord scaled = m_Device.UploadsTo(texture->GetTextureID()).at(0);
    const TextureUploadRecord blocks = m_Device.UploadsTo(texture->GetUnscaledTextureIDRaw()).at(0);
    EXPECT_EQ(scaled.format, kTexFormatRGBA32);
    EXPECT_EQ(scaled.width, 8);
    EXPECT_EQ(scaled.height, 8);
    // In an image 8 wide, texels 0, 1, 8 and 9 are the 2 x 2 corner. They come from the first
    // block alone, where all texels have one colour.
    for (int i : {0, 1, 8, 9})
        EXPECT_EQ(std::memcmp(scaled.bytes.data() + i * 4, &colour[0], 4), 0) << "texel " << i;
    // The blocks as stored; what the size rule left out of the last blocks reads as zero.
    EXPECT_EQ(blocks.format, kTexFormatETC2_RGB);
    EXPECT_EQ(blocks.width, 8);
    // The uploaded 8 x 8 texture has four blocks of 8 bytes. The 18 stored bytes come first and
    // the other 14 are zero.
    stored.resize(32, 0);
    EXPECT_EQ(blocks.bytes, stored);
}

TEST_F(TextureTest, UsageModeSixUploadsOnlyThePaddedCopy)
{
    gGraphicsCaps.npotTextureLevel = 0;
    Texture2D* texture = Coordinates(100, 60);
    texture->SetUsageMode(kTexUsagePaddedOnly);
    texture->UpdateImageDataDontTouchMipmap();
    // In this mode the scaled version is left out, so there is one upload instead of two.
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    const TextureUploadRecord& r = m_Device.uploads[0];
    // The padded copy goes to the texture's main id, where the scaled version would otherwise be.
    EXPECT_EQ(r.id, texture->GetTextureID().m_ID);
    EXPECT_EQ(r.width, 128);
    EXPECT_EQ(Texel(r, 127, 10)[0], 99);
    EXPECT_EQ(Texel(r, 127, 10)[1], 10);
    EXPECT_EQ(Texel(r, 50, 63)[1], 59);
}

// A format the software decoder cannot read leaves its scaled levels opaque white.
TEST_F(TextureTest, ScaledLevelsTheDecoderCannotFillGoUpWhite)
{
    gGraphicsCaps.npotTextureLevel = 0;
    Texture2D* texture = New<Texture2D>();
    // The texels are left as InitTexture made them, because the result must not depend on them.
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, 0, 1, 0));
    texture->UpdateImageDataDontTouchMipmap();
    const TextureUploadRecord scaled = m_Device.UploadsTo(texture->GetTextureID()).at(0);
    // The scaled texture is 8 x 8 at 4 bytes a texel, 256 bytes that are all 0xFF.
    EXPECT_EQ(scaled.bytes, std::vector<uint8_t>(8 * 8 * 4, 0xFF));
}

TEST_F(TextureTest, TheMasterTextureLimitSkipsTopLevelsButNeverOnCubes)
{
    struct Case
    {
        int limit, expectedSkip;
    };
    // A 64 x 64 texture has 7 levels, 64 down to 1. A limit of 10 is cut to 6, so the 1 x 1 level
    // is still uploaded.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{10, 6}})
    {
        // False leaves the textures that already exist alone; the new limit is seen by the upload
        // below.
        Texture::SetMasterTextureLimit(c.limit, false);
        Texture2D* texture = Coordinates(64, 64, Texture2D::kMipmapMask);
        m_Device.Forget();
        texture->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(m_Device.uploads.size(), 1u);
        // The full level count is passed on and the skipping is asked for separately.
        EXPECT_EQ(m_Device.uploads[0].mipCount, 7);
        EXPECT_EQ(m_Device.uploads[0].skipMips, c.expectedSkip) << "limit " << c.limit;
    }
    Cubemap* cube = New<Cubemap>();
    // The limit of 10 from the last round still holds here, yet all levels of the cube must go up.
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, 0));
    m_Device.Forget();
    cube->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].kind, "Cube");
    EXPECT_EQ(m_Device.uploads[0].mipCount, 4);
    // The levels of one face hold 64 + 16 + 4 + 1 = 85 texels. The size covers six such faces, so
    // no level was dropped.
    EXPECT_EQ(m_Device.uploads[0].bytes.size(), size_t(cube->GetCompleteImageSize()) * 6);
}

TEST_F(TextureTest, InitTextureRefusals)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        const char* message; // null: accepted
    };
    // The last row marks the accepted edge: 10000 is still in range where 10001 is not, and a side
    // of 0 is allowed.
    const Case cases[] = {
        {10001, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 4, 0, "TextureFormat is invalid!"},
        {4, 4, 15, "TextureFormat is invalid!"},
        {10000, 0, kTexFormatRGBA32, nullptr},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = New<Texture2D>();
        LogCapture capture;
        EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, 0, 1, 0), c.message == nullptr);
        if (c.message)
        {
            ASSERT_EQ(capture.EntryCount(), 1u);
            EXPECT_EQ(capture.Entries()[0].message, c.message);
            // The message is tied to the texture, so the log can point at the object concerned.
            EXPECT_EQ(capture.Entries()[0].objectInstanceID, texture->GetInstanceID());
        }
        else
            EXPECT_EQ(capture.EntryCount(), 0u);
    }
    // Sizes whose byte count overflows fail without a message.
    Texture2D* texture = New<Texture2D>();
    LogCapture capture;
    // Each side is in range, but at 16 bytes a texel one image takes 1,600,000,000 bytes, and two
    // take 3,200,000,000, more than a signed 32-bit count holds.
    EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatARGBFloat, 0, 2, 0));
    EXPECT_EQ(capture.EntryCount(), 0u);
}

TEST_F(TextureTest, CubeAndVolumeRefusals)
{
    struct CubeCase
    {
        int width, height;
        const char* message;
    };
    for (const CubeCase& c : {CubeCase{64, 32, "Cubemap faces must be square"},
                              CubeCase{48, 48, "Texture has non-power of two size"}, CubeCase{64, 64, nullptr}})
    {
        Cubemap* cube = New<Cubemap>();
        LogCapture capture;
        // The image count passed is 1, yet an accepted cube reports 6 below: a cube map sets its
        // own count.
        EXPECT_EQ(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, 0), c.message == nullptr);
        if (c.message)
            EXPECT_THAT(capture.Messages(), ::testing::ElementsAre(c.message));
        else
            EXPECT_EQ(cube->GetImageCount(), 6);
    }

    struct VolumeCase
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    };
    // Each row fails for one reason. The last has sides that pass the range check, but 1024 * 1024
    // * 1024 * 4 is exactly 2 to the power of 32, one more than an unsigned 32-bit size can hold.
    const VolumeCase volumes[] = {
        {3, 4, 4, kTexFormatAlpha8, "Texture3D has non-power of two size"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {2048, 1, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
        // 4 GiB: more than the stored 32-bit size can describe.
        {1024, 1024, 1024, kTexFormatRGBA32, "Texture3D of 1024 x 1024 x 1024 needs 4294967296 bytes, more than a volume texture can hold"},
    };
    // One valid volume is reused for all refusals, so that each of them can be checked for side
    // effects.
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    EXPECT_EQ(volume->GetDataSize(), 256u);
    // Kept so that the checks in the loop can tell that the memory was neither freed nor allocated
    // again.
    uint8_t* texels = volume->GetImageDataPointer();
    for (const VolumeCase& c : volumes)
    {
        LogCapture capture;
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_THAT(capture.Messages(), ::testing::ElementsAre(c.message));
        // A refusal changes nothing.
        EXPECT_EQ(volume->GetDataWidth(), 4);
        EXPECT_EQ(volume->GetDepth(), 16);
        EXPECT_EQ(volume->GetImageDataPointer(), texels);
    }
}

TEST_F(TextureTest, CubeUploadsClampAndGiveUpTexelsWhenNotReadable)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    cube->SetIsReadable(false);
    cube->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    // One face is 4 * 4 * 4 = 64 bytes, and the six go up in a single call.
    EXPECT_EQ(m_Device.uploads[0].bytes.size(), 6u * 64u);
    // Clamping is written into the cube's own settings, not just sent to the device.
    EXPECT_EQ(cube->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(m_Device.params.back().wrap, kTexWrapClamp);
    EXPECT_EQ(cube->GetRawImageData(), nullptr);
    EXPECT_EQ(cube->GetCompleteImageSize(), 0);

    // A cube of another image count (as a bundle could describe it) reports and does not go up.
    StoredBytes bytes;
    // One 2 x 2 image of 16 bytes is covered by its data, so the loader accepts the stream; only
    // the image count of 1 does not suit a cube map.
    bytes.String("").Int32(2).Int32(2).Int32(16).Int32(kTexFormatRGBA32).Byte(0).Byte(1).Byte(1).Align();
    bytes.Int32(1).Int32(4).Int32(1).Int32(1).Float(0).Int32(0).Int32(0).Int32(0).Int32(16);
    for (int i = 0; i < 16; ++i)
        bytes.Byte(9);
    bytes.Int32(0);
    Cubemap* loaded = New<Cubemap>();
    ReadObjectFromVector(loaded, bytes.Bytes());
    // The texels did load, so the refusal checked below comes from the upload and not from
    // reading.
    ASSERT_NE(loaded->GetRawImageData(), nullptr);
    m_Device.Forget();
    LogCapture capture;
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_THAT(capture.Messages(), ::testing::ElementsAre("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_TRUE(m_Device.uploads.empty());
}

TEST_F(TextureTest, AVolumeWithout3DTexturesStaysUnuploadedAndKeepsItsTexels)
{
    gGraphicsCaps.has3DTexture = false;
    Texture3D* volume = New<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    // The result tells the caller that nothing reached the device. UploadToGfxDevice, called next,
    // returns nothing and must stay just as quiet.
    EXPECT_FALSE(volume->UploadTexture(false));
    volume->UploadToGfxDevice();
    EXPECT_TRUE(m_Device.uploads.empty());
    // The texels are kept, which is what allows the upload further down to succeed once the cap is
    // there.
    EXPECT_NE(volume->GetImageDataPointer(), nullptr);

    gGraphicsCaps.has3DTexture = true;
    EXPECT_TRUE(volume->UploadTexture(false));
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].kind, "3D");
    EXPECT_EQ(m_Device.uploads[0].depth, 2);
    // A successful upload with false keeps the texels too.
    EXPECT_NE(volume->GetImageDataPointer(), nullptr);
}

TEST_F(TextureTest, ApplyMakingTheTextureUnreadableKeepsItAcrossAQualityChange)
{
    Texture2D* texture = Coordinates(8, 8);
    // The second argument gives up the texels after the upload, and the texture is marked as one
    // that cannot be reloaded.
    texture->Apply(false, true);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_TRUE(texture->GetIsUnreloadable());
    m_Device.Forget();
    // A new limit normally deletes and uploads textures again. This one has no texels left to
    // send, so deleting its device copy would lose the image.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(m_Device.deleted.empty());
    EXPECT_TRUE(m_Device.uploads.empty());
}

// ---- Sampling policy -------------------------------------------------------------------------------

TEST_F(TextureTest, AnisotropyReachesTheDevicePerModeAndLimits)
{
    struct Case
    {
        int aniso, filter;
        int expected[3]; // modes 0, 1, 2
    };
    // Mode 0 sends 1 throughout, mode 1 sends the texture's own value, and mode 2 raises a low
    // value to 9. The upper bound is 16, so 20 becomes 16. Point filtering and a stored 0 give 1
    // in all modes.
    const Case cases[] = {
        {1, kTexFilterBilinear, {1, 1, 9}},
        {12, kTexFilterBilinear, {1, 12, 12}},
        {20, kTexFilterTrilinear, {1, 16, 16}},
        {12, kTexFilterNearest, {1, 1, 1}},
        {0, kTexFilterBilinear, {1, 1, 1}},
    };
    // Mode 1 comes last on purpose: the check after the loop sets it again and expects no call.
    for (int mode : {0, 2, 1})
    {
        Texture::SetAnisoLimit(mode);
        for (const Case& c : cases)
        {
            Texture2D* texture = Coordinates(4, 4);
            texture->GetSettings().m_Aniso = c.aniso;
            texture->GetSettings().m_FilterMode = c.filter;
            // Creating the texture may already have sent settings; only the call below is to be
            // counted.
            m_Device.Forget();
            texture->ApplySettings();
            ASSERT_EQ(m_Device.params.size(), 1u);
            EXPECT_EQ(m_Device.params[0].aniso, c.expected[mode]) << "aniso " << c.aniso << " mode " << mode;
        }
    }
    // A new mode re-applies every texture; the same mode nothing.
    m_Device.Forget();
    Texture::SetAnisoLimit(1);
    EXPECT_TRUE(m_Device.params.empty());
    Texture::SetAnisoLimit(0);
    // Five textures in each of three modes make 15, all still alive, and each is sent its settings
    // once.
    EXPECT_EQ(m_Device.params.size(), 15u);
}

TEST_F(TextureTest, SettersApplyOnlyAChangedValue)
{
    Texture2D* texture = Coordinates(4, 4);
    m_Device.Forget();
    // A new texture already holds these five values, so none of the calls may reach the device.
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapRepeat);
    texture->SetMipMapBias(0.0f);
    texture->SetUsageMode(0);
    texture->SetStoredColorSpace(0);
    EXPECT_TRUE(m_Device.params.empty());
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetMipMapBias(0.5f);
    // Each of the three changes is sent at once, one call per setter. The last record therefore
    // shows filter and wrap mode together.
    EXPECT_EQ(m_Device.params.size(), 3u);
    EXPECT_EQ(m_Device.params.back().filter, 0);
    EXPECT_EQ(m_Device.params.back().wrap, 1);
}

TEST_F(TextureTest, ANewMasterLimitReuploadsEveryTextureOnce)
{
    Texture2D* a = Coordinates(8, 8, Texture2D::kMipmapMask);
    // This texture has a single level. The limit of 1 cannot take it away, so its upload below
    // skips 0 levels.
    Texture2D* b = Coordinates(4, 4);
    a->UpdateImageDataDontTouchMipmap();
    b->UpdateImageDataDontTouchMipmap();
    m_Device.Forget();
    // True asks for the textures that exist to be reloaded under the new limit.
    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(m_Device.UploadsTo(a->GetTextureID()).size(), 1u);
    EXPECT_EQ(m_Device.UploadsTo(a->GetTextureID())[0].skipMips, 1);
    EXPECT_EQ(m_Device.UploadsTo(b->GetTextureID()).size(), 1u);
    EXPECT_EQ(m_Device.UploadsTo(b->GetTextureID())[0].skipMips, 0);
    // Each device texture is deleted and filled again under the id its texture still holds, so
    // whoever kept the id need not look it up again.
    EXPECT_THAT(m_Device.deleted, ::testing::UnorderedElementsAre(a->GetTextureID().m_ID, b->GetTextureID().m_ID));

    m_Device.Forget();
    // Setting the limit already in force must not cost a reload.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(m_Device.uploads.empty());
}

TEST_F(TextureTest, MaterialSlotsFollowTheirTexture)
{
    Texture2D* texture = Coordinates(4, 4);
    Lumaform::TexEnv slots[4];
    for (Lumaform::TexEnv& slot : slots)
        texture->AddTexEnvUser(&slot);
    // A slot remembers its place in the texture's list, which lets it be removed without a search.
    EXPECT_EQ(slots[3].GetUserIndex(), 3);

    // The last slot moves into the gap: slots[3] goes from place 3 to place 1 and its stored index
    // has to follow, or its own removal later would hit the wrong place.
    texture->RemoveTexEnvUser(&slots[1], 1);
    ASSERT_EQ(texture->GetTexEnvUserCount(), 3);
    EXPECT_EQ(texture->GetTexEnvUser(1), &slots[3]);
    EXPECT_EQ(slots[3].GetUserIndex(), 1);
    EXPECT_EQ(slots[3].GetTexture(), texture);
    // The removed slot is reset, so it neither refers to the texture nor keeps an old index.
    EXPECT_EQ(slots[1].GetTexture(), nullptr);
    EXPECT_EQ(slots[1].GetUserIndex(), 0);

    texture->SetMipMapBias(-1.5f);
    // Slots hold their own copy of the bias, so the setter has to pass the new value on to those
    // attached.
    EXPECT_EQ(slots[0].GetMipBias(), -1.5f);
    EXPECT_EQ(slots[3].GetMipBias(), -1.5f);

    // Destruction detaches every slot.
    DestroySingleObject(texture);
    // The slots outlive the texture here and would otherwise keep a pointer to a destroyed object.
    for (Lumaform::TexEnv& slot : slots)
        EXPECT_EQ(slot.GetTexture(), nullptr);
}

// The device's resource reload unloads every texture, detaches its material slots and uploads it
// again; a texture given up at run time stays as it is unless forced.
TEST_F(TextureTest, TheDeviceReloadUnloadsAndUploadsEveryTexture)
{
    Texture2D* kept = Coordinates(4, 4);
    kept->UpdateImageDataDontTouchMipmap();
    Texture2D* givenUp = Coordinates(4, 4);
    // This texture has dropped its texels and cannot be uploaded again.
    givenUp->Apply(false, true);
    Lumaform::TexEnv slot;
    kept->AddTexEnvUser(&slot);
    m_Device.Forget();

    // The device reaches the texture code through this function pointer, so it has to be
    // registered before it can be called.
    ASSERT_NE(GetGfxReloadServices().reloadAllTextures, nullptr);
    // The arguments ask for unloading and uploading without force. The texture without texels is
    // passed over, so one id is deleted and uploaded.
    GetGfxReloadServices().reloadAllTextures(true, true, false);
    EXPECT_THAT(m_Device.deleted, ::testing::ElementsAre(kept->GetTextureID().m_ID));
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].id, kept->GetTextureID().m_ID);
    // The device texture was deleted, so this upload counts as a first one and not as a refill.
    EXPECT_EQ(m_Device.uploads[0].flags, 1u);
    EXPECT_EQ(kept->GetTexEnvUserCount(), 0);
    EXPECT_EQ(slot.GetTexture(), nullptr);

    m_Device.Forget();
    // Forced, and without the upload step: both device textures are deleted, even the one that
    // cannot be restored from its texels.
    Texture::ReloadAll(true, false, true);
    EXPECT_THAT(m_Device.deleted, ::testing::UnorderedElementsAre(kept->GetTextureID().m_ID, givenUp->GetTextureID().m_ID));
    EXPECT_TRUE(m_Device.uploads.empty());
}

// Restricted non-power-of-two support takes such textures only without mip maps, and clamps them.
TEST_F(TextureTest, RestrictedNonPowerOfTwoSupport)
{
    gGraphicsCaps.npotTextureLevel = 1;
    struct Case
    {
        int flags;
        int uploadedWidth;
        size_t uploads;
        int wrap;
    };
    // Without mip maps the texture goes up once at its own width of 100, and has to clamp. With
    // them it is handled like a device without support: a scaled and a padded copy, both 128 wide,
    // so repeating still works.
    for (const Case& c : {Case{0, 100, 1, kTexWrapClamp}, Case{Texture2D::kMipmapMask, 128, 2, kTexWrapRepeat}})
    {
        m_Device.Forget();
        Texture2D* texture = Coordinates(100, 60, c.flags);
        // Checked before the upload, as the wrap mode is already settled when the texture is set
        // up.
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap);
        texture->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(m_Device.uploads.size(), c.uploads);
        EXPECT_EQ(m_Device.UploadsTo(texture->GetTextureID()).at(0).width, c.uploadedWidth);
    }
}

namespace
{
class HeadlessTextureTest : public TextureTest
{
protected:
    // The base SetUp asks this before it installs the recorder, so the engine starts with no
    // device at all.
    bool WithDevice() const override { return false; }
};
} // namespace

// A process without a graphics device (a tool, a headless check) reads a texture from its stored form
// and changes its sampling settings: they are kept and nothing asks for a device; once there is one,
// the upload applies them.
TEST_F(HeadlessTextureTest, SamplingSettingsWaitForADevice)
{
    // Everything up to InstallDevice depends on this, as the setters behave differently once a
    // device exists.
    ASSERT_FALSE(IsGfxDevice());
    const dynamic_array<uint8_t> bytes = WrittenBytes(*Coordinates(4, 4));
    Texture2D* loaded = New<Texture2D>();
    ReadObjectFromVector(loaded, bytes);
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    loaded->SetFilterMode(kTexFilterTrilinear);
    loaded->SetWrapMode(kTexWrapClamp);
    loaded->SetAnisoLevel(4);
    loaded->SetMipMapBias(0.5f);
    // Even an explicit request to apply the settings has to return without a device.
    loaded->ApplySettings();
    EXPECT_EQ(loaded->GetSettings().m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(loaded->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(loaded->GetSettings().m_Aniso, 4);
    EXPECT_EQ(loaded->GetSettings().m_MipBias, 0.5f);
    EXPECT_TRUE(m_Device.params.empty());

    // Installed in mid-test; the fixture's TearDown clears the device pointers in either case.
    InstallDevice();
    loaded->UpdateImageData();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    ASSERT_FALSE(m_Device.params.empty());
    const TextureParamsRecord& applied = m_Device.params.back();
    // The last settings call must carry the values chosen before the device existed, so the upload
    // sends the current settings and not the defaults.
    EXPECT_EQ(std::make_tuple(applied.filter, applied.wrap, applied.aniso), std::make_tuple(int(kTexFilterTrilinear), int(kTexWrapClamp), 4));
}

// A stored texture whose image count is 0 still followed by texels: the writer stores the bytes its
// images take (none), so what was read holds none either, and the stored form of what was read
// reads back to the same texture. Valid cube maps and 2D textures keep their bytes.
TEST_F(TextureTest, ATextureReadWithoutImagesWritesAndReadsBackToItself)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    // The product is cut to a byte and so runs through varied values, which makes shifted or lost
    // texels visible.
    for (int i = 0; i < 6 * 16 * 4; ++i)
        cube->GetRawImageData()[i] = uint8_t(i * 7);
    Texture2D* flat = Coordinates(4, 4);
    for (Texture2D* texture : {static_cast<Texture2D*>(cube), flat})
    {
        const bool isCube = texture == cube;
        SCOPED_TRACE(isCube ? "cube map" : "2D texture");
        // The reader must be of the writer's class, since a cube map's stream has the source
        // textures at its end.
        auto fresh = [&]() -> Texture2D* { return isCube ? New<Cubemap>() : New<Texture2D>(); };
        const dynamic_array<uint8_t> valid = WrittenBytes(*texture);
        // The image count follows the name (4 bytes), width, height, image size, format and the
        // three flags with their padding.
        const size_t count = 4 + 4 * 4 + 4;
        int32_t images;
        std::memcpy(&images, valid.data() + count, 4);
        // Confirms that the offset really hits the image count before those four bytes are
        // replaced.
        ASSERT_EQ(images, isCube ? 6 : 1);
        // The true count runs first as a control: its stream must come back unchanged. With 0 the
        // texels still follow in the stream but belong to no image.
        for (const int32_t stored : {images, 0})
        {
            dynamic_array<uint8_t> bytes = valid;
            // Only the count changes. The length and the texels after it stay, so the reader still
            // has to step over them to find what follows.
            std::memcpy(bytes.data() + count, &stored, 4);
            LogCapture log;
            Texture2D* first = fresh();
            ReadObjectFromVector(first, bytes);
            const dynamic_array<uint8_t> once = WrittenBytes(*first);
            Texture2D* second = fresh();
            ReadObjectFromVector(second, once);
            // The second stream is compared with the first one written, not with the input: with 0
            // images the texels are dropped on the first read, so the input itself cannot come
            // back.
            EXPECT_EQ(Bytes(WrittenBytes(*second)), Bytes(once)) << stored << " images";
            EXPECT_EQ(first->GetRawImageData() == nullptr, stored == 0) << stored << " images";
            if (stored != 0)
            {
                EXPECT_EQ(Bytes(once), Bytes(valid));
            }
            // A count of 0 is taken as a texture without images and logs nothing, unlike the
            // refused streams above.
            EXPECT_EQ(log.EntryCount(), 0u);
        }
    }
}
