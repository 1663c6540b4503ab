/*
 * Gathers one entry per drawable material slot from visible nodes or render-loop objects, sorts
 * the entries, then draws them with the replacement shader. The public entry points all use the
 * render manager's current camera, so that has to be set before calling them. Entries hold bare
 * pointers to nodes, materials and the shader, which is sound because gathering and drawing finish
 * within one call while the caller's arrays stay unchanged.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"

bool ROSorterReplacement::operator()(const RODataReplacement& a, const RODataReplacement& b) const
{
    // The key packs two signed 16-bit values: the layer in the low half and the order within it in
    // the high half. For 0xFFFF0002 the layer is 2 and the order is -1, so it sorts before
    // 0x00000002. Without the int16_t casts, negative values would sort last.
    const int16_t layerA = int16_t(a.globalLayeringData & 0xFFFFu), layerB = int16_t(b.globalLayeringData & 0xFFFFu);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = int16_t(a.globalLayeringData >> 16), orderB = int16_t(b.globalLayeringData >> 16);
    if (orderA != orderB)
        return orderA < orderB;
    // Grouping by sub-shader comes before distance, so front to back holds only within one layer,
    // order and sub-shader.
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // Larger distance is nearer the camera: front to back.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.distanceSortPriority > b.distanceSortPriority;
}

void AddReplacementObject(RenderObjectDataReplacements& entries, Quarn::Material* material, Shader* replacementShader,
                          bool noReplacementTag, int replacementTagID, const VisibleNode* node, int materialIndex,
                          uint32_t globalLayeringData, uint16_t distanceSortPriority, float distance)
{
    if (material == nullptr)
        material = Quarn::Material::GetDefault();
    if (material == nullptr || replacementShader == nullptr)
        return;
    // With no tag to match, this index stays 0 and the material's own shader is never looked at.
    int subShaderIndex = 0;
    if (!noReplacementTag)
    {
        const Shader* own = material->GetShader();
        const Lumaform::IntShader* internal = own != nullptr ? own->GetLumaformShader() : nullptr;
        // A material with no usable shader gets -1, the same as a negative tag value, and is
        // dropped below.
        const int value = internal != nullptr ? internal->GetTag(replacementTagID, true) : -1;
        if (value < 0)
            return;
        subShaderIndex = replacementShader->GetSubShaderWithTagValue(replacementTagID, value);
        if (subShaderIndex == -1)
            return;
    }
    entries.push_back(RODataReplacement{distance, subShaderIndex, material, node, replacementShader, materialIndex,
                                        globalLayeringData, distanceSortPriority});
}

void PerformRenderingReplacement(Camera&, const Matrix4x4f& view, RenderObjectDataReplacements& entries)
{
    // std::sort is not stable, so entries that tie on all the sorter's keys may be drawn in any
    // order.
    std::sort(entries.begin(), entries.end(), ROSorterReplacement());
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view.GetPtr());
    for (const RODataReplacement& entry : entries)
    {
        device.SetInverseScale(1.0F);
        const VisibleNode& node = *entry.visibleNode;
        node.renderer->ApplyCustomProperties(*entry.material, entry.shader, entry.subShaderIndex);
        const Lumaform::IntShader* internal = entry.shader->GetLumaformShader();
        // Sub-shader 0 is chosen without a check when there is no tag, so a shader with no
        // sub-shaders is caught here. The cast also turns a negative index into a huge one, which
        // fails the same test.
        if (internal == nullptr || size_t(entry.subShaderIndex) >= internal->GetSubShaders().size())
            continue;
        const int passCount = int(internal->GetSubShaders()[size_t(entry.subShaderIndex)]->m_Passes.size());
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            // Null skips just this pass; the entry's later passes are still tried.
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.worldMatrix, node.transformType);
            node.renderer->Render(node.renderer->GetSubsetIndex(entry.materialIndex), *channels);
        }
    }
}

namespace
{
ShaderReplaceData MakeReplaceData(Shader* shader, const std::string& tag)
{
    ShaderReplaceData data;
    data.replacementShader = shader;
    data.replacementTagID = GetShaderTagID(tag);
    // An empty tag switches matching off; the tag ID is then passed along but not read.
    data.replacementTagSet = !tag.empty();
    return data;
}

// Takes the node by reference because its address is stored in the entry; passing a temporary copy
// would leave a dangling pointer.
void AddNodeMaterial(RenderObjectDataReplacements& entries, const ShaderReplaceData& data, const VisibleNode& node,
                     int materialIndex, float distance)
{
    BaseRenderer& renderer = *node.renderer;
    AddReplacementObject(entries, renderer.GetMaterial(materialIndex), data.replacementShader, !data.replacementTagSet,
                         data.replacementTagID, &node, materialIndex, uint32_t(renderer.GetSortingKey()),
                         uint16_t(renderer.GetDistanceSortPriority()), distance);
}
} // namespace

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& data)
{
    Camera& camera = GetRenderManager().GetCurrentCamera();
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    RenderObjectDataReplacements entries(kMemTempAlloc);
    // Just a starting capacity: push_back grows the array when more materials match.
    entries.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        const Vector3f center = node.worldAABB.GetCenter();
        // The third row of the view matrix gives the centre's view-space z, which is negative in
        // front of the camera. With an unrotated camera at z = 5, a centre at z = 3 gives -2 and
        // one at z = 0 gives -5, so the nearer one has the larger value and is drawn first.
        const float distance = view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z +
                               view.Get(2, 3);
        const int count = node.renderer->GetMaterialCount();
        for (int i = 0; i < count; ++i)
            AddNodeMaterial(entries, data, node, i, distance);
    }
    PerformRenderingReplacement(camera, view, entries);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag)
{
    RenderSceneShaderReplacement(nodes, MakeReplaceData(shader, tag));
}

void RenderSceneShaderReplacement(const dynamic_array<RenderObjectData>& objects, Shader* shader, const std::string& tag)
{
    const ShaderReplaceData data = MakeReplaceData(shader, tag);
    Camera& camera = GetRenderManager().GetCurrentCamera();
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    RenderObjectDataReplacements entries(kMemTempAlloc);
    entries.reserve(objects.size() / 4);
    // Each object already stands for one material, so there is no loop over slots, and its stored
    // distance is reused. The node pointer is dereferenced unchecked and must not be null.
    for (const RenderObjectData& object : objects)
        AddNodeMaterial(entries, data, *object.visibleNode, object.sourceMaterialIndex, object.distance);
    PerformRenderingReplacement(camera, view, entries);
}
