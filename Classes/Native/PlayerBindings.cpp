// The bindings that reach the player and the shell: keeping an object across level loads, and the
// device facts of QuarnEngine.SystemInfo; the registration of the player's areas. A library of their
// own (QuarnNativePlayer) with the full start-up table (PlayerICallTable.cpp), so that programs
// without the player register the others alone.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
ScriptingString* NewString(const std::string& text)
{
    return scripting_string_new(text.c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(*object);
}

ScriptingString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return NewString(systeminfo::GetOperatingSystem());
}

ScriptingString* SystemInfo_Get_Custom_PropProcessorType()
{
    return NewString(systeminfo::GetProcessorType());
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

ScriptingString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return NewString(systeminfo::GetDeviceUniqueIdentifier());
}

ScriptingString* SystemInfo_Get_Custom_PropDeviceModel()
{
    return NewString(systeminfo::GetDeviceModel());
}
} // namespace

QUARN_ICALLS_PLAYER(QUARN_DEFINE_ICALL_REGISTRAR)
QUARN_ICALLS_INPUT(QUARN_DECLARE_ICALL_REGISTRAR)
QUARN_ICALLS_APPLICATION(QUARN_DECLARE_ICALL_REGISTRAR)

void RegisterPlayerInternalCalls()
{
#define QUARN_ICALL_CALL_REGISTRAR(Slot, Name, Native, Result, Arguments) Register_QuarnEngine_##Slot();
    QUARN_ICALLS_PLAYER(QUARN_ICALL_CALL_REGISTRAR)
    QUARN_ICALLS_INPUT(QUARN_ICALL_CALL_REGISTRAR)
    QUARN_ICALLS_APPLICATION(QUARN_ICALL_CALL_REGISTRAR)
#undef QUARN_ICALL_CALL_REGISTRAR
    RegisterGameCenterInternalCalls();
}
