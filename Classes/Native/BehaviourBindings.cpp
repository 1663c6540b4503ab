// QuarnEngine.Behaviour (the enabled flag) and QuarnEngine.MonoBehaviour (delayed calls of its own
// methods and coroutines).
#include "Classes/Native/BindingSignature.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// The receiver of the coroutine members: a live script component, else the argument exception.
MonoBehaviour& CoroutineReceiver(ReadOnlyScriptingObjectOfType<Object> self, const char* refusal)
{
    // GetReference raises for a null receiver, so the tests below have an object to look at.
    Object& object = self.GetReference();
    // Both tests must pass before the static_cast below, which checks nothing at run time. An
    // object whose instance ID is 0 gets the same refusal as one of another class.
    if (object.GetInstanceID() == 0 || !object.IsDerivedFrom(ClassID_MonoBehaviour))
        Scripting::RaiseArgumentException("%s", refusal);
    return static_cast<MonoBehaviour&>(object);
}

const char kStartRefusal[] = "Coroutines can only be started from a MonoBehaviour";
const char kStopRefusal[] = "Coroutines can only be stopped on a MonoBehaviour";

bool Behaviour_Get_Custom_PropEnabled(ReadOnlyScriptingObjectOfType<Behaviour> self)
{
    return self.GetReference().GetEnabled();
}

// The script's bool arrives as a byte, and any non-zero value, 2 as much as 1, enables the
// behaviour.
void Behaviour_Set_Custom_PropEnabled(ReadOnlyScriptingObjectOfType<Behaviour> self, unsigned char value)
{
    self.GetReference().SetEnabled(value != 0);
}

// Answers whether the behaviour is added to its manager, not the flag PropEnabled returns, so the
// two can differ.
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ReadOnlyScriptingObjectOfType<Behaviour> self)
{
    return self.GetReference().IsAddedToManager();
}

// Script components are made by the engine; constructing one on the script side does nothing here.
void MonoBehaviour_CUSTOM_MonoBehaviour(ReadOnlyScriptingObjectOfType<MonoBehaviour>)
{
}

void MonoBehaviour_CUSTOM_Invoke(ReadOnlyScriptingObjectOfType<MonoBehaviour> self, ICallString methodName, float time)
{
    // The script side supplies a name and a time; the last argument is fixed at 0.0F here.
    InvokeDelayed(self.GetReference(), methodName, time, 0.0F);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ReadOnlyScriptingObjectOfType<MonoBehaviour> self, ICallString methodName)
{
    CancelInvoke(self.GetReference(), methodName);
}

// The receiver is typed Object, not MonoBehaviour, so that one of the wrong class reaches
// CoroutineReceiver and gets its message. The routine is tested first: with both null, the
// exception is the routine's.
ScriptingObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(ReadOnlyScriptingObjectOfType<Object> self, ScriptingObject* routine)
{
    if (routine == nullptr)
        Scripting::RaiseNullException("(null)");
    return CoroutineReceiver(self, kStartRefusal).StartCoroutineManaged2(routine);
}

ScriptingObject* MonoBehaviour_CUSTOM_StartCoroutine(ReadOnlyScriptingObjectOfType<Object> self, ICallString methodName,
                                                     ScriptingObject* value)
{
    if (methodName.IsNull())
        Scripting::RaiseNullException("(null)");
    MonoBehaviour& behaviour = CoroutineReceiver(self, kStartRefusal);
    // The local string owns the characters c_str() points to and lives until the call returns. A
    // null value argument is passed on as it is.
    const std::string name = methodName.AsUTF8();
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ReadOnlyScriptingObjectOfType<MonoBehaviour> self, ICallString methodName)
{
    // Here the receiver is typed MonoBehaviour and checked by GetReference alone, without
    // kStopRefusal.
    MonoBehaviour& behaviour = self.GetReference();
    const std::string name = methodName.AsUTF8();
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ReadOnlyScriptingObjectOfType<Object> self, ScriptingObject* routine)
{
    if (routine == nullptr)
        Scripting::RaiseNullException("(null)");
    CoroutineReceiver(self, kStopRefusal).StopCoroutineFromEnumeratorManaged(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ReadOnlyScriptingObjectOfType<Object> self, ScriptingObjectWithIntPtrField<Coroutine> routine)
{
    // The null test is made on the native pointer taken from the script object, and it comes
    // before the receiver check.
    Coroutine* coroutine = routine.GetPtr();
    if (coroutine == nullptr)
        Scripting::RaiseNullException("(null)");
    CoroutineReceiver(self, kStopRefusal).StopCoroutineManaged(coroutine);
}
} // namespace

QUARN_ICALLS_BEHAVIOUR(QUARN_DEFINE_ICALL_REGISTRAR)
