// The raycast interface's box helpers and the hardware cursor manager.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/Cursor.h"
#include "Tests/Support/EngineFixture.h"

namespace
{
TEST(IRaycast, IntersectAnyCountsTouchingFaces)
{
    // The ray is tested as the box around its two end points. The reversed ray spans the same box
    // and must give the same answers.
    const BatchedRaycast ray{0, Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
    const BatchedRaycast backwards{0, Vector3f(2, 0, 0), Vector3f(0, 0, 0)};
    struct Case
    {
        Vector3f center;
        bool hit;
    } cases[] = {
        {Vector3f(3, 0, 0), true}, // faces touch at x = 2
        {Vector3f(3.5f, 0, 0), false},
        {Vector3f(1, 1, 0), true}, // the flat ray box lies on the face y = 0
        {Vector3f(1, 1.5f, 0), false},
        {Vector3f(1, 0, -2.5f), false},
    };
    for (const Case& c : cases)
    {
        // AABB takes a centre and half sizes. Centre x = 3 spans 2 to 4 and touches the ray's end
        // at 2; centre x = 3.5 spans 2.5 to 4.5 and misses it.
        const AABB box(c.center, Vector3f(1, 1, 1));
        EXPECT_EQ(c.hit, IRaycast::IntersectAny(ray, &box, 1)) << c.center.x << " " << c.center.y << " " << c.center.z;
        EXPECT_EQ(c.hit, IRaycast::IntersectAny(backwards, &box, 1));
    }
    // Only the second box touches the ray, so a count of 2 finds it, while counts of 1 and 0 must
    // stop before it.
    const AABB boxes[] = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1))};
    EXPECT_TRUE(IRaycast::IntersectAny(ray, boxes, 2));
    EXPECT_FALSE(IRaycast::IntersectAny(ray, boxes, 1));
    EXPECT_FALSE(IRaycast::IntersectAny(ray, boxes, 0));
}

TEST(IRaycast, BatchBoxHoldsEveryStartAndEnd)
{
    dynamic_array<BatchedRaycast> rays;
    // An empty batch gives an inverted box, with its minimum at plus infinity and its maximum at
    // minus infinity, so the first point added would set both corners.
    const MinMaxAABB empty = IRaycast::ComputeBatchAABB(rays);
    EXPECT_EQ(Vector3f::infinity, empty.GetMin().x);
    EXPECT_EQ(-Vector3f::infinity, empty.GetMax().z);

    rays.push_back(BatchedRaycast{1, Vector3f(1, -2, 3), Vector3f(4, 5, -6)});
    rays.push_back(BatchedRaycast{2, Vector3f(-1, 0, 0), Vector3f(0, 7, 1)});
    const MinMaxAABB box = IRaycast::ComputeBatchAABB(rays);
    // Each component is taken separately over four points: -1 comes from the second start, -2 from
    // the first start and -6 from the first end.
    EXPECT_EQ(Vector3f(-1, -2, -6), box.GetMin());
    EXPECT_EQ(Vector3f(4, 7, 3), box.GetMax());
}

class CursorsTest : public EngineFixture
{
};

TEST_F(CursorsTest, InitializeWithATextureSetsBothCursorsAndNullChangesNothing)
{
    Object* texture = Object::Produce(ClassID_Texture2D, 0, kMemTexture, kObjectCreateLocked);
    Cursors::InitializeCursors(nullptr, Vector2f(1, 2));
    EXPECT_FALSE(Cursors::GetCursorManager().m_Initialized);
    EXPECT_EQ(0, Cursors::GetCursorManager().m_DefaultCursor.textureInstanceID);

    Cursors::InitializeCursors(texture, Vector2f(3, 4));
    // A null texture must leave the earlier state alone, so the hot spot checked below is still
    // (3, 4) and not (9, 9).
    Cursors::InitializeCursors(nullptr, Vector2f(9, 9));
    const Cursors::CursorManager<int>& manager = Cursors::GetCursorManager();
    EXPECT_TRUE(manager.m_Initialized);
    for (const Cursors::QuarnCursor<int>& cursor : {manager.m_CurrentCursor, manager.m_DefaultCursor})
    {
        EXPECT_EQ(0, cursor.handle);
        EXPECT_EQ(texture->GetInstanceID(), cursor.textureInstanceID);
        EXPECT_EQ(3.0f, cursor.hotSpot.x);
        EXPECT_EQ(4.0f, cursor.hotSpot.y);
    }

    Cursors::CleanupCursors();
    EXPECT_FALSE(Cursors::GetCursorManager().m_Initialized);
    // Clean-up may be called again when nothing is initialized.
    Cursors::CleanupCursors();
}
}
