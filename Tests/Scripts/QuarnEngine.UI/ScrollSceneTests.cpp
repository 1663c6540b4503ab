// The scrollbar, the slider and the scroll rect in the player: scenes the builder writes with an event
// system, an overlay canvas (a unit is a pixel) and images carrying the controls. The tests drive the
// controls between frames as scripts would, or with fingers through the touch tables and the mouse
// through the input manager, and read the anchors and positions the controls write.
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/ScrollRect.h"
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"
#include "Scripts/QuarnEngine.UI/UI/Slider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/ScrollSceneScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Vector2;
using QuarnEngine::EventSystems::AxisEventData;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::MoveDirection;
using QuarnEngine::EventSystems::PointerEventData;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::Navigation;
using QuarnEngine::UI::ScrollRect;
using QuarnEngine::UI::Scrollbar;
using QuarnEngine::UI::Slider;

namespace
{
std::string S(const char* name)
{
    return std::string("[") + kScrollSceneScriptsAssemblyName + "]ScrollSceneScripts." + name;
}
const char kEventSystem[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventSystem";
const char kTouchModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.TouchInputModule";
const char kStandaloneModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.StandaloneInputModule";
const char kRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.GraphicRaycaster";
const char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";
const char kSelectable[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Selectable";
const char kScrollbar[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Scrollbar";
const char kSlider[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Slider";
const char kScrollRect[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.ScrollRect";

// A rect filling its parent, grown by `sizeDelta`; drawn when an image goes on it.
SceneObject::Setup Stretched(Vector2f sizeDelta = Vector2f(0, 0), bool drawn = false)
{
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetSizeDelta(sizeDelta);
        rect.SetAnchoredPosition(Vector2f(0, 0));
        if (drawn)
            AddComponentOfClass(gameObject, ClassID_CanvasRenderer);
    };
}

Ref<QuarnEngine::RectTransform> RectOf(const char* name)
{
    return Oxbind::As<QuarnEngine::RectTransform>(QuarnEngine::GameObject::Find(System::String::New(name))->get_transform());
}

std::string Pair(Vector2 v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", v.x, v.y);
    return text;
}

// "min x, min y, max x, max y".
std::string Anchors(const char* name)
{
    Ref<QuarnEngine::RectTransform> rect = RectOf(name);
    return Pair(rect->get_anchorMin()) + " " + Pair(rect->get_anchorMax());
}

// The control: the script component after its image.
template <class T>
Ref<T> Control(const char* name)
{
    return ScriptOf<T>(name, 1);
}

class ScrollScene : public TouchSceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kScrollSceneScriptsAssemblyName, &RegisterScrollSceneScripts}; }
    void Begin()
    {
        TouchSceneFixture::Begin();
        Frame();
    }
    // Fingers pressed at `from` and then moved through the points, a frame each; not lifted.
    void PressAndMove(Vector2f from, std::vector<Vector2f> through)
    {
        Touch(0, UITouchPhaseBegan, from);
        Frame();
        for (Vector2f at : through)
        {
            Touch(0, UITouchPhaseMoved, at);
            Frame();
        }
    }
    static Ref<PointerEventData> Pointer()
    {
        Ref<PointerEventData> data = Oxbind::New<PointerEventData>(EventSystem::get_current());
        data->set_button(PointerEventData::InputButton::Left);
        return data;
    }
    static void Move(Ref<QuarnEngine::UI::Selectable> control, MoveDirection direction)
    {
        Ref<AxisEventData> move = Oxbind::New<AxisEventData>(EventSystem::get_current());
        move->set_moveDir(direction);
        control->OnMove(move);
    }
    static std::string Selected()
    {
        Ref<QuarnEngine::GameObject> selected = EventSystem::get_current()->get_currentSelectedGameObject();
        return QuarnEngine::Object::op_Equality(selected, nullptr) ? "null" : selected->get_name()->ToUTF8();
    }
};

// ---- Scrollbar ------------------------------------------------------------------------------------

// Bar spans x 0..200 right of the centre, its handle in Area; Tall (vertical use) holds its handle
// directly; Above is a selectable over Bar.
class Bars : public ScrollScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"Bar", "Canvas", true, {kImage, kScrollbar, S("ValueNoter")}, {}, Drawn(Vector2f(200, 20), Vector2f(100, 0))},
                {"Area", "Bar", true, {}, {}, Stretched()},
                {"Handle", "Area", true, {kImage}, {}, Stretched(Vector2f(0, 0), true)},
                {"Tall", "Canvas", true, {kImage, kScrollbar, S("ValueNoter")}, {}, Drawn(Vector2f(20, 200), Vector2f(-200, 0))},
                {"TallHandle", "Tall", true, {kImage}, {}, Stretched(Vector2f(0, 0), true)},
                {"Above", "Canvas", true, {kImage, kSelectable}, {}, Drawn(Vector2f(40, 40), Vector2f(100, 150))}};
    }
    void BindHandles()
    {
        Control<Scrollbar>("Bar")->set_handleRect(RectOf("Handle"));
        Control<Scrollbar>("Tall")->set_handleRect(RectOf("TallHandle"));
    }
};

// The default handle; with 5 steps the stored value against the stepped one decides whether an
// event fires: 0.3 fires 0.25 each time, 0.25 only the first time. Out-of-range values clamp; one
// step is continuous; TopToBottom at 0 puts the handle at the top.
TEST_F(Bars, ValueStepsAndHandlePlacement)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    EXPECT_EQ("0.8 0 1 1", Anchors("Handle"));
    bar->set_numberOfSteps(5);
    bar->set_value(0.3f);
    EXPECT_EQ(0.25f, bar->get_value());
    EXPECT_EQ("0.2 0 0.4 1", Anchors("Handle"));
    bar->set_value(0.3f);
    bar->set_value(0.25f);
    bar->set_value(0.25f);
    bar->set_value(1.7f);
    EXPECT_EQ(1.0f, bar->get_value());
    bar->set_value(-0.2f);
    EXPECT_EQ(0.0f, bar->get_value());
    bar->set_numberOfSteps(1);
    bar->set_value(0.33f);
    EXPECT_EQ(0.33f, bar->get_value());

    Ref<Scrollbar> tall = Control<Scrollbar>("Tall");
    tall->set_direction(Scrollbar::Direction::TopToBottom);
    tall->set_value(0.0f);
    EXPECT_EQ("0 0.8 1 1", Anchors("TallHandle"));
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 Bar 0.25", "1 Bar 0.25", "1 Bar 0.25", "1 Bar 1", "1 Bar 0", "1 Bar 0.33", "1 Tall 0"));
}

// Automatic navigation: a move along the axis steps the value by a tenth and keeps the selection;
// a move across it navigates as a plain selectable does. Explicit with no neighbour: the value again.
TEST_F(Bars, MovesAlongTheAxisStepAndMovesAcrossNavigate)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    EventSystem::get_current()->SetSelectedGameObject(bar->get_gameObject());
    Move(bar, MoveDirection::Left);
    EXPECT_FLOAT_EQ(0.9f, bar->get_value());
    EXPECT_EQ("Bar", Selected());
    Move(bar, MoveDirection::Up);
    EXPECT_EQ("Above", Selected());
    Navigation navigation = bar->get_navigation();
    navigation.set_mode(Navigation::Mode::Explicit);
    bar->set_navigation(navigation);
    bar->set_direction(Scrollbar::Direction::RightToLeft);
    Move(bar, MoveDirection::Left);
    EXPECT_FLOAT_EQ(1.0f, bar->get_value()) << "reversed: left adds";
}

// BottomToTop swaps the bar's own size and pivot, its children's whole layout with them; TopToBottom
// then mirrors its pivot along y and its children's positions; the same direction again flips nothing.
TEST_F(Bars, SetDirectionFlipsTheControlsOwnLayout)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    RectOf("Bar")->set_pivot(Vector2(0.25f, 0.5f));
    RectOf("Area")->set_anchoredPosition(Vector2(3, 0));
    bar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    EXPECT_EQ("20 200", Pair(RectOf("Bar")->get_sizeDelta()));
    EXPECT_EQ("0.5 0.25", Pair(RectOf("Bar")->get_pivot()));
    EXPECT_EQ("100 0", Pair(RectOf("Bar")->get_anchoredPosition())) << "its own position kept";
    EXPECT_EQ("0 3", Pair(RectOf("Area")->get_anchoredPosition()));
    bar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    EXPECT_EQ("20 200", Pair(RectOf("Bar")->get_sizeDelta()));
    bar->SetDirection(Scrollbar::Direction::TopToBottom, true);
    EXPECT_EQ("0.5 0.75", Pair(RectOf("Bar")->get_pivot()));
    EXPECT_EQ("0 -3", Pair(RectOf("Area")->get_anchoredPosition()));
    bar->SetDirection(Scrollbar::Direction::LeftToRight, false);
    EXPECT_EQ("20 200", Pair(RectOf("Bar")->get_sizeDelta())) << "the layout left alone";
}

// A finger held on the track right of the handle pages by the size at once, again at the end of that
// frame and once per frame after, until the handle covers the finger; nothing more while it stays.
TEST_F(Bars, AFingerHeldOnTheTrackPagesUntilTheHandleCoversIt)
{
    Begin();
    BindHandles();
    Control<Scrollbar>("Bar")->set_value(0.0f);
    ScriptNotes().clear();
    Touch(0, UITouchPhaseBegan, Vector2f(150, 0));
    Frames(6);
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 Bar 0.2", "2 Bar 0.4", "3 Bar 0.6", "4 Bar 0.8"));
    Touch(0, UITouchPhaseEnded, Vector2f(150, 0));
    Frames(2);
    EXPECT_EQ(4u, ScriptNotes().size());
}

// A drag begins where the finger first moves. Begun on the handle it keeps the grab point under the
// finger; begun on the track it centres the handle on it. Either ends the paging of its press.
TEST_F(Bars, DragsFromTheHandleAndFromTheTrack)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    bar->set_value(0.0f);
    // The handle spans 0..40; grabbed 11 right of its centre and moved to 111: its centre at 100.
    PressAndMove(Vector2f(30, 0), {Vector2f(31, 0), Vector2f(111, 0)});
    EXPECT_FLOAT_EQ(0.5f, bar->get_value()) << "corner at 80 of the 160 it can travel";
    Touch(0, UITouchPhaseEnded, Vector2f(111, 0));
    Frame();
    // Pressed on the track at 190 (paging up), dragged from 60: the centre follows the finger.
    PressAndMove(Vector2f(190, 0), {Vector2f(60, 0)});
    EXPECT_FLOAT_EQ(0.25f, bar->get_value()) << "corner at 40";
    Frames(3);
    EXPECT_FLOAT_EQ(0.25f, bar->get_value()) << "the drag ended the paging";
}

// A control disabled under a held finger never hears the lift: the paging stops with the disabling.
TEST_F(Bars, DisablingAHeldScrollbarStopsItsPaging)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    bar->set_size(0.1f);
    bar->set_value(0.0f);
    Touch(0, UITouchPhaseBegan, Vector2f(195, 0));
    Frame();
    const float paged = bar->get_value();
    bar->set_enabled(false);
    Frames(3);
    Touch(0, UITouchPhaseEnded, Vector2f(195, 0));
    Frame();
    bar->set_enabled(true);
    Frames(3);
    EXPECT_FLOAT_EQ(paged, bar->get_value());
    EXPECT_LT(paged, 0.5f);
}

// The mouse through the standalone module over one bar: the right button neither pages nor drags;
// the left one then pages.
class MouseBar : public ScrollScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kStandaloneModule, S("MouseOn")}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"Bar", "Canvas", true, {kImage, kScrollbar, S("ValueNoter")}, {}, Drawn(Vector2f(200, 20), Vector2f(100, 0))},
                {"Handle", "Bar", true, {kImage}, {}, Stretched(Vector2f(0, 0), true)}};
    }
    void Mouse(Vector2f fromCentre) { GetInputManager().GetMousePosition() = m_Centre + fromCentre; }
    static void Button(int index, bool down) { GetInputManager().SetKeyState(kMouseButtonKey0 + index, down); }
};

TEST_F(MouseBar, TheRightButtonNeitherPagesNorDrags)
{
    Begin();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    bar->set_handleRect(RectOf("Handle"));
    bar->set_value(0.0f);
    ScriptNotes().clear();
    Mouse(Vector2f(150, 0));
    Frame();
    Button(1, true);
    Frames(2);
    Mouse(Vector2f(100, 0));
    Frames(2);
    Button(1, false);
    Frame();
    EXPECT_TRUE(ScriptNotes().empty());
    Button(0, true);
    Frame();
    Button(0, false);
    Frame();
    EXPECT_FALSE(ScriptNotes().empty()) << "the left button pages";
}

// NaN and ±infinity: the value and the size setters clamp (NaN gives 0); a NaN or infinite size
// stored in the scene (the field is not clamped) places the handle as its clamped value would.
TEST_F(Bars, NaNAndInfiniteValuesSizesAndStoredSizes)
{
    Begin();
    BindHandles();
    Ref<Scrollbar> bar = Control<Scrollbar>("Bar");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float written;
        float clamped;
        const char* storedSizeHandle; // at value 0.5
    } cases[] = {{nan, 0.0f, "0.5 0 0.5 1"}, {inf, 1.0f, "0 0 1 1"}, {-inf, 0.0f, "0.5 0 0.5 1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        bar->set_value(0.5f);
        bar->set_value(c.written);
        EXPECT_EQ(c.clamped, bar->get_value());
        bar->set_size(0.5f);
        bar->set_size(c.written);
        EXPECT_EQ(c.clamped, bar->get_size());

        bar->set_size(0.2f);
        oxbind_field_set_value(reinterpret_cast<OxbindObject*>(bar.Get()), oxbind_class_get_field_from_name(Scrollbar::StaticClass(), "m_Size"),
                               &c.written);
        bar->set_value(0.25f);
        bar->set_value(0.5f);
        EXPECT_EQ(c.storedSizeHandle, Anchors("Handle"));
    }
}

// ---- Slider -------------------------------------------------------------------------------------

// Slider spans x 0..100 right of the centre: 0 to 10 in whole numbers, at 0, its fill and its handle
// (10 wide) stored by the builder.
class Sliders : public ScrollScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"Slider", "Canvas", true, {kImage, kSlider, S("ValueNoter")}, {}, Drawn(Vector2f(100, 20), Vector2f(50, 0))},
                {"Fill Area", "Slider", true, {}, {}, Stretched()},
                {"Fill", "Fill Area", true, {kImage}, {}, Stretched(Vector2f(0, 0), true)},
                {"Handle Slide Area", "Slider", true, {}, {}, Stretched()},
                {"Handle", "Handle Slide Area", true, {kImage}, {}, Stretched(Vector2f(10, 0), true)}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<Slider> slider = Control<Slider>("Slider");
            auto set = [&](const char* field, const void* value) {
                oxbind_field_set_value(reinterpret_cast<OxbindObject*>(slider.Get()), oxbind_class_get_field_from_name(Slider::StaticClass(), field),
                                       value);
            };
            Ref<QuarnEngine::RectTransform> fill = Oxbind::As<QuarnEngine::RectTransform>(ScriptOf<Image>("Fill")->get_transform());
            Ref<QuarnEngine::RectTransform> handle = Oxbind::As<QuarnEngine::RectTransform>(ScriptOf<Image>("Handle")->get_transform());
            const float max = 10.0f;
            const float zero = 0.0f;
            const bool whole = true;
            set("m_FillRect", &fill);
            set("m_HandleRect", &handle);
            set("m_MaxValue", &max);
            set("m_WholeNumbers", &whole);
            set("m_Value", &zero);
        };
    }
};

// Pressed at 25 beside the handle and dragged to 55 and 100: 3, 6, 10. Pressed on the handle (at 96,
// 4 left of its centre) the value stays, and the drag to 51 keeps that point: 5.5, so 6.
TEST_F(Sliders, FingersJumpToThePointerOrKeepTheGrabPoint)
{
    Begin();
    Ref<Slider> slider = Control<Slider>("Slider");
    PressAndMove(Vector2f(25, 0), {Vector2f(55, 0), Vector2f(100, 0)});
    Touch(0, UITouchPhaseEnded, Vector2f(100, 0));
    Frame();
    Touch(0, UITouchPhaseBegan, Vector2f(96, 0));
    Frame();
    EXPECT_EQ(10.0f, slider->get_value());
    Touch(0, UITouchPhaseMoved, Vector2f(51, 0));
    Frame();
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 Slider 3", "3 Slider 6", "4 Slider 10", "7 Slider 6"));
}

// Whole numbers round halves away from zero; a right move adds the step of 1; the same value twice
// fires once; a minimum raised above the value moves it up and fires.
TEST_F(Sliders, WholeNumbersStepsAndLimits)
{
    Begin();
    Ref<Slider> slider = Control<Slider>("Slider");
    slider->set_value(3.5f);
    EXPECT_EQ(4.0f, slider->get_value());
    slider->set_value(2.5f);
    EXPECT_EQ(3.0f, slider->get_value());
    Move(slider, MoveDirection::Right);
    slider->set_value(4.0f);
    slider->set_minValue(6.0f);
    EXPECT_EQ(6.0f, slider->get_value());
    slider->set_maxValue(6.0f);
    EXPECT_EQ(0.0f, slider->get_normalizedValue()) << "an empty range";
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 Slider 4", "1 Slider 3", "1 Slider 4", "1 Slider 6"));
}

// RightToLeft over 0 to 20 without whole numbers: pressed at 25 (beside the handle, which sits at
// the right end) the value is 20 × (1 − 0.25) = 15, dragged to 55 it is 20 × 0.45 = 9; a move to
// the right takes off a tenth of the range, 2, and a move to the left adds it.
TEST_F(Sliders, AReversedSliderReadsThePointerFromItsRightEndAndStepsATenthOfItsRange)
{
    Begin();
    Ref<Slider> slider = Control<Slider>("Slider");
    slider->set_wholeNumbers(false);
    slider->set_maxValue(20.0f);
    slider->set_direction(Slider::Direction::RightToLeft);
    PressAndMove(Vector2f(25, 0), {Vector2f(55, 0)});
    Touch(0, UITouchPhaseEnded, Vector2f(55, 0));
    Frame();
    Move(slider, MoveDirection::Right);
    Move(slider, MoveDirection::Left);
    Move(slider, MoveDirection::Left);
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 Slider 15", "3 Slider 9", "4 Slider 7", "4 Slider 9", "4 Slider 11"));
}

// RightToLeft at a quarter: the handle at 0.75 and the fill grown from the right. A filled image
// takes the normalized value as its amount and keeps full anchors.
TEST_F(Sliders, FillAndHandleAnchors)
{
    Begin();
    Ref<Slider> slider = Control<Slider>("Slider");
    EXPECT_EQ("0 0 0 1", Anchors("Fill"));
    slider->set_wholeNumbers(false);
    slider->set_direction(Slider::Direction::RightToLeft);
    slider->set_value(2.5f);
    EXPECT_EQ("0.75 0 0.75 1", Anchors("Handle"));
    EXPECT_EQ("0.75 0 1 1", Anchors("Fill"));
    Ref<Image> fill = ScriptOf<Image>("Fill");
    fill->set_type(Image::Type::Filled);
    slider->set_fillRect(nullptr);
    slider->set_fillRect(RectOf("Fill"));
    slider->set_value(4.0f);
    EXPECT_FLOAT_EQ(0.4f, fill->get_fillAmount());
    EXPECT_EQ("0 0 1 1", Anchors("Fill"));
}

// NaN and ±infinity over 0 to 10 (continuous): written values clamp as Mathf.Clamp does (NaN gives
// the minimum); a NaN limit lets the value through on its side. Where an infinite limit leaves the
// normalized position inf / inf, the fill and the handle draw it at 0.
TEST_F(Sliders, NaNAndInfiniteValuesAndLimits)
{
    Begin();
    Ref<Slider> slider = Control<Slider>("Slider");
    slider->set_wholeNumbers(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float min, max, written;
        float value;
        const char* handle;
    } cases[] = {
        {"value NaN", 0, 10, nan, 0, "0 0 0 1"},
        {"value +inf", 0, 10, inf, 10, "1 0 1 1"},
        {"value -inf", 0, 10, -inf, 0, "0 0 0 1"},
        {"min NaN", nan, 10, 5, 5, "1 0 1 1"},
        {"max NaN", 0, nan, 5, 5, "0 0 0 1"},
        {"min -inf", -inf, 10, 5, 5, "0 0 0 1"},
        {"max +inf", 0, inf, 5, 5, "0 0 0 1"},
        {"max +inf, value +inf", 0, inf, inf, inf, "0 0 0 1"},
    };
    for (const auto& c : cases)
    {
        slider->set_minValue(0);
        slider->set_maxValue(10);
        slider->set_value(2);
        slider->set_minValue(c.min);
        slider->set_maxValue(c.max);
        slider->set_value(c.written);
        EXPECT_EQ(c.value, slider->get_value()) << c.what;
        EXPECT_EQ(c.handle, Anchors("Handle")) << c.what;
        EXPECT_EQ(std::string("0 0 ") + std::string(c.handle).substr(0, 1) + " 1", Anchors("Fill")) << c.what;
    }
    slider->set_minValue(0);
    slider->set_maxValue(10);
    const float normalized[][2] = {{nan, 0}, {inf, 10}, {-inf, 0}};
    for (const auto& n : normalized)
    {
        slider->set_value(5);
        slider->set_normalizedValue(n[0]);
        EXPECT_EQ(n[1], slider->get_value()) << "normalized " << n[0];
    }
}

// ---- Scroll rect --------------------------------------------------------------------------------

// View (100 × 100 at the centre) moves Content; HBar below is bound to its horizontal axis. The
// builder stores the content and the scrollbar.
class Views : public ScrollScene
{
protected:
    virtual Vector2f ContentSize() const { return Vector2f(300, 300); }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"View", "Canvas", true, {kImage, kScrollRect, S("ValueNoter")}, {}, Drawn(Vector2f(100, 100), Vector2f(0, 0))},
                {"Content", "View", true, {}, {}, SizedRect(ContentSize(), {})},
                {"HBar", "Canvas", true, {kImage, kScrollbar, S("ValueNoter")}, {}, Drawn(Vector2f(100, 20), Vector2f(0, -100))},
                {"HHandle", "HBar", true, {kImage}, {}, Stretched(Vector2f(0, 0), true)},
                {"Plain", "Canvas", true, {kSlider}, {}, Stretched()}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<ScrollRect> view = Control<ScrollRect>("View");
            Ref<Scrollbar> bar = Control<Scrollbar>("HBar");
            auto set = [](System::Object* object, Oxbind::TypeInfo* klass, const char* field, const void* value) {
                oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, field), value);
            };
            Ref<QuarnEngine::RectTransform> content =
                Oxbind::As<QuarnEngine::RectTransform>(ScriptOf<Image>("View")->get_transform()->GetChild(0));
            Ref<QuarnEngine::RectTransform> handle = Oxbind::As<QuarnEngine::RectTransform>(ScriptOf<Image>("HHandle")->get_transform());
            set(view.Get(), ScrollRect::StaticClass(), "m_Content", &content);
            set(view.Get(), ScrollRect::StaticClass(), "m_HorizontalScrollbar", &bar);
            set(bar.Get(), Scrollbar::StaticClass(), "m_HandleRect", &handle);
        };
    }
    static Vector2 ContentAt() { return RectOf("Content")->get_anchoredPosition(); }
};

// Content the view's size.
class SameSize : public Views
{
protected:
    Vector2f ContentSize() const override { return Vector2f(100, 100); }
};

// Dragged 100 past the left edge the content sits RubberDelta(100, 100) past it, then springs back
// over the following frames and comes to rest at the edge.
TEST_F(SameSize, AnElasticDragPastTheEdgeSpringsBack)
{
    Begin();
    EXPECT_EQ("0 0", Pair(Control<ScrollRect>("View")->get_normalizedPosition()));
    PressAndMove(Vector2f(0, 0), {Vector2f(10, 0), Vector2f(110, 0)});
    EXPECT_NEAR(35.4839f, ContentAt().x, 1e-3f);
    EXPECT_NEAR(35.4839f, ScrollRect::RubberDelta(100.0f, 100.0f), 1e-3f);
    Touch(0, UITouchPhaseEnded, Vector2f(110, 0));
    Frames(3);
    const float x = ContentAt().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 35.0f);
    Frames(120);
    EXPECT_NEAR(0.0f, ContentAt().x, 1e-3f);
    EXPECT_EQ(0.0f, Control<ScrollRect>("View")->get_velocity().y);
}

// A view disabled during a drag never hears its end; enabled again it springs back.
TEST_F(SameSize, AViewDisabledDuringADragSpringsBackWhenEnabled)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    PressAndMove(Vector2f(0, 0), {Vector2f(10, 0), Vector2f(110, 0)});
    view->set_enabled(false);
    Touch(0, UITouchPhaseEnded, Vector2f(110, 0));
    Frame();
    view->set_enabled(true);
    Frames(120);
    EXPECT_NEAR(0.0f, ContentAt().x, 1e-3f);
}

// Released at 1000 units/s the content glides with 1000 × 0.135^t whatever the frame length, and
// stops once that falls below 1 (t > 3.44 s).
TEST_F(Views, InertiaDecaysWithTheRateAndStops)
{
    Begin();
    // The player's first frames settle their frame length.
    Frames(2, 0.05);
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    view->set_movementType(ScrollRect::MovementType::Unrestricted);
    // Unbound: the scrollbar clamps its value and would pull content past an edge back.
    view->set_horizontalScrollbar(nullptr);
    view->set_velocity(Vector2(1000, 0));
    Frames(20, 0.05);
    EXPECT_NEAR(135.0f, view->get_velocity().x, 0.05f);
    view->set_velocity(Vector2(1000, 0));
    Frames(4, 0.25);
    EXPECT_NEAR(135.0f, view->get_velocity().x, 0.05f);
    Frames(9, 0.25);
    EXPECT_NEAR(1.491f, view->get_velocity().x, 0.01f) << "3.25 s";
    Frame(0.25);
    EXPECT_EQ(0.0f, view->get_velocity().x);
    const float x = ContentAt().x;
    Frames(3);
    EXPECT_EQ(x, ContentAt().x);
}

// While dragged at 6 units per 1/60 s frame (360 units/s) the velocity closes a sixth (10 × the frame
// time) of its gap to that speed each frame: 60, 110, 151.67, 186.39.
TEST_F(Views, TheDragVelocityIsARunningAverageOverATenthOfASecond)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    view->set_movementType(ScrollRect::MovementType::Unrestricted);
    view->set_horizontalScrollbar(nullptr);
    PressAndMove(Vector2f(0, 0), {Vector2f(10, 0)});
    EXPECT_EQ(0.0f, view->get_velocity().x) << "the drag starts where the finger is";
    const float expected[] = {60.0f, 110.0f, 151.6667f, 186.3889f};
    float x = 10;
    for (float velocity : expected)
    {
        x += 6;
        Touch(0, UITouchPhaseMoved, Vector2f(x, 0));
        Frame();
        EXPECT_NEAR(velocity, view->get_velocity().x, 1e-3f) << "at " << x;
    }
    EXPECT_EQ(24.0f, ContentAt().x);
}

// Wheel deltas on a view open on one axis: the larger part is taken over onto it, y negated.
TEST_F(Views, TheScrollWheelOnOneAxis)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    view->set_scrollSensitivity(2.0f);
    const struct
    {
        bool horizontal;
        Vector2 delta;
        Vector2 moved;
    } cases[] = {{false, Vector2(0, 1), Vector2(0, -2)}, {false, Vector2(3, 1), Vector2(0, 6)}, {true, Vector2(1, 3), Vector2(-6, 0)}};
    for (const auto& c : cases)
    {
        view->set_horizontal(c.horizontal);
        view->set_vertical(!c.horizontal);
        const Vector2 before = ContentAt();
        Ref<PointerEventData> wheel = Pointer();
        wheel->set_scrollDelta(c.delta);
        view->OnScroll(wheel);
        EXPECT_EQ(Pair(c.moved), Pair(ContentAt() - before)) << Pair(c.delta);
    }
}

// Clamped: a drag, a wheel and the glide after the drag all stop exactly at the edges.
TEST_F(Views, ClampedStopsAtTheEdge)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    view->set_movementType(ScrollRect::MovementType::Clamped);
    PressAndMove(Vector2f(0, 0), {Vector2f(10, 0), Vector2f(300, 0)});
    EXPECT_EQ(100.0f, ContentAt().x);
    Touch(0, UITouchPhaseEnded, Vector2f(300, 0));
    Frames(10);
    EXPECT_EQ(100.0f, ContentAt().x);
    Ref<PointerEventData> wheel = Pointer();
    wheel->set_scrollDelta(Vector2(0, -1000));
    view->OnScroll(wheel);
    EXPECT_EQ("100 100", Pair(ContentAt()));
}

// The value-changed event: once in the frame after a move, not in frames without one, never from the
// rebuild of a re-enabled view. The bound scrollbar follows the content and its echo moves nothing.
TEST_F(Views, TheValueChangedEventAndTheBoundScrollbar)
{
    Begin();
    Frames(2);
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    Ref<Scrollbar> bar = Control<Scrollbar>("HBar");
    EXPECT_FLOAT_EQ(1.0f / 3.0f, bar->get_size());
    view->set_horizontalNormalizedPosition(0.25f);
    EXPECT_EQ(50.0f, ContentAt().x);
    Frames(2);
    view->set_enabled(false);
    view->set_enabled(true);
    Frames(2);
    bar->set_value(1.0f);
    EXPECT_EQ(-100.0f, ContentAt().x);
    Frames(2);
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 HBar 0.5", "4 HBar 0.25", "4 View 0.250 0.500", "7 HBar 1", "8 View 1.000 0.500"));
}

// A scrollbar compares its stored value with the new stepped one. Stepped in halves, the position
// 0.4 reads 0.5 there as the stored 0.5 did, so nothing fires; the rebuild's write of 0.4 again
// fires 0.5 and moves the content there; the next write (0.5 over the stored 0.4) fires with no
// change at all, and the tolerance of the listener leaves the content be.
TEST_F(Views, ASteppedScrollbarFiresOnItsStoredValueAndTheEchoIsHarmless)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    Ref<Scrollbar> bar = Control<Scrollbar>("HBar");
    bar->set_numberOfSteps(3);
    ScriptNotes().clear();
    view->set_horizontalNormalizedPosition(0.4f);
    Frame();
    EXPECT_EQ(20.0f, ContentAt().x);
    view->set_enabled(false);
    view->set_enabled(true);
    Frame();
    EXPECT_EQ(0.0f, ContentAt().x);
    view->set_velocity(Vector2(0, 0));
    view->set_enabled(false);
    view->set_enabled(true);
    Frame();
    EXPECT_EQ(0.0f, ContentAt().x);
    EXPECT_THAT(ScriptNotes(), ElementsAre("2 View 0.400 0.500", "3 HBar 0.5", "4 HBar 0.5"));
}
} // namespace

// NaN and ±infinity in the settings a script or the scene sets. A written position, a wheel step and
// a glide that they would make non-finite leave the content where it is and stop the glide (a
// non-finite anchored position poisons every rectangle below); the elasticity follows the smoothing
// rule: a negative time is raised to 0.0001 (springs back at once), an infinite one never pulls back,
// and a NaN one leaves the content somewhere on the way.
TEST_F(Views, NaNAndInfiniteSettingsNeverMoveTheContentOffTheNumbers)
{
    Begin();
    // The player's first frames settle their frame length.
    Frames(2, 0.05);
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    view->set_horizontalScrollbar(nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        float elasticRestX;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()}, {inf, -300.0f}, {-inf, -100.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        view->set_movementType(ScrollRect::MovementType::Unrestricted);
        view->set_horizontalNormalizedPosition(0.5f);
        const std::string at = Pair(ContentAt());
        EXPECT_NEAR(0.0f, ContentAt().x, 1e-3f);

        view->set_horizontalNormalizedPosition(c.value);
        view->set_verticalNormalizedPosition(c.value);
        EXPECT_EQ(at, Pair(ContentAt())) << "normalized position";

        view->set_scrollSensitivity(c.value);
        Ref<PointerEventData> wheel = Pointer();
        wheel->set_scrollDelta(Vector2(1, 0));
        view->OnScroll(wheel);
        EXPECT_EQ(at, Pair(ContentAt())) << "wheel";
        view->set_scrollSensitivity(1.0f);

        view->set_decelerationRate(c.value);
        view->set_velocity(Vector2(1000, 0));
        Frame(0.05);
        EXPECT_EQ("0 0", Pair(view->get_velocity())) << "glide";
        EXPECT_EQ(at, Pair(ContentAt())) << "glide";
        view->set_decelerationRate(0.135f);

        view->set_movementType(ScrollRect::MovementType::Elastic);
        view->set_elasticity(c.value);
        view->set_horizontalNormalizedPosition(2.0f);
        EXPECT_EQ(-300.0f, ContentAt().x);
        Frames(2, 0.05);
        if (c.elasticRestX == c.elasticRestX)
        {
            EXPECT_NEAR(c.elasticRestX, ContentAt().x, 0.01f) << "spring";
        }
        EXPECT_THAT(ContentAt().x, ::testing::AllOf(::testing::Ge(-300.0f), ::testing::Le(-100.0f))) << "spring";
        view->set_elasticity(0.1f);
    }
}

// What a new component holds: the scroll view's, the scrollbar's and the slider's defaults with the
// selectable's own.
TEST_F(Views, NewControlsHoldTheirDefaults)
{
    Begin();
    Ref<ScrollRect> view = Control<ScrollRect>("View");
    EXPECT_TRUE(view->get_horizontal());
    EXPECT_TRUE(view->get_vertical());
    EXPECT_EQ(ScrollRect::MovementType::Elastic, view->get_movementType());
    EXPECT_EQ(0.1f, view->get_elasticity());
    EXPECT_TRUE(view->get_inertia());
    EXPECT_EQ(0.135f, view->get_decelerationRate());
    EXPECT_EQ(1.0f, view->get_scrollSensitivity());
    EXPECT_EQ(nullptr, view->get_verticalScrollbar());
    EXPECT_NE(nullptr, view->get_onValueChanged());

    Ref<Scrollbar> bar = Control<Scrollbar>("HBar");
    EXPECT_EQ(Scrollbar::Direction::LeftToRight, bar->get_direction());
    EXPECT_EQ(0, bar->get_numberOfSteps());
    EXPECT_NE(nullptr, bar->get_onValueChanged());
    Ref<Slider> slider = ScriptOf<Slider>("Plain");
    EXPECT_EQ(Slider::Direction::LeftToRight, slider->get_direction());
    EXPECT_EQ(0.0f, slider->get_minValue());
    EXPECT_EQ(1.0f, slider->get_maxValue());
    EXPECT_FALSE(slider->get_wholeNumbers());
    EXPECT_EQ(1.0f, slider->get_value());
    EXPECT_NE(nullptr, slider->get_onValueChanged());
    for (Ref<QuarnEngine::UI::Selectable> control : {Oxbind::Ref<QuarnEngine::UI::Selectable>(bar), Oxbind::Ref<QuarnEngine::UI::Selectable>(slider)})
    {
        EXPECT_EQ(Navigation::Mode::Automatic, control->get_navigation().get_mode());
        EXPECT_EQ(QuarnEngine::UI::Selectable::Transition::ColorTint, control->get_transition());
        EXPECT_TRUE(control->get_interactable());
        EXPECT_TRUE(control->get_colors().Equals(QuarnEngine::UI::ColorBlock::get_defaultColorBlock()));
    }
}
