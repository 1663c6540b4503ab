/*
 * Starts the script run time once per process and builds script assets and scripted game objects
 * on top of it. Each helper first makes sure of what it needs, so tests can call them in whichever
 * order.
 */
#include "Tests/Support/TestScripting.h"

#include "Platform/Oxbind/OxbindApi.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/SceneBuilder.h"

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
    // Set last, so later calls return early only after the whole start-up has run.
    started = true;
}

MonoManager& EnsureTestScriptManager()
{
    StartTestScripting();
    // An existing manager is used as it is, without adding the assembly name again.
    if (MonoManager* manager = GetMonoManagerPtr())
        return *manager;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    // The name is added before AwakeFromLoad, so the list is filled when the manager awakens.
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

std::vector<MonoBehaviour*> BuildScriptedGameObjects(ScriptingClass* klass, int count)
{
    // The engine comes up with the whole class catalogue before the first object is produced.
    EngineBootstrapOptions options;
    options.classIDs = AllCatalogueClassIDs();
    EnsureProcessEngine(options);
    // One script asset serves all the behaviours, each of which sits on a game object of its own.
    CreateScriptAsset(klass);
    const char* name = scripting_class_get_name(klass);
    std::vector<MonoBehaviour*> behaviours;
    behaviours.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        behaviours.push_back(static_cast<MonoBehaviour*>(AddComponent(NewGameObject(name), ClassID_MonoBehaviour, klass)));
    return behaviours;
}
