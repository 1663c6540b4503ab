/*
 * Mirrors a serialized surface material into a kit material that shapes refer to by index.
 * AwakeFromLoad does the main work: it builds a description from the stored fields, creates the
 * kit material or updates it in place, then sets the anisotropy direction. If this is the
 * manager's default material, the result is also copied over the scene's material 0. The kit
 * material belongs to this object and is released through the scene when the object is destroyed.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"

IMPLEMENT_CLASS_HAS_INIT(PhysicMaterial)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PhysicMaterial)

void PhysicMaterial::InitializeClass()
{
    // Data that holds the value under the name "bouncyness" is read into the field stored as
    // "bounciness".
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

// Index -1 means that no kit material has been asked for yet; AwakeFromLoad replaces it.
PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FrictionDirection2(0.0F, 0.0F, 0.0F)
    , m_FrictionCombine(0)
    , m_BounceCombine(0)
    , m_DynamicFriction(0.0F)
    , m_StaticFriction(0.0F)
    , m_Bounciness(0.0F)
    , m_DynamicFriction2(0.0F)
    , m_StaticFriction2(0.0F)
    , m_MaterialIndex(-1)
    , m_NxMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    MainThreadCleanup();
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields hold no object references, so a remapping pass has nothing to visit. The names
    // below are the keys in stored data, and renaming one without a conversion would lose its
    // saved value.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_DynamicFriction, "dynamicFriction", kSettingsFieldMask);
        transfer.Transfer(m_StaticFriction, "staticFriction", kSettingsFieldMask);
        transfer.Transfer(m_Bounciness, "bounciness", kSettingsFieldMask);
        transfer.Transfer(m_FrictionCombine, "frictionCombine");
        transfer.Transfer(m_BounceCombine, "bounceCombine");
        transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
        transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
        transfer.Transfer(m_StaticFriction2, "staticFriction2");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PhysicMaterial)

void PhysicMaterial::Reset()
{
    Super::Reset();
    // A reset material has some friction, unlike a freshly constructed one, whose values are all 0
    // until they are loaded or reset.
    m_DynamicFriction = 0.4F;
    m_StaticFriction = 0.4F;
    m_Bounciness = 0.0F;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    m_DynamicFriction2 = 0.0F;
    m_StaticFriction2 = 0.0F;
}

void PhysicMaterial::MainThreadCleanup()
{
    // A material can be released only through a scene; without one the pointer is just dropped.
    if (m_NxMaterial != nullptr && GetDynamicsScene() != nullptr)
        GetDynamicsScene()->releaseMaterial(*m_NxMaterial);
    m_NxMaterial = nullptr;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    // The stored value keeps what was written; the kit gets it within 0..1 (NaN as 0).
    desc.restitution = m_Bounciness > 1.0F ? 1.0F : (m_Bounciness >= 0.0F ? m_Bounciness : 0.0F);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    // Direction and flags are only starting values, which UpdateFrictionDirection2 replaces below.
    // It must therefore run after each load of this description, or anisotropy would stay off.
    desc.dirOfAnisotropy = PhysicsKit::Vec3{1.0F, 0.0F, 0.0F};
    desc.flags = 0;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
    // Updating in place keeps the material's index, so shapes that hold the index need no change.
    if (m_NxMaterial != nullptr)
        m_NxMaterial->loadFromDesc(desc);
    else
    {
        m_NxMaterial = scene->createMaterial(desc);
        if (m_NxMaterial == nullptr)
        {
            // Refused by the kit: shapes using this material fall back to the default one.
            m_MaterialIndex = 0;
            return;
        }
        m_MaterialIndex = m_NxMaterial->getMaterialIndex();
    }
    UpdateFrictionDirection2();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Comes last because the copy is read back from the kit material, which has its final
    // direction and flags only now.
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyMaterialToDefault();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_NxMaterial == nullptr)
        return;
    const float length = Magnitude(m_FrictionDirection2);
    // A direction too short to normalise turns anisotropic friction off.
    if (!(length >= 0.1F))
    {
        m_NxMaterial->setDirOfAnisotropy(PhysicsKit::Vec3{0.0F, 0.0F, 0.0F});
        // Only the anisotropic bit changes; other flags are kept.
        m_NxMaterial->setFlags(m_NxMaterial->getFlags() & ~uint32_t(PhysicsKit::kMaterialAnisotropic));
    }
    else
    {
        const Vector3f direction = m_FrictionDirection2 / length;
        m_NxMaterial->setDirOfAnisotropy(PhysicsKit::Vec3{direction.x, direction.y, direction.z});
        m_NxMaterial->setFlags(m_NxMaterial->getFlags() | PhysicsKit::kMaterialAnisotropic);
    }
}

// Copies values and makes no link, so material 0 follows later changes only because AwakeFromLoad
// calls this again. Shapes using index 0 then get this material's behaviour.
void PhysicMaterial::CopyMaterialToDefault() const
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || m_NxMaterial == nullptr)
        return;
    PhysicsKit::MaterialDesc desc;
    m_NxMaterial->saveToDesc(desc);
    scene->getMaterialFromIndex(0)->loadFromDesc(desc);
}
