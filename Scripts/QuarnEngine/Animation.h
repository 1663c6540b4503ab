// Legacy animation as scripts see it: the Animation component with its states and state enumerator,
// clips, the curve handle over a native curve, the key record, and the event record handle that the
// engine passes to event methods. Playback, event firing and curve evaluation are native.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/TrackedReference.h"

namespace QuarnEngine
{
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    StopAll = 4
};

class Motion : public Object
{
    OXBIND_CLASS(Motion, Object)
};

class AnimationClip : public Motion
{
    OXBIND_CLASS(AnimationClip, Motion)
public:
    float get_length();
};

class RuntimeAnimatorController : public Object
{
    OXBIND_CLASS(RuntimeAnimatorController, Object)
};

// A state of an Animation component; the engine keeps one script object per native state.
class AnimationState : public TrackedReference
{
    OXBIND_CLASS(AnimationState, TrackedReference)
public:
    // The state's time becomes value × its length.
    void set_normalizedTime(float value);
    void set_speed(float value);
    float get_length();
    Ref<System::String> get_name();
};

class Animation : public Behaviour, public System::Collections::IEnumerable
{
    OXBIND_CLASS(Animation, Behaviour)
public:
    // Walks the states by index, reading the count again on every step; used once (no reset).
    class Enumerator : public System::Object, public System::Collections::IEnumerator
    {
        OXBIND_CLASS(Enumerator, System::Object)
    public:
        explicit Enumerator(Ref<Animation> outer) : m_Outer(outer) {}
        Ref<System::Object> get_Current() override;
        bool MoveNext() override;
        void Reset() override;

        Ref<Animation> m_Outer;
        int32_t m_CurrentIndex = -1;
    };

    Ref<AnimationClip> get_clip();
    bool Play(Ref<System::String> animation, PlayMode mode);
    bool Play(Ref<System::String> animation);
    // The indexer by name.
    Ref<AnimationState> get_Item(Ref<System::String> name);
    Ref<System::Collections::IEnumerator> GetEnumerator() override;

    // Internal to the assembly in the interface.
    Ref<AnimationState> GetState(Ref<System::String> name);
    Ref<AnimationState> GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
};

// One key of a curve, in the engine's key layout.
struct Keyframe
{
    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;

    OXBIND_STRUCT(Keyframe)
};

// Owns a native curve from construction until finalisation.
class AnimationCurve : public System::Object
{
    OXBIND_CLASS(AnimationCurve, System::Object)
public:
    // A copy of the keys, sorted by time (null: no keys).
    explicit AnimationCurve(Ref<Oxbind::Array<Keyframe>> keys);
    AnimationCurve();
    // The native curve; the engine reads it in place.
    void* m_Ptr = nullptr;

    // The collector's finaliser; callable directly where a test stands in for the collector.
    void Finalize() override;

private:
    void Init(Ref<Oxbind::Array<Keyframe>> keys);
    void Cleanup();
};

// A handle on a native event record: one a script made (and owns), or the clip's own record that the
// engine hands to an event method for the length of the call.
class AnimationEvent : public System::Object
{
    OXBIND_CLASS(AnimationEvent, System::Object)
public:
    AnimationEvent();
    void* m_Ptr = nullptr;
    int32_t m_OwnsData = 0;

    Ref<System::String> get_data();
    void set_data(Ref<System::String> value);
    Ref<System::String> get_stringParameter();
    void set_stringParameter(Ref<System::String> value);
    float get_floatParameter();
    void set_floatParameter(float value);
    int32_t get_intParameter();
    void set_intParameter(int32_t value);
    Ref<QuarnEngine::Object> get_objectReferenceParameter();
    void set_objectReferenceParameter(Ref<QuarnEngine::Object> value);
    Ref<System::String> get_functionName();
    void set_functionName(Ref<System::String> value);
    float get_time();
    void set_time(float value);
    SendMessageOptions get_messageOptions();
    void set_messageOptions(SendMessageOptions value);
    Ref<AnimationState> get_animationState();

    void Finalize() override;

private:
    void Create();
    void Destroy();
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::PlayMode)
