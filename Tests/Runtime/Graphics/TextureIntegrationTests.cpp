// Textures finished on a loading thread are uploaded by the main thread's integration step; a batch
// up to 0x80000 bytes releases the list before its uploads, a larger one holds it throughout.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"

namespace
{
// Notes, at each upload, whether the list of loaded textures was locked as another thread sees it.
class ListWatchingDevice : public TextureRecordingDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                         TextureFormat format, int mipCount, uint32_t flags, int skipMips, int colorSpace) override
    {
        bool locked = false;
        std::thread probe([&locked] { locked = Texture2D::IsLoadedListLocked(); });
        probe.join();
        lockedAtUpload.push_back(locked);
        TextureRecordingDevice::UploadTexture2D(texture, dim, data, width, height, format, mipCount, flags, skipMips,
                                                colorSpace);
    }
    std::vector<bool> lockedAtUpload;
};

class TextureIntegrationTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        SetGfxDevice(&m_Watcher);
        SetRealGfxDevice(&m_Watcher);
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // Textures whose image sizes are the given byte counts (Alpha8 rows), finished on a loading thread.
    std::vector<Texture2D*> LoadOnAThread(const std::vector<int>& sizes)
    {
        std::vector<Texture2D*> textures;
        for (int bytes : sizes)
        {
            Texture2D* texture = New<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(bytes / 256 > 0 ? 256 : bytes, bytes / 256 > 0 ? bytes / 256 : 1,
                                             kTexFormatAlpha8, 0, 1, 0));
            textures.push_back(texture);
        }
        std::thread loader([&textures] {
            for (Texture2D* texture : textures)
                texture->AwakeFromLoadThreaded();
        });
        loader.join();
        return textures;
    }
    ListWatchingDevice m_Watcher;
};
} // namespace

TEST_F(TextureIntegrationTest, ABatchAtTheLimitUploadsUnlockedAndOneByteMoreLocked)
{
    struct Case
    {
        std::vector<int> sizes;
        bool locked;
    };
    const Case cases[] = {{{0x40000, 0x40000}, false}, {{0x40000, 0x40000, 1}, true}};
    for (const Case& c : cases)
    {
        m_Watcher.lockedAtUpload.clear();
        const std::vector<Texture2D*> textures = LoadOnAThread(c.sizes);
        Texture2D::IntegrateLoadedImmediately();
        ASSERT_EQ(m_Watcher.lockedAtUpload.size(), c.sizes.size());
        for (bool locked : m_Watcher.lockedAtUpload)
            EXPECT_EQ(locked, c.locked);
        for (Texture2D* texture : textures)
            EXPECT_TRUE(texture->IsTextureUploaded());
        EXPECT_FALSE(Texture2D::IsLoadedListLocked());
    }
    // Nothing waiting: nothing uploads.
    m_Watcher.lockedAtUpload.clear();
    Texture2D::IntegrateLoadedImmediately();
    EXPECT_TRUE(m_Watcher.lockedAtUpload.empty());
}
