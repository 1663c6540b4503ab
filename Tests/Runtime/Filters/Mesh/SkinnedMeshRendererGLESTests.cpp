// Skinned mesh renderers deformed on the CPU and drawn by the real OpenGL ES 2.0 and 3.0 devices:
// a two-bone strip bent by 90 degrees and a blend shape at half weight, read back as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using QuarnTest::RGBA8;

class SkinnedRendererGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_SkinnedMeshRenderer();
        m_Engine = std::make_unique<ScopedEngine>(EngineBootstrapOptions());
        GfxDeviceGLESFixture::SetUp();
        CreateJobScheduler();
    }
    void TearDown() override
    {
        DestroyJobScheduler();
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }

    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh.SetVertices(positions.data(), int(positions.size()));
        mesh.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
        return mesh;
    }

    SkinnedMeshRenderer& NewRenderer(Mesh& mesh)
    {
        Quarn::GameObject& gameObject = NewGameObject("Skinned");
        SkinnedMeshRenderer& renderer = AddComponentOfClass<SkinnedMeshRenderer>(gameObject, ClassID_SkinnedMeshRenderer);
        renderer.SetMesh(PPtr<Mesh>(&mesh));
        return renderer;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_P(SkinnedRendererGLESTests, ABentTwoBoneStripAndAHalfWeightBlendShapeShowTheirMovedPixels)
{
    // A strip along x from -0.75 to 0.75, y -0.25..0.25, in two quads; the joint at x = 0. The
    // outer column follows bone 1, which turns by 90 degrees about the joint: the second quad
    // points up instead of right.
    Mesh& strip = NewMesh({{-0.75f, -0.25f, 0}, {-0.75f, 0.25f, 0}, {0, -0.25f, 0}, {0, 0.25f, 0}, {0.75f, -0.25f, 0}, {0.75f, 0.25f, 0}},
                          {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3});
    const Matrix4x4f bindPoses[2];
    strip.SetBindPoses(bindPoses, 2);
    std::vector<BoneInfluence> weights;
    for (int v = 0; v < 6; ++v)
        weights.push_back(BoneInfluence{{1, 0, 0, 0}, {v >= 4 ? 1 : 0, 0, 0, 0}});
    ASSERT_TRUE(strip.SetBoneWeights(weights.data(), 6));
    SkinnedMeshRenderer& bent = NewRenderer(strip);
    dynamic_array<PPtr<Transform> > bones(kMemDynamicArray);
    for (int b = 0; b < 2; ++b)
    {
        Quarn::GameObject& bone = NewGameObject("Bone");
        if (b == 1)
            bone.GetComponentTransform().SetLocalRotationSafe(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
        bones.push_back(PPtr<Transform>(&bone.GetComponentTransform()));
    }
    bent.SetBones(bones);
    bent.SetQuality(4);

    // A square at x -0.75..-0.25, y -0.75..-0.25 whose right edge the shape moves by (1, 0, 0).
    Mesh& square = NewMesh({{-0.75f, -0.75f, 0}, {-0.25f, -0.75f, 0}, {-0.25f, -0.25f, 0}, {-0.75f, -0.25f, 0}}, {0, 1, 2, 0, 2, 3});
    BlendShapeData shapes;
    for (uint32_t v : {1u, 2u})
    {
        BlendShapeVertex offset;
        offset.vertex = Vector3f(1, 0, 0);
        offset.index = v;
        shapes.vertices.push_back(offset);
    }
    BlendShape frame;
    frame.vertexCount = 2;
    shapes.shapes.push_back(frame);
    shapes.fullWeights.push_back(1);
    BlendShapeChannel channel;
    channel.name.assign("stretch", kMemGeometry);
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    square.SetBlendShapeData(shapes);
    SkinnedMeshRenderer& stretched = NewRenderer(square);
    stretched.SetBlendShapeWeight(0, 0.5f);

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    ASSERT_NE(bent.GetVBO(), nullptr);
    ASSERT_NE(stretched.GetVBO(), nullptr);

    auto program = MakeColorProgram();
    ClearTo(0, 0, 0, 1);
    IdentityMatrices();
    for (SkinnedMeshRenderer* renderer : {&bent, &stretched})
    {
        UseProgram(*program, 1, 0, 0, 1);
        SetupObjectMatrix(Matrix4x4f::identity, 0);
        renderer->Render(0, *program->output.GetChannelAssigns());
    }
    const RGBA8 red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // Pixel p covers clip coordinate (p + 0.5) / 16 - 1.
    EXPECT_EQ(ReadPixel(8, 16), red);   // the first quad stays
    EXPECT_EQ(ReadPixel(16, 23), red);  // the second quad now points up...
    EXPECT_EQ(ReadPixel(24, 16), black); // ...and no longer right
    EXPECT_EQ(ReadPixel(17, 7), red);   // the square's right edge moved from -0.25 to 0.25
    EXPECT_EQ(ReadPixel(20, 7), black);
    EXPECT_EQ(ReadPixel(4, 7), red);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, SkinnedRendererGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
