/*
 * Checks the particle buffer's bookkeeping and a few helpers of the system state. The buffer keeps
 * one array per particle field, so the tests resize, kill, merge and re-house particles and then
 * look for an array that fell out of step with the others. MakeParticles stamps each particle's
 * index into its fields, and later expectations read those numbers back to tell which particle
 * landed where. The state tests need no scene: they feed numbers to the clock, the range mapping
 * and the space matrices and compare the results with hand-worked values.
 */
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// n particles whose fields all carry the particle's index, so moves and copies are visible.
ParticleSystemParticles MakeParticles(size_t n)
{
    ParticleSystemParticles p;
    p.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float f = float(i);
        p.position[i] = Vector3f(f, 0.0f, 0.0f);
        p.velocity[i] = Vector3f(0.0f, f, 0.0f);
        p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, f);
        p.rotation[i] = f;
        p.size[i] = f;
        // The index goes into an 8-bit channel here, so it tells particles apart up to n = 256 and
        // would repeat beyond that.
        p.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        p.randomSeed[i] = uint32_t(i);
        p.lifetime[i] = f;
        p.startLifetime[i] = f + 1.0f;
    }
    return p;
}

TEST(ParticleBuffer, OptionalArraysStayEmptyUntilSwitchedOnThenMatchTheCount)
{
    ParticleSystemParticles p = MakeParticles(3);
    // Growing from 3 to 5 before the switch-on means the optional arrays must take the current
    // count, not the one the buffer was created with.
    p.array_resize(5);
    EXPECT_TRUE(p.rotationalSpeed.empty());
    EXPECT_TRUE(p.axisOfRotation.empty());
    EXPECT_TRUE(p.emitAccumulator[0].empty());

    p.SetUsesRotationalSpeed();
    p.SetUsesAxisOfRotation();
    ASSERT_EQ(p.rotationalSpeed.size(), 5u);
    ASSERT_EQ(p.axisOfRotation.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(p.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(p.axisOfRotation[i], Vector3f(0.0f, 1.0f, 0.0f));
    }
    // Once on, they follow every resize exactly (no geometric growth).
    p.array_resize(7);
    EXPECT_EQ(p.rotationalSpeed.size(), 7u);
    EXPECT_EQ(p.axisOfRotation.size(), 7u);
    EXPECT_EQ(p.position.capacity(), 7u);
}

TEST(ParticleBuffer, EmitAccumulatorsZeroOnlyTheNewArraysAndStopFollowingWhenLowered)
{
    ParticleSystemParticles p = MakeParticles(4);
    p.SetUsesEmitAccumulator(1);
    for (size_t i = 0; i < 4; ++i)
        p.emitAccumulator[0][i] = 0.5f + float(i);

    p.SetUsesEmitAccumulator(2);
    ASSERT_EQ(p.emitAccumulator[1].size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.emitAccumulator[0][i], 0.5f + float(i)) << "the first array is kept";
        EXPECT_EQ(p.emitAccumulator[1][i], 0.0f);
    }

    p.SetUsesEmitAccumulator(0);
    EXPECT_EQ(p.numEmitAccumulators, 0);
    p.array_resize(6);
    // Were the array still followed, this copy of particle 3 onto particle 0 would turn its first
    // accumulator from 0.5 into 3.5.
    p.element_assign(0, 3);
    EXPECT_EQ(p.emitAccumulator[0].size(), 4u) << "kept, no longer resized";
    EXPECT_EQ(p.emitAccumulator[0][0], 0.5f) << "kept, no longer copied";
}

TEST(ParticleBuffer, KillingMovesTheLastParticleInAndTheLastOneOntoItself)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles p = MakeParticles(4);
    p.SetUsesRotationalSpeed();
    // Marks the last particle in an optional array too: the move has to carry the arrays that were
    // switched on, not just the fixed ones.
    p.rotationalSpeed[3] = 9.0f;

    size_t count = 4;
    // Index 1 of 4 dies: particle 3 is copied into slot 1 and count drops to 3, while the arrays
    // keep a fourth slot that no longer counts as live.
    KillParticle(ro, state, p, 1, count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(p.position[1].x, 3.0f);
    EXPECT_EQ(p.randomSeed[1], 3u);
    EXPECT_EQ(p.rotationalSpeed[1], 9.0f);
    EXPECT_EQ(p.array_size(), 4u) << "the caller resizes after its loop";

    // With count at 3 the victim is itself the last particle, so the copy goes from slot 2 to slot
    // 2 and lowering count is what removes it.
    KillParticle(ro, state, p, 2, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(p.randomSeed[2], 2u);
    EXPECT_EQ(p.randomSeed[1], 3u);
}

TEST(ParticleBuffer, StagingMergeAppendsWithTheBufferOptionsAndAnEmptyOneChangesNothing)
{
    ParticleSystemParticles live = MakeParticles(2);
    live.SetUsesAxisOfRotation();
    live.SetUsesEmitAccumulator(1);
    ParticleSystemParticles empty;
    AddStagingBuffer(live, empty);
    EXPECT_EQ(live.array_size(), 2u);
    EXPECT_EQ(live.axisOfRotation.size(), 2u);

    ParticleSystemParticles staging = MakeParticles(3);
    // Both buffers have the same options on, so live's optional arrays have a counterpart to
    // append from. Staging index i lands at 2 + i: the axis set at 2 shows up at 4, the
    // accumulator set at 1 at 3.
    staging.SetUsesAxisOfRotation();
    staging.axisOfRotation[2] = Vector3f(1.0f, 0.0f, 0.0f);
    staging.SetUsesEmitAccumulator(1);
    staging.emitAccumulator[0][1] = 0.25f;
    AddStagingBuffer(live, staging);

    ASSERT_EQ(live.array_size(), 5u);
    EXPECT_EQ(staging.array_size(), 0u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(live.position[2 + i].x, float(i));
        EXPECT_EQ(live.startLifetime[2 + i], float(i) + 1.0f);
        EXPECT_EQ(live.color[2 + i].r, uint8_t(i));
    }
    EXPECT_EQ(live.axisOfRotation[4], Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(live.emitAccumulator[0][3], 0.25f);
}

TEST(ParticleBuffer, ExternalStorageIsSharedNeverFreedAndCopiedOutOnGrowth)
{
    const size_t n = 8;
    // The size counts the optional arrays as well: four Vector3f fields make 48 bytes, seven
    // 4-byte fields 28 and two accumulators 8, together 84.
    EXPECT_EQ(ParticleSystemParticles::GetParticleSize(), 84u);
    std::vector<unsigned char> area(ParticleSystemParticles::GetParticleSize() * n, 0xCD);
    const unsigned char* begin = area.data();
    const unsigned char* end = begin + area.size();
    {
        ParticleSystemParticles p;
        p.SetUsesRotationalSpeed();
        p.SetUsesAxisOfRotation();
        p.SetUsesEmitAccumulator(2);
        p.array_assign_external(area.data(), n);

        // Every present array lies inside the area, one after another in layout order.
        const void* arrays[] = {p.position.data(), p.velocity.data(), p.animatedVelocity.data(), p.rotation.data(),
                                p.rotationalSpeed.data(), p.size.data(), p.color.data(), p.randomSeed.data(),
                                p.lifetime.data(), p.startLifetime.data(), p.axisOfRotation.data(),
                                p.emitAccumulator[0].data(), p.emitAccumulator[1].data()};
        const unsigned char* previous = nullptr;
        for (const void* a : arrays)
        {
            const unsigned char* at = static_cast<const unsigned char*>(a);
            EXPECT_GE(at, begin);
            EXPECT_LT(at, end);
            EXPECT_GT(at, previous);
            previous = at;
        }
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(p.emitAccumulator[1].data()) + n * sizeof(float), end);
        EXPECT_FALSE(p.position.owns_data());
        EXPECT_EQ(p.array_size(), n);

        p.size[n - 1] = 42.0f;
        // One more than the 8 the area can hold, so the arrays have to move; the 42 written to the
        // last slot shows that the old contents came along.
        p.array_resize(n + 1);
        EXPECT_TRUE(p.size.owns_data());
        EXPECT_EQ(p.size[n - 1], 42.0f) << "growth copies into owned storage";
        const unsigned char* moved = reinterpret_cast<const unsigned char*>(p.size.data());
        EXPECT_TRUE(moved < begin || moved >= end);
    } // the buffer's destruction must leave the area alone (ASan catches a free of it)
    EXPECT_EQ(area.size(), ParticleSystemParticles::GetParticleSize() * n);
}

TEST(ParticleSystemState, TickWrapsALoopingCycleOnceAndHoldsANonLoopingOneAtItsEnd)
{
    // With a length of 2, 1.5 + 1.0 = 2.5 becomes 0.5 when looping and is held at 2.0 when not.
    // One Tick takes the length off at most once, so 1.5 + 5.0 = 6.5 leaves t at 4.5, still past
    // the cycle's end.
    struct Case
    {
        bool looping;
        float start, dt, endT;
        int loops;
    } cases[] = {
        {true, 1.5f, 1.0f, 0.5f, 1},
        {false, 1.5f, 1.0f, 2.0f, 0},
        {true, 0.5f, 1.0f, 1.5f, 0},
        {true, 1.5f, 5.0f, 4.5f, 1}, // a step longer than the cycle wraps once
    };
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState ro;
        ro.lengthInSec = 2.0f;
        ro.looping = c.looping;
        ParticleSystemState state;
        state.t = c.start;
        state.Tick(ro, c.dt);
        EXPECT_FLOAT_EQ(state.t, c.endT) << c.looping << " " << c.start << " " << c.dt;
        EXPECT_EQ(state.numLoops, c.loops);
    }
}

TEST(ParticleSystemState, InverseLerpOffsetScaleMapsTheRangeOntoZeroToOne)
{
    // x is the scale and y the offset: 1 / (10 - 2) = 0.125 and -2 * 0.125 = -0.25, so 6 maps to
    // 0.75 - 0.25 = 0.5.
    const Vector2f os = CalculateInverseLerpOffsetScale(Vector2f(2.0f, 10.0f));
    EXPECT_FLOAT_EQ(2.0f * os.x + os.y, 0.0f);
    EXPECT_FLOAT_EQ(10.0f * os.x + os.y, 1.0f);
    EXPECT_FLOAT_EQ(6.0f * os.x + os.y, 0.5f);
}
TEST(ParticleSystemState, SpaceTransformsFollowTheTwoFlags)
{
    Matrix4x4f localToWorld;
    localToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const Vector3f p(1.0f, 1.0f, 1.0f);
    struct Case
    {
        // Equal flags mean that values and simulation share a space: the function returns false,
        // and both matrices must still be filled in as identities.
        bool systemInWorld, valuesInWorld, transforms;
        Vector3f moved;
    } cases[] = {
        {true, true, false, p},
        {false, false, false, p},
        {true, false, true, Vector3f(2.0f, 3.0f, 4.0f)}, // local values into a world simulation
        {false, true, true, Vector3f(0.0f, -1.0f, -2.0f)}, // world values into a local simulation
    };
    for (const Case& c : cases)
    {
        Matrix4x4f matrix, inverse;
        EXPECT_EQ(GetTransformationMatrices(matrix, inverse, c.systemInWorld, c.valuesInWorld, localToWorld), c.transforms);
        EXPECT_EQ(matrix.MultiplyPoint3(p), c.moved) << c.systemInWorld << c.valuesInWorld;
        EXPECT_EQ(inverse.MultiplyPoint3(c.moved), p) << c.systemInWorld << c.valuesInWorld;
    }

    // A local-space particle's position and full velocity in world space (the velocity turns only).
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    state.localToWorld = localToWorld;
    ParticleSystemParticles ps = MakeParticles(3);
    Vector3f position, velocity;
    // ro is at its default, which the result shows to be local space: particle 2 at (2, 0, 0) is
    // shifted by (1, 2, 3). The velocity is the sum of velocity (0, 2, 0) and animatedVelocity (0,
    // 0, 2), which a translation leaves alone.
    CalculatePositionAndVelocity(position, velocity, ro, state, ps, 2);
    EXPECT_EQ(position, Vector3f(3.0f, 2.0f, 3.0f));
    EXPECT_EQ(velocity, Vector3f(0.0f, 2.0f, 2.0f));
    ro.useLocalSpace = false;
    CalculatePositionAndVelocity(position, velocity, ro, state, ps, 2);
    EXPECT_EQ(position, Vector3f(2.0f, 0.0f, 0.0f));
}
} // namespace
