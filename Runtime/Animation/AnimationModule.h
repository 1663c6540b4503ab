#pragma once
// The animation module's class list: what the module table and the application's class list take
// in through AddModuleClassRegistration.

struct ClassRegistrationContext;

// Animation, AnimationClip and Motion (the animator's classes join with their issue).
void RegisterAnimationClasses(ClassRegistrationContext& context);
