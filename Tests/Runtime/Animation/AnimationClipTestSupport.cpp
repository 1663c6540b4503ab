/*
 * Gives clip tests a running engine, clips whose content is known in advance, and records of what
 * reached a probe object. SetUp registers the probe's message handler, starts the engine and
 * empties the records; TearDown drops the callback and the observed clip before the user lists and
 * the engine go. When a clip sends its change message, the handler notes the receiver and the
 * range of the observed clip in a static list that the tests read back. The curve builders derive
 * values and slopes from the key times alone, so a list of times fixes a whole curve.
 */
#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// Runs while the message is being delivered, so the stored range is the one the clip gives at that
// moment; a test can tell from it whether the clip had already dropped its old range. With no
// observed clip the range stays (0, 0).
void RecordMotionUser(Object* receiver, int, MessageData&)
{
    MotionUserCall call{receiver->GetInstanceID(), {0.0f, 0.0f}};
    if (ObservedClip() != nullptr)
        call.range = ObservedClip()->GetRange();
    MotionUserCalls().push_back(call);
}

void RegisterMotionUserMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyMotion, &RecordMotionUser, 0);
}

template<class T>
T ValueAt(float time);
template<>
float ValueAt<float>(float time)
{
    // Below 0.5 the value is negative: time 0 gives -1, time 0.75 gives 0.5.
    return 2.0f * time - 1.0f;
}
template<>
Vector3f ValueAt<Vector3f>(float time)
{
    return Vector3f(time, -time, 0.5f * time);
}
template<>
Quaternionf ValueAt<Quaternionf>(float time)
{
    const float half = 0.5f * time;
    // A turn of `time` radians about y. Since sin² + cos² is 1, the quaternion has unit length for
    // whatever time is given.
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

template<class T>
AnimationCurveTpl<T> CurveAt(std::initializer_list<float> times)
{
    std::vector<KeyframeTpl<T> > keys;
    for (float time : times)
    {
        KeyframeTpl<T> key(time, ValueAt<T>(time));
        // The slopes are not the derivative but the same function at a quarter and at half of the
        // time, so the two differ at non-zero times. A float key at 1.5 has value 2, in slope
        // -0.25 and out slope 0.5.
        key.inSlope = ValueAt<T>(0.25f * time);
        key.outSlope = ValueAt<T>(0.5f * time);
        keys.push_back(key);
    }
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}
} // namespace

std::vector<MotionUserCall>& MotionUserCalls()
{
    // Static, so the list outlives each test; SetUp has to empty it or one test would count
    // another's calls.
    static std::vector<MotionUserCall> calls;
    return calls;
}

AnimationClip*& ObservedClip()
{
    // Handed out by reference so that a test can assign the pointer through the call.
    static AnimationClip* clip = nullptr;
    return clip;
}

void AnimationClipTest::SetUp()
{
    LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterMotionUserMessages);
    m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_Light}));
    MotionUserCalls().clear();
    ObservedClip() = nullptr;
    FiredAnimationEvents().clear();
}

void AnimationClipTest::TearDown()
{
    // The callback belongs to the class and not to one clip, so it would stay installed for the
    // next test if it were left set.
    AnimationClip::SetDidModifyClipCallback(nullptr);
    // The message handler reads through this pointer, so it is cleared before the teardown below
    // can destroy the clip.
    ObservedClip() = nullptr;
    // A user's list goes before its owner does, as it would inside the owner.
    m_UserLists.clear();
    m_Engine.reset();
}

AnimationClip& AnimationClipTest::NewClip(const char* name)
{
    // The clip is returned without being awakened. Callers fill it first and then call
    // AwakeFromLoad, which settles the range.
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(name);
    return *clip;
}

Object& AnimationClipTest::NewMotionUser(AnimationClip& clip)
{
    Object* user = Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked);
    // Held by pointer, so a list keeps its address when the vector grows; the clip is linked to
    // that very list.
    m_UserLists.push_back(std::make_unique<UserList>(user));
    clip.AddUser(*m_UserLists.back());
    return *user;
}

AnimationCurveQuat RotationCurve(std::initializer_list<float> times, int preInfinity, int postInfinity)
{
    AnimationCurveQuat curve = CurveAt<Quaternionf>(times);
    curve.SetPreInfinity(preInfinity);
    curve.SetPostInfinity(postInfinity);
    return curve;
}

AnimationCurveVec3 VectorCurve(std::initializer_list<float> times)
{
    return CurveAt<Vector3f>(times);
}

AnimationCurve FloatCurveOf(std::initializer_list<float> times)
{
    return CurveAt<float>(times);
}

void FillClip(AnimationClip& clip)
{
    // These settings all differ from those of a new clip (legacy type, high quality on, rate 60,
    // wrap mode 0, empty bounds), so a value that got lost shows up.
    clip.SetAnimationType(AnimationClip::kGeneric);
    clip.SetUseHighQualityCurve(false);
    clip.SetSampleRate(30);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    clip.GetRotationCurves().resize(2);
    clip.GetRotationCurves()[0].path = "Hips";
    // Different settings before and after the keys, while the second rotation curve keeps equal
    // ones; swapping the two would be noticed here.
    clip.GetRotationCurves()[0].curve = RotationCurve({0.0f, 0.5f, 1.25f}, 1, 0);
    clip.GetRotationCurves()[1].path = "Hips/Spine";
    clip.GetRotationCurves()[1].curve = RotationCurve({0.25f, 2.0f});
    clip.GetPositionCurves().resize(1);
    clip.GetPositionCurves()[0].path = "Hips";
    clip.GetPositionCurves()[0].curve = VectorCurve({0.0f, 1.0f});
    clip.GetScaleCurves().resize(1);
    clip.GetScaleCurves()[0].path = "Hips/Spine/Chest";
    clip.GetScaleCurves()[0].curve = VectorCurve({0.5f});
    clip.GetFloatCurves().resize(1);
    AnimationClip::FloatCurve& floats = clip.GetFloatCurves()[0];
    floats.path = "Lamp";
    floats.attribute = "m_Intensity";
    floats.classID = 108;
    // Just an id: nothing in this function creates an object for it, nor for the other references
    // below.
    floats.script = PPtr<MonoScript>(1234);
    floats.curve = FloatCurveOf({0.0f, 0.75f, 1.5f});
    clip.GetPPtrCurves().resize(1);
    AnimationClip::PPtrCurve& references = clip.GetPPtrCurves()[0];
    references.path = "Sprite";
    references.attribute = "m_Sprite";
    references.classID = 212;
    references.curve.resize(2);
    references.curve[0].time = 0.0f;
    references.curve[0].value = PPtr<Object>(42);
    references.curve[1].time = 1.0f;
    references.curve[1].value = PPtr<Object>(44);

    clip.GetEvents().resize(2);
    clip.GetEvents()[0].time = 0.1f;
    clip.GetEvents()[0].functionName = "Step";
    clip.GetEvents()[0].stringParameter = "left";
    clip.GetEvents()[0].intParameter = 3;
    clip.GetEvents()[1].time = 0.9f;
    clip.GetEvents()[1].functionName = "Land";
    clip.GetEvents()[1].objectReferenceParameter = PPtr<Object>(46);
    clip.GetEvents()[1].floatParameter = 0.5f;
    clip.GetEvents()[1].messageOptions = 1;

    AnimationClipBindingConstant& bindings = clip.GetBindingConstant();
    bindings.genericBindings.resize_initialized(2);
    bindings.genericBindings[0].path = 0x12345678u;
    bindings.genericBindings[0].attribute = 2;
    bindings.genericBindings[0].classID = 4;
    bindings.genericBindings[1].path = 7;
    bindings.genericBindings[1].attribute = 0xABCDEF01u;
    bindings.genericBindings[1].script = PPtr<Object>(48);
    bindings.genericBindings[1].classID = 114;
    bindings.genericBindings[1].customType = 24;
    bindings.genericBindings[1].isPPtrCurve = 1;
    bindings.pptrCurveMapping.push_back(PPtr<Object>(50));

    using namespace kinetra::animation;
    // The muscle clip and its arrays are built in the clip's own allocator, so they live as long
    // as its blocks do and are not deleted one by one.
    kinetra::memory::ChainedAllocator& arena = clip.GetClipAllocator();
    ClipMuscleConstant* muscle = arena.Construct<ClipMuscleConstant>(16);
    muscle->m_StartTime = 0.5f;
    muscle->m_StopTime = 2.0f;
    muscle->m_IndexArray[0] = 1;
    muscle->m_DeltaPose.m_DoFArray[51] = 0.25f;
    muscle->m_MotionStopX.t = math::float4(1, 0, 2, 0);
    Clip* curves = arena.Construct<Clip>();
    // One frame at time 0 keying the streamed curve (the last word is its constant term).
    curves->m_StreamedClip.dataSize = 7;
    curves->m_StreamedClip.data = arena.ConstructArray<uint32_t>(7);
    curves->m_StreamedClip.data[1] = 1;
    curves->m_StreamedClip.data[6] = 99;
    // One streamed, one dense and one constant curve make three values. The layout and the delta
    // array below are sized 3 to match, so these counts change together.
    curves->m_StreamedClip.curveCount = 1;
    curves->m_DenseClip.m_FrameCount = 1;
    curves->m_DenseClip.m_CurveCount = 1;
    curves->m_DenseClip.m_SampleRate = 30;
    // Frames times curves: 1 × 1.
    curves->m_DenseClip.m_SampleArraySize = 1;
    curves->m_DenseClip.m_SampleArray = arena.ConstructArray<float>(1);
    curves->m_DenseClip.m_SampleArray[0] = 0.125f;
    curves->m_ConstantClip.curveCount = 1;
    curves->m_ConstantClip.data = arena.ConstructArray<float>(1);
    curves->m_ConstantClip.data[0] = -1.0f;
    kinetra::ValueArrayConstant* layout = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, 3, arena);
    // The ids become 500, 501 and 502, one per value.
    for (uint32_t i = 0; i < 3; ++i)
        layout->m_ValueArray[i].m_ID = 500 + i;
    curves->m_Binding = layout;
    muscle->m_Clip = curves;
    muscle->m_ValueArrayDeltaCount = 3;
    muscle->m_ValueArrayDelta = arena.ConstructArray<ValueDelta>(3);
    muscle->m_ValueArrayDelta[2].m_Start = 6;
    // The size is stated, not computed. It must not be 0, or GetRuntimeAsset gives null even
    // though the muscle clip is set.
    clip.SetMuscleClip(muscle, 1800);
}
