#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    m_RuntimeScripts.insert(PPtr<MonoScript>(&script));
}

template<class Filter>
MonoScript* MonoScriptManager::FindScript(Filter matches)
{
    // Entries whose script no longer exists are erased on the way.
    for (Scripts::iterator i = m_RuntimeScripts.begin(); i != m_RuntimeScripts.end();)
    {
        MonoScript* script = *i;
        if (script == nullptr)
        {
            i = m_RuntimeScripts.erase(i);
            continue;
        }
        if (matches(*script))
            return script;
        ++i;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScript([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    return FindScript([&className](MonoScript& script) { return script.GetScriptClassName() == className; });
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
