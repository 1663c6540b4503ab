// One MouseDown and one Repaint through GUIManager::DoGUIEvent over 20 native participants, paired
// in every iteration with the simplest loop that does the same work: the participants' OnGUI bodies
// called directly for the same passes (layout, then the event). The dispatch adds, per call, the
// clip and GUI state's begin and end, and per event the state's load and save, the sort by depth
// and the window passes (goal: at most 2 times the loop). Also an event with no participant.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Tests/Runtime/IMGUI/NativeGUIParticipant.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SettingsSeams.h"

namespace
{
// Together these sizes fix the work of one timed side: 100 rounds of two events, two passes each,
// over 20 participants make 8,000 Body calls, or 40,000 hit tests.
constexpr int kParticipants = 20;
constexpr int kEventsPerSide = 100;

// What every participant's OnGUI does: five button-sized hit tests against the event's mouse.
int Body(const InputEvent& event, int seed)
{
    int hits = 0;
    for (int i = 0; i < 5; ++i)
    {
        // The seed and the step spread the boxes without a table. Seed 19 with i = 4 gives x = 185
        // and y = 277 % 200 = 77. x stays below 300 and y below 200, so no box reaches past 350 or
        // 220.
        const float x = float((seed * 7 + i * 13) % 300), y = float((seed * 11 + i * 17) % 200);
        hits += x <= event.mousePosition.x && event.mousePosition.x < x + 50.0f && y <= event.mousePosition.y &&
                event.mousePosition.y < y + 20.0f;
    }
    return hits;
}

// Both sides add their hit counts here, and the benchmark hands the total to DoNotOptimize, so the
// compiler can't drop the hit tests as unused.
int s_Sink = 0;

// Sets up the managers, a device that is a member of the scene, and the participants, which stay
// unregistered until Join. It has to be built inside a live ScopedEngine and must not move,
// because the global device pointer refers to its member.
struct Scene
{
    Scene()
    {
        EnsureTestTimeManager();
        InitScreenManager();
        GetRecordingScreenManager()->SetScreen(640, 480, false);
        SetGfxDevice(&device);
        InitGUIManager();
        for (int i = 0; i < kParticipants; ++i)
        {
            participants.push_back(std::make_unique<QuarnTest::NativeGUIParticipant>("p" + std::to_string(i)));
            QuarnTest::NativeGUIParticipant& p = *participants.back();
            p.recording = false;
            // i is captured by value because the callback runs long after this loop has ended. The
            // same i is the seed in Loop, so both sides test the same boxes.
            p.onGUI = [i](GUIState& state) { s_Sink += Body(*state.m_CurrentEvent, i); };
        }
        mouseDown.Init();
        mouseDown.type = InputEvent::kMouseDown;
        // This point lies right of and below every box Body can make. In Loop each test therefore
        // stops at the second comparison, and no mouse-down ever counts a hit.
        mouseDown.mousePosition = Vector2f(400.0f, 300.0f);
        repaint.Init();
        repaint.type = InputEvent::kRepaint;
    }
    ~Scene()
    {
        // Members are destroyed only after this body has run, so the participants are cleared by
        // hand while the manager that was given their nodes still exists.
        participants.clear();
        CleanupGUIManager();
        // The device dies with the scene, so the global pointer has to let go of it first.
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
    }
    // Kept apart from the constructor so that the benchmark without participants can use the same
    // scene and simply not call it.
    void Join()
    {
        for (auto& p : participants)
            GetGUIManager().AddGUIScript(p->Node());
    }
    double Dispatch()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kEventsPerSide; ++n)
        {
            // Each round dispatches a fresh copy, so nothing a dispatch does to the event can
            // carry over into the next round or into Loop, which reads the same two templates.
            InputEvent down(mouseDown);
            GetGUIManager().DoGUIEvent(down, true);
            InputEvent paint(repaint);
            GetGUIManager().DoGUIEvent(paint, false);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double Loop()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kEventsPerSide; ++n)
            for (const InputEvent* source : {&mouseDown, &repaint})
            {
                InputEvent event(*source);
                // Body never reads the type. Switching it only mirrors the pass order of the
                // dispatch, and what counts for the comparison is that each event walks the
                // participants twice.
                event.type = InputEvent::kLayout;
                for (int i = 0; i < kParticipants; ++i)
                    s_Sink += Body(event, i);
                event.type = source->type;
                for (int i = 0; i < kParticipants; ++i)
                    s_Sink += Body(event, i);
            }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    NullGfxDevice device;
    std::vector<std::unique_ptr<QuarnTest::NativeGUIParticipant>> participants;
    InputEvent mouseDown, repaint;
};

void BM_DispatchAgainstDirectCalls(benchmark::State& state)
{
    ScopedEngine engine;
    auto scene = std::make_unique<Scene>();
    scene->Join();
    std::vector<double> ratios, dispatchUs, loopUs;
    BenchmarkReport::RunPaired(state, {[&] { return scene->Dispatch(); }, [&] { return scene->Loop(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   // One side covers 100 rounds, so the division gives the time of
                                   // one MouseDown plus one Repaint: 0.0005 s becomes 500 us and
                                   // then 5 us. The ratio needs no division, since both sides run
                                   // the same number of rounds.
                                   dispatchUs.push_back(seconds.measured * 1e6 / kEventsPerSide);
                                   loopUs.push_back(seconds.baseline * 1e6 / kEventsPerSide);
                                   // Only the dispatch side becomes the benchmark's own time, and
                                   // for all 100 rounds, so that time is about 100 times
                                   // dispatch_us.
                                   state.SetIterationTime(seconds.measured);
                               });
    benchmark::DoNotOptimize(s_Sink);
    state.counters["dispatch/loop"] = BenchmarkReport::Median(ratios);
    state.counters["dispatch_us"] = BenchmarkReport::Median(dispatchUs);
    state.counters["loop_us"] = BenchmarkReport::Median(loopUs);
    // The scene's teardown uses engine managers, so it must finish before the ScopedEngine goes
    // away.
    scene.reset();
}
BENCHMARK(BM_DispatchAgainstDirectCalls)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);

// With nobody taking part every event returns at once.
void BM_EventWithoutParticipants(benchmark::State& state)
{
    ScopedEngine engine;
    // Join is not called here: the participants exist, but the manager has been given none of
    // them.
    auto scene = std::make_unique<Scene>();
    for (auto _ : state)
    {
        InputEvent down(scene->mouseDown);
        GetGUIManager().DoGUIEvent(down, true);
        // Keeps the event copy and the call's effect on it observable in the loop.
        benchmark::DoNotOptimize(down.type);
    }
    scene.reset();
}
BENCHMARK(BM_EventWithoutParticipants)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    // The counter is looked up by the registered name plus the suffix that UseManualTime adds.
    // Renaming the function or dropping manual time means changing this string too.
    BenchmarkReport::PrintGoal("a MouseDown and a Repaint over 20 participants through DoGUIEvent / their bodies called "
                               "directly for the same passes",
                               recorder.Counter("BM_DispatchAgainstDirectCalls/manual_time", "dispatch/loop"), 2.0, true);
    benchmark::Shutdown();
    return code;
}
