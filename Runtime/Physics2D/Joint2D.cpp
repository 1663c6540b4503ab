/*
 * Ties a component to one Box2D joint and keeps the two in step. Loading, enabling and anchor
 * changes go through ReCreate, which removes the old joint before building anew, while disabling,
 * resetting and destruction go through Cleanup. FinalizeCreateJoint takes a joint definition,
 * fills in the shared fields, creates the joint and wakes both bodies. AnchoredJoint2D adds two
 * local anchors and scales them for Box2D.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::GameObject;

IMPLEMENT_CLASS(Joint2D)
IMPLEMENT_CLASS(AnchoredJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Joint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AnchoredJoint2D)

namespace
{
bool IsActiveObject(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActive();
}

// The Rigidbody2D exactly on the object, its Box2D body made first.
b2Body* CreatedBody(Rigidbody2D* body)
{
    if (body == nullptr)
        return nullptr;
    // Makes sure the body exists even if this joint wakes before its Rigidbody2D does.
    body->Create();
    return body->GetBody();
}
} // namespace

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CollideConnected(false), m_Joint(nullptr)
{
}

Joint2D::~Joint2D()
{
    // The Box2D joint's user data points at this component, so it must not outlive it.
    Cleanup(true);
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_CollideConnected, "m_CollideConnected");
        transfer.Align();
    }
    // Outside the condition above because this is an object reference, which the remap pass has to
    // visit.
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Joint2D)

void Joint2D::Reset()
{
    Super::Reset();
    Cleanup(true);
    m_ConnectedRigidBody = nullptr;
    m_CollideConnected = false;
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // AddToManager may build the joint as well; ReCreate cleans up first, so doing both still
    // leaves one joint.
    if (mode == 0)
        ReCreate(false);
}

void Joint2D::ReCreate(bool final)
{
    Cleanup(final);
    if (IsActiveObject(GetGameObjectPtr()) && GetEnabled())
        Create();
}

void Joint2D::AddToManager()
{
    ReCreate(false);
}

void Joint2D::RemoveFromManager()
{
    Cleanup(false);
}

void Joint2D::Deactivate(Quarn::DeactivateOperation operation)
{
    Cleanup(operation == 2 || operation == 3);
    Super::Deactivate(operation);
}

void Joint2D::Cleanup(bool)
{
    // After the world is gone its joints went with it.
    b2World* world = GetPhysics2DWorld();
    if (m_Joint != nullptr && world != nullptr)
        world->DestroyJoint(m_Joint);
    // Cleared even without a world, so repeated calls, such as Deactivate followed by the
    // destructor, do nothing more.
    m_Joint = nullptr;
}

// Only stores the reference; a joint already built keeps its bodies until the next ReCreate. The
// same holds for SetCollideConnected.
void Joint2D::SetConnectedRigidBody(Rigidbody2D* body)
{
    m_ConnectedRigidBody = body;
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
}

b2Body* Joint2D::FetchBodyA() const
{
    return CreatedBody(static_cast<Rigidbody2D*>(GetGameObject().QueryComponentExactTypeImplementation(ClassID_Rigidbody2D)));
}

// Without a connected body the joint holds on to the ground body, which fixes it to the world.
b2Body* Joint2D::FetchBodyB() const
{
    Rigidbody2D* connected = m_ConnectedRigidBody;
    return connected != nullptr ? CreatedBody(connected) : GetPhysicsGroundBody2D();
}

bool Joint2D::CanCreate() const
{
    if (!IsActiveObject(GetGameObjectPtr()) || GetPhysics2DWorld() == nullptr)
        return false;
    // No connected body is fine, but one on an inactive object blocks the joint. Whether the
    // joint's own object has a Rigidbody2D is only found out in FinalizeCreateJoint.
    const Rigidbody2D* connected = m_ConnectedRigidBody;
    return connected == nullptr || IsActiveObject(connected->GetGameObjectPtr());
}

void Joint2D::FinalizeCreateJoint(b2JointDef* definition)
{
    if (!IsActiveObject(GetGameObjectPtr()))
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    // No Rigidbody2D on the joint's own object: nothing to join.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // Happens when the connected body is the one on the joint's own object. Box2D cannot join a
    // body to itself, so this warns and leaves m_Joint null.
    if (bodyA == bodyB)
    {
        DebugStringToFile(Format("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject().GetName()).c_str(),
                          0, "", __LINE__, kWarning, GetInstanceID());
        return;
    }
    definition->bodyA = bodyA;
    definition->bodyB = bodyB;
    definition->collideConnected = m_CollideConnected;
    // Lets code that holds the Box2D joint find its component again.
    definition->userData.pointer = reinterpret_cast<uintptr_t>(this);
    // CreateJoint does not wake the bodies, so two sleeping ones would ignore the new joint until
    // something else disturbed them.
    m_Joint = GetPhysics2DWorld()->CreateJoint(definition);
    // SetAwake(true) also restarts the sleep timer.
    if (!bodyA->IsAwake())
        bodyA->SetAwake(true);
    if (!bodyB->IsAwake())
        bodyB->SetAwake(true);
}

// ---- Anchored joints ---------------------------------------------------------------------------

AnchoredJoint2D::AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Anchor(0.0F, 0.0F), m_ConnectedAnchor(0.0F, 0.0F)
{
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets the whole anchor: (NaN, 3) becomes (0, 0).
    if (!std::isfinite(m_Anchor.x) || !std::isfinite(m_Anchor.y))
        m_Anchor = Vector2f(0.0F, 0.0F);
    if (!std::isfinite(m_ConnectedAnchor.x) || !std::isfinite(m_ConnectedAnchor.y))
        m_ConnectedAnchor = Vector2f(0.0F, 0.0F);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0F, 0.0F);
    m_ConnectedAnchor = Vector2f(0.0F, 0.0F);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Box2D takes the anchors when the joint is created, so a live joint has to be rebuilt.
    // Without one, the stored value waits for the next creation.
    if (GetJoint() != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (GetJoint() != nullptr)
        ReCreate(false);
}

// Box2D bodies carry no scale, so it is multiplied into the anchors here: anchor (0.5, 1) on an
// object scaled (2, 3) becomes (1, 3).
void AnchoredJoint2D::ScaledAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const
{
    const Vector3f scaleA = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    anchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    const Rigidbody2D* connected = GetConnectedRigidBody();
    // With no connected body there is no transform to read, and the second anchor passes through
    // unscaled.
    Vector3f scaleB(1.0F, 1.0F, 1.0F);
    if (connected != nullptr)
        scaleB = connected->GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    anchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
}
