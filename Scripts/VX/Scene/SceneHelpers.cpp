/*
 * Implements four independent components that push an update or a setting into the engine. The two
 * animator ones call Animator::Update themselves: one with vxTime's delta on each paused frame,
 * the other with zero time on enabling. The sort mode is compared every frame and written on a
 * difference, while the frame rate is set once from Quality's device class.
 */
#include "Scripts/VX/Scene/SceneHelpers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Scene/Quality.h"
#include "Scripts/VX/Time/vxTime.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

void ForceAnimatorUpdateInPause::Update()
{
    // Outside a pause the engine advances the animator itself, and an update from here would move
    // it twice in one frame.
    if (!vx::vxTime::get_Paused())
        return;
    // With allPause set the name is not looked at. With allPause false and pauseName "Default", a
    // pause under another name leaves the animator still.
    if (!allPause && !vx::vxTime::IsTheCurrentPauseName(pauseName))
        return;
    // A scene without its animator set drives nothing rather than failing every paused frame.
    if (Object::op_Implicit(animator))
        animator->Update(vx::vxTime::get_DeltaTime());
}

void ForceAnimatorUpdateOnEnable::Awake()
{
    // Looked up once, as Awake runs before the first OnEnable. It is null on an object without an
    // animator, which OnEnable tests for.
    animator = GetComponent<QuarnEngine::Animator>();
}

void ForceAnimatorUpdateOnEnable::OnEnable()
{
    // Zero time evaluates the current state without advancing it, so the pose is applied now and
    // not at the animator's next own update.
    if (Object::op_Implicit(animator))
        animator->Update(0.0F);
}

void vx::vxTransparencySortMode::Update()
{
    // Looked up every frame, so a camera added after this component is picked up too.
    Ref<QuarnEngine::Camera> camera = GetComponent<QuarnEngine::Camera>();
    if (Object::op_Implicit(camera) && camera->get_transparencySortMode() != transparencySortMode)
        camera->set_transparencySortMode(transparencySortMode);
}

void SetApplicationTargetFramerate::Awake()
{
    // Read once, so later changes to the fields have no effect. Both default to 60, so the device
    // class matters only where the scene sets different values.
    QuarnEngine::Application::set_targetFrameRate(Quality::get_LowEnd() ? lowEndTargetFramerate : highEndTargetFramerate);
}

OXBIND_DEFINE_CLASS(, ForceAnimatorUpdateInPause)
void ForceAnimatorUpdateInPause::Bind(ClassBuilder<ForceAnimatorUpdateInPause>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Animator/ForceAnimatorUpdateInPause"_s);
    c.Field("allPause", &ForceAnimatorUpdateInPause::allPause);
    c.Field("pauseName", &ForceAnimatorUpdateInPause::pauseName);
    c.Field("animator", &ForceAnimatorUpdateInPause::animator);
    c.Method("Update", &ForceAnimatorUpdateInPause::Update, Access::Private);
}

OXBIND_DEFINE_CLASS(, ForceAnimatorUpdateOnEnable)
void ForceAnimatorUpdateOnEnable::Bind(ClassBuilder<ForceAnimatorUpdateOnEnable>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Animator/ForceAnimatorUpdateOnEnable"_s);
    c.Field("animator", &ForceAnimatorUpdateOnEnable::animator, Access::Private);
    c.Method("Awake", &ForceAnimatorUpdateOnEnable::Awake, Access::Private);
    c.Method("OnEnable", &ForceAnimatorUpdateOnEnable::OnEnable, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxTransparencySortMode)
void vx::vxTransparencySortMode::Bind(ClassBuilder<vxTransparencySortMode>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Camera/vxTransparencySortMode"_s);
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("transparencySortMode", &vxTransparencySortMode::transparencySortMode);
    c.Method("Update", &vxTransparencySortMode::Update, Access::Private);
}

OXBIND_DEFINE_CLASS(, SetApplicationTargetFramerate)
void SetApplicationTargetFramerate::Bind(ClassBuilder<SetApplicationTargetFramerate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/SetApplicationTargetFramerate"_s);
    c.Field("highEndTargetFramerate", &SetApplicationTargetFramerate::highEndTargetFramerate);
    c.Field("lowEndTargetFramerate", &SetApplicationTargetFramerate::lowEndTargetFramerate);
    c.Method("Awake", &SetApplicationTargetFramerate::Awake, Access::Private);
}
