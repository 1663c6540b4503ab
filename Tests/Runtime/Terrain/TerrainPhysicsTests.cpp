// The height map with the physics module registered: the default physic material's kit index in
// the physics samples, and the height field made, replaced and released through the module.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

namespace
{
// Registers the terrain data class on top of the physics fixture, so each test can produce a
// TerrainData and take its height field through the SDK that the base fixture sets up.
class TerrainPhysics : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The class is registered before the base SetUp runs, and ExtraClassIDs names the same
        // class to the base fixture.
        RegisterClass_TerrainData();
        PhysicsFixture::SetUp();
    }
    std::vector<int> ExtraClassIDs() const override { return {ClassID_TerrainData}; }

    static TerrainData& NewTerrainData(const std::vector<int16_t>& heights)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // Level 1 goes with 33 x 33 samples. The vertical scale of 600 must not show in the height
        // field, whose heights are compared with the raw samples.
        data->GetHeightmap().SetData(1, Vector3f(2, 600, 3), heights);
        return *data;
    }
    static PhysicMaterial& NewMaterial()
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
        material->Reset();
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *material;
    }
};

// 33 x 33 samples, (x, z) = 30 x - 11 z, so negative and positive heights appear.
std::vector<int16_t> Slope()
{
    // Stored x major, at x * 33 + z. The values run from -352 at (0, 32) to 960 at (32, 0), well
    // inside int16_t.
    std::vector<int16_t> heights(33 * 33);
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
            heights[size_t(x * 33 + z)] = int16_t(30 * x - 11 * z);
    return heights;
}
} // namespace

TEST_F(TerrainPhysics, SamplesCarryTheLowSevenBitsOfAResolvingDefaultMaterial)
{
    PhysicMaterial& first = NewMaterial();
    // Enough materials for an index with bit 7 set, which must reach neither flag bit.
    PhysicMaterial* high = &first;
    // Stops at an index of 133 or more. 133 is 128 + 5, so its low seven bits are 5 and the
    // dropped bit 7 makes a visible difference.
    while (high->GetMaterialIndex() < 128 + 5)
        high = &NewMaterial();
    PhysicMaterial& gone = NewMaterial();
    // The reference is taken while the material is alive. After the destruction it still holds an
    // ID, but one that resolves to nothing, and the expected index is then 0.
    const PPtr<PhysicMaterial> goneReference(&gone);
    DestroySingleObject(&gone);
    // An index of 0 would make the first material look the same as the cases that fall back to 0.
    ASSERT_GT(first.GetMaterialIndex(), 0);

    const std::vector<int16_t> heights = Slope();
    TerrainData& data = NewTerrainData(heights);
    Heightmap& map = data.GetHeightmap();
    const struct
    {
        const char* what;
        PPtr<PhysicMaterial> material;
        int index; // what GetMaterialIndex answers
    } cases[] = {
        {"no material", PPtr<PhysicMaterial>(), 0},
        {"first material", PPtr<PhysicMaterial>(&first), first.GetMaterialIndex()},
        {"index past 127", PPtr<PhysicMaterial>(high), high->GetMaterialIndex()},
        {"destroyed material", goneReference, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        map.SetDefaultPhysicMaterial(c.material);
        EXPECT_EQ(c.index, map.GetMaterialIndex());
        PhysicsKit::HeightFieldDesc desc;
        map.BuildDesc(desc);
        ASSERT_NE(nullptr, desc.samples);
        const uint32_t low7 = uint32_t(c.index) & 0x7Fu;
        // Mismatches are counted, so a broken layout gives one failure per case and not one for
        // each of the 1089 samples.
        int wrong = 0;
        for (size_t i = 0; i < heights.size(); ++i)
        {
            uint32_t word;
            memcpy(&word, static_cast<const uint8_t*>(desc.samples) + 4 * i, 4);
            // The height fills the low 16 bits, and the material index sits in bits 16 to 22 and
            // again in bits 24 to 30. Bit 23 is set and bit 31 clear. With index 133 and height 30
            // the word is 0x0585001E.
            const bool right = (word & 0xFFFFu) == uint16_t(heights[i]) && ((word >> 16) & 0x7Fu) == low7 && ((word >> 24) & 0x7Fu) == low7 &&
                               ((word >> 23) & 1u) == 1u && (word >> 31) == 0u;
            wrong += right ? 0 : 1;
        }
        EXPECT_EQ(0, wrong);
        // BuildDesc leaves the sample buffer to its caller, so every case frees its own under the
        // terrain label.
        QUARN_FREE(kMemTerrain, const_cast<void*>(desc.samples));
    }
    DestroySingleObject(&data);
}

TEST_F(TerrainPhysics, HeightFieldIsMadeOnDemandReplacedOnWakeAndReleasedWithTheAsset)
{
    PhysicsKit::SDK& sdk = *GetDynamicsSDK();
    // Counts are compared with this starting value, so height fields that already exist in the SDK
    // do not matter.
    const uint32_t before = sdk.getNbHeightFields();
    std::vector<int16_t> heights = Slope();
    TerrainData& data = NewTerrainData(heights);
    Heightmap& map = data.GetHeightmap();

    PhysicsKit::HeightField* field = map.GetNxHeightField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(field, map.GetNxHeightField());
    EXPECT_EQ(before + 1, sdk.getNbHeightFields());
    EXPECT_EQ(33u, field->getNbRows());
    EXPECT_EQ(33u, field->getNbColumns());
    // Unscaled samples, rows along x.
    for (const auto& [x, z] : {std::pair{0, 0}, std::pair{32, 0}, std::pair{0, 32}, std::pair{7, 19}})
        EXPECT_EQ(float(heights[size_t(x * 33 + z)]), field->getHeight(uint32_t(x), uint32_t(z))) << x << ", " << z;

    // Waking again rebuilds the field from the current samples.
    map.GetHeights()[size_t(7 * 33 + 19)] = 1234;
    // Sample (7, 19) was 30 * 7 - 11 * 19 = 1 before the edit, so reading 1234 proves a rebuild.
    // The pointer is fetched again because waking replaces the field, and the unchanged count
    // shows that the old one was released.
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    field = map.GetNxHeightField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1234.0f, field->getHeight(7, 19));
    EXPECT_EQ(before + 1, sdk.getNbHeightFields());

    map.CleanupNx();
    EXPECT_EQ(before, sdk.getNbHeightFields());
    // Makes a field again after the cleanup, so that destroying the asset has one to release.
    ASSERT_NE(nullptr, map.GetNxHeightField());
    DestroySingleObject(&data);
    EXPECT_EQ(before, sdk.getNbHeightFields()) << "the asset releases its field";
}
