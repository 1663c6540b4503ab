// QuarnEngine.Time: the time manager's frame values, read through internal calls each time.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class Time : public System::Object
{
    OXBIND_CLASS(Time, System::Object)
public:
    // Game time, advancing by the time scale.
    static float get_time();
    // The current step: the frame's, or the fixed step inside FixedUpdate (scaled).
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    // 0 to 100; the engine logs anything else and keeps the scale.
    static void set_timeScale(float value);
    static float get_realtimeSinceStartup();
};
} // namespace QuarnEngine
