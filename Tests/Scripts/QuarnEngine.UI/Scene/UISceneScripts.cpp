/*
 * Scripts that run inside the UI test scenes and note what they observe, in the order it happens.
 * The drivers compare ScriptFrame with fixed numbers in Update, so a step happens on one chosen
 * frame and later frames can show its effect. The probes and fakes note the calls they receive
 * from the engine and the UI library, and EventDataProbe does all its work in Start. The Bind
 * functions describe the classes to the script runtime, and RegisterUISceneScripts puts them in
 * the assembly.
 */
#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneScripts.h"

#include <cstdio>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"
#include "Scripts/QuarnEngine.UI/UI/Misc.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/QuarnEngine.UI/ScriptOutcome.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

using Oxbind::New;
using Oxbind::Ref;
using System::String;
using QuarnEngine::UI::CoroutineTween::ColorTween;
using QuarnEngine::UI::CoroutineTween::TweenRunner;

namespace
{
// Two decimals keep the notes stable against small float differences: 2.5 becomes "2.50" and
// 0.0017 becomes "0.00".
std::string F(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

std::string Yes(bool value)
{
    return value ? "yes" : "no";
}

std::string NameOf(Ref<QuarnEngine::Object> object)
{
    return object->get_name()->ToUTF8();
}

// Lets a note include an absent object: a null reference gives "null" instead of a call through
// it.
std::string Text(Ref<System::Object> object)
{
    return object == nullptr ? "null" : object->ToString()->ToUTF8();
}

// RectOf and the drivers dereference the result unchecked, so the objects they name have to be in
// the scene at that moment.
Ref<QuarnEngine::GameObject> Find(const char* name)
{
    return QuarnEngine::GameObject::Find(String::New(name));
}

Ref<QuarnEngine::RectTransform> RectOf(const char* name)
{
    return Oxbind::As<QuarnEngine::RectTransform>(Ref<System::Object>(Find(name)->get_transform()));
}

// The stage's value is the index, unchecked, so the names have to stay in the order of the enum's
// values.
const char* StageName(QuarnEngine::UI::CanvasUpdate stage)
{
    static const char* const names[] = {"Prelayout", "Layout", "PostLayout", "PreRender", "LatePreRender"};
    return names[static_cast<int>(stage)];
}

using UITestSupport::Outcome;

// ---- Tweens ---------------------------------------------------------------------------------------
void NoteInactive(QuarnEngine::Color c)
{
    Note("frame " + std::to_string(ScriptFrame()) + ": inactive " + F(c.r));
}
// A callback receives only the colour, so each tween has a function of its own, whose label tells
// in the notes which one is running.
void NoteA(QuarnEngine::Color c)
{
    Note("frame " + std::to_string(ScriptFrame()) + ": A " + F(c.r));
}
void NoteB(QuarnEngine::Color c)
{
    Note("frame " + std::to_string(ScriptFrame()) + ": B " + F(c.r));
}

// Black to red over the duration on unscaled time: red is the fraction.
ColorTween Fade(float duration, void (*callback)(QuarnEngine::Color))
{
    ColorTween tween;
    tween.set_startColor(QuarnEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    tween.set_targetColor(QuarnEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    tween.set_duration(duration);
    // TweenHost sets the time scale to 0, where a tween on scaled time would not advance.
    tween.set_ignoreTimeScale(true);
    tween.AddOnChangedCallback(Oxbind::NewDelegate<QuarnEngine::Events::QuarnAction<QuarnEngine::Color>>(callback));
    return tween;
}
} // namespace

namespace QuarnEngineUITests
{
void TweenHost::Update()
{
    using Runner = TweenRunner<ColorTween>;
    // Frame 3 is the first whose unscaled delta is one frame's: the start-up frames end there.
    if (ScriptFrame() == 4)
    {
        Time::set_timeScale(0.0f);
        // The argument true includes inactive children. Without it the search would pass over the
        // inactive spare and element 0 below would not exist.
        Ref<Oxbind::Array<TweenSpare>> spares = GetComponentsInChildren<TweenSpare>(true);
        Ref<Runner> inactive = New<Runner>();
        inactive->Init((*spares)[0]);
        inactive->StartTween(Fade(1.0f, &NoteInactive));
        // Kept in a field, unlike the runner for the inactive host, because frame 5 has to start B
        // on this same runner.
        m_Runner = New<Runner>();
        m_Runner->Init(Ref<MonoBehaviour>(this));
        // Ten seconds keeps A far from its end when B replaces it: a frame of 1/60 s covers only
        // about 0.0017 of the fade.
        m_Runner->StartTween(Fade(10.0f, &NoteA));
    }
    else if (ScriptFrame() == 5)
    {
        // At 1/60 s a frame, 0.1 s is about six frames, so B can be followed to its end in a short
        // run.
        m_Runner->StartTween(Fade(0.1f, &NoteB));
    }
}

// ---- The registry and UI behaviours in a scene ----------------------------------------------------
void RebuildProbe::Rebuild(CanvasUpdate executing)
{
    const std::string name = NameOf(get_gameObject());
    // Noted before the destroy below, so this line precedes anything that the destruction itself
    // causes to be noted.
    Note(name + " " + StageName(executing));
    if (name == "Parent" && executing == CanvasUpdate::Prelayout)
        Object::DestroyImmediate(Find("Doomed"));
}

void RegistryDriver::Update()
{
    if (ScriptFrame() != 2)
        return;
    // Kid is queued ahead of Parent, so the order of the rebuild notes shows whether the registry
    // follows the order of registration or one of its own.
    for (const char* name : {"Kid", "Parent", "Doomed", "Gone"})
    {
        Ref<RebuildProbe> probe = Find(name)->GetComponent<RebuildProbe>();
        UI::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<UI::ICanvasElement>(probe.Get()));
    }
    // Destroyed while still queued, so the registry's next pass starts with a dead element in its
    // list. Doomed covers the other case, an element that dies while a pass is running.
    Object::DestroyImmediate(Find("Gone"));
}

void MessageProbe::OnEnable()
{
    // IsActive is asked from inside the message, so the note gives the state as the callback sees
    // it, not the state after the change is complete.
    Note("OnEnable active " + Yes(IsActive()));
}
void MessageProbe::OnDisable()
{
    Note("OnDisable active " + Yes(IsActive()));
}
void MessageProbe::OnRectTransformDimensionsChange()
{
    Note("OnRectTransformDimensionsChange");
}
void MessageProbe::OnBeforeTransformParentChanged()
{
    // The parent is read while the message runs, so this note and the one from
    // OnTransformParentChanged show the two sides of the move. NameOf dereferences the parent, so
    // the object needs one both before and after.
    Note("OnBeforeTransformParentChanged under " + NameOf(get_transform()->get_parent()));
}
void MessageProbe::OnTransformParentChanged()
{
    Note("OnTransformParentChanged under " + NameOf(get_transform()->get_parent()));
}

void MessageDriver::Update()
{
    // The blocks are not in order of time: the steps of frame 2 stand last, behind the early
    // return, and run before those of frames 3 and 4.
    if (ScriptFrame() == 3)
    {
        // Both references are taken before the destroys and held in fields, because frame 4 asks
        // about objects that Find may no longer reach.
        m_Other = Find("Other");
        m_Spare = Find("Spare");
        UI::Misc::Destroy(nullptr);
        UI::Misc::Destroy(m_Other);
        UI::Misc::DestroyImmediate(m_Spare);
        // The conversion to bool asks whether the engine object is alive, which can be false while
        // the reference itself is not null. Frame 4 asks the same again, which separates a destroy
        // that acts at once from one that completes after the frame. Reading Other's transform
        // here relies on the object still being there.
        Note("Misc this frame: Other under " + Text(m_Other->get_transform()->get_parent()) + ", alive " +
             Yes(Object::op_Implicit(m_Other)) + "; Spare alive " + Yes(Object::op_Implicit(m_Spare)));
    }
    if (ScriptFrame() == 4)
        Note("Misc next frame: Other alive " + Yes(Object::op_Implicit(m_Other)) + ", Spare alive " + Yes(Object::op_Implicit(m_Spare)));
    if (ScriptFrame() != 2)
        return;
    Ref<MessageProbe> probe = Find("Mover")->GetComponent<MessageProbe>();
    // Each heading is noted before its action, so the messages MessageProbe notes during the
    // action appear under the heading that caused them.
    Note("resize");
    RectOf("Mover")->set_sizeDelta(Vector2(30.0f, 40.0f));
    Note("re-parent");
    RectOf("Mover")->SetParent(RectOf("Other"), false);
    Note("disable");
    // Disabled before it is destroyed, so the OnDisable message falls under this heading and not
    // under the destroy.
    probe->set_enabled(false);
    Note("after disable: active " + Yes(probe->IsActive()) + ", destroyed " + Yes(probe->IsDestroyed()));
    // Only the component is destroyed. The local reference keeps its script object reachable, so
    // IsDestroyed can still be called on it.
    Object::DestroyImmediate(probe);
    Note("after destroy: destroyed " + Yes(probe->IsDestroyed()));
}

// ---- Layout ----------------------------------------------------------------------------------------
void FakeGroup::CalculateLayoutInputHorizontal()
{
    // The object's name leads the note because several fakes can take part in one rebuild. The
    // order of names, of calc and set, and of H and V shows how the rebuild walks the hierarchy.
    Note(NameOf(get_gameObject()) + " group calc H");
}
void FakeGroup::CalculateLayoutInputVertical()
{
    Note(NameOf(get_gameObject()) + " group calc V");
}
void FakeGroup::SetLayoutHorizontal()
{
    Note(NameOf(get_gameObject()) + " group set H");
}
void FakeGroup::SetLayoutVertical()
{
    Note(NameOf(get_gameObject()) + " group set V");
}
void FakeFitter::SetLayoutHorizontal()
{
    Note(NameOf(get_gameObject()) + " fitter set H");
}
void FakeFitter::SetLayoutVertical()
{
    Note(NameOf(get_gameObject()) + " fitter set V");
}
void FakeText::CalculateLayoutInputHorizontal()
{
    // The sizes are constants in the header, so there is nothing to calculate and the note is the
    // whole effect.
    Note(NameOf(get_gameObject()) + " text calc H");
}
void FakeText::CalculateLayoutInputVertical()
{
    Note(NameOf(get_gameObject()) + " text calc V");
}

void LayoutDriver::Update()
{
    if (ScriptFrame() == 3)
    {
        // Noted before the setter, so that anything the new width sets off is listed below this
        // heading.
        Note("set and mark");
        Find("Text")->GetComponent<UI::LayoutElement>()->set_preferredWidth(50.0f);
        UI::LayoutRebuilder::MarkLayoutForRebuild(RectOf("Fitted"));
    }
    if (ScriptFrame() != 2)
        return;
    using UI::LayoutUtility;
    Ref<RectTransform> sized = RectOf("Sized");
    Ref<UI::LayoutElement> element = Find("Sized")->GetComponent<UI::LayoutElement>();
    element->set_preferredWidth(80.0f);
    Note("image 120, element 80: " + F(LayoutUtility::GetPreferredWidth(sized)));
    // A negative size means "not set", as in the -1 values FakeGroup returns. The element stays
    // enabled but offers no preferred width, which leaves the other source on Sized.
    element->set_preferredWidth(-1.0f);
    Note("element -1: " + F(LayoutUtility::GetPreferredWidth(sized)));
    // Back to 80 before disabling, so that a changed result can only come from the disabled state
    // and not from a missing width.
    element->set_preferredWidth(80.0f);
    element->set_enabled(false);
    Note("element disabled: " + F(LayoutUtility::GetPreferredWidth(sized)));
    element->set_enabled(true);
    // With the preferred width unset again, the minimum of 200 is the one width set on the
    // element. It is above the 120 of the other source, so the note shows how a larger minimum
    // affects the preferred width.
    element->set_preferredWidth(-1.0f);
    element->set_minWidth(200.0f);
    Note("element min 200: preferred " + F(LayoutUtility::GetPreferredWidth(sized)) + ", min " + F(LayoutUtility::GetMinWidth(sized)));
    // The second call passes 7 as its default because 7 cannot be mistaken for a plain zero: it
    // shows that the caller's default came back.
    Note("absent rect: " + F(LayoutUtility::GetPreferredWidth(nullptr)) + ", default 7 there " +
         F(LayoutUtility::GetLayoutProperty(nullptr, [](Ref<UI::ILayoutElement> e) { return e->get_minWidth(); }, 7.0f)));
    // The same default with a rect that exists, to tell "nothing on the rect supplies a value"
    // from "no rect".
    Note("no elements, default 7: " +
         F(LayoutUtility::GetLayoutProperty(RectOf("Bare"), [](Ref<UI::ILayoutElement> e) { return e->get_minWidth(); }, 7.0f)));
    // The rebuilder compared with this one is a separate object for the same rect, so a yes for V
    // means that equality does not rest on identity. H is the counterexample.
    Ref<UI::LayoutRebuilder> v = New<UI::LayoutRebuilder>(RectOf("V"));
    Note("rebuilder " + v->ToString()->ToUTF8() + ", equals another for V " + Yes(v->Equals(New<UI::LayoutRebuilder>(RectOf("V")))) +
         ", for H " + Yes(v->Equals(New<UI::LayoutRebuilder>(RectOf("H")))) + "; without a rect destroyed " +
         Yes(New<UI::LayoutRebuilder>(nullptr)->IsDestroyed()));
    Note("mark");
    // Marked twice in a row, so the notes that follow show whether a repeated request leads to one
    // rebuild or two.
    UI::LayoutRebuilder::MarkLayoutForRebuild(RectOf("Text"));
    UI::LayoutRebuilder::MarkLayoutForRebuild(RectOf("Text"));
    UI::LayoutRebuilder::MarkLayoutForRebuild(RectOf("Lone"));
}

// ---- Event data ------------------------------------------------------------------------------------
void EventDataProbe::Start()
{
    using namespace QuarnEngine::EventSystems;
    Ref<EventSystem> system = Find("Events")->GetComponent<EventSystem>();
    Ref<GameObject> a = Find("A");
    Ref<GameObject> b = Find("B");

    Ref<PointerEventData> pointer = New<PointerEventData>(system);
    // Read before anything is written to the record, so these are the values its constructor
    // leaves.
    Note("new: id " + std::to_string(pointer->get_pointerId()) + ", drag threshold " + Yes(pointer->get_useDragThreshold()) + ", button " +
         std::to_string(int(pointer->get_button())) + ", clicks " + std::to_string(pointer->get_clickCount()) + ", eligible " +
         Yes(pointer->get_eligibleForClick()) + ", dragging " + Yes(pointer->get_dragging()) + ", objects " +
         Text(pointer->get_pointerPress()) + " " + Text(pointer->get_pointerEnter()) + " " + Text(pointer->get_lastPress()) + " " +
         Text(pointer->get_rawPointerPress()) + " " + Text(pointer->get_pointerDrag()) + ", raycast valid " +
         Yes(pointer->get_pointerCurrentRaycast().get_isValid()) + ", enter camera " + Text(pointer->get_enterEventCamera()) +
         ", used " + Yes(pointer->get_used()));

    // The press object goes A, B, B, null, and the last press is noted after each step but the
    // first. The repeated B shows what setting the same object does, and null shows what a release
    // leaves behind.
    pointer->set_pointerPress(a);
    pointer->set_pointerPress(b);
    Note("press A, B: last " + Text(pointer->get_lastPress()));
    pointer->set_pointerPress(b);
    Note("B again: last " + Text(pointer->get_lastPress()));
    pointer->set_pointerPress(nullptr);
    Note("null: press " + Text(pointer->get_pointerPress()) + ", last " + Text(pointer->get_lastPress()));

    Note("moving at rest " + Yes(pointer->IsPointerMoving()));
    // The squared length of this delta is 0.000001, small but above zero in a float, so the note
    // tells a comparison with zero from one with a wider tolerance. The scroll delta is not
    // touched.
    pointer->set_delta(Vector2(0.0f, 1e-3f));
    Note("moving by 0.001 " + Yes(pointer->IsPointerMoving()) + ", scrolling " + Yes(pointer->IsScrolling()));

    // Distinct values, so that each can be recognised in the text: A is the entered object, B the
    // pressed one, and the y values differ in sign and fraction.
    pointer->set_position(Vector2(10.0f, 20.5f));
    pointer->set_delta(Vector2(1.0f, -2.0f));
    pointer->set_eligibleForClick(true);
    pointer->set_pointerEnter(a);
    pointer->set_pointerPress(b);
    pointer->set_useDragThreshold(false);
    Note("text: " + pointer->ToString()->ToUTF8());

    Ref<ProbeRaycaster> caster = Find("Caster")->GetComponent<ProbeRaycaster>();
    RaycastResult hit;
    hit.set_gameObject(a);
    hit.module = caster;
    // The five numbers all differ (2.5, 1, 4, 3, 7), so two fields swapped in the text would show.
    hit.distance = 2.5f;
    hit.index = 1.0f;
    hit.depth = 4;
    hit.sortingLayer = 3;
    hit.sortingOrder = 7;
    Note("hit valid " + Yes(hit.get_isValid()) + ", text: " + hit.ToString()->ToUTF8());
    // A copy is cleared, so that hit keeps its object and module for the validity check at the
    // end.
    RaycastResult cleared = hit;
    cleared.Clear();
    // Layer and order are noted beside the other fields to show what Clear does with them, as both
    // were set to non-zero values above.
    Note("cleared: " + Text(cleared.get_gameObject()) + " " + Text(cleared.module) + " " + F(cleared.distance) + " " + F(cleared.index) + " " +
         std::to_string(cleared.depth) + ", layer " + std::to_string(cleared.sortingLayer) + ", order " + std::to_string(cleared.sortingOrder));
    // The cleared result has no object or module left to describe, so the call goes through
    // Outcome, which makes the way it ends part of the note.
    Note("cleared text: " + Outcome([&] { cleared.ToString(); }));

    // Written through the record, then read from both the event system and the record, which shows
    // whether the two agree.
    pointer->set_selectedObject(a);
    Note("selected " + Text(system->get_currentSelectedGameObject()) + " through the record: " + Text(pointer->get_selectedObject()) +
         ", module " + Text(pointer->get_currentInputModule()));
    Ref<AxisEventData> axis = New<AxisEventData>(system);
    Note("axis: " + F(axis->get_moveVector().x) + " " + F(axis->get_moveVector().y) + " dir " + std::to_string(int(axis->get_moveDir())));
    // Use is called directly, but reading the selection goes through Outcome, because this record
    // has no event system to ask.
    Ref<BaseEventData> orphan = New<BaseEventData>(nullptr);
    orphan->Use();
    Note("without a system: used " + Yes(orphan->get_used()) + ", selected " + Outcome([&] { orphan->get_selectedObject(); }));

    // Destroys the raycaster component and leaves A alone, so hit now holds a dead module and a
    // live object. The note shows whether validity depends on both.
    Object::DestroyImmediate(caster);
    Note("module destroyed: valid " + Yes(hit.get_isValid()) + ", object alive " + Yes(Object::op_Implicit(hit.get_gameObject())));
}
} // namespace QuarnEngineUITests

// ---- Records ---------------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngineUITests, TweenHost)
void QuarnEngineUITests::TweenHost::Bind(Oxbind::ClassBuilder<TweenHost>& c)
{
    c.Field("m_Runner", &TweenHost::m_Runner, Oxbind::Access::Private);
    // Update is not virtual, so the engine reaches it through the name recorded here. The same
    // holds for the other drivers' Update and for EventDataProbe's Start.
    c.Method("Update", &TweenHost::Update);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, TweenSpare)
void QuarnEngineUITests::TweenSpare::Bind(Oxbind::ClassBuilder<TweenSpare>&) {}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, RebuildProbe)
void QuarnEngineUITests::RebuildProbe::Bind(Oxbind::ClassBuilder<RebuildProbe>& c)
{
    // Records the interface with the runtime, since RegistryDriver hands this script to the
    // registry as an ICanvasElement.
    c.Implements<UI::ICanvasElement>();
    c.Method("Rebuild", &RebuildProbe::Rebuild);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, RegistryDriver)
void QuarnEngineUITests::RegistryDriver::Bind(Oxbind::ClassBuilder<RegistryDriver>& c)
{
    c.Method("Update", &RegistryDriver::Update);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, MessageProbe)
void QuarnEngineUITests::MessageProbe::Bind(Oxbind::ClassBuilder<MessageProbe>& c)
{
    // Recorded with Override, not Method, because the base class already has these messages. The
    // access matches the protected section in the header.
    c.Override("OnEnable", &MessageProbe::OnEnable, Oxbind::Access::Protected);
    c.Override("OnDisable", &MessageProbe::OnDisable, Oxbind::Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &MessageProbe::OnRectTransformDimensionsChange, Oxbind::Access::Protected);
    c.Override("OnBeforeTransformParentChanged", &MessageProbe::OnBeforeTransformParentChanged, Oxbind::Access::Protected);
    c.Override("OnTransformParentChanged", &MessageProbe::OnTransformParentChanged, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, MessageDriver)
void QuarnEngineUITests::MessageDriver::Bind(Oxbind::ClassBuilder<MessageDriver>& c)
{
    c.Field("m_Other", &MessageDriver::m_Other, Oxbind::Access::Private);
    c.Field("m_Spare", &MessageDriver::m_Spare, Oxbind::Access::Private);
    c.Method("Update", &MessageDriver::Update);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, FakeGroup)
void QuarnEngineUITests::FakeGroup::Bind(Oxbind::ClassBuilder<FakeGroup>& c)
{
    // The first nine records below serve ILayoutElement, two calculations and seven sizes; the
    // last two are the set calls of the layout group.
    c.Implements<UI::ILayoutElement>();
    c.Implements<UI::ILayoutGroup>();
    c.Method("CalculateLayoutInputHorizontal", &FakeGroup::CalculateLayoutInputHorizontal);
    c.Method("CalculateLayoutInputVertical", &FakeGroup::CalculateLayoutInputVertical);
    c.Property("minWidth", &FakeGroup::get_minWidth);
    c.Property("preferredWidth", &FakeGroup::get_preferredWidth);
    c.Property("flexibleWidth", &FakeGroup::get_flexibleWidth);
    c.Property("minHeight", &FakeGroup::get_minHeight);
    c.Property("preferredHeight", &FakeGroup::get_preferredHeight);
    c.Property("flexibleHeight", &FakeGroup::get_flexibleHeight);
    c.Property("layoutPriority", &FakeGroup::get_layoutPriority);
    c.Method("SetLayoutHorizontal", &FakeGroup::SetLayoutHorizontal);
    c.Method("SetLayoutVertical", &FakeGroup::SetLayoutVertical);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, FakeFitter)
void QuarnEngineUITests::FakeFitter::Bind(Oxbind::ClassBuilder<FakeFitter>& c)
{
    // Without ILayoutElement the fitter offers no sizes, so it takes part in a rebuild only
    // through the two set calls.
    c.Implements<UI::ILayoutSelfController>();
    c.Method("SetLayoutHorizontal", &FakeFitter::SetLayoutHorizontal);
    c.Method("SetLayoutVertical", &FakeFitter::SetLayoutVertical);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, FakeText)
void QuarnEngineUITests::FakeText::Bind(Oxbind::ClassBuilder<FakeText>& c)
{
    c.Implements<UI::ILayoutElement>();
    c.Method("CalculateLayoutInputHorizontal", &FakeText::CalculateLayoutInputHorizontal);
    c.Method("CalculateLayoutInputVertical", &FakeText::CalculateLayoutInputVertical);
    c.Property("minWidth", &FakeText::get_minWidth);
    c.Property("preferredWidth", &FakeText::get_preferredWidth);
    c.Property("flexibleWidth", &FakeText::get_flexibleWidth);
    c.Property("minHeight", &FakeText::get_minHeight);
    c.Property("preferredHeight", &FakeText::get_preferredHeight);
    c.Property("flexibleHeight", &FakeText::get_flexibleHeight);
    c.Property("layoutPriority", &FakeText::get_layoutPriority);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, LayoutDriver)
void QuarnEngineUITests::LayoutDriver::Bind(Oxbind::ClassBuilder<LayoutDriver>& c)
{
    c.Method("Update", &LayoutDriver::Update);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, ProbeRaycaster)
void QuarnEngineUITests::ProbeRaycaster::Bind(Oxbind::ClassBuilder<ProbeRaycaster>& c)
{
    // The camera is null and Raycast leaves the result list as it is, so this class serves just as
    // the module of a hand-made hit.
    c.Override("get_eventCamera", &ProbeRaycaster::get_eventCamera);
    c.Override("Raycast", &ProbeRaycaster::Raycast);
}

OXBIND_DEFINE_CLASS(QuarnEngineUITests, EventDataProbe)
void QuarnEngineUITests::EventDataProbe::Bind(Oxbind::ClassBuilder<EventDataProbe>& c)
{
    // Start runs once per script, so EventDataProbe needs no frame check.
    c.Method("Start", &EventDataProbe::Start);
}

void RegisterUISceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngineUITests;
    // Each class with a Bind above appears once in these two chains. A new script needs an entry
    // here as well as its own Bind.
    assembly.Class<TweenHost>().Class<TweenSpare>().Class<RebuildProbe>().Class<RegistryDriver>().Class<MessageProbe>().Class<MessageDriver>();
    assembly.Class<FakeGroup>().Class<FakeFitter>().Class<FakeText>().Class<LayoutDriver>().Class<ProbeRaycaster>().Class<EventDataProbe>();
}
