#pragma once

// Makes the mesh of the skinned mesh renderer on the same game object move like cloth near its
// skinned pose: the renderer hands over the skinned buffers every frame, they become the kit
// cloth's constraint positions and normals, the cloth is simulated in a clothing scene on a worker
// and written back into the renderer's buffers. Per-vertex coefficients limit how far each vertex
// may leave its skinned position; the root bone's motion becomes air resistance and inertia.

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class SkinnedMeshRenderer;

// Four floats, handed to the kit as they are (16 bytes a record).
struct ClothConstrainCoefficients
{
    QUARN_DECLARE_SERIALIZE_NO_PPTR(ClothConstrainCoefficients)

    float maxDistance = 0.05F;
    float maxDistanceBias = 0.0F;
    float collisionSphereRadius = 0.5F;
    float collisionSphereDistance = 0.0F;
};

namespace Quarn
{
class SkinnedCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)

    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);

    // Installs the clothing scenes' write-back.
    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    // The skinned positions (and normals, tangents when not null) of this frame, stride in bytes.
    void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, unsigned long stride);
    // Worker thread, after the clothing scene was simulated.
    void ReadBackSkinnedBuffers();
    void SetupCoefficients();

    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetCoefficients(const dynamic_array<ClothConstrainCoefficients>& coefficients);
    const dynamic_array<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // What was last handed to the kit (maximum distances scaled by the blend).
    const dynamic_array<ClothConstrainCoefficients>& GetBlendedCoefficients() const { return m_BlendedCoefficients; }
    float GetCoefficientBlend() const { return m_CoefficientBlend; }

protected:
    ~SkinnedCloth() override;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    void ForgetRenderer();

    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<ClothConstrainCoefficients> m_BlendedCoefficients;

    float m_CoefficientBlend = 0.0F;
    float m_CoefficientBlendTarget = 1.0F;
    float m_CoefficientBlendTime = 0.1F;
    bool m_NeedsTeleport = true;
    uint8_t* m_SkinnedVertices = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    uint8_t* m_SkinnedTangents = nullptr;
    unsigned long m_SkinnedStride = 0;
    Matrix3x3f m_InverseRootRotation;
    Vector3f m_LastRootPosition;
    Vector3f m_RootVelocity;
};
} // namespace Quarn

void RegisterClass_SkinnedCloth();
