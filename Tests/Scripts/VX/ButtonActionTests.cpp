// The button action triggers and the bridge to a canvas button in the player: a scene the builder
// writes as a scene author would, the triggers' actions and the canvas button's click stored as
// persistent calls on a listener script of the tests' own assembly "VX.ButtonActionTests.dll".
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/Button/ButtonActionTriggers.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using Oxbind::Ref;

namespace ButtonActionScripts
{
// Notes "<frame> <what>" for each action the scene stored.
class Listener : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Listener, QuarnEngine::MonoBehaviour)
public:
    void Down() { Heard("down"); }
    void Click() { Heard("click"); }
    void Up() { Heard("up"); }
    void Hold() { Heard("hold"); }
    void UIClick() { Heard("ui click"); }

private:
    static void Heard(const char* what) { Note(std::to_string(ScriptFrame()) + " " + what); }
};
} // namespace ButtonActionScripts

OXBIND_DEFINE_CLASS(ButtonActionScripts, Listener)

void ButtonActionScripts::Listener::Bind(Oxbind::ClassBuilder<Listener>& c)
{
    c.Method("Down", &Listener::Down);
    c.Method("Click", &Listener::Click);
    c.Method("Up", &Listener::Up);
    c.Method("Hold", &Listener::Hold);
    c.Method("UIClick", &Listener::UIClick);
}

namespace
{
using ButtonActionScripts::Listener;
using QuarnEngine::Events::PersistentCall;
using QuarnEngine::Events::PersistentCallGroup;
using QuarnEngine::Events::PersistentListenerMode;
using QuarnEngine::Events::QuarnEventBase;
using vx::vxButton;

const char kAssemblyName[] = "VX.ButtonActionTests.dll";
void RegisterButtonActionScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<Listener>();
}

void SetField(System::Object* object, Oxbind::TypeInfo* klass, const char* name, const void* value)
{
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, name), value);
}

// One stored call without arguments.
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

// A trigger listening to `button`, its action the listener's method.
template <class T>
void Configure(Ref<T> trigger, Ref<vxButton> button, Ref<Listener> listener, const char* method)
{
    trigger->button = button;
    StoreVoidCall(trigger->onEvent, listener, method);
}

// Pad, a logical button; Actions, its four triggers and their listener; Menu, a canvas button that is
// not interactable, its click stored to its listener; Bridge, which clicks Menu when Pad clicks.
class ButtonActions : public TouchSceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kAssemblyName, &RegisterButtonActionScripts}; }
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::string listener = std::string("[") + kAssemblyName + "]ButtonActionScripts.Listener";
        return {{"Pad", "", true, {"[VX.dll]vx.vxButton"}},
                {"Actions", "", true,
                 {"[VX.dll]vx.ButtonActionTrigger_OnDown", "[VX.dll]vx.ButtonActionTrigger_OnClick", "[VX.dll]vx.ButtonActionTrigger_OnUp",
                  "[VX.dll]vx.ButtonActionTrigger_OnHold", listener}},
                {"Canvas", "", true, {}, {}, AddOverlayCanvas},
                {"Menu", "Canvas", true, {"[QuarnEngine.UI.dll]QuarnEngine.UI.Button", listener}, {}, SizedRect(Vector2f(100, 50), {})},
                {"Bridge", "", true, {"[VX.dll]vx.ControlUIButtonWithVXButton"}}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<vxButton> pad = ScriptOf<vxButton>("Pad");
            Ref<Listener> actions = ScriptOf<Listener>("Actions", 4);
            Configure(ScriptOf<vx::ButtonActionTrigger_OnDown>("Actions", 0), pad, actions, "Down");
            Configure(ScriptOf<vx::ButtonActionTrigger_OnClick>("Actions", 1), pad, actions, "Click");
            Configure(ScriptOf<vx::ButtonActionTrigger_OnUp>("Actions", 2), pad, actions, "Up");
            Configure(ScriptOf<vx::ButtonActionTrigger_OnHold>("Actions", 3), pad, actions, "Hold");
            Ref<QuarnEngine::UI::Button> menu = ScriptOf<QuarnEngine::UI::Button>("Menu");
            StoreVoidCall(menu->get_onClick(), ScriptOf<Listener>("Menu", 1), "UIClick");
            const bool no = false;
            SetField(menu.Get(), QuarnEngine::UI::Selectable::StaticClass(), "m_Interactable", &no);
            Ref<vx::ControlUIButtonWithVXButton> bridge = ScriptOf<vx::ControlUIButtonWithVXButton>("Bridge");
            bridge->button = pad;
            bridge->uiButton = menu;
        };
    }
    void Begin()
    {
        TouchSceneFixture::Begin();
        Frames(2);
    }
    static Ref<vxButton> Pad() { return ScriptOf<vxButton>("Pad"); }
};

// A press fires down, then at the release click (with the bridged canvas click) before up; a
// cancelled press has no click; a disabled trigger still fires. The canvas button is not interactable.
TEST_F(ButtonActions, APressFiresDownClickUpAndACancelNoClick)
{
    Begin();
    EXPECT_FALSE(ScriptOf<QuarnEngine::UI::Button>("Menu")->get_interactable());
    Pad()->Press();
    Frame();
    Pad()->Release();
    Pad()->Press();
    Pad()->Cancel();
    ScriptOf<vx::ButtonActionTrigger_OnClick>("Actions", 1)->set_enabled(false);
    ScriptOf<vx::ButtonActionTrigger_OnDown>("Actions", 0)->set_enabled(false);
    Frame();
    Pad()->Press();
    Pad()->Release();
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 down", "3 click", "3 ui click", "3 up", "3 down", "3 up", "4 down", "4 click", "4 ui click", "4 up"));
}

// Held with repeat on: after the first delay (0.25 s) each repeat fires click, up and down again.
// Without repeat a press held 0.5 s fires the hold trigger once.
TEST_F(ButtonActions, EachRepeatFiresTheTriggersAgain)
{
    Begin();
    Pad()->repeat->repeatButton = true;
    Pad()->repeat->repeatButtonPeriod = 0.2F;
    Pad()->Press();
    Frames(6, 0.1);
    Pad()->Release();
    Pad()->repeat->repeatButton = false;
    Pad()->Press();
    Frames(7, 0.1);
    Pad()->Cancel();
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 down", "5 click", "5 ui click", "5 up", "5 down", "7 click", "7 ui click", "7 up", "7 down",
                                           "8 click", "8 ui click", "8 up", "8 down", "13 hold", "15 up"));
}

// Destroyed, a trigger and the bridge listen no more.
TEST_F(ButtonActions, DestroyedTheyListenNoMore)
{
    Begin();
    QuarnEngine::Object::Destroy(ScriptOf<vx::ButtonActionTrigger_OnDown>("Actions", 0));
    QuarnEngine::Object::Destroy(ScriptOf<vx::ControlUIButtonWithVXButton>("Bridge"));
    Frame();
    Pad()->Press();
    Pad()->Release();
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 click", "3 up"));
}
} // namespace
