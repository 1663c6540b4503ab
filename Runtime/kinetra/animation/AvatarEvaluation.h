#pragma once
// The avatar steps around the layer evaluation of one animator: the root accumulation at the end of
// the forward pass, then for a human the retargeting with foot IK set-up, full-body IK and the final
// local pose of the avatar skeleton. Nothing here allocates; steps that need a controller or a human
// do nothing without one. The whole-pose conversions between values and skeleton poses that the
// write step uses are declared with the binding constant (ControllerBindingConstant.h).

namespace kinetra
{
namespace animation
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;

// m_AvatarX composed with the frame's root delta (its translation scaled by the human's scale for a
// human); nothing for an avatar with neither a human nor a root-motion bone.
void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                     AvatarWorkspace* workspace);

// The body and full human poses retargeted onto the human skeleton (the result in the full pose),
// then the feet goals set up when the workspace asks for foot IK.
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                            AvatarWorkspace* workspace, const ControllerConstant* controller);

// One foot's goal of the full pose fully driven by IK, held near the previous foot when the input
// stabilises the feet, and set apart by the human's feet spacing. A time step of 0 keeps the
// previous foot.
void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace,
                 AvatarOutput& output);

// Full-body IK when the full pose requests any; the goals of both feet are remembered and the
// pose's IK requests cleared either way.
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller);

// The output skeleton pose: the avatar's pose, its root at m_AvatarX, and the human bones from the
// twist-corrected human pose placed under the avatar's chain down to the human root. The controller
// is not read.
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace, const ControllerConstant* controller);
} // namespace animation
} // namespace kinetra
