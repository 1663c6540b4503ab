// The selectable and the toggle in the player: scenes the builder writes with an event system, its
// touch module, an overlay canvas with its graphic raycaster and images carrying the controls. The
// tests drive the controls between frames as scripts would, or with fingers through the touch tables,
// and read the tint each control's canvas renderer shows.
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"
#include "Scripts/QuarnEngine.UI/UI/ToggleGroup.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Scripts/QuarnEngine.UI/ControlSceneScripts.h"
#include "Tests/Scripts/QuarnEngine.UI/ScriptOutcome.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Scripts/VX/TransitionAnimations.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using ControlSceneScripts::Clicker;
using QuarnEngine::EventSystems::AxisEventData;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::ExecuteEvents;
using QuarnEngine::EventSystems::IPointerClickHandler;
using QuarnEngine::EventSystems::MoveDirection;
using QuarnEngine::EventSystems::PointerEventData;
using QuarnEngine::UI::Navigation;
using QuarnEngine::UI::Selectable;
using QuarnEngine::UI::Toggle;
using QuarnEngine::UI::ToggleGroup;
using SelectionState = Selectable::SelectionState;

namespace
{
std::string S(const char* name)
{
    return std::string("[") + kControlSceneScriptsAssemblyName + "]ControlSceneScripts." + name;
}
const char kEventSystem[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventSystem";
const char kTouchModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.TouchInputModule";
const char kRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.GraphicRaycaster";
const char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";
const char kSelectable[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Selectable";
const char kToggle[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Toggle";
const char kToggleGroup[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.ToggleGroup";

// The default tints as the renderer shows them.
const char kWhite[] = "1.000 1.000 1.000 1.000";
const char kHighlighted[] = "0.961 0.961 0.961 1.000";
const char kPressed[] = "0.784 0.784 0.784 1.000";
const char kDisabled[] = "0.784 0.784 0.784 0.502";

void AddIgnoringGroup(Quarn::GameObject& gameObject)
{
    static_cast<UI::CanvasGroup&>(AddComponentOfClass(gameObject, ClassID_CanvasGroup)).SetIgnoreParentGroups(true);
}

UI::CanvasGroup& GroupOf(const char* name)
{
    return *FindGameObject(name)->QueryComponent<UI::CanvasGroup>();
}

std::string ColourOf(const char* name)
{
    const ColorRGBAf& c = FindGameObject(name)->QueryComponent<UI::CanvasRenderer>()->GetColor();
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f", c.r, c.g, c.b, c.a);
    return text;
}

// A control: the script component after its image.
template <class T>
Ref<T> Control(const char* name)
{
    return ScriptOf<T>(name, 1);
}

std::string NameOf(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr) ? "null" : object->get_name()->ToUTF8();
}

using UITestSupport::Outcome;

class ControlScene : public TouchSceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kControlSceneScriptsAssemblyName, &RegisterControlSceneScripts}; }
    // The player and its first frame.
    void Begin()
    {
        TouchSceneFixture::Begin();
        Frame();
    }
    void Tap(Vector2f fromCentre)
    {
        Touch(0, UITouchPhaseBegan, fromCentre);
        Frame();
        Touch(0, UITouchPhaseEnded, fromCentre);
        Frame();
    }
    // A record of the current event system, as a module makes it: left button, nothing pressed.
    static Ref<PointerEventData> Pointer(PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        Ref<PointerEventData> data = Oxbind::New<PointerEventData>(EventSystem::get_current());
        data->set_button(button);
        return data;
    }
    static std::string Selected() { return NameOf(EventSystem::get_current()->get_currentSelectedGameObject()); }
};

// ---- Selectable states and transitions ------------------------------------------------------------

// A and B side by side; G1 and G2 under the canvas group Group, G2 with a group of its own that
// ignores its parents.
class States : public ControlScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"A", "Canvas", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(100, 50), Vector2f(-150, 0))},
                {"B", "Canvas", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(100, 50), Vector2f(150, 0))},
                {"Group", "Canvas", true, {}, {}, Drawn(Vector2f(10, 10), Vector2f(0, 0), [](Quarn::GameObject& g) { AddComponentOfClass(g, ClassID_CanvasGroup); })},
                {"G1", "Group", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(100, 50), Vector2f(0, 150))},
                {"G2", "Group", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(100, 50), Vector2f(0, -150), AddIgnoringGroup)}};
    }
};

// White at once on enabling; while not interactable the disabled tint, the pointer still tracked;
// interactable again with the time scale at 0, the tracked highlight is reached over 0.1 s of
// unscaled time (frames of 0.04 s: the fade's first step takes the last frame's 0.04 at once).
TEST_F(States, FreshWhiteThenDisabledWhileTrackingThenTheTrackedStateOnUnscaledTime)
{
    Begin();
    EXPECT_EQ(kWhite, ColourOf("A"));
    Ref<Clicker> a = Control<Clicker>("A");
    GetTimeManager().SetTimeScale(0.0F);
    a->set_interactable(false);
    Frames(3, 0.04);
    EXPECT_EQ(kDisabled, ColourOf("A"));
    a->OnPointerEnter(Pointer());
    Frames(3, 0.04);
    EXPECT_EQ(SelectionState::Highlighted, a->State());
    EXPECT_EQ(kDisabled, ColourOf("A"));
    a->set_interactable(true);
    Frame(0.04);
    EXPECT_NE(kHighlighted, ColourOf("A")) << "0.08 s into the fade";
    Frame(0.04);
    EXPECT_EQ(kHighlighted, ColourOf("A"));
}

// A non-interactable group disables the controls under it, except one whose own group ignores its
// parents; the verdict follows the group's change message.
TEST_F(States, CanvasGroupsUpToTheFirstThatIgnoresItsParents)
{
    Begin();
    GroupOf("Group").SetInteractable(false);
    GroupOf("Group").SendCanvasGroupChanged();
    Frames(10);
    EXPECT_FALSE(Control<Clicker>("G1")->IsInteractable());
    EXPECT_TRUE(Control<Clicker>("G2")->IsInteractable());
    EXPECT_EQ(kDisabled, ColourOf("G1"));
    EXPECT_EQ(kWhite, ColourOf("G2"));
    GroupOf("G2").SetInteractable(false);
    GroupOf("G2").SendCanvasGroupChanged();
    GroupOf("Group").SetInteractable(true);
    GroupOf("Group").SendCanvasGroupChanged();
    Frames(10);
    EXPECT_TRUE(Control<Clicker>("G1")->IsInteractable());
    EXPECT_FALSE(Control<Clicker>("G2")->IsInteractable());
}

// A right-button press changes nothing; a left press on a non-interactable control is tracked but
// does not select it; disabling snaps the tint to white (not the normal colour) and clears the
// pointer flags, so enabling again shows Normal.
TEST_F(States, PressesAndDisabling)
{
    Begin();
    Ref<Clicker> a = Control<Clicker>("A");
    a->OnPointerEnter(Pointer());
    a->OnPointerDown(Pointer(PointerEventData::InputButton::Right));
    EXPECT_EQ(SelectionState::Highlighted, a->State());
    EXPECT_EQ("null", Selected());
    a->set_interactable(false);
    a->OnPointerDown(Pointer());
    EXPECT_EQ(SelectionState::Pressed, a->State());
    EXPECT_EQ("null", Selected());
    a->set_interactable(true);
    Frames(10);
    EXPECT_EQ(kPressed, ColourOf("A"));

    QuarnEngine::UI::ColorBlock blue = a->get_colors();
    blue.set_normalColor(QuarnEngine::Color(0, 0, 1, 1));
    a->set_colors(blue);
    a->set_enabled(false);
    EXPECT_EQ(kWhite, ColourOf("A")) << "at once, and white rather than the normal colour";
    EXPECT_EQ(SelectionState::Pressed, a->State()) << "the tracked state waits for the next enable";
    a->set_enabled(true);
    EXPECT_EQ(SelectionState::Normal, a->State());
    EXPECT_FALSE(a->Pressed());
    EXPECT_EQ("0.000 0.000 1.000 1.000", ColourOf("A"));
}

// A colour block holding NaN equals itself: assigning it again is no change, so the control runs no
// state transition and its tint does not fade again.
TEST_F(States, AssigningTheSameColourBlockWithNaNChangesNothing)
{
    using QuarnEngine::UI::ColorBlock;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* field;
        std::function<void(ColorBlock&)> set;
    } rows[] = {
        {"colorMultiplier", [nan](ColorBlock& block) { block.set_colorMultiplier(nan); }},
        {"fadeDuration", [nan](ColorBlock& block) { block.set_fadeDuration(nan); }},
        {"normalColor", [nan](ColorBlock& block) { block.set_normalColor(QuarnEngine::Color(nan, 1, 1, 1)); }},
    };
    Begin();
    Ref<Clicker> a = Control<Clicker>("A");
    UI::CanvasRenderer& renderer = *FindGameObject("A")->QueryComponent<UI::CanvasRenderer>();
    for (const auto& row : rows)
    {
        // A NaN tint stays NaN through any fade: each row starts from white.
        renderer.SetColor(ColorRGBAf(1, 1, 1, 1));
        ColorBlock block = ColorBlock::get_defaultColorBlock();
        row.set(block);
        a->set_colors(block);
        Frames(10);
        ASSERT_EQ(0, renderer.GetDirtyFlags()) << row.field << ": the first fade is over";
        const int32_t transitions = a->Transitions();
        a->set_colors(block);
        a->set_colors(a->get_colors());
        EXPECT_EQ(transitions, a->Transitions()) << row.field;
        EXPECT_EQ(0, renderer.GetDirtyFlags() & UI::CanvasRenderer::kDirtyColor) << row.field << ": the fade started again";
    }
}

// The sprite swap shows the state's sprite as the image's override sprite; Normal clears it.
TEST_F(States, SpriteSwapSetsTheOverrideSprite)
{
    Begin();
    Ref<Clicker> b = Control<Clicker>("B");
    Ref<QuarnEngine::Sprite> sprite =
        QuarnEngine::Sprite::Create(Oxbind::New<QuarnEngine::Texture2D>(4, 4), QuarnEngine::Rect(0, 0, 4, 4), QuarnEngine::Vector2(0.5f, 0.5f));
    QuarnEngine::UI::SpriteState sprites;
    sprites.set_highlightedSprite(sprite);
    b->set_spriteState(sprites);
    b->set_transition(Selectable::Transition::SpriteSwap);
    b->OnPointerEnter(Pointer());
    EXPECT_TRUE(sprite == b->get_image()->get_overrideSprite());
    b->OnPointerExit(Pointer());
    EXPECT_TRUE(b->get_image()->get_overrideSprite() == nullptr);
}


// The animation kind: an animator beside the control, given a controller of one state and no
// parameters, so that each trigger the control resets or sets is named by the animator's warning.
class Animated : public ControlScene
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterAnimationClasses);
        RegisterAnimationInternalCalls();
        ControlScene::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, AddOverlayCanvas},
                {"Anim", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 0), [](Quarn::GameObject& g) {
                     AddComponentOfClass(g, ClassID_Animator);
                 })}};
    }
    std::vector<std::string> Triggers() const
    {
        std::vector<std::string> names;
        for (const std::string& message : LogMessages())
            if (message.rfind("Parameter '", 0) == 0)
                names.push_back(message.substr(11, message.find('\'', 11) - 11));
        return names;
    }
};

// Without a controller nothing is reset or set. With one, the exit resets normal, pressed,
// highlighted and disabled, then sets normal; with the pressed name emptied, the highlight resets it
// as "" and sets highlighted, and the press, whose name is empty, resets and sets nothing.
TEST_F(Animated, TheFourTriggersAreResetThenOneIsSet)
{
    Begin();
    Ref<Selectable> control = Control<Selectable>("Anim");
    control->set_transition(Selectable::Transition::Animation);
    control->OnPointerEnter(Pointer());
    EXPECT_TRUE(Triggers().empty());
    GiveOneStateController(control->get_animator()->GetInstanceID(), "Idle", 1.0F);
    control->OnPointerExit(Pointer());
    control->get_animationTriggers()->set_pressedTrigger(System::String::get_Empty());
    control->OnPointerEnter(Pointer());
    control->OnPointerDown(Pointer());
    EXPECT_EQ(nullptr, EventSystem::get_current().Get());
    EXPECT_THAT(Triggers(), ElementsAre("Normal", "Pressed", "Highlighted", "Disabled", "Normal", "Normal", "", "Highlighted", "Disabled", "Highlighted"));
}

// ---- Navigation ---------------------------------------------------------------------------------

// A (100 × 50) at the centre; Up1 and Up2 at equal scores above it, Up1 first in the scene; Behind
// below; Off to the right with its selectable disabled.
class Neighbours : public ControlScene
{
protected:

    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"A", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(100, 50), Vector2f(0, 0))},
                {"Up1", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(100, 100))},
                {"Up2", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(-100, 100))},
                {"Behind", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(0, -60))},
                {"Off", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(200, 0))}};
    }
};

TEST_F(Neighbours, ExplicitNeighboursTiesAndTheRectEdge)
{
    Begin();
    Ref<Selectable> a = Control<Selectable>("A");
    Ref<Selectable> up1 = Control<Selectable>("Up1");
    Ref<QuarnEngine::RectTransform> rect = Oxbind::As<QuarnEngine::RectTransform>(a->get_transform());
    const QuarnEngine::Vector3 edge = Selectable::GetPointOnRectEdge(rect, QuarnEngine::Vector2(0.5f, 0.25f));
    EXPECT_EQ(50.0f, edge.x);
    EXPECT_EQ(12.5f, edge.y);
    EXPECT_EQ(0.0f, edge.z);

    EXPECT_EQ("Up1", NameOf(a->FindSelectableOnUp())) << "equal scores: the one enabled first";
    up1->set_enabled(false);
    up1->set_enabled(true);
    EXPECT_EQ("Up2", NameOf(a->FindSelectableOnUp()));
    EXPECT_EQ("Behind", NameOf(a->FindSelectableOnDown()));

    Ref<Selectable> off = Control<Selectable>("Off");
    off->set_enabled(false);
    Navigation navigation = a->get_navigation();
    navigation.set_mode(Navigation::Mode::Explicit);
    navigation.set_selectOnRight(off);
    a->set_navigation(navigation);
    EXPECT_EQ("Off", NameOf(a->FindSelectableOnRight())) << "explicit: as configured, even disabled";
    EXPECT_EQ("null", NameOf(a->FindSelectableOnUp()));
    EventSystem::get_current()->SetSelectedGameObject(a->get_gameObject());
    Ref<AxisEventData> move = Oxbind::New<AxisEventData>(EventSystem::get_current());
    move->set_moveDir(MoveDirection::Right);
    a->OnMove(move);
    EXPECT_EQ("A", Selected()) << "a disabled neighbour is not navigated to";
    off->set_enabled(true);
    a->OnMove(move);
    EXPECT_EQ("Off", Selected());
}

// ---- Toggles ------------------------------------------------------------------------------------

// A and B in G1, C in G2, D free; each toggle's image is its graphic, each watched.
class Toggles : public ControlScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::vector<std::string> toggle = {kImage, kToggle, S("ToggleWatcher")};
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"G1", "", true, {kToggleGroup}},
                {"G2", "", true, {kToggleGroup}},
                {"A", "Canvas", true, toggle, {}, Drawn(Vector2f(60, 60), Vector2f(-150, 0))},
                {"B", "Canvas", true, toggle, {}, Drawn(Vector2f(60, 60), Vector2f(0, 0))},
                {"C", "Canvas", true, toggle, {}, Drawn(Vector2f(60, 60), Vector2f(150, 0))},
                {"D", "Canvas", true, toggle, {}, Drawn(Vector2f(60, 60), Vector2f(0, 200))}};
    }
    void Bind()
    {
        for (const char* name : {"A", "B", "C", "D"})
        {
            Ref<Toggle> toggle = Control<Toggle>(name);
            toggle->graphic = ScriptOf<QuarnEngine::UI::Image>(name);
            toggle->toggleTransition = Toggle::ToggleTransition::None;
        }
        Control<Toggle>("A")->set_group(ScriptOf<ToggleGroup>("G1"));
        Control<Toggle>("B")->set_group(ScriptOf<ToggleGroup>("G1"));
        Control<Toggle>("C")->set_group(ScriptOf<ToggleGroup>("G2"));
    }
    static void Click(const char* name) { Control<Toggle>(name)->OnPointerClick(Pointer()); }
};

// B on while A is on: A fires false, then B true. Without switch-off a click on the toggle that is
// on keeps it on and fires true; with it, the click turns it off. Turning all off leaves switch-off
// refused. The graphic's alpha follows at once under the transition None.
TEST_F(Toggles, OnlyOneOnInAGroup)
{
    Begin();
    Bind();
    Ref<Toggle> a = Control<Toggle>("A");
    Ref<Toggle> b = Control<Toggle>("B");
    Ref<ToggleGroup> g1 = ScriptOf<ToggleGroup>("G1");
    a->set_isOn(true);
    a->set_isOn(true);
    b->set_isOn(true);
    Click("B");
    EXPECT_TRUE(b->get_isOn());
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 A true", "1 A false", "1 B true", "1 B true"));
    EXPECT_EQ("1.000 1.000 1.000 1.000", ColourOf("B"));
    EXPECT_EQ("1.000 1.000 1.000 0.000", ColourOf("A"));

    ScriptNotes().clear();
    g1->set_allowSwitchOff(true);
    Click("B");
    EXPECT_FALSE(g1->AnyTogglesOn());
    g1->set_allowSwitchOff(false);
    a->set_isOn(true);
    g1->SetAllTogglesOff();
    EXPECT_FALSE(g1->get_allowSwitchOff());
    EXPECT_FALSE(a->get_isOn());
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 B false", "1 A true", "1 A false"));
}

// Under the transition Fade the graphic's alpha follows over 0.1 s: the tween takes its first step
// at once with the last frame's 1/60 s, then one per frame, so after n frames it is (n + 1) / 6 of
// the way, there after five; turned off it is 4/6 of the way back after three.
TEST_F(Toggles, TheFadeTakesATenthOfASecond)
{
    Begin();
    Bind();
    // The player's first frames settle its frame length at 1/60 s.
    Frames(3);
    Ref<Toggle> d = Control<Toggle>("D");
    // Under None, on then off leaves the graphic clear at once.
    d->set_isOn(true);
    d->set_isOn(false);
    d->toggleTransition = Toggle::ToggleTransition::Fade;
    d->set_isOn(true);
    std::vector<std::string> alphas = {ColourOf("D").substr(18)};
    for (int i = 0; i < 6; ++i)
    {
        Frame();
        alphas.push_back(ColourOf("D").substr(18));
    }
    d->set_isOn(false);
    Frames(3);
    alphas.push_back(ColourOf("D").substr(18));
    EXPECT_THAT(alphas, ElementsAre("0.167", "0.333", "0.500", "0.667", "0.833", "1.000", "1.000", "0.333"));
}

// A toggle that is on written into another group turns that group's others off and leaves its old
// group's list, so the old group refuses it; a non-interactable toggle ignores clicks, not code.
TEST_F(Toggles, MovingBetweenGroupsTheMembershipCheckAndNonInteractable)
{
    Begin();
    Bind();
    Ref<Toggle> a = Control<Toggle>("A");
    Ref<ToggleGroup> g1 = ScriptOf<ToggleGroup>("G1");
    a->set_isOn(true);
    Control<Toggle>("C")->set_isOn(true);
    a->set_group(ScriptOf<ToggleGroup>("G2"));
    EXPECT_FALSE(Control<Toggle>("C")->get_isOn());
    EXPECT_FALSE(g1->AnyTogglesOn());
    EXPECT_FALSE(g1->ActiveToggles()->MoveNext());
    EXPECT_EQ("System.ArgumentException: Toggle A (QuarnEngine.UI.Toggle) is not part of ToggleGroup G1 (QuarnEngine.UI.ToggleGroup)",
              Outcome([&] { g1->NotifyToggleOn(a); }));
    EXPECT_EQ("System.ArgumentException: Toggle  is not part of ToggleGroup G1 (QuarnEngine.UI.ToggleGroup)",
              Outcome([&] { g1->NotifyToggleOn(nullptr); }));

    Ref<Toggle> d = Control<Toggle>("D");
    d->set_interactable(false);
    Click("D");
    d->OnSubmit(Pointer());
    EXPECT_FALSE(d->get_isOn());
    d->set_isOn(true);
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 A true", "1 C true", "1 C false", "1 D true"));
}

// ---- Fingers through the event system ------------------------------------------------------------

// The toggle T, and K1, K2 and K3, selectables with a click handler.
class Fingers : public ControlScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"T", "Canvas", true, {kImage, kToggle, S("ToggleWatcher")}, {}, Drawn(Vector2f(80, 80), Vector2f(-150, 0))},
                {"K1", "Canvas", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(80, 80), Vector2f(150, 0))},
                {"K2", "Canvas", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(80, 80), Vector2f(150, 200))},
                {"K3", "Canvas", true, {kImage, S("Clicker")}, {}, Drawn(Vector2f(80, 80), Vector2f(-150, 200))}};
    }
    const Vector2f kOnT{-150, 0};
    const Vector2f kOnK1{150, 0};
    const Vector2f kOnK2{150, 200};
    const Vector2f kOnK3{-150, 200};
    const Vector2f kEmpty{0, -300};
};

// A tap flips the toggle once and fires once; a tap selects and clicks K1, one on K2 deselects K1.
// K3 does not take the selection (navigation None): a press on it dragged off keeps it highlighted
// and its release outside clicks nothing.
TEST_F(Fingers, TapsClicksSelectionAndAPressDraggedOff)
{
    Begin();
    Tap(kOnT);
    EXPECT_TRUE(Control<Toggle>("T")->get_isOn());
    Tap(kOnK1);
    Tap(kOnK2);
    EXPECT_EQ("K2", Selected());
    Ref<Clicker> k3 = Control<Clicker>("K3");
    Navigation none = k3->get_navigation();
    none.set_mode(Navigation::Mode::None);
    k3->set_navigation(none);
    Touch(0, UITouchPhaseBegan, kOnK3);
    Frame();
    EXPECT_EQ(SelectionState::Pressed, k3->State());
    Touch(0, UITouchPhaseMoved, kEmpty);
    Frame();
    EXPECT_EQ(SelectionState::Highlighted, k3->State());
    Frames(10);
    EXPECT_EQ(kHighlighted, ColourOf("K3"));
    Touch(0, UITouchPhaseEnded, kEmpty);
    Frame();
    EXPECT_EQ(SelectionState::Normal, k3->State());
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 T true", "4 K1 select", "5 K1 click", "6 K1 deselect", "6 K2 select", "7 K2 click", "8 K2 deselect"));
}

// ---- Typed dispatch -----------------------------------------------------------------------------

// Twice: a thrower, then a noter; P (a noter) over Q (a disabled noter); G (a noter) over M over L.
class Dispatch : public ControlScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem}},
                {"Twice", "", true, {S("ClickThrower"), S("ClickNoter")}},
                {"P", "", true, {S("ClickNoter")}},
                {"Q", "P", true, {S("ClickNoter")}},
                {"G", "", true, {S("ClickNoter")}},
                {"M", "G", true, {}},
                {"L", "M", true, {}}};
    }
    static Ref<QuarnEngine::GameObject> Find(const char* name) { return QuarnEngine::GameObject::Find(System::String::New(name)); }
};

// Both handlers of Twice run in order, the throw logged once and kept inside; Q's only handler is
// disabled, so the handler of Q's chain is P; the walk from L reaches only its grandparent.
TEST_F(Dispatch, HandlersInOrderDisabledOnesSkippedAndTheWalkUp)
{
    Begin();
    const auto click = ExecuteEvents::get_pointerClickHandler();
    bool handled = false;
    EXPECT_EQ("no exception", Outcome([&] { handled = ExecuteEvents::Execute<IPointerClickHandler>(Find("Twice"), Pointer(), click); }));
    EXPECT_TRUE(handled);
    int thrown = 0;
    for (const std::string& message : LogMessages())
        thrown += message.find("thrown by Twice") != std::string::npos;
    EXPECT_EQ(1, thrown);

    ScriptOf<QuarnEngine::MonoBehaviour>("Q")->set_enabled(false);
    EXPECT_FALSE(ExecuteEvents::Execute<IPointerClickHandler>(Find("Q"), Pointer(), click));
    EXPECT_EQ("P", NameOf(ExecuteEvents::GetEventHandler<IPointerClickHandler>(Find("Q"))));
    EXPECT_EQ("G", NameOf(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(Find("L"), Pointer(), click)));
    EXPECT_EQ("null", NameOf(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(nullptr, Pointer(), click)));
    EXPECT_THAT(ScriptNotes(), ElementsAre("Twice click 1", "G click 1"));
}

// ---- Scene data ---------------------------------------------------------------------------------

// The builder stores a target graphic on another object, a red normal colour and a toggle that is on.
class StoredControls : public ControlScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, AddOverlayCanvas},
                {"Other", "Canvas", true, {kImage}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 100))},
                {"Stored", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 0))},
                {"On", "Canvas", true, {kImage, kToggle}, {}, Drawn(Vector2f(40, 40), Vector2f(0, -100))}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<Selectable> stored = Control<Selectable>("Stored");
            auto set = [](System::Object* object, Oxbind::TypeInfo* klass, const char* field, const void* value) {
                oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, field), value);
            };
            Ref<QuarnEngine::UI::Image> other = ScriptOf<QuarnEngine::UI::Image>("Other");
            set(stored.Get(), Selectable::StaticClass(), "m_TargetGraphic", &other);
            QuarnEngine::UI::ColorBlock colours = QuarnEngine::UI::ColorBlock::get_defaultColorBlock();
            colours.set_normalColor(QuarnEngine::Color(1, 0, 0, 1));
            set(stored.Get(), Selectable::StaticClass(), "m_Colors", &colours);
            const bool on = true;
            set(Control<Toggle>("On").Get(), Toggle::StaticClass(), "m_IsOn", &on);
        };
    }
};

// The three fields carry the attribute of their former names, and the values the builder wrote
// under their present names load with the scene (the fields are read by position).
TEST_F(StoredControls, FormerlyNamedFieldsCarryTheAttributeAndLoadTheirStoredValues)
{
    const struct
    {
        Oxbind::TypeInfo* klass;
        const char* field;
    } formerlyNamed[] = {{Selectable::StaticClass(), "m_TargetGraphic"}, {Selectable::StaticClass(), "m_Colors"}, {Toggle::StaticClass(), "m_IsOn"}};
    for (const auto& f : formerlyNamed)
        EXPECT_TRUE(oxbind_field_has_attribute(oxbind_class_get_field_from_name(f.klass, f.field),
                                               QuarnEngine::Serialization::FormerlySerializedAsAttribute::StaticClass()))
            << f.field;
    Begin();
    Ref<Selectable> stored = Control<Selectable>("Stored");
    EXPECT_EQ("Other", NameOf(stored->get_targetGraphic()));
    EXPECT_EQ("1.000 0.000 0.000 1.000", ColourOf("Other"));
    EXPECT_EQ(kWhite, ColourOf("Stored"));
    EXPECT_TRUE(Control<Toggle>("On")->get_isOn());
}

// Without an event system a press and Select() select nothing and raise nothing; the press still
// counts, so the target graphic takes the pressed tint.
TEST_F(StoredControls, APressWithoutAnEventSystem)
{
    Begin();
    Ref<Selectable> stored = Control<Selectable>("Stored");
    EXPECT_EQ("no exception", Outcome([&] {
                  stored->OnPointerEnter(Pointer());
                  stored->OnPointerDown(Pointer());
                  stored->Select();
              }));
    Frames(10);
    EXPECT_EQ(kPressed, ColourOf("Other"));
}
} // namespace
