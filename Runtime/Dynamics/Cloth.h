#pragma once

// The common base of interactive and skinned cloth: turns a mesh into the buffers a kit cloth
// simulates in place, cooks the kit's cloth mesh, fills the shared descriptor values, owns the kit
// cloth's life, applies the shared parameters, pauses and resumes the simulation (a count of
// reasons), and converts the simulation output, torn vertices included, into the buffers the cloth
// renderer draws. Subclasses decide where the mesh comes from and where the cloth lives (Create).

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/ClothIndexArray.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
namespace PhysicsKit
{
class Cloth;
class ClothMesh;
class Scene;
struct ClothDesc;
struct MeshData;
}

namespace Quarn
{
class Cloth : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Cloth, Behaviour)

    Cloth(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    // Seeds the process-wide generator of the random accelerations (after every level load).
    static void ResetRandSeed();
    // The next number of that generator in [0, 1].
    static float RandomUnit();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void ProcessMeshForRenderer();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Cleanup();

    // ---- Mesh set-up
    bool SetupMeshData(bool transformToWorld, bool forSkinning, int tearFactor);
    void SetupMeshBuffers(PhysicsKit::MeshData& data);
    PhysicsKit::ClothMesh* CookClothMesh(bool tearable);
    void SetupClothDesc(PhysicsKit::ClothDesc& desc, bool tearable);

    // ---- Parameters
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    void SetSuspended(bool suspended);
    int GetSuspendCount() const { return m_SuspendCount; }
    bool IsPaused() const { return m_IsPaused; }
    bool GetNeedsWakeUp() const { return m_NeedsWakeUp; }
    PhysicsKit::Cloth* GetKitCloth() const { return m_Cloth; }
    PhysicsKit::Scene* GetKitScene() const { return m_ClothScene; }

    // ---- What the renderer reads
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
    const ClothIndexArray& GetIndices() const { return m_Indices; }
    const ClothIndexArray& GetParentIndices() const { return m_ParentIndices; }
    const ClothIndexArray& GetVertexRemap() const { return m_VertexRemap; }
    const dynamic_array<Vector3f>& GetVerticesForRendering() const { return *m_VerticesForRendering; }
    const dynamic_array<Vector3f>& GetNormalsForRendering() const { return *m_NormalsForRendering; }
    const ClothIndexArray& GetIndicesForRendering() const { return *m_IndicesForRendering; }
    const dynamic_array<Vector2f>& GetUV() const { return m_UV; }
    const dynamic_array<Vector2f>& GetUV1() const { return m_UV1; }
    dynamic_array<ColorRGBA32>& GetColors() { return m_Colors; }
    const dynamic_array<Vector4f>& GetTangents() const { return m_Tangents; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumVerticesFromPhysics() const { return m_NumVerticesFromPhysics; }
    // The renderer consumed the simulation output.
    void ClearNumVerticesFromPhysics() { m_NumVerticesFromPhysics = 0; }
    uint32_t GetNumVerticesForRendering() const { return m_NumVerticesForRendering; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetNumIndicesForRendering() const { return m_NumIndicesForRendering; }

protected:
    ~Cloth() override;

    enum ParameterRange
    {
        kNonNegative,
        kUnit,
        kPositive,
        kPositiveAtMostOne
    };
    // Clamps with the range's error; false (value kept by the caller) for a value that must be
    // positive and is not, and for +infinity where the range has no upper end. A NaN counts as
    // below the range: 0 where 0 is allowed, refused where the value must be positive.
    bool ClampParameter(float& value, ParameterRange range) const;
    // Stores, marking the wake-up when the value changed.
    void StoreParameter(float& field, float value);
    // A 0..1 parameter whose kit flag is set while it is positive.
    void SetSwitchedParameter(float& field, float value, uint32_t flag, void (PhysicsKit::Cloth::*apply)(float));

    // The external plus random acceleration of this step (three draws).
    Vector3f ComputeAcceleration() const;
    // Re-applies the shared parameters to a live kit cloth.
    void ApplySharedParameters();
    void SetKitFlag(uint32_t flag, bool on);
    void UpdatePauseFromCount();
    // A cloth made while suspended starts asleep.
    void PauseAfterCreateIfSuspended();
    // The render vertex drawing the simulation vertex.
    uint32_t RenderVertexOf(uint32_t simulationVertex) const;

    PPtr<Mesh> m_Mesh;
    PhysicsKit::Cloth* m_Cloth = nullptr;
    PhysicsKit::Scene* m_ClothScene = nullptr;
    int m_SuspendCount = 0;
    // The component's disabled state is one of the counted reasons (also when it was loaded so).
    bool m_DisabledIsCounted = false;
    bool m_IsPaused = false;
    bool m_NeedsWakeUp = false;

    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_Normals;
    ClothIndexArray m_Indices;
    ClothIndexArray m_ParentIndices;
    ClothIndexArray m_VertexRemap;
    // With a remap: the first render vertex of each simulation vertex.
    dynamic_array<uint32_t> m_FirstRenderVertex;
    // Leading render indices that are the mesh's triangles (they follow the simulation's).
    uint32_t m_MeshRenderIndexCount = 0;
    bool m_HasTornVertices = false;
    dynamic_array<Vector3f> m_UnweldedVertices;
    dynamic_array<Vector3f> m_UnweldedNormals;
    ClothIndexArray m_UnweldedIndices;
    dynamic_array<Vector3f>* m_VerticesForRendering;
    dynamic_array<Vector3f>* m_NormalsForRendering;
    ClothIndexArray* m_IndicesForRendering;
    dynamic_array<Vector2f> m_UV;
    dynamic_array<Vector2f> m_UV1;
    dynamic_array<ColorRGBA32> m_Colors;
    dynamic_array<Vector4f> m_Tangents;

    // The kit writes the three "FromPhysics" counts and the parent count.
    uint32_t m_NumVertices = 0;
    uint32_t m_NumVerticesFromPhysics = 0;
    uint32_t m_NumVerticesForRendering = 0;
    uint32_t m_NumIndices = 0;
    uint32_t m_NumIndicesFromPhysics = 0;
    uint32_t m_NumIndicesForRendering = 0;
    uint32_t m_NumParentIndices = 0;

    BehaviourManagerNode m_UpdateNode;
};
} // namespace Quarn

void RegisterClass_Cloth();
