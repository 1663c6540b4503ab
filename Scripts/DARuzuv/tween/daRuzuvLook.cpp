// The look family: LookTo eases the Euler angles toward the orientation that faces a point or a
// transform, LookFrom faces it at once and launches a rotate-to tween back, LookUpdate takes one
// smoothed step. "axis" lets only one Euler component follow.
#include "Platform/Oxbind/Exception.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Debug;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
Vector3 UpOf(const Ref<Hashtable>& args)
{
    return Has(args, "up") ? Unbox<Vector3>(Get(args, "up")) : daRuzuv::Defaults::up;
}

// Faces "looktarget": a transform's world position or a world point; other values turn nothing.
// A missing or null target is a null reference, as reading its type is.
void FaceLookTarget(const Ref<Transform>& transform, const Ref<Hashtable>& args)
{
    Ref<System::Object> value = Get(args, "looktarget");
    if (!value)
        ThrowNew<System::NullReferenceException>();
    if (IsExactTransform(value))
        transform->LookAt(Cast<Transform>(value), UpOf(args));
    else if (Is<Vector3>(value))
        transform->LookAt(Unbox<Vector3>(value), UpOf(args));
}

// With "axis" "x", "y" or "z" (exactly), only that component of `after` is kept over `before`.
Vector3 RestrictToAxis(const Ref<Hashtable>& args, const Vector3& before, const Vector3& after)
{
    if (!Has(args, "axis"))
        return after;
    Ref<System::String> axis = GetString(args, "axis");
    if (String::Equals(axis, "x"_s))
        return Vector3(after.x, before.y, before.z);
    if (String::Equals(axis, "y"_s))
        return Vector3(before.x, after.y, before.z);
    if (String::Equals(axis, "z"_s))
        return Vector3(before.x, before.y, after.z);
    return after;
}
} // namespace

// --- Launchers ---

void daRuzuv::LookFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    const bool local = ReadIsLocal(args);
    Ref<Transform> transform = target->get_transform();
    const Vector3 tempRotation = AnglesOf(transform, local);
    const Vector3 before = transform->get_eulerAngles();
    FaceLookTarget(transform, args);
    if (Has(args, "axis"))
        transform->set_eulerAngles(RestrictToAxis(args, before, transform->get_eulerAngles()));
    args->set_Item("rotation"_s, Box(tempRotation));
    LaunchAs(target, args, "rotate", "to");
}

void daRuzuv::LookFrom(Ref<GameObject> target, Vector3 looktarget, float time)
{
    LookFrom(target, Hash("looktarget", looktarget, "time", time));
}

void daRuzuv::LookTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    // Snapshots only: they take part in the conflict check's comparison of tables.
    if (Has(args, "looktarget") && IsExactTransform(Get(args, "looktarget")))
        SnapshotTransform(args, Cast<Transform>(Get(args, "looktarget")));
    LaunchAs(target, args, "look", "to");
}

void daRuzuv::LookTo(Ref<GameObject> target, Vector3 looktarget, float time)
{
    LookTo(target, Hash("looktarget", looktarget, "time", time));
}

// --- Generator and apply ---

void daRuzuv::GenerateLookToTargets()
{
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = AnglesOf(thisTransform, isLocal);
    if (Has(tweenArguments, "looktarget"))
        FaceLookTarget(thisTransform, tweenArguments);
    else
    {
        Debug::LogError("daRuzuv Error: LookTo needs a 'looktarget' property!"_s);
        Dispose();
    }
    // The facing is only measured here: the object is turned back until the tween moves it.
    (*vector3s)[1] = AnglesOf(thisTransform, isLocal);
    SetAngles(thisTransform, isLocal, (*vector3s)[0]);
    if (Has(tweenArguments, "axis"))
        (*vector3s)[1] = RestrictToAxis(tweenArguments, (*vector3s)[0], (*vector3s)[1]);
    ShortestWay((*vector3s)[0], (*vector3s)[1]);
    ApplySpeed();
}

void daRuzuv::ApplyLookToTargets()
{
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    if (isLocal)
        thisTransform->set_localRotation(Quaternion::Euler((*vector3s)[2]));
    else
        thisTransform->set_rotation(Quaternion::Euler((*vector3s)[2]));
}

// --- Immediate step ---

void daRuzuv::LookUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    float lookSpeed;
    if (Has(args, "looktime"))
        lookSpeed = GetFloat(args, "looktime") * Defaults::updateTimePercentage;
    else if (Has(args, "time"))
        lookSpeed = GetFloat(args, "time") * 0.15F * Defaults::updateTimePercentage;
    else
        lookSpeed = Defaults::updateTime;

    Ref<Transform> transform = target->get_transform();
    Vector3 vector3s[5];
    vector3s[0] = transform->get_eulerAngles();
    if (!Has(args, "looktarget"))
    {
        Debug::LogError("daRuzuv Error: LookUpdate needs a 'looktarget' property!"_s);
        return;
    }
    FaceLookTarget(transform, args);
    vector3s[1] = transform->get_eulerAngles();
    transform->set_eulerAngles(vector3s[0]);
    vector3s[3] = SmoothDampAngles(vector3s[0], vector3s[1], vector3s[2], lookSpeed);
    transform->set_eulerAngles(vector3s[3]);
    if (Has(args, "axis"))
    {
        vector3s[4] = transform->get_eulerAngles();
        transform->set_eulerAngles(RestrictToAxis(args, vector3s[0], vector3s[4]));
    }
}

void daRuzuv::LookUpdate(Ref<GameObject> target, Vector3 looktarget, float time)
{
    LookUpdate(target, Hash("looktarget", looktarget, "time", time));
}
