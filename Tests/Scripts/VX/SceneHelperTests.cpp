// The small one-job components and the gizmo helpers: an animator driven only under the right
// pause, the target frame rate, the transparency sort mode, and the camera and screen-rectangle
// gizmos recorded behind the Gizmos calls.

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Geometry/vxGizmoUtility.h"
#include "Scripts/VX/Scene/SceneHelpers.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Support/ScriptSceneFixture.h"

namespace
{
using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using ScriptCamera = QuarnEngine::Camera;
using namespace Oxbind::Literals;

// Steps received by the recorder below, in call order. The list is shared by the whole process, so
// the fixture clears it before each test.
std::vector<float>& AnimatorSteps()
{
    static std::vector<float> steps;
    return steps;
}
// Takes the place of the animator's update: it moves nothing and notes the step. The animator is
// ignored, so steps of several animators would end up in one list.
void RecordAnimatorUpdate(QuarnEngine::Animator*, float step)
{
    AnimatorSteps().push_back(step);
}

class SceneHelperScene : public ScriptSceneFixture
{
protected:
    // All registration comes before the base starts the scene. The animator's recorder is added
    // after the animation calls, so that it, and not the engine's update, stands behind that name.
    void SetUp() override
    {
        AnimatorSteps().clear();
        AddModuleClassRegistration(&RegisterAnimationClasses);
        RegisterPlayerInternalCalls();
        RegisterAnimationInternalCalls();
        GizmoRecording::Register();
        oxbind_add_internal_call("QuarnEngine.Animator::Update(System.Single)", reinterpret_cast<const void*>(&RecordAnimatorUpdate));
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    // How many frames of the next `count` drove the animator.
    int DrivenFrames(int count)
    {
        // Cleared first, so that earlier steps do not count. The size equals the number of driven
        // frames as long as a single component drives an animator, at most once per frame.
        AnimatorSteps().clear();
        RunFrames(count);
        return int(AnimatorSteps().size());
    }
};

TEST_F(SceneHelperScene, TheAnimatorMovesOnlyUnderItsPause)
{
    RunFrames(1);
    Ref<QuarnEngine::GameObject> animated = Oxbind::New<QuarnEngine::GameObject>("Animated"_s);
    Ref<ForceAnimatorUpdateInPause> force = animated->AddComponent<ForceAnimatorUpdateInPause>();
    force->animator = animated->AddComponent<QuarnEngine::Animator>();
    // With allPause off, the component waits for the pause whose name it holds. No pause is active
    // yet, so the first three frames drive nothing.
    force->allPause = false;
    force->pauseName = "Menu"_s;
    EXPECT_EQ(DrivenFrames(3), 0);
    vx::vxTime::Pause("Menu"_s, true, false);
    EXPECT_EQ(DrivenFrames(3), 3);
    EXPECT_GT(AnimatorSteps().back(), 0.0F); // the pause's own step, not the engine's 0
    // Menu is still paused when Other joins it, and yet the animator stops: its own pause being
    // active is not enough while another lies over it.
    vx::vxTime::Pause("Other"_s, true, false);
    EXPECT_EQ(DrivenFrames(3), 0);
    // Now the name no longer matters, and the same two pauses drive every frame.
    force->allPause = true;
    EXPECT_EQ(DrivenFrames(2), 2);
    vx::vxTime::Pause("Other"_s, false, false);
    vx::vxTime::Pause("Menu"_s, false, false);
    // With both pauses released nothing is driven, even with allPause on: during normal running
    // the engine moves the animator itself.
    EXPECT_EQ(DrivenFrames(2), 0);

    // Evaluated at once, with a step of 0, each time it is enabled.
    AnimatorSteps().clear();
    Ref<QuarnEngine::GameObject> shown = Oxbind::New<QuarnEngine::GameObject>("Shown"_s);
    shown->AddComponent<QuarnEngine::Animator>();
    Ref<ForceAnimatorUpdateOnEnable> onEnable = shown->AddComponent<ForceAnimatorUpdateOnEnable>();
    onEnable->set_enabled(false);
    onEnable->set_enabled(true);
    // One step from adding the component, which enables it, and one from switching it back on.
    // Switching it off adds none, and no frame runs in between.
    EXPECT_EQ(AnimatorSteps(), (std::vector<float>{0.0F, 0.0F}));
}

TEST_F(SceneHelperScene, TargetFrameRateAndSortModeAreSet)
{
    RunFrames(1);
    // A different rate is set first, so that the 60 can only come from the component. It is read
    // without running a frame, so adding the component is enough.
    QuarnEngine::Application::set_targetFrameRate(30);
    Oxbind::New<QuarnEngine::GameObject>("Rate"_s)->AddComponent<SetApplicationTargetFramerate>();
    EXPECT_EQ(GetTargetFrameRate(), 60);

    Ref<QuarnEngine::GameObject> viewer = Oxbind::New<QuarnEngine::GameObject>("Viewer"_s);
    Ref<ScriptCamera> camera = viewer->AddComponent<ScriptCamera>();
    // Starts from the other mode, so that the change to orthographic is visible.
    camera->set_transparencySortMode(QuarnEngine::TransparencySortMode::Perspective);
    viewer->AddComponent<vx::vxTransparencySortMode>();
    RunFrames(1);
    EXPECT_EQ(camera->get_transparencySortMode(), QuarnEngine::TransparencySortMode::Orthographic);
}

TEST_F(SceneHelperScene, CameraAndScreenRectangleGizmos)
{
    RunFrames(1);
    // Twice as wide as high: this aspect of 2 is the factor in the box's width and the last number
    // of the frustum.
    GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 200.0F, 100.0F));
    Ref<QuarnEngine::GameObject> viewer = Oxbind::New<QuarnEngine::GameObject>("Viewer"_s);
    Ref<ScriptCamera> camera = viewer->AddComponent<ScriptCamera>();
    // The camera must be a perspective one, or the box below could come from the camera's own mode
    // and not from the gizmo's switch.
    ASSERT_FALSE(camera->get_orthographic());
    Ref<CameraGizmo> gizmo = viewer->AddComponent<CameraGizmo>();
    const float nearPlane = camera->get_nearClipPlane(), farPlane = camera->get_farClipPlane(), size = camera->get_orthographicSize();
    char box[160];
    // The box is as deep as the distance between the planes and centred halfway. With near 1, far
    // 11 and size 5 it would be centred at z 6 and measure 20 by 10 by 10: the height is twice the
    // size, the width that times the aspect.
    std::snprintf(box, sizeof(box), "wire cube (0, 0, %g) (%g, %g, %g)", nearPlane + (farPlane - nearPlane) / 2.0F, 2.0F * size * 2.0F, size * 2.0F,
                  farPlane - nearPlane);
    char frustum[160];
    std::snprintf(frustum, sizeof(frustum), "frustum (0, 0, 0) %g %g %g 2", camera->get_fieldOfView(), farPlane, nearPlane);

    // A perspective camera drawn as a box when asked to; as its frustum otherwise.
    gizmo->alwaysDrawOrthographic = true;
    GizmoRecording::Calls().clear();
    // The message calls the gizmo method directly, so the test does not depend on anything else
    // asking for gizmos to be drawn.
    viewer->SendMessage("OnDrawGizmos"_s, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
    EXPECT_THAT(GizmoRecording::Calls(), ElementsAre("color (1, 1, 1, 1)", "matrix", box));
    gizmo->alwaysDrawOrthographic = false;
    GizmoRecording::Calls().clear();
    viewer->SendMessage("OnDrawGizmos"_s, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
    EXPECT_THAT(GizmoRecording::Calls(), ElementsAre("color (1, 1, 1, 1)", "matrix", frustum));

    // The screen rectangle from its top-left corner round, just beyond the near plane.
    const float depth = nearPlane + (farPlane - nearPlane) * 0.001F;
    // The expected corners go through the same camera projection, so the test fixes their order
    // and depth and does not repeat the projection's arithmetic.
    auto corner = [&](float x, float y) { return GizmoRecording::Text(camera->ScreenToWorldPoint(Vector3(x, y, depth))); };
    GizmoRecording::Calls().clear();
    vx::vxGizmoUtility::DrawScreenRectangleGizmo(QuarnEngine::Rect(10.0F, 20.0F, 30.0F, 40.0F), QuarnEngine::Color(0.0F, 0.0F, 1.0F, 1.0F), camera);
    // The rectangle spans x 10 to 40 and y 20 to 60. Screen y points up here, so the top-left
    // corner is (10, 60), and the fourth line returns to it.
    EXPECT_THAT(GizmoRecording::Calls(),
                ElementsAre("color (0, 0, 1, 1)", "line " + corner(10, 60) + " " + corner(40, 60), "line " + corner(40, 60) + " " + corner(40, 20),
                            "line " + corner(40, 20) + " " + corner(10, 20), "line " + corner(10, 20) + " " + corner(10, 60)));
    GizmoRecording::Calls().clear();
    vx::vxGizmoUtility::DrawScreenRectangleGizmo(QuarnEngine::Rect(10.0F, 20.0F, 30.0F, 40.0F), QuarnEngine::Color(0.0F, 0.0F, 1.0F, 1.0F), nullptr);
    // Without a camera there is nothing to project with, so not even the colour is set.
    EXPECT_THAT(GizmoRecording::Calls(), ElementsAre());
}
} // namespace
