// QuarnEngine.Object: equality, cloning, destruction, search by type, name, hide flags and the text
// form (keeping an object across level loads: PlayerBindings.cpp).
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectOfType<Object> lhs, ScriptingObjectOfType<Object> rhs)
{
    // Both sides go on as script objects and are not resolved to native pointers here, so the
    // comparison itself decides what a null or stale reference equals.
    return Scripting::CompareBaseObjects(lhs.GetScriptingObject(), rhs.GetScriptingObject());
}

ScriptingObject* Object_CUSTOM_Internal_CloneSingle(ReadOnlyScriptingObjectOfType<Object> data)
{
    // The source is resolved to its native object, the copy is made natively, and the script
    // receives the wrapper of the copy.
    return Scripting::ScriptingWrapperFor(CloneObject(data.GetReference()));
}

ScriptingObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ReadOnlyScriptingObjectOfType<Object> data,
                                                                        const Vector3f& pos, const Quaternionf& rot)
{
    return Scripting::ScriptingWrapperFor(InstantiateObject(data.GetReference(), pos, rot));
}

void Object_CUSTOM_Destroy(ReadOnlyScriptingObjectOfType<Object> obj, float t)
{
    // The script handle itself is passed on with the delay, whereas the immediate form below
    // resolves it to a native pointer first.
    Scripting::DestroyObjectFromScripting(obj, t);
}

void Object_CUSTOM_DestroyImmediate(ReadOnlyScriptingObjectOfType<Object> obj, unsigned char allowDestroyingAssets)
{
    // The flag arrives as a byte, and any nonzero value counts as true.
    Scripting::DestroyObjectFromScriptingImmediate(obj.GetPtr(), allowDestroyingAssets != 0);
}

ScriptingArray* Object_CUSTOM_FindObjectsOfType(ScriptingObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

ScriptingArray* Object_CUSTOM_FindSceneObjectsOfType(ScriptingObject* type)
{
    // Same search and same mode as FindObjectsOfType above, so both calls give the same set; a
    // change to one must be weighed for the other.
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

ScriptingString* Object_Get_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self)
{
    return scripting_string_new(self.GetReference().GetName());
}

void Object_Set_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self, ICallString value)
{
    Object& object = self.GetReference();
    // The converted text is a temporary that lives only until this statement ends, so its pointer
    // must not be kept. SetName sees the name up to the first zero byte.
    object.SetName(value.AsUTF8().c_str());
}

void Object_Set_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self, int value)
{
    self.GetReference().SetHideFlags(value);
}

ScriptingString* Object_CUSTOM_ToString(ReadOnlyScriptingObjectOfType<Object> self)
{
    // GetPtr is used instead of GetReference, so a missing object reaches the text function as a
    // null pointer.
    const std::string text = QuarnObjectToString(self.GetPtr());
    // The length is passed along, so the string does not depend on a terminating zero, unlike the
    // name getter above.
    return scripting_string_new(text.c_str(), unsigned(text.size()));
}
} // namespace

QUARN_ICALLS_OBJECT(QUARN_DEFINE_ICALL_REGISTRAR)
