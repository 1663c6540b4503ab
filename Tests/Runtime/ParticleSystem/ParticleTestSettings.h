#pragma once
// Settings the particle tests build systems and modules from: constant, random-constant and line curves,
// a physics interface that answers only its gravity, and a vector comparison.

#include <gtest/gtest.h>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Support/CurveScenarios.h"

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

inline MinMaxCurve ConstantCurve(float value)
{
    MinMaxCurve curve;
    curve.m_Scalar = value;
    return curve;
}

// Random between two constants: a particle's value is lo + r (hi - lo) for its random factor r.
inline MinMaxCurve RandomConstants(float lo, float hi)
{
    MinMaxCurve curve;
    curve.m_Mode = kCurveModeRandomScalars;
    curve.m_UsePolynomial = true;
    SetPolynomialCurveToValue(curve.m_Curves.min, curve.m_PolyCurves.min, lo);
    SetPolynomialCurveToValue(curve.m_Curves.max, curve.m_PolyCurves.max, hi);
    return curve;
}

// A line from `from` at 0 to `to` at 1 in the chosen form; random: min is the line scaled by 0.5,
// else min is the line too.
inline MinMaxCurve Line(float from, float to, bool polynomial, bool random = false)
{
    MinMaxCurve c;
    c.m_Mode = random ? kCurveModeRandomCurves : kCurveModeCurve;
    const Keyframe keys[] = {CurveScenarios::Key(0.0f, from, 0.0f, to - from), CurveScenarios::Key(1.0f, to, to - from, 0.0f)};
    c.m_Curves.max.Assign(keys, keys + 2);
    c.m_Curves.max.InvalidateCache();
    const float k = random ? 0.5f : 1.0f;
    const Keyframe low[] = {CurveScenarios::Key(0.0f, from * k, 0.0f, (to - from) * k), CurveScenarios::Key(1.0f, to * k, (to - from) * k, 0.0f)};
    c.m_Curves.min.Assign(low, low + 2);
    c.m_Curves.min.InvalidateCache();
    c.m_UsePolynomial = polynomial;
    if (polynomial)
    {
        c.m_PolyCurves.max.BuildOptimizedCurve(c.m_Curves.max, 1.0f);
        c.m_PolyCurves.min.BuildOptimizedCurve(c.m_Curves.min, 1.0f);
    }
    return c;
}

class GravityOnlyPhysics : public IPhysics
{
public:
    explicit GravityOnlyPhysics(const Vector3f& gravity) : m_Gravity(gravity) { SetIPhysics(this); }
    ~GravityOnlyPhysics() override { SetIPhysics(nullptr); }

    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Vector3f::zero; }
    Vector3f GetGravity() override { return m_Gravity; }
    int GetColliderMaterialInstanceID(Quarn::Component&) override { return 0; }

private:
    Vector3f m_Gravity;
};
