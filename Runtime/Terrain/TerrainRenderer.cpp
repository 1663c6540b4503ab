/*
 * Draws one terrain for one camera as a quadtree of patches that get coarser with distance.
 * RenderStep1 marks nodes as drawn, split or not drawn, RenderStep2 splits further until touching
 * patches differ by at most one level, and RenderStep3 submits the drawn nodes and recycles
 * buffers by comparing state with previousState. Linked terrains must all finish one step before
 * the next begins, because steps 2 and 3 look at nodes across the border and step 2 also changes
 * them. Vertex and index data are written later, when QuadTreeNodeRenderer::Render draws a
 * submitted node.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include <cmath>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Shared by the node renderers of all terrains; null before StaticInitialize and after
// StaticDestroy.
MemoryPool* s_PoolAllocator = nullptr;

// Position of a node in m_Nodes, where the levels follow one another from the finest, level 0, to
// the single root, each stored row by row. With levels = 2 they hold 16, 4 and 1 nodes, so node
// (1, 1) of level 1 is at 16 + 1 + 1 * 2 = 19 and the root at 20.
int PatchIndex(int levels, int x, int y, int level)
{
    int index = 0;
    for (int k = 0; k < level; ++k)
        index += 1 << (2 * (levels - k));
    return index + x + y * (1 << (levels - level));
}

RegisterRuntimeInitializeAndCleanup s_QuadTreeNodeRendererPool(QuadTreeNodeRenderer::StaticInitialize,
                                                               QuadTreeNodeRenderer::StaticDestroy);
} // namespace

// ---------------------------------------------------------------------------------------------
// Node renderers

void QuadTreeNodeRenderer::StaticInitialize()
{
    // operator new may have made the pool already; a second one would cut live renderers off from
    // the pool they came from.
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = new MemoryPool(true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)), s_PoolSize,
                                         kMemPoolAlloc);
}

// Frees the pool, so the node renderers have to be deleted before this runs.
void QuadTreeNodeRenderer::StaticDestroy()
{
    delete s_PoolAllocator;
    s_PoolAllocator = nullptr;
}

// The requested size is ignored because the pool's blocks are made for exactly one
// QuadTreeNodeRenderer; a larger derived class would not fit.
void* QuadTreeNodeRenderer::operator new(size_t)
{
    if (s_PoolAllocator == nullptr)
        StaticInitialize();
    return s_PoolAllocator->Allocate();
}

void QuadTreeNodeRenderer::operator delete(void* pointer)
{
    if (pointer != nullptr)
        s_PoolAllocator->Deallocate(pointer);
}

// Keeps plain pointers that Render follows later, so m_Nodes must not be resized and the terrain
// renderer must not be destroyed between submission and drawing.
void QuadTreeNodeRenderer::Setup(TerrainRenderer* terrain, QuadTreeNode* node)
{
    m_Terrain = terrain;
    m_Node = node;
}

// Runs when the submitted renderer is drawn, not during RenderStep3. Buffers are fetched and
// filled only here, so a node that is submitted but never drawn costs no mesh work.
void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Terrain == nullptr || m_Node == nullptr)
        return;
    QuadTreeNode& node = *m_Node;
    // The buffer may be a recycled one with another patch's contents. BuildRenderer and
    // UnloadVBOFromGfxDevice set both rebuild flags so that it is refilled below.
    if (node.mesh == nullptr)
        node.mesh = m_Terrain->CreateVBO();
    // Several pass renderers share one node: the first to draw rebuilds what is dirty.
    TerrainData* data = m_Terrain->GetTerrainData();
    if (data != nullptr && (node.flags & QuadTreeNode::kRebuildVertices) != 0)
    {
        data->GetHeightmap().UpdatePatchMesh(*node.mesh, node.subMesh, node.x, node.y, node.level, node.edgeMask,
                                             m_Terrain);
        node.flags &= uint8_t(~QuadTreeNode::kRebuildVertices);
    }
    // Set alone when just the edge mask changed: the vertices stay and only the triangles are
    // written again.
    if (data != nullptr && (node.flags & QuadTreeNode::kRebuildIndices) != 0)
    {
        data->GetHeightmap().UpdatePatchIndices(*node.mesh, node.subMesh, node.x, node.y, node.level, node.edgeMask);
        node.flags &= uint8_t(~QuadTreeNode::kRebuildIndices);
    }
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    const SubMesh& subMesh = node.subMesh;
    node.mesh->DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
                       subMesh.firstVertex, subMesh.vertexCount);
}

// ---------------------------------------------------------------------------------------------
// Construction and upkeep

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_LightmapIndex(lightmapIndex), m_Position(position), m_TerrainData(terrainData)
{
    // Levels and scale have to be known before RebuildNodes, which sizes the node array by
    // m_Levels. Without terrain data the array stays empty.
    TerrainData* data = m_TerrainData;
    if (data != nullptr)
    {
        m_Levels = data->GetHeightmap().GetLevels();
        m_Scale = data->GetHeightmap().GetScale();
    }
    m_SplatMaterials = new SplatMaterials(terrainData);
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    delete m_SplatMaterials;
    // RemoveMesh only moves buffers to the free list, so DeleteFreeVBOs has to come after it to
    // release them on the device.
    for (QuadTreeNode& node : m_Nodes)
        RemoveMesh(node);
    DeleteFreeVBOs();
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

// Fills in each node's place, height error and world bounds. States and meshes are left alone, so
// nodes that survive the resize would carry them over; ReloadAll therefore clears them first.
void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = m_TerrainData;
    // An emptied height map has no pyramid: nothing to draw.
    if (data == nullptr || data->GetHeightmap().IsEmpty())
    {
        m_Nodes.clear();
        return;
    }
    const Heightmap& heightmap = data->GetHeightmap();
    // The root has the highest index, so that index plus one is the node count: 20 + 1 = 21 for
    // m_Levels = 2.
    m_Nodes.resize(size_t(PatchIndex(m_Levels, 0, 0, m_Levels) + 1));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Nodes[size_t(PatchIndex(m_Levels, x, y, level))];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                AABB bounds = heightmap.GetBounds(x, y, level);
                // The height map's boxes are relative to the terrain, while the camera distance is
                // measured in world space.
                node.bounds = AABB(bounds.GetCenter() + m_Position, bounds.GetExtent());
            }
    }
}

// Leaves states and meshes as they are. A node whose error changes from infinity to a finite value
// stops having its vertices rebuilt at every RenderStep3.
void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Nodes)
        node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        AABB bounds = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
        node.bounds = AABB(bounds.GetCenter() + m_Position, bounds.GetExtent());
    }
}

// Resets both states, so whatever is drawn next goes through BuildRenderer again. Only nodes
// marked as drawn give back their buffer here.
void TerrainRenderer::CleanupMeshes()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.state == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.state = QuadTreeNode::kNotDrawn;
        node.previousState = QuadTreeNode::kNotDrawn;
    }
}

void TerrainRenderer::ReloadAll()
{
    CleanupMeshes();
    delete m_SplatMaterials;
    TerrainData* data = m_TerrainData;
    if (data != nullptr)
    {
        // Read again because the height map may have changed its resolution, and with it the
        // number of levels RebuildNodes uses.
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    m_SplatMaterials = new SplatMaterials(m_TerrainData);
    // Nodes of the former pyramid keep no mesh (CleanupMeshes) but may still hold one a split
    // left behind: return those before the array is resized.
    for (QuadTreeNode& node : m_Nodes)
        RemoveMesh(node);
    RebuildNodes();
}

void TerrainRenderer::UnloadVBOFromGfxDevice()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        RemoveMesh(node);
        // Must follow RemoveMesh, which clears both flags. The states are kept, so a node that
        // stays drawn skips BuildRenderer next time and depends on these flags to get its new
        // buffer filled.
        node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    }
    DeleteFreeVBOs();
}

// Reuses the buffer returned last and asks the device for a new one only when none is free.
VBO* TerrainRenderer::CreateVBO()
{
    if (!m_FreeVBOs.empty())
    {
        VBO* vbo = m_FreeVBOs.back();
        m_FreeVBOs.pop_back();
        return vbo;
    }
    return GetGfxDevice().CreateVBO();
}

// Puts the buffer on the free list instead of deleting it, and does nothing to the list if the
// node has none. The rebuild flags are cleared with it, so a caller that wants a rebuild must set
// them afterwards.
void TerrainRenderer::RemoveMesh(QuadTreeNode& node)
{
    if (node.mesh != nullptr)
        m_FreeVBOs.push_back(node.mesh);
    node.mesh = nullptr;
    node.flags &= uint8_t(~(QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices));
}

void TerrainRenderer::DeleteFreeVBOs()
{
    for (VBO* vbo : m_FreeVBOs)
        GetGfxDevice().DeleteVBO(vbo);
    m_FreeVBOs.clear();
}

// ---------------------------------------------------------------------------------------------
// Node lookup

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    if (level < 0)
        return nullptr;
    // A coordinate one step outside leads into the linked terrain and is wrapped to its opposite
    // edge: with n = 4, x = -1 becomes x = 3 in the left neighbour. A corner such as (-1, -1)
    // takes two hops. Null is returned where no neighbour is linked, its pyramid is empty or it
    // has too few levels.
    TerrainRenderer* r = this;
    while (r->m_Levels >= level && !r->m_Nodes.empty())
    {
        const int n = 1 << (r->m_Levels - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
            return &r->m_Nodes[size_t(PatchIndex(r->m_Levels, x, y, level))];
        if (x == -1 && r->m_LeftNeighbor != nullptr)
        {
            x = n - 1;
            r = r->m_LeftNeighbor;
        }
        else if (x == n && r->m_RightNeighbor != nullptr)
        {
            x = 0;
            r = r->m_RightNeighbor;
        }
        else if (y == n && r->m_TopNeighbor != nullptr)
        {
            y = 0;
            r = r->m_TopNeighbor;
        }
        else if (y == -1 && r->m_BottomNeighbor != nullptr)
        {
            y = n - 1;
            r = r->m_BottomNeighbor;
        }
        else
            return nullptr;
    }
    return nullptr;
}

// Works like GetNode but also tells which terrain the node belongs to, since splitting has to run
// on that terrain. renderer is non-null only together with a returned node.
// FindNeighborAndRenderer moves one coordinate at a time, so at most one border is crossed.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer)
{
    renderer = nullptr;
    if (level < 0 || level > m_Levels || m_Nodes.empty())
        return nullptr;
    const int n = 1 << (m_Levels - level);
    TerrainRenderer* next = nullptr;
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
        renderer = this;
        return &m_Nodes[size_t(PatchIndex(m_Levels, x, y, level))];
    }
    if (x == -1 && m_LeftNeighbor != nullptr)
    {
        next = m_LeftNeighbor;
        x = n - 1;
    }
    else if (x == n && m_RightNeighbor != nullptr)
    {
        next = m_RightNeighbor;
        x = 0;
    }
    else if (y == n && m_TopNeighbor != nullptr)
    {
        next = m_TopNeighbor;
        y = 0;
    }
    else if (y == -1 && m_BottomNeighbor != nullptr)
    {
        next = m_BottomNeighbor;
        y = n - 1;
    }
    if (next == nullptr)
        return nullptr;
    QuadTreeNode* node = next->GetNode(x, y, level);
    if (node != nullptr)
        renderer = next;
    return node;
}

// Bit 0 of quadrant chooses the half in x and bit 1 the half in y: quadrant 2 of node (3, 1) is
// node (6, 3) one level finer. A level 0 node has no children and yields null.
QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int quadrant)
{
    return GetNode(2 * node.x + (quadrant & 1), 2 * node.y + (quadrant >> 1), node.level - 1);
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& renderer)
{
    // Left, right, top, bottom: the same order as bits 0 to 3 of the edge mask, because
    // CalculateEdgeMask uses the direction as the bit number.
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    return GetNodeAndRenderer(node.x + kStep[direction][0], node.y + kStep[direction][1], node.level, renderer);
}

// ---------------------------------------------------------------------------------------------
// Level of detail

float TerrainRenderer::CalculateDistanceFactor(float fieldOfView, float nearClip, float pixelHeight, float pixelError)
{
    // Gives the distance per unit of height error beyond which the error covers fewer than
    // pixelError pixels. With a field of view of 90 degrees the tangent is 1, so a height of 1000
    // pixels and an error of 5 give 1 / (10 / 1000) = 100; a patch that is off by 2 units may be
    // drawn from distance 200 on.
    const float tanHalf = std::tan(fieldOfView * 0.5f / 360.0f * 2.0f * float(M_PI));
    return (nearClip / std::fabs(nearClip * tanHalf)) / (2.0f * pixelError / pixelHeight);
}

void TerrainRenderer::RenderStep1(Camera* camera, int maximumLOD, float pixelError, float basemapDistance)
{
    const float factor = CalculateDistanceFactor(camera->GetFov(), camera->GetNear(),
                                                 camera->GetCameraRect(true).height, pixelError);
    SelectLod(camera->GetPosition(), factor, maximumLOD, basemapDistance);
}

void TerrainRenderer::SelectLod(const Vector3f& cameraPosition, float distanceFactor, int maximumLOD,
                                float basemapDistance)
{
    // Kept within 0..m_Levels so that the descent from the root is sure to meet this level. With
    // m_Levels = 5, a request of 9 becomes 5 and draws the root alone, and a negative one allows
    // full detail.
    m_LodLimit = maximumLOD >= 0 ? std::min(maximumLOD, m_Levels) : 0;
    m_DistanceFactor = distanceFactor;
    m_CameraPosition = cameraPosition;
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    if (QuadTreeNode* root = Root())
        RecursiveCalculateLod(*root);
}

// Makes the node a leaf of the current selection, decides between splat materials (near) and base
// map (far), and clears old marks beneath it so that no descendant counts as drawn too.
void TerrainRenderer::SetDrawn(QuadTreeNode& node)
{
    const float sqrDistance = CalculateSqrDistance(m_CameraPosition, node.bounds);
    node.state = QuadTreeNode::kDrawn;
    if (sqrDistance < m_SqrBasemapDistance)
        node.flags |= QuadTreeNode::kNear;
    else
        node.flags &= uint8_t(~QuadTreeNode::kNear);
    MarkChildVisibilityRecurse(node, QuadTreeNode::kNotDrawn);
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float sqrDistance = CalculateSqrDistance(m_CameraPosition, node.bounds);
    const float t = node.maxHeightError * m_DistanceFactor;
    // Squared values spare the square root. An infinite height error never passes the distance
    // test, so such a node is refined down to the level limit.
    if (sqrDistance > t * t || node.level == m_LodLimit)
    {
        SetDrawn(node);
        return;
    }
    node.state = QuadTreeNode::kSplit;
    for (int q = 0; q < 4; ++q)
        if (QuadTreeNode* child = FindChild(node, q))
            RecursiveCalculateLod(*child);
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int state)
{
    if (node.level == 0)
        return;
    for (int q = 0; q < 4; ++q)
    {
        QuadTreeNode* child = FindChild(node, q);
        // Stops at a child that already has the state, which relies on everything beneath it
        // having been marked along with it.
        if (child == nullptr || child->state == state)
            continue;
        child->state = state;
        MarkChildVisibilityRecurse(*child, state);
    }
}

void TerrainRenderer::RenderStep2()
{
    if (QuadTreeNode* root = Root())
        EnforceLodTransitions(*root);
}

// Looks for drawn nodes next to a patch two or more levels coarser and has that patch split. The
// index strips can stitch an edge only to a neighbour of half the resolution, so a larger step
// would leave a crack.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kSplit)
    {
        for (int q = 0; q < 4; ++q)
            if (QuadTreeNode* child = FindChild(node, q))
                EnforceLodTransitions(*child);
        return;
    }
    if (node.state != QuadTreeNode::kDrawn)
        return;
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* r = nullptr;
        QuadTreeNode* p = FindNeighborAndRenderer(node, d, r);
        // A same-level neighbour that is drawn or split is at least as fine as this node. One
        // marked not drawn lies under a coarser patch, and a root has no parent to examine.
        if (p == nullptr || p->state != QuadTreeNode::kNotDrawn || p->level == r->m_Levels)
            continue;
        QuadTreeNode* parent = r->GetNode(p->x / 2, p->y / 2, p->level + 1);
        // With the parent drawn the step is one level, which is allowed. If the parent is not
        // drawn either, the visible patch is coarser still.
        if (parent != nullptr && parent->state == QuadTreeNode::kNotDrawn)
            r->ForceSplitParent(*parent);
    }
}

void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    // The root has no parent: after CleanupMeshes every node is undecided and the walk ends there.
    if (node.level >= m_Levels)
        return;
    QuadTreeNode* parent = GetNode(node.x / 2, node.y / 2, node.level + 1);
    if (parent == nullptr)
        return;
    // Splits from the top down. For a level 1 node under a drawn level 3 patch, the call for level
    // 2 first splits level 3, then the drawn level 2 parent is split and the node itself becomes
    // drawn.
    if (parent->state == QuadTreeNode::kNotDrawn)
        ForceSplitParent(*parent);
    // Nothing drawn was found above, so there is nothing to split.
    if (parent->state != QuadTreeNode::kDrawn)
        return;
    QuadTreeNode* children[4];
    for (int q = 0; q < 4; ++q)
    {
        children[q] = FindChild(*parent, q);
        SetDrawn(*children[q]);
    }
    // The new, finer patches may in turn be too fine for their own neighbours, so the rule spreads
    // outwards from them.
    for (int q = 0; q < 4; ++q)
        EnforceLodTransitions(*children[q]);
    parent->state = QuadTreeNode::kSplit;
}

// Sets a bit where the neighbour is missing, drawn or split, and clears it where a coarser patch
// lies beyond that edge. If only the right neighbour is coarser, the mask is 1 + 4 + 8 = 13. It
// relies on RenderStep2 having finished for the neighbouring terrains as well.
int TerrainRenderer::CalculateEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* r = nullptr;
        const QuadTreeNode* neighbor = FindNeighborAndRenderer(node, d, r);
        if (neighbor == nullptr || neighbor->state != QuadTreeNode::kNotDrawn)
            mask |= 1 << d;
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Submission

void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows, Quarn::Material* materialTemplate)
{
    // Kept in members for RenderNode during the walk. The materials are fetched on every call
    // because ReloadAll may have replaced m_SplatMaterials.
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_SplatMaterialArray = m_SplatMaterials->GetMaterials(materialTemplate, m_SplatMaterialCount);
    m_BasemapMaterial = m_SplatMaterials->GetSplatBaseMaterial(materialTemplate);
    if (QuadTreeNode* root = Root())
        RecursiveRenderMeshes(*root);
}

void TerrainRenderer::BuildRenderer(QuadTreeNode& node)
{
    // Comes before the flags are set, since RemoveMesh clears them.
    RemoveMesh(node);
    TerrainData* data = m_TerrainData;
    if (data != nullptr)
        node.subMesh.localAABB = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
    node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
}

// Walks the new selection and compares it with the one submitted last. Newly drawn nodes are
// built, nodes that have just been split give up their own buffer, and nodes that have just been
// merged release those of their descendants.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kDrawn)
    {
        const int mask = CalculateEdgeMask(node);
        if (node.previousState != QuadTreeNode::kDrawn)
        {
            BuildRenderer(node);
            node.edgeMask = mask;
        }
        else if (node.maxHeightError == std::numeric_limits<float>::infinity())
        {
            // An infinite error makes the vertices be rebuilt at each submission, even if the node
            // was drawn before and its edges are unchanged.
            node.flags |= QuadTreeNode::kRebuildVertices;
            if (mask != node.edgeMask)
            {
                node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
                node.edgeMask = mask;
            }
        }
        else if (mask != node.edgeMask)
        {
            // The vertices do not depend on the mask here, so new triangles are enough.
            node.flags |= QuadTreeNode::kRebuildIndices;
            node.edgeMask = mask;
        }
        RenderNode(node);
        // The node now covers the area its descendants drew before, so their buffers can be
        // reused.
        if (node.previousState == QuadTreeNode::kSplit)
            for (int q = 0; q < 4; ++q)
                if (QuadTreeNode* child = FindChild(node, q))
                    RecursiveRemoveMeshes(*child);
    }
    else if (node.state == QuadTreeNode::kSplit)
    {
        if (node.previousState == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        for (int q = 0; q < 4; ++q)
            if (QuadTreeNode* child = FindChild(node, q))
                RecursiveRenderMeshes(*child);
    }
    else
    {
        if (node.previousState == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        else if (node.previousState == QuadTreeNode::kSplit)
            for (int q = 0; q < 4; ++q)
                if (QuadTreeNode* child = FindChild(node, q))
                    RecursiveRemoveMeshes(*child);
    }
    // Stored last, since the branches above still need the former state.
    node.previousState = node.state;
}

void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    // state already holds the new selection, so the walk follows previousState to reach the nodes
    // that were drawn before. Setting it to not drawn afterwards sends the node through
    // BuildRenderer when it is next drawn.
    if (node.previousState == QuadTreeNode::kSplit)
    {
        for (int q = 0; q < 4; ++q)
            if (QuadTreeNode* child = FindChild(node, q))
                RecursiveRemoveMeshes(*child);
    }
    else if (node.previousState == QuadTreeNode::kDrawn)
        RemoveMesh(node);
    node.previousState = QuadTreeNode::kNotDrawn;
}

void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    // Patch bounds are relative to the terrain, so the terrain's position goes into the matrix.
    matrix.SetTranslate(m_Position);
    if ((node.flags & QuadTreeNode::kNear) != 0)
    {
        // One renderer per splat material, all sharing this node and its mesh; the first one drawn
        // does the rebuild.
        for (int i = 0; i < m_SplatMaterialCount; ++i)
        {
            QuadTreeNodeRenderer* renderer =
                AddQuadTreeNodeRenderer(matrix, node.subMesh.localAABB, PPtr<Quarn::Material>(m_SplatMaterialArray[i]),
                                        m_Layer, m_CastShadows, true, m_Camera);
            renderer->Setup(this, &node);
        }
    }
    else
    {
        // Far patches need just one renderer, with the base map material.
        QuadTreeNodeRenderer* renderer = AddQuadTreeNodeRenderer(matrix, node.subMesh.localAABB,
                                                                 PPtr<Quarn::Material>(m_BasemapMaterial), m_Layer,
                                                                 m_CastShadows, true, m_Camera);
        renderer->Setup(this, &node);
    }
}

QuadTreeNodeRenderer* TerrainRenderer::AddQuadTreeNodeRenderer(const Matrix4x4f& transform, const AABB& bounds,
                                                               PPtr<Quarn::Material> material, int layer,
                                                               bool castShadows, bool receiveShadows, Camera* camera)
{
    // Taken from the node renderer pool through the class's own operator new.
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    renderer->Initialize(transform, nullptr, bounds, material, layer, castShadows, receiveShadows, 0);
    // The list reads the lightmap index once, as it adds the renderer.
    renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
    // Setup has not been called at this point; the callers do so right after, and until then
    // Render would return without drawing.
    AddToIntermediateRenderers(renderer, layer, camera);
    return renderer;
}
