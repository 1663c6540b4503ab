// The state-machine animator as scripts drive it (play a state, triggers, speed, a step by hand, the
// current state of a layer, the controller, the name hash) and the records it answers with: state,
// transition and clip records matched by name hash, and the humanoid description records.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct AnimatorStateInfo;

class Animator : public Behaviour
{
    OXBIND_CLASS(Animator, Behaviour)
public:
    // CRC-32 of the name's UTF-8 bytes as int; 0 for null.
    static int32_t StringToHash(Ref<System::String> name);

    // A name no parameter has, or one of another type, changes nothing and is logged.
    void SetTrigger(Ref<System::String> name);
    void ResetTrigger(Ref<System::String> name);
    // All zero without a controller or for a layer the animator lacks.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    void set_speed(float value);
    Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
    // Evaluates this animator at once.
    void Update(float deltaTime);

    // Layer -1: the layer that holds the state; negative infinity: a layer already playing it is left
    // alone. The jump takes effect at the animator's next update.
    void Play(Ref<System::String> stateName, int32_t layer, float normalizedTime);
    void Play(Ref<System::String> stateName);
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    void Play(int32_t stateNameHash, int32_t layer);
    void Play(int32_t stateNameHash);

private:
    void SetTriggerString(Ref<System::String> name);
    void ResetTriggerString(Ref<System::String> name);
};

struct AnimatorStateInfo
{
    int32_t m_Name = 0;
    int32_t m_Path = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;

    // Against both the name hash and the path hash.
    bool IsName(Ref<System::String> name) const;
    int32_t get_nameHash() const { return m_Path; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    int32_t get_tagHash() const { return m_Tag; }
    bool IsTag(Ref<System::String> tag) const;
    bool get_loop() const { return m_Loop != 0; }

    OXBIND_STRUCT(AnimatorStateInfo)
};

struct AnimatorTransitionInfo
{
    int32_t m_Name = 0;
    int32_t m_UserName = 0;
    float m_NormalizedTime = 0.0f;

    bool IsName(Ref<System::String> name) const;
    bool IsUserName(Ref<System::String> name) const;
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }

    OXBIND_STRUCT(AnimatorTransitionInfo)
};

struct AnimationInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;

    // Null for an id of 0, without asking the engine.
    Ref<AnimationClip> get_clip() const;
    float get_weight() const { return m_Weight; }

    OXBIND_STRUCT(AnimationInfo)

private:
    static Ref<AnimationClip> ClipInstanceToScriptingObject(int32_t instanceID);
};

struct SkeletonBone
{
    Ref<System::String> name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified = 0;

    OXBIND_STRUCT(SkeletonBone)
};

struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength = 0.0f;
    int32_t m_UseDefaultValues = 0;

    OXBIND_STRUCT(HumanLimit)
};

struct HumanBone
{
    Ref<System::String> m_BoneName;
    Ref<System::String> m_HumanName;
    HumanLimit limit;

    Ref<System::String> get_boneName() const { return m_BoneName; }
    void set_boneName(Ref<System::String> value) { m_BoneName = value; }
    Ref<System::String> get_humanName() const { return m_HumanName; }
    void set_humanName(Ref<System::String> value) { m_HumanName = value; }

    OXBIND_STRUCT(HumanBone)
};
} // namespace QuarnEngine
