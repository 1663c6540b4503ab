// One frame of one state machine, as the animator's forward step runs it per layer: four states of
// one clip each in a ring, each leaving at exit time 0.9 over a cross-fade of 0.25, plus an
// any-state transition on a bool that stays false, so most frames test three transitions and a
// third of them also play the next state. No transition is atomic: a frame in a transition also tests
// those that may interrupt it. Reported per machine, for the animator's budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Runtime/kinetra/KinetraStateMachineFixture.h"

using namespace statemachinetest;

namespace
{
// The records are made once, outside the timed frames.
class HeapAllocator : public kinetra::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override { return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment); }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

void BM_EvaluateStateMachine(benchmark::State& state)
{
    HeapAllocator allocator;
    MachineConstant machine({1.0f, 1.5f, 0.8f, 2.0f});
    for (uint32_t s = 0; s < 4; ++s)
    {
        machine.AddTransition(int(s), (s + 1) % 4, {Condition(kConditionModeIf, "Hit")}, 0.1f).m_Atomic = false;
        machine.AddTransition(int(s), (s + 1) % 4, {Condition(kConditionModeExitTime, nullptr, 0.0f, 0.9f)}, 0.25f).m_Atomic = false;
    }
    machine.AddTransition(-1, 0, {Condition(kConditionModeIf, "Dead")}, 0.1f).m_Atomic = false;
    machine.Finish();
    Parameters parameters({{"Hit", kinetra::kValueBool}, {"Dead", kinetra::kValueTrigger}}, allocator);
    Instance instance(machine, parameters, allocator);
    uint32_t transitions = 0;
    for (auto _ : state)
    {
        instance.Step(1.0f / 60.0f);
        transitions += instance.memory->m_InTransition ? 1 : 0;
        benchmark::DoNotOptimize(instance.output->m_TransitionBlend);
    }
    state.counters["in_transition"] = double(transitions) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_EvaluateStateMachine)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    if (const BenchmarkReport::Figures* figures = recorder.Find("BM_EvaluateStateMachine"))
        std::printf("EvaluateStateMachine per machine and frame: %.1f ns (%.1f ns of processor time)\n", figures->realTime, figures->cpuTime);
    return code;
}
