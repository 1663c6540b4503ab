// The button in the player: an overlay canvas with its raycaster, the touch module and buttons that
// note the states they show, driven by fingers and by the event system's calls.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneScripts.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneTest.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using InteractionSceneScripts::Listener;
using Oxbind::Ref;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::PointerEventData;
using QuarnEngine::UI::Button;
using QuarnEngine::Events::PersistentCall;
using QuarnEngine::Events::PersistentCallGroup;
using QuarnEngine::Events::PersistentListenerMode;
using QuarnEngine::Events::QuarnAction;
using QuarnEngine::Events::QuarnEventBase;

namespace
{
void SetField(System::Object* object, Oxbind::TypeInfo* klass, const char* name, const void* value)
{
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, name), value);
}

// One stored call without arguments, as the builder writes a menu button's click.
void StoreVoidCall(Ref<QuarnEventBase> event, Ref<QuarnEngine::Object> target, const char* method)
{
    Ref<PersistentCall> call = Oxbind::New<PersistentCall>();
    Ref<System::String> name = System::String::New(method);
    const PersistentListenerMode mode = PersistentListenerMode::Void;
    SetField(call.Get(), PersistentCall::StaticClass(), "m_Target", &target);
    SetField(call.Get(), PersistentCall::StaticClass(), "m_MethodName", &name);
    SetField(call.Get(), PersistentCall::StaticClass(), "m_Mode", &mode);
    auto calls = Oxbind::New<System::Collections::Generic::List<PersistentCall>>();
    calls->Add(call);
    Ref<PersistentCallGroup> group = Oxbind::New<PersistentCallGroup>();
    SetField(group.Get(), PersistentCallGroup::StaticClass(), "m_Calls", &calls);
    SetField(event.Get(), QuarnEventBase::StaticClass(), "m_PersistentCalls", &group);
}

// Play, a plain button whose click the scene stores; N notes the states it shows. Each carries a listener.
class Buttons : public InteractionScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"Play", "Canvas", true, {kImage, kButton, S("Listener")}, {}, Drawn(Vector2f(100, 50), Vector2f(-150, 0))},
                {"N", "Canvas", true, {kImage, S("NotedButton"), S("Listener")}, {}, Drawn(Vector2f(100, 50), Vector2f(150, 0))}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] { StoreVoidCall(ScriptOf<Button>("Play", 1)->get_onClick(), ScriptOf<Listener>("Play", 2), "Heard"); };
    }
    static void Listen(const char* name, void (Listener::*method)())
    {
        ScriptOf<Button>(name, 1)->get_onClick()->AddListener(Oxbind::NewDelegate<QuarnAction<>>(ScriptOf<Listener>(name, 2), method));
    }
};

// The stored call and a listener added at run time each run once for a tap; the right and middle
// buttons and a non-interactable button run nothing.
TEST_F(Buttons, ALeftClickOnAnInteractableButtonRunsEachListenerOnce)
{
    EXPECT_TRUE(oxbind_field_has_attribute(oxbind_class_get_field_from_name(Button::StaticClass(), "m_OnClick"),
                                           QuarnEngine::Serialization::FormerlySerializedAsAttribute::StaticClass()));
    Begin();
    Listen("Play", &Listener::HeardAgain);
    Tap(Vector2f(-150, 0));
    Ref<Button> play = ScriptOf<Button>("Play", 1);
    play->OnPointerClick(Pointer(PointerEventData::InputButton::Right));
    play->OnPointerClick(Pointer(PointerEventData::InputButton::Middle));
    play->set_interactable(false);
    play->OnPointerClick(Pointer(PointerEventData::InputButton::Left));
    play->OnSubmit(Pointer(PointerEventData::InputButton::Left));
    Tap(Vector2f(-150, 0));
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 Play heard", "3 Play heard again"));
}

// At time scale 0 a submit runs the listener, then shows Pressed with its fade; the coroutine adds
// each frame's unscaled delta (0.04 s, the first that of the frame the submit came in) and turns back
// to the current state once 0.1 s is reached. A second submit a frame later runs its own course.
TEST_F(Buttons, ASubmitShowsPressedForTheFadeOfUnscaledTime)
{
    Begin();
    Listen("N", &Listener::Heard);
    GetTimeManager().SetTimeScale(0.0F);
    Frames(3, 0.04);
    ScriptNotes().clear();
    Ref<Button> n = ScriptOf<Button>("N", 1);
    n->OnSubmit(Pointer(PointerEventData::InputButton::Left));
    Frame(0.04);
    n->OnSubmit(Pointer(PointerEventData::InputButton::Left));
    Frames(3, 0.04);
    EXPECT_THAT(ScriptNotes(), ElementsAre("4 N heard", "4 N Pressed", "5 N heard", "5 N Pressed", "7 N Normal", "8 N Normal"));
}

// With no fade the pressed state is followed at once, in the same call, by the current one; a
// listener that makes the button non-interactable leaves only its Disabled transition.
TEST_F(Buttons, NoFadeTurnsBackInTheSameCallAndADisablingListenerStopsTheTransition)
{
    Begin();
    Ref<Button> n = ScriptOf<Button>("N", 1);
    QuarnEngine::UI::ColorBlock colours = n->get_colors();
    colours.set_fadeDuration(0.0F);
    n->set_colors(colours);
    ScriptNotes().clear();
    n->OnSubmit(Pointer(PointerEventData::InputButton::Left));
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 N Pressed", "1 N Normal"));

    ScriptNotes().clear();
    Listen("N", &Listener::DisableButton);
    n->OnSubmit(Pointer(PointerEventData::InputButton::Left));
    Frames(3);
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 N disables", "1 N Disabled"));
}
} // namespace
