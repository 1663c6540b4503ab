/*
 * Supplies the script components that event scenes carry, whose only output is lines of text
 * passed to Note in the order things happen. Handler components turn each delivered event into a
 * line of frame, object and event, so the order of the lines is the order of delivery. Probe
 * components act once, in frame 3, calling the event system or a raycaster directly and noting
 * what came back. Recorder and Watcher share one static pointer record: the up handler stores it
 * and LateUpdate reads and clears it. The Bind functions at the end describe each class to Oxbind,
 * and RegisterEventSceneScripts adds them to the assembly.
 */
#include "Tests/Scripts/QuarnEngine.UI/EventSceneScripts.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/StandaloneInputModule.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRaycaster.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

using Oxbind::Ref;
using EventSceneScripts::BlockingProbe;
using EventSceneScripts::Dragger;
using EventSceneScripts::FixedRaycaster;
using EventSceneScripts::RaycastProbe;
using EventSceneScripts::MouseEnabler;
using EventSceneScripts::Nester;
using EventSceneScripts::Recorder;
using EventSceneScripts::SelectionDriver;
using EventSceneScripts::Selector;
using EventSceneScripts::SystemWatcher;
using EventSceneScripts::Watcher;

namespace
{
// The null test comes before get_name, so handlers can pass on any object getter's result, and a
// missing object reads as "null" in the note.
std::string NameOf(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr) ? "null" : object->get_name()->ToUTF8();
}

// In frame 3 on object B, "enter 0" becomes "3 B enter 0"; the tests compare these strings
// exactly, so the spacing and order matter.
void NoteEvent(QuarnEngine::MonoBehaviour* self, const std::string& what)
{
    Note(std::to_string(ScriptFrame()) + " " + NameOf(self->get_gameObject()) + " " + what);
}
} // namespace

Ref<QuarnEngine::EventSystems::PointerEventData> Recorder::s_LastUp;

void Recorder::OnPointerEnter(Ref<PointerEventData> e)
{
    NoteEvent(this, "enter " + std::to_string(e->get_pointerId()));
}
void Recorder::OnPointerExit(Ref<PointerEventData> e)
{
    // The enter object is read while the exit is being delivered and can differ from the object
    // noted: leaving child C, which has no recorder, its parent notes "B exit 0 (enter C)".
    NoteEvent(this, "exit " + std::to_string(e->get_pointerId()) + " (enter " + NameOf(e->get_pointerEnter()) + ")");
}
void Recorder::OnPointerDown(Ref<PointerEventData> e)
{
    NoteEvent(this, "down " + std::to_string(e->get_pointerId()));
}
void Recorder::OnPointerUp(Ref<PointerEventData> e)
{
    NoteEvent(this, "up " + std::to_string(e->get_pointerId()));
    // Keeps the record itself and not a name, because the enter object is still set during the up
    // and changes later in the same frame; Watcher needs the later value.
    s_LastUp = e;
}
void Recorder::OnPointerClick(Ref<PointerEventData> e)
{
    NoteEvent(this, "click " + std::to_string(e->get_pointerId()) + " count " + std::to_string(e->get_clickCount()));
}

void Watcher::LateUpdate()
{
    // There is one slot, not one per finger: two fingers lifted in the same frame overwrite each
    // other and give a single "after up" line.
    if (Recorder::s_LastUp == nullptr)
        return;
    Note(std::to_string(ScriptFrame()) + " after up: enter " + NameOf(Recorder::s_LastUp->get_pointerEnter()));
    // Clearing the slot makes each stored release produce one line; otherwise the line would
    // repeat every frame.
    Recorder::s_LastUp = nullptr;
}

void Dragger::OnInitializePotentialDrag(Ref<PointerEventData> e)
{
    NoteEvent(this, "potential drag");
    // The flag sits on the pointer record and is set before any drag has begun, so for "Loose" a
    // move of one pixel is enough, while other objects keep the threshold.
    if (NameOf(get_gameObject()) == "Loose")
        e->set_useDragThreshold(false);
}
void Dragger::OnBeginDrag(Ref<PointerEventData>)
{
    NoteEvent(this, "begin drag");
}
void Dragger::OnDrag(Ref<PointerEventData>)
{
    NoteEvent(this, "drag");
}
void Dragger::OnEndDrag(Ref<PointerEventData>)
{
    NoteEvent(this, "end drag");
}
void Dragger::OnDrop(Ref<PointerEventData> e)
{
    // The noted object is the receiver and the named one is what was dragged: "7 T drop of D". An
    // object released over itself gets its own drop, as in "Loose drop of Loose".
    NoteEvent(this, "drop of " + NameOf(e->get_pointerDrag()));
}

void Selector::OnSelect(Ref<BaseEventData>)
{
    Ref<EventSystem> system = EventSystem::get_current();
    // Both getters are read inside the handler, which shows that the system has already switched
    // by then: selecting S2 after S1 notes last S1 and current S2.
    NoteEvent(this, "select, last " + NameOf(system->get_lastSelectedGameObject()) + " current " +
                        NameOf(system->get_currentSelectedGameObject()));
    // Asks for a new selection while one is still being delivered. The system logs this and drops
    // it, so S1 gets no second select and S2 stays current.
    if (NameOf(get_gameObject()) == "S2")
        system->SetSelectedGameObject(GameObject::Find(System::String::New("S1")));
}
void Selector::OnDeselect(Ref<BaseEventData>)
{
    NoteEvent(this, "deselect");
}
void Selector::OnMove(Ref<AxisEventData> e)
{
    // The direction is noted as the enum's number; a held right arrow gives "move 2".
    NoteEvent(this, "move " + std::to_string(static_cast<int>(e->get_moveDir())));
}
void Selector::OnSubmit(Ref<BaseEventData>)
{
    NoteEvent(this, "submit");
}
void Selector::OnCancel(Ref<BaseEventData>)
{
    NoteEvent(this, "cancel");
}

void MouseEnabler::Awake()
{
    // The component has to sit on the same object as the StandaloneInputModule, since the result
    // of GetComponent is used without a check.
    GetComponent<StandaloneInputModule>()->set_allowActivationOnMobileDevice(true);
}

void SelectionDriver::Update()
{
    // Testing for equality makes the sequence run in one frame only, after two frames in which the
    // scene can settle.
    if (ScriptFrame() != 3)
        return;
    Ref<EventSystem> system = EventSystem::get_current();
    system->SetSelectedGameObject(GameObject::Find(System::String::New("S1")));
    // Repeats the selection of S1 on purpose: choosing the current object again must send no
    // event, so no extra note appears between S1's select and its deselect.
    system->SetSelectedGameObject(GameObject::Find(System::String::New("S1")));
    system->SetSelectedGameObject(GameObject::Find(System::String::New("S2")));
    // Written after the handlers have run, so it also shows that S2's nested request for S1
    // changed nothing: "selected S2, last S1".
    Note("selected " + NameOf(system->get_currentSelectedGameObject()) + ", last " + NameOf(system->get_lastSelectedGameObject()));
}

void SystemWatcher::Update()
{
    Ref<EventSystem> system = EventSystem::get_current();
    // The null test on the system comes first, so the module is only asked for when there is a
    // system; either one missing gives "none".
    Note(std::to_string(ScriptFrame()) + " current " + NameOf(system) + " module " +
         (system == nullptr || QuarnEngine::Object::op_Equality(system->get_currentInputModule(), nullptr)
              ? std::string("none")
              : system->get_currentInputModule()->GetType()->get_Name()->ToUTF8()));
}

Ref<QuarnEngine::Camera> FixedRaycaster::get_eventCamera()
{
    return GetComponent<Camera>();
}

void FixedRaycaster::Raycast(Ref<PointerEventData>, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList)
{
    const std::string name = NameOf(get_gameObject());
    // Throws before anything is appended, so the shared list keeps exactly the hits that other
    // raycasters put there.
    if (name == "Thrower")
        Oxbind::ThrowNew<System::InvalidOperationException>("no hits here");
    std::istringstream words(name);
    std::string word;
    // Takes the label off the front so that only distances remain. "Cam1 20 3" gives hits at 20
    // and 3; reading stops at the end or at the first word that is not a number, and a bare label
    // gives no hits.
    words >> word;
    float distance = 0.0f;
    while (words >> distance)
    {
        RaycastResult hit;
        hit.set_gameObject(get_gameObject());
        hit.module = this;
        hit.distance = distance;
        // The index is the list's length before the add, so numbering runs on across raycasters
        // that share the list. After sorting it still tells the order of appending: "Cam1 3 #3"
        // was added after "Cam1 20 #2" but sorts ahead of it.
        hit.index = static_cast<float>(resultAppendList->get_Count());
        resultAppendList->Add(hit);
    }
}

namespace
{
using QuarnEngine::EventSystems::RaycastResult;
// Formats hits in list order as label, rounded distance and index, for example "B 0 #0, A 0 #1".
// An empty list gives empty text, which is why some callers add brackets.
std::string Hits(Ref<System::Collections::Generic::List<RaycastResult>> hits)
{
    std::string text;
    for (int32_t i = 0; i < hits->get_Count(); ++i)
    {
        const RaycastResult& hit = (*hits)[i];
        char line[128];
        const std::string name = NameOf(hit.get_gameObject());
        // The name is cut at its first space, so the distances listed in a FixedRaycaster's name
        // are not printed as part of the label; a name without a space is kept whole.
        std::snprintf(line, sizeof(line), "%s%s %.0f #%.0f", i ? ", " : "", name.substr(0, name.find(' ')).c_str(), hit.distance, hit.index);
        text += line;
    }
    return text;
}
} // namespace

// The steps share one pointer record, one canvas and, after the first, one hit list, and each
// leaves its changes in place for the next, so their order matters.
void RaycastProbe::Update()
{
    if (ScriptFrame() != 3)
        return;
    using Results = System::Collections::Generic::List<RaycastResult>;
    Ref<EventSystem> system = EventSystem::get_current();
    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(system);
    const QuarnEngine::Vector2 centre(static_cast<float>(Screen::get_width()) * 0.5f, static_cast<float>(Screen::get_height()) * 0.5f);
    pointer->set_position(centre);
    Ref<Results> all = Oxbind::New<Results>();
    system->RaycastAll(pointer, all);
    Note("all: " + Hits(all));

    Ref<UI::GraphicRaycaster> canvas = GameObject::Find(System::String::New("Canvas"))->GetComponent<UI::GraphicRaycaster>();
    canvas->set_blockingObjects(UI::GraphicRaycaster::BlockingObjects::All);
    // A covers -100 to 100 and B covers 30 to 130 about the centre, so 45 lies in both.
    pointer->set_position(centre + QuarnEngine::Vector2(45.0f, 0.0f));
    Ref<Results> hits = Oxbind::New<Results>();
    canvas->Raycast(pointer, hits);
    // Hits does not print depth, so it is compared here; the count is checked first so that both
    // elements exist before they are indexed.
    const bool inFront = hits->get_Count() == 2 && (*hits)[0].depth > (*hits)[1].depth;
    Note("canvas: " + std::string(inFront ? "deeper first " : "") + Hits(hits));

    GameObject::Find(System::String::New("R"))->get_transform()->set_rotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    // R covers -180 to -120 and A starts at -100, so at -150 only R can be hit and an empty result
    // means R was skipped.
    pointer->set_position(centre + QuarnEngine::Vector2(-150.0f, 0.0f));
    // Raycast appends to the list it is given, so the two canvas hits must go before the next cast
    // is noted.
    hits->Clear();
    canvas->Raycast(pointer, hits);
    Note("turned: [" + Hits(hits) + "]");
    canvas->set_ignoreReversedGraphics(false);
    canvas->Raycast(pointer, hits);
    Note("reversed allowed: [" + Hits(hits) + "]");

    Ref<BaseEventData> plain = Oxbind::New<BaseEventData>(system);
    // The record is deliberately not a PointerEventData. Each of the two recorders on "Twice"
    // causes a logged type error instead of a click note, yet Execute still reports the event as
    // handled.
    Note(std::string("plain click handled ") +
         (ExecuteEvents::Execute(GameObject::Find(System::String::New("Twice")), plain, ExecuteEvents::get_pointerClickHandler()) ? "yes" : "no"));
}

void Nester::OnPointerClick(Ref<PointerEventData> e)
{
    NoteEvent(this, "nests");
    // Runs a second walk with the same record while the click walk is still in the middle of P's
    // handlers. It starts at Y and stops at X; afterwards P's remaining click handler must still
    // be called and the outer walk must still report P.
    Ref<GameObject> inner = ExecuteEvents::ExecuteHierarchy(GameObject::Find(System::String::New("Y")), e, ExecuteEvents::get_pointerDownHandler());
    Note("inner handled " + NameOf(inner));
}

void Nester::Update()
{
    // The component is on both P and Driver; the name test lets only Driver start the walk, while
    // P's copy serves as the click handler.
    if (ScriptFrame() != 3 || NameOf(get_gameObject()) != "Driver")
        return;
    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(EventSystem::get_current());
    Ref<GameObject> outer = ExecuteEvents::ExecuteHierarchy(GameObject::Find(System::String::New("C")), pointer, ExecuteEvents::get_pointerClickHandler());
    Note("outer handled " + NameOf(outer));
}

void BlockingProbe::Update()
{
    if (ScriptFrame() != 3)
        return;
    using Blocking = UI::GraphicRaycaster::BlockingObjects;
    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(EventSystem::get_current());
    Ref<UI::GraphicRaycaster> canvas = GameObject::Find(System::String::New("Canvas"))->GetComponent<UI::GraphicRaycaster>();
    // At (0.9375, 0.5) of the camera's view, off the axis so that the ray also travels across the 2D
    // plane; the camera's pixels are the player's render surface, not the screen.
    const QuarnEngine::Vector3 pixel = canvas->get_eventCamera()->ScreenToViewportPoint(QuarnEngine::Vector3(1.0f, 1.0f, 0.0f));
    // The point (1, 1) in viewport units is the share of the view that one pixel takes, so
    // dividing by it turns a share back into pixels. With a view 640 pixels wide, pixel.x is 1/640
    // and 0.9375 gives 600.
    pointer->set_position(QuarnEngine::Vector2(0.9375f / pixel.x, 0.5f / pixel.y));
    Ref<System::Collections::Generic::List<RaycastResult>> hits = Oxbind::New<System::Collections::Generic::List<RaycastResult>>();
    // The order of this table is the order of the four notes, and the last entry leaves the canvas
    // set to All.
    const std::pair<Blocking, const char*> settings[] = {
        {Blocking::None, "none"}, {Blocking::ThreeD, "3D"}, {Blocking::TwoD, "2D"}, {Blocking::All, "all"}};
    for (const auto& [setting, name] : settings)
    {
        canvas->set_blockingObjects(setting);
        // Without this, hits from the previous setting would stay in the list and hide that the 3D
        // setting yields none.
        hits->Clear();
        canvas->Raycast(pointer, hits);
        Note(std::string(name) + ": [" + Hits(hits) + "]");
    }
}

#define EVENT_SCRIPT_CLASS(Name) OXBIND_DEFINE_CLASS(EventSceneScripts, Name)
EVENT_SCRIPT_CLASS(Recorder)
void Recorder::Bind(Oxbind::ClassBuilder<Recorder>& c)
{
    // This list repeats the handler interfaces among the C++ bases in the header; the two need to
    // be kept in step.
    c.Implements<IPointerEnterHandler>().Implements<IPointerExitHandler>().Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>().Implements<IPointerClickHandler>();
    c.StaticField("s_LastUp", &Recorder::s_LastUp);
    c.Method("OnPointerEnter", &Recorder::OnPointerEnter);
    c.Method("OnPointerExit", &Recorder::OnPointerExit);
    c.Method("OnPointerDown", &Recorder::OnPointerDown);
    c.Method("OnPointerUp", &Recorder::OnPointerUp);
    c.Method("OnPointerClick", &Recorder::OnPointerClick);
}
EVENT_SCRIPT_CLASS(Watcher)
void Watcher::Bind(Oxbind::ClassBuilder<Watcher>& c)
{
    // LateUpdate overrides nothing in the header, so it is registered by its name, and the string
    // has to match the message exactly.
    c.Method("LateUpdate", &Watcher::LateUpdate);
}
EVENT_SCRIPT_CLASS(Dragger)
void Dragger::Bind(Oxbind::ClassBuilder<Dragger>& c)
{
    c.Implements<IInitializePotentialDragHandler>().Implements<IBeginDragHandler>().Implements<IDragHandler>();
    c.Implements<IEndDragHandler>().Implements<IDropHandler>();
    c.Method("OnInitializePotentialDrag", &Dragger::OnInitializePotentialDrag);
    c.Method("OnBeginDrag", &Dragger::OnBeginDrag);
    c.Method("OnDrag", &Dragger::OnDrag);
    c.Method("OnEndDrag", &Dragger::OnEndDrag);
    c.Method("OnDrop", &Dragger::OnDrop);
}
EVENT_SCRIPT_CLASS(Selector)
void Selector::Bind(Oxbind::ClassBuilder<Selector>& c)
{
    c.Implements<ISelectHandler>().Implements<IDeselectHandler>().Implements<IMoveHandler>().Implements<ISubmitHandler>();
    c.Implements<ICancelHandler>();
    c.Method("OnSelect", &Selector::OnSelect);
    c.Method("OnDeselect", &Selector::OnDeselect);
    c.Method("OnMove", &Selector::OnMove);
    c.Method("OnSubmit", &Selector::OnSubmit);
    c.Method("OnCancel", &Selector::OnCancel);
}
EVENT_SCRIPT_CLASS(MouseEnabler)
void MouseEnabler::Bind(Oxbind::ClassBuilder<MouseEnabler>& c)
{
    c.Method("Awake", &MouseEnabler::Awake);
}
EVENT_SCRIPT_CLASS(SelectionDriver)
void SelectionDriver::Bind(Oxbind::ClassBuilder<SelectionDriver>& c)
{
    c.Method("Update", &SelectionDriver::Update);
}
EVENT_SCRIPT_CLASS(SystemWatcher)
void SystemWatcher::Bind(Oxbind::ClassBuilder<SystemWatcher>& c)
{
    c.Method("Update", &SystemWatcher::Update);
}
EVENT_SCRIPT_CLASS(FixedRaycaster)
void FixedRaycaster::Bind(Oxbind::ClassBuilder<FixedRaycaster>& c)
{
    // These two replace virtual members of the BaseRaycaster class, so they are bound with
    // Override, unlike the interface handlers and frame messages bound with Method.
    c.Override("get_eventCamera", &FixedRaycaster::get_eventCamera);
    c.Override("Raycast", &FixedRaycaster::Raycast);
}
EVENT_SCRIPT_CLASS(RaycastProbe)
void RaycastProbe::Bind(Oxbind::ClassBuilder<RaycastProbe>& c)
{
    c.Method("Update", &RaycastProbe::Update);
}
EVENT_SCRIPT_CLASS(Nester)
void Nester::Bind(Oxbind::ClassBuilder<Nester>& c)
{
    c.Implements<IPointerClickHandler>();
    c.Method("OnPointerClick", &Nester::OnPointerClick);
    c.Method("Update", &Nester::Update);
}
EVENT_SCRIPT_CLASS(BlockingProbe)
void BlockingProbe::Bind(Oxbind::ClassBuilder<BlockingProbe>& c)
{
    c.Method("Update", &BlockingProbe::Update);
}
#undef EVENT_SCRIPT_CLASS

// Passed to the test fixture together with the assembly's name. Scenes refer to the scripts by
// class name, so a new script needs an entry here as well as its own Bind.
void RegisterEventSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<Recorder>().Class<Watcher>().Class<Dragger>().Class<Selector>().Class<MouseEnabler>();
    assembly.Class<SelectionDriver>().Class<SystemWatcher>().Class<FixedRaycaster>().Class<RaycastProbe>().Class<BlockingProbe>();
    assembly.Class<Nester>();
}
