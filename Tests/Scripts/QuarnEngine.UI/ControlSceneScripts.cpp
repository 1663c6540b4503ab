/*
 * Scripts that turn control events into text notes, counters or a thrown exception, which the
 * control scene tests compare with what they expect. Events arrive through the pointer click
 * interface, through overrides of the selectable's virtual methods, or through a listener added to
 * a toggle. The overrides record first and then call the base, so the control still behaves as a
 * plain selectable. Each class's Bind describes it to the script runtime, and the register
 * function at the end puts the classes into the test assembly.
 */
#include "Tests/Scripts/QuarnEngine.UI/ControlSceneScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

namespace ControlSceneScripts
{
namespace
{
void NoteEvent(QuarnEngine::Component* self, const std::string& what)
{
    // Gives for example "4 K1 select". The leading frame number lets a test check when an event
    // came as well as in which order.
    Note(std::to_string(ScriptFrame()) + " " + self->get_gameObject()->get_name()->ToUTF8() + " " + what);
}
} // namespace

void Clicker::OnPointerClick(Ref<PointerEventData>)
{
    NoteEvent(this, "click");
}

void Clicker::OnSelect(Ref<BaseEventData> eventData)
{
    NoteEvent(this, "select");
    // Without the base call the override would replace the selectable's own handling of being
    // selected.
    Selectable::OnSelect(eventData);
}

void Clicker::OnDeselect(Ref<BaseEventData> eventData)
{
    NoteEvent(this, "deselect");
    Selectable::OnDeselect(eventData);
}

void Clicker::DoStateTransition(SelectionState state, bool instant)
{
    // Counts every call, instant or not, so a test can show that an assignment ran no transition
    // by comparing the count before and after.
    ++m_Transitions;
    Selectable::DoStateTransition(state, instant);
}

void ToggleWatcher::Awake()
{
    // Needs a Toggle on the same object. Listening from Awake means that changes made by a test
    // after the scene has started are noted.
    GetComponent<UI::Toggle>()->onValueChanged->AddListener(Oxbind::NewDelegate<Events::QuarnAction<bool>>(Ref<ToggleWatcher>(this), &ToggleWatcher::Changed));
}

void ToggleWatcher::Changed(bool value)
{
    NoteEvent(this, value ? "true" : "false");
}

void ClickNoter::OnPointerClick(Ref<PointerEventData>)
{
    // Raised before the note is written, so the first click reads "click 1".
    ++m_Clicks;
    Note(get_gameObject()->get_name()->ToUTF8() + " click " + std::to_string(m_Clicks));
}

void ClickThrower::OnPointerClick(Ref<PointerEventData>)
{
    // Leaves the handler by exception, so the caller has to contain it for later handlers to run.
    Oxbind::ThrowNew<System::InvalidOperationException>(System::String::Concat(System::String::New("thrown by "), get_gameObject()->get_name()));
}

} // namespace ControlSceneScripts

using ControlSceneScripts::Clicker;
using ControlSceneScripts::ClickNoter;
using ControlSceneScripts::ClickThrower;
using ControlSceneScripts::ToggleWatcher;
using QuarnEngine::EventSystems::IPointerClickHandler;

OXBIND_DEFINE_CLASS(ControlSceneScripts, Clicker)

void Clicker::Bind(Oxbind::ClassBuilder<Clicker>& c)
{
    // States the interface to the script runtime as well; the C++ base class alone is not part of
    // this description.
    c.Implements<IPointerClickHandler>();
    c.Method("OnPointerClick", &Clicker::OnPointerClick);
    c.Override("OnSelect", &Clicker::OnSelect);
    c.Override("OnDeselect", &Clicker::OnDeselect);
    c.Override("DoStateTransition", &Clicker::DoStateTransition, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(ControlSceneScripts, ToggleWatcher)

void ToggleWatcher::Bind(Oxbind::ClassBuilder<ToggleWatcher>& c)
{
    // Awake overrides nothing in C++, so it is bound here by name.
    c.Method("Awake", &ToggleWatcher::Awake);
    c.Method("Changed", &ToggleWatcher::Changed);
}

OXBIND_DEFINE_CLASS(ControlSceneScripts, ClickNoter)

void ClickNoter::Bind(Oxbind::ClassBuilder<ClickNoter>& c)
{
    c.Implements<IPointerClickHandler>();
    c.Field("m_Clicks", &ClickNoter::m_Clicks, Oxbind::Access::Private);
    c.Method("OnPointerClick", &ClickNoter::OnPointerClick);
}

OXBIND_DEFINE_CLASS(ControlSceneScripts, ClickThrower)

void ClickThrower::Bind(Oxbind::ClassBuilder<ClickThrower>& c)
{
    c.Implements<IPointerClickHandler>();
    c.Method("OnPointerClick", &ClickThrower::OnPointerClick);
}

void RegisterControlSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    // Scenes name these scripts by assembly and class, so a new script class has to be added to
    // this chain too.
    assembly.Class<Clicker>().Class<ToggleWatcher>().Class<ClickNoter>().Class<ClickThrower>();
}
