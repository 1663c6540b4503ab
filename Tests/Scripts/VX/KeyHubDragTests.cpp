// Logical buttons driven by input-mapping keys and by other buttons, and a drag that moves an
// object with the finger through the scene's orthographic camera.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/UIKit/Touch.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Input/Touch/vxDragging.h"
#include "Scripts/VX/Input/vxInputButtonMapping.h"
#include "Scripts/VX/Input/vxInputManager.h"
#include "Scripts/VX/Input/vxInputMappingScheme.h"
#include "Scripts/VX/Input/vxKeyButtonController.h"
#include "Tests/Scripts/VX/TouchScene.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using vx::vxButton;
using namespace Oxbind::Literals;

// Builds buttons and the components that drive them, then checks the events those buttons raise as
// text. Watched attaches a recorder to a button, and Frame or TakeTouchEvents returns what has
// been recorded since the last read. Key tests go through MapKeys and KeyController and need a
// frame to see a key change; the hub test calls Press, Release and Cancel directly and reads the
// events at once. The drag test sends finger phases and compares screen positions. Components that
// need their fields when they awake are built on a Dormant object and activated last.
class ButtonDriverScene : public TouchScene
{
protected:
    void SetUp() override
    {
        TouchScene::SetUp();
        Begin();
    }
    // An object whose components awake only once it is activated, after their fields are set.
    static Ref<GameObject> Dormant(const char* name)
    {
        Ref<GameObject> object = Oxbind::New<GameObject>(System::String::New(name));
        object->SetActive(false);
        return object;
    }
    static Ref<vxButton> Watched(Ref<vxButton> button)
    {
        Oxbind::New<VXTouchTests::TouchRecorder>()->Watch(button);
        return button;
    }
    // An active input manager whose one scheme maps the button names A and B to the keys a and b.
    static void MapKeys()
    {
        Ref<GameObject> schemeObject = Dormant("Keys");
        Ref<vx::vxInputMappingScheme> scheme = schemeObject->AddComponent<vx::vxInputMappingScheme>();
        for (const char* name : {"a", "b"})
        {
            // The list's object carries the button name, which is the key's letter in upper case:
            // 'b' - 'a' + 'A' gives 'B'.
            Ref<GameObject> listObject = Oxbind::New<GameObject>(System::String::New(std::string(1, char(name[0] - 'a' + 'A'))));
            // Parenting to the inactive scheme object comes before the components are added, so
            // they too stay asleep until the scheme is activated with its lists filled.
            listObject->get_transform()->SetParent(schemeObject->get_transform());
            Ref<vx::vxInputButtonMappingList> list = listObject->AddComponent<vx::vxInputButtonMappingList>();
            Ref<vx::vxInputButtonMapping_KeyCode> key = listObject->AddComponent<vx::vxInputButtonMapping_KeyCode>();
            key->keyCode = name[0] == 'a' ? QuarnEngine::KeyCode::A : QuarnEngine::KeyCode::B;
            list->inputButtonMappings->Add(key);
            scheme->inputButtonMappingLists->Add(list);
        }
        schemeObject->SetActive(true);
        Ref<GameObject> managerObject = Dormant("Input");
        managerObject->AddComponent<vx::vxInputManager>()->inputMappingSchemes->Add(scheme);
        // Asked for while the manager is still asleep: the request is kept and takes effect once
        // the manager awakes. The scheme goes by its object's name.
        vx::vxInputManager::ActivateScheme("Keys"_s, true);
        managerObject->SetActive(true);
    }
    static void Key(const char* name, bool down) { GetInputManager().SetKeyState(StringToKey(name), down); }
    // The keys' button names, in that order.
    static Ref<vx::vxKeyButtonController> KeyController(Ref<vxButton> button)
    {
        // The tests pass a button on an active object, so the controller awakes inside this call,
        // before its button and keys are set. They are in place by the first frame.
        Ref<vx::vxKeyButtonController> controller = button->get_gameObject()->AddComponent<vx::vxKeyButtonController>();
        controller->controlledButton = button;
        controller->keys->Add("A"_s);
        controller->keys->Add("B"_s);
        return controller;
    }
};

TEST_F(ButtonDriverScene, KeysPressWhileAnyIsHeldAndNeverBringAToggleUp)
{
    MapKeys();
    Ref<vxButton> click = Watched(Oxbind::New<GameObject>("Click"_s)->AddComponent<vxButton>());
    KeyController(click);
    Frame();
    Key("b", true);
    EXPECT_EQ(Frame(), "down");
    Key("a", true);
    // B already holds the button, so a second key adds no event; only the last release, below,
    // ends the press and makes the click.
    EXPECT_EQ(Frame(), "");
    Key("b", false);
    EXPECT_EQ(Frame(), "") << "A still holds it";
    Key("a", false);
    EXPECT_EQ(Frame(), "click up");

    // Both controllers listen to the same keys, so the first button is switched off to keep its
    // events out of the toggle's record.
    click->get_gameObject()->SetActive(false);
    Ref<vxButton> toggle = Watched(Oxbind::New<GameObject>("Toggle"_s)->AddComponent<vxButton>());
    toggle->buttonType = vxButton::EButtonType::ToggleButton;
    KeyController(toggle);
    Frame();
    for (int press = 0; press < 3; ++press)
    {
        Key("a", true);
        // Only the first of three presses has an effect. The later ones find the toggle down and
        // leave it there, and no release raises anything.
        EXPECT_EQ(Frame(), press == 0 ? "down" : "") << "press " << press;
        Key("a", false);
        EXPECT_EQ(Frame(), "");
    }
    EXPECT_TRUE(toggle->get_Pressed());
}

TEST_F(ButtonDriverScene, DisablingTheButtonWhileAKeyIsHeldCancelsItUntilTheNextKeyDown)
{
    MapKeys();
    Ref<vxButton> button = Watched(Oxbind::New<GameObject>("Click"_s)->AddComponent<vxButton>());
    KeyController(button);
    Frame();
    Key("a", true);
    EXPECT_EQ(Frame(), "down");
    button->set_enabled(false);
    // The press ends with a cancel and no click, although the key is still down.
    EXPECT_EQ(Frame(), "up cancel");
    button->set_enabled(true);
    EXPECT_EQ(Frame(), "") << "the key is still held, but it went down before";
    EXPECT_EQ(Frame(), "");
    Key("a", false);
    EXPECT_EQ(Frame(), "");
    // A fresh key down is what starts a press again; holding the key across the re-enable was not
    // enough.
    Key("a", true);
    EXPECT_EQ(Frame(), "down");
}

TEST_F(ButtonDriverScene, AHubFollowsTheFirstDownAndTheLastUpOfItsButtons)
{
    Ref<GameObject> object = Dormant("Hub");
    Ref<vx::vxButtonHubController> hub = object->AddComponent<vx::vxButtonHubController>();
    Ref<vxButton> a = Oxbind::New<GameObject>("A"_s)->AddComponent<vxButton>();
    Ref<vxButton> b = Oxbind::New<GameObject>("B"_s)->AddComponent<vxButton>();
    hub->controlledButton = Watched(Oxbind::New<GameObject>("Shared"_s)->AddComponent<vxButton>());
    hub->inputButtons->Add(a);
    hub->inputButtons->Add(b);
    // The hub awakes here, with its controlled button and both inputs already set.
    object->SetActive(true);

    a->Press();
    b->Press();
    a->Release();
    // Only Shared is watched, so this is the hub's output: A's press brings it down, while B's
    // press and A's release change nothing because one input stays down throughout.
    EXPECT_EQ(TakeTouchEvents(), "down");
    b->Release();
    EXPECT_EQ(TakeTouchEvents(), "click up");

    a->Press();
    b->Press();
    a->Release();
    b->Cancel();
    // A was released normally, yet there is no click: the way the last held input ends decides how
    // the shared button ends.
    EXPECT_EQ(TakeTouchEvents(), "down up cancel") << "the last input was cancelled";

    // Deactivated, it ignores its inputs.
    hub->set_enabled(false);
    a->Press();
    EXPECT_EQ(TakeTouchEvents(), "");
}

TEST_F(ButtonDriverScene, ADragKeepsTheGrabOffsetAndStopsOnceWithTheButtonsUp)
{
    Ref<vx::vxTouchButtonController> controller = NewController("Handle");
    Ref<GameObject> dragged = Oxbind::New<GameObject>("Dragged"_s);
    // 20 pixels right of where the finger comes down.
    dragged->get_transform()->set_position(Vector3(1.25F, 0.0F, 0.0F));
    Ref<GameObject> object = Dormant("Drag");
    Ref<vx::vxDraggingHandle> handle = object->AddComponent<vx::vxDraggingHandle>();
    handle->button = controller->controlledButton;
    handle->touchButtonController = controller;
    // The handle's drag and swipe events go into the same record as the button's, so their order
    // relative to each other is checked too.
    Oxbind::New<VXTouchTests::TouchRecorder>()->Watch(handle);
    Ref<vx::vxDraggingMover> mover = object->AddComponent<vx::vxDraggingMover>();
    mover->draggingHandle = handle;
    mover->transformToDrag = dragged->get_transform();
    mover->draggingMovementCamera = SceneCamera();
    object->SetActive(true);
    Frame();

    // Positions are turned back into pixels to compare them directly with the finger; z is the
    // world depth, which dragging must leave alone.
    auto at = [&] {
        const Vector3 screen = SceneCamera()->WorldToScreenPoint(dragged->get_transform()->get_position());
        char text[64];
        std::snprintf(text, sizeof(text), "(%.2f, %.2f) z %.2f", screen.x, screen.y, dragged->get_transform()->get_position().z);
        return std::string(text);
    };
    Finger(0, UITouchPhaseBegan, 128.0F, 128.0F);
    EXPECT_EQ(Frame(), "down");
    Finger(0, UITouchPhaseMoved, 131.0F, 128.0F);
    EXPECT_EQ(Frame(), "");
    // The finger has moved 3 pixels, which is not yet a swipe; the 5 pixels of the next move are.
    EXPECT_EQ(at(), "(148.00, 128.00) z 0.00") << "no drag before the swipe";
    Finger(0, UITouchPhaseMoved, 133.0F, 128.0F);
    EXPECT_EQ(Frame(), "swipe(true) start drag");
    // The finger is at 133 and the object at 133 + 20 = 153. The offset is taken from where the
    // finger came down, so the object also catches up the pixels moved before the drag began.
    EXPECT_EQ(at(), "(153.00, 128.00) z 0.00");
    Finger(0, UITouchPhaseMoved, 180.0F, 150.0F);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(at(), "(200.00, 150.00) z 0.00") << "20 pixels right of the finger";
    Finger(0, UITouchPhaseEnded, 180.0F, 150.0F);
    // The drag does not suppress the click, and the stop comes after the button's own up.
    EXPECT_EQ(Frame(), "click up stop drag swipe(false)");
    EXPECT_FALSE(handle->get_IsDragging());

    // An up without a drag raises nothing.
    controller->controlledButton->Press();
    controller->controlledButton->Cancel();
    EXPECT_EQ(TakeTouchEvents(), "down up cancel");
    // A further frame must not deliver a late stop either.
    EXPECT_EQ(Frame(), "");
}
} // namespace
