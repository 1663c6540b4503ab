#include "Tests/Support/TestScripting.h"

#include "Platform/Oxbind/OxbindApi.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Tests/Support/PendingEngineClasses.h"

void StartTestScripting()
{
    static bool started = false;
    if (started)
        return;
    // The bindings before the run time starts, as the player's start-up does (the player's own calls
    // only where the program has the player: RegisterAllStrippedInternalCalls).
    RegisterEngineInternalCalls();
    oxbind_init("Oxbind Root Domain");
    RegisterTestEngineAssembly();
    started = true;
}

MonoManager& EnsureTestScriptManager()
{
    StartTestScripting();
    if (MonoManager* manager = GetMonoManagerPtr())
        return *manager;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager->GetAssemblyNames().push_back("QuarnEngine.dll");
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *manager;
}

MonoScript& CreateScriptAsset(ScriptingClass* klass, int executionOrder)
{
    EnsureTestScriptManager();
    MonoScript* script = CreateMonoScriptFromScriptingType(klass);
    script->SetName(scripting_class_get_name(klass));
    script->SetExecutionOrder(executionOrder);
    return *script;
}

ScriptingClass* EngineScriptClass(int classID)
{
    return EnsureTestScriptManager().ClassIDToScriptingClass(classID);
}
