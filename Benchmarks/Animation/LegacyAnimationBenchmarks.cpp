// One frame of legacy animation: 100 Animation components, each cross-fading two looping states
// whose clips animate the position and rotation of 20 transforms, advanced and sampled through
// UpdateAnimation, against the simplest loop that evaluates the same curves at the same times and
// sums them with the same weights into a plain array, paired in every iteration. Goal: at most 2x
// (the weight rule, the binder's writes, normalising the rotations and the change notifications
// are the extra work). Two more pairs place the frame against the floor of that extra work: the
// same samples with only the checks and writes the sampling rules ask for, without the component.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kComponents = 100;
const int kBones = 20;
const int kKeys = 31;

std::string BoneName(int i)
{
    return "Bone" + std::to_string(i);
}

AnimationClip& MakeClip(const char* name, float phase)
{
    AnimationClip& clip = *static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip.SetName(name);
    clip.SetAnimationType(AnimationClip::kLegacy);
    clip.SetWrapMode(kWrapModeLoop);
    for (int b = 0; b < kBones; ++b)
    {
        std::vector<KeyframeTpl<Vector3f> > positions;
        std::vector<KeyframeTpl<Quaternionf> > rotations;
        for (int k = 0; k < kKeys; ++k)
        {
            const float t = float(k) / 30.0f;
            const float a = phase + 0.3f * float(b) + 2.0f * t;
            positions.push_back(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(a), std::cos(a), 0.1f * float(b))));
            rotations.push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(0.5f * a), 0.0f, std::cos(0.5f * a))));
        }
        AnimationClip::Vector3Curve position;
        position.path = BoneName(b);
        position.curve.Assign(positions.data(), positions.data() + positions.size());
        clip.GetPositionCurves().push_back(position);
        AnimationClip::QuaternionCurve rotation;
        rotation.path = BoneName(b);
        rotation.curve.Assign(rotations.data(), rotations.data() + rotations.size());
        clip.GetRotationCurves().push_back(rotation);
    }
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

struct Scene
{
    Scene()
    {
        EnsureTestTimeManager();
        SetIsWorldPlaying(true);
        SetTestClock(0.0, 1);
        AnimationClip& walk = MakeClip("Walk", 0.0f);
        AnimationClip& run = MakeClip("Run", 1.0f);
        for (int c = 0; c < kComponents; ++c)
        {
            Quarn::GameObject& root = NewGameObject("Rig");
            for (int b = 0; b < kBones; ++b)
                NewGameObject(BoneName(b).c_str(), &root.GetComponentTransform());
            Animation& animation = AddComponentOfClass<Animation>(root, ClassID_Animation);
            animation.SetClips({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run)});
            animation.Play("Walk", Animation::kStopSameLayer);
            // Half-way through a fade of 1000 s, so both states blend for the whole run. (A fade
            // slower than 0.0001 per second is made instant, and a fade just begun leaves the
            // incoming state below the weight sampling skips.)
            animation.CrossFade("Run", 1000.0f, Animation::kStopSameLayer);
            animation.GetState("Walk")->SetWeight(0.5f);
            animation.GetState("Run")->SetWeight(0.5f);
            animations.push_back(&animation);
        }
        for (int b = 0; b < kBones; ++b)
        {
            walkPositions.push_back(&walk.GetPositionCurves()[size_t(b)].curve);
            runPositions.push_back(&run.GetPositionCurves()[size_t(b)].curve);
            walkRotations.push_back(&walk.GetRotationCurves()[size_t(b)].curve);
            runRotations.push_back(&run.GetRotationCurves()[size_t(b)].curve);
        }
        output.resize(size_t(kComponents * kBones * 7));
        // Binds every component once, outside the measurement.
        Advance();
    }
    double Advance()
    {
        time += 1.0 / 60.0;
        SetTestClock(time, ++frame);
        const auto start = std::chrono::steady_clock::now();
        for (Animation* animation : animations)
            animation->UpdateAnimation(time);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The same curves at the same wrapped times, summed with the states' weights.
    double PlainLoop()
    {
        const auto start = std::chrono::steady_clock::now();
        float* out = output.data();
        for (Animation* animation : animations)
        {
            const Animation::States& states = animation->GetStates();
            const AnimationState& a = *states[0];
            const AnimationState& b = *states[1];
            const float wa = a.GetWeight(), wb = b.GetWeight();
            const float ta = a.GetWrappedTime(), tb = b.GetWrappedTime();
            for (int bone = 0; bone < kBones; ++bone)
            {
                const Vector3f p = walkPositions[size_t(bone)]->EvaluateClamp(ta) * wa + runPositions[size_t(bone)]->EvaluateClamp(tb) * wb;
                const Quaternionf q = walkRotations[size_t(bone)]->EvaluateClamp(ta) * wa + runRotations[size_t(bone)]->EvaluateClamp(tb) * wb;
                out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = q.x, out[4] = q.y, out[5] = q.z, out[6] = q.w;
                out += 7;
            }
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // What sampling must do beyond the plain loop, over the components' own bindings and states but
    // without their update: every bound target's instance id checked once per run of its curves,
    // the one-layer weight rule, the weighted sums written through the bound pointers with each
    // rotation sign-aligned and normalised, and one change notification per animated root.
    double FloorLoop()
    {
        const auto start = std::chrono::steady_clock::now();
        for (Animation* animation : animations)
        {
            const AnimationBinder::BoundCurves& bound = animation->GetBoundCurves();
            int checkedID = 0;
            Object* checked = nullptr;
            for (const BoundCurveDeprecated& curve : bound)
            {
                if (curve.targetInstanceID != checkedID || checked == nullptr)
                {
                    checkedID = curve.targetInstanceID;
                    checked = Object::IDToPointerNoThreadCheck(checkedID);
                }
                if (checked != curve.targetObject)
                    std::abort(); // nothing is destroyed in this scene
            }
            const Animation::States& states = animation->GetStates();
            const AnimationState& a = *states[0];
            const AnimationState& b = *states[1];
            float wa = a.GetWeight(), wb = b.GetWeight();
            const float scale = 1.0f / std::max(wa + wb, 1.0f);
            wa *= scale, wb *= scale;
            const float total = wa + wb;
            const float factor = total > 0.0001f ? 1.0f / total : 0.0f;
            wa *= factor, wb *= factor;
            const float ta = a.GetWrappedTime(), tb = b.GetWrappedTime();
            void** curvesA = a.GetCurves();
            void** curvesB = b.GetCurves();
            for (size_t j = 0; j < bound.size(); ++j)
            {
                const BoundCurveDeprecated& curve = bound[j];
                if (curve.GetKind() == kBindLocalRotation)
                {
                    Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
                    if (curvesA[j] != nullptr)
                        sum = static_cast<const AnimationCurveQuat*>(curvesA[j])->EvaluateClamp(ta) * wa;
                    if (curvesB[j] != nullptr)
                    {
                        const Quaternionf q = static_cast<const AnimationCurveQuat*>(curvesB[j])->EvaluateClamp(tb);
                        sum = sum + q * (Dot(q, sum) < 0.0f ? -wb : wb);
                    }
                    const float length = Magnitude(sum);
                    *static_cast<Quaternionf*>(curve.targetPtr) = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : sum / length;
                }
                else
                {
                    Vector3f sum(0.0f, 0.0f, 0.0f);
                    if (curvesA[j] != nullptr)
                        sum += static_cast<const AnimationCurveVec3*>(curvesA[j])->EvaluateClamp(ta) * wa;
                    if (curvesB[j] != nullptr)
                        sum += static_cast<const AnimationCurveVec3*>(curvesB[j])->EvaluateClamp(tb) * wb;
                    *static_cast<Vector3f*>(curve.targetPtr) = sum;
                }
            }
            for (Transform* root : animation->GetTransformRoots())
                root->SendTransformChanged(animation->GetTransformChangeMask());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    ScopedEngine engine{EngineBootstrapOptions()};
    ManualClock clock;
    std::vector<Animation*> animations;
    std::vector<const AnimationCurveVec3*> walkPositions, runPositions;
    std::vector<const AnimationCurveQuat*> walkRotations, runRotations;
    std::vector<float> output;
    double time = 0.0;
    int frame = 1;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The first side timed against the second, paired in every iteration; the median ratio goes to the
// counter.
void Paired(benchmark::State& state, double (Scene::*measured)(), double (Scene::*baseline)(), const char* counter)
{
    Scene& scene = GetScene();
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return (scene.*measured)(); }, [&] { return (scene.*baseline)(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters[counter] = BenchmarkReport::Median(ratios);
}

void BM_LegacyFrameAgainstPlainLoop(benchmark::State& state)
{
    Paired(state, &Scene::Advance, &Scene::PlainLoop, "x_plain");
}

void BM_LegacyFrameAgainstFloor(benchmark::State& state)
{
    Paired(state, &Scene::Advance, &Scene::FloorLoop, "x_floor");
}

void BM_FloorAgainstPlainLoop(benchmark::State& state)
{
    Paired(state, &Scene::FloorLoop, &Scene::PlainLoop, "x_plain");
}
} // namespace

BENCHMARK(BM_LegacyFrameAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_LegacyFrameAgainstFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_FloorAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("legacy animation frame (100 components cross-fading over 20 transforms) / plain curve loop (paired median)",
                               recorder.Counter("BM_LegacyFrameAgainstPlainLoop/manual_time", "x_plain"), 2.0, true);
    std::printf("legacy animation frame / prescribed sampling floor (paired median): %.2f\n",
                recorder.Counter("BM_LegacyFrameAgainstFloor/manual_time", "x_floor"));
    std::printf("prescribed sampling floor / plain curve loop (paired median): %.2f\n",
                recorder.Counter("BM_FloorAgainstPlainLoop/manual_time", "x_plain"));
    return code;
}
