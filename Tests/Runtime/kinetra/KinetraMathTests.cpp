#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using math::float1;
using math::float4;
using math::xform;

namespace
{
// Applies x to a point: scale, then rotate, then translate.
float4 Apply(const xform& x, const float4& p)
{
    return x.t + math::quatMulVec(x.q, x.s * p);
}

xform MakeXform(float4 t, float4 q, float4 s)
{
    return xform(t, Normalized(q), s);
}
} // namespace

TEST(Float4, LaneOperations)
{
    const float4 a(1.0f, -2.0f, 3.0f, 0.5f), b(4.0f, 5.0f, -6.0f, 2.0f);
    EXPECT_TRUE(Float4Same(float4(5.0f, 3.0f, -3.0f, 2.5f), a + b));
    EXPECT_TRUE(Float4Same(float4(-3.0f, -7.0f, 9.0f, -1.5f), a - b));
    EXPECT_TRUE(Float4Same(float4(4.0f, -10.0f, -18.0f, 1.0f), a * b));
    EXPECT_TRUE(Float4Same(float4(2.0f, -4.0f, 6.0f, 1.0f), a * float1(2.0f)));
    // The dot product fills every lane.
    EXPECT_TRUE(Float4Same(float4(-23.0f, -23.0f, -23.0f, -23.0f), math::dot(a, b)));
    EXPECT_TRUE(Float4Same(float4(0.0f, 0.0f, 1.0f, 0.0f), math::cross(float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f))));

    // The sign bit decides, negative zero included.
    const float4 v(1.0f, 2.0f, -3.0f, 4.0f);
    EXPECT_TRUE(Float4Same(float4(-1.0f, 2.0f, 3.0f, 4.0f), math::chgsign(v, float4(-0.0f, 0.0f, -1.0f, 5.0f))));
}

// Every lane selection the kernels use, through the compiler's shuffle and lane by lane; the lanes
// hold distinct bit patterns (a negative zero and a not-a-number among them).
template<int I0, int I1, int I2, int I3>
static ::testing::AssertionResult ShuffleMatchesPlain(const float4& v)
{
    return Float4Same(float4(math::shufflePlain<I0, I1, I2, I3>(v.v)), float4(math::shuffle<I0, I1, I2, I3>(v.v)));
}

TEST(Float4, ShuffleMatchesThePlainLaneSelection)
{
    const float4 v(1.5f, -0.0f, NAN, -7.25f);
    EXPECT_TRUE(Float4Same(float4(-0.0f, 1.5f, -7.25f, NAN), float4(math::shuffle<1, 0, 3, 2>(v.v))));
    EXPECT_TRUE((ShuffleMatchesPlain<1, 0, 3, 2>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<2, 3, 0, 1>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<1, 2, 0, 3>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<2, 0, 1, 3>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<3, 2, 1, 0>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<0, 0, 0, 0>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<1, 1, 1, 1>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<2, 2, 2, 2>(v)));
    EXPECT_TRUE((ShuffleMatchesPlain<3, 3, 3, 3>(v)));
}

TEST(Quaternion, NormaliseGivesUnitLengthAndTheIdentityForNoLength)
{
    EXPECT_TRUE(Float4Near(Normalized(float4(1.0f, 2.0f, 3.0f, 4.0f)), math::quatNormalize(float4(1.0f, 2.0f, 3.0f, 4.0f)), 1e-6f));
    EXPECT_TRUE(Float4Near(float4(0.0f, 0.0f, 0.0f, -1.0f), math::quatNormalize(float4(0.0f, 0.0f, 0.0f, -1e-10f)), 1e-6f));
    // A zero sum, and one too short for the estimate, have no direction: the identity, not NaN.
    EXPECT_TRUE(Float4Same(math::quatIdentity(), math::quatNormalize(float4(0.0f, 0.0f, 0.0f, 0.0f))));
    EXPECT_TRUE(Float4Same(math::quatIdentity(), math::quatNormalize(float4(-0.0f, 0.0f, 1e-30f, 0.0f))));
    // Not a number stays visible.
    EXPECT_TRUE(std::isnan(math::quatNormalize(float4(NAN, 0.0f, 0.0f, 1.0f)).x()));
}

TEST(Quaternion, ProductsComposeRotations)
{
    const float h = std::sqrt(0.5f);
    const float4 aboutZ(0.0f, 0.0f, h, h), aboutX(h, 0.0f, 0.0f, h);
    EXPECT_TRUE(Float4Near(float4(0.0f, 1.0f, 0.0f, 7.0f), math::quatMulVec(aboutZ, float4(1.0f, 0.0f, 0.0f, 7.0f)), 1e-6f));
    EXPECT_TRUE(Float4Near(float4(0.0f, 0.0f, 1.0f, 0.0f), math::quatMul(aboutZ, aboutZ), 1e-6f));

    // quatMul(a, b) rotates by b first.
    const float4 p(0.3f, -1.2f, 2.0f, 0.0f);
    EXPECT_TRUE(Float4Near(math::quatMulVec(aboutZ, math::quatMulVec(aboutX, p)), math::quatMulVec(math::quatMul(aboutZ, aboutX), p), 1e-6f));
    EXPECT_TRUE(Float4Near(p, math::quatMulVec(math::quatMul(math::quatConj(aboutX), aboutX), p), 1e-6f));

    // The vector form gives the written sums bit for bit, left to right.
    const float4 quaternions[] = {float4(0.1f, -0.7f, 0.3f, 0.6f), float4(-0.45f, 0.2f, 0.85f, -0.1f), float4(3.0f, 1e-3f, -2.5f, 0.0f),
                                  float4(-0.0f, 0.0f, 1.0f, -1.0f)};
    for (const float4& a : quaternions)
        for (const float4& b : quaternions)
        {
            const float4 written(a.w() * b.x() + a.x() * b.w() + a.y() * b.z() - a.z() * b.y(), a.w() * b.y() - a.x() * b.z() + a.y() * b.w() + a.z() * b.x(),
                                 a.w() * b.z() + a.x() * b.y() - a.y() * b.x() + a.z() * b.w(), a.w() * b.w() - a.x() * b.x() - a.y() * b.y() - a.z() * b.z());
            EXPECT_TRUE(Float4Same(written, math::quatMul(a, b))) << Lanes(a) << " " << Lanes(b);
        }
}

TEST(Xform, ProductAndInverse)
{
    const xform a = MakeXform(float4(1.0f, 2.0f, 3.0f, 0.0f), float4(0.2f, -0.4f, 0.1f, 0.9f), float4(2.0f, 0.5f, 1.5f, 1.0f));
    const xform b = MakeXform(float4(-0.5f, 0.25f, 4.0f, 0.0f), float4(-0.3f, 0.1f, 0.6f, 0.7f), float4(1.0f, 3.0f, 0.25f, 1.0f));
    const float4 p(0.7f, -0.2f, 1.1f, 0.0f);

    // With a uniform scale on the left, the product applies b first, then a.
    const xform uniform = MakeXform(a.t, a.q, float4(2.0f, 2.0f, 2.0f, 1.0f));
    EXPECT_TRUE(Float4Near(Apply(uniform, Apply(b, p)), Apply(math::xformMul(uniform, b), p), 1e-5f));

    const xform identity;
    EXPECT_TRUE(XformNear(identity, math::xformMul(a, math::xformInvert(a)), 1e-5f));
    EXPECT_TRUE(XformNear(identity, math::xformMul(math::xformInvert(uniform), uniform), 1e-5f));
    EXPECT_TRUE(XformNear(a, math::xformMul(identity, a), 0.0f));
    // Translations keep their w lane at 0.
    EXPECT_EQ(0.0f, math::xformMul(a, b).t.w());
}

TEST(Xform, HumanoidProductNormalisesAndItsInverseUndoesIt)
{
    const xform a = MakeXform(float4(1.0f, 2.0f, 3.0f, 0.0f), float4(0.2f, -0.4f, 0.1f, 0.9f), float4(2.0f, 0.5f, 1.5f, 1.0f));
    const xform b = MakeXform(float4(-0.5f, 0.25f, 4.0f, 0.0f), float4(-0.3f, 0.1f, 0.6f, 0.7f), float4(1.0f, 3.0f, 0.25f, 1.0f));

    // The motion output's product with its rotation normalised.
    const xform product = math::xformMulNorm(a, b);
    const xform bare = math::xformMul(a, b);
    EXPECT_TRUE(Float4Same(bare.t, product.t));
    EXPECT_TRUE(Float4Same(bare.s, product.s));
    EXPECT_TRUE(Float4Near(Normalized(bare.q), product.q, 1e-7f));
    // Rotations without unit length come out of a product with it.
    const xform longer(a.t, a.q * 3.0f, a.s);
    EXPECT_NEAR(1.0f, float(math::dot(math::xformMulNorm(longer, b).q, math::xformMulNorm(longer, b).q)), 1e-6f);

    // b expressed in a, then composed onto a again, is b, the non-uniform scale of a included.
    EXPECT_TRUE(XformNear(b, math::xformMulNorm(a, math::xformInvMulNorm(a, b)), 1e-5f));
    EXPECT_TRUE(XformNear(b, math::xformInvMulNorm(a, math::xformMulNorm(a, b)), 1e-5f));
    EXPECT_TRUE(XformNear(xform(), math::xformInvMulNorm(b, b), 1e-6f));
    EXPECT_EQ(0.0f, math::xformInvMulNorm(a, b).t.w());

    // A zero scale divides into the largest float, so what it meets at zero stays zero.
    const xform flat(float4(1.0f, 1.0f, 1.0f, 0.0f), math::quatIdentity(), float4(0.0f, 2.0f, 2.0f, 1.0f));
    const xform inFlat = math::xformInvMulNorm(flat, xform(float4(1.0f, 3.0f, 1.0f, 0.0f), math::quatIdentity(), float4(0.0f, 1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Float4Same(float4(0.0f, 1.0f, 0.0f, 0.0f), inFlat.t));
    EXPECT_TRUE(Float4Same(float4(0.0f, 0.5f, 0.5f, 1.0f), inFlat.s));
    EXPECT_TRUE(Float4Same(float4(FLT_MAX, -FLT_MAX, 0.5f, -0.25f), math::rcp(float4(0.0f, -0.0f, 2.0f, -4.0f))));
}

TEST(Quaternion, ArcRotationAndBoneAxis)
{
    const float h = std::sqrt(0.5f);
    const struct
    {
        float4 from, to, expected;
    } cases[] = {
        {float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, h, h)},
        // Lengths and the w lanes do not matter.
        {float4(3.0f, 0.0f, 0.0f, 9.0f), float4(0.0f, 0.0f, 0.5f, -2.0f), float4(0.0f, -h, 0.0f, h)},
        {float4(0.0f, 2.0f, 0.0f, 0.0f), float4(0.0f, 5.0f, 0.0f, 0.0f), math::quatIdentity()},
        // No direction, or no unique arc: the identity.
        {float4(), float4(1.0f, 0.0f, 0.0f, 0.0f), math::quatIdentity()},
        {float4(1.0f, 0.0f, 0.0f, 0.0f), float4(-1.0f, 0.0f, 0.0f, 0.0f), math::quatIdentity()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Float4Near(c.expected, math::quatArcRotate(c.from, c.to), 1e-6f)) << Lanes(c.from) << " to " << Lanes(c.to);

    const float4 q = Normalized(float4(0.3f, -0.2f, 0.5f, 0.7f));
    const float4 axis = math::quatXcos(q);
    EXPECT_TRUE(Float4Near(math::quatMulVec(q, float4(1.0f, 0.0f, 0.0f, 0.0f)), axis, 0.0f));
    // The arc from the x axis to a bone axis turns x onto it.
    EXPECT_TRUE(Float4Near(axis, math::quatXcos(math::quatArcRotate(float4(1.0f, 0.0f, 0.0f, 0.0f), axis)), 1e-6f));
}

TEST(LinearScaleBlend, ScaleOperations)
{
    const float4 s1(1.0f, 1.0f, 1.0f, 1.0f), s2(3.0f, 3.0f, 3.0f, 1.0f), x(0.5f, 2.0f, -1.0f, 1.0f);
    using namespace kinetra::lsb;
    EXPECT_TRUE(Float4Same(float4(2.0f, 2.0f, 2.0f, 1.0f), scaleAdd(scaleAdd(scaleInit(), s1, float1(0.5f)), s2, float1(0.5f))));
    EXPECT_TRUE(Float4Same(float4(-2.0f, -2.0f, -2.0f, 0.0f), scaleSub(s1, s2)));
    EXPECT_TRUE(Float4Same(s1, scaleLerp(s1, s2, float1(0.0f))));
    EXPECT_TRUE(Float4Same(s2, scaleLerp(s1, s2, float1(1.0f))));
    EXPECT_TRUE(Float4Same(float4(1.5f, 1.5f, 1.5f, 1.0f), scaleLerp(s1, s2, float1(0.25f))));
    EXPECT_TRUE(Float4Same(x, scaleLoop(x, s2, s2, float1(0.7f))));
    EXPECT_TRUE(Float4Same(float4(1.5f, 3.0f, 0.0f, 1.0f), scaleLoop(x, s2, s1, float1(0.5f))));
}

TEST(LinearScaleBlend, TransformWeight)
{
    const xform x = MakeXform(float4(2.0f, -4.0f, 6.0f, 0.0f), float4(0.3f, 0.1f, -0.2f, 0.9f), float4(5.0f, 6.0f, 7.0f, 1.0f));
    const float4 one(1.0f, 1.0f, 1.0f, 1.0f);
    const struct
    {
        float w;
        xform expected;
    } cases[] = {
        {0.0f, xform()},
        {1.0f, xform(x.t, x.q, one)},
        {0.5f, xform(float4(1.0f, -2.0f, 3.0f, 0.0f), Normalized(float4(0.5f * x.q.x(), 0.5f * x.q.y(), 0.5f * x.q.z(), x.q.w())), one)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(XformNear(c.expected, kinetra::lsb::xformWeight(x, float1(c.w)), 1e-6f)) << c.w;

    // A half turn (w = 0) weighted by 0 is a zero rotation: the identity, not NaN.
    const xform halfTurn(float4(), float4(1.0f, 0.0f, 0.0f, 0.0f), one);
    EXPECT_TRUE(Float4Same(math::quatIdentity(), kinetra::lsb::xformWeight(halfTurn, float1(0.0f)).q));
}

TEST(LinearScaleBlend, TransformBlendTakesTheShorterArc)
{
    const xform a = MakeXform(float4(0.0f, 2.0f, 0.0f, 0.0f), float4(0.2f, 0.3f, -0.1f, 0.9f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    xform b = MakeXform(float4(4.0f, 0.0f, 8.0f, 0.0f), float4(-0.1f, 0.5f, 0.2f, 0.8f), float4(3.0f, 5.0f, 1.0f, 1.0f));
    using kinetra::lsb::xformBlend;

    const xform atOne = xformBlend(a, b, float1(1.0f));
    EXPECT_TRUE(XformNear(b, atOne, 1e-6f));
    const xform half = xformBlend(a, b, float1(0.5f));
    EXPECT_TRUE(XformNear(xform(float4(2.0f, 1.0f, 4.0f, 0.0f), Normalized(a.q + b.q), float4(2.0f, 3.0f, 1.0f, 1.0f)), half, 1e-6f));

    // b's rotation from the other hemisphere is flipped first: q and −q blend to q.
    b.q = -a.q;
    EXPECT_TRUE(Float4Near(a.q, xformBlend(a, b, float1(0.5f)).q, 1e-6f));
    // A dot product of negative zero flips too.
    const xform identity;
    const xform negativeZero(float4(), float4(-0.6f, -0.8f, -0.0f, -0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(std::signbit(float(math::dot(identity.q, negativeZero.q))));
    EXPECT_TRUE(Float4Near(Normalized(float4(0.3f, 0.4f, 0.0f, 0.5f)), xformBlend(identity, negativeZero, float1(0.5f)).q, 1e-6f));
}
