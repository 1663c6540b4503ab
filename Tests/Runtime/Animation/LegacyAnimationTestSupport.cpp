/*
 * Starts an engine for each test with a hand-driven clock and a playing world, and supplies
 * helpers that make clips, objects and animation components. The public curve functions share one
 * template that computes the slopes and differ in value type and zero.
 */
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Key times must increase strictly, since each slope divides by the time between neighbours. Keys
// (0, 0) and (2, 1) both get slope 0.5; a single key keeps the zero slope. The caller passes zero
// because a quaternion slope needs all four components at 0, which the identity rotation does not
// have.
template<class T>
AnimationCurveTpl<T> Linear(std::initializer_list<std::pair<float, T> > keys, const T& zero)
{
    std::vector<KeyframeTpl<T> > frames;
    for (const auto& key : keys)
        frames.push_back(KeyframeTpl<T>(key.first, key.second));
    // Slopes of the straight segments, so the curve is linear between keys.
    for (size_t i = 0; i < frames.size(); ++i)
    {
        T in = zero, out = zero;
        if (i > 0)
            in = (frames[i].value - frames[i - 1].value) * (1.0f / (frames[i].time - frames[i - 1].time));
        if (i + 1 < frames.size())
            out = (frames[i + 1].value - frames[i].value) * (1.0f / (frames[i + 1].time - frames[i].time));
        frames[i].inSlope = i > 0 ? in : out;
        frames[i].outSlope = i + 1 < frames.size() ? out : in;
    }
    AnimationCurveTpl<T> curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}
} // namespace

void LegacyAnimationTest::SetUp()
{
    // The engine comes first, as the time manager and the clock are set up inside it.
    m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions(LeaveOwnClasses()));
    EnsureTestTimeManager();
    SetClock(0.0);
    SetIsWorldPlaying(true);
}

void LegacyAnimationTest::TearDown()
{
    SetIsWorldPlaying(false);
    m_Engine.reset();
}

void LegacyAnimationTest::SetClock(double seconds)
{
    // The frame number rises on each call, even when the time is unchanged. SetUp's call already
    // uses frame 2.
    SetTestClock(seconds, ++m_Frame);
}

AnimationClip& LegacyAnimationTest::NewClip(const char* name, float end, std::initializer_list<float> events)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kLegacy);
    clip->GetFloatCurves().resize(1);
    AnimationClip::FloatCurve& range = clip->GetFloatCurves()[0];
    range.path = "Nothing/Here";
    range.attribute = "m_Range";
    range.classID = ClassID_Transform;
    // This curve sets the clip's range. Its slope is 1 / end, so end must be above 0; the default
    // 2 gives 0.5.
    range.curve = LinearFloat({{0.0f, 0.0f}, {end, 1.0f}});
    for (float time : events)
    {
        clip->GetEvents().emplace_back();
        clip->GetEvents().back().time = time;
        clip->GetEvents().back().functionName = "OnEvent";
    }
    // Runs last, so the clip wakes with its curves and events in place.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

Quarn::GameObject& LegacyAnimationTest::NewObject(const char* name, Transform* parent)
{
    return NewGameObject(name, parent, true);
}

Animation& LegacyAnimationTest::AddAnimation(Quarn::GameObject& gameObject, std::initializer_list<AnimationClip*> clips)
{
    Animation& animation = AddComponentOfClass<Animation>(gameObject, ClassID_Animation);
    Animation::Animations references;
    for (AnimationClip* clip : clips)
        references.push_back(PPtr<AnimationClip>(clip));
    animation.SetClips(references);
    // The guard is needed because begin() of an empty list must not be dereferenced.
    if (clips.size() != 0)
        animation.SetClip(*clips.begin());
    return animation;
}

AnimationCurve LinearFloat(std::initializer_list<std::pair<float, float> > keys)
{
    return Linear<float>(keys, 0.0f);
}

AnimationCurveVec3 LinearVector(std::initializer_list<std::pair<float, Vector3f> > keys)
{
    return Linear<Vector3f>(keys, Vector3f(0.0f, 0.0f, 0.0f));
}

AnimationCurveQuat LinearRotation(std::initializer_list<std::pair<float, Quaternionf> > keys)
{
    return Linear<Quaternionf>(keys, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
}
