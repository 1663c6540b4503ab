// Least forms of what the engine's object model, settings and level loading call in subsystems
// that have no library yet, so the player program links production code only. Each acts on an
// empty module and goes when its issue
// lands: the optional modules with their own issues (navigation and UI in a later
// batch). The data builder compiles this file too.

#include "Runtime/Modules/ModuleRegistration.h"

void RegisterModule_Navigation() {}
