// The framework's touch input in a running player: fingers fed through the touch tables as the shell
// sends them, the engine's mouse simulation turning them into mouse buttons, frames on the manual
// clock. The scene has an orthographic camera (size 8, at z -10 looking along +z) on a 256 × 256
// screen: the screen's centre (128, 128) is the world origin and a world unit is 16 pixels. Touch
// positions are scaled from the view's points by the screen's size, exact for a power of two. What
// the watched buttons, controllers and handles raise is recorded per frame.
#pragma once

#include <string>
#include <vector>

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Input/Touch/vxDragging.h"
#include "Scripts/VX/Input/Touch/vxTouchButtonController.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Support/TouchFeed.h"

namespace VXTouchTests
{
using Oxbind::Ref;

// Notes "<prefix>down", "up", "click", "cancel" (a cancelling state change), "swipe(true|false)",
// "after" (a controller's afterUpdate), "start drag", "stop drag".
class TouchRecorder : public System::Object
{
    OXBIND_CLASS(TouchRecorder, System::Object)
public:
    Ref<System::String> prefix = System::String::get_Empty();

    void Watch(Ref<vx::vxButton> button);
    void Watch(Ref<vx::vxTouchButtonController> controller, bool afterUpdate = false);
    void Watch(Ref<vx::vxDraggingHandle> handle);

    void OnDown() { Note("down"); }
    void OnUp() { Note("up"); }
    void OnClick() { Note("click"); }
    void OnStateChange(Ref<vx::vxButton>, bool canceled)
    {
        if (canceled)
            Note("cancel");
    }
    void OnSwipe(bool swiping) { Note(swiping ? "swipe(true)" : "swipe(false)"); }
    void AfterUpdate() { Note("after"); }
    void OnStartDragging(Ref<vx::vxDraggingHandle>) { Note("start drag"); }
    void OnStopDragging(Ref<vx::vxDraggingHandle>) { Note("stop drag"); }

private:
    void Note(const char* event);
};
} // namespace VXTouchTests

// Everything recorded since the last take, space-separated.
std::string TakeTouchEvents();

class TouchScene : public FrameworkScene
{
protected:
    using Vector2 = QuarnEngine::Vector2;

    std::vector<SceneObject> SceneObjects() const override;
    void TearDown() override;
    // The player past its start-up frames, the screen and the fingers ready.
    void Begin();
    // One frame: the fingers' events folded, then the player loop. The events it recorded.
    std::string Frame(double seconds = 1.0 / 60.0);
    // `count` frames; "<frame from 1>: <events>" for each frame that recorded something.
    std::vector<std::string> Frames(int count, double seconds = 1.0 / 60.0);
    void Finger(int finger, int phase, float x, float y) { m_Touches.Send(finger, phase, x, y); }

    Ref<QuarnEngine::Camera> SceneCamera();
    // A button and its controller on a new object, watched by a recorder (the controller's swipes
    // too), whose one zone is that screen rectangle in pixels seen through the scene's camera.
    Ref<vx::vxTouchButtonController> NewController(const char* name, QuarnEngine::Rect zone);
    // The same without any zone: the whole screen.
    Ref<vx::vxTouchButtonController> NewController(const char* name);

    TouchFeed m_Touches;
};
