// The skinned mesh renderer's per-frame pass on the recording device with real skinning jobs:
// CPU results, the GPU calls in order, fences, bone checks, root matrices, animator poses and
// blend-shape weights. Runs under the thread sanitizer too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Does no work. The device below logs and answers the GPU skinning calls itself, so a renderer
// needs this object merely as a non-null handle, which DeleteGPUSkinningInfo deletes again.
class FakeGPUSkinning : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const BoneInfluence*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinMesh(bool) override {}
};

// Logs the skinning calls in order; hands out GPU skinning objects after refusing the first few.
class SkinningLogDevice : public RecordingGfxDevice
{
public:
    GPUSkinningInfo* CreateGPUSkinningInfo() override
    {
        // Logged before the refusal, so a refused request shows up in the log too. With
        // refuseGPUObjects = 2 the first two requests get null and the third gets an object.
        log.push_back("CreateGPUSkinningInfo");
        if (refuseGPUObjects > 0)
        {
            --refuseGPUObjects;
            return nullptr;
        }
        return new FakeGPUSkinning;
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { delete info; }
    // Not forwarded to the recording device: the log line is the whole effect. The flag prints as
    // 1 or 0.
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool dirty) override
    {
        log.push_back("UpdateSkinSourceData " + std::to_string(dirty));
    }
    void UpdateSkinBonePoses(GPUSkinningInfo*, int count, const Matrix4x4f* poses) override
    {
        log.push_back("UpdateSkinBonePoses " + std::to_string(count));
        // Copied, so a test can look at the matrices after the pass; a later upload replaces them.
        gpuPoses.assign(poses, poses + count);
    }
    void SkinOnGPU(GPUSkinningInfo*, bool last) override { log.push_back("SkinOnGPU " + std::to_string(last)); }
    // This call, SkinMesh and EndSkinning are logged and then forwarded. This class deforms
    // nothing itself, so the vertices and skinning figures that the tests read depend on the base
    // class being called.
    void BeginSkinning(int count) override
    {
        log.push_back("BeginSkinning " + std::to_string(count));
        RecordingGfxDevice::BeginSkinning(count);
    }
    bool SkinMesh(const SkinMeshInfo& info, VBO* vbo) override
    {
        // A null buffer is a legal case: the cloth pass skins into CPU memory and has no vertex
        // buffer to name.
        log.push_back(vbo != nullptr ? "SkinMesh" : "SkinMesh without buffer");
        return RecordingGfxDevice::SkinMesh(info, vbo);
    }
    void EndSkinning() override
    {
        log.push_back("EndSkinning");
        RecordingGfxDevice::EndSkinning();
    }
    // Tells the number the next InsertCPUFence will return without using it up. Starting from 7,
    // the first insert logs and returns 7 and moves on to 8, so the passes of one test carry
    // different fences.
    uint32_t GetNextCPUFence() override { return m_Fence; }
    uint32_t InsertCPUFence() override
    {
        log.push_back("InsertCPUFence " + std::to_string(m_Fence));
        return m_Fence++;
    }

    std::vector<std::string> log;
    std::vector<Matrix4x4f> gpuPoses;
    int refuseGPUObjects = 0;

private:
    uint32_t m_Fence = 7;
};

// Five vertices make the weights t = v / 4 equal 0, 0.25, 0.5, 0.75 and 1. These are exact in
// binary, which lets the tests compare floats for equality.
const int kStripVertices = 5;

// Adds to the mesh fixture what a skinning pass needs: the renderer class, a logging device, a job
// scheduler and player settings with GPU skinning on. The helpers build meshes and bones whose
// skinned positions can be worked out by hand.
class SkinnedMeshRendererTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        // Comes before the base SetUp, which constructs the engine, so the class is registered by
        // the time the engine starts.
        RegisterClass_SkinnedMeshRenderer();
        MeshFixture::SetUp();
        // Replaces the plain recording device that the base SetUp has just made current. The base
        // TearDown sets the device to null, so nothing has to be put back here.
        SetGfxDevice(&m_Skinning);
        CreateJobScheduler();
        m_Settings = static_cast<PlayerSettings*>(Object::Produce(ClassID_PlayerSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
        m_Settings->gpuSkinning = true;
        SetManagerPtrInContext(kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        // Reverses SetUp: the workers stop first, then the settings pointer is cleared, and the
        // engine goes last in the base TearDown. A test that destroys the scheduler itself has to
        // create another before it ends.
        DestroyJobScheduler();
        SetManagerPtrInContext(kPlayerSettings, nullptr);
        MeshFixture::TearDown();
    }

    // Vertices along x (x = index) with normal (0, 0, 1) and tangent (1, 0, 0, -1), one triangle
    // list; two identity bind poses, vertex v weighted (1 - t, t) to bones 0 and 1, t = v / 4.
    Mesh& SkinnedStrip(int32_t secondBone = 1)
    {
        // Made with three vertices for its index list 0, 1, 2; the SetVertices call below then
        // replaces the positions with five. Vertices 3 and 4 belong to no triangle but are skinned
        // like the others.
        Mesh& mesh = NewMeshWithVertices(kStripVertices - 2);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<BoneInfluence> weights;
        for (int v = 0; v < kStripVertices; ++v)
        {
            const float t = float(v) / float(kStripVertices - 1);
            positions.push_back(Vector3f(float(v), 0, 0));
            normals.push_back(Vector3f(0, 0, 1));
            tangents.push_back(Vector4f(1, 0, 0, -1));
            // Weights add up to 1 at each vertex; v = 1 gives (0.75, 0.25). The mesh has two bind
            // poses, so secondBone must be 0 or 1 to be valid, and a test passes 2 or -1 to
            // provoke the error.
            weights.push_back(BoneInfluence{{1 - t, t, 0, 0}, {0, secondBone, 0, 0}});
        }
        mesh.SetVertices(positions.data(), kStripVertices);
        mesh.SetNormals(normals.data(), kStripVertices);
        mesh.SetTangents(tangents.data(), kStripVertices);
        const Matrix4x4f bindPoses[2];
        mesh.SetBindPoses(bindPoses, 2);
        EXPECT_TRUE(mesh.SetBoneWeights(weights.data(), kStripVertices));
        return mesh;
    }

    // Positions and normals (and, when asked, texture coordinates (0.5, 0.5) in the same stream);
    // one channel moving vertex 1 by (0, 2, 0) at full weight 100.
    Mesh& BlendShapeQuad(bool withUv = false)
    {
        // Three vertices at x = 0, 1 and 2, in one triangle. A vertex takes 6 floats in the
        // stream, or 8 with texture coordinates, which sets how many floats the tests read back.
        Mesh& mesh = NewMeshWithVertices(3);
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh.SetNormals(normals, 3);
        const Vector2f uv[3] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        if (withUv)
            mesh.SetUv(0, uv, 3);
        BlendShapeData shapes;
        BlendShapeVertex offset;
        offset.vertex = Vector3f(0, 2, 0);
        offset.index = 1;
        // The shape data is sparse: one offset with its vertex index, one frame that spans one
        // offset, one full weight for that frame and one channel of one frame. The counts have to
        // agree with the lists. A channel weight of 50 against the full weight 100 moves vertex 1
        // by (0, 1, 0).
        shapes.vertices.push_back(offset);
        BlendShape frame;
        frame.vertexCount = 1;
        shapes.shapes.push_back(frame);
        shapes.fullWeights.push_back(100);
        BlendShapeChannel channel;
        channel.name.assign("lift", kMemGeometry);
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        mesh.SetBlendShapeData(shapes);
        return mesh;
    }

    // The parent matters to the animator test, which puts the renderer below the object that
    // carries the animator.
    SkinnedMeshRenderer& NewRenderer(Mesh& mesh, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject("Skinned", parent);
        SkinnedMeshRenderer& renderer = AddComponentOfClass<SkinnedMeshRenderer>(gameObject, ClassID_SkinnedMeshRenderer);
        renderer.SetMesh(PPtr<Mesh>(&mesh));
        return renderer;
    }

    // Bone 0 at the origin, bone 1 at (0, 1, 0).
    void GiveBones(SkinnedMeshRenderer& renderer)
    {
        dynamic_array<PPtr<Transform> > bones(kMemDynamicArray);
        for (int b = 0; b < 2; ++b)
        {
            Quarn::GameObject& bone = NewGameObject(b == 0 ? "Bone0" : "Bone1");
            // With identity bind poses and the renderer at the origin, bone 0 leaves a vertex
            // alone and bone 1 lifts it by 1, so a vertex weighted (1 - t, t) rises by t.
            bone.GetComponentTransform().SetLocalPosition(Vector3f(0, float(b), 0));
            bones.push_back(PPtr<Transform>(&bone.GetComponentTransform()));
        }
        renderer.SetBones(bones);
    }

    // Copies the first floats of stream 0, so the result can be compared with a later pass that
    // writes the same buffer. The renderer must already have a vertex buffer, and the stream must
    // hold at least that many floats, since neither is checked.
    static std::vector<float> StreamFloats(SkinnedMeshRenderer& renderer, int floats)
    {
        const float* data = reinterpret_cast<const float*>(static_cast<BufferedVBO*>(renderer.GetVBO())->GetStreamBuffer(0));
        return std::vector<float>(data, data + floats);
    }

    SkinningLogDevice m_Skinning;
    PlayerSettings* m_Settings = nullptr;
};

// Three renderers share one pass: a boned strip and a blend shape that are refused a GPU object,
// and a boned strip that gets one.
TEST_F(SkinnedMeshRendererTest, OnePassSkinsOnTheCPUAndTheGPUInOrderAndMeshesCarryTheFence)
{
    // Without worker threads the first pass would not exercise the jobs, and the single-threaded
    // repeat at the end would compare like with like.
    ASSERT_GT(GetJobScheduler()->GetThreadCount(), 0);
    Mesh& stripA = SkinnedStrip();
    SkinnedMeshRenderer& bones = NewRenderer(stripA);
    GiveBones(bones);
    bones.SetQuality(2);
    Mesh& quad = BlendShapeQuad();
    SkinnedMeshRenderer& shapes = NewRenderer(quad);
    shapes.SetBlendShapeWeight(0, 50);
    Mesh& stripC = SkinnedStrip();
    SkinnedMeshRenderer& gpu = NewRenderer(stripC);
    GiveBones(gpu);
    gpu.SetQuality(4);
    // The first two renderers get no GPU skinning object.
    m_Skinning.refuseGPUObjects = 2;

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    // Preparation comes first: all three ask for a GPU object and the one that gets it uploads its
    // source. BeginSkinning then counts both kinds, the CPU meshes go before the GPU one, and the
    // fence is inserted after EndSkinning.
    EXPECT_EQ(m_Skinning.log, (std::vector<std::string>{"CreateGPUSkinningInfo", "CreateGPUSkinningInfo",
                                                         "CreateGPUSkinningInfo", "UpdateSkinSourceData 1", "BeginSkinning 3",
                                                         "SkinMesh", "SkinMesh", "UpdateSkinBonePoses 2", "SkinOnGPU 1",
                                                         "EndSkinning", "InsertCPUFence 7"}));
    // Bone 1 lifts each vertex by its weight t; stream 0 holds position, normal, tangent.
    const std::vector<float> skinned = StreamFloats(bones, 10 * kStripVertices);
    for (int v = 0; v < kStripVertices; ++v)
    {
        const float* vertex = &skinned[size_t(v) * 10];
        // Ten floats a vertex: 3 position, 3 normal, 4 tangent. Vertex 2 has t = 0.5 and ends at
        // (2, 0.5, 0); normal and tangent stay because the bones only translate.
        EXPECT_EQ(std::vector<float>(vertex, vertex + 10),
                  (std::vector<float>{float(v), float(v) / 4, 0, 0, 0, 1, 1, 0, 0, -1})) << v;
    }
    // The blend shape at half weight; the other vertices as they were.
    EXPECT_EQ(StreamFloats(shapes, 18), (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1}));
    // The stream mode follows the path taken: no CPU access when the GPU object skins, dynamic
    // when the CPU writes the vertices.
    EXPECT_EQ(gpu.GetVBO()->GetVertexStreamMode(0), kStreamNoCpuAccess);
    EXPECT_EQ(bones.GetVBO()->GetVertexStreamMode(0), kStreamDynamic);
    ASSERT_EQ(m_Skinning.gpuPoses.size(), 2u);
    EXPECT_EQ(m_Skinning.gpuPoses[1].GetPosition(), Vector3f(0, 1, 0));
    // Three renderers were skinned, but the figures hold one mesh of 5 vertices, the size of a
    // strip; the blend-shape mesh with its 3 vertices is not in them.
    EXPECT_EQ(m_Skinning.GetFrameStats().GetSkinStats().meshes, 1);
    EXPECT_EQ(m_Skinning.GetFrameStats().GetSkinStats().vertices, kStripVertices);

    // The CPU-skinned meshes wait on the frame's fence before they change.
    m_Skinning.ClearCalls();
    stripA.WaitOnRenderThreadUse();
    quad.WaitOnRenderThreadUse();
    EXPECT_EQ(m_Skinning.Calls(), (std::vector<std::string>{"WaitOnCPUFence 7", "WaitOnCPUFence 7"}));

    // The same frame on one thread gives the same bytes; the GPU source is not uploaded again.
    DestroyJobScheduler();
    // Cleared so that the second pass is compared alone. Its log has no CreateGPUSkinningInfo: the
    // object is kept, and the two refused renderers do not ask again. Bone poses are sent anew in
    // each pass, and the fence moves on to 8.
    m_Skinning.log.clear();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(StreamFloats(bones, 10 * kStripVertices), skinned);
    // Six floats a vertex here, so index 7 is the y of vertex 1: half of the offset 2.
    EXPECT_EQ(StreamFloats(shapes, 18)[7], 1.0f);
    EXPECT_EQ(m_Skinning.log, (std::vector<std::string>{"BeginSkinning 3", "SkinMesh", "SkinMesh", "UpdateSkinBonePoses 2",
                                                         "SkinOnGPU 1", "EndSkinning", "InsertCPUFence 8"}));
    // TearDown destroys the scheduler again, so there has to be one.
    CreateJobScheduler();
}

TEST_F(SkinnedMeshRendererTest, BoneIndicesOutsideTheBindPosesDropTheRendererWithAnError)
{
    // Valid indices are 0 and 1. The two cases lie just past the end and just below the start, so
    // both bounds are checked.
    for (int32_t secondBone : {2, -1})
    {
        LogCapture log;
        SkinnedMeshRenderer& renderer = NewRenderer(SkinnedStrip(secondBone));
        GiveBones(renderer);
        m_Skinning.log.clear();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Bone influences do not match bones."}) << secondBone;
        ASSERT_EQ(log.Entries().size(), 1u);
        // The error names the renderer as its object, so the message can be traced to the
        // component in the scene.
        EXPECT_EQ(log.Entries()[0].objectInstanceID, renderer.GetInstanceID());
        EXPECT_EQ(renderer.GetVBO(), nullptr);
        // The dropped renderer is not counted in the pass either, and it never got a vertex
        // buffer.
        EXPECT_EQ(std::count(m_Skinning.log.begin(), m_Skinning.log.end(), "BeginSkinning 1"), 0) << secondBone;
        // The renderer stays in the scene for the next round. Disabled, it takes no part in that
        // pass, which must report exactly one error.
        renderer.SetEnabled(false);
    }
}

TEST_F(SkinnedMeshRendererTest, TranslationOnlyRootDropsTheRootsRotation)
{
    // Calls the preparation step directly and looks at the bone matrices, without skinning
    // anything.
    SkinnedMeshRenderer& renderer = NewRenderer(SkinnedStrip());
    Transform& root = renderer.GetGameObject().GetComponentTransform();
    root.SetLocalPosition(Vector3f(1, 0, 0));
    root.SetLocalRotationSafe(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    Quarn::GameObject& bone = NewGameObject("Bone");
    bone.GetComponentTransform().SetLocalPosition(Vector3f(5, 0, 0));
    dynamic_array<PPtr<Transform> > bones(kMemDynamicArray);
    // The mesh has two bind poses and so needs two bones; the same transform serves for both, and
    // only matrix 0 is checked.
    bones.push_back(PPtr<Transform>(&bone.GetComponentTransform()));
    bones.push_back(PPtr<Transform>(&bone.GetComponentTransform()));
    renderer.SetBones(bones);
    struct Case
    {
        int flags;
        Vector3f translation;
    };
    // The bone at (5, 0, 0) is 4 along x from the root at (1, 0, 0). With the flag that offset
    // stays (4, 0, 0). Without it the root's 90 degrees about z are undone as well, which turns
    // the offset to (0, -4, 0).
    for (const Case& c : {Case{SkinnedMeshRenderer::kSkinLeaveVBO | SkinnedMeshRenderer::kSkinRootTranslationOnly, {4, 0, 0}},
                          Case{SkinnedMeshRenderer::kSkinLeaveVBO, {0, -4, 0}}})
    {
        SkinMeshInfo info;
        ASSERT_TRUE(renderer.PrepareSkinCommon(0, c.flags, info, nullptr));
        const Matrix4x4f& m = info.boneMatrices[0];
        EXPECT_NEAR(m.GetPosition().x, c.translation.x, 1e-5f) << c.flags;
        EXPECT_NEAR(m.GetPosition().y, c.translation.y, 1e-5f) << c.flags;
        // Rotated by the root's inverse only without the flag.
        EXPECT_NEAR(m.Get(0, 0), (c.flags & SkinnedMeshRenderer::kSkinRootTranslationOnly) != 0 ? 1.0f : 0.0f, 1e-5f);
        info.Release();
    }
}

// The animation core's stand-in: a skeleton of three bones at (10, 0, 0), (20, 0, 0), (30, 0, 0);
// hashes 100 + i map to skeleton bone 2 - i; the job multiplies as the core does.
class TestAnimation : public IAnimation
{
public:
    TestAnimation()
    {
        for (int i = 0; i < 3; ++i)
            pose[i].SetTranslate(Vector3f(float(10 * (i + 1)), 0, 0));
    }
    // A null pose is the other case a renderer has to cope with. The test runs both ways and
    // expects the same vertices.
    const void* GetGlobalSpaceSkeletonPose(Quarn::Component&) override { return withPose ? pose : nullptr; }
    bool CalculateWorldSpaceMatricesMainThread(Quarn::Component&, const uint16_t* indices, int count, Matrix4x4f* out) override
    {
        // Plain skeleton poses in the order of the indices, with neither root nor bind pose
        // applied, unlike the output of Job.
        for (int i = 0; i < count; ++i)
            out[i] = pose[indices[i]];
        return true;
    }
    CalculateSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() override { return &Job; }
    bool PathHashesToIndices(Quarn::Component&, const uint32_t* hashes, int count, uint16_t* out) override
    {
        // Reversed on purpose to tell a mapped index from a mesh bone index: hash 100 gives 2 and
        // 101 gives 1. It holds for hashes 100 to 102 only, as pose has three entries.
        for (int i = 0; i < count; ++i)
            out[i] = uint16_t(2 - (hashes[i] - 100));
        return true;
    }
    // Static and typed on void*, so its address can be returned as the job function. The task
    // brings all inputs and the output array, and the job touches no member of this class.
    static void* Job(void* data)
    {
        CalculateSkinMatricesTask& task = *static_cast<CalculateSkinMatricesTask*>(data);
        const Matrix4x4f* skeleton = static_cast<const Matrix4x4f*>(task.skeletonPose);
        for (int i = 0; i < task.boneCount; ++i)
        {
            // Order matters: the bind pose acts on the vertex first, then the skeleton bone, then
            // the root. bonesIndex leads from a mesh bone to its skeleton bone, while bindPose and
            // outPose go by mesh bone.
            Matrix4x4f m = task.rootPose;
            m *= skeleton[task.bonesIndex[i]];
            m *= task.bindPose[i];
            task.outPose[i] = m;
        }
        return nullptr;
    }

    Matrix4x4f pose[3];
    bool withPose = true;
};

TEST_F(SkinnedMeshRendererTest, AnAnimatorPoseGivesRootTimesPoseTimesBindPose)
{
    // Keeps the renderer on the CPU path, so the skinned vertices can be read from the buffer.
    m_Settings->gpuSkinning = false;
    TestAnimation animation;
    // The animation module's own provider comes back at the end.
    IAnimation* const moduleProvider = GetAnimationInterface();
    SetAnimationInterface(&animation);
    Mesh& strip = SkinnedStrip();
    const uint32_t hashes[2] = {100, 101};
    // The renderer is given no bone transforms in this test. These hashes bind mesh bones 0 and 1
    // to skeleton bones 2 and 1 through the animator.
    strip.SetBoneNameHashes(hashes, 2, 0);
    Matrix4x4f bindPoses[2];
    bindPoses[1].SetTranslate(Vector3f(0, 0, 3));
    strip.SetBindPoses(bindPoses, 2);
    Quarn::GameObject& character = NewGameObject("Character");
    Quarn::Component& animator = AddComponentOfClass(character, ClassID_Animator);
    // The root sits at (1, 0, 0) under the animator's game object.
    SkinnedMeshRenderer& renderer = NewRenderer(strip, &character.GetComponentTransform());
    renderer.GetGameObject().GetComponentTransform().SetLocalPosition(Vector3f(1, 0, 0));
    renderer.SetQuality(2);

    for (bool withPose : {true, false})
    {
        animation.withPose = withPose;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
        EXPECT_EQ(renderer.GetCachedAnimator(), &animator);
        // Bone 0 is skeleton bone 2 at (30, 0, 0), bone 1 skeleton bone 1 at (20, 0, 0) moved by (0, 0, 3):
        // vertex v ends at (v + 29 - 10 t, 0, 3 t).
        const std::vector<float> skinned = StreamFloats(renderer, 10 * kStripVertices);
        for (int v = 0; v < kStripVertices; ++v)
        {
            const float t = float(v) / 4;
            // The root's (1, 0, 0) is taken off the bones: 30 becomes 29 and 20 becomes 19. Vertex
            // 2 with t = 0.5 ends at 2 + 14.5 + 9.5 = 26, and its z is 0.5 * 3 = 1.5.
            EXPECT_EQ(skinned[size_t(v) * 10], float(v) + (1 - t) * 29 + t * 19) << v << withPose;
            EXPECT_EQ(skinned[size_t(v) * 10 + 2], t * 3) << v << withPose;
        }
    }
    // The animator reporting a change drops the binding.
    animator.InvokeEvent(kObjectEventAnimatorCleared);
    EXPECT_EQ(renderer.GetCachedAnimator(), nullptr);
    SetAnimationInterface(moduleProvider);
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelCountAndRefuseOtherIndices)
{
    SkinnedMeshRenderer& renderer = NewRenderer(BlendShapeQuad());
    LogCapture log;
    // The mesh has one channel, so 0 is the one valid index. The messages say size=0 because they
    // give the length of the weight array, which is still empty; a refused index does not make it
    // grow.
    renderer.SetBlendShapeWeight(1, 10);
    renderer.SetBlendShapeWeight(-1, 10);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Array index (1) is out of bounds (size=0)",
                                                         "Array index (-1) is out of bounds (size=0)"}));
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    // 250 is above the channel's full weight of 100 and is stored as it is, not clamped.
    renderer.SetBlendShapeWeight(0, 250);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 1u);
    EXPECT_EQ(renderer.GetBlendShapeWeight(0), 250.0f);
}

TEST_F(SkinnedMeshRendererTest, TheStoredFormEndsWithQualityMeshBonesWeightsAndRootAndReadsBack)
{
    Mesh& quad = BlendShapeQuad();
    SkinnedMeshRenderer& renderer = NewRenderer(quad);
    GiveBones(renderer);
    renderer.SetQuality(2);
    renderer.SetBlendShapeWeight(0, 30);
    Transform& root = renderer.GetBones()[0]->GetGameObject().GetComponentTransform();
    renderer.SetRootBone(PPtr<Transform>(&root));
    const dynamic_array<uint8_t> written = WrittenBytes(renderer);
    // Twelve values of 4 bytes, 48 in all: quality, mesh, bone count, two bones, weight count, one
    // weight, root bone. A reference takes two of them, the instance ID and a 0. Adding or
    // reordering a stored field at the end of the renderer changes this list.
    const dynamic_array<uint8_t> tail = StoredBytes()
                                            .Int32(2)
                                            .Int32(quad.GetInstanceID()).Int32(0)
                                            .Int32(2)
                                            .Int32(renderer.GetBones()[0].GetInstanceID()).Int32(0)
                                            .Int32(renderer.GetBones()[1].GetInstanceID()).Int32(0)
                                            .Int32(1).Float(30)
                                            .Int32(root.GetInstanceID()).Int32(0)
                                            .Bytes();
    // Must stop the test on failure: with fewer bytes written, the subtraction below would step in
    // front of the array.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(written.end() - tail.size(), written.end()), std::vector<uint8_t>(tail.begin(), tail.end()));

    // Starts with a mesh of its own, so finding the first quad afterwards proves that the
    // reference came from the bytes.
    SkinnedMeshRenderer& read = NewRenderer(BlendShapeQuad());
    ReadObjectFromVector(&read, written);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read.GetMesh(), &quad);
    EXPECT_EQ(read.GetBones().size(), 2u);
    EXPECT_EQ(read.GetBlendShapeWeight(0), 30.0f);
    EXPECT_EQ(&read.GetActualRootBone(), &root);
    EXPECT_EQ(read.GetBonesPerVertex(), 2);
}

// Takes the skinned buffers a cloth is handed.
class ClothPhysics : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Vector3f::zero; }
    Vector3f GetGravity() override { return Vector3f::zero; }
    int GetColliderMaterialInstanceID(Quarn::Component&) override { return 0; }
    void SetUpSkinnedBuffersOnSkinnedCloth(Quarn::Component& target, void* v, void* n, void* t, int s) override
    {
        // Keeps the bare pointers and copies no vertices, so they can be compared with addresses
        // inside the renderer's buffer and are good only as long as that buffer is.
        cloth = &target, vertices = v, normals = n, tangents = t, stride = s;
    }
    Quarn::Component* cloth = nullptr;
    void *vertices = nullptr, *normals = nullptr, *tangents = nullptr;
    int stride = 0;
};

TEST_F(SkinnedMeshRendererTest, TheClothPassSkinsIntoTheCPUBufferHandsItToTheClothAndUploadsIt)
{
    ClothPhysics physics;
    IPhysics* saved = GetIPhysics();
    SetIPhysics(&physics);
    SetIsWorldPlaying(true);
    SkinnedMeshRenderer& renderer = NewRenderer(SkinnedStrip());
    GiveBones(renderer);
    renderer.SetQuality(2);
    // The root at (0, 0, 5) turned about y: the cloth pass keeps only its translation.
    Transform& root = renderer.GetGameObject().GetComponentTransform();
    root.SetLocalPosition(Vector3f(0, 0, 5));
    root.SetLocalRotationSafe(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    // A probe component is enough as the cloth: the renderer passes it on to the physics
    // interface, which here just notes it.
    Quarn::Component& cloth = AddComponentOfClass(renderer.GetGameObject(), ClassID_Light);
    renderer.SetCloth(&cloth);

    // Not the player loop's renderer while the world plays.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    // The whole log is empty, so the renderer is left out before any GPU object is requested, not
    // merely skipped when drawing.
    EXPECT_TRUE(m_Skinning.log.empty());

    dynamic_array<SkinnedMeshRenderer*> skinned(kMemDynamicArray);
    // The cloth pass returns its renderers in the list, which UploadSkinnedClothes needs later.
    // GPU skinning is on in the settings, yet the log below shows no request for a GPU object.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &skinned);
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0], &renderer);
    EXPECT_EQ(m_Skinning.log, (std::vector<std::string>{"BeginSkinning 1", "SkinMesh without buffer", "EndSkinning", "InsertCPUFence 7"}));
    uint8_t* buffer = const_cast<uint8_t*>(renderer.GetSkinnedVertices().data());
    EXPECT_EQ(physics.cloth, &cloth);
    EXPECT_EQ(physics.vertices, buffer);
    // Vertices are interleaved: the normal follows 3 position floats at byte 12, the tangent 3
    // normal floats at byte 24, and its 4 floats bring the stride to 40.
    EXPECT_EQ(physics.normals, buffer + 12);
    EXPECT_EQ(physics.tangents, buffer + 24);
    EXPECT_EQ(physics.stride, 40);
    const float* vertex = reinterpret_cast<const float*>(buffer + 40 * 4);
    // Vertex 4 hangs wholly on bone 1: x stays 4, the bone adds 1 to y, and the root's z of 5 is
    // taken off. Had the root's turn been undone too, the result would be (5, 1, 4).
    EXPECT_EQ(std::vector<float>(vertex, vertex + 3), (std::vector<float>{4, 1, -5}));

    // A separate step after skinning: until now the vertices lay in CPU memory only, where a cloth
    // can use them before they go to the vertex buffer.
    SkinnedMeshRenderer::UploadSkinnedClothes(skinned);
    EXPECT_EQ(StreamFloats(renderer, 10 * kStripVertices),
              std::vector<float>(reinterpret_cast<const float*>(buffer), reinterpret_cast<const float*>(buffer) + 10 * kStripVertices));
    SetIsWorldPlaying(false);
    // The physics object is a local, so the global interface must not keep pointing at it.
    SetIPhysics(saved);
}

TEST_F(SkinnedMeshRendererTest, AStreamWithOtherChannelsIsReportedAndStillDeformedAtItsStride)
{
    SkinnedMeshRenderer& renderer = NewRenderer(BlendShapeQuad(true));
    // The full weight, so vertex 1 rises by the whole offset of 2.
    renderer.SetBlendShapeWeight(0, 100);
    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{
                                  "Skinned mesh stream should contain only positions, normals and tangents. channelMask was b"});
    // Position, normal, texture coordinate: 32 bytes a vertex; vertex 1 lifted by 2, its coordinate kept.
    EXPECT_EQ(StreamFloats(renderer, 24), (std::vector<float>{0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 1, 2, 0, 0, 0, 1, 0.5f, 0.5f,
                                                              2, 0, 0, 0, 0, 1, 0.5f, 0.5f}));
}
} // namespace
