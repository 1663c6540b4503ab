// Probe sets built in code: one tetrahedron with its four outer cells, and a 2 x 2 x 2 block of cubes,
// so the walk crosses many cells and flat hull faces.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Tests/Runtime/Camera/LightProbeBlock.h"
#include "Tests/Runtime/Renderer/RendererTestSupport.h"

namespace
{
// Four different values, so a blend that leaves out a probe with weight gives another result.
const float kProbeValues[4] = {1.0f, 2.0f, 4.0f, 8.0f};

// Coefficient i is value * (i + 1), so each slot can be told apart: a probe of value 2 holds 2 in
// slot 0 and 54 in slot 26.
void AddProbe(LightProbeData& data, const Vector3f& position, float value)
{
    data.positions.push_back(position);
    LightProbeCoefficients coefficients;
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        coefficients.sh[i] = value * float(i + 1);
    data.coefficients.push_back(coefficients);
}

// With probes at the origin and at 1 on each axis, the weights of an inside point can be read off
// its position: (x, y, z) gives 1 - x - y - z, x, y, z. Cell 0 is the tetrahedron, and the build
// adds the outer cells after it.
LightProbeData MakeSingleTetrahedron()
{
    LightProbeData data;
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int i = 0; i < 4; ++i)
        AddProbe(data, corners[i], kProbeValues[i]);
    const int32_t indices[4] = {0, 1, 2, 3};
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(BuildLightProbeCells(data, indices, 1));
    return data;
}

LightProbeData MakeCubeBlock(int n)
{
    LightProbeData data;
    const int side = n + 1;
    // Probes must be added x fastest, since CubeBlockTetrahedra numbers corners as x + side * (y +
    // side * z). For n = 2 the corner (1, 0, 2) is probe 19.
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                AddProbe(data, Vector3f(float(x), float(y), float(z)), float((x + 2 * y + 3 * z) % 5));
    const std::vector<int32_t> indices = CubeBlockTetrahedra(n);
    EXPECT_TRUE(BuildLightProbeCells(data, indices.data(), int(indices.size() / 4)));
    return data;
}

struct Lookup
{
    // Doubles as the start of the search: -1 is out of range, so a lookup without a renderer
    // begins at cell 0.
    int cell = -1;
    Vector4f weights;
    float t = 0.0f;
    float coefficients[kLightProbeCoefficientCount];
};

Lookup LookUp(const LightProbeData& data, const Vector3f& p)
{
    Lookup result;
    LightProbes::GetInterpolatedLightProbe(data, p, nullptr, result.coefficients, result.cell, result.weights, result.t);
    return result;
}

// The cell's probes, moved out along their hull rays for an outer cell, weighted back into a point.
Vector3f Reconstruct(const LightProbeData& data, int cell, const Vector4f& weights, float t)
{
    const Tetrahedron& tet = data.tetrahedra[size_t(cell)];
    Vector3f sum(0, 0, 0);
    // A negative fourth index marks an outer cell, which has three probes and no fourth position
    // to read.
    for (int k = 0; k < (tet.indices[3] >= 0 ? 4 : 3); ++k)
    {
        Vector3f p = data.positions[tet.indices[k]];
        // For an outer cell the weights hold on the hull triangle after each corner has slid t
        // along its ray, not on the hull face itself.
        if (tet.indices[3] < 0)
            p += data.hullRays[tet.indices[k]] * t;
        sum += p * weights[k];
    }
    return sum;
}

// Checks a found cell without knowing its number: the weights must be non-negative, sum to one and
// rebuild p. It can therefore be used from any start cell, and for points on a shared face, where
// more than one cell is a right answer.
void ExpectContains(const LightProbeData& data, const Vector3f& p, int start)
{
    int cell = start;
    Vector4f weights;
    float t = 0.0f;
    int steps = 0;
    GetLightProbeInterpolationWeights(data, p, cell, weights, t, steps);
    SCOPED_TRACE(testing::Message() << "position " << p.x << "," << p.y << "," << p.z << " from cell " << start);
    // This has to be fatal because cell is used as an index below. It leaves this helper only, not
    // the calling test.
    ASSERT_GE(cell, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(weights[k], -1e-5f) << k;
    EXPECT_NEAR(weights.x + weights.y + weights.z + weights.w, 1.0f, 1e-5f);
    if (data.tetrahedra[size_t(cell)].indices[3] < 0)
    {
        EXPECT_EQ(weights.w, 0.0f);
    }
    const Vector3f back = Reconstruct(data, cell, weights, t);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-3f);
}

// Four faces of one tetrahedron give four outer cells, five in all. Slot k of an inner cell leads
// across the face opposite probe k; in an outer cell slot 3 leads back inside and slots 0 to 2
// lead to other outer cells.
TEST(LightProbes, BuildsOneOuterCellPerHullFaceLinkedBothWays)
{
    const LightProbeData data = MakeSingleTetrahedron();
    ASSERT_EQ(data.tetrahedra.size(), 5u);
    for (int k = 0; k < 4; ++k)
    {
        const int outer = data.tetrahedra[0].neighbors[k];
        ASSERT_GE(outer, 1);
        const Tetrahedron& cell = data.tetrahedra[size_t(outer)];
        EXPECT_EQ(cell.indices[3], -1) << "diverging hull rays make a cubic";
        EXPECT_EQ(cell.neighbors[3], 0);
        for (int j = 0; j < 3; ++j)
        {
            // Here k is both a neighbour slot and a probe number, which needs cell 0 to keep its
            // probes in the order 0, 1, 2, 3.
            EXPECT_NE(cell.indices[j], k) << "the face leaves out the opposite probe";
            const Tetrahedron& across = data.tetrahedra[size_t(cell.neighbors[j])];
            EXPECT_LT(across.indices[3], 0);
            EXPECT_NE(cell.neighbors[j], outer);
        }
    }
    // Every corner is a hull probe: its ray points away from the cell.
    const Vector3f centre(0.25f, 0.25f, 0.25f);
    for (int i = 0; i < 4; ++i)
    {
        // Unit length makes t a distance along the ray.
        EXPECT_NEAR(Magnitude(data.hullRays[i]), 1.0f, 1e-5f);
        EXPECT_GT(Dot(data.hullRays[i], data.positions[i] - centre), 0.0f);
    }
}

TEST(LightProbes, InsideWeightsSumToOneAndBlendAllFourProbes)
{
    const LightProbeData data = MakeSingleTetrahedron();
    // The centre, a general point, a corner and the middle of an edge. For (0.1, 0.2, 0.3) the
    // weights are 0.4, 0.1, 0.2, 0.3, so coefficient 0 is 0.4 + 0.2 + 0.8 + 2.4 = 3.8 and
    // coefficient 26 is 27 times that, 102.6.
    const Vector3f positions[] = {Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.0f, 0.0f, 0.0f),
                                  Vector3f(0.0f, 0.5f, 0.5f)};
    for (const Vector3f& p : positions)
    {
        const Lookup found = LookUp(data, p);
        ASSERT_EQ(found.cell, 0);
        const Vector4f& w = found.weights;
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-6f);
        ExpectContains(data, p, 0);
        float expected = 0.0f;
        for (int k = 0; k < 4; ++k)
            expected += w[k] * kProbeValues[data.tetrahedra[0].indices[k]];
        EXPECT_NEAR(found.coefficients[0], expected, 1e-5f);
        EXPECT_NEAR(found.coefficients[26], expected * 27.0f, 1e-4f);
    }
}

TEST(LightProbes, BeyondAHullFaceTheOuterCellBlendsThreeProbes)
{
    const LightProbeData data = MakeSingleTetrahedron();
    // One point below the face z = 0, one past the slanted face (its coordinates sum to 1.8, above
    // 1) and one past the face x = 0.
    const Vector3f positions[] = {Vector3f(0.2f, 0.3f, -0.5f), Vector3f(0.6f, 0.6f, 0.6f), Vector3f(-2.0f, 0.1f, 0.1f)};
    for (const Vector3f& p : positions)
    {
        const Lookup found = LookUp(data, p);
        ASSERT_GE(found.cell, 1);
        const Tetrahedron& outer = data.tetrahedra[size_t(found.cell)];
        const Vector4f& w = found.weights;
        EXPECT_EQ(w.w, 0.0f);
        EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-5f);
        EXPECT_GT(found.t, 0.0f);
        ExpectContains(data, p, 0);
        float expected = 0.0f;
        for (int k = 0; k < 3; ++k)
            expected += w[k] * kProbeValues[outer.indices[k]];
        EXPECT_NEAR(found.coefficients[0], expected, 1e-4f) << "only the face's three probes contribute";
    }
}

TEST(LightProbes, WalkFromAnOuterCellMovesInwards)
{
    const LightProbeData data = MakeSingleTetrahedron();
    const Vector3f inside(0.2f, 0.2f, 0.2f);
    const int outer = data.tetrahedra[0].neighbors[2];
    Vector4f weights;
    float t = 0.0f;
    // For a point on the inner side of the hull face no blend is worked out: the weights come back
    // as 0, 0, 0, -1. The only negative one is in slot 3, the slot that links to the inner cell,
    // so the walk below gets to cell 0 in a single step.
    GetBarycentricCoordinatesForOuterCell(data.positions, data.hullRays, inside, data.tetrahedra[size_t(outer)], weights, t);
    EXPECT_EQ(weights.x, 0.0f);
    EXPECT_EQ(weights.y, 0.0f);
    EXPECT_EQ(weights.z, 0.0f);
    EXPECT_EQ(weights.w, -1.0f);

    int cell = outer;
    int steps = 0;
    GetLightProbeInterpolationWeights(data, inside, cell, weights, t, steps);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(steps, 1);
}

TEST(LightProbes, AStaleOrMissingStartRestartsAtCellZero)
{
    const LightProbeData data = MakeSingleTetrahedron();
    // The set has cells 0 to 4, so 5 is the first index past the end. Steps starts at -1 to show
    // that the call sets it; it ends at 0 because cell 0 already holds the point.
    for (int start : {99, 5, -1, -7})
    {
        int cell = start;
        Vector4f weights;
        float t = 0.0f;
        int steps = -1;
        GetLightProbeInterpolationWeights(data, Vector3f(0.2f, 0.2f, 0.2f), cell, weights, t, steps);
        EXPECT_EQ(cell, 0) << start;
        EXPECT_EQ(steps, 0) << start;
    }
}

class LightProbesRendererTest : public RendererFixture
{
};

TEST_F(LightProbesRendererTest, TheRendererRemembersItsCellAndAStaleOneRestartsAtZero)
{
    const LightProbeData data = MakeSingleTetrahedron();
    TestRenderer& renderer = NewRenderer();
    const Vector3f outside(0.2f, 0.3f, -0.5f);
    float coefficients[kLightProbeCoefficientCount];
    Vector4f weights;
    float t = 0.0f;
    int cell = -1;
    LightProbes::GetInterpolatedLightProbe(data, outside, &renderer, coefficients, cell, weights, t);
    ASSERT_GE(cell, 1);
    // The cell found is stored in the renderer as well as returned, ready to start its next
    // lookup.
    EXPECT_EQ(renderer.GetLightProbeTetrahedronHint(), cell);

    // A given index in range wins over the remembered one; out of range, the remembered one is used.
    const int outer = cell;
    cell = 0;
    LightProbes::GetInterpolatedLightProbe(data, Vector3f(0.2f, 0.2f, 0.2f), &renderer, coefficients, cell, weights, t);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(renderer.GetLightProbeTetrahedronHint(), 0);
    // The accessor returns a reference, so a remembered cell can be planted directly.
    renderer.GetLightProbeTetrahedronHint() = outer;
    cell = -1;
    LightProbes::GetInterpolatedLightProbe(data, outside, &renderer, coefficients, cell, weights, t);
    EXPECT_EQ(cell, outer);

    // With both the given and the remembered index out of range, the search falls back to cell 0,
    // and the bad hint is replaced by the cell found.
    renderer.GetLightProbeTetrahedronHint() = 99;
    cell = -1;
    LightProbes::GetInterpolatedLightProbe(data, Vector3f(0.2f, 0.2f, 0.2f), &renderer, coefficients, cell, weights, t);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(renderer.GetLightProbeTetrahedronHint(), 0);
}

TEST(LightProbes, WithoutCellsTheCoefficientsAreZero)
{
    // A probe is added but no cells are built. All outputs but t start out non-zero, so the zeros
    // and the -1 checked below must have been written by the call.
    LightProbeData data;
    AddProbe(data, Vector3f(0, 0, 0), 3.0f);
    float coefficients[kLightProbeCoefficientCount];
    for (float& c : coefficients)
        c = 5.0f;
    int cell = 3;
    Vector4f weights(1, 1, 1, 1);
    float t = 0.0f;
    LightProbes::GetInterpolatedLightProbe(data, Vector3f(0, 0, 0), nullptr, coefficients, cell, weights, t);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(weights.x + weights.y + weights.z + weights.w, 0.0f);
    for (float c : coefficients)
        EXPECT_EQ(c, 0.0f);
}

// Q = 0 with sqrt(D) - R = 0 made S - Q/S a 0/0: the root must come out finite, weights too.
TEST(LightProbes, OuterCubicWithZeroQAndZeroCubeRootStaysFinite)
{
    LightProbeData data = MakeSingleTetrahedron();
    const int outerIndex = data.tetrahedra[0].neighbors[3]; // the face z = 0... or the face without probe 3
    // A copy, so the matrix can be overwritten while the positions and hull rays stay those of the
    // built set.
    Tetrahedron cell = data.tetrahedra[size_t(outerIndex)];
    const Vector3f& v0 = data.positions[cell.indices[0]];
    const Vector3f normal = Cross(data.positions[cell.indices[2]] - v0, data.positions[cell.indices[1]] - v0);
    // The point must be on the outer side of the face: an inner one would return 0, 0, 0, -1 and
    // fail the sum below.
    const Vector3f p = Vector3f(0.2f, 0.2f, 0.2f) + Normalize(normal) * 0.5f;
    struct Case
    {
        float c;
        float root;
    };
    // t^3 + c = 0 with a = b = 0: Q = 0, R = c/2, D = R^2.
    for (const Case& test : {Case{0.0f, 0.0f}, Case{8.0f, -2.0f}, Case{0.001f, -0.1f}})
    {
        for (float& m : cell.matrix)
            m = 0.0f;
        cell.indices[3] = -1;
        // With the rest of the matrix zero, this entry alone sets the constant term. For c = 8, R
        // = 4 and D = 16, so sqrt(D) - R is 0 and the root is -2.
        cell.matrix[11] = test.c;
        Vector4f weights;
        float t = 1.0f;
        GetBarycentricCoordinatesForOuterCell(data.positions, data.hullRays, p, cell, weights, t);
        EXPECT_NEAR(t, test.root, 1e-5f) << test.c;
        // The forced root has no tie to p, so the weights are checked for being numbers and for
        // their sum, not for rebuilding p.
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(std::isnan(weights[k])) << test.c << " weight " << k;
        EXPECT_NEAR(weights.x + weights.y + weights.z, 1.0f, 1e-4f) << test.c;
        EXPECT_EQ(weights.w, 0.0f);
    }
}

TEST(LightProbes, WalkAcrossABlockOfCubesFindsTheCellFromAnyStart)
{
    const LightProbeData data = MakeCubeBlock(2);
    // Eight cubes of six tetrahedra make 48 cells; six sides of four squares, two triangles each,
    // add 48 outer ones.
    ASSERT_EQ(data.tetrahedra.size(), size_t(48 + 6 * 4 * 2));
    // The third point is the corner shared by all eight cubes, and the last four lie outside the
    // block, each past a different side.
    const Vector3f positions[] = {Vector3f(0.1f, 0.2f, 0.3f),  Vector3f(1.9f, 1.8f, 1.7f), Vector3f(1.0f, 1.0f, 1.0f),
                                  Vector3f(0.5f, 1.5f, 0.25f), Vector3f(1.0f, 0.5f, 3.0f), Vector3f(-1.0f, 1.2f, 0.7f),
                                  Vector3f(0.6f, -0.4f, 1.3f), Vector3f(2.5f, 1.5f, 1.5f)};
    for (const Vector3f& p : positions)
        for (int start : {0, 47, 48, int(data.tetrahedra.size()) - 1})
            ExpectContains(data, p, start);
}

TEST(LightProbes, BuildRejectsBrokenCells)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> indices;
        bool dropCoefficient;
    };
    // Each case spoils one thing in the valid single tetrahedron. Index 4 is one past the last
    // probe, a repeated probe leaves no volume, and three copies give each face three owners where
    // two is the most that can be linked.
    const Case cases[] = {
        {"index out of range", {0, 1, 2, 4}, false},
        {"negative index", {0, 1, -1, 3}, false},
        {"flat tetrahedron", {0, 1, 2, 2}, false},
        {"face shared by three cells", {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, false},
        {"coefficients missing for a probe", {0, 1, 2, 3}, true},
    };
    for (const Case& test : cases)
    {
        LightProbeData data;
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        for (int i = 0; i < 4; ++i)
            AddProbe(data, corners[i], 1.0f);
        if (test.dropCoefficient)
            data.coefficients.resize_uninitialized(3);
        EXPECT_FALSE(BuildLightProbeCells(data, test.indices.data(), int(test.indices.size() / 4))) << test.name;
        // A rejected build must leave no cells behind, so that lookups treat the set as one
        // without cells.
        EXPECT_EQ(data.tetrahedra.size(), 0u) << test.name;
    }
}
} // namespace
