/*
 * Creates, poses and releases the one physics shape behind a collider. FinalizeCreate puts the
 * shape on the actor of the nearest active Rigidbody, or on a static actor of its own if there is
 * none. Later code tells the two cases apart by the actor's user data, which is the Rigidbody or
 * null, and posing, mass updates and release branch on it. Setters store their value first and
 * touch the physics side only while m_Shape is set. A new parent or enabled state leads to Cleanup
 * followed by a fresh Create.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cfloat>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(Collider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Collider)

namespace
{
const char* const kCouldNotCreateActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->SetupLayer();
}

void OnForceRecreateCollider(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->CreateWithoutIgnoreAttach();
}

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

// Without a physics manager the answer is true, so triggers then keep raycasting enabled.
bool RaycastsHitTriggers()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetRaycastsHitTriggers();
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// Logs the error itself, so callers only need to skip the pose when this returns false.
bool CheckFinitePose(const Vector3f& position, const Quaternionf& rotation)
{
    if (Finite(position) && std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

// The last argument is the type of the message's data. Only the transform message carries any, the
// change mask that OnTransformChanged reads with GetInt.
void Collider::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_Collider, kLayerChanged, &OnLayersChanged, 0);
    GameObject::RegisterMessageHandler(ClassID_Collider, kForceRecreateCollider, &OnForceRecreateCollider, 0);
    GameObject::RegisterMessageHandler(ClassID_Collider, kTransformChanged, &OnTransformChanged, ClassID_int);
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    // Cleanup is virtual; by now the concrete part is gone, which the base's release does not need.
    Collider::Cleanup();
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Colliders without material support have no such field in their data, so SupportsMaterial
    // must give the same answer on reading and writing.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kSettingsFieldMask);
    // A remap pass deals only with object references, so the plain flags below are left out of it.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kSettingsFieldMask);
        transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(kHideInEditorMask | kDisplaysCheckBoxMask));
        // Two single-byte flags were just written; padding follows so that a derived class's
        // fields start aligned.
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Collider)

bool Collider::IsActiveAndEnabled() const
{
    // A collider without a game object counts as inactive, which keeps the create functions from
    // reaching GetGameObject.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && m_Enabled;
}

// Brings the physics side in line with freshly loaded values. An inactive or disabled collider
// loses its shape. A live shape gets its material and trigger flags again, and a missing one is
// created.
void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        // SetMaterial logs an error for colliders without material support, hence the check before
        // it.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

void Collider::Deactivate(Quarn::DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // Only a static actor is handled here; an actor with user data belongs to a Rigidbody.
    if (m_Shape == nullptr || m_Shape->getActor().getUserData() != nullptr)
        return;
    PhysicsKit::Actor& actor = m_Shape->getActor();
    // Stay is tested first, so a mask with both bits set gives group 2. This is the actor's group
    // and is separate from the shape's group, which holds the layer.
    if ((mask & Quarn::kSupportsCollisionStay) != 0)
        actor.setGroup(2);
    else if ((mask & Quarn::kSupportsCollisionEnterExit) != 0)
        actor.setGroup(1);
    else
        actor.setGroup(0);
}

// ---- Shapes ------------------------------------------------------------------------------------

void Collider::FinalizeCreate(PhysicsKit::ShapeDesc& desc, bool setMaterialIndex, const Rigidbody* ignoreRigidbody)
{
    // Completes the description and creates the shape. m_Shape must be null on entry: it is
    // overwritten without a release, and the body branch reads null as a failed creation. On
    // failure it stays null.
    if (m_IsTrigger)
    {
        desc.flags |= PhysicsKit::kShapeTriggerEnable;
        if (!RaycastsHitTriggers())
            desc.flags |= PhysicsKit::kShapeDisableRaycasting;
    }
    // The search comes before the validity check, but the skeleton is made only after it, so the
    // early returns below have no skeleton to release.
    Rigidbody* rigidbody = FindNewAttachedRigidbody(ignoreRigidbody);
    // Leads from the kit's shape back to this collider.
    desc.userData = this;
    if (setMaterialIndex)
        desc.materialIndex = uint16_t(GetMaterialIndex());
    desc.group = uint16_t(GetGameObject().GetLayer());
    if (!desc.isValid())
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
        return;
    }
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    if (rigidbody != nullptr)
    {
        if (rigidbody->GetCollisionDetectionMode() != 0)
        {
            if (rigidbody->GetCollisionDetectionMode() == 2)
                desc.flags |= PhysicsKit::kShapeDynamicDynamicCCD;
            desc.ccdSkeleton = CreateCCDSkeleton(0.5F);
        }
        // The body may not have its actor yet, so it is asked to create it before GetActor is
        // read.
        rigidbody->Create(true);
        PhysicsKit::Actor* actor = rigidbody->GetActor();
        if (actor == nullptr)
        {
            if (desc.ccdSkeleton != nullptr)
                GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        Vector3f position;
        Quaternionf rotation;
        // A pose that is not finite skips createShape, and the skeleton made above is then
        // released like after a failed creation.
        if (GetRelativeToParentPositionAndRotation(GetGameObject().GetComponentTransform(), rigidbody->GetGameObject().GetComponentTransform(),
                                                   position, rotation))
        {
            desc.localPose.position = ToKit(position);
            desc.localPose.orientation = ToKit(NormalizeSafe(rotation));
            m_Shape = actor->createShape(desc);
        }
        if (m_Shape == nullptr && desc.ccdSkeleton != nullptr)
            GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        // Triggers and raycast colliders leave the body's mass distribution as it was.
        if (!m_IsTrigger && GetClassID() != ClassID_RaycastCollider)
            rigidbody->UpdateMassDistribution();
        return;
    }
    // No enclosing body: the shape gets a static actor that exists only for it. Its user data
    // stays unset, which GetRigidbody and Cleanup rely on.
    PhysicsKit::ActorDesc actorDesc;
    actorDesc.shapes.push_back(desc);
    PhysicsKit::Actor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    m_Shape = actor->getShapes()[0];
    // The description carried no pose from here, so the shape is placed once it exists. The call
    // is virtual, which lets a concrete collider apply its own offset.
    FetchPoseFromTransform();
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

// Walks from the collider's own transform up to the root and returns the first usable body. The
// ignored body and bodies on inactive objects are passed over, so if a collider's own body is
// ignored and its grandparent has an active one, the grandparent's is returned.
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody)
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    for (Transform* transform = &GetGameObject().GetComponentTransform(); transform != nullptr; transform = transform->GetParent())
    {
        Rigidbody* body = transform->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignoreRigidbody && body->GetGameObjectPtr() != nullptr && body->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

// Returns null when the collider is inactive or disabled, or when the creation failed.
PhysicsKit::Shape* Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

// Calls Create even when a shape is live, unlike CreateShapeIfNeeded.
void Collider::RecreateCollider(const Rigidbody* ignoreRigidbody)
{
    if (IsActiveAndEnabled())
        Create(ignoreRigidbody);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

// Rebuilds only what exists: a collider without a shape stays without one. Cleanup goes first so
// that Create starts with a null m_Shape.
void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

// The body the shape sits on now. After a change in the hierarchy it can differ from the one
// FindNewAttachedRigidbody would choose, and TransformChanged compares the two.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().getUserData()) : nullptr;
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetRigidbody();
    if (body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    // A body was found, so m_Shape is not null here. The old skeleton is released only after the
    // shape has been given the new one, so the shape never points to a released skeleton.
    PhysicsKit::CCDSkeleton* old = m_Shape->getCCDSkeleton();
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5F));
    if (old != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*old);
}

void Collider::ShapeResized()
{
    RigidbodyMassDistributionChanged();
    UpdateCCDSkeleton();
}

void Collider::CenterChanged()
{
    // With no parent bit in the mask, the base TransformChanged does nothing; the work is left to
    // the override. The local-change bit makes StandardTransformChanged refresh the mass even if
    // the body is on the same object.
    if (m_Shape != nullptr)
        TransformChanged(kTransformChangePosition | kTransformChangeRotation | kColliderLocalChange);
}

// By default a collider has no skeleton. Callers accept null and simply pass it on to the shape.
PhysicsKit::CCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}

PhysicsKit::CCDSkeleton* Collider::CreateSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t (*triangles)[3], int triangleCount)
{
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // The description takes the caller's pointers, so both arrays must stay valid until
    // createCCDSkeleton returns.
    PhysicsKit::SimpleTriangleMesh mesh;
    mesh.numVertices = uint32_t(vertexCount);
    mesh.numTriangles = uint32_t(triangleCount);
    mesh.points = vertices;
    mesh.triangles = triangles;
    return sdk->createCCDSkeleton(mesh);
}

void Collider::SetupLayer()
{
    if (m_Shape != nullptr)
        m_Shape->setGroup(uint16_t(GetGameObject().GetLayer()));
}

// Can be called repeatedly, since it does nothing once m_Shape is null. A shape on a body is
// removed from the shared actor, while a static actor is released whole.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // Skeleton and actor are fetched first because the shape cannot be asked once it is released.
    // The skeleton goes last, when no shape uses it any more.
    PhysicsKit::CCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    PhysicsKit::Actor& actor = m_Shape->getActor();
    if (actor.getUserData() != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    if (skeleton != nullptr && GetDynamicsSDK() != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

// ---- Poses -------------------------------------------------------------------------------------

void Collider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(Vector3f(0.0F, 0.0F, 0.0F));
}

// The offset is in the transform's local space and TransformPoint applies the scale to it. The
// rotation is normalized before it reaches the kit.
void Collider::FetchPoseFromTransformUtility(const Vector3f& offset)
{
    if (m_Shape == nullptr)
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    PhysicsKit::Pose pose;
    pose.position = ToKit(transform.TransformPoint(offset));
    pose.orientation = ToKit(NormalizeSafe(transform.GetRotation()));
    m_Shape->setGlobalPose(pose);
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    // On the same object the pose is exactly the identity, free of rounding from the inverse
    // below.
    if (&transform == &anyParent)
    {
        position = Vector3f(0.0F, 0.0F, 0.0F);
        rotation = Quaternionf();
        return true;
    }
    // Scale is left out on purpose of the frame: with an unrotated parent at x = 1 and scale 2,
    // and a child at world x = 5, the position is 4, not 2.
    const Quaternionf parentInverse = Inverse(anyParent.GetRotation());
    position = RotateVectorByQuat(parentInverse, transform.GetPosition() - anyParent.GetPosition());
    rotation = parentInverse * transform.GetRotation();
    return CheckFinitePose(position, rotation);
}

bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& anyParent, const Vector3f& offset,
                                                             Vector3f& position, Quaternionf& rotation)
{
    // There is no shortcut for equal transforms here, because the offset still moves the shape on
    // the body's own object.
    const Quaternionf parentInverse = Inverse(anyParent.GetRotation());
    position = RotateVectorByQuat(parentInverse, transform.TransformPoint(offset) - anyParent.GetPosition());
    rotation = parentInverse * transform.GetRotation();
    return CheckFinitePose(position, rotation);
}

void Collider::TransformChanged(int changeMask)
{
    // Movement and scale are ignored at this level; only a new parent can change which body the
    // collider belongs to.
    if (m_Shape == nullptr || (changeMask & kTransformChangeParent) == 0)
        return;
    // Moved out from under its body, the collider still reports the old body while the search
    // finds none, so it is rebuilt on a static actor.
    if (GetRigidbody() != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

bool Collider::RelativeToParent(Transform& anyParent, const Vector3f& worldPosition, const Quaternionf& worldRotation, Vector3f& position,
                                Quaternionf& rotation)
{
    const Quaternionf parentInverse = Inverse(anyParent.GetRotation());
    position = RotateVectorByQuat(parentInverse, worldPosition - anyParent.GetPosition());
    rotation = parentInverse * worldRotation;
    return CheckFinitePose(position, rotation);
}

void Collider::StandardTransformChanged(int changeMask)
{
    // The qualified call avoids virtual dispatch, which would recurse if an override of
    // TransformChanged calls this method. It may rebuild the shape and fail, so m_Shape is tested
    // afterwards.
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    // A collider on the body's own object keeps its relative pose when that object moves, so only
    // a scale or offset change needs new mass there. On a child object any change can shift the
    // mass.
    if (Rigidbody* body = UpdateShapePose())
        if (&body->GetGameObject() != &GetGameObject() || (changeMask & (kTransformChangeScale | kColliderLocalChange)) != 0)
            RigidbodyMassDistributionChanged();
    if ((changeMask & kTransformChangeScale) != 0)
        ScaleChanged();
}

Rigidbody* Collider::UpdateShapePose()
{
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        FetchPoseFromTransform();
        return nullptr;
    }
    Vector3f position;
    Quaternionf rotation;
    // If the pose is not finite, the shape keeps its previous local pose and the body is still
    // returned.
    if (GetRelativeToParentPositionAndRotation(GetGameObject().GetComponentTransform(), body->GetGameObject().GetComponentTransform(), position,
                                               rotation))
        m_Shape->setLocalPose(PhysicsKit::Pose{ToKit(position), ToKit(NormalizeSafe(rotation))});
    return body;
}

// ---- Properties --------------------------------------------------------------------------------

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // The flag is stored before the calls below because CreateShapeIfNeeded tests it: when
    // disabling, only Cleanup has an effect.
    m_Enabled = enabled;
    Cleanup();
    CreateShapeIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    // Both trigger bits are cleared and then set again as needed, so switching the trigger off
    // also restores raycasts. Other flags, such as the one for continuous collision, are kept.
    uint32_t flags = m_Shape->getFlags() & ~uint32_t(PhysicsKit::kShapeTriggerEnable | PhysicsKit::kShapeDisableRaycasting);
    if (trigger)
    {
        flags |= PhysicsKit::kShapeTriggerEnable;
        if (!RaycastsHitTriggers())
            flags |= PhysicsKit::kShapeDisableRaycasting;
    }
    m_Shape->setFlags(flags);
    RigidbodyMassDistributionChanged();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() + ".", GetInstanceID());
    m_Material = material;
    // Without a live shape the reference is only stored; FinalizeCreate looks up the index when
    // asked to set it.
    if (m_Shape != nullptr)
        m_Shape->setMaterial(uint16_t(GetMaterialIndex()));
}

int Collider::GetMaterialIndex() const
{
    // A reference to an object of another class resolves to no material.
    const PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

AABB Collider::GetBounds()
{
    // Without a shape the result is a box of zero size at the object's position.
    if (m_Shape == nullptr)
        return AABB(GetGameObject().GetComponentTransform().GetPosition(), Vector3f(0.0F, 0.0F, 0.0F));
    PhysicsKit::Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    m_Shape->getWorldBounds(lo, hi);
    // The box is stored as centre and half size: corners (1, 0, 0) and (3, 4, 6) give centre (2,
    // 2, 3) and half size (1, 2, 3).
    return AABB((FromKit(lo) + FromKit(hi)) * 0.5F, (FromKit(hi) - FromKit(lo)) * 0.5F);
}
