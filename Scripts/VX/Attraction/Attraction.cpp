/*
 * Draws objects towards a target in three ways, and in a fourth pushes the rigid bodies around a
 * centre. The two position attractions smooth-damp a transform in LateUpdate, one its position and
 * the other its offset from the target, while the rigidbody attraction adds a force that weakens
 * with distance. RadialForce works in FixedUpdate on the bodies its sphere overlaps. The
 * attractions can be made in code by CreateAttraction or start themselves through
 * autoStartAttraction, and small templates hold the creation, start, pause and registration they
 * have in common.
 */
#include "Scripts/VX/Attraction/Attraction.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/VX/Time/vxTime.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace
{
// The position attractions are made alike; every attraction starts itself alike and stands still in a pause.
template <class A>
Ref<A> CreatePositionAttraction(Ref<QuarnEngine::Transform> attracted, Ref<QuarnEngine::Transform> target, float smoothTime, Vector3 initialVelocity,
                                bool startImmediately)
{
    // The component is added to the attracted object itself. Its fields must be filled before
    // StartAttraction, which reads initialVelocity and, in the offset variant, both transforms.
    Ref<A> attraction = attracted->get_gameObject()->AddComponent<A>();
    attraction->attracted = attracted;
    attraction->target = target;
    attraction->smoothTime = smoothTime;
    attraction->initialVelocity = initialVelocity;
    if (startImmediately)
        attraction->StartAttraction();
    return attraction;
}

template <class A>
void StartIfAutomatic(A& attraction, bool started)
{
    // An attraction already started by CreateAttraction must not start again when its Start
    // message comes. A second start would reset the velocity of a position attraction, and the
    // rigidbody one would save the flags it has already changed as the original ones. The started
    // flag is handed in by the owner because it is private.
    if (!started && attraction.autoStartAttraction)
        attraction.StartAttraction();
}

template <class A>
void UpdateUnlessPaused(A& attraction)
{
    // Only the update is skipped, so the velocity and offset are kept and the motion goes on after
    // the pause from where it stood.
    if (!vx::vxTime::get_Paused())
        attraction.UpdateAttraction();
}
} // namespace

// ---- Attraction_Position_SmoothDamp

Ref<Attraction_Position_SmoothDamp> Attraction_Position_SmoothDamp::CreateAttraction(Ref<Transform> a_rAttracted, Ref<Transform> a_rTarget,
                                                                                     float a_fSmoothTime, Vector3 a_f3InitialVelocity,
                                                                                     bool a_bStartImmediately)
{
    return CreatePositionAttraction<Attraction_Position_SmoothDamp>(a_rAttracted, a_rTarget, a_fSmoothTime, a_f3InitialVelocity, a_bStartImmediately);
}

void Attraction_Position_SmoothDamp::StartAttraction()
{
    attractionStarted = true;
    // Copied, so a restart begins with the configured velocity instead of what the last run left
    // behind.
    currentVelocity = initialVelocity;
}

void Attraction_Position_SmoothDamp::StopAttraction()
{
    attractionStarted = false;
}

void Attraction_Position_SmoothDamp::DestroyAttraction(Ref<Attraction_Position_SmoothDamp> a_rAttraction)
{
    a_rAttraction->StopAttraction();
    QuarnEngine::Object::Destroy(a_rAttraction);
}

void Attraction_Position_SmoothDamp::UpdateAttraction()
{
    // SmoothDamp writes the new velocity back into currentVelocity, so that field has to survive
    // from frame to frame; a local variable would lose the easing.
    attracted->set_position(Vector3::SmoothDamp(attracted->get_position(), target->get_position(), currentVelocity, smoothTime));
}

void Attraction_Position_SmoothDamp::Start()
{
    StartIfAutomatic(*this, attractionStarted);
}

void Attraction_Position_SmoothDamp::LateUpdate()
{
    UpdateUnlessPaused(*this);
}

// ---- Attraction_Position_OffsetSmoothDamp

Ref<Attraction_Position_OffsetSmoothDamp> Attraction_Position_OffsetSmoothDamp::CreateAttraction(Ref<Transform> a_rAttracted, Ref<Transform> a_rTarget,
                                                                                                 float a_fSmoothTime, Vector3 a_f3InitialRelativeVelocity,
                                                                                                 bool a_bStartImmediately)
{
    return CreatePositionAttraction<Attraction_Position_OffsetSmoothDamp>(a_rAttracted, a_rTarget, a_fSmoothTime, a_f3InitialRelativeVelocity,
                                                                          a_bStartImmediately);
}

void Attraction_Position_OffsetSmoothDamp::StartAttraction()
{
    attractionStarted = true;
    // Taken from where the object stands now, so the first update continues from there without a
    // jump.
    offsetFromTarget = attracted->get_position() - target->get_position();
    // This is the speed of the offset, hence relative to the target: zero lets the object set off
    // moving along with it.
    currentVelocity = initialVelocity;
}

void Attraction_Position_OffsetSmoothDamp::UpdateAttraction()
{
    // The offset shrinks to zero while the target's own motion is passed on in full, so a moving
    // target causes no lag. If the offset has shrunk from 4 to 3 when the target jumps from 10 to
    // 20, the object is placed at 23.
    offsetFromTarget = Vector3::SmoothDamp(offsetFromTarget, Vector3(0.0F, 0.0F, 0.0F), currentVelocity, smoothTime);
    attracted->set_position(target->get_position() + offsetFromTarget);
}

void Attraction_Position_OffsetSmoothDamp::Start()
{
    StartIfAutomatic(*this, attractionStarted);
}

void Attraction_Position_OffsetSmoothDamp::LateUpdate()
{
    UpdateUnlessPaused(*this);
}

// ---- Attraction_Rigidbody_RadialForce

Ref<Attraction_Rigidbody_RadialForce> Attraction_Rigidbody_RadialForce::CreateAttraction(Ref<Rigidbody> a_rAttracted, Ref<Transform> a_rTarget,
                                                                                         float a_fForce, bool a_bStartImmediately)
{
    // Built by hand, as the shared template fills a Transform, a smoothing time and a velocity,
    // where this attraction takes a Rigidbody and a force.
    Ref<Attraction_Rigidbody_RadialForce> attraction = a_rAttracted->get_gameObject()->AddComponent<Attraction_Rigidbody_RadialForce>();
    attraction->attracted = a_rAttracted;
    attraction->target = a_rTarget;
    attraction->force = a_fForce;
    if (a_bStartImmediately)
        attraction->StartAttraction();
    return attraction;
}

void Attraction_Rigidbody_RadialForce::StartAttraction()
{
    attractionStarted = true;
    // Each flag is saved before it is overwritten, for StopAttraction to put back. A kinematic
    // body ignores forces, so that flag has to be off for the attraction to move it, and without
    // gravity the pull towards the target is not mixed with a fall.
    initialIsKinematic = attracted->get_isKinematic();
    attracted->set_isKinematic(false);
    initialUseGravity = attracted->get_useGravity();
    attracted->set_useGravity(false);
}

void Attraction_Rigidbody_RadialForce::StopAttraction()
{
    attractionStarted = false;
    // Puts back what the last StartAttraction saved; changes made to the two flags in between are
    // lost.
    attracted->set_isKinematic(initialIsKinematic);
    attracted->set_useGravity(initialUseGravity);
}

void Attraction_Rigidbody_RadialForce::DestroyAttraction(Ref<Attraction_Rigidbody_RadialForce> a_rAttraction)
{
    // Comes first because it returns the body's kinematic and gravity flags, which removing the
    // component alone would leave changed.
    a_rAttraction->StopAttraction();
    QuarnEngine::Object::Destroy(a_rAttraction);
}

void Attraction_Rigidbody_RadialForce::UpdateAttraction()
{
    const Vector3 bodyPosition = attracted->get_position();
    const Vector3 toTarget = target->get_position() - bodyPosition;
    const float distance = toTarget.get_magnitude();
    // On the target there is no direction to pull in, and the division below would be by zero.
    if (distance == 0.0F)
        return;
    // The strength is force divided by distance: with force 10 it is 2 at distance 5 and 20 at
    // distance 0.5, with no upper limit close to the target.
    attracted->AddForceAtPosition(toTarget.get_normalized() * force / distance, bodyPosition, QuarnEngine::ForceMode::Force);
}

void Attraction_Rigidbody_RadialForce::Start()
{
    StartIfAutomatic(*this, attractionStarted);
}

void Attraction_Rigidbody_RadialForce::LateUpdate()
{
    UpdateUnlessPaused(*this);
}

// ---- RadialForce

Vector3 RadialForce::get_Center()
{
    return get_transform()->get_position();
}

void RadialForce::FixedUpdate()
{
    // Tested before the trigger, so a trigger flipped during a pause is not used up and still
    // fires at the first step afterwards.
    if (vx::vxTime::get_Paused())
        return;
    // With play on, the push comes at every step. With play off, a flip of trigger in either
    // direction gives one single step of push, and two flips between steps cancel out unseen.
    if (!play && trigger == lastTriggerState)
        return;
    // Followed while play is on too, so switching play off does not set off a leftover push.
    lastTriggerState = trigger;

    const Vector3 center = get_Center();
    Ref<Oxbind::Array<QuarnEngine::Collider>> colliders =
        QuarnEngine::Physics::OverlapSphere(center, get_TotalRadius(), QuarnEngine::LayerMask::op_Implicit(layerMask));
    // The collection is a reused field, so the bodies of the last push have to go first.
    effectedRigidbodies->Clear();
    for (int32_t i = 0; i < colliders->get_Length(); ++i)
    {
        Ref<QuarnEngine::Rigidbody> body = (*colliders)[i]->get_attachedRigidbody();
        // Colliders without a rigid body, such as fixed scenery, have nothing to push.
        if (QuarnEngine::Object::op_Implicit(body))
            effectedRigidbodies->Add(body);
    }

    // Lowering the origin tilts the push upwards: with upwardsModifier 2, a body 2 to the side at
    // the centre's height gets the direction (2, 2, 0), 45 degrees up. The strength is still
    // measured from the real centre.
    const Vector3 origin = center - Vector3::get_up() * upwardsModifier;
    for (const Ref<QuarnEngine::Rigidbody>& body : *effectedRigidbodies)
    {
        const Vector3 position = body->get_position();
        Vector3 fromCenter = position - center;
        Vector3 direction = position - origin;
        // A switched-off axis is removed from both vectors, so it neither takes a push nor counts
        // towards the distance. With y off, a body at (3, 9, 4) from the centre counts as 5 away,
        // and the upward tilt is lost.
        if (!x)
            fromCenter.x = direction.x = 0.0F;
        if (!y)
            fromCenter.y = direction.y = 0.0F;
        if (!z)
            fromCenter.z = direction.z = 0.0F;
        const float distance = fromCenter.get_magnitude();
        // Full force up to radius, then a straight fall to zero across falloff. With radius 2,
        // falloff 4 and force 10 it is 10 at distance 2, 7.5 at 3 and 0 from 6 on. A large
        // collider can touch the sphere while its body lies further out; the clamp then gives
        // zero, where the bare formula would turn negative and pull. With falloff 0 the quotient
        // is infinite beyond radius and clamps to no force.
        const float size = distance == 0.0F || distance <= radius ? force : (1.0F - QuarnEngine::Mathf::Clamp01((distance - radius) / falloff)) * force;
        const Vector3 push = direction.get_normalized() * size;
        // At the body's own position: the push adds no turn, wherever the world origin is.
        if (applyForceOnGravityCenter)
            body->AddForceAtPosition(push, position, mode);
        else
            body->AddForce(push, mode);
    }
}

void RadialForce::OnDrawGizmos()
{
    // This message also comes for unselected objects, so the option is asked here; the selected
    // case draws without it.
    if (gizmo->alsoDisplayWhenUnselected)
        DisplayGizmos();
}

void RadialForce::OnDrawGizmosSelected()
{
    DisplayGizmos();
}

void RadialForce::DisplayGizmos()
{
    if (!get_enabled())
        return;
    QuarnEngine::Gizmos::set_color(gizmo->radiusColor);
    // The inner sphere bounds the full force, the outer one below marks where it has faded to
    // zero.
    QuarnEngine::Gizmos::DrawWireSphere(get_Center(), radius);
    QuarnEngine::Gizmos::set_color(gizmo->falloffRadiusColor);
    QuarnEngine::Gizmos::DrawWireSphere(get_Center(), radius + falloff);
}

// ---- Records

namespace
{
template <class C>
void BindPositionAttractionFields(ClassBuilder<C>& c)
{
    // Only public fields are listed, since a free template cannot name private ones; each class
    // adds those in its own Bind.
    c.Field("attracted", &C::attracted);
    c.Field("target", &C::target);
    c.Field("smoothTime", &C::smoothTime);
    c.Field("autoStartAttraction", &C::autoStartAttraction);
    c.Field("initialVelocity", &C::initialVelocity);
}

// The messages are private: their owner hands them in.
template <class C>
void BindAttractionMethods(ClassBuilder<C>& c, void (C::*start)(), void (C::*lateUpdate)())
{
    c.Method("CreateAttraction", &C::CreateAttraction);
    c.Method("StartAttraction", &C::StartAttraction);
    c.Method("UpdateAttraction", &C::UpdateAttraction);
    c.Method("Start", start, Access::Private);
    c.Method("LateUpdate", lateUpdate, Access::Private);
}

template <class C>
void BindStopMethods(ClassBuilder<C>& c)
{
    // Kept apart from the common methods because the offset attraction registers neither of these.
    c.Method("StopAttraction", &C::StopAttraction);
    c.Method("DestroyAttraction", &C::DestroyAttraction);
}
} // namespace

OXBIND_DEFINE_CLASS(, Attraction_Position_SmoothDamp)
void Attraction_Position_SmoothDamp::Bind(ClassBuilder<Attraction_Position_SmoothDamp>& c)
{
    using A = Attraction_Position_SmoothDamp;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Attraction_Position_SmoothDamp"_s);
    BindPositionAttractionFields(c);
    c.Field("currentVelocity", &A::currentVelocity, Access::Private);
    c.Field("attractionStarted", &A::attractionStarted, Access::Private);
    BindAttractionMethods(c, &A::Start, &A::LateUpdate);
    BindStopMethods(c);
}

OXBIND_DEFINE_CLASS(, Attraction_Position_OffsetSmoothDamp)
void Attraction_Position_OffsetSmoothDamp::Bind(ClassBuilder<Attraction_Position_OffsetSmoothDamp>& c)
{
    using A = Attraction_Position_OffsetSmoothDamp;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Attractor_Position_OffsetSmoothDamp"_s);
    BindPositionAttractionFields(c);
    c.Field("currentVelocity", &A::currentVelocity, Access::Private);
    c.Field("offsetFromTarget", &A::offsetFromTarget, Access::Private);
    c.Field("attractionStarted", &A::attractionStarted, Access::Private);
    BindAttractionMethods(c, &A::Start, &A::LateUpdate);
}

OXBIND_DEFINE_CLASS(, Attraction_Rigidbody_RadialForce)
void Attraction_Rigidbody_RadialForce::Bind(ClassBuilder<Attraction_Rigidbody_RadialForce>& c)
{
    using A = Attraction_Rigidbody_RadialForce;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Attraction_Rigidbody_RadialForce"_s);
    c.Field("attracted", &A::attracted);
    c.Field("target", &A::target);
    c.Field("autoStartAttraction", &A::autoStartAttraction);
    c.Field("force", &A::force);
    c.Field("attractionStarted", &A::attractionStarted, Access::Private);
    c.Field("initialIsKinematic", &A::initialIsKinematic, Access::Private);
    c.Field("initialUseGravity", &A::initialUseGravity, Access::Private);
    BindAttractionMethods(c, &A::Start, &A::LateUpdate);
    BindStopMethods(c);
}

OXBIND_DEFINE_CLASS(RadialForce, GizmoOptions)
void RadialForce::GizmoOptions::Bind(ClassBuilder<GizmoOptions>& c)
{
    // Lets the options be stored as part of the RadialForce that holds them in its gizmo field.
    c.Serializable();
    c.Field("alsoDisplayWhenUnselected", &GizmoOptions::alsoDisplayWhenUnselected);
    c.Field("radiusColor", &GizmoOptions::radiusColor);
    c.Field("falloffRadiusColor", &GizmoOptions::falloffRadiusColor);
}

OXBIND_DEFINE_CLASS(, RadialForce)
void RadialForce::Bind(ClassBuilder<RadialForce>& c)
{
    using R = RadialForce;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Animator/RadialForce"_s);
    c.Field("deactivateWhenLowPhysics", &R::deactivateWhenLowPhysics);
    c.Field("trigger", &R::trigger);
    c.Field("play", &R::play);
    c.Field("x", &R::x);
    c.Field("y", &R::y);
    c.Field("z", &R::z);
    c.Field("layerMask", &R::layerMask);
    c.Field("radius", &R::radius);
    c.Field("falloff", &R::falloff);
    c.Field("force", &R::force);
    c.Field("upwardsModifier", &R::upwardsModifier);
    c.Field("applyForceOnGravityCenter", &R::applyForceOnGravityCenter);
    c.Field("mode", &R::mode);
    c.Field("gizmo", &R::gizmo);
    c.Field("effectedRigidbodies", &R::effectedRigidbodies, Access::Private);
    c.Field("lastTriggerState", &R::lastTriggerState, Access::Private);
    c.Property("Center", &R::get_Center);
    c.Property("TotalRadius", &R::get_TotalRadius);
    c.Method("DisplayGizmos", &R::DisplayGizmos);
    c.Method("FixedUpdate", &R::FixedUpdate, Access::Private);
    c.Method("OnDrawGizmos", &R::OnDrawGizmos, Access::Private);
    c.Method("OnDrawGizmosSelected", &R::OnDrawGizmosSelected, Access::Private);
}
