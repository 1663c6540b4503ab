/*
 * Draws a render-object list with vertex lighting, in three steps that DoForwardVertexRenderLoop
 * runs once and in order: collect, sort, draw. Collection gives every object a cold record and, if
 * it has a usable sub-shader, a light record and one entry per suitable pass. Cold records run
 * parallel to the object list, so an entry's object index reaches both, and sorting moves only the
 * entries. Light records share one byte buffer and are found by offset. Drawing compares each
 * entry's state with the last one's and sets lights, lightmaps and pass again only on a change, so
 * that equal neighbours share a batch.
 */
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardObjectState.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A count and three lights per object, the usual record.
const size_t kLightDataPerObject = sizeof(VertexLightsBlock) + 3 * sizeof(const ActiveLight*);

// The state two neighbouring entries must share to be drawn in one batch.
struct ForwardVertexRenderState : ForwardObjectState
{
    const VertexLightsBlock* lights;

    bool operator==(const ForwardVertexRenderState& o) const
    {
        if (!SameRendererAndPassSet(o))
            return false;
        // A missing record equals nothing, not even another missing one, which is what makes an
        // empty state differ from every entry.
        if (lights == nullptr || o.lights == nullptr || lights->lightCount != o.lights->lightCount)
            return false;
        // Lights are compared by content because each object has its own record. The order counts
        // too: A, B does not equal B, A.
        for (int i = 0; i < lights->lightCount; ++i)
            if (lights->GetLights()[i] != o.lights->GetLights()[i])
                return false;
        return SamePassAndBinding(o);
    }
};
} // namespace

// The context and the object list are held by pointer and must outlive the loop.
ForwardVertexRenderLoop::ForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(&context), m_Objects(&objects), m_ObjectsCold(kMemTempAlloc), m_LightData(kMemTempAlloc),
      m_RenderPasses(kMemTempAlloc)
{
}

// The reference points into a growing buffer, so it is good only once Collect has stopped
// appending. Objects without a sub-shader keep offset 0, which is not a record of their own; they
// have no entries, so the draws do not ask for it.
const VertexLightsBlock& ForwardVertexRenderLoop::GetLights(int roIndex) const
{
    return *reinterpret_cast<const VertexLightsBlock*>(m_LightData.data() +
                                                       m_ObjectsCold[size_t(roIndex)].lightDataOffset);
}

// Appends without clearing, so it must run once per loop object: a second run would put cold
// records out of step with the object list.
void ForwardVertexRenderLoop::Collect(bool useRGBM, uint32_t renderOptions, const ActiveLights* activeLights)
{
    RenderObjectDataContainer& objects = *m_Objects;
    m_ObjectsCold.reserve(objects.size());
    m_LightData.reserve(objects.size() * kLightDataPerObject);
    m_RenderPasses.reserve(objects.size());
    const CullResults* cullResults = m_Context->m_CullResults;
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();

    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObjectData& ro = objects[i];
        const VisibleNode& node = *ro.visibleNode;
        // The record is pushed before anything can skip the object, which keeps record i matched
        // to object i.
        RODataVLit& cold = m_ObjectsCold.push_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightDataOffset = 0;
        cold.subShaderIndex = -1;

        // Unlike the forward path, an entry without its first texture counts as no lightmap.
        const bool lightmapped = HasLightmapEntry(lightmapSettings, node.renderer->GetLightmapIndexInt());
        // A request of -1 leaves the choice to the shader, by lightmap state. With no shader it
        // stays -1, no sub-shader is found, and the object draws nothing.
        int subShaderIndex = ro.subShaderIndex;
        if (subShaderIndex == -1)
        {
            const Lumaform::IntShader* own = ro.shader != nullptr ? ro.shader->GetLumaformShader() : nullptr;
            if (own != nullptr)
                subShaderIndex = own->GetRenderPathSubShader(lightmapped ? 1 : 0);
        }
        const Lumaform::SubShader* subShader = GetSubShaderOrNull(ro.shader, subShaderIndex);
        if (subShader == nullptr)
            continue;
        cold.subShaderIndex = subShaderIndex;

        const uint32_t* lightIndices = nullptr;
        const int lightCount = GetObjectLightIndices(cullResults, ro, lightIndices);
        cold.lightDataOffset =
            uint32_t(LightManager::FindVertexLightsForObject(m_LightData, lightIndices, lightCount, activeLights, node));

        // Only "more than one" matters, so counting stops at two. If passes 0, 2 and 3 suit, the
        // count ends at pass 2, and the loop below still makes all three entries, each flagged
        // multi-pass and only pass 0 flagged first.
        int suitable = 0;
        for (int p = 0; p < subShader->m_ValidPassCount && suitable < 2; ++p)
        {
            // One word holds both inputs of the test: the required options in the low 16 bits and
            // the pass type from kLightModeShift up.
            const uint32_t passOptions = subShader->m_Passes[size_t(p)]->m_Options;
            if (IsPassSuitable(renderOptions, passOptions & 0xFFFF, int(passOptions >> Lumaform::Pass::kLightModeShift),
                               lightmapped, useRGBM))
                ++suitable;
        }
        bool first = true;
        for (int p = 0; p < subShader->m_ValidPassCount; ++p)
        {
            const uint32_t passOptions = subShader->m_Passes[size_t(p)]->m_Options;
            if (!IsPassSuitable(renderOptions, passOptions & 0xFFFF, int(passOptions >> Lumaform::Pass::kLightModeShift),
                                lightmapped, useRGBM))
                continue;
            RPDataVLit& entry = m_RenderPasses.push_back();
            entry.roIndex = int32_t(i);
            // The index is read back through kVLitPassIndexMask, so it must fit in that mask.
            entry.data = uint32_t(p) | (first ? uint32_t(kVLitFirstPassFlag) : 0u) |
                         (suitable >= 2 ? uint32_t(kVLitMultiPassFlag) : 0u);
            first = false;
        }
    }
}

// Orders by layering and queue first, then by distance for transparent entries or by shared state
// for opaque ones.
template<bool opaque>
bool ForwardVertexRenderLoop::RenderObjectSorter<opaque>::operator()(const RPDataVLit& ra, const RPDataVLit& rb) const
{
    const RenderObjectData& a = (*queue->m_Objects)[size_t(ra.roIndex)];
    const RenderObjectData& b = (*queue->m_Objects)[size_t(rb.roIndex)];
// Returns at the first difference and falls through when equal. It expands to a single if
// statement, so it can also be the body of an unbraced if.
#define QUARN_SORT_BY(x, y)                                                                                           \
    if ((x) != (y))                                                                                                   \
        return (x) < (y);
    const bool firstA = (ra.data & kVLitFirstPassFlag) != 0, firstB = (rb.data & kVLitFirstPassFlag) != 0;
    // The low half of the layering word outranks the high half, and both are signed: 0x0001FFFF
    // has a low half of -1 and so comes before 0.
    QUARN_SORT_BY(int16_t(a.globalLayeringData & 0xFFFF), int16_t(b.globalLayeringData & 0xFFFF))
    QUARN_SORT_BY(int16_t(a.globalLayeringData >> 16), int16_t(b.globalLayeringData >> 16))
    QUARN_SORT_BY(a.queueIndex, b.queueIndex)
    if (!opaque)
    {
        // Distance stands ahead of all batching keys here, so transparent entries share a batch
        // only if they end up adjacent in distance order.
        QUARN_SORT_BY(a.distance, b.distance)
        QUARN_SORT_BY(uint16_t(a.distanceSortPriority), uint16_t(b.distanceSortPriority))
    }
    // The operands are swapped so that first passes lead: within one opaque layer and queue, every
    // object's first pass comes before any later pass.
    QUARN_SORT_BY(firstB, firstA)
    QUARN_SORT_BY(uint16_t(a.lightmapIndex), uint16_t(b.lightmapIndex))
    QUARN_SORT_BY(a.staticBatchIndex, b.staticBatchIndex)
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0)
        QUARN_SORT_BY(a.sourceMaterialIndex, b.sourceMaterialIndex)
    QUARN_SORT_BY(InstanceID(a.material), InstanceID(b.material))
    QUARN_SORT_BY(ra.data & kVLitPassIndexMask, rb.data & kVLitPassIndexMask)
    if (opaque)
    {
        // For opaque entries distance only settles ties in state, with the operands swapped so
        // that the larger value comes first.
        QUARN_SORT_BY(b.distance, a.distance)
        QUARN_SORT_BY(uint16_t(b.distanceSortPriority), uint16_t(a.distanceSortPriority))
    }
#undef QUARN_SORT_BY
    // std::sort is not stable, so list order is made the last key. Entries of one object already
    // differ in pass index, which leaves no two entries equal.
    return ra.roIndex < rb.roIndex;
}

// The operator's body is in this source file, so both orders are instantiated here for use
// elsewhere.
template struct ForwardVertexRenderLoop::RenderObjectSorter<true>;
template struct ForwardVertexRenderLoop::RenderObjectSorter<false>;

void ForwardVertexRenderLoop::Sort(bool opaque)
{
    if (m_RenderPasses.empty())
        return;
    if (opaque)
        std::sort(m_RenderPasses.begin(), m_RenderPasses.end(), RenderObjectSorter<true>{this});
    else
        std::sort(m_RenderPasses.begin(), m_RenderPasses.end(), RenderObjectSorter<false>{this});
}

void ForwardVertexRenderLoop::PerformRendering(bool sRGBWrite, bool clearCamera)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    RenderableDrawer renderables(context);
    const RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();

    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        context.m_Camera->ClearNoSkybox(false);

    // A null light record: the first entry always counts as a change.
    ForwardVertexRenderState last = {};
    // Kept across entries: an unchanged entry reuses the channels of the last pass set. If that
    // pass gave null, the whole run of equal entries is left out.
    const ChannelAssigns* channels = nullptr;
    const RenderObjectDataContainer& objects = *m_Objects;
    const Matrix4x4f identity = Matrix4x4f::identity;
    for (const RPDataVLit& entry : m_RenderPasses)
    {
        const RenderObjectData& ro = objects[size_t(entry.roIndex)];
        const RODataVLit& cold = m_ObjectsCold[size_t(entry.roIndex)];
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;

        renderables.ReachQueue(ro.queueIndex, m_BatchRenderer);

        const bool staticBatched = ro.staticBatchIndex != 0;
        ForwardVertexRenderState state;
        FillForwardObjectState(state, ro, node, *renderer, cold.invScale, cold.lodFade, cold.subShaderIndex,
                               int(entry.data & kVLitPassIndexMask));
        state.lights = &GetLights(entry.roIndex);

        // Each pass of a multi-pass object sets itself up again, so its passes never batch.
        const bool changed = (!staticBatched && (entry.data & kVLitMultiPassFlag) != 0) || !(state == last);
        if (changed)
        {
            // Objects waiting in the batch belong to the previous state, so they must be drawn
            // before anything below changes it.
            m_BatchRenderer.Flush();
            last = state;
        }

        // The object's own matrix travels with it into the batch, so the device's world matrix
        // stays at identity.
        device.SetWorldMatrix(identity.GetPtr());
        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);

        if (changed)
        {
            if (lightmapSettings != nullptr)
                SetupObjectLightmaps(*lightmapSettings, unsigned(state.lightmapIndex), state.lightmapST, true);
            LightManager::SetupVertexLights(state.lights->lightCount, state.lights->GetLights());
            channels = ro.material->SetPassWithShader(state.passIndex, ro.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
    }
    // No further change follows to flush the last batch, and it must be drawn while sRGB writing
    // is still as the loop set it.
    m_BatchRenderer.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    renderables.DrawRest();
}

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               const ActiveLights* activeLights, bool linearColorSpace, bool clearCamera)
{
    // The devices we run on (OpenGL ES 2.0 and 3.0) have no RGBM lightmaps.
    const bool useRGBM = false;
    ForwardVertexRenderLoop loop(context, objects);
    loop.Collect(useRGBM, GetCurrentRenderOptions(), activeLights);
    loop.Sort(opaque);
    RenderTexture* target = context.m_Camera->GetTargetTexture();
    // In linear colour space sRGB writing is on for the screen (no target texture) and for targets
    // marked sRGB, and off for other textures. Outside linear space it is off whatever the target.
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(sRGBWrite, clearCamera);
}
