/*
 * Turns the stored tree prototypes into render data and keeps the placed instances valid.
 * RefreshPrototypes rebuilds m_Prototypes index for index from m_TreePrototypes, taking mesh,
 * material copies and measurements out of the prefabs. The editing calls share one sequence:
 * change m_Instances, run ValidateTrees, then announce TreeInstances through the terrain data. The
 * announcement goes last because users reading the list at that moment need its final order and
 * indices.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TreeInstance)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TreePrototype)

namespace
{
// A copy may already be gone when its prototype dies; the reference then resolves to null and
// nothing is destroyed twice. Resetting it makes a second call do nothing.
void DestroyCopy(PPtr<Quarn::Material>& copy)
{
    if (Quarn::Material* material = copy)
        DestroySingleObject(material);
    copy = PPtr<Quarn::Material>();
}
} // namespace

TreeDatabase::Prototype::~Prototype()
{
    for (PPtr<Quarn::Material>& material : materials)
        DestroyCopy(material);
    for (PPtr<Quarn::Material>& material : imposterMaterials)
        DestroyCopy(material);
}

void TreeDatabase::Prototype::Set(const PPtr<Quarn::GameObject>& prefabReference, float bend, const NamedObject& owner)
{
    prefab = prefabReference;
    Quarn::GameObject* gameObject = prefab;
    if (gameObject == nullptr)
    {
        ErrorStringObject(Format("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s asset in a "
                                 "scene and make it reference only tree prefabs that exist.",
                                 owner.GetName()),
                          owner.GetInstanceID());
        return;
    }
    const std::string treeName = std::string("The tree ") + gameObject->GetName();
    MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
    Renderer* renderer = gameObject->QueryComponent<Renderer>();
    Mesh* sharedMesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        WarningStringObject(treeName + " couldn't be instanced because the prefab contains no valid mesh renderer", gameObject->GetInstanceID());
        return;
    }
    mesh = sharedMesh;

    const int count = renderer->GetMaterialCount();
    // The whole material list is checked before a list is touched, so one missing material rejects
    // the prefab without leaving half the slots filled. In a new prototype the mesh then stands
    // with no materials, and CreateTreeRenderer makes no parts for it.
    for (int i = 0; i < count; ++i)
        if (static_cast<Quarn::Material*>(renderer->GetMaterial(i)) == nullptr)
        {
            WarningStringObject(treeName + " couldn't be instanced because one of the materials is missing", gameObject->GetInstanceID());
            return;
        }
    // Copies past the new count would be lost to the shrink.
    for (size_t i = size_t(count); i < materials.size(); ++i)
        DestroyCopy(materials[i]);
    for (size_t i = size_t(count); i < imposterMaterials.size(); ++i)
        DestroyCopy(imposterMaterials[i]);
    // The four lists are indexed by material slot. SetMaterial checks its index against
    // `materials` alone, so they must keep one length.
    imposterMaterials.resize(size_t(count));
    materials.resize(size_t(count));
    sourceColors.resize(size_t(count));
    halfOverCutoff.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        if (!SetMaterial(i, renderer->GetMaterial(i)))
            WarningStringObject(treeName + " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
                                gameObject->GetInstanceID());

    bounds = sharedMesh->GetBounds();
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // The reach is taken from the prefab's origin, not from the middle of its bounds, so an
    // off-centre crown widens the tree: centre x 1 and extent x 2 give max(|-1|, |3|) = 3, and
    // with a smaller rz the width is 3 * 1.9 = 5.7.
    const float rx = std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x));
    const float rz = std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z));
    treeWidth = std::max(rx, rz) * 1.9f;
    treeAspectRatio = treeWidth / (2.0f * e.y);
    bendFactor = bend;
}

bool TreeDatabase::Prototype::SetMaterial(int index, Quarn::Material* material)
{
    if (index < 0 || size_t(index) >= materials.size())
        return true;
    Lumaform::FastPropertyName color, cutoff;
    color.Init("_Color");
    cutoff.Init("_Cutoff");
    sourceColors[size_t(index)] = material->HasProperty(color) ? material->GetColor(color) : ColorRGBAf(1, 1, 1, 1);
    // RenderMeshTrees turns this back with 0.5 / value: a cutoff of 0.25 is kept as 2 and comes
    // out as 0.25. A material without the property keeps 1, which comes out as 0.5.
    halfOverCutoff[size_t(index)] = material->HasProperty(cutoff) ? 0.5f / material->GetFloat(cutoff) : 1.0f;

    // The old copy goes first, as overwriting the reference would leave it without an owner.
    // `material` must not be the copy held in this slot, since it is read after the destruction.
    DestroyCopy(materials[size_t(index)]);
    materials[size_t(index)] = PPtr<Quarn::Material>(Quarn::Material::CreateMaterial(*material, Object::kHideAndDontSave));
    DestroyCopy(imposterMaterials[size_t(index)]);
    Quarn::Material* imposter = Quarn::Material::CreateMaterial(*material, Object::kHideAndDontSave);
    imposterMaterials[size_t(index)] = PPtr<Quarn::Material>(imposter);

    Shader* shader = imposter->GetShader();
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr)
        return false;
    imposter->SetShader(billboard);
    return true;
}

TreeDatabase::~TreeDatabase()
{
    ClearPrototypes();
}

void TreeDatabase::ClearPrototypes()
{
    for (Prototype* prototype : m_Prototypes)
        delete prototype;
    m_Prototypes.clear();
}

void TreeDatabase::RefreshPrototypes()
{
    ClearPrototypes();
    m_Prototypes.reserve(m_TreePrototypes.size());
    // One object per stored prototype, before any is filled: a prefab that Set rejects still
    // occupies its place, so TreeInstance::index fits both lists.
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes.push_back(new Prototype());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes[i]->Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, *m_Owner);
    // Tree renderers built earlier refer to material copies that ClearPrototypes has destroyed, so
    // users are flushed here, once the new list is complete.
    GetTerrainData().UpdateUsers(TerrainData::FlushEverythingImmediately);
}

namespace
{
// A NaN coordinate goes to 0 like a negative one: the renderer's partition, the height query and the
// collider's physics shapes all take the stored position.
float ClampToUnitNaNIsZero(float value)
{
    // A comparison with NaN is false, so the test asks for greater than 0; asking for less than 0
    // would let NaN through. 1.3 becomes 1 and -0.2 becomes 0.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}
} // namespace

// Removing a tree shifts the indices of those behind it, so indices held elsewhere, as in the
// renderer's partition, are stale afterwards. Nothing is announced here; that is left to the
// caller.
void TreeDatabase::ValidateTrees()
{
    const size_t prototypeCount = m_TreePrototypes.size();
    std::set<int> badIndices;
    // Compacted in place, order kept: stored lists can be long.
    size_t kept = 0;
    // `kept` never runs ahead of the tree being read, so writing back cannot destroy an unread
    // one. With two prototypes, indices 0, 5, 1 become 0, 1 and 5 is reported.
    for (TreeInstance& tree : m_Instances)
    {
        tree.position.x = ClampToUnitNaNIsZero(tree.position.x);
        tree.position.y = ClampToUnitNaNIsZero(tree.position.y);
        tree.position.z = ClampToUnitNaNIsZero(tree.position.z);
        // A scale that is not finite would put the collider's capsule and the tree's bounds nowhere:
        // the tree takes its prototype's own size.
        if (!std::isfinite(tree.widthScale))
            tree.widthScale = 1.0f;
        if (!std::isfinite(tree.heightScale))
            tree.heightScale = 1.0f;
        if (tree.index < 0 || size_t(tree.index) >= prototypeCount)
            badIndices.insert(tree.index);
        else
            m_Instances[kept++] = tree;
    }
    m_Instances.resize(kept);
    for (int index : badIndices)
        ErrorString(Format("Tree removed: invalid prototype index %d", index));
}

TerrainData& TreeDatabase::GetTerrainData() const
{
    // Only a terrain data asset owns a tree database.
    return *static_cast<TerrainData*>(m_Owner);
}

// Answers a fraction of the height scale, as TreeInstance stores it: an interpolated height of 30
// with a size.y of 120 gives 0.25.
float TreeDatabase::GroundHeight(const TreeInstance& tree) const
{
    const Heightmap& heightmap = GetTerrainData().GetHeightmap();
    // Without heights (or with a zero height scale) the ground is the terrain's base.
    if (heightmap.IsEmpty() || heightmap.GetSize().y == 0.0f)
        return 0.0f;
    return heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / heightmap.GetSize().y;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeight(tree);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || size_t(tree.index) >= m_TreePrototypes.size())
    {
        ErrorString(Format("Cannot add tree instance: invalid prototype index %d", tree.index));
        return false;
    }
    // Appended at the end, where InjectTree looks for the newest tree. ValidateTrees keeps the
    // order and, the index being checked above, cannot drop it.
    m_Instances.push_back(tree);
    m_Instances.back().position.y = GroundHeight(tree);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
    return true;
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool otherPrototype = prototypeIndex != -1 && prototypeIndex != tree.index;
        // A tree exactly on the circle goes too: dx = 0.25 and dz = 0 with radius 0.25 is not
        // greater. As the units are normalised, the circle is an ellipse in the world when the
        // terrain is not square.
        if (otherPrototype || dx * dx + dz * dz > radius * radius)
            kept.push_back(tree);
    }
    const int removed = int(m_Instances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
    return removed;
}
