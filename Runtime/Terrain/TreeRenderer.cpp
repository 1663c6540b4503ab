/*
 * Draws a terrain's trees as meshes near the camera and as billboards farther out. Construction
 * partitions the instances and makes one renderer per tree and submesh; Render then walks the
 * partition, sorts trees into mesh indices, whole-leaf batches and loose billboards, submits the
 * billboards and updates the chosen mesh renderers, which CollectTreeRenderers hands out
 * afterwards. Instance indices tie the parts together: entry i of m_TreeRendererRanges belongs to
 * instance i. After the database's list changes, InjectTree or ReloadTrees must therefore run
 * before the next Render.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/Internal/TerrainShaders.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Wind.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"

// operator new has no other way to learn which renderer's memory to use, so CreateTreeRenderer and
// DeleteTreeRenderers set this around their work and reset it to null. It must be set before a
// TreeMeshIntermediateRenderer is created. Being static, it serves one TreeRenderer at a time.
ForwardLinearAllocator* TreeMeshIntermediateRenderer::s_Allocator = nullptr;

namespace
{
// The constructor and InjectTree use this size, while ReloadTrees takes its own from the caller.
const int kLeafSize = 500;
const size_t kRendererBlockSize = 8192;

struct TreePropertyNames
{
    Lumaform::FastPropertyName mainTex, bendTree, color, cutoff, scale, squashPlaneNormal, squashAmount, wind;
    Lumaform::FastPropertyName cameraRight, cameraUp, cameraFront, cameraPos, distances;
    Lumaform::FastPropertyName lightDirections[4], lightColors[4];
    TreePropertyNames()
    {
        mainTex.Init("_MainTex");
        bendTree.Init("_TerrainEngineBendTree");
        color.Init("_Color");
        cutoff.Init("_Cutoff");
        scale.Init("_Scale");
        squashPlaneNormal.Init("_SquashPlaneNormal");
        squashAmount.Init("_SquashAmount");
        wind.Init("_Wind");
        cameraRight.Init("_TreeBillboardCameraRight");
        cameraUp.Init("_TreeBillboardCameraUp");
        cameraFront.Init("_TreeBillboardCameraFront");
        cameraPos.Init("_TreeBillboardCameraPos");
        distances.Init("_TreeBillboardDistances");
        for (int i = 0; i < 4; ++i)
        {
            const std::string digit(1, char('0' + i));
            lightDirections[i].Init(("_TerrainTreeLightDirections" + digit).c_str());
            lightColors[i].Init(("_TerrainTreeLightColors" + digit).c_str());
        }
    }
};

// The names are looked up on the first call and shared from then on, so nothing is resolved during
// static initialisation.
const TreePropertyNames& Names()
{
    static const TreePropertyNames names;
    return names;
}

bool HasMaterials(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype* prototype : database.GetPrototypes())
        if (prototype != nullptr && !prototype->materials.empty())
            return true;
    return false;
}

const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& instance)
{
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    // A negative index becomes a huge size_t, so this one comparison rejects both ends of the
    // range.
    return size_t(instance.index) < prototypes.size() ? prototypes[size_t(instance.index)] : nullptr;
}

// The squared distance on the ground plane from a point to the box, 0 when the point is within it.
// With extents of 10 and a delta of (13, -14) the result is 3 * 3 + 4 * 4 = 25. No point of the
// box is nearer, which lets RenderRecurse drop a whole node on this value.
float SqrDistanceXZ(const Vector3f& p, const AABB& bounds)
{
    float d = 0;
    const Vector3f delta = p - bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    for (int axis : {0, 2})
    {
        if (delta[axis] < -e[axis])
            d += (delta[axis] + e[axis]) * (delta[axis] + e[axis]);
        else if (delta[axis] > e[axis])
            d += (delta[axis] - e[axis]) * (delta[axis] - e[axis]);
    }
    return d;
}

float SqrDistanceXZ(const Vector3f& a, const Vector3f& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

Mesh* NewBillboardMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(Object::kDontSave);
    return mesh;
}

// `axis` must have unit length, otherwise the quaternion is not a rotation. RenderMeshTrees calls
// this only when the wind gave it a direction.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

void RenderMeshIdentityMatrix(Mesh& mesh, Quarn::Material& material, int layer, Camera& camera, const MaterialPropertyBlock* block)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(Matrix4x4f(), &mesh, mesh.GetBounds(), PPtr<Quarn::Material>(&material), layer, true, true, 0);
    renderer->SetOwnPropertiesAndSortingKey(block, renderer->GetSortingKey());
    // The renderer is passed on to the camera's list and is not deleted here.
    AddToIntermediateRenderers(renderer, layer, &camera);
}
} // namespace

void* TreeMeshIntermediateRenderer::operator new(size_t size)
{
    return s_Allocator->allocate(size, alignof(TreeMeshIntermediateRenderer));
}

// m_Properties works in the two arrays inside this object. What RenderMeshTrees puts in one block,
// at present seven properties, has to fit kPropertyRoom and kValueRoom; adding a shader property
// there means checking these sizes.
TreeMeshIntermediateRenderer::TreeMeshIntermediateRenderer()
    : m_PropertyRoom(), m_ValueRoom(), m_Properties(m_PropertyRoom, kPropertyRoom, m_ValueRoom, kValueRoom)
{
    m_Properties.Clear();
}

void TreeMeshIntermediateRenderer::Update(int layer, bool shadows, int lightmapIndex, const MaterialPropertyBlock& block)
{
    m_Layer = layer;
    SetCastShadows(shadows);
    SetReceiveShadows(shadows);
    SetLightmapIndexIntNoDirty(lightmapIndex);
    m_Properties.Clear();
    const float* values = block.GetBuffer().data();
    // The values are copied because the caller clears and refills the same block for the next
    // submesh. `offset` counts floats into the block's single buffer.
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
        m_Properties.AddProperty(property.name, values + property.offset, property.rows, property.cols, property.arraySize);
    m_CustomProperties = &m_Properties;
    // The hash covers the properties just added, so it is computed last.
    ComputeCustomPropertiesHash();
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_PropertyBlock(kMemTerrain), m_LightmapIndex(lightmapIndex), m_RendererAllocator(kRendererBlockSize, kMemTerrain),
      m_TreeSceneNodes(kMemTerrain), m_TreeBounds(kMemTerrain), m_TreeRendererRanges(kMemTerrain), m_TreeBlock(kMemTerrain)
{
    // Without materials m_Database is not set, and Render, InjectTree and ReloadTrees test it and
    // return early, so the object draws nothing.
    if (!HasMaterials(database))
        return;
    m_Database = &database;
    TerrainData* owner = dynamic_cast<TerrainData*>(database.GetOwner());
    m_TerrainSize = owner != nullptr ? owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
    m_Position = position;
    m_Imposter = new ImposterRenderTexture(database);

    Shader* shader = TerrainShaders::Find("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString(TerrainShaders::kMissingShaders);
        shader = TerrainShaders::Find("Diffuse");
    }
    // If the fallback shader is missing as well there is no billboard material, and Render then
    // leaves the billboards out but still updates the mesh trees.
    if (shader != nullptr)
    {
        m_BillboardMaterial = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
        if (m_BillboardMaterial->HasProperty(Names().mainTex))
            m_BillboardMaterial->SetTexture(Names().mainTex, m_Imposter->GetTexture());
    }

    if (!database.GetInstances().empty() && !database.GetPrototypes().empty())
    {
        m_Root = TreeBinaryTreeBuilder::Build(database, m_Position, m_TerrainSize, kLeafSize);
        for (size_t i = 0; i < database.GetInstances().size(); ++i)
            CreateTreeRenderer(int(i));
    }
}

// The order matters. CleanupBillboardMeshes follows leaf pointers, so it precedes the deletion of
// m_Root, and it nulls their meshes so that the leaves do not destroy them again. The material
// goes before the imposter whose texture it uses.
TreeRenderer::~TreeRenderer()
{
    CleanupBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    DeleteTreeRenderers();
    delete m_Imposter;
    delete m_Root;
}

Vector3f TreeRenderer::WorldPosition(const TreeInstance& instance) const
{
    return Vector3f(instance.position.x * m_TerrainSize.x + m_Position.x, instance.position.y * m_TerrainSize.y + m_Position.y,
                    instance.position.z * m_TerrainSize.z + m_Position.z);
}

void TreeRenderer::CreateTreeRenderer(int instanceIndex)
{
    // The entry is added before any early return, so a tree without a mesh still takes its place
    // and later indices stay aligned. A first of -1 marks it as having nothing to draw.
    m_TreeRendererRanges.push_back(Range{-1, 0});
    const TreeInstance& instance = m_Database->GetInstances()[size_t(instanceIndex)];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, instance);
    Mesh* mesh = prototype != nullptr ? static_cast<Mesh*>(prototype->mesh) : nullptr;
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    matrix.SetTranslate(WorldPosition(instance));
    const AABB local = mesh->GetBounds();
    const Vector3f& c = local.GetCenter();
    const Vector3f& e = local.GetExtent();
    // The matrix holds only the translation, and the tree's scale reaches the shader as _Scale, so
    // the bounds are scaled by hand. The bottom stays in place: centre y 5, extent y 5 and
    // heightScale 2 give centre 10 and extent 10, from 0 to 20 where it was 0 to 10.
    const AABB bounds(Vector3f(c.x, c.y + e.y * (instance.heightScale - 1), c.z),
                      Vector3f(e.x * instance.widthScale, e.y * instance.heightScale, e.z * instance.widthScale));
    const int n = std::min(mesh->GetSubMeshCount(), int(prototype->materials.size()));
    m_TreeRendererRanges.back() = Range{int(m_TreeSceneNodes.size()), n};
    if (n < 1)
        return;
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    for (int j = 0; j < n; ++j)
    {
        TreeMeshIntermediateRenderer* renderer = new TreeMeshIntermediateRenderer();
        renderer->Initialize(matrix, mesh, bounds, prototype->materials[size_t(j)], 0, false, false, j);
        SceneNode& node = m_TreeSceneNodes.push_back();
        node = SceneNode();
        node.renderer = renderer;
        node.layer = 0;
        AABB world;
        renderer->GetWorldAABB(world);
        // Added in step with the scene node: CollectTreeRenderers reads both arrays with the same
        // index.
        m_TreeBounds.push_back(world);
    }
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
}

// The destructors run before the allocator is purged, since they need the objects' memory. The
// scene nodes keep their old pointers, so a caller that goes on using this object must clear them,
// as ReloadTrees does.
void TreeRenderer::DeleteTreeRenderers()
{
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    for (SceneNode& node : m_TreeSceneNodes)
        delete static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
    m_RendererAllocator.purge(false);
}

// The argument is not used: the new tree is taken to be the database's last instance, so it must
// already be in the list. Call this once per added tree, in order, or the ranges lose their match
// with the instances.
void TreeRenderer::InjectTree(const TreeInstance&)
{
    ++m_InjectCount;
    if (m_Database == nullptr || m_Database->GetInstances().empty())
        return;
    if (m_Root == nullptr || !TreeBinaryTreeBuilder::AddLastTree(*m_Root, m_Position, m_TerrainSize, kLeafSize))
    {
        // The old partition goes with its batch meshes, which the leaf list must forget first.
        m_BatchedLeaves.clear();
        delete m_Root;
        // Only the partition is rebuilt. Existing instances keep their indices, so their renderers
        // and ranges stay valid and just the new tree needs its own.
        m_Root = TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, kLeafSize);
    }
    CreateTreeRenderer(int(m_Database->GetInstances().size() - 1));
}

void TreeRenderer::ReloadTrees(int leafSize)
{
    ++m_ReloadCount;
    if (m_Database == nullptr)
        return;
    // These pointers lead into the partition deleted next. The batch meshes need no separate
    // cleanup, as the leaves own them and destroy them.
    m_BatchedLeaves.clear();
    delete m_Root;
    m_Root = m_Database->GetInstances().empty() ? nullptr : TreeBinaryTreeBuilder::Build(*m_Database, m_Position, m_TerrainSize, leafSize);
    DeleteTreeRenderers();
    m_TreeSceneNodes.clear();
    m_TreeBounds.clear();
    m_TreeRendererRanges.clear();
    // These are instance indices from the last Render; CollectTreeRenderers would otherwise apply
    // them to the rebuilt ranges.
    m_MeshTreeIndices.clear();
    for (size_t i = 0; i < m_Database->GetInstances().size(); ++i)
        CreateTreeRenderer(int(i));
}

void TreeRenderer::ReplaceImposter()
{
    delete m_Imposter;
    m_Imposter = new ImposterRenderTexture(*m_Database);
    // The material still refers to the deleted imposter's texture until it is given the new one.
    if (m_BillboardMaterial != nullptr)
        m_BillboardMaterial->SetTexture(Names().mainTex, m_Imposter->GetTexture());
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                          float crossFadeLength, int, int layer)
{
    ++m_RenderCount;
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    if (TreeRenderTexturesAvailable() != m_Imposter->IsSupported())
        ReplaceImposter();
    const bool imposter = m_Imposter->IsSupported();

    float b, f, t;
    if (imposter)
    {
        // Meshes reach to b + f and billboards from there to t. With a billboard distance of 50, a
        // fade of 10 and a tree distance of 200, the squared limits are 3600 and 40000. A fade of
        // 500 would be cut to 200 - 50 = 150, so that meshes never pass the tree distance.
        b = std::min(billboardDistance, treeDistance);
        f = crossFadeLength < 0 ? 0.0f : std::min(crossFadeLength, treeDistance - b);
        t = treeDistance;
    }
    else
    {
        // Without imposter pictures both limits become the billboard distance. No ring is left
        // between them, so trees are drawn as meshes up to it and not at all beyond.
        b = billboardDistance;
        f = 0;
        t = billboardDistance;
    }
    m_EffectiveBillboardDistance = b;
    m_SqrTreeDistance = t * t;
    m_CrossFadeLength = f;
    m_SqrMeshTreeDistance = (b + f) * (b + f);

    Transform& cameraTransform = camera.GetTransform();
    const Vector3f cameraPosition = cameraTransform.GetPosition();
    const Vector3f cameraForward = cameraTransform.TransformDirection(Vector3f(0, 0, 1));
    Plane frustum[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);

    std::vector<TreeBinaryTree*> previous;
    // Last frame's batches are marked -1 and the walk sets those still visible back to 1, keeping
    // their meshes. What is still -1 after the walk has gone out of view and loses its mesh below.
    // The swap leaves m_BatchedLeaves empty for the walk to fill.
    previous.swap(m_BatchedLeaves);
    for (TreeBinaryTree* leaf : previous)
        if (leaf->batchState == 1)
            leaf->batchState = -1;
    m_MeshTreeIndices.clear();

    std::vector<int> billboards;
    RenderRecurse(m_Root, frustum, billboards, cameraPosition);
    for (TreeBinaryTree* leaf : previous)
        if (leaf->batchState == -1)
        {
            if (leaf->mesh != nullptr)
                DestroySingleObject(leaf->mesh);
            leaf->mesh = nullptr;
            leaf->batchState = 0;
        }
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // Farthest first, so nearer billboards are drawn over those behind them. The stable sort keeps
    // trees at equal distance in the order of the walk.
    std::stable_sort(billboards.begin(), billboards.end(), [&](int a, int c) {
        return instances[size_t(a)].sqrDistanceToCamera > instances[size_t(c)].sqrDistanceToCamera;
    });

    SetupLights(lights);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    if (imposter && m_Imposter->UpdateImposters(camera) && m_BillboardMaterial != nullptr &&
        m_BillboardMaterial->HasProperty(Names().mainTex))
        m_BillboardMaterial->SetTexture(Names().mainTex, m_Imposter->GetTexture());

    // This reads the imposter's camera matrix and pitch factors, so it follows UpdateImposters. It
    // also fills the property block that the billboard draws below pass along.
    UpdateShaderProps(camera);
    if (m_BillboardMaterial != nullptr)
    {
        for (TreeBinaryTree* leaf : m_BatchedLeaves)
            if (leaf->mesh != nullptr)
                RenderMeshIdentityMatrix(*leaf->mesh, *m_BillboardMaterial, layer, camera, &m_PropertyBlock);
        if (imposter && !billboards.empty())
            RenderLooseBillboards(billboards, layer, camera);
    }
    RenderMeshTrees(cameraForward, layer);
}

void TreeRenderer::RenderRecurse(TreeBinaryTree* node, const Plane* frustum, std::vector<int>& billboards, const Vector3f& cameraPosition)
{
    if (node == nullptr)
        return;
    const float d = SqrDistanceXZ(cameraPosition, node->bounds);
    if (d > m_SqrTreeDistance)
        return;
    if (node->IsLeaf())
    {
        // The nearest point of the leaf's box is already past the mesh range, so the whole leaf
        // can be drawn as one batch without looking at its trees.
        if (d > m_SqrMeshTreeDistance)
        {
            if (!IntersectAABBFrustumFull(node->bounds, frustum))
                return;
            // A leaf past what 16-bit indices address draws through the loose meshes, which split.
            if (node->instances.size() > size_t(TreeBillboards::kMaxQuadsPerMesh))
            {
                for (int k : node->instances)
                {
                    TreeInstance& instance = m_Database->GetInstances()[size_t(k)];
                    // Render sorts the loose billboards by this value, so it has to be refreshed
                    // even though no tree is tested against it here.
                    instance.sqrDistanceToCamera = SqrDistanceXZ(WorldPosition(instance), cameraPosition);
                    billboards.push_back(k);
                }
                return;
            }
            const int sector = TreeBillboards::ViewSector(cameraPosition, node->bounds);
            node->visibleSector = sector;
            // RenderBatch comes before the sector test: it creates the mesh SortLeaf writes to,
            // and for a new mesh it resets sortedSector to -1 so that the test has it sorted.
            RenderBatch(*node);
            if (node->sortedSector != sector)
                SortLeaf(*node, sector);
            return;
        }
        std::vector<TreeInstance>& instances = m_Database->GetInstances();
        for (int k : node->instances)
        {
            TreeInstance& instance = instances[size_t(k)];
            const Vector3f w = WorldPosition(instance);
            const float dk = SqrDistanceXZ(w, cameraPosition);
            // Kept for two later readers: the sort of the loose billboards and the cross-fade in
            // RenderMeshTrees.
            instance.sqrDistanceToCamera = dk;
            if (dk >= m_SqrTreeDistance)
                continue;
            if (dk < m_SqrMeshTreeDistance)
            {
                // Mesh trees are listed without a frustum test; their world bounds go out with
                // them in CollectTreeRenderers.
                m_MeshTreeIndices.push_back(k);
                continue;
            }
            const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, instance);
            if (prototype == nullptr)
                continue;
            const Vector3f& c = prototype->bounds.GetCenter();
            const Vector3f& e = prototype->bounds.GetExtent();
            const float ws = instance.widthScale, hs = instance.heightScale;
            const AABB box(w + Vector3f(c.x * ws, c.y * hs, c.z * ws), Vector3f(e.x * ws, e.y * hs, e.z * ws));
            if (IntersectAABBFrustumFull(box, frustum))
                billboards.push_back(k);
        }
        return;
    }
    // The child on the camera's far side first: batches come far to near.
    if (node->plane.GetDistanceToPoint(cameraPosition) > 0)
    {
        RenderRecurse(node->negativeChild, frustum, billboards, cameraPosition);
        RenderRecurse(node->positiveChild, frustum, billboards, cameraPosition);
    }
    else
    {
        RenderRecurse(node->positiveChild, frustum, billboards, cameraPosition);
        RenderRecurse(node->negativeChild, frustum, billboards, cameraPosition);
    }
}

void TreeRenderer::RenderBatch(TreeBinaryTree& leaf)
{
    // State 0 means that the leaf has no usable batch. With -1 the mesh of the previous frame is
    // still there and is reused, and setting the state to 1 saves it from the cleanup in Render.
    if (leaf.batchState == 0)
    {
        if (leaf.mesh != nullptr)
            DestroySingleObject(leaf.mesh);
        leaf.mesh = NewBillboardMesh();
        leaf.mesh->SetName("tree billboard");
        TreeBillboards::GenerateBillboardMesh(*leaf.mesh, *m_Database, leaf.instances, m_Position, m_TerrainSize, m_Imposter->GetAreas(),
                                              false);
        leaf.sortedSector = -1;
    }
    leaf.batchState = 1;
    m_BatchedLeaves.push_back(&leaf);
}

// Replaces the order of the quads and leaves their vertices alone, so a camera moving into another
// sector does not cost a new mesh. The leaf must have been through RenderBatch first.
void TreeRenderer::SortLeaf(TreeBinaryTree& leaf, int sector)
{
    leaf.sortedSector = sector;
    TreeBillboards::SetQuadIndices(*leaf.mesh, TreeBillboards::SortedQuadOrder(*m_Database, leaf.instances, sector));
}

void TreeRenderer::RenderLooseBillboards(const std::vector<int>& billboards, int layer, Camera& camera)
{
    const size_t perMesh = size_t(TreeBillboards::kMaxQuadsPerMesh);
    // Rounded up: if a mesh held 100 quads, 250 billboards would need (250 + 99) / 100 = 3 meshes.
    const size_t meshCount = (billboards.size() + perMesh - 1) / perMesh;
    while (m_LooseBillboardMeshes.size() < meshCount)
    {
        Mesh* mesh = NewBillboardMesh();
        mesh->MarkDynamic();
        m_LooseBillboardMeshes.push_back(mesh);
    }
    // Spare meshes of a larger frame keep their storage but draw nothing.
    std::vector<int> part;
    for (size_t m = 0; m < m_LooseBillboardMeshes.size(); ++m)
    {
        // Both ends are clamped, so a spare mesh gets an empty part: with 250 billboards and 100
        // per mesh, mesh 3 has first = last = 250. The slices follow the sorted list, so the
        // meshes too are submitted far to near.
        const size_t first = std::min(billboards.size(), m * perMesh);
        const size_t last = std::min(billboards.size(), first + perMesh);
        part.assign(billboards.begin() + std::ptrdiff_t(first), billboards.begin() + std::ptrdiff_t(last));
        Mesh& mesh = *m_LooseBillboardMeshes[m];
        TreeBillboards::GenerateBillboardMesh(mesh, *m_Database, part, m_Position, m_TerrainSize, m_Imposter->GetAreas(), true);
        if (!part.empty())
            RenderMeshIdentityMatrix(mesh, *m_BillboardMaterial, layer, camera, &m_PropertyBlock);
    }
}

void TreeRenderer::UpdateShaderProps(const Camera& camera)
{
    if (!m_Imposter->IsSupported())
        return;
    const TreePropertyNames& names = Names();
    const Vector3f position = camera.GetTransform().GetPosition();
    // The axes come from the camera that took the imposter pictures, while the position is that of
    // the current camera. The spare fourth components carry offsetFactor with the up axis and
    // angleFactor with the position.
    const Matrix4x4f& m = m_Imposter->GetCameraMatrix();
    float angleFactor = 0, offsetFactor = 0;
    m_Imposter->GetBillboardParams(angleFactor, offsetFactor);
    m_PropertyBlock.Clear();
    m_PropertyBlock.AddPropertyVector(names.cameraRight, Vector4f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0));
    m_PropertyBlock.AddPropertyVector(names.cameraUp, Vector4f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), offsetFactor));
    m_PropertyBlock.AddPropertyVector(names.cameraFront, Vector4f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0));
    m_PropertyBlock.AddPropertyVector(names.cameraPos, Vector4f(position.x, position.y, position.z, angleFactor));
    m_PropertyBlock.AddPropertyVector(names.distances, Vector4f(m_SqrTreeDistance, 0, 0, 0));
}

void TreeRenderer::SetupLights(const std::vector<Light*>& lights)
{
    Lumaform::PropertySheet* globals = Lumaform::g_GlobalProperties;
    if (globals == nullptr)
        return;
    const TreePropertyNames& names = Names();
    const size_t n = std::min<size_t>(lights.size(), 4);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (size_t i = 0; i < n; ++i)
    {
        const Light& light = *lights[i];
        const Vector3f v = RotateVectorByQuat(light.GetTransform().GetRotation(), Vector3f(0, 0, 1));
        // The light shines along its local z axis; the negated vector points from the tree towards
        // the light.
        globals->SetVector(names.lightDirections[i], -v.x, -v.y, -v.z, 0);
        ColorRGBAf c = light.GetColor() * light.GetIntensity();
        // The conversion follows the multiplication by intensity; since it is not linear, swapping
        // the two would change the brightness.
        if (linear)
            c = GammaToLinearSpace(c);
        globals->SetVector(names.lightColors[i], c.r, c.g, c.b, c.a);
    }
    // The globals outlive the frame, so unused slots are set to black. Their old directions may
    // stay, as a black light adds nothing.
    for (size_t i = n; i < 4; ++i)
        globals->SetVector(names.lightColors[i], 0, 0, 0, 0);
}

// Nothing is drawn here: the renderers of the trees found by RenderRecurse get this frame's
// properties and wait for CollectTreeRenderers. It relies on the distances and limits that the
// same Render has just stored.
void TreeRenderer::RenderMeshTrees(const Vector3f& cameraForward, int layer)
{
    const TreePropertyNames& names = Names();
    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    const float b = m_EffectiveBillboardDistance, f = m_CrossFadeLength;
    float angleFactor = 0, k = 1;
    if (m_Imposter->IsSupported())
        m_Imposter->GetBillboardParams(angleFactor, k);
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    const int lightmap = m_LightmapIndex == -1 ? -1 : 254;
    const float degToRad = float(M_PI / 180.0);
    for (int index : m_MeshTreeIndices)
    {
        const Range range = m_TreeRendererRanges[size_t(index)];
        if (range.first == -1 || range.count == 0)
            continue;
        const TreeInstance& instance = instances[size_t(index)];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, instance);
        Mesh* mesh = prototype != nullptr ? static_cast<Mesh*>(prototype->mesh) : nullptr;
        if (mesh == nullptr)
            continue;
        const Vector3f w = WorldPosition(instance);

        float fade = 1;
        // With b = 50 and f = 10 a tree at 50 has u = 1 and fade 1, at 55 both are 0.5, and at 60
        // both are 0. The test avoids a division by zero when there is no fade range; such trees
        // keep a fade of 1.
        if (std::fabs(f) >= 0.000001f)
        {
            const float u = std::min(std::max((b + f - std::sqrt(instance.sqrDistanceToCamera)) / f, 0.0f), 1.0f);
            fade = 3 * u * u - 2 * u * u * u;
        }
        // At the far end of the fade the tree is pressed to 0.04 of its depth, not to 0, and its
        // bending dies out, so it comes close to the flat, still billboard that replaces it.
        const float squash = fade + (1 - fade) * 0.04f;
        const float bend = fade * prototype->bendFactor;

        const Vector3f& e = prototype->bounds.GetExtent();
        const Vector4f v = WindManager::GetInstance().ComputeWindForce(
            AABB(w, Vector3f(e.x * instance.widthScale, e.y * instance.heightScale, e.z * instance.widthScale)));
        float h = std::sqrt(v.x * v.x + v.z * v.z);
        Vector3f axis(0, 0, 0);
        // The axis is horizontal and at right angles to the wind, so the tree leans downwind: wind
        // along +x gives (0, 0, -1), which turns the top towards +x. Below the threshold there is
        // no direction to normalise, and h = 0 skips the lean.
        if (h > 0.00001f)
            axis = Vector3f(v.z / h, 0, -v.x / h);
        else
            h = 0;
        // The noise depends on the tree's position as well as on time, so neighbours do not sway
        // in step.
        const float n1 = (PerlinNoise::Noise(w.x * 0.22f - t * 4.7f, w.x * 9.005f) + 0.69f) / 1.483f;
        const float n2 = (PerlinNoise::Noise(w.z * 0.22f - t * 4.3f, w.z * 9.005f) + 0.69f) / 1.483f;
        const float a = bend * degToRad * v.w;
        const Quaternionf flutter = EulerToQuaternion(Vector3f(0.7f * a * n1, 0, 0.5f * a * n2));
        // The flutter is applied first and the lean on top of it. With bend 1 and h = 2 the lean
        // is 14 degrees.
        const Quaternionf q = h > 0 ? AxisAngle(axis, 7 * bend * degToRad * h) * flutter : flutter;
        Matrix4x4f bendMatrix;
        QuaternionToMatrix(q, bendMatrix);

        // An integer product of two bytes in which 255 leaves the other unchanged: 200 with 255
        // gives 200 * 256 >> 8 = 200, with 127 it gives 100.
        const ColorRGBAf color(float((int(instance.color.r) * (int(instance.lightmapColor.r) + 1)) >> 8) / 255.0f,
                               float((int(instance.color.g) * (int(instance.lightmapColor.g) + 1)) >> 8) / 255.0f,
                               float((int(instance.color.b) * (int(instance.lightmapColor.b) + 1)) >> 8) / 255.0f,
                               float((int(instance.color.a) * (int(instance.lightmapColor.a) + 1)) >> 8) / 255.0f);
        // range.count was fixed when the renderers were made. Including it keeps the loop within
        // this tree's own nodes even if the mesh or the material list has grown since.
        const int n = std::min({mesh->GetSubMeshCount(), int(prototype->materials.size()), range.count});
        for (int j = 0; j < n; ++j)
        {
            m_TreeBlock.Clear();
            m_TreeBlock.AddPropertyMatrix(names.bendTree, bendMatrix);
            const ColorRGBAf source = size_t(j) < prototype->sourceColors.size() ? prototype->sourceColors[size_t(j)] : ColorRGBAf(1, 1, 1, 1);
            m_TreeBlock.AddPropertyColor(names.color,
                                         ColorRGBAf(color.r * source.r, color.g * source.g, color.b * source.b, color.a * source.a));
            const float halfOverCutoff = size_t(j) < prototype->halfOverCutoff.size() ? prototype->halfOverCutoff[size_t(j)] : 1.0f;
            m_TreeBlock.AddPropertyFloat(names.cutoff, 0.5f / halfOverCutoff);
            m_TreeBlock.AddPropertyVector(names.scale, Vector4f(instance.widthScale, instance.heightScale, instance.widthScale, 1));
            // The fourth component is the plane's offset. A tree width of 3.8 at widthScale 1 with
            // k = 0.1 gives 0.5 * 3.8 * 0.1 = 0.19; without an imposter k stays 1.
            m_TreeBlock.AddPropertyVector(names.squashPlaneNormal, Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                                                                            0.5f * prototype->treeWidth * instance.widthScale * k));
            m_TreeBlock.AddPropertyFloat(names.squashAmount, squash);
            m_TreeBlock.AddPropertyVector(names.wind, v);
            SceneNode& node = m_TreeSceneNodes[size_t(range.first + j)];
            // A tree inside the cross-fade has fade below 1 and neither casts nor receives
            // shadows.
            static_cast<TreeMeshIntermediateRenderer*>(node.renderer)->Update(layer, fade >= 1, lightmap, m_TreeBlock);
            node.layer = uint32_t(layer);
        }
    }
}

// Appends to both arrays without clearing them. The copied nodes point to renderers this object
// still owns, so they must not be used after ReloadTrees or the destructor. The selection is that
// of the last Render.
void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& bounds) const
{
    for (int index : m_MeshTreeIndices)
    {
        const Range range = m_TreeRendererRanges[size_t(index)];
        if (range.first == -1)
            continue;
        for (int j = 0; j < range.count; ++j)
        {
            sceneNodes.push_back(m_TreeSceneNodes[size_t(range.first + j)]);
            bounds.push_back(m_TreeBounds[size_t(range.first + j)]);
        }
    }
}

// Clearing mesh and state on the leaves keeps their destructor from destroying a mesh twice and
// makes RenderBatch build a new one. The listed leaves must still exist, which is why InjectTree
// and ReloadTrees empty the list before deleting a partition.
void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* leaf : m_BatchedLeaves)
        if (leaf->batchState != 0)
        {
            if (leaf->mesh != nullptr)
                DestroySingleObject(leaf->mesh);
            leaf->mesh = nullptr;
            leaf->batchState = 0;
        }
    m_BatchedLeaves.clear();
    for (Mesh* mesh : m_LooseBillboardMeshes)
        DestroySingleObject(mesh);
    m_LooseBillboardMeshes.clear();
}
