#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"

IMPLEMENT_CLASS(MonoScript)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MonoScript)

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ExecutionOrder(0), m_PropertiesHash(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

// The text asset's own fields are not part of the stored form.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MonoScript)

void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    TextAsset::SetScript(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetMonoScriptManager().RegisterRuntimeScript(*this);
}

void MonoScript::Init(ScriptingClass* klass)
{
    // The run time names an assembly by its file name; the extension is added when it is missing.
    std::string assembly = scripting_class_get_assemblyname(klass);
    if (GetPathNameExtension(assembly) != "dll")
        assembly = AppendPathNameExtension(assembly, "dll");
    Init(std::string(), scripting_class_get_name(klass), scripting_class_get_namespace(klass), assembly, false);
}

void MonoScript::Rebuild(ScriptingClass* klass)
{
    // The new cache (handed out retained) is taken before the old one is released, so rebuilding
    // with the same class finds it filed instead of analysing the class and reporting again.
    MonoScriptCache* previous = m_ScriptCache;
    m_ScriptCache = FindOrCreateMonoScriptCache(klass, this);
    if (previous != nullptr)
        previous->Release();
}

void MonoScript::RebuildFromAwake()
{
    Rebuild(scripting_class_from_fullname(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str()));
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadThreaded) == 0)
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    RebuildFromAwake();
}

ScriptingClass* MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNoClassInformation;
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClass* klass)
{
    MonoScript* script = static_cast<MonoScript*>(MonoScript::PRODUCE(kMemBaseObject, kObjectCreateLocked));
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(klass);
    // The class is at hand: a lookup by its names would find it again, except for classes outside
    // the loaded assemblies, which must not come out missing.
    script->Rebuild(klass);
    script->TextAsset::AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
