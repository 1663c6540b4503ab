// Attraction_Position_SmoothDamp, Attraction_Position_OffsetSmoothDamp, Attraction_Rigidbody_RadialForce
// and RadialForce: transforms pulled onto targets, rigid bodies pulled towards a target and pushed
// from a point. All of them stand still while the pausable time is paused.
#pragma once

#include "Platform/Oxbind/HashSet.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/Vector3.h"

// Smooths one transform towards another. The public fields are the settings, the private ones the
// state of the run; either the component is filled in by hand or CreateAttraction returns one,
// which is also what DestroyAttraction takes.
class Attraction_Position_SmoothDamp : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Attraction_Position_SmoothDamp, QuarnEngine::MonoBehaviour)
public:
    using Transform = QuarnEngine::Transform;
    using Vector3 = QuarnEngine::Vector3;

    Oxbind::Ref<Transform> attracted;
    Oxbind::Ref<Transform> target;
    // Zero until it is set, by hand or through CreateAttraction, so a component added by hand has
    // no smoothing time of its own.
    float smoothTime = 0.0F;
    bool autoStartAttraction = false;
    Vector3 initialVelocity;

    static Oxbind::Ref<Attraction_Position_SmoothDamp> CreateAttraction(Oxbind::Ref<Transform> a_rAttracted, Oxbind::Ref<Transform> a_rTarget,
                                                                        float a_fSmoothTime, Vector3 a_f3InitialVelocity, bool a_bStartImmediately);
    void StartAttraction();
    void StopAttraction();
    static void DestroyAttraction(Oxbind::Ref<Attraction_Position_SmoothDamp> a_rAttraction);
    void UpdateAttraction();

private:
    // Kept in the component because it must last from one frame to the next, and apart from
    // initialVelocity so that the setting can stay as configured while this value changes.
    Vector3 currentVelocity;
    bool attractionStarted = false;

    void Start();
    // The engine calls LateUpdate after the Update calls of a frame, so a target moved in Update
    // has already reached its place for this frame.
    void LateUpdate();
};

// Works on the gap to the target, not on the position. It declares no stop or destroy call, unlike
// the class above; disabling or destroying the component ends the LateUpdate calls.
class Attraction_Position_OffsetSmoothDamp : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Attraction_Position_OffsetSmoothDamp, QuarnEngine::MonoBehaviour)
public:
    using Transform = QuarnEngine::Transform;
    using Vector3 = QuarnEngine::Vector3;

    Oxbind::Ref<Transform> attracted;
    Oxbind::Ref<Transform> target;
    float smoothTime = 0.0F;
    bool autoStartAttraction = false;
    Vector3 initialVelocity;

    static Oxbind::Ref<Attraction_Position_OffsetSmoothDamp> CreateAttraction(Oxbind::Ref<Transform> a_rAttracted, Oxbind::Ref<Transform> a_rTarget,
                                                                              float a_fSmoothTime, Vector3 a_f3InitialRelativeVelocity,
                                                                              bool a_bStartImmediately);
    void StartAttraction();
    // The target's moves are followed at once; the offset left from the start decays.
    void UpdateAttraction();

private:
    Vector3 currentVelocity;
    // Example: with an offset of 3 on x and the target at 10 the transform is at 13; if the target
    // jumps to 20 while the offset decays to 1.5, it is at 21.5.
    Vector3 offsetFromTarget;
    bool attractionStarted = false;

    void Start();
    void LateUpdate();
};

class Attraction_Rigidbody_RadialForce : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Attraction_Rigidbody_RadialForce, QuarnEngine::MonoBehaviour)
public:
    using Rigidbody = QuarnEngine::Rigidbody;
    using Transform = QuarnEngine::Transform;

    Oxbind::Ref<Rigidbody> attracted;
    Oxbind::Ref<Transform> target;
    bool autoStartAttraction = false;
    // Divided by the distance, so the pull grows as the body comes closer: 100 gives 25 at
    // distance 4 and 200 at distance 0.5.
    float force = 100.0F;

    static Oxbind::Ref<Attraction_Rigidbody_RadialForce> CreateAttraction(Oxbind::Ref<Rigidbody> a_rAttracted, Oxbind::Ref<Transform> a_rTarget,
                                                                          float a_fForce, bool a_bStartImmediately);
    // Kinematic and gravity off while attracting; stopping gives the body its own back.
    void StartAttraction();
    void StopAttraction();
    static void DestroyAttraction(Oxbind::Ref<Attraction_Rigidbody_RadialForce> a_rAttraction);
    // force / distance towards the target, at the body's own position: no torque, and none at distance 0.
    void UpdateAttraction();

private:
    bool attractionStarted = false;
    // The body's own two settings, held for the time of the attraction; they mean something only
    // after a start has filled them.
    bool initialIsKinematic = false;
    bool initialUseGravity = false;

    void Start();
    void LateUpdate();
};

class RadialForce : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(RadialForce, QuarnEngine::MonoBehaviour)
public:
    using Vector3 = QuarnEngine::Vector3;
    using Color = QuarnEngine::Color;
    using BodySet = System::Collections::Generic::HashSet<QuarnEngine::Rigidbody>;

    class GizmoOptions : public System::Object
    {
        OXBIND_CLASS(GizmoOptions, System::Object)
    public:
        bool alsoDisplayWhenUnselected = true;
        Color radiusColor = Color(0.0F, 1.0F, 0.0F, 1.0F);
        Color falloffRadiusColor = Color(0.0F, 0.75F, 0.0F, 1.0F);
    };

    bool deactivateWhenLowPhysics = true;
    bool trigger = false;
    bool play = false;
    bool x = true;
    bool y = true;
    bool z = false;
    // -1 has all 32 bits set, so by default no layer is left out.
    QuarnEngine::LayerMask layerMask = QuarnEngine::LayerMask::op_Implicit(-1);
    float radius = 10.0F;
    float falloff = 0.0F;
    float force = 10.0F;
    float upwardsModifier = 0.0F;
    bool applyForceOnGravityCenter = true;
    // An impulse is not scaled by the time step: 10 applied to a body of mass 2 changes its speed
    // by 5 at once, however long the step is.
    QuarnEngine::ForceMode mode = QuarnEngine::ForceMode::Impulse;
    // Made anew for each component, so changing the colours of one does not change another's.
    Oxbind::Ref<GizmoOptions> gizmo = Oxbind::New<GizmoOptions>();

    Vector3 get_Center();
    // The outer limit: radius 10 with falloff 5 reaches 15, and with the default falloff of 0 it
    // is just the radius.
    float get_TotalRadius() { return radius + falloff; }
    void DisplayGizmos();

private:
    // Reused by every pass.
    Oxbind::Ref<BodySet> effectedRigidbodies = Oxbind::New<BodySet>();
    bool lastTriggerState = false;

    // Called once per physics step, which may be no times or several times in one drawn frame.
    void FixedUpdate();
    // The engine calls this one whether or not the object is selected, and OnDrawGizmosSelected
    // only while it is.
    void OnDrawGizmos();
    void OnDrawGizmosSelected();
};
