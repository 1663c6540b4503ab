#pragma once

// The physics module's side of IPhysics, and its start and end (called by the physics manager's
// class initialisation and clean-up).

void InitializePhysicsModule();
void CleanupPhysicsModule();

struct ClassRegistrationContext;
// The physics classes that exist, in the module's order.
void RegisterPhysicsClasses(ClassRegistrationContext& context);
