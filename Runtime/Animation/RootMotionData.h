#pragma once

// The animator's root motion of one update, handed to rigid bodies with "OnAnimatorMoveBuiltin";
// the receiver that applies it sets the applied flag.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 1.0F;
    bool didApply = false;
};
