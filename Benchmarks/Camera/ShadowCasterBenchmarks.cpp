// Shadow caster culling and part generation for 10,000 renderers under a directional light,
// against the bare box-plane test of the same boxes against the same caster volume in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kNodes = 10000;

// A renderer without a game object: the constructor fills in the transform data that would
// otherwise come from one. It offers one material, through which the shadow caster pass is
// reached.
class CasterRenderer : public BaseRenderer
{
public:
    CasterRenderer(const Vector3f& position, Quarn::Material* material) : BaseRenderer(kRendererMesh), m_Material(material)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = TransformType(0);
        // Marks the values filled in above as current. UpdateTransformInfo is empty in this class,
        // so it would not recompute them.
        m_TransformDirty = m_BoundsDirty = false;
        m_CastShadows = true;
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return m_Material; }

    PPtr<Quarn::Material> m_Material;
};

struct Scenario
{
    // Builds in order of dependence: classes and device, engine, quality settings, camera and
    // light, renderers, and last the culling data derived from all of these.
    Scenario()
    {
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Light();
        RegisterClass_Shader();
        RegisterClass_Material();
        SetGfxDevice(&device);
        engine = std::make_unique<ScopedEngine>(ProbeEngineOptions(
            {ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light, ClassID_Shader, ClassID_Material, ClassID_ScriptMapper}));
        // This class is not in the list given to the engine above, so the object is produced,
        // reset and installed as the manager by hand.
        QualitySettings& quality =
            *static_cast<QualitySettings*>(Object::Produce(ClassID_QualitySettings, 0, kMemBaseObject, kObjectCreateLocked));
        quality.Reset();
        SetManagerPtrInContext(kQualitySettings, &quality);
        // GetCurrent returns a const reference, hence the cast. The shadow distance of 60 is
        // shorter than the camera's far distance of 100.
        const_cast<QualitySettings::QualitySetting&>(quality.GetCurrent()).shadowDistance = 60.0f;

        Quarn::GameObject& cameraObject = NewGameObject("Camera");
        camera = &AddComponentOfClass<Camera>(cameraObject, ClassID_Camera);
        camera->SetFar(100.0f);
        camera->SetTargetTexture(nullptr);
        Quarn::GameObject& lightObject = NewGameObject("Light");
        // The rotation sets the direction that is read back below when the caster volume is
        // calculated.
        lightObject.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0.8f, 0.3f, 0.0f)));
        light = &AddComponentOfClass<Light>(lightObject, ClassID_Light);
        light->SetType(kLightDirectional);

        Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader.Reset();
        // The second pass carries the ShadowCaster tag. The first is an ordinary pass without it.
        shader.SetScript("Shader \"Bench/Caster\" { SubShader { Pass { Color (1, 1, 1, 1) }"
                         " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Color (1, 1, 1, 1) } } }");
        Quarn::Material* material = Quarn::Material::CreateMaterial(shader, 0);

        // A 100 × 100 grid of unit boxes in front of, beside and behind the camera.
        for (int i = 0; i < kNodes; ++i)
        {
            // Box 203 has column 3 and row 2, so x = -47 and z = -28, and 1421 % 5 = 1 gives y =
            // -1. Over the whole grid z runs from -30 to 69.
            const Vector3f position(float(i % 100) - 50.0f, float((i * 7) % 5) - 2.0f, float(i / 100) - 30.0f);
            // The vector owns the renderers through pointers. When it grows, the pointers move but
            // the renderers stay put, so the raw pointers kept in the nodes remain valid.
            renderers.push_back(std::make_unique<CasterRenderer>(position, material));
            SceneNode node;
            node.renderer = renderers.back().get();
            nodes.push_back(node);
            // Boxes and nodes are parallel arrays: entry i of each describes the same renderer.
            bounds.push_back(renderers.back()->GetTransformInfoNoUpdate().worldAABB);
        }
        camera->CalculateCullingParameters(parameters);
        // Clears every renderer list after the camera's calculation, so that the dynamic list set
        // next is the sole input.
        for (RendererCullData& list : parameters.renderers)
            list = RendererCullData();
        // Stores raw pointers into both vectors, so neither may grow from here on.
        parameters.renderers[kDynamicRenderers] = {bounds.data(), nodes.data(), kNodes};
        SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &parameters, data);
        // Uses the same shadow data as the measured culling, and the baseline then tests its boxes
        // against the resulting planes.
        CalculateShadowCasterCull(data.shadowCullPlanes, data.cameraClipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                                  kLightDirectional, light->GetWorldDirection(), volume);
        // Needs the renderer lists in their final state, as it is created from them. The
        // destructor releases it.
        CreateCullingOutput(parameters.renderers, output);
    }
    ~Scenario() { DestroyCullingOutput(output); }

    // The recording device builds the shader's texture combiners, so its caster pass stays.
    RecordingGfxDevice device;
    // Members are destroyed in reverse order, so the renderers go before the engine, and the
    // engine goes while the device still exists.
    std::unique_ptr<ScopedEngine> engine;
    Camera* camera;
    Light* light;
    std::vector<std::unique_ptr<CasterRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    ShadowCullData data;
    ShadowCasterCull volume;
    CullingOutput output;
};

Scenario& GetScenario()
{
    // Shared by both benchmarks, so they work on the same boxes and the same volume.
    static Scenario scenario;
    return scenario;
}

void BM_ShadowCasterCullingAndParts(benchmark::State& state)
{
    Scenario& s = GetScenario();
    dynamic_array<ShadowCasterData> casters;
    dynamic_array<ShadowCasterPartData> parts;
    // One slot per renderer is reserved for casters and for parts before the timing starts, to
    // keep array growth out of the loop.
    casters.reserve(kNodes);
    parts.reserve(kNodes);
    for (auto _ : state)
    {
        // The output is shared across iterations, so its lists are emptied before the culling
        // fills them again.
        for (IndexList& list : s.output.visible)
            list.size = 0;
        CullShadowCasters(*s.light, s.data, false, s.output);
        casters.resize_uninitialized(0);
        parts.resize_uninitialized(0);
        // Declared inside the loop so that bounds from one iteration do not carry over to the
        // next.
        MinMaxAABB casterBounds;
        GenerateShadowCasterParts(*s.light, s.data, s.output, casterBounds, casters, parts);
        benchmark::DoNotOptimize(casterBounds);
    }
    // The arrays are emptied at the start of each iteration, so this is the count of the last one
    // and not a total.
    state.counters["casters"] = double(casters.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_ShadowCasterCullingAndParts);

void BM_BareBoxPlaneTest(benchmark::State& state)
{
    Scenario& s = GetScenario();
    // Sized for the case where all boxes pass, so the loop can write by index without growing the
    // vector.
    std::vector<int> kept(kNodes);
    int count = 0;
    for (auto _ : state)
    {
        // Without this reset the count would add up over the iterations and the writes would run
        // past the end of the vector.
        count = 0;
        for (int i = 0; i < kNodes; ++i)
            if (IntersectAABBPlaneBounds(s.bounds[size_t(i)], s.volume.planes, s.volume.count))
                kept[size_t(count++)] = i;
        benchmark::DoNotOptimize(kept.data());
    }
    // Shown so that it can be set beside the casters counter of the other benchmark.
    state.counters["kept"] = double(count);
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_BareBoxPlaneTest);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    // Runs the benchmarks first, because the ratio below is computed from the results the recorder
    // holds.
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("shadow caster culling and parts / bare box-plane test",
                               recorder.Ratio("BM_ShadowCasterCullingAndParts", "BM_BareBoxPlaneTest"), 3.0, true);
    return code;
}
