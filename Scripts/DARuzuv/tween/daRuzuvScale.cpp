// The scale family: launchers, the three target generators, the apply step and the immediate
// ScaleUpdate. Always the target's local scale.
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
// "scale" as an end (or start) value: a transform's local scale or a vector; other values change
// nothing. Without "scale", each of "x", "y", "z" present replaces its component.
void ReadScaleGoal(const Ref<Hashtable>& args, Vector3& goal)
{
    // The goal has to be preset by the caller: a local scale of (1, 1, 1) with only "y" = 2
    // becomes (1, 2, 1).
    if (Has(args, "scale"))
    {
        Ref<System::Object> value = Get(args, "scale");
        if (IsExactTransform(value))
            goal = Cast<QuarnEngine::Transform>(value)->get_localScale();
        else if (Is<Vector3>(value))
            goal = Unbox<Vector3>(value);
        // Leaves even when the value was of neither kind, so axes beside a "scale" key are
        // ignored.
        return;
    }
    ReadAxes(args, goal);
}
} // namespace

// --- Launchers ---

Ref<daRuzuv> daRuzuv::ScaleTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    if (Has(args, "scale"))
    {
        Ref<System::Object> value = Get(args, "scale");
        if (IsExactTransform(value))
        {
            // Held in a local so that the scale can still be read after SnapshotTransform has
            // worked on the table. The boxed scale is the one at launch, and the tween does not
            // follow later changes of the transform.
            Ref<QuarnEngine::Transform> transform = Cast<QuarnEngine::Transform>(value);
            SnapshotTransform(args, transform);
            args->set_Item("scale"_s, Box(transform->get_localScale()));
        }
    }
    return LaunchAs(target, args, "scale", "to");
}

void daRuzuv::ScaleTo(Ref<GameObject> target, Vector3 scale, float time)
{
    ScaleTo(target, Hash("scale", scale, "time", time));
}

void daRuzuv::ScaleFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    // Saved before the target is changed, because it is the end of the tween. A scale of (2, 2, 2)
    // with "x" = 0 snaps to (0, 2, 2) and grows back to (2, 2, 2).
    const Vector3 tempScale = target->get_transform()->get_localScale();
    Vector3 fromScale = tempScale;
    ReadScaleGoal(args, fromScale);
    target->get_transform()->set_localScale(fromScale);
    // The start value given by the caller has been used by now, so its key can carry the end.
    // ReadScaleGoal then finds "scale" and passes over any axes.
    args->set_Item("scale"_s, Box(tempScale));
    LaunchAs(target, args, "scale", "to");
}

void daRuzuv::ScaleFrom(Ref<GameObject> target, Vector3 scale, float time)
{
    ScaleFrom(target, Hash("scale", scale, "time", time));
}

void daRuzuv::ScaleAdd(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "scale", "add");
}

void daRuzuv::ScaleAdd(Ref<GameObject> target, Vector3 amount, float time)
{
    ScaleAdd(target, Hash("amount", amount, "time", time));
}

Ref<daRuzuv> daRuzuv::ScaleBy(Ref<GameObject> target, Ref<Hashtable> args)
{
    return LaunchAs(target, CleanArgs(args), "scale", "by");
}

void daRuzuv::ScaleBy(Ref<GameObject> target, Vector3 amount, float time)
{
    ScaleBy(target, Hash("amount", amount, "time", time));
}

// --- Generators and apply ---

void daRuzuv::GenerateScaleToTargets()
{
    // Slot 0 is the start, 1 the end, 2 the eased scale; the add and by generators use the same
    // layout, so ApplyScaleToTargets can rely on it.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = (*vector3s)[1] = thisTransform->get_localScale();
    ReadScaleGoal(tweenArguments, (*vector3s)[1]);
    ApplySpeed();
}

void daRuzuv::GenerateScaleByTargets()
{
    // The end begins as the current scale and is multiplied in place, so a missing axis acts as a
    // factor of 1.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = (*vector3s)[1] = thisTransform->get_localScale();
    // A reference into the array: the products below land directly in slot 1.
    Vector3& end = (*vector3s)[1];
    // "amount" takes precedence over the axes. A scale of (2, 3, 4) with amount (2, 1, 0.5) ends
    // at (4, 3, 2); with only "x" = 2 it ends at (4, 3, 4).
    if (Has(tweenArguments, "amount"))
        end = Vector3::Scale(end, Unbox<Vector3>(Get(tweenArguments, "amount")));
    else
    {
        if (Has(tweenArguments, "x"))
            end.x *= GetFloat(tweenArguments, "x");
        if (Has(tweenArguments, "y"))
            end.y *= GetFloat(tweenArguments, "y");
        if (Has(tweenArguments, "z"))
            end.z *= GetFloat(tweenArguments, "z");
    }
    // Comes after the multiplication, when the end is final.
    ApplySpeed();
}

void daRuzuv::GenerateScaleAddTargets()
{
    // The amount is added, not multiplied: (2, 2, 2) with amount (1, 0, 0) ends at (3, 2, 2),
    // where the by generator would give (2, 0, 0).
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = (*vector3s)[1] = thisTransform->get_localScale();
    (*vector3s)[1] = (*vector3s)[1] + ReadAmount(tweenArguments);
    ApplySpeed();
}

void daRuzuv::ApplyScaleToTargets()
{
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    // Writes an absolute scale computed from the stored start, so a change made to the scale by
    // other code during the tween is overwritten at the next step.
    thisTransform->set_localScale((*vector3s)[2]);
    // The end exactly, whatever the curve gives at 1.
    if (percentage == 1.0F)
        thisTransform->set_localScale((*vector3s)[1]);
}

// --- Immediate step ---

void daRuzuv::ScaleUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    // A caller's "time" is shortened or stretched by the shared factor; the default is taken
    // unscaled.
    const float updateTime = Has(args, "time") ? GetFloat(args, "time") * Defaults::updateTimePercentage : Defaults::updateTime;
    // Slot 0 is the current scale, 1 the goal, 2 the velocity, 3 the result. The array dies with
    // the call, so every call starts again from the scale the target has at that moment.
    Vector3 vector3s[4];
    Ref<QuarnEngine::Transform> transform = target->get_transform();
    // The goal starts at the current scale, so an axis without an argument aims at its own value.
    vector3s[0] = vector3s[1] = transform->get_localScale();
    ReadScaleGoal(args, vector3s[1]);
    // Each axis is damped separately with its own velocity component, and one call goes only part
    // of the way; repeated calls bring the scale to the goal.
    vector3s[3].x = QuarnEngine::Mathf::SmoothDamp(vector3s[0].x, vector3s[1].x, vector3s[2].x, updateTime);
    vector3s[3].y = QuarnEngine::Mathf::SmoothDamp(vector3s[0].y, vector3s[1].y, vector3s[2].y, updateTime);
    vector3s[3].z = QuarnEngine::Mathf::SmoothDamp(vector3s[0].z, vector3s[1].z, vector3s[2].z, updateTime);
    transform->set_localScale(vector3s[3]);
}

void daRuzuv::ScaleUpdate(Ref<GameObject> target, Vector3 scale, float time)
{
    ScaleUpdate(target, Hash("scale", scale, "time", time));
}
