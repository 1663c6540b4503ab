// Obstacles: moving between the crowd and carving, the crowd record's size, position and velocity,
// the rebuild rule, and the stored form.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/NavMesh/Carving/NavMeshCarving.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace
{
// Obstacles start with radius 0.5 and height 2, the sizes that the expected numbers below build
// on. The crowd and the carving system each give an obstacle a handle of their own.
class NavMeshObstacleTest : public NavMeshFixture
{
protected:
    static NavMeshObstacle& AddObstacle(const Vector3f& position)
    {
        Quarn::GameObject& gameObject = NewGameObject("Obstacle");
        gameObject.GetComponentTransform().SetPosition(position);
        return AddComponentOfClass<NavMeshObstacle>(gameObject, ClassID_NavMeshObstacle);
    }
    // The obstacle must be in the crowd, or its handle names no record.
    static const dtCrowdObstacle& Record(const NavMeshObstacle& obstacle) { return *Crowd()->getObstacle(obstacle.GetObstacleHandle()); }
    static void SendVelocity(NavMeshObstacle& obstacle, const Vector3f& velocity)
    {
        MessageData data;
        // The message carries a pointer to the velocity, so the velocity has to stay alive until
        // the send returns.
        data.SetPointer(&velocity, ClassID_Vector3f);
        obstacle.GetGameObject().SendMessageAny(kDidVelocityChange, data);
    }
};
} // namespace

TEST_F(NavMeshObstacleTest, TogglingCarveAndReloadingMovesItBetweenTheCrowdAndCarving)
{
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    // The radius follows the larger of the x and z scales and the height the y scale: 0.5 * 3 =
    // 1.5 and 2 * 1 = 2.
    TransformOf(obstacle).SetLocalScale(Vector3f(2, 1, 3));
    ASSERT_TRUE(obstacle.InCrowdSystem());
    EXPECT_EQ(Record(obstacle).radius, 1.5F);
    EXPECT_EQ(Record(obstacle).height, 2.0F);
    NavMeshCarving& carving = *Manager().GetCarvingSystem();

    obstacle.SetCarving(true);
    obstacle.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(obstacle.InCrowdSystem());
    EXPECT_EQ(obstacle.GetCarveHandle(), 0);
    ASSERT_EQ(carving.GetObstacleCount(), 1U);
    EXPECT_EQ(carving.GetObstacleInfo(0).obstacle, &obstacle);
    // A fresh record asks for a rebuild without any movement, as the mesh has no hole for it yet.
    EXPECT_TRUE(obstacle.NeedsRebuild());

    // Moved and resized while it is out of the crowd, so the new crowd record must be made from
    // the present transform: radius 0.5 * 4 = 2 and height 2 * 0.5 = 1.
    TransformOf(obstacle).SetPosition(Vector3f(6, 0, 7));
    TransformOf(obstacle).SetLocalScale(Vector3f(1, 0.5F, 4));
    obstacle.SetCarving(false);
    obstacle.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(obstacle.GetCarveHandle(), -1);
    EXPECT_EQ(carving.GetObstacleCount(), 0U);
    ASSERT_TRUE(obstacle.InCrowdSystem());
    EXPECT_EQ(Record(obstacle).radius, 2.0F);
    EXPECT_EQ(Record(obstacle).height, 1.0F);
    EXPECT_EQ(Vector3f(Record(obstacle).npos[0], Record(obstacle).npos[1], Record(obstacle).npos[2]), Vector3f(6, 0, 7));

    // Leaving a carving record that is not the last moves the last one into its place.
    NavMeshObstacle& first = AddObstacle(Vector3f(1, 0, 1));
    NavMeshObstacle& second = AddObstacle(Vector3f(2, 0, 2));
    for (NavMeshObstacle* o : {&first, &second})
    {
        o->SetCarving(true);
        o->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Before this, first holds record 0 and second holds record 1. The moved obstacle needs its
    // handle rewritten to 0, or it would go on naming a record that is gone.
    first.SetEnabled(false);
    EXPECT_EQ(first.GetCarveHandle(), -1);
    EXPECT_EQ(second.GetCarveHandle(), 0);
    EXPECT_EQ(carving.GetObstacleInfo(0).obstacle, &second);
}

// WillRebuildNavmesh() records the present position, rotation and scale as the baseline, and
// NeedsRebuild() measures the change from it. Each case takes a fresh baseline, makes its change
// and asks again.
TEST_F(NavMeshObstacleTest, NeedsRebuildComparesEachRecordedChangeWithTheThreshold)
{
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    obstacle.SetCarving(true);
    obstacle.AwakeFromLoad(kDefaultAwakeFromLoad);
    Transform& transform = TransformOf(obstacle);
    const float tenDegrees = 10.0F * 3.14159265F / 180.0F;
    // No bounding box: the carve size is (0.5, 2, 0.5), so z = 4.5; the scale is 1, so |s|^2 = 3.
    // Turning 10 degrees sweeps sqrt(a^2 z |s|^2) = 0.64; growing the scale by 0.1 sweeps 0.37.
    struct Case
    {
        const char* name;
        float threshold;
        std::function<void()> change;
        bool rebuild;
    };
    // A quaternion holds half the angle, so 10 degrees about y is (0, sin 5, 0, cos 5). The last
    // case moves nothing: AddOrRemoveObstacle() forces the rebuild past a threshold of 100.
    const Case cases[] = {
        {"nothing", 0, [] {}, false},
        {"a tiny move", 0, [&] { transform.SetPosition(Vector3f(5.01F, 0, 5)); }, true},
        {"a move within the threshold", 0.5F, [&] { transform.SetPosition(Vector3f(5.3F, 0, 5)); }, false},
        {"a move beyond it", 0.5F, [&] { transform.SetPosition(Vector3f(5, 0, 5.6F)); }, true},
        {"a turn about its own axis", 0, [&] { transform.SetRotation(Quaternionf(0, std::sin(tenDegrees / 2), 0, std::cos(tenDegrees / 2))); }, true},
        {"a turn sweeping less than the threshold", 1.0F,
            [&] { transform.SetRotation(Quaternionf(0, std::sin(tenDegrees / 2), 0, std::cos(tenDegrees / 2))); }, false},
        {"a turn sweeping more", 0.5F, [&] { transform.SetRotation(Quaternionf(0, std::sin(tenDegrees / 2), 0, std::cos(tenDegrees / 2))); },
            true},
        {"growth beyond the threshold", 0.3F, [&] { transform.SetLocalScale(Vector3f(1.1F, 1.1F, 1.1F)); }, true},
        {"growth within it", 0.4F, [&] { transform.SetLocalScale(Vector3f(1.1F, 1.1F, 1.1F)); }, false},
        {"a forced rebuild", 100.0F, [&] { obstacle.AddOrRemoveObstacle(); }, true},
    };
    NavMeshCarveData data;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset comes before the baseline is taken; otherwise the previous case's change would
        // be part of it and the next one would be measured from the wrong place.
        transform.SetPosition(Vector3f(5, 0, 5));
        transform.SetRotation(Quaternionf::identity());
        transform.SetLocalScale(Vector3f(1, 1, 1));
        obstacle.SetMoveThreshold(c.threshold);
        obstacle.WillRebuildNavmesh(data);
        // Taking the baseline also clears a pending rebuild, which the first case needs: the newly
        // added record still wants one.
        EXPECT_EQ(obstacle.GetStatus(), 0);
        EXPECT_EQ(data.size, Vector3f(0.5F, 2.0F, 0.5F));
        EXPECT_EQ(data.transform.GetPosition(), Vector3f(5, 0, 5));
        c.change();
        EXPECT_EQ(obstacle.NeedsRebuild(), c.rebuild);
    }
}

TEST_F(NavMeshObstacleTest, AVelocityBeforeJoiningIsKeptButTheCrowdRecordStartsAtZero)
{
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    EXPECT_NE(obstacle.GetGameObject().GetSupportedMessages() & Quarn::kSupportsVelocityChange, 0);
    SendVelocity(obstacle, Vector3f(1, 0, 2));
    EXPECT_EQ(obstacle.GetVelocity(), Vector3f(1, 0, 2));
    EXPECT_FALSE(obstacle.InCrowdSystem());

    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    ASSERT_TRUE(obstacle.InCrowdSystem());
    // Joining does not copy the held velocity into the record; the next velocity message is what
    // writes it.
    EXPECT_EQ(Vector3f(Record(obstacle).vel[0], Record(obstacle).vel[1], Record(obstacle).vel[2]), Vector3f(0, 0, 0));
    EXPECT_EQ(obstacle.GetVelocity(), Vector3f(1, 0, 2));
    SendVelocity(obstacle, Vector3f(0, 0, -3));
    EXPECT_EQ(Vector3f(Record(obstacle).vel[0], Record(obstacle).vel[1], Record(obstacle).vel[2]), Vector3f(0, 0, -3));

    // A new mesh puts every obstacle in the crowd, a carving one too.
    obstacle.SetCarving(true);
    obstacle.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_FALSE(obstacle.InCrowdSystem());
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    EXPECT_TRUE(obstacle.InCrowdSystem());
    // Joining the new crowd leaves the carving handle as it was, so this obstacle is in both
    // places at once.
    EXPECT_EQ(obstacle.GetCarveHandle(), 0);
}

TEST_F(NavMeshObstacleTest, SizesStayAbove1e5AndTheMoveThresholdAtOrAbove0)
{
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // size is the expected radius and height, threshold the expected move threshold for the same
    // input. NaN compares false with every number, so where it ends up depends on how the clamp is
    // written; here it takes the lower bound. Positive infinity passes unchanged.
    const struct
    {
        float given, size, threshold;
    } cases[] = {
        {0.0F, 1e-5F, 0.0F}, {-1.0F, 1e-5F, 0.0F}, {1e-5F, 1e-5F, 1e-5F}, {0.25F, 0.25F, 0.25F},
        {nan, 1e-5F, 0.0F},  {-inf, 1e-5F, 0.0F},  {inf, inf, inf},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        obstacle.SetRadius(c.given);
        obstacle.SetHeight(c.given);
        obstacle.SetMoveThreshold(c.given);
        obstacle.CheckConsistency();
        EXPECT_EQ(obstacle.GetRadius(), c.size);
        EXPECT_EQ(obstacle.GetHeight(), c.size);
        EXPECT_EQ(obstacle.GetMoveThreshold(), c.threshold);
    }
}

TEST_F(NavMeshObstacleTest, ScaledSizeIgnoresTheSignOfTheScale)
{
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    obstacle.SetRadius(0.25F);
    obstacle.SetHeight(1.5F);
    // The radius takes the larger of |x| and |z|: for (1, 3, -2) that is 2, so 0.25 * 2 = 0.5, and
    // the height is 1.5 * 3 = 4.5.
    for (Vector3f scale : {Vector3f(2, 3, 1), Vector3f(-2, -3, 1), Vector3f(1, 3, -2), Vector3f(-1, -3, -2)})
    {
        TransformOf(obstacle).SetLocalScale(scale);
        EXPECT_EQ(obstacle.GetScaledDimensions(), Vector3f(0.5F, 4.5F, 0.5F)) << scale.x << " " << scale.y << " " << scale.z;
        // The crowd record follows a scale change at once, with no frame run and no reload.
        EXPECT_EQ(Record(obstacle).radius, 0.5F);
        EXPECT_EQ(Record(obstacle).height, 4.5F);
    }
    // Sizes never reach zero; a threshold below zero becomes zero.
    obstacle.SetRadius(0);
    EXPECT_EQ(obstacle.GetRadius(), 1e-5F);
    obstacle.SetMoveThreshold(-1);
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.GetMoveThreshold(), 0.0F);
}

TEST_F(NavMeshObstacleTest, TheStoredFormEndsWithTheCarveFlagAndNoAlignment)
{
    NavMeshObstacle& obstacle = AddObstacle(Vector3f(5, 0, 5));
    EXPECT_THAT(StoredFields(obstacle), ElementsAre(Pair("m_GameObject", testing::_), Pair("m_Enabled", testing::_), Pair("m_Radius", 0),
                                                    Pair("m_Height", 0), Pair("m_MoveThreshold", 0), Pair("m_Carve", 0)));
    obstacle.SetRadius(0.75F);
    obstacle.SetMoveThreshold(0.125F);
    obstacle.SetCarving(true);
    const dynamic_array<uint8_t> bytes = WrittenBytes(obstacle);
    // Three floats and one byte make 13 bytes; 2.0 is the default height, which this case leaves
    // alone.
    const dynamic_array<uint8_t> tail = StoredBytes().Float(0.75F).Float(2.0F).Float(0.125F).Byte(1).Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), std::vector<uint8_t>(tail.begin(), tail.end()));
    // What precedes the tail fills whole groups of four bytes, so its 13 bytes leave a remainder
    // of 1; padding after the flag would make it 0.
    EXPECT_EQ(bytes.size() % 4, 1U);
}
