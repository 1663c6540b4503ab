/*
 * Logs the name of each module whose registration entry is called and registers a record whose
 * function logs the same name in a second list when run.
 */
#include "Tests/Support/ModuleRegistrationSeam.h"

#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleRegistrationSeam gSeam;

// An entry's position is the template argument used below, so the two must stay in step:
// RegisterModule<2> logs "Physics".
const char* const kModuleNames[] = {"Navigation", "Animation", "Physics", "Terrain", "Physics2D", "Audio", "UI"};

template<int N> void RegisterICalls()
{
    gSeam.icallRegistrations.push_back(kModuleNames[N]);
}

template<int N> void RegisterModule()
{
    gSeam.moduleEntries.push_back(kModuleNames[N]);
    ModuleRegistrationInfo info = {nullptr, &RegisterICalls<N>};
    RegisterModuleInfo(info);
}
}

ModuleRegistrationSeam& GetModuleRegistrationSeam()
{
    return gSeam;
}

void RegisterModule_Navigation()
{
    RegisterModule<0>();
}

void RegisterModule_Animation()
{
    RegisterModule<1>();
}

void RegisterModule_Physics()
{
    RegisterModule<2>();
}

void RegisterModule_Terrain()
{
    RegisterModule<3>();
}

void RegisterModule_Physics2D()
{
    RegisterModule<4>();
}

void RegisterModule_Audio()
{
    RegisterModule<5>();
}

void RegisterModule_UI()
{
    RegisterModule<6>();
}
