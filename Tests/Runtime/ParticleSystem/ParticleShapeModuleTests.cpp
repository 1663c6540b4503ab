/*
 * Checks the particle shape module by running it on hand-filled particles and comparing positions,
 * directions, colours, rotation axes and bounds with values worked out from the geometry. In the
 * sampling tests Fresh fills the arrays, Sample seeds the module's random stream and calls Start,
 * and Direction turns the resulting velocities back into unit vectors. With a fixed seed, the
 * state of the stream after Start also tells how many numbers were drawn, so a changed draw count
 * fails even where the positions still look right. The mesh tests build a small quad first, and
 * SetMesh has to run before Sample for the module to have vertices and triangles to start on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/EngineFixture.h"

namespace
{
// Sample seeds the module with this and the draw-count checks replay from it, so both sides have
// to use the same constant.
constexpr uint32_t kSeed = 77;
// Direction divides by this, so it must not be zero and must stay the speed that Fresh gives.
constexpr float kSpeed = 3.0f;

// n particles at the origin flying at kSpeed along z, as the initial module leaves them.
ParticleSystemParticles Fresh(size_t n, bool axes = false)
{
    ParticleSystemParticles ps;
    // Comes before the resize, so the axis array is already in use when the arrays get their
    // length.
    if (axes)
        ps.SetUsesAxisOfRotation();
    ps.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        ps.position[i] = Vector3f::zero;
        ps.velocity[i] = Vector3f(0.0f, 0.0f, kSpeed);
        ps.animatedVelocity[i] = Vector3f::zero;
        // Three different channels below 255 let the vertex placement test tell a colour that was
        // multiplied from one that was replaced or left alone.
        ps.color[i] = ColorRGBA32(200, 100, 50, 255);
        // The axis starts along z, which none of the tests expect as a result, so an axis that
        // Start leaves untouched fails.
        if (axes)
            ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    }
    return ps;
}

// Compares the four state words instead of drawing from the streams. Equal states give equal
// numbers from then on, so this holds only if both streams have moved the same number of steps
// from the same seed.
bool SameStream(Rand a, Rand b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Replays the given number of Get calls from the seed, as the state a module should end in. With 3
// draws for each of 64 particles that is 192 steps.
Rand AdvancedBy(uint32_t seed, size_t draws)
{
    Rand r(seed);
    for (size_t k = 0; k < draws; ++k)
        r.Get();
    return r;
}

// Starts ps with shape under matrix and scale; the module's stream seeded with kSeed.
void Sample(ShapeModule& shape, ParticleSystemParticles& ps, const Matrix4x4f& matrix = Matrix4x4f(),
            const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
{
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    state.emitterScale = scale;
    // Start moves this stream on, so it is seeded again on every call. Without that, a second
    // Sample on the same module would carry on from the first one's state and the comparison with
    // AdvancedBy would fail.
    shape.m_Random.SetSeed(kSeed);
    shape.Start(roState, state, ps, matrix, 0, 0.0f);
}

// Gives a unit vector only as long as the shape kept the speed at kSpeed; a changed speed shows up
// as a length other than one.
Vector3f Direction(const ParticleSystemParticles& ps, size_t i)
{
    return ps.velocity[i] / kSpeed;
}

// One row of the shape table. A row whose check is null still has its draw count, its speed and,
// for cones, its angle tested.
struct ShapeCase
{
    const char* name;
    int type;
    bool randomDirection;
    // Numbers taken from the random stream for one particle, not for the whole run.
    size_t draws;
    // Checks one particle's position and unit direction.
    std::function<void(const Vector3f& pos, const Vector3f& dir)> check;
};

// The numbers a stored module carries for its shape and mesh placement.
TEST(ShapeModule, ShapeAndPlacementNumbers)
{
    // The values are spelled out as literals so that reordering the enum fails here, rather than
    // making stored modules read as a different shape.
    const std::pair<int, int> shapes[] = {{kShapeSphereVolume, 0}, {kShapeSphereSurface, 1}, {kShapeHemisphereVolume, 2},
                                          {kShapeHemisphereSurface, 3}, {kShapeConeBase, 4}, {kShapeBox, 5},
                                          {kShapeMesh, 6}, {kShapeConeBaseEdge, 7}, {kShapeConeVolume, 8},
                                          {kShapeConeVolumeEdge, 9}};
    for (const auto& [shape, number] : shapes)
        EXPECT_EQ(number, shape);
    const std::pair<int, int> placements[] = {{kPlacementVertex, 0}, {kPlacementEdge, 1}, {kPlacementTriangle, 2}};
    for (const auto& [placement, number] : placements)
        EXPECT_EQ(number, placement);
}

TEST(ShapeModule, EachShapePlacesAndAimsItsParticlesAndDrawsItsCount)
{
    const float R = 2.0f;
    // A cross product near zero means the two vectors are parallel, but that also holds for a
    // direction pointing inwards; the positive dot product rules that out.
    auto awayFromCentre = [](const Vector3f& pos, const Vector3f& dir) {
        EXPECT_NEAR(Magnitude(Cross(pos, dir)), 0.0f, 1e-5f);
        EXPECT_GT(Dot(pos, dir), 0.0f);
    };
    // A random direction costs two draws more than the plain shape: the cone base goes from 2 to
    // 4, its edge from 1 to 3, and the sphere volume and the box from 3 to 5.
    const ShapeCase cases[] = {
        {"box", kShapeBox, false, 3,
         [](const Vector3f& pos, const Vector3f& dir) {
             // The box settings are full side lengths centred on the origin, so sides of 2, 4 and
             // 6 reach 1, 2 and 3 to either side.
             EXPECT_LE(std::fabs(pos.x), 1.0f);
             EXPECT_LE(std::fabs(pos.y), 2.0f);
             EXPECT_LE(std::fabs(pos.z), 3.0f);
             // A box does not aim its particles by position; they keep the z direction they came
             // with.
             EXPECT_EQ(dir, Vector3f(0.0f, 0.0f, 1.0f));
         }},
        {"sphere volume", kShapeSphereVolume, false, 3,
         [&](const Vector3f& pos, const Vector3f& dir) {
             EXPECT_LE(Magnitude(pos), R + 1e-5f);
             awayFromCentre(pos, dir);
         }},
        {"sphere surface", kShapeSphereSurface, false, 2,
         [&](const Vector3f& pos, const Vector3f& dir) {
             EXPECT_NEAR(Magnitude(pos), R, 1e-5f);
             awayFromCentre(pos, dir);
         }},
        {"hemisphere volume", kShapeHemisphereVolume, false, 3,
         [&](const Vector3f& pos, const Vector3f& dir) {
             // The hemisphere is the half of the sphere on the positive z side.
             EXPECT_GE(pos.z, 0.0f);
             EXPECT_LE(Magnitude(pos), R + 1e-5f);
             awayFromCentre(pos, dir);
         }},
        {"hemisphere surface", kShapeHemisphereSurface, false, 2,
         [&](const Vector3f& pos, const Vector3f& dir) {
             EXPECT_GE(pos.z, 0.0f);
             EXPECT_NEAR(Magnitude(pos), R, 1e-5f);
             awayFromCentre(pos, dir);
         }},
        {"cone base", kShapeConeBase, false, 2,
         [&](const Vector3f& pos, const Vector3f&) {
             // The base is the disc in the plane z = 0. Only the volume shapes may start particles
             // further along the cone.
             EXPECT_EQ(pos.z, 0.0f);
             EXPECT_LE(std::hypot(pos.x, pos.y), R + 1e-5f);
         }},
        {"cone base, random direction", kShapeConeBase, true, 4, nullptr},
        {"cone base edge", kShapeConeBaseEdge, false, 1,
         [&](const Vector3f& pos, const Vector3f&) {
             EXPECT_EQ(pos.z, 0.0f);
             EXPECT_NEAR(std::hypot(pos.x, pos.y), R, 1e-5f);
         }},
        {"cone base edge, random direction", kShapeConeBaseEdge, true, 3, nullptr},
        {"cone volume", kShapeConeVolume, false, 3, nullptr},
        {"cone volume edge", kShapeConeVolumeEdge, false, 2, nullptr},
        {"sphere volume, random direction", kShapeSphereVolume, true, 5, nullptr},
        {"box, random direction", kShapeBox, true, 5, nullptr},
    };
    const size_t n = 64;
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeModule shape;
        shape.m_Type = c.type;
        shape.m_Radius = R;
        // In degrees; the cone check below converts it to radians for the cosine.
        shape.m_Angle = 30.0f;
        shape.m_BoxX = 2.0f;
        shape.m_BoxY = 4.0f;
        shape.m_BoxZ = 6.0f;
        shape.m_RandomDirection = c.randomDirection;
        ParticleSystemParticles ps = Fresh(n);
        // Uses the default matrix and unit scale, and Fresh put the particles at the origin, so
        // the positions read below are the shape's own offsets.
        Sample(shape, ps);
        // For the cone base this expects 2 * 64 = 128 steps. One draw more or fewer per particle
        // leaves the stream in another state.
        EXPECT_TRUE(SameStream(shape.m_Random, AdvancedBy(kSeed, c.draws * n)));
        for (size_t i = 0; i < n; ++i)
        {
            // Whatever the shape, the speed the initial module gave is kept.
            EXPECT_NEAR(Magnitude(ps.velocity[i]), kSpeed, 1e-5f);
            if (c.check)
                c.check(ps.position[i], Direction(ps, i));
            // Cones aim inside their angle, random direction or not.
            if (c.type == kShapeConeBase || c.type == kShapeConeBaseEdge || c.type == kShapeConeVolume ||
                c.type == kShapeConeVolumeEdge)
            {
                // The z of a unit vector is the cosine of its angle to the axis, so staying within
                // 30 degrees means z is at least about 0.866.
                EXPECT_GE(Direction(ps, i).z, std::cos(30.0f / 180.0f * 3.1415927f) - 1e-5f);
            }
        }
    }
}

TEST(ShapeModule, ConeAngleZeroAimsAlongZAndNinetyInThePlane)
{
    // Covers the two ends of the angle range for the four cone shapes, where the direction no
    // longer depends on how far from the axis a particle starts.
    for (int type : {kShapeConeBase, kShapeConeBaseEdge, kShapeConeVolume, kShapeConeVolumeEdge})
    {
        ShapeModule shape;
        shape.m_Type = type;
        shape.m_Angle = 0.0f;
        ParticleSystemParticles ps = Fresh(16);
        Sample(shape, ps);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(Direction(ps, i), Vector3f(0.0f, 0.0f, 1.0f)) << type;

        shape.m_Angle = 90.0f;
        // New particles are needed here because Start adds its offset to the position already
        // there. With the old ones, two offsets would sum up and the rim check below would compare
        // against the wrong point.
        ps = Fresh(16);
        Sample(shape, ps);
        for (size_t i = 0; i < 16; ++i)
        {
            const Vector3f d = Direction(ps, i);
            EXPECT_NEAR(d.z, 0.0f, 1e-6f) << type;
            // The edge shapes aim straight out of the rim.
            if (type == kShapeConeBaseEdge)
            {
                EXPECT_NEAR(Dot(d, Normalize(ps.position[i])), 1.0f, 1e-5f);
            }
        }
    }
}

// A statistical check that stays repeatable because Sample uses a fixed seed. A box is used since
// its plain direction is constant, so any spread comes from the random direction alone.
TEST(ShapeModule, RandomDirectionCoversTheSphereAndKeepsTheSpeed)
{
    ShapeModule shape;
    shape.m_Type = kShapeBox;
    shape.m_RandomDirection = true;
    ParticleSystemParticles ps = Fresh(400);
    Sample(shape, ps);
    Vector3f mean = Vector3f::zero;
    int octants[8] = {};
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f d = Direction(ps, i);
        EXPECT_NEAR(Magnitude(d), 1.0f, 1e-5f);
        mean += d;
        // Packs the signs into an index from 0 to 7, with x as bit 0, y as bit 1 and z as bit 2. A
        // direction with positive x and z but negative y gives 1 + 4 = 5.
        ++octants[(d.x > 0) | (d.y > 0) << 1 | (d.z > 0) << 2];
    }
    // The mean of 400 independent unit vectors has a typical length of 1 / sqrt(400) = 0.05, so
    // 0.15 leaves room for chance but not for a lean to one side.
    EXPECT_LT(Magnitude(mean / 400.0f), 0.15f);
    // An even spread puts about 50 of the 400 in an octant.
    for (int o = 0; o < 8; ++o)
        EXPECT_GT(octants[o], 20) << o;
}

TEST(ShapeModule, ScaleStretchesPositionsAndTheMatrixCarriesBoth)
{
    // Sphere surface under scale (3, 1, 1): the direction is the unscaled sample's.
    ShapeModule shape;
    shape.m_Type = kShapeSphereSurface;
    shape.m_Radius = 1.0f;
    ParticleSystemParticles ps = Fresh(32);
    Sample(shape, ps, Matrix4x4f(), Vector3f(3.0f, 1.0f, 1.0f));
    for (size_t i = 0; i < 32; ++i)
    {
        const Vector3f p = ps.position[i];
        // Undoes the scale, which has to bring the point back onto the unit sphere.
        const Vector3f unscaled(p.x / 3.0f, p.y, p.z);
        EXPECT_NEAR(Magnitude(unscaled), 1.0f, 1e-5f);
        // The direction must not follow the stretched position. A sample at (0.6, 0.8, 0) ends up
        // at (1.8, 0.8, 0) but still flies along (0.6, 0.8, 0).
        EXPECT_NEAR(Magnitude(Direction(ps, i) - unscaled), 0.0f, 1e-5f);
    }

    // A quarter turn about y with a translation: the offset and the direction turn, the particle
    // keeps the start position the initial module gave and adds the turned offset.
    Matrix4x4f matrix;
    // This turn takes +z to +x, so a velocity of (0, 0, 3) becomes (3, 0, 0).
    matrix.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), EulerToQuaternion(Vector3f(0.0f, 3.1415927f / 2.0f, 0.0f)),
                  Vector3f(1.0f, 1.0f, 1.0f));
    shape.m_Type = kShapeBox;
    // With no width or height the box is a line along z from -2 to 2, which the turn lays along x.
    shape.m_BoxX = 0.0f;
    shape.m_BoxY = 0.0f;
    shape.m_BoxZ = 4.0f;
    ps = Fresh(8);
    // The start position equals the matrix's translation. If Start added the translation again,
    // the particles would end near x = 20 and fail the limit of 2 around x = 10.
    for (size_t i = 0; i < 8; ++i)
        ps.position[i] = Vector3f(10.0f, 0.0f, 0.0f);
    Sample(shape, ps, matrix);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(ps.velocity[i].x, kSpeed, 1e-5f);
        EXPECT_NEAR(ps.velocity[i].z, 0.0f, 1e-5f);
        EXPECT_NEAR(ps.position[i].z, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(ps.position[i].x - 10.0f), 2.0f + 1e-5f);
    }
}

// The axis comes from the direction's sideways part if it has one, otherwise from the particle's
// sideways offset, and otherwise it is y. The two box cases reach the fallbacks because a box aims
// straight along z.
TEST(ShapeModule, RotationAxisFromTheDirectionThenTheOffsetThenY)
{
    struct Case
    {
        const char* name;
        Vector3f box;
        std::function<Vector3f(const Vector3f& pos, const Vector3f& dir)> expected;
    };
    const Case cases[] = {
        // Along z at the axis itself: neither the direction nor the offset gives an axis.
        {"on the z axis", Vector3f(0.0f, 0.0f, 6.0f), [](const Vector3f&, const Vector3f&) { return Vector3f(0, 1, 0); }},
        // Along z beside the axis: the axis comes from the offset.
        {"beside the axis", Vector3f(8.0f, 8.0f, 0.0f),
         [](const Vector3f& pos, const Vector3f&) { return Normalize(Vector3f(-pos.y, pos.x, 0.0f)); }},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape;
        shape.m_Type = kShapeBox;
        shape.m_BoxX = c.box.x;
        shape.m_BoxY = c.box.y;
        shape.m_BoxZ = c.box.z;
        ParticleSystemParticles ps = Fresh(16, true);
        Sample(shape, ps);
        for (size_t i = 0; i < 16; ++i)
        {
            // Offsets within 0.1 of the axis fall back to y; skip those few in the second case.
            if (c.box.x > 0.0f && std::hypot(ps.position[i].x, ps.position[i].y) <= 0.1f)
                continue;
            const Vector3f e = c.expected(ps.position[i], Direction(ps, i));
            EXPECT_NEAR(Magnitude(ps.axisOfRotation[i] - e), 0.0f, 1e-5f) << c.name;
        }
    }

    // Sideways directions give z × dir.
    ShapeModule shape;
    shape.m_Type = kShapeSphereSurface;
    ParticleSystemParticles ps = Fresh(32, true);
    Sample(shape, ps);
    for (size_t i = 0; i < 32; ++i)
    {
        const Vector3f d = Direction(ps, i);
        // Compares squared lengths, so 0.01 stands for a sideways part of 0.1. Directions closer
        // to z than that may take a fallback axis and are left out.
        if (d.x * d.x + d.y * d.y <= 0.01f)
            continue;
        // The cross product of z and d is (-d.y, d.x, 0); a direction along +x gives the axis +y.
        EXPECT_NEAR(Magnitude(ps.axisOfRotation[i] - Normalize(Vector3f(-d.y, d.x, 0.0f))), 0.0f, 1e-5f);
    }
}

TEST(ShapeModule, ProceduralBoundsReachTheShapeAndTheTravel)
{
    struct Case
    {
        const char* name;
        int type;
        bool randomDirection;
        // Two travel distances between which the particles end up. For the box, 1 and 3 along +z
        // raise the top from 3 to 6, while the bottom stays at -3 because particles start there.
        Vector2f distances;
        Vector3f min, max;
    };
    // Sine and cosine of 30 degrees, 0.5 and about 0.866. The cone base then reaches 1 + 2 * 0.5 =
    // 2 sideways, and the cone volume of length 5 reaches 1 + 5 * 0.5 = 3.5 sideways and about
    // 4.33 along z.
    const float s = std::sin(30.0f / 360.0f * 2.0f * 3.1415927f), c = std::cos(30.0f / 360.0f * 2.0f * 3.1415927f);
    const Case cases[] = {
        {"box", kShapeBox, false, Vector2f(1.0f, 3.0f), Vector3f(-1, -2, -3), Vector3f(1, 2, 6)},
        {"sphere", kShapeSphereVolume, false, Vector2f(0.0f, 2.0f), Vector3f(-3, -3, -3), Vector3f(3, 3, 3)},
        {"hemisphere", kShapeHemisphereSurface, false, Vector2f(0.0f, 2.0f), Vector3f(-3, -3, 0), Vector3f(3, 3, 3)},
        {"cone base", kShapeConeBase, false, Vector2f(0.0f, 2.0f), Vector3f(-1 - 2 * s, -1 - 2 * s, 0),
         Vector3f(1 + 2 * s, 1 + 2 * s, 2)},
        {"cone volume", kShapeConeVolume, false, Vector2f(0.0f, 0.0f), Vector3f(-1 - 5 * s, -1 - 5 * s, 0),
         Vector3f(1 + 5 * s, 1 + 5 * s, 5 * c)},
        // A random direction with negative speeds: their sizes count.
        {"box, random direction", kShapeBox, true, Vector2f(-1.0f, -2.0f), Vector3f(-3, -4, -5), Vector3f(3, 4, 5)},
    };
    // The same settings go into every case, so a shape has to ignore those that are not its own.
    // In the random box the larger size, 2, is added on all sides: 1, 2 and 3 become 3, 4 and 5.
    for (const Case& k : cases)
    {
        ShapeModule shape;
        shape.m_Type = k.type;
        shape.m_Radius = 1.0f;
        shape.m_Angle = 30.0f;
        shape.m_Length = 5.0f;
        shape.m_BoxX = 2.0f;
        shape.m_BoxY = 4.0f;
        shape.m_BoxZ = 6.0f;
        shape.m_RandomDirection = k.randomDirection;
        // The incoming box is replaced, not grown.
        MinMaxAABB bounds(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
        shape.CalculateProceduralBounds(bounds, Vector3f(1.0f, 1.0f, 1.0f), k.distances);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(bounds.m_Min[a], k.min[a], 1e-5f) << k.name << " min " << a;
            EXPECT_NEAR(bounds.m_Max[a], k.max[a], 1e-5f) << k.name << " max " << a;
        }
    }
}

// A unit quad in the xy plane of two triangles, with normals along +z and a colour per corner.
class MeshShapeTest : public EngineFixture
{
protected:
    Mesh& MakeQuad(bool colors)
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        // The last corner has an alpha below 255, so the alpha channel takes part in the colour
        // check too.
        const ColorRGBA32 tints[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
        mesh.SetVertices(positions, 4);
        mesh.SetNormals(normals, 4);
        if (colors)
            mesh.SetColors(tints, 4);
        // Both triangles use the diagonal from corner 0 to corner 2, and both have an area of 0.5.
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        // An EXPECT because the ASSERT macros return without a value and so do not compile in a
        // function that returns a reference.
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles));
        return mesh;
    }
};

TEST_F(MeshShapeTest, EmissionDataHasEveryVertexAndTheTrianglesWithTheirAreas)
{
    Mesh& mesh = MakeQuad(false);
    ShapeModule shape;
    shape.SetMesh(&mesh);
    ASSERT_EQ(shape.m_Vertices.size(), 4u);
    EXPECT_EQ(shape.m_Vertices[2].position, Vector3f(1, 1, 0));
    EXPECT_EQ(shape.m_Vertices[2].normal, Vector3f(0, 0, 1));
    // A mesh without colours gives white, which leaves the start colour as it is when multiplied.
    EXPECT_EQ(shape.m_Vertices[2].color, ColorRGBA32(255, 255, 255, 255));
    ASSERT_EQ(shape.m_Triangles.size(), 2u);
    EXPECT_EQ(shape.m_Triangles[1].i0, 0);
    EXPECT_EQ(shape.m_Triangles[1].i2, 3);
    EXPECT_FLOAT_EQ(shape.m_TotalArea, 1.0f);

    // A stored index past the vertices drops its triangle only.
    uint16_t* stored = reinterpret_cast<uint16_t*>(mesh.GetIndexBuffer().data());
    // The indices are stored as 16 bits although they were set as 32. Entry 4 is the middle corner
    // of the second triangle, and 9 is past the four vertices.
    stored[4] = 9;
    // The module works from its own vertex and triangle lists, so SetMesh has to run again to
    // rebuild them from the changed indices.
    shape.SetMesh(&mesh);
    ASSERT_EQ(shape.m_Triangles.size(), 1u);
    EXPECT_FLOAT_EQ(shape.m_TotalArea, 0.5f);
}

TEST_F(MeshShapeTest, PlacementsStartOnVerticesEdgesOrTrianglesWithTheirDraws)
{
    Mesh& mesh = MakeQuad(true);
    // Enough particles that all five edges get hit in the edge case.
    const size_t n = 300;
    struct Case
    {
        int placement;
        size_t draws;
    };
    for (const Case c : {Case{kPlacementVertex, 1}, Case{kPlacementEdge, 4}, Case{kPlacementTriangle, 3}})
    {
        SCOPED_TRACE(c.placement);
        ShapeModule shape;
        shape.m_Type = kShapeMesh;
        shape.m_PlacementMode = c.placement;
        shape.SetMesh(&mesh);
        ParticleSystemParticles ps = Fresh(n);
        Sample(shape, ps);
        // Expects 300, 1200 and 900 steps for vertex, edge and triangle placement.
        EXPECT_TRUE(SameStream(shape.m_Random, AdvancedBy(kSeed, c.draws * n)));
        std::set<int> edges;
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f p = ps.position[i];
            EXPECT_EQ(Direction(ps, i), Vector3f(0, 0, 1));
            EXPECT_EQ(p.z, 0.0f);
            if (c.placement == kPlacementVertex)
            {
                // Exactly on a corner, the start colour times the corner's.
                int corner = -1;
                // Exact equality works here because a vertex position is taken over without
                // interpolation, under a unit scale and the default matrix.
                for (int v = 0; v < 4; ++v)
                    if (p == shape.m_Vertices[size_t(v)].position)
                        corner = v;
                // Ends the test before a corner of -1 could be used as an index below.
                ASSERT_GE(corner, 0) << p.x << " " << p.y;
                EXPECT_EQ(ps.color[i], MultiplyColors(ColorRGBA32(200, 100, 50, 255), shape.m_Vertices[size_t(corner)].color));
                continue;
            }
            EXPECT_GE(p.x, -1e-6f);
            EXPECT_LE(p.x, 1.0f + 1e-6f);
            EXPECT_GE(p.y, -1e-6f);
            EXPECT_LE(p.y, 1.0f + 1e-6f);
            if (c.placement == kPlacementEdge)
            {
                // On one of the first triangle's edges (x = 1, y = 0, the diagonal) or the second's.
                const bool diagonal = std::fabs(p.x - p.y) < 1e-5f;
                // Numbers the edge the point lies on, where the first match wins at a corner.
                // (0.4, 0.4) gives 2 and (0.4, 1) gives 4, while a point inside a triangle such as
                // (0.4, 0.7) gives -1 and fails.
                const int edge = std::fabs(p.y) < 1e-6f ? 0 : std::fabs(p.x - 1.0f) < 1e-6f ? 1 : diagonal ? 2
                               : std::fabs(p.x) < 1e-6f ? 3 : std::fabs(p.y - 1.0f) < 1e-6f ? 4 : -1;
                ASSERT_GE(edge, 0) << p.x << " " << p.y;
                edges.insert(edge);
            }
        }
        if (c.placement == kPlacementEdge)
        {
            EXPECT_EQ(edges.size(), 5u); // both triangles' three edges, the diagonal shared
        }
    }
}

TEST_F(MeshShapeTest, WithoutAMeshOrItsDataTheParticlesStayAsStarted)
{
    ShapeModule shape;
    shape.m_Type = kShapeMesh;
    ParticleSystemParticles ps = Fresh(4);
    Sample(shape, ps);
    EXPECT_EQ(ps.velocity[0], Vector3f(0, 0, kSpeed));
    // Without a mesh not even one number may be drawn.
    EXPECT_TRUE(SameStream(shape.m_Random, Rand(kSeed)));

    shape.SetMesh(&MakeQuad(false));
    // Not one of the three placements, so the mesh is there but no particle may be moved.
    shape.m_PlacementMode = 7;
    Sample(shape, ps);
    EXPECT_EQ(ps.position[0], Vector3f::zero);

    // The bounds are the first sub-mesh's box.
    MinMaxAABB bounds;
    // The scale of 2 turns the unit quad into one from 0 to 2 that stays flat in z, and zero
    // distances add nothing. The unknown placement set above does not matter to the bounds.
    shape.CalculateProceduralBounds(bounds, Vector3f(2.0f, 2.0f, 2.0f), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(bounds.m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(2, 2, 0));
}
} // namespace
