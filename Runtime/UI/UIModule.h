#pragma once

struct ClassRegistrationContext;
// The UI classes that exist, in the module's order (canvas renderers and canvas groups come with
// issue 94).
void RegisterUIClasses(ClassRegistrationContext& context);
