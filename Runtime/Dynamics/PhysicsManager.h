#pragma once

// The physics settings of a project and the global manager that owns the physics kit: it makes the
// SDK and its scenes when the class initialises, steps the active scene in every fixed step, writes
// simulated poses back into transforms parent first, and interpolates or extrapolates them between
// fixed steps. The kit's objects are module globals reachable without the manager.

#include <vector>

#include "Runtime/Dynamics/Collision.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace PhysicsKit
{
class SDK;
class Scene;
struct MaterialDesc;
}
class PhysicMaterial;
class Rigidbody;
class Collider;
class Ray;
struct RaycastHit;
class SkinnedMeshRenderer;
class TriggerMessage;
class ContactMessage;
class BrokenJointMessage;

// One per body with interpolation or extrapolation on, owned by the body.
struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), body(owner) {}

    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position;
    Quaternionf rotation;
    Rigidbody* body;
    // Nonzero: the transform is left alone until the next fixed step.
    int disabled = 1;
};

class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)

    enum { kMaxSortedDepth = 64 };

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    void FixedUpdate();
    void Update();
    void RefreshWhenPaused();
    void ResetInterpolatedTransformPosition();
    void RecreateScene();

    Vector3f GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // Shapes made afterwards follow it; live trigger shapes keep their flag.
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // A matrix stored with fewer than 32 rows reads the missing rows as all layers.
    uint32_t GetLayerCollisionRow(int layer) const;
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix);
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    void SetDefaultMaterial(PhysicMaterial* material);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    void AddBody(int depth, ListNode<Rigidbody>& node);
    void AddInterpolatedBody(RigidbodyInterpolationInfo& info) { m_InterpolatedBodies.push_back(info.node); }
    void SetTransformMessageEnabled(bool enabled);
    void SetupCollisionLayerMatrix();
    void SetupDefaultMaterial();
    static void ReleaseMaterials(std::vector<PhysicMaterial*>& materials, std::vector<PhysicsKit::MaterialDesc>& descriptions);

    // Reports of the active scene, recorded inside the kit's fetch and delivered after the write-back.
    void CreateReports();
    void CleanupReports();
    void ProcessRecordedReports();
    std::vector<RecordedTrigger>& GetRecordedTriggers() { return m_RecordedTriggers; }
    std::vector<Collision>& GetRecordedContacts() { return m_RecordedContacts; }
    size_t& GetRecordedContactCount() { return m_RecordedContactCount; }
    std::vector<RecordedJointBreak>& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }

    // Queries against the active scene. The vectors stay valid until the next call.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, int layerMask);

    // Skinned cloth: the clothing scene with the fewest cloth particles for a new cloth (created on
    // demand), and the per-frame update that skins, steps every occupied scene as one job and
    // uploads, in two halves.
    PhysicsKit::Scene* GetClothingScene();
    void UpdateSkinnedClothes();
    void FinishUpdatingSkinnedClothes();
    static void* SimulateClothingScene(void* scene);
    float GetSmoothedClothDeltaTime() const { return m_SmoothedClothDeltaTime; }

protected:
    ~PhysicsManager() override;

private:
    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;

    bool m_TransformMessageEnabled;
    PhysicMaterial* m_CachedDefaultMaterial;
    std::vector<int> m_ColliderClassIDs;
    List<RigidbodyInterpolationInfo> m_InterpolatedBodies;
    List<Rigidbody> m_SortedBodies[kMaxSortedDepth];

    std::vector<RecordedTrigger> m_RecordedTriggers;
    // The first m_RecordedContactCount are live; the rest keep their memory for the next step.
    std::vector<Collision> m_RecordedContacts;
    size_t m_RecordedContactCount;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    std::vector<Collider*> m_OverlapResults;
    // Whether immediate destruction was forbidden before the write-back forbade it.
    bool m_ImmediateDestructionWasDisabled;

    float m_SmoothedClothDeltaTime;
    int m_ClothJobGroup;
    dynamic_array<SkinnedMeshRenderer*> m_SkinnedClothRenderers;
};

void RegisterClass_PhysicsManager();

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();

void CreateDynamicsScene();
PhysicsKit::SDK* GetDynamicsSDK();
PhysicsKit::Scene* GetDynamicsScene();
PhysicsKit::Scene* GetInactiveDynamicsScene();
