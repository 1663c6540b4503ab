// Quads for 10,000 rotated billboards with a texture sheet against the plainest loop writing the
// same vertices with the same arithmetic inline, and against memcpy of the same bytes; the sort of
// 10,000 particles by distance and 1,000 mesh particles of a 24-vertex cube for reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Benchmarks/ParticleSystem/ParticleBenchmarkSupport.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
using ParticleBenchmarks::SecondsOf;
// RunPairedQuads divides by this count, so a fixture timed through it must hold exactly this many
// particles.
const size_t kQuads = 10000;

// DoNotOptimize makes the compiler treat the count as unknown, so it cannot unroll or specialise a
// loop for the constant. Both sides of a pair get their count this way.
uint32_t RuntimeCount(size_t n)
{
    uint32_t count = uint32_t(n);
    benchmark::DoNotOptimize(count);
    return count;
}

// Owns the particle arrays, the camera and the output. temp holds raw pointers into the vectors
// here, so a copied fixture would still point at the original, and the vectors must not be resized
// after construction.
struct QuadFixture
{
    ParticleSystemParticles ps;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    ParticleSystemParticlesTempData temp;
    ParticleSystemRendererData data;
    ParticleSystemGeomConstInputData constants;
    Matrix4x4f view;
    Matrix4x4f cameraToWorld;
    std::vector<ParticleSystemVertex> out;

    explicit QuadFixture(size_t n) : colors(n), sizes(n), sheet(n), out(4 * n)
    {
        std::mt19937 rng(126);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        ps.array_resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            // x and y lie within 10 of the axis and z runs from 5 to 45, well ahead of the camera
            // placed at z = -10 below.
            ps.position[i] = Vector3f(20.0f * unit(rng) - 10.0f, 20.0f * unit(rng) - 10.0f, 5.0f + 40.0f * unit(rng));
            ps.velocity[i] = ps.animatedVelocity[i] = Vector3f::zero;
            ps.rotation[i] = 6.28f * unit(rng);
            // Size and colour are stored twice with equal values: in the particles and in the
            // arrays that temp points to.
            ps.size[i] = sizes[i] = 0.2f + unit(rng);
            ps.color[i] = colors[i] = ColorRGBA32(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255);
            ps.randomSeed[i] = uint32_t(rng());
            ps.startLifetime[i] = 2.0f;
            ps.lifetime[i] = 2.0f * unit(rng);
            // Staying below 1 keeps the frame number inside the 4 by 4 sheet: 0.999 * 16 = 15.984,
            // so the last frame is 15.
            sheet[i] = 0.999f * unit(rng);
        }
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.sheetIndex = sheet.data();
        temp.particleCount = uint32_t(n);
        // A camera at (0, 2, -10) looking along +z, turned a little about y.
        Quaternionf q(0.0f, std::sin(0.1f), 0.0f, std::cos(0.1f));
        // A quaternion holds the half angle, so the turn about y is 0.2 radians, about 11 degrees.
        cameraToWorld.SetTR(Vector3f(0, 2, -10), q);
        Matrix4x4f flip = Matrix4x4f::identity;
        // Negating z makes the camera look down its own negative z axis in view space. This has to
        // be done before the inversion below, or the view matrix would lack it.
        flip.Get(2, 2) = -1.0f;
        cameraToWorld *= flip;
        InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), view.GetPtr());
        ParticleSystemCameraInput camera;
        camera.orthographic = false;
        camera.farPlaneWidth = 1000.0f;
        camera.farClip = 1000.0f;
        // Comes last because it reads the finished view matrix. The 4 and 4 are the sheet's tiles,
        // which PlainBillboards repeats as 0.25 and 16.
        BuildGeomConstInputData(constants, view, camera, data, 4, 4, true);
    }
};

// The same billboard arithmetic written out for one mode, with the constants as locals.
void PlainBillboards(QuadFixture& f, uint32_t count)
{
    // Only the view matrix is applied, so the corners are written in view space.
    const Matrix4x4f& mv = f.view;
    // The normals bend along the camera's axes in world space, unlike the positions, which are in
    // view space.
    const Vector3f c0 = f.cameraToWorld.GetAxisX();
    const Vector3f c1 = f.cameraToWorld.GetAxisY();
    const float perDepth = f.constants.maxSizePerDepth;
    const float bend = f.constants.normalBend;
    const Vector3f base = f.constants.baseNormal;
    const float invX = 0.25f, invY = 0.25f;
    ParticleSystemVertex* out = f.out.data();
    for (uint32_t i = 0; i < count; ++i, out += 4)
    {
        const Vector3f vp = mv.MultiplyPoint3(f.ps.position[i]);
        const float size = f.sizes[i];
        const float limit = perDepth * vp.z;
        // Size is capped by a limit proportional to depth, then halved to reach from centre to
        // edge: size 1 with limit 0.8 gives 0.4.
        const float h = (limit < size ? limit : size) * 0.5f;
        // A sheet value of 0.4 gives 6.4: frame 6, which is column 2 and row 1, blended 0.4
        // towards frame 7. Rows count from the top while v grows upwards, so u0 is 0.5 and v runs
        // from 0.5 to 0.75.
        const float fr = f.sheet[i] * 16.0f;
        const uint32_t idx = uint32_t(fr);
        const float u0 = invX * float(idx % 4u), u1 = invX + u0;
        const float vB = (1.0f - invY) - invY * float(idx / 4u), vT = invY + vB;
        // Not wrapped at the end of the sheet. After frame 15 comes 16, whose v runs from -0.25 to
        // 0: exactly one texture height below frame 0, and the same texels if the texture repeats.
        const uint32_t nidx = idx + 1;
        const float nu0 = invX * float(nidx % 4u), nu1 = invX + nu0;
        const float nvB = (1.0f - invY) - invY * float(nidx / 4u), nvT = invY + nvB;
        const float blend = fr - float(idx);
        const float cs = std::cos(f.ps.rotation[i]), sn = std::sin(f.ps.rotation[i]);
        // One sine and one cosine give all four corners, since opposite corners differ only in
        // sign. At rotation 0, d0 is (-1, 1) and d1 is (1, 1), so the order is top left, top
        // right, bottom right, bottom left. The uvs below follow that order.
        const Vector3f d0(sn - cs, sn + cs, 0.0f), d1(sn + cs, cs - sn, 0.0f);
        const Vector3f n0 = bend * (d0.x * c0 + d0.y * c1), n1 = bend * (d1.x * c0 + d1.y * c1);
        const ColorRGBA32 color = f.colors[i];
        out[0] = {vp + h * d0, base + n0, color, Vector2f(u0, vT), Vector4f(nu0, nvT, blend, 0.0f)};
        out[1] = {vp + h * d1, base + n1, color, Vector2f(u1, vT), Vector4f(nu1, nvT, blend, 0.0f)};
        out[2] = {vp - h * d0, base - n0, color, Vector2f(u1, vB), Vector4f(nu1, nvB, blend, 0.0f)};
        out[3] = {vp - h * d1, base - n1, color, Vector2f(u0, vB), Vector4f(nu0, nvB, blend, 0.0f)};
    }
}

// Writes four vertices per particle from the start of out, so count must not exceed the number the
// fixture was built with.
void Generate(QuadFixture& f, uint32_t count)
{
    DrawParticlesInternal(f.constants, f.data, f.view, f.cameraToWorld, f.ps, f.temp, f.out.data(), 0, count,
                          kParticleRenderBillboard);
}

void RunPairedQuads(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& baseline)
{
    std::vector<double> ratios, measuredNs;
    BenchmarkReport::PairedSides sides([&] { return SecondsOf(measured); }, [&] { return SecondsOf(baseline); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        // The ratio is taken within each pair, before the median, so a slow spell that covers both
        // sides largely cancels out.
        ratios.push_back(seconds.measured / seconds.baseline);
        measuredNs.push_back(seconds.measured * 1e9 / double(kQuads));
        // Only the measured side becomes the reported time; the baseline shows up in x_baseline
        // alone.
        state.SetIterationTime(seconds.measured);
    });
    state.counters["x_baseline"] = BenchmarkReport::Median(ratios);
    state.counters["ns_per_particle"] = BenchmarkReport::Median(measuredNs);
}

void BM_QuadsAgainstPlainLoop(benchmark::State& state)
{
    QuadFixture f(kQuads);
    // Both sides write the whole of the same output buffer, so neither depends on what the other
    // left there.
    RunPairedQuads(
        state, [&] { Generate(f, RuntimeCount(kQuads)); }, [&] { PlainBillboards(f, RuntimeCount(kQuads)); });
    benchmark::DoNotOptimize(f.out.data());
}

void BM_QuadsAgainstMemcpy(benchmark::State& state)
{
    QuadFixture f(kQuads);
    std::vector<ParticleSystemVertex> source(f.out.size());
    // Fills the output once before timing, so the copy moves real vertices. source is a separate
    // buffer, as memcpy requires that the two ranges do not overlap.
    Generate(f, uint32_t(kQuads));
    source = f.out;
    RunPairedQuads(
        state, [&] { Generate(f, RuntimeCount(kQuads)); },
        [&] { std::memcpy(static_cast<void*>(f.out.data()), source.data(), RuntimeCount(kQuads) * 4 * sizeof(ParticleSystemVertex)); });
    benchmark::DoNotOptimize(f.out.data());
}

void BM_SortByDistance(benchmark::State& state)
{
    QuadFixture f(kQuads);
    // Sort reorders the particles in place, so each pass starts from this unsorted copy. Without
    // it, every pass after the first would sort data already in order. The restore is kept out of
    // the timing.
    const ParticleSystemParticles original = f.ps;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.ps = original;
        state.ResumeTiming();
        ParticleSystemRenderer::Sort(f.view, f.ps, kParticleSortByDistance, nullptr, false);
        benchmark::DoNotOptimize(f.ps.position.data());
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(kQuads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CubeMeshParticles(benchmark::State& state)
{
    const size_t kMeshParticles = 1000;
    QuadFixture f(kMeshParticles);
    // A cube's 24 corners (four per face) with normals, colours and uvs.
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    for (int face = 0; face < 6; ++face)
        for (int k = 0; k < 4; ++k)
        {
            // face / 2 picks the axis and face % 2 the sign: face 3 gives (0, 1, 0). Indexing from
            // x relies on the three components lying next to each other.
            Vector3f n = Vector3f::zero;
            (&n.x)[face / 2] = face % 2 ? 1.0f : -1.0f;
            positions.push_back(n * 0.5f + Vector3f(float(k & 1) - 0.5f, float(k >> 1) - 0.5f, 0.0f) * 0.5f);
            normals.push_back(n);
            colors.push_back(ColorRGBA32(200, 100, 50, 255));
            uvs.push_back(Vector2f(float(k & 1), float(k >> 1)));
        }
    ParticleMeshData mesh;
    mesh.vertexCount = 24;
    // The iterators refer to the vectors' memory, so nothing may be added to them from here on.
    mesh.positions = StrideIterator<Vector3f>(positions.data(), sizeof(Vector3f));
    mesh.normals = StrideIterator<Vector3f>(normals.data(), sizeof(Vector3f));
    Vector4f tangent(1, 0, 0, 1);
    // A stride of 0 makes every vertex read the one tangent, which must therefore live as long as
    // mesh.
    mesh.tangents = StrideIterator<Vector4f>(&tangent, 0);
    mesh.colors = StrideIterator<ColorRGBA32>(colors.data(), sizeof(ColorRGBA32));
    mesh.uvs = StrideIterator<Vector2f>(uvs.data(), sizeof(Vector2f));
    // Room for 36 bytes per vertex, 864,000 in all. If TransformParticleMesh writes more per
    // vertex, this has to grow with it.
    std::vector<uint8_t> out(kMeshParticles * 24 * 36);
    for (auto _ : state)
    {
        // Set back to the start in each pass. It is passed by address and nothing here moves it,
        // so the callee has to advance it from one particle to the next.
        uint8_t* cursor = out.data();
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            const float half = f.ps.rotation[i] * 0.5f;
            const Quaternionf q(0.0f, std::sin(half), 0.0f, std::cos(half));
            Matrix4x4f rotation;
            rotation.SetTR(f.ps.position[i], q);
            // Scaling only the upper 3 by 3 part leaves the translation alone. The unscaled matrix
            // is kept and passed as well, since it preserves the length of directions.
            Matrix4x4f transform = rotation;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    transform.Get(r, c) *= f.sizes[i];
            TransformParticleMesh<true, false>(mesh, f.colors[i], transform, rotation, &cursor);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Divided by 1,000 particles and not by kQuads. Like the counter of the sort, it is in seconds
    // and is scaled to nanoseconds in main.
    state.counters["ns_per_particle"] = benchmark::Counter(double(kMeshParticles),
                                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_QuadsAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK(BM_QuadsAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK(BM_SortByDistance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubeMeshParticles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("10,000 sheet billboards / the same arithmetic inline (paired median)",
                               recorder.Counter("BM_QuadsAgainstPlainLoop/manual_time", "x_baseline"), 1.5, true);
    // Printed without a goal: the copy does no arithmetic, so the ratio is only a point of
    // reference.
    const double copy = recorder.Counter("BM_QuadsAgainstMemcpy/manual_time", "x_baseline");
    std::printf("10,000 sheet billboards / memcpy of the same bytes (paired median): %.3g\n", copy);
    const double sort = recorder.Counter("BM_SortByDistance", "ns_per_particle");
    // Printed only when there is a positive reading.
    if (sort > 0)
        std::printf("sort of 10,000 particles by distance: %.3g ns per particle\n", sort * 1e9);
    const double cube = recorder.Counter("BM_CubeMeshParticles", "ns_per_particle");
    if (cube > 0)
        std::printf("1,000 mesh particles of a 24-vertex cube: %.3g ns per particle\n", cube * 1e9);
    return code;
}
