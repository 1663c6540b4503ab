/*
 * Two fixed tables hold the module records and the class lists. Class registration and
 * internal-call registration may come in either order: each first runs the modules' entries if the
 * module table is still empty.
 */
#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
ModuleRegistrationInfo gModules[kMaxRegisteredModules];
int gModuleCount = 0;
void (*gModuleClassLists[kMaxRegisteredModules])(ClassRegistrationContext&);
int gModuleClassListCount = 0;
}

void AddModuleClassRegistration(void (*registerClasses)(ClassRegistrationContext&))
{
    // A list added twice is kept once, so a repeated module entry does not register its classes
    // twice in one run.
    for (int i = 0; i < gModuleClassListCount; ++i)
        if (gModuleClassLists[i] == registerClasses)
            return;
    if (gModuleClassListCount < kMaxRegisteredModules)
        gModuleClassLists[gModuleClassListCount++] = registerClasses;
}

void RegisterModuleClasses()
{
    if (gModuleCount == 0)
        RegisterStaticallyLinkedModules();
    ClassRegistrationContext context;
    for (int i = 0; i < gModuleClassListCount; ++i)
        gModuleClassLists[i](context);
}

void RegisterModuleInfo(ModuleRegistrationInfo& info)
{
    AssertMsg(gModuleCount < kMaxRegisteredModules, "More than %d engine modules registered", int(kMaxRegisteredModules));
    if (gModuleCount >= kMaxRegisteredModules)
        return;
    // The record is copied, so the caller's `info` need not outlive the call.
    gModules[gModuleCount++] = info;
}

int GetRegisteredModuleCount()
{
    return gModuleCount;
}

const ModuleRegistrationInfo& GetRegisteredModuleInfo(int index)
{
    // Unchecked: `index` must lie from 0 to the count less one.
    return gModules[index];
}

void RegisterStaticallyLinkedModules()
{
    // Every call runs the entries again; it is the callers that test for an empty table first.
    RegisterModule_Navigation();
    RegisterModule_Animation();
    RegisterModule_Physics();
    RegisterModule_Terrain();
    RegisterModule_Physics2D();
    RegisterModule_Audio();
    RegisterModule_UI();
}

void RegisterAllAvailableModuleICalls()
{
    if (gModuleCount == 0)
        RegisterStaticallyLinkedModules();
    // The count is read again after each call.
    for (int i = 0; i < gModuleCount; ++i)
        if (gModules[i].registerIcallsCallback != nullptr)
            gModules[i].registerIcallsCallback();
}
