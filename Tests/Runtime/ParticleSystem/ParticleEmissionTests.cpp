#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"

namespace
{
ParticleSystemEmissionData TimeRate(const MinMaxCurve& rate)
{
    ParticleSystemEmissionData data;
    data.rate = rate;
    return data;
}

ParticleSystemEmissionData Burst(float time, uint16_t count)
{
    ParticleSystemEmissionData data = TimeRate(ConstantCurve(0.0f));
    data.burstTime[0] = time;
    data.burstParticleCount[0] = count;
    data.burstCount = 1;
    return data;
}

ParticleSystemEmissionData Distance(float rate)
{
    ParticleSystemEmissionData data = TimeRate(ConstantCurve(rate));
    data.type = kEmissionTypeDistance;
    return data;
}

TEST(EmissionModule, WindowsCountParticlesAndCarryTheFraction)
{
    struct Case
    {
        const char* name;
        ParticleSystemEmissionData data;
        Vector3f emitterVelocity;
        float fromT, toT, dt, length, carryIn;
        size_t amount, numContinuous;
        float spacing, carryOut;
    };
    const Vector3f rest = Vector3f::zero;
    const Case cases[] = {
        {"rate 4 over a quarter second", TimeRate(ConstantCurve(4.0f)), rest, 0.25f, 0.5f, 0.25f, 1.0f, 0.0f, 1, 1, 1.0f, 0.0f},
        {"wrapped window of a looping cycle", TimeRate(ConstantCurve(2.0f)), rest, 0.75f, 0.25f, 0.5f, 1.0f, 0.0f, 1, 1, 1.0f, 0.0f},
        // A rate of 8 t over the cycle: read at the window's end; a wrapped window's tail at the cycle's end.
        {"rising rate, read at the window's end", TimeRate(Line(0.0f, 8.0f, false)), rest, 0.25f, 0.5f, 0.25f, 1.0f, 0.0f, 1, 1, 1.0f, 0.0f},
        {"rising rate, wrapped: 0.25 x 2 + 0.25 x 8", TimeRate(Line(0.0f, 8.0f, false)), rest, 0.75f, 0.25f, 0.5f, 1.0f, 0.0f, 2, 2, 0.4f,
         0.5f},
        {"random constants use the upper one", TimeRate(RandomConstants(5.0f, 20.0f)), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 10, 10, 0.1f, 0.0f},
        {"negative rate counts 0", TimeRate(ConstantCurve(-3.0f)), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0, 0, 1.0f, 0.5f},
        {"burst inside the window", Burst(0.5f, 7), rest, 0.5f, 0.6f, 0.1f, 1.0f, 0.0f, 7, 0, 1.0f, 0.0f},
        {"burst at the window's end waits", Burst(0.5f, 7), rest, 0.4f, 0.5f, 0.1f, 1.0f, 0.0f, 0, 0, 1.0f, 0.0f},
        {"burst at 0 in a window from 0", Burst(0.0f, 2), rest, 0.0f, 0.1f, 0.1f, 1.0f, 0.0f, 2, 0, 1.0f, 0.0f},
        {"burst at the cycle's end fires when it wraps", Burst(1.0f, 3), rest, 0.9f, 0.1f, 0.2f, 1.0f, 0.0f, 3, 0, 1.0f, 0.0f},
        {"burst before the wrap point fires when it wraps", Burst(0.05f, 4), rest, 0.9f, 0.1f, 0.2f, 1.0f, 0.0f, 4, 0, 1.0f, 0.0f},
        {"distance at rest", Distance(5.0f), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0, 0, 1.0f, 0.0f},
        {"distance moving at 2 per second", Distance(3.0f), Vector3f(0.0f, 2.0f, 0.0f), 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 3, 3, 1.0f / 3.0f, 0.0f},
        // Counts no integer holds: a NaN rate emits nothing, an infinite or huge one the int range's top.
        {"NaN rate", TimeRate(ConstantCurve(NAN)), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0, 0, 1.0f, 0.0f},
        {"infinite rate", TimeRate(ConstantCurve(INFINITY)), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 2147483647, 2147483647, 0.0f, 0.0f},
        {"rate of 1e30", TimeRate(ConstantCurve(1e30f)), rest, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 2147483647, 2147483647, 2e-30f, 0.0f},
        {"NaN carried in", TimeRate(ConstantCurve(4.0f)), rest, 0.25f, 0.5f, 0.25f, 1.0f, NAN, 0, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemEmissionState state;
        state.toEmitAccumulator = c.carryIn;
        size_t amount = 99, numContinuous = 99;
        EmissionModule::Emit(state, amount, numContinuous, c.data, c.emitterVelocity, c.fromT, c.toT, c.dt, c.length);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(numContinuous, c.numContinuous);
        EXPECT_FLOAT_EQ(state.particleSpacing, c.spacing);
        EXPECT_FLOAT_EQ(state.toEmitAccumulator, c.carryOut);
    }
}

TEST(EmissionModule, RateOneOverQuarterWindowsEmitsEveryFourthWindow)
{
    const ParticleSystemEmissionData data = TimeRate(ConstantCurve(1.0f));
    ParticleSystemEmissionState state;
    std::vector<size_t> amounts;
    std::vector<float> carries;
    for (int w = 0; w < 8; ++w)
    {
        size_t amount = 0, numContinuous = 0;
        EmissionModule::Emit(state, amount, numContinuous, data, Vector3f::zero, 0.25f * float(w % 4), 0.25f * float(w % 4 + 1),
                             0.25f, 1.0f);
        amounts.push_back(amount);
        carries.push_back(state.toEmitAccumulator);
    }
    EXPECT_EQ(amounts, (std::vector<size_t>{0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(carries, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f}));
}

class InitialModuleTest : public ::testing::Test
{
protected:
    // n particles started at the origin along z.
    ParticleSystemParticles Started(size_t n)
    {
        ParticleSystemParticles ps;
        ps.array_resize(n);
        m_Module.Start(m_RoState, m_State, ps, Matrix4x4f(), 0, 0.0f);
        return ps;
    }

    InitialModule m_Module;
    ParticleSystemReadOnlyState m_RoState;
    ParticleSystemState m_State;
};

TEST_F(InitialModuleTest, GravityScalesByTheModifierAndTurnsIntoLocalSpace)
{
    GravityOnlyPhysics physics(Vector3f(0.0f, -9.81f, 0.0f));
    m_RoState.useLocalSpace = false;
    ParticleSystemParticles ps = Started(3);
    ps.velocity[1] = Vector3f(1.0f, 2.0f, 3.0f);
    ps.animatedVelocity[1] = Vector3f(4.0f, 5.0f, 6.0f);

    m_Module.m_GravityModifier = 0.0f;
    m_Module.Update(m_RoState, m_State, ps, 0, 3, 0.02f);
    EXPECT_EQ(ps.velocity[1], Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(ps.animatedVelocity[1], Vector3f::zero);

    m_Module.m_GravityModifier = 1.0f;
    m_Module.Update(m_RoState, m_State, ps, 1, 3, 0.02f);
    EXPECT_EQ(ps.velocity[0], Vector3f(0.0f, 0.0f, 1.0f)) << "outside the range";
    EXPECT_NEAR(ps.velocity[1].y, 2.0f - 0.1962f, 1e-6f);
    EXPECT_NEAR(ps.velocity[2].y, -0.1962f, 1e-6f);
    EXPECT_EQ(ps.velocity[2].x, 0.0f);

    // Emitter turned +90 degrees about z: its local x axis lies along world y.
    m_RoState.useLocalSpace = true;
    Matrix4x4f localToWorld;
    localToWorld.SetTR(Vector3f(5.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    InvertMatrix4x4_General3D(localToWorld.GetPtr(), m_State.worldToLocal.GetPtr());
    const Vector3f g = m_Module.GetGravity(m_RoState, m_State);
    EXPECT_NEAR(g.x, -9.81f, 1e-5f);
    EXPECT_NEAR(g.y, 0.0f, 1e-5f);
    EXPECT_NEAR(g.z, 0.0f, 1e-5f);
}

TEST_F(InitialModuleTest, NoPhysicsMeansNoGravity)
{
    m_Module.m_GravityModifier = 1.0f;
    EXPECT_EQ(m_Module.GetGravity(m_RoState, m_State), Vector3f::zero);
}

TEST_F(InitialModuleTest, StartValuesShareOneDrawAndNegativesBecomeZero)
{
    m_Module.m_StartSize = RandomConstants(1.0f, 3.0f);
    m_Module.m_StartLifetime = RandomConstants(1.0f, 3.0f);
    m_Module.m_Random.SetSeed(77);
    ParticleSystemParticles ps = Started(20);
    bool sawDifferentSizes = false;
    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(ps.size[i], ps.lifetime[i]);
        EXPECT_EQ(ps.startLifetime[i], ps.lifetime[i]);
        EXPECT_GE(ps.size[i], 1.0f);
        EXPECT_LE(ps.size[i], 3.0f);
        sawDifferentSizes = sawDifferentSizes || ps.size[i] != ps.size[0];
    }
    EXPECT_TRUE(sawDifferentSizes);
    // Two draws per particle: the start values, then the seed.
    Rand reference(77);
    reference.Get();
    EXPECT_EQ(ps.randomSeed[0], reference.Get());

    m_Module.m_StartSize = ConstantCurve(-2.0f);
    m_Module.m_StartLifetime = ConstantCurve(-1.0f);
    ps = Started(1);
    EXPECT_EQ(ps.size[0], 0.0f);
    EXPECT_EQ(ps.lifetime[0], 0.0f);

    // A NaN is 0 like a negative value (a NaN lifetime would never die); +infinity is kept.
    const float kInf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        float started;
    } nonFinite[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, {kInf, kInf}, {-kInf, 0.0f}};
    for (const auto& c : nonFinite)
    {
        m_Module.m_StartSize = ConstantCurve(c.value);
        m_Module.m_StartLifetime = ConstantCurve(c.value);
        ps = Started(1);
        EXPECT_EQ(ps.size[0], c.started) << c.value;
        EXPECT_EQ(ps.lifetime[0], c.started) << c.value;
        EXPECT_EQ(ps.startLifetime[0], c.started) << c.value;
    }
}

TEST_F(InitialModuleTest, RegenerationSkipsDeadParticlesWithoutDrawingTheirSeeds)
{
    m_Module.m_StartLifetime = ConstantCurve(1.0f);
    ParticleSystemEmitReplay replay = {0.0f, 1.2f, 0.0f, 0.01f, 10, 10, 0};
    ParticleSystemParticles ps;
    m_Module.m_Random.SetSeed(5);
    m_Module.GenerateProcedural(m_RoState, m_State, ps, replay);
    EXPECT_EQ(ps.array_size(), 0u);
    Rand reference(5);
    for (int k = 0; k < 10; ++k)
        reference.Get();
    EXPECT_EQ(m_Module.m_Random.Get(), reference.Get()) << "one draw per dead particle";

    // Spread back over the step: continuous particle k is older by (k + carry) * spacing.
    replay = {0.0f, 0.5f, 0.5f, 0.1f, 6, 4, 0};
    m_Module.GenerateProcedural(m_RoState, m_State, ps, replay);
    ASSERT_EQ(ps.array_size(), 6u);
    const float expected[] = {0.45f, 0.35f, 0.25f, 0.15f, 0.5f, 0.5f};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(ps.lifetime[i], expected[i], 1e-6f) << i;
}
} // namespace
