#pragma once

// The scripting manager: the global manager (slot 5) that holds the common scripting classes, the
// two-way map between engine class ids and script classes, and the script assets. Its concrete form is the script manager (Runtime/Mono/MonoManager.h).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

class MonoScriptCache;

// Not a registered class of its own: the script manager registers under GlobalGameManager.
class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    // Enters itself in the manager context.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);

    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string&) { return false; }

    // The table entry: the script class of the engine class or of its nearest represented base.
    ScriptingClass* ClassIDToScriptingClass(int classID);
    // -1 unless a script class of exactly the engine class's name represents it.
    int ClassIDForScriptingClass(ScriptingClass* klass);
    // No constructor runs; null for a null class.
    ScriptingObject* CreateInstance(ScriptingClass* klass);

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }
    ScriptingClass* GetMonoBehaviourClass() { return m_CommonScriptingClasses.monoBehaviour; }
    int GetClassTableSize() const { return int(m_ClassIDToScriptingClass.size()); }

    // The table of script caches by class key, used from the main and the loading thread.
    // Finds the filed cache or builds and files one; either way retained once for the caller, all
    // under the table's lock.
    MonoScriptCache* FindOrCreateScriptCacheRetained(ScriptingClass* klass, uint32_t key, Object* context);
    // The filed cache of the key, or null (not retained).
    MonoScriptCache* GetMonoScriptCache(uint32_t key);
    // Files the cache under its key unless one is filed there already; takes a reference when it files.
    void RegisterScriptCache(MonoScriptCache* cache);
    // A user released a cache: when only the table holds the filed one, drop and release it.
    void NotifyScriptCacheRelease(uint32_t key);
    int GetScriptCacheCount();

protected:
    ~ScriptingManager() override;

    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;

private:
    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    std::vector<std::pair<ScriptingClass*, int> > m_ScriptingClassToClassID;
    struct ScriptCacheTable;
    std::unique_ptr<ScriptCacheTable> m_ScriptCaches;
};

// The manager in slot 5 (the script manager).
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();
