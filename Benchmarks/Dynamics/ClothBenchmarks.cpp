// A 64 × 64 interactive cloth falling for 200 steps of 0.02 s: through the engine (the cloth's
// fixed update, the physics manager's step, and the renderer taking the new vertices into its
// vertex buffer after every step) against the same cloth made and stepped directly on the kit in
// the same run (the engine's share should cost at most 1.3x).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Runtime/Dynamics/ClothTestMeshes.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Each iteration of either benchmark starts a fresh engine through WithClothEngine, which hands
// the physics manager to a body that builds the cloth, times the steps and checks the result. The
// engine side gives the grid's mesh to components on a game object; the kit side cooks the welded
// points itself and lends the kit buffers to write into. Timing is paused for everything but the
// steps, and both sides take their shape from BenchmarkGrid.
const int kClothSteps = 200;
const float kClothStep = 0.02F;
// 63 quads a side have 64 vertices a side, so the welded cloth has 64 × 64 = 4,096 points.
const int kClothQuads = 63;

// These classes must match the ids in WithClothEngine's registered array, which keeps them out of
// the bootstrap's own list.
void RegisterClothClasses()
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_BoxCollider();
    RegisterClass_PhysicMaterial();
    RegisterClass_Cloth();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
}

// An engine with the cloth classes, a physics manager and a null device; the benchmark runs inside.
template<class Body>
void WithClothEngine(NullGfxDevice& device, Body body)
{
    RegisterClothClasses();
    const int registered[] = {ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider, ClassID_PhysicMaterial,
                              ClassID_Cloth, ClassID_InteractiveCloth, ClassID_ClothRenderer};
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (std::find(std::begin(registered), std::end(registered), id) == std::end(registered))
            options.classIDs.push_back(id);
    ScopedEngine engine(options);
    SetGfxDevice(&device);
    EnsureTestTimeManager();
    // The manager's fixed step then has the same length as the kit side's simulate(kClothStep).
    GetTimeManager().SetFixedDeltaTime(kClothStep);
    PhysicsManager& manager = *static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager.Reset();
    SetManagerPtrInContext(kPhysicsManager, &manager);
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The engine is a local, so the body must finish with every engine object before it returns.
    body(manager);
}

ClothGrid BenchmarkGrid()
{
    ClothGridOptions options;
    options.quads = kClothQuads;
    options.size = 4.0F;
    return BuildClothGrid(options);
}

void BM_Cloth64_Engine(benchmark::State& state)
{
    NullGfxDevice device;
    for (auto _ : state)
    {
        state.PauseTiming();
        WithClothEngine(device, [&](PhysicsManager& manager) {
            ClothGrid grid = BenchmarkGrid();
            Quarn::GameObject& gameObject = NewGameObject("Cloth", nullptr, false);
            Quarn::InteractiveCloth& cloth = AddComponentOfClass<Quarn::InteractiveCloth>(gameObject, ClassID_InteractiveCloth);
            cloth.SetMesh(grid.mesh);
            ClothRenderer& renderer = AddComponentOfClass<ClothRenderer>(gameObject, ClassID_ClothRenderer);
            // The object was created inactive and is activated last, so the cloth wakes with its
            // mesh set and its renderer present.
            gameObject.Activate();
            // The renderer is asked for positions, normals and texture coordinates, which decides
            // what each Render has to upload.
            ChannelAssigns channels;
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
            channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
            state.ResumeTiming();
            for (int step = 0; step < kClothSteps; ++step)
            {
                // Rendering comes last so that it takes the vertices this step produced; placed
                // before FixedUpdate, it would upload those of the step before.
                GetFixedBehaviourManager().Update();
                manager.FixedUpdate();
                renderer.Render(0, channels);
            }
            state.PauseTiming();
            benchmark::DoNotOptimize(cloth.GetVertices()[0]);
            // Without a kit cloth or uploaded channels the loop would have timed almost nothing
            // and given a flattering ratio.
            if (cloth.GetKitCloth() == nullptr || renderer.GetChannelsInVBO() == 0)
                state.SkipWithError("the cloth was not simulated and drawn");
        });
        // Cleared after WithClothEngine has returned, so the engine still has a device while it
        // shuts down.
        SetGfxDevice(nullptr);
        // The library stops the timer itself when the loop ends and the next pass pauses it again,
        // so it must be running here.
        state.ResumeTiming();
    }
}

// The same cloth made directly on the kit, in the engine's scene, stepped as the manager steps it.
void BM_Cloth64_Kit(benchmark::State& state)
{
    NullGfxDevice device;
    for (auto _ : state)
    {
        state.PauseTiming();
        WithClothEngine(device, [&](PhysicsManager&) {
            ClothGrid grid = BenchmarkGrid();
            std::vector<Vector3f> points(grid.weldedUV.size());
            // Rebuilds the flat sheet from -2 to 2 in x and z: i = 0 gives -2 and i = 63 gives -2
            // + 4 = 2. WeldedIndex puts each point where the welded triangles expect it.
            for (int j = 0; j <= kClothQuads; ++j)
                for (int i = 0; i <= kClothQuads; ++i)
                    points[grid.WeldedIndex(i, j)] = Vector3f(-2.0F + 4.0F * float(i) / kClothQuads, 0.0F, -2.0F + 4.0F * float(j) / kClothQuads);
            // 4,096 vertices fit 16-bit indices. The strides and the 16-bit flags on the mesh and
            // on the mesh data must change with this type.
            std::vector<uint16_t> indices(grid.weldedIndices.begin(), grid.weldedIndices.end());
            PhysicsKit::ClothMeshDesc meshDesc;
            meshDesc.numVertices = uint32_t(points.size());
            meshDesc.numTriangles = uint32_t(indices.size() / 3);
            meshDesc.pointStrideBytes = sizeof(Vector3f);
            meshDesc.triangleStrideBytes = 3 * sizeof(uint16_t);
            meshDesc.points = points.data();
            meshDesc.triangles = indices.data();
            meshDesc.flags = PhysicsKit::kClothMeshTearable | PhysicsKit::kClothMesh16BitIndices;
            MemoryStream stream(nullptr, 0);
            PhysicsKit::CookClothMesh(meshDesc, stream);
            // Cooking leaves the stream at its end, and createClothMesh has to read from the
            // start.
            stream.Rewind();
            std::vector<Vector3f> positions(points), normals(points.size());
            std::vector<uint16_t> written(indices);
            // The kit reports its counts through these pointers. They start at zero, so a full
            // vertexCount after the loop shows that the kit wrote the cloth back.
            uint32_t vertexCount = 0, indexCount = 0;
            PhysicsKit::ClothDesc desc;
            desc.clothMesh = GetDynamicsSDK()->createClothMesh(stream);
            desc.meshData.verticesPosBegin = positions.data();
            desc.meshData.verticesNormalBegin = normals.data();
            desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = sizeof(Vector3f);
            desc.meshData.maxVertices = uint32_t(positions.size());
            desc.meshData.numVerticesPtr = &vertexCount;
            desc.meshData.indicesBegin = written.data();
            desc.meshData.indicesByteStride = sizeof(uint16_t);
            desc.meshData.maxIndices = uint32_t(written.size());
            desc.meshData.numIndicesPtr = &indexCount;
            desc.meshData.flags = PhysicsKit::kMeshData16BitIndices;
            // The cloth component's defaults.
            desc.bendingStiffness = 0.0F;
            desc.dampingCoefficient = 0.0F;
            desc.thickness = desc.selfCollisionThickness = 0.2F;
            // Assigned rather than or-ed in, so gravity is the only flag, whatever ClothDesc
            // starts with.
            desc.flags = PhysicsKit::kClothGravity;
            PhysicsKit::Scene& scene = *GetDynamicsScene();
            PhysicsKit::Cloth* cloth = scene.createCloth(desc);
            state.ResumeTiming();
            for (int step = 0; step < kClothSteps; ++step)
            {
                scene.simulate(kClothStep);
                scene.flushStream();
                scene.fetchResults(true);
            }
            state.PauseTiming();
            benchmark::DoNotOptimize(positions[0]);
            if (cloth == nullptr || vertexCount != positions.size())
                state.SkipWithError("the kit did not simulate the cloth");
            else
                scene.releaseCloth(*cloth);
        });
        SetGfxDevice(nullptr);
        state.ResumeTiming();
    }
}
} // namespace

// The count is fixed because each iteration also builds an engine outside the timing; 5 iterations
// time 5 × 200 = 1,000 steps. The main function in DynamicsBenchmarks.cpp looks both results up by
// name for its ratio.
BENCHMARK(BM_Cloth64_Kit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Cloth64_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
