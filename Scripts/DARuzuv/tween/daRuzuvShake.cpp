// The shake family: every application puts the object back at its start and adds a fresh random
// offset within a band that narrows linearly to nothing at percentage 1. The curve is never used.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Random.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Random;
using QuarnEngine::Vector3;
using vx::daRuzuv;

// --- Launchers ---

void daRuzuv::ShakePosition(Ref<GameObject> target, Ref<Hashtable> args)
{
    // LaunchAs receives the kind as two words, "shake" and the property; the three table launchers
    // differ only in that second word.
    LaunchAs(target, CleanArgs(args), "shake", "position");
}

void daRuzuv::ShakePosition(Ref<GameObject> target, Vector3 amount, float time)
{
    // The short form only packs its values under the "amount" and "time" keys, so both forms go
    // through the same CleanArgs and LaunchAs path.
    ShakePosition(target, Hash("amount", amount, "time", time));
}

void daRuzuv::ShakeScale(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "shake", "scale");
}

void daRuzuv::ShakeScale(Ref<GameObject> target, Vector3 amount, float time)
{
    ShakeScale(target, Hash("amount", amount, "time", time));
}

void daRuzuv::ShakeRotation(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAs(target, CleanArgs(args), "shake", "rotation");
}

void daRuzuv::ShakeRotation(Ref<GameObject> target, Vector3 amount, float time)
{
    ShakeRotation(target, Hash("amount", amount, "time", time));
}

// --- Generators and apply ---

void daRuzuv::GenerateShakePositionTargets()
{
    // Slot 0 is the start, slot 1 the amplitude per axis and slot 2 the latest offset, which
    // ShakeOffset rewrites on every application.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = isLocal ? thisTransform->get_localPosition() : thisTransform->get_position();
    (*vector3s)[1] = ReadAmount(tweenArguments);
}

void daRuzuv::GenerateShakeScaleTargets()
{
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = thisTransform->get_localScale();
    (*vector3s)[1] = ReadAmount(tweenArguments);
}

void daRuzuv::GenerateShakeRotationTargets()
{
    // The start is taken as world Euler angles; isLocal is not consulted here, unlike for the
    // position.
    vector3s = Array<Vector3>::New(3);
    (*vector3s)[0] = thisTransform->get_eulerAngles();
    (*vector3s)[1] = ReadAmount(tweenArguments);
}

void daRuzuv::ShakeOffset()
{
    // Three draws whatever the amplitudes, so the generator's sequence does not depend on them.
    const float d = 1.0F - percentage;
    // With an x amplitude of 2 at percentage 0.25, d is 0.75 and x is drawn between -1.5 and 1.5.
    // At percentage 1 both bounds are zero, so the object rests exactly on its start.
    const Vector3 a = (*vector3s)[1];
    (*vector3s)[2].x = Random::Range(-a.x * d, a.x * d);
    (*vector3s)[2].y = Random::Range(-a.y * d, a.y * d);
    (*vector3s)[2].z = Random::Range(-a.z * d, a.z * d);
}

void daRuzuv::ApplyShakePositionTargets()
{
    // Read before the reset, so that preUpdate and postUpdate span the whole step in world space,
    // even for a local shake.
    preUpdate = thisTransform->get_position();
    // Going back to the start first keeps the offsets from adding up from one application to the
    // next.
    if (isLocal)
        thisTransform->set_localPosition((*vector3s)[0]);
    else
        thisTransform->set_position((*vector3s)[0]);
    ShakeOffset();
    if (isLocal)
        thisTransform->set_localPosition(thisTransform->get_localPosition() + (*vector3s)[2]);
    else
        thisTransform->set_position(thisTransform->get_position() + (*vector3s)[2]);
    postUpdate = thisTransform->get_position();
    MoveBodyPosition();
}

void daRuzuv::ApplyShakeScaleTargets()
{
    thisTransform->set_localScale((*vector3s)[0]);
    ShakeOffset();
    thisTransform->set_localScale(thisTransform->get_localScale() + (*vector3s)[2]);
}

void daRuzuv::ApplyShakeRotationTargets()
{
    preUpdate = thisTransform->get_eulerAngles();
    thisTransform->set_eulerAngles((*vector3s)[0]);
    ShakeOffset();
    // The space setting only chooses the axes of this offset turn; the reset above is in world
    // angles either way.
    thisTransform->Rotate((*vector3s)[2], space);
    postUpdate = thisTransform->get_eulerAngles();
    MoveBodyRotation();
}
