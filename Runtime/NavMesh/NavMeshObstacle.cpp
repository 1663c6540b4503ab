/*
 * Presents an obstacle to the crowd as a moving cylinder or to the carving system as a shape to
 * cut from the mesh. AddOrRemoveObstacle switches between the two when m_Carve and the carve
 * handle disagree. Transform messages go straight to the crowd and also collect as bits in
 * m_Status. NeedsRebuild weighs those bits against the pose stored by the last WillRebuildNavmesh,
 * which clears them again.
 */
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/NavMesh/Carving/NavMeshCarving.h"
#include "Runtime/NavMesh/Internal/ComponentSupport.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(NavMeshObstacle)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NavMeshObstacle)

namespace
{
using NavMeshComponents::AtLeastMinDimension;
using NavMeshComponents::Crowd;

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnVelocityChangeMessage(Object* receiver, int, MessageData& data)
{
    // A message without a payload is ignored and the last velocity stays.
    if (const Vector3f* velocity = data.GetPointer<Vector3f>())
        static_cast<NavMeshObstacle*>(receiver)->SetVelocity(*velocity);
}

// Null without a manager, and also before the manager's first Initialize, which is where the
// carving system is created.
NavMeshCarving* CarvingSystem()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCarvingSystem() : nullptr;
}
} // namespace

void NavMeshObstacle::InitializeClass()
{
    // The payload types given here have to match what the two handlers read: an int mask and a
    // Vector3f.
    Quarn::GameObject::RegisterMessageHandler(ClassID_NavMeshObstacle, kTransformChanged, &OnTransformChangedMessage, ClassID_int);
    Quarn::GameObject::RegisterMessageHandler(ClassID_NavMeshObstacle, kDidVelocityChange, &OnVelocityChangeMessage, ClassID_Vector3f);
}

// The status starts as kForceRebuild, so the first NeedsRebuild answers true without comparing
// against the zeroed carve pose.
NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ManagerHandle(-1)
    , m_ObstacleHandle(-1)
    , m_Radius(0.5F)
    , m_Height(2.0F)
    , m_Velocity(0, 0, 0)
    , m_MoveThreshold(0.0F)
    , m_CarvePosition(0, 0, 0)
    , m_CarveScale(0, 0, 0)
    , m_CarveSizeSqr(0.0F)
    , m_Status(kForceRebuild)
    , m_CarveHandle(-1)
    , m_Carve(false)
{
}

NavMeshObstacle::~NavMeshObstacle()
{
    // Deleted without being disabled first: neither system may keep a pointer to it.
    NavMeshObstacle::RemoveFromManager();
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields below are plain values, so a pass over object references has nothing to do here.
    // Handles, velocity and the stored carve pose are run-time state and are not serialized.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        // The last field: no alignment follows it.
        transfer.Transfer(m_Carve, "m_Carve");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NavMeshObstacle)

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_MoveThreshold = 0.0F;
    m_Radius = 0.5F;
    m_Height = 2.0F;
    m_Carve = false;
}

void NavMeshObstacle::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // Measures from the local origin to the upper corner. Bounds centred on the origin with
        // extents (0.5, 1, 0.3) give radius 0.5 and height 2.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0F * top.y);
    }
    else
    {
        SetRadius(0.5F);
        SetHeight(2.0F);
    }
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = AtLeastMinDimension(m_Radius);
    m_Height = AtLeastMinDimension(m_Height);
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // becomes 0.
    if (!(m_MoveThreshold > 0.0F))
        m_MoveThreshold = 0.0F;
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    return Quarn::kSupportsVelocityChange;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded data may have flipped m_Carve, so membership is settled before the shape is written.
    // An obstacle that has just moved to carving is no longer in the crowd and skips the write. An
    // unregistered one waits for AddToManager.
    if (m_ManagerHandle != -1)
        AddOrRemoveObstacle();
    if (Crowd() != nullptr && InCrowdSystem())
        WriteCrowdShape();
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this, m_ManagerHandle);
    // The obstacle joins the crowd first, and the next call takes it out again if it carves. With
    // no carving system it stays in the crowd.
    AddToCrowdSystem();
    AddOrRemoveObstacle();
}

// The crowd and manager handles are -1 afterwards, so those steps do nothing when the destructor
// calls this again.
void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterObstacle(m_ManagerHandle);
    if (NavMeshCarving* carving = CarvingSystem(); carving != nullptr && m_CarveHandle != -1)
        carving->RemoveObstacle(m_CarveHandle);
}

// ---- Crowd and carving membership ---------------------------------------------------------------

Vector3f NavMeshObstacle::GetPosition() const
{
    return GetGameObject().GetComponentTransform().GetPosition();
}

Vector3f NavMeshObstacle::GetScaledDimensions() const
{
    float horizontal = 1.0F, vertical = 1.0F;
    NavMeshComponents::DimensionScales(GetGameObject().GetComponentTransform(), horizontal, vertical);
    // Radius 0.5 and height 2 with scales of 2 horizontally and 3 vertically give (1, 6, 1).
    return Vector3f(m_Radius * horizontal, m_Height * vertical, m_Radius * horizontal);
}

// Checks nothing itself: callers make sure that the crowd exists and that the handle is valid.
void NavMeshObstacle::WriteCrowdShape()
{
    dtCrowd* crowd = Crowd();
    const Vector3f p = GetPosition();
    const float position[3] = {p.x, p.y, p.z};
    crowd->SetObstaclePosition(m_ObstacleHandle, position);
    const Vector3f size = GetScaledDimensions();
    crowd->SetObstacleDimensions(m_ObstacleHandle, size.x, size.y);
}

void NavMeshObstacle::AddToCrowdSystem()
{
    // Outside play mode the obstacle never enters the crowd.
    if (!IsWorldPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || manager->GetInternalNavMeshQuery() == nullptr || manager->GetCrowdSystem() == nullptr)
        return;
    if (!manager->GetCrowdSystem()->AddObstacle(m_ObstacleHandle))
    {
        // Keeps InCrowdSystem false after a failed add, so later setters do not write through a
        // bad handle.
        m_ObstacleHandle = -1;
        return;
    }
    // The velocity starts at zero: the next velocity message fills it in.
    WriteCrowdShape();
}

void NavMeshObstacle::RemoveFromCrowdSystem()
{
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = Crowd())
        crowd->RemoveObstacle(m_ObstacleHandle);
    // Reset even when the crowd is already gone, or the old handle would be taken for a place in
    // the next crowd.
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::AddOrRemoveObstacle()
{
    NavMeshCarving* carving = CarvingSystem();
    if (carving == nullptr)
        return;
    // Acts only when the setting and the handle disagree, so repeated calls do not add the
    // obstacle twice.
    if (m_Carve && m_CarveHandle == -1)
    {
        carving->AddObstacle(*this, m_CarveHandle);
        RemoveFromCrowdSystem();
    }
    else if (!m_Carve && m_CarveHandle != -1)
    {
        carving->RemoveObstacle(m_CarveHandle);
        AddToCrowdSystem();
    }
    // Set even without a switch, because AwakeFromLoad comes here after the size or threshold may
    // have changed.
    m_Status |= kForceRebuild;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    if (!InCrowdSystem())
        AddToCrowdSystem();
    // The stored pose describes a cut in the previous mesh, so the comparison in NeedsRebuild must
    // be bypassed.
    m_Status |= kForceRebuild;
}

void NavMeshObstacle::OnNavMeshCleanup()
{
    RemoveFromCrowdSystem();
}

// ---- Properties -----------------------------------------------------------------------------------

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = AtLeastMinDimension(radius);
    if (InCrowdSystem() && Crowd() != nullptr)
        WriteCrowdShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = AtLeastMinDimension(height);
    if (InCrowdSystem() && Crowd() != nullptr)
        WriteCrowdShape();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    dtCrowd* crowd = Crowd();
    if (InCrowdSystem() && crowd != nullptr)
    {
        const float v[3] = {velocity.x, velocity.y, velocity.z};
        crowd->SetObstacleVelocity(m_ObstacleHandle, v);
    }
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    // The bits are recorded before the crowd test below, because a carving obstacle outside the
    // crowd depends on them. They pile up over several messages until WillRebuildNavmesh clears
    // them.
    if ((mask & kTransformChangePosition) != 0)
        m_Status |= kPositionChanged;
    if ((mask & kTransformChangeRotation) != 0)
        m_Status |= kRotationChanged;
    if ((mask & kTransformChangeScale) != 0)
        m_Status |= kScaleChanged;
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    if ((mask & kTransformChangePosition) != 0)
    {
        const Vector3f p = GetPosition();
        const float position[3] = {p.x, p.y, p.z};
        crowd->SetObstaclePosition(m_ObstacleHandle, position);
    }
    // Rotation needs no such step, as the crowd is given only a radius and a height.
    if ((mask & kTransformChangeScale) != 0)
    {
        const Vector3f size = GetScaledDimensions();
        crowd->SetObstacleDimensions(m_ObstacleHandle, size.x, size.y);
    }
}

// ---- Carving --------------------------------------------------------------------------------------

bool NavMeshObstacle::NeedsRebuild() const
{
    if (m_Status == 0)
        return false;
    if ((m_Status & kForceRebuild) != 0)
        return true;
    const Transform& transform = GetGameObject().GetComponentTransform();
    // Distances are compared squared, which avoids square roots. A threshold of 0.5 becomes 0.25:
    // a move of 0.4 gives 0.16 and is ignored, while 0.6 gives 0.36 and triggers a rebuild.
    // Movement counts from the last carved pose and not from the last frame, so slow drift adds
    // up.
    const float threshold = m_MoveThreshold * m_MoveThreshold;
    if ((m_Status & kPositionChanged) != 0 && SqrMagnitude(transform.GetPosition() - m_CarvePosition) > threshold)
        return true;
    if ((m_Status & kRotationChanged) != 0)
    {
        // The absolute value is taken because a quaternion and its negative are the same rotation.
        // The cap at 1 stops rounding from pushing acos out of its range, which would give NaN.
        const float dot = std::min(1.0F, std::fabs(Dot(m_CarveRotation, transform.GetRotation())));
        const float angle = 2.0F * std::acos(dot);
        // Turns the angle into an approximate distance travelled by the shape's outer points. An
        // angle of 0.1 with squared size 4 and squared scale 3 gives 0.01 * 4 * 3 = 0.12, which
        // exceeds a threshold of 0.3 (0.09 squared).
        if (angle * angle * m_CarveSizeSqr * SqrMagnitude(m_CarveScale) > threshold)
            return true;
    }
    // The change in scale is multiplied by the size, so it too is compared as a distance.
    if ((m_Status & kScaleChanged) != 0 && m_CarveSizeSqr * SqrMagnitude(transform.GetWorldScaleLossy() - m_CarveScale) > threshold)
        return true;
    return false;
}

void NavMeshObstacle::WillRebuildNavmesh(NavMeshCarveData& carveData)
{
    CalculateTransformAndSize(carveData.transform, carveData.size);
    const Transform& transform = GetGameObject().GetComponentTransform();
    // Pose and size are stored together as the new reference for NeedsRebuild. Clearing the status
    // then keeps it false until the next change.
    m_CarvePosition = transform.GetPosition();
    m_CarveRotation = transform.GetRotation();
    m_CarveScale = transform.GetWorldScaleLossy();
    m_CarveSizeSqr = SqrMagnitude(carveData.size);
    m_Status = 0;
}

void NavMeshObstacle::CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const
{
    transform = GetGameObject().GetComponentTransform().GetLocalToWorldMatrix();
    AABB bounds;
    // The size stays in local space without scaling, since the matrix already carries the world
    // scale. Objects without bounds fall back to the component's own dimensions.
    if (CalculateLocalAABB(GetGameObject(), &bounds))
        size = bounds.GetExtent();
    else
        size = Vector3f(m_Radius, m_Height, m_Radius);
}
