// QuarnEngine.Component: its game object and transform, the shortcut accessors and component search
// on its game object.
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Classes/Native/BindingSignature.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingUtility.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
// Two different failures end here: a null component raises inside GetReference, and a component
// without an owner raises the exception below. The members that search the game object go through
// this, so they need no owner check of their own.
GameObject& GetGameObjectThrow(ReadOnlyScriptingObjectOfType<Component> self)
{
    GameObject* owner = self.GetReference().GetGameObjectPtr();
    // Must stay ahead of the return, which dereferences the owner.
    if (owner == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    return *owner;
}

// The plain query, used where a component of a class derived from classID may answer too.
ScriptingObject* First(ReadOnlyScriptingObjectOfType<Component> self, int classID)
{
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentImplementation(classID));
}

// The exact-type query, which passes over components of derived classes. Swapping it with First
// changes which component a shortcut finds, not whether the code compiles.
ScriptingObject* FirstExactly(ReadOnlyScriptingObjectOfType<Component> self, int classID)
{
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentExactTypeImplementation(classID));
}

ScriptingObject* Component_CUSTOM_InternalGetTransform(ReadOnlyScriptingObjectOfType<Component> self)
{
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentTransform());
}

ScriptingObject* Component_Get_Custom_PropRigidbody(ReadOnlyScriptingObjectOfType<Component> self)
{
    return First(self, ClassID_Rigidbody);
}

ScriptingObject* Component_Get_Custom_PropCamera(ReadOnlyScriptingObjectOfType<Component> self)
{
    return FirstExactly(self, ClassID_Camera);
}

ScriptingObject* Component_Get_Custom_PropLight(ReadOnlyScriptingObjectOfType<Component> self)
{
    return FirstExactly(self, ClassID_Light);
}

ScriptingObject* Component_Get_Custom_PropAnimation(ReadOnlyScriptingObjectOfType<Component> self)
{
    return FirstExactly(self, ClassID_Animation);
}

ScriptingObject* Component_Get_Custom_PropRenderer(ReadOnlyScriptingObjectOfType<Component> self)
{
    // Goes through First so that a component of a class below Renderer is found; the exact query
    // would miss it.
    return First(self, ClassID_Renderer);
}

ScriptingObject* Component_Get_Custom_PropAudio(ReadOnlyScriptingObjectOfType<Component> self)
{
    return First(self, ClassID_AudioSource);
}

ScriptingObject* Component_Get_Custom_PropGuiText(ReadOnlyScriptingObjectOfType<Component> self)
{
    return First(self, ClassID_GUIText);
}

ScriptingObject* Component_Get_Custom_PropGuiTexture(ReadOnlyScriptingObjectOfType<Component> self)
{
    return First(self, ClassID_GUITexture);
}

// The one member here that bypasses GetGameObjectThrow: for an unattached component the null owner
// goes on to ScriptingWrapperFor, while the transform and the searches raise.
ScriptingObject* Component_CUSTOM_InternalGetGameObject(ReadOnlyScriptingObjectOfType<Component> self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetGameObjectPtr());
}

ScriptingObject* Component_CUSTOM_GetComponent(ReadOnlyScriptingObjectOfType<Component> self, ScriptingObject* type)
{
    return ScriptingGetComponentOfType(GetGameObjectThrow(self), type, true);
}

ScriptingArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(ReadOnlyScriptingObjectOfType<Component> self,
                                                                    ScriptingObject* type)
{
    // The four flags are fixed here, whereas the list form below takes two of its flags from the
    // script. They are all plain bools, so a changed order would still compile.
    return ScriptingGetComponentsOfType(GetGameObjectThrow(self), type, true, false, true, false);
}

// Returns nothing: the results go into the list the script passes. The type searched for and the
// list's element type are separate arguments, both plain script objects, so the compiler cannot
// notice if they are exchanged.
void Component_CUSTOM_GetComponentsForListInternal(ReadOnlyScriptingObjectOfType<Component> self, ScriptingObject* searchType,
                                                   ScriptingObject* listElementType, unsigned char recursive,
                                                   unsigned char includeInactive, ScriptingObject* resultList)
{
    ScriptingGetComponentsOfType(GetGameObjectThrow(self), searchType, listElementType, recursive != 0, includeInactive != 0,
                                 false, resultList);
}
} // namespace

QUARN_ICALLS_COMPONENT(QUARN_DEFINE_ICALL_REGISTRAR)
