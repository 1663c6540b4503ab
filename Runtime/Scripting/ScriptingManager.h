#pragma once

// The scripting manager: the global manager (slot 5) that holds the common scripting classes, the
// two-way map between engine class ids and script classes, and the script assets. Its concrete form is the script manager (Runtime/Mono/MonoManager.h).

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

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

protected:
    ~ScriptingManager() override;

    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;

private:
    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    std::vector<std::pair<ScriptingClass*, int> > m_ScriptingClassToClassID;
};

// The manager in slot 5 (the script manager).
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();
