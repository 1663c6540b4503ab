/*
 * Keeps one kit actor in step with a component's settings and its game object's transform.
 * AwakeFromLoad drives the set-up: Create makes the actor or moves it between the active and
 * inactive scenes, then the settings, the pose, the colliders and the manager's lists follow in
 * that order. The setters write both the field and the actor, so the fields alone are enough to
 * build an actor later. Pose changes arrive from transform messages, from root motion or from
 * direct calls, and m_PoseFromTransform records for kinematic bodies whether the transform was the
 * source. CleanupInternal is the one place that releases the actor, after its colliders have let
 * go.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <cmath>
#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(Rigidbody)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Rigidbody)

namespace
{
const float kMinimumMass = 1e-7F;

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    // The cast relies on the handler being registered for ClassID_Rigidbody only.
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->ApplyRootMotionBuiltin(data.GetPointer<RootMotionData>());
}

int HierarchyDepth(const Transform& transform)
{
    // Counts the ancestors: a root gives 0, its grandchild 2. UpdateSortedBody uses the number to
    // place parents ahead of their children.
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// "ForceRecreateCollider" to the game object and all its descendants.
void BroadcastRecreateCollider(Transform& transform)
{
    MessageData data;
    transform.GetGameObject().SendMessageAny(kForceRecreateCollider, data);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        BroadcastRecreateCollider(transform.GetChild(i));
}

PhysicsKit::Pose TransformPose(const Transform& transform)
{
    PhysicsKit::Pose pose;
    pose.position = ToKit(transform.GetPosition());
    pose.orientation = ToKit(transform.GetRotation());
    return pose;
}
} // namespace

void Rigidbody::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_Rigidbody, kTransformChanged, &OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Rigidbody, kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin, ClassID_RootMotionData);
}

// No actor exists until AwakeFromLoad calls Create, so everything that may run earlier has to cope
// with a null m_Actor.
Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Mass(1.0F)
    , m_Drag(0.0F)
    , m_AngularDrag(0.05F)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Interpolate(0)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_SortedNode(this)
    , m_Actor(nullptr)
    , m_ActorInActiveScene(false)
    , m_AppliedCollisionDetection(0)
    , m_PoseFromTransform(0)
    , m_InterpolationInfo(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // The colliders let go of the dying actor but are not asked to find another body.
    CleanupInternal(false);
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass deals with object references, and none of the fields below is one.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Mass, "m_Mass", kSettingsFieldMask);
        transfer.Transfer(m_Drag, "m_Drag", kSettingsFieldMask);
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", kSettingsFieldMask);
        transfer.Transfer(m_UseGravity, "m_UseGravity", kSettingsFieldMask);
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        // Three one-byte fields come before this point; the padding brings the stream back to an
        // aligned position for the integers. The order of these calls is the layout of the stored
        // data.
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", TransferMetaFlags(kHideInEditorMask | kBitFieldMask));
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Rigidbody)

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Zero, negative and NaN all become the least mass.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

// ---- Life cycle --------------------------------------------------------------------------------

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // Create comes first because the steps below work on the actor. It does nothing when an actor
    // already sits in the right scene.
    Create(active);
    // An actor newly made from loaded data got these values through its body description. In the
    // other modes an existing actor may have been kept, with settings older than the fields, so
    // each one is pushed again.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        if (m_Actor != nullptr)
        {
            m_Actor->setLinearDamping(m_Drag);
            m_Actor->setAngularDamping(m_AngularDrag);
        }
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    // The fetch has to follow the settings: it reads the kinematic flag from the actor, and
    // SetIsKinematic would clear the mark that it sets for a kinematic body.
    if (active)
        FetchPoseFromTransform();
    // The mark has a meaning for kinematic bodies only, so one left from an earlier state is
    // dropped.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
        m_PoseFromTransform = 0;
    // On activation the colliders on this object and below it may belong to another body or to
    // none. The message makes them choose again, now that this body has had its chance to get an
    // actor.
    if ((mode & kActivateAwakeFromLoad) != 0 && gameObject != nullptr)
        BroadcastRecreateCollider(gameObject->GetComponentTransform());
    UpdateSortedBody();
}

void Rigidbody::Deactivate(Quarn::DeactivateOperation operation)
{
    // When the whole hierarchy is being destroyed, moving the actor to the inactive scene would be
    // wasted work; the destructor releases it.
    if (operation != Quarn::kDeactivateHierarchyDestroyed)
        Create(false);
    // Create may have been skipped or have returned early, so the node is taken off the manager's
    // list here in any case.
    m_SortedNode.RemoveFromList();
    Super::Deactivate(operation);
}

void Rigidbody::Reset()
{
    Super::Reset();
    // With an actor, the defaults have to reach the kit as well as the fields. Without one,
    // writing the fields is enough, since Create builds the body from them.
    if (m_Actor != nullptr)
    {
        SetMass(1.0F);
        SetAngularDrag(0.05F);
        SetDrag(0.0F);
        SetConstraints(0);
        m_Actor->clearBodyFlag(PhysicsKit::kBodyKinematic);
        m_IsKinematic = false;
        UpdateInterpolationNode();
        m_PoseFromTransform = 0;
        m_Actor->clearBodyFlag(PhysicsKit::kBodyDisableGravity);
        // A sleeping body would not start to fall just because its gravity flag changed.
        m_Actor->wakeUp(PhysicsKit::kDefaultWakeCounter);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0F;
        m_AngularDrag = 0.05F;
        m_Drag = 0.0F;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
    m_Interpolate = 0;
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    // The group tells which collision messages the game object wants: 2 for stay, 1 for enter or
    // exit only, 0 for none. Stay is tested first, so an object that wants both gets 2.
    if ((mask & Quarn::kSupportsCollisionStay) != 0)
        m_Actor->setGroup(2);
    else if ((mask & Quarn::kSupportsCollisionEnterExit) != 0)
        m_Actor->setGroup(1);
    else
        m_Actor->setGroup(0);
}

void Rigidbody::Create(bool active)
{
    // The scene is part of the test: an existing actor on the wrong side of active and inactive is
    // rebuilt, not kept.
    if (m_Actor != nullptr && m_ActorInActiveScene == active)
        return;
    PhysicsKit::Scene* scene = active ? GetDynamicsScene() : GetInactiveDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsKit::BodyDesc body;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    body.solverIterationCount = uint32_t(manager != nullptr ? manager->GetSolverIterationCount() : 6);
    PhysicsKit::Pose pose;
    if (m_Actor != nullptr)
    {
        // The body's state moves with it to the other scene.
        m_Actor->saveBodyToDesc(body);
        pose = m_Actor->getGlobalPose();
        // State and pose must be saved before this call, which releases the actor. It also sends
        // the colliders to look for another body, so the new actor starts without shapes.
        CleanupInternal(true);
    }
    else
    {
        // A first actor starts at the default pose; AwakeFromLoad then places it from the
        // transform if the game object is active. The unit inertia matches what
        // UpdateMassDistribution uses for a body without solid shapes.
        body.massSpaceInertia = PhysicsKit::Vec3{1.0F, 1.0F, 1.0F};
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= PhysicsKit::kBodyDisableGravity;
        if (m_IsKinematic)
            body.flags |= PhysicsKit::kBodyKinematic;
        // The mask keeps stray bits in the stored constraints from turning on unrelated body
        // flags.
        body.flags |= uint32_t(m_Constraints) & PhysicsKit::kBodyFrozen;
    }
    PhysicsKit::ActorDesc desc;
    desc.globalPose = pose;
    desc.body = &body;
    desc.userData = this;
    // Refused (a mass the consistency check has not raised yet, say): the body stays without actor.
    m_Actor = scene->createActor(desc);
    if (m_Actor == nullptr)
        return;
    // Written only on success. After a refusal it keeps its old value, which is why it is read
    // together with a test of m_Actor.
    m_ActorInActiveScene = active;
    if (active && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    // The interpolation record is kept for an active actor only, so a move between scenes has to
    // add or drop it.
    UpdateInterpolationNode();
}

void Rigidbody::CleanupInternal(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        // The colliders with shapes on this actor let go of them, and find a body higher up or
        // become static when asked to.
        std::vector<Collider*> colliders;
        // The colliders are gathered before any is cleaned up, because Cleanup takes shapes off
        // the actor and would change the list during the walk.
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->getUserData()))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        // This waits until m_Actor is null, and passes this body as the one to ignore, so that no
        // collider attaches itself again to the body it has just left.
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->RecreateCollider(this);
        if (m_InterpolationInfo != nullptr)
        {
            QUARN_DELETE(m_InterpolationInfo, kMemPhysics);
        }
        // No shape made under an earlier mode is left, so the current mode counts as applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    m_SortedNode.RemoveFromList();
}

void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const PhysicsKit::Pose pose = TransformPose(GetGameObject().GetComponentTransform());
    // The body jumps to the transform's pose. A kinematic one also gets that pose as its move
    // target, so that place and target agree.
    m_Actor->setGlobalPose(pose);
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        m_Actor->moveGlobalPose(pose);
        m_PoseFromTransform = 1;
    }
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    bool anySolidShape = false;
    // Triggers and swept lines (raycast colliders) weigh nothing.
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if ((m_Actor->getShapes()[i]->getFlags() & PhysicsKit::kShapeTriggerEnable) == 0 &&
            (m_Actor->getShapes()[i]->getCapsuleFlags() & PhysicsKit::kCapsuleSweptShape) == 0)
            anySolidShape = true;
    // The kit spreads m_Mass over the solid shapes. If there are none, or the kit declines, the
    // lines below give the body the full mass centred on the actor's origin with unit inertia, so
    // it can still be simulated.
    if (anySolidShape && m_Actor->updateMassFromShapes(0.0F, m_Mass))
        return;
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(PhysicsKit::Vec3{0.0F, 0.0F, 0.0F});
    m_Actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3{1.0F, 1.0F, 1.0F});
}

void Rigidbody::UpdateSortedBody()
{
    // Leaving the list first makes the call repeatable: a body whose depth has changed is filed
    // again, and one that no longer qualifies stays out.
    m_SortedNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Actor == nullptr || !m_ActorInActiveScene || manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    manager->AddBody(HierarchyDepth(GetGameObject().GetComponentTransform()), m_SortedNode);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && m_Actor != nullptr && m_ActorInActiveScene && manager != nullptr)
    {
        // The record is made once and kept while the conditions hold, so changing from interpolate
        // to extrapolate does not replace it.
        if (m_InterpolationInfo == nullptr)
        {
            m_InterpolationInfo = QUARN_NEW(RigidbodyInterpolationInfo, kMemPhysics)(this);
            manager->AddInterpolatedBody(*m_InterpolationInfo);
        }
    }
    else if (m_InterpolationInfo != nullptr)
    {
        QUARN_DELETE(m_InterpolationInfo, kMemPhysics);
    }
}

PhysicsKit::Actor* Rigidbody::PushableActor() const
{
    return m_Actor != nullptr && !m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic) ? m_Actor : nullptr;
}

void Rigidbody::DisableInterpolationUntilNextStep()
{
    // A teleport should show at once and not be blended with the pose before it.
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::TransformChanged(int changeMask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // While the manager writes poses, an awake simulated body keeps its own.
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && !kinematic && !m_Actor->isSleeping())
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    // A change without the animation bit counts as a teleport. An animated kinematic body gets
    // only a move target and travels there in the step, while a teleported one is placed as well.
    // For example, position plus animation on a kinematic body calls moveGlobalPosition alone; on
    // a simulated body it calls setGlobalPosition.
    const bool teleport = (changeMask & kTransformChangeAnimation) == 0;
    // Scale alone also takes the full pose, because scaling a parent moves its children in the
    // world.
    if ((changeMask & (kTransformChangePosition | kTransformChangeRotation)) == (kTransformChangePosition | kTransformChangeRotation) ||
        (changeMask & kTransformChangeScale) != 0)
    {
        const PhysicsKit::Pose pose = TransformPose(transform);
        if (!kinematic || teleport)
            m_Actor->setGlobalPose(pose);
        if (kinematic)
            m_Actor->moveGlobalPose(pose);
    }
    else if ((changeMask & kTransformChangeRotation) != 0)
    {
        const PhysicsKit::Quat rotation = ToKit(transform.GetRotation());
        if (!kinematic || teleport)
            m_Actor->setGlobalOrientation(rotation);
        if (kinematic)
            m_Actor->moveGlobalOrientation(rotation);
    }
    else if ((changeMask & kTransformChangePosition) != 0)
    {
        const PhysicsKit::Vec3 position = ToKit(transform.GetPosition());
        if (!kinematic || teleport)
            m_Actor->setGlobalPosition(position);
        if (kinematic)
            m_Actor->moveGlobalPosition(position);
    }
    else
        return;
    // Reached only if a pose was written; a mask with none of the three bits has returned above.
    if (kinematic)
        m_PoseFromTransform = 1;
    else
        DisableInterpolationUntilNextStep();
}

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData* data)
{
    // The data is shared through a pointer, and didApply makes sure that its motion is used once.
    if (m_Actor == nullptr || data == nullptr || data->didApply)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        SetPosition(GetPosition() + data->deltaPosition);
        SetRotation(data->targetRotation);
    }
    else
    {
        const Quaternionf r = GetRotation();
        const Quaternionf inverse = Inverse(r);
        const float w = data->gravityWeight;
        const Vector3f localVelocity = RotateVectorByQuat(inverse, GetVelocity());
        // Dividing the displacement by the frame time turns it into a velocity, here in the body's
        // own axes: a local step of (0.1, 0.02, 0) with an inverse time of 50 gives (5, 1, 0).
        const Vector3f localChange = RotateVectorByQuat(inverse, data->deltaPosition) * GetTimeManager().GetInvDeltaTime();
        if (!m_Actor->readBodyFlag(PhysicsKit::kBodyDisableGravity))
        {
            PhysicsManager* manager = GetPhysicsManagerPtr();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
            m_Actor->addForce(ToKit(gravity * -(1.0F - w)), PhysicsKit::kForce, true);
        }
        // Sideways and forward speed come wholly from the animation, while local Y is blended by
        // the gravity weight. With w = 0.25, an animated 1 and a simulated -4 give 1 * 0.75 - 4 *
        // 0.25 = -0.25. A weight of 1 leaves the vertical speed to the simulation.
        const Vector3f local(localChange.x, localChange.y * (1.0F - w) + localVelocity.y * w, localChange.z);
        m_Actor->setLinearVelocity(ToKit(RotateVectorByQuat(r, local)));
        MoveRotation(data->targetRotation);
    }
    data->didApply = true;
}

// ---- Settings ----------------------------------------------------------------------------------

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(PhysicsKit::kDefaultWakeCounter);
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

Vector3f Rigidbody::GetPosition() const
{
    // Without an actor this is a default vector, not the transform's position.
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPosition()) : Vector3f();
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalOrientation()) : Quaternionf();
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    // Inertia depends on the mass too, so the whole distribution is worked out again instead of
    // setting the mass alone.
    UpdateMassDistribution();
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(PhysicsKit::kBodyKinematic);
        else
            m_Actor->clearBodyFlag(PhysicsKit::kBodyKinematic);
    }
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    // A mark set under the previous state no longer says anything about the pose.
    m_PoseFromTransform = 0;
}

bool Rigidbody::GetIsKinematic() const
{
    // The actor's flag takes precedence; the field answers only while there is no actor.
    return m_Actor != nullptr ? m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic) : m_IsKinematic;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor != nullptr)
    {
        if (useGravity)
        {
            m_Actor->clearBodyFlag(PhysicsKit::kBodyDisableGravity);
            // Only turning gravity on needs the wake-up, since a body at rest would otherwise hang
            // where it sleeps.
            m_Actor->wakeUp(PhysicsKit::kDefaultWakeCounter);
        }
        else
            m_Actor->raiseBodyFlag(PhysicsKit::kBodyDisableGravity);
    }
    m_UseGravity = useGravity;
}

bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(PhysicsKit::kBodyDisableGravity) : m_UseGravity;
}

void Rigidbody::SetConstraints(int constraints)
{
    const uint32_t frozen = uint32_t(constraints) & PhysicsKit::kBodyFrozen;
    if (m_Actor != nullptr)
    {
        uint32_t before = 0;
        // The walk doubles the bit each time, so it relies on the six freeze flags being
        // consecutive single bits from PosX to RotZ.
        for (uint32_t bit = PhysicsKit::kBodyFrozenPosX; bit <= PhysicsKit::kBodyFrozenRotZ; bit <<= 1)
            if (m_Actor->readBodyFlag(bit))
                before |= bit;
        // Releasing a freeze lets a resting body move again.
        if ((before & ~frozen) != 0)
            m_Actor->wakeUp(PhysicsKit::kDefaultWakeCounter);
        // All freeze flags are cleared first because raising flags only adds to those already set.
        m_Actor->clearBodyFlag(PhysicsKit::kBodyFrozen);
        m_Actor->raiseBodyFlag(frozen);
    }
    m_Constraints = int(frozen);
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // The test is against the applied mode, not the field: AwakeFromLoad passes the field itself,
    // which would always look unchanged.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    // The colliders' shapes take their skeletons and flags from the mode when they are made.
    if (m_Actor == nullptr)
        return;
    // Both mode fields are already set, so the new shapes can read them. The pointers are copied
    // first because ReCreate replaces shapes on the actor being walked.
    std::vector<Collider*> colliders;
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->getUserData()))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    UpdateInterpolationNode();
}

// ---- Motion ------------------------------------------------------------------------------------

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Unlike the force calls below, the velocity setters do not filter out kinematic bodies; they
    // hand the value to any actor.
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f();
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(velocity));
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // PushableActor gives null for a kinematic body, so the force is dropped silently. The other
    // force and torque calls work the same way, and the mode goes to the kit unchanged.
    if (PhysicsKit::Actor* actor = PushableActor())
        actor->addForce(ToKit(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (PhysicsKit::Actor* actor = PushableActor())
        actor->addLocalForce(ToKit(force), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (PhysicsKit::Actor* actor = PushableActor())
        actor->addTorque(ToKit(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (PhysicsKit::Actor* actor = PushableActor())
        actor->addLocalTorque(ToKit(torque), mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (PhysicsKit::Actor* actor = PushableActor())
        actor->addForceAtPos(ToKit(force), ToKit(position), mode, true);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        // Place and move target are set together, so the body stays at the new position. The
        // cleared mark says that this pose came from a call and not from the transform.
        m_Actor->setGlobalPosition(ToKit(position));
        m_Actor->moveGlobalPosition(ToKit(position));
        m_PoseFromTransform = 0;
        return;
    }
    // The jump must not be smoothed. MovePosition leaves interpolation running, which is the
    // difference between the two for a simulated body.
    DisableInterpolationUntilNextStep();
    m_Actor->setGlobalPosition(ToKit(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        m_Actor->setGlobalOrientation(ToKit(rotation));
        m_Actor->moveGlobalOrientation(ToKit(rotation));
        m_PoseFromTransform = 0;
        return;
    }
    DisableInterpolationUntilNextStep();
    m_Actor->setGlobalOrientation(ToKit(rotation));
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        // Only the target is set, so a kinematic body travels there instead of jumping as in
        // SetPosition.
        m_Actor->moveGlobalPosition(ToKit(position));
        m_PoseFromTransform = 0;
    }
    else
        m_Actor->setGlobalPosition(ToKit(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(PhysicsKit::kBodyKinematic))
    {
        // As with MovePosition, a kinematic body turns towards the target, while a simulated one
        // takes the rotation at once with interpolation left on.
        m_Actor->moveGlobalOrientation(ToKit(rotation));
        m_PoseFromTransform = 0;
    }
    else
        m_Actor->setGlobalOrientation(ToKit(rotation));
}
