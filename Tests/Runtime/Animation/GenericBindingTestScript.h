#pragma once

// The script class the generic binding tests animate. It lives in its own unit: the script headers'
// class QuarnEngine::Animation and the engine's namespace of that name cannot meet in one.

#include <cstdint>

#include "Runtime/Mono/MonoBehaviour.h"

namespace GenericBindingTests
{
// The fields of one instance of the class, as the tests read and write them.
struct AnimatedFields
{
    float& speed;
    bool& flag;
    int32_t& wakes;
    bool HasTarget() const { return *hasTarget; }
    const bool* hasTarget;
};

// Registers "Assembly-CSharp.dll" with the class (once per process).
void RegisterAnimatedAssembly();
ScriptingClass* AnimatedClass();
AnimatedFields AnimatedOf(MonoBehaviour& script);
} // namespace GenericBindingTests
