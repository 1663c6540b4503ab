// The tree database: render data derived from each prototype's prefab (sizes, material copies,
// billboard shaders, colours and cut-offs, the problems logged), and the repair of stored trees.
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Lets the class under the camera's ID hear the terrain change message with its int value, which
// the tests read back as probe events.
void RegisterTreeProbeMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Camera, kTerrainChanged, &ProbeMessageCallback, ClassID_int);
}

// Sets up a TerrainData named Forest with one listening user, and a script mapper that holds only
// the shaders a test adds. Tests fill the stored prototypes or trees, run a refresh, a validation
// or an addition, then check the derived data, the log and the messages heard.
class TreeDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe takes the place of the camera class. Both class registrations come before the
        // engine starts, as its options list their IDs.
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour, &RegisterTreeProbeMessages);
        RegisterClass_TerrainData();
        SetGfxDevice(&m_Device);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_Camera, ClassID_TerrainData}));
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        // Shader lookups by name go through the manager in this slot, so a billboard dependency
        // can resolve to a shader the test has added.
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        m_Data->SetName("Forest");
        Quarn::GameObject& user = NewGameObject("user");
        AddComponentOfClass(user, ClassID_Camera);
        // Change messages go to the asset's users. Without this one the probe log would stay empty
        // whatever the database sends.
        m_Data->AddUser(&user);
    }
    void TearDown() override
    {
        // The slot is emptied first, so it does not keep pointing at the mapper while the engine
        // shuts down.
        SetManagerPtrInContext(kScriptMapper, nullptr);
        m_Engine.reset();
        SetGfxDevice(nullptr);
    }

    // The leading scope operator is needed: inside the class this member hides the free function
    // of the same name.
    Shader& NewShader(const std::string& text, const char* registeredName = nullptr) { return ::NewShader(*m_Mapper, text, registeredName); }
    // A prefab with a mesh of the bounds and a renderer of the materials (null entries stay empty).
    static Quarn::GameObject& NewPrefab(const char* name, const AABB& bounds, const std::vector<Quarn::Material*>& materials,
                                        bool withRenderer = true)
    {
        Quarn::GameObject& prefab = NewGameObject(name);
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh.Reset();
        // The mesh gets bounds but no vertices, so the sizes derived from the prefab can come only
        // from the bounds.
        mesh.SetBounds(bounds);
        AddComponentOfClass<MeshFilter>(prefab, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&mesh));
        // Without a renderer the prefab still has its mesh filter, which is how the Bare prefab is
        // made.
        if (withRenderer)
        {
            MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(prefab, ClassID_MeshRenderer);
            // The slots are created first, then filled by index.
            renderer.SetMaterialCount(int(materials.size()));
            for (size_t i = 0; i < materials.size(); ++i)
                renderer.SetMaterial(PPtr<Quarn::Material>(materials[i]), int(i));
        }
        return prefab;
    }
    // Adds only the stored description of a prototype. Its derived counterpart, with sizes and
    // material copies, appears when RefreshPrototypes runs.
    void AddPrototype(Quarn::GameObject* prefab, float bendFactor = 0.25f)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<Quarn::GameObject>(prefab);
        prototype.bendFactor = bendFactor;
        m_Data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
};

// Bark has both properties that the derived data reads, and names its billboard shader as a
// dependency.
const char kBarkText[] = "Shader \"Bark\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Cutoff (\"A\", Range(0, 1)) = 0.5 } "
                         "Dependency \"BillboardShader\" = \"Bark Billboard\" SubShader { Pass { } } }";
const char kBillboardText[] = "Shader \"Bark Billboard\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }";
// Plain has no colour, no cut-off and no dependency, so it exercises the fallback for all three.
const char kPlainText[] = "Shader \"Plain\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }";
} // namespace

// Checks the measured sizes, the two sets of material copies and the values taken from the source
// materials, then that a second refresh destroys the earlier copies.
TEST_F(TreeDatabaseTest, PrototypesMeasureTheirMeshAndCopyEveryMaterial)
{
    Shader& billboard = NewShader(kBillboardText, "Bark Billboard");
    Shader& bark = NewShader(kBarkText, "Bark");
    Shader& plain = NewShader(kPlainText, "Plain");
    Quarn::Material& leaves = *Quarn::Material::CreateMaterial(bark, 0);
    leaves.SetFloat(Name("_Cutoff"), 0.25f);
    leaves.SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    Quarn::Material& trunk = *Quarn::Material::CreateMaterial(plain, 0);
    // The bounds are a centre and extents. Oak is 2 * 5 = 10 high, of which 5 lie above the pivot.
    // Its farthest side face is 2 away, so the width is 2 * 1.9 = 3.8 and the aspect ratio 3.8 /
    // 10 = 0.38.
    Quarn::GameObject& oak = NewPrefab("Oak", AABB(Vector3f(0, 0, 0), Vector3f(2, 5, 1)), {&leaves, &trunk});
    AddPrototype(&oak);
    // Off-centre bounds: the width is measured from the pivot to the farthest face.
    Quarn::GameObject& leaning = NewPrefab("Leaning", AABB(Vector3f(-1, 3, 2), Vector3f(1, 4, 2)), {&leaves});
    AddPrototype(&leaning, 0.5f);

    LogCapture log;
    // Drops what the setup may have recorded, so the single event counted below belongs to the
    // refresh.
    ProbeLog().clear();
    m_Data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(std::vector<std::string>{"The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly."},
              log.Messages()) << "only the plain material lacks a billboard shader";
    std::vector<ProbeEvent> heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(1u, heard.size());
    // A refresh announces itself with 8, while adding a tree sends 2.
    EXPECT_EQ(8, heard[0].value);

    const std::vector<TreeDatabase::Prototype*>& prototypes = m_Data->GetTreeDatabase().GetPrototypes();
    ASSERT_EQ(2u, prototypes.size());
    const TreeDatabase::Prototype& p = *prototypes[0];
    EXPECT_EQ(&oak, static_cast<Quarn::GameObject*>(p.prefab));
    EXPECT_FLOAT_EQ(10.0f, p.treeHeight);
    EXPECT_FLOAT_EQ(5.0f, p.treeVisibleHeight);
    EXPECT_FLOAT_EQ(3.8f, p.treeWidth);
    EXPECT_FLOAT_EQ(0.38f, p.treeAspectRatio);
    EXPECT_EQ(0.25f, p.bendFactor);
    EXPECT_EQ((std::vector<float>{2.0f, 1.0f}), p.halfOverCutoff) << "0.5 / 0.25, and 1 without _Cutoff";
    ASSERT_EQ(2u, p.sourceColors.size());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 1), p.sourceColors[0]);
    // The plain shader has no _Color, so the colour falls back to white.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), p.sourceColors[1]);
    ASSERT_EQ(2u, p.materials.size());
    ASSERT_EQ(2u, p.imposterMaterials.size());
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, static_cast<Quarn::Material*>(p.materials[i]));
        ASSERT_NE(nullptr, static_cast<Quarn::Material*>(p.imposterMaterials[i]));
        // Every source material is copied twice, once for the mesh and once for the imposter, so
        // changing the shader of one leaves the other alone.
        EXPECT_NE(p.materials[i], p.imposterMaterials[i]);
        EXPECT_EQ(int(Object::kHideAndDontSave), p.materials[i]->GetHideFlags());
        EXPECT_EQ(int(Object::kHideAndDontSave), p.imposterMaterials[i]->GetHideFlags());
    }
    EXPECT_NE(&leaves, static_cast<Quarn::Material*>(p.materials[0]));
    EXPECT_EQ(0.25f, p.materials[0]->GetFloat(Name("_Cutoff"))) << "a copy of the source";
    EXPECT_EQ(&bark, p.materials[0]->GetShader());
    EXPECT_EQ(&billboard, p.imposterMaterials[0]->GetShader());
    EXPECT_EQ(&plain, p.imposterMaterials[1]->GetShader()) << "no billboard shader: the imposter keeps the source's";

    const TreeDatabase::Prototype& q = *prototypes[1];
    // Here y runs from 3 - 4 = -1 to 3 + 4 = 7: the full height is 8, but only 7 of it stand above
    // the pivot.
    EXPECT_FLOAT_EQ(8.0f, q.treeHeight);
    EXPECT_FLOAT_EQ(7.0f, q.treeVisibleHeight);
    EXPECT_FLOAT_EQ(4.0f * 1.9f, q.treeWidth) << "z reaches 4 from the pivot, x only 2";
    EXPECT_EQ(0.5f, q.bendFactor);

    // Out of range: true and nothing touched.
    TreeDatabase::Prototype& editable = *prototypes[0];
    const PPtr<Quarn::Material> first = editable.materials[0];
    // These are the nearest indices on either side of the valid range of 0 and 1.
    for (int index : {-1, 2})
        EXPECT_TRUE(editable.SetMaterial(index, &trunk));
    EXPECT_EQ(first, editable.materials[0]);
    EXPECT_EQ(2u, editable.materials.size());

    // A refresh replaces the copies: the old ones are destroyed.
    const int oldCopy = first.GetInstanceID();
    m_Data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(oldCopy));
}

// Covers four broken prototypes: a destroyed prefab, one without a renderer, one with a destroyed
// material, and none at all. Each logs one message and still keeps its place in the list.
TEST_F(TreeDatabaseTest, BrokenPrefabsAreLoggedAndLeaveTheirPrototypeEmpty)
{
    Shader& bark = NewShader(kBarkText, "Bark");
    NewShader(kBillboardText, "Bark Billboard");
    Quarn::Material& leaves = *Quarn::Material::CreateMaterial(bark, 0);
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Quarn::GameObject& gone = NewPrefab("Gone", bounds, {&leaves});
    // Taken before the destruction, so the ID survives in the reference although the object does
    // not.
    const PPtr<Quarn::GameObject> goneReference(&gone);
    DestroyObjectHighLevel(&gone);
    Quarn::Material& deleted = *Quarn::Material::CreateMaterial(bark, 0);
    Quarn::GameObject& holed = NewPrefab("Holed", bounds, {&leaves, &deleted});
    // Destroyed only after the renderer was given it, which leaves a slot whose reference no
    // longer resolves.
    DestroySingleObject(&deleted);
    Quarn::GameObject& bare = NewPrefab("Bare", bounds, {}, false);

    // Filled in by hand because AddPrototype starts from a pointer, and there is no live object
    // left to point at.
    TreePrototype missing;
    missing.prefab = goneReference;
    m_Data->GetTreeDatabase().GetTreePrototypes().push_back(missing);
    AddPrototype(&bare);
    AddPrototype(&holed);
    AddPrototype(nullptr);

    LogCapture log;
    m_Data->GetTreeDatabase().RefreshPrototypes();
    const std::string missingText = "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Forest asset in "
                                    "a scene and make it reference only tree prefabs that exist.";
    // Messages come in the order of the prototypes. An empty reference and one to a destroyed
    // prefab give the same text, which names the asset and not the prefab.
    EXPECT_EQ((std::vector<std::string>{missingText, "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer",
                                        "The tree Holed couldn't be instanced because one of the materials is missing", missingText}),
              log.Messages());
    const std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(LogType_Error, entries[0].type);
    // A missing prefab is an error tied to the terrain asset, as there is no prefab to point at. A
    // prefab that exists but cannot be used gives a warning tied to the prefab itself.
    EXPECT_EQ(m_Data->GetInstanceID(), entries[0].objectInstanceID);
    EXPECT_EQ(LogType_Warning, entries[1].type);
    EXPECT_EQ(bare.GetInstanceID(), entries[1].objectInstanceID);

    const std::vector<TreeDatabase::Prototype*>& prototypes = m_Data->GetTreeDatabase().GetPrototypes();
    // Broken prototypes are not dropped. Trees refer to prototypes by index, so leaving one out
    // would shift all those after it.
    ASSERT_EQ(4u, prototypes.size());
    EXPECT_EQ(goneReference.GetInstanceID(), prototypes[0]->prefab.GetInstanceID()) << "kept even when it does not resolve";
    for (const TreeDatabase::Prototype* p : prototypes)
    {
        EXPECT_TRUE(p->materials.empty());
        EXPECT_TRUE(p->imposterMaterials.empty());
        // A prototype that could not be built keeps a height and aspect ratio of 1, not 0.
        EXPECT_EQ(1.0f, p->treeHeight);
        EXPECT_EQ(1.0f, p->treeAspectRatio);
    }
    EXPECT_EQ(nullptr, static_cast<Mesh*>(prototypes[1]->mesh));
    EXPECT_NE(nullptr, static_cast<Mesh*>(prototypes[2]->mesh)) << "the mesh is set before the materials are checked";
}

// Stores seven trees with positions, indices and scales out of range, and checks which of them
// survive the repair and with what values.
TEST_F(TreeDatabaseTest, ValidationClampsPositionsAndRemovesBadIndicesWithOneErrorEach)
{
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    // Three stored prototypes make 0 to 2 the valid indices. They need no prefabs, as the check
    // depends only on their number.
    trees.GetTreePrototypes().resize(3);
    const struct
    {
        Vector3f position;
        int index;
    } stored[] = {
        {Vector3f(1.3f, 0.5f, -0.2f), 0}, {Vector3f(0.5f, 0.5f, 0.5f), 7}, {Vector3f(0.5f, 0.5f, 0.5f), 7},
        {Vector3f(0.25f, -4, 0.75f), 2},  {Vector3f(0.5f, 0.5f, 0.5f), -1}, {Vector3f(0.5f, 2, 0.5f), 1},
        // NaN goes to 0 like a negative value.
        {Vector3f(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()),
         0},
    };
    for (const auto& s : stored)
    {
        TreeInstance tree;
        tree.position = s.position;
        tree.index = s.index;
        tree.widthScale = 0.75f;
        tree.heightScale = 1.25f;
        trees.GetInstances().push_back(tree);
    }
    // Scales that are not finite become 1; the others stay.
    trees.GetInstances()[3].widthScale = std::numeric_limits<float>::quiet_NaN();
    // Tree 3 now has two scales that are not finite and tree 6 has one, so the repair must treat
    // width and height separately.
    trees.GetInstances()[3].heightScale = -std::numeric_limits<float>::infinity();
    trees.GetInstances()[6].widthScale = std::numeric_limits<float>::infinity();
    LogCapture log;
    ProbeLog().clear();
    m_Data->CheckConsistency();
    // Three trees are bad, but index 7 occurs twice and is reported once. The messages go by
    // ascending index, so -1 comes first although a tree with 7 is stored before it.
    EXPECT_EQ((std::vector<std::string>{"Tree removed: invalid prototype index -1", "Tree removed: invalid prototype index 7"}), log.Messages());
    const std::vector<TreeInstance>& kept = trees.GetInstances();
    // Stored trees 0, 3, 5 and 6 remain, in their old order.
    ASSERT_EQ(4u, kept.size());
    EXPECT_EQ(Vector3f(1, 0.5f, 0), kept[0].position);
    EXPECT_EQ(Vector3f(0.25f, 0, 0.75f), kept[1].position);
    EXPECT_EQ(2, kept[1].index);
    EXPECT_EQ(Vector3f(0.5f, 1, 0.5f), kept[2].position);
    EXPECT_EQ(1, kept[2].index);
    // Each component is clamped to 0 to 1 on its own: NaN becomes 0, positive infinity 1 and
    // negative infinity 0.
    EXPECT_EQ(Vector3f(0, 1, 0), kept[3].position);
    // The second pair is stored tree 3, with both scales replaced. The last is stored tree 6,
    // where only the width was infinite and the height keeps 1.25.
    const std::pair<float, float> scales[] = {{0.75f, 1.25f}, {1.0f, 1.0f}, {0.75f, 1.25f}, {1.0f, 1.25f}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(scales[i].first, kept[i].widthScale) << i;
        EXPECT_EQ(scales[i].second, kept[i].heightScale) << i;
    }
    EXPECT_TRUE(ProbeEvents("message:OnTerrainChanged").empty()) << "validation alone announces nothing";
}

// An added tree gets its height from the terrain under it, whatever y it came with, and the
// addition is announced once.
TEST_F(TreeDatabaseTest, AnAddedTreeStandsOnTheSlopeAtItsGroundHeightOverTheTerrainHeight)
{
    // Rising along x and, less, along z: 33 × 33 samples, 64 × 200 × 64 units.
    std::vector<int16_t> heights(33 * 33);
    // The highest sample is 900 * 32 + 100 * 32 = 32000, which still fits int16_t.
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
            heights[size_t(x * 33 + z)] = int16_t(900 * x + 100 * z);
    m_Data->GetHeightmap().SetData(1, Vector3f(2, 200, 2), heights);
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    trees.GetTreePrototypes().resize(1);
    ProbeLog().clear();
    TreeInstance tree;
    // The y of 0.95 is far from the ground at this spot, so the test fails if the given height is
    // kept.
    tree.position = Vector3f(0.3f, 0.95f, 0.6f);
    ASSERT_TRUE(trees.AddTree(tree));
    // Sample (9.6, 19.2): dx 0.6 > dz 0.2, so the (x, z)-(x+1, z)-(x+1, z+1) triangle.
    const float ground = (900 * 9 + 100 * 19 + 0.6f * 900 + 0.2f * 100) / 32766.0f;
    // The samples give 8100 + 1900 + 540 + 20 = 10560, and divided by 32766 that is about 0.322.
    EXPECT_NEAR(ground, trees.GetInstances()[0].position.y, 1e-5f);
    // The height map's own interpolation is in world units, so it is divided by the terrain height
    // of 200 before it is compared with the normalised position.
    EXPECT_NEAR(m_Data->GetHeightmap().GetInterpolatedHeight(0.3f, 0.6f) / 200, trees.GetInstances()[0].position.y, 1e-6f);
    std::vector<ProbeEvent> heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(2, heard[0].value);
}
