#pragma once

struct ClassRegistrationContext;
// The 2D physics classes that exist, in the module's order (polygon colliders and joints come
// with their own issues).
void RegisterPhysics2DClasses(ClassRegistrationContext& context);
