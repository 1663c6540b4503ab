/*
 * Builds the clip first and then a controller whose one state points at it, since the state needs
 * the clip to exist. The build checks are non-fatal expectations, so a failed build marks the
 * running test as failed and a controller still comes back.
 */
#include "Tests/Support/OneStateController.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

AnimatorController& NewOneStateController(const char* stateName, const std::vector<ClipBuilder::Binding>& bindings,
                                          const ClipBuilder::Settings& settings)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(stateName);
    EXPECT_TRUE(ClipBuilder::BuildInto(*clip, bindings, settings));

    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("OneState");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, ControllerBuilder::OneState(stateName, PPtr<AnimationClip>(clip))));
    // Comes after the name and the built content are in place, so that waking works on the
    // finished controller.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}
