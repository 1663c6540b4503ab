// The punch family: a kick that swings around the rest pose with a quickly decaying amplitude and
// is back at rest at percentage 1. The offset is the punch curve of the percentage itself: the
// launchers set the ease type punch, whose curve stays unset and is never called.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Mathf;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
void LaunchPunch(const Ref<QuarnEngine::GameObject>& target, Ref<Hashtable> args, const char* method)
{
    // The curve is the punch's own, whatever the caller asked for.
    args = daRuzuv::CleanArgs(args);
    args->set_Item("type"_s, "punch"_s);
    args->set_Item("method"_s, String::New(method));
    args->set_Item("easetype"_s, Box(daRuzuv::EaseType::punch));
    daRuzuv::Launch(target, args);
}

// Per axis: the curve for a positive amount, its mirror for a negative one; an axis of amount 0
// keeps its offset.
void PunchOffset(daRuzuv& tween, const Vector3& amount, Vector3& offset, float percentage)
{
    float* const components[] = {&offset.x, &offset.y, &offset.z};
    const float amounts[] = {amount.x, amount.y, amount.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (amounts[axis] > 0.0F)
            *components[axis] = tween.punch(amounts[axis], percentage);
        else if (amounts[axis] < 0.0F)
            *components[axis] = -tween.punch(Mathf::Abs(amounts[axis]), percentage);
    }
}
} // namespace

float daRuzuv::punch(float amplitude, float value)
{
    if (value == 0.0F)
        return 0.0F;
    if (value == 1.0F)
        return 0.0F;
    const float period = 0.3F;
    const float s = 0.047746483F * Mathf::Asin(0.0F);
    return (Mathf::Pow(2.0F, -10.0F * value) * amplitude) * Mathf::Sin((value - s) * 6.2831855F / period);
}

// --- Launchers ---

void daRuzuv::PunchPosition(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchPunch(target, args, "position");
}

void daRuzuv::PunchPosition(Ref<GameObject> target, Vector3 amount, float time)
{
    PunchPosition(target, Hash("amount", amount, "time", time));
}

void daRuzuv::PunchRotation(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchPunch(target, args, "rotation");
}

void daRuzuv::PunchRotation(Ref<GameObject> target, Vector3 amount, float time)
{
    PunchRotation(target, Hash("amount", amount, "time", time));
}

void daRuzuv::PunchScale(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchPunch(target, args, "scale");
}

void daRuzuv::PunchScale(Ref<GameObject> target, Vector3 amount, float time)
{
    PunchScale(target, Hash("amount", amount, "time", time));
}

// --- Generators and apply ---
// Position: 0 start angles, 1 amount, 2 offset, 3 applied offset. Rotation: 0 amount, 1 offset,
// 2 applied offset. Scale: 0 start scale, 1 amount, 2 offset.

void daRuzuv::GeneratePunchPositionTargets()
{
    vector3s = Array<Vector3>::New(4);
    (*vector3s)[0] = thisTransform->get_eulerAngles();
    (*vector3s)[1] = ReadAmount(tweenArguments);
}

void daRuzuv::GeneratePunchRotationTargets()
{
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = ReadAmount(tweenArguments);
}

void daRuzuv::GeneratePunchScaleTargets()
{
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = thisTransform->get_localScale();
    (*vector3s)[1] = ReadAmount(tweenArguments);
}

void daRuzuv::ApplyPunchPositionTargets()
{
    // Relative: only the change of the offset moves the object, so other motion adds up. With
    // "looktarget" the kick keeps the axes the object had at the start.
    preUpdate = thisTransform->get_position();
    const bool startAxes = Has(tweenArguments, "looktarget");
    Vector3 savedAngles(0.0F, 0.0F, 0.0F);
    if (startAxes)
    {
        savedAngles = thisTransform->get_eulerAngles();
        thisTransform->set_eulerAngles((*vector3s)[0]);
    }
    PunchOffset(*this, (*vector3s)[1], (*vector3s)[2], percentage);
    thisTransform->Translate((*vector3s)[2] - (*vector3s)[3], space);
    (*vector3s)[3] = (*vector3s)[2];
    if (startAxes)
        thisTransform->set_eulerAngles(savedAngles);
    postUpdate = thisTransform->get_position();
    MoveBodyPosition();
}

void daRuzuv::ApplyPunchRotationTargets()
{
    preUpdate = thisTransform->get_eulerAngles();
    PunchOffset(*this, (*vector3s)[0], (*vector3s)[1], percentage);
    thisTransform->Rotate((*vector3s)[1] - (*vector3s)[2], space);
    (*vector3s)[2] = (*vector3s)[1];
    postUpdate = thisTransform->get_eulerAngles();
    MoveBodyRotation();
}

void daRuzuv::ApplyPunchScaleTargets()
{
    // Absolute: always the start plus the offset.
    PunchOffset(*this, (*vector3s)[1], (*vector3s)[2], percentage);
    thisTransform->set_localScale((*vector3s)[0] + (*vector3s)[2]);
}
