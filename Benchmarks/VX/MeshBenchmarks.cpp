// The framework's mesh work on engine meshes: vxMeshTangentUtility.CalculateMeshTangents and a
// vxVertexColor retint on a 255 x 255 vertex grid (65,025 vertices), and the build of a 1,000-segment
// ProceduralMesh_Strip, each paired in every iteration with the simplest plain C++ loop producing the
// same arrays from the same data. "x_plain" is the median of the iterations' ratios (goal at most 2x).
// The "Floor" runs pair the same work with the plain loops plus the engine mesh calls the data flow
// prescribes (the channels read and written through the script Mesh), the floor of what the framework
// can reach.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Mesh/ProceduralStrips.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using Oxbind::Array;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Mesh;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using Clock = std::chrono::steady_clock;

// 255 x 255 gives 65,025 vertices, so the highest index, 65,024, still fits in 16 bits. The 254 x
// 254 cells between them make 129,032 triangles, or 387,096 indices.
constexpr int kGridSide = 255;
constexpr int kSegments = 1000;

template <class T>
Ref<T> ScriptOf(MonoBehaviour* behaviour)
{
    // The cast is unchecked: T has to be the class whose StaticClass() was given to
    // BuildScriptedGameObjects for this behaviour.
    return Ref<T>::FromObject(reinterpret_cast<T*>(behaviour->GetInstance()));
}

// Wall time of one call, in seconds, on a clock that never steps backwards.
double Seconds(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    // Makes the compiler treat all reachable memory as read here, so stores made by the work
    // cannot be dropped or moved past the second clock reading.
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each pair of timings gives one ratio, and the median of these is returned, so a single disturbed
// iteration hardly counts: 1.8, 1.9 and 6.0 give 1.9.
double PairedRatio(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& baseline)
{
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides([&] { return Seconds(measured); }, [&] { return Seconds(baseline); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        // Only the measured side's time is reported to the library. This needs UseManualTime() on
        // the registration.
        state.SetIterationTime(seconds.measured);
    });
    return BenchmarkReport::Median(ratios);
}

// A wavy grid: positions, texture coordinates, the engine's normals and the index list.
struct Grid
{
    Grid()
    {
        for (int z = 0; z < kGridSide; ++z)
            for (int x = 0; x < kGridSide; ++x)
            {
                positions.push_back(Vector3(float(x), std::sin(float(x + z) * 0.1F), float(z)));
                // Dividing by 254 rather than 255 puts the last row and column exactly at 1.
                uvs.push_back(Vector2(float(x) / (kGridSide - 1), float(z) / (kGridSide - 1)));
            }
        // Both loops stop one short of the side, because each cell reaches to the next row and
        // column.
        for (int z = 0; z + 1 < kGridSide; ++z)
            for (int x = 0; x + 1 < kGridSide; ++x)
            {
                // a is the cell's first corner and b the one in the next row. The first cell has a
                // = 0 and b = 255 and yields the triangles 0, 255, 256 and 0, 256, 1, which share
                // the diagonal.
                const int a = z * kGridSide + x, b = a + kGridSide;
                for (int i : {a, b, b + 1, a, b + 1, a + 1})
                    indices.push_back(i);
            }
        Ref<Mesh> mesh = Oxbind::New<Mesh>();
        held = mesh;
        auto v = Array<Vector3>::New(int32_t(positions.size()));
        std::copy(positions.begin(), positions.end(), v->begin());
        mesh->set_vertices(v);
        auto t = Array<Vector2>::New(int32_t(uvs.size()));
        std::copy(uvs.begin(), uvs.end(), t->begin());
        mesh->set_uv(t);
        auto i = Array<int32_t>::New(int32_t(indices.size()));
        std::copy(indices.begin(), indices.end(), i->begin());
        mesh->set_triangles(i);
        // The normals are derived from the positions and triangles, so both channels must be set
        // before this call.
        mesh->RecalculateNormals();
        Ref<Array<Vector3>> n = mesh->get_normals();
        // PlainTangents takes its normals from this copy, so both sides of the comparison start
        // from the same engine-made normals.
        normals.assign(n->begin(), n->end());
    }
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<int32_t> indices;
    Oxbind::Handle<Mesh> held; // the grid lives on the C++ heap
    Ref<Mesh> GridMesh() const { return held.Get(); }
};

bool Playing() { return true; }

// Sets up scripting and the grid once, on the first call. Each benchmark has to call this before
// it touches a script object, even if it has no use for the grid. The grid is never deleted, so
// the reference holds until the process ends.
Grid& TheGrid()
{
    static Grid* grid = [] {
        StartTestScripting();
        BuildScriptedGameObjects(vx::vxVertexColor::StaticClass(), 0);
        // The player's call, which this program does not link: the components run as during play.
        oxbind_add_internal_call("QuarnEngine.Application::get_isPlaying()", reinterpret_cast<const void*>(&Playing));
        return new Grid();
    }();
    return *grid;
}

// The same sums and orthonormalisation over plain arrays.
void PlainTangents(const Grid& g, std::vector<Vector4>& out)
{
    const size_t n = g.positions.size();
    std::vector<Vector3> tan1(n), tan2(n);
    // Takes three indices per triangle, so the index count must be a multiple of three.
    for (size_t a = 0; a < g.indices.size(); a += 3)
    {
        const int32_t i1 = g.indices[a], i2 = g.indices[a + 1], i3 = g.indices[a + 2];
        const Vector3 e1 = g.positions[i2] - g.positions[i1], e2 = g.positions[i3] - g.positions[i1];
        const float s1 = g.uvs[i2].x - g.uvs[i1].x, s2 = g.uvs[i3].x - g.uvs[i1].x;
        const float t1 = g.uvs[i2].y - g.uvs[i1].y, t2 = g.uvs[i3].y - g.uvs[i1].y;
        // d is twice the triangle's signed area in texture space. For the triangle 0, 255, 256 it
        // is -1/64,516, which turns sdir into 254 times the step from vertex 255 to 256, along the
        // growing u.
        const float d = s1 * t2 - s2 * t1;
        // A triangle without area in texture space would divide by zero. With r = 0 it adds
        // nothing to its corners instead of spreading infinities or NaN through the sums.
        const float r = d != 0.0F ? 1.0F / d : 0.0F;
        const Vector3 sdir = (e1 * t2 - e2 * t1) * r, tdir = (e2 * s1 - e1 * s2) * r;
        // Each corner collects the sums of the triangles around it, six for an inner vertex. They
        // need no averaging, since the second loop normalises the result.
        for (int32_t i : {i1, i2, i3})
        {
            tan1[size_t(i)] = tan1[size_t(i)] + sdir;
            tan2[size_t(i)] = tan2[size_t(i)] + tdir;
        }
    }
    // Allocates only on the first call with a given vector; later iterations overwrite the same
    // storage.
    out.resize(n);
    for (size_t a = 0; a < n; ++a)
    {
        const Vector3 normal = Vector3::Normalize(g.normals[a]);
        // Removes the part of the summed tangent that lies along the normal. With normal (0, 1, 0)
        // and sum (3, 4, 0) the dot product is 4, leaving (3, 0, 0), which normalises to (1, 0,
        // 0).
        Vector3 t = tan1[a] - normal * Vector3::Dot(normal, tan1[a]);
        t = Vector3::Normalize(t);
        // w records the handedness. For normal (0, 1, 0) and tangent (1, 0, 0) the cross product
        // is (0, 0, -1), so a tan2 along +z gives -1. A dot product of exactly zero gives 1.
        const float w = Vector3::Dot(Vector3::Cross(normal, t), tan2[a]) < 0.0F ? -1.0F : 1.0F;
        out[a] = Vector4(t.x, t.y, t.z, w);
    }
}

// The four channels read, the plain loops on copies of them, the tangents written.
void FloorTangents(Grid& grid, std::vector<Vector4>& out)
{
    Ref<Mesh> mesh = grid.GridMesh();
    Ref<Array<int32_t>> triangles = mesh->get_triangles();
    Ref<Array<Vector3>> vertices = mesh->get_vertices();
    Ref<Array<Vector2>> uv = mesh->get_uv();
    Ref<Array<Vector3>> normals = mesh->get_normals();
    // The loops below work on the grid's own vectors, so nothing else uses these four arrays.
    // Passing their data on keeps the channel reads part of the timed work.
    benchmark::DoNotOptimize(triangles->Data());
    benchmark::DoNotOptimize(vertices->Data());
    benchmark::DoNotOptimize(uv->Data());
    benchmark::DoNotOptimize(normals->Data());
    PlainTangents(grid, out);
    // Must follow PlainTangents, which gives out its size.
    Ref<Array<Vector4>> tangents = Array<Vector4>::New(int32_t(out.size()));
    std::copy(out.begin(), out.end(), tangents->begin());
    mesh->set_tangents(tangents);
}

void BM_MeshTangents(benchmark::State& state)
{
    Grid& grid = TheGrid();
    std::vector<Vector4> plain;
    const bool floor = state.range(0) != 0;
    const double ratio = PairedRatio(
        state, [&] { vx::vxMeshTangentUtility::CalculateMeshTangents(grid.GridMesh()); },
        [&] { floor ? FloorTangents(grid, plain) : PlainTangents(grid, plain); });
    Ref<Array<Vector4>> tangents = grid.GridMesh()->get_tangents();
    // The length is compared first, so entry 1000 is not read from a shorter array. That entry is
    // the vertex at x = 235, z = 3, and its x component may differ by at most 0.0001.
    if (tangents->get_Length() != int32_t(plain.size()) || std::fabs((*tangents)[1000].x - plain[1000].x) > 1e-4F)
    {
        std::fprintf(stderr, "the tangents differ from the plain loop's\n");
        std::abort();
    }
    // main looks the ratio up under exactly these counter names.
    state.counters[floor ? "x_floor" : "x_plain"] = ratio;
    state.counters["goal"] = 2;
}
// Argument 0 selects the plain loops as baseline and 1 the loops with mesh calls. Without
// UseManualTime() the reported time would include the baseline side as well.
BENCHMARK(BM_MeshTangents)->ArgName("floor")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_VertexColorRetint(benchmark::State& state)
{
    Grid& grid = TheGrid();
    Ref<vx::vxVertexColor> tint = ScriptOf<vx::vxVertexColor>(BuildScriptedGameObjects(vx::vxVertexColor::StaticClass(), 1).front());
    tint->set_SharedMesh(grid.GridMesh());
    const int32_t n = tint->get_MeshInstance()->get_vertexCount();
    std::vector<Color> plain;
    float level = 0.0F;
    const bool floor = state.range(0) != 0;
    // The floor side writes to a mesh of its own, leaving the grid's mesh alone.
    Ref<Mesh> floorMesh = vx::vxMeshCopyUtility::CopyMesh(grid.GridMesh());
    // The grid is built without colours, so the channel is filled here first; the floor loop
    // overwrites the entries that get_colors returns.
    vx::vxMeshColorUtility::SetVertexColor(floorMesh, Color(1, 1, 1, 1));
    const double ratio = PairedRatio(
        state,
        [&] {
            // Level climbs in steps of 0.01 to about 0.5 and then restarts at 0, so no call sets
            // the same colour as the one before it. The baseline reads the same variable.
            level = level < 0.5F ? level + 0.01F : 0.0F;
            // At level 0.2 the tint is (0.2, 0.5, 0.25, 1) and the baseline's colour (0.1, 0.25,
            // 0.125, 1): red, green and blue halved, alpha kept.
            tint->set_VertexColor(Color(level, 0.5F, 0.25F, 1.0F));
        },
        [&] {
            // The tinted colour in every entry of a fresh array, as the engine's colour channel takes it.
            const Color c(level * 0.5F, 0.25F, 0.125F, 1.0F);
            if (floor)
            {
                // The colour channel read and written back through the script Mesh.
                Ref<Array<Color>> colors = floorMesh->get_colors();
                for (Color& entry : *colors)
                    entry = c;
                floorMesh->set_colors(colors);
                return;
            }
            plain.assign(size_t(n), c);
            // Lets the pointer escape, so that together with the memory clobber in Seconds the
            // fill has to be carried out.
            benchmark::DoNotOptimize(plain.data());
        });
    if (tint->get_MeshInstance()->get_colors()->get_Length() != n)
        std::abort();
    state.counters[floor ? "x_floor" : "x_plain"] = ratio;
    state.counters["goal"] = 2;
}
BENCHMARK(BM_VertexColorRetint)->ArgName("floor")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The strip's arrays from the segments' matrices, over plain arrays.
struct PlainStrip
{
    // Positions, colours and texture coordinates run in parallel with four entries per segment.
    // Triangles hold 18 indices for each segment after the first.
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<int32_t> triangles;
};
void BuildPlainStrip(const std::vector<QuarnEngine::Matrix4x4>& toWorld, const QuarnEngine::Matrix4x4& toStrip, PlainStrip& out)
{
    // Clearing keeps the capacity, so after the first iteration the pushes no longer allocate.
    out.positions.clear();
    out.colors.clear();
    out.uvs.clear();
    out.triangles.clear();
    const float heights[4] = {-1.0F, -0.5F, 0.5F, 1.0F};
    for (size_t s = 0; s < toWorld.size(); ++s)
    {
        const float u = s % 2 == 0 ? 0.0F : 1.0F;
        for (int v = 0; v < 4; ++v)
        {
            // The point goes from the segment's space to the world and from there into the strip's
            // space, in which the mesh is expressed.
            out.positions.push_back(toStrip.MultiplyPoint3x4(toWorld[s].MultiplyPoint3x4(Vector3(0.0F, heights[v], 0.0F))));
            // The lower two vertices are green with v = 0, the upper two red with v = 1, so both
            // change only between the heights -0.5 and 0.5.
            out.colors.push_back(v < 2 ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1));
            out.uvs.push_back(Vector2(u, v < 2 ? 0.0F : 1.0F));
        }
        // The first segment has no predecessor to be joined to.
        if (s == 0)
            continue;
        // First vertices of the previous and the current segment. For s = 1 they are 0 and 4, and
        // the lowest of the three quads becomes the triangles 0, 1, 4 and 4, 1, 5.
        const int32_t p = int32_t(s - 1) * 4, c = int32_t(s) * 4;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t index : {p + i, p + i + 1, c + i, c + i, p + i + 1, c + i + 1})
                out.triangles.push_back(index);
    }
}

void BM_StripBuild(benchmark::State& state)
{
    // Called for its one-time scripting setup; the grid itself is not used here.
    TheGrid();
    Ref<ProceduralMesh_Strip> strip = ScriptOf<ProceduralMesh_Strip>(BuildScriptedGameObjects(ProceduralMesh_Strip::StaticClass(), 1).front());
    std::vector<QuarnEngine::Matrix4x4> toWorld;
    for (MonoBehaviour* behaviour : BuildScriptedGameObjects(ProceduralMesh_Strip_Segment::StaticClass(), kSegments))
    {
        Ref<ProceduralMesh_Strip_Segment> segment = ScriptOf<ProceduralMesh_Strip_Segment>(behaviour);
        Ref<QuarnEngine::Transform> transform = segment->get_transform();
        transform->SetParent(strip->get_transform());
        // The count is read before this segment is added, so the positions run 0, 0.1, 0.2 up to
        // 99.9.
        transform->set_localPosition(Vector3(float(strip->segments->get_Count()) * 0.1F, 0.0F, 0.0F));
        strip->segments->Add(segment);
        // Taken once the parent and position are set. The plain side uses these stored matrices in
        // every iteration, so the transforms must not move afterwards.
        toWorld.push_back(transform->get_localToWorldMatrix());
    }
    const QuarnEngine::Matrix4x4 toStrip = strip->get_transform()->get_worldToLocalMatrix();
    PlainStrip plain;
    const bool floor = state.range(0) != 0;
    Ref<Mesh> floorMesh = Oxbind::New<Mesh>();
    const double ratio = PairedRatio(state, [&] { strip->UpdateMesh(); }, [&] {
        BuildPlainStrip(toWorld, toStrip, plain);
        if (!floor)
            return;
        // BuildMesh's engine calls with the four channels set once each.
        floorMesh->Clear();
        auto v = Array<Vector3>::New(int32_t(plain.positions.size()));
        std::copy(plain.positions.begin(), plain.positions.end(), v->begin());
        floorMesh->set_vertices(v);
        auto c = Array<Color>::New(int32_t(plain.colors.size()));
        std::copy(plain.colors.begin(), plain.colors.end(), c->begin());
        floorMesh->set_colors(c);
        auto t = Array<Vector2>::New(int32_t(plain.uvs.size()));
        std::copy(plain.uvs.begin(), plain.uvs.end(), t->begin());
        floorMesh->set_uv(t);
        auto i = Array<int32_t>::New(int32_t(plain.triangles.size()));
        std::copy(plain.triangles.begin(), plain.triangles.end(), i->begin());
        floorMesh->set_triangles(i);
        floorMesh->RecalculateBounds();
        // Needs the vertices and triangles set above.
        floorMesh->RecalculateNormals();
    });
    Ref<Mesh> mesh = strip->get_MeshInstance();
    // Compares sizes only: 4,000 vertices and 999 x 18 = 17,982 indices.
    if (mesh->get_vertexCount() != int32_t(plain.positions.size()) || mesh->get_triangles()->get_Length() != int32_t(plain.triangles.size()))
    {
        std::fprintf(stderr, "the strip differs from the plain loop's\n");
        std::abort();
    }
    state.counters[floor ? "x_floor" : "x_plain"] = ratio;
    state.counters["goal"] = 2;
}
BENCHMARK(BM_StripBuild)->ArgName("floor")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // Each name must equal its benchmark function's name, because the recorder keys below are
    // built from it.
    const struct
    {
        const char* label;
        const char* name;
    } goals[] = {{"CalculateMeshTangents, 65,025-vertex grid", "BM_MeshTangents"},
                 {"vxVertexColor retint, 65,025 vertices", "BM_VertexColorRetint"},
                 {"1,000-segment strip build", "BM_StripBuild"}};
    for (const auto& goal : goals)
    {
        const std::string name = goal.name;
        BenchmarkReport::PrintGoal((std::string(goal.label) + " / plain loops").c_str(),
                                   recorder.Counter(name + "/floor:0/manual_time", "x_plain"), 2, true);
        // The run and counter go together: floor:1 records x_floor, floor:0 records x_plain.
        BenchmarkReport::PrintGoal((std::string(goal.label) + " / plain loops with the mesh calls").c_str(),
                                   recorder.Counter(name + "/floor:1/manual_time", "x_floor"), 2, true);
    }
    benchmark::Shutdown();
    // The exit code is the one from Run; the goal lines printed above do not alter it.
    return code;
}
