#include "Runtime/Camera/CullResults.h"

#include <algorithm>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Renderers lie apart in memory: fetch the transform of one a later node copies.
inline void PrefetchTransform(const BaseRenderer* renderer)
{
    const char* bytes = reinterpret_cast<const char*>(renderer);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}

inline void CopyTransform(VisibleNode& node, BaseRenderer& renderer)
{
    // Most renderers are clean: copy without the out-of-line update call.
    static_cast<TransformInfo&>(node) = renderer.IsTransformDirty() || renderer.IsBoundsDirty()
                                            ? renderer.GetTransformInfo()
                                            : renderer.GetTransformInfoNoUpdate();
}
} // namespace

void CacheTransformInfo(dynamic_array<VisibleNode>& nodes)
{
    const size_t count = nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 8 < count)
            PrefetchTransform(nodes[i + 8].renderer);
        CopyTransform(nodes[i], *nodes[i].renderer);
    }
}

namespace
{
// Lights that may cast shadows in this camera and reach it get a record when the quality level has shadows.
void FindShadowedLights(CullResults& results)
{
    results.shadowedLights.clear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return;
    dynamic_array<ActiveLight>& lights = results.activeLights.lights;
    results.shadowedLights.reserve(lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
    {
        ActiveLight& active = lights[i];
        if (active.insideShadowRange && active.isVisibleInPrepass && active.light->GetShadows() != kShadowNone)
        {
            results.shadowedLights.push_back(ShadowedLight{int(i)});
            active.shadowedLight = &results.shadowedLights.back();
        }
        else
            active.shadowedLight = nullptr;
    }
}
} // namespace

namespace
{
// The visible nodes in list order: renderer and cleared fade, and with `withTransforms` the
// transform too, in the same pass so that each node's memory is fetched once (otherwise the
// transforms follow later, through CacheTransformInfo).
template<bool withTransforms>
void WriteVisibleNodes(const SceneCullingParameters& parameters, CullResults& results)
{
    VisibleNode* visible = results.visibleNodes.data();
    for (int l = 0; l < kRendererListCount; ++l)
    {
        const IndexList& list = results.output.visible[l];
        const SceneNode* nodes = parameters.renderers[l].nodes;
        const int* indices = list.indices;
        const int count = list.size;
        for (int i = 0; i < count; ++i, ++visible)
        {
            if (withTransforms && i + 8 < count)
                PrefetchTransform(nodes[indices[i + 8]].renderer);
            BaseRenderer* renderer = nodes[indices[i]].renderer;
            if (withTransforms)
                CopyTransform(*visible, *renderer);
            visible->renderer = renderer;
            visible->lodFade = 0.0F;
        }
    }
}

// `renderersWritten` false: the visible nodes are sized but hold nothing yet; they get their
// renderers here if the per-object lists need them. `transformsTaken` turns true when the lists
// take the nodes' transforms.
void CullLightsOf(const SceneCullingParameters& parameters, CullResults& results, bool& renderersWritten,
                  bool& transformsTaken)
{
    if (results.shadowCullData != nullptr)
        FindAndCullActiveLights(parameters, *results.shadowCullData, results.activeLights);
    FindShadowedLights(results);
    if (!parameters.cullPerObjectLights)
        return;
    const size_t nodeCount = results.visibleNodes.size();
    results.forwardLightIndices.clear();
    const ActiveLights& active = results.activeLights;
    if (active.numDirLights + active.numSpotLights + active.numPointLights + active.numOffScreenSpotLights +
            active.numOffScreenPointLights ==
        0)
    {
        // No light reaches any object: every list is empty, and no transform is needed yet.
        results.forwardLightOffsets.resize_uninitialized(nodeCount + 1);
        std::fill(results.forwardLightOffsets.begin(), results.forwardLightOffsets.end(), 0u);
        return;
    }
    if (!renderersWritten)
    {
        WriteVisibleNodes<false>(parameters, results);
        renderersWritten = true;
    }
    CacheTransformInfo(results.visibleNodes);
    transformsTaken = true;
    results.forwardLightIndices.reserve(nodeCount * 3);
    results.forwardLightOffsets.resize_uninitialized(nodeCount + 1);
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    // Outside the vertex-lit path a probe-lit renderer counts as lightmapped unless lightmaps are
    // dual: the probes carry the baked light. A set of probes counts, cells or not.
    const LightProbes* probes = lightmaps != nullptr ? lightmaps->GetLightProbes() : nullptr;
    const bool probesStandForLightmaps = parameters.renderPath != kRenderPathVertex && !dualLightmaps &&
                                         probes != nullptr && !probes->GetData().positions.empty();
    // The pre-pass lights what it draws itself: only renderers left to the forward pass get lists.
    const bool onlyForwardRenderers = parameters.renderPath == kRenderPathPrePass;
    for (size_t i = 0; i < nodeCount; ++i)
    {
        results.forwardLightOffsets[i] = uint32_t(results.forwardLightIndices.size());
        const VisibleNode& node = results.visibleNodes[i];
        const BaseRenderer& renderer = *node.renderer;
        if (onlyForwardRenderers && !renderer.GetNeedsForwardInDeferred())
            continue;
        const bool lightmapped =
            renderer.IsLightmappedForRendering() || (probesStandForLightmaps && RendererUsesLightProbes(&renderer));
        CullPerObjectLights(results.activeLights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale,
                            renderer.GetRendererType(), 1u << renderer.GetLayer(), lightmapped, dualLightmaps,
                            results.forwardLightIndices);
    }
    results.forwardLightOffsets[nodeCount] = uint32_t(results.forwardLightIndices.size());
}
} // namespace

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    bool renderersWritten = true, transformsTaken = false;
    CullLightsOf(parameters, results, renderersWritten, transformsTaken);
}

namespace
{
void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    if (renderers.empty())
        return;
    Quarn::Scene& scene = Quarn::GetScene();
    scene.SetPreventAddRemoveRenderer(true);
    for (BaseRenderer* renderer : renderers)
    {
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessageAny(kOnWillRenderObject, data);
    }
    scene.SetPreventAddRemoveRenderer(false);
}
} // namespace

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    bool anyWillRender = true;
    if (parameters.useOcclusionCulling)
        CullSceneWithUmbra(parameters, results.output);
    else
        CullSceneWithoutUmbra(parameters, results.output, &anyWillRender);

    dynamic_array<BaseRenderer*> willRender(kMemTempAlloc);
    // Emptied, not freed: the array may be kept from the last frame.
    results.visibleNodes.resize_uninitialized(0);
    size_t visibleCount = 0;
    for (int l = 0; l < kRendererListCount; ++l)
        visibleCount += size_t(results.output.visible[l].size);
    results.visibleNodes.resize_uninitialized(visibleCount);
    for (int l = 0; l < kRendererListCount && anyWillRender; ++l)
    {
        const IndexList& list = results.output.visible[l];
        const SceneNode* nodes = parameters.renderers[l].nodes;
        for (int i = 0; i < list.size; ++i)
        {
            const SceneNode& node = nodes[list.indices[i]];
            if (node.wantsWillRenderObject)
                willRender.push_back(node.renderer);
        }
    }
    bool renderersWritten = false, transformsTaken = false;
    if (parameters.cullLights)
        CullLightsOf(parameters, results, renderersWritten, transformsTaken);
    const bool becameVisibleSent = Quarn::GetScene().NotifyVisible(results.output);
    InvokeOnWillRenderObject(willRender);
    // Transforms are taken after the callbacks, which may move renderers; without callbacks, those
    // the per-object light lists took still stand.
    if (!renderersWritten)
        WriteVisibleNodes<true>(parameters, results);
    else if (!transformsTaken || becameVisibleSent || !willRender.empty())
        CacheTransformInfo(results.visibleNodes);
}

CullResults::CullResults()
    : visibleNodes(kMemTempAlloc)
    , forwardLightIndices(kMemTempAlloc)
    , forwardLightOffsets(kMemTempAlloc)
    , lodMasks(kMemTempAlloc)
    , lodFades(kMemTempAlloc)
    , shadowedLights(kMemTempAlloc)
{
}

CullResults::~CullResults()
{
    if (shadowCullData != nullptr)
        QUARN_DELETE(shadowCullData, kMemTempAlloc);
    DestroyUmbraVisibility();
    DestroyCullingOutput(output);
    if (m_NodeStorage != nullptr)
    {
        visibleNodes.resize_uninitialized(0);
        m_NodeStorage->swap(visibleNodes);
    }
}

void CullResults::UseNodeStorage(dynamic_array<VisibleNode>& storage)
{
    if (m_NodeStorage != nullptr)
        return;
    m_NodeStorage = &storage;
    visibleNodes.swap(storage);
}

void CullResults::DestroyUmbraVisibility()
{
    if (output.umbraVisibility == nullptr)
        return;
    QUARN_FREE(kMemTempAlloc, m_ClusterIndices);
    delete m_UmbraObjects;
    delete m_UmbraBuffer;
    delete m_UmbraClusters;
    delete output.umbraVisibility;
    output.umbraVisibility = nullptr;
    m_ClusterIndices = nullptr;
    m_UmbraObjects = nullptr;
    m_UmbraBuffer = nullptr;
    m_UmbraClusters = nullptr;
}

void CullResults::Init(const RendererCullData* lists, const Umbra::Tome* tome)
{
    DestroyUmbraVisibility();
    DestroyCullingOutput(output);
    CreateCullingOutput(lists, output);
    if (tome == nullptr)
        return;
    const int clusterCount = tome->getClusterCount();
    m_ClusterIndices = static_cast<int*>(QUARN_MALLOC(kMemTempAlloc, sizeof(int) * size_t(clusterCount + 1)));
    m_UmbraObjects = new Umbra::IndexList(output.visible[kStaticRenderers].indices, lists[kStaticRenderers].count);
    m_UmbraBuffer = new Umbra::OcclusionBuffer();
    output.umbraVisibility = new Umbra::Visibility(m_UmbraObjects, m_UmbraBuffer);
    m_UmbraClusters = new Umbra::IndexList(m_ClusterIndices, clusterCount);
    output.umbraVisibility->setOutputClusters(m_UmbraClusters);
}
