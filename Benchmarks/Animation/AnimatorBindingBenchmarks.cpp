// The transform write-back of animators: 100 hierarchies of 30 transforms (29 bones with a position
// and a rotation each) written from their value arrays through their bound curves in one job per
// hierarchy, then one notification round per root, against the simplest loop storing the same values
// through the plain local setters with one notification per root, paired in every iteration. Goal: at
// most 1.5x (reading the bindings and the job hand-off are the extra work).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SceneBuilder.h"

using namespace QuarnEngine::Animation;

namespace
{
const int kRigs = 100;
const int kBones = 29;

// The same name is given to the bone's game object and hashed into its binding path. Bones are
// direct children of the rig root, so the bare name is the whole path; changing either use alone
// would leave the bindings without their bones.
std::string BoneName(int i)
{
    return "Bone" + std::to_string(i);
}

// One hierarchy with everything its write-back needs. The struct frees nothing: bindings and both
// value arrays are allocated from the scene's arena, so copying a Rig into the vector copies
// pointers only.
struct Rig
{
    Transform* root;
    std::vector<Transform*> bones;
    AnimatorGenericBindingConstant* bindings;
    kinetra::ValueArray* values[2];
};

// Arguments of one job, passed by address. The record has to stay in place until the group has
// been waited for, which is why it lives in Scene::jobs and not in a local of the submitting loop.
struct WriteJob
{
    const AnimatorGenericBindingConstant* bindings;
    const kinetra::ValueArray* values;
    Transform* root;
};

// Each job writes beneath its own root only, so jobs of one group share no transform.
// Notifications are left to the caller, after the wait.
void* RunWriteJob(void* data)
{
    const WriteJob& job = *static_cast<const WriteJob*>(data);
    SetGenericTransformPropertyValues(*job.bindings, *job.values, job.root);
    return nullptr;
}

struct Scene
{
    Scene()
    {
        // The engine member is constructed before this body runs, so a scheduler it may have set
        // up is kept and one is created only if there is none.
        if (GetJobScheduler() == nullptr)
            CreateJobScheduler();
        // All position bindings come first, then all rotation bindings, in the same order as the
        // value layout below: binding b is the position of bone b and binding 29 + b its rotation.
        for (int b = 0; b < kBones; ++b)
            transforms.push_back(TransformBinding{kinetra::CRC32(BoneName(b).c_str()), 1});
        for (int b = 0; b < kBones; ++b)
            transforms.push_back(TransformBinding{kinetra::CRC32(BoneName(b).c_str()), 2});
        // All 58 entries start as positions; the loop turns the upper half into quaternions.
        layout = kinetra::CreateValueArrayConstant(kinetra::kValuePosition, 2 * kBones, arena);
        for (int b = 0; b < kBones; ++b)
        {
            layout->m_ValueArray[uint32_t(kBones + b)].m_Type = kinetra::kValueQuaternion;
            // Quaternions are indexed in an array of their own, so the index starts again at 0:
            // for bone 3, entry 32 reads quaternion 3 while entry 3 reads position 3. This must be
            // settled before any value array is created from the layout.
            layout->m_ValueArray[uint32_t(kBones + b)].m_Index = uint32_t(b);
            layout->m_ValueArray[uint32_t(b)].m_ID = layout->m_ValueArray[uint32_t(kBones + b)].m_ID = transforms[size_t(b)].path;
        }
        set.m_DynamicValueConstant = layout;
        setBindings.transformBindingCount = uint32_t(transforms.size());
        setBindings.animatedTransformCount = uint32_t(transforms.size());
        // Borrowed pointer into the vector, so transforms must not grow from here on.
        setBindings.transformBindings = transforms.data();
        setBindings.animationSet = &set;
        for (int r = 0; r < kRigs; ++r)
        {
            Rig rig;
            rig.root = &NewGameObject("Rig").GetComponentTransform();
            for (int b = 0; b < kBones; ++b)
                rig.bones.push_back(&NewGameObject(BoneName(b).c_str(), rig.root).GetComponentTransform());
            // The bones must already hang under the root here, since the bindings name them only
            // by path hash.
            rig.bindings = CreateAnimatorGenericBindings(setBindings, *rig.root, nullptr, nullptr, false, arena);
            for (int v = 0; v < 2; ++v)
            {
                rig.values[v] = kinetra::CreateValueArray(layout, arena);
                for (int b = 0; b < kBones; ++b)
                {
                    // The two sets lie one radian apart, so they differ for every bone. Rig 2,
                    // bone 3, set 1 gives 0.2 + 0.6 + 1 = 1.8, hence position (sin 1.8, cos 1.8,
                    // 0.3) and a unit quaternion turning 1.8 radians about y.
                    const float a = 0.1f * float(r) + 0.2f * float(b) + float(v);
                    rig.values[v]->m_PositionValues[uint32_t(b)] = math::float4(std::sin(a), std::cos(a), 0.1f * float(b), 0.0f);
                    rig.values[v]->m_QuaternionValues[uint32_t(b)] = math::float4(0.0f, std::sin(0.5f * a), 0.0f, std::cos(0.5f * a));
                }
            }
            rigs.push_back(rig);
        }
        // Sized once, so the addresses handed to the scheduler stay valid while later records are
        // filled in.
        jobs.resize(rigs.size());
    }

    double Bound(int v)
    {
        JobScheduler& scheduler = *GetJobScheduler();
        const auto start = std::chrono::steady_clock::now();
        const int group = scheduler.BeginGroup(int(rigs.size()));
        for (size_t r = 0; r < rigs.size(); ++r)
        {
            jobs[r] = WriteJob{rigs[r].bindings, rigs[r].values[v], rigs[r].root};
            scheduler.SubmitJob(group, &RunWriteJob, &jobs[r], nullptr);
        }
        // Every write must be finished before the notifications below start, and before the next
        // call overwrites the job records.
        scheduler.WaitForGroup(group);
        for (Rig& rig : rigs)
            SetTransformPropertyApplyMainThread(*rig.root, rig.bindings, nullptr);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The bound write-back on the calling thread alone: what the job hand-off costs.
    double BoundInline(int v)
    {
        const auto start = std::chrono::steady_clock::now();
        // Two separate loops keep the order of the job version: all rigs are written before the
        // first root is notified.
        for (Rig& rig : rigs)
            SetGenericTransformPropertyValues(*rig.bindings, *rig.values[v], rig.root);
        for (Rig& rig : rigs)
            SetTransformPropertyApplyMainThread(*rig.root, rig.bindings, nullptr);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The same values through the local setters, normalising the rotations the same way.
    double Plain(int v)
    {
        const auto start = std::chrono::steady_clock::now();
        for (Rig& rig : rigs)
        {
            const kinetra::ValueArray& values = *rig.values[v];
            for (int b = 0; b < kBones; ++b)
            {
                const math::float4& p = values.m_PositionValues[uint32_t(b)];
                const math::float4& q = values.m_QuaternionValues[uint32_t(b)];
                // The stored rotations are already unit length, so this leaves them nearly
                // unchanged; it is there to be paid for. A zero quaternion would divide by zero,
                // but the constructor makes none.
                const float s = 1.0f / std::sqrt(q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w());
                rig.bones[size_t(b)]->SetLocalPositionWithoutNotification(Vector3f(p.x(), p.y(), p.z()));
                rig.bones[size_t(b)]->SetLocalRotationWithoutNotification(Quaternionf(q.x() * s, q.y() * s, q.z() * s, q.w() * s));
            }
            // Once per rig, after all 29 bones, because the setters above send nothing themselves.
            rig.root->SendTransformChangedToModifiedTransforms();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Declared first so that it is destroyed last, after the arena and all that points into it.
    ScopedEngine engine{EngineBootstrapOptions()};
    kinetra::memory::ChainedAllocator arena{1 << 16};
    std::vector<TransformBinding> transforms;
    kinetra::ValueArrayConstant* layout = nullptr;
    kinetra::animation::AnimationSet set;
    AnimationSetBindings setBindings;
    std::vector<Rig> rigs;
    std::vector<WriteJob> jobs;
};

Scene& GetScene()
{
    // Built on first use, inside the first benchmark that runs but before its clocks start, and
    // then shared by both benchmarks.
    static Scene scene;
    return scene;
}

// Pairs one write-back with the plain setters. Each side writes the values the other wrote last, so
// that every store changes the transform.
void RunAgainstPlainSetters(benchmark::State& state, double (Scene::*side)(int))
{
    Scene& scene = GetScene();
    std::vector<double> ratios;
    int frame = 0;
    BenchmarkReport::RunPaired(state, {[&] { return (scene.*side)(frame & 1); }, [&] { return scene.Plain((frame++ & 1) ^ 1); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   // Only the write-back's time is reported as the iteration time;
                                   // the plain side shows up solely through the ratio.
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
}

void BM_WriteBackAgainstPlainSetters(benchmark::State& state)
{
    RunAgainstPlainSetters(state, &Scene::Bound);
}

void BM_InlineWriteBackAgainstPlainSetters(benchmark::State& state)
{
    RunAgainstPlainSetters(state, &Scene::BoundInline);
}
} // namespace

// Manual time is required because the iteration time is set by hand, and it gives the name the
// suffix that main looks up. An odd count leaves one middle ratio for the median.
BENCHMARK(BM_WriteBackAgainstPlainSetters)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_InlineWriteBackAgainstPlainSetters)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("animator transform write-back (100 hierarchies x 30 transforms, jobs then one notification per root) / "
                               "plain local setters (paired median)",
                               recorder.Counter("BM_WriteBackAgainstPlainSetters/manual_time", "x_plain"), 1.5, true);
    // Without the jobs (the floor of reading the bindings; not a goal of its own).
    const double inlineRatio = recorder.Counter("BM_InlineWriteBackAgainstPlainSetters/manual_time", "x_plain");
    if (inlineRatio > 0)
        std::printf("the same write-back on the calling thread / plain local setters (paired median): %.2f\n", inlineRatio);
    // The benchmark run alone decides the exit code; a missed goal is printed but does not change
    // it.
    return code;
}
