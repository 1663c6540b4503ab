#pragma once

struct ClassRegistrationContext;
// The navigation classes in the module's order. The obstacle comes with its own issue (133).
void RegisterNavMeshClasses(ClassRegistrationContext& context);
