/*
 * Holds what the joint kinds share: the stored settings, both bodies' frames and the life of the
 * one kit joint in m_Joint. A derived Create fills a descriptor of its kind, FinalizeCreateImpl
 * adds the actors, break limits and frames, and CreateOrLoad loads it into the live joint or makes
 * a new one. Anchor, axis and collision edits take a shorter path: save the live joint's
 * descriptor, change part of it, load it back. FinalizeCreateImpl must run before CreateOrLoad,
 * since it drops a joint whose bodies have changed.
 */
#include "Runtime/Dynamics/Joint.h"

#include <cfloat>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::Joint;

IMPLEMENT_CLASS(Joint)

float JointDegreesToRadians(float degrees)
{
    // For example, 90 degrees is 0.25 of a turn, which gives about 1.5708.
    const float pi = 3.14159274F;
    return degrees / 360.0F * 2.0F * pi;
}

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kSettingsFieldMask);
    transfer.Transfer(damper, "damper", kSettingsFieldMask);
    transfer.Transfer(targetPosition, "targetPosition", kSettingsFieldMask);
}
// The template's body is in this file, so the forms used elsewhere are instantiated here. There is
// none for the remap pass, as a spring holds no references.
template void JointSpring::Transfer(StreamedBinaryRead<false>&);
template void JointSpring::Transfer(StreamedBinaryWrite<false>&);
template void JointSpring::Transfer(ProxyTransfer&);

namespace Quarn
{
// Infinite break limits mean a joint that doesn't break; FinalizeCreateImpl turns them into the
// largest finite float for the kit.
Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Joint(nullptr)
    , m_AutoConfigureConnectedAnchor(true)
    , m_Anchor(0.0F, 0.0F, 0.0F)
    , m_ConnectedAnchor(0.0F, 0.0F, 0.0F)
    , m_Axis(1.0F, 0.0F, 0.0F)
    , m_DidSetupAxes(false)
    , m_BreakForce(INFINITY)
    , m_BreakTorque(INFINITY)
    , m_EnableCollision(false)
{
}

Joint::~Joint()
{
    // The kit joint carries this component's address as user data, so it must not outlive the
    // component.
    Cleanup();
}

// ---- Stored form -------------------------------------------------------------------------------

template<class TransferFunction>
void Joint::JointTransferConnectedBody(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // The one object reference of a joint, and so the one field here that a remap pass must visit.
    // The fragments below skip their plain values in that pass.
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kSettingsFieldMask);
}

template<class TransferFunction>
void Joint::JointTransferPre(TransferFunction& transfer)
{
    JointTransferConnectedBody(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Anchor, "m_Anchor", kSettingsFieldMask);
        transfer.Transfer(m_Axis, "m_Axis", kSettingsFieldMask);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kSettingsFieldMask);
        // The flag before this is a single byte; the padding puts the vector that follows on an
        // aligned offset. Reading and writing share this code, so a change of order or padding
        // changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kSettingsFieldMask);
    }
}

// For kinds without a stored axis, such as SpringJoint: the same layout as JointTransferPre with
// m_Axis left out. After a load m_Axis keeps the value it had, (1, 0, 0) from the constructor.
template<class TransferFunction>
void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    JointTransferConnectedBody(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Anchor, "m_Anchor", kSettingsFieldMask);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kSettingsFieldMask);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kSettingsFieldMask);
    }
}

// A derived Transfer calls this after its own fields, since the break limits and the collision
// flag end the stored data.
template<class TransferFunction>
void Joint::JointTransferPost(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
        // The last byte of every joint: no alignment follows.
        transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    }
}

// The fragments are templates defined here but called from the derived joints' own files. A
// further kind of transfer used there needs a line in this macro, or linking fails.
#define QUARN_INSTANTIATE_JOINT_FRAGMENT(Name) \
    template void Joint::Name(StreamedBinaryRead<false>&); \
    template void Joint::Name(StreamedBinaryWrite<false>&); \
    template void Joint::Name(RemapPPtrTransfer&); \
    template void Joint::Name(ProxyTransfer&);
QUARN_INSTANTIATE_JOINT_FRAGMENT(JointTransferConnectedBody)
QUARN_INSTANTIATE_JOINT_FRAGMENT(JointTransferPre)
QUARN_INSTANTIATE_JOINT_FRAGMENT(JointTransferPreNoAxis)
QUARN_INSTANTIATE_JOINT_FRAGMENT(JointTransferPost)

// ---- Life cycle --------------------------------------------------------------------------------

bool Joint::IsActiveGameObject() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // On a live joint Create reloads the settings, so loading new values over an active component
    // works too. An inactive game object holds no kit joint.
    if (IsActiveGameObject())
        Create();
    else
        Cleanup();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    // The kit joint goes first, while the component is still in its active state.
    Cleanup();
    Super::Deactivate(operation);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    const Rigidbody* connected = m_ConnectedBody;
    // A body can't be joined to itself. Such a reference is cleared, and the joint then ties the
    // body to the world.
    if (connected != nullptr && GetGameObjectPtr() != nullptr && connected == GetGameObject().QueryComponent<Rigidbody>())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    // Puts the anchor at the top of the object's local bounds, with x and z at zero: a centre y of
    // 0.5 and an extent y of 1 give (0, 1.5, 0). Without a game object or bounds it is the origin.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
        m_Anchor = Vector3f(0.0F, bounds.GetCenter().y + bounds.GetExtent().y, 0.0F);
    else
        m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    m_ConnectedAnchor = Vector3f(0.0F, 0.0F, 0.0F);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
}

void Joint::Cleanup()
{
    if (m_Joint == nullptr)
        return;
    // The scene is asked of the joint itself, so the release goes to the scene that holds it.
    // Clearing m_Joint makes a second call harmless and tells FinalizeCreateImpl to compute the
    // frames afresh.
    PhysicsKit::Scene& scene = m_Joint->getScene();
    scene.releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

// ---- Setters -----------------------------------------------------------------------------------

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Without a live joint this does nothing more, and the stored axis is used by the next Create.
    ApplySetupAxesToDesc(kSetupAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplySetupAxesToDesc(kSetupAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // With automatic configuration on, a live joint's connected anchor is worked out again from
    // m_Anchor here and replaces the value just stored.
    ApplySetupAxesToDesc(kSetupAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    // Switching it on recomputes m_ConnectedAnchor on a live joint; switching it off keeps the
    // last computed value.
    ApplySetupAxesToDesc(kSetupAll);
}

void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
}

void Joint::UpdateIfLive()
{
    // Leaves an inactive or failed joint alone. On a live one Create loads the changed settings
    // into the same kit joint as long as the bodies stay the same.
    if (m_Joint != nullptr)
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    UpdateIfLive();
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    UpdateIfLive();
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // Tests for an active object rather than a live joint, so a new body also gives a joint that
    // couldn't be made before another try.
    if (IsActiveGameObject())
        Create();
}

// ---- Frames ------------------------------------------------------------------------------------

Transform* Joint::ConnectedTransform() const
{
    // A reference to an object of another class resolves to no body: the world.
    Rigidbody* body = m_ConnectedBody;
    // Null stands for the world. An inactive body still gives its transform here; SetupAxes makes
    // that distinction itself.
    return body != nullptr && body->GetGameObjectPtr() != nullptr ? &body->GetGameObject().GetComponentTransform() : nullptr;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    // An axis of nearly zero length has no direction, so the x axis takes its place; m_Axis itself
    // is left as it is.
    Vector3f localAxis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    anchor = transform.TransformPoint(m_Anchor);
    // Gives a normal at right angles to the axis: axis (1, 0, 0) and anchor (0, 2, 0) give (0, 0,
    // 2), of length 1 after the next step. With the anchor at zero or along the axis the product
    // is zero, and the normal is up to OrthoNormalize.
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalize(&localAxis, &localNormal);
    axis = transform.TransformDirection(localAxis);
    normal = transform.TransformDirection(localNormal);
}

Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Transform* connected = ConnectedTransform();
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().GetComponentTransform().TransformPoint(m_Anchor);
        if (connected != nullptr)
        {
            // Stores the same world point in the connected body's space. With no rotation or
            // scale, a world point of (5, 1, 0) and a body at (2, 0, 0) give (3, 1, 0).
            m_ConnectedAnchor = connected->InverseTransformPoint(world);
            return connected->TransformPoint(m_ConnectedAnchor);
        }
        m_ConnectedAnchor = world;
        return world;
    }
    // Without a connected body the stored anchor is already a world position.
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupAxes(PhysicsKit::JointDesc& desc, int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    // Runs whatever the flags say, so with automatic configuration on m_ConnectedAnchor is
    // refreshed even when just the axes are asked for.
    const Vector3f connectedAnchor = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& own = GetGameObject().GetComponentTransform();
    // The world offset from the body's position is turned into the body's frame as a direction
    // instead of using m_Anchor directly, as m_Anchor is in the transform's own space.
    if ((flags & kSetupAnchors) != 0)
        desc.localAnchor[0] = ToKit(own.InverseTransformDirection(anchor - own.GetPosition()));
    if ((flags & kSetupAxes) != 0)
    {
        desc.localNormal[0] = ToKit(own.InverseTransformDirection(normal));
        desc.localAxis[0] = ToKit(own.InverseTransformDirection(axis));
    }
    // An inactive connected body joins the world (FinalizeCreateImpl): its slot takes world frames.
    const Transform* connected = ConnectedTransform();
    if (connected != nullptr && !connected->GetGameObject().IsActive())
        connected = nullptr;
    if (connected != nullptr)
    {
        if ((flags & kSetupAnchors) != 0)
            desc.localAnchor[1] = ToKit(connected->InverseTransformDirection(connectedAnchor - connected->GetPosition()));
        if ((flags & kSetupAxes) != 0)
        {
            desc.localAxis[1] = ToKit(connected->InverseTransformDirection(axis));
            desc.localNormal[1] = ToKit(connected->InverseTransformDirection(normal));
        }
    }
    else
    {
        // The world has no frame of its own, so world values go in unchanged.
        if ((flags & kSetupAnchors) != 0)
            desc.localAnchor[1] = ToKit(connectedAnchor);
        if ((flags & kSetupAxes) != 0)
        {
            desc.localAxis[1] = ToKit(axis);
            desc.localNormal[1] = ToKit(normal);
        }
    }
}

bool Joint::FinalizeCreateImpl(PhysicsKit::JointDesc& desc, bool swapBodies)
{
    const int own = swapBodies ? 1 : 0;
    const int other = 1 - own;
    Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
    if (body != nullptr)
    {
        // The body may not have its actor yet, or may lag behind its transform. Both are settled
        // before the actor is read and the frames are computed.
        body->Create(true);
        body->FetchPoseFromTransform();
    }
    PhysicsKit::Actor* ownActor = body != nullptr ? body->GetActor() : nullptr;
    if (ownActor == nullptr)
    {
        // Nothing to join: no kit joint rather than one on a missing body.
        Cleanup();
        ErrorStringObject(std::string(GetClassName()) + " requires a Rigidbody on its game object to function.", GetInstanceID());
        return false;
    }
    // Just positive infinity is replaced; other values pass unchanged.
    desc.maxForce = std::isinf(m_BreakForce) && m_BreakForce > 0.0F ? FLT_MAX : m_BreakForce;
    desc.maxTorque = std::isinf(m_BreakTorque) && m_BreakTorque > 0.0F ? FLT_MAX : m_BreakTorque;
    desc.userData = this;
    if (m_EnableCollision)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);
    // Must be compared before the next line overwrites the slot. For a simulating joint the
    // descriptor holds the actors it was saved with.
    const bool ownChanged = desc.actor[own] != ownActor;
    desc.actor[own] = ownActor;

    PhysicsKit::Actor* connectedActor = nullptr;
    Rigidbody* connected = m_ConnectedBody;
    // An inactive or missing connected body leaves the actor null, which joins to the world.
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObject().IsActive())
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        connectedActor = connected->GetActor();
    }
    // A change of either actor drops the live joint, so CreateOrLoad makes a new one between the
    // right bodies.
    if (desc.actor[other] != connectedActor)
    {
        desc.actor[other] = connectedActor;
        Cleanup();
    }
    else if (ownChanged)
        Cleanup();
    // A live joint with the same bodies keeps its saved frames. Computing them again from poses
    // that have since moved could shift the joint when, say, just a break limit changes.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, kSetupAll);
        m_DidSetupAxes = true;
    }
    return true;
}

// ---- The kit joint -----------------------------------------------------------------------------

bool Joint::IsSimulating() const
{
    return m_Joint != nullptr && m_Joint->getState() == PhysicsKit::kJointStateSimulating;
}

void Joint::SaveKitDesc(PhysicsKit::JointDesc& desc) const
{
    if (m_Joint == nullptr)
        return;
    // The type picks the matching cast. If the live joint is of another kind, the descriptor stays
    // as it was. A new kind needs a case here and in LoadKitDesc.
    switch (desc.type())
    {
        case PhysicsKit::kJointRevolute:
            if (PhysicsKit::RevoluteJoint* joint = m_Joint->isRevoluteJoint())
                joint->saveToDesc(static_cast<PhysicsKit::RevoluteJointDesc&>(desc));
            break;
        case PhysicsKit::kJointDistance:
            if (PhysicsKit::DistanceJoint* joint = m_Joint->isDistanceJoint())
                joint->saveToDesc(static_cast<PhysicsKit::DistanceJointDesc&>(desc));
            break;
        case PhysicsKit::kJointD6:
            if (PhysicsKit::D6Joint* joint = m_Joint->isD6Joint())
                joint->saveToDesc(static_cast<PhysicsKit::D6JointDesc&>(desc));
            break;
    }
}

void Joint::LoadKitDesc(const PhysicsKit::JointDesc& desc)
{
    if (m_Joint == nullptr)
        return;
    switch (desc.type())
    {
        case PhysicsKit::kJointRevolute:
            if (PhysicsKit::RevoluteJoint* joint = m_Joint->isRevoluteJoint())
                joint->loadFromDesc(static_cast<const PhysicsKit::RevoluteJointDesc&>(desc));
            break;
        case PhysicsKit::kJointDistance:
            if (PhysicsKit::DistanceJoint* joint = m_Joint->isDistanceJoint())
                joint->loadFromDesc(static_cast<const PhysicsKit::DistanceJointDesc&>(desc));
            break;
        case PhysicsKit::kJointD6:
            if (PhysicsKit::D6Joint* joint = m_Joint->isD6Joint())
                joint->loadFromDesc(static_cast<const PhysicsKit::D6JointDesc&>(desc));
            break;
    }
}

void Joint::CreateOrLoad(const PhysicsKit::JointDesc& desc)
{
    if (m_Joint != nullptr)
    {
        LoadKitDesc(desc);
        return;
    }
    PhysicsKit::Scene* scene = GetDynamicsScene();
    // A descriptor the kit refuses leaves no kit joint; the next Create tries again.
    m_Joint = scene != nullptr ? scene->createJoint(desc) : nullptr;
}

void Joint::ApplySetupAxesWith(PhysicsKit::JointDesc& desc, int flags)
{
    // Nothing to update without a live joint; Create computes the frames when it makes one.
    if (!IsActiveGameObject() || m_Joint == nullptr)
        return;
    // Saving first keeps the settings that the frame flags don't cover; loading a bare descriptor
    // would replace them with defaults.
    SaveKitDesc(desc);
    SetupAxes(desc, flags);
    LoadKitDesc(desc);
}

void Joint::SetEnableCollisionWith(PhysicsKit::JointDesc& desc, bool enable)
{
    if (m_Joint != nullptr)
    {
        SaveKitDesc(desc);
        if (enable)
            desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
        else
            desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);
        LoadKitDesc(desc);
    }
    // The qualified call reaches the base version, which stores the flag. A virtual call would
    // come back to the derived override and recurse without end.
    Joint::SetEnableCollision(enable);
}
} // namespace Quarn
