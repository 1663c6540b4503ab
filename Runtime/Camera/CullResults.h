#pragma once

// Everything one camera's culling produces: the visible indices per renderer list, the visible
// nodes with their cached transforms, the parameters culling used and the LOD selection.

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneCulling.h"

class Shader;
struct ShadowCullData;
namespace Umbra
{
class IndexList;
class OcclusionBuffer;
}

// The shader a camera renders its objects with instead of their own, chosen per object by the value
// of a tag in the object's shader.
struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = -1;
    bool replacementTagSet = false;
};

// A shadow-casting active light of the camera; the active light points at its record.
struct ShadowedLight
{
    int lightIndex;
};

struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Makes the output lists, each as large as its renderer list, and with a tome the kit's
    // visibility object writing into the static list.
    void Init(const RendererCullData* lists, const Umbra::Tome* tome = nullptr);
    // Takes the visible-node array from `storage` and gives it back, grown, when the results end:
    // a camera culling every frame reuses one array instead of allocating it each time.
    void UseNodeStorage(dynamic_array<VisibleNode>& storage);

    CullingOutput output;
    dynamic_array<VisibleNode> visibleNodes;
    // One start offset per visible node and a final end offset into the forward light indices.
    dynamic_array<uint32_t> forwardLightIndices;
    dynamic_array<uint32_t> forwardLightOffsets;
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint8_t> lodMasks;
    dynamic_array<float> lodFades;
    // The camera culled into these results.
    ShaderReplaceData shaderReplaceData;
    // The camera's active lights, found when lights cull.
    ActiveLights activeLights;
    // Attached by the camera when lights cull; owned (and freed) by the results.
    ShadowCullData* shadowCullData = nullptr;
    // Reserved for every active light before the first is added, so their pointers stay valid.
    dynamic_array<ShadowedLight> shadowedLights;
    bool isValid = false;
    int renderingPath = 1;

private:
    void DestroyUmbraVisibility();

    dynamic_array<VisibleNode>* m_NodeStorage = nullptr;
    int* m_ClusterIndices = nullptr;
    Umbra::IndexList* m_UmbraObjects = nullptr;
    Umbra::OcclusionBuffer* m_UmbraBuffer = nullptr;
    Umbra::IndexList* m_UmbraClusters = nullptr;
};
