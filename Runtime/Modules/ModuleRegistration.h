#pragma once

// The statically linked engine modules and the registration of every internal call.

// What a module's class list is given; nothing yet.
struct ClassRegistrationContext
{
};

struct ModuleRegistrationInfo
{
    void (*registerClassesCallback)(ClassRegistrationContext&);
    void (*registerIcallsCallback)();
};

enum { kMaxRegisteredModules = 10 };

// Appends the record to the module table.
void RegisterModuleInfo(ModuleRegistrationInfo& info);
int GetRegisteredModuleCount();
const ModuleRegistrationInfo& GetRegisteredModuleInfo(int index);

// Modules that programs link only when they use them (3D and 2D physics) add their class list from
// their entry, so the class registration reaches them without a link dependency.
void AddModuleClassRegistration(void (*registerClasses)(ClassRegistrationContext&));
// Registers the modules on first use, then runs every class list added.
void RegisterModuleClasses();

// Calls the modules' registration entries: navigation, animation, 3D physics, terrain, 2D physics,
// audio, UI.
void RegisterStaticallyLinkedModules();
// Registers the modules on first use, then calls every module's internal-call registration.
void RegisterAllAvailableModuleICalls();
// The scripting interface's generated internal calls, then the modules' ones. The scripting back
// end calls it once while it starts.
void RegisterAllInternalCalls();

// Defined by each module.
void RegisterModule_Navigation();
void RegisterModule_Animation();
void RegisterModule_Physics();
void RegisterModule_Terrain();
void RegisterModule_Physics2D();
void RegisterModule_Audio();
void RegisterModule_UI();

// Defined by the internal-call bindings.
void RegisterAllStrippedInternalCalls();
