#pragma once

struct ClassRegistrationContext;
// The UI classes, in the module's order.
void RegisterUIClasses(ClassRegistrationContext& context);
