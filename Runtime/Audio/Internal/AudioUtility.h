#pragma once

// Helpers the audio components share.

#include "Platform/AudioKit/AudioKit.h"

// Below the range gives the lower bound, above it the upper; a NaN is neither and stays NaN (the
// kit refuses it, so the channel keeps its last value).
template<class T>
T ClampTo(T value, T lower, T upper)
{
    if (value < lower)
        return lower;
    return value > upper ? upper : value;
}

// The clamp of the filters and reverb zones: a NaN gives the lower bound, so it never reaches a
// kit reverb, whose properties the kit takes unchecked.
template<class T>
T ClampNaNToLower(T value, T lower, T upper)
{
    if (!(value >= lower))
        return lower;
    return value > upper ? upper : value;
}

// Logs a failed kit call's text as an error; the caller goes on.
void LogKitError(AudioKit::Result result);

namespace Quarn
{
class GameObject;
}
// Whether a source's or listener's velocity updates in this loop (`loop`: 1 the fixed step, 2 the
// frame); the automatic mode (0) becomes the game object's the first time.
bool VelocityUpdateDue(int& mode, int loop, Quarn::GameObject* gameObject);
