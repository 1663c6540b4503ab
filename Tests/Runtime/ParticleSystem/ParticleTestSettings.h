#pragma once
// Settings the particle tests build systems and modules from: constant and random-constant curves,
// a physics interface that answers only its gravity, and a vector comparison.

#include <gtest/gtest.h>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Interfaces/IPhysics.h"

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
