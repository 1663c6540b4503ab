#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    m_RuntimeScripts.insert(PPtr<MonoScript>(&script));
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    for (const PPtr<MonoScript>& reference : m_RuntimeScripts)
    {
        MonoScript* script = reference;
        if (script != nullptr && script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    for (const PPtr<MonoScript>& reference : m_RuntimeScripts)
    {
        MonoScript* script = reference;
        if (script != nullptr && script->GetScriptClassName() == className)
            return script;
    }
    return nullptr;
}

MonoScriptManager& GetMonoScriptManager()
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        return manager->GetMonoScriptManager();
    // Before the script manager is loaded there are no run-time scripts.
    static MonoScriptManager s_None;
    s_None.GetRuntimeScripts().clear();
    return s_None;
}

int GetMonoBehaviourScriptExecutionOrder(Object& behaviour)
{
    // Only the script component itself has a script: another class registered under its id (a
    // recording component of the tests) counts as having none.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID_MonoBehaviour);
    if (!behaviour.IsDerivedFrom(ClassID_MonoBehaviour) || rtti == nullptr || rtti->size != int(sizeof(MonoBehaviour)))
        return 0;
    MonoScript* script = static_cast<MonoBehaviour&>(behaviour).GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}
