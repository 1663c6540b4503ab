/*
 * Turns the stored list of assembly names into loaded images and answers class lookups against
 * them. Transfer reads the names, then AwakeFromLoad opens them, so m_ScriptImages runs parallel
 * to m_AssemblyNames and both share one index. Lookups by index, by image or by built-in name read
 * that vector and find nothing until it is filled. The free functions reach the manager through
 * the manager context.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(MonoManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MonoManager)

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

MonoManager::~MonoManager()
{
    // Only the current manager removes the hook set in AwakeFromLoad; destroying another instance
    // leaves it in place.
    if (GetMonoManagerPtr() == this)
        RegisterLogPreprocessor(nullptr);
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_MonoScriptManager.GetRuntimeScripts(), "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MonoManager)

namespace
{
// The engine and the run time must agree where the wrapper's native fields sit.
void CheckWrapperLayout(ScriptingClass* engineObject)
{
    if (engineObject == nullptr)
        return;
    // The offset is compared with the object header size, so adding a managed field ahead of this
    // one trips the assert.
    ScriptingField* field = scripting_class_get_field_from_name(engineObject, "m_QuarnRuntimeReferenceData");
    AssertMsg(field != nullptr && scripting_field_get_offset(field) == oxbind_object_header_size(),
              "QuarnEngine.Object must hold m_QuarnRuntimeReferenceData right after the object header");
    (void)field;
}
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode)
{
    // The order matters: the common classes are looked up in the opened images, and the layout
    // check needs engineObject from those classes.
    LoadAssemblies();
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    CheckWrapperLayout(m_CommonScriptingClasses.engineObject);
    RebuildClassIDToScriptingClass();
    RegisterLogPreprocessor(&ExtractStacktrace);
}

void MonoManager::LoadAssemblies()
{
    // An empty name or a failed open leaves null at its index instead of shifting later entries,
    // so assembly indices stay equal to positions in m_AssemblyNames.
    m_ScriptImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        OxbindAssembly* assembly = oxbind_domain_assembly_open(oxbind_domain_get(), m_AssemblyNames[i].c_str());
        m_ScriptImages[i] = assembly != nullptr ? oxbind_assembly_get_image(assembly) : nullptr;
    }
}

ScriptingClass* MonoManager::GetScriptingClass(const char*, const char* nameSpace, const char* className)
{
    if (ScriptingClass* klass = oxbind_class_from_name(oxbind_get_corlib(), nameSpace, className))
        return klass;
    // If two images hold the same full class name, the one with the lower index wins.
    for (ScriptingImage* image : m_ScriptImages)
        if (image != nullptr)
            if (ScriptingClass* klass = oxbind_class_from_name(image, nameSpace, className))
                return klass;
    return nullptr;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImage* image) const
{
    for (size_t i = 0; i < m_ScriptImages.size(); ++i)
        if (m_ScriptImages[i] == image)
            return int(i);
    return -1;
}

ScriptingImage* MonoManager::GetImageFromAssemblyIndex(int index) const
{
    // With 3 images, 0 to 2 are valid and 3 asserts and returns null. A valid index can still give
    // null when its assembly was not opened.
    if (index < 0 || size_t(index) >= m_ScriptImages.size())
    {
        AssertMsg(false, "GetImageFromAssemblyIndex: no assembly %d of %d", index, int(m_ScriptImages.size()));
        return nullptr;
    }
    return m_ScriptImages[size_t(index)];
}

ScriptingClass* MonoManager::GetBuiltinMonoClass(const char* name, bool optional)
{
    // Index 0 must therefore stay the engine assembly; reordering the names breaks this lookup.
    ScriptingImage* image = m_ScriptImages.empty() ? nullptr : m_ScriptImages[0];
    ScriptingClass* klass = image != nullptr ? oxbind_class_from_name(image, kEngineNameSpace, name) : nullptr;
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

MonoManager& GetMonoManager()
{
    // Dereferenced without a null test, so call this only while the manager exists;
    // GetMonoManagerPtr is the form to compare or test.
    return *static_cast<MonoManager*>(GetManagerFromContext(kMonoManager));
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(kMonoManager));
}

bool InitializeOxbindFromMain(const std::string& configurationDirectory)
{
    oxbind_set_config_dir(configurationDirectory.c_str());
    return true;
}

ScriptingClass* GetBuiltinScriptingClass(const char* name, bool optional)
{
    return GetMonoManager().GetBuiltinMonoClass(name, optional);
}

std::string ICallString::AsUTF8() const
{
    return scripting_cpp_string_for(str);
}
