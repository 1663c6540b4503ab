#pragma once

// Renders already culled objects with a replacement shader: each object material is drawn with the
// replacement shader's sub-shader whose tag value matches the value the material's own shader has
// for the tag (sub-shader 0 without a tag); objects without a match are not drawn.

#include <cstdint>
#include <string>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Shader;
namespace Quarn
{
class Material;
}

struct RODataReplacement
{
    float distance;
    int subShaderIndex;
    Quarn::Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int materialIndex;
    uint32_t globalLayeringData;
    uint16_t distanceSortPriority;
};

typedef dynamic_array<RODataReplacement> RenderObjectDataReplacements;

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data);
// Render-loop objects: each entry's own material slot and sort distance.
void RenderSceneShaderReplacement(const dynamic_array<RenderObjectData>& objects, Shader* shader, const std::string& tag);

// Appends one entry when the tag matching allows it; an absent material draws as the default one.
void AddReplacementObject(RenderObjectDataReplacements& entries, Quarn::Material* material, Shader* replacementShader,
                          bool noReplacementTag, int replacementTagID, const VisibleNode* node, int materialIndex,
                          uint32_t globalLayeringData, uint16_t distanceSortPriority, float distance);
// Sorts the entries (ROSorterReplacement) and draws them.
void PerformRenderingReplacement(Camera& camera, const Matrix4x4f& view, RenderObjectDataReplacements& entries);

struct ROSorterReplacement
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const;
};
