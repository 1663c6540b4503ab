/*
 * Feeds a mesh to the kit's cloth simulation and turns the result back into renderable buffers.
 * SetupMeshData fills the simulation arrays and, where needed, separate render arrays;
 * SetupClothDesc then describes those arrays to the kit and cooks the cloth mesh from them. While
 * the cloth lives, setters store a parameter and forward it, FixedUpdate sends the acceleration,
 * and ProcessMeshForRenderer picks up moved and torn vertices. A count of suspension reasons
 * decides whether the cloth sleeps, and it outlives the kit cloth, which Cleanup releases.
 */
#include "Runtime/Dynamics/Cloth.h"

#include <algorithm>
#include <limits>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace Quarn;

IMPLEMENT_CLASS_HAS_INIT(Cloth)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Cloth)

namespace
{
// 20 × 0.02 in single precision.
const float kWakeUpCounter = 0.39999998F;
// 16-bit indices name at most this many vertices.
const size_t kMaxShortIndexedVertices = 65536;

// Random state shared by all cloths, so the numbers one cloth gets depend on how many others drew
// before it.
uint32_t s_RandState[4];

const char kMustBePositive[] = "value must be greater than 0";
const char kMustBeNonNegative[] = "value must be greater than or equal to 0";
const char kMustBeAtMostOne[] = "value must be smaller than or equal to 1";
const char kMustBeFinite[] = "value must be finite";

// Copies one vertex attribute, through the sources list when there is one. Shrinking to zero first
// makes every element fresh, so entries from count up to capacity are initialised room for torn
// vertices and not leftovers. A channel the mesh lacks leaves the output empty, which
// CopyFromParent later takes as nothing to copy. The count must not exceed the capacity.
template<class T>
void CopyChannel(const Mesh& mesh, int channel, const dynamic_array<uint32_t>* sources, uint32_t count, uint32_t capacity,
                 dynamic_array<T>& out)
{
    StrideIterator<T> in = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    if (in.GetPointer() == nullptr)
    {
        out.clear();
        return;
    }
    out.resize_initialized(0);
    out.resize_initialized(capacity);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = in[sources != nullptr ? (*sources)[i] : i];
}
} // namespace

// The three render pointers start at the simulation arrays; SetupMeshData moves them to the
// unwelded arrays when seams need their own copies. They point into this object itself.
Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_BendingStiffness(0.0F)
    , m_StretchingStiffness(1.0F)
    , m_Damping(0.0F)
    , m_Thickness(0.2F)
    , m_UseGravity(true)
    , m_SelfCollision(false)
    , m_ExternalAcceleration(0.0F, 0.0F, 0.0F)
    , m_RandomAcceleration(0.0F, 0.0F, 0.0F)
    , m_Vertices(kMemVertexData)
    , m_Normals(kMemVertexData)
    , m_FirstRenderVertex(kMemVertexData)
    , m_UnweldedVertices(kMemVertexData)
    , m_UnweldedNormals(kMemVertexData)
    , m_VerticesForRendering(&m_Vertices)
    , m_NormalsForRendering(&m_Normals)
    , m_IndicesForRendering(&m_Indices)
    , m_UV(kMemVertexData)
    , m_UV1(kMemVertexData)
    , m_Colors(kMemVertexData)
    , m_Tangents(kMemVertexData)
    , m_UpdateNode(this)
{
}

Cloth::~Cloth()
{
    Cleanup();
}

// Seeds once for the first scene and again at each scene load, so the random sequence restarts
// with every scene.
void Cloth::InitializeClass()
{
    ResetRandSeed();
    GlobalCallbacks::Get().didLoadScene.Register(&Cloth::ResetRandSeed);
}

void Cloth::CleanupClass()
{
    GlobalCallbacks::Get().didLoadScene.Unregister(&Cloth::ResetRandSeed);
}

void Cloth::ResetRandSeed()
{
    // Each word is derived from the one before, so the second is 1812433254. The state must not be
    // all zero, because the xorshift step in RandomUnit would then return zero for ever; the
    // leading 1 rules that out.
    s_RandState[0] = 1;
    for (int i = 1; i < 4; ++i)
        s_RandState[i] = s_RandState[i - 1] * 1812433253u + 1u;
}

// One xorshift step: the words move down one place and a mixed word enters at the end. The low 23
// bits are scaled to the range 0 to 1, both ends included: 8388607 gives 1 and 4194304 about 0.5.
float Cloth::RandomUnit()
{
    uint32_t* s = s_RandState;
    const uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return float(s[3] & 0x7FFFFFu) * 1.1920930e-7F;
}

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
        transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
        transfer.Transfer(m_Damping, "m_Damping");
        transfer.Transfer(m_Thickness, "m_Thickness");
        transfer.Transfer(m_UseGravity, "m_UseGravity");
        transfer.Transfer(m_SelfCollision, "m_SelfCollision");
        // The two booleans before this leave the stream at an odd offset for the vectors that
        // follow.
        transfer.Align();
        transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
        transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Cloth)

void Cloth::Reset()
{
    // Changes the fields only; an existing kit cloth gets the new values through
    // ApplySharedParameters when AwakeFromLoad next runs.
    Super::Reset();
    m_BendingStiffness = 0.0F;
    m_StretchingStiffness = 1.0F;
    m_Damping = 0.0F;
    m_Thickness = 0.2F;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
}

// ---- Life --------------------------------------------------------------------------------------

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, past the setters, so a living kit cloth has to be told
    // here.
    if (m_Cloth != nullptr)
        ApplySharedParameters();
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !IsActive())
        Cleanup();
    else if (m_Cloth != nullptr)
        m_NeedsWakeUp = true;
    else
        Create();
    // A cloth loaded disabled never went through SetEnabled: count that reason here, so that
    // enabling it later resumes the simulation.
    if (GetEnabled() == m_DisabledIsCounted)
    {
        // Runs only when the enabled flag and the counted reason disagree. Loaded disabled with
        // nothing counted, the count goes up by one; loaded enabled while the reason is still
        // counted, it goes down by one. Loading twice in the same state changes nothing.
        m_DisabledIsCounted = !GetEnabled();
        m_SuspendCount += m_DisabledIsCounted ? 1 : -1;
    }
    // A cloth created or kept above may be awake, so the suspension is enforced once more at the
    // end.
    if (!GetEnabled() || m_SuspendCount != 0)
        PauseSimulation();
}

// Passes each field back through its own setter, so loaded values get the same range checks as
// ones set by a caller. An unchanged value does not ask for a wake-up, which is why AwakeFromLoad
// sets m_NeedsWakeUp itself.
void Cloth::ApplySharedParameters()
{
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    SetUseGravity(m_UseGravity);
    SetSelfCollision(m_SelfCollision);
}

void Cloth::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Cloth::Cleanup()
{
    if (m_Cloth != nullptr)
    {
        // The mesh pointer has to be fetched while the cloth still exists, and the mesh is
        // released only after the cloth that uses it.
        PhysicsKit::ClothMesh* mesh = m_Cloth->getClothMesh();
        m_ClothScene->releaseCloth(*m_Cloth);
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        if (mesh != nullptr && sdk != nullptr)
            sdk->releaseClothMesh(*mesh);
        m_Cloth = nullptr;
    }
    // The next kit cloth starts awake; the suspension count decides again.
    m_IsPaused = false;
    // Zeroed after the release, because the kit was given the addresses of the FromPhysics
    // counters.
    m_NumVertices = m_NumVerticesFromPhysics = m_NumVerticesForRendering = 0;
    m_NumIndices = m_NumIndicesFromPhysics = m_NumIndicesForRendering = 0;
}

// For use after a kit cloth is made: it starts awake, whatever suspensions were counted before.
void Cloth::PauseAfterCreateIfSuspended()
{
    if (m_Cloth != nullptr && m_SuspendCount != 0)
        PauseSimulation();
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_UpdateNode, -1);
}

void Cloth::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
}

// ---- Suspension ----------------------------------------------------------------------------------

void Cloth::SetSuspended(bool suspended)
{
    // Calls must come in pairs. After two suspensions and one release the count is 1 and the cloth
    // stays paused.
    m_SuspendCount += suspended ? 1 : -1;
    UpdatePauseFromCount();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    // m_DisabledIsCounted records whether being disabled is already part of the count, so that
    // reason is added and removed exactly once, even if AwakeFromLoad counted it first.
    if (enabled == m_DisabledIsCounted)
    {
        m_DisabledIsCounted = !enabled;
        m_SuspendCount += enabled ? -1 : 1;
    }
    UpdatePauseFromCount();
}

void Cloth::UpdatePauseFromCount()
{
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

// A cloth that already sleeps is not marked as paused, so ResumeSimulation will not wake one that
// came to rest by itself.
void Cloth::PauseSimulation()
{
    if (m_Cloth != nullptr && !m_Cloth->isSleeping())
    {
        m_IsPaused = true;
        m_Cloth->putToSleep();
    }
}

void Cloth::ResumeSimulation()
{
    // Wakes only what PauseSimulation put to sleep. The mark is cleared even when the kit cloth is
    // gone by now.
    if (!m_IsPaused)
        return;
    m_IsPaused = false;
    if (m_Cloth != nullptr)
        m_Cloth->wakeUp(kWakeUpCounter);
}

// ---- Per step ------------------------------------------------------------------------------------

Vector3f Cloth::ComputeAcceleration() const
{
    // Each axis gets the external value plus the random one times (1 - 2r), which lies between
    // minus and plus the random value. With a random value of 2 and r = 0.25, that adds 1.5 - 0.5
    // = 1. Three numbers are drawn on each call, even for axes without random acceleration.
    Vector3f acceleration = m_ExternalAcceleration;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float r = RandomUnit();
        acceleration[axis] += m_RandomAcceleration[axis] * (1.0F - r) - m_RandomAcceleration[axis] * r;
    }
    return acceleration;
}

void Cloth::FixedUpdate()
{
    if (m_Cloth != nullptr)
    {
        m_Cloth->setExternalAcceleration(ToKit(ComputeAcceleration()));
        // Parameter changes only raise m_NeedsWakeUp; the wake-up itself happens here, once for
        // however many changes came since the last step. A paused cloth stays asleep and the
        // request is dropped, since ResumeSimulation wakes it anyway.
        if (m_NeedsWakeUp && !m_IsPaused)
            m_Cloth->wakeUp(kWakeUpCounter);
    }
    m_NeedsWakeUp = false;
}

// ---- Parameters ----------------------------------------------------------------------------------

bool Cloth::ClampParameter(float& value, ParameterRange range) const
{
    // A value that must be positive and is not keeps the previous one: 0 would stop the cloth.
    if (range == kPositive || range == kPositiveAtMostOne)
    {
        // Written as a negated comparison so that NaN, which fails every comparison, is refused as
        // well.
        if (!(value > 0.0F))
        {
            ErrorStringObject(kMustBePositive, GetInstanceID());
            return false;
        }
    }
    else if (!(value >= 0.0F))
    {
        // NaN too: the kit refuses a cloth with any NaN parameter, so storing it would lose the
        // cloth at its next creation.
        ErrorStringObject(kMustBeNonNegative, GetInstanceID());
        value = 0.0F;
    }
    // Infinity in a bounded range is caught here and becomes 1; only the unbounded ranges reach
    // the infinity test below. For kUnit, 1.5 becomes 1 and -0.2 becomes 0.
    if ((range == kUnit || range == kPositiveAtMostOne) && value > 1.0F)
    {
        ErrorStringObject(kMustBeAtMostOne, GetInstanceID());
        value = 1.0F;
    }
    else if (value == std::numeric_limits<float>::infinity())
    {
        // Unbounded, but the kit takes only finite values: keep the previous one.
        ErrorStringObject(kMustBeFinite, GetInstanceID());
        return false;
    }
    return true;
}

// The comparison must come before the assignment, otherwise no change would ever be noticed.
void Cloth::StoreParameter(float& field, float value)
{
    if (field != value)
        m_NeedsWakeUp = true;
    field = value;
}

// Keeps all the other flags as they are. The caller checks m_Cloth first.
void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    const uint32_t flags = m_Cloth->getFlags();
    m_Cloth->setFlags(on ? flags | flag : flags & ~flag);
}

void Cloth::SetSwitchedParameter(float& field, float value, uint32_t flag, void (PhysicsKit::Cloth::*apply)(float))
{
    // The result can be ignored, because for kUnit the value is always brought into range and
    // never refused.
    ClampParameter(value, kUnit);
    StoreParameter(field, value);
    if (m_Cloth == nullptr)
        return;
    // 0 switches the feature off in the kit.
    if (value > 0.0F)
        (m_Cloth->*apply)(value);
    // At 0 only the flag is cleared and the kit keeps its last coefficient; any positive value is
    // sent before the flag turns the feature on.
    SetKitFlag(flag, value > 0.0F);
}

void Cloth::SetBendingStiffness(float value)
{
    SetSwitchedParameter(m_BendingStiffness, value, PhysicsKit::kClothBending, &PhysicsKit::Cloth::setBendingStiffness);
}

void Cloth::SetStretchingStiffness(float value)
{
    // Zero, negative values and NaN leave the old stiffness in place, while 1.5 is stored as 1.
    if (!ClampParameter(value, kPositiveAtMostOne))
        return;
    StoreParameter(m_StretchingStiffness, value);
    if (m_Cloth != nullptr)
        m_Cloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    SetSwitchedParameter(m_Damping, value, PhysicsKit::kClothDamping, &PhysicsKit::Cloth::setDampingCoefficient);
}

void Cloth::SetThickness(float value)
{
    // The kit takes a zero thickness (no collision margin), so a refused value becomes 0.
    if (!(value > 0.0F))
    {
        ErrorStringObject(kMustBePositive, GetInstanceID());
        value = 0.0F;
    }
    else if (value == std::numeric_limits<float>::infinity())
    {
        ErrorStringObject(kMustBeFinite, GetInstanceID());
        return;
    }
    StoreParameter(m_Thickness, value);
    if (m_Cloth == nullptr)
        return;
    // One setting drives both distances, just as in SetupClothDesc.
    m_Cloth->setThickness(value);
    m_Cloth->setSelfCollisionThickness(value);
}

void Cloth::SetUseGravity(bool value)
{
    if (m_UseGravity != value)
        m_NeedsWakeUp = true;
    m_UseGravity = value;
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (m_SelfCollision != value)
        m_NeedsWakeUp = true;
    m_SelfCollision = value;
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothSelfCollision, value);
}

// ---- Mesh set-up ---------------------------------------------------------------------------------

bool Cloth::SetupMeshData(bool transformToWorld, bool forSkinning, int tearFactor)
{
    // Both failure exits come before the buffers below are touched, so a missing or unusable mesh
    // leaves the earlier set-up in place.
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return false;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> welded(kMemTempAlloc);
    if (!ExtractDataFromMesh(*mesh, positions, indices, welded))
        return false;
    const uint32_t meshVertices = uint32_t(mesh->GetVertexCount());
    const uint32_t simVertices = uint32_t(positions.size());
    const uint32_t simIndices = uint32_t(indices.size());
    // How many times the mesh's vertices and indices the buffers can hold; anything below 2 means
    // no room for tearing.
    const uint32_t factor = tearFactor > 1 ? uint32_t(tearFactor) : 1;

    // remap[i]: the welded vertex of mesh vertex i (identity when nothing was welded);
    // source[k]: the mesh vertex welded vertex k came from (its first occurrence).
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    remap.resize_uninitialized(meshVertices);
    for (uint32_t i = 0; i < meshVertices; ++i)
        remap[i] = welded.empty() ? i : welded[i];
    dynamic_array<uint32_t> source(kMemTempAlloc);
    // Entries start at meshVertices, one past the last valid index. The loop runs downwards so
    // that the lowest mesh vertex is written last and wins: with remap 0, 1, 1, 2 the sources
    // become 0, 1, 3.
    source.resize_initialized(simVertices, meshVertices);
    for (uint32_t i = meshVertices; i-- > 0;)
        if (remap[i] < simVertices)
            source[remap[i]] = i;

    // Separate render buffers only where a seam's copies differ in what is drawn.
    bool keepRemap = forSkinning;
    if (!keepRemap)
    {
        const VertexData& data = mesh->GetVertexData();
        StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
        StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (uint32_t v = 0; v < meshVertices && !keepRemap; ++v)
        {
            // The first copy is its own partner and needs no check; every later copy is compared
            // with it exactly. A single difference settles it and ends the loop.
            const uint32_t partner = source[remap[v]];
            if (partner == v)
                continue;
            if (uv0.GetPointer() != nullptr && (uv0[v].x != uv0[partner].x || uv0[v].y != uv0[partner].y))
                keepRemap = true;
            if (uv1.GetPointer() != nullptr && (uv1[v].x != uv1[partner].x || uv1[v].y != uv1[partner].y))
                keepRemap = true;
            if (colors.GetPointer() != nullptr && colors[v].GetUInt32() != colors[partner].GetUInt32())
                keepRemap = true;
        }
    }
    // For skinning the remap is kept, but the simulation arrays remain the ones pointed to for
    // rendering here.
    const bool separateRenderBuffers = keepRemap && !forSkinning;

    // With 100 welded vertices, 120 mesh vertices and factor 2, the simulation arrays hold 200
    // entries and separate render arrays 120 + 100 = 220: each mesh vertex once, plus one for
    // every vertex that may be torn off.
    const uint32_t maxVertices = std::max(std::max(simVertices, m_NumVerticesFromPhysics), simVertices * factor);
    const uint32_t maxIndices = std::max(simIndices, simIndices * factor);
    const uint32_t renderCapacity = separateRenderBuffers ? meshVertices + simVertices * (factor - 1) : maxVertices;
    // Past 16 bits (torn room included) every index array is 32 bits wide.
    const bool wide = std::max(std::max(maxVertices, renderCapacity), meshVertices) > kMaxShortIndexedVertices;

    // The live vertices come first and the zeroed rest is room for the kit to add torn ones.
    m_Vertices.assign(positions.data(), positions.data() + positions.size());
    m_Vertices.resize_initialized(maxVertices, Vector3f(0.0F, 0.0F, 0.0F));
    m_Normals.resize_initialized(0);
    m_Normals.resize_initialized(maxVertices, Vector3f(0.0F, 0.0F, 0.0F));
    m_Indices.Reset(wide);
    m_Indices.resize(maxIndices);
    for (uint32_t i = 0; i < simIndices; ++i)
        m_Indices.Set(i, indices[i]);
    // Stays empty without tearing, and SetupMeshBuffers then offers the kit no parent array.
    m_ParentIndices.Reset(wide);
    if (factor >= 2)
        m_ParentIndices.resize(maxVertices);
    m_VertexRemap.Reset(wide);
    m_FirstRenderVertex.clear();
    if (keepRemap)
    {
        for (uint32_t i = 0; i < meshVertices; ++i)
            m_VertexRemap.push_back(remap[i]);
        // The reverse of the remap, from a simulation vertex to its first render copy.
        // ProcessMeshForRenderer appends to both arrays together, so their entries must keep
        // matching.
        m_FirstRenderVertex.assign(source.data(), source.data() + source.size());
    }
    m_NumVertices = simVertices;
    m_NumIndices = simIndices;
    m_HasTornVertices = false;

    uint32_t renderIndexCount = simIndices;
    m_UnweldedIndices.Reset(wide);
    if (separateRenderBuffers)
    {
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        mesh->GetTriangles(triangles);
        renderIndexCount = uint32_t(triangles.size());
        // The mesh's own triangles fill the front and torn triangles are added behind them. With
        // 300 indices in both lists and factor 2 there are 600 places.
        m_UnweldedIndices.resize(simIndices * (factor - 1) + renderIndexCount);
        for (uint32_t i = 0; i < renderIndexCount; ++i)
            m_UnweldedIndices.Set(i, triangles[i]);
        m_UnweldedVertices.resize_initialized(0);
        m_UnweldedVertices.resize_initialized(renderCapacity, Vector3f(0.0F, 0.0F, 0.0F));
        m_UnweldedNormals.resize_initialized(0);
        m_UnweldedNormals.resize_initialized(renderCapacity, Vector3f(0.0F, 0.0F, 0.0F));
        m_NumVerticesForRendering = meshVertices;
        m_NumIndicesForRendering = renderIndexCount;
        // From here on drawing uses the unwelded arrays, whose vertices are in mesh order,
        // followed by the torn ones.
        m_VerticesForRendering = &m_UnweldedVertices;
        m_NormalsForRendering = &m_UnweldedNormals;
        m_IndicesForRendering = &m_UnweldedIndices;
    }
    else
    {
        m_UnweldedVertices.clear();
        m_UnweldedNormals.clear();
        m_NumVerticesForRendering = simVertices;
        m_NumIndicesForRendering = simIndices;
        m_VerticesForRendering = &m_Vertices;
        m_NormalsForRendering = &m_Normals;
        m_IndicesForRendering = &m_Indices;
    }
    // Corner i of the simulation is compared with corner i of the render triangles later, so the
    // range must lie within both lists.
    m_MeshRenderIndexCount = std::min(simIndices, renderIndexCount);

    // Without this channel the zeroed normals stay. Where copies of a welded vertex differ, the
    // last copy's normal wins if the remap is kept, and the first copy's if it is not.
    StrideIterator<Vector3f> normals = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    if (normals.GetPointer() == nullptr)
        WarningStringObject("Cloth simulation requires normals!", GetInstanceID());
    else if (keepRemap)
        for (uint32_t i = 0; i < meshVertices; ++i)
            m_Normals[remap[i]] = normals[i];
    else
        for (uint32_t k = 0; k < simVertices; ++k)
            m_Normals[k] = normals[source[k]];

    if (!forSkinning)
    {
        // Rendered from the simulation buffers, welded vertex k draws with its source's attributes.
        const dynamic_array<uint32_t>* sources = separateRenderBuffers ? nullptr : &source;
        CopyChannel(*mesh, kShaderChannelTexCoord0, sources, m_NumVerticesForRendering, renderCapacity, m_UV);
        CopyChannel(*mesh, kShaderChannelTexCoord1, sources, m_NumVerticesForRendering, renderCapacity, m_UV1);
        CopyChannel(*mesh, kShaderChannelColor, sources, m_NumVerticesForRendering, renderCapacity, m_Colors);
        CopyChannel(*mesh, kShaderChannelTangent, sources, m_NumVerticesForRendering, renderCapacity, m_Tangents);
    }

    if (transformToWorld)
    {
        const Transform& transform = GetGameObject().GetComponentTransform();
        const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
        // Directions turn with the object but must not be stretched by its scale, so they use the
        // matrix without it, unlike the positions.
        const Matrix4x4f rotation = transform.GetLocalToWorldMatrixNoScale();
        for (uint32_t k = 0; k < m_NumVertices; ++k)
            m_Vertices[k] = localToWorld.MultiplyPoint3(m_Vertices[k]);
        if (normals.GetPointer() != nullptr)
            for (uint32_t k = 0; k < m_NumVertices; ++k)
                m_Normals[k] = rotation.MultiplyVector3(m_Normals[k]);
        // Every drawn tangent, seam copies included.
        for (Vector4f& tangent : m_Tangents)
        {
            const Vector3f direction = rotation.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z));
            // A tangent of almost no length becomes zero, which avoids dividing by a tiny number.
            // The w component is left alone.
            const float length = Magnitude(direction);
            const Vector3f unit = length > 0.00001F ? direction / length : Vector3f(0.0F, 0.0F, 0.0F);
            tangent.x = unit.x, tangent.y = unit.y, tangent.z = unit.z;
        }
        // Makes the kit's count equal to the live one, so ProcessMeshForRenderer sees no torn
        // vertices before the kit has reported any.
        m_NumVerticesFromPhysics = m_NumVertices;
    }
    return true;
}

// The kit receives the addresses of these arrays and counters, not copies, so the arrays must not
// be resized or reallocated while it holds them. The maximum counts include the room for torn
// vertices; the live counts come back through the counter pointers.
void Cloth::SetupMeshBuffers(PhysicsKit::MeshData& data)
{
    data.verticesPosBegin = m_Vertices.data();
    data.verticesPosByteStride = sizeof(Vector3f);
    data.verticesNormalBegin = m_Normals.empty() ? nullptr : m_Normals.data();
    data.verticesNormalByteStride = sizeof(Vector3f);
    data.maxVertices = uint32_t(m_Vertices.size());
    data.numVerticesPtr = &m_NumVerticesFromPhysics;
    data.indicesBegin = m_Indices.data();
    data.indicesByteStride = m_Indices.ByteStride();
    data.maxIndices = uint32_t(m_Indices.size());
    data.numIndicesPtr = &m_NumIndicesFromPhysics;
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = m_ParentIndices.ByteStride();
        data.maxParentIndices = uint32_t(m_ParentIndices.size());
        data.numParentIndicesPtr = &m_NumParentIndices;
    }
    // This flag and the stride above both follow the width of m_Indices and have to agree.
    data.flags = m_Indices.IsWide() ? 0 : PhysicsKit::kMeshData16BitIndices;
}

PhysicsKit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit::ClothMeshDesc desc;
    // Only the live vertices are cooked, not the spare room behind them.
    desc.numVertices = m_NumVertices;
    desc.numTriangles = m_NumIndices / 3;
    desc.pointStrideBytes = sizeof(Vector3f);
    // Three indices per triangle: 6 bytes with 16-bit indices, 12 with 32-bit ones.
    desc.triangleStrideBytes = 3 * m_Indices.ByteStride();
    desc.points = m_Vertices.data();
    desc.triangles = m_Indices.data();
    desc.flags = (tearable ? uint32_t(PhysicsKit::kClothMeshTearable) : 0u) | (m_Indices.IsWide() ? 0u : uint32_t(PhysicsKit::kClothMesh16BitIndices));
    MemoryStream stream(nullptr, 0);
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr || !PhysicsKit::CookClothMesh(desc, stream) || !stream.IsValid())
    {
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
        return nullptr;
    }
    // Cooking leaves the stream at its end, and the kit has to read it from the start. The mesh
    // made here is released in Cleanup, through the cloth that uses it.
    stream.Rewind();
    return sdk->createClothMesh(stream);
}

// Needs a successful SetupMeshData first, since both the buffers and the cooked mesh are taken
// from its arrays. If cooking fails, clothMesh is null in the finished descriptor.
void Cloth::SetupClothDesc(PhysicsKit::ClothDesc& desc, bool tearable)
{
    SetupMeshBuffers(desc.meshData);
    desc.collisionGroup = uint16_t(GetGameObject().GetLayer());
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // The flags follow the same rules as the setters, so a feature at 0 is off both in a new cloth
    // and in one changed while it runs.
    const auto set = [&desc](uint32_t flag, bool on) { desc.flags = on ? desc.flags | flag : desc.flags & ~flag; };
    set(PhysicsKit::kClothBending, m_BendingStiffness > 0.0F);
    set(PhysicsKit::kClothDamping, m_Damping > 0.0F);
    set(PhysicsKit::kClothGravity, m_UseGravity);
    set(PhysicsKit::kClothSelfCollision, m_SelfCollision);
}

// ---- Simulation output for rendering -----------------------------------------------------------

uint32_t Cloth::RenderVertexOf(uint32_t simulationVertex) const
{
    // Without a remap, simulation and render vertices share their numbering. Otherwise the answer
    // is the first render copy, even when a seam has several.
    if (m_VertexRemap.empty())
        return simulationVertex;
    return simulationVertex < m_FirstRenderVertex.size() ? m_FirstRenderVertex[simulationVertex] : simulationVertex;
}

template<class T>
static void CopyFromParent(dynamic_array<T>& values, uint32_t renderVertex, uint32_t parentRenderVertex)
{
    // An attribute the mesh does not have is an empty array and is skipped, as are indices beyond
    // the capacity.
    if (!values.empty() && renderVertex < values.size() && parentRenderVertex < values.size())
        values[renderVertex] = values[parentRenderVertex];
}

void Cloth::ProcessMeshForRenderer()
{
    // A kept remap is the sign that render vertices are numbered differently from simulation
    // vertices.
    const bool hasRemap = !m_VertexRemap.empty();
    // The kit never reports more than the buffers hold; the clamp keeps a bad count harmless.
    const uint32_t reported = std::min(m_NumVerticesFromPhysics, uint32_t(m_Vertices.size()));
    const bool tornNow = reported > m_NumVertices;
    if (tornNow)
    {
        const uint32_t added = reported - m_NumVertices;
        // Torn vertices are appended to both numberings. With 100 live vertices, 120 remap entries
        // and 103 reported, simulation vertices 100 to 102 become render vertices 120 to 122.
        const uint32_t firstRender = hasRemap ? uint32_t(m_VertexRemap.size()) : m_NumVertices;
        for (uint32_t j = 0; j < added; ++j)
        {
            const uint32_t vertex = m_NumVertices + j;
            const uint32_t renderVertex = firstRender + j;
            if (hasRemap)
            {
                m_VertexRemap.push_back(vertex);
                m_FirstRenderVertex.push_back(renderVertex);
            }
            // Torn vertices take the attributes of their parent's render vertex.
            const uint32_t parent = vertex < m_ParentIndices.size() ? m_ParentIndices[vertex] : vertex;
            // A parent always has a lower number than its torn copy, and the loop runs upwards, so
            // a vertex torn from another torn one finds its parent's attributes already filled in.
            // Any other parent value turns the copy into a copy onto itself.
            const uint32_t parentRender = parent < vertex ? RenderVertexOf(parent) : renderVertex;
            CopyFromParent(m_UV, renderVertex, parentRender);
            CopyFromParent(m_UV1, renderVertex, parentRender);
            CopyFromParent(m_Colors, renderVertex, parentRender);
            CopyFromParent(m_Tangents, renderVertex, parentRender);
        }
        // Updated after the loop, which still counts from the old value. The next call then
        // handles only vertices torn since this one.
        m_NumVertices = reported;
        m_NumVerticesForRendering += added;
        m_HasTornVertices = true;
    }
    const uint32_t reportedIndices = std::min(m_NumIndicesFromPhysics, uint32_t(m_Indices.size()));
    if (!hasRemap)
    {
        // The renderer draws the simulation arrays themselves here, so only the counts have to
        // follow.
        if (reportedIndices > m_NumIndices)
            m_NumIndices = m_NumIndicesForRendering = reportedIndices;
        return;
    }
    const size_t renderVertices = std::min(m_VertexRemap.size(), m_UnweldedVertices.size());
    for (size_t i = 0; i < renderVertices; ++i)
    {
        // All copies of a welded vertex read the same simulation vertex, which keeps the two sides
        // of a seam together.
        const uint32_t vertex = m_VertexRemap[i];
        m_UnweldedVertices[i] = m_Vertices[vertex];
        m_UnweldedNormals[i] = m_Normals[vertex];
    }
    // SetupMeshData leaves this array empty for skinning, where there are no render triangles to
    // update here.
    if (m_UnweldedVertices.empty())
        return;
    // Render triangles follow the mesh's; a corner the kit moved onto a torn vertex moves onto
    // that vertex's render copy.
    if (m_HasTornVertices)
        for (uint32_t i = 0; i < m_MeshRenderIndexCount; ++i)
        {
            const uint32_t vertex = m_Indices[i];
            // Only corners that really moved are rewritten. RenderVertexOf gives the first copy,
            // so rewriting them all would pull every seam corner onto it and lose the differing
            // attributes. If render vertex 7 stands for simulation vertex 5 and the kit now uses
            // 101, the corner changes to the render copy of 101.
            if (m_VertexRemap[m_UnweldedIndices[i]] != vertex)
                m_UnweldedIndices.Set(i, RenderVertexOf(vertex));
        }
    if (reportedIndices > m_NumIndices)
    {
        const uint32_t room = uint32_t(m_UnweldedIndices.size()) - m_NumIndicesForRendering;
        // New triangles are limited to the room left behind the ones already drawn, and their
        // corners are translated to render vertices.
        const uint32_t added = std::min(reportedIndices - m_NumIndices, room);
        for (uint32_t j = 0; j < added; ++j)
            m_UnweldedIndices.Set(m_NumIndicesForRendering + j, RenderVertexOf(m_Indices[m_NumIndices + j]));
        m_NumIndicesForRendering += added;
        // Marks all reported indices as handled, so the next call starts behind them.
        m_NumIndices = reportedIndices;
    }
}
