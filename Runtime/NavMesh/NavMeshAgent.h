/*
 * Holds the agent's settings and the two handles that tie it to the manager's list and to the
 * crowd. The manager drives it: OnNavMeshChanged runs when a mesh is bound or carved,
 * RemoveFromCrowdSystem runs before the crowd is freed, and each crowd step is followed by a pass
 * of UpdateState and then one of UpdateTransform over the agents. A crowd handle has meaning only
 * while the manager's crowd exists, so code that uses it has to test InCrowdSystem first.
 */
#pragma once

// The component that puts its game object into the crowd: it joins at its transform's foot point,
// passes its size, speed and avoidance settings to its crowd agent, requests moves, watches the
// path's state and writes the simulated position and a turned heading back after each update.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

// Forward declarations are enough here, because the methods below take these types only by
// reference.
struct dtCrowdAgentParams;
class Transform;

class NavMeshAgent : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshAgent, Behaviour)

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Crowd membership.
    void AddToCrowdSystem();
    // The manager calls this on its agents before it purges and frees the crowd, because a crowd
    // handle means nothing afterwards.
    void RemoveFromCrowdSystem();
    // Runs after a mesh is bound and also after a carve, so the agent may or may not be in the
    // crowd already when it is called.
    void OnNavMeshChanged();
    void ReinstateInCrowdSystem();
    void UpdateActiveAgentParameters();
    bool InCrowdSystem() const { return m_AgentHandle != -1; }
    int GetAgentHandle() const { return m_AgentHandle; }
    // The manager rewrites this when it moves the last agent into a freed index: with agents 0, 1
    // and 2 registered, removing agent 0 gives the former agent 2 the handle 0.
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    void FillAgentParams(dtCrowdAgentParams& params) const;

    // Movement requests and queries.
    bool SetDestination(const Vector3f& target);
    float GetRemainingDistance() const;
    bool HasPath() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    bool IsPathStale() const;
    bool IsOnOffMeshLink() const;
    unsigned GetInternalAnimationPolyRef() const;
    void SetInternalAnimationPolyRef(unsigned ref);

    // Per frame, after the crowd update.
    void UpdateState();
    // Not reached in a frame whose delta time is 0, as the manager returns before the crowd step.
    void UpdateTransform(float deltaTime);
    void OnTransformChanged(int mask);

    const Vector3f& GetDestination() const { return m_Destination; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    unsigned GetTargetPolyRef() const { return m_TargetPolyRef; }
    float GetAngle() const { return m_Angle; }
    // Reads a stored flag and measures nothing, so the answer is as old as the last write to that
    // flag.
    bool IsStopped() const { return m_WithinStoppingDistance; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int priority);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool on);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool on);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool on) { m_AutoRepath = on; }
    bool GetUpdatePosition() const { return m_UpdatePosition; }
    void SetUpdatePosition(bool on);
    bool GetUpdateRotation() const { return m_UpdateRotation; }
    void SetUpdateRotation(bool on) { m_UpdateRotation = on; }

protected:
    // Protected, so code outside the class hierarchy cannot destroy the component directly.
    ~NavMeshAgent() override;

private:
    // (max(|x|, |z|), |y|) of the transform's lossy world scale.
    void CalculateDimensionScales(float& horizontal, float& vertical) const;
    Vector3f GetFootPoint() const;
    void UpdateRotation(Transform& transform, float deltaTime);
    bool RequestMove(unsigned polyRef, const float* position);

    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Angle;
    float m_Acceleration;
    float m_StoppingDistance;
    // Minus one means outside the crowd. It is kept apart from m_ManagerHandle because an agent
    // can be registered while there is no mesh and therefore no crowd.
    int32_t m_AgentHandle;
    // Index into the manager's agent list, or -1 when unregistered. It can change while the agent
    // stays registered, so do not keep copies of it.
    int32_t m_ManagerHandle;
    uint32_t m_TargetPolyRef;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    bool m_UpdatePosition;
    bool m_UpdateRotation;
    bool m_WithinStoppingDistance;
    bool m_DestinationSet;
};

void RegisterClass_NavMeshAgent();
