#include "Runtime/kinetra/animation/AvatarEvaluation.h"

#include "Runtime/kinetra/animation/EvaluationRecords.h"

namespace kinetra
{
namespace animation
{
void EvaluateAvatarX(const AvatarConstant*, const AvatarInput*, AvatarOutput*, AvatarMemory*, AvatarWorkspace*)
{
}

void EvaluateAvatarRetarget(const AvatarConstant*, const AvatarInput*, AvatarOutput*, AvatarMemory*, AvatarWorkspace*,
                            const ControllerConstant*)
{
}

void SetIKOnFeet(bool, const AvatarConstant&, const AvatarInput&, AvatarMemory&, AvatarWorkspace&, AvatarOutput&)
{
}

void EvaluateAvatarIK(const AvatarConstant*, const AvatarInput*, AvatarOutput*, AvatarMemory*, AvatarWorkspace*, const ControllerConstant*)
{
}

void EvaluateAvatarEnd(const AvatarConstant*, const AvatarInput*, AvatarOutput*, AvatarMemory*, AvatarWorkspace*, const ControllerConstant*)
{
}
} // namespace animation
} // namespace kinetra
