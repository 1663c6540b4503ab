// The hit-test geometry the touch zones run every frame: vxPolygon2D.ContainsAsConvex of 10,000
// points against a 16-vertex convex polygon, and PolygonCollision of 1,000 pairs of octagons, each
// paired in every iteration with the simplest loop doing the same arithmetic over plain float arrays.
// "x_plain" is the median of the iterations' ratios (goal at most 2x).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/VX/Geometry/vxPolygon2D.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Vector2;
using vx::vxPolygon2D;
using VertexList = vxPolygon2D::VertexList;
using Clock = std::chrono::steady_clock;

constexpr int kPoints = 10000;
constexpr int kPolygonVertices = 16;
constexpr int kPairs = 1000;
// Vertices per octagon, and also the stride of the flat octagon arrays, where octagon k starts at
// index 8 * k.
constexpr int kOctagon = 8;

// A fixed sequence in [-1, 1).
struct Random
{
    uint32_t state = 12345U;
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state = state * 1664525U + 1013904223U;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^23 gives
        // [0, 2): a shifted value of 0 yields -1, and the largest, 2^24 - 1, yields 1 - 2^-23, so
        // 1 is never reached.
        return float(state >> 8) / float(1U << 23) - 1.0F;
    }
};

// Clockwise with y up, as the containment test wants.
void RegularPolygon(int count, float radius, Vector2 centre, std::vector<float>& xs, std::vector<float>& ys)
{
    for (int i = 0; i < count; ++i)
    {
        // The minus sign makes the order clockwise. With count 8, vertex 0 lies at angle 0 and
        // vertex 1 at -45 degrees, below it.
        const double angle = -2.0 * 3.14159265358979323846 * i / count;
        xs.push_back(centre.x + radius * float(std::cos(angle)));
        ys.push_back(centre.y + radius * float(std::sin(angle)));
    }
}

Ref<VertexList> ListOf(const float* xs, const float* ys, int count)
{
    auto list = Oxbind::New<VertexList>();
    for (int i = 0; i < count; ++i)
        list->Add(Vector2(xs[i], ys[i]));
    return list;
}

// ---- The plain loops: the same arithmetic, float arrays ----

bool PlainContains(const float* xs, const float* ys, int n, float px, float py)
{
    // Each edge is taken backwards, from vertex j to vertex i, and the sign of the cross product
    // tells the point's side. For the clockwise square (0,0), (0,1), (1,1), (1,0) and the point
    // (0.5, 0.5), i = 0 gives d = (0, -1) and w = (0.5, -0.5), so the product is 0.5 and the point
    // is inside that edge. A counterclockwise polygon would have its inner points rejected.
    for (int i = 0; i < n; ++i)
    {
        const int j = (i + 1) % n;
        const float dx = xs[i] - xs[j], dy = ys[i] - ys[j];
        const float wx = px - xs[j], wy = py - ys[j];
        // A point exactly on an edge gives 0 and counts as outside. The negated comparison also
        // turns NaN into outside.
        if (!(dx * wy - dy * wx > 0.0F))
            return false;
    }
    return true;
}

void PlainProject(float ax, float ay, const float* xs, const float* ys, int n, float& min, float& max)
{
    // Both bounds start from vertex 0, so n must be at least 1. This start is also what makes the
    // else-if below sufficient: a value cannot be under the minimum and over the maximum at once.
    min = max = ax * xs[0] + ay * ys[0];
    for (int i = 0; i < n; ++i)
    {
        const float p = xs[i] * ax + ys[i] * ay;
        if (p < min)
            min = p;
        else if (p > max)
            max = p;
    }
}

float PlainInterval(float minA, float maxA, float minB, float maxB)
{
    // Positive for a gap, negative for an overlap, zero for touching ranges. [0, 1] and [3, 4]
    // give 3 - 1 = 2; [0, 2] and [1, 3] give 1 - 2 = -1.
    return minA < minB ? minB - maxA : minA - maxB;
}

// The mean of the vertices, not the centroid of the area; it only serves to choose the sign of the
// push axis.
void PlainCentre(const float* xs, const float* ys, int n, float& cx, float& cy)
{
    float sx = 0.0F, sy = 0.0F;
    for (int i = 0; i < n; ++i)
    {
        sx += xs[i];
        sy += ys[i];
    }
    cx = sx / float(n);
    cy = sy / float(n);
}

// Intersect, WillIntersect and the translation, as PolygonCollision computes them.
struct PlainResult
{
    bool intersect, willIntersect;
    float tx, ty;
};
// A separating axis test for convex polygons: both shapes are projected on the normal of every
// edge, and one axis with a gap proves them apart. (vx, vy) is the movement of the first polygon
// relative to the second. While no gap appears, the axis with the smallest distance is remembered
// for the translation.
PlainResult PlainCollision(const float* axs, const float* ays, const float* bxs, const float* bys, int na, int nb, float vx, float vy)
{
    PlainResult result{true, true, 0.0F, 0.0F};
    float minInterval = INFINITY, axisX = 0.0F, axisY = 0.0F;
    for (int k = 0; k < na + nb; ++k)
    {
        float ex, ey;
        // The first na rounds take the edges of polygon A, the remaining nb those of B; the modulo
        // closes each outline from its last vertex to its first.
        if (k < na)
        {
            ex = axs[(k + 1) % na] - axs[k];
            ey = ays[(k + 1) % na] - ays[k];
        }
        else
        {
            const int m = k - na;
            ex = bxs[(m + 1) % nb] - bxs[m];
            ey = bys[(m + 1) % nb] - bys[m];
        }
        // The edge turned by 90 degrees is its normal. It is scaled to length 1 so that the
        // intervals are true distances and can be compared between axes.
        float x = -ey, y = ex;
        const float length = std::sqrt(x * x + y * y);
        // An edge too short to have a direction gives the zero axis instead of a division by
        // almost nothing. A NaN length takes the division branch, so NaN carries on into the axis.
        if (length > 1e-05F || length != length)
        {
            x /= length;
            y /= length;
        }
        else
        {
            x = y = 0.0F;
        }
        float minA, maxA, minB, maxB;
        PlainProject(x, y, axs, ays, na, minA, maxA);
        PlainProject(x, y, bxs, bys, nb, minB, maxB);
        if (PlainInterval(minA, maxA, minB, maxB) > 0.0F)
            result.intersect = false;
        // The movement along this axis stretches A's range only on the side it moves towards, so
        // the range covers the start, the end and the way between. With A at [0, 1], B at [1.05,
        // 2] and v = 0.1, A becomes [0, 1.1]: a gap of 0.05 before the move, an overlap of 0.05
        // with it.
        const float v = x * vx + y * vy;
        if (v < 0.0F)
            minA += v;
        else
            maxA += v;
        const float d = PlainInterval(minA, maxA, minB, maxB);
        if (d > 0.0F)
            result.willIntersect = false;
        // Stretching can only shrink a gap, so a gap that is left after the movement was there
        // before it too. The first such axis therefore ends the loop, with the translation still
        // zero.
        if (!result.intersect && !result.willIntersect)
            return result;
        // The strict comparison keeps the earlier axis when two are equally small.
        if (std::fabs(d) < minInterval)
        {
            minInterval = std::fabs(d);
            axisX = x;
            axisY = y;
            float cax, cay, cbx, cby;
            PlainCentre(axs, ays, na, cax, cay);
            PlainCentre(bxs, bys, nb, cbx, cby);
            // The axis has to point from B towards A, so that the translation pushes A away. With
            // A centred at x = 0, B at x = 1 and the axis (1, 0), the product is -1 and the axis
            // flips to (-1, 0).
            if ((cax - cbx) * axisX + (cay - cby) * axisY < 0.0F)
            {
                axisX = -axisX;
                axisY = -axisY;
            }
        }
    }
    if (result.willIntersect)
    {
        // The shortest push that separates the shapes: the axis (-1, 0) with a smallest overlap of
        // 0.3 gives (-0.3, 0).
        result.tx = axisX * minInterval;
        result.ty = axisY * minInterval;
    }
    return result;
}

struct Scene
{
    Scene()
    {
        // The runtime has to be up before the first Oxbind::New below.
        oxbind_init("Oxbind Root Domain");
        Random random;
        RegularPolygon(kPolygonVertices, 1.0F, Vector2(0.0F, 0.0F), polygonX, polygonY);
        Ref<vxPolygon2D> made = Oxbind::New<vxPolygon2D>();
        for (int i = 0; i < kPolygonVertices; ++i)
            made->AddVertex(Vector2(polygonX[i], polygonY[i]));
        polygon = made;
        Ref<Oxbind::Array<Vector2>> madePoints = Oxbind::Array<Vector2>::New(kPoints);
        for (int i = 0; i < kPoints; ++i)
        {
            // Points spread over a square of half-width 1.5 around a polygon of radius 1, so both
            // outcomes of the test occur. The script array and the float arrays are filled from
            // the same p, which keeps the inputs identical.
            const Vector2 p(random.Next() * 1.5F, random.Next() * 1.5F);
            (*madePoints)[i] = p;
            pointX.push_back(p.x);
            pointY.push_back(p.y);
        }
        points = madePoints;
        Ref<Oxbind::Array<VertexList>> madeOctagons = Oxbind::Array<VertexList>::New(2 * kPairs);
        for (int i = 0; i < 2 * kPairs; ++i)
        {
            std::vector<float> xs, ys;
            // Centres vary within [-2, 2) at radius 1, so some pairs overlap and others are far
            // apart, which exercises the early return as well as the full loop.
            RegularPolygon(kOctagon, 1.0F, Vector2(random.Next() * 2.0F, random.Next() * 2.0F), xs, ys);
            (*madeOctagons)[i] = ListOf(xs.data(), ys.data(), kOctagon);
            octagonX.insert(octagonX.end(), xs.begin(), xs.end());
            octagonY.insert(octagonY.end(), ys.begin(), ys.end());
        }
        octagons = madeOctagons;
    }

    double ScriptContains()
    {
        const Clock::time_point start = Clock::now();
        int inside = 0;
        // The handles are resolved once ahead of the loop, so their cost is not multiplied by the
        // number of points.
        vxPolygon2D& p = *polygon.Get();
        Oxbind::Array<Vector2>& all = *points.Get();
        for (int i = 0; i < kPoints; ++i)
            inside += p.ContainsAsConvex(all[i], 0.0F) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
        scriptInside = inside;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double PlainContainsAll()
    {
        const Clock::time_point start = Clock::now();
        int inside = 0;
        for (int i = 0; i < kPoints; ++i)
            inside += PlainContains(polygonX.data(), polygonY.data(), kPolygonVertices, pointX[i], pointY[i]) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
        plainInside = inside;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double ScriptCollisions()
    {
        const Clock::time_point start = Clock::now();
        int overlaps = 0;
        vxPolygon2D& p = *polygon.Get();
        Oxbind::Array<VertexList>& all = *octagons.Get();
        // Octagons 2i and 2i + 1 form pair i. The movement (0.1, 0) must equal the one passed in
        // PlainCollisions, or the overlap counts may differ.
        for (int i = 0; i < kPairs; ++i)
            overlaps += p.PolygonCollision(all[2 * i], all[2 * i + 1], Vector2(0.1F, 0.0F)).WillIntersect ? 1 : 0;
        benchmark::DoNotOptimize(overlaps);
        scriptOverlaps = overlaps;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double PlainCollisions()
    {
        const Clock::time_point start = Clock::now();
        int overlaps = 0;
        for (int i = 0; i < kPairs; ++i)
        {
            // Offsets into the flat arrays: pair 3 compares octagon 6, starting at 48, with
            // octagon 7, starting at 56.
            const int a = 2 * i * kOctagon, b = (2 * i + 1) * kOctagon;
            overlaps += PlainCollision(&octagonX[a], &octagonY[a], &octagonX[b], &octagonY[b], kOctagon, kOctagon, 0.1F, 0.0F).willIntersect ? 1 : 0;
        }
        benchmark::DoNotOptimize(overlaps);
        plainOverlaps = overlaps;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Handles keep the script objects alive after the constructor's local references are gone,
    // since the scene itself lives on the C++ heap.
    Oxbind::Handle<vxPolygon2D> polygon;
    Oxbind::Handle<Oxbind::Array<Vector2>> points;
    Oxbind::Handle<Oxbind::Array<VertexList>> octagons;
    std::vector<float> polygonX, polygonY, pointX, pointY, octagonX, octagonY;
    // The two sides start with different values, so a side that never ran makes CheckSame fail
    // instead of passing by accident.
    int scriptInside = -1, plainInside = -2, scriptOverlaps = -1, plainOverlaps = -2;
};

Scene& GetScene()
{
    // Built on the first call and shared by both benchmarks and all repetitions, so the runtime is
    // initialised once and the setup stays outside the timed passes.
    static Scene* scene = new Scene();
    return *scene;
}

// Both sides must have found the same answers, or the comparison means nothing.
void CheckSame(int script, int plain, const char* what)
{
    if (script != plain)
    {
        std::fprintf(stderr, "%s: the script class found %d, the plain loop %d\n", what, script, plain);
        std::abort();
    }
}

void BM_ContainsAsConvex(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides([&] { return scene.ScriptContains(); }, [&] { return scene.PlainContainsAll(); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        // Each ratio comes from the two sides of one iteration, so slow drift of the machine's
        // speed largely cancels out; only the script side's seconds are reported as the
        // iteration's time.
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    // Compares the counts of the last pass of each side. The inputs never change, so one
    // comparison stands for all iterations.
    CheckSame(scene.scriptInside, scene.plainInside, "points inside");
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 2;
}
BENCHMARK(BM_ContainsAsConvex)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PolygonCollision(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides([&] { return scene.ScriptCollisions(); }, [&] { return scene.PlainCollisions(); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    CheckSame(scene.scriptOverlaps, scene.plainOverlaps, "overlapping pairs");
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 2;
}
// UseManualTime makes the library take the seconds given to SetIterationTime and adds
// "/manual_time" to the benchmark's name, which main needs for its lookup.
BENCHMARK(BM_PolygonCollision)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    // Has to run before the goals are printed, because the recorder gets its counters from this
    // run.
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("ContainsAsConvex, 10,000 points, 16 vertices / plain float loop",
                               recorder.Counter("BM_ContainsAsConvex/manual_time", "x_plain"), 2, true);
    BenchmarkReport::PrintGoal("PolygonCollision, 1,000 octagon pairs / plain float loop", recorder.Counter("BM_PolygonCollision/manual_time", "x_plain"), 2,
                               true);
    benchmark::Shutdown();
    return code;
}
