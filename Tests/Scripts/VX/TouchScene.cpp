/*
 * Drives a player with simulated fingers and reports what the watched input objects raise, frame
 * by frame. Recorder handlers subscribed to buttons, controllers and dragging handles append
 * strings to one list shared by the whole process, and taking the events empties it. Begin has to
 * run before the first finger is sent, as it sizes the screen and starts the touch feed. After
 * that, a frame advances the clock, feeds the touches, runs the player loop and returns what was
 * recorded since the last take.
 */
#include "Tests/Scripts/VX/TouchScene.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"
#include "Scripts/VX/Input/Touch/vxTouchZone.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

using namespace Oxbind::Literals;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using System::Delegate;

namespace
{
// Shared by all recorders, so events of several watched objects stand in the order they were
// raised. It outlives a single test, which is why Begin clears it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
} // namespace

std::string TakeTouchEvents()
{
    std::string text;
    // The separator depends on text being empty, so "down" and "up" give "down up" with no leading
    // space, and an empty list gives "".
    for (const std::string& event : Events())
        text += (text.empty() ? "" : " ") + event;
    Events().clear();
    return text;
}

namespace VXTouchTests
{
void TouchRecorder::Note(const char* event)
{
    // The prefix is read at each event, so a change after Watch applies to later events. It must
    // not be null; its default is the empty string.
    Events().push_back(prefix->ToUTF8() + event);
}

void TouchRecorder::Watch(Ref<vx::vxButton> button)
{
    using B = vx::vxButton;
    // Combine returns the joined list and leaves its arguments as they are, so the result has to
    // be assigned back. Handlers already there stay subscribed, and watching one button twice
    // records its events twice.
    button->onDown = Delegate::Combine(button->onDown, NewDelegate<B::OnButtonDelegate>(this, &TouchRecorder::OnDown));
    button->onUp = Delegate::Combine(button->onUp, NewDelegate<B::OnButtonDelegate>(this, &TouchRecorder::OnUp));
    button->onClick = Delegate::Combine(button->onClick, NewDelegate<B::OnButtonDelegate>(this, &TouchRecorder::OnClick));
    button->onStateChange = Delegate::Combine(button->onStateChange, NewDelegate<B::OnStateChangeDelegate>(this, &TouchRecorder::OnStateChange));
}

void TouchRecorder::Watch(Ref<vx::vxTouchButtonController> controller, bool afterUpdate)
{
    using C = vx::vxTouchButtonController;
    controller->onSwipe = Delegate::Combine(controller->onSwipe, NewDelegate<C::OnSwipeDelegate>(this, &TouchRecorder::OnSwipe));
    // Left out unless asked for, so "after" does not turn up in the events of callers that expect
    // just swipes.
    if (afterUpdate)
        controller->afterUpdate = Delegate::Combine(controller->afterUpdate, NewDelegate<C::AfterUpdateDelegate>(this, &TouchRecorder::AfterUpdate));
}

void TouchRecorder::Watch(Ref<vx::vxDraggingHandle> handle)
{
    using H = vx::vxDraggingHandle;
    handle->onStartDragging = Delegate::Combine(handle->onStartDragging, NewDelegate<H::OnDraggingDelegate>(this, &TouchRecorder::OnStartDragging));
    handle->onStopDragging = Delegate::Combine(handle->onStopDragging, NewDelegate<H::OnDraggingDelegate>(this, &TouchRecorder::OnStopDragging));
}
} // namespace VXTouchTests

OXBIND_DEFINE_CLASS(VXTouchTests, TouchRecorder)
void VXTouchTests::TouchRecorder::Bind(Oxbind::ClassBuilder<TouchRecorder>& c)
{
    using Oxbind::Overload;
    // Binds the prefix and the handlers that the Watch overloads hand to NewDelegate; Note and
    // Watch themselves are not bound.
    c.Field("prefix", &TouchRecorder::prefix);
    c.Method("OnDown", &TouchRecorder::OnDown);
    c.Method("OnUp", &TouchRecorder::OnUp);
    c.Method("OnClick", &TouchRecorder::OnClick);
    c.Method("OnStateChange", &TouchRecorder::OnStateChange);
    c.Method("OnSwipe", &TouchRecorder::OnSwipe);
    c.Method("AfterUpdate", &TouchRecorder::AfterUpdate);
    c.Method("OnStartDragging", &TouchRecorder::OnStartDragging);
    c.Method("OnStopDragging", &TouchRecorder::OnStopDragging);
}

std::vector<SceneObject> TouchScene::SceneObjects() const
{
    return {{"Root", "", true, {}},
            {"Camera", "", true, {}, {}, [](Quarn::GameObject& gameObject) {
                 ::Camera& camera = AddComponentOfClass<::Camera>(gameObject, ClassID_Camera);
                 camera.SetOrthographic(true);
                 // The orthographic size is half the view's height, so 16 units span 256 pixels:
                 // 16 pixels to a unit.
                 camera.SetOrthographicSize(8.0F);
                 gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.0F, 0.0F, -10.0F));
             }}};
}

void TouchScene::TearDown()
{
    m_Touches.Stop();
    FrameworkScene::TearDown();
}

void TouchScene::Begin()
{
    // Drops whatever an earlier test left in the shared list.
    Events().clear();
    RunFrames(1);
    GetRecordingScreenManager()->SetScreen(256, 256, true);
    // The same 256 × 256 as the screen, so that a pixel means the same to the camera's projection
    // and to the touches.
    GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 256.0F, 256.0F));
    m_Touches.Start();
    // Past the engine's fixed start-up steps: from here a frame's step is the clock's.
    Frame();
    TakeTouchEvents();
}

std::string TouchScene::Frame(double seconds)
{
    ++ScriptFrame();
    m_Clock.Advance(seconds);
    // Touches go in before the loop runs, so a finger sent between two frames is seen by the next
    // one.
    m_Touches.Process();
    // An ASSERT cannot be used in a function that returns a value; a failing loop is reported and
    // the events are still returned.
    EXPECT_TRUE(PlayerLoop());
    return TakeTouchEvents();
}

std::vector<std::string> TouchScene::Frames(int count, double seconds)
{
    std::vector<std::string> frames;
    for (int i = 1; i <= count; ++i)
    {
        // Silent frames are left out but still counted: a down in frame 2 and an up in frame 5
        // give "2: down" and "5: up".
        const std::string events = Frame(seconds);
        if (!events.empty())
            frames.push_back(std::to_string(i) + ": " + events);
    }
    return frames;
}

Ref<QuarnEngine::Camera> TouchScene::SceneCamera()
{
    // Looked up by object name, so a scene that overrides SceneObjects has to keep the "Camera"
    // entry.
    return QuarnEngine::GameObject::Find("Camera"_s)->GetComponent<QuarnEngine::Camera>();
}

Ref<vx::vxTouchButtonController> TouchScene::NewController(const char* name)
{
    Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name));
    Ref<vx::vxButton> button = object->AddComponent<vx::vxButton>();
    Ref<vx::vxTouchButtonController> controller = object->AddComponent<vx::vxTouchButtonController>();
    controller->controlledButton = button;
    // Kept alive by the lists it subscribed to.
    Ref<VXTouchTests::TouchRecorder> recorder = Oxbind::New<VXTouchTests::TouchRecorder>();
    // The recorder's prefix stays empty, so events of two controllers made this way cannot be told
    // apart by their text.
    recorder->Watch(button);
    recorder->Watch(controller);
    return controller;
}

Ref<vx::vxTouchButtonController> TouchScene::NewController(const char* name, QuarnEngine::Rect zone)
{
    Ref<vx::vxTouchButtonController> controller = NewController(name);
    Ref<vx::vxTouchZone_ScreenRectangle> rectangle = controller->get_gameObject()->AddComponent<vx::vxTouchZone_ScreenRectangle>();
    rectangle->screenRectangle = Oxbind::New<vx::vxScreenRectangle>();
    rectangle->screenRectangle->rectangle = zone;
    rectangle->cameraComponent = SceneCamera();
    // The zone sits on the controller's own object, but it is this list entry that ties it to the
    // controller.
    controller->touchZones->Add(rectangle);
    return controller;
}
