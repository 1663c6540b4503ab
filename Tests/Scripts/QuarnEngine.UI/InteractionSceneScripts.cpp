/*
 * Turns UI activity into text notes, so that a scene's run can be read back as an ordered log.
 * Button state changes, input field edits, trigger events, pointer events and drag events each end
 * in a call to Note, most of them by way of NoteEvent. The Bind functions describe the classes to
 * Oxbind, and RegisterInteractionSceneScripts at the end adds them to an assembly.
 */
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventTrigger.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

namespace InteractionSceneScripts
{
namespace
{
// Builds "frame object what": on frame 12, an object named Box that gets "down" yields "12 Box
// down". The component must be attached to a game object, since the name is read from there.
void NoteEvent(QuarnEngine::Component* self, const std::string& what)
{
    Note(std::to_string(ScriptFrame()) + " " + self->get_gameObject()->get_name()->ToUTF8() + " " + what);
}

const char* StateName(UI::Selectable::SelectionState state)
{
    using State = UI::Selectable::SelectionState;
    switch (state)
    {
    case State::Normal:
        return "Normal";
    case State::Highlighted:
        return "Highlighted";
    case State::Pressed:
        return "Pressed";
    case State::Disabled:
        return "Disabled";
    }
    // Reached only by a value outside the four states. With no default label above, a compiler
    // that checks enum switches can report a newly added state.
    return "?";
}
} // namespace

void NotedButton::DoStateTransition(SelectionState state, bool instant)
{
    // Noted before the base call, so anything logged during the transition itself comes after this
    // line. Pressed with instant set gives "Pressed instant"; otherwise the state name stands
    // alone.
    NoteEvent(this, std::string(StateName(state)) + (instant ? " instant" : ""));
    Button::DoStateTransition(state, instant);
}

void Listener::Heard()
{
    NoteEvent(this, "heard");
}

void Listener::HeardAgain()
{
    NoteEvent(this, "heard again");
}

void Listener::DisableButton()
{
    // The note goes first so that notes caused by disabling the button follow it. The object must
    // also carry a Button.
    NoteEvent(this, "disables");
    GetComponent<UI::Button>()->set_interactable(false);
}
void OpenInputField::Awake()
{
    // The base Awake runs before the two listeners are attached. Each call to Awake adds both
    // again, so a second call would double the notes.
    InputField::Awake();
    get_onValueChange()->AddListener(Oxbind::NewDelegate<Events::QuarnAction<System::String>>(Ref<OpenInputField>(this), &OpenInputField::Changed));
    get_onEndEdit()->AddListener(Oxbind::NewDelegate<Events::QuarnAction<System::String>>(Ref<OpenInputField>(this), &OpenInputField::Ended));
}

void OpenInputField::Changed(Ref<System::String> value)
{
    // Leaves out the frame number, unlike NoteEvent. An empty value leaves a trailing space after
    // "change".
    Note(get_gameObject()->get_name()->ToUTF8() + " change " + value->ToUTF8());
}

void OpenInputField::Ended(Ref<System::String> value)
{
    Note(get_gameObject()->get_name()->ToUTF8() + " end " + value->ToUTF8());
}

void OpenInputField::Type(const char* characters)
{
    // Feeds one character per Append call and stops at the terminator, so an empty string appends
    // nothing. Each byte becomes one UTF-16 unit, which suits ASCII text only. The pointer must
    // not be null.
    for (const char* c = characters; *c != 0; ++c)
        Append(char16_t(*c));
}

void Listener::Saw(Ref<EventSystems::BaseEventData> eventData)
{
    std::string what = "saw " + eventData->GetType()->get_Name()->ToUTF8();
    // The cast gives null for other event types, whose note then ends at the type name. Axis
    // events also get the move direction as its enum number, then the move vector.
    if (Ref<EventSystems::AxisEventData> axis = Oxbind::As<EventSystems::AxisEventData>(eventData); axis != nullptr)
        what += " " + std::to_string(int(axis->get_moveDir())) + " " + axis->get_moveVector().ToString()->ToUTF8();
    NoteEvent(this, what);
}

void Listener::ClearTrigger(Ref<EventSystems::BaseEventData>)
{
    NoteEvent(this, "clears");
    // When this method is itself one of these delegates, the list is emptied while its own event
    // is being handled.
    GetComponent<EventSystems::EventTrigger>()->delegates->Clear();
}

// The pointer handlers ignore their event data, so the log shows order, frame and object but not
// position or button.
void PointerNoter::OnPointerEnter(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "enter");
}

void PointerNoter::OnPointerExit(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "exit");
}

void PointerNoter::OnPointerDown(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "down");
}

void PointerNoter::OnPointerUp(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "up");
}

void PointerNoter::OnPointerClick(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "click");
}

void DragNoter::OnInitializePotentialDrag(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "potential drag");
}

void DragNoter::OnBeginDrag(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "begin drag");
}

void DragNoter::OnDrag(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "drag");
}

void DragNoter::OnEndDrag(Ref<EventSystems::PointerEventData>)
{
    NoteEvent(this, "end drag");
}
} // namespace InteractionSceneScripts

using InteractionSceneScripts::DragNoter;
using InteractionSceneScripts::Listener;
using InteractionSceneScripts::PointerNoter;
using namespace QuarnEngine::EventSystems;
using InteractionSceneScripts::NotedButton;
using InteractionSceneScripts::OpenInputField;

OXBIND_DEFINE_CLASS(InteractionSceneScripts, NotedButton)

void NotedButton::Bind(Oxbind::ClassBuilder<NotedButton>& c)
{
    // Bound as an override under the base method's name, so the string has to stay in step with
    // it.
    c.Override("DoStateTransition", &NotedButton::DoStateTransition, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(InteractionSceneScripts, OpenInputField)

void OpenInputField::Bind(Oxbind::ClassBuilder<OpenInputField>& c)
{
    c.Override("Awake", &OpenInputField::Awake, Oxbind::Access::Protected);
    c.Method("Changed", &OpenInputField::Changed);
    c.Method("Ended", &OpenInputField::Ended);
}

OXBIND_DEFINE_CLASS(InteractionSceneScripts, Listener)

void Listener::Bind(Oxbind::ClassBuilder<Listener>& c)
{
    c.Method("Heard", &Listener::Heard);
    c.Method("HeardAgain", &Listener::HeardAgain);
    c.Method("DisableButton", &Listener::DisableButton);
    c.Method("Saw", &Listener::Saw);
    c.Method("ClearTrigger", &Listener::ClearTrigger);
}

OXBIND_DEFINE_CLASS(InteractionSceneScripts, PointerNoter)

void PointerNoter::Bind(Oxbind::ClassBuilder<PointerNoter>& c)
{
    // Interfaces and methods are declared separately; a further handler needs an entry in both
    // lists.
    c.Implements<IPointerEnterHandler>().Implements<IPointerExitHandler>().Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>().Implements<IPointerClickHandler>();
    c.Method("OnPointerEnter", &PointerNoter::OnPointerEnter);
    c.Method("OnPointerExit", &PointerNoter::OnPointerExit);
    c.Method("OnPointerDown", &PointerNoter::OnPointerDown);
    c.Method("OnPointerUp", &PointerNoter::OnPointerUp);
    c.Method("OnPointerClick", &PointerNoter::OnPointerClick);
}

OXBIND_DEFINE_CLASS(InteractionSceneScripts, DragNoter)

void DragNoter::Bind(Oxbind::ClassBuilder<DragNoter>& c)
{
    c.Implements<IInitializePotentialDragHandler>().Implements<IBeginDragHandler>().Implements<IDragHandler>().Implements<IEndDragHandler>();
    c.Method("OnInitializePotentialDrag", &DragNoter::OnInitializePotentialDrag);
    c.Method("OnBeginDrag", &DragNoter::OnBeginDrag);
    c.Method("OnDrag", &DragNoter::OnDrag);
    c.Method("OnEndDrag", &DragNoter::OnEndDrag);
}

void RegisterInteractionSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    // A new script class needs its own entry in this chain as well as a Bind function.
    assembly.Class<NotedButton>().Class<OpenInputField>().Class<Listener>().Class<PointerNoter>().Class<DragNoter>();
}
