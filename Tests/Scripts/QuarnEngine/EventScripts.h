// Test scripts of events (listeners on two game objects and a host that raises events whose
// persistent calls it stores the way loading does: field records, then OnAfterDeserialize) and of
// the attribute helper (classes with attributes and a probe that asks about them).
#pragma once

#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

namespace QuarnEngineTests
{
class FloatEvent : public Events::QuarnEvent<float>
{
    OXBIND_CLASS(FloatEvent, Events::QuarnEvent<float>)
};

// A private method that only the walk to the base class finds, and the primitive overload that the
// derived class's object one hides from a plain lookup.
class ListenerBase : public MonoBehaviour
{
    OXBIND_CLASS(ListenerBase, MonoBehaviour)
protected:
    void Hidden();
    void Mixed(int32_t value);
};

// Notes every call as "<game object>.<method> <argument>".
class Listener : public ListenerBase
{
    OXBIND_CLASS(Listener, ListenerBase)
public:
    void Ping();
    void Value(float value);
    void Count(int32_t value);
    void Text(Ref<System::String> value);
    void Flag(bool value);
    void Take(Ref<QuarnEngine::Object> value);
    void TakeTransform(Ref<QuarnEngine::Transform> value);
    void Mixed(Ref<System::Object> value);
    void Nested(float value);
    static void Static();
    void Throw();
    // Run-time listeners that change the listener list of `event` during a raise.
    void AddPingOf(Ref<Listener> other);
    void RemovePingOf(Ref<Listener> other);

    Ref<Events::QuarnEvent<>> m_Event;
    Ref<Listener> m_Other;
    Ref<FloatEvent> m_Nested;
    void AddOther() { AddPingOf(m_Other); }
    void RemoveOther() { RemovePingOf(m_Other); }
};

class EventHost : public MonoBehaviour
{
    OXBIND_CLASS(EventHost, MonoBehaviour)
public:
    void Start();
};

// Raises events whose stored calls name a listener that is destroyed between two builds.
class DestroyedTargetHost : public MonoBehaviour
{
    OXBIND_CLASS(DestroyedTargetHost, MonoBehaviour)
public:
    void Start();
};

// An event whose persistent calls the scene data carries: the builder sets them (StoreSceneCalls),
// the player reads them with the component and Start raises it.
class StoredEventHost : public MonoBehaviour
{
    OXBIND_CLASS(StoredEventHost, MonoBehaviour)
public:
    StoredEventHost();
    void Start();

    Ref<FloatEvent> m_OnValue;
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// Classes whose attributes the attribute helper answers for.
class NeedsOne : public MonoBehaviour
{
    OXBIND_CLASS(NeedsOne, MonoBehaviour)
};
class NeedsTwo : public MonoBehaviour
{
    OXBIND_CLASS(NeedsTwo, MonoBehaviour)
};
class NeedsMore : public NeedsOne
{
    OXBIND_CLASS(NeedsMore, NeedsOne)
};
class Single : public MonoBehaviour
{
    OXBIND_CLASS(Single, MonoBehaviour)
};
class SingleDerived : public Single
{
    OXBIND_CLASS(SingleDerived, Single)
};
class EditMode : public MonoBehaviour
{
    OXBIND_CLASS(EditMode, MonoBehaviour)
};
class EditModeDerived : public EditMode
{
    OXBIND_CLASS(EditModeDerived, EditMode)
};

class AttributeProbe : public MonoBehaviour
{
    OXBIND_CLASS(AttributeProbe, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
