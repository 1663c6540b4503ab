/*
 * Declares the settings store and gives inline access to its fields. The setters written here only
 * change the field, while SetGravity also hands the value to the running world. Fields with no
 * setter get their values from the defaults, Transfer and the clamping in CheckConsistency, and
 * reach Box2D through the two Update methods where it needs them.
 */
#pragma once

// The project's 2D physics settings: gravity, solver iterations, the Box2D tuning values, query
// switches and the layer collision matrix. Its class initialisation makes the 2D world.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(Physics2DSettings, GlobalGameManager)

    enum { kLayerCount = 32 };

    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Changes fields only: UpdateBox2DProperties must run afterwards for the clamped values to
    // reach Box2D.
    void CheckConsistency() override;
    void Reset() override;

    void InitializeDefaults();
    void UpdateBox2DProperties();
    void UpdateBox2DGravity();

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PhysicsMaterial2D* material);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void SetLayerCollisionMask(int layer, uint32_t mask);

protected:
    // Protected, so code outside the class tree can neither delete the object nor place it on the
    // stack.
    ~Physics2DSettings() override {}

private:
    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    // In degrees, as are m_MaxRotationSpeed and m_AngularSleepTolerance; UpdateBox2DProperties
    // converts them.
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    // One row per layer and in it one bit per layer, set when the two collide. The defaults and a
    // load both leave at least 32 rows, which the indexing relies on.
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

void RegisterClass_Physics2DSettings();
// The settings in the manager context, or null.
Physics2DSettings* GetPhysics2DSettings();
