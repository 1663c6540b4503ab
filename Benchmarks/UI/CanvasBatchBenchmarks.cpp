// Rebuilding the batches of an overlay canvas: 500 image-like records (one quad, one atlas material)
// and 100 text-like records (20 quads, a font material), some overlapping, 10,000 vertices: depth
// sorting, runs, vertex baking and mesh creation. Paired in one run with the simplest loop doing the
// same work: the same vertices transformed and tinted into one preallocated buffer with their quad
// indices (goal at most 3x). The shares of sorting, baking and mesh creation are reported too.

#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/UI/UIBenchmarkSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/UI/Batching.h"
#include "Runtime/UI/UIVertex.h"

using UI::UIInstruction;
using UI::UIVertex;

namespace
{
const int kImages = 500;
const int kTexts = 100;
const int kTextQuads = 20;
const int kAtlas = 11;
const int kFont = 12;

// Each record points into the storage of its entry in vertices, so that storage must outlive the
// records and stay unchanged. A copied Scene would still have records pointing into the source.
struct Scene
{
    std::vector<std::vector<UIVertex>> vertices;
    std::vector<UIInstruction> records;
    int vertexCount = 0;
};

// Lays 8 x 8 quads side by side from (x, y): with x = 100 the third starts at 116. The corners go
// around the quad, the order the index pattern in BakeFlat relies on.
std::vector<UIVertex> QuadsAt(int quads, float x, float y)
{
    std::vector<UIVertex> out;
    for (int q = 0; q < quads; ++q)
    {
        const float left = x + float(q) * 8;
        const Vector3f corners[4] = {{left, y, 0}, {left, y + 8, 0}, {left + 8, y + 8, 0}, {left + 8, y, 0}};
        for (const Vector3f& corner : corners)
        {
            UIVertex v = {};
            v.position = corner;
            v.normal = Vector3f(0, 0, -1);
            v.color = ColorRGBA32(200, 180, 160, 255);
            v.tangent = Vector4f(1, 0, 0, -1);
            out.push_back(v);
        }
    }
    return out;
}

// Images on a 25 x 20 grid of 40-pixel cells; every fifth text lies over an image, the rest in a
// column of their own.
Scene BuildScene()
{
    Scene scene;
    // Image 27 lands in column 2 of row 1, at (80, 40).
    for (int i = 0; i < kImages; ++i)
        scene.vertices.push_back(QuadsAt(1, float(i % 25) * 40, float(i / 25) * 40));
    // Texts are 8 high and start 10 apart, so they never overlap each other. The column at 1100
    // lies clear of the images, which end at 24 * 40 + 8 = 968.
    for (int t = 0; t < kTexts; ++t)
        scene.vertices.push_back(QuadsAt(kTextQuads, t % 5 == 0 ? float(t) * 4 : 1100.0F, float(t) * 10));
    // Runs only once every vertex list exists, because the records keep raw pointers to the
    // vertices.
    for (size_t r = 0; r < scene.vertices.size(); ++r)
    {
        const std::vector<UIVertex>& v = scene.vertices[r];
        UIInstruction record;
        record.material = r < size_t(kImages) ? kAtlas : kFont;
        // Depth follows the build order, so all images come before all texts.
        record.depth = int(r);
        record.transform.SetTranslate(Vector3f(5, 7, 0));
        // A red factor below one keeps the tint from being the identity, so tinting changes the
        // color.
        record.color[0] = 0.9F;
        record.vertices = v.data();
        record.vertexCount = int(v.size());
        MinMaxAABB box;
        for (const UIVertex& vertex : v)
            box.Encapsulate(vertex.position);
        // The local box is taken before the transform; the canvas rectangle is derived from it
        // with the record's own transform.
        record.localBounds = box;
        record.canvasRect = UI::CanvasRectOf(box, record.transform);
        scene.records.push_back(record);
        scene.vertexCount += record.vertexCount;
    }
    return scene;
}

// The simplest loop: every vertex transformed and tinted into one buffer, quad indices beside.
void BakeFlat(const Scene& scene, std::vector<UIVertex>& out, std::vector<uint16_t>& indices)
{
    // Writes through bare pointers without growing anything: out must already hold exactly the
    // scene's vertex count, and indices six entries for every four vertices.
    UIVertex* write = out.data();
    uint16_t* index = indices.data();
    for (const UIInstruction& record : scene.records)
    {
        const ColorRGBAf tint(record.color[0], record.color[1], record.color[2], record.color[3]);
        for (int v = 0; v < record.vertexCount; ++v, ++write)
        {
            const UIVertex& in = record.vertices[v];
            *write = in;
            write->position = record.transform.MultiplyPoint3(in.position);
            write->color = ColorRGBA32(uint8_t(in.color.r * tint.r), uint8_t(in.color.g * tint.g), uint8_t(in.color.b * tint.b),
                                       uint8_t(in.color.a * tint.a));
        }
    }
    // Quad 3 starts at vertex 12 and gives 12, 13, 14, 14, 15, 12. The scene's 500 * 4 + 100 * 80
    // = 10,000 vertices fit 16-bit indices.
    for (int q = 0; q < int(out.size()) / 4; ++q)
    {
        const uint16_t v = uint16_t(4 * q);
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
        for (uint16_t i : quad)
            *index++ = i;
    }
}

// Each timed stretch covers this many rebuilds, so a single short one does not have to be measured
// by itself.
const int kRebuilds = 20;

void BM_CanvasBatchRebuild(benchmark::State& state)
{
    // Declared first, so it is destroyed last and the engine outlives the meshes made below.
    ScopedEngine engine(UIEngineOptions());
    const Scene scene = BuildScene();
    std::vector<UIVertex> flat(size_t(scene.vertexCount));
    std::vector<uint16_t> flatIndices(size_t(scene.vertexCount) / 4 * 6);
    UI::BatchOutputs outputs;
    std::vector<double> ratios, sortShares, meshShares;
    const int count = int(scene.records.size());
    BenchmarkReport::PairedSides sides(
        [&] {
            return SecondsOf([&] {
                for (int i = 0; i < kRebuilds; ++i)
                    UI::CreateBatchOutput(scene.records.data(), count, 1.0F, outputs);
            });
        },
        [&] {
            return SecondsOf([&] {
                for (int i = 0; i < kRebuilds; ++i)
                {
                    BakeFlat(scene, flat, flatIndices);
                    benchmark::DoNotOptimize(flat.data());
                }
            });
        });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        // Both sides did kRebuilds rounds, so the ratio needs no division; the reported time does,
        // to be per rebuild.
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured / kRebuilds);
        // The parts on their own: sorting and runs, and making and destroying the empty meshes.
        std::vector<UIInstruction> sorted(scene.records.size());
        // These extra measurements run after both sides were timed, and manual timing keeps them
        // out of the reported time. The sorted buffer is allocated beforehand, while the list of
        // runs is built inside the timed part.
        const double sorting = SecondsOf([&] {
            for (int i = 0; i < kRebuilds; ++i)
            {
                const unsigned drawn = UI::SortForBatching(scene.records.data(), count, sorted.data());
                dynamic_array<UI::BatchInstructions> runs(kMemTempAlloc);
                // Only the first drawn records of the sorted buffer are handed on, not its full
                // size.
                UI::PrepareBatches(sorted.data(), sorted.data() + drawn, runs);
                benchmark::DoNotOptimize(runs.data());
            }
        });
        UI::BatchOutputs empty;
        const double meshes = SecondsOf([&] {
            for (int i = 0; i < kRebuilds; ++i)
            {
                UI::AllocateMesh(empty[0]);
                UI::DestroyBatchOutput(empty);
            }
        });
        // Both times cover kRebuilds rounds, as the measured side does, so the quotient is
        // directly a share of the rebuild.
        sortShares.push_back(sorting / seconds.measured);
        meshShares.push_back(meshes / seconds.measured);
    });
    state.counters["x_flat"] = BenchmarkReport::Median(ratios);
    state.counters["share_sort"] = BenchmarkReport::Median(sortShares);
    state.counters["share_mesh"] = BenchmarkReport::Median(meshShares);
    // Baking is not timed but is whatever remains: shares of 0.2 and 0.1 leave 0.7. Any other cost
    // of a rebuild is counted here too.
    state.counters["share_bake"] = 1.0 - state.counters["share_sort"] - state.counters["share_mesh"];
    // Both sides wrote the same number of vertices.
    size_t baked = 0;
    // The outputs still hold the last rebuild, so their meshes can be counted after the loop.
    for (const auto& entry : outputs)
        baked += size_t(entry.second.mesh->GetVertexCount());
    // An error also makes the recorder skip this run, so a mismatch cannot supply a figure for the
    // goal.
    if (baked != flat.size())
        state.SkipWithError("the batches and the flat loop baked different vertex counts");
    UI::DestroyBatchOutput(outputs);
}
} // namespace

// With 20 iterations each side goes first ten times. Each of the three repetitions reports its own
// medians, and the recorder keeps the library's median across them.
BENCHMARK(BM_CanvasBatchRebuild)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(3);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("canvas batch rebuild / flat vertex baking, paired (median)",
                               recorder.Counter("BM_CanvasBatchRebuild/manual_time", "x_flat"), 3.0, true);
    std::printf("shares of the rebuild: sorting %.2f, baking %.2f, mesh objects %.2f\n",
                recorder.Counter("BM_CanvasBatchRebuild/manual_time", "share_sort"),
                recorder.Counter("BM_CanvasBatchRebuild/manual_time", "share_bake"),
                recorder.Counter("BM_CanvasBatchRebuild/manual_time", "share_mesh"));
    return code;
}
