// QuarnEngine.Animation, AnimationClip and AnimationState: legacy playback by name, the states of a
// component (one script object per native state), clip lengths; the clip of an animation record;
// the animator's name hash; and the registrars of the animator component's calls (AnimatorCalls.cpp).
#include <cstddef>
#include <string>

#include "Classes/Native/AnimatorCalls.h"
#include "Classes/Native/BindingSignature.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/kinetra/CRC32.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Animator.h"

// The animator's state record crosses by value: the engine's words are the script's.
template<>
struct ScriptValueOf<AnimatorStateInfo>
{
    using Type = QuarnEngine::AnimatorStateInfo;
};
static_assert(sizeof(AnimatorStateInfo) == sizeof(QuarnEngine::AnimatorStateInfo) &&
              offsetof(AnimatorStateInfo, m_Path) == offsetof(QuarnEngine::AnimatorStateInfo, m_Path) &&
              offsetof(AnimatorStateInfo, m_NormalizedTime) == offsetof(QuarnEngine::AnimatorStateInfo, m_NormalizedTime) &&
              offsetof(AnimatorStateInfo, m_Length) == offsetof(QuarnEngine::AnimatorStateInfo, m_Length) &&
              offsetof(AnimatorStateInfo, m_Tag) == offsetof(QuarnEngine::AnimatorStateInfo, m_Tag) &&
              offsetof(AnimatorStateInfo, m_Loop) == offsetof(QuarnEngine::AnimatorStateInfo, m_Loop),
              "the script's AnimatorStateInfo is not laid out as the engine's");

namespace
{
using AnimationSelf = ReadOnlyScriptingObjectOfType<Animation>;
using ClipSelf = ReadOnlyScriptingObjectOfType<AnimationClip>;
using StateSelf = ScriptingObjectWithIntPtrField<AnimationState>;

ScriptingObject* StateObject(AnimationState* state)
{
    return state != nullptr ? Scripting::TrackedReferenceBaseToScriptingObjectImpl(state, QuarnEngine::AnimationState::StaticClass())
                            : nullptr;
}

AnimationState& StateOf(StateSelf self)
{
    AnimationState* state = self.GetPtr();
    if (state == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *state;
}

// ---- The component --------------------------------------------------------------------------------

ScriptingObject* Animation_Get_Custom_PropClip(AnimationSelf self)
{
    AnimationClip* clip = self.GetReference().GetClip();
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}

bool Animation_CUSTOM_Play(AnimationSelf self, ICallString animation, int mode)
{
    Animation& component = self.GetReference();
    return component.Play(animation.AsUTF8(), mode);
}

ScriptingObject* Animation_CUSTOM_GetState(AnimationSelf self, ICallString name)
{
    Animation& component = self.GetReference();
    return StateObject(component.GetState(name.AsUTF8()));
}

ScriptingObject* Animation_CUSTOM_GetStateAtIndex(AnimationSelf self, int32_t index)
{
    Animation& component = self.GetReference();
    if (index < 0 || index >= component.GetStateCount())
        Scripting::RaiseMonoException("Animation State out of bounds!");
    return StateObject(component.GetStateAtIndex(index));
}

int32_t Animation_CUSTOM_GetStateCount(AnimationSelf self)
{
    return self.GetReference().GetStateCount();
}

float AnimationClip_Get_Custom_PropLength(ClipSelf self)
{
    return self.GetReference().GetLength();
}

// ---- States ---------------------------------------------------------------------------------------

void AnimationState_Set_Custom_PropNormalizedTime(StateSelf self, float value)
{
    AnimationState& state = StateOf(self);
    state.SetTime(value * state.GetLength());
}

void AnimationState_Set_Custom_PropSpeed(StateSelf self, float value)
{
    StateOf(self).SetSpeed(value);
}

float AnimationState_Get_Custom_PropLength(StateSelf self)
{
    return StateOf(self).GetLength();
}

ScriptingString* AnimationState_Get_Custom_PropName(StateSelf self)
{
    const std::string& name = StateOf(self).GetName();
    return scripting_string_new(name.c_str(), unsigned(name.size()));
}

// ---- Records and the name hash --------------------------------------------------------------------

// No test that the object is a clip: the record only ever holds clips.
ScriptingObject* AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    Object* clip = PPtr<Object>(instanceID);
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}

// The standard CRC-32 of the UTF-8 bytes up to the first NUL, as int; 0 for null.
int32_t Animator_CUSTOM_StringToHash(ICallString name)
{
    if (name.IsNull())
        return 0;
    return int32_t(kinetra::CRC32(name.AsUTF8().c_str()));
}
} // namespace

QUARN_ICALLS_ANIMATION(QUARN_DEFINE_ICALL_REGISTRAR)
