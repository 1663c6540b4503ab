// The forward loop's draws: the sorted entries in runs of equal state, each change set up once.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/lumaform/Library/Pass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardKeySort.h"
#include "Runtime/Camera/RenderLoops/ForwardObjectState.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"

using namespace ForwardKeys;

namespace
{
void SetupLightmaps(int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        SetupObjectLightmaps(*settings, unsigned(lightmapIndex), scaleOffset, setMatrix);
}

struct ForwardShaderRenderState : ForwardObjectState
{
    const ForwardLightsBlock* lights;
    int passType;
    int withinShadowRange;

    bool operator==(const ForwardShaderRenderState& o) const
    {
        if (!SameRendererAndPassSet(o))
            return false;
        if (lights == nullptr || o.lights == nullptr)
            return false;
        const ForwardLightsBlock& a = *lights;
        const ForwardLightsBlock& b = *o.lights;
        // Objects that share one record (no light reaches them) need only the blends compared.
        if (lights != o.lights)
        {
            if (a.mainLight != b.mainLight || a.vertexLightCount != b.vertexLightCount ||
                a.addLightCount != b.addLightCount)
                return false;
            const int count = a.addLightCount + a.vertexLightCount;
            for (int i = 0; i < count; ++i)
                if (a.GetLights()[i] != b.GetLights()[i])
                    return false;
            if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
                return false;
        }
        if (!(std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) < 0.000001f) ||
            !(std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) < 0.000001f))
            return false;
        return passType == o.passType && withinShadowRange == o.withinShadowRange && SamePassAndBinding(o);
    }
};
} // namespace

namespace
{
// The sorted order visits objects out of memory order: fetch what later entries read early, each
// step's pointer from a line an earlier step fetched. `checked`: whether the entries ahead may run
// past the end.
template<bool checked = true>
[[gnu::always_inline]] inline void PrefetchDrawAhead(const RenderPassData* entries, const RenderObjectData* objects,
                                                     const RenderObjectDataCold* colds, size_t index, size_t count)
{
    if (!checked || index + 16 < count)
    {
        __builtin_prefetch(&objects[entries[index + 16].roIndex]);
        __builtin_prefetch(&colds[entries[index + 16].roIndex]);
    }
    if (!checked || index + 8 < count)
    {
        const char* node = reinterpret_cast<const char*>(objects[entries[index + 8].roIndex].visibleNode);
        __builtin_prefetch(node);
        __builtin_prefetch(node + 64);
        __builtin_prefetch(node + sizeof(VisibleNode) - 1);
    }
    if (!checked || index + 4 < count)
    {
        // Its state and custom properties lie at both ends of its transform.
        const char* renderer = reinterpret_cast<const char*>(objects[entries[index + 4].roIndex].visibleNode->renderer);
        __builtin_prefetch(renderer);
        __builtin_prefetch(renderer + 64);
        __builtin_prefetch(renderer + 128);
    }
}

// Four float compares at once: the same answers as comparing each with ==.
inline bool SameTiling(const Vector4f& a, const Vector4f& b)
{
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x))) == 0xF;
#else
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
#endif
}

// The object's inverse scale and fade as bits, in one word: equal words mean the same draw.
inline uint64_t ScaleFadeBits(const RenderObjectDataCold& cold)
{
    static_assert(offsetof(RenderObjectDataCold, lodFade) == offsetof(RenderObjectDataCold, invScale) + sizeof(float),
                  "scale and fade lie side by side");
    uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const char*>(&cold) + offsetof(RenderObjectDataCold, invScale), sizeof(bits));
    return bits;
}

// An open run and what drawing its entries touches. Its fields stand for the run start's state.
struct ForwardRun
{
    const RenderPassData* entries;
    const RenderObjectData* objects;
    const RenderObjectDataCold* cold;
    size_t entryCount;
    BatchRenderer* batch;
    GfxDevice* device;
    const ChannelAssigns* channels;
    const ShadowCullData* shadowCullData;
    const ActiveLight* activeMainShadow;
    bool shadowsRendered;
    bool flushEachObject;
    // The device keeps the base SetWorldMatrixAndType: its two calls are made here.
    bool baseWorldMatrix;
    int lastQueue;

    uint32_t passBits;
    int32_t passSet;
    uint32_t lightOffset;
    int lightmapIndex;
    int transformType;
    int rendererType;
    uint32_t customPropertiesHash;
    float invScale;
    float lodFade;
    // The two as ScaleFadeBits gives them, and whether they pass the tolerance test against
    // themselves (not NaN or infinite), so that equal bits mean the same draw.
    uint64_t scaleFadeBits;
    bool scaleSelfSame;
    Vector4f lightmapST;
    int withinShadowRange;

    // What the device holds, carried in and out.
    bool scaleSet;
    uint64_t setScaleFadeBits;
};

// Whether the entry's state equals the open run's, field by field, without building the state.
// `shadowTest`: whether shadows were rendered, else the shadow range needs no test.
template<bool shadowTest = true>
[[gnu::always_inline]] inline bool ContinuesRun(const ForwardRun& run, const RenderPassData& entry,
                                                const RenderObjectData& ro, const RenderObjectDataCold& cold,
                                                const VisibleNode& node, const BaseRenderer& renderer)
{
    static const Vector4f noTiling(1.0f, 1.0f, 0.0f, 0.0f);
    return (entry.data & 0xFFFF) == run.passBits && cold.passSet == run.passSet &&
           cold.lightDataOffset == run.lightOffset && ro.lightmapIndex == run.lightmapIndex &&
           node.transformType == run.transformType && int(renderer.GetRendererType()) == run.rendererType &&
           renderer.GetCustomPropertiesHash() == run.customPropertiesHash &&
           ((ScaleFadeBits(cold) == run.scaleFadeBits && run.scaleSelfSame) ||
            SameScaleAndFade(cold.invScale, cold.lodFade, run.invScale, run.lodFade)) &&
           SameTiling(ro.staticBatchIndex != 0 ? noTiling : renderer.GetLightmapTilingOffset(), run.lightmapST) &&
           (!shadowTest || !run.shadowsRendered ||
            int(renderer.GetReceiveShadows() && IsObjectWithinShadowRange(*run.shadowCullData, node.worldAABB)) ==
                run.withinShadowRange);
}

// Sets the object's scale and fade unless the device holds them.
[[gnu::always_inline]] inline void SetRunObjectScale(ForwardRun& run, const RenderObjectDataCold& cold)
{
    const uint64_t bits = ScaleFadeBits(cold);
    if (!run.scaleSet || bits != run.setScaleFadeBits)
    {
        SetObjectScale(*run.device, cold.lodFade, cold.invScale);
        run.scaleSet = true;
        run.setScaleFadeBits = bits;
    }
}

// Draws the entry at `index` if it continues the run in the same queue, with the same tests and
// calls as the general loop makes for such an entry; false, drawing nothing, if it does not.
// `lean`: no shadows were rendered and objects flush only for multi-pass entries. `atOnce`: the
// run's kind draws at once (see BatchRenderer::DrawsAtOnce) with channels set, so nothing is ever
// pending: the entry's draw is the batch renderer's calls, on the loop's device (the current one),
// its note left to the caller; a flush would only clear what that note sets again. The run's
// fields are read where they lie: kept in registers across the device's calls they would be saved
// and restored for every entry. `baseMatrix`: see ForwardRun::baseWorldMatrix.
template<bool lean, bool atOnce, bool baseMatrix, bool checked>
[[gnu::always_inline]] inline bool DrawRunEntry(ForwardRun& run, size_t index)
{
    const RenderPassData* const entries = run.entries;
    const RenderObjectData* const objects = run.objects;
    const RenderObjectDataCold* const colds = run.cold;
    PrefetchDrawAhead<checked>(entries, objects, colds, index, run.entryCount);
    const RenderPassData& entry = entries[index];
    const RenderObjectData& ro = objects[entry.roIndex];
    const RenderObjectDataCold& cold = colds[entry.roIndex];
    const VisibleNode& node = *ro.visibleNode;
    BaseRenderer* renderer = node.renderer;
    // A rising queue draws renderables first: the general loop does that.
    if (ro.queueIndex > run.lastQueue)
        return false;
    if (!ContinuesRun<!lean>(run, entry, ro, cold, node, *renderer))
        return false;
    if (!atOnce)
    {
        const bool staticBatched = ro.staticBatchIndex != 0;
        const bool flushNeeded = !staticBatched && ((!lean && run.flushEachObject) || (entry.data & kMultiPassFlag) != 0);
        const bool castsMainShadow =
            !lean && !staticBatched && run.activeMainShadow != nullptr && renderer->GetCastShadows();
        if (flushNeeded || castsMainShadow)
        {
            // A batched draw may reset the scale.
            if (run.batch->GetPendingCount() != 0)
                run.scaleSet = false;
            run.batch->Flush();
        }
    }
    SetRunObjectScale(run, cold);
    if (renderer->GetCustomProperties() != nullptr)
        renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);
    if (atOnce)
    {
        const int subsetIndex = ro.subsetIndex;
        if (baseMatrix)
        {
            // The base's two calls with the device read from the run for each: kept in a register
            // across the first, it pushed the entry index out to the stack.
            const int type = node.transformType;
            run.device->SetWorldMatrix(node.worldMatrix.GetPtr());
            run.device->SetNormalizationBackface(GfxDevice::NormalizationOf(type), GfxDevice::BackfaceOf(type));
        }
        else
            run.device->SetWorldMatrixAndType(node.worldMatrix.GetPtr(), TransformType(node.transformType));
        renderer->Render(subsetIndex, *run.channels);
    }
    else if (run.channels != nullptr)
        run.batch->Add(renderer, ro.subsetIndex, run.channels, node.worldMatrix, node.transformType);
    return true;
}

// Draws the entries from `index` on while each continues the run (see DrawRunEntry); answers the
// first that does not. Apart so that the few values it keeps live stay in registers; the bound is
// read where it lies, leaving the registers to what an entry keeps across the device's calls.
template<bool lean, bool atOnce, bool baseMatrix = false>
[[gnu::noinline]] size_t DrawRunEntries(ForwardRun& run, size_t index)
{
    // The entries 16 ahead exist: no checks before fetching them.
    for (; index + 16 < run.entryCount; ++index)
        if (!DrawRunEntry<lean, atOnce, baseMatrix, false>(run, index))
            return index;
    for (; index < run.entryCount; ++index)
        if (!DrawRunEntry<lean, atOnce, baseMatrix, true>(run, index))
            break;
    return index;
}

size_t DrawRun(ForwardRun& run, size_t index)
{
    const bool lean = !run.shadowsRendered && !run.flushEachObject && run.activeMainShadow == nullptr;
    const bool atOnce = run.channels != nullptr && run.batch->DrawsAtOnce(run.rendererType);
    if (!atOnce)
        return lean ? DrawRunEntries<true, false>(run, index) : DrawRunEntries<false, false>(run, index);
    const size_t end = run.baseWorldMatrix ? (lean ? DrawRunEntries<true, true, true>(run, index)
                                                   : DrawRunEntries<false, true, true>(run, index))
                                           : (lean ? DrawRunEntries<true, true>(run, index)
                                                   : DrawRunEntries<false, true>(run, index));
    if (end != index)
        run.batch->NoteDrawnAtOnce(run.channels, uint8_t(run.rendererType));
    return end;
}
} // namespace

void ForwardShaderRenderLoop::PerformRendering(const ActiveLight* mainShadowLight, RenderTexture* mainLightShadowTexture,
                                               const ShadowCullData* shadowCullData, bool flushEachObject, bool sRGBWrite,
                                               bool clearCamera)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    RenderableDrawer renderables(context);

    SetNoShadowsKeywords();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    const bool softShadows = GetSoftShadowsEnabled();
    ShadowCameraData cameraData;
    if (shadowCullData != nullptr)
        static_cast<ShadowCullData&>(cameraData) = *shadowCullData;
    const bool shadowsRendered = shadowCullData != nullptr && (mainShadowLight != nullptr || !m_ShadowMaps.empty());
    if (!gGraphicsCaps.forwardShadowFlag)
        mainLightShadowTexture = nullptr;

    ForwardShadowMap mainShadowMap;
    mainShadowMap.shadowMatrix.SetIdentity();
    mainShadowMap.receiverBounds = EmptyBounds();
    const ActiveLight* activeMainShadow =
        shadowsRendered ? RenderShadowMapsBeforeDraws(mainShadowLight, mainLightShadowTexture, cameraData, softShadows,
                                                      clearCamera, mainShadowMap)
                        : nullptr;

    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        context.m_Camera->ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    // A null light record: the first entry always counts as a change.
    ForwardShaderRenderState last = {};
    const ChannelAssigns* channels = nullptr;
    RenderObjectDataContainer& objects = *m_Objects;
    static const float kZeroSH[9][3] = {};

    // A run: entries after a change whose state equals the change's, `last`; its fields are kept in
    // `run`, with its pass set (material, shader, sub-shader), pass and light record standing for
    // those of `last`.
    bool runOpen = false;
    // What the loop last put on the device and nothing but drawing touched since: the ambient, the
    // object scale and fade, and shadow keywords switched off.
    bool ambientSet = false;
    bool scaleSet = false;
    uint64_t scaleFadeBits = 0;
    bool shadowKeywordsOff = false;
    const auto flushBatch = [&] {
        // A batched draw may reset the scale.
        if (m_BatchRenderer.GetPendingCount() != 0)
            scaleSet = false;
        m_BatchRenderer.Flush();
    };

    const size_t passCount = m_RenderPasses.size();
    ForwardRun run = {};
    run.entries = m_RenderPasses.data();
    run.objects = objects.data();
    run.cold = m_ObjectsCold.data();
    run.entryCount = passCount;
    run.batch = &m_BatchRenderer;
    run.device = &device;
    run.shadowCullData = shadowCullData;
    run.activeMainShadow = activeMainShadow;
    run.shadowsRendered = shadowsRendered;
    run.flushEachObject = flushEachObject;
    run.baseWorldMatrix = device.KeepsBaseWorldMatrixAndType();
    for (size_t passIndex = 0; passIndex < passCount; ++passIndex)
    {
        // Entries that continue an open run go through the lean loop; the pass and pass set are
        // checked first so that a run of one costs no call.
        if (runOpen && (m_RenderPasses[passIndex].data & 0xFFFF) == run.passBits &&
            m_ObjectsCold[size_t(m_RenderPasses[passIndex].roIndex)].passSet == run.passSet)
        {
            run.channels = channels;
            run.lastQueue = renderables.GetLastQueue();
            run.scaleSet = scaleSet;
            run.setScaleFadeBits = scaleFadeBits;
            passIndex = DrawRun(run, passIndex);
            scaleSet = run.scaleSet;
            scaleFadeBits = run.setScaleFadeBits;
            if (passIndex == passCount)
                break;
        }
        PrefetchDrawAhead(m_RenderPasses.data(), objects.data(), m_ObjectsCold.data(), passIndex, passCount);
        const RenderPassData& entry = m_RenderPasses[passIndex];
        const RenderObjectData& ro = objects[size_t(entry.roIndex)];
        const RenderObjectDataCold& cold = m_ObjectsCold[size_t(entry.roIndex)];
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;

        if (renderables.ReachQueue(ro.queueIndex, m_BatchRenderer))
        {
            // Renderables ran between the queues.
            ambientSet = scaleSet = shadowKeywordsOff = false;
        }

        const bool staticBatched = ro.staticBatchIndex != 0;
        const uint32_t passBits = entry.data & 0xFFFF;
        const int passType = int((entry.data >> kPassTypeShift) & 0xFF);
        const bool continuesRun = runOpen && ContinuesRun(run, entry, ro, cold, node, *renderer);
        const bool flushNeeded = !staticBatched && (flushEachObject || (entry.data & kMultiPassFlag) != 0);
        const bool castsMainShadow = !staticBatched && activeMainShadow != nullptr && renderer->GetCastShadows();
        bool changed;
        if (continuesRun)
        {
            changed = false;
            if (flushNeeded || castsMainShadow)
                flushBatch();
        }
        else
        {
            ForwardShaderRenderState state;
            FillForwardObjectState(state, ro, node, *renderer, cold.invScale, cold.lodFade, cold.subShaderIndex,
                                   int(entry.data & kPassIndexMask));
            state.passType = passType;
            state.lights = &GetLights(entry.roIndex);
            state.withinShadowRange = shadowsRendered && renderer->GetReceiveShadows() &&
                                      IsObjectWithinShadowRange(*shadowCullData, node.worldAABB);
            if (state.passType != Lumaform::kPassForwardAdd && state == last)
            {
                changed = false;
                if (flushNeeded || castsMainShadow)
                    flushBatch();
            }
            else
            {
                flushBatch();
                last = state;
                changed = true;
                // A record whose blends do not equal themselves (NaN) never continues a run.
                const ForwardLightsBlock& lights = *state.lights;
                runOpen = state.passType != Lumaform::kPassForwardAdd &&
                          std::fabs(lights.lastAddLightBlend - lights.lastAddLightBlend) < 0.000001f &&
                          std::fabs(lights.lastVertexLightBlend - lights.lastVertexLightBlend) < 0.000001f;
                run.passBits = passBits;
                run.passSet = cold.passSet;
                run.lightOffset = cold.lightDataOffset;
                run.lightmapIndex = last.lightmapIndex;
                run.transformType = last.transformType;
                run.rendererType = last.rendererType;
                run.customPropertiesHash = last.customPropertiesHash;
                run.invScale = last.invScale;
                run.lodFade = last.lodFade;
                run.scaleFadeBits = ScaleFadeBits(cold);
                // Whether the scale and fade pass the tolerance test against themselves (not NaN or
                // infinite), so that equal bits mean the same draw.
                run.scaleSelfSame = SameScaleAndFade(last.invScale, last.lodFade, last.invScale, last.lodFade);
                run.lightmapST = last.lightmapST;
                run.withinShadowRange = last.withinShadowRange;
            }
        }

        if (renderSettings != nullptr && (changed || !ambientSet))
        {
            renderSettings->SetupAmbient();
            ambientSet = true;
        }
        const uint64_t entryScaleFadeBits = ScaleFadeBits(cold);
        if (changed || !scaleSet || entryScaleFadeBits != scaleFadeBits)
        {
            SetObjectScale(device, cold.lodFade, cold.invScale);
            scaleSet = true;
            scaleFadeBits = entryScaleFadeBits;
        }
        // Without a block there is nothing to apply.
        if (renderer->GetCustomProperties() != nullptr)
            renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);

        // An additive entry always counts as a change: `last` is its state, as after every change.
        if (passType == Lumaform::kPassForwardAdd)
        {
            // One direct draw per additive light, each under its light's screen rectangle.
            const ForwardLightsBlock& lights = *last.lights;
            for (int k = 0; k < lights.addLightCount; ++k)
            {
                const ActiveLight& active = *lights.GetLights()[k];
                const float blend = k == lights.addLightCount - 1 ? lights.lastAddLightBlend : 1.0f;
                LightManager::SetupForwardAddLight(*active.light, blend);
                const bool scissor = active.lightType != kLightDirectional;
                if (scissor)
                    SetLightScissorRect(active.screenRect, context.m_CameraViewport, false, device);
                const Light& light = *active.light;
                const bool lightShadows = last.withinShadowRange && light.GetShadows() != kShadowNone;
                if (lightShadows)
                    for (const ForwardShadowMap& map : m_ShadowMaps)
                        if (map.light == &active && map.texture != nullptr)
                        {
                            SetLightShadowProps(*context.m_Camera, light, map.texture, map.shadowMatrix, false);
                            SetShadowsKeywords(light.GetType(), light.GetShadows(), light.GetType() == kLightDirectional,
                                               softShadows);
                            break;
                        }
                const ChannelAssigns* addChannels = ro.material->SetPassWithShader(last.passIndex, ro.shader, cold.subShaderIndex);
                if (addChannels != nullptr)
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer->Render(ro.subsetIndex, *addChannels);
                }
                if (lightShadows)
                    SetNoShadowsKeywords();
                if (scissor)
                    ClearScissorRect(scissorWasOn, savedScissor, device);
            }
            ambientSet = scaleSet = shadowKeywordsOff = false;
            continue;
        }

        if (changed)
        {
            const Matrix4x4f identity = Matrix4x4f::identity;
            switch (last.passType)
            {
            case Lumaform::kPassVertex:
            case Lumaform::kPassVertexLM:
            case Lumaform::kPassVertexLMRGBM:
                device.SetWorldMatrix(identity.GetPtr());
                SetupLightmaps(last.lightmapIndex, last.lightmapST, true);
                LightManager::SetupVertexLights(last.lights->vertexLightCount, last.lights->GetLights());
                break;
            case Lumaform::kPassForwardBase:
                device.SetWorldMatrix(identity.GetPtr());
                LightManager::SetupForwardBaseLights(*last.lights);
                SetupLightmaps(last.lightmapIndex, last.lightmapST, false);
                if (last.withinShadowRange && activeMainShadow != nullptr && last.lights->mainLight == activeMainShadow)
                {
                    const Light& light = *activeMainShadow->light;
                    SetLightShadowProps(*context.m_Camera, light, mainShadowMap.texture, mainShadowMap.shadowMatrix, false);
                    SetShadowsKeywords(light.GetType(), light.GetShadows(), true, softShadows);
                    shadowKeywordsOff = false;
                }
                break;
            default:
                device.DisableLights(0);
                SetSHConstants(kZeroSH, device.GetBuiltinParamValues());
                SetupLightmaps(last.lightmapIndex, last.lightmapST, false);
                break;
            }
            channels = ro.material->SetPassWithShader(last.passIndex, ro.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
        if (passType == Lumaform::kPassForwardBase && !shadowKeywordsOff)
        {
            SetNoShadowsKeywords();
            shadowKeywordsOff = true;
        }
    }
    m_BatchRenderer.Flush();
    SetNoShadowsKeywords();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    else
        device.DisableScissor();

    ReleaseShadowMaps(mainShadowMap, mainLightShadowTexture);

    renderables.DrawRest();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
}
