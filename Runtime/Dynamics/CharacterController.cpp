/*
 * Wraps the kit's capsule controller in a component and keeps its size and position in step with
 * the game object. Create builds the controller from the stored settings and the object's scale,
 * ScaleChanged and TransformChanged push later changes into it, and Cleanup releases it. Move runs
 * the sweep, dispatches the recorded hits, updates flags and velocity, and writes the transform
 * last. Root motion arrives as a message and ends in Move, with a fall speed kept here. The
 * manager and the hit list are shared by all controllers, and Create does nothing until
 * CreateControllerManager has run.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecordFields.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(CharacterController)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CharacterController)

namespace
{
// Floor for the capsule's radius and cylinder height, so that a zero scale or a short capsule
// still gives the kit positive sizes.
const float kMinimumExtent = 0.00001F;
const float kPi = 3.14159265358979F;

// The kit manager's own memory comes from the C heap.
class ControllerManagerAllocator : public PhysicsKit::UserAllocator
{
public:
    void* malloc(size_t size) override { return std::malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

// Records the shapes a move touches, for controllers whose game object listens; Move detaches the
// records before it dispatches them, so a move made from a handler starts empty.
class ControllerHitReport : public PhysicsKit::UserControllerHitReport
{
public:
    int onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        // The user data is the component pointer that Create put into the descriptor. Hits are
        // dropped here, before recording, when no handler on the game object would receive them.
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->getUserData());
        if (controller == nullptr || controller->GetGameObjectPtr() == nullptr ||
            !controller->GetGameObject().WillHandleMessage(kControllerColliderHit))
            return 0;
        RecordedControllerColliderHit record;
        // The cast holds only while a shape's user data is a Collider pointer, as Create sets it
        // for the capsule's own shape. A hit without a shape is recorded with a null collider.
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->getUserData()) : nullptr;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = FromKit(hit.worldNormal);
        record.motionDirection = FromKit(hit.dir);
        record.motionLength = hit.length;
        hits.push_back(record);
        return 0;
    }
    // Touching another controller leaves it alone and tells nobody.
    int onControllerHit(const PhysicsKit::ControllersHit&) override { return 0; }

    // One list for all controllers, because Create gives each of them the same gHitReport as
    // callback. It holds the hits of the latest sweep only because Move empties it after each one.
    std::vector<RecordedControllerColliderHit> hits;
};

ControllerHitReport gHitReport;
ControllerManagerAllocator* gManagerAllocator = nullptr;
PhysicsKit::ControllerManager* gControllerManager = nullptr;

// The kit keeps controller positions in doubles; the engine's side is single precision, so this
// direction rounds.
Vector3f ToVector(const PhysicsKit::ExtendedVec3& v)
{
    return Vector3f(float(v.x), float(v.y), float(v.z));
}

PhysicsKit::ExtendedVec3 ToExtended(const Vector3f& v)
{
    return PhysicsKit::ExtendedVec3{double(v.x), double(v.y), double(v.z)};
}

// The script ControllerColliderHit of one recorded hit; null without the class (no script run time,
// or an assembly that lacks it).
ScriptingObject* MakeScriptHit(CharacterController& controller, const RecordedControllerColliderHit& hit)
{
    // Each step that can fail returns null before the object is allocated, so a half-filled hit
    // object never reaches a script.
    ScriptingManager* scripting = GetScriptingManagerPtr();
    ScriptingClass* klass = scripting != nullptr ? scripting->GetCommonClasses().controllerColliderHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    using Kind = ScriptingRecordField;
    // The order here fixes the meaning of at[0] to at[6] in the stores below: controller,
    // collider, point, normal, direction, length and a last boolean that is written as false.
    // Change the list, the array size and the stores together.
    static const Kind kFields[] = {Kind::kObject,  Kind::kObject,  Kind::kVector3, Kind::kVector3,
                                   Kind::kVector3, Kind::kSingle, Kind::kBoolean};
    int at[7];
    if (!GetScriptingRecordFieldOffsets(klass, kFields, 7, at))
        return nullptr;
    ScriptingObject* object = scripting_object_new(klass);
    StoreScriptingRecordField(object, at[0], Scripting::ScriptingWrapperFor(&controller));
    StoreScriptingRecordField(object, at[1], Scripting::ScriptingWrapperFor(hit.collider));
    StoreScriptingRecordField(object, at[2], hit.point);
    StoreScriptingRecordField(object, at[3], hit.normal);
    StoreScriptingRecordField(object, at[4], hit.motionDirection);
    StoreScriptingRecordField(object, at[5], hit.motionLength);
    StoreScriptingRecordField(object, at[6], false);
    return object;
}

// The result of ApplyRootMotionBuiltin is dropped here; the sender learns the outcome from
// didApply in the data it passed.
void OnAnimatorMoveBuiltin(Object* receiver, int, MessageData& data)
{
    static_cast<CharacterController*>(receiver)->ApplyRootMotionBuiltin(data.GetPointer<RootMotionData>());
}
} // namespace

void CharacterController::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_CharacterController, kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin,
                                              ClassID_RootMotionData);
}

// A second call returns early and keeps the existing manager. The allocator is made first because
// the manager is created with it.
void CharacterController::CreateControllerManager()
{
    if (gControllerManager != nullptr)
        return;
    gManagerAllocator = new ControllerManagerAllocator();
    gControllerManager = PhysicsKit::CreateControllerManager(gManagerAllocator);
}

// The manager goes before the allocator, since releasing it still hands memory back through the
// allocator. Both pointers become null, so a repeated call is harmless and a later Cleanup of a
// controller can tell that the manager is gone.
void CharacterController::CleanupControllerManager()
{
    if (gControllerManager != nullptr)
        PhysicsKit::ReleaseControllerManager(*gControllerManager);
    gControllerManager = nullptr;
    delete gManagerAllocator;
    gManagerAllocator = nullptr;
}

// Sizes start at zero and get usable values from Reset or from Transfer. m_DetectCollisions is not
// transferred, so a loaded controller starts with collisions on.
CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Controller(nullptr)
    , m_MinMoveDistance(0.0F)
    , m_SkinWidth(0.0F)
    , m_SlopeLimit(0.0F)
    , m_StepOffset(0.0F)
    , m_Height(0.0F)
    , m_Radius(0.0F)
    , m_Center(0.0F, 0.0F, 0.0F)
    , m_DetectCollisions(true)
    , m_VerticalSpeed(0.0F)
    , m_Velocity(0.0F, 0.0F, 0.0F)
    , m_LastCollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    Cleanup();
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The collider's material, trigger and enabled flags are not part of the stored form.
    Quarn::Component::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Height, "m_Height", kSettingsFieldMask);
        transfer.Transfer(m_Radius, "m_Radius", kSettingsFieldMask);
        transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kSettingsFieldMask);
        transfer.Transfer(m_StepOffset, "m_StepOffset", kSettingsFieldMask);
        transfer.Transfer(m_SkinWidth, "m_SkinWidth", kSettingsFieldMask);
        transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CharacterController)

void CharacterController::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_MinMoveDistance = 0.0F;
    m_SkinWidth = 0.08F;
    m_SlopeLimit = 45.0F;
    m_StepOffset = 0.3F;
    m_Height = 2.0F;
    m_Radius = 0.3F;
}

void CharacterController::SmartReset()
{
    Super::SmartReset();
    // The size is measured from the local origin to the box's positive sides, not from the box's
    // own centre. A box centred on the origin with extent (0.5, 1, 0.25) gives radius max(0.5,
    // 0.25) = 0.5 and height 2 * 1 = 2.
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0F * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5F);
        SetHeight(2.0F);
    }
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

// Asking for a trigger logs an error, and the flag ends up false whatever was passed.
void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

// The height includes the caps, so both radii are taken off to get the cylinder. Height 2 and
// radius 0.3 at scale 1 give (0.3, 1.4); height 0.5 with the same radius gives -0.1, which is
// raised to kMinimumExtent, leaving nearly a sphere. Absolute scales make mirrored objects work
// the same.
Vector2f CharacterController::GetGlobalExtents() const
{
    const Vector3f s = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    const float h = std::max(kMinimumExtent, std::fabs(m_Height * s.y));
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float radius = std::max(kMinimumExtent, r);
    return Vector2f(radius, std::max(kMinimumExtent, h - 2.0F * r));
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    return GetGameObject().GetComponentTransform().TransformPoint(m_Center);
}

AABB CharacterController::GetBounds()
{
    // Without a kit shape the base class answers.
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const Vector2f extents = GetGlobalExtents();
    const Vector3f center = GetWorldCenterPosition();
    // The box first spans the two cap centres and then grows by the radius on every axis. With
    // extents (0.3, 1.4) the vertical half size is 0.7 + 0.3 = 1.
    const Vector3f half(0.0F, extents.y * 0.5F, 0.0F);
    MinMaxAABB box;
    box.Encapsulate(center + half);
    box.Encapsulate(center - half);
    const Vector3f r(extents.x, extents.x, extents.x);
    return AABB(box.GetCenter(), box.GetExtent() + r);
}

void CharacterController::Create(const Rigidbody*)
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    // Leaving here keeps whatever controller already exists; the old one is released only once a
    // new one can be attempted.
    if (gControllerManager == nullptr || scene == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    PhysicsKit::CapsuleControllerDesc desc;
    desc.position = ToExtended(GetWorldCenterPosition());
    desc.upDirection = 1;
    // The kit takes the cosine of the limit: 45 degrees becomes pi / 4 and then about 0.707.
    // Angles from 90 to 180 degrees have a cosine of zero or less and are passed as 0.
    desc.slopeLimit = std::max(0.0F, std::cos(m_SlopeLimit / 360.0F * 2.0F * kPi));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gHitReport;
    desc.interactionMode = 2;
    desc.userData = this;
    desc.radius = extents.x;
    desc.height = extents.y;
    desc.climbingMode = 1;
    if (m_Controller != nullptr)
    {
        // Create doubles as a rebuild. Both pointers are cleared before the new attempt, so if it
        // fails the component is left without a controller and the methods below that test
        // m_Controller do nothing.
        gControllerManager->releaseController(*m_Controller);
        m_Controller = nullptr;
        m_Shape = nullptr;
    }
    m_Controller = gControllerManager->createController(scene, desc);
    if (m_Controller == nullptr)
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", GetInstanceID());
        return;
    }
    // Queries and other controllers see this component as the collider of the kit's capsule.
    m_Shape = m_Controller->getActor()->getShapes()[0];
    m_Shape->setUserData(this);
    m_Shape->setGroup(uint16_t(GetGameObject().GetLayer()));
    // A fresh controller knows nothing of an earlier SetDetectCollisions call, so the stored
    // choice is applied again.
    m_Controller->setCollision(m_DetectCollisions);
}

// Can be called repeatedly, the destructor included: the first call clears m_Controller. If the
// manager has already been released, only the pointers are dropped.
void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    if (gControllerManager != nullptr)
        gControllerManager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

// Goes through ScaleChanged because the cylinder height depends on the radius too: at height 2 and
// scale 1, going from 0.3 to 0.5 shortens the cylinder from 1.4 to 1.
void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    m_Controller->setRadius(extents.x);
    m_Controller->setHeight(extents.y);
}

void CharacterController::TransformChanged(int changeMask)
{
    if (m_Controller == nullptr)
        return;
    if ((changeMask & kTransformChangeScale) != 0)
        ScaleChanged();
    if ((changeMask & kTransformChangePosition) != 0)
    {
        // Moved from outside: a teleport, and the fall starts over.
        m_Controller->setPosition(ToExtended(GetWorldCenterPosition()));
        m_VerticalSpeed = 0.0F;
    }
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    // Taken before the sweep, as the starting point for the velocity computed below.
    const Vector3f oldPosition = ToVector(m_Controller->getDebugPosition());
    m_Controller->reportSceneChanged();
    uint32_t flags = 0;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A bit mask of the layers this object's layer collides with; without a physics manager every
    // layer counts.
    const uint32_t groups = manager != nullptr ? manager->GetLayerCollisionRow(GetGameObject().GetLayer()) : 0xFFFFFFFFu;
    // The minimum distance is read on each move, so a new value applies from the next one. The kit
    // fills in flags.
    m_Controller->move(ToKit(motion), groups, m_MinMoveDistance, flags, 1.0F);

    // Handlers may destroy objects, this one included: destruction waits until the dispatch ends.
    const bool destructionWasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    std::vector<RecordedControllerColliderHit> hits;
    // The swap empties the shared list before any handler runs.
    hits.swap(gHitReport.hits);
    for (RecordedControllerColliderHit& hit : hits)
    {
        // Scripts get the hit's script object; native receivers read the record.
        MessageData data;
        data.SetScriptObject(MakeScriptHit(*this, hit));
        // Points into the local vector, so a native receiver may use the record only during the
        // message.
        data.argumentValue = reinterpret_cast<intptr_t>(&hit);
        GetGameObject().SendMessageAny(kControllerColliderHit, data);
        // A handler can deactivate or clean up this component. The rest of the method needs the
        // controller, so it stops here, leaving the stored flags, the velocity and the transform
        // as they were and skipping the remaining hits.
        if (m_Controller == nullptr)
        {
            SetDisableImmediateDestruction(destructionWasDisabled);
            return flags;
        }
    }
    SetDisableImmediateDestruction(destructionWasDisabled);

    // Standing on something ends the fall, but an upward speed is kept.
    m_LastCollisionFlags = flags;
    if ((flags & PhysicsKit::kControllerCollisionDown) != 0 && m_VerticalSpeed < 0.0F)
        m_VerticalSpeed = 0.0F;
    const Vector3f newPosition = ToVector(m_Controller->getFilteredPosition());
    // The distance really covered, not the one asked for: 0.1 units in a step of 0.02 seconds is a
    // speed of 5, and a blocked move gives less.
    m_Velocity = (newPosition - oldPosition) * GetTimeManager().GetInvDeltaTime();

    // The controller does not answer the transform change its own move makes; other components do.
    MessageHandler& handler = Quarn::GameObject::GetMessageHandler();
    // With the callback on, SetPosition would come back through TransformChanged as a teleport and
    // zero m_VerticalSpeed, so gravity could never build up over several moves. The switch covers
    // the whole class, and the earlier state is put back rather than simply turned on.
    const bool wasEnabled = handler.HasMessageCallback(ClassID_CharacterController, kTransformChanged.messageID);
    handler.SetMessageEnabled(ClassID_CharacterController, kTransformChanged.messageID, false);
    Transform& transform = GetGameObject().GetComponentTransform();
    // The kit reports the capsule's centre, while the transform wants the object's origin, so the
    // rotated and scaled centre offset is taken off. With centre (0, 1, 0), no rotation and scale
    // 1, a capsule at height 3 puts the object at 2.
    transform.SetPosition(newPosition - (transform.TransformPoint(m_Center) - transform.GetPosition()));
    handler.SetMessageEnabled(ClassID_CharacterController, kTransformChanged.messageID, wasEnabled);
    return flags;
}

bool CharacterController::ApplyRootMotionBuiltin(RootMotionData* data)
{
    if (!GetEnabled() || data == nullptr)
        return false;
    const float dt = GetTimeManager().GetDeltaTime();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
    // Speed builds up even at weight 0; Move clears it on ground contact.
    m_VerticalSpeed += gravity.y * dt;
    Vector3f motion = data->deltaPosition;
    // A NaN weight passes std::clamp; the kit refuses the NaN move it gives.
    const float weight = std::clamp(data->gravityWeight, 0.0F, 1.0F);
    // Blends falling with the animation's own vertical motion. At speed -2, step 0.02, animated
    // rise 0.1 and weight 0.5, the result is -0.02 + 0.05 = 0.03.
    motion.y = (m_VerticalSpeed * dt) * weight + motion.y * (1.0F - weight);
    Move(motion);
    GetGameObject().GetComponentTransform().SetRotation(data->targetRotation);
    data->didApply = true;
    return true;
}
