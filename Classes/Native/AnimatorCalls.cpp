#include "Classes/Native/AnimatorCalls.h"

#include <string>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
Animator& AnimatorOf(ScriptingObject* self)
{
    return ReadOnlyScriptingObjectOfType<Animator>(self).GetReference();
}

// A null name hashes as the empty one (0) and is reported as ''.
std::string NameOf(const ICallString& name)
{
    return name.IsNull() ? std::string() : name.AsUTF8();
}
} // namespace

// The engine takes the layer first; no transition, so both transition times are 0.
void Animator_CUSTOM_Play(ScriptingObject* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    AnimatorOf(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime, 0.0f, 0.0f);
}

void Animator_CUSTOM_SetTriggerString(ScriptingObject* self, ICallString name)
{
    AnimatorOf(self).SetTriggerString(NameOf(name).c_str());
}

void Animator_CUSTOM_ResetTriggerString(ScriptingObject* self, ICallString name)
{
    AnimatorOf(self).ResetTriggerString(NameOf(name).c_str());
}

void Animator_Set_Custom_PropSpeed(ScriptingObject* self, float value)
{
    AnimatorOf(self).SetSpeed(value);
}

void Animator_CUSTOM_Update(ScriptingObject* self, float deltaTime)
{
    AnimatorOf(self).Update(deltaTime);
}

// Zeros first, so a refused layer (or no controller) gives zeros.
AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(ScriptingObject* self, int32_t layerIndex)
{
    AnimatorStateInfo info = {};
    AnimatorOf(self).GetAnimatorStateInfo(layerIndex, true, info);
    return info;
}

ScriptingObject* Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObject* self)
{
    RuntimeAnimatorController* controller = AnimatorOf(self).GetRuntimeAnimatorController();
    return controller != nullptr ? Scripting::ScriptingWrapperFor(controller) : nullptr;
}
