#pragma once
// The animator component's internal calls, in script words. They live in a unit of their own: the
// engine's animator header and the script headers both claim QuarnEngine::Animation (a namespace
// there, the legacy component's class here), so no unit includes both. AnimationBindings.cpp
// registers them.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ICallString;

// The receiver is the animator's proxy: null or destroyed raises the script's null-reference exception.
void Animator_CUSTOM_Play(ScriptingObject* self, int32_t stateNameHash, int32_t layer, float normalizedTime);
void Animator_CUSTOM_SetTriggerString(ScriptingObject* self, ICallString name);
void Animator_CUSTOM_ResetTriggerString(ScriptingObject* self, ICallString name);
void Animator_Set_Custom_PropSpeed(ScriptingObject* self, float value);
void Animator_CUSTOM_Update(ScriptingObject* self, float deltaTime);
AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(ScriptingObject* self, int32_t layerIndex);
ScriptingObject* Animator_Get_Custom_PropRuntimeAnimatorController(ScriptingObject* self);
