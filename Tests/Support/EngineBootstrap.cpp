#include "Tests/Support/EngineBootstrap.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/RenderingSeams.h"
#include "Tests/Support/SettingsSeams.h"

ScopedEngine::ScopedEngine(const EngineBootstrapOptions& options) : m_Runtime(ScopedRuntime::Memory::Process)
{
    InitPathNamePersistentManager();
    ResetRenderingSeams();
    ResetSettingsSeams();
    RegisterCatalogueClasses(options.classIDs.empty() ? GameClassIDs() : options.classIDs);
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Quarn::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Quarn::GameObject::InitializeMessageHandlers();
}

ScopedEngine::~ScopedEngine()
{
    DeleteAllObjects();
    Object::CleanupAllClasses();
    CleanupPersistentManager();
    // Made by the message-id step even when the game object class is not registered.
    Quarn::GameObject::CleanupMessageHandler();
}

void EnsureProcessEngine(const EngineBootstrapOptions& options)
{
    // A second engine beside the first would register every class again.
    static std::vector<int> madeWith;
    static ScopedEngine* engine = nullptr;
    if (engine == nullptr)
    {
        engine = new ScopedEngine(options);
        madeWith = options.classIDs;
        return;
    }
    AssertMsg(madeWith == options.classIDs, "The process's engine was made with other classes");
}

void DeleteAllObjects()
{
    LockObjectCreation();
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_Object, &ids, true);
    // An object may take others with it: look each one up again.
    for (int id : ids)
        delete_object_internal(Object::IDToPointerNoThreadCheck(id));
    UnlockObjectCreation();
}
