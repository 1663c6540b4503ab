#pragma once

// The run-time script assets, ordered by instance id: the script manager's "m_Scripts".

#include <set>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;

class MonoScriptManager
{
public:
    typedef std::set<PPtr<MonoScript> > Scripts;

    void RegisterRuntimeScript(MonoScript& script);
    // The script asset of a class (null for none and for a null class).
    MonoScript* FindRuntimeScript(ScriptingClass* klass);
    // The script asset whose class has the name, or null.
    MonoScript* FindRuntimeScript(const std::string& className);
    Scripts& GetRuntimeScripts() { return m_RuntimeScripts; }

private:
    template<class Filter> MonoScript* FindScript(Filter matches);

    Scripts m_RuntimeScripts;
};

MonoScriptManager& GetMonoScriptManager();
