/*
 * Checks wind zones, the manager that sums them and the gradient noise against values worked out
 * in the tests. A zone takes its place and forward axis from a transform and turns a box and a
 * time into a vector: x, y and z are the wind, w is the turbulence. The manager is one shared
 * instance that counts only the zones added to it, so a test that lists zones also takes them off
 * again. The noise is a plain function of two coordinates and needs no fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/Wind.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
class WindZoneTest : public EngineFixture
{
protected:
    Transform& NewTransform(const Vector3f& position)
    {
        Transform& transform = NewGameObject("Wind").GetComponentTransform();
        transform.SetPosition(position);
        return transform;
    }
};

void ExpectNear(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

TEST_F(WindZoneTest, DirectionalZoneBlowsAlongItsForwardAxisWithThePulse)
{
    Transform& transform = NewTransform(Vector3f(100, 0, 0));
    // A quarter turn about y: forward (0, 0, 1) becomes (1, 0, 0).
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f / 2.0f, 0)));
    WindZone zone(transform);
    zone.SetMode(WindZone::kDirectional);
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(0.5f);
    zone.SetWindPulseMagnitude(0.0f);
    // Hundreds of units from the zone and off its axis: a directional zone has no falloff, so the
    // force is the same as close by.
    const AABB far(Vector3f(-500, 3, 70), Vector3f(1, 1, 1));
    // Without a pulse the strength is exactly 1, at any time and place.
    for (float time : {0.0f, 1.7f, 1234.5f})
        ExpectNear(zone.ComputeWindForce(far, time), Vector4f(2.0f, 0.0f, 0.0f, 0.5f));

    zone.SetWindPulseMagnitude(0.5f);
    zone.SetWindPulseFrequency(0.25f);
    const AABB box(Vector3f(10, 0, 20), Vector3f(1, 1, 1));
    // At time 2 and frequency 0.25 the first term is about 1.571; the 1 and 2 are a tenth of the
    // box centre's x and z. The phase is thus about 4.571, and boxes at different places pulse out
    // of step.
    const float phase = 2.0f * 3.14159265f * 0.25f + 1.0f + 2.0f;
    // The three cosines sum to about 0.690, which gives a strength of 1 + 0.5 * 0.690 * 0.333,
    // about 1.115. The factor 0.333 averages them, so a magnitude of 0.5 keeps the strength
    // between about 0.5 and 1.5.
    const float strength =
        1.0f + 0.5f * (std::cos(phase) + std::cos(phase * 0.375f) + std::cos(phase * 0.05f)) * 0.333f;
    // The pulse scales wind and turbulence alike: about 2.230 along x and 0.557 in w.
    ExpectNear(zone.ComputeWindForce(box, 2.0f), Vector4f(2.0f * strength, 0.0f, 0.0f, 0.5f * strength));
}

TEST_F(WindZoneTest, SphericalZoneFadesOverItsRadius)
{
    WindZone zone(NewTransform(Vector3f(0, 0, 0)));
    zone.SetMode(WindZone::kSpherical);
    zone.SetRadius(10.0f);
    zone.SetWindMain(3.0f);
    zone.SetWindTurbulence(1.0f);
    zone.SetWindPulseMagnitude(0.0f);
    // The second vector of each box is its half size. In "centre inside" the box is 8 high, so the
    // target point is 2 above the centre at y = -1, which is y = 1: the wind blows up, while
    // aiming at the centre itself would blow it down. "half way" has no height, so its target
    // stays level and the wind is purely along x.
    const struct
    {
        const char* what;
        AABB box;
        Vector4f expected;
    } cases[] = {
        // The box's nearest face is 10 away: no wind, turbulence included.
        {"just out of reach", AABB(Vector3f(12, 0, 0), Vector3f(2, 2, 2)), Vector4f(0, 0, 0, 0)},
        {"far away", AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1)), Vector4f(0, 0, 0, 0)},
        // Centre inside: full attenuation; the target point is a quarter of the box height above
        // the box centre.
        {"centre inside", AABB(Vector3f(0, -1, 0), Vector3f(4, 4, 4)), Vector4f(0, 3, 0, 1)},
        // Nearest point 5 away: a = 1 - 25 / 100.
        {"half way", AABB(Vector3f(6, 0, 0), Vector3f(1, 0, 1)), Vector4f(3 * 0.75f, 0, 0, 0.75f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNear(zone.ComputeWindForce(c.box, 5.0f), c.expected);
    }
}

TEST_F(WindZoneTest, TheManagerSumsListedZonesOnly)
{
    Transform& transform = NewTransform(Vector3f(0, 0, 0));
    // Mode and turbulence keep their defaults, and the unturned transform faces +z. Each listed
    // zone therefore adds its main wind to z and 1 to w, giving 1 + 4 = 5 and 1 + 1 = 2 for both.
    WindZone a(transform), b(transform);
    for (WindZone* zone : {&a, &b})
        zone->SetWindPulseMagnitude(0.0f);
    a.SetWindMain(1.0f);
    b.SetWindMain(4.0f);
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    WindManager& manager = WindManager::GetInstance();
    ExpectNear(manager.ComputeWindForce(box), Vector4f(0, 0, 0, 0));
    a.AddToManager();
    b.AddToManager();
    ExpectNear(manager.ComputeWindForce(box), Vector4f(0, 0, 5, 2));
    b.RemoveFromManager();
    ExpectNear(manager.ComputeWindForce(box), Vector4f(0, 0, 1, 1));
    {
        // The inner scope ends without a call to RemoveFromManager, so the destructor has to
        // unlist the zone; otherwise the next sum would read a dead object.
        WindZone gone(transform);
        gone.AddToManager();
    }
    // A destroyed zone leaves the list.
    ExpectNear(manager.ComputeWindForce(box), Vector4f(0, 0, 1, 1));
    a.RemoveFromManager();
}

TEST(PerlinNoise, MirrorSymmetricAndZeroAtIntegerPoints)
{
    // The points lie on both sides of 256, the length of the permutation, so cells past its end
    // are covered too.
    const float points[][2] = {{0.3f, 0.7f}, {1.25f, 3.5f}, {17.9f, 0.01f}, {255.5f, 256.5f}, {300.2f, 2.8f}};
    for (const auto& p : points)
    {
        const float n = PerlinNoise::Noise(p[0], p[1]);
        EXPECT_EQ(PerlinNoise::Noise(-p[0], p[1]), n);
        EXPECT_EQ(PerlinNoise::Noise(p[0], -p[1]), n);
        EXPECT_EQ(PerlinNoise::Noise(-p[0], -p[1]), n);
        EXPECT_LE(std::fabs(n), 1.0f);
    }
    // Gradient noise vanishes at lattice points because the offset to the nearest corner is zero
    // there. 255, 256 and 1000 check that this still holds where the table repeats.
    for (int x : {0, 1, 7, 255, 256, 1000})
        for (int y : {0, 3, 511})
            EXPECT_EQ(PerlinNoise::Noise(float(x), float(y)), 0.0f) << x << ", " << y;
    // Not flat in between.
    EXPECT_NE(PerlinNoise::Noise(0.5f, 0.5f), PerlinNoise::Noise(1.5f, 0.5f));
    // A coordinate that is not finite is on no cell: 0.
    const float inf = std::numeric_limits<float>::infinity();
    // Converting such a value to an integer cell index is undefined in C++, so it has to be caught
    // before any table lookup.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
    {
        EXPECT_EQ(PerlinNoise::Noise(bad, 0.5f), 0.0f) << bad;
        EXPECT_EQ(PerlinNoise::Noise(0.5f, bad), 0.0f) << bad;
    }
}

TEST(PerlinNoise, ReferencePermutationAndValues)
{
    const int* p = PerlinNoise::Permutation();
    std::vector<int> first(p, p + 256);
    // The table has 512 entries, the second half repeating the first, so an index of up to 511 can
    // be looked up without wrapping it.
    EXPECT_TRUE(std::equal(p, p + 256, p + 256)) << "stored twice";
    // Sorting a copy and finding exactly 0 to 255 proves that no value is missing or doubled.
    std::sort(first.begin(), first.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(first[i], i);
    EXPECT_EQ(p[0], 151);
    EXPECT_EQ(p[255], 180);
    // Worked out by hand from the reference table.
    const struct
    {
        float x, y, expected;
    } values[] = {{0.5f, 0.5f, -0.25f}, {1.25f, 3.5f, -0.336181640625f}, {2.75f, 0.125f, 0.230525136f},
                  {300.2f, 2.8f, 0.0245098906f}};
    for (const auto& v : values)
        EXPECT_NEAR(PerlinNoise::Noise(v.x, v.y), v.expected, 1e-5f) << v.x << ", " << v.y;
}
} // namespace
