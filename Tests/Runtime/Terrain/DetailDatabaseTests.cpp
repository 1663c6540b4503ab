// The detail database: prototype meshes and their texture atlas (also packed on a loading thread),
// the rejected prototypes, and the patch meshes generated from the density map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Xorshift128.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// The single 2D property has the name that Textured() sets, so a material made from this shader
// can carry a texture for the atlas or go without one.
const char kTexturedText[] = "Shader \"Textured\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }";

// Each test runs on a fresh engine, device and terrain, with nothing carried over. A test fills
// the prototype list through the Add helpers, sets counts with Layout(), refreshes the derived
// data with UpdateDetailPrototypesIfDirty() and only then builds patch meshes from it.
class DetailDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The terrain class is registered before the engine starts because the engine's options
        // name its class id.
        RegisterClass_TerrainData();
        SetGfxDevice(&m_Device);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_TerrainData}));
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        m_Data->SetName("Meadow");
        // 33 x 33 samples over 64 x 64 units rising along x, 100 high at full height.
        std::vector<int16_t> heights(33 * 33);
        // x is the major index, so sample (x, z) sits at x * 33 + z. The largest value is 32 * 900
        // + 32 * 50 = 30,400, which still fits int16_t; steeper factors could overflow it.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[size_t(x * 33 + z)] = int16_t(x * 900 + z * 50);
        // A sample spacing of 2 over 32 intervals gives the 64 units. The slope makes the ground
        // height differ between cells, so an instance placed at the wrong spot also gets the wrong
        // height.
        m_Data->GetHeightmap().SetData(1, Vector3f(2, 100, 2), heights);
    }
    void TearDown() override
    {
        // The engine goes first, while the recording device is still installed. The global device
        // pointer is cleared afterwards, because m_Device dies with the fixture and the pointer
        // would dangle.
        m_Engine.reset();
        SetGfxDevice(nullptr);
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }

    // Makes a square texture of one colour. RGBA32 takes four bytes a texel, so the colour struct
    // is copied over as it is, and UpdateImageData() follows once the raw bytes are complete.
    static Texture2D* Solid(int side, const ColorRGBA32& color)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
        texture->ResizeWithFormat(side, side, kTexFormatRGBA32, false);
        for (int i = 0; i < side * side; ++i)
            std::memcpy(texture->GetRawImageData() + 4 * i, &color, 4);
        texture->UpdateImageData();
        return texture;
    }
    // Appends a prototype that has a texture and no mesh. The returned reference points into the
    // prototype vector, so it is good only until the next prototype is added or the list is
    // cleared. Adding does not mark the database dirty: a new database starts dirty, but after a
    // refresh the caller must call SetDetailPrototypesDirty().
    DetailPrototype& AddGrass(Texture2D* texture, int renderMode = kDetailWaving)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(texture);
        prototype.renderMode = renderMode;
        Details().GetDetailPrototypes().push_back(prototype);
        return Details().GetDetailPrototypes().back();
    }
    // A triangle with UVs, colours and normals as asked, under a renderer of the materials.
    Quarn::GameObject& NewPrefab(const char* name, const std::vector<Quarn::Material*>& materials, bool colors, bool normals,
                                 bool withRenderer = true, bool withFilter = true)
    {
        // The defaults give a prefab that is accepted. The two trailing flags leave out one
        // component each, and a null entry in materials makes a slot without a material, which is
        // how the rejection cases are built.
        Quarn::GameObject& prefab = NewGameObject(name);
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh.Reset();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
        // None of these tints is white and the normals below point along x, so a test can tell
        // copied channels from the white and up values filled in when the mesh has none.
        const ColorRGBA32 tints[3] = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
        const Vector3f sideways[3] = {Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)};
        const uint32_t triangle[3] = {0, 1, 2};
        mesh.SetVertices(positions, 3);
        mesh.SetUv(0, uvs, 3);
        if (colors)
            mesh.SetColors(tints, 3);
        if (normals)
            mesh.SetNormals(sideways, 3);
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        if (withFilter)
            AddComponentOfClass<MeshFilter>(prefab, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&mesh));
        // Without a renderer the materials are ignored, and the mesh filter, if asked for, is
        // already in place.
        if (!withRenderer)
            return prefab;
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(prefab, ClassID_MeshRenderer);
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(PPtr<Quarn::Material>(materials[i]), int(i));
        return prefab;
    }
    // A null texture still yields a valid material. The prototype is then accepted, but has
    // nothing to pack into the atlas.
    Quarn::Material& Textured(Texture2D* texture)
    {
        Quarn::Material& material = *Quarn::Material::CreateMaterial(NewShader(*m_Mapper, kTexturedText), 0);
        material.SetTexture(Name("_MainTex"), texture);
        return material;
    }
    // Setting usePrototypeMesh makes the database read the prefab's mesh instead of making a grass
    // quad. The prefab may be null, which is one of the rejected cases. The returned reference has
    // the same short life as the one from AddGrass().
    DetailPrototype& AddMeshDetail(Quarn::GameObject* prefab, int renderMode = kDetailVertexLit)
    {
        DetailPrototype prototype;
        prototype.prototype = PPtr<Quarn::GameObject>(prefab);
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = renderMode;
        Details().GetDetailPrototypes().push_back(prototype);
        return Details().GetDetailPrototypes().back();
    }
    // patchCount x patchCount patches of 8 x 8 samples; every patch holds the given layers with
    // the same counts per slot.
    void Layout(int patchCount, const std::vector<uint8_t>& layers, const std::vector<uint8_t>& counts)
    {
        // The patch list is replaced after the layout is set, so counts from an earlier call in
        // the same test do not survive.
        Details().SetPatchLayout(patchCount, 8);
        Details().GetPatches().assign(size_t(patchCount * patchCount), DetailPatch());
        for (DetailPatch& patch : Details().GetPatches())
        {
            // Slot s of layerIndices names a prototype, and its 64 counts start at s * 64 in
            // numberOfObjects. Within a slot, row j and column k are at j * 8 + k, so slot 1, row
            // 2, column 5 is entry 85.
            patch.layerIndices = layers;
            patch.numberOfObjects = counts;
        }
    }
    static std::vector<uint8_t> Counts(uint8_t n, int slots = 1) { return std::vector<uint8_t>(size_t(64 * slots), n); }

    // Declared ahead of m_Engine, so it is destroyed after it even if TearDown() has not reset the
    // engine.
    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
};

// Every channel and the indices of a mesh, in one byte string.
std::vector<uint8_t> MeshBytes(const Mesh& mesh)
{
    // Channels are appended one after another in the table's order, whatever their layout in the
    // vertex buffer, so padding and interleaving do not affect the result. Reordering the table
    // would change the digest stored in the patch mesh test.
    std::vector<uint8_t> bytes;
    auto append = [&bytes](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const VertexData& data = mesh.GetVertexData();
    const int n = mesh.GetVertexCount();
    const struct
    {
        int channel;
        size_t size;
    } channels[] = {{kShaderChannelVertex, 12}, {kShaderChannelNormal, 12}, {kShaderChannelColor, 4},
                    {kShaderChannelTexCoord0, 8}, {kShaderChannelTexCoord1, 8}, {kShaderChannelTangent, 16}};
    for (const auto& c : channels)
    {
        // A channel the mesh lacks adds no bytes, since there is no data to iterate over.
        if ((mesh.GetAvailableChannels() & (1u << c.channel)) == 0)
            continue;
        // The iterator is typed as bytes only to find the start of each vertex's element; the size
        // in the table decides how much is copied from there.
        StrideIterator<uint8_t> it = data.MakeStrideIterator<uint8_t>(c.channel);
        for (int v = 0; v < n; ++v, ++it)
            append(&*it, c.size);
    }
    append(mesh.GetIndexBuffer().data(), mesh.GetIndexBuffer().size());
    return bytes;
}

// Folds the bytes into 64 bits, with XOR before the multiplication; the product wraps modulo 2^64,
// which is well defined for unsigned types. The digest expected in the patch mesh test depends on
// these exact constants and this order.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Copies one channel out of the vertex buffer, one value per vertex. T must have the layout stored
// in that channel, because the iterator reinterprets the bytes without converting them.
template<class T>
std::vector<T> Channel(const Mesh& mesh, int channel)
{
    std::vector<T> values(size_t(mesh.GetVertexCount()));
    StrideIterator<T> it = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    for (T& value : values)
        value = *it, ++it;
    return values;
}

// Turns one generator step into a float from 0 to 1, both ends included: the low 23 bits are kept
// and divided by 8388607, the largest value they can hold. It has to repeat the mesh builder's
// arithmetic exactly, since the roots are compared for equality.
float Draw(Xorshift128& random)
{
    return float(random.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
}

// The tests own the meshes that BuildMesh() returns, and engine objects go through
// DestroySingleObject() rather than delete. A null result needs no care, as unique_ptr does not
// call its deleter for it.
struct MeshDeleter
{
    void operator()(Mesh* mesh) const { DestroySingleObject(mesh); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;
} // namespace

// Mixes both kinds of prototype in one list, so an atlas rectangle handed to the wrong index shows
// up as a wrong UV.
TEST_F(DetailDatabaseTest, GrassAndMeshPrototypesDeriveTheirMeshesWithUVsInTheirAtlasRectangles)
{
    Texture2D* red = Solid(8, ColorRGBA32(255, 0, 0, 255));
    Texture2D* blue = Solid(8, ColorRGBA32(0, 0, 255, 255));
    AddGrass(red);
    AddMeshDetail(&NewPrefab("Stone", {&Textured(blue)}, false, false));
    AddGrass(red); // shares the first rectangle
    AddMeshDetail(&NewPrefab("Fern", {&Textured(nullptr)}, true, true));

    // The capture starts before the refresh so that a message logged while packing or deriving
    // meshes is counted.
    LogCapture log;
    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_EQ(0u, log.EntryCount()) << (log.EntryCount() != 0 ? log.Messages()[0] : "");
    EXPECT_FALSE(Details().ArePrototypesDirty());
    ASSERT_NE(nullptr, Details().GetAtlasTexture());

    const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    const DetailPrototype& grass = prototypes[0];
    ASSERT_EQ(4u, grass.vertices.size());
    // Two triangles share the diagonal from corner 0 to corner 2. Those two corners are opposite,
    // so their UVs below give the low and high ends of the rectangle.
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2, 2, 3, 0}), grass.triangles);
    ASSERT_EQ(4u, grass.colors.size());
    // Vertices 0 and 3 are the foot of the quad and 1 and 2 its top. The patch mesh tests rely on
    // the same order.
    const uint8_t alphas[4] = {0, 255, 255, 0};
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(alphas[v], grass.colors[size_t(v)].a) << v;
    EXPECT_TRUE(grass.normals.empty());
    // The quad's corners span its rectangle, which is not empty and lies in the atlas.
    const Vector2f low = grass.uvs[0], high = grass.uvs[2];
    EXPECT_LT(low.x, high.x);
    EXPECT_LT(low.y, high.y);
    EXPECT_GE(low.x, 0.0f);
    EXPECT_LE(high.y, 1.0f);
    for (const Vector2f& uv : grass.uvs)
    {
        EXPECT_TRUE(uv.x == low.x || uv.x == high.x);
        EXPECT_TRUE(uv.y == low.y || uv.y == high.y);
    }
    EXPECT_EQ(grass.uvs, prototypes[2].uvs) << "one texture, one rectangle";

    const DetailPrototype& stone = prototypes[1];
    ASSERT_EQ(3u, stone.vertices.size());
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2}), stone.triangles);
    for (size_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), stone.colors[v]) << "no colours: white";
        EXPECT_EQ(Vector3f(0, 1, 0), stone.normals[v]) << "no normals: up";
    }
    // Its own rectangle, apart from the grass's.
    EXPECT_TRUE(stone.uvs[1].x <= low.x || stone.uvs[0].x >= high.x || stone.uvs[2].y <= low.y || stone.uvs[0].y >= high.y);
    // The triangle's own U runs from 0 to 1 between these vertices, so equal values here would
    // mean it was scaled into a rectangle without width.
    EXPECT_LT(stone.uvs[0].x, stone.uvs[1].x);

    const DetailPrototype& fern = prototypes[3];
    // The prefab's colours and normals come through unchanged when the mesh has them.
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), fern.colors[0]);
    EXPECT_EQ(Vector3f(1, 0, 0), fern.normals[2]);
    for (const Vector2f& uv : fern.uvs)
        EXPECT_EQ(Vector2f(0, 0), uv) << "no texture to pack: the empty rectangle";

    // A second request finds nothing dirty: the derived data is not rebuilt.
    Details().GetDetailPrototypes()[0].vertices.clear();
    // The emptied vertex list serves as a marker: a rebuild would fill it with four vertices
    // again. Editing the vector directly leaves the dirty flag alone, so this call must leave it
    // empty.
    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_TRUE(Details().GetDetailPrototypes()[0].vertices.empty());
    Details().SetDetailPrototypesDirty();
    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_EQ(4u, Details().GetDetailPrototypes()[0].vertices.size());
}

// Each case puts one bad prototype between two good ones and expects exactly one message, no
// derived data at index 1, and usable quads on either side.
TEST_F(DetailDatabaseTest, RejectedPrototypesAreLoggedAndTheOthersKeepTheirDataAndRectangles)
{
    Texture2D* green = Solid(4, ColorRGBA32(0, 255, 0, 255));
    Quarn::Material& material = Textured(Solid(4, ColorRGBA32(9, 9, 9, 255)));
    // Replaces the prefab's mesh with one that is complete up to a given stage: 0 is no mesh, 1 an
    // empty mesh, 2 has vertices, 3 has vertices and UVs but no triangles. Each stage passes the
    // checks before it, so the message shows which check stopped it.
    auto emptied = [&](const char* name, int what) -> Quarn::GameObject& {
        Quarn::GameObject& prefab = NewPrefab(name, {&material}, false, false);
        MeshFilter& filter = *prefab.QueryComponent<MeshFilter>();
        if (what == 0)
            filter.SetSharedMesh(PPtr<Mesh>());
        else
        {
            Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
            mesh.Reset();
            const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
            const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
            if (what >= 2)
                mesh.SetVertices(positions, 3);
            if (what >= 3)
                mesh.SetUv(0, uvs, 3);
            filter.SetSharedMesh(PPtr<Mesh>(&mesh));
        }
        return prefab;
    };
    const struct
    {
        // The prototype is added through a stored function because the list is cleared at the
        // start of each round. Adding it while the table is built would put the entries in the
        // list too early and lose them.
        std::function<void()> add;
        const char* message;
    } cases[] = {
        {[&] { AddMeshDetail(&NewPrefab("Pair", {&material, &material}, false, false)); }, "Pair must have exactly one material."},
        {[&] { AddMeshDetail(&NewPrefab("Bare", {&material}, false, false, false)); }, "Missing renderer Bare"},
        {[&] { AddMeshDetail(&NewPrefab("Unpainted", {nullptr}, false, false)); }, "Missing material Unpainted"},
        {[&] { AddMeshDetail(&NewPrefab("Unfiltered", {&material}, false, false, true, false)); }, "Missing mesh filter Unfiltered"},
        {[&] { AddMeshDetail(&emptied("Meshless", 0)); }, "Missing mesh Meshless"},
        {[&] { AddMeshDetail(&emptied("Empty", 1)); }, "No vertices available Empty"},
        {[&] { AddMeshDetail(&emptied("Unmapped", 2)); }, "No uvs available Unmapped"},
        {[&] { AddMeshDetail(&emptied("Loose", 3)); }, "No triangles available Loose"},
        {[&] { AddMeshDetail(nullptr); }, "Missing prototype"},
        {[&] {
             // The prototype has neither a texture nor the mesh flag, only a game object, and that
             // object's name appears in the message.
             DetailPrototype& prototype = AddGrass(nullptr);
             prototype.prototype = PPtr<Quarn::GameObject>(&NewGameObject("Bush"));
         },
         "Missing prototype Bush"},
        {[&] { AddMeshDetail(&NewPrefab("Rock", {&material}, false, false), kDetailBillboard); },
         "Rock is a mesh detail in billboard mode, which expands grass quads only."},
        {[&] { AddGrass(green, kDetailVertexLit); }, "Grass detail 1 is in vertex-lit mode, which needs a mesh with normals."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        Details().GetDetailPrototypes().clear();
        AddGrass(green);
        c.add();
        AddGrass(green);
        // The refresh of the previous round cleared the flag, so without this call the new list
        // would not be processed and nothing would be logged.
        Details().SetDetailPrototypesDirty();
        LogCapture log;
        Details().UpdateDetailPrototypesIfDirty();
        // A fatal check, because the next line reads the first message. The exact count also
        // catches a prototype reported twice and a complaint about its good neighbours.
        ASSERT_EQ(1u, log.EntryCount());
        EXPECT_EQ(c.message, log.Messages()[0]);
        const std::vector<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
        const DetailPrototype& rejected = prototypes[1];
        EXPECT_TRUE(rejected.vertices.empty() && rejected.uvs.empty() && rejected.colors.empty() && rejected.triangles.empty());
        // The entry after the rejected one matters most: if rejected prototypes were skipped
        // without keeping their place, its rectangle would come from the wrong index.
        for (size_t i : {size_t(0), size_t(2)})
        {
            EXPECT_EQ(4u, prototypes[i].vertices.size());
            EXPECT_LT(prototypes[i].uvs[0].x, prototypes[i].uvs[2].x) << "a real rectangle";
        }
    }
}

TEST_F(DetailDatabaseTest, NoPrototypesStillMakeTheSmallAtlas)
{
    // A new database counts as dirty, so the first refresh does its work even with an empty list
    // and leaves a registered 2 x 2 texture rather than a null atlas.
    ASSERT_TRUE(Details().ArePrototypesDirty());
    Details().UpdateDetailPrototypesIfDirty();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(2, atlas->GetDataWidth());
    EXPECT_EQ(2, atlas->GetDataHeight());
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_FALSE(Details().ArePrototypesDirty());
}

TEST_F(DetailDatabaseTest, AnAtlasPackedOnTheLoadingThreadIsRegisteredWithoutPackingAgain)
{
    Texture2D* red = Solid(4, ColorRGBA32(255, 0, 0, 255));
    AddGrass(red);
    // The preload list has one entry per prototype, in the same order, which the packing on the
    // other thread requires before it makes an atlas.
    Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(red));
    std::thread loader([this] { Details().GenerateTextureAtlasThreaded(); });
    // The thread is joined before anything is read, so the test shows that packing works off the
    // main thread without touching the database from two threads at once.
    loader.join();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    // An instance id of 0 means the atlas exists but is not yet registered as an object. The
    // refresh on the main thread does that, and the id checked after it is no longer 0.
    EXPECT_EQ(0, atlas->GetInstanceID());
    ASSERT_EQ(1u, Details().GetAtlasRects().size());
    // Taken by value so that the comparison at the end uses the loader's rectangle even if the
    // refresh changes the list.
    const RectT<float> rect = Details().GetAtlasRects()[0];

    // A repack would see the texture's new colour.
    std::memcpy(red->GetRawImageData(), "\0\0\xff\xff", 4);
    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_EQ(atlas, Details().GetAtlasTexture());
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_EQ(Object::kHideAndDontSave, int(atlas->GetHideFlags()));
    // The source's first texel now reads 0, 0, 255, 255, which is blue, so red here proves the
    // loader's pixels were kept. The atlas may use either byte order: opaque red is 255, 0, 0, 255
    // in RGBA32 and 255, 255, 0, 0 in ARGB32, where alpha comes first.
    const uint8_t* texel = atlas->GetRawImageData();
    const bool argb = atlas->GetTextureFormat() == kTexFormatARGB32;
    EXPECT_EQ(std::vector<uint8_t>(argb ? std::vector<uint8_t>{255, 255, 0, 0} : std::vector<uint8_t>{255, 0, 0, 255}),
              std::vector<uint8_t>(texel, texel + 4))
        << "still red";
    // The quad takes its UVs from the rectangle computed on the loading thread, corner 0 at its
    // origin and corner 2 at the far end.
    const DetailPrototype& grass = Details().GetDetailPrototypes()[0];
    EXPECT_EQ(Vector2f(rect.x, rect.y), grass.uvs[0]);
    EXPECT_EQ(Vector2f(rect.x + rect.width, rect.y + rect.height), grass.uvs[2]);
}

TEST_F(DetailDatabaseTest, APreloadListThatDoesNotResolveOrFitLeavesThePackingToTheFirstRefresh)
{
    Texture2D* red = Solid(4, ColorRGBA32(255, 0, 0, 255));
    AddGrass(red);
    AddGrass(red);
    // With two prototypes, the first list has the right length but a null second entry, and the
    // second list is one entry short. Either one must stop the loader from making an atlas at all,
    // rather than a partial one.
    const std::vector<std::vector<PPtr<Texture2D> > > lists = {{PPtr<Texture2D>(red), PPtr<Texture2D>()},
                                                                {PPtr<Texture2D>(red)}};
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.size());
        Details().GetPreloadTextureAtlasData() = list;
        std::thread loader([this] { Details().GenerateTextureAtlasThreaded(); });
        loader.join();
        EXPECT_EQ(nullptr, Details().GetAtlasTexture());
    }
    // The failed attempts leave the database dirty, so the normal refresh packs from the
    // prototypes themselves and gives the second one a real rectangle too.
    Details().UpdateDetailPrototypesIfDirty();
    ASSERT_NE(nullptr, Details().GetAtlasTexture());
    EXPECT_NE(0, Details().GetAtlasTexture()->GetInstanceID());
    EXPECT_LT(Details().GetDetailPrototypes()[1].uvs[0].x, Details().GetDetailPrototypes()[1].uvs[2].x);
}

TEST_F(DetailDatabaseTest, PatchMeshesAreTheSameWhateverWasGeneratedBefore)
{
    AddGrass(Solid(4, ColorRGBA32(255, 0, 0, 255)));
    // The fern is set to waving mode so that both layers go into the same mesh, one as a quad
    // without normals and one as a triangle with them.
    AddMeshDetail(&NewPrefab("Fern", {&Textured(nullptr)}, true, true), kDetailWaving);
    std::vector<uint8_t> counts = Counts(0, 2);
    // Every fifth cell of the two slots gets 1 to 7 instances: entry 0 gets 1, entry 5 gets 6 and
    // entry 10 gets 4. The rest stay empty.
    for (size_t c = 0; c < counts.size(); c += 5)
        counts[c] = uint8_t(c % 7 + 1);
    Layout(2, {0, 1}, counts);
    Details().UpdateDetailPrototypesIfDirty();
    const Vector3f size = m_Data->GetHeightmap().GetSize();

    MeshPtr first(Details().BuildMesh(1, 0, size, kDetailWaving, 0.75f));
    ASSERT_NE(nullptr, first);
    const std::vector<uint8_t> bytes = MeshBytes(*first);
    // A different patch is built between the two equal requests, so random state or buffers left
    // over from it would make the repeated mesh differ from the first.
    MeshPtr other(Details().BuildMesh(0, 1, size, kDetailWaving, 1.0f));
    MeshPtr again(Details().BuildMesh(1, 0, size, kDetailWaving, 0.75f));
    EXPECT_EQ(bytes, MeshBytes(*again));
    EXPECT_NE(bytes, MeshBytes(*other));
    // Pins the mesh bit for bit. A change to the order of random draws, the placement arithmetic,
    // the tint or the index order changes the digest; the actual value is printed in hex on
    // failure.
    EXPECT_EQ(0x654b6e453e760c6dull, Fnv1a(bytes)) << std::hex << Fnv1a(bytes);
}

TEST_F(DetailDatabaseTest, DensityAndTheVertexCapDecideTheInstanceCounts)
{
    AddGrass(Solid(4, ColorRGBA32(255, 0, 0, 255)));
    Layout(1, {0}, Counts(3));
    Details().UpdateDetailPrototypesIfDirty();
    const Vector3f size = m_Data->GetHeightmap().GetSize();
    // When no instance is placed the result is a null pointer, not an empty mesh, so callers have
    // to check for it.
    EXPECT_EQ(nullptr, Details().BuildMesh(0, 0, size, kDetailWaving, 0.0f));
    EXPECT_EQ(nullptr, Details().BuildMesh(0, 0, size, kDetailBillboard, 1.0f)) << "no prototype of the mode";
    // A patch made in code naming a missing prototype, or short of counts, places nothing.
    Layout(1, {0, 7}, Counts(3, 2));
    // Layer 7 has a full set of counts but there is only one prototype. Its slot is skipped and
    // the valid slot still gives 64 cells * 3 quads * 4 vertices = 768.
    MeshPtr known(Details().BuildMesh(0, 0, size, kDetailWaving, 1.0f));
    ASSERT_NE(nullptr, known);
    EXPECT_EQ(64 * 3 * 4, known->GetVertexCount());
    Layout(1, {0}, Counts(3));
    // Ten counts cannot cover the slot's 64 cells, so the whole slot is dropped, including the
    // cells that do have a count.
    Details().GetPatches()[0].numberOfObjects.resize(10);
    EXPECT_EQ(nullptr, Details().BuildMesh(0, 0, size, kDetailWaving, 1.0f));
    Layout(1, {0}, Counts(3));
    MeshPtr full(Details().BuildMesh(0, 0, size, kDetailWaving, 1.0f));
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(64 * 3 * 4, full->GetVertexCount());
    EXPECT_EQ(64 * 3 * 6, full->GetTotalndexCount());

    // 255 quads a cell would be 65,280 vertices: the cap lets 49 full cells and 5 quads through.
    Layout(1, {0}, Counts(255));
    int vertices = 0, indices = 0;
    // 49 * 255 + 5 = 12,500 quads, at 4 vertices and 6 indices each. The cap cuts within a cell,
    // not only between cells.
    Details().ComputeVertexAndTriangleCount(Details().GetPatches()[0], kDetailWaving, 1.0f, vertices, indices);
    EXPECT_EQ(50000, vertices);
    EXPECT_EQ(75000, indices);
    // The build must stop at the same quad as the count above, or the mesh would have more or
    // fewer vertices than were counted for it.
    MeshPtr capped(Details().BuildMesh(0, 0, size, kDetailWaving, 1.0f));
    ASSERT_NE(nullptr, capped);
    EXPECT_EQ(50000, capped->GetVertexCount());
    EXPECT_EQ(75000, capped->GetTotalndexCount());

    // A NaN density places nothing.
    Layout(1, {0}, Counts(3));
    EXPECT_EQ(nullptr, Details().BuildMesh(0, 0, size, kDetailWaving, NAN));
}

TEST_F(DetailDatabaseTest, EachCellsDitherSetsTheDensityFromWhichItsOneInstanceIsPlaced)
{
    // The 8 x 8 ordered-dither matrix, table row by table row; a cell of sample row j and column k
    // reads row k, column j.
    const int kDither[8][8] = {
        {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
        {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
        {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22},
    };
    AddGrass(Solid(4, ColorRGBA32(255, 0, 0, 255)));
    Layout(1, {0}, Counts(0));
    Details().UpdateDetailPrototypesIfDirty();
    DetailPatch& patch = Details().GetPatches()[0];
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
        {
            SCOPED_TRACE("row " + std::to_string(j) + ", column " + std::to_string(k));
            // Only one cell is non-zero in each round, so the count depends on that cell's dither
            // value alone.
            std::fill(patch.numberOfObjects.begin(), patch.numberOfObjects.end(), uint8_t(0));
            patch.numberOfObjects[size_t(j * 8 + k)] = 1;
            // One instance once density + (dither - 0.5) / 64 reaches 1.
            const float threshold = (64.5f - float(kDither[k][j])) / 64.0f;
            int vertices = 0, indices = 0;
            // For row 0, column 1 the matrix gives 33, so the threshold is 31.5 / 64 = 0.4921875.
            // The margin of 1/256 is a quarter of the step between neighbouring dither values, so
            // even a matrix entry off by one fails.
            Details().ComputeVertexAndTriangleCount(patch, kDetailWaving, threshold + 1.0f / 256, vertices, indices);
            EXPECT_EQ(4, vertices);
            // The outputs still hold the result of the first call, so this also shows that the
            // counts are set anew and not added to.
            Details().ComputeVertexAndTriangleCount(patch, kDetailWaving, threshold - 1.0f / 256, vertices, indices);
            EXPECT_EQ(0, vertices);
        }
}

TEST_F(DetailDatabaseTest, InstancesOfASeededCellLieInItOnTheGroundTintedByTheNoise)
{
    AddGrass(Solid(4, ColorRGBA32(255, 0, 0, 255)), kDetailBillboard);
    AddGrass(Solid(4, ColorRGBA32(0, 255, 0, 255)));
    // Slot 0 (billboards) fills every cell; slot 1 (waving) only row 2, column 5, with 3 grass.
    std::vector<uint8_t> counts = Counts(1, 2);
    std::fill(counts.begin() + 64, counts.end(), uint8_t(0));
    // Slot 1 starts at 64, so row 2, column 5 is entry 64 + 16 + 5 = 85.
    const int cell = 64 + 2 * 8 + 5;
    counts[size_t(cell)] = 3;
    Layout(2, {0, 1}, counts);
    Details().UpdateDetailPrototypesIfDirty();
    const Vector3f size = m_Data->GetHeightmap().GetSize();
    MeshPtr mesh(Details().BuildMesh(1, 1, size, kDetailWaving, 1.0f));
    ASSERT_NE(nullptr, mesh);
    // Three quads of four vertices; the 64 billboards of slot 0 belong to the other mode and must
    // not appear.
    ASSERT_EQ(12, mesh->GetVertexCount());

    const std::vector<Vector2f> roots = Channel<Vector2f>(*mesh, kShaderChannelTexCoord1);
    const std::vector<ColorRGBA32> colors = Channel<ColorRGBA32>(*mesh, kShaderChannelColor);
    const std::vector<Vector3f> positions = Channel<Vector3f>(*mesh, kShaderChannelVertex);
    // The other mode's slot still counts in the cell index of the seed.
    Xorshift128 random;
    // For patch (1, 1) of a 2 x 2 layout this gives 3 * 1013 + 85 = 3,124. Seeding by patch and
    // cell is what makes a cell's instances independent of the other cells and of the build order.
    random.SetSeed((1u * 2u + 1u) * 1013u + uint32_t(cell));
    // One cell as a fraction of the terrain's side: 2 patches of 8 cells.
    const float side = 1.0f / 16.0f;
    const DetailPrototype& grass = Details().GetDetailPrototypes()[1];
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Patch 1 starts at 0.5, so column 5 spans 0.8125 to 0.875 in x and row 2 spans 0.625 to
        // 0.6875 in z. The x draw has to come before the z draw to follow the builder's sequence.
        const float nx = 0.5f + 5 * side + Draw(random) * side;
        const float nz = 0.5f + 2 * side + Draw(random) * side;
        // The value is not needed, but the draw must be made, or the second and third instances
        // would read the stream one step off.
        Draw(random); // the rotation
        // The four vertices of an instance share one root in the second UV set.
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(Vector2f(nx, nz), roots[size_t(i * 4 + v)]);
        EXPECT_GE(nx, 0.5f + 5 * side);
        EXPECT_LT(nz, 0.5f + 3 * side);
        // The foot vertices sit on the interpolated ground.
        const float ground = m_Data->GetHeightmap().GetInterpolatedHeight(nx, nz);
        EXPECT_FLOAT_EQ(ground, positions[size_t(i * 4)].y);
        // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1; noise outside
        // that range is dealt with by the clamp in mix.
        const float h = (PerlinNoise::Noise(size.x * nx * 10, size.z * nz * 10) + 0.69f) / 1.483f;
        // h = 1 gives the healthy colour and h = 0 the dry one; the blend is clamped and then
        // rounded to a byte. With the default reds of 67 and 205 and h = 0.5, the result is 136.
        auto mix = [h](float healthy, float dry) {
            return uint8_t(std::min(std::max(healthy * h + dry * (1 - h), 0.0f), 1.0f) * 255.0f + 0.5f);
        };
        // The top vertex is white: it takes the instance colour itself.
        const ColorRGBA32 expected(mix(grass.healthyColor.r, grass.dryColor.r), mix(grass.healthyColor.g, grass.dryColor.g),
                                   mix(grass.healthyColor.b, grass.dryColor.b), 255);
        EXPECT_EQ(expected, colors[size_t(i * 4 + 1)]);
        // The foot keeps alpha 0 after tinting, since the prototype's own alpha there is 0.
        EXPECT_EQ(0, colors[size_t(i * 4)].a);
    }
}

TEST_F(DetailDatabaseTest, ATintOfNaNOrInfinitiesClampsLikeAnyColour)
{
    AddGrass(Solid(4, ColorRGBA32(255, 255, 255, 255)));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DetailPrototype& grass = Details().GetDetailPrototypes()[0];
    // Both ends of the blend hold the same values, so a finite colour cannot hide them. NaN is put
    // in red and alpha, and the two infinities in green and blue.
    grass.healthyColor = grass.dryColor = ColorRGBAf(nan, inf, -inf, nan);
    std::vector<uint8_t> counts = Counts(0);
    counts[0] = 1;
    Layout(1, {0}, counts);
    Details().UpdateDetailPrototypesIfDirty();
    MeshPtr mesh(Details().BuildMesh(0, 0, m_Data->GetHeightmap().GetSize(), kDetailWaving, 1.0f));
    ASSERT_NE(nullptr, mesh);
    // The top vertex takes the tint itself: NaN and -infinity give 0, +infinity 255.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), Channel<ColorRGBA32>(*mesh, kShaderChannelColor)[1]);
}

TEST_F(DetailDatabaseTest, BillboardsSitAtTheirRootWithTheCornersInTheTangentsAndWidenTheBounds)
{
    DetailPrototype& grass = AddGrass(Solid(4, ColorRGBA32(255, 0, 0, 255)), kDetailBillboard);
    // Equal minimum and maximum take the randomness out of the size, so the corners can be
    // compared exactly. The reference is used before another prototype is added.
    grass.minWidth = grass.maxWidth = 1;
    grass.minHeight = grass.maxHeight = 2;
    std::vector<uint8_t> counts = Counts(0);
    counts[9] = 1;
    Layout(1, {0}, counts);
    Details().UpdateDetailPrototypesIfDirty();
    MeshPtr mesh(Details().BuildMesh(0, 0, m_Data->GetHeightmap().GetSize(), kDetailBillboard, 1.0f));
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(4, mesh->GetVertexCount());
    const std::vector<Vector3f> positions = Channel<Vector3f>(*mesh, kShaderChannelVertex);
    const std::vector<Vector4f> tangents = Channel<Vector4f>(*mesh, kShaderChannelTangent);
    // Offsets from the root in vertex order foot, top, top, foot: half the width of 1 to either
    // side, and 0 or the full height of 2 upwards.
    const Vector4f corners[4] = {Vector4f(-0.5f, 0, 0, 0), Vector4f(-0.5f, 2, 0, 0), Vector4f(0.5f, 2, 0, 0), Vector4f(0.5f, 0, 0, 0)};
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(positions[0], positions[v]);
        EXPECT_EQ(corners[v], tangents[v]) << v;
    }
    // The four positions coincide, so bounds taken from them alone would be a single point. The
    // expected box reaches from the root up to the height of 2, and 2 units to either side in x
    // and z.
    EXPECT_EQ(positions[0] + Vector3f(0, 1, 0), mesh->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(2, 1, 2), mesh->GetBounds().GetExtent());
}

TEST(DetailCopyColor, TintsEachChannel)
{
    const ColorRGBA32 source[2] = {ColorRGBA32(200, 100, 0, 255), ColorRGBA32(1, 2, 3, 4)};
    // Tints are fractions of 255 and the products are rounded: 200 * 127 / 255 is about 99.6 and
    // must give 100, and 100 * 63 / 255 is about 24.7 and must give 25. Truncating would give 99
    // and 24.
    const struct
    {
        ColorRGBA32 tint;
        ColorRGBA32 first;
    } cases[] = {{ColorRGBA32(255, 255, 255, 255), source[0]},
                 {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0)},
                 {ColorRGBA32(127, 63, 255, 0), ColorRGBA32(100, 25, 0, 0)}};
    for (const auto& c : cases)
    {
        ColorRGBA32 out[3] = {};
        // Offset 1 with two colours fills the last two of the three entries; the zeroed first
        // entry shows whether the offset was respected.
        DetailDatabase::CopyColor(source, out, c.tint, 1, 2);
        EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), out[0]) << "before the offset";
        EXPECT_EQ(c.first, out[1]);
    }
}

TEST(DetailPrototype, ANewLayerHoldsTheDefaults)
{
    const DetailPrototype layer;
    // The integer fields are cast to float to share one table; values this small convert exactly,
    // so they can be compared for equality.
    const struct
    {
        const char* name;
        float value, expected;
    } numbers[] = {
        {"min width", layer.minWidth, 1},         {"max width", layer.maxWidth, 2},
        {"min height", layer.minHeight, 1},       {"max height", layer.maxHeight, 2},
        {"noise spread", layer.noiseSpread, 10},  {"bend factor", layer.bendFactor, 1},
        {"lightmap factor", layer.lightmapFactor, 1},
        {"render mode", float(layer.renderMode), 2},
        {"uses the prototype mesh", float(layer.usePrototypeMesh), 0},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.expected, n.value) << n.name;
    // The expected colours are written as divisions by 255 because the comparison is exact;
    // rounded decimals could differ in the last bit.
    EXPECT_EQ(ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1), layer.healthyColor);
    EXPECT_EQ(ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1), layer.dryColor);
    EXPECT_TRUE(layer.prototype.IsNull());
    EXPECT_TRUE(layer.prototypeTexture.IsNull());
}
