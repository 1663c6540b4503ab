#pragma once

// What the forward and vertex-lit loops compare between consecutive entries, lights aside: an entry
// whose state equals the last change's draws without setting itself up again.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Vector4.h"

class Shader;
namespace Quarn
{
class Material;
}

struct ForwardObjectState
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    Quarn::Material* material;
    Shader* shader;
    int subShaderIndex;
    int passIndex;
    int lightmapIndex;
    uint32_t customPropertiesHash;
    Vector4f lightmapST;

    // The loops compare these before the lights, and the rest after them.
    bool SameRendererAndPassSet(const ForwardObjectState& o) const
    {
        return rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
               shader == o.shader;
    }
    bool SamePassAndBinding(const ForwardObjectState& o) const
    {
        return subShaderIndex == o.subShaderIndex && passIndex == o.passIndex &&
               SameScaleAndFade(invScale, lodFade, o.invScale, o.lodFade) &&
               SameLightmapBinding(lightmapIndex, lightmapST, o.lightmapIndex, o.lightmapST) &&
               customPropertiesHash == o.customPropertiesHash;
    }
};

// A static batch binds its lightmap without the renderer's tiling.
inline void FillForwardObjectState(ForwardObjectState& state, const RenderObjectData& ro, const VisibleNode& node,
                                   const BaseRenderer& renderer, float invScale, float lodFade, int subShaderIndex,
                                   int passIndex)
{
    const bool staticBatched = ro.staticBatchIndex != 0;
    state.rendererType = renderer.GetRendererType();
    state.transformType = node.transformType;
    state.invScale = invScale;
    state.lodFade = lodFade;
    state.material = ro.material;
    state.shader = ro.shader;
    state.subShaderIndex = subShaderIndex;
    state.passIndex = passIndex;
    state.lightmapIndex = ro.lightmapIndex;
    state.lightmapST = staticBatched ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
    state.customPropertiesHash = renderer.GetCustomPropertiesHash();
}
