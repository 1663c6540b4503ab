// Small one-job components: an animator kept moving during a pause (all pauses or one named) or
// evaluated when enabled, a camera's transparency sort mode held, and the target frame rate by
// device class. Un-prefixed where the framework's older components are.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

using Oxbind::Ref;

class ForceAnimatorUpdateInPause : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ForceAnimatorUpdateInPause, QuarnEngine::MonoBehaviour)
public:
    bool allPause = true;
    Ref<System::String> pauseName = System::String::New("Default");
    Ref<QuarnEngine::Animator> animator;

private:
    void Update();
};

class ForceAnimatorUpdateOnEnable : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ForceAnimatorUpdateOnEnable, QuarnEngine::MonoBehaviour)
    Ref<QuarnEngine::Animator> animator;

    void Awake();
    void OnEnable();
};

namespace vx
{
class vxTransparencySortMode : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTransparencySortMode, QuarnEngine::MonoBehaviour)
public:
    QuarnEngine::TransparencySortMode transparencySortMode = QuarnEngine::TransparencySortMode::Orthographic;

private:
    void Update();
};
} // namespace vx

class SetApplicationTargetFramerate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SetApplicationTargetFramerate, QuarnEngine::MonoBehaviour)
public:
    int32_t highEndTargetFramerate = 60;
    int32_t lowEndTargetFramerate = 60;

private:
    void Awake();
};
