// Resizing the root of a 1,000-node rect-transform tree: the recursion through the children, a
// dimension message to every changed object (none listens) and the cache writes, paired in one run
// with the simplest loop doing the same anchor arithmetic over a flat array (goal at most 5x).

#include <cstdio>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/UI/UIBenchmarkSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Support/SceneBuilder.h"

using UI::RectTransform;

namespace
{
const int kNodes = 1000;
const int kBranching = 4;
const int kResizes = 100;
// Every node stretches over its parent less a margin, so a resize changes every rectangle.
const Vector2f kMargin(-2, -2);

// Node i > 0 under node (i - 1) / kBranching.
std::vector<RectTransform*> BuildTree()
{
    std::vector<RectTransform*> nodes;
    for (int i = 0; i < kNodes; ++i)
    {
        Quarn::GameObject& gameObject = NewGameObject("Node");
        RectTransform* rect = static_cast<RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        if (i == 0)
            rect->SetSizeDelta(Vector2f(800, 600));
        else
        {
            rect->SetParent(nodes[size_t((i - 1) / kBranching)], Transform::kSetParentLocalValuesStay);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(1, 1));
            rect->SetSizeDelta(kMargin);
        }
        nodes.push_back(rect);
    }
    return nodes;
}

// The same tree as plain records: the five fields, the parent, the local position and the cache.
struct FlatNode
{
    int parent;
    Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
    Vector3f local;
    Rectf cached;
};

std::vector<FlatNode> BuildFlat()
{
    std::vector<FlatNode> nodes(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        FlatNode& n = nodes[size_t(i)];
        n.parent = i == 0 ? -1 : (i - 1) / kBranching;
        n.anchorMin = i == 0 ? Vector2f(0.5F, 0.5F) : Vector2f(0, 0);
        n.anchorMax = i == 0 ? Vector2f(0.5F, 0.5F) : Vector2f(1, 1);
        n.anchored = Vector2f(0, 0);
        n.sizeDelta = i == 0 ? Vector2f(800, 600) : kMargin;
        n.pivot = Vector2f(0.5F, 0.5F);
        n.local = Vector3f(0, 0, 0);
    }
    return nodes;
}

// Parents come before their children: one pass recomputes the whole tree.
void UpdateFlat(std::vector<FlatNode>& nodes)
{
    for (FlatNode& n : nodes)
    {
        const Rectf p = n.parent >= 0 ? nodes[size_t(n.parent)].cached : Rectf(0, 0, 0, 0);
        const float minX = p.x + p.width * n.anchorMin.x;
        const float minY = p.y + p.height * n.anchorMin.y;
        const float maxX = p.x + p.width * n.anchorMax.x;
        const float maxY = p.y + p.height * n.anchorMax.y;
        const Rectf r((minX + n.anchored.x) - n.sizeDelta.x * n.pivot.x, (minY + n.anchored.y) - n.sizeDelta.y * n.pivot.y,
                      (maxX - minX) + n.sizeDelta.x, (maxY - minY) + n.sizeDelta.y);
        n.local = Vector3f(r.x + r.width * n.pivot.x, r.y + r.height * n.pivot.y, n.local.z);
        n.cached = Rectf(r.x - n.local.x, r.y - n.local.y, r.width, r.height);
    }
}

Vector2f RootSize(int step)
{
    return (step & 1) != 0 ? Vector2f(801, 601) : Vector2f(800, 600);
}

void BM_RootResize(benchmark::State& state)
{
    ScopedEngine engine(UIEngineOptions());
    const std::vector<RectTransform*> tree = BuildTree();
    std::vector<FlatNode> flat = BuildFlat();
    UpdateFlat(flat);
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides(
        [&] {
            return SecondsOf([&] {
                for (int step = 1; step <= kResizes; ++step)
                    tree[0]->SetSizeDelta(RootSize(step));
            });
        },
        [&] {
            return SecondsOf([&] {
                for (int step = 1; step <= kResizes; ++step)
                {
                    flat[0].sizeDelta = RootSize(step);
                    UpdateFlat(flat);
                    benchmark::DoNotOptimize(flat.data());
                }
            });
        });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured / kResizes);
    });
    state.counters["x_flat"] = BenchmarkReport::Median(ratios);
    // The two sides agree: the last node's rectangle is the same.
    if (tree.back()->GetRect() != flat.back().cached)
        state.SkipWithError("the tree and the flat records disagree");
}
} // namespace

BENCHMARK(BM_RootResize)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30)->Repetitions(3);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("rect-transform tree resize / flat anchor arithmetic, paired (median)",
                               recorder.Counter("BM_RootResize/manual_time", "x_flat"), 5.0, true);
    return code;
}
