#pragma once

// The script asset: names the script class a script component runs. Declared here with what the
// object model reads of it; the scripting runtime bridge implements it.

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Answers of MonoScript::GetScriptType; any other non-zero value means the class does not derive
// from the script component base class.
enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeNoClassInformation = -1,
    kScriptTypeClassNameMismatch = -3,
    kScriptTypeAbstractClass = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGenericClass = -6
};

// Stored as a text asset; its C++ base is the named object until text assets exist.
class MonoScript : public NamedObject
{
    REGISTER_DERIVED_CLASS(MonoScript, NamedObject)

    MonoScript(MemLabelId label, ObjectCreationMode mode);

    int GetScriptType() const;
    ScriptingClass* GetClass() const { return m_Class; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }

    void Init(ScriptingClass* klass, const std::string& className, const std::string& nameSpace);
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    void SetEditorScript(bool editorScript) { m_IsEditorScript = editorScript; }

protected:
    ~MonoScript() override;

private:
    int m_ExecutionOrder;
    std::string m_ClassName;
    std::string m_Namespace;
    bool m_IsEditorScript;
    ScriptingClass* m_Class;
};

// Creates and registers a script asset for a class that has none.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClass* klass);

void RegisterClass_MonoScript();
