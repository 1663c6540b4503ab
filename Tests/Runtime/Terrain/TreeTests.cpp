// The tree component: the wind it hands its game object's mesh renderer before each camera draws it.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Registers the classes that the tests later create by class ID, and stands in for a camera by
// sending the notification that culling would send.
class TreeTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_Tree();
        RegisterClass_SkinnedMeshRenderer();
        EngineFixture::SetUp();
    }
    // Culling's notification of one camera about to draw the renderer.
    static void CameraDraws(Renderer& renderer)
    {
        // The message goes to the renderer; the tree is a separate component on the same game
        // object and reacts from there, so no test calls the tree directly.
        MessageData data;
        renderer.SendMessageAny(kOnWillRenderObject, data);
    }
};

const float kQuarterTurn = 3.14159265f / 2.0f;
} // namespace

TEST_F(TreeTest, WindReachesTheMeshRendererInTheTreesLocalSpaceAndReplacesTheBlock)
{
    // A directional zone turned to blow along world +x, of strength 2 and turbulence 0.5, no pulse.
    Transform& zoneTransform = NewGameObject("Wind").GetComponentTransform();
    zoneTransform.SetRotation(EulerToQuaternion(Vector3f(0, kQuarterTurn, 0)));
    WindZone zone(zoneTransform);
    zone.SetMode(WindZone::kDirectional);
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(0.5f);
    // Without a pulse the strength factor is exactly 1, so the 2 and 0.5 expected below do not
    // depend on the time at which the manager is asked.
    zone.SetWindPulseMagnitude(0.0f);
    zone.AddToManager();

    // The tree turned a quarter about y: its local +z points along world +x.
    Quarn::GameObject& tree = NewGameObject("Tree");
    tree.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0, kQuarterTurn, 0)));
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(tree, ClassID_MeshRenderer);
    AddComponentOfClass(tree, ClassID_Tree);
    EXPECT_NE(0, tree.GetSupportedMessages() & Quarn::kSupportsWillRenderObject) << "culling is asked to notify";
    // A foreign property goes in first. If the tree merged its wind into the block, the size
    // checked below would be 2 instead of 1.
    renderer.GetPropertyBlockRememberToUpdateHash().AddPropertyFloat(Name("_Other"), 3.0f);

    // Two cameras in one frame: each replaces the block.
    CameraDraws(renderer);
    // If the second draw appended to the block, it would hold _Wind twice.
    CameraDraws(renderer);
    const MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
    ASSERT_EQ(1u, block.GetProperties().size()) << "only _Wind is left";
    const Vector4f* wind = block.FindVector(Name("_Wind"));
    ASSERT_NE(nullptr, wind);
    EXPECT_NEAR(0.0f, wind->x, 1e-5f);
    EXPECT_NEAR(0.0f, wind->y, 1e-5f);
    // The world wind is (2, 0, 0). Undoing the tree's own quarter turn gives (0, 0, 2), whereas a
    // wind left in world space would show up in x.
    EXPECT_NEAR(2.0f, wind->z, 1e-5f) << "along the tree's local +z";
    EXPECT_EQ(0.5f, wind->w) << "the turbulence is not turned";
    // The renderer keeps a hash beside the block, and it has to be brought up to date whenever the
    // block's contents change.
    EXPECT_EQ(block.ComputeHash(), renderer.GetCustomPropertiesHash());
    zone.RemoveFromManager();
}

TEST_F(TreeTest, RenderersOtherThanExactlyAMeshRendererGetNothing)
{
    Quarn::GameObject& skinned = NewGameObject("Skinned");
    SkinnedMeshRenderer& renderer = AddComponentOfClass<SkinnedMeshRenderer>(skinned, ClassID_SkinnedMeshRenderer);
    AddComponentOfClass(skinned, ClassID_Tree);
    CameraDraws(renderer);
    // The block has to stay wholly empty: even a _Wind of zero would fail here.
    EXPECT_TRUE(renderer.GetPropertyBlockRememberToUpdateHash().GetProperties().empty());
}

TEST_F(TreeTest, TheClassIsAConcreteComponentUnderId193AskingForOneMessage)
{
    // Literal numbers are used instead of the constants, so renumbering a constant by accident
    // fails the test.
    EXPECT_EQ("Tree", Object::ClassIDToString(193));
    EXPECT_EQ(2, Object::GetSuperClassID(193));
    const Object::RTTI* rtti = Object::ClassIDToRTTI(193);
    ASSERT_NE(nullptr, rtti);
    EXPECT_FALSE(rtti->isAbstract);
    Quarn::GameObject& gameObject = NewGameObject("Tree");
    Object& tree = AddComponentOfClass(gameObject, ClassID_Tree);
    EXPECT_EQ(193, tree.GetClassID());
    // 16 is a single bit of the message mask, which is what limits the tree to one message.
    EXPECT_EQ(16, static_cast<Quarn::Component&>(tree).CalculateSupportedMessages());
}
