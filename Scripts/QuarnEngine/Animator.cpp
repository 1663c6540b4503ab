/*
 * Forwards the script-side animator to the engine's internal calls and registers the animator and
 * its record types with the binding layer. State names are turned into int hashes before they
 * cross, and the shorter Play overloads fill in defaults until one three-argument call remains;
 * triggers pass their name as a string. The state and transition records hold hashes and no text,
 * so their name tests hash the given string and compare numbers. The Bind functions at the end
 * expose the same methods and fields to scripts by name.
 */
#include "Scripts/QuarnEngine/Animator.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::AnimationClip;
using QuarnEngine::AnimationInfo;
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using QuarnEngine::AnimatorTransitionInfo;
using QuarnEngine::HumanBone;
using QuarnEngine::HumanLimit;
using QuarnEngine::RuntimeAnimatorController;
using QuarnEngine::SkeletonBone;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Default start time for the Play overloads that take none. It has to agree with the text
// float.NegativeInfinity in the bindings below. Zero would not do as the marker, since it is
// itself a usable normalized time.
constexpr float kKeepPlaying = -std::numeric_limits<float>::infinity();

// Borrows the string pointer without taking a reference: the caller's Ref keeps the string alive
// during the call. The downcast is unchecked and relies on Ref<String> holding nothing but a
// String. A null Ref is passed on as it is, not rejected here.
String* Raw(const Ref<String>& text)
{
    return static_cast<String*>(text.GetObject());
}
} // namespace

// Static and free of animator state, so the records below can call it without having an animator
// at hand.
int32_t Animator::StringToHash(Ref<String> name)
{
    return ICalls::Animator_StringToHash(Raw(name));
}

// Public entry over the private string call; the split keeps the name SetTrigger for scripts and
// SetTriggerString for the internal call.
void Animator::SetTrigger(Ref<String> name)
{
    SetTriggerString(name);
}

void Animator::ResetTrigger(Ref<String> name)
{
    ResetTriggerString(name);
}

void Animator::SetTriggerString(Ref<String> name)
{
    ICalls::Animator_SetTriggerString(this, Raw(name));
}

void Animator::ResetTriggerString(Ref<String> name)
{
    ICalls::Animator_ResetTriggerString(this, Raw(name));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    return ICalls::Animator_GetCurrentAnimatorStateInfo(this, layerIndex);
}

void Animator::set_speed(float value)
{
    ICalls::Animator_set_speed(this, value);
}

// The raw pointer is cast up to System::Object* because FromObject takes the base type, then
// becomes a typed Ref again.
Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    return Ref<RuntimeAnimatorController>::FromObject(
        static_cast<System::Object*>(ICalls::Animator_get_runtimeAnimatorController(this)));
}

void Animator::Update(float deltaTime)
{
    ICalls::Animator_Update(this, deltaTime);
}

// The hash is an int32_t, so this picks the hash overload and does not call itself. Text that
// differs only in case gives another hash and so another state.
void Animator::Play(Ref<String> stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}

// Play("Run") becomes Play(hash of "Run", -1, negative infinity), the same values the bindings
// declare as defaults.
void Animator::Play(Ref<String> stateName)
{
    Play(StringToHash(stateName), -1, kKeepPlaying);
}

// Every other Play overload ends here; a change to how a state is started belongs in this one.
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    ICalls::Animator_Play(this, stateNameHash, layer, normalizedTime);
}

void Animator::Play(int32_t stateNameHash, int32_t layer)
{
    Play(stateNameHash, layer, kKeepPlaying);
}

void Animator::Play(int32_t stateNameHash)
{
    Play(stateNameHash, -1, kKeepPlaying);
}

// Every test hashes the given name again: no cache.
bool AnimatorStateInfo::IsName(Ref<String> name) const
{
    // Hashed once and compared twice. For a state with short name "Run" and path "Base.Run",
    // either text matches. get_nameHash returns only the path hash, so comparing it with the hash
    // of "Run" is a stricter test than this one.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(Ref<String> tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

// One comparison only: a transition record has no separate path hash, unlike a state record.
bool AnimatorTransitionInfo::IsName(Ref<String> name) const
{
    return Animator::StringToHash(name) == m_Name;
}

// Tests the second hash of the record, so a text that fails IsName can still match here.
bool AnimatorTransitionInfo::IsUserName(Ref<String> name) const
{
    return Animator::StringToHash(name) == m_UserName;
}

// An id of 0 means no clip and yields null at once; an id such as 42 goes to the engine on each
// call, as nothing is kept in the record.
Ref<AnimationClip> AnimationInfo::get_clip() const
{
    return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : nullptr;
}

Ref<AnimationClip> AnimationInfo::ClipInstanceToScriptingObject(int32_t instanceID)
{
    return Ref<AnimationClip>::FromObject(static_cast<System::Object*>(ICalls::AnimationInfo_ClipInstanceToScriptingObject(instanceID)));
}

// Names given here are what scripts see, so renaming a C++ method leaves scripts alone as long as
// its string stays. WrapperlessIcall marks the methods that go straight to an internal call.
OXBIND_DEFINE_CLASS(QuarnEngine, Animator)
void Animator::Bind(ClassBuilder<Animator>& c)
{
    c.Method("StringToHash", &Animator::StringToHash).Attribute<WrapperlessIcall>();
    c.Method("SetTrigger", &Animator::SetTrigger);
    c.Method("ResetTrigger", &Animator::ResetTrigger);
    c.Method("SetTriggerString", &Animator::SetTriggerString, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("ResetTriggerString", &Animator::ResetTriggerString, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo).Attribute<WrapperlessIcall>();
    c.Method("set_speed", &Animator::set_speed).Attribute<WrapperlessIcall>();
    c.Property("runtimeAnimatorController", &Animator::get_runtimeAnimatorController).AccessorAttribute<WrapperlessIcall>();
    c.Method("Update", &Animator::Update).Attribute<WrapperlessIcall>();
    // Overload selects one of five functions named Play; a plain &Animator::Play would be
    // ambiguous. Parameter positions count from 0, so 1 is the layer and 2 the normalized time.
    c.Method("Play", Overload<void(Ref<String>, int32_t, float), Animator>(&Animator::Play))
        .ParameterAttribute<Internal::DefaultValueAttribute>(1, "-1")
        .ParameterAttribute<Internal::DefaultValueAttribute>(2, "float.NegativeInfinity");
    c.Method("Play", Overload<void(Ref<String>), Animator>(&Animator::Play)).Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("Play", Overload<void(int32_t, int32_t, float), Animator>(&Animator::Play))
        .Attribute<WrapperlessIcall>()
        .ParameterAttribute<Internal::DefaultValueAttribute>(1, "-1")
        .ParameterAttribute<Internal::DefaultValueAttribute>(2, "float.NegativeInfinity");
    c.Method("Play", Overload<void(int32_t, int32_t), Animator>(&Animator::Play)).Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("Play", Overload<void(int32_t), Animator>(&Animator::Play)).Attribute<Internal::ExcludeFromDocsAttribute>();
}

// The fields are public in C++ but registered as private, which leaves scripts the read-only
// properties and the two name tests.
OXBIND_DEFINE_STRUCT(QuarnEngine, AnimatorStateInfo)
void AnimatorStateInfo::Bind(ClassBuilder<AnimatorStateInfo>& c)
{
    c.Field("m_Name", &AnimatorStateInfo::m_Name, Access::Private);
    c.Field("m_Path", &AnimatorStateInfo::m_Path, Access::Private);
    c.Field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime, Access::Private);
    c.Field("m_Length", &AnimatorStateInfo::m_Length, Access::Private);
    c.Field("m_Tag", &AnimatorStateInfo::m_Tag, Access::Private);
    c.Field("m_Loop", &AnimatorStateInfo::m_Loop, Access::Private);
    c.Method("IsName", &AnimatorStateInfo::IsName);
    c.Property("nameHash", &AnimatorStateInfo::get_nameHash);
    c.Property("normalizedTime", &AnimatorStateInfo::get_normalizedTime);
    c.Property("length", &AnimatorStateInfo::get_length);
    c.Property("tagHash", &AnimatorStateInfo::get_tagHash);
    c.Method("IsTag", &AnimatorStateInfo::IsTag);
    c.Property("loop", &AnimatorStateInfo::get_loop);
}

// Scripts get the hashes through nameHash and userNameHash, so they can store a hash and compare
// ints without hashing a string on each test.
OXBIND_DEFINE_STRUCT(QuarnEngine, AnimatorTransitionInfo)
void AnimatorTransitionInfo::Bind(ClassBuilder<AnimatorTransitionInfo>& c)
{
    c.Field("m_Name", &AnimatorTransitionInfo::m_Name, Access::Private);
    c.Field("m_UserName", &AnimatorTransitionInfo::m_UserName, Access::Private);
    c.Field("m_NormalizedTime", &AnimatorTransitionInfo::m_NormalizedTime, Access::Private);
    c.Method("IsName", &AnimatorTransitionInfo::IsName);
    c.Method("IsUserName", &AnimatorTransitionInfo::IsUserName);
    c.Property("nameHash", &AnimatorTransitionInfo::get_nameHash);
    c.Property("userNameHash", &AnimatorTransitionInfo::get_userNameHash);
    c.Property("normalizedTime", &AnimatorTransitionInfo::get_normalizedTime);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, AnimationInfo)
void AnimationInfo::Bind(ClassBuilder<AnimationInfo>& c)
{
    // The id is bound as a private field, and scripts reach the clip through the property, which
    // does the zero check.
    c.Field("m_ClipInstanceID", &AnimationInfo::m_ClipInstanceID, Access::Private);
    c.Field("m_Weight", &AnimationInfo::m_Weight, Access::Private);
    c.Property("clip", &AnimationInfo::get_clip);
    c.Property("weight", &AnimationInfo::get_weight);
    c.Method("ClipInstanceToScriptingObject", &AnimationInfo::ClipInstanceToScriptingObject, Access::Private)
        .Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_STRUCT(QuarnEngine, SkeletonBone)
void SkeletonBone::Bind(ClassBuilder<SkeletonBone>& c)
{
    c.Field("name", &SkeletonBone::name);
    c.Field("position", &SkeletonBone::position);
    c.Field("rotation", &SkeletonBone::rotation);
    c.Field("scale", &SkeletonBone::scale);
    c.Field("transformModified", &SkeletonBone::transformModified);
}

// All five fields are private and no property is bound, so scripts can carry this record inside a
// HumanBone but not read its parts by name.
OXBIND_DEFINE_STRUCT(QuarnEngine, HumanLimit)
void HumanLimit::Bind(ClassBuilder<HumanLimit>& c)
{
    c.Field("m_Min", &HumanLimit::m_Min, Access::Private);
    c.Field("m_Max", &HumanLimit::m_Max, Access::Private);
    c.Field("m_Center", &HumanLimit::m_Center, Access::Private);
    c.Field("m_AxisLength", &HumanLimit::m_AxisLength, Access::Private);
    c.Field("m_UseDefaultValues", &HumanLimit::m_UseDefaultValues, Access::Private);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, HumanBone)
void HumanBone::Bind(ClassBuilder<HumanBone>& c)
{
    // The two names go through properties with getter and setter, while limit is bound as a public
    // field and can be written directly.
    c.Field("m_BoneName", &HumanBone::m_BoneName, Access::Private);
    c.Field("m_HumanName", &HumanBone::m_HumanName, Access::Private);
    c.Field("limit", &HumanBone::limit);
    c.Property("boneName", &HumanBone::get_boneName, &HumanBone::set_boneName);
    c.Property("humanName", &HumanBone::get_humanName, &HumanBone::set_humanName);
}
