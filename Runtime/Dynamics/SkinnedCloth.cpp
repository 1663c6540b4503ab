/*
 * Drives a kit cloth from a skinned mesh renderer's buffers. Create builds the cloth and registers
 * it with the renderer. SetUpSkinnedBuffers then copies the skinned pose through m_VertexRemap
 * into m_Vertices and m_Normals, and ReadBackSkinnedBuffers, reached through a hook, rotates those
 * arrays by the inverse root rotation and writes them over the same buffers. LateUpdate turns root
 * motion into an external acceleration and advances the coefficient blend. The buffer pointers are
 * borrowed, so they must stay valid from set-up to read-back.
 */
#include "Runtime/Dynamics/SkinnedCloth.h"

#include <algorithm>
#include <cstring>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/ClothingScenes.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using namespace Quarn;

IMPLEMENT_CLASS_HAS_INIT(SkinnedCloth)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SkinnedCloth)

static_assert(sizeof(ClothConstrainCoefficients) == sizeof(PhysicsKit::ClothConstrainCoefficients),
              "the coefficients reach the kit as they are stored");

template<class TransferFunction>
void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(maxDistanceBias, "maxDistanceBias");
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

namespace
{
Vector3f ReadVector(const uint8_t* bytes)
{
    // Copied bytewise because a vertex at an arbitrary stride need not be aligned for a Vector3f.
    Vector3f value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}
void WriteVector(uint8_t* bytes, const Vector3f& value)
{
    std::memcpy(bytes, &value, sizeof(value));
}

// Kit cloths carry their component as user data; only skinned cloth lives in clothing scenes.
void ReadBackClothingSceneCloth(void* userData)
{
    // The void pointer must first go back to Cloth, the type it was stored as; the second cast
    // then applies any base-to-derived offset.
    static_cast<SkinnedCloth*>(static_cast<Quarn::Cloth*>(userData))->ReadBackSkinnedBuffers();
}
} // namespace

void SkinnedCloth::InitializeClass()
{
    SetSkinnedClothReadBack(&ReadBackClothingSceneCloth);
}

void SkinnedCloth::CleanupClass()
{
    SetSkinnedClothReadBack(nullptr);
}

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_WorldVelocityScale(0.5F)
    , m_WorldAccelerationScale(1.0F)
    , m_Coefficients(kMemVertexData)
    , m_BlendedCoefficients(kMemVertexData)
    , m_LastRootPosition(0.0F, 0.0F, 0.0F)
    , m_RootVelocity(0.0F, 0.0F, 0.0F)
{
}

// The renderer's reference was cleared when the component was deactivated, before its
// destruction; the game object may be gone by now.
SkinnedCloth::~SkinnedCloth() {}

// The blend state and the scaled copy are not stored, only the coefficients as set. A
// reference-remapping pass skips these fields because none of them holds a reference.
template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
        transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
        transfer.Transfer(m_Coefficients, "m_Coefficients", kHideInEditorMask);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SkinnedCloth)

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5F;
    m_WorldAccelerationScale = 1.0F;
    // Emptied rather than filled: SetupCoefficients appends default records once the vertex count
    // is known.
    m_Coefficients.clear();
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_UpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    // Looked up on each call instead of cached, so callers must handle null, both for a missing
    // game object and for a missing renderer.
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

void SkinnedCloth::ForgetRenderer()
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer != nullptr)
        renderer->SetCloth(nullptr);
}

void SkinnedCloth::Create()
{
    // Drops the old cloth and the renderer's reference first, so the early return below leaves
    // neither behind.
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    // Starting from the current position with zero velocity keeps the first LateUpdate from seeing
    // a jump.
    m_LastRootPosition = renderer->GetActualRootBone().GetPosition();
    m_RootVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    renderer->SetCloth(this);
    // Remembered so that SetUpSkinnedBuffers can tell when the renderer has switched meshes.
    m_Mesh = renderer->GetMesh();
    // A failed set-up leaves an empty cloth; the renderer still feeds it.
    SetupMeshData(false, true, 1);
    PhysicsKit::ClothDesc desc;
    SetupClothDesc(desc, false);
    desc.flags |= PhysicsKit::kClothDisableCollision;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    m_ClothScene = manager != nullptr ? manager->GetClothingScene() : nullptr;
    m_Cloth = m_ClothScene != nullptr && desc.clothMesh != nullptr ? m_ClothScene->createCloth(desc) : nullptr;
    // No cloth took the cooked mesh, so it is released here.
    if (m_Cloth == nullptr)
    {
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        if (desc.clothMesh != nullptr && sdk != nullptr)
            sdk->releaseClothMesh(*desc.clothMesh);
    }
    // Needs both the vertex count from the mesh set-up and the new cloth, hence its place after
    // them.
    SetupCoefficients();
    // Null vertices make ReadBackSkinnedBuffers return at once until the next set-up supplies
    // buffers.
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
    PauseAfterCreateIfSuspended();
}

void SkinnedCloth::Cleanup()
{
    Super::Cleanup();
    ForgetRenderer();
}

void SkinnedCloth::SetCoefficients(const dynamic_array<ClothConstrainCoefficients>& coefficients)
{
    // Sized to the cloth at its next creation, as stored ones are.
    m_Coefficients = coefficients;
}

void SkinnedCloth::SetupCoefficients()
{
    // Fits the stored array to the cloth: with 3 records and 5 vertices, the last two get the
    // defaults (maxDistance 0.05); surplus records are cut.
    m_Coefficients.resize_initialized(m_NumVertices, ClothConstrainCoefficients());
    if (m_Cloth == nullptr || m_Coefficients.empty())
        return;
    // Scaling works on a copy, since scaling the stored values would compound at every blend step.
    // A maxDistance of 0.05 is sent as 0.02 at blend 0.4 and as 0.03 at blend 0.6.
    m_BlendedCoefficients = m_Coefficients;
    if (m_CoefficientBlend != 1.0F)
        for (ClothConstrainCoefficients& record : m_BlendedCoefficients)
            record.maxDistance *= m_CoefficientBlend;
    // The cast relies on both record types having the same field order as well as the same size;
    // the static_assert checks the size alone.
    m_Cloth->setConstrainCoefficients(reinterpret_cast<const PhysicsKit::ClothConstrainCoefficients*>(m_BlendedCoefficients.data()),
                                      sizeof(ClothConstrainCoefficients));
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // A repeated call must not restart the fade or request another teleport.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!enabled)
    {
        if (renderer != nullptr)
            renderer->SetCloth(nullptr);
        return;
    }
    // Fade in from fully pinned to the stored coefficients.
    m_CoefficientBlend = 0.0F;
    m_CoefficientBlendTarget = 1.0F;
    m_CoefficientBlendTime = 0.1F;
    // The skinned pose may have moved far while disabled, so the next set-up places the particles
    // on it instead of letting them swing across.
    m_NeedsTeleport = true;
    m_RootVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    if (renderer != nullptr)
    {
        renderer->SetCloth(this);
        m_LastRootPosition = renderer->GetActualRootBone().GetPosition();
    }
}

void SkinnedCloth::LateUpdate()
{
    const TimeManager& time = GetTimeManager();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (m_Cloth != nullptr)
    {
        Vector3f acceleration = ComputeAcceleration();
        if (renderer != nullptr)
        {
            // v is the negated root velocity: air resistance against the motion, inertia against
            // its change.
            const Vector3f position = renderer->GetActualRootBone().GetPosition();
            // Example for one axis at a 0.02 s step: the root goes from rest to 0.1, so velocity
            // is -5. With the default scales, drag is -5 * 5 * 0.5 = -12.5 and inertia is (0 + 5)
            // * 50 = 250, adding -262.5 in total. At steady speed the inertia term is zero and the
            // drag remains.
            const float invDt = time.GetInvDeltaTime();
            const Vector3f velocity = (m_LastRootPosition - position) * invDt;
            const Vector3f inertia = (m_RootVelocity - velocity) * invDt * m_WorldAccelerationScale;
            m_LastRootPosition = position;
            m_RootVelocity = velocity;
            acceleration += velocity * Magnitude(velocity) * m_WorldVelocityScale - inertia;
        }
        m_Cloth->setExternalAcceleration(ToKit(acceleration));
    }
    if (m_CoefficientBlend != m_CoefficientBlendTarget)
    {
        // The time is that of a full 0 to 1 fade: 0.02 s over 0.1 s gives steps of 0.2, about five
        // frames. A time of zero jumps straight to the target. The clamps below land exactly on
        // the target, which ends the blending.
        const float step = m_CoefficientBlendTime > 0.0F ? time.GetDeltaTime() / m_CoefficientBlendTime : 1.0F;
        if (m_CoefficientBlend < m_CoefficientBlendTarget)
            m_CoefficientBlend = std::min(m_CoefficientBlend + step, m_CoefficientBlendTarget);
        else
            m_CoefficientBlend = std::max(m_CoefficientBlend - step, m_CoefficientBlendTarget);
        SetupCoefficients();
    }
}

void SkinnedCloth::SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, unsigned long stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || vertices == nullptr)
        return;
    Mesh* mesh = renderer->GetMesh();
    // A different mesh, or the same one with another vertex count, makes the remap table stale.
    // Create clears the buffer pointers, so this has to come before they are stored at the end.
    if (mesh != static_cast<Mesh*>(m_Mesh) || (mesh != nullptr && size_t(mesh->GetVertexCount()) != m_VertexRemap.size()))
        Create();
    Matrix3x3f rotation;
    // For a unit quaternion the conjugate is the inverse. The matrix is kept so that the worker's
    // read-back need not touch the transform.
    QuaternionToMatrix(Conjugate(renderer->GetActualRootBone().GetRotation()), rotation);
    m_InverseRootRotation = rotation;

    const uint8_t* positionBytes = static_cast<const uint8_t*>(vertices);
    const uint8_t* normalBytes = static_cast<const uint8_t*>(normals);
    // Several mesh vertices may share one cloth vertex. With a remap of {0, 1, 0}, vertices 0 and
    // 2 both write cloth vertex 0 and the later one stays; the read-back gives both the same
    // result.
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint32_t vertex = m_VertexRemap[i];
        if (vertex >= m_Vertices.size())
            continue;
        m_Vertices[vertex] = ReadVector(positionBytes + i * stride);
        if (normalBytes != nullptr)
            m_Normals[vertex] = ReadVector(normalBytes + i * stride);
    }
    if (m_Cloth != nullptr && !m_Vertices.empty())
    {
        // Done once per request: positions move the particles themselves, while the constraint
        // positions below only say where they are held.
        if (m_NeedsTeleport)
        {
            m_NeedsTeleport = false;
            m_Cloth->setPositions(m_Vertices.data(), sizeof(Vector3f));
        }
        m_Cloth->setConstrainPositions(m_Vertices.data(), sizeof(Vector3f));
        if (normals != nullptr)
            m_Cloth->setConstrainNormals(m_Normals.data(), sizeof(Vector3f));
    }
    m_SkinnedVertices = static_cast<uint8_t*>(vertices);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedTangents = static_cast<uint8_t*>(tangents);
    m_SkinnedStride = stride;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedVertices == nullptr)
        return;
    const uint32_t count = std::min(m_NumVertices, uint32_t(m_Vertices.size()));
    for (uint32_t k = 0; k < count; ++k)
    {
        // Rotates in place, so each read-back needs a fresh set of positions; a second run on the
        // same data would rotate twice.
        m_Vertices[k] = m_InverseRootRotation.MultiplyVector3(m_Vertices[k]);
        m_Normals[k] = m_InverseRootRotation.MultiplyVector3(m_Normals[k]);
    }
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint32_t vertex = m_VertexRemap[i];
        if (vertex >= m_Vertices.size())
            continue;
        WriteVector(m_SkinnedVertices + i * m_SkinnedStride, m_Vertices[vertex]);
        if (m_SkinnedNormals != nullptr)
            WriteVector(m_SkinnedNormals + i * m_SkinnedStride, m_Normals[vertex]);
    }
    if (m_SkinnedTangents != nullptr)
        for (size_t i = 0; i < m_VertexRemap.size(); ++i)
        {
            // Tangents are not simulated, only rotated like the rest. Three floats are rewritten
            // and whatever follows them in the vertex stays.
            uint8_t* tangent = m_SkinnedTangents + i * m_SkinnedStride;
            WriteVector(tangent, m_InverseRootRotation.MultiplyVector3(ReadVector(tangent)));
        }
}
