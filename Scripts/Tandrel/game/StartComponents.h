// Tandrel.ApplicationTargetFramerate (the engine's target frame rate at awake) and
// Tandrel.FirstStartLevelOnStart (the first level starts at Start, after every object awoke).
#pragma once

#include <cstdint>

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Tandrel
{
class ApplicationTargetFramerate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ApplicationTargetFramerate, QuarnEngine::MonoBehaviour)
public:
    int32_t targetFramerate = 1000;

private:
    void Awake();
};

class FirstStartLevelOnStart : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(FirstStartLevelOnStart, QuarnEngine::MonoBehaviour)
private:
    void Start();
};
} // namespace Tandrel
