// The script component's other entry points: messages sent to a game object's components, the
// render callback, calls of a script method by name with one argument, and the messages a component
// wants at all. All but the calls by name index the class's method table.

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Element-type codes of the values a call by name converts between.
enum ElementType
{
    // InvokeMethodOrCoroutineChecked treats the codes from here to kElementDouble as primitives.
    // Only int, float and double among them are converted into each other; the rest must match
    // exactly.
    kElementFirstPrimitive = 2,
    kElementInt32 = 8,
    kElementSingle = 12,
    kElementDouble = 13,
    kElementString = 14,
    kElementValueType = 17,
    kElementClass = 18,
    kElementObject = 28
};

// Gives 0 for a null class or one without a type. That equals none of the codes above, so such an
// argument fails each comparison by code.
int ElementTypeOfClass(ScriptingClass* klass)
{
    ScriptingType* type = klass != nullptr ? scripting_class_get_type(klass) : nullptr;
    return type != nullptr ? scripting_type_get_type(type) : 0;
}

// Reads a boxed int, float or double as double.
bool ReadNumber(ScriptingObject* boxed, int elementType, double& value)
{
    const void* data = oxbind_object_unbox(boxed);
    if (elementType == kElementInt32)
        value = *static_cast<const int32_t*>(data);
    else if (elementType == kElementSingle)
        value = *static_cast<const float*>(data);
    else if (elementType == kElementDouble)
        value = *static_cast<const double*>(data);
    else
        return false;
    return true;
}

// A new box of the parameter's type holding the converted number; null for any other pair.
ScriptingObject* ConvertNumber(ScriptingObject* argument, int from, ScriptingClass* to, int toType)
{
    double value;
    // Equal types give null as well, because the caller passes an exact match straight from its
    // own box and needs no new one.
    if (from == toType || !ReadNumber(argument, from, value))
        return nullptr;
    if (toType == kElementDouble)
        return oxbind_value_box(to, &value);
    if (toType == kElementSingle)
    {
        // Every number travels through double, which holds any int exactly, so precision is lost
        // only in this step: the int 16777217 becomes 16777216 as a float.
        const float single = float(value);
        return oxbind_value_box(to, &single);
    }
    if (toType == kElementInt32)
    {
        // Truncated toward zero.
        const int32_t integer = int32_t(value);
        // For example, a float argument of -2.75 is read as the double -2.75 and boxed as the int
        // -2.
        return oxbind_value_box(to, &integer);
    }
    return nullptr;
}
} // namespace

// Delivers one game object message to the script: finds the method by slot, turns the native
// argument into a managed one according to its kind, invokes it and lets a returned enumerator run
// as a coroutine.
void MonoBehaviour::HandleNotifications(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(receiver);
    ScriptingObject* instance = self.GetCachedScriptingObject();
    // Message methods sit in the table from kMessageSlotBase on, in the order of their IDs, so
    // message 3 is slot kMessageSlotBase + 3. CanHandleNotifications and
    // CalculateSupportedMessages depend on the same layout.
    ScriptingMethodOxbind method = self.GetMethod(MonoScriptCache::kMessageSlotBase + messageID);
    if (instance == nullptr || method.IsNull())
        return;
    // A disabled component still receives messages; only those registered with
    // kSkipDisabledScripts are dropped.
    if (!self.GetEnabled() &&
        (Quarn::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID).messageOptions &
         MessageIdentifier::kSkipDisabledScripts) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.logContextInstanceID = self.GetInstanceID();
    switch (data.argumentKind)
    {
    case kNoMessageArgument: break;
    case ClassID_int: invocation.AddInt(data.GetInt()); break;
    case ClassID_bool: invocation.AddBoolean(data.GetBool()); break;
    case ClassID_float: invocation.AddFloat(data.GetFloat()); break;
    case ClassID_MonoObject:
    {
        ScriptingObject* object = data.argumentScriptObject;
        // A null object and a method without parameters skip the type check, since there is
        // nothing to compare.
        if (object != nullptr && scripting_method_get_argument_count(method) > 0)
        {
            ScriptingType* parameterType = scripting_method_get_nth_argumenttype(method, 0);
            ScriptingClass* parameter = parameterType != nullptr ? scripting_class_from_type(parameterType) : nullptr;
            ScriptingClass* actual = scripting_object_get_class(object);
            // An object of a derived class is accepted for a base class parameter. Any other
            // mismatch is logged against this component and the call is dropped, so the script
            // never sees an object of the wrong class.
            if (parameter != nullptr && !scripting_class_is_subclass_of(actual, parameter))
            {
                ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                         scripting_method_get_name(method), scripting_class_get_name(parameter),
                                         scripting_class_get_name(actual)),
                                  self.GetInstanceID());
                return;
            }
        }
        invocation.AddObject(object);
        break;
    }
    case ClassID_Collision:
    {
        IPhysics* physics = GetIPhysics();
        // The native contact data has to be turned into a managed object by the physics module;
        // without that module the script's method is called with null.
        invocation.AddObject(physics != nullptr ? physics->ConvertContactToMono(data.GetPointer<Collision>()) : nullptr);
        break;
    }
    case ClassID_Collision2D:
    {
        IPhysics2D* physics = GetIPhysics2D();
        invocation.AddObject(physics != nullptr ? physics->ConvertCollision2DToScripting(data.GetPointer<Collision2D>()) : nullptr);
        break;
    }
    // Any kind not listed above is taken to be a pointer to an engine Object and passed as its
    // wrapper. An argument of another sort therefore needs its own case before this one.
    default: invocation.AddObject(Scripting::ScriptingWrapperFor(data.GetPointer<Object>())); break;
    }
    ScriptingException* exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception == nullptr && result != nullptr)
        self.HandleCoroutineReturnValue(method, result);
}

bool MonoBehaviour::CanHandleNotifications(Object* receiver, int messageID, MessageData&)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(receiver);
    // Leaves out the enabled check, so a true answer does not promise a call: HandleNotifications
    // may still drop the message for a disabled component.
    return self.GetCachedScriptingObject() != nullptr && !self.GetMethod(MonoScriptCache::kMessageSlotBase + messageID).IsNull();
}

int MonoBehaviour::CalculateSupportedMessages()
{
    if (GetCachedScriptingObject() == nullptr || m_MethodTable == nullptr)
        return 0;
    auto has = [this](const MessageIdentifier& message) {
        // The ID is tested first because a negative one would index a slot below the message range
        // and could pick up an unrelated method.
        return message.messageID >= 0 && HasMethod(MonoScriptCache::kMessageSlotBase + message.messageID);
    };
    int mask = 0;
    if (has(kStayContact))
        mask |= Quarn::kSupportsCollisionStay;
    // Enter and exit share one bit, so a script with either method gets it; the three 2D messages
    // below are merged in the same way.
    if (has(kEnterContact) || has(kExitContact))
        mask |= Quarn::kSupportsCollisionEnterExit;
    if (has(kOnWillRenderObject))
        mask |= Quarn::kSupportsWillRenderObject;
    if (has(kAnimatorMove))
        mask |= Quarn::kSupportsAnimatorMove;
    if (has(kAnimatorIK))
        mask |= Quarn::kSupportsAnimatorIK;
    if (has(kCollisionEnter2D) || has(kCollisionExit2D) || has(kCollisionStay2D))
        mask |= Quarn::kSupportsCollision2D;
    return mask;
}

void MonoBehaviour::InvokeOnRenderObject()
{
    ScriptingObject* instance = GetCachedScriptingObject();
    if (instance == nullptr || m_MethodTable == nullptr)
        return;
    // The render callback can come before the first update, so Start is run here if it has not
    // been yet, ahead of the lookup of the render method.
    if (!m_StartCalled)
    {
        Start();
        // Start runs script code that may destroy this component. The wrapper is asked first,
        // through the local variable, because members may be read only once it is known that the
        // component still exists.
        if (!Scripting::GetCachedPtrFromScriptingWrapper(instance) || m_MethodTable == nullptr)
            return;
    }
    // Activity is tested after Start, which may have switched the component or its game object
    // off.
    if (HasMethod(MonoScriptCache::kRenderObject) && IsActive())
        CallMessage(MonoScriptCache::kRenderObject);
}

ScriptingMethodOxbind MonoBehaviour::FindMethod(const char* name)
{
    if (GetCachedScriptingObject() == nullptr)
        return ScriptingMethodOxbind();
    // Matches by name whatever the parameters are, unlike CallMethodInactive by name, which
    // accepts only a parameterless method.
    return Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kFilterInstanceOnly);
}

bool MonoBehaviour::CallMethodInactive(const char* name)
{
    if (GetClass() == nullptr)
        return false;
    ScriptingMethodOxbind method = Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kFilterNoArguments);
    if (method.IsNull())
        return false;
    // The result is ignored: true from this overload means that the method was found, even if it
    // raised an exception.
    CallMethodInactive(method);
    return true;
}

// Passes the argument directly when its type fits the parameter or is a convertible number, and
// otherwise leaves the call to a managed helper.
ScriptingObject* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodOxbind method, ScriptingObject* argument,
                                                               ScriptingException** exception)
{
    const int count = scripting_method_get_argument_count(method);
    ScriptingInvocation invocation(method);
    invocation.target = GetCachedScriptingObject();
    invocation.logExceptions = false;
    // A method without parameters is called even when an argument was given; the argument is
    // dropped.
    if (count == 0)
        return invocation.Invoke(exception, false);

    const char* name = scripting_method_get_name(method);
    // Past this point there is exactly one parameter and a non-null argument. Failures here are
    // logged and return null without setting the exception, so callers can't tell them from a
    // method that returned nothing.
    if (argument == nullptr || count >= 2)
    {
        std::string text = Format("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
        text += argument == nullptr ? Format("Calling function %s with no parameters but the function requires %d.", name, count)
                                    : Format("Calling function %s with 1 parameter but the function requires %d.", name, count);
        ErrorStringObject(text, GetInstanceID());
        return nullptr;
    }

    ScriptingType* parameterType = scripting_method_get_nth_argumenttype(method, 0);
    ScriptingClass* parameter = scripting_class_from_type(parameterType);
    const int element = scripting_type_get_type(parameterType);
    ScriptingClass* actual = scripting_object_get_class(argument);
    const int actualElement = ElementTypeOfClass(actual);
    bool passed = false;
    if (element >= kElementFirstPrimitive && element <= kElementDouble)
    {
        if (actualElement == element)
        {
            invocation.AddStruct(oxbind_object_unbox(argument));
            passed = true;
        }
        else if (ScriptingObject* converted = ConvertNumber(argument, actualElement, parameter, element))
        {
            // For example, an int 3 for a float parameter (codes 8 and 12) arrives here as a new
            // box holding 3.0f.
            invocation.AddStruct(oxbind_object_unbox(converted));
            passed = true;
        }
    }
    else if (element == kElementString)
        passed = actualElement == kElementString;
    else if (element == kElementObject)
        passed = true;
    else if (element == kElementValueType)
    {
        // Structs and other value types must be of exactly the parameter's class; no conversion is
        // tried for them.
        if (actual == parameter)
        {
            invocation.AddStruct(oxbind_object_unbox(argument));
            passed = true;
        }
    }
    else if (element == kElementClass)
        passed = scripting_class_is_subclass_of(actual, parameter);
    // Primitives and value types were added above as unboxed data, so only references are added
    // here. Adding in both places would pass the argument twice.
    if (passed && (element == kElementString || element == kElementObject || element == kElementClass))
        invocation.AddObject(argument);

    // Reached, for example, by a string given for an int parameter: ConvertNumber can't read a
    // string and returns null.
    if (!passed)
    {
        // The run time calls it by reflection.
        ScriptingManager* manager = GetScriptingManagerPtr();
        ScriptingInvocation member(manager != nullptr ? manager->GetCommonClasses().setupCoroutine_InvokeMember : ScriptingMethodOxbind());
        member.logExceptions = false;
        member.AddObject(GetCachedScriptingObject());
        member.AddObject(reinterpret_cast<ScriptingObject*>(scripting_string_new(name)));
        member.AddObject(argument);
        return member.Invoke(exception, false);
    }
    return invocation.Invoke(exception, false);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodOxbind method, ScriptingObject* argument)
{
    // Fetched before the call, since the script may destroy its own component while running; the
    // ID for the log is then read from the wrapper and not from this object.
    ScriptingObject* instance = GetCachedScriptingObject();
    ScriptingException* exception = nullptr;
    ScriptingObject* result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(instance), std::string());
        return nullptr;
    }
    return result != nullptr ? HandleCoroutineReturnValue(method, result) : nullptr;
}

FMOD::DSP* MonoBehaviour::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioFilter == nullptr)
    {
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        // These conditions guard only the creation. Once the filter exists, its DSP is returned
        // even while the game object is inactive.
        if (m_MethodTable == nullptr || !HasMethod(MonoScriptCache::kAudioFilterRead) || gameObject == nullptr ||
            !gameObject->IsActive())
            return nullptr;
        m_AudioFilter = audio->CreateAudioCustomFilter(this);
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioFilter);
}

FMOD::DSP* MonoBehaviour::GetDSP() const
{
    IAudio* audio = GetIAudio();
    // Never creates a filter, so it gives null until GetOrCreateDSP has made one.
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetDSPFromAudioCustomFilter(m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetByPassOnDSP(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    // May create the filter as a side effect; when none can be made yet, the bypass setting is not
    // remembered.
    if (FMOD::DSP* dsp = GetOrCreateDSP())
        audio->SetBypassOnDSP(dsp, bypass);
}
