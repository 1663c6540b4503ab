// Delivery of one animation event to the script methods of a game object. A file of its own: test
// programs that record events instead link their stand-in.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Element-type codes of the parameter types an event passes.
enum ElementType
{
    kElementInt32 = 8,
    kElementSingle = 12,
    kElementString = 14
};

// The script object made around the event for the current call; detached after it.
ScriptingObject* s_CurrentScriptEvent = nullptr;

void** NativePointerSlot(ScriptingObject* object)
{
    ScriptingField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), "m_Ptr");
    return field != nullptr ? reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scripting_field_get_offset(field)) : nullptr;
}

// Adds the argument the method's one parameter takes; false for a parameter type events cannot fill.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethodOxbind method, AnimationEvent& event)
{
    ScriptingType* type = scripting_method_get_nth_argumenttype(method, 0);
    if (type == nullptr)
        return false;
    const int element = scripting_type_get_type(type);
    ScriptingClass* klass = scripting_class_from_type(type);
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    if (element == kElementSingle)
        invocation.AddFloat(event.floatParameter);
    else if (element == kElementInt32)
        invocation.AddInt(event.intParameter);
    else if (element == kElementString)
        invocation.AddString(event.stringParameter.c_str());
    else if (klass != nullptr && klass == common.animationEvent)
    {
        ScriptingObject* wrapper = scripting_object_new(klass);
        void** slot = NativePointerSlot(wrapper);
        if (slot == nullptr)
            return false;
        *slot = &event;
        s_CurrentScriptEvent = wrapper;
        invocation.AddObject(wrapper);
    }
    else if (klass != nullptr && common.engineObject != nullptr && scripting_class_is_subclass_of(klass, common.engineObject))
    {
        Object* target = event.objectReferenceParameter;
        invocation.AddObject(target != nullptr ? Scripting::ScriptingWrapperFor(target) : nullptr);
    }
    else if (klass != nullptr && scripting_class_is_enum(klass))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}
} // namespace

bool FireEvent(AnimationEvent& event, AnimationState* state, Quarn::Component& component)
{
    Quarn::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;

    // The list is read again after every call: a method may add components (immediate
    // destruction is refused while it runs).
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject->GetComponentAtIndex(i));
        ScriptingObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        ScriptingMethodOxbind method = behaviour.FindMethod(event.functionName.c_str());
        if (method.IsNull())
            continue;

        ScriptingInvocation invocation(method);
        invocation.target = instance;
        invocation.logContextInstanceID = behaviour.GetInstanceID();
        const int parameters = scripting_method_get_argument_count(method);
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation, method, event)))
        {
            ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                                     "parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                                     event.functionName.c_str(), behaviour.GetScriptClassName().c_str()),
                              behaviour.GetInstanceID());
            s_CurrentScriptEvent = nullptr;
            continue;
        }

        const bool previous = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        event.stateSender = state;
        ScriptingObject* returned = invocation.Invoke();
        SetDisableImmediateDestruction(previous);
        if (returned != nullptr)
            behaviour.HandleCoroutineReturnValue(method, returned);
        event.stateSender = nullptr;
        if (s_CurrentScriptEvent != nullptr)
        {
            // A script that kept the object must not reach the clip's event through it.
            if (void** slot = NativePointerSlot(s_CurrentScriptEvent))
                *slot = nullptr;
            s_CurrentScriptEvent = nullptr;
        }
    }
    return true;
}
