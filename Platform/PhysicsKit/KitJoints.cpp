// Joints over Bullet constraints: revolute joints over Bullet's hinge, six-degree-of-freedom
// joints over its spring constraint, and distance joints over a small constraint of our own.
// Each joint keeps its whole descriptor; Bullet's constraint is rebuilt from it whenever it or an
// actor's mass frame changes. Springs and motors that Bullet lacks push the bodies before a step;
// the load measured from Bullet's joint feedback after a step breaks a joint.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace PhysicsKit
{
namespace
{
// The largest finite float stands for "no limit" here: CheckBreak skips the load measurement when
// both break limits are at or above it, which infinity also is.
const float kLargest = 3.40282347e38F;

bool Finite(float value)
{
    return std::isfinite(value);
}

// The squared length is compared, so a vector of length 1e-6 or less counts as zero. NaN compares
// false and counts as zero too. JointDesc::isValid uses this to refuse an axis that has no
// direction to normalise.
bool NonZero(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z > 1e-12F;
}

// Columns: the joint frame's first, second and third directions, orthonormalised from an axis and
// a normal.
btMatrix3x3 Basis(const btVector3& first, const btVector3& second, const btVector3& third)
{
    // btMatrix3x3 takes its elements row by row, so the components are interleaved to make the
    // three vectors columns. Passing the vectors one after another would give the transpose, which
    // is the inverse rotation.
    return btMatrix3x3(first.x(), second.x(), third.x(), first.y(), second.y(), third.y(), first.z(), second.z(), third.z());
}

// Gram-Schmidt: the axis keeps its direction and the normal gives up its part along the axis. With
// axis (0,0,2) and normal (1,0,1), the axis becomes (0,0,1) and the normal (1,0,1) - 1*(0,0,1) =
// (1,0,0). A zero axis falls back to x.
void Orthonormal(const Vec3& axisIn, const Vec3& normalIn, btVector3& axis, btVector3& normal)
{
    axis = ToBt(axisIn);
    axis = axis.length2() > 0.0F ? axis.normalized() : btVector3(1, 0, 0);
    normal = ToBt(normalIn);
    normal -= axis * axis.dot(normal);
    // Nothing is left of a normal that was zero or parallel to the axis, and normalising it would
    // divide by almost nothing. An arbitrary perpendicular replaces it, so the descriptor check
    // needs no rule against such a normal.
    if (normal.length2() < 1e-12F)
    {
        btVector3 other;
        btPlaneSpace1(axis, normal, other);
    }
    normal.normalize();
}

// The ranges are written as "must be at least" tests, so NaN, which fails such comparisons, makes
// the limit invalid without a check of its own.
bool ValidLimit(const JointLimitSoftDesc& limit)
{
    return Finite(limit.value) && limit.restitution >= 0.0F && limit.restitution <= 1.0F && limit.spring >= 0.0F && limit.damping >= 0.0F;
}

// NaN fails these comparisons, while an infinite forceLimit passes and means an unbounded drive.
bool ValidDrive(const JointDriveDesc& drive)
{
    return drive.spring >= 0.0F && drive.damping >= 0.0F && drive.forceLimit >= 0.0F;
}

// The range test relies on the motion constants being consecutive integers with locked lowest and
// free highest. A new motion must keep that order.
bool ValidMotion(int motion)
{
    return motion >= kD6MotionLocked && motion <= kD6MotionFree;
}

// The Euler angles Bullet's spring constraint measures for a rotation (x, then y, then z).
btVector3 EulerXYZ(const btQuaternion& rotation)
{
    // For a rotation composed as X * Y * Z, element [0][2] is the sine of the y angle, and the
    // other two angles come from ratios in which the cosine of y cancels. AngularFrames of the
    // six-degree joint multiplies the angles back in the same order, so the two must change
    // together.
    const btMatrix3x3 m(rotation);
    const float fi = m[0][2];
    // At y = 90 degrees the x and z turns share one axis and only their sum can be told, so it all
    // goes to x and z is 0. The test also catches a sine that rounding pushed just above 1, for
    // which asin would give NaN.
    if (fi >= 1.0F)
        return btVector3(std::atan2(m[1][0], m[1][1]), SIMD_HALF_PI, 0.0F);
    // At y = -90 degrees only the difference of the x and z turns remains. It goes to x, with z at
    // 0.
    if (fi <= -1.0F)
        return btVector3(-std::atan2(m[1][0], m[1][1]), -SIMD_HALF_PI, 0.0F);
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(fi), std::atan2(-m[0][1], m[0][0]));
}

// Keeps two anchors between a least and a greatest distance, one-sided, along the line between them.
class DistanceConstraint : public btTypedConstraint
{
public:
    // The pivots are in the bodies' centre-of-mass frames, not the actors' frames; BodyFrame makes
    // the conversion. The type handed to the base is only a label, as the row is filled by the
    // methods below.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
    {
    }
    // Both ends start disabled, so until this is called the constraint adds no row and lets the
    // bodies move freely.
    void SetRange(bool useMin, float minimum, bool useMax, float maximum)
    {
        m_UseMin = useMin;
        m_UseMax = useMax;
        m_Min = minimum;
        m_Max = maximum;
    }
    // Bullet asks for the row count here and for the contents in getInfo2, so Measure runs once at
    // this point and getInfo2 uses the same m_Row. Measuring again there could fill a row that was
    // never reserved. Inside the range no row is asked for and the constraint costs the solver
    // nothing.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = m_Row != 0 ? 1 : 0;
        info->nub = m_Row != 0 ? 5 : 6;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        // No row was reserved, so there is nowhere to write.
        if (m_Row == 0)
            return;
        const btVector3 rA = m_WorldA - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = m_WorldB - m_rbB.getCenterOfMassPosition();
        for (int i = 0; i < 3; ++i)
        {
            // The row's velocity is the rate at which the distance grows: the direction dotted
            // with the velocity of B's anchor less that of A's. The signs depend on the direction
            // running from A to B, and so do the impulse limits below.
            info->m_J1linearAxis[i] = -m_Direction[i];
            info->m_J2linearAxis[i] = m_Direction[i];
        }
        // The turning part of the same rate: a body's spin moves its anchor by spin x arm, and its
        // share along the direction equals the spin dotted with arm x direction.
        const btVector3 angularA = -rA.cross(m_Direction);
        const btVector3 angularB = rB.cross(m_Direction);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1angularAxis[i] = angularA[i];
            info->m_J2angularAxis[i] = angularB[i];
        }
        // Turns a distance error into a speed that closes the erp share of it in one step. At 60
        // steps a second and an erp of 0.2, k is 12, so an anchor 5 apart with a maximum of 4 gets
        // a target of 12 * (4 - 5) = -12, closing at 12 units a second.
        const float k = info->fps * info->erp;
        if (m_Row > 0)
        {
            // Too far: pull only.
            info->m_constraintError[0] = k * (m_Max - m_Distance);
            // A positive impulse along this row drives the anchors apart, so only negative ones
            // are allowed. Without the zero upper limit the joint would act as a rigid rod and
            // also resist the bodies coming closer.
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0F;
        }
        else
        {
            // Too near: the target is positive and only pushing impulses are allowed. With k at
            // 12, a distance of 1 and a minimum of 2, the anchors are asked to part at 12 units a
            // second.
            info->m_constraintError[0] = k * (m_Min - m_Distance);
            info->m_lowerLimit[0] = 0.0F;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
    }
    // The base class demands these two, but the constraint has no tunable parameters: writes are
    // ignored and reads give 0.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0F; }

    // Anchors in world space, the distance and the unit direction from A to B.
    void Measure()
    {
        // Works from the bodies' current transforms, so the results go stale once a body moves. It
        // is run by getInfo1 for the solver and by the distance joint's PreStep for its spring.
        m_WorldA = m_rbA.getCenterOfMassTransform() * m_PivotA;
        m_WorldB = m_rbB.getCenterOfMassTransform() * m_PivotB;
        const btVector3 d = m_WorldB - m_WorldA;
        m_Distance = d.length();
        // Coinciding anchors have no direction between them. The y axis is taken instead of
        // dividing by zero, so a minimum distance can still push them apart.
        m_Direction = m_Distance > 1e-6F ? d / m_Distance : btVector3(0, 1, 0);
        // One row serves both ends: 1 means past the maximum, -1 short of the minimum, 0 within
        // the range. The maximum is tested first and wins if the two ends contradict each other.
        m_Row = 0;
        if (m_UseMax && m_Distance > m_Max)
            m_Row = 1;
        else if (m_UseMin && m_Distance < m_Min)
            m_Row = -1;
    }
    // These four return what the last Measure() found, so call it first whenever the bodies may
    // have moved.
    const btVector3& WorldA() const { return m_WorldA; }
    const btVector3& WorldB() const { return m_WorldB; }
    const btVector3& Direction() const { return m_Direction; }
    float Distance() const { return m_Distance; }

private:
    btVector3 m_PivotA, m_PivotB;
    bool m_UseMin = false, m_UseMax = false;
    float m_Min = 0.0F, m_Max = 0.0F;
    btVector3 m_WorldA, m_WorldB, m_Direction;
    float m_Distance = 0.0F;
    int m_Row = 0;
};

// What every kind shares: actors, frames, limits, user data, state, the Bullet constraint.
template<class KindInterface, class Desc>
class JointOf : public KindInterface, public JointImpl
{
public:
    // Only registers with the actors. The Bullet constraint can't be made here because
    // MakeConstraint is virtual and the derived part doesn't exist yet during this constructor, so
    // the creator calls Build afterwards.
    JointOf(SceneImpl& scene, const Desc& desc) : m_Scene(scene), m_Desc(desc) { Attach(); }
    ~JointOf() override
    {
        // The constraint goes first, while the actors it links are still named in the descriptor
        // and can be woken.
        DropConstraint();
        Detach();
    }

    Joint& Interface() override { return *this; }
    JointType getType() const override { return m_Desc.type(); }
    int getState() const override { return m_State; }
    Scene& getScene() const override { return m_Scene; }
    void getActors(Actor** actor0, Actor** actor1) const override
    {
        // Either pointer may be null when the caller wants one actor only. A null actor handed out
        // means the world, or an actor that has since been released.
        if (actor0 != nullptr)
            *actor0 = m_Desc.actor[0];
        if (actor1 != nullptr)
            *actor1 = m_Desc.actor[1];
    }
    void* getUserData() const override { return m_Desc.userData; }
    void setUserData(void* userData) override { m_Desc.userData = userData; }
    void setBreakable(float maxForce, float maxTorque) override
    {
        // The negated comparisons refuse NaN along with zero and negative limits, and the old
        // limits stay. Accepted limits need no rebuild, as CheckBreak reads them from the
        // descriptor.
        if (!(maxForce > 0.0F) || !(maxTorque > 0.0F))
        {
            KitError(kErrorInvalidParameter, "Joint::setBreakable: the limits must be positive");
            return;
        }
        m_Desc.maxForce = maxForce;
        m_Desc.maxTorque = maxTorque;
    }
    void getBreakable(float& maxForce, float& maxTorque) const override
    {
        maxForce = m_Desc.maxForce;
        maxTorque = m_Desc.maxTorque;
    }
    void loadFromDesc(const Desc& desc) override
    {
        // Everything is checked before anything is taken down, so a refused descriptor leaves the
        // running joint as it was.
        if (!desc.isValid() || !ActorsInScene(desc))
        {
            KitError(kErrorInvalidParameter, "Joint::loadFromDesc: the descriptor is invalid");
            return;
        }
        // The order matters: Detach walks the old descriptor's actors and so must run before the
        // descriptor is replaced, and Attach must run after it. Swapped, the old actors would keep
        // a pointer to a joint they no longer belong to.
        DropConstraint();
        Detach();
        m_Desc = desc;
        Attach();
        // A broken joint takes the new descriptor but stays broken and gets no constraint.
        if (m_State == kJointStateSimulating)
            Build();
    }
    // The copy includes what was changed since creation through the setters, such as break limits,
    // user data and drive targets, because they write into the same descriptor.
    void saveToDesc(Desc& desc) const override { desc = m_Desc; }

    // The joint object outlives its actor as a broken joint until it is released itself. The
    // constraint is dropped before the slots are cleared because it refers to the actor's body.
    void ActorReleased(ActorImpl& actor) override
    {
        DropConstraint();
        // The state has to change too: an empty slot otherwise means the world, and a later Build
        // would pin the remaining actor to it. FramesChanged and loadFromDesc build only while the
        // state is simulating.
        m_State = kJointStateBroken;
        for (Actor*& slot : m_Desc.actor)
            if (slot == &actor)
                slot = nullptr;
    }
    // The constraint holds its frames relative to the centres of mass, so a moved mass frame makes
    // them wrong. Building again from the descriptor, whose anchors are in actor space, puts them
    // right.
    void FramesChanged() override
    {
        if (m_State != kJointStateSimulating)
            return;
        DropConstraint();
        Build();
    }
    // Reads the load that the solver wrote into m_Feedback and reports a break once: the
    // constraint is gone afterwards, so the next call leaves at the first test.
    bool CheckBreak(float dt, float& impulse) override
    {
        if (m_Constraint == nullptr || m_State != kJointStateSimulating)
            return false;
        // With one limit set and the other at the largest float, the comparisons below still run,
        // and the unlimited one never triggers.
        if (m_Desc.maxForce >= kLargest && m_Desc.maxTorque >= kLargest)
            return false;
        const btVector3& force = m_Feedback.m_appliedForceBodyA;
        // Bullet's torque is about body A's centre; the limit is about the joint point.
        const btVector3 arm = m_AnchorA - m_Constraint->getRigidBodyA().getCenterOfMassPosition();
        // Moving the reference point takes away arm x force. A force of (0,10,0) at an arm of
        // (1,0,0) shows up as a torque of (0,0,10) about the centre, of which nothing is left at
        // the joint point, so a plain pull is not mistaken for a twist.
        const btVector3 torque = m_Feedback.m_appliedTorqueBodyA - arm.cross(force);
        const float f = force.length();
        const float t = torque.length();
        if (f <= m_Desc.maxForce && t <= m_Desc.maxTorque)
            return false;
        // The load is a force, so the step length makes an impulse of it: 600 against a limit of
        // 500 in a step of 1/60 reports 10. When both limits are passed the force is reported;
        // when only the torque limit is, the value is an angular impulse.
        impulse = (f > m_Desc.maxForce ? f : t) * dt;
        DropConstraint();
        m_State = kJointStateBroken;
        return true;
    }
    void PreStep(float) override {}
    void Project() override
    {
        // This guard is what lets AngularFrames and LinearError of the kinds use the constraint
        // without a null check of their own.
        if (m_Constraint == nullptr || m_State != kJointStateSimulating)
            return;
        int mode = 0;
        float distance = 0.0F, angle = 0.0F;
        if (!Projection(mode, distance, angle) || mode == 0)
            return;
        // The angle first: turning a body moves its joint point.
        ProjectAngle(angle);
        // LinearError is taken afresh inside, so it sees where the joint points lie after the
        // turn.
        ProjectDistance(distance);
    }

    // A descriptor's actors must live in this scene.
    bool ActorsInScene(const JointDesc& desc) const
    {
        // A null actor stands for the world and belongs to any scene.
        for (Actor* actor : desc.actor)
            if (actor != nullptr && &static_cast<ActorImpl*>(actor)->OwnerScene() != &m_Scene)
                return false;
        return true;
    }

    // Expects no constraint to be present: it overwrites the pointer without deleting, so callers
    // drop the old one first. The joint owns the result until DropConstraint.
    void Build()
    {
        m_Constraint = MakeConstraint();
        if (m_Constraint == nullptr)
            return;
        // Bullet keeps the pointer and writes the loads through it while solving, so the feedback
        // has to live as long as the constraint. Being a member of the joint, it does.
        m_Constraint->setJointFeedback(&m_Feedback);
        m_Constraint->enableFeedback(true);
        // The second argument switches collisions between the two linked bodies off, hence the
        // test for the flag being absent.
        m_Scene.World().addConstraint(m_Constraint, (m_Desc.jointFlags & kJointCollisionEnabled) == 0);
        WakeActors();
    }

protected:
    // Returns a new constraint that the joint then owns. An implementation also sets m_AnchorA, so
    // that the break check has a joint point before the first PreStep.
    virtual btTypedConstraint* MakeConstraint() = 0;
    // The projection settings of the kind (mode, distance, angle); false for a kind without projection.
    virtual bool Projection(int&, float&, float&) const { return false; }
    // Where actor 1's joint point lies against where the joint lets it be, world space.
    virtual btVector3 LinearError() const { return btVector3(0, 0, 0); }
    // The orientation of actor 1's joint frame and the nearest one the joint's angular motions allow
    // it (from actor 0's frame), world space, with both actors' joint points; false for a kind
    // without angular projection.
    virtual bool AngularFrames(btQuaternion&, btQuaternion&, btVector3&, btVector3&) const { return false; }

    // A simulated actor of the slot, or null (the world, a static or kinematic actor).
    ActorImpl* MovableActor(int slot) const
    {
        ActorImpl* actor = static_cast<ActorImpl*>(m_Desc.actor[slot]);
        return actor != nullptr && actor->IsSimulatedBody() ? actor : nullptr;
    }
    // Back to the projection distance, each side moved by its share of the inverse masses.
    void ProjectDistance(float distance)
    {
        // Example: an error 0.5 long with a projection distance of 0.1 leaves a correction of 0.4.
        // With inverse masses 1 and 3, actor 0 moves 0.1 towards actor 1's joint point and actor 1
        // moves 0.3 back, so the lighter one moves more.
        const btVector3 error = LinearError();
        const float length = error.length();
        // The negated test also leaves on NaN. As the projection distance is not negative, a
        // length that passes is above zero and can be divided by.
        if (!(length > distance))
            return;
        const btVector3 correction = error * (1.0F - distance / length);
        ActorImpl* actor0 = MovableActor(0);
        ActorImpl* actor1 = MovableActor(1);
        const float w0 = actor0 != nullptr ? actor0->Body()->getInvMass() : 0.0F;
        const float w1 = actor1 != nullptr ? actor1->Body()->getInvMass() : 0.0F;
        // Neither side can move, so there is nothing to share out and the division below would be
        // by zero.
        if (!(w0 + w1 > 0.0F))
            return;
        if (w0 > 0.0F)
            actor0->ShiftBy(correction * (w0 / (w0 + w1)));
        if (w1 > 0.0F)
            actor1->ShiftBy(-correction * (w1 / (w0 + w1)));
    }
    // Back to the projection angle: each side turned about its joint point and the error's axis by
    // its share of the inverse inertias about that axis.
    void ProjectAngle(float limit)
    {
        btQuaternion actual, allowed;
        btVector3 pivot0, pivot1;
        if (!AngularFrames(actual, allowed, pivot0, pivot1))
            return;
        // The turn, in world space, that leads from the allowed orientation to the actual one. A
        // quaternion and its negative are the same rotation, but only the one with w >= 0 gives an
        // angle of at most half a turn; the other would send the bodies the long way round.
        btQuaternion error = actual * allowed.inverse();
        // The shorter way round.
        if (error.getW() < 0.0F)
            error = -error;
        const float angle = error.getAngle();
        if (!(angle > limit) || !std::isfinite(angle))
            return;
        const btVector3 axis = error.getAxis();
        ActorImpl* actor0 = MovableActor(0);
        ActorImpl* actor1 = MovableActor(1);
        // The inverse inertia about one axis is axis . (I^-1 * axis). An actor that can't be moved
        // gets 0 and so takes no share.
        const float w0 = actor0 != nullptr ? axis.dot(actor0->Body()->getInvInertiaTensorWorld() * axis) : 0.0F;
        const float w1 = actor1 != nullptr ? axis.dot(actor1->Body()->getInvInertiaTensorWorld() * axis) : 0.0F;
        if (!(w0 + w1 > 0.0F))
            return;
        // Only the part beyond the limit is undone. An angle of 0.5 with a limit of 0.1 leaves
        // 0.4, which two equal bodies share as 0.2 each in opposite directions. Turning each about
        // its own joint point keeps those points where they are.
        const float excess = angle - limit;
        if (w1 > 0.0F)
            actor1->TurnAbout(btQuaternion(axis, -excess * (w1 / (w0 + w1))), pivot1);
        if (w0 > 0.0F)
            actor0->TurnAbout(btQuaternion(axis, excess * (w0 / (w0 + w1))), pivot0);
    }

    // An empty slot is played by the scene's world body, so a constraint has two bodies in either
    // case.
    btRigidBody& BodyOf(int slot) const
    {
        ActorImpl* actor = static_cast<ActorImpl*>(m_Desc.actor[slot]);
        return actor != nullptr ? *actor->Body() : m_Scene.WorldBody();
    }
    // The joint frame of a slot in Bullet's body space (the centre-of-mass frame); basis columns
    // are given by the kind.
    btTransform BodyFrame(int slot, const btMatrix3x3& basis) const
    {
        // The descriptor's anchor and axes are in actor space while Bullet wants them from the
        // centre of mass. With that centre at (0,1,0) and no turn, an anchor at (0,3,0) becomes
        // (0,2,0). For the world the anchor is already in world coordinates.
        const btTransform frame(basis, ToBt(m_Desc.localAnchor[slot]));
        ActorImpl* actor = static_cast<ActorImpl*>(m_Desc.actor[slot]);
        return actor != nullptr ? actor->MassFrame().inverse() * frame : frame;
    }
    // Both slots' frames: the axis first (x, normal y) or last (z, normal x).
    void BodyFrames(btTransform (&frames)[2], bool axisFirst) const
    {
        // The third direction is axis x normal, so both column orders are right-handed: (normal,
        // binormal, axis) is the first one rotated through its places. Any other order would
        // mirror the frame, and a mirrored basis is no rotation.
        for (int slot = 0; slot < 2; ++slot)
        {
            btVector3 axis, normal;
            Orthonormal(m_Desc.localAxis[slot], m_Desc.localNormal[slot], axis, normal);
            const btVector3 binormal = axis.cross(normal);
            frames[slot] = BodyFrame(slot, axisFirst ? Basis(axis, normal, binormal) : Basis(normal, binormal, axis));
        }
    }
    // Goes through the body's centre-of-mass transform, undoing the mass frame first, so it
    // follows the body rather than any cached pose.
    btVector3 WorldAnchor(int slot) const
    {
        ActorImpl* actor = static_cast<ActorImpl*>(m_Desc.actor[slot]);
        const btVector3 local = ToBt(m_Desc.localAnchor[slot]);
        if (actor == nullptr)
            return local;
        return actor->Body()->getCenterOfMassTransform() * (actor->MassFrame().inverse() * local);
    }
    // Passing true forces the activation, so that a sleeping body notices a joint that was added,
    // removed or is pushing it. Static and kinematic actors are left alone.
    void WakeActors()
    {
        for (Actor* actor : m_Desc.actor)
            if (actor != nullptr && static_cast<ActorImpl*>(actor)->IsSimulatedBody())
                static_cast<ActorImpl*>(actor)->Body()->activate(true);
    }
    void DropConstraint()
    {
        // Does nothing without a constraint, so it can be called from release, break and reload
        // alike in any state.
        if (m_Constraint == nullptr)
            return;
        // A body resting in the joint may be asleep and would hang in the air once its support is
        // gone.
        WakeActors();
        // The world holds a pointer to the constraint, so it must leave the world before it is
        // deleted.
        m_Scene.World().removeConstraint(m_Constraint);
        delete m_Constraint;
        m_Constraint = nullptr;
    }

    SceneImpl& m_Scene;
    // The joint's source of truth: setters write here and each build reads from here. An empty
    // actor slot is the world.
    Desc m_Desc;
    int m_State = kJointStateSimulating;
    // Owned by the joint; null before Build and after a break or the release of an actor.
    btTypedConstraint* m_Constraint = nullptr;
    btJointFeedback m_Feedback;
    // The world joint point of Bullet's body A, for the torque about it.
    btVector3 m_AnchorA = btVector3(0, 0, 0);

private:
    // Registers the joint with its actors so that they can reach it. Must be paired with a Detach
    // made while the descriptor still names the same actors.
    void Attach()
    {
        for (Actor* actor : m_Desc.actor)
            if (actor != nullptr)
                static_cast<ActorImpl*>(actor)->AddJoint(this);
    }
    void Detach()
    {
        for (Actor* actor : m_Desc.actor)
            if (actor != nullptr)
                static_cast<ActorImpl*>(actor)->RemoveJoint(this);
    }
};

// Bullet's hinge angle is body A's turn against body B about the frames' z axes: A is actor 0 (or
// the world), B actor 1.
class RevoluteJointImpl : public JointOf<RevoluteJoint, RevoluteJointDesc>
{
public:
    using JointOf::JointOf;
    RevoluteJoint* isRevoluteJoint() override { return this; }
    // Without a constraint, as after a break, the angle reads 0 and so does the velocity.
    float getAngle() const override { return Hinge() != nullptr ? Hinge()->getHingeAngle() : 0.0F; }
    float getVelocity() const override
    {
        if (Hinge() == nullptr)
            return 0.0F;
        // Body A less body B, matching the sense of the hinge angle. The opposite order would make
        // the damper below feed the swing instead of calming it.
        return (Hinge()->getRigidBodyA().getAngularVelocity() - Hinge()->getRigidBodyB().getAngularVelocity()).dot(WorldAxis());
    }
    void PreStep(float dt) override
    {
        btHingeConstraint* hinge = Hinge();
        if (hinge == nullptr)
            return;
        // Set again before each step because Bullet takes the motor's strength as an impulse,
        // which depends on that step's length: a maxForce of 120 at 1/60 s allows 2.
        if ((m_Desc.flags & kRevoluteMotorEnabled) != 0)
            hinge->enableAngularMotor(true, m_Desc.motor.velTarget, m_Desc.motor.maxForce * dt);
        if ((m_Desc.flags & kRevoluteSpringEnabled) != 0 && (m_Desc.spring.spring > 0.0F || m_Desc.spring.damper > 0.0F))
        {
            // A spring of 10 with target 0, an angle of 0.2 and no motion gives -2, turning body A
            // back while body B gets +2. The two impulses cancel, so the pair as a whole gains no
            // spin.
            const float torque = -m_Desc.spring.spring * (getAngle() - m_Desc.spring.targetValue) - m_Desc.spring.damper * getVelocity();
            const btVector3 impulse = WorldAxis() * (torque * dt);
            hinge->getRigidBodyA().applyTorqueImpulse(impulse);
            hinge->getRigidBodyB().applyTorqueImpulse(-impulse);
            // Done even when the spring is at its target, so the bodies of a sprung hinge are kept
            // awake.
            WakeActors();
        }
        m_AnchorA = WorldAnchor(0);
    }

protected:
    bool Projection(int& mode, float& distance, float& angle) const override
    {
        mode = m_Desc.projectionMode;
        distance = m_Desc.projectionDistance;
        angle = m_Desc.projectionAngle;
        return true;
    }
    // A hinge leaves no linear freedom, so the whole gap between the two joint points is error.
    btVector3 LinearError() const override { return WorldAnchor(1) - WorldAnchor(0); }
    // Actor 1's frame turned about the hinge axis only, within the limit.
    bool AngularFrames(btQuaternion& actual, btQuaternion& allowed, btVector3& pivot0, btVector3& pivot1) const override
    {
        const btHingeConstraint* hinge = Hinge();
        const btTransform a = hinge->getRigidBodyA().getCenterOfMassTransform() * hinge->getAFrame();
        const btTransform b = hinge->getRigidBodyB().getCenterOfMassTransform() * hinge->getBFrame();
        const btQuaternion frameA = a.getRotation();
        actual = b.getRotation();
        // The turn of actor 1 against actor 0 about z; Bullet's hinge angle is its opposite.
        const btQuaternion relative = frameA.inverse() * actual;
        // Takes only the part of the relative rotation that turns about z and ignores any tilt.
        // The doubled arctangent spans two full turns, so it is brought back into half a turn
        // either way: 5.6 becomes 5.6 - 6.28 = -0.68.
        float turn = 2.0F * std::atan2(relative.getZ(), relative.getW());
        if (turn > SIMD_PI)
            turn -= SIMD_2_PI;
        else if (turn < -SIMD_PI)
            turn += SIMD_2_PI;
        float low = 0.0F, high = 0.0F;
        // The range is negated and its ends swapped because this turn is the opposite of the hinge
        // angle. Hinge limits of -0.2 to 1.0 allow a turn from -1.0 to 0.2.
        if (HingeLimit(low, high))
            turn = std::clamp(turn, -high, -low);
        // Built from actor 0's frame and the turn alone, so any tilt of actor 1 away from the
        // hinge axis counts as error for ProjectAngle.
        allowed = frameA * btQuaternion(btVector3(0, 0, 1), turn);
        pivot0 = a.getOrigin();
        pivot1 = b.getOrigin();
        return true;
    }
    btTypedConstraint* MakeConstraint() override
    {
        btTransform frames[2];
        // Bullet's hinge turns about the frames' z axis, so the joint axis goes into the last
        // column.
        BodyFrames(frames, false);
        btHingeConstraint* hinge = new btHingeConstraint(BodyOf(0), BodyOf(1), frames[0], frames[1], false);
        float low = 0.0F, high = 0.0F;
        if (HingeLimit(low, high))
        {
            // A bounce keeps more of the speed at the stop.
            const float relaxation = 1.0F - 0.5F * std::max(m_Desc.limit.low.restitution, m_Desc.limit.high.restitution);
            hinge->setLimit(low, high, 0.9F, 0.3F, relaxation);
        }
        m_AnchorA = WorldAnchor(0);
        return hinge;
    }

private:
    btHingeConstraint* Hinge() const { return static_cast<btHingeConstraint*>(m_Constraint); }
    // Bullet's hinge-angle range of an enabled limit narrower than a full turn.
    bool HingeLimit(float& low, float& high) const
    {
        // Limits that reach half a turn both ways stop nothing and are treated as no limit. If
        // just one end is narrower, the other is cut to half a turn below.
        if ((m_Desc.flags & kRevoluteLimitEnabled) == 0 || !(m_Desc.limit.low.value > -SIMD_PI || m_Desc.limit.high.value < SIMD_PI))
            return false;
        low = std::max(m_Desc.limit.low.value, -SIMD_PI);
        high = std::min(m_Desc.limit.high.value, SIMD_PI);
        return true;
    }
    btVector3 WorldAxis() const
    {
        // Expects a live hinge; the callers test for one first.
        const btHingeConstraint* hinge = Hinge();
        return hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    }
};

// Bullet's body A is actor 0 (or the world), B actor 1.
class DistanceJointImpl : public JointOf<DistanceJoint, DistanceJointDesc>
{
public:
    using JointOf::JointOf;
    DistanceJoint* isDistanceJoint() override { return this; }
    void PreStep(float dt) override
    {
        DistanceConstraint* constraint = static_cast<DistanceConstraint*>(m_Constraint);
        if (constraint == nullptr)
            return;
        // The solver has not yet run its own measurement for this step, so the joint takes one for
        // the current poses.
        constraint->Measure();
        m_AnchorA = constraint->WorldA();
        // Without the spring the constraint's own row holds the range, and this method only keeps
        // the anchor up to date.
        if ((m_Desc.flags & kDistanceSpringEnabled) == 0)
            return;
        // Outside the range the spring pulls back towards the end passed, damped along the line.
        const float d = constraint->Distance();
        // Signed, so one formula serves both ends: 5 with a maximum of 4 gives 1 and pulls
        // together, 1.5 with a minimum of 2 gives -0.5 and pushes apart. Inside the range nothing
        // is applied, not even damping.
        float stretch = 0.0F;
        if ((m_Desc.flags & kDistanceMaxEnabled) != 0 && d > m_Desc.maxDistance)
            stretch = d - m_Desc.maxDistance;
        else if ((m_Desc.flags & kDistanceMinEnabled) != 0 && d < m_Desc.minDistance)
            stretch = d - m_Desc.minDistance;
        else
            return;
        btRigidBody& a = constraint->getRigidBodyA();
        btRigidBody& b = constraint->getRigidBodyB();
        const btVector3 rA = constraint->WorldA() - a.getCenterOfMassPosition();
        const btVector3 rB = constraint->WorldB() - b.getCenterOfMassPosition();
        const btVector3& n = constraint->Direction();
        // Positive while the anchors move apart, taken at the anchors so that the bodies' spin
        // counts too.
        const float speed = (b.getVelocityInLocalPoint(rB) - a.getVelocityInLocalPoint(rA)).dot(n);
        // A spring of 20 stretched by 1 with a damper of 2 and a parting speed of 0.5 pulls with
        // 20 + 1 = 21. Body B is pulled towards A and A towards B by the same impulse, each at its
        // own anchor.
        const float pull = m_Desc.spring.spring * stretch + m_Desc.spring.damper * speed;
        const btVector3 impulse = n * (pull * dt);
        b.applyImpulse(-impulse, rB);
        a.applyImpulse(impulse, rA);
        WakeActors();
    }

protected:
    btTypedConstraint* MakeConstraint() override
    {
        const btMatrix3x3 identity = btMatrix3x3::getIdentity();
        // The constraint needs points only, so the frames are made with an identity basis and just
        // their origins are used.
        DistanceConstraint* constraint =
            new DistanceConstraint(BodyOf(0), BodyOf(1), BodyFrame(0, identity).getOrigin(), BodyFrame(1, identity).getOrigin());
        const bool spring = (m_Desc.flags & kDistanceSpringEnabled) != 0;
        // With the spring on, both ends of the rigid range are disabled. Otherwise the solver's
        // stop and the spring of PreStep would both act on the same stretch.
        constraint->SetRange(!spring && (m_Desc.flags & kDistanceMinEnabled) != 0, m_Desc.minDistance,
                             !spring && (m_Desc.flags & kDistanceMaxEnabled) != 0, m_Desc.maxDistance);
        m_AnchorA = WorldAnchor(0);
        return constraint;
    }
};

// Bullet's spring constraint with the kit's linear limit: the limited linear axes keep actor 1's
// joint point within a sphere (a circle for two axes, a segment for one) of the limit's radius
// around actor 0's, through one row along the way out; Bullet's own per-axis limits would make a
// box of it.
class KitD6Constraint : public btGeneric6DofSpring2Constraint
{
public:
    KitD6Constraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ)
    {
    }
    // Axes as bits 0..2; no axes, no row.
    void SetRadialLimit(int axes, float radius, float bounce)
    {
        // The limits are used by getInfo1 from the next step on. Without this call m_Axes stays 0
        // and the class behaves as Bullet's constraint alone.
        m_Axes = axes;
        m_Radius = radius;
        m_Bounce = bounce;
    }
    // The coming step, for the row that stops at the limit without passing it.
    void SetStep(float dt) { m_Step = dt; }
    // The offset of B's joint point from A's along the limited axes (after calculateTransforms).
    btVector3 LimitedOffset(int axes) const
    {
        // Adds up the parts of the gap along A's chosen axes and drops the rest. With x and y
        // limited (bits 1 + 2 = 3) and a gap of (3,4,7) in A's frame, the offset is (3,4,0) and
        // its length 5.
        const btVector3 d = getCalculatedTransformB().getOrigin() - getCalculatedTransformA().getOrigin();
        btVector3 offset(0, 0, 0);
        for (int i = 0; i < 3; ++i)
            if ((axes & (1 << i)) != 0)
            {
                const btVector3 axis = getCalculatedTransformA().getBasis().getColumn(i);
                offset += axis * axis.dot(d);
            }
        return offset;
    }
    void getInfo1(btConstraintInfo1* info) override
    {
        // Bullet's part comes first: it refreshes the transforms LimitedOffset reads and counts
        // its own rows, so the extra row can be placed right behind them.
        btGeneric6DofSpring2Constraint::getInfo1(info);
        m_BaseRows = info->m_numConstraintRows;
        // Cleared on each call so that getInfo2 never writes a row that was not reserved in this
        // step.
        m_Active = false;
        if (m_Axes == 0)
            return;
        const btVector3 offset = LimitedOffset(m_Axes);
        m_Distance = offset.length();
        // With the points together there is no way out to point along, and the division below
        // would be by zero.
        if (m_Distance <= 1e-6F)
            return;
        m_Direction = offset / m_Distance;
        // Also before the limit when the step would carry the point past it.
        const btVector3 rA = getCalculatedTransformA().getOrigin() - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = getCalculatedTransformB().getOrigin() - m_rbB.getCenterOfMassPosition();
        m_Outward = (m_rbB.getVelocityInLocalPoint(rB) - m_rbA.getVelocityInLocalPoint(rA)).dot(m_Direction);
        // With a radius of 1, a distance of 0.95 and an outward speed of 6, a step of 1/60 would
        // reach 1.05, so the row is added while the point is still inside. Inward motion is
        // counted as 0 and can't trigger it.
        if (!(m_Distance > m_Radius) && !(m_Distance + std::max(m_Outward, 0.0F) * m_Step > m_Radius))
            return;
        m_Active = true;
        ++info->m_numConstraintRows;
        --info->nub;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        // Fills Bullet's rows from the start of the arrays; the row of the sphere is written after
        // them.
        btGeneric6DofSpring2Constraint::getInfo2(info);
        if (!m_Active)
            return;
        // Rows lie rowskip numbers apart in the solver's arrays, so the index of the last row is
        // the count of Bullet's rows times that stride.
        const int row = m_BaseRows * info->rowskip;
        const btVector3 rA = getCalculatedTransformA().getOrigin() - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = getCalculatedTransformB().getOrigin() - m_rbB.getCenterOfMassPosition();
        const btVector3 angularA = -rA.cross(m_Direction);
        const btVector3 angularB = rB.cross(m_Direction);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[row + i] = -m_Direction[i];
            info->m_J2linearAxis[row + i] = m_Direction[i];
            info->m_J1angularAxis[row + i] = angularA[i];
            info->m_J2angularAxis[row + i] = angularB[i];
        }
        // Pull only: up to the limit within the step, back inside when past it, or away again at
        // the bounce's share of the speed it came with.
        float target = m_Distance <= m_Radius ? info->fps * (m_Radius - m_Distance) : info->fps * info->erp * (m_Radius - m_Distance);
        // At 0.95 of a radius of 1 and 60 steps a second the target is 3: an outward speed of 6 is
        // cut to 3, which just reaches the limit. With a bounce of 0.5 the smaller of 3 and -0.5 *
        // 6 = -3 is taken, and the point is sent back.
        if (m_Bounce > 0.0F && m_Outward > 0.0F)
            target = std::min(target, -m_Bounce * m_Outward);
        info->m_constraintError[row] = target;
        // Negative impulses only draw the points together, so the row never pushes the point
        // outward to meet a positive target.
        info->m_lowerLimit[row] = -SIMD_INFINITY;
        info->m_upperLimit[row] = 0.0F;
        info->cfm[row] = 0.0F;
    }

private:
    int m_Axes = 0;
    float m_Radius = 0.0F;
    float m_Bounce = 0.0F;
    // Stands in until the first SetStep, which PreStep makes before the solver runs.
    float m_Step = 1.0F / 60.0F;
    int m_BaseRows = 0;
    bool m_Active = false;
    // Found by getInfo1 and read by getInfo2 in the same solve, as are the row count, the active
    // flag, the outward speed and the direction.
    float m_Distance = 0.0F;
    float m_Outward = 0.0F;
    btVector3 m_Direction = btVector3(0, 0, 0);
};

// Bullet's spring constraint measures body B against body A in the frame (axis, normal, binormal):
// A is actor 0 (or the world), B actor 1. Soft limits (a limit with a spring) are not stops: past
// them a spring and damper pull back before each step.
class D6JointImpl : public JointOf<D6Joint, D6JointDesc>
{
public:
    using JointOf::JointOf;
    D6Joint* isD6Joint() override { return this; }
    // The target is kept in the descriptor as well, so it survives a rebuild of the constraint. A
    // target that is not finite is dropped silently, and on a broken joint it is stored without
    // effect.
    void setDriveOrientation(const Quat& orientation) override
    {
        if (!IsFinite(orientation))
            return;
        m_Desc.driveOrientation = orientation;
        ApplyDrives();
    }
    void setDrivePosition(const Vec3& position) override
    {
        if (!IsFinite(position))
            return;
        m_Desc.drivePosition = position;
        ApplyDrives();
    }
    void PreStep(float dt) override
    {
        m_AnchorA = WorldAnchor(0);
        KitD6Constraint* d6 = D6();
        if (d6 == nullptr)
            return;
        d6->SetStep(dt);
        // Bullet caches the frames, angles and axes that the code below reads. Without the refresh
        // they would be those of an earlier pose.
        d6->calculateTransforms();
        btRigidBody& a = d6->getRigidBodyA();
        btRigidBody& b = d6->getRigidBodyB();
        bool pushed = false;
        const int axes = LimitedLinearAxes();
        // MakeConstraint sets no radial stop when this spring is above zero, so the linear limit
        // is held either by that stop or by this spring, not by both.
        if (axes != 0 && m_Desc.linearLimit.spring > 0.0F)
        {
            const btVector3 offset = d6->LimitedOffset(axes);
            const float distance = offset.length();
            // At or inside the radius nothing is applied. The test on zero keeps the division
            // below valid for a radius of 0, which makes the spring act on any offset.
            if (distance > std::fabs(m_Desc.linearLimit.value) && distance > 0.0F)
            {
                const btVector3 n = offset / distance;
                const btVector3 rA = d6->getCalculatedTransformA().getOrigin() - a.getCenterOfMassPosition();
                const btVector3 rB = d6->getCalculatedTransformB().getOrigin() - b.getCenterOfMassPosition();
                const float speed = (b.getVelocityInLocalPoint(rB) - a.getVelocityInLocalPoint(rA)).dot(n);
                const float pull = m_Desc.linearLimit.spring * (distance - std::fabs(m_Desc.linearLimit.value)) +
                                   m_Desc.linearLimit.damping * speed;
                const btVector3 impulse = n * (pull * dt);
                b.applyImpulse(-impulse, rB);
                a.applyImpulse(impulse, rA);
                pushed = true;
            }
        }
        // Twist, swing 1, swing 2: Bullet's angles 0, 1, 2 about its axes.
        const JointLimitSoftDesc* lows[3] = {&m_Desc.twistLimit.low, &m_Desc.swing1Limit, &m_Desc.swing2Limit};
        // A swing has one limit used for both its sides, while the twist has separate ends, so
        // only the twist entry differs between the two tables.
        const JointLimitSoftDesc* highs[3] = {&m_Desc.twistLimit.high, &m_Desc.swing1Limit, &m_Desc.swing2Limit};
        const int motions[3] = {m_Desc.twistMotion, m_Desc.swing1Motion, m_Desc.swing2Motion};
        for (int i = 0; i < 3; ++i)
        {
            if (motions[i] != kD6MotionLimited)
                continue;
            // A swing limit of 0.5 stands for the range -0.5 to 0.5; the twist takes its two
            // values as they are.
            float low = i == 0 ? lows[i]->value : -std::fabs(lows[i]->value);
            float high = i == 0 ? highs[i]->value : std::fabs(highs[i]->value);
            const float angle = d6->getAngle(i);
            // Picks the end that was passed, whose own spring and damping are then used. Inside
            // the range there is none, and an end without a spring gets no impulse here.
            const JointLimitSoftDesc* limit = angle > high ? highs[i] : (angle < low ? lows[i] : nullptr);
            if (limit == nullptr || !(limit->spring > 0.0F))
                continue;
            const btVector3 axis = d6->getAxis(i);
            const float excess = angle > high ? angle - high : angle - low;
            const float speed = (b.getAngularVelocity() - a.getAngularVelocity()).dot(axis);
            const btVector3 impulse = axis * ((limit->spring * excess + limit->damping * speed) * dt);
            b.applyTorqueImpulse(-impulse);
            a.applyTorqueImpulse(impulse);
            pushed = true;
        }
        // The bodies are woken only when a limit was passed, so a joint resting inside its limits
        // lets them sleep.
        if (pushed)
            WakeActors();
    }

protected:
    bool Projection(int& mode, float& distance, float& angle) const override
    {
        mode = m_Desc.projectionMode;
        distance = m_Desc.projectionDistance;
        angle = m_Desc.projectionAngle;
        return true;
    }
    // Twist and swings as Bullet measures them: locked ones at 0, hard limits clamped; free motions
    // and soft limits (springs past them) stay as they are.
    bool AngularFrames(btQuaternion& actual, btQuaternion& allowed, btVector3& pivot0, btVector3& pivot1) const override
    {
        KitD6Constraint* d6 = D6();
        // The bodies may have moved since Bullet last measured, so its cached frames are refreshed
        // before use.
        d6->calculateTransforms();
        const btTransform& a = d6->getCalculatedTransformA();
        const btTransform& b = d6->getCalculatedTransformB();
        const btQuaternion frameA = a.getRotation();
        actual = b.getRotation();
        // Takes the rotation apart in the order in which it is put together again below. When no
        // angle is altered, the allowed orientation therefore equals the actual one and no
        // projection follows.
        btVector3 angles = EulerXYZ(frameA.inverse() * actual);
        float low[3], high[3];
        bool soft[3];
        const int motions[3] = {m_Desc.twistMotion, m_Desc.swing1Motion, m_Desc.swing2Motion};
        AngularLimits(low, high, soft);
        for (int i = 0; i < 3; ++i)
        {
            // A locked twist measured at 0.1 goes to 0, and a hard swing 2 limit of 0.5 brings 0.8
            // back to 0.5. The difference is what ProjectAngle sees as error.
            if (motions[i] == kD6MotionLocked)
                angles[i] = 0.0F;
            else if (motions[i] == kD6MotionLimited && !soft[i])
                angles[i] = std::clamp(angles[i], low[i], high[i]);
        }
        allowed = frameA * btQuaternion(btVector3(1, 0, 0), angles.x()) * btQuaternion(btVector3(0, 1, 0), angles.y()) *
                  btQuaternion(btVector3(0, 0, 1), angles.z());
        pivot0 = a.getOrigin();
        pivot1 = b.getOrigin();
        return true;
    }
    btVector3 LinearError() const override
    {
        KitD6Constraint* d6 = D6();
        d6->calculateTransforms();
        const btVector3 d = d6->getCalculatedTransformB().getOrigin() - d6->getCalculatedTransformA().getOrigin();
        btVector3 error(0, 0, 0);
        const int linear[3] = {m_Desc.xMotion, m_Desc.yMotion, m_Desc.zMotion};
        // A locked axis counts with its full offset, as its motion has no room at all.
        for (int i = 0; i < 3; ++i)
            if (linear[i] == kD6MotionLocked)
            {
                const btVector3 axis = d6->getCalculatedTransformA().getBasis().getColumn(i);
                error += axis * axis.dot(d);
            }
        const int axes = LimitedLinearAxes();
        if (axes != 0)
        {
            const btVector3 offset = d6->LimitedOffset(axes);
            const float distance = offset.length();
            const float radius = std::fabs(m_Desc.linearLimit.value);
            // Only the part beyond the sphere is added: an offset of length 5 with a radius of 4
            // is scaled by 1 - 4/5 = 0.2, leaving 1.
            if (distance > radius)
                error += offset * (1.0F - radius / distance);
        }
        return error;
    }
    btTypedConstraint* MakeConstraint() override
    {
        btTransform frames[2];
        // Twist is Bullet's angle 0, about x, so the joint axis goes into the first column.
        BodyFrames(frames, true);
        KitD6Constraint* d6 = new KitD6Constraint(BodyOf(0), BodyOf(1), frames[0], frames[1]);
        // Limited linear axes are the kit's sphere, not Bullet's per-axis stops.
        const int linear[3] = {m_Desc.xMotion, m_Desc.yMotion, m_Desc.zMotion};
        for (int i = 0; i < 3; ++i)
            SetMotion(*d6, i, linear[i] == kD6MotionLimited ? kD6MotionFree : linear[i], 0.0F, 0.0F, 0.0F);
        // A soft linear limit leaves m_Axes at 0, so no row is made for it and the spring in
        // PreStep does the work.
        if (!(m_Desc.linearLimit.spring > 0.0F))
            d6->SetRadialLimit(LimitedLinearAxes(), std::fabs(m_Desc.linearLimit.value), m_Desc.linearLimit.restitution);
        float low[3], high[3];
        bool soft[3];
        AngularLimits(low, high, soft);
        const int motions[3] = {m_Desc.twistMotion, m_Desc.swing1Motion, m_Desc.swing2Motion};
        const float bounces[3] = {std::max(m_Desc.twistLimit.low.restitution, m_Desc.twistLimit.high.restitution),
                                  m_Desc.swing1Limit.restitution, m_Desc.swing2Limit.restitution};
        // Indices 3 to 5 are Bullet's angular axes. A soft limit is passed on as free so that no
        // hard stop acts where the spring should give way.
        for (int i = 0; i < 3; ++i)
            SetMotion(*d6, 3 + i, soft[i] && motions[i] == kD6MotionLimited ? kD6MotionFree : motions[i], low[i], high[i],
                      bounces[i]);
        // Asks Bullet's stops on all six axes to take back 0.8 of their error in one step.
        for (int axis = 0; axis < 6; ++axis)
            d6->setParam(BT_CONSTRAINT_STOP_ERP, 0.8F, axis);
        m_AnchorA = WorldAnchor(0);
        // ApplyDrives reads the member and would do nothing while it is null. Build assigns the
        // same pointer again afterwards.
        m_Constraint = d6;
        ApplyDrives();
        return d6;
    }

private:
    KitD6Constraint* D6() const { return static_cast<KitD6Constraint*>(m_Constraint); }
    // Twist, swing 1 and swing 2 (Bullet's angles 0, 1, 2): the range of each limit and whether it
    // is soft (a spring past it rather than a stop).
    void AngularLimits(float (&low)[3], float (&high)[3], bool (&soft)[3]) const
    {
        low[0] = std::min(m_Desc.twistLimit.low.value, m_Desc.twistLimit.high.value);
        high[0] = std::max(m_Desc.twistLimit.low.value, m_Desc.twistLimit.high.value);
        soft[0] = m_Desc.twistLimit.low.spring > 0.0F || m_Desc.twistLimit.high.spring > 0.0F;
        // The middle angle of Bullet's measure stays short of a right angle.
        high[1] = std::min(std::fabs(m_Desc.swing1Limit.value), SIMD_HALF_PI - 0.01F);
        // Only swing 1 is cut short: a value of 2.0 becomes about 1.56, giving -1.56 to 1.56,
        // while swing 2 keeps its 2.0.
        low[1] = -high[1];
        soft[1] = m_Desc.swing1Limit.spring > 0.0F;
        high[2] = std::fabs(m_Desc.swing2Limit.value);
        low[2] = -high[2];
        soft[2] = m_Desc.swing2Limit.spring > 0.0F;
    }
    int LimitedLinearAxes() const
    {
        // The bits are those SetRadialLimit and LimitedOffset expect, bit i for axis i: x and z
        // limited give 1 + 4 = 5.
        return (m_Desc.xMotion == kD6MotionLimited ? 1 : 0) | (m_Desc.yMotion == kD6MotionLimited ? 2 : 0) |
               (m_Desc.zMotion == kD6MotionLimited ? 4 : 0);
    }
    // Bullet reads equal limits as locked and a lower limit above the upper one as free, which is
    // why free is written as 1 and -1. The range and bounce matter only for a limited motion, so
    // callers may pass zeros for the others.
    static void SetMotion(btGeneric6DofSpring2Constraint& d6, int index, int motion, float low, float high, float bounce)
    {
        if (motion == kD6MotionLocked)
            d6.setLimit(index, 0.0F, 0.0F);
        else if (motion == kD6MotionLimited)
        {
            d6.setLimit(index, std::min(low, high), std::max(low, high));
            d6.setBounce(index, bounce);
        }
        else
            d6.setLimit(index, 1.0F, -1.0F);
    }
    static void SetDrive(btGeneric6DofSpring2Constraint& d6, int index, const JointDriveDesc& drive, float target, float velocity)
    {
        const bool position = (drive.driveType & kD6DrivePosition) != 0 && drive.spring > 0.0F;
        // Called with false as well, so a drive that was on before is switched off when the drives
        // are applied again; the motor below is handled the same way.
        d6.enableSpring(index, position);
        if (position)
        {
            d6.setStiffness(index, drive.spring);
            d6.setDamping(index, drive.damping);
            d6.setEquilibriumPoint(index, target);
        }
        // A velocity drive reaches its target with the force it may use.
        const bool motor = (drive.driveType & kD6DriveVelocity) != 0 && drive.damping > 0.0F;
        d6.enableMotor(index, motor);
        if (motor)
        {
            d6.setTargetVelocity(index, velocity);
            d6.setMaxMotorForce(index, drive.forceLimit);
        }
    }
    void ApplyDrives()
    {
        btGeneric6DofSpring2Constraint* d6 = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint);
        // MakeConstraint reaches this with the constraint set, but the setters may come when the
        // joint is broken. The new targets then stay in the descriptor only.
        if (d6 == nullptr)
            return;
        const Vec3& p = m_Desc.drivePosition;
        const Vec3& v = m_Desc.driveLinearVelocity;
        SetDrive(*d6, 0, m_Desc.xDrive, p.x, v.x);
        SetDrive(*d6, 1, m_Desc.yDrive, p.y, v.y);
        SetDrive(*d6, 2, m_Desc.zDrive, p.z, v.z);
        // Normalised because a caller's quaternion need only be finite. The three angles become
        // the targets of the position drives.
        const btVector3 angles = EulerXYZ(ToBt(m_Desc.driveOrientation).normalized());
        const Vec3& w = m_Desc.driveAngularVelocity;
        const bool slerp = (m_Desc.flags & kD6SlerpDrive) != 0;
        // With the slerp flag one drive serves all three angular axes; otherwise the twist has its
        // own and the two swings share one.
        SetDrive(*d6, 3, slerp ? m_Desc.slerpDrive : m_Desc.twistDrive, angles.x(), w.x);
        SetDrive(*d6, 4, slerp ? m_Desc.slerpDrive : m_Desc.swingDrive, angles.y(), w.y);
        SetDrive(*d6, 5, slerp ? m_Desc.slerpDrive : m_Desc.swingDrive, angles.z(), w.z);
        // A sleeping body would not follow a new target until something else woke it.
        WakeActors();
    }
};
} // namespace

// ---- Descriptions ------------------------------------------------------------------------------

bool JointDesc::isValid() const
{
    // Also refuses two empty slots, which would join the world to itself.
    if (actor[0] == actor[1])
        return false;
    // At least one side moves.
    const bool dynamic0 = actor[0] != nullptr && actor[0]->isDynamic();
    const bool dynamic1 = actor[1] != nullptr && actor[1]->isDynamic();
    if (!dynamic0 && !dynamic1)
        return false;
    // The axis must have a direction, but a zero normal is accepted because Orthonormal finds a
    // replacement for it.
    for (int i = 0; i < 2; ++i)
        if (!IsFinite(localAnchor[i]) || !IsFinite(localAxis[i]) || !IsFinite(localNormal[i]) || !NonZero(localAxis[i]))
            return false;
    // Infinite limits pass and mean an unbreakable joint; NaN fails.
    return maxForce > 0.0F && maxTorque > 0.0F;
}

bool RevoluteJointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    // The limit, motor and spring values are checked even while their flags are off, so switching
    // a flag on later needs no other fields repaired.
    if (!Finite(limit.low.value) || !Finite(limit.high.value) || limit.low.value > limit.high.value)
        return false;
    for (const JointLimitDesc* end : {&limit.low, &limit.high})
        if (!(end->restitution >= 0.0F && end->restitution <= 1.0F) || !(end->hardness >= 0.0F && end->hardness <= 1.0F))
            return false;
    return motor.maxForce >= 0.0F && !std::isnan(motor.velTarget) && spring.spring >= 0.0F && spring.damper >= 0.0F &&
           Finite(spring.targetValue) && projectionDistance >= 0.0F && projectionAngle >= 0.0F;
}

bool DistanceJointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    // The two distances are compared only when both ends are enabled: a minimum of 5 with a
    // maximum of 2 is accepted if just one of them is in use.
    return minDistance >= 0.0F && maxDistance >= 0.0F && Finite(minDistance) && Finite(maxDistance) &&
           ((flags & (kDistanceMinEnabled | kDistanceMaxEnabled)) != (kDistanceMinEnabled | kDistanceMaxEnabled) ||
            minDistance <= maxDistance) &&
           spring.spring >= 0.0F && spring.damper >= 0.0F;
}

bool D6JointDesc::isValid() const
{
    if (!JointDesc::isValid())
        return false;
    for (int motion : {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion})
        if (!ValidMotion(motion))
            return false;
    // These general checks cover each limit whatever the motions are; the angle ranges below apply
    // only to motions that are limited.
    for (const JointLimitSoftDesc* limit : {&linearLimit, &swing1Limit, &swing2Limit, &twistLimit.low, &twistLimit.high})
        if (!ValidLimit(*limit))
            return false;
    if (twistMotion == kD6MotionLimited &&
        (twistLimit.low.value < -SIMD_PI || twistLimit.high.value > SIMD_PI || twistLimit.low.value > twistLimit.high.value))
        return false;
    if ((swing1Motion == kD6MotionLimited && !(swing1Limit.value >= 0.0F && swing1Limit.value <= SIMD_PI)) ||
        (swing2Motion == kD6MotionLimited && !(swing2Limit.value >= 0.0F && swing2Limit.value <= SIMD_PI)))
        return false;
    // All six drives have to be valid, including those that the slerp flag or a locked motion
    // leaves idle.
    for (const JointDriveDesc* drive : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (!ValidDrive(*drive))
            return false;
    // The slerp drive turns about every axis.
    if ((flags & kD6SlerpDrive) != 0 &&
        (swing1Motion == kD6MotionLocked || swing2Motion == kD6MotionLocked || twistMotion == kD6MotionLocked))
        return false;
    return IsFinite(drivePosition) && IsFinite(driveOrientation) && IsFinite(driveLinearVelocity) && IsFinite(driveAngularVelocity) &&
           projectionDistance >= 0.0F && projectionAngle >= 0.0F && Finite(gearRatio);
}

// ---- Scene -------------------------------------------------------------------------------------

namespace
{
template<class Impl, class Desc>
JointImpl* MakeJoint(SceneImpl& scene, const JointDesc& desc)
{
    // The type promises the kind's own description.
    const Desc& own = static_cast<const Desc&>(desc);
    if (!own.isValid())
        return nullptr;
    // Validation comes before the construction because the constructor already registers the joint
    // with its actors. Build follows once the object is complete and its virtual methods reach the
    // kind's own versions.
    Impl* joint = new Impl(scene, own);
    joint->Build();
    return joint;
}
} // namespace

JointImpl* CreateJointImpl(SceneImpl& scene, const JointDesc& desc)
{
    switch (desc.type())
    {
        case kJointRevolute:
            return MakeJoint<RevoluteJointImpl, RevoluteJointDesc>(scene, desc);
        case kJointDistance:
            return MakeJoint<DistanceJointImpl, DistanceJointDesc>(scene, desc);
        case kJointD6:
            return MakeJoint<D6JointImpl, D6JointDesc>(scene, desc);
    }
    // An unknown type ends like an invalid descriptor, with null, and createJoint reports both
    // with one message.
    return nullptr;
}

JointImpl* JointImplOf(Joint& joint)
{
    // The public interface and JointImpl are separate bases of the same object, so getting from
    // one to the other takes a dynamic_cast. It gives null for a joint that is not one of these
    // implementations.
    return dynamic_cast<JointImpl*>(&joint);
}

Joint* SceneImpl::createJoint(const JointDesc& desc)
{
    // The descriptor's isValid knows nothing of scenes, so foreign actors are refused here, before
    // a constraint could link bodies of different worlds.
    for (Actor* actor : desc.actor)
        if (actor != nullptr && &static_cast<ActorImpl*>(actor)->OwnerScene() != this)
        {
            KitError(kErrorInvalidParameter, "createJoint: an actor of another scene");
            return nullptr;
        }
    JointImpl* joint = CreateJointImpl(*this, desc);
    if (joint == nullptr)
    {
        KitError(kErrorInvalidParameter, "Joint descriptor is invalid");
        return nullptr;
    }
    // The scene owns the joint from here until releaseJoint deletes it.
    m_Joints.push_back(joint);
    return &joint->Interface();
}

void SceneImpl::releaseJoint(Joint& joint)
{
    JointImpl* impl = JointImplOf(joint);
    auto it = std::find(m_Joints.begin(), m_Joints.end(), impl);
    // A failed cast gives null, which is refused here along with joints of other scenes; nothing
    // has been changed by then.
    if (impl == nullptr || it == m_Joints.end())
    {
        KitError(kErrorInvalidOperation, "releaseJoint: the joint is not in this scene");
        return;
    }
    m_Joints.erase(it);
    // Recorded breaks still point at the joint and would be left dangling by the delete.
    ForgetJoint(*impl);
    delete impl;
}

void SceneImpl::ForgetJoint(JointImpl& joint)
{
    // The entries are emptied, not removed, so the list keeps its length and impulses. Whoever
    // reads it must expect a null joint.
    for (JointBreak& broken : m_JointBreaks)
        if (broken.joint == &joint)
            broken.joint = nullptr;
}

void SceneImpl::CheckJointBreaks(float dt)
{
    // Broken joints stay in the list until released, but CheckBreak returns false for them, so a
    // break is recorded once.
    for (JointImpl* joint : m_Joints)
    {
        float impulse = 0.0F;
        if (joint->CheckBreak(dt, impulse))
            m_JointBreaks.push_back(JointBreak{joint, impulse});
    }
}

void ActorImpl::RemoveJoint(JointImpl* joint)
{
    // A joint that is not in the list is ignored, so calling this twice does no harm.
    auto it = std::find(m_Joints.begin(), m_Joints.end(), joint);
    if (it != m_Joints.end())
        m_Joints.erase(it);
}
} // namespace PhysicsKit
