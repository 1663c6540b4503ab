/*
 * Couples a game object's transform to an agent simulated by the crowd. Joining the crowd places
 * the agent at the transform's foot point; after that UpdateState handles stopping and repathing,
 * and UpdateTransform copies the simulated position and a smoothed heading back. Changes made to
 * the transform from elsewhere come in through OnTransformChanged and go the other way. Settings
 * live in the component's fields and reach the crowd as one parameter block through
 * FillAgentParams. The agent handle is -1 outside the crowd, and methods that need the crowd test
 * for membership first.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/Internal/ComponentSupport.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(NavMeshAgent)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NavMeshAgent)

namespace
{
// Serves as the mark for "not known": a destination before placement, a heading to be read again
// from the transform, a remaining distance without a crowd.
const float kInfinity = std::numeric_limits<float>::infinity();
using NavMeshComponents::AtLeastMinDimension;
using NavMeshComponents::Crowd;
using NavMeshComponents::kMinDimension;
// Squared this is 1e30, which a float still holds, so the sums of squared velocity components in
// UpdateRotation stay finite at this speed.
const float kMaxSpeed = 1e15F;
const float kPi = 3.14159265358979F;
const float kTwoPi = 2.0F * kPi;
// Differs from 0, which SetDestination takes as "no polygon found". This value means that no
// target is held and the next request must be a new one.
const uint32_t kNoPolyRef = 0xFFFFFFFFu;
const int kDefaultObstacleAvoidanceType = 4;

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    // The cast relies on the handler being registered for this class id alone; the message's
    // integer is the mask of what changed.
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt());
}
} // namespace

void NavMeshAgent::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_NavMeshAgent, kTransformChanged, &OnTransformChangedMessage, ClassID_int);
}

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Destination(kInfinity, kInfinity, kInfinity)
    , m_RequestedDestination(kInfinity, kInfinity, kInfinity)
    , m_Angle(kInfinity)
    , m_AgentHandle(-1)
    , m_ManagerHandle(-1)
    , m_TargetPolyRef(kNoPolyRef)
    , m_WithinStoppingDistance(false)
    , m_DestinationSet(false)
{
    // Reset covers the settings only. Handles, target and destination are set in the initializer
    // list above, so a later Reset does not make a placed agent lose its crowd slot.
    Reset();
}

NavMeshAgent::~NavMeshAgent()
{
    // A component deleted without being disabled first must not stay in the registry.
    NavMeshAgent::RemoveFromManager();
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    // The fields are written directly, without the setters, so a placed agent's crowd entry takes
    // these values at the next UpdateActiveAgentParameters.
    m_Radius = 0.5F;
    m_Height = 2.0F;
    m_BaseOffset = 0.0F;
    m_Acceleration = 8.0F;
    m_AngularSpeed = 120.0F;
    m_Speed = 3.5F;
    m_AvoidancePriority = 50;
    m_ObstacleAvoidanceType = kDefaultObstacleAvoidanceType;
    m_UpdatePosition = true;
    m_UpdateRotation = true;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_WalkableMask = 0xFFFFFFFFu;
    m_StoppingDistance = 0.0F;
}

void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    // The pointer is tested first because GetGameObject is used as a reference in the second
    // operand.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // The upper corner of the local bounds sets the size. Bounds centred on the origin with
        // extents 0.5, 1, 0.5 give radius 0.5, height 2 and base offset 1, which puts the foot at
        // the bottom of the box.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0F * top.y);
        SetBaseOffset(top.y);
    }
    else
    {
        m_Radius = 0.5F;
        m_Height = 2.0F;
        SetBaseOffset(0.0F);
    }
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // None of the fields below refers to an object, so a remap pass has nothing to do here.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        // Three one-byte flags precede this, so the stream is brought back to alignment before the
        // next float. The order of these calls is the stored layout; moving one changes what
        // existing data means.
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NavMeshAgent)

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // A NaN speed is none, like a negative one: the crowd would carry it into every position.
    if (!(m_Speed >= 0.0F))
        m_Speed = 0.0F;
    else if (m_Speed > kMaxSpeed)
        m_Speed = kMaxSpeed;
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // becomes 0. The two checks below work the same way.
    if (!(m_StoppingDistance > 0.0F))
        m_StoppingDistance = 0.0F;
    if (!(m_Acceleration > 0.0F))
        m_Acceleration = 0.0F;
    if (!(m_AngularSpeed > 0.0F))
        m_AngularSpeed = 0.0F;
    m_Height = AtLeastMinDimension(m_Height);
    m_Radius = AtLeastMinDimension(m_Radius);
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The crowd keeps one avoidance parameter set per type: a stored type beyond them would have
    // every crowd update read past the sets.
    if ((mode & kDidLoadFromDisk) != 0 && (m_ObstacleAvoidanceType < 0 || m_ObstacleAvoidanceType >= DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS))
    {
        ErrorStringObject(Format("NavMeshAgent (%s) has obstacle avoidance type %d, which is none of 0 to %d; %d is used.",
                                 DescribeStoredObject(GetInstanceID()).c_str(), m_ObstacleAvoidanceType, DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1,
                                 kDefaultObstacleAvoidanceType),
                          GetInstanceID());
        m_ObstacleAvoidanceType = kDefaultObstacleAvoidanceType;
    }
    Super::AwakeFromLoad(mode);
    // This runs CheckConsistency even for an agent outside the crowd, so loaded values are clamped
    // before AddToCrowdSystem reads them.
    UpdateActiveAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    // Registration does not depend on the crowd join. An agent that finds no mesh now stays
    // registered, and OnNavMeshChanged tries the join again.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerHandle != -1)
        manager->UnregisterAgent(m_ManagerHandle);
}

// ---- Crowd membership ---------------------------------------------------------------------------

void NavMeshAgent::CalculateDimensionScales(float& horizontal, float& vertical) const
{
    NavMeshComponents::DimensionScales(GetGameObject().GetComponentTransform(), horizontal, vertical);
}

void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    // The stored radius and height are in local units and are scaled here on each fill, which is
    // why a scale change has to lead back to this method.
    float horizontal = 1.0F, vertical = 1.0F;
    CalculateDimensionScales(horizontal, vertical);
    params.radius = std::max(m_Radius * horizontal, kMinDimension);
    params.height = AtLeastMinDimension(m_Height * vertical);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The order is reversed for the crowd: a setting of 0 becomes 99, and the default 50 becomes
    // 49. The clamp to 0 to 99 in CheckConsistency keeps the result in the same range.
    params.priority = 99 - m_AvoidancePriority;
    params.updateFlags = 0;
    // Type 0 switches avoidance off through the missing flag; the type itself is still passed on
    // below.
    if (m_ObstacleAvoidanceType != 0)
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (m_AutoTraverseOffMeshLink)
        params.updateFlags |= DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK;
    if (m_AutoBraking)
        params.updateFlags |= DT_CROWD_AUTO_BRAKING;
    params.obstacleAvoidanceType = static_cast<unsigned char>(m_ObstacleAvoidanceType);
    params.includeFlags = m_WalkableMask;
}

Vector3f NavMeshAgent::GetFootPoint() const
{
    // The offset is a local distance, so rotation and scale apply to it. With offset 1, an
    // unrotated, unscaled transform at y 3 has its foot at y 2.
    return GetGameObject().GetComponentTransform().TransformPoint(Vector3f(0, -m_BaseOffset, 0));
}

void NavMeshAgent::AddToCrowdSystem()
{
    // Outside play mode the agent takes no crowd slot and no warning is logged.
    if (!IsWorldPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || manager->GetInternalNavMeshQuery() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    dtCrowd* crowd = manager->GetCrowdSystem();
    dtCrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f foot = GetFootPoint();
    const float position[3] = {foot.x, foot.y, foot.z};
    // The call receives the handle to fill in; on failure it is put back to -1 so that no later
    // call uses a slot the agent does not own.
    if (!crowd->addAgent(m_AgentHandle, position, &params))
    {
        m_AgentHandle = -1;
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // The agent starts out with the place it was put as its target. The position is read from the
    // corridor and not from the foot point, as the crowd may have moved it onto the mesh.
    m_TargetPolyRef = agent->corridor.getFirstPoly();
    const float* placed = agent->corridor.getPos();
    m_Destination = Vector3f(placed[0], placed[1], placed[2]);
    m_RequestedDestination = m_Destination;
    // Makes the first UpdateRotation take the heading from the transform.
    m_Angle = kInfinity;
    float costs[NavMeshLayers::kLayerCount];
    const NavMeshLayers* layers = GetNavMeshLayers();
    // Without a layer table every layer costs 1, so no layer is preferred.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(unsigned(i)) : 1.0F;
    crowd->initializeAgentFilter(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = Crowd())
        crowd->removeAgent(m_AgentHandle);
    // Cleared even when the crowd is already gone, since the handle means nothing without it.
    m_AgentHandle = -1;
    m_TargetPolyRef = kNoPolyRef;
}

void NavMeshAgent::OnNavMeshChanged()
{
    // An agent that could not be placed before gets another try; one that is already placed keeps
    // its slot and has its path start mapped to the changed mesh.
    if (!InCrowdSystem())
        AddToCrowdSystem();
    else
        ReinstateInCrowdSystem();
}

void NavMeshAgent::ReinstateInCrowdSystem()
{
    // The old target reference may name a polygon that no longer exists. Forgetting it makes
    // SetDestination below send a full request instead of adjusting the old target.
    m_TargetPolyRef = kNoPolyRef;
    dtCrowd* crowd = Crowd();
    // An agent whose position cannot be mapped leaves the crowd; the next OnNavMeshChanged can add
    // it again.
    if (crowd == nullptr || !crowd->remapAgentPathStart(m_AgentHandle))
    {
        RemoveFromCrowdSystem();
        return;
    }
    if (m_AutoRepath && m_DestinationSet)
    {
        const bool updatePosition = m_UpdatePosition;
        SetDestination(m_RequestedDestination);
        SetUpdatePosition(updatePosition);
    }
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // The clamps run before the membership test, so the fields are also corrected for an agent
    // that is not in the crowd.
    CheckConsistency();
    if (!InCrowdSystem())
        return;
    if (dtCrowd* crowd = Crowd())
    {
        dtCrowdAgentParams params;
        FillAgentParams(params);
        crowd->updateAgentParameters(m_AgentHandle, &params);
    }
}

// ---- Movement requests and queries ----------------------------------------------------------------

bool NavMeshAgent::RequestMove(unsigned polyRef, const float* position)
{
    // The crowd pointer is used untested: SetDestination has already checked it and the
    // membership. The target reference is recorded only once the crowd accepts the request, so a
    // refused one leaves the old target in place.
    if (!Crowd()->requestMoveTarget(m_AgentHandle, polyRef, position))
        return false;
    m_TargetPolyRef = polyRef;
    return true;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
    {
        ErrorStringObject("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.", GetInstanceID());
        return false;
    }
    // The wish is stored before the search, in its unsnapped form. If no polygon is near now, the
    // repath in UpdateState or ReinstateInCrowdSystem can still try the same point again.
    m_RequestedDestination = target;
    m_DestinationSet = true;

    const float center[3] = {target.x, target.y, target.z};
    dtPolyRef polyRef = 0;
    float nearest[3] = {target.x, target.y, target.z};
    // The agent's own filter is used, so the target is looked for on polygons that this agent may
    // walk on. The result is the point moved onto the mesh.
    crowd->getNavMeshQuery()->findNearestPoly(center, crowd->getQueryExtents(), crowd->getAgentFilter(m_AgentHandle), &polyRef, nearest);
    if (polyRef == 0)
        return false;

    // A new path is requested when there is no target, the polygon differs or the path is stale. A
    // target that moves within the same polygon is only adjusted, which spares a path search when
    // following something slowly.
    if (m_TargetPolyRef == kNoPolyRef || m_TargetPolyRef != polyRef || IsPathStale())
    {
        if (!RequestMove(polyRef, nearest))
            return false;
    }
    else if (!crowd->adjustMoveTarget(m_AgentHandle, m_TargetPolyRef, nearest))
        return false;
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    return true;
}

float NavMeshAgent::GetRemainingDistance() const
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
    {
        ErrorStringObject("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.", GetInstanceID());
        return kInfinity;
    }
    // The infinity returned above for an agent outside the crowd compares as farther than any
    // stopping distance.
    return crowd->CalculateRemainingPath(m_AgentHandle);
}

bool NavMeshAgent::HasPath() const
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr || m_TargetPolyRef == kNoPolyRef)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // On or waiting for a link the agent counts as having a path whatever its corner count; while
    // walking at least one corner is required.
    if (agent->state == DT_CROWDAGENT_STATE_OFFMESH || agent->state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
        return true;
    return agent->state == DT_CROWDAGENT_STATE_WALKING && agent->ncorners > 0;
}

bool NavMeshAgent::IsPathValid() const
{
    // Membership is tested before the handle is used, so an agent outside the crowd answers false
    // here and in the three queries that follow, without an error message.
    dtCrowd* crowd = Crowd();
    return InCrowdSystem() && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    dtCrowd* crowd = Crowd();
    return InCrowdSystem() && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathPartial();
}

bool NavMeshAgent::IsPathStale() const
{
    dtCrowd* crowd = Crowd();
    return InCrowdSystem() && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathStale();
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    dtCrowd* crowd = Crowd();
    // Waiting at a link does not count here, although HasPath accepts that state.
    return InCrowdSystem() && crowd != nullptr && crowd->getAgent(m_AgentHandle)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

unsigned NavMeshAgent::GetInternalAnimationPolyRef() const
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
        return 0;
    return crowd->getAgentAnimation(m_AgentHandle)->polyRef;
}

void NavMeshAgent::SetInternalAnimationPolyRef(unsigned ref)
{
    if (dtCrowd* crowd = Crowd(); crowd != nullptr && InCrowdSystem())
        crowd->setAgentAnimationPolyRef(m_AgentHandle, ref);
}

// ---- Per frame --------------------------------------------------------------------------------------

void NavMeshAgent::UpdateState()
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    // Measured once, before the agent is stopped or resumed, and used again for the repath test
    // below.
    const float remaining = GetRemainingDistance();
    // The comparison is strict, so with the default stopping distance of 0 the agent is not
    // stopped here. With 2, an agent 1.5 away is stopped and is resumed once the target moves 2 or
    // more away.
    m_WithinStoppingDistance = remaining < m_StoppingDistance && HasPath();
    if (m_WithinStoppingDistance)
        crowd->stopAgent(m_AgentHandle);
    else
        crowd->resumeAgent(m_AgentHandle);

    if (m_AutoRepath && m_DestinationSet)
    {
        const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
        const bool onLink = agent->state == DT_CROWDAGENT_STATE_OFFMESH;
        // A new path is sought when the current one is invalid, or when a partial, stale path has
        // been walked to within one radius of its end. The second case leaves out agents on a
        // link, whose crossing would be interrupted.
        const bool stuck = !IsPathValid()
            || (!onLink && IsPathPartial() && IsPathStale() && remaining <= agent->params.radius);
        if (stuck)
        {
            // Without this, SetDestination could find the same polygon and adjust the existing
            // path instead of requesting a new one.
            m_TargetPolyRef = kNoPolyRef;
            SetDestination(m_RequestedDestination);
        }
    }
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    Transform& transform = GetGameObject().GetComponentTransform();
    int mask = 0;
    if (m_UpdatePosition)
    {
        const float* position = crowd->getAgent(m_AgentHandle)->npos;
        const Vector3f foot(position[0], position[1], position[2]);
        // The simulated position is the foot's, so the transform is placed where its local point
        // (0, -m_BaseOffset, 0) falls on it. The notification is held back and sent once below,
        // for position and rotation together.
        transform.SetPositionWithoutNotification(transform.TransformPointWithLocalOffset(foot, Vector3f(0, -m_BaseOffset, 0)));
        mask |= kTransformChangePosition;
    }
    if (m_UpdateRotation)
    {
        UpdateRotation(transform, deltaTime);
        mask |= kTransformChangeRotation;
    }
    if (mask == 0)
        return;
    // No agent answers a change that an agent made.
    MessageHandler& handler = Quarn::GameObject::GetMessageHandler();
    // Without the switch OnTransformChanged would feed the position back into the crowd and reset
    // m_Angle, losing the heading that UpdateRotation carries from frame to frame. It covers the
    // whole agent class, so it has to be turned on again straight after the send.
    handler.SetMessageEnabled(ClassID_NavMeshAgent, kTransformChanged.messageID, false);
    transform.SendTransformChanged(mask);
    handler.SetMessageEnabled(ClassID_NavMeshAgent, kTransformChanged.messageID, true);
}

void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    // The heading is normally carried over in m_Angle, in radians. The transform is read only
    // after placement or after an outside rotation.
    if (m_Angle == kInfinity)
        m_Angle = QuaternionToEuler(transform.GetRotation()).y;
    const float* v = Crowd()->getAgent(m_AgentHandle)->vel;
    const float planar = v[0] * v[0] + v[2] * v[2];
    // Below about 0.03 units per second the direction is too unsteady to follow, so the heading is
    // held.
    if (planar > 0.001F)
    {
        // The angle runs from +z towards +x: a velocity along +x gives pi/2.
        const float target = std::atan2(v[0], v[2]);
        float delta = target - m_Angle;
        // Brings the difference into the range 0 to 2 pi, and the next test makes it the shorter
        // way round. From heading 3 to target -3 the raw -6 becomes about 0.28, a small turn
        // forward instead of almost a full one back.
        delta -= std::floor(delta / kTwoPi) * kTwoPi;
        if (delta > kPi)
            delta -= kTwoPi;
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Degrees per second to radians per second: the default 120 gives about 2.09.
        const float turnRate = m_AngularSpeed / 360.0F * kTwoPi;
        // Large turns run at the full rate and small ones ease out. With 0.1 left at speed 1 the
        // rate is 0.2, well under 2.09.
        const float step = deltaTime * std::min(turnRate, std::fabs(delta) * (speed + 1.0F));
        // Capped at the remaining difference, so a long frame ends on the target and does not
        // swing past it.
        m_Angle += std::min(step, std::fabs(delta)) * (delta >= 0.0F ? 1.0F : -1.0F);
    }
    // Built from the half angle about the y axis alone, so any pitch or roll of the transform is
    // dropped.
    transform.SetRotationWithoutNotification(Quaternionf(0.0F, std::sin(m_Angle * 0.5F), 0.0F, std::cos(m_Angle * 0.5F)));
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    dtCrowd* crowd = Crowd();
    if (!InCrowdSystem() || crowd == nullptr)
        return;
    // Reached for changes the agent did not make itself, such as a script moving the object: the
    // crowd's agent follows the new foot point.
    if ((mask & kTransformChangePosition) != 0)
    {
        const Vector3f foot = GetFootPoint();
        const float position[3] = {foot.x, foot.y, foot.z};
        crowd->updateAgentPosition(m_AgentHandle, position);
    }
    // Discards the carried heading, so turning goes on from the new rotation.
    if ((mask & kTransformChangeRotation) != 0)
        m_Angle = kInfinity;
    if ((mask & kTransformChangeScale) != 0)
        UpdateActiveAgentParameters();
}

// ---- Settings -----------------------------------------------------------------------------------------

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    dtCrowd* crowd = Crowd();
    // The simulated foot stays where it is and the transform moves to suit the new offset. With
    // position updates off, the transform is left alone.
    if (InCrowdSystem() && crowd != nullptr && m_UpdatePosition)
    {
        const float* position = crowd->getAgent(m_AgentHandle)->npos;
        GetGameObject().GetComponentTransform().SetPositionWithLocalOffset(Vector3f(position[0], position[1], position[2]),
                                                                          Vector3f(0, -m_BaseOffset, 0));
    }
}

void NavMeshAgent::SetUpdatePosition(bool on)
{
    // Only the change from off to on counts. While updates were off the transform may have gone
    // elsewhere, and the next UpdateTransform would pull it back to the simulated position if the
    // crowd were not told first.
    const bool switchedOn = on && !m_UpdatePosition;
    m_UpdatePosition = on;
    dtCrowd* crowd = Crowd();
    if (switchedOn && InCrowdSystem() && crowd != nullptr)
    {
        const Vector3f foot = GetFootPoint();
        const float position[3] = {foot.x, foot.y, foot.z};
        crowd->updateAgentPosition(m_AgentHandle, position);
    }
}

// Each generated setter stores the raw value and then has it clamped and passed on:
// SetAvoidancePriority(120) ends as 99, and SetRadius(-1) as 1e-5. SetBaseOffset and
// SetUpdatePosition are written out above because they act on positions and not on the parameter
// block.
#define NAVMESHAGENT_SETTER(Name, Type, Field) \
    void NavMeshAgent::Set##Name(Type value)     \
    {                                            \
        Field = value;                           \
        UpdateActiveAgentParameters();           \
    }
// The stopping distance takes the same route for its clamp, though FillAgentParams does not pass
// it on; UpdateState reads it from the field.
NAVMESHAGENT_SETTER(Radius, float, m_Radius)
NAVMESHAGENT_SETTER(Height, float, m_Height)
NAVMESHAGENT_SETTER(Speed, float, m_Speed)
NAVMESHAGENT_SETTER(AngularSpeed, float, m_AngularSpeed)
NAVMESHAGENT_SETTER(Acceleration, float, m_Acceleration)
NAVMESHAGENT_SETTER(StoppingDistance, float, m_StoppingDistance)
NAVMESHAGENT_SETTER(AvoidancePriority, int, m_AvoidancePriority)
NAVMESHAGENT_SETTER(ObstacleAvoidanceType, int, m_ObstacleAvoidanceType)
NAVMESHAGENT_SETTER(WalkableMask, uint32_t, m_WalkableMask)
NAVMESHAGENT_SETTER(AutoTraverseOffMeshLink, bool, m_AutoTraverseOffMeshLink)
NAVMESHAGENT_SETTER(AutoBraking, bool, m_AutoBraking)
#undef NAVMESHAGENT_SETTER
