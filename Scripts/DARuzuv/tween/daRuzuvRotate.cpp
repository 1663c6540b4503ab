// The rotate family: launchers, the to/add/by generators, the absolute and the incremental apply
// steps and the immediate RotateUpdate. Rotations are Euler angles in degrees.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
// "rotation" as angles: a transform's world Euler angles (also for a local tween) or a vector; other
// values change nothing. Returns whether "rotation" was there.
bool ReadRotation(const Ref<Hashtable>& args, Vector3& angles)
{
    // On false the angles are untouched, which lets ReadRotationGoal go on to the single axes.
    if (!Has(args, "rotation"))
        return false;
    Ref<System::Object> value = Get(args, "rotation");
    if (IsExactTransform(value))
        angles = Cast<Transform>(value)->get_eulerAngles();
    else if (Is<Vector3>(value))
        angles = Unbox<Vector3>(value);
    // True even for a value of neither kind, so such a "rotation" still keeps the axes from being
    // read.
    return true;
}

// Without "rotation", each of "x", "y", "z" present replaces its component.
void ReadRotationGoal(const Ref<Hashtable>& args, Vector3& angles)
{
    if (!ReadRotation(args, angles))
        ReadAxes(args, angles);
}

} // namespace

// --- Launchers ---

void daRuzuv::RotateTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    if (Has(args, "rotation"))
    {
        Ref<System::Object> value = Get(args, "rotation");
        if (IsExactTransform(value))
        {
            Ref<Transform> transform = Cast<Transform>(value);
            SnapshotTransform(args, transform);
            // Stores the scale as it is at launch; a later change of the transform does not alter
            // the stored value.
            args->set_Item("scale"_s, Box(transform->get_localScale()));
        }
    }
    LaunchAs(target, args, "rotate", "to");
}

void daRuzuv::RotateTo(Ref<GameObject> target, Vector3 rotation, float time)
{
    RotateTo(target, Hash("rotation", rotation, "time", time));
}

void daRuzuv::RotateFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    const bool local = ReadIsLocal(args);
    Ref<Transform> transform = target->get_transform();
    // Read before the jump, since it is where the tween has to end. At (0, 90, 0) with "y" = 30
    // the object snaps to (0, 30, 0) and turns back to (0, 90, 0).
    const Vector3 tempRotation = AnglesOf(transform, local);
    Vector3 fromRotation = tempRotation;
    ReadRotationGoal(args, fromRotation);
    SetAngles(transform, local, fromRotation);
    // Overwrites the caller's start angles with the end; "rotation" also outranks any axes left in
    // the table.
    args->set_Item("rotation"_s, Box(tempRotation));
    LaunchAs(target, args, "rotate", "to");
}

void daRuzuv::RotateFrom(Ref<GameObject> target, Vector3 rotation, float time)
{
    RotateFrom(target, Hash("rotation", rotation, "time", time));
}

void daRuzuv::RotateAdd(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "rotate", "add");
}

void daRuzuv::RotateAdd(Ref<GameObject> target, Vector3 amount, float time)
{
    RotateAdd(target, Hash("amount", amount, "time", time));
}

void daRuzuv::RotateBy(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "rotate", "by");
}

void daRuzuv::RotateBy(Ref<GameObject> target, Vector3 amount, float time)
{
    RotateBy(target, Hash("amount", amount, "time", time));
}

// --- Generators and apply ---

void daRuzuv::GenerateRotateToTargets()
{
    // Slot 0 is the start, 1 the end, 2 the eased angles. Axes not given keep the starting angle
    // because the end begins as a copy.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = (*vector3s)[1] = AnglesOf(thisTransform, isLocal);
    ReadRotationGoal(tweenArguments, (*vector3s)[1]);
    // Needs the finished goal, and comes before ApplySpeed so that the speed is applied to the
    // pair as it leaves here.
    ShortestWay((*vector3s)[0], (*vector3s)[1]);
    ApplySpeed();
}

void daRuzuv::GenerateRotateAddTargets()
{
    // Slot 3 holds the angles last applied and begins at the start. ShortestWay is not used, so
    // whole turns survive: start 10 with amount 720 ends at 730 and really spins twice.
    vector3s = Array<Vector3>::New(4);
    (*vector3s)[0] = (*vector3s)[1] = (*vector3s)[3] = thisTransform->get_eulerAngles();
    (*vector3s)[1] = (*vector3s)[1] + ReadAmount(tweenArguments);
    ApplySpeed();
}

void daRuzuv::GenerateRotateByTargets()
{
    // In turns.
    vector3s = Array<Vector3>::New(4);
    (*vector3s)[0] = (*vector3s)[1] = (*vector3s)[3] = thisTransform->get_eulerAngles();
    (*vector3s)[1] = (*vector3s)[1] + ReadAmount(tweenArguments) * 360.0F;
    // An amount of 0.25 has become 90 degrees here, and 2 has become 720, again without wrapping.
    ApplySpeed();
}

void daRuzuv::ApplyRotateToTargets()
{
    // World angles before and after the write, in local tweens as well, for MoveBodyRotation at
    // the end.
    preUpdate = thisTransform->get_eulerAngles();
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    // Going through a quaternion makes angles outside 0 to 360 harmless: 370 gives the same
    // orientation as 10.
    const auto write = [this](Vector3 angles) {
        if (isLocal)
            thisTransform->set_localRotation(Quaternion::Euler(angles));
        else
            thisTransform->set_rotation(Quaternion::Euler(angles));
    };
    write((*vector3s)[2]);
    // The end is written over the eased angles, so a curve that misses its end value at 1 still
    // finishes on the goal.
    if (percentage == 1.0F)
        write((*vector3s)[1]);
    postUpdate = thisTransform->get_eulerAngles();
    MoveBodyRotation();
}

void daRuzuv::ApplyRotateAddTargets()
{
    // Only the change since the last application, so other turns of the object add up.
    preUpdate = thisTransform->get_eulerAngles();
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    // With start 0, amount 90 and a linear curve, going from 40% to 60% turns by 54 - 36 = 18
    // degrees. Slot 3 must be updated right after, or the next step would apply this turn again.
    thisTransform->Rotate((*vector3s)[2] - (*vector3s)[3], space);
    (*vector3s)[3] = (*vector3s)[2];
    postUpdate = thisTransform->get_eulerAngles();
    MoveBodyRotation();
}

// --- Immediate step ---

void daRuzuv::RotateUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    Ref<Transform> transform = target->get_transform();
    // World angles, kept for the rigidbody branch, which has to undo the direct turn.
    const Vector3 startingRotation = transform->get_eulerAngles();
    // A given "time" is scaled by a factor before it serves as smoothing time; without one the
    // default is used as it stands.
    const float updateTime = Has(args, "time") ? GetFloat(args, "time") * Defaults::updateTimePercentage : Defaults::updateTime;
    const bool local = ReadIsLocal(args);
    // Slot 0 is the current rotation, 1 the goal, 2 the working velocity, 3 the result. Nothing is
    // kept between calls, so each one is a single step from wherever the object is.
    Vector3 vector3s[4];
    vector3s[0] = AnglesOf(transform, local);
    // Only "rotation" is read here; single axes are a matter for RotateTo and RotateFrom.
    ReadRotation(args, vector3s[1]);
    vector3s[3] = SmoothDampAngles(vector3s[0], vector3s[1], vector3s[2], updateTime);
    SetAngles(transform, local, vector3s[3]);
    // SetAngles has already turned the transform, which yields the result in world angles even for
    // a local update. The turn is taken back and handed to the body instead.
    if (Ref<QuarnEngine::Rigidbody> body = target->get_rigidbody())
    {
        const Vector3 endRotation = transform->get_eulerAngles();
        transform->set_eulerAngles(startingRotation);
        body->MoveRotation(Quaternion::Euler(endRotation));
    }
}

void daRuzuv::RotateUpdate(Ref<GameObject> target, Vector3 rotation, float time)
{
    RotateUpdate(target, Hash("rotation", rotation, "time", time));
}
