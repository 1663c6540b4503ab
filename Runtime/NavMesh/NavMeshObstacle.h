#pragma once

// The component that makes its game object an obstacle: a moving cylinder the crowd's agents
// steer around, or, with "m_Carve" set, a box the carving system cuts out of the mesh once it has
// moved, turned or grown by more than its threshold.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct NavMeshCarveData;

class NavMeshObstacle : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshObstacle, Behaviour)

    // m_Status bits.
    static constexpr uint8_t kPositionChanged = 1;
    static constexpr uint8_t kRotationChanged = 2;
    static constexpr uint8_t kScaleChanged = 4;
    static constexpr uint8_t kForceRebuild = 8;

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);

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
    int CalculateSupportedMessages() override;

    // Crowd and carving membership.
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void AddOrRemoveObstacle();
    void OnNavMeshChanged();
    void OnNavMeshCleanup();
    bool InCrowdSystem() const { return m_ObstacleHandle != -1; }
    int GetObstacleHandle() const { return m_ObstacleHandle; }
    int GetCarveHandle() const { return m_CarveHandle; }
    void SetCarveHandle(int handle) { m_CarveHandle = handle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve) { m_Carve = carve; }
    uint8_t GetStatus() const { return m_Status; }
    // (radius, height, radius) with the transform's lossy scale.
    Vector3f GetScaledDimensions() const;

    void OnTransformChanged(int mask);

    // Carving callbacks.
    bool NeedsRebuild() const;
    void WillRebuildNavmesh(NavMeshCarveData& carveData);
    void CalculateTransformAndSize(Matrix4x4f& transform, Vector3f& size) const;

protected:
    ~NavMeshObstacle() override;

private:
    Vector3f GetPosition() const;
    void WriteCrowdShape();

    int32_t m_ManagerHandle;
    int32_t m_ObstacleHandle;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_CarvePosition;
    Quaternionf m_CarveRotation;
    Vector3f m_CarveScale;
    float m_CarveSizeSqr;
    uint8_t m_Status;
    int32_t m_CarveHandle;
    bool m_Carve;
};

void RegisterClass_NavMeshObstacle();
