#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
class LightmapSettingsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Textures take their graphics ids from the real device.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        m_Settings = static_cast<LightmapSettings*>(Object::Produce(ClassID_LightmapSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
    }

    void TearDown() override
    {
        EngineFixture::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    Texture2D& NewTexture()
    {
        Object* texture = Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked);
        return *static_cast<Texture2D*>(texture);
    }

    std::vector<LightmapData> Lightmaps(int count)
    {
        std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
        for (LightmapData& data : lightmaps)
            data.m_Lightmap = &NewTexture();
        return lightmaps;
    }

    NullGfxDevice m_Device;
    LightmapSettings* m_Settings = nullptr;
};

std::string AppendMessage(int incoming, int allowed)
{
    return "Can't append " + std::to_string(incoming) + " lightmaps, since that would exceed the 254 lightmaps limit. Appending only " +
           std::to_string(allowed) + " lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.";
}
}

TEST_F(LightmapSettingsTest, AppendingPastTheLimitTruncates)
{
    m_Settings->GetLightmapsInternal() = Lightmaps(250);
    const std::vector<LightmapData> incoming = Lightmaps(10);
    LogCapture capture;
    m_Settings->AppendLightmaps(incoming);

    ASSERT_EQ(capture.EntryCount(), 1u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, AppendMessage(10, 4));
    EXPECT_EQ(entry.mode, kError);
    EXPECT_EQ(entry.line, 128);
    EXPECT_EQ(entry.objectInstanceID, 0);
    ASSERT_EQ(m_Settings->GetLightmaps().size(), 254u);
    EXPECT_EQ(m_Settings->GetLightmaps()[253].m_Lightmap, incoming[3].m_Lightmap);
    EXPECT_EQ(m_Settings->GetLightmapTextureIDCount(), 254);
}

TEST_F(LightmapSettingsTest, AppendingToAFullListOrNothingDoesNotRebuild)
{
    // Nothing to nothing: no message, no table.
    LogCapture capture;
    m_Settings->AppendLightmaps({});
    EXPECT_EQ(capture.EntryCount(), 0u);
    EXPECT_EQ(m_Settings->GetLightmapTextureIDs(), nullptr);

    m_Settings->GetLightmapsInternal() = Lightmaps(254);
    m_Settings->Rebuild();
    const LightmapSettings::TextureIDs* table = m_Settings->GetLightmapTextureIDs();
    m_Settings->AppendLightmaps(Lightmaps(3));
    EXPECT_THAT(capture.Messages(), ::testing::ElementsAre(AppendMessage(3, 0)));
    EXPECT_EQ(m_Settings->GetLightmaps().size(), 254u);
    EXPECT_EQ(m_Settings->GetLightmapTextureIDs(), table);
}

TEST_F(LightmapSettingsTest, RebuildTakesTheGraphicsIDsOfTheTextures)
{
    LightmapData data;
    Texture2D& lightmap = NewTexture();
    Texture2D& extra = NewTexture();
    ASSERT_NE(lightmap.GetTextureID(), extra.GetTextureID());
    data.m_Lightmap = &lightmap;
    data.m_IndirectLightmap = PPtr<Texture2D>(123456); // no such object
    data.m_ExtraLightmap = &extra;
    m_Settings->GetLightmapsInternal().assign(1, data);
    m_Settings->Rebuild();

    ASSERT_EQ(m_Settings->GetLightmapTextureIDCount(), 1);
    const LightmapSettings::TextureIDs& ids = m_Settings->GetLightmapTextureIDs()[0];
    EXPECT_EQ(ids.ids[0], lightmap.GetTextureID());
    EXPECT_EQ(ids.ids[1].m_ID, 0u);
    EXPECT_EQ(ids.ids[2], extra.GetTextureID());

    // An empty list still has a table, of no entries.
    m_Settings->GetLightmapsInternal().clear();
    m_Settings->Rebuild();
    EXPECT_NE(m_Settings->GetLightmapTextureIDs(), nullptr);
    EXPECT_EQ(m_Settings->GetLightmapTextureIDCount(), 0);
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardOnlyInDualMode)
{
    struct Case
    {
        int mode;
        bool flag;
        bool expected;
    };
    const Case cases[] = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, false}, {3, true, false}};
    for (const Case& c : cases)
    {
        m_Settings->SetLightmapsMode(c.mode);
        m_Settings->SetUseDualLightmapsInForwardFlag(c.flag);
        EXPECT_EQ(m_Settings->GetUseDualLightmapsInForward(), c.expected) << "mode " << c.mode << " flag " << c.flag;
    }
    EXPECT_STREQ(LightmapSettings::kLightmapsModeNames[2], "Directional Lightmaps");
}

TEST_F(LightmapSettingsTest, StoredFormAndLoading)
{
    Texture2D& first = NewTexture();
    Texture2D& second = NewTexture();
    LightmapData data;
    data.m_Lightmap = &first;
    data.m_IndirectLightmap = &second;
    data.m_ExtraLightmap = &first;
    m_Settings->GetLightmapsInternal().assign(1, data);
    m_Settings->SetLightProbes(PPtr<LightProbes>(42));
    m_Settings->SetLightmapsMode(2);
    m_Settings->SetUseDualLightmapsInForwardFlag(true);

    StoredBytes expected;
    expected.Int32(42).Int32(0);
    expected.Int32(1).Int32(first.GetInstanceID()).Int32(0).Int32(second.GetInstanceID()).Int32(0);
    expected.Int32(2).Int32(0).Byte(1).Align();
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Settings);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    // A loaded entry has only the two stored textures; awakening builds the table.
    LightmapSettings& loaded = *static_cast<LightmapSettings*>(Object::Produce(ClassID_LightmapSettings, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&loaded, written);
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(loaded.GetLightmapTextureIDCount(), 1);
    EXPECT_EQ(loaded.GetLightmapTextureIDs()[0].ids[0], first.GetTextureID());
    EXPECT_EQ(loaded.GetLightmapTextureIDs()[0].ids[1], second.GetTextureID());
    EXPECT_EQ(loaded.GetLightmapTextureIDs()[0].ids[2].m_ID, 0u);
    EXPECT_TRUE(loaded.GetUseDualLightmapsInForward() == false);
    EXPECT_EQ(loaded.GetLightmapsMode(), 2);
}

// A stored probe-set reference names some other object (probe sets have no class of their own):
// the settings never hand it out as a probe set; only a set built in code is one.
TEST_F(LightmapSettingsTest, AStoredProbeReferenceNeverResolvesOnlyABuiltSetIsUsed)
{
    Texture2D& texture = NewTexture();
    m_Settings->SetLightProbes(PPtr<LightProbes>(texture.GetInstanceID()));
    EXPECT_EQ(m_Settings->GetLightProbes(), nullptr);
    LightProbes built;
    m_Settings->SetBuiltLightProbes(&built);
    EXPECT_EQ(m_Settings->GetLightProbes(), &built);
    m_Settings->SetBuiltLightProbes(nullptr);
}
