#include "Tests/Support/ModuleRegistrationSeam.h"

#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleRegistrationSeam gSeam;

void RegisterNavigationICalls()
{
    gSeam.icallRegistrations.push_back("Navigation");
}

void RegisterAnimationICalls()
{
    gSeam.icallRegistrations.push_back("Animation");
}

void RegisterPhysicsICalls()
{
    gSeam.icallRegistrations.push_back("Physics");
}

void RegisterTerrainICalls()
{
    gSeam.icallRegistrations.push_back("Terrain");
}

void RegisterPhysics2DICalls()
{
    gSeam.icallRegistrations.push_back("Physics2D");
}

void RegisterAudioICalls()
{
    gSeam.icallRegistrations.push_back("Audio");
}

void RegisterUIICalls()
{
    gSeam.icallRegistrations.push_back("UI");
}

void RegisterModule(const char* name, void (*icalls)())
{
    gSeam.moduleEntries.push_back(name);
    ModuleRegistrationInfo info = {nullptr, icalls};
    RegisterModuleInfo(info);
}
}

ModuleRegistrationSeam& GetModuleRegistrationSeam()
{
    return gSeam;
}

void RegisterModule_Navigation()
{
    RegisterModule("Navigation", RegisterNavigationICalls);
}

void RegisterModule_Animation()
{
    RegisterModule("Animation", RegisterAnimationICalls);
}

void RegisterModule_Physics()
{
    RegisterModule("Physics", RegisterPhysicsICalls);
}

void RegisterModule_Terrain()
{
    RegisterModule("Terrain", RegisterTerrainICalls);
}

void RegisterModule_Physics2D()
{
    RegisterModule("Physics2D", RegisterPhysics2DICalls);
}

void RegisterModule_Audio()
{
    RegisterModule("Audio", RegisterAudioICalls);
}

void RegisterModule_UI()
{
    RegisterModule("UI", RegisterUIICalls);
}

void RegisterAllStrippedInternalCalls()
{
    gSeam.icallRegistrations.push_back("Stripped");
}
