/*
 * Tests renderers that are added to the scene from code, for a mesh or for a sprite, and cleared
 * again. The tests add a renderer through the free functions, call Render on it directly and read
 * the calls recorded by the test device. They also cover what links a renderer to its
 * surroundings: the scene node that carries its layer into culling, and the mesh or sprite it
 * draws, which may be destroyed first. The renderers sit in a list of the global scene, so both
 * fixtures empty it after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Runtime/Filters/Mesh/SpriteTestSupport.h"

namespace
{
class IntermediateRendererTest : public MeshFixture
{
protected:
    // Empties the global list before the base class cleans up, so no renderer is left to the next
    // test or outlives what the base fixture tears down.
    void TearDown() override
    {
        Quarn::GetScene().ClearIntermediateRenderers();
        MeshFixture::TearDown();
    }

    // Six vertices in two triangle sub-meshes.
    Mesh& TwoSubMeshes()
    {
        Mesh& mesh = NewMeshWithVertices(6, false);
        mesh.SetSubMeshCount(2);
        const uint32_t first[] = {0, 1, 2};
        const uint32_t second[] = {3, 4, 5};
        mesh.SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh.SetIndices(second, 3, 1, kPrimitiveTriangles);
        return mesh;
    }

    // Keeps the recorded calls that begin with the draw name, in call order. rfind with position 0
    // can match at the start only, which makes it a prefix test.
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("VBO::DrawVBO", 0) == 0)
                draws.push_back(call);
        return draws;
    }

    static IntermediateRenderers& SceneList() { return Quarn::GetScene().GetIntermediateRenderers(); }
};
}

// The renderer reports layer 0 for 40, but the scene node keeps 40, and culling goes by the node.
TEST_F(IntermediateRendererTest, ALayerAbove31IsZeroInTheRendererAndCulledThroughItsNode)
{
    IntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f(), nullptr, PPtr<Quarn::Material>(), 40, true, false, 0, nullptr);
    EXPECT_EQ(renderer->GetLayer(), 0);
    EXPECT_EQ(renderer->GetRendererType(), RendererType(kRendererIntermediate));
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    ASSERT_EQ(SceneList().GetRendererCount(), 1u);
    EXPECT_EQ(SceneList().GetSceneNodes()[0].layer, 40u);

    SceneCullingParameters parameters;
    // All 32 bits are set, yet they stand for layers 0 to 31, so layer 40 is still not admitted.
    parameters.cullingMask = ~0U;
    parameters.renderers[kSceneIntermediateRenderers] = {SceneList().GetBoundingBoxes(), SceneList().GetSceneNodes(),
                                                         int(SceneList().GetRendererCount())};
    CullingOutput output;
    CreateCullingOutput(parameters.renderers, output);
    CullSceneWithoutUmbra(parameters, output);
    EXPECT_EQ(output.visible[kSceneIntermediateRenderers].size, 0);
    // Pairs with CreateCullingOutput above.
    DestroyCullingOutput(output);
}

TEST_F(IntermediateRendererTest, SubMeshOutOfRangeDrawsTheFirstAndBoundsFollowTheMatrix)
{
    Mesh& mesh = TwoSubMeshes();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.0F, 5.0F, 0.0F));
    const ChannelAssigns channels;
    // The mesh has sub-meshes 0 and 1: 5 and -1 lie outside and fall back to 0, while 1 shows that
    // a valid index is kept.
    for (int subMesh : {5, -1, 1})
    {
        IntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(matrix, &mesh, PPtr<Quarn::Material>(), 3, true, true, subMesh, nullptr);
        // Cleared per pass, so the single draw expected below belongs to this renderer.
        m_Device.ClearCalls();
        renderer->Render(7, channels);
        const int expected = subMesh == 1 ? 1 : 0;
        EXPECT_EQ(renderer->GetSubsetIndex(0), expected) << subMesh;
        const SubMesh& drawn = mesh.GetSubMesh(expected);
        ASSERT_EQ(Draws().size(), 1u) << subMesh;
        // Compares the start of the call, up to the first byte and the 3 indices. The space after
        // the 3 keeps a count such as 30 from matching.
        EXPECT_EQ(Draws()[0].rfind("VBO::DrawVBO " + std::to_string(drawn.firstByte) + " 3 ", 0), 0u) << Draws()[0];
    }
    AABB world;
    IntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(matrix, &mesh, PPtr<Quarn::Material>(), 3, true, true, 0, nullptr);
    renderer->GetWorldAABB(world);
    // The matrix moves by 5 along y without rotation or scale, so the world centre is the mesh's
    // own centre plus that offset.
    EXPECT_EQ(world.GetCenter(), mesh.GetBounds().GetCenter() + Vector3f(0.0F, 5.0F, 0.0F));
}

// Both ways of adding a mesh renderer are covered, since either one must drop its mesh pointer
// when the mesh goes away.
TEST_F(IntermediateRendererTest, ADeletedMeshDrawsNothing)
{
    Mesh& mesh = TwoSubMeshes();
    IntermediateRenderer* first =
        AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, PPtr<Quarn::Material>(), 0, true, true, 0, nullptr);
    IntermediateRenderer* second = AddMeshIntermediateRendererWithDistanceSortOrder(
        Matrix4x4f(), &mesh, 12, mesh.GetBounds(), PPtr<Quarn::Material>(), 0, true, true, 1, nullptr);
    EXPECT_EQ(second->GetDistanceSortPriority(), 12);
    // From here on the mesh reference is dead; the renderers remain in the scene list and are
    // still rendered below.
    DestroySingleObject(&mesh);
    m_Device.ClearCalls();
    const ChannelAssigns channels;
    first->Render(0, channels);
    second->Render(0, channels);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(first)->GetMesh(), nullptr);
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(second)->GetMesh(), nullptr);
}

TEST_F(IntermediateRendererTest, ClearingFromAnIndexKeepsTheFrontAndTheFrameEmptiesTheSceneList)
{
    Mesh& mesh = TwoSubMeshes();
    // Holds the first three renderers alone; pointers to the last two would dangle after Clear(3).
    IntermediateRenderer* kept[3] = {};
    for (int i = 0; i < 5; ++i)
    {
        IntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Matrix4x4f(), &mesh, PPtr<Quarn::Material>(), i, true, true, 0, nullptr);
        if (i < 3)
            kept[i] = renderer;
    }
    // Removes from index 3 to the end: of five renderers, 0, 1 and 2 stay, in their order. The
    // layer, set to the loop index, identifies them.
    SceneList().Clear(3);
    ASSERT_EQ(SceneList().GetRendererCount(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(SceneList().GetSceneNodes()[i].renderer, kept[i]);
        EXPECT_EQ(SceneList().GetSceneNodes()[i].layer, uint32_t(i));
    }
    // The destroyed renderers left the mesh's users: a bounds change reaches only the rest.
    mesh.RecalculateBounds();
    Quarn::GetScene().ClearIntermediateRenderers();
    EXPECT_EQ(SceneList().GetRendererCount(), 0u);
    // Now the mesh has no renderer left to inform; a leftover registration would lead to a
    // destroyed object.
    mesh.RecalculateBounds();
}

namespace
{
class SpriteIntermediateRendererTest : public SpriteFixture
{
protected:
    void TearDown() override
    {
        Quarn::GetScene().ClearIntermediateRenderers();
        SpriteFixture::TearDown();
    }

    // Counts calls equal to the whole text, arguments included, unlike the prefix match used for
    // meshes.
    size_t ChunkDraws(const std::string& expected) const
    {
        const std::vector<std::string>& calls = m_Device.Calls();
        return size_t(std::count(calls.begin(), calls.end(), expected));
    }
};

TEST_F(SpriteIntermediateRendererTest, ASpriteDrawsItsQuadWhereItsBoundsAreUntilTheSpriteIsDestroyed)
{
    Texture2D& texture = NewTexture(4, 4);
    Sprite& sprite = NewSprite(&texture, Rectf(0, 0, 4, 4), Vector2f(0.5F, 0.5F));
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.0F, 5.0F, 0.0F));
    IntermediateRenderer* renderer =
        AddSpriteIntermediateRenderer(matrix, &sprite, PPtr<Quarn::Material>(), 40, ColorRGBAf(1, 0, 0, 1), nullptr);
    EXPECT_EQ(renderer->GetLayer(), 0);
    EXPECT_NE(renderer->GetCustomProperties(), nullptr) << "the sprite's texture rides in its own properties";
    AABB world;
    renderer->GetWorldAABB(world);
    // The sprite's bounds are its local box; the renderer adds the translation of 5 along y to the
    // centre and leaves the extent as it is.
    EXPECT_EQ(world.GetCenter(), sprite.GetBounds(Vector2f(0, 0)).GetCenter() + Vector3f(0.0F, 5.0F, 0.0F));
    EXPECT_EQ(world.GetExtent(), sprite.GetBounds(Vector2f(0, 0)).GetExtent());

    const ChannelAssigns channels;
    m_Device.ClearCalls();
    renderer->Render(0, channels);
    // 4 vertices and 6 indices: one quad as two triangles.
    EXPECT_EQ(ChunkDraws("DynamicVBO::DrawChunk " + std::to_string(int(DynamicVBO::kChunkIndexedTriangles)) + " 4 6"), 1u);

    DestroySingleObject(&sprite);
    EXPECT_EQ(static_cast<SpriteIntermediateRenderer*>(renderer)->GetSprite(), nullptr);
    m_Device.ClearCalls();
    renderer->Render(0, channels);
    // Stricter than having no draw: a renderer whose sprite is gone must not touch the device at
    // all.
    EXPECT_TRUE(m_Device.Calls().empty());

    // Without a sprite: a zero box, and nothing drawn.
    IntermediateRenderer* empty =
        AddSpriteIntermediateRenderer(matrix, nullptr, PPtr<Quarn::Material>(), 1, ColorRGBAf(1, 1, 1, 1), nullptr);
    // The variable still holds the sprite's box from above, so a zero extent proves that it was
    // written.
    empty->GetWorldAABB(world);
    EXPECT_EQ(world.GetExtent(), Vector3f(0, 0, 0));
    empty->Render(0, channels);
    EXPECT_TRUE(m_Device.Calls().empty());
}
} // namespace
