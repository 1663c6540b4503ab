/*
 * Exercises events, their stored calls and the attribute helper from the Start methods of test
 * scripts, and writes what happens as notes. Store fills call records field by field through
 * Oxbind and Load adds the deserialization callback; the hosts then raise the events, and the
 * Listener methods that get called note the game object, method and argument, so the order of the
 * notes is the order of the calls. EventHost and DestroyedTargetHost look their listeners up by
 * game object name, while StoredEventHost raises an event that StoreSceneCalls filled beforehand.
 * Stored calls name methods by string, so those strings have to agree with the names registered in
 * the Bind functions.
 */
#include "Tests/Scripts/QuarnEngine/EventScripts.h"

#include <sstream>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/AttributeHelperEngine.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::New;
using Oxbind::NewDelegate;
using Oxbind::ToObject;
using System::String;
using namespace QuarnEngine::Events;
using Mode = PersistentListenerMode;
using QuarnEngineTests::EventHost;
using QuarnEngineTests::FloatEvent;
using QuarnEngineTests::Listener;
using QuarnEngineTests::ListenerBase;
using State = QuarnEventCallState;

namespace QuarnEngineTests
{
namespace
{
// Asks the engine's own conversion to bool instead of comparing the reference, so an object for
// which that conversion is false comes out as "null" and get_name is not called on it.
std::string NameOf(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object) ? object->get_name()->ToUTF8() : "null";
}

// Default stream formatting drops trailing zeros: 2.0F gives "2" and 0.5F gives "0.5", where
// std::to_string would give "2.000000".
std::string Shown(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Builds notes such as "A.Count 3". An empty argument leaves out the space too, so a call with an
// empty string reads the same as a call without an argument.
void Noted(MonoBehaviour* self, const char* method, const std::string& argument = std::string())
{
    Note(NameOf(Ref<QuarnEngine::Object>(self)) + "." + method + (argument.empty() ? "" : " " + argument));
}

// One stored listener as scene data holds it.
struct Stored
{
    // Member order matters, because the call lists initialize by position: {a, "Count", Mode::Int,
    // State::RuntimeOnly, 3} reaches intArgument only by spelling out the state before it.
    Ref<QuarnEngine::Object> target;
    const char* method;
    Mode mode;
    State state = State::RuntimeOnly;
    int32_t intArgument = 0;
    float floatArgument = 0.0F;
    const char* stringArgument = nullptr;
    bool boolArgument = false;
    // Coming after all the plain arguments, these two are assigned by name on a Stored variable
    // instead of in the braces.
    Ref<QuarnEngine::Object> objectArgument = nullptr;
    Ref<String> typeName = nullptr;
};

// The value goes through as a bare address, so V has to be the field's exact type; that is why
// callers pass int32_t, float, bool or the enum itself. An unknown name leaves a "no field" note
// and the run goes on.
template<class V>
void SetField(System::Object* object, Oxbind::TypeInfo* klass, const char* name, const V& value)
{
    FieldInfo* field = oxbind_class_get_field_from_name(klass, name);
    if (field == nullptr)
        Note(std::string("no field ") + name);
    else
        oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), field, &value);
}

// Unwraps the reference first, so that SetField passes the address of an object pointer and not of
// a Ref.
void SetObject(System::Object* object, Oxbind::TypeInfo* klass, const char* name, Ref<System::Object> value)
{
    SetField(object, klass, name, value.GetObject());
}

// Writes the calls into the event's stored fields, as the script serialization does.
void Store(Ref<QuarnEventBase> event, std::initializer_list<Stored> calls)
{
    auto list = New<System::Collections::Generic::List<PersistentCall>>();
    for (const Stored& stored : calls)
    {
        // Every call gets its own cache, and all the argument kinds are written whatever the mode
        // is; those that a call does not set carry the defaults from Stored.
        Ref<ArgumentCache> arguments = New<ArgumentCache>();
        Oxbind::TypeInfo* cache = ArgumentCache::StaticClass();
        SetObject(arguments.GetObject(), cache, "m_ObjectArgument", stored.objectArgument);
        SetObject(arguments.GetObject(), cache, "m_ObjectArgumentAssemblyTypeName", stored.typeName);
        SetField(arguments.GetObject(), cache, "m_IntArgument", stored.intArgument);
        SetField(arguments.GetObject(), cache, "m_FloatArgument", stored.floatArgument);
        // A missing C string stays a null reference and does not become an empty String.
        SetObject(arguments.GetObject(), cache, "m_StringArgument", stored.stringArgument ? String::New(stored.stringArgument) : nullptr);
        SetField(arguments.GetObject(), cache, "m_BoolArgument", stored.boolArgument);
        Ref<PersistentCall> call = New<PersistentCall>();
        Oxbind::TypeInfo* record = PersistentCall::StaticClass();
        SetObject(call.GetObject(), record, "m_Target", stored.target);
        SetObject(call.GetObject(), record, "m_MethodName", String::New(stored.method));
        // Written without a range check, so a mode cast from a bare number reaches the record as
        // it is.
        SetField(call.GetObject(), record, "m_Mode", stored.mode);
        SetObject(call.GetObject(), record, "m_Arguments", arguments);
        SetField(call.GetObject(), record, "m_CallState", stored.state);
        list->Add(call);
    }
    Ref<PersistentCallGroup> group = New<PersistentCallGroup>();
    SetObject(group.GetObject(), PersistentCallGroup::StaticClass(), "m_Calls", list);
    // The new group replaces the former one whole: storing into the same event again swaps its
    // persistent calls and does not append to them.
    SetObject(event.GetObject(), QuarnEventBase::StaticClass(), "m_PersistentCalls", group);
}

// Stores the calls, then tells the event it was loaded.
void Load(Ref<QuarnEventBase> event, std::initializer_list<Stored> calls)
{
    Store(event, calls);
    // Comes after Store because it tells the event that its fields are complete.
    static_cast<QuarnEngine::ISerializationCallbackReceiver&>(*event).OnAfterDeserialize();
}

// Makes a new delegate on each call. The one given to RemoveListener is therefore not the object
// that was added, and removal depends on delegates being equal by target and method.
Ref<QuarnAction<>> Action(Ref<Listener> target, void (Listener::*method)())
{
    return NewDelegate<QuarnAction<>>(target, method);
}
} // namespace

void ListenerBase::Hidden()
{
    Noted(this, "Hidden");
}

void ListenerBase::Mixed(int32_t value)
{
    Noted(this, "Mixed(int)", std::to_string(value));
}

void Listener::Ping()
{
    Noted(this, "Ping");
}

void Listener::Value(float value)
{
    Noted(this, "Value", Shown(value));
}

void Listener::Count(int32_t value)
{
    Noted(this, "Count", std::to_string(value));
}

void Listener::Text(Ref<String> value)
{
    Noted(this, "Text", value ? value->ToUTF8() : "null");
}

void Listener::Flag(bool value)
{
    Noted(this, "Flag", value ? "true" : "false");
}

void Listener::Take(Ref<QuarnEngine::Object> value)
{
    Noted(this, "Take", NameOf(value));
}

void Listener::TakeTransform(Ref<QuarnEngine::Transform> value)
{
    Noted(this, "TakeTransform", NameOf(Ref<QuarnEngine::Object>(value)));
}

void Listener::Mixed(Ref<System::Object>)
{
    Noted(this, "Mixed(object)");
}

// There is no instance to take a name from, so the note has a fixed prefix in place of the game
// object.
void Listener::Static()
{
    Note("Listener.Static");
}

void Listener::Throw()
{
    // Noted before the throw, so the notes show that the listener was reached even though it never
    // returns.
    Noted(this, "Throw");
    Oxbind::ThrowNew<System::ArgumentException>(String::New("boom"), Ref<String>());
}

// m_Event has to be set before this runs. The host points it at the very event being raised, which
// is how the listener list changes in the middle of a raise.
void Listener::AddPingOf(Ref<Listener> other)
{
    Noted(this, "AddPingOf", NameOf(Ref<QuarnEngine::Object>(other)));
    m_Event->AddListener(Action(other, &Listener::Ping));
}

void Listener::RemovePingOf(Ref<Listener> other)
{
    Noted(this, "RemovePingOf", NameOf(Ref<QuarnEngine::Object>(other)));
    m_Event->RemoveListener(Action(other, &Listener::Ping));
}

void Listener::Nested(float value)
{
    Noted(this, "Nested", Shown(value));
    // Only the value 1 raises again, and it does so with 2, so the recursion ends after one level.
    // Exact comparison works because 1.0F is passed on unchanged.
    if (value == 1.0F)
        m_Nested->Invoke(2.0F);
}

void EventHost::Start()
{
    // A and B must both be in the scene with a Listener, since the results are used without a null
    // check.
    Ref<Listener> a = GameObject::Find(String::New("A"))->GetComponent<Listener>();
    Ref<Listener> b = GameObject::Find(String::New("B"))->GetComponent<Listener>();

    Note("stored calls, then listeners:");
    Ref<QuarnEvent<>> ping = New<QuarnEvent<>>();
    // Each record is a case of its own: switched off, inherited private, static, unknown name, no
    // target, empty name, an overload in the base class, an argument the method does not take, and
    // a mode made from the bare number 9. A call that gets through leaves a note such as "A.Count
    // 3".
    Load(ping, {{a, "Ping", Mode::Void},
                {b, "Ping", Mode::Void, State::Off},
                {b, "Hidden", Mode::Void, State::EditorAndRuntime},
                {a, "Static", Mode::Void},
                {a, "Missing", Mode::Void},
                {nullptr, "Ping", Mode::Void},
                {a, "", Mode::Void},
                {a, "Mixed", Mode::Int, State::RuntimeOnly, 7},
                {a, "Ping", Mode::Int},
                {a, "Count", Mode::Int, State::RuntimeOnly, 3},
                {b, "Text", Mode::String, State::RuntimeOnly, 0, 0.0F, "stored"},
                {a, "Flag", Mode::Bool, State::RuntimeOnly, 0, 0.0F, nullptr, true},
                {a, "Ping", static_cast<Mode>(9)}});
    // B goes in before A, so the notes tell the order of adding from the order of the names.
    ping->AddListener(Action(b, &Listener::Ping));
    ping->AddListener(Action(a, &Listener::Ping));
    ping->Invoke();

    Note("a listener added during a raise runs from the next:");
    Ref<QuarnEvent<>> adding = New<QuarnEvent<>>();
    // Both members must be set before the raise, because AddOther passes m_Other on to AddPingOf,
    // which uses m_Event.
    a->m_Event = adding;
    a->m_Other = b;
    adding->AddListener(Action(a, &Listener::AddOther));
    adding->Invoke();
    Note("next:");
    // The first raise added one B.Ping, which runs now, while AddOther adds another that would
    // only run in a third raise.
    adding->Invoke();

    Note("one removed during a raise still runs; added twice, removed once, both go:");
    Ref<QuarnEvent<>> removing = New<QuarnEvent<>>();
    a->m_Event = removing;
    // m_Other is still B from the section above. The first raise notes the removal and then B.Ping
    // twice; the second has only RemoveOther left, which finds nothing to remove.
    removing->AddListener(Action(a, &Listener::RemoveOther));
    removing->AddListener(Action(b, &Listener::Ping));
    removing->AddListener(Action(b, &Listener::Ping));
    removing->Invoke();
    Note("next:");
    removing->Invoke();

    Note("a throwing listener:");
    Ref<QuarnEvent<>> throwing = New<QuarnEvent<>>();
    throwing->AddListener(Action(a, &Listener::Throw));
    throwing->AddListener(Action(b, &Listener::Ping));
    // The throwing listener stands first, so a B.Ping note ahead of the outcome would mean that
    // the raise went on past the exception.
    Note(Outcome([&] { throwing->Invoke(); }));
    throwing->RemoveListener(Action(a, &Listener::Throw));
    Note("after removing it:");
    throwing->Invoke();

    Note("float event raised with 0.5:");
    Ref<FloatEvent> value = New<FloatEvent>();
    // Raised with 0.5, the Float call passes its stored 2 and the EventDefined call on Value
    // passes 0.5. Count takes an int32_t, which does not match the event's float parameter.
    Load(value, {{a, "Value", Mode::Float, State::RuntimeOnly, 0, 2.0F}, {b, "Value", Mode::EventDefined}, {b, "Count", Mode::EventDefined}});
    value->AddListener(NewDelegate<QuarnAction<float>>(a, &Listener::Value));
    value->Invoke(0.5F);
    Note("loaded again, raised with 1.5:");
    // Leaves a single stored call, which passes 4 and not the raised 1.5. Store does not write to
    // the run-time listeners, so A.Value 1.5 shows that the one added earlier outlived the second
    // load.
    Load(value, {{b, "Count", Mode::Int, State::RuntimeOnly, 4}});
    value->Invoke(1.5F);
    Note(value->ToString()->ToUTF8());

    Note("objects:");
    Ref<QuarnEvent<>> objects = New<QuarnEvent<>>();
    Ref<String> transformType = Oxbind::TypeOf<QuarnEngine::Transform>()->get_AssemblyQualifiedName();
    // The type name tells which parameter type to look the method up with, and here both it and
    // the argument are a Transform.
    Stored fits{a, "TakeTransform", Mode::Object};
    fits.objectArgument = b->get_transform();
    fits.typeName = transformType;
    // Each copy changes one thing: this one keeps the Transform type name but holds a game object,
    // and unknownType keeps the argument but names a type that cannot be resolved.
    Stored unfitting = fits;
    unfitting.objectArgument = b->get_gameObject();
    Stored untyped{a, "Take", Mode::Object};
    untyped.objectArgument = b->get_gameObject();
    Stored unknownType = untyped;
    unknownType.typeName = String::New("No.Such.Type, Nowhere");
    Load(objects, {fits, unfitting, untyped, unknownType});
    objects->Invoke();

    Note("nested raise:");
    Ref<FloatEvent> nested = New<FloatEvent>();
    a->m_Nested = nested;
    // With listeners run in the order of adding, the notes are A.Nested 1, A.Nested 2, B.Value 2,
    // B.Value 1: the inner raise finishes before the outer one reaches B.
    nested->AddListener(NewDelegate<QuarnAction<float>>(a, &Listener::Nested));
    nested->AddListener(NewDelegate<QuarnAction<float>>(b, &Listener::Value));
    nested->Invoke(1.0F);

    Note("call records:");
    auto floatTypes = Array<System::Type>::New({Oxbind::TypeOf<float>()});
    Ref<System::Reflection::MethodInfo> valueMethod = QuarnEventBase::GetValidMethodInfo(a, String::New("Value"), floatTypes);
    // From here on the call objects are built directly, without an event, so that argument and
    // constructor checks show on their own.
    Ref<InvokableCall<float>> floatCall = New<InvokableCall<float>>(a, valueMethod);
    Note("two arguments: " + Outcome([&] { floatCall->Invoke(Array<System::Object>::New({ToObject(1.0F), ToObject(2.0F)})); }));
    // The explicit int32_t makes this a boxed int, which is not a boxed float even though the
    // number would convert.
    Note("a boxed int: " + Outcome([&] { floatCall->Invoke(Array<System::Object>::New({ToObject(int32_t(1))})); }));
    // The constructor is what gets tried here, so it sits inside the lambda and nothing is
    // invoked.
    Note("null target: " + Outcome([&] { New<InvokableCall<float>>(Ref<System::Object>(), valueMethod); }));
    Note("null method: " + Outcome([&] { New<InvokableCall<float>>(a, Ref<System::Reflection::MethodInfo>()); }));
    Ref<System::Reflection::MethodInfo> textMethod =
        QuarnEventBase::GetValidMethodInfo(b, String::New("Text"), Array<System::Type>::New({Oxbind::TypeOf<String>()}));
    // New(1) makes an array of one null element, unlike New({...}) which lists the elements: the
    // count is right and only the value is null. The bool case below does the same with a type
    // that cannot hold null.
    Note("string null: " + Outcome([&] { New<InvokableCall<String>>(b, textMethod)->Invoke(Array<System::Object>::New(1)); }));
    Ref<System::Reflection::MethodInfo> flagMethod =
        QuarnEventBase::GetValidMethodInfo(a, String::New("Flag"), Array<System::Type>::New({Oxbind::TypeOf<bool>()}));
    Note("bool null: " + Outcome([&] { New<InvokableCall<bool>>(a, flagMethod)->Invoke(Array<System::Object>::New(1)); }));
    // flagMethod takes a bool, so it cannot back a call that passes a float.
    Note("method of another signature: " + Outcome([&] { New<InvokableCall<float>>(a, flagMethod); }));
}

void DestroyedTargetHost::Start()
{
    Ref<Listener> a = GameObject::Find(String::New("A"))->GetComponent<Listener>();
    Ref<Listener> c = GameObject::Find(String::New("C"))->GetComponent<Listener>();
    Ref<QuarnEvent<>> early = New<QuarnEvent<>>();
    Load(early, {{c, "Ping", Mode::Void}, {a, "Ping", Mode::Void}});
    Note("built while C lives:");
    early->Invoke();
    // Destroys at once and not at the end of the frame, so the event loaded next already meets a
    // dead target. The variable c still holds its reference, so that record points at a destroyed
    // object and not at null.
    QuarnEngine::Object::DestroyImmediate(c->get_gameObject());
    Ref<QuarnEvent<>> late = New<QuarnEvent<>>();
    Load(late, {{c, "Ping", Mode::Void}, {a, "Ping", Mode::Void}});
    Note("built after C was destroyed:");
    late->Invoke();
    Note("built before, raised after:");
    // This event was already raised while C lived, which sets it apart from the late one, whose
    // calls are first built after the destruction.
    early->Invoke();
}

// Creates the event up front, because StoreSceneCalls writes into m_OnValue without making one.
StoredEventHost::StoredEventHost() : m_OnValue(New<FloatEvent>())
{
}

void StoredEventHost::Start()
{
    Note("stored in the scene, raised with 0.5:");
    m_OnValue->Invoke(0.5F);
    Note(m_OnValue->ToString()->ToUTF8());
}

// Expects a StoredEventHost and two Listeners behind the raw pointers, as the cast results are
// used unchecked. It calls Store and not Load, since only the fields travel with the scene.
void StoreSceneCalls(OxbindObject* host, OxbindObject* a, OxbindObject* b)
{
    Ref<Listener> listenerA = Oxbind::Cast<Listener>(Ref<System::Object>::FromObject(a));
    Ref<Listener> listenerB = Oxbind::Cast<Listener>(Ref<System::Object>::FromObject(b));
    Stored untyped{listenerB, "Take", Mode::Object};
    untyped.objectArgument = listenerA;
    // With Start raising 0.5, the first record gives "A.Value 2" and the third "B.Value 0.5"; the
    // second is switched off and the last names a method that Listener does not have.
    Store(Oxbind::Cast<StoredEventHost>(Ref<System::Object>::FromObject(host))->m_OnValue,
          {{listenerA, "Value", Mode::Float, State::RuntimeOnly, 0, 2.0F},
           {listenerB, "Ping", Mode::Void, State::Off},
           {listenerB, "Value", Mode::EventDefined},
           {listenerA, "Hidden", Mode::Void},
           {listenerA, "Text", Mode::String, State::RuntimeOnly, 0, 0.0F, "stored"},
           untyped,
           {listenerA, "Count", Mode::Int, State::RuntimeOnly, 3},
           {listenerB, "Flag", Mode::Bool, State::EditorAndRuntime, 0, 0.0F, nullptr, true},
           {listenerA, "Missing", Mode::Void}});
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, FloatEvent)
void QuarnEngineTests::FloatEvent::Bind(Oxbind::ClassBuilder<FloatEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, ListenerBase)
void QuarnEngineTests::ListenerBase::Bind(Oxbind::ClassBuilder<ListenerBase>& c)
{
    // Registered as private, whatever C++ access the header gives them; reflection goes by the
    // registration.
    c.Method("Hidden", &ListenerBase::Hidden, Access::Private);
    c.Method("Mixed", &ListenerBase::Mixed, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Listener)
void QuarnEngineTests::Listener::Bind(Oxbind::ClassBuilder<Listener>& c)
{
    c.Method("Ping", &Listener::Ping);
    c.Method("Value", &Listener::Value);
    c.Method("Count", &Listener::Count);
    c.Method("Text", &Listener::Text);
    c.Method("Flag", &Listener::Flag);
    c.Method("Take", &Listener::Take);
    c.Method("TakeTransform", &Listener::TakeTransform);
    // The int overload is registered on ListenerBase alone, so the stored Mixed call with 7 has to
    // be resolved there.
    c.Method("Mixed", Oxbind::Overload<void(Ref<System::Object>)>(&Listener::Mixed));
    c.Method("Static", &Listener::Static);
    c.Method("Throw", &Listener::Throw);
    c.Method("AddOther", &Listener::AddOther);
    c.Method("RemoveOther", &Listener::RemoveOther);
    c.Method("Nested", &Listener::Nested);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, EventHost)
void QuarnEngineTests::EventHost::Bind(Oxbind::ClassBuilder<EventHost>& c)
{
    c.Method("Start", &EventHost::Start);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, DestroyedTargetHost)
void QuarnEngineTests::DestroyedTargetHost::Bind(Oxbind::ClassBuilder<DestroyedTargetHost>& c)
{
    c.Method("Start", &DestroyedTargetHost::Start);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, StoredEventHost)
void QuarnEngineTests::StoredEventHost::Bind(Oxbind::ClassBuilder<StoredEventHost>& c)
{
    // Registered as a field so that the scene data can carry it, unlike the event members of
    // Listener, which exist at run time only.
    c.Field("m_OnValue", &StoredEventHost::m_OnValue);
    c.Method("Start", &StoredEventHost::Start);
}

namespace QuarnEngineTests
{
namespace
{
// Keeps three results apart: no array is "none", an empty array is "[]", and an empty slot shows
// as "null" within the brackets.
std::string TypeNames(Ref<Array<System::Type>> types)
{
    if (types == nullptr)
        return "none";
    std::string text;
    for (int32_t i = 0; i < types->get_Length(); ++i)
        text += std::string(i == 0 ? "" : ", ") + ((*types)[i] ? (*types)[i]->get_Name()->ToUTF8() : "null");
    return "[" + text + "]";
}
} // namespace

void AttributeProbe::Start()
{
    using QuarnEngine::AttributeHelperEngine;
    using Oxbind::TypeOf;
    Note("required of NeedsOne: " + TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsOne>())));
    Note("required of NeedsTwo: " + TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsTwo>())));
    // NeedsMore asks for ProbeB and ProbeA itself and derives from NeedsOne, which asks for
    // ProbeA, so the note shows how inherited and repeated requirements are put together.
    Note("required of NeedsMore: " + TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsMore>())));
    Note("required of Single: " + TypeNames(AttributeHelperEngine::GetRequiredComponents(TypeOf<Single>())));
    // SingleDerived has no attribute of its own, so the answer has to come from walking up to
    // Single.
    Ref<System::Type> single = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleDerived>());
    Note("disallowing for SingleDerived: " + (single ? single->get_Name()->ToUTF8() : std::string("null")));
    single = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<NeedsOne>());
    Note("disallowing for NeedsOne: " + (single ? single->get_Name()->ToUTF8() : std::string("null")));
    Note(std::string("edit mode: EditModeDerived ") + (AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeDerived>()) ? "yes" : "no") +
         ", NeedsOne " + (AttributeHelperEngine::CheckIsEditorScript(TypeOf<NeedsOne>()) ? "yes" : "no"));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, NeedsOne)
void QuarnEngineTests::NeedsOne::Bind(Oxbind::ClassBuilder<NeedsOne>& c)
{
    c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<ProbeA>());
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, NeedsTwo)
void QuarnEngineTests::NeedsTwo::Bind(Oxbind::ClassBuilder<NeedsTwo>& c)
{
    // Two attributes with one type each, where NeedsMore has one attribute with two types, in the
    // opposite order.
    c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<ProbeA>());
    c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<ProbeB>());
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, NeedsMore)
void QuarnEngineTests::NeedsMore::Bind(Oxbind::ClassBuilder<NeedsMore>& c)
{
    c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<ProbeB>(), Oxbind::TypeOf<ProbeA>());
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Single)
void QuarnEngineTests::Single::Bind(Oxbind::ClassBuilder<Single>& c)
{
    c.Attribute<QuarnEngine::DisallowMultipleComponent>();
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, SingleDerived)
void QuarnEngineTests::SingleDerived::Bind(Oxbind::ClassBuilder<SingleDerived>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, EditMode)
void QuarnEngineTests::EditMode::Bind(Oxbind::ClassBuilder<EditMode>& c)
{
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
}

// Adds no attribute, so a "yes" for this class can only come from its base EditMode.
OXBIND_DEFINE_CLASS(QuarnEngineTests, EditModeDerived)
void QuarnEngineTests::EditModeDerived::Bind(Oxbind::ClassBuilder<EditModeDerived>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, AttributeProbe)
void QuarnEngineTests::AttributeProbe::Bind(Oxbind::ClassBuilder<AttributeProbe>& c)
{
    c.Method("Start", &AttributeProbe::Start);
}
