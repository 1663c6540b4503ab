/*
 * Builds static collision for a terrain from its height map and its trees. Create clears
 * everything, makes the height-field shape and links m_HeightmapNode into the heightmap's list; in
 * a playing world it then adds tree capsules as separate actors. A class-wide hook runs Create
 * again for a new height field, and a terrain message triggers Cleanup. The tree actors are
 * tracked through m_TreeShapes alone, so whatever empties that list must release them first.
 */
#include "Runtime/Dynamics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(TerrainCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TerrainCollider)

namespace
{
const int kWillBeDestroyed = 256;

void OnTerrainChanged(Object* receiver, int, MessageData& data)
{
    // Other terrain changes are ignored here; a new height field arrives through
    // RebuildOnNewHeightField.
    if (int(data.argumentValue) == kWillBeDestroyed)
        static_cast<TerrainCollider*>(receiver)->Cleanup();
}

void RebuildOnNewHeightField(Object& collider)
{
    static_cast<TerrainCollider&>(collider).Create(nullptr);
}

// Static actors join the contact groups their game object's messages ask for.
uint16_t ActorGroup(int supportedMessages)
{
    // Stay is tested first because it outranks enter and exit: an object supporting both gets
    // group 2, not 1.
    if ((supportedMessages & Quarn::kSupportsCollisionStay) != 0)
        return 2;
    if ((supportedMessages & Quarn::kSupportsCollisionEnterExit) != 0)
        return 1;
    return 0;
}
} // namespace

void TerrainCollider::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_TerrainCollider, kTerrainChanged, &OnTerrainChanged, ClassID_int);
    Heightmap::SetRecreateColliderHook(&RebuildOnNewHeightField);
}

void TerrainCollider::CleanupClass()
{
    Heightmap::SetRecreateColliderHook(nullptr);
}

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CreateTreeColliders(true), m_HeightmapNode(this)
{
}

TerrainCollider::~TerrainCollider()
{
    // Tree actors belong to the scene and would outlive this object while still pointing at it
    // through their user data. The node must leave the heightmap's list for the same reason.
    ReleaseTrees();
    m_HeightmapNode.RemoveFromList();
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The terrain data is a reference, so it goes through the remapping pass as well; the flag is
    // plain data and does not.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_TerrainData, "m_TerrainData");
    else
    {
        transfer.Align();
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TerrainCollider)

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Clearing first means each early return below leaves no shape, tree or list entry from the
    // previous terrain data.
    Cleanup();
    TerrainData* terrainData = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrainData == nullptr || terrains == nullptr)
        return;
    Heightmap& heightmap = terrainData->GetHeightmap();
    PhysicsKit::HeightField* field = terrains->Heightmap_GetNxHeightField(heightmap);
    if (field == nullptr)
        return;

    const Vector3f& scale = heightmap.GetScale();
    PhysicsKit::ShapeDesc desc;
    desc.type = PhysicsKit::kShapeHeightField;
    desc.heightField = field;
    // Samples are integers and 32766 stands for the full scale.y. With scale.y 600, a sample of
    // 16383 comes out at a height of 300.
    desc.heightScale = scale.y / 32766.0F;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    desc.holeMaterial = 1;
    desc.meshFlags = PhysicsKit::kMeshSmoothSphereCollisions;
    // The lowest 7 bits are dropped: material index 300 gives 2 here, and its low part, 44, is not
    // in this field.
    desc.materialIndexHighBits = uint16_t(terrains->Heightmap_GetMaterialIndex(heightmap) >> 7);
    FinalizeCreate(desc, true, ignoreRigidbody);
    // Joined only with a shape in place.
    if (m_Shape != nullptr)
        heightmap.AddCollider(m_HeightmapNode);
    // Trees stand on their own static actors, with or without the ground's shape.
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees();
}

// Appends to m_TreeShapes, so it expects the list to be empty, as Create's Cleanup leaves it.
void TerrainCollider::CreateTrees()
{
    TerrainData* terrainData = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (terrainData == nullptr || terrains == nullptr || scene == nullptr)
        return;
    TreeDatabase& database = terrainData->GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = database.GetTreePrototypes();
    const std::vector<TreeInstance>& trees = database.GetInstances();
    const Vector3f size = terrains->Heightmap_GetSize(terrainData->GetHeightmap());
    const Vector3f origin = GetGameObject().GetComponentTransform().GetPosition();

    // Both descriptors are reused for all trees; what differs from tree to tree must be set again
    // inside the loop.
    PhysicsKit::ActorDesc actorDesc;
    actorDesc.group = ActorGroup(GetGameObject().GetSupportedMessages());
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.materialIndex = uint16_t(GetMaterialIndex());
    capsule.userData = this;
    for (const TreeInstance& tree : trees)
    {
        // Stored indices are checked when the asset is, but not every caller validates first.
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
            continue;
        Quarn::GameObject* prefab = prototypes[size_t(tree.index)].prefab;
        // A tree whose prefab has no capsule collider gets no collision, and the others are
        // unaffected.
        CapsuleCollider* source = prefab != nullptr ? prefab->QueryComponent<CapsuleCollider>() : nullptr;
        if (source == nullptr)
            continue;
        const float ws = tree.widthScale, hs = tree.heightScale;
        const float r = source->GetRadius(), h = source->GetHeight();
        const Vector3f& c = source->GetCenter();
        capsule.radius = std::max(1e-5F, std::fabs(ws) * r);
        // The kit height leaves out the two round caps. Height 4 and radius 0.5 at height scale 2
        // and width scale 1.5 give radius 0.75 and 8 - 1.5 = 6.5. A tree wider than it is tall
        // would go negative, so it is held at 1e-5, nearly a sphere.
        capsule.height = std::max(1e-5F, std::max(1e-5F, std::fabs(h * hs)) - 2.0F * std::fabs(ws) * r);
        // The layer comes from the tree's prefab, not from the terrain's game object.
        capsule.group = uint16_t(prefab->GetLayer());
        // Tree positions are fractions of the terrain size: (0.5, 0.1, 0.25) on a terrain of
        // (1000, 600, 1000) at origin (100, 0, 0) gives (600, 60, 250).
        const Vector3f world(tree.position.x * size.x + origin.x, tree.position.y * size.y + origin.y, tree.position.z * size.z + origin.z);
        actorDesc.globalPose = PhysicsKit::Pose();
        // The capsule's offset scales as the tree does, by width across and by height upwards.
        actorDesc.globalPose.position = ToKit(world + Vector3f(c.x * ws, c.y * hs, c.z * ws));
        // Replaces the previous tree's shape, so each actor holds exactly one.
        actorDesc.shapes.assign(1, capsule);
        PhysicsKit::Actor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more trees than the physics kit can handle?");
            // Trees are all or nothing: one failure removes those already made, while the ground
            // shape stays.
            ReleaseTrees();
            return;
        }
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}

void TerrainCollider::ReleaseTrees()
{
    for (PhysicsKit::Shape* shape : m_TreeShapes)
    {
        // The actor is what gets released, and its shape goes with it; the stored pointers are
        // dead afterwards, so the list is cleared.
        PhysicsKit::Actor& actor = shape->getActor();
        actor.getScene().releaseActor(actor);
    }
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    ReleaseTrees();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    // Only the position is filled in, so the transform's rotation does not reach the shape.
    PhysicsKit::Pose pose;
    pose.position = ToKit(GetGameObject().GetComponentTransform().GetPosition());
    m_Shape->setGlobalPose(pose);
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}
