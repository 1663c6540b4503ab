// QuarnEngine.GameObject: creation from scripts, finding by name or path, adding and finding
// components, the shortcut accessors, layer, tag, activity and messages to its scripts.
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Classes/Native/BindingSignature.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingUtility.h"

using Quarn::GameObject;

namespace
{
// The tag's number; an undefined name raises into the script.
int ExtractTagThrowing(ICallString tag)
{
    // Kept in a local because it is used twice: for the lookup and, through c_str, for the error
    // message.
    const std::string name = tag.AsUTF8();
    const int number = StringToTag(name);
    // -1 is the lookup's answer for an unknown name. Raising here means callers never get -1 back
    // and can compare the result directly with an object's tag.
    if (number == -1)
        Scripting::RaiseMonoException("Tag: %s is not defined!", name.c_str());
    return number;
}

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectOfType<GameObject> mono, ICallString name)
{
    // The local keeps the characters alive while the raw pointer is in use. IsNull is tested
    // separately because a null script string and an empty one must stay distinct: null passes a
    // null pointer, an empty one passes "".
    const std::string text = name.AsUTF8();
    GameObject* gameObject = MonoCreateGameObject(name.IsNull() ? nullptr : text.c_str());
    // None is made while the engine's classes are not registered (before it starts).
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(mono.GetScriptingObject());
    // Done last, once a native object is known to exist. From here the script wrapper that was
    // passed in stands for the new game object, so nothing needs to be returned.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), gameObject);
}

ScriptingObject* GameObject_CUSTOM_Internal_AddComponentWithType(ReadOnlyScriptingObjectOfType<GameObject> self,
                                                                 ScriptingObject* componentType)
{
    // GetReference gives the native object behind the wrapper, and the helper returns the new
    // component's script object directly.
    return MonoAddComponentWithType(self.GetReference(), componentType);
}

ScriptingObject* GameObject_CUSTOM_GetComponent(ReadOnlyScriptingObjectOfType<GameObject> self, ScriptingObject* type)
{
    return ScriptingGetComponentOfType(self.GetReference(), type, true);
}

ScriptingArray* GameObject_CUSTOM_GetComponentsInternal(ReadOnlyScriptingObjectOfType<GameObject> self, ScriptingObject* type,
                                                        unsigned char isGenericTypeArray, unsigned char recursive,
                                                        unsigned char includeInactive, unsigned char reverse)
{
    // The four flags arrive as bytes and are turned into booleans one by one. They are all of the
    // same type, so a swapped order would compile unnoticed.
    return ScriptingGetComponentsOfType(self.GetReference(), type, isGenericTypeArray != 0, recursive != 0, includeInactive != 0,
                                        reverse != 0);
}

// Fills a list supplied by the script instead of returning a new array. The element type is passed
// separately from the searched type, since the list may be declared with a different one.
void GameObject_CUSTOM_GetComponentsForListInternal(ReadOnlyScriptingObjectOfType<GameObject> self, ScriptingObject* searchType,
                                                    ScriptingObject* listElementType, unsigned char recursive,
                                                    unsigned char includeInactive, unsigned char reverse,
                                                    ScriptingObject* resultList)
{
    ScriptingGetComponentsOfType(self.GetReference(), searchType, listElementType, recursive != 0, includeInactive != 0,
                                 reverse != 0, resultList);
}

ScriptingObject* GameObject_Get_Custom_PropTransform(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    // The transform has a query of its own, so this accessor needs no class id.
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentTransform());
}

// Shared by the shortcut accessors that look a component up by class id and return its script
// wrapper.
ScriptingObject* First(ReadOnlyScriptingObjectOfType<GameObject> self, int classID)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentImplementation(classID));
}

ScriptingObject* GameObject_Get_Custom_PropRigidbody(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return First(self, ClassID_Rigidbody);
}

ScriptingObject* GameObject_Get_Custom_PropLight(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    // Light goes through the exact-type query instead of First. The two queries match differently,
    // so folding this accessor into First could change which component is returned.
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentExactTypeImplementation(ClassID_Light));
}

ScriptingObject* GameObject_Get_Custom_PropRenderer(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    // Asks with the id of the general Renderer class, not that of a particular kind of renderer.
    return First(self, ClassID_Renderer);
}

ScriptingObject* GameObject_Get_Custom_PropAudio(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return First(self, ClassID_AudioSource);
}

ScriptingObject* GameObject_Get_Custom_PropGuiText(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return First(self, ClassID_GUIText);
}

ScriptingObject* GameObject_Get_Custom_PropGuiTexture(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return First(self, ClassID_GUITexture);
}

int GameObject_Get_Custom_PropLayer(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return self.GetReference().GetLayer();
}

void GameObject_Set_Custom_PropLayer(ReadOnlyScriptingObjectOfType<GameObject> self, int value)
{
    // The number is passed on unchecked by this binding; any limit on layers is up to SetLayer.
    self.GetReference().SetLayer(value);
}

void GameObject_Set_Custom_PropIsStatic(ReadOnlyScriptingObjectOfType<GameObject> self, unsigned char value)
{
    self.GetReference().SetIsStaticDeprecated(value != 0);
}

bool GameObject_Get_Custom_PropActive(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    // Gives the same answer as activeInHierarchy below, since both read IsActive. It is not the
    // object's own flag, which activeSelf reports.
    return self.GetReference().IsActive();
}

void GameObject_CUSTOM_SetActive(ReadOnlyScriptingObjectOfType<GameObject> self, unsigned char value)
{
    // Changes only the object's own flag. After SetActive(true) under an inactive parent,
    // activeSelf reads true while activeInHierarchy still reads false.
    self.GetReference().SetSelfActive(value != 0);
}

bool GameObject_Get_Custom_PropActiveSelf(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return self.GetReference().IsSelfActive();
}

bool GameObject_Get_Custom_PropActiveInHierarchy(ReadOnlyScriptingObjectOfType<GameObject> self)
{
    return self.GetReference().IsActive();
}

bool GameObject_CUSTOM_CompareTag(ReadOnlyScriptingObjectOfType<GameObject> self, ICallString tag)
{
    // The tag first: an undefined one raises even for a destroyed game object.
    const int number = ExtractTagThrowing(tag);
    // Tags are compared as numbers, so the only string work is the one lookup above.
    return self.GetReference().GetTag() == number;
}

void GameObject_CUSTOM_SendMessage(ReadOnlyScriptingObjectOfType<GameObject> self, ICallString methodName, ScriptingObject* value,
                                   int options)
{
    // The game object is resolved before the method name is converted, so a missing one raises
    // without any message being sent.
    GameObject& gameObject = self.GetReference();
    // The value may be any script object and the options are handed over as the script's integer,
    // both untouched by this binding.
    Scripting::SendScriptingMessage(gameObject, methodName.AsUTF8(), value, options);
}

ScriptingObject* GameObject_CUSTOM_Find(ICallString name)
{
    // Held in a local so that the pointer from c_str stays valid throughout the search.
    const std::string path = name.AsUTF8();
    Transform* found = FindActiveTransformWithPath(path.c_str());
    // The search yields a transform, but the script expects the game object that owns it. No match
    // is an ordinary result and gives null instead of raising.
    return found != nullptr ? Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}
} // namespace

// Must stay in this file and below the bindings, whose internal linkage hides them from other
// files.
QUARN_ICALLS_GAMEOBJECT(QUARN_DEFINE_ICALL_REGISTRAR)
