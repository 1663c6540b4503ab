/*
 * Keeps one kit cloth in step with the component's stored settings. Create builds the kit cloth
 * from the mesh and the stored fields, then ties it to the listed colliders. The setters limit and
 * store a value, then pass it to the live cloth, or rebuild through Create where the change can't
 * be made in place; while m_Cloth is null they just store. Tearing is noticed by comparing vertex
 * counts in the fixed step and before rendering, and it ends the pressure until the next Create.
 */
#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using namespace Quarn;

IMPLEMENT_CLASS(InteractiveCloth)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(InteractiveCloth)

template<class TransferFunction>
void ClothAttachment::Transfer(TransferFunction& transfer)
{
    // No alignment after the two flags: elements follow each other unpadded.
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

// These defaults match the values in Reset; change both together, or a new component and a reset
// one will differ.
InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Friction(0.5F)
    , m_Density(1.0F)
    , m_Pressure(0.0F)
    , m_CollisionResponse(0.0F)
    , m_AttachmentTearFactor(0.5F)
    , m_AttachmentResponse(0.2F)
    , m_TearFactor(0.0F)
{
}

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    // A remap pass deals with object references, so the plain numbers are skipped. The mesh and
    // the attachment list hold references and therefore stay outside the test. The order of the
    // calls is the order of the stored data.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Friction, "m_Friction");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_Pressure, "m_Pressure");
        transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
        transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
        transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
        transfer.Transfer(m_TearFactor, "m_TearFactor");
    }
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(InteractiveCloth)

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5F;
    m_Density = 1.0F;
    m_Pressure = 0.0F;
    m_CollisionResponse = 0.0F;
    m_AttachmentTearFactor = 0.5F;
    m_AttachmentResponse = 0.2F;
    m_TearFactor = 0.0F;
    // The assignments here change stored fields alone; a live kit cloth takes the numbers over in
    // AwakeFromLoad, and the emptied list counts from the next Create.
    m_AttachedColliders.clear();
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Cloth != nullptr)
    {
        // Create can leave m_Cloth null, for instance when the new mesh is null. The setters below
        // accept that.
        if (m_Mesh != m_CachedMesh)
            Create();
        // Loaded values go through the setters so that they are limited as well as passed on.
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        // Density comes last: a difference from the kit cloth's density rebuilds the cloth, and
        // the rebuild then reads the fields the calls above have already limited.
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}

void InteractiveCloth::Create()
{
    Cleanup();
    // Recorded before the early returns, so AwakeFromLoad compares with the mesh last tried, even
    // if no cloth came of it.
    m_CachedMesh = m_Mesh;
    if (static_cast<Mesh*>(m_Mesh) == nullptr)
        return;
    m_Torn = false;
    // The last argument depends on whether the cloth can tear, which is why SetTearFactor rebuilds
    // when tearing is switched on or off.
    if (!SetupMeshData(true, false, m_TearFactor > 0.0F ? 2 : 1))
        return;
    PhysicsKit::ClothDesc desc;
    // Cooked tearable always: a later tear factor only rebuilds the buffers.
    SetupClothDesc(desc, true);
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // A stored factor of 0 means no tearing. Other values are passed to the kit one higher: 0.5
    // becomes 1.5.
    if (m_TearFactor > 0.0F)
        desc.tearFactor = m_TearFactor + 1.0F;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0F;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // The coefficient is filled in above either way; the flag switches the effect, so zero means
    // off.
    if (m_Pressure > 0.0F)
        desc.flags |= PhysicsKit::kClothPressure;
    if (m_CollisionResponse > 0.0F)
        desc.flags |= PhysicsKit::kClothCollisionTwoWay;
    if (m_TearFactor > 0.0F)
        desc.flags |= PhysicsKit::kClothTearable;

    m_ClothScene = GetDynamicsScene();
    m_Cloth = m_ClothScene != nullptr && desc.clothMesh != nullptr ? m_ClothScene->createCloth(desc) : nullptr;
    if (m_Cloth == nullptr)
    {
        // Without a cloth to use it, the mesh made for the descriptor would leak, so it is
        // released here.
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        if (desc.clothMesh != nullptr && sdk != nullptr)
            sdk->releaseClothMesh(*desc.clothMesh);
        return;
    }
    // Attaching needs the live kit cloth, so it comes after creation. The result is ignored: a
    // collider without a shape is skipped and the cloth stays.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
    PauseAfterCreateIfSuspended();
}

bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    // A null collider gives true, with or without a cloth; a real collider without a cloth gives
    // false.
    if (collider == nullptr || m_Cloth == nullptr)
        return collider == nullptr;
    PhysicsKit::Shape* shape = collider->CreateShapeIfNeeded();
    if (shape == nullptr)
        return false;
    m_Cloth->attachToShape(shape, (twoWay ? uint32_t(PhysicsKit::kClothAttachmentTwoWay) : 0u) |
                                      (tearable ? uint32_t(PhysicsKit::kClothAttachmentTearable) : 0u));
    m_NeedsWakeUp = true;
    return true;
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    // Holds the cloth still and takes it out of collision without releasing it; ResumeSimulation
    // clears the same two flags.
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    if (m_Cloth != nullptr)
        SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, false);
}

void InteractiveCloth::CheckTearing()
{
    // Tearing adds vertices, so a count from the kit above the mesh's own shows a tear: 103
    // against 100, for example.
    if (m_Cloth == nullptr || m_NumVerticesFromPhysics <= m_NumVertices)
        return;
    m_Torn = true;
    // m_Pressure keeps its value. SetPressure leaves the flag off while m_Torn is set, and Create
    // clears m_Torn.
    SetKitFlag(PhysicsKit::kClothPressure, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTearing();
}

void InteractiveCloth::ProcessMeshForRenderer()
{
    CheckTearing();
    Super::ProcessMeshForRenderer();
}

// ---- Parameters ----------------------------------------------------------------------------------

void InteractiveCloth::SetFriction(float value)
{
    ClampParameter(value, kUnit);
    StoreParameter(m_Friction, value);
    if (m_Cloth != nullptr)
        m_Cloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    if (!ClampParameter(value, kPositive))
        return;
    StoreParameter(m_Density, value);
    // Density is changed by a rebuild, so an equal value must not get here: AwakeFromLoad calls
    // this on each load with a live cloth.
    if (m_Cloth != nullptr && value != m_Cloth->getDensity())
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    if (!ClampParameter(value, kNonNegative))
        return;
    StoreParameter(m_Pressure, value);
    if (m_Cloth == nullptr)
        return;
    // A torn cloth still stores the new pressure, which takes effect once Create has built an
    // untorn one.
    const bool on = value > 0.0F && !m_Torn;
    if (on)
        m_Cloth->setPressure(value);
    SetKitFlag(PhysicsKit::kClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    if (!ClampParameter(value, kNonNegative))
        return;
    StoreParameter(m_CollisionResponse, value);
    if (m_Cloth == nullptr)
        return;
    if (value > 0.0F)
        m_Cloth->setCollisionResponseCoefficient(value);
    SetKitFlag(PhysicsKit::kClothCollisionTwoWay, value > 0.0F);
}

void InteractiveCloth::SetTearFactor(float value)
{
    // With tearing off, going from 0 to 0.5 rebuilds the cloth; going on from 0.5 to 0.8 just
    // passes 1.8 to the kit.
    if (!ClampParameter(value, kNonNegative))
        return;
    StoreParameter(m_TearFactor, value);
    if (m_Cloth == nullptr)
        return;
    // Switching tearing on or off changes the room the buffers need: rebuild.
    if ((value > 0.0F) != ((m_Cloth->getFlags() & PhysicsKit::kClothTearable) != 0))
        Create();
    else if (value > 0.0F)
        m_Cloth->setTearFactor(value + 1.0F);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    if (!ClampParameter(value, kNonNegative))
        return;
    StoreParameter(m_AttachmentTearFactor, value);
    // Offset by one as in Create: 0.5 is passed as 1.5.
    if (m_Cloth != nullptr && value > 0.0F)
        m_Cloth->setAttachmentTearFactor(value + 1.0F);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    ClampParameter(value, kUnit);
    StoreParameter(m_AttachmentResponse, value);
    if (m_Cloth != nullptr)
        m_Cloth->setAttachmentResponseCoefficient(value);
}
