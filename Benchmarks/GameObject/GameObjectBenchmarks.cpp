// World positions of a 10,000-node scene after its root moved, through the transform caches, against
// computing the same matrices directly from arrays; and SendMessageAny to 10,000 components against
// calling the same callback on each of them directly.

#include <benchmark/benchmark.h>

#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Runs five benchmarks over two scenes that are built once, on first use, and kept for the life of
// the process. Three of them move the root of a transform tree and sum the x positions of its
// nodes, through world matrices, through GetPosition, or through plain arrays copied from the
// tree. The other two deliver one message to the same components, through SendMessageAny or by
// calling the callback. The sums and the delivery counter go through DoNotOptimize so the work
// cannot be dropped.
const int kNodes = 10000;
const int kBranching = 4;
int64_t gDelivered = 0;

void CountMessage(Object*, int, MessageData& data)
{
    // The extra 1 makes a delivery with argument 0 count too.
    gDelivered += data.argumentValue + 1;
}

void RegisterBenchmarkMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kLayerChanged, &CountMessage, 0);
}

// The engine with the probe classes, once per process.
struct Engine
{
    Engine()
    {
        // The probe classes are set up first, since the engine made last is given their IDs. Only
        // ClassID_Light gets a message handler. The engine is not deleted, so the static scenes
        // can keep using it until the process ends.
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterBenchmarkMessages);
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour);
        engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light, ClassID_Camera}));
    }
    ScopedEngine* engine;
};

void EnsureEngine()
{
    static Engine engine;
}

std::vector<Transform*>& Scene()
{
    // The initialiser runs once, so the benchmarks share these nodes and the root keeps the
    // position the previous one gave it. EnsureEngine comes first because the nodes are engine
    // objects.
    static std::vector<Transform*> nodes = [] {
        EnsureEngine();
        return BuildTransformTree(kNodes, kBranching);
    }();
    return nodes;
}

void BM_WorldMatricesAfterRootMove(benchmark::State& state)
{
    std::vector<Transform*>& nodes = Scene();
    float x = 0.0f;
    for (auto _ : state)
    {
        // A new x in each iteration changes the root, so world values cached for the nodes below
        // it are out of date again.
        x += 0.001f;
        nodes[0]->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        Matrix4x4f world;
        float sum = 0.0f;
        for (Transform* node : nodes)
        {
            node->CalculateTransformMatrix(world);
            // Element 12 is the x translation in column-major order.
            sum += world[12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WorldMatricesAfterRootMove)->Unit(benchmark::kMicrosecond);

void BM_WorldPositionsByParentWalkAfterRootMove(benchmark::State& state)
{
    std::vector<Transform*>& nodes = Scene();
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 0.001f;
        nodes[0]->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        float sum = 0.0f;
        for (Transform* node : nodes)
            sum += node->GetPosition().x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WorldPositionsByParentWalkAfterRootMove)->Unit(benchmark::kMicrosecond);

// The same matrices from flat arrays: parents come before their children, so one pass suffices.
void BM_DirectWorldMatrices(benchmark::State& state)
{
    std::vector<Transform*>& nodes = Scene();
    std::vector<int> parents(nodes.size());
    std::vector<Vector3f> positions(nodes.size()), scales(nodes.size());
    std::vector<Quaternionf> rotations(nodes.size());
    std::vector<uint8_t> scaled(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // Derives the parent from the node's place in the list: with branching 4, nodes 1 to 4 get
        // parent 0 and node 5 gets (5 - 1) / 4 = 1. This must agree with the order
        // BuildTransformTree returns. The copying is done before the timed loop.
        parents[i] = i == 0 ? -1 : int((i - 1) / kBranching);
        positions[i] = nodes[i]->GetLocalPosition();
        rotations[i] = nodes[i]->GetLocalRotation();
        scales[i] = nodes[i]->GetLocalScale();
        scaled[i] = nodes[i]->GetLocalScaleType() != kTransformTypeNoScale;
    }
    std::vector<Matrix4x4f> world(nodes.size());
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 0.001f;
        positions[0] = Vector3f(x, 0.0f, 0.0f);
        float sum = 0.0f;
        Matrix4x4f local;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if (scaled[i])
                local.SetTRS(positions[i], rotations[i], scales[i]);
            else
                local.SetTR(positions[i], rotations[i]);
            // Only the root has parent -1, so its local matrix is already its world matrix.
            if (parents[i] < 0)
                world[i] = local;
            else
                MultiplyMatrices4x4(&world[size_t(parents[i])], &local, &world[i]);
            sum += world[i][12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_DirectWorldMatrices)->Unit(benchmark::kMicrosecond);

Quarn::GameObject& MessageTarget(std::vector<Quarn::Component*>& components)
{
    // Filled by the initialiser of target below, so it has to be declared before it. Callers get a
    // copy of the list, made before their timed loop starts.
    static std::vector<Quarn::Component*> made;
    static Quarn::GameObject* target = [] {
        EnsureEngine();
        Quarn::GameObject& go = NewGameObject("Target");
        for (int i = 0; i < kNodes; ++i)
            made.push_back(&AddComponentOfClass(go, ClassID_Light));
        return &go;
    }();
    components = made;
    return *target;
}

void BM_SendMessageAny10000(benchmark::State& state)
{
    std::vector<Quarn::Component*> components;
    Quarn::GameObject& target = MessageTarget(components);
    for (auto _ : state)
    {
        MessageData data;
        target.SendMessageAny(kLayerChanged, data);
    }
    benchmark::DoNotOptimize(gDelivered);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SendMessageAny10000)->Unit(benchmark::kMicrosecond);

// The callback called on every component without the handler: the floor of any dispatch.
void BM_DirectCallback10000(benchmark::State& state)
{
    std::vector<Quarn::Component*> components;
    MessageTarget(components);
    // The volatile pointer is read once per iteration, so the compiler cannot assume which
    // function it holds and inline it; the inner loop then pays for real indirect calls.
    MessageCallback* volatile callback = &CountMessage;
    for (auto _ : state)
    {
        MessageData data;
        MessageCallback* call = callback;
        for (Quarn::Component* component : components)
            call(component, kLayerChanged.messageID, data);
    }
    benchmark::DoNotOptimize(gDelivered);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_DirectCallback10000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
