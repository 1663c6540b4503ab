/*
 * Sets up one-frame renderers and keeps them in lists that own them. Initialize fills a renderer's
 * transform info once; Add then copies its bounds and sort inputs into three arrays that share an
 * index, so a renderer has to be initialized first. Clear deletes the renderers from an index on
 * and cuts the three arrays to the same length.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(RendererType(kRendererIntermediate)), m_UsersNode(this), m_Layer(0)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisibleInScene = false;
    // The user list links this node without owning it, so the node leaves before its memory goes.
    m_UsersNode.RemoveFromList();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Quarn::Material> material, int layer, bool castShadows, bool receiveShadows)
{
    m_Material = material;
    // The unsigned cast turns negative layers into large values, so -1 and 32 both become layer 0
    // and the shift in GetLayerMask stays below 32.
    m_Layer = unsigned(layer) > 31U ? 0 : layer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    float uniformScale = 1.0F;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ComputeTransformType(matrix, uniformScale, Vector3f::epsilon);
    m_TransformInfo.invScale = 1.0F / uniformScale;
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

IntermediateRenderers::IntermediateRenderers() = default;

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer, int layer)
{
    SceneNode& node = m_SceneNodes.push_back();
    node = SceneNode();
    node.renderer = renderer;
    // Unlike m_Layer, a layer of -1 is not replaced by 0 but wraps to a large value.
    node.layer = uint32_t(layer);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    m_BoundingBoxes.push_back(bounds);
    RendererSortInputs& inputs = m_SortInputs.push_back();
    // A renderer of more than one material is collected through its own calls.
    inputs.material = renderer->GetMaterialCount() == 1 ? renderer->GetMaterial(0) : PPtr<Quarn::Material>();
    inputs.sortingFudge = renderer->GetSortingFudge();
    inputs.staticBatchIndex = renderer->GetStaticBatchIndex();
    inputs.sortingKey = uint32_t(renderer->GetSortingKey());
    inputs.subsetIndex = int16_t(renderer->GetSubsetIndex(0));
    inputs.lightmapIndex = int16_t(renderer->GetLightmapIndex());
    inputs.distanceSortPriority = int16_t(renderer->GetDistanceSortPriority());
}

void IntermediateRenderers::Clear(size_t startIndex)
{
    if (startIndex >= m_SceneNodes.size())
        return;
    for (size_t i = startIndex; i < m_SceneNodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer);
    // startIndex is below the size here, so the arrays only shrink and gain no uninitialized
    // entries.
    m_SceneNodes.resize_uninitialized(startIndex);
    m_BoundingBoxes.resize_uninitialized(startIndex);
    m_SortInputs.resize_uninitialized(startIndex);
}
