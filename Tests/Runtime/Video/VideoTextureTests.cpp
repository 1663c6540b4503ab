// Video textures: sizing for a picture, the bordered upload (on the recording device and read back
// from a real OpenGL ES 2.0 texture), overflow refusals and the core's update, pause and stop.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const int kTestVideoClassID = 229;

// A video source that counts the core's calls.
class TestVideoTexture : public BaseVideoTexture
{
public:
    TestVideoTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kTestVideoClassID; }
    static void Register()
    {
        Object::RegisterClass(kTestVideoClassID, ClassID_Texture, "TestVideoTexture", int(sizeof(TestVideoTexture)),
                              &ObjectProducer<TestVideoTexture, false>::Produce, false);
    }
    static TestVideoTexture* Make()
    {
        return static_cast<TestVideoTexture*>(Object::Produce(kTestVideoClassID, 0, kMemBaseObject, kObjectCreateLocked));
    }

    void Update() override { ++updates; }
    void Pause() override
    {
        ++pauses;
        BaseVideoTexture::Pause();
    }
    void Stop() override
    {
        ++stops;
        BaseVideoTexture::Stop();
    }
    void SetPixel(int x, int y, uint32_t value) { m_ImageBuffer[y * m_PaddedWidth + x] = value; }
    uint32_t Pixel(int x, int y) const { return m_ImageBuffer[y * m_PaddedWidth + x]; }

    int updates = 0, pauses = 0, stops = 0;
};

struct SubUpload
{
    uint32_t id;
    int width, height;
    TextureFormat format;
};

class VideoRecordingDevice : public TextureRecordingDevice
{
public:
    void UploadTextureSubData2D(TextureID texture, const uint8_t*, int, int, int, int width, int height,
                                TextureFormat format, int) override
    {
        subUploads.push_back(SubUpload{texture.m_ID, width, height, format});
    }
    std::vector<SubUpload> subUploads;
};

class VideoTexture : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        SetGfxDevice(&m_VideoDevice);
        SetRealGfxDevice(&m_VideoDevice);
        TestVideoTexture::Register();
    }
    VideoRecordingDevice m_VideoDevice;
};

TEST_F(VideoTexture, SizingPadsThePictureByOneTexelWhereTheTextureHasRoom)
{
    struct Case
    {
        int npotLevel, width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    };
    const Case cases[] = {
        {0, 100, 50, 128, 64, 101, 51, 0.78125f, 0.78125f},
        {2, 100, 50, 100, 50, 100, 50, 1.0f, 1.0f},
        {0, 64, 33, 64, 64, 64, 34, 1.0f, 0.515625f},
        {0, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " npot " + std::to_string(c.npotLevel));
        gGraphicsCaps.npotTextureLevel = c.npotLevel;
        TestVideoTexture* texture = TestVideoTexture::Make();
        m_VideoDevice.Forget();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(c.textureWidth, texture->GetTextureWidth());
        EXPECT_EQ(c.textureHeight, texture->GetTextureHeight());
        EXPECT_EQ(c.paddedWidth, texture->GetPaddedWidth());
        EXPECT_EQ(c.paddedHeight, texture->GetPaddedHeight());
        EXPECT_EQ(c.width, texture->GetDataWidth());
        EXPECT_FLOAT_EQ(c.uvX, texture->GetUVScaleX());
        EXPECT_FLOAT_EQ(c.uvY, texture->GetUVScaleY());
        EXPECT_EQ(c.textureWidth * c.textureHeight * 4, texture->GetRuntimeMemorySize());
        // One blank texture of the texture's size, 2D, bilinear, clamped, no mip maps.
        ASSERT_EQ(1u, m_VideoDevice.uploads.size());
        const TextureUploadRecord& upload = m_VideoDevice.uploads[0];
        EXPECT_EQ(c.textureWidth, upload.width);
        EXPECT_EQ(c.textureHeight, upload.height);
        EXPECT_EQ(kTexFormatARGB32, upload.format);
        EXPECT_EQ(1, upload.mipCount);
        EXPECT_EQ(1u, upload.flags);
        EXPECT_EQ(std::vector<uint8_t>(size_t(c.textureWidth * c.textureHeight), 255), [&] {
            std::vector<uint8_t> reds;
            for (size_t i = 0; i < upload.bytes.size(); i += 4)
                reds.push_back(upload.bytes[i]);
            return reds;
        }());
        ASSERT_EQ(1u, m_VideoDevice.params.size());
        EXPECT_EQ(int(kTexDim2D), m_VideoDevice.params[0].dim);
        EXPECT_EQ(1, m_VideoDevice.params[0].filter);
        EXPECT_EQ(1, m_VideoDevice.params[0].wrap);
        EXPECT_FALSE(m_VideoDevice.params[0].hasMipMap);
        EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        DestroySingleObject(texture);
    }
}

TEST_F(VideoTexture, TheUploadCopiesTheLastRowAndColumnIntoTheBorder)
{
    gGraphicsCaps.npotTextureLevel = 0;
    TestVideoTexture* texture = TestVideoTexture::Make();
    texture->InitVideoMemory(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            texture->SetPixel(x, y, uint32_t(y * 1000 + x));
    m_VideoDevice.subUploads.clear();
    texture->UploadTextureData();

    for (int x = 0; x < 101; ++x)
        ASSERT_EQ(texture->Pixel(x, 49), texture->Pixel(x, 50)) << x;
    for (int y = 0; y < 51; ++y)
        ASSERT_EQ(texture->Pixel(99, y), texture->Pixel(100, y)) << y;
    ASSERT_EQ(1u, m_VideoDevice.subUploads.size());
    EXPECT_EQ(101, m_VideoDevice.subUploads[0].width);
    EXPECT_EQ(51, m_VideoDevice.subUploads[0].height);
    EXPECT_EQ(texture->GetTextureID().m_ID, m_VideoDevice.subUploads[0].id);
    DestroySingleObject(texture);
}

TEST_F(VideoTexture, WithoutABufferNothingIsUploadedAndOverflowingSizesMakeNoTexture)
{
    TestVideoTexture* texture = TestVideoTexture::Make();
    // Not readable: the picture lives on the device only, so the frame counts as updated.
    texture->SetReadable(false);
    texture->UploadTextureData();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    TestVideoTexture* readable = TestVideoTexture::Make();
    readable->UploadTextureData();
    EXPECT_FALSE(readable->DidUpdateThisFrame());
    EXPECT_TRUE(m_VideoDevice.subUploads.empty());
    ImageReference image;
    EXPECT_FALSE(readable->ExtractImage(&image, 0));

    gGraphicsCaps.npotTextureLevel = 2;
    struct Case
    {
        int width, height;
        const char* message;
    };
    for (const Case& c : {Case{65536, 65536, "integer overflow in multiplication"},
                          Case{40000, 30000, "integer overflow in multiplication"},
                          Case{1, 2147483647, "integer overflow in addition"}})
    {
        LogCapture log;
        m_VideoDevice.Forget();
        readable->InitVideoMemory(c.width, c.height);
        EXPECT_TRUE(log.HasEntry(c.message, kError)) << c.width << "x" << c.height;
        EXPECT_EQ(nullptr, readable->GetImageBuffer());
        EXPECT_TRUE(m_VideoDevice.uploads.empty());
    }
    DestroySingleObject(texture);
    DestroySingleObject(readable);
}

TEST_F(VideoTexture, TheCoreUpdatesPlayingTexturesPausesAndStopsEveryOneInCreationOrder)
{
    TestVideoTexture* first = TestVideoTexture::Make();
    TestVideoTexture* second = TestVideoTexture::Make();
    TestVideoTexture* third = TestVideoTexture::Make();
    EXPECT_THAT(BaseVideoTexture::GetVideoList(), ::testing::ElementsAre(first, second, third));
    DestroySingleObject(second);
    EXPECT_THAT(BaseVideoTexture::GetVideoList(), ::testing::ElementsAre(first, third));

    first->InitVideoMemory(4, 4);
    ASSERT_TRUE(first->DidUpdateThisFrame());
    third->Play();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(first->DidUpdateThisFrame()) << "each frame starts without a new picture";
    EXPECT_EQ(0, first->updates);
    EXPECT_EQ(1, third->updates);

    BaseVideoTexture::PauseVideoTextures();
    EXPECT_EQ(1, first->pauses);
    EXPECT_EQ(1, third->pauses);
    EXPECT_FALSE(third->IsPlaying());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(1, third->updates);

    third->Play();
    BaseVideoTexture::StopVideoTextures();
    EXPECT_EQ(1, first->stops);
    EXPECT_EQ(1, third->stops);
    EXPECT_FALSE(third->IsPlaying());

    const TextureID id = first->GetTextureID();
    m_VideoDevice.Forget();
    DestroySingleObject(first);
    EXPECT_THAT(m_VideoDevice.deleted, ::testing::Contains(id.m_ID));
    EXPECT_THAT(BaseVideoTexture::GetVideoList(), ::testing::ElementsAre(third));
    DestroySingleObject(third);
}

class VideoTextureGLES : public QuarnTest::GfxDeviceGLES20Fixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GfxDeviceGLES20Fixture::SetUp();
        if (HasFatalFailure())
            return;
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture};
        m_Engine = new ScopedEngine(options);
        TestVideoTexture::Register();
    }
    void TearDown() override
    {
        delete m_Engine;
        QuarnTest::GfxDeviceGLES20Fixture::TearDown();
    }
    ScopedEngine* m_Engine = nullptr;
};

TEST_F(VideoTextureGLES, APaddedPictureReadsBackWithItsBorderFromTheDevice)
{
    gGraphicsCaps.npotTextureLevel = 0;
    TestVideoTexture* texture = TestVideoTexture::Make();
    texture->InitVideoMemory(100, 50);
    ASSERT_EQ(128, texture->GetTextureWidth());
    // ARGB32 bytes: alpha, red, green, blue; red and green code the texel.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            texture->SetPixel(x, y, 0xFFu | uint32_t(x) << 8 | uint32_t(y) << 16 | 0x80u << 24);
    texture->UploadTextureData();

    const unsigned native = unsigned(TextureIdMap::QueryNativeTexture(texture->GetTextureID()));
    ASSERT_NE(0u, native);
    const std::vector<uint8_t> texels = QuarnTest::ReadTexture(native, 128, 64);
    auto at = [&](int x, int y) {
        const uint8_t* p = &texels[size_t(y * 128 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ((std::vector<int>{7, 3, 128, 255}), at(7, 3));
    EXPECT_EQ((std::vector<int>{99, 49, 128, 255}), at(99, 49));
    for (int x = 0; x <= 100; ++x)
        ASSERT_EQ(at(x, 49), at(x, 50)) << "row 50 repeats row 49 at " << x;
    for (int y = 0; y <= 50; ++y)
        ASSERT_EQ(at(99, y), at(100, y)) << "column 100 repeats column 99 at " << y;
    // Beyond the border the blank picture stays: opaque black.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), at(101, 0));
    EXPECT_EQ(0u, QuarnTest::TakeGLError());
    DestroySingleObject(texture);
}
} // namespace
