// Apart from the scene's wiring: the engine's animator header and the scripts' headers cannot meet
// in one file (both name QuarnEngine::Animation).

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/GameScene.h"

Behaviour& NewSceneAnimator(AnimatorController* controller, bool unscaledTime)
{
    Animator& animator = NewBuilderObject<Animator>(ClassID_Animator);
    animator.SetRuntimeAnimatorController(controller);
    animator.SetUpdateMode(unscaledTime ? Animator::kUpdateUnscaledTime : Animator::kUpdateNormal);
    return animator;
}
