// QuarnEngine.LayerMask (layer names), Coroutine (giving the native coroutine back),
// ScriptableObject (creation), Resources (loading from the build's resources) and TextAsset (its text).
#include "Classes/Native/BindingSignature.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
// The text is passed as a zero-terminated string, so anything after an embedded zero byte is lost.
ScriptingString* NewString(const std::string& text)
{
    return scripting_string_new(text.c_str());
}

ScriptingString* LayerMask_CUSTOM_LayerToName(int layer)
{
    // The cast makes a negative layer a very large index, so -1 arrives as 4294967295 and
    // LayerToString never sees a value below zero.
    return NewString(LayerToString(unsigned(layer)));
}

int LayerMask_CUSTOM_NameToLayer(ICallString layerName)
{
    return StringToLayer(layerName.AsUTF8());
}

// The finaliser's release; the field is cleared so that nothing releases the coroutine twice.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectWithIntPtrField<Coroutine> self)
{
    // The pointer is kept in a local because the field is emptied before the cleanup runs. A
    // second call finds null and does nothing.
    if (Coroutine* coroutine = self.GetPtr())
    {
        self.SetPtr(nullptr);
        Coroutine::CleanupCoroutineGC(coroutine);
    }
}

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectOfType<Object> self)
{
    Scripting::CreateEngineScriptableObject(self.GetScriptingObject());
}

ScriptingObject* ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return Scripting::CreateScriptableObject(className.AsUTF8());
}

ScriptingObject* ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObject* type)
{
    return Scripting::CreateScriptableObjectWithType(type);
}

// Walks the objects stored under the path and returns the first that fits the requested type,
// either the object itself or a component on it. The container's order therefore decides when
// several fit.
ScriptingObject* Resources_CUSTOM_Load(ICallString path, ScriptingObject* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        Scripting::RaiseNullException("(null)");
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    ResourceManager& resources = GetResourceManager();
    ResourceManager::Range range = resources.GetPathRange(path.AsUTF8());
    for (ResourceManager::Container::const_iterator i = range.first; i != range.second; ++i)
    {
        Object* object = i->second;
        if (object == nullptr)
            continue;
        // This runs for each non-null candidate before its type is tested, so even an object that
        // is then passed over has had its dependencies preloaded.
        resources.PreloadDependencies(object->GetInstanceID());
        ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper == nullptr)
            continue;
        // The test uses the class of the script wrapper, not the native class, so types that exist
        // only in script can match too.
        if (klass != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            return wrapper;
        // A stored game object can also answer for a component: when the requested type is a
        // component's, the object itself fails the test above and its matching component is
        // returned instead.
        if (object->IsDerivedFrom(ClassID_GameObject))
            if (ScriptingObject* component = ScriptingGetComponentOfType(*static_cast<Quarn::GameObject*>(object), systemTypeInstance, false))
                return component;
    }
    // Reached when the path has no entries or none of them fits.
    return nullptr;
}

ScriptingObject* Resources_CUSTOM_GetBuiltinResource(ScriptingObject* type, ICallString path)
{
    Scripting::RaiseIfNull(type);
    return GetScriptingBuiltinResource(type, path.AsUTF8());
}

ScriptingString* TextAsset_Get_Custom_PropText(ReadOnlyScriptingObjectOfType<TextAsset> self)
{
    // Up to the first zero byte.
    return scripting_string_new(self.GetReference().GetScript().c_str());
}
} // namespace

// The registrars are expanded here because the functions they register sit in the unnamed
// namespace and cannot be named from another source file.
QUARN_ICALLS_MISCELLANEOUS(QUARN_DEFINE_ICALL_REGISTRAR)
