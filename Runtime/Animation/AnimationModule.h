#pragma once
// The animation module's class list: what the module table and the application's class list take
// in through AddModuleClassRegistration.

struct ClassRegistrationContext;

// The legacy animation component and clips, the controllers, the animator and its avatar, the
// motion base and the override controller.
void RegisterAnimationClasses(ClassRegistrationContext& context);
