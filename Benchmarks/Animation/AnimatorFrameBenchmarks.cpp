// One frame of animators: 100 animators, each playing a looping clip that moves and turns the 29 bones
// of a 30-transform rig, through both passes of the manager's per-frame hooks, against the simplest
// loop applying the poses those animators produced for the same frames (recorded beforehand) to the
// same transforms with one notification round per rig, paired in every iteration. Goal: at most 6x on
// the default workers (the loop skips the state machine, the clip evaluation and the binding); the same
// frame on one worker and with every job on the calling thread is reported beside it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/CRC32.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
const int kRigs = 100;
const int kBones = 29;
const int kFrames = 60; // one loop of the 1 s clip at 60 frames per second

std::string BoneName(int i)
{
    return "Bone" + std::to_string(i);
}

// A smooth loop through the values at 0, 0.5 and 1 s (the first again at the end).
AnimationCurve Loop(float a, float b)
{
    AnimationCurve curve;
    const float slope = 2.0f * (b - a);
    curve.AddKey(CurveScenarios::Key(0.0f, a, 0.0f, 0.0f));
    curve.AddKey(CurveScenarios::Key(0.25f, 0.5f * (a + b), slope, slope));
    curve.AddKey(CurveScenarios::Key(0.5f, b, 0.0f, 0.0f));
    curve.AddKey(CurveScenarios::Key(0.75f, 0.5f * (a + b), -slope, -slope));
    curve.AddKey(CurveScenarios::Key(1.0f, a, 0.0f, 0.0f));
    return curve;
}

AnimationClip& MakeClip()
{
    std::vector<ClipBuilder::Binding> bindings;
    for (int b = 0; b < kBones; ++b)
    {
        const float k = 0.1f * float(b + 1);
        ClipBuilder::Binding position;
        position.binding.path = kinetra::CRC32(BoneName(b).c_str());
        position.binding.attribute = 1;
        position.binding.classID = ClassID_Transform;
        position.curves = {{Loop(0.0f, k), -1}, {Loop(1.0f, -k), -1}, {Loop(k, 2.0f * k), -1}};
        bindings.push_back(position);
        ClipBuilder::Binding rotation = position;
        rotation.binding.attribute = 2;
        const float half = 0.25f * k;
        rotation.curves = {{Loop(0.0f, 0.0f), -1}, {Loop(0.0f, std::sin(half)), -1}, {Loop(0.0f, 0.0f), -1}, {Loop(1.0f, std::cos(half)), -1}};
        bindings.push_back(rotation);
    }
    AnimationClip& clip = *static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip.SetName("Sway");
    ClipBuilder::Settings settings;
    settings.loopTime = true;
    if (!ClipBuilder::BuildInto(clip, bindings, settings))
        std::abort();
    return clip;
}

AnimatorController& MakeController(AnimationClip& clip)
{
    using namespace ControllerBuilder;
    const Controller description = OneState("Sway", PPtr<AnimationClip>(&clip), true);
    AnimatorController& controller =
        *static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller.SetName("Rig");
    if (!ControllerBuilder::BuildInto(controller, description))
        std::abort();
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return controller;
}

struct Pose
{
    Vector3f position;
    Quaternionf rotation;
};

struct Rig
{
    Transform* root;
    std::vector<Transform*> bones;
    std::vector<Pose> poses; // kFrames × kBones, as the animator left them
};

struct Scene
{
    Scene()
    {
        EnsureTestTimeManager();
        SetIsWorldPlaying(true);
        SetTestClock(0.0, 1);
        AnimatorController& controller = MakeController(MakeClip());
        for (int r = 0; r < kRigs; ++r)
        {
            Quarn::GameObject& root = NewGameObject("Rig");
            Rig rig;
            rig.root = &root.GetComponentTransform();
            for (int b = 0; b < kBones; ++b)
                rig.bones.push_back(&NewGameObject(BoneName(b).c_str(), rig.root).GetComponentTransform());
            Animator& animator = AddComponentOfClass<Animator>(root, ClassID_Animator);
            animator.SetRuntimeAnimatorController(&controller);
            // Rigs a little apart in their loops, as a crowd would be.
            animator.Play(0, 0, float(r) / float(kRigs));
            rigs.push_back(rig);
        }
        if (int(GetAnimatorManager().GetFrameAnimators().size()) != kRigs)
            std::abort();
        // One loop through the hooks, recording each frame's pose; the measured frames repeat it.
        for (int f = 0; f < kFrames; ++f)
        {
            AnimatorFrame();
            for (Rig& rig : rigs)
                for (Transform* bone : rig.bones)
                    rig.poses.push_back(Pose{bone->GetLocalPosition(), bone->GetLocalRotation()});
        }
    }

    double AnimatorFrame()
    {
        time += 1.0 / 60.0;
        SetTestClock(time, ++frame);
        AnimatorManager& manager = GetAnimatorManager();
        const auto start = std::chrono::steady_clock::now();
        manager.UpdateFKMove();
        manager.UpdateRetargetIKWrite();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The recorded pose of frame f through the local setters, one notification round per rig.
    double Plain(int f)
    {
        const auto start = std::chrono::steady_clock::now();
        for (Rig& rig : rigs)
        {
            const Pose* pose = &rig.poses[size_t((f % kFrames) * kBones)];
            for (int b = 0; b < kBones; ++b)
            {
                rig.bones[size_t(b)]->SetLocalPositionWithoutNotification(pose[b].position);
                rig.bones[size_t(b)]->SetLocalRotationWithoutNotification(pose[b].rotation);
            }
            rig.root->SendTransformChangedToModifiedTransforms();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    ScopedEngine engine{EngineBootstrapOptions()};
    double time = 0.0;
    int frame = 1;
    std::vector<Rig> rigs;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Pairs one animator frame with the plain loop on the given number of job workers (−1: the default).
// The plain loop applies the pose half a loop away, so every store changes the transform.
void RunAgainstPlainPoses(benchmark::State& state, int workers)
{
    DestroyJobScheduler();
    if (workers < 0)
        CreateJobScheduler();
    else
        CreateJobScheduler(workers);
    Scene& scene = GetScene();
    std::vector<double> ratios;
    int f = 0;
    BenchmarkReport::RunPaired(state, {[&] { return scene.AnimatorFrame(); }, [&] { return scene.Plain(f++ + kFrames / 2); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
}

void BM_AnimatorFrameAgainstPlainPoses(benchmark::State& state)
{
    RunAgainstPlainPoses(state, -1);
}

void BM_AnimatorFrameOneWorkerAgainstPlainPoses(benchmark::State& state)
{
    RunAgainstPlainPoses(state, 1);
}

// Every job on the calling thread: the floor of the evaluation and binding without the hand-off.
void BM_AnimatorFrameNoWorkerAgainstPlainPoses(benchmark::State& state)
{
    RunAgainstPlainPoses(state, 0);
}
} // namespace

BENCHMARK(BM_AnimatorFrameAgainstPlainPoses)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_AnimatorFrameOneWorkerAgainstPlainPoses)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_AnimatorFrameNoWorkerAgainstPlainPoses)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("animator frame (100 animators x 30 transforms, both passes through the manager's hooks) / "
                               "plain loop applying the recorded poses (paired median)",
                               recorder.Counter("BM_AnimatorFrameAgainstPlainPoses/manual_time", "x_plain"), 6.0, true);
    const double oneWorker = recorder.Counter("BM_AnimatorFrameOneWorkerAgainstPlainPoses/manual_time", "x_plain");
    if (oneWorker > 0)
        std::printf("the same frame on one job worker / plain loop (paired median): %.2f\n", oneWorker);
    const double noWorker = recorder.Counter("BM_AnimatorFrameNoWorkerAgainstPlainPoses/manual_time", "x_plain");
    if (noWorker > 0)
        std::printf("the same frame with every job on the calling thread / plain loop (paired median): %.2f\n", noWorker);
    return code;
}
