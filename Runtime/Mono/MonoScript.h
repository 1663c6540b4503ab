#pragma once

// The script asset: names a script class by assembly, namespace and class name, carries the
// execution order of its components and holds the class's script cache once the class is found.

#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoScriptType.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"

class MonoScriptCache;

class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)

    MonoScript(MemLabelId label, ObjectCreationMode mode);

    // Finds the class and its cache unless the loading thread did (mode flag 2).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    const std::string& GetScriptClassName() const override { return m_ClassName; }

    // Sets the names and the text and registers the asset as a run-time script; no class lookup.
    void Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void Init(ScriptingClass* klass);
    // Replaces the cache with the class's (null: the shared missing-class cache).
    void Rebuild(ScriptingClass* klass);
    void RebuildFromAwake();

    // Null without cache or for a missing class; the type is -1 without cache.
    ScriptingClass* GetClass() const;
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptFullClassName() const;
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    void SetEditorScript(bool editorScript) { m_IsEditorScript = editorScript; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }

protected:
    ~MonoScript() override;

private:
    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript;
};

// A run-time script asset for a class: new run-time id, names from the class, cache built.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClass* klass);

void RegisterClass_MonoScript();
