// The serialized listener records of events: PersistentCall (target, method name, mode, stored
// argument, call state), its ArgumentCache and the ordered PersistentCallGroup of an event. An event
// turns them into call records by reflection the first time it is raised after construction or load.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Reflection.h"

namespace QuarnEngine
{
class Object;
}

namespace QuarnEngine::Events
{
using Oxbind::Ref;
class BaseInvokableCall;
class InvokableCallList;
class QuarnEventBase;

// Which method signature a persistent call looks for and which call record it becomes.
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

// At run time only Off has an effect.
enum class QuarnEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

class ArgumentCache : public System::Object
{
    OXBIND_CLASS(ArgumentCache, System::Object)
public:
    ArgumentCache() = default;
    Ref<QuarnEngine::Object> get_quarnObjectArgument() { return m_ObjectArgument; }
    // The assembly-qualified name of mode Object's parameter type; null or empty: QuarnEngine.Object.
    Ref<System::String> get_quarnObjectArgumentAssemblyTypeName() { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    Ref<System::String> get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }

private:
    Ref<QuarnEngine::Object> m_ObjectArgument;
    Ref<System::String> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0.0f;
    Ref<System::String> m_StringArgument;
    bool m_BoolArgument = false;
};

namespace EventsInternal
{
// The parameter type a stored call of mode Object names: QuarnEngine.Object when the name is null,
// empty or names no loadable type (System.NullReferenceException for null arguments).
Ref<System::Type> ObjectParameterType(Ref<ArgumentCache> arguments);
} // namespace EventsInternal

class PersistentCall : public System::Object
{
    OXBIND_CLASS(PersistentCall, System::Object)
public:
    PersistentCall();
    Ref<QuarnEngine::Object> get_target() { return m_Target; }
    Ref<System::String> get_methodName() { return m_MethodName; }
    PersistentListenerMode get_mode() { return m_Mode; }
    Ref<ArgumentCache> get_arguments() { return m_Arguments; }
    // A live target and a method name.
    bool IsValid();
    // The call record, or null when the call is Off, the method is not found or the mode is unknown.
    Ref<BaseInvokableCall> GetRuntimeCall(Ref<QuarnEventBase> theEvent);

private:
    static Ref<BaseInvokableCall> GetObjectCall(Ref<QuarnEngine::Object> target, Ref<System::Reflection::MethodInfo> method,
                                                Ref<ArgumentCache> arguments);

    Ref<QuarnEngine::Object> m_Target;
    Ref<System::String> m_MethodName;
    PersistentListenerMode m_Mode = PersistentListenerMode::EventDefined;
    Ref<ArgumentCache> m_Arguments;
    QuarnEventCallState m_CallState = QuarnEventCallState::RuntimeOnly;
};

class PersistentCallGroup : public System::Object
{
    OXBIND_CLASS(PersistentCallGroup, System::Object)
public:
    PersistentCallGroup();
    // Appends the record of every valid call, in stored order.
    void Initialize(Ref<InvokableCallList> invokableList, Ref<QuarnEventBase> quarnEventBase);

private:
    Ref<System::Collections::Generic::List<PersistentCall>> m_Calls;
};
} // namespace QuarnEngine::Events

OXBIND_ENUM(QuarnEngine::Events::PersistentListenerMode)
OXBIND_ENUM(QuarnEngine::Events::QuarnEventCallState)
