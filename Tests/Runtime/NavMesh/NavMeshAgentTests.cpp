// Agents: joining the crowd, their derived crowd parameters, moving to a destination and turning,
// the write-back, the stopping rule, errors, and the stored form.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gmock/gmock.h>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace
{
class NavMeshAgentTest : public NavMeshFixture
{
protected:
    void SetUp() override
    {
        NavMeshFixture::SetUp();
        Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    }
    // Returns a copy of the parameters as they are at the call, so the tests call it again after
    // each setter. The agent must be in the crowd, because its handle is used without a check.
    static dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent) { return Crowd()->getAgent(agent.GetAgentHandle())->params; }
};

float WrapAngle(float delta)
{
    const float twoPi = 2.0F * 3.14159265358979F;
    // Taking the floor brings the difference into [0, 2 pi), and the return moves the upper half
    // down, so the result is in (-pi, pi]. A step from 179 to -179 degrees is -358 and becomes 2.
    // An infinite input would give NaN, so callers test for that first.
    delta -= std::floor(delta / twoPi) * twoPi;
    return delta > 3.14159265358979F ? delta - twoPi : delta;
}
} // namespace

TEST_F(NavMeshAgentTest, AnAgentJoinsWithTheAreaCostsAndTheCrowdsExtents)
{
    // The layer's cost is set before the agent is added, so the filter checked below must have
    // taken it up on joining. Area 2 is expected to cost 2 without being set here, and the
    // remaining areas 1.
    m_Layers->GetLayer(7).cost = 5.0F;
    NavMeshAgent& agent = AddAgent(Vector3f(2.3F, 0.5F, 3.4F));
    ASSERT_TRUE(agent.InCrowdSystem());
    // Search extents of the crowd: 10 x the tiles' agent radius (0.3), twice across, 1.5 times up.
    const float scale = 10.0F * 0.3F;
    // The scale is 10 x 0.3 = 3, so the crowd searches 6 units across and 4.5 units up.
    EXPECT_EQ(Crowd()->getQueryExtents()[0], 2 * scale);
    EXPECT_EQ(Crowd()->getQueryExtents()[1], 1.5F * scale);
    const dtQueryFilter& filter = *Crowd()->getAgentFilter(agent.GetAgentHandle());
    for (int area = 0; area < 32; ++area)
        EXPECT_EQ(filter.getAreaCost(area), area == 2 ? 2.0F : area == 7 ? 5.0F : 1.0F) << area;
    // Placed on the surface below its foot point.
    EXPECT_EQ(agent.GetDestination(), Vector3f(2.3F, 0, 3.4F));
    EXPECT_EQ(agent.GetRequestedDestination(), agent.GetDestination());
    EXPECT_NE(agent.GetTargetPolyRef(), 0xFFFFFFFFu);
    // An infinite angle means that the agent holds no heading yet. It takes one from its transform
    // on a later update, so code that does arithmetic with GetAngle has to check for this value.
    EXPECT_TRUE(std::isinf(agent.GetAngle()));
}

TEST_F(NavMeshAgentTest, CrowdParametersFollowPriorityScaleAndFlags)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    struct Case
    {
        int priority;
        int crowdPriority;
    };
    // The crowd's order is reversed: the priority is limited to 0 to 99 and then taken from 99. So
    // 50 gives 49, 150 is limited to 99 and gives 0, and -5 is limited to 0 and gives 99.
    for (Case c : {Case{0, 99}, Case{99, 0}, Case{50, 49}, Case{150, 0}, Case{-5, 99}})
    {
        agent.SetAvoidancePriority(c.priority);
        EXPECT_EQ(ParamsOf(agent).priority, c.crowdPriority) << c.priority;
    }

    // The radius follows the larger of the x and z scales without their sign, here |-4| = 4, and
    // the height follows y. The new values are in the crowd at once, with no frame run in between.
    TransformOf(agent).SetLocalScale(Vector3f(2, 3, -4));
    EXPECT_EQ(ParamsOf(agent).radius, 4 * agent.GetRadius());
    EXPECT_EQ(ParamsOf(agent).height, 3 * agent.GetHeight());

    EXPECT_EQ(ParamsOf(agent).updateFlags, DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK | DT_CROWD_AUTO_BRAKING);
    // Type 0 means no avoidance, so it clears the avoidance flag as well as setting the type.
    // Turning off auto braking clears its own flag, and only the off-mesh link flag remains.
    agent.SetObstacleAvoidanceType(0);
    agent.SetAutoBraking(false);
    EXPECT_EQ(ParamsOf(agent).updateFlags, DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK);
    EXPECT_EQ(ParamsOf(agent).obstacleAvoidanceType, 0);
    agent.SetWalkableMask(0x5);
    EXPECT_EQ(ParamsOf(agent).includeFlags, 0x5u);
    // Dimensions never reach zero.
    agent.SetRadius(0.0F);
    // The agent itself keeps the smallest radius, 1e-5, and the scale of 4 set above still applies
    // on the way to the crowd, which gives 4e-5.
    EXPECT_EQ(agent.GetRadius(), 1e-5F);
    EXPECT_EQ(ParamsOf(agent).radius, 4e-5F);
}

// Each limited setting of an agent: a value below and above its range, the infinities and NaN.
// A NaN speed stops the agent; the others' "not greater than" rules already take a NaN down.
TEST_F(NavMeshAgentTest, EachSettingIsLimitedToItsRangeWithNaNAndInfinities)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    const float inf = INFINITY;
    struct Case
    {
        const char* name;
        // Pointers to the setter and getter let one loop run the same five steps on each setting.
        // The speed is the only one with a finite upper limit, 1e15; the others accept infinity.
        void (NavMeshAgent::*set)(float);
        float (NavMeshAgent::*get)() const;
        float below, lowest, above, highest, forNaN;
    } cases[] = {
        {"speed", &NavMeshAgent::SetSpeed, &NavMeshAgent::GetSpeed, -1.0F, 0.0F, 2e15F, 1e15F, 0.0F},
        {"stopping distance", &NavMeshAgent::SetStoppingDistance, &NavMeshAgent::GetStoppingDistance, -1.0F, 0.0F, inf, inf, 0.0F},
        {"acceleration", &NavMeshAgent::SetAcceleration, &NavMeshAgent::GetAcceleration, -1.0F, 0.0F, inf, inf, 0.0F},
        {"angular speed", &NavMeshAgent::SetAngularSpeed, &NavMeshAgent::GetAngularSpeed, 0.0F, 0.0F, inf, inf, 0.0F},
        {"height", &NavMeshAgent::SetHeight, &NavMeshAgent::GetHeight, 1e-6F, 1e-5F, inf, inf, 1e-5F},
        {"radius", &NavMeshAgent::SetRadius, &NavMeshAgent::GetRadius, -3.0F, 1e-5F, inf, inf, 1e-5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The steps run in this order on one agent. NaN comes right after +infinity, so the value
        // held before it is the highest one. A setter that merely ignored NaN would leave that
        // value and fail the last step.
        const std::pair<float, float> steps[] = {{c.below, c.lowest}, {c.above, c.highest}, {-inf, c.lowest}, {inf, c.highest}, {NAN, c.forNaN}};
        for (const auto& [given, expected] : steps)
        {
            (agent.*c.set)(given);
            EXPECT_EQ(expected, (agent.*c.get)()) << "given " << given;
        }
        (agent.*c.set)(1.0F);
    }
    // The loop leaves each setting at 1, so a 0 in the crowd can only come from this call. It
    // shows that the limited value, and not the NaN, is what is passed on.
    agent.SetSpeed(NAN);
    EXPECT_EQ(0.0F, ParamsOf(agent).maxSpeed);
    agent.SetAcceleration(NAN);
    EXPECT_EQ(0.0F, ParamsOf(agent).maxAcceleration);
}

TEST_F(NavMeshAgentTest, SetDestinationMovesTheTransformThereTurningAtTheAngularSpeed)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    const Vector3f target(16.5F, 0, 12.5F);
    ASSERT_TRUE(agent.SetDestination(target));
    EXPECT_EQ(agent.GetDestination(), target);
    const float dt = 0.02F;
    // The default angular speed of 120 degrees a second is 2 pi / 3 radians. Over a frame of 0.02
    // s that allows about 0.042 radians, or 2.4 degrees.
    const float cap = 2.0F * 3.14159265358979F / 3.0F * dt;
    float largestTurn = 0;
    // Runs frames and records the largest turn between two of them. The ASSERT inside it leaves
    // only the lambda, so after a failure the test goes on with the checks that follow the call.
    auto walk = [&](int frames) {
        float previous = agent.GetAngle();
        for (int i = 0; i < frames; ++i)
        {
            RunFrame(dt);
            // Before the first heading is known the angle is infinite, and a difference from it
            // would be meaningless, so that frame is not measured.
            if (!std::isinf(previous))
            {
                const float turn = std::fabs(WrapAngle(agent.GetAngle() - previous));
                largestTurn = std::max(largestTurn, turn);
                ASSERT_LE(turn, cap * 1.0001F) << "frame " << i;
            }
            previous = agent.GetAngle();
        }
    };
    // The way is sqrt(14² + 10²), about 17.2 units. At the default speed of 3.5 that takes about 5
    // s, and 400 frames give 8 s, which leaves time to speed up and brake.
    walk(400);
    const Vector3f at = TransformOf(agent).GetPosition();
    EXPECT_NEAR(at.x, target.x, 0.05F);
    EXPECT_NEAR(at.z, target.z, 0.05F);
    EXPECT_EQ(at.y, 0.0F);
    // The heading written to the transform is the agent's angle about y.
    const Quaternionf rotation = TransformOf(agent).GetRotation();
    // A rotation by a about the y axis is the quaternion (0, sin(a / 2), 0, cos(a / 2)), so y and
    // w are enough to compare.
    EXPECT_NEAR(rotation.y, std::sin(agent.GetAngle() / 2), 1e-5F);
    EXPECT_NEAR(rotation.w, std::cos(agent.GetAngle() / 2), 1e-5F);

    // Back the other way: the reversal takes frames at the capped rate.
    largestTurn = 0;
    ASSERT_TRUE(agent.SetDestination(Vector3f(2.5F, 0, 2.5F)));
    walk(60);
    // The walk already checks that no turn exceeds the cap. This checks the other side: a half
    // turn is far more than one frame allows, so at least one frame must have used the full rate.
    EXPECT_NEAR(largestTurn, cap, cap * 0.01F);
}

TEST_F(NavMeshAgentTest, TheHeadingTurnsTheShortWayAndSlowsNearTheTarget)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    const float turnRate = 2.0F * 3.14159265358979F / 3.0F; // the default 120 degrees a second
    // At this dt the full rate allows 12 degrees for one update. The first case would ask for 0.1
    // x 135 x 2 = 27 degrees and is held to 12; the others stay below the limit.
    const float dt = 0.1F;
    struct Case
    {
        const char* name;
        float start;      // the heading before, radians about y
        // The heading aimed for is the angle whose sine is along x and cosine along z, so (0, 1)
        // is heading 0. The threshold in the last case is on the squared speed: 0.02² + 0.02² =
        // 0.0008.
        float vx, vz;     // the crowd agent's velocity
        float expected;   // the heading after one update of dt
    };
    const Case cases[] = {
        // Facing 0, moving toward -135 degrees: the short way is negative, by the full rate.
        {"short way round", 0.0F, -std::sqrt(0.5F), -std::sqrt(0.5F), -turnRate * dt},
        // From 170 toward -170 degrees: 20 degrees the positive way, through 180; at speed 1 the
        // step is dt x 20 degrees x (1 + 1), 4 degrees.
        {"across the half turn", 170.0F * 3.14159265358979F / 180.0F, -std::sin(10.0F * 3.14159265358979F / 180.0F),
         -std::cos(10.0F * 3.14159265358979F / 180.0F), 174.0F * 3.14159265358979F / 180.0F},
        // 0.05 rad off at speed 1: the step is dt x 0.05 x (1 + 1), below the rate.
        {"near the target", 0.0F, std::sin(0.05F), std::cos(0.05F), 0.1F * 0.05F * 2.0F},
        // Too slow to steer (0.0008 < 0.001): the heading stays.
        {"barely moving", 0.3F, 0.02F, 0.02F, 0.3F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A turn from elsewhere: the agent reads its heading back from the transform.
        TransformOf(agent).SetRotation(EulerToQuaternion(Vector3f(0, c.start, 0)));
        // Setting the rotation from outside drops the agent's own heading, which is what makes
        // c.start count. Without this the update would go on from the previous case's result.
        ASSERT_TRUE(std::isinf(agent.GetAngle()));
        // The velocity is written straight into the crowd agent and only UpdateTransform is
        // called. No crowd step runs in between that could replace it.
        float* v = Crowd()->getAgent(agent.GetAgentHandle())->vel;
        v[0] = c.vx;
        v[1] = 0.0F;
        v[2] = c.vz;
        agent.UpdateTransform(dt);
        EXPECT_NEAR(agent.GetAngle(), c.expected, 1e-4F);
    }
}

TEST_F(NavMeshAgentTest, TheWriteBackMovesNoCrowdAgent)
{
    NavMeshAgent& leader = AddAgent(Vector3f(2.5F, 0, 2.5F), "Leader");
    // A stationary agent on a child of the moving one: the leader's write-back drags its transform.
    Quarn::GameObject& child = NewGameObject("Follower", &TransformOf(leader));
    // The child is placed before the component is added, so the agent joins the crowd here and not
    // at its parent's position. SetPosition takes a world position, independent of the leader's.
    child.GetComponentTransform().SetPosition(Vector3f(2.5F, 0, 16.5F));
    NavMeshAgent& follower = AddComponentOfClass<NavMeshAgent>(child, ClassID_NavMeshAgent);
    ASSERT_TRUE(follower.InCrowdSystem());
    const Vector3f followerStart = CrowdPosition(follower);
    ASSERT_TRUE(leader.SetDestination(Vector3f(16.5F, 0, 2.5F)));
    for (int i = 0; i < 30; ++i)
        RunFrame(0.02);
    // Makes sure that the leader has really moved. If it had stood still, its child would not have
    // been dragged and the checks on the follower would prove nothing.
    EXPECT_GT(TransformOf(leader).GetPosition().x, 3.0F);
    // Compared exactly: the drag on the transform must not reach the crowd at all, not even as a
    // small correction.
    EXPECT_EQ(CrowdPosition(follower), followerStart);
    const Vector3f followerAt = TransformOf(follower).GetPosition();
    EXPECT_NEAR(followerAt.x, followerStart.x, 1e-4F) << "its own write-back put it back";
    EXPECT_NEAR(followerAt.z, followerStart.z, 1e-4F);
    EXPECT_FALSE(std::isinf(leader.GetAngle())) << "no rotation message reached the leader";

    // A change from elsewhere moves the crowd agent to the foot point.
    follower.SetBaseOffset(1.0F);
    // With a base offset of 1 the transform sits one unit above the foot point. That is why the
    // position set next has y = 1 and the crowd agent is expected at y = 0.
    EXPECT_NEAR(TransformOf(follower).GetPosition().y, 1.0F, 1e-5F);
    TransformOf(follower).SetPosition(Vector3f(3.5F, 1.0F, 16.5F));
    EXPECT_NEAR(CrowdPosition(follower).x, 3.5F, 1e-5F);
    EXPECT_NEAR(CrowdPosition(follower).y, 0.0F, 1e-5F);
}

TEST_F(NavMeshAgentTest, WithinTheStoppingDistanceTheAgentStops)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    agent.SetStoppingDistance(2.0F);
    ASSERT_TRUE(agent.SetDestination(Vector3f(12.5F, 0, 2.5F)));
    int frames = 0;
    // The limit of 400 frames keeps the loop from running forever if the agent never stops. The
    // ASSERT after it tells the two ways out apart.
    while (!agent.IsStopped() && frames++ < 400)
        RunFrame(0.02);
    ASSERT_TRUE(agent.IsStopped());
    EXPECT_LT(agent.GetRemainingDistance(), 2.0F);
    EXPECT_TRUE(Crowd()->getAgent(agent.GetAgentHandle())->stopped);
    // A destination further away resumes it.
    ASSERT_TRUE(agent.SetDestination(Vector3f(18.5F, 0, 2.5F)));
    // The resumption is checked after a few frames and not right after the request. Both the
    // agent's state and the crowd's own flag must have changed back by then.
    for (int i = 0; i < 4; ++i)
        RunFrame(0.02);
    EXPECT_FALSE(agent.IsStopped());
    EXPECT_FALSE(Crowd()->getAgent(agent.GetAgentHandle())->stopped);
}

TEST_F(NavMeshAgentTest, AgentsOutsideTheCrowdWarnAndRefuseRequests)
{
    {
        // Each block has its own capture, so the messages of one step are not counted in the next.
        LogCapture log;
        // Ten units above the surface is beyond the 4.5 units that the crowd searches upward. The
        // agent in the first test, half a unit above, was within reach.
        NavMeshAgent& far = AddAgent(Vector3f(2.5F, 10.0F, 2.5F), "Far");
        EXPECT_FALSE(far.InCrowdSystem());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Failed to create agent because it is not close enough to the NavMesh");
        EXPECT_EQ(log.Entries()[0].mode, kWarning);
        EXPECT_EQ(log.Entries()[0].objectInstanceID, far.GetInstanceID());
    }
    {
        LogCapture log;
        // The agent from the block above is fetched again from the manager, where it is registered
        // although it is not in the crowd.
        NavMeshAgent& far = static_cast<NavMeshAgent&>(*Manager().GetAgent(0));
        EXPECT_FALSE(far.SetDestination(Vector3f(1, 0, 1)));
        EXPECT_TRUE(std::isinf(far.GetRemainingDistance()));
        EXPECT_FALSE(far.HasPath());
        // Three calls were made but only two messages are expected: HasPath answers false without
        // logging anything.
        EXPECT_THAT(log.Messages(),
                    ElementsAre("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.",
                                "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_TRUE(log.HasEntry(log.Messages()[0], kError));
    }
    {
        // Binding an empty set leaves the manager without a mesh, which gives a different warning
        // from being too far away from one.
        Bind({});
        LogCapture log;
        NavMeshAgent& late = AddAgent(Vector3f(2.5F, 0, 2.5F), "Late");
        EXPECT_FALSE(late.InCrowdSystem());
        EXPECT_THAT(log.Messages(), ElementsAre("Failed to create agent because there is no valid NavMesh"));
        EXPECT_TRUE(log.HasEntry(log.Messages()[0], kWarning));
        // It joins when a mesh is bound.
        Bind(NavMeshTiles::GridTileSet(OpenGrid()));
        EXPECT_TRUE(late.InCrowdSystem());
    }
    // Outside the mesh's extents a destination has no polygon.
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    EXPECT_FALSE(agent.SetDestination(Vector3f(100, 0, 100)));
}

TEST_F(NavMeshAgentTest, TheStoredFormKeepsItsOrderWithOneAlignmentAfterTheFlags)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    // The first two fields belong to the component and any value is accepted for them. For the
    // agent's own fields the order is fixed, and the second value of each pair must be 0.
    EXPECT_THAT(StoredFields(agent),
                ElementsAre(Pair("m_GameObject", testing::_), Pair("m_Enabled", testing::_), Pair("m_Radius", 0),
                            Pair("m_Speed", 0), Pair("m_Acceleration", 0), Pair("avoidancePriority", 0), Pair("m_AngularSpeed", 0),
                            Pair("m_StoppingDistance", 0), Pair("m_AutoTraverseOffMeshLink", 0), Pair("m_AutoBraking", 0),
                            Pair("m_AutoRepath", 0), Pair("m_Height", 0), Pair("m_BaseOffset", 0), Pair("m_WalkableMask", 0),
                            Pair("m_ObstacleAvoidanceType", 0)));
    // Gives the three flag bytes the values 1, 0, 1, so that auto braking cannot trade places with
    // either neighbour unnoticed.
    agent.SetAutoBraking(false);
    const dynamic_array<uint8_t> bytes = WrittenBytes(agent);
    // After the component's reference and the enabled byte (aligned).
    const dynamic_array<uint8_t> tail = StoredBytes()
        .Float(0.5F).Float(3.5F).Float(8.0F).Int32(50).Float(120.0F).Float(0.0F).Byte(1).Byte(0).Byte(1).Align()
        .Float(2.0F).Float(0.0F).UInt32(0xFFFFFFFFu).Int32(4).Bytes();
    // The comparison below steps back from the end by the length of the tail, which would go
    // before the start of a shorter buffer.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), std::vector<uint8_t>(tail.begin(), tail.end()));
}

// The crowd keeps five avoidance parameter sets (none, then qualities 1 to 4), indexed by the type's
// byte: a stored type beyond them is refused when the agent loads.
TEST_F(NavMeshAgentTest, AStoredAvoidanceTypeBeyondTheCrowdsSetsIsRefusedOnLoad)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    const dynamic_array<uint8_t> written = WrittenBytes(agent);
    for (const int32_t stored : {0, 3, 4, 5, 255, -1})
    {
        dynamic_array<uint8_t> bytes(written);
        // The avoidance type is the last field stored, so it is the final four bytes. The test
        // depends on that order; a field added after it would be overwritten in its place.
        std::memcpy(bytes.data() + bytes.size() - 4, &stored, 4);
        LogCapture log;
        ReadObjectFromVector(&agent, bytes);
        agent.AwakeFromLoad(kDidLoadFromDisk);
        // 255 and -1 have the same low byte, so a check made after narrowing to a byte could not
        // tell them apart. The message has to show the full value that was stored.
        const bool refused = stored < 0 || stored > 4;
        EXPECT_EQ(agent.GetObstacleAvoidanceType(), refused ? 4 : stored) << stored;
        EXPECT_EQ(ParamsOf(agent).obstacleAvoidanceType, refused ? 4 : stored) << stored;
        if (refused)
            EXPECT_THAT(log.Messages(), ElementsAre(Format("NavMeshAgent (instance id %d) has obstacle avoidance type %d, which is none of 0 "
                                                           "to 4; 4 is used.",
                                                           agent.GetInstanceID(), stored)));
        else
            EXPECT_TRUE(log.Messages().empty()) << stored;
    }
}

TEST_F(NavMeshAgentTest, ANewMeshReseatsAWalkingAgentWhichRepathsToItsDestination)
{
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    const Vector3f target(16.5F, 0, 2.5F);
    ASSERT_TRUE(agent.SetDestination(target));
    for (int i = 0; i < 30; ++i)
        RunFrame(0.02);
    const float walked = TransformOf(agent).GetPosition().x;
    // The agent must be under way when the mesh changes. It started at x = 2.5 and has its target
    // at 16.5, so it is between the two here.
    ASSERT_GT(walked, 3.0F);
    const int handle = agent.GetAgentHandle();

    // The second mesh has the same layout but is a separate one, so the agent needs a polygon in
    // it before it can go on.
    NavMesh& second = Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    EXPECT_EQ(Manager().GetInternalNavMesh(), second.GetInternalNavMesh());
    EXPECT_EQ(agent.GetAgentHandle(), handle) << "re-seated, not re-added";
    // 0 is Detour's null polygon reference. Another value means that the agent's corridor starts
    // on a polygon again.
    EXPECT_NE(Crowd()->getAgent(handle)->corridor.getFirstPoly(), 0u);
    EXPECT_EQ(agent.GetDestination(), target);
    // At most 14 units remain, about 4 s at the default speed, and these frames give 8 s. No new
    // SetDestination is made, so arriving shows that the agent found a new path by itself.
    for (int i = 0; i < 400; ++i)
        RunFrame(0.02);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, target.x, 0.05F);
}
