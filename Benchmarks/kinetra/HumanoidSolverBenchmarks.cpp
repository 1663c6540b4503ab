// The animator's IK and end steps on the test humanoid (55 nodes, every bone mapped, both hands):
// FullBodySolve with every look-at and goal weight 1 (goals out of reach and turned, so every stage
// and every limb works) followed by TwistSolve, against one whole-pose SkeletonPoseComputeGlobal of
// the same skeleton, paired in every iteration. No plain loop does a solver's work; one global pass
// over the same nodes is the nearest floor (goal: at most 10x). Each side starts by restoring the
// local and global work poses from the retargeted ones, so the copies cancel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "Benchmarks/kinetra/KinetraBenchmarkSupport.h"
#include "Runtime/kinetra/human/FullBodyIK.h"
#include "Runtime/kinetra/human/Retarget.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"

using namespace kinetra;
using math::float4;
using math::xform;

namespace
{
const int kEvaluations = 200;

class HeapAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override { return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment); }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

struct Scenario
{
    HeapAllocator allocator;
    humanoidtest::Humanoid body{allocator};
    human::HumanPose pose;
    skeleton::SkeletonPose* start = nullptr;
    skeleton::SkeletonPose* startGlobal = nullptr;

    Scenario()
    {
        human::HumanPose animated;
        for (uint32_t m = 0; m < human::kBodyDoFCount; ++m)
            animated.m_DoFArray[m] = 0.4f * std::sin(0.7f * float(m));
        animated.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        human::RetargetTo(&body.human, &animated, nullptr, xform(), &pose, body.local, body.global);
        pose.m_LookAtPosition = float4(1.0f, 1.8f, 1.5f, 0.0f);
        pose.m_LookAtWeight = float4(1.0f, 1.0f, 1.0f, 1.0f);
        const float4 goals[human::kGoalCount] = {float4(-0.3f, 0.1f, 0.4f, 0.0f), float4(0.4f, 0.2f, -0.3f, 0.0f), float4(-0.6f, 1.1f, 0.5f, 0.0f),
                                                 float4(0.9f, 1.4f, 0.4f, 0.0f)};
        for (uint32_t i = 0; i < human::kGoalCount; ++i)
        {
            human::HumanGoal& goal = pose.m_GoalArray[i];
            goal.m_X = xform(goals[i], math::quatNormalize(float4(0.2f * float(i), -0.3f, 0.1f, 0.9f)), float4(1.0f, 1.0f, 1.0f, 1.0f));
            goal.m_WeightT = goal.m_WeightR = 1.0f;
        }
        start = skeleton::CreateSkeletonPose(body.skeleton, allocator);
        startGlobal = skeleton::CreateSkeletonPose(body.skeleton, allocator);
        skeleton::SkeletonPoseCopy(body.local, start);
        skeleton::SkeletonPoseComputeGlobal(body.skeleton, start, startGlobal);
    }
    ~Scenario()
    {
        skeleton::DestroySkeletonPose(startGlobal, allocator);
        skeleton::DestroySkeletonPose(start, allocator);
    }

    void Solve()
    {
        for (int e = 0; e < kEvaluations; ++e)
        {
            skeleton::SkeletonPoseCopy(start, body.local);
            skeleton::SkeletonPoseCopy(startGlobal, body.global);
            human::FullBodySolve(&body.human, &pose, body.local, body.global, body.scratch);
            human::TwistSolve(&body.human, body.local, body.scratch);
            benchmark::DoNotOptimize(body.local->m_X[5]);
        }
    }

    void GlobalPass()
    {
        for (int e = 0; e < kEvaluations; ++e)
        {
            skeleton::SkeletonPoseCopy(start, body.local);
            skeleton::SkeletonPoseCopy(startGlobal, body.global);
            skeleton::SkeletonPoseComputeGlobal(body.skeleton, body.local, body.global);
            benchmark::DoNotOptimize(body.global->m_X[5]);
        }
    }
};

void BM_FullBodySolveAndTwistAgainstGlobalPose(benchmark::State& state)
{
    Scenario scenario;
    kinetra_bench::RunAgainstPlain(state, [&] { scenario.Solve(); }, [&] { scenario.GlobalPass(); }, "x_global", kEvaluations);
}
} // namespace

BENCHMARK(BM_FullBodySolveAndTwistAgainstGlobalPose)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("FullBodySolve + TwistSolve, every weight 1 / one whole-pose SkeletonPoseComputeGlobal of the same 55 nodes (paired median)",
                               recorder.Counter("BM_FullBodySolveAndTwistAgainstGlobalPose/manual_time", "x_global"), 10.0, true);
    return code;
}
