// The base map: the splat layers blended by their alphamap weights on the CPU, byte for byte, and
// the neutral data each problem is replaced by.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
typedef std::array<uint8_t, 4> Bytes;

class Basemap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass_TerrainData();
        SetGfxDevice(&m_Device);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_TerrainData}));
        // 33 x 33 samples one unit apart: 32 x 32 units; an 8 x 8 base map over 8 x 8 alphamaps.
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        m_Data->GetHeightmap().SetData(1, Vector3f(1, 1, 1), std::vector<int16_t>(33 * 33, 0));
        Splats().SetResolutions(8, 8);
    }
    void TearDown() override
    {
        m_Engine.reset();
        SetGfxDevice(nullptr);
    }

    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }

    // An RGBA texture of the side filled by `texel(x, y)`.
    template<class Texel>
    static Texture2D* Texture(int width, int height, Texel texel)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
        texture->ResizeWithFormat(width, height, kTexFormatRGBA32, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Bytes b = texel(x, y);
                std::copy(b.begin(), b.end(), texture->GetRawImageData() + 4 * (y * width + x));
            }
        return texture;
    }
    static Texture2D* Solid(int side, Bytes bytes)
    {
        return Texture(side, side, [bytes](int, int) { return bytes; });
    }
    // Layers with these textures (null: an empty reference) and tiles of the terrain's size.
    void Layers(const std::vector<Texture2D*>& textures)
    {
        for (Texture2D* texture : textures)
        {
            SplatPrototype splat;
            splat.texture = PPtr<Texture2D>(texture);
            splat.tileSize = Vector2f(32, 32);
            Splats().GetSplatPrototypes().push_back(splat);
        }
    }
    void Alphamaps(const std::vector<Bytes>& weights, int side = 8)
    {
        for (const Bytes& w : weights)
            Splats().GetAlphaTextures().push_back(PPtr<Texture2D>(Solid(side, w)));
    }
    std::set<Bytes> Pixels() { return Pixels(*m_Data); }
    static std::set<Bytes> Pixels(TerrainData& data)
    {
        Texture2D* basemap = data.GetSplatDatabase().GetBasemap();
        std::set<Bytes> pixels;
        for (int i = 0; i < basemap->GetDataWidth() * basemap->GetDataHeight(); ++i)
        {
            const uint8_t* p = basemap->GetRawImageData() + 4 * i;
            pixels.insert(Bytes{p[0], p[1], p[2], p[3]});
        }
        return pixels;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
    TerrainData* m_Data = nullptr;
};
} // namespace

TEST_F(Basemap, LayersBlendByTheirWeights)
{
    const Bytes white{255, 255, 255, 255};
    const struct
    {
        const char* what;
        std::vector<Bytes> layerColours;
        std::vector<Bytes> weights;
        Bytes expected;
    } cases[] = {
        {"one white layer at 255 gives 254", {white}, {{255, 0, 0, 0}}, {254, 254, 254, 0}},
        {"the layers' alpha is not used", {{200, 100, 50, 0}}, {{255, 0, 0, 0}}, {199, 99, 49, 0}},
        {"two layers add", {{255, 0, 0, 255}, {0, 0, 255, 255}}, {{128, 127, 0, 0}}, {127, 0, 126, 0}},
        {"five layers read only alphamap 1's red",
         {white, white, white, white, {10, 200, 30, 255}},
         {{0, 0, 0, 0}, {255, 255, 255, 255}},
         {9, 199, 29, 0}},
        {"a layer past the alphamaps weighs nothing", {white, white, white, white, {10, 200, 30, 255}}, {{0, 0, 0, 0}}, {0, 0, 0, 0}},
        // More than 256 in all would carry into the next channel: each channel saturates.
        {"weights above 256 saturate", {white, white}, {{255, 255, 0, 0}}, {255, 255, 255, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Splats().GetSplatPrototypes().clear();
        Splats().GetAlphaTextures().clear();
        std::vector<Texture2D*> textures;
        for (const Bytes& colour : c.layerColours)
            textures.push_back(Solid(4, colour));
        Layers(textures);
        Alphamaps(c.weights);
        LogCapture log;
        Splats().RecalculateBasemap(false);
        EXPECT_EQ(std::set<Bytes>{c.expected}, Pixels());
        EXPECT_EQ(0u, log.EntryCount());
    }

    // No layers: opaque white.
    Splats().GetSplatPrototypes().clear();
    Splats().GetAlphaTextures().clear();
    Splats().RecalculateBasemap(false);
    EXPECT_EQ(std::set<Bytes>{white}, Pixels());
    EXPECT_EQ(kTexFormatRGBA32, Splats().GetBasemap()->GetTextureFormat());
    EXPECT_TRUE(Splats().GetBasemap()->HasMipMap());
}

TEST_F(Basemap, ProblemsAreLoggedAndReplacedByNeutralData)
{
    // A missing layer texture counts as white, scaled by its weight.
    Layers({nullptr});
    Alphamaps({{128, 0, 0, 0}});
    {
        LogCapture log;
        Splats().RecalculateBasemap(false);
        EXPECT_EQ(std::vector<std::string>{"Terrain splat 0 is null."}, log.Messages());
        EXPECT_EQ(m_Data->GetInstanceID(), log.Entries()[0].objectInstanceID);
    }
    EXPECT_EQ((std::set<Bytes>{{127, 127, 127, 0}}), Pixels());

    // Alphamap 0 smaller than the resolution: a warning, and the weights are read at its size.
    Splats().GetSplatPrototypes().clear();
    Splats().GetAlphaTextures().clear();
    Layers({Solid(4, {255, 255, 255, 255})});
    Splats().SetResolutions(16, 8);
    Alphamaps({{255, 0, 0, 0}}, 8);
    {
        LogCapture log;
        Splats().RecalculateBasemap(false);
        EXPECT_EQ(std::vector<std::string>{"splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain asset."},
                  log.Messages());
        EXPECT_TRUE(log.HasEntry(log.Messages()[0], kWarning));
    }
    EXPECT_EQ(8, Splats().GetAlphamapResolution());
    EXPECT_EQ((std::set<Bytes>{{254, 254, 254, 0}}), Pixels());

    // An alphamap of another size than the first, or none at all: zeros with an error.
    Splats().GetSplatPrototypes().clear();
    Splats().GetAlphaTextures().clear();
    Layers({Solid(4, {255, 255, 255, 255}), Solid(4, {255, 255, 255, 255}), Solid(4, {255, 255, 255, 255}),
            Solid(4, {255, 255, 255, 255}), Solid(4, {255, 255, 255, 255})});
    Alphamaps({{255, 0, 0, 0}, {255, 0, 0, 0}}, 8);
    Splats().GetAlphaTextures()[1] = PPtr<Texture2D>(Solid(4, {255, 0, 0, 0}));
    {
        LogCapture log;
        Splats().RecalculateBasemap(false);
        EXPECT_EQ((std::vector<std::string>{"splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.",
                                            "splatdatabase alphamap 1 is invalid"}),
                  log.Messages());
    }
    EXPECT_EQ((std::set<Bytes>{{254, 254, 254, 0}}), Pixels());
    Splats().GetAlphaTextures()[0] = PPtr<Texture2D>();
    {
        LogCapture log;
        Splats().RecalculateBasemap(false);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(1, std::count(messages.begin(), messages.end(), std::string("splatdatabase alphamap 0 is null")));
    }
    EXPECT_EQ((std::set<Bytes>{{0, 0, 0, 0}}), Pixels());
}

TEST_F(Basemap, LayerTexturesWrapAlsoWhenTheirSidesAreNotPowersOfTwo)
{
    // Three columns, red, green, blue, repeated eight times across the terrain: every base-map
    // pixel is one of them (read at the texture's own size, never past it).
    Splats().SetResolutions(8, 64);
    Texture2D* stripes = Texture(3, 3, [](int x, int) {
        return x == 0 ? Bytes{255, 0, 0, 255} : x == 1 ? Bytes{0, 255, 0, 255} : Bytes{0, 0, 255, 255};
    });
    Layers({stripes});
    Splats().GetSplatPrototypes()[0].tileSize = Vector2f(4, 4);
    Splats().GetSplatPrototypes()[0].tileOffset = Vector2f(-1.5f, 0.5f);
    Alphamaps({{255, 0, 0, 0}});
    Splats().RecalculateBasemap(false);
    EXPECT_EQ((std::set<Bytes>{{254, 0, 0, 0}, {0, 254, 0, 0}, {0, 0, 254, 0}}), Pixels());
}

TEST_F(Basemap, EachPixelReadsTheLayerTexelAtItsCentre)
{
    // A 16 x 16 texture over the whole 8 x 8 base map: two texels a pixel, read at the second of
    // them, so pixel (c, r) shows texel (2c + 1, 2r + 1), red 16 x its column and green 16 x its row.
    Layers({Texture(16, 16, [](int x, int y) { return Bytes{uint8_t(16 * x), uint8_t(16 * y), 0, 255}; })});
    Alphamaps({{255, 0, 0, 0}});
    Splats().RecalculateBasemap(false);
    const Texture2D* basemap = Splats().GetBasemap();
    ASSERT_EQ(8, basemap->GetDataWidth());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            SCOPED_TRACE(testing::Message() << c << ", " << r);
            const uint8_t* p = basemap->GetRawImageData() + 4 * (r * 8 + c);
            EXPECT_EQ((255 * 16 * (2 * c + 1)) >> 8, p[0]);
            EXPECT_EQ((255 * 16 * (2 * r + 1)) >> 8, p[1]);
            EXPECT_EQ(0, p[2]);
        }
}

TEST_F(Basemap, WakeUpReplacesMissingAlphamapsAndMarksTheBaseMapDirty)
{
    Layers({Solid(4, {255, 0, 0, 255}), Solid(4, {0, 255, 0, 255}), Solid(4, {0, 0, 255, 255}), Solid(4, {0, 0, 0, 255}),
            Solid(4, {255, 255, 255, 255})});
    Splats().GetAlphaTextures().assign(2, PPtr<Texture2D>());
    EXPECT_TRUE(Splats().IsBasemapDirty());
    {
        LogCapture log; // the missing alphamaps
        Splats().RecalculateBasemap(false);
    }
    EXPECT_FALSE(Splats().IsBasemapDirty());

    // Read on the loading thread: nothing to do here.
    Splats().AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(nullptr, Splats().GetAlphaTexture(0));
    EXPECT_FALSE(Splats().IsBasemapDirty());

    Splats().AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(Splats().IsBasemapDirty());
    Texture2D* first = Splats().GetAlphaTexture(0);
    Texture2D* second = Splats().GetAlphaTexture(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("SplatAlpha 2", first->GetName());
    EXPECT_EQ(8, first->GetDataWidth());
    EXPECT_EQ(kTexFormatARGB32, first->GetTextureFormat());
    // All weight on layer 0: stored alpha, red, green, blue.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 0}), std::vector<uint8_t>(first->GetRawImageData(), first->GetRawImageData() + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), std::vector<uint8_t>(second->GetRawImageData(), second->GetRawImageData() + 4));

    EXPECT_TRUE(Splats().RecalculateBasemapIfDirty());
    EXPECT_FALSE(Splats().RecalculateBasemapIfDirty());
    EXPECT_EQ((std::set<Bytes>{{254, 0, 0, 0}}), Pixels());
    // Uploaded, hidden and clamped.
    EXPECT_EQ(int(Object::kHideAndDontSave), Splats().GetBasemap()->GetHideFlags());
    EXPECT_TRUE(Splats().GetBasemap()->IsTextureUploaded());
}

TEST_F(Basemap, ABaseMapDestroyedElsewhereIsMadeAgainAndNotFreedTwice)
{
    Splats().RecalculateBasemap(false);
    Texture2D* first = Splats().GetBasemap();
    ASSERT_NE(nullptr, first);
    // Unloading destroys the texture on its own; the data holds it by id and sees that it went.
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Splats().GetBasemap());
    Splats().RecalculateBasemap(false);
    ASSERT_NE(nullptr, Splats().GetBasemap());
    EXPECT_EQ((std::set<Bytes>{Bytes{255, 255, 255, 255}}), Pixels());
    // The new one goes with the data, once.
    const int secondID = Splats().GetBasemap()->GetInstanceID();
    DestroySingleObject(m_Data);
    m_Data = nullptr;
    EXPECT_EQ(nullptr, Object::IDToPointerThreadSafe(secondID));
}

// A stored alphamap or base-map resolution of 0, below it or past 2048 is refused when the terrain data
// is read, with one error naming the asset, and the default 512 is used; the rest of the asset (its
// heights, its layers) loads and makes its base map. An empty first alphamap gives no size to read the
// weights at: it is invalid, not the size (read under ASan and UBSan).
TEST_F(Basemap, StoredResolutionsOutOfRangeAreRefusedWhenRead)
{
    m_Data->SetName("Field");
    std::vector<int16_t> heights(33 * 33, 0);
    heights[40] = 16383;
    m_Data->GetHeightmap().SetData(1, Vector3f(1, 600, 1), heights);
    Layers({Solid(4, {255, 0, 0, 255})});
    Alphamaps({{255, 0, 0, 0}});
    const struct
    {
        int alphamap, basemap;
        const char* error; // null: read as stored
        int readAlphamap, readBasemap;
    } cases[] = {
        {8, 8, nullptr, 8, 8},
        {8, 2048, nullptr, 8, 2048},
        {8, 0, "Terrain data 'Field' stores a base map resolution of 0, outside 1 to 2048; the default 512 is used.", 8, 512},
        {8, -1, "Terrain data 'Field' stores a base map resolution of -1, outside 1 to 2048; the default 512 is used.", 8, 512},
        {8, 2049, "Terrain data 'Field' stores a base map resolution of 2049, outside 1 to 2048; the default 512 is used.", 8, 512},
        {8, 20000, "Terrain data 'Field' stores a base map resolution of 20000, outside 1 to 2048; the default 512 is used.", 8, 512},
        {8, 0x7FFFFFFF,
         "Terrain data 'Field' stores a base map resolution of 2147483647, outside 1 to 2048; the default 512 is used.", 8, 512},
        {0, 8, "Terrain data 'Field' stores an alphamap resolution of 0, outside 1 to 2048; the default 512 is used.", 512, 8},
        {-0x7FFFFFFF - 1, 8,
         "Terrain data 'Field' stores an alphamap resolution of -2147483648, outside 1 to 2048; the default 512 is used.", 512, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.alphamap << " " << c.basemap);
        Splats().SetResolutions(c.alphamap, c.basemap);
        const dynamic_array<uint8_t> bytes = WrittenBytes(*m_Data);
        TerrainData& read = *static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        LogCapture log;
        ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(c.readAlphamap, read.GetSplatDatabase().GetAlphamapResolution());
        EXPECT_EQ(c.readBasemap, read.GetSplatDatabase().GetBaseMapResolution());
        EXPECT_EQ(c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>(), log.Messages());
        if (c.error != nullptr && !log.Entries().empty())
        {
            EXPECT_EQ(read.GetInstanceID(), log.Entries()[0].objectInstanceID);
        }
        log.Clear();
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        // A stored alphamap size the alphamap does not have is the usual warning, and the weights
        // are read at the alphamap's own size.
        EXPECT_EQ(c.readAlphamap == 8 ? 0u : 1u, log.Messages().size());
        EXPECT_EQ(8, read.GetSplatDatabase().GetAlphamapResolution());
        ASSERT_NE(nullptr, read.GetSplatDatabase().GetBasemap());
        EXPECT_EQ(c.readBasemap, read.GetSplatDatabase().GetBasemap()->GetDataWidth());
        EXPECT_EQ((std::set<Bytes>{{254, 0, 0, 0}}), Pixels(read));
        EXPECT_FLOAT_EQ(300.0f, read.GetHeightmap().GetHeight(1, 7));
        DestroySingleObject(&read);
    }

    Splats().SetResolutions(8, 8);
    Splats().GetAlphaTextures()[0] = PPtr<Texture2D>(Solid(0, {255, 0, 0, 0}));
    LogCapture log;
    Splats().RecalculateBasemap(false);
    EXPECT_EQ(std::vector<std::string>{"splatdatabase alphamap 0 is invalid"}, log.Messages());
    EXPECT_EQ(8, Splats().GetAlphamapResolution());
    EXPECT_EQ((std::set<Bytes>{{0, 0, 0, 0}}), Pixels());
}
