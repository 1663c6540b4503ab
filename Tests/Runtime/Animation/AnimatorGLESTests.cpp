// A skinned mesh under an optimised animator (no bone transforms: the bones are avatar skeleton
// nodes) drawn by the real OpenGL ES 2.0 and 3.0 devices: before the animator's first evaluation it
// has the avatar's default pose; once the animator plays a clip that turns the second bone by 90
// degrees, the mesh follows the animator's skeleton pose. Read back as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/OneStateController.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"

namespace
{
using QuarnTest::RGBA8;

// The avatar's skeleton: the animator's own node, "Bone0" under it, "Bone0/Bone1" under that, all at
// the origin without rotation (the strip's joint is at x = 0).
const char* const kNodeNames[3] = {"Strip", "Bone0", "Bone1"};
// Parallel to kNodeNames, with the index being the skeleton node. The clip's binding and the
// mesh's bone hashes are both made from these paths, so all three agree on what a bone is called.
const char* const kNodePaths[3] = {"", "Bone0", "Bone0/Bone1"};

void BuildStripAvatar(Avatar& avatar)
{
    // Everything the avatar constant points to is allocated from the avatar's own arena, so it
    // lives with the avatar and is not freed one by one.
    kinetra::memory::ChainedAllocator& arena = avatar.GetAllocator();
    kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(3, 0, arena);
    uint32_t* names = arena.ConstructArray<uint32_t>(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Gives parents -1, 0 and 1, a single chain in which each node hangs under the one before.
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        // The id is the hash of the full path and is what bindings and bone hashes are matched
        // against. The hash of the bare name goes in a separate array.
        skeleton->m_ID[i] = kinetra::CRC32(kNodePaths[i]);
        names[i] = kinetra::CRC32(kNodeNames[i]);
    }
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, arena);
    kinetra::skeleton::SkeletonPose* defaultPose = kinetra::skeleton::CreateSkeletonPose(skeleton, arena);
    // Both poses are the identity throughout, so the strip is straight until the animator
    // evaluates its clip.
    for (uint32_t i = 0; i < 3; ++i)
        pose->m_X[i] = defaultPose->m_X[i] = math::xform();
    kinetra::animation::AvatarConstant* constant =
        kinetra::animation::CreateAvatarConstant(skeleton, pose, defaultPose, nullptr, nullptr, -1, math::xform(), arena);
    ASSERT_NE(constant, nullptr);
    constant->m_SkeletonNameIDArray = names;
    constant->m_SkeletonNameIDCount = 3;
    avatar.SetAsset(constant, 4096);
    // Leads from a hash back to its path and has to use the same hashes as the skeleton's ids.
    for (const char* path : kNodePaths)
        avatar.GetTOS()[kinetra::CRC32(path)] = path;
}

// "Bone0/Bone1" held turned by 90 degrees about z.
AnimatorController& NewBendingController()
{
    ClipBuilder::Binding bend;
    bend.binding.path = kinetra::CRC32(kNodePaths[2]);
    bend.binding.attribute = 2;
    bend.binding.classID = ClassID_Transform;
    // In the order x, y, z, w. The square root of 0.5 is both the sine and the cosine of 45
    // degrees, half of the 90 degree turn.
    for (float value : {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)})
    {
        AnimationCurve held;
        // Two equal keys with flat tangents give the same rotation at any time in the clip, so the
        // length of the update in the test does not affect the pose.
        held.AddKey(CurveScenarios::Key(0.0f, value, 0.0f, 0.0f));
        held.AddKey(CurveScenarios::Key(1.0f, value, 0.0f, 0.0f));
        bend.curves.push_back({held, -1});
    }
    return NewOneStateController("Bend", {bend});
}

// Draws with a real device on top of an engine that lives for one test. The engine comes up first,
// then the device, then the job scheduler, and TearDown() takes them down in reverse.
class AnimatorGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        // Registered before the engine is created, which is then given the list of classes to work
        // with.
        RegisterClass_SkinnedMeshRenderer();
        EngineBootstrapOptions options;
        options.classIDs = GameClassIDs();
        options.classIDs.push_back(ClassID_Avatar);
        m_Engine = std::make_unique<ScopedEngine>(options);
        GfxDeviceGLESFixture::SetUp();
        CreateJobScheduler();
    }
    void TearDown() override
    {
        DestroyJobScheduler();
        // The objects go while the device still exists, because the renderer holds a vertex buffer
        // made for it.
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }

    // Skins and draws the renderer in red over black.
    void Draw(SkinnedMeshRenderer& renderer)
    {
        // Skinning has to come before Render(): it fills the vertex buffer that the next line
        // checks and the draw call uses.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
        ASSERT_NE(renderer.GetVBO(), nullptr);
        auto program = MakeColorProgram();
        ClearTo(0, 0, 0, 1);
        // With these matrices and the object matrix as identities, the skinned positions are clip
        // coordinates, which lets the test work out by hand which pixels are covered.
        IdentityMatrices();
        UseProgram(*program, 1, 0, 0, 1);
        SetupObjectMatrix(Matrix4x4f::identity, 0);
        renderer.Render(0, *program->output.GetChannelAssigns());
    }

    // Held by pointer so that SetUp() can create the engine after filling in its options and
    // TearDown() can end it last.
    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_P(AnimatorGLESTests, ASkinnedMeshUnderAnOptimisedAnimatorFollowsItsSkeletonPose)
{
    // The two-quad strip along x from -0.75 to 0.75; the outer column follows "Bone0/Bone1".
    Mesh& strip = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Three columns of two vertices, at x = -0.75, 0 and 0.75, the lower vertex first in each.
    const std::vector<Vector3f> positions = {{-0.75f, -0.25f, 0}, {-0.75f, 0.25f, 0}, {0, -0.25f, 0},
                                             {0, 0.25f, 0},       {0.75f, -0.25f, 0}, {0.75f, 0.25f, 0}};
    const std::vector<uint32_t> indices = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    strip.SetVertices(positions.data(), int(positions.size()));
    strip.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    const Matrix4x4f bindPoses[2];
    strip.SetBindPoses(bindPoses, 2);
    std::vector<BoneInfluence> weights;
    // Full weight on one bone: vertices 4 and 5 follow bone 1, the others bone 0. These numbers
    // index the hash list given to the mesh below, not the skeleton's nodes, so bone 1 is node 2.
    for (int v = 0; v < 6; ++v)
        weights.push_back(BoneInfluence{{1, 0, 0, 0}, {v >= 4 ? 1 : 0, 0, 0, 0}});
    ASSERT_TRUE(strip.SetBoneWeights(weights.data(), 6));
    const uint32_t boneHashes[2] = {kinetra::CRC32(kNodePaths[1]), kinetra::CRC32(kNodePaths[2])};
    strip.SetBoneNameHashes(boneHashes, 2, 0);

    Quarn::GameObject& character = NewGameObject(kNodeNames[0]);
    Animator& animator = AddComponentOfClass<Animator>(character, ClassID_Animator);
    // No game objects are made for the bones, so the path hashes are the only link from the mesh
    // to the skeleton.
    animator.SetHasTransformHierarchy(false);
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kObjectCreateLocked));
    avatar->SetName("Strip");
    BuildStripAvatar(*avatar);
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(&NewBendingController());
    Quarn::GameObject& skin = NewGameObject("Skin", &character.GetComponentTransform());
    SkinnedMeshRenderer& renderer = AddComponentOfClass<SkinnedMeshRenderer>(skin, ClassID_SkinnedMeshRenderer);
    renderer.SetMesh(PPtr<Mesh>(&strip));
    renderer.SetQuality(4);

    const RGBA8 red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // Pixel p covers clip coordinate (p + 0.5) / 16 - 1.
    Draw(renderer);
    // Pixel 8 is at -0.47, 16 at 0.03, 23 at 0.47 and 24 at 0.53. The first two reads therefore
    // fall in the left and right quads, and the third lies above the strip, whose top edge is at
    // 0.25.
    EXPECT_EQ(ReadPixel(8, 16), red);
    EXPECT_EQ(ReadPixel(24, 16), red) << "the default pose: straight";
    EXPECT_EQ(ReadPixel(16, 23), black);

    animator.Update(0.1f);
    // Exists once the animator has evaluated, and the second draw is meant to follow it.
    ASSERT_NE(animator.GetGlobalSpaceSkeletonPose(), nullptr);
    Draw(renderer);
    EXPECT_EQ(ReadPixel(8, 16), red) << "the first quad stays";
    // The turn takes (x, y) to (-y, x), so the outer column moves to (0.25, 0.75) and (-0.25,
    // 0.75) while the middle one stays. At height 0.47 the quad reaches about 0.18 to either side,
    // which covers 0.03.
    EXPECT_EQ(ReadPixel(16, 23), red) << "the second quad now points up...";
    EXPECT_EQ(ReadPixel(24, 16), black) << "...and no longer right";
    // Read last, so it takes in errors from both draws.
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Runs the test once for each OpenGL ES version and names each run after its version.
INSTANTIATE_TEST_SUITE_P(GLES, AnimatorGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
