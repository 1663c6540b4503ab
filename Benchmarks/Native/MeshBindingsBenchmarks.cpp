// What a procedural-mesh script does every frame: mesh.vertices, mesh.colors32 and mesh.triangles
// set again on a 10,000-vertex grid, against the simplest native loop making the same mesh calls
// with the same data on a mesh of its own, paired in every iteration. Both sides copy each channel
// once; the bindings add the arrays' reads through their first elements and the check of the
// triangles before the sub-meshes are reshaped. "x_engine" is the median of the iterations' ratios of
// the script frame's time over the native loop's.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kSide = 100;
const int kVertices = kSide * kSide;

class MeshRebuilder : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(MeshRebuilder, QuarnEngine::MonoBehaviour)
public:
    void Update()
    {
        m_Mesh->set_vertices(m_Vertices);
        m_Mesh->set_colors32(m_Colors);
        m_Mesh->set_triangles(m_Triangles);
    }
    Oxbind::Ref<QuarnEngine::Mesh> m_Mesh;
    Oxbind::Ref<Oxbind::Array<QuarnEngine::Vector3>> m_Vertices;
    Oxbind::Ref<Oxbind::Array<QuarnEngine::Color32>> m_Colors;
    Oxbind::Ref<Oxbind::Array<int32_t>> m_Triangles;
};
} // namespace

OXBIND_DEFINE_CLASS(, MeshRebuilder)
void MeshRebuilder::Bind(Oxbind::ClassBuilder<MeshRebuilder>& c)
{
    c.Field("m_Mesh", &MeshRebuilder::m_Mesh, Oxbind::Access::Private);
    c.Field("m_Vertices", &MeshRebuilder::m_Vertices, Oxbind::Access::Private);
    c.Field("m_Colors", &MeshRebuilder::m_Colors, Oxbind::Access::Private);
    c.Field("m_Triangles", &MeshRebuilder::m_Triangles, Oxbind::Access::Private);
    c.Method("Update", &MeshRebuilder::Update, Oxbind::Access::Private);
}

namespace
{
// A grid of kSide x kSide vertices, coloured by position, two triangles per cell.
struct Scene
{
    Scene()
    {
        SetGfxDevice(&device);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                vertices.emplace_back(float(x), float(y), 0.0f);
                colors.emplace_back(uint8_t(x), uint8_t(y), 0, 255);
            }
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const uint32_t i = uint32_t(y * kSide + x);
                for (uint32_t index : {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1})
                    triangles.push_back(index);
            }
        std::vector<MonoBehaviour*> scripts = BuildScriptedGameObjects(MeshRebuilder::StaticClass(), 1);
        Oxbind::Ref<MeshRebuilder> rebuilder = Oxbind::Ref<MeshRebuilder>::FromObject(scripts[0]->GetInstance());
        rebuilder->m_Mesh = Oxbind::New<QuarnEngine::Mesh>();
        rebuilder->m_Vertices = Oxbind::Array<QuarnEngine::Vector3>::New(kVertices);
        rebuilder->m_Colors = Oxbind::Array<QuarnEngine::Color32>::New(kVertices);
        rebuilder->m_Triangles = Oxbind::Array<int32_t>::New(int32_t(triangles.size()));
        for (int i = 0; i < kVertices; ++i)
        {
            rebuilder->m_Vertices->Data()[i] = QuarnEngine::Vector3(vertices[size_t(i)].x, vertices[size_t(i)].y, 0.0f);
            const ColorRGBA32& c = colors[size_t(i)];
            rebuilder->m_Colors->Data()[i] = QuarnEngine::Color32(c.r, c.g, c.b, c.a);
        }
        for (size_t i = 0; i < triangles.size(); ++i)
            rebuilder->m_Triangles->Data()[i] = int32_t(triangles[i]);
        // Once, so that both sides rebuild a mesh of the same size and layout.
        GetBehaviourManager().Update();
        if (rebuilder->m_Mesh->get_vertexCount() != kVertices || rebuilder->m_Triangles->get_Length() != int32_t(triangles.size()))
        {
            std::fprintf(stderr, "the script's mesh was not built\n");
            std::abort();
        }
        native = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Rebuild();
    }
    void Rebuild()
    {
        native->SetVertices(vertices.data(), kVertices);
        native->SetColors(colors.data(), kVertices);
        native->SetSubMeshCount(1, true);
        native->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    }
    NullGfxDevice device;
    std::vector<Vector3f> vertices;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> triangles;
    Mesh* native = nullptr;
};

using Clock = std::chrono::steady_clock;

void BM_RebuildMeshFromScript(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    auto timed = [](auto&& work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    BenchmarkReport::PairedSides sides([&] { return timed([] { GetBehaviourManager().Update(); }); },
                                       [&] { return timed([&] { scene->Rebuild(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.counters["x_engine"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_RebuildMeshFromScript)->UseManualTime()->Iterations(500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("a script setting vertices, colors32 and triangles of a 10,000-vertex mesh / the same native mesh setters",
                               recorder.Counter("BM_RebuildMeshFromScript/manual_time", "x_engine"), 1.5, true);
    benchmark::Shutdown();
    return code;
}
