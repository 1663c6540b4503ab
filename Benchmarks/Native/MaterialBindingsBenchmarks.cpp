// What a script that tints its renderer does every frame: material.SetColor(id, color) with a
// cached property id, on 1,000 scripts whose materials they took from their renderers'
// sharedMaterial, against the simplest native loop making the same material calls on the same
// 1,000 materials, paired in every iteration. "x_engine" is the median of the iterations' ratios of
// the script frame's time over the native loop's; no heap allocation may happen per call.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
// Scene builds the scripted objects, gives each one a renderer and a material of its own, and
// caches that material in its script. BM_SetColorFromScripts then drives two sides over those
// materials: a behaviour-manager update that runs the scripts, and a plain loop over Scene's list
// of pointers. Both read the shared tint gTint, which a callback moves outside the timed work.
// main runs the benchmark and prints the recorded ratio and allocation figure.
const int kRenderers = 1000;
float gTint = 0.0f;

class Tinter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Tinter, QuarnEngine::MonoBehaviour)
public:
    void Update()
    {
        // Shader.PropertyToID once, as a script keeps it in a static field.
        static const int32_t s_Color = QuarnEngine::Shader::PropertyToID(System::String::New("_Color"));
        m_Material->SetColor(s_Color, QuarnEngine::Color(gTint, 0.5f, 0.25f, 1));
    }
    // Filled by Scene before the first frame; Update dereferences it without a check, so no Tinter
    // may be updated before that.
    Oxbind::Ref<QuarnEngine::Material> m_Material;
};
} // namespace

OXBIND_DEFINE_CLASS(, Tinter)
void Tinter::Bind(Oxbind::ClassBuilder<Tinter>& c)
{
    // The bound names are plain strings, so renaming the C++ member does not rename what the run
    // time sees.
    c.Field("m_Material", &Tinter::m_Material, Oxbind::Access::Private);
    c.Method("Update", &Tinter::Update, Oxbind::Access::Private);
}

namespace
{
struct Scene
{
    Scene()
    {
        // This hands out the address of a member, so the Scene has to outlive every use of the
        // device; the benchmark keeps it in a static pointer and does not delete it.
        SetGfxDevice(&device);
        std::vector<MonoBehaviour*> scripts = BuildScriptedGameObjects(Tinter::StaticClass(), kRenderers);
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        // _Color has to be spelled the same here, in Tinter::Update and in color.Init below, or
        // the two sides would no longer set the property this shader declares.
        shader->SetScript("Shader \"Bench/Tint\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } "
                          "SubShader { Pass { Color [_Color] } } }");
        for (MonoBehaviour* script : scripts)
        {
            Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
            MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(script->GetGameObject(), ClassID_MeshRenderer);
            // Slot 0 has to exist before the material is put into it.
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
            materials.push_back(material);
            // As the script's Start takes it: renderer.sharedMaterial.
            Oxbind::Ref<Tinter> tinter = Oxbind::Ref<Tinter>::FromObject(script->GetInstance());
            tinter->m_Material = tinter->get_renderer()->get_sharedMaterial();
            if (!tinter->m_Material)
            {
                std::fprintf(stderr, "no shared material\n");
                std::abort();
            }
        }
        // Resolved once here, as the script caches its id, so the native loop does not look the
        // name up on each call.
        color.Init("_Color");
    }
    NullGfxDevice device;
    std::vector<Quarn::Material*> materials;
    Lumaform::FastPropertyName color;
};

using Clock = std::chrono::steady_clock;

void BM_SetColorFromScripts(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    // Each side times itself; only the scripts' heap allocations count.
    auto timed = [](auto&& work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // The first callback is the measured side and the second the baseline; swapping them would
    // turn the ratio upside down.
    BenchmarkReport::PairedSides sides(
        [&] {
            // The counter is read before the clock starts and again after it stops, so the
            // readings are not part of the frame's time.
            const uint64_t before = GetThreadHeapAllocationCount();
            const double seconds = timed([] { GetBehaviourManager().Update(); });
            allocations += GetThreadHeapAllocationCount() - before;
            return seconds;
        },
        [&] {
            return timed([&] {
                for (Quarn::Material* material : scene->materials)
                    material->SetColor(scene->color, ColorRGBAf(gTint, 0.5f, 0.25f, 1));
            });
        });
    // The tint climbs from 0 in steps of 0.001 until it passes 1, then returns to 0, so the colour
    // written is not one constant over the whole run.
    sides.beforeEach = [] { gTint = gTint > 1.0f ? 0.0f : gTint + 0.001f; };
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        // A script frame of 30 us against a loop of 20 us gives 1.5.
        ratios.push_back(seconds.measured / seconds.baseline);
        // UseManualTime makes this the reported time, so the benchmark's own time column shows the
        // script side alone.
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kRenderers);
    state.counters["x_engine"] = BenchmarkReport::Median(ratios);
    // With 2,000 iterations the divisor is 2,000,000 calls, so a single allocation in each frame
    // would show as 0.001.
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kRenderers);
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_SetColorFromScripts)->UseManualTime()->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // The limit of 2 repeats the "goal" counter set in the benchmark; change both together.
    BenchmarkReport::PrintGoal("1,000 scripts calling material.SetColor(id, color) / the same 1,000 Material::SetColor calls in C++",
                               recorder.Counter("BM_SetColorFromScripts/manual_time", "x_engine"), 2, true);
    std::printf("heap allocations per script call: %.3g\n",
                recorder.Counter("BM_SetColorFromScripts/manual_time", "heap_allocations_per_call"));
    benchmark::Shutdown();
    return code;
}
