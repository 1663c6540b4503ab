/*
 * Checks the world and local boxes computed for a game object from its mesh filter, its sprite or
 * its visible renderer, and the failure when none of them applies. Small objects are built through
 * the fixture, with positions and scales chosen so that world and local answers differ, and
 * centres and extents are compared with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Tests/Runtime/Renderer/RendererTestSupport.h"

using Quarn::GameObject;

namespace
{
class AABBUtilityTest : public RendererFixture
{
protected:
    Object& NewAsset(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        object->Reset();
        return *object;
    }
};
}

TEST_F(AABBUtilityTest, BoundsOfAGameObject)
{
    const AABB meshBounds(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(1.0F, 2.0F, 3.0F));

    // Only a Transform: nothing.
    GameObject& empty = NewGameObject("Empty");
    empty.GetComponentTransform().SetLocalPosition(Vector3f(3.0F, 0.0F, 0.0F));
    // Starts with nines, so that the zero box below must have been written by the failing call.
    AABB result(Vector3f(9.0F, 9.0F, 9.0F), Vector3f(9.0F, 9.0F, 9.0F));
    EXPECT_FALSE(CalculateWorldAABB(empty, &result));
    EXPECT_EQ(result.m_Center, Vector3f::zero);
    EXPECT_EQ(result.m_Extent, Vector3f::zero);
    EXPECT_FALSE(CalculateLocalAABB(empty, &result));

    // A mesh filter with a mesh.
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(empty, ClassID_MeshFilter);
    Object& mesh = NewAsset(ClassID_Mesh);
    static_cast<Mesh&>(mesh).SetBounds(meshBounds);
    filter.SetSharedMesh(PPtr<Mesh>(&static_cast<Mesh&>(mesh)));
    EXPECT_TRUE(CalculateWorldAABB(empty, &result));
    // Mesh centre (0, 1, 0) plus the position (3, 0, 0); the local box below leaves the position
    // out.
    EXPECT_EQ(result.m_Center, Vector3f(3.0F, 1.0F, 0.0F));
    EXPECT_TRUE(CalculateLocalAABB(empty, &result));
    EXPECT_EQ(result.m_Center, Vector3f(0.0F, 1.0F, 0.0F));

    // A sprite renderer with a sprite, on a game object without a mesh filter; hidden, so that its
    // renderer bounds do not count.
    GameObject& spriteObject = NewGameObject("Sprite");
    SpriteRenderer& sprite = AddComponentOfClass<SpriteRenderer>(spriteObject, ClassID_SpriteRenderer);
    sprite.SetVisible(false);
    // 100 pixels square around a bottom-left pivot at 100 pixels per unit.
    Sprite& spriteAsset = static_cast<Sprite&>(NewAsset(ClassID_Sprite));
    spriteAsset.Initialize(nullptr, Rectf(0, 0, 100, 100), Vector2f(0, 0), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.SetSprite(PPtr<Sprite>(&spriteAsset));
    EXPECT_TRUE(CalculateWorldAABB(spriteObject, &result));
    // 100 pixels / 100 per unit makes a side of 1, and the corner pivot puts the centre at half of
    // it.
    EXPECT_EQ(result.m_Center, Vector3f(0.5F, 0.5F, 0.0F));
    // The sprite counts for the world box only.
    EXPECT_FALSE(CalculateLocalAABB(spriteObject, &result));
}

TEST_F(AABBUtilityTest, AVisibleRendererStandsForItsGameObject)
{
    GameObject& parent = NewGameObject("Parent");
    parent.GetComponentTransform().SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    TestRenderer& renderer = NewRenderer("Child", true, &parent.GetComponentTransform());
    renderer.localBounds = AABB(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    renderer.GetTransform().SetLocalPosition(Vector3f(0.0F, 1.0F, 0.0F));

    const AABB world = CalculateWorldAABB(renderer.GetGameObject());
    // The child sits at (0, 1, 0), so ((0, 1, 0) + (1, 0, 0)) x the parent's 2 = (2, 2, 0); the
    // extent 1 doubles too.
    EXPECT_EQ(world.m_Center, Vector3f(2.0F, 2.0F, 0.0F));
    EXPECT_EQ(world.m_Extent, Vector3f(2.0F, 2.0F, 2.0F));
    AABB local;
    EXPECT_TRUE(CalculateLocalAABB(renderer.GetGameObject(), &local));
    // The local box holds neither the child's position nor the parent's scale.
    EXPECT_EQ(local.m_Center, Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(local.m_Extent, Vector3f(1.0F, 1.0F, 1.0F));

    // Hidden, or on an inactive game object, it no longer counts.
    renderer.SetVisible(false);
    EXPECT_FALSE(CalculateWorldAABB(renderer.GetGameObject(), &local));
}
