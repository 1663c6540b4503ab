/*
 * Checks how muscle values become joint rotations and back, the half-angle tangent used for that
 * kind of mapping, and the solver for limbs of two bones. ReferenceHalfTan repeats the tangent in
 * scalar steps so that results can be compared bit by bit. DoFTest works on one node whose single
 * axes record the cases overwrite, so values left by one case reach the next unless they are set
 * again. LimbTest holds a chain of two unit bones, and its tests call Reset to return to a known
 * pose with a matching global pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/kinetra/math/HalfTan.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::skeleton;
using math::float1;
using math::float4;
using math::xform;
using humanoidtest::About;

namespace
{
const float kPi = 3.14159265358979f;

// The rotation about x whose half-angle components q carries, as an angle.
float AngleAboutX(const float4& q)
{
    // x and w carry the sine and cosine of the half angle, so twice their atan2 gives the angle
    // with its sign, even if q is not of unit length. It is the whole rotation just when y and z
    // are 0, which the caller checks separately.
    return 2.0f * std::atan2(q.x(), q.w());
}

// The written steps of the half-angle tangent, one float at a time.
float ReferenceHalfTan(float a)
{
    // Adding and subtracting π/2 rounds the half angle to the spacing of floats between 1 and 2,
    // about 1.2e-7. An angle of 1e-8 has a half of 5e-9 and comes out as 0. Simplifying the
    // expression would change the bits that the test compares.
    float h = (std::fabs(a) * 0.5f + 1.5707964f) - 1.5707964f;
    // signbit and not a < 0, because -0.0 must stay negative: the bitwise comparison tells the two
    // zeros apart.
    if (std::signbit(a))
        h = -h;
    // The two limits do not mirror each other. 1.5707973 lies just past π/2, while -1.5707954
    // stops just short of -π/2.
    if (h > 1.5707973f)
        h = 1.5707973f;
    if (h < -1.5707954f)
        h = -1.5707954f;
    const float h2 = h * h;
    const float numerator = h * (1.0f - 0.095782302f * h2);
    const float denominator = (1.0f - 0.42911619f * h2) + 0.0097099366f * (h2 * h2);
    // Multiplies by the reciprocal on purpose: a plain division can round differently in the last
    // bit.
    return numerator * (1.0f / denominator);
}

// root(0, no axes) ─ node 1, whose axes each case sets.
struct DoFTest : ::testing::Test
{
    CountingAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;

    void SetUp() override
    {
        skeleton = CreateSkeleton(2, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        // An index into m_AxesArray; the tests write -1 for a node without axes.
        skeleton->m_Node[1].m_AxesId = 0;
        local = CreateSkeletonPose(skeleton, allocator);
    }
    void TearDown() override
    {
        // The pose goes before the skeleton it was created from, and after both the allocator must
        // have no live block.
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
    math::Axes& Axes() { return skeleton->m_AxesArray[0]; }
    // Leaves m_PreQ, m_PostQ and m_Sgn as they are, so a test sets those once and can change type
    // and limits in a loop.
    void SetFrames(uint32_t type, const float4& min, const float4& max)
    {
        Axes().m_Type = type;
        Axes().m_Limit.m_Min = min;
        Axes().m_Limit.m_Max = max;
    }
};
} // namespace

TEST(HalfTan, FollowsTheWrittenStepsBitForBit)
{
    // Contains both zeros, angles that the rounding wipes out, values close to ±π on either side
    // of the clamp, and angles far beyond it.
    std::vector<float> angles = {0.0f, -0.0f, 1e-8f, -1e-8f, 3e-7f, 0.5f, -0.5f, 1.0f, kPi * 0.5f, -kPi * 0.5f, kPi, -kPi, 3.1415918f, 3.1415939f, 4.0f, -4.0f, 100.0f};
    for (int i = -200; i <= 200; ++i)
        angles.push_back(float(i) * 0.0173f);
    for (size_t i = 0; i < angles.size(); i += 4)
    {
        // Four angles go into one call. The list has 418, so the last call has two left and fills
        // its other lanes with the first angle.
        float lanes[4];
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = angles[i + k < angles.size() ? i + k : 0];
        const float4 result = math::halfTan(float4(lanes[0], lanes[1], lanes[2], lanes[3]));
        for (size_t k = 0; k < 4; ++k)
        {
            const float expected = ReferenceHalfTan(lanes[k]), actual = result.v[k];
            EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof(float))) << lanes[k] << ": " << expected << " against " << actual;
        }
    }
    // The rounding through π/2 drops an angle below its precision entirely; beyond the clamp the
    // tangent stays finite.
    EXPECT_EQ(0.0f, math::halfTan(float4(1e-8f, -2e-8f, 0.0f, 0.0f)).x());
    // The argument is the whole angle, so 1 gives tan(0.5), about 0.546.
    EXPECT_NEAR(std::tan(0.5), math::halfTan(float4(1.0f, 0.0f, 0.0f, 0.0f)).x(), 1e-6);
    EXPECT_TRUE(std::isfinite(math::halfTan(float4(1e30f, 0.0f, 0.0f, 0.0f)).x()));
}

TEST_F(DoFTest, SetBuildsAndGetMeasuresRotationsAboutTheTwistAxis)
{
    const struct
    {
        const char* name;
        bool axes;
        uint32_t type;
        // A value is scaled by the limit on its side of zero: -1 with a lower limit of -0.6 gives
        // -0.6 radians, and 0.5 with an upper limit of 0.8 gives 0.4. A limit on the wrong side of
        // zero does not scale, and the value passes as radians. A lower limit of 0 turns negative
        // values into 0, so reading back gives 0 as well.
        float sign, min, max;
        float value;
        float angle; // about x, after set
        float back;  // get of that rotation
    } cases[] = {
        {"no axes", false, 0, 1.0f, -1.0f, 1.0f, 0.2f, 2.0f * std::atan(0.2f), 0.2f},
        {"type 2, limits ±1", true, 2, 1.0f, -1.0f, 1.0f, 0.5f, 0.5f, 0.5f},
        {"type 1, limits ±1", true, 1, 1.0f, -1.0f, 1.0f, 0.5f, 0.5f, 0.5f},
        {"negative sign", true, 2, -1.0f, -1.0f, 1.0f, 0.5f, -0.5f, 0.5f},
        {"lower limit -0.6", true, 0, 1.0f, -0.6f, 1.0f, -1.0f, -0.6f, -1.0f},
        {"lower limit 0 locks", true, 0, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f},
        {"lower limit 0.3 passes radians", true, 0, 1.0f, 0.3f, 1.0f, -1.0f, -1.0f, -1.0f},
        {"upper limit 0.8", true, 0, 1.0f, -1.0f, 0.8f, 0.5f, 0.4f, 0.5f},
        {"upper limit -0.2 passes radians", true, 0, 1.0f, -1.0f, -0.2f, 0.5f, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        skeleton->m_Node[1].m_AxesId = c.axes ? 0 : -1;
        SetFrames(c.type, float4(c.min, -1.0f, -1.0f, 0.0f), float4(c.max, 1.0f, 1.0f, 0.0f));
        Axes().m_Sgn = float4(c.sign, 1.0f, 1.0f, 1.0f);
        const float4 translation(1.0f, 2.0f, 3.0f, 0.0f), scale(2.0f, 2.0f, 2.0f, 1.0f);
        // A translation and scale that are not the defaults show that the set writes the rotation
        // and nothing else.
        local->m_X[1] = xform(translation, math::quatIdentity(), scale);

        SkeletonSetDoF(skeleton, local, float4(c.value, 0.0f, 0.0f, 0.0f), 1);
        const xform& x = local->m_X[1];
        if (!c.axes)
        {
            // Without axes the value is used as the x of a quaternion with w = 1. After
            // normalizing, 0.2 is a turn of 2·atan(0.2), about 0.395 radians, and not of 0.2.
            EXPECT_TRUE(Float4Same(math::quatNormalize(float4(0.2f, 0.0f, 0.0f, 1.0f)), x.q)) << c.name;
        }
        EXPECT_NEAR(c.angle, AngleAboutX(x.q), 1e-6f) << c.name;
        EXPECT_TRUE(Float4Near(float4(), x.q * float4(0.0f, 1.0f, 1.0f, 0.0f), 1e-7f)) << c.name << " turns about x only";
        EXPECT_TRUE(Float4Same(translation, x.t) && Float4Same(scale, x.s)) << c.name;
        EXPECT_TRUE(Float4Near(float4(c.back, 0.0f, 0.0f, 0.0f), SkeletonGetDoF(skeleton, local, 1), 1e-6f)) << c.name;
    }
}

TEST_F(DoFTest, EulerTypeTakesRadiansAndMeetsItsSingularities)
{
    SetFrames(3, float4(-1.0f, -1.0f, -1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 0.0f));
    // Set composes z, then y, then x, from radians without limits or signs.
    Axes().m_Sgn = float4(-1.0f, -1.0f, -1.0f, 1.0f);
    SkeletonSetDoF(skeleton, local, float4(0.3f, -0.4f, 0.5f, 0.0f), 1);
    const float4 expected = math::quatMul(math::quatMul(About(0.5f, 0, 0, 1), About(-0.4f, 0, 1, 0)), About(0.3f, 1, 0, 0));
    EXPECT_TRUE(Float4Near(expected, local->m_X[1].q, 1e-6f));
    EXPECT_TRUE(Float4Near(float4(0.3f, -0.4f, 0.5f, 0.0f), SkeletonGetDoF(skeleton, local, 1), 1e-5f));

    // A quarter turn about ±y is the singular branch: y = ±π/2 and z = 0.
    local->m_X[1].q = About(kPi * 0.5f, 0, 1, 0);
    EXPECT_TRUE(Float4Near(float4(0.0f, kPi * 0.5f, 0.0f, 0.0f), SkeletonGetDoF(skeleton, local, 1), 1e-6f));
    local->m_X[1].q = math::quatMul(About(-kPi * 0.5f, 0, 1, 0), About(0.25f, 1, 0, 0));
    // At a quarter turn about y, the turns about x and z share one axis and cannot be told apart.
    // The reading puts all of it on x, here 0.25, and leaves z at 0.
    EXPECT_TRUE(Float4Near(float4(0.25f, -kPi * 0.5f, 0.0f, 0.0f), SkeletonGetDoF(skeleton, local, 1), 1e-5f));

    // Get divides by the limits, set does not: the two agree only for limits ±1.
    SetFrames(3, float4(-2.0f, -2.0f, -2.0f, 0.0f), float4(2.0f, 2.0f, 2.0f, 0.0f));
    SkeletonSetDoF(skeleton, local, float4(0.3f, -0.4f, 0.5f, 0.0f), 1);
    // 0.3, -0.4 and 0.5 were set as radians and come back divided by the limit of 2.
    EXPECT_TRUE(Float4Near(float4(0.15f, -0.2f, 0.25f, 0.0f), SkeletonGetDoF(skeleton, local, 1), 1e-5f));
}

TEST_F(DoFTest, GetUndoesSetOverTheMuscleRange)
{
    // Frames turned away from the parent, a negative sign and unequal limits: what avatars carry.
    Axes().m_PreQ = Normalized(float4(0.2f, -0.4f, 0.1f, 0.9f));
    Axes().m_PostQ = Normalized(float4(-0.3f, 0.1f, 0.5f, 0.7f));
    Axes().m_Sgn = float4(1.0f, -1.0f, 1.0f, -1.0f);
    for (uint32_t type : {0u, 1u, 2u})
    {
        // The two sides of zero have different ranges: on x, -1 stands for -0.7 radians and 1 for
        // 1.2. A reading that took the limit of the wrong side would show up as an error here.
        SetFrames(type, float4(-0.7f, -0.9f, -1.1f, 0.0f), float4(1.2f, 0.6f, 1.5f, 0.0f));
        float worst = 0.0f;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                for (int k = 0; k <= 8; ++k)
                {
                    // Nine values per axis in steps of 0.25 give 729 poses per type, among them
                    // the corners of the range and 0, where the limit in use changes.
                    const float4 dof(-1.0f + 0.25f * float(i), -1.0f + 0.25f * float(j), -1.0f + 0.25f * float(k), 0.0f);
                    SkeletonSetDoF(skeleton, local, dof, 1);
                    const float4 back = SkeletonGetDoF(skeleton, local, 1);
                    // The fourth lane is compared too: it goes in as 0 and must come back as 0.
                    for (int lane = 0; lane < 4; ++lane)
                        worst = std::fmax(worst, std::fabs(back.v[lane] - dof.v[lane]));
                }
        EXPECT_LT(worst, 1e-5f) << "type " << type;
    }
}

TEST_F(DoFTest, ZeroValuesGiveTheRestRotationInEveryMapping)
{
    // The end fix-up takes a node's rest rotation as m_PreQ · conj(m_PostQ).
    Axes().m_PreQ = Normalized(float4(0.2f, -0.4f, 0.1f, 0.9f));
    Axes().m_PostQ = Normalized(float4(-0.3f, 0.1f, 0.5f, 0.7f));
    Axes().m_Sgn = float4(-1.0f, -1.0f, 1.0f, 1.0f);
    const float4 rest = math::quatNormalize(math::quatMul(Axes().m_PreQ, math::quatConj(Axes().m_PostQ)));
    for (uint32_t type : {0u, 1u, 2u, 3u, 7u})
    {
        // Mixes ordinary limits, limits of 0 and limits on the wrong side of zero. A zero value
        // must give the rest rotation under all of them.
        SetFrames(type, float4(-0.7f, 0.0f, 0.4f, 0.0f), float4(1.2f, -0.5f, 0.0f, 0.0f));
        SkeletonSetDoF(skeleton, local, float4(), 1);
        EXPECT_TRUE(Float4Near(rest, local->m_X[1].q, 1e-7f)) << "type " << type;
    }
}

TEST_F(DoFTest, AlignTurnsTheBoneOntoTheReferenceKeepingItsTwist)
{
    Axes().m_PostQ = Normalized(float4(0.1f, 0.3f, -0.2f, 0.9f));
    const float4 postQ = Axes().m_PostQ;
    const float4 ref = Normalized(float4(0.4f, -0.1f, 0.3f, 0.8f));
    const float4 q = Normalized(float4(-0.2f, 0.5f, 0.1f, 0.7f));

    float4 aligned = q;
    SkeletonAlign(skeleton, ref, aligned, 1);
    // The bone's direction is the x axis of its rotation after m_PostQ. The two directions must
    // agree, while the rotations themselves may differ by a twist.
    EXPECT_TRUE(Float4Near(math::quatXcos(math::quatMul(ref, postQ)), math::quatXcos(math::quatMul(aligned, postQ)), 1e-6f));
    // The turn is the shortest one, about an axis across both bones.
    const float4 turn = math::quatMul(aligned, math::quatConj(q));
    // The vector part of a quaternion lies along its axis. A zero dot product with both bones
    // means that the turn has no part about either, so it adds no twist.
    const float4 axis(turn.x(), turn.y(), turn.z(), 0.0f);
    EXPECT_NEAR(0.0f, float(math::dot(axis, math::quatXcos(math::quatMul(ref, postQ)))), 1e-6f);
    EXPECT_NEAR(0.0f, float(math::dot(axis, math::quatXcos(math::quatMul(q, postQ)))), 1e-6f);

    const struct
    {
        const char* name;
        float4 ref;
        bool axes;
    } unchanged[] = {
        {"reference equal to q", q, true},
        {"no axes", ref, false},
    };
    for (const auto& c : unchanged)
    {
        skeleton->m_Node[1].m_AxesId = c.axes ? 0 : -1;
        float4 kept = q;
        SkeletonAlign(skeleton, c.ref, kept, 1);
        EXPECT_TRUE(Float4Near(q, kept, 1e-6f)) << c.name;
    }

    // Opposite bones have no unique shortest arc: q stays as it was.
    skeleton->m_Node[1].m_AxesId = 0;
    Axes().m_PostQ = math::quatIdentity();
    const float4 twisted = About(0.7f, 1, 0, 0);
    float4 kept = twisted;
    // The reference is a half turn about y, which points its bone along -x. The turn about x
    // leaves the other bone on +x, so with an identity m_PostQ the two are exactly opposite.
    SkeletonAlign(skeleton, float4(0.0f, 1.0f, 0.0f, 0.0f), kept, 1);
    EXPECT_TRUE(Float4Near(twisted, kept, 1e-7f));
}

namespace
{
// root(0) ─ a(1) at the origin ─ b(2) one unit along x ─ c(3) one unit further in b's frame, b
// bent a quarter turn about z (c at (1, 1, 0)); b and c without axes unless a case gives b some.
struct LimbTest : ::testing::Test
{
    CountingAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    void SetUp() override
    {
        skeleton = CreateSkeleton(4, 1, allocator);
        // Makes a chain in which the parent of a node is the node before it.
        for (int32_t i = 1; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = i - 1;
        local = CreateSkeletonPose(skeleton, allocator);
        global = CreateSkeletonPose(skeleton, allocator);
        Reset();
    }
    void TearDown() override
    {
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
    // bend is the angle at b, and 0 gives a straight limb. The global pose is computed at the end,
    // so a solver can be called right after this.
    void Reset(float bend = kPi * 0.5f)
    {
        local->m_X[0] = xform();
        local->m_X[1] = xform(float4(), math::quatIdentity(), float4(1, 1, 1, 1));
        local->m_X[2] = xform(float4(1, 0, 0, 0), About(bend, 0, 0, 1), float4(1, 1, 1, 1));
        local->m_X[3] = xform(float4(1, 0, 0, 0), math::quatIdentity(), float4(1, 1, 1, 1));
        SkeletonPoseComputeGlobal(skeleton, local, global);
    }
    // Recomputes the global pose first, because the solvers' results are read from the local one.
    // The reference points into that pose, so the next End or Reset changes the value behind it.
    const float4& End()
    {
        SkeletonPoseComputeGlobal(skeleton, local, global);
        return global->m_X[3].t;
    }
};
} // namespace

TEST_F(LimbTest, AdjustLengthStretchesOnlyTowardFarGoals)
{
    // Straight limb of length 2 along x.
    Reset(0.0f);
    const struct
    {
        // With the ratio of goal distance to the limb's length of 2 and weight w, s = (ratio - (1
        // - w)) / 2w, held between 0 and 1, and the expected factor is 1 + w·s². For 1.9 and 0.2:
        // the ratio is 0.95, s = 0.15 / 0.4 = 0.375, and the factor is 1 + 0.2 · 0.140625 =
        // 1.028125.
        float goalDistance, weight, factor;
    } cases[] = {
        {1.9f, 0.2f, 1.028125f}, // ratio 0.95: s = 0.375
        {1.6f, 0.2f, 1.0f},      // ratio 0.8 = 1 − w: nothing yet
        {3.0f, 0.2f, 1.2f},      // s clamps at 1: at most 1 + w
        {2.5f, 0.0f, 1.0f},      // no weight, no stretch
    };
    for (const auto& c : cases)
    {
        Reset(0.0f);
        const xform before = global->m_X[2];
        Skeleton2BoneAdjustLength(skeleton, 1, 2, 3, float4(0.0f, c.goalDistance, 0.0f, 0.0f), float1(c.weight), local, global);
        // b and c sit one unit along x from their parents, so their x translation after the call
        // is the factor itself. Both bones must stretch alike.
        EXPECT_NEAR(c.factor, local->m_X[2].t.x(), 1e-6f) << c.goalDistance;
        EXPECT_NEAR(c.factor, local->m_X[3].t.x(), 1e-6f) << c.goalDistance;
        EXPECT_TRUE(XformNear(before, global->m_X[2], 0.0f)) << "the global pose is left for the caller";
    }
}

TEST_F(LimbTest, TwoBoneIKReachesWhatIsInReachAndPointsAtTheRest)
{
    const struct
    {
        const char* name;
        float4 goal;
        // The limb is 2 long. The goal (1.5, 0.5, 0) is about 1.58 away and can be met exactly;
        // (3, 4, 0) is 5 away, so the end stops at two fifths of it, (1.2, 1.6, 0).
        float4 end; // after a full-weight solve
    } cases[] = {
        {"goal at the end", float4(1.0f, 1.0f, 0.0f, 0.0f), float4(1.0f, 1.0f, 0.0f, 0.0f)},
        {"reachable", float4(1.5f, 0.5f, 0.0f, 0.0f), float4(1.5f, 0.5f, 0.0f, 0.0f)},
        {"reachable, behind", float4(-0.3f, 0.6f, 0.4f, 0.0f), float4(-0.3f, 0.6f, 0.4f, 0.0f)},
        {"out of reach: straight toward it", float4(3.0f, 4.0f, 0.0f, 0.0f), float4(1.2f, 1.6f, 0.0f, 0.0f)},
    };
    for (bool bAxes : {false, true})
    {
        // With axes: b's frame turned about its bone, so the muscles it keeps are not plain z.
        skeleton->m_Node[2].m_AxesId = bAxes ? 0 : -1;
        math::Axes& axes = skeleton->m_AxesArray[0];
        // Equal frames before and after the joint cancel in the rest rotation, so b gets turned
        // axes without being turned itself.
        axes.m_PreQ = axes.m_PostQ = About(0.3f, 1, 0, 0);
        axes.m_Type = 1;
        // The z range of ±2 radians leaves room for the starting bend of about 1.57.
        axes.m_Limit.m_Min = float4(-1.0f, -1.0f, -2.0f, 0.0f);
        axes.m_Limit.m_Max = float4(1.0f, 1.0f, 2.0f, 0.0f);
        for (const auto& c : cases)
        {
            Reset();
            Skeleton2BoneIK(skeleton, 1, 2, 3, c.goal, 1.0f, local, global);
            EXPECT_TRUE(Float4Near(c.end, End(), 1e-4f)) << c.name << (bAxes ? " (axes)" : "");
            // Reads the global pose that End has just recomputed, so it has to come after the
            // check above.
            EXPECT_NEAR(1.0f, math::length(global->m_X[2].t - global->m_X[1].t), 1e-5f) << "bones keep their lengths";
        }
    }

    // Weight 0 ends on the rotations it started from (up to sign).
    skeleton->m_Node[2].m_AxesId = -1;
    Reset();
    // Copies, not references, because the solver writes to these same rotations.
    const float4 qa = local->m_X[1].q, qb = local->m_X[2].q;
    Skeleton2BoneIK(skeleton, 1, 2, 3, float4(1.5f, 0.5f, 0.0f, 0.0f), 0.0f, local, global);
    // q and -q are the same rotation, so the absolute value of the dot product is what must be 1.
    EXPECT_NEAR(1.0f, std::fabs(float(math::dot(qa, local->m_X[1].q))), 1e-6f);
    EXPECT_NEAR(1.0f, std::fabs(float(math::dot(qb, local->m_X[2].q))), 1e-6f);

    // Half weight: the end moves part of the way.
    Reset();
    Skeleton2BoneIK(skeleton, 1, 2, 3, float4(1.5f, 0.5f, 0.0f, 0.0f), 0.5f, local, global);
    // No exact point is expected at half weight. The end must have left its start by more than
    // 0.05 and still be more than 0.01 from the goal.
    const float moved = math::length(End() - float4(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_GT(moved, 0.05f);
    EXPECT_GT(math::length(End() - float4(1.5f, 0.5f, 0.0f, 0.0f)), 0.01f);
}
