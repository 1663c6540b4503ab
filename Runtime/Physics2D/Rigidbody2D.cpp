/*
 * Ties a component to a Box2D body and keeps the two in step. Create builds the body from the
 * stored fields and the transform; Cleanup detaches colliders and joints and then destroys it.
 * Setters of stored fields write the field first, so a value set without a body is used when one
 * is made. Transform edits arrive through TransformChanged and root motion through
 * ApplyRootMotionBuiltin. UpdateMassData must run again after Box2D calls that recompute the mass
 * themselves.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <cmath>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(Rigidbody2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Rigidbody2D)

namespace
{
const float kRadiansToDegrees = 57.29578F;
const float kMinMass = 0.0001F;
const float kMaxValue = 1000000.0F;
// Colliders weigh in at density 1. Their Box2D fixtures carry density 0, so that Box2D's own mass
// pass (which asserts on rounding far from the origin) finds nothing to weigh.
const float kColliderDensity = 1.0F;
// Four units of the last place of the centre's term.
const float kInertiaRounding = 4.8e-7F;

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetInt());
}

// Below the range gives the lower bound, above it the upper; a NaN, which Box2D would carry into the
// body's motion, takes the field's default.
float Clamp(float value, float lower, float upper, float fallback)
{
    if (std::isnan(value))
        return fallback;
    if (value < lower)
        return lower;
    return value > upper ? upper : value;
}

// Walks the active part of the tree depth first: an inactive object ends its branch, children
// included. A descendant with a Rigidbody2D of its own does not end the search.
void CollectColliders(Transform& transform, std::vector<Collider2D*>& out)
{
    GameObject& gameObject = transform.GetGameObject();
    if (!gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID_Collider2D))
            out.push_back(static_cast<Collider2D*>(gameObject.GetComponentPtrAtIndex(i)));
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectColliders(transform.GetChild(i), out);
}

void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->ApplyRootMotionBuiltin(data.GetPointer<RootMotionData>());
}
} // namespace

void Rigidbody2D::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_Rigidbody2D, kTransformChanged, &OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Rigidbody2D, kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin, ClassID_RootMotionData);
}

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Mass(1.0F)
    , m_LinearDrag(0.0F)
    , m_AngularDrag(0.05F)
    , m_GravityScale(1.0F)
    , m_FixedAngle(false)
    , m_IsKinematic(false)
    , m_Interpolate(0)
    , m_SleepingMode(1)
    , m_CollisionDetection(0)
    , m_Body(nullptr)
    , m_DepthNode(this)
    , m_MovementState(this)
{
}

// Takes both nodes out of the lists that may still link to them, which would otherwise point into
// freed memory. The Box2D body is not destroyed here; Cleanup does that.
Rigidbody2D::~Rigidbody2D()
{
    m_DepthNode.RemoveFromList();
    m_MovementState.node.RemoveFromList();
}

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_GravityScale, "m_GravityScale");
        transfer.Transfer(m_FixedAngle, "m_FixedAngle");
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Transfer(m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Rigidbody2D)

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0F;
    m_LinearDrag = 0.0F;
    m_AngularDrag = 0.05F;
    m_GravityScale = 1.0F;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = Clamp(m_Mass, kMinMass, kMaxValue, 1.0F);
    m_LinearDrag = Clamp(m_LinearDrag, 0.0F, kMaxValue, 0.0F);
    m_AngularDrag = Clamp(m_AngularDrag, 0.0F, kMaxValue, 0.05F);
    m_GravityScale = Clamp(m_GravityScale, -kMaxValue, kMaxValue, 1.0F);
    if (m_Interpolate >= 3)
        m_Interpolate = 0;
    if (m_SleepingMode >= 3)
        m_SleepingMode = 1;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// ---- Life cycle --------------------------------------------------------------------------------

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Body == nullptr)
        Create();
    // Neither a load from disk nor a creation from code: the fields may have changed under a body
    // that already exists, so they are sent to it again.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0)
    {
        SetMass(m_Mass);
        m_LinearDrag = Clamp(m_LinearDrag, 0.0F, kMaxValue, 0.0F);
        m_AngularDrag = Clamp(m_AngularDrag, 0.0F, kMaxValue, 0.05F);
        if (m_Body != nullptr)
        {
            m_Body->SetLinearDamping(m_LinearDrag);
            // During an angular move the damping is held at 0; ResetAngularMoveState later
            // restores it from the component's angular drag.
            if (m_MovementState.angularMove == 0)
                m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            m_Body->SetFixedRotation(m_FixedAngle);
            m_Body->SetBullet(m_CollisionDetection == 1);
            // SetFixedRotation can make Box2D recompute the mass from fixtures of density 0, so
            // the component's mass and inertia are put back.
            UpdateMassData();
        }
        m_MovementState.interpolationValid = 0;
        SetSleepMode(m_SleepingMode);
    }
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        InformCollidersOfNewBody();
}

void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == 1;
    // Mode 0 does not sleep, 1 starts awake and may sleep, 2 starts asleep.
    definition.allowSleep = m_SleepingMode != 0;
    definition.awake = m_SleepingMode != 2;
    definition.enabled = true;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        Vector3f position;
        Quaternionf rotation;
        gameObject->GetComponentTransform().GetPositionAndRotation(position, rotation);
        definition.position.Set(position.x, position.y);
        definition.angle = ZAngle(rotation);
        m_MovementState.lastPosition = position;
        m_MovementState.lastRotation = rotation;
    }
    m_Body = world->CreateBody(&definition);
    // The new body has no fixtures, so this gives a dynamic one m_Mass centred on its origin, with
    // inertia 1 unless the angle is fixed.
    UpdateMassData();
    m_MovementState.interpolationValid = 0;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbodyUpdates(*this);
}

void Rigidbody2D::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(int(operation));
}

// Takes the body apart in a fixed order: colliders, collisions, joints, then the body. DestroyBody
// frees the remaining fixtures and joints, so what refers to them must be dealt with before it.
void Rigidbody2D::Cleanup(int operation)
{
    // After the world is gone its bodies went with it.
    if (GetPhysics2DWorld() == nullptr)
        m_Body = nullptr;
    if (m_Body == nullptr)
        return;
    // Gathered first, because rebuilding or cleaning up a collider can change the fixture list
    // while it is being walked.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        colliders.push_back(reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer));
    const GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // A collider with several fixtures is listed once per fixture; its later turns find it rebuilt.
    for (Collider2D* collider : colliders)
    {
        // On an active object the colliders are rebuilt with this body ignored, so that they do
        // not attach to it again; otherwise they are only cleaned up.
        if (active)
            collider->RecreateCollider(false, this);
        else
            collider->Cleanup(false);
    }
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->DestroyRigidbodyCollisions(this);
    // Box2D destroys the body's joints with it: their components must forget them first.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        joints.push_back(reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer));
    // A body destroyed for good takes its joints' remembered reference angles with it.
    const bool final = operation == 2 || operation == 3;
    for (Joint2D* joint : joints)
        joint->Cleanup(final);
    GetPhysics2DWorld()->DestroyBody(m_Body);
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbodyUpdates(*this);
}

void Rigidbody2D::InformCollidersOfNewBody()
{
    std::vector<Collider2D*> colliders;
    if (GameObject* gameObject = GetGameObjectPtr())
        CollectColliders(gameObject->GetComponentTransform(), colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->RecreateCollider(false, nullptr);
    // A new body has no joint edges yet, so its joints have to be searched for by component.
    RecreateJoints(true);
}

// With searchAll the Joint2D components found are checked, and those on this object or connected
// to this body are rebuilt; without it, those Box2D has attached to the body. The list is gathered
// before the first rebuild, because a rebuild can change the edge list.
void Rigidbody2D::RecreateJoints(bool searchAll)
{
    std::vector<Joint2D*> joints;
    if (searchAll)
    {
        std::vector<Object*> all;
        Object::FindObjectsOfType(ClassID_Joint2D, &all, false);
        for (Object* object : all)
        {
            Joint2D* joint = static_cast<Joint2D*>(object);
            if (joint->GetGameObjectPtr() == GetGameObjectPtr() || static_cast<Rigidbody2D*>(joint->GetConnectedRigidBody()) == this)
                joints.push_back(joint);
        }
    }
    else if (m_Body != nullptr)
    {
        for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
            joints.push_back(reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer));
    }
    // Outside play the rebuilt joints take the bodies' angles afresh.
    const bool final = !IsWorldPlaying();
    for (Joint2D* joint : joints)
        joint->ReCreate(final);
}

// Starts at the object itself and climbs to the root; the nearest Rigidbody2D on an active object
// wins. `ignored` is passed over, so a search can find the next one up while that body is being
// taken apart. Whether the component found has a Box2D body is not checked.
Rigidbody2D* Rigidbody2D::FindRigidbody(const GameObject* gameObject, const Rigidbody2D* ignored)
{
    if (gameObject == nullptr)
        return nullptr;
    for (const Transform* transform = &gameObject->GetComponentTransform(); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject& owner = transform->GetGameObject();
        Rigidbody2D* body = static_cast<Rigidbody2D*>(owner.QueryComponentExactTypeImplementation(ClassID_Rigidbody2D));
        if (body != nullptr && body != ignored && owner.IsActive())
            return body;
    }
    return nullptr;
}

// ---- Mass --------------------------------------------------------------------------------------

void Rigidbody2D::UpdateMassData()
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // Sums mass, centre and inertia over the solid fixtures at density 1, then scales to m_Mass.
    // Take two unit squares centred at x 0 and 2, with m_Mass 4: the total is 2, the centre x 1
    // and the inertia about the origin 0.167 + 4.167 = 4.333. About the centre that is 4.333 - 2 =
    // 2.333, and times 4 / 2 it is 4.667. Box2D is handed 4 + 4.667 = 8.667.
    float total = 0.0F;
    b2Vec2 weighted(0.0F, 0.0F);
    float inertiaAboutOrigin = 0.0F;
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, kColliderDensity);
        total += data.mass;
        weighted += data.mass * data.center;
        inertiaAboutOrigin += data.I;
    }
    b2MassData result;
    result.mass = m_Mass;
    result.center.SetZero();
    float inertia = 0.0F;
    if (total > 0.0F)
    {
        result.center = (1.0F / total) * weighted;
        // About the fixtures' common centre, scaled to the component's mass.
        inertia = (inertiaAboutOrigin - total * b2Dot(result.center, result.center)) * (m_Mass / total);
    }
    // With no solid fixture, or when rounding leaves nothing above zero, the inertia is 1: Box2D
    // needs a positive value for a body that can turn.
    if (!(inertia > 0.0F))
        inertia = 1.0F;
    // Box2D takes the inertia about the body origin and subtracts the centre's term again: far
    // from the origin that term swamps a small inertia, so keep the inertia above its rounding.
    const float centreTerm = result.mass * b2Dot(result.center, result.center);
    // With mass 1 and the centre 1000 units out, the term is 1000000 and the inertia is kept at
    // 0.48 or more.
    if (inertia < centreTerm * kInertiaRounding)
        inertia = centreTerm * kInertiaRounding;
    result.I = m_FixedAngle ? 0.0F : centreTerm + inertia;
    m_Body->SetMassData(&result);
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = Clamp(mass, kMinMass, kMaxValue, 1.0F);
    UpdateMassData();
}

// ---- Settings ----------------------------------------------------------------------------------

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = Clamp(scale, -kMaxValue, kMaxValue, 1.0F);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0F)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    // A change of type makes Box2D recompute the mass, so UpdateMassData comes after it; for a
    // kinematic body that call does nothing.
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    UpdateMassData();
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    m_Body->SetLinearVelocity(b2Vec2(0.0F, 0.0F));
    // In an angular move the body's real velocity is the saved one. It is cleared so that
    // ResetAngularMoveState brings back 0, while the move's own turn goes on.
    if (m_MovementState.angularMove != 0)
        m_MovementState.savedAngularVelocity = 0.0F;
    else
        m_Body->SetAngularVelocity(0.0F);
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr)
        return;
    m_Body->SetFixedRotation(fixedAngle);
    UpdateMassData();
}

// Mode 2 differs from 1 only in Create, where it makes the body start asleep; here both just allow
// sleep, and a body already awake stays awake.
void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = uint8_t(mode);
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != 0);
    if (mode == 0)
        m_Body->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool Rigidbody2D::GetSimulated() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0F, 0.0F);
    const b2Vec2& velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body != nullptr)
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0F;
    // An angular move puts its own turning speed on the body, so the saved velocity is reported
    // meanwhile.
    const float radians = m_MovementState.angularMove != 0 ? m_MovementState.savedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees;
}

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // Mode 0 is a force that acts over the next step. Other modes are an impulse that changes the
    // velocity at once by force / mass: (4, 0) on mass 2 adds 2 to x.
    if (mode == 0)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
    {
        m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + (1.0F / m_Body->GetMass()) * b2Vec2(force.x, force.y));
    }
}

void Rigidbody2D::CorrectBodyState()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0F, 0.0F), 0.0F);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0F, 0.0F));
        m_Body->SetAngularVelocity(0.0F);
    }
    RecreateJoints();
}

// ---- Transform changes -------------------------------------------------------------------------

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    // With messages off, a change is taken as coming from physics. The body's own write is then
    // ignored, and so is a change to an awake dynamic body, whose pose comes from the simulation.
    Physics2DManager* manager = GetPhysics2DManager();
    const bool messagesOn = manager == nullptr || manager->IsTransformMessageEnabled();
    if (!messagesOn)
    {
        if (m_MovementState.writing != 0)
            return;
        // A kinematic or sleeping body follows a parent that physics moves.
        if (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())
            return;
    }
    if ((mask & kTransformChangeParent) != 0 && manager != nullptr)
        manager->AddRigidbodyUpdates(*this);
    const Transform& transform = GetGameObject().GetComponentTransform();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    bool moved = (mask & kTransformChangePosition) != 0;
    // While interpolation is valid, a position within 0.0001 of the last one on both axes is not a
    // move: from 2.0 to 2.00005 the body is neither reset nor woken. A rotation in the same mask
    // still goes through.
    if (moved && m_MovementState.interpolationValid != 0 && m_Interpolate == kInterpolate &&
        std::fabs(position.x - m_MovementState.lastPosition.x) < 0.0001F &&
        std::fabs(position.y - m_MovementState.lastPosition.y) < 0.0001F)
        moved = false;
    if ((mask & (kTransformChangePosition | kTransformChangeRotation)) != 0)
    {
        m_MovementState.lastPosition = position;
        m_MovementState.lastRotation = rotation;
        // The part that the mask does not name is taken from the body, not from the transform,
        // which may show an interpolated pose.
        const b2Vec2 target = (mask & kTransformChangePosition) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float angle = (mask & kTransformChangeRotation) != 0 ? ZAngle(rotation) : m_Body->GetAngle();
        if ((mask & kTransformChangeRotation) != 0 || moved)
        {
            m_Body->SetTransform(target, angle);
            m_Body->SetAwake(true);
            m_MovementState.currentPosition = position;
            m_MovementState.currentRotation = rotation;
        }
        if (messagesOn)
        {
            if (moved)
                m_MovementState.interpolationValid = 0;
            if ((mask & kTransformChangeRotation) != 0)
                m_MovementState.ResetAngularMoveState();
        }
        RecreateJoints();
    }
    else if ((mask & kTransformChangeScale) != 0)
        RecreateJoints();
}

// ---- Root motion -------------------------------------------------------------------------------

void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData* data)
{
    if (m_Body == nullptr || data == nullptr || data->didApply)
        return;
    const float targetAngle = ZAngle(data->targetRotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        // A kinematic body is put straight at the new pose; the other branch works through
        // velocities, so that contacts can still hold the body back.
        m_Body->SetTransform(m_Body->GetPosition() + b2Vec2(data->deltaPosition.x, data->deltaPosition.y), targetAngle);
        m_Body->SetAwake(true);
    }
    else
    {
        const Quaternionf q = GetGameObject().GetComponentTransform().GetRotation();
        const b2Vec2 velocity = m_Body->GetLinearVelocity();
        const float weight = data->gravityWeight;
        if (m_GravityScale > 0.0F)
        {
            // Only the gravity weight's share of gravity acts this step.
            const Physics2DSettings* settings = GetPhysics2DSettings();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0F, -9.81F);
            // The force cancels part of the gravity Box2D will add. With weight 0.25, gravity
            // scale 1, mass 2 and gravity -9.81 the scale is -1.5: 14.715 up against 19.62 down
            // leaves 4.905, a quarter.
            const float scale = -(1.0F - weight) * m_GravityScale * m_Mass;
            AddForce(Vector2f(gravity.x * scale, gravity.y * scale), 0);
        }
        const Quaternionf inverse = Inverse(q);
        const Vector3f localVelocity = RotateVectorByQuat(inverse, Vector3f(velocity.x, velocity.y, 0.0F));
        const Vector3f localDelta = RotateVectorByQuat(inverse, data->deltaPosition) * GetTimeManager().GetInvDeltaTime();
        // In the body's own frame x comes from the animation and y is mixed by the weight. A delta
        // of 0.02 at 50 steps a second is 1; with weight 0.25 and a current y velocity of -2, y is
        // 0.75 * 1 + 0.25 * -2 = 0.25.
        const Vector3f newLocal(localDelta.x, localDelta.y * (1.0F - weight) + localVelocity.y * weight, localDelta.z);
        const Vector3f world = RotateVectorByQuat(q, newLocal);
        if (m_Body->GetType() != b2_staticBody)
        {
            m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
            if (world.x != 0.0F || world.y != 0.0F)
                m_Body->SetAwake(true);
        }
        m_MovementState.SetAngularMoveState(targetAngle);
        m_Body->SetAwake(true);
    }
    data->didApply = true;
}

// ---- Movement state ----------------------------------------------------------------------------

void RigidbodyMovementState2D::SetInterpolationState()
{
    // The current pose becomes the start of the next interpolation, so this has to run before a
    // new current pose is written.
    previousPosition = currentPosition;
    previousRotation = currentRotation;
    interpolationValid = 1;
}

void RigidbodyMovementState2D::SetAngularMoveState(float targetAngle)
{
    b2Body* b2 = body->GetBody();
    if (b2 == nullptr)
        return;
    // Sine and cosine bring the difference into -180 to 180 degrees, so the body turns the short
    // way: from 10 to 350 degrees is -20, not 340.
    const float difference = targetAngle - b2->GetAngle();
    const float delta = std::atan2(std::sin(difference), std::cos(difference));
    // Only the first call of a move saves; a later one would save the move's own velocity and lose
    // the real one.
    if (angularMove == 0)
        savedAngularVelocity = b2->GetAngularVelocity();
    if (b2->GetType() != b2_staticBody)
    {
        // This velocity covers the whole turn in one fixed step: -20 degrees in 0.02 seconds is
        // -1000 degrees a second. The damping is set to 0 below because it would cut the turn
        // short.
        const float velocity = delta / GetTimeManager().GetFixedDeltaTime();
        b2->SetAngularVelocity(velocity);
        if (velocity != 0.0F)
            b2->SetAwake(true);
    }
    b2->SetAngularDamping(0.0F);
    angularMove = 1;
}

void RigidbodyMovementState2D::ResetAngularMoveState()
{
    if (angularMove == 0)
        return;
    // Cleared before the body is looked at, so the move also ends when there is no body.
    angularMove = 0;
    b2Body* b2 = body->GetBody();
    if (b2 == nullptr)
        return;
    if (b2->GetType() != b2_staticBody)
    {
        b2->SetAngularVelocity(savedAngularVelocity);
        if (savedAngularVelocity != 0.0F)
            b2->SetAwake(true);
    }
    b2->SetAngularDamping(body->GetAngularDrag());
}
