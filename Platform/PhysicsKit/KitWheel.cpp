// Wheel shapes: before each step a ray from the shape's pose down its -y axis finds the ground
// within the suspension travel plus the radius; the suspension spring and damper push the body up
// at the contact, and the tire curves push against the slip along the wheel's forward (z) and side
// (x) directions, turned about y by the steer angle. The axle is a rim of the wheel's mass: the motor
// torque drives it, the brake torque holds it back and the tire's longitudinal force, from the slip
// between the rim and the ground, couples it to the body.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// The closest solid shape of another actor.
class WheelRay : public btCollisionWorld::ClosestRayResultCallback
{
public:
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), m_Own(own)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_Own && ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject* m_Own;
};

// The mass a push along the direction at the arm meets.
float EffectiveMass(const btRigidBody& body, const btVector3& arm, const btVector3& direction)
{
    if (body.getInvMass() <= 0.0F)
        return 0.0F;
    const btVector3 turn = arm.cross(direction);
    const float inverse = body.getInvMass() + turn.dot(body.getInvInertiaTensorWorld() * turn);
    return inverse > 0.0F ? 1.0F / inverse : 0.0F;
}
} // namespace

void ShapeImpl::setSuspensionTravel(float travel)
{
    if (!std::isfinite(travel) || !(travel >= 0.0F))
    {
        KitError(kErrorInvalidParameter, "WheelShape::setSuspensionTravel: invalid travel");
        return;
    }
    m_Wheel.suspensionTravel = travel;
}

void ShapeImpl::setSuspension(const SpringDesc& spring)
{
    if (!(spring.spring >= 0.0F) || !(spring.damper >= 0.0F) || !std::isfinite(spring.targetValue))
    {
        KitError(kErrorInvalidParameter, "WheelShape::setSuspension: invalid spring");
        return;
    }
    m_Wheel.suspension = spring;
}

void ShapeImpl::setLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    if (!function.isValid())
    {
        KitError(kErrorInvalidParameter, "WheelShape::setLongitudalTireForceFunction: invalid function");
        return;
    }
    m_Wheel.longitudalTireForceFunction = function;
}

void ShapeImpl::setLateralTireForceFunction(const TireFunctionDesc& function)
{
    if (!function.isValid())
    {
        KitError(kErrorInvalidParameter, "WheelShape::setLateralTireForceFunction: invalid function");
        return;
    }
    m_Wheel.lateralTireForceFunction = function;
}

void ShapeImpl::setInverseWheelMass(float inverseMass)
{
    if (!std::isfinite(inverseMass) || !(inverseMass > 0.0F))
    {
        KitError(kErrorInvalidParameter, "WheelShape::setInverseWheelMass: invalid value");
        return;
    }
    m_Wheel.inverseWheelMass = inverseMass;
}

void ShapeImpl::setAxleSpeed(float speed)
{
    if (std::isfinite(speed))
        m_AxleSpeed = speed;
}

void ShapeImpl::SetTorque(float& field, float torque, bool negativeAllowed, const char* refusal)
{
    if (!std::isfinite(torque) || (!negativeAllowed && !(torque >= 0.0F)))
    {
        KitError(kErrorInvalidParameter, refusal);
        return;
    }
    // A torque acts on a sleeping car too.
    if (torque != field)
        m_Actor.wakeUp(kDefaultWakeCounter);
    field = torque;
}

void ShapeImpl::setMotorTorque(float torque)
{
    SetTorque(m_Wheel.motorTorque, torque, true, "WheelShape::setMotorTorque: invalid torque");
}

void ShapeImpl::setBrakeTorque(float torque)
{
    SetTorque(m_Wheel.brakeTorque, torque, false, "WheelShape::setBrakeTorque: invalid torque");
}

void ShapeImpl::setSteerAngle(float angle)
{
    if (!std::isfinite(angle))
    {
        KitError(kErrorInvalidParameter, "WheelShape::setSteerAngle: invalid angle");
        return;
    }
    m_Wheel.steerAngle = angle;
}

Shape* ShapeImpl::getContact(WheelContactData& contact) const
{
    if (!m_WheelHit)
    {
        contact = WheelContactData();
        return nullptr;
    }
    contact = m_Contact;
    return m_Contact.otherShape;
}

bool ShapeImpl::FindWheelGround()
{
    m_WheelHit = false;
    if (!IsWheel())
        return false;
    const btTransform world = WorldTransform();
    const btVector3 down = -world.getBasis().getColumn(1);
    const float reach = m_Wheel.suspensionTravel + m_Dimensions.x();
    const btVector3 from = world.getOrigin();
    const btVector3 to = from + down * reach;
    WheelRay ray(from, to, m_Actor.Body());
    m_Actor.OwnerScene().World().rayTest(from, to, ray);
    if (!ray.hasHit())
        return false;
    m_WheelHit = true;
    m_HitPoint = ray.m_hitPointWorld;
    m_HitNormal = ray.m_hitNormalWorld;
    m_HitDistance = ray.m_closestHitFraction * reach;
    m_HitObject = ray.m_collisionObject;
    return true;
}

float ShapeImpl::DriveRim(float dt) const
{
    const float radius = m_Dimensions.x();
    float rim = m_AxleSpeed * radius;
    if (radius <= 0.0F)
        return rim;
    rim += m_Wheel.motorTorque / radius * m_Wheel.inverseWheelMass * dt;
    const float brake = m_Wheel.brakeTorque / radius * m_Wheel.inverseWheelMass * dt;
    return std::fabs(rim) <= brake ? 0.0F : rim - std::copysign(brake, rim);
}

void ShapeImpl::StepWheel(float dt, int wheelsInContact)
{
    if (!m_WheelHit)
    {
        // In the air the axle turns under its motor and brake alone.
        m_AxleSpeed = m_Dimensions.x() > 0.0F ? DriveRim(dt) / m_Dimensions.x() : 0.0F;
        m_Contact = WheelContactData();
        return;
    }
    btRigidBody& body = *m_Actor.Body();
    const btTransform world = WorldTransform();
    const btVector3 up = world.getBasis().getColumn(1);
    const float steerCos = std::cos(m_Wheel.steerAngle);
    const float steerSin = std::sin(m_Wheel.steerAngle);
    const btVector3 forward = world.getBasis().getColumn(2) * steerCos + world.getBasis().getColumn(0) * steerSin;
    const btVector3 side = world.getBasis().getColumn(0) * steerCos - world.getBasis().getColumn(2) * steerSin;
    const float radius = m_Dimensions.x();
    const float travel = m_Wheel.suspensionTravel;
    // Compression from full extension; past the travel the spring keeps pushing.
    const float compression = travel + radius - m_HitDistance;
    const btVector3 arm = m_HitPoint - body.getCenterOfMassPosition();
    btVector3 velocity = body.getVelocityInLocalPoint(arm);
    btRigidBody* ground = const_cast<btRigidBody*>(btRigidBody::upcast(m_HitObject));
    btVector3 groundArm(0, 0, 0);
    if (ground != nullptr && ground->getInvMass() > 0.0F)
    {
        groundArm = m_HitPoint - ground->getCenterOfMassPosition();
        velocity -= ground->getVelocityInLocalPoint(groundArm);
    }
    else
        ground = nullptr;
    const float compressionSpeed = -velocity.dot(up);
    const SpringDesc& spring = m_Wheel.suspension;
    // The damper never more than stops the compression in the step (a stiff damper on a light
    // body would otherwise push it back and forth).
    const int sharing = std::max(wheelsInContact, 1);
    const float stopCompression = std::fabs(compressionSpeed) * EffectiveMass(body, arm, up) / (dt * float(sharing));
    const float damping = std::clamp(spring.damper * compressionSpeed, -stopCompression, stopCompression);
    const float load = std::max(spring.spring * (compression - spring.targetValue * travel) + damping, 0.0F);

    // The rim: the motor drives it, then either the brake holds it still (what the tire does to it
    // in the step is taken by the brake as far as the brake reaches) or it turns, braked, and the
    // tire evens it with the ground. The tire pushes the body forward when the rim is faster than
    // the ground, never more than evens the two out within the step.
    const float inverseWheelMass = m_Wheel.inverseWheelMass;
    const float forwardSpeed = velocity.dot(forward);
    const float bodyShare = EffectiveMass(body, arm, forward) / float(sharing);
    const float bodyInverse = bodyShare > 0.0F ? 1.0F / bodyShare : 0.0F;
    float rim = m_AxleSpeed * radius;
    float brake = 0.0F;
    if (radius > 0.0F)
    {
        rim += m_Wheel.motorTorque / radius * inverseWheelMass * dt;
        brake = m_Wheel.brakeTorque / radius * inverseWheelMass * dt;
    }
    const bool held = std::fabs(rim) <= brake;
    if (held)
    {
        brake -= std::fabs(rim);
        rim = 0.0F;
    }
    else
    {
        rim -= std::copysign(brake, rim);
        brake = 0.0F;
    }
    const float longitudinalSlip = forwardSpeed - rim;
    const float evenOut = std::fabs(longitudinalSlip) / (dt * ((held ? 0.0F : inverseWheelMass) + bodyInverse));
    const float longitudinal = std::clamp(-m_Wheel.longitudalTireForceFunction.hermiteEval(longitudinalSlip), -evenOut, evenOut);
    // The ground pushes the rim the other way; a holding brake takes what it can of that.
    const float kick = -longitudinal * inverseWheelMass * dt;
    rim += std::fabs(kick) <= brake ? 0.0F : kick - std::copysign(brake, kick);
    m_AxleSpeed = radius > 0.0F ? rim / radius : 0.0F;

    const float lateralSlip = velocity.dot(side);
    float lateral = -m_Wheel.lateralTireForceFunction.hermiteEval(lateralSlip);
    // No more than stops the slip in this step, shared among the wheels on the ground.
    const float stop = std::fabs(lateralSlip) * EffectiveMass(body, arm, side) / (dt * float(sharing));
    lateral = std::clamp(lateral, -stop, stop);

    // Applied once every wheel of the body has seen the same velocities.
    m_PendingImpulse = (up * load + side * lateral + forward * longitudinal) * dt;
    m_PendingArm = arm;
    m_PendingGround = ground;
    m_PendingGroundArm = groundArm;
    m_Contact.contactPoint = FromBt(m_HitPoint);
    m_Contact.contactNormal = FromBt(m_HitNormal);
    m_Contact.contactForce = load;
    m_Contact.contactPosition = m_HitDistance;
    m_Contact.longitudalSlip = longitudinalSlip;
    m_Contact.lateralSlip = lateralSlip;
    const ActorImpl* other = static_cast<const ActorImpl*>(m_HitObject->getUserPointer());
    m_Contact.otherShape = nullptr;
    if (other != nullptr && other->getNbShapes() != 0)
        m_Contact.otherShape = other->getShapes()[0];
}

void ShapeImpl::ApplyWheelImpulse()
{
    if (!m_WheelHit)
        return;
    m_Actor.Body()->applyImpulse(m_PendingImpulse, m_PendingArm);
    if (m_PendingGround != nullptr)
    {
        m_PendingGround->activate(true);
        m_PendingGround->applyImpulse(-m_PendingImpulse, m_PendingGroundArm);
    }
}

void SceneImpl::StepWheels(float dt)
{
    for (ActorImpl* actor : m_Actors)
    {
        if (!actor->HasWheels() || !actor->IsSimulatedBody() || !actor->Body()->isActive())
            continue;
        int inContact = 0;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
            if (static_cast<ShapeImpl*>(actor->getShapes()[i])->FindWheelGround())
                ++inContact;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            ShapeImpl* shape = static_cast<ShapeImpl*>(actor->getShapes()[i]);
            if (shape->IsWheel())
                shape->StepWheel(dt, inContact);
        }
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            ShapeImpl* shape = static_cast<ShapeImpl*>(actor->getShapes()[i]);
            if (shape->IsWheel())
                shape->ApplyWheelImpulse();
        }
    }
}
} // namespace PhysicsKit
