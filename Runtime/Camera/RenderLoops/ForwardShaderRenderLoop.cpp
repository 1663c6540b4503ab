#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
int InstanceID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The ambient colour given to the light choice: the render settings' (black in a scene without them).
ColorRGBAf AmbientForLights(bool linear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    ColorRGBAf ambient = settings != nullptr ? settings->m_AmbientLight : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (linear)
        ambient = GammaToLinearSpace(ambient);
    return ambient;
}

void SetupLightmaps(int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        SetupObjectLightmaps(*settings, unsigned(lightmapIndex), scaleOffset, setMatrix);
}

MinMaxAABB EmptyBounds()
{
    MinMaxAABB box;
    const float inf = std::numeric_limits<float>::infinity();
    box.m_Min = Vector3f(inf, inf, inf);
    box.m_Max = Vector3f(-inf, -inf, -inf);
    return box;
}

struct ForwardShaderRenderState
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    Quarn::Material* material;
    Shader* shader;
    int subShaderIndex;
    int passType;
    int passIndex;
    const ForwardLightsBlock* lights;
    int withinShadowRange;
    int lightmapIndex;
    Vector4f lightmapST;
    uint32_t customPropertiesHash;

    bool operator==(const ForwardShaderRenderState& o) const
    {
        if (rendererType != o.rendererType || transformType != o.transformType || material != o.material ||
            shader != o.shader)
            return false;
        if (lights == nullptr || o.lights == nullptr)
            return false;
        const ForwardLightsBlock& a = *lights;
        const ForwardLightsBlock& b = *o.lights;
        if (a.mainLight != b.mainLight || a.vertexLightCount != b.vertexLightCount || a.addLightCount != b.addLightCount)
            return false;
        const int count = a.addLightCount + a.vertexLightCount;
        for (int i = 0; i < count; ++i)
            if (a.GetLights()[i] != b.GetLights()[i])
                return false;
        if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
            return false;
        if (!(std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) < 0.000001f) ||
            !(std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) < 0.000001f))
            return false;
        if (subShaderIndex != o.subShaderIndex || passType != o.passType || passIndex != o.passIndex)
            return false;
        if (!(std::fabs(invScale - o.invScale) < 0.000001f) || !(std::fabs(lodFade - o.lodFade) < 0.0625f))
            return false;
        return withinShadowRange == o.withinShadowRange && lightmapIndex == o.lightmapIndex &&
               lightmapST.x == o.lightmapST.x && lightmapST.y == o.lightmapST.y && lightmapST.z == o.lightmapST.z &&
               lightmapST.w == o.lightmapST.w && customPropertiesHash == o.customPropertiesHash;
    }
};

const Lumaform::SubShader* SubShaderOf(const Shader* shader, int index)
{
    const Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    if (own == nullptr || index < 0 || size_t(index) >= own->GetSubShaders().size())
        return nullptr;
    return own->GetSubShaders()[size_t(index)];
}

void DrawRenderablesUpTo(RenderManager::Renderables::const_iterator& it, RenderManager::Renderables::const_iterator end,
                         int lastKey, const CullResults* cullResults)
{
    for (; it != end && it->first <= lastKey; ++it)
        it->second->RenderRenderable(*cullResults);
}
} // namespace

bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM,
                    bool vertexLitSubshader, bool hasAddLights)
{
    if ((options & requiredOptions) != requiredOptions)
        return false;
    if (vertexLitSubshader)
    {
        if (passType > Lumaform::kPassVertexLMRGBM)
            return false;
        if (passType == Lumaform::kPassVertex && lightmapped)
            return false;
        if ((passType == Lumaform::kPassVertexLM || passType == Lumaform::kPassVertexLMRGBM) && !lightmapped)
            return false;
        if (passType == Lumaform::kPassVertexLM && useRGBM)
            return false;
        if (passType == Lumaform::kPassVertexLMRGBM && !useRGBM)
            return false;
        return true;
    }
    if (passType == Lumaform::kPassForwardAdd)
        return hasAddLights;
    return passType == Lumaform::kPassAlways || passType == Lumaform::kPassForwardBase;
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(&context), m_Objects(&objects), m_ObjectsCold(kMemTempAlloc), m_LightData(kMemTempAlloc),
      m_RenderPasses(kMemTempAlloc), m_MainShadowReceiverBounds(EmptyBounds()), m_ShadowMaps(kMemTempAlloc),
      m_ReceiverObjects(kMemTempAlloc)
{
}

const ForwardLightsBlock& ForwardShaderRenderLoop::GetLights(int roIndex) const
{
    return *reinterpret_cast<const ForwardLightsBlock*>(m_LightData.data() + m_ObjectsCold[size_t(roIndex)].lightDataOffset);
}

void ForwardShaderRenderLoop::Collect(bool opaque, bool shadows, bool useRGBM, uint32_t renderOptions,
                                      const ActiveLights* activeLights)
{
    (void)opaque;
    (void)shadows; // Shadow receivers are gathered once lights cull (stand-in until issue 61).
    RenderObjectDataContainer& objects = *m_Objects;
    m_ObjectsCold.reserve(objects.size());
    m_LightData.reserve(objects.size() * (sizeof(ForwardLightsBlock) + 4 * sizeof(const ActiveLight*)));
    m_RenderPasses.reserve(objects.size());
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const ColorRGBAf ambient = AmbientForLights(linear);
    const CullResults* cullResults = m_Context->m_CullResults;
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == 1;
    // Without quality settings (tests that make none) four pixel lights, the usual level's count.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 4;

    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& ro = objects[i];
        const VisibleNode& node = *ro.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        RenderObjectDataCold& cold = m_ObjectsCold.push_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightDataOffset = 0;
        cold.subShaderIndex = -1;

        const Lumaform::IntShader* own = ro.shader != nullptr ? ro.shader->GetLumaformShader() : nullptr;
        bool vertexLit = false;
        int subShaderIndex = ro.subShaderIndex;
        if (subShaderIndex == -1 && own != nullptr)
        {
            subShaderIndex = own->GetRenderPathSubShader(2);
            if (subShaderIndex < 0)
            {
                subShaderIndex = own->GetRenderPathSubShader(lightmapped ? 1 : 0);
                vertexLit = subShaderIndex >= 0;
            }
        }
        const Lumaform::SubShader* subShader = SubShaderOf(ro.shader, subShaderIndex);
        if (subShader == nullptr)
            continue;
        cold.subShaderIndex = subShaderIndex;
        const bool disableAddLights = !vertexLit && !subShader->m_HasForwardAddPass;

        cold.lightDataOffset = uint32_t(m_LightData.size());
        const uint32_t* lightIndices = nullptr;
        int lightCount = 0;
        if (cullResults != nullptr && !cullResults->forwardLightOffsets.empty())
        {
            const size_t nodeIndex = size_t(ro.visibleNode - cullResults->visibleNodes.data());
            const uint32_t start = cullResults->forwardLightOffsets[nodeIndex];
            lightIndices = cullResults->forwardLightIndices.data() + start;
            lightCount = int(cullResults->forwardLightOffsets[nodeIndex + 1] - start);
        }
        LightManager::FindForwardLightsForObject(m_LightData, lightIndices, lightCount, activeLights, node, lightmapped,
                                                 dualLightmaps, vertexLit, pixelLightCount, disableAddLights, ambient);
        const bool hasAddLights = GetLights(int(i)).addLightCount != 0;

        int suitable = 0;
        for (int p = 0; p < subShader->m_ValidPassCount && suitable < 2; ++p)
        {
            const uint32_t passOptions = subShader->m_Passes[size_t(p)]->m_Options;
            if (IsPassSuitable(renderOptions, passOptions & 0xFFFF, int(passOptions >> Lumaform::Pass::kLightModeShift),
                               lightmapped, useRGBM, vertexLit, hasAddLights))
                ++suitable;
        }
        bool first = true;
        for (int p = 0; p < subShader->m_ValidPassCount; ++p)
        {
            const uint32_t passOptions = subShader->m_Passes[size_t(p)]->m_Options;
            const int type = int(passOptions >> Lumaform::Pass::kLightModeShift);
            if (!IsPassSuitable(renderOptions, passOptions & 0xFFFF, type, lightmapped, useRGBM, vertexLit, hasAddLights))
                continue;
            RenderPassData& entry = m_RenderPasses.push_back();
            entry.roIndex = int32_t(i);
            entry.data = uint32_t(p) | (uint32_t(type) << kPassTypeShift) | (first ? uint32_t(kFirstPassFlag) : 0u) |
                         (suitable >= 2 ? uint32_t(kMultiPassFlag) : 0u);
            first = false;
        }
    }
}

namespace
{
// Compares on the first key that differs: 0 when all are equal, else whether a comes first (1) or not (-1).
#define QUARN_SORT_KEY(x, y)                                                                                          \
    if ((x) != (y))                                                                                                   \
        return (x) < (y) ? 1 : -1;

// The keys both orders share once queue (opaque) or distance (transparent) have been compared:
// first pass, lightmap, static batch, material slot, shader, material, pass.
int CompareDrawingKeys(const RenderPassData& ra, const RenderPassData& rb, const RenderObjectData& a,
                       const RenderObjectData& b)
{
    const bool firstA = (ra.data & kFirstPassFlag) != 0, firstB = (rb.data & kFirstPassFlag) != 0;
    QUARN_SORT_KEY(firstB, firstA)
    QUARN_SORT_KEY(uint16_t(a.lightmapIndex), uint16_t(b.lightmapIndex))
    QUARN_SORT_KEY(b.staticBatchIndex, a.staticBatchIndex)
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0)
        QUARN_SORT_KEY(a.sourceMaterialIndex, b.sourceMaterialIndex)
    QUARN_SORT_KEY(InstanceID(a.shader), InstanceID(b.shader))
    QUARN_SORT_KEY(InstanceID(a.material), InstanceID(b.material))
    QUARN_SORT_KEY(ra.data & kPassIndexMask, rb.data & kPassIndexMask)
    return 0;
}
} // namespace

template<bool opaque>
bool ForwardShaderRenderLoop::RenderObjectSorter<opaque>::operator()(const RenderPassData& ra,
                                                                     const RenderPassData& rb) const
{
    const RenderObjectData& a = (*queue->m_Objects)[size_t(ra.roIndex)];
    const RenderObjectData& b = (*queue->m_Objects)[size_t(rb.roIndex)];
#define QUARN_SORT_BY(x, y)                                                                                           \
    if ((x) != (y))                                                                                                   \
        return (x) < (y);
    QUARN_SORT_BY(int16_t(a.globalLayeringData & 0xFFFF), int16_t(b.globalLayeringData & 0xFFFF))
    QUARN_SORT_BY(int16_t(a.globalLayeringData >> 16), int16_t(b.globalLayeringData >> 16))
    QUARN_SORT_BY(a.queueIndex, b.queueIndex)
    if (!opaque)
    {
        QUARN_SORT_BY(a.distance, b.distance)
        QUARN_SORT_BY(uint16_t(a.distanceSortPriority), uint16_t(b.distanceSortPriority))
    }
    if (const int order = CompareDrawingKeys(ra, rb, a, b))
        return order > 0;
    if (opaque)
    {
        QUARN_SORT_BY(b.distance, a.distance)
        QUARN_SORT_BY(uint16_t(b.distanceSortPriority), uint16_t(a.distanceSortPriority))
    }
#undef QUARN_SORT_BY
    return ra.roIndex < rb.roIndex;
}
#undef QUARN_SORT_KEY

template struct ForwardShaderRenderLoop::RenderObjectSorter<true>;
template struct ForwardShaderRenderLoop::RenderObjectSorter<false>;

void ForwardShaderRenderLoop::Sort(bool opaque)
{
    if (m_RenderPasses.empty())
        return;
    if (opaque)
        std::sort(m_RenderPasses.begin(), m_RenderPasses.end(), RenderObjectSorter<true>{this});
    else
        std::sort(m_RenderPasses.begin(), m_RenderPasses.end(), RenderObjectSorter<false>{this});
}

void ForwardShaderRenderLoop::PerformRendering(const ActiveLight* mainShadowLight, RenderTexture* mainLightShadowTexture,
                                               const ShadowCullData*, bool flushEachObject, bool sRGBWrite,
                                               bool clearCamera)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    RenderManager::Renderables::const_iterator renderable = renderables.begin();

    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();

    // Shadow maps are rendered once lights cull (stand-in until issue 62); the main shadow map stays
    // empty with an identity matrix, so a collected texture never meets garbage.
    ForwardShadowMap mainShadowMap;
    mainShadowMap.shadowMatrix.SetIdentity();
    mainShadowMap.receiverBounds = EmptyBounds();
    (void)mainShadowLight;
    (void)mainLightShadowTexture;

    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    int lastQueue = context.m_RenderQueueStart;
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        context.m_Camera->ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    // A null light record: the first entry always counts as a change.
    ForwardShaderRenderState last = {};
    const ChannelAssigns* channels = nullptr;
    RenderObjectDataContainer& objects = *m_Objects;
    static const float kZeroSH[9][3] = {};

    for (const RenderPassData& entry : m_RenderPasses)
    {
        const RenderObjectData& ro = objects[size_t(entry.roIndex)];
        const RenderObjectDataCold& cold = m_ObjectsCold[size_t(entry.roIndex)];
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;

        if (ro.queueIndex > lastQueue)
        {
            m_BatchRenderer.Flush();
            if (!context.m_DontRenderRenderables)
                DrawRenderablesUpTo(renderable, renderables.end(), ro.queueIndex, context.m_CullResults);
            lastQueue = ro.queueIndex;
        }

        ForwardShaderRenderState state;
        state.rendererType = renderer->GetRendererType();
        state.transformType = node.transformType;
        state.invScale = cold.invScale;
        state.lodFade = cold.lodFade;
        state.material = ro.material;
        state.shader = ro.shader;
        state.subShaderIndex = cold.subShaderIndex;
        state.passType = int((entry.data >> kPassTypeShift) & 0xFF);
        state.passIndex = int(entry.data & kPassIndexMask);
        state.lights = &GetLights(entry.roIndex);
        state.withinShadowRange = 0;
        state.lightmapIndex = ro.lightmapIndex;
        state.lightmapST = ro.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer->GetLightmapTilingOffset();
        state.customPropertiesHash = renderer->GetCustomPropertiesHash();

        const bool staticBatched = ro.staticBatchIndex != 0;
        const bool flushNeeded = !staticBatched && (flushEachObject || (entry.data & kMultiPassFlag) != 0);
        bool changed;
        if (state.passType != Lumaform::kPassForwardAdd && state == last)
        {
            changed = false;
            if (flushNeeded)
                m_BatchRenderer.Flush();
        }
        else
        {
            m_BatchRenderer.Flush();
            last = state;
            changed = true;
        }

        if (const RenderSettings* settings = GetRenderSettingsPtr())
            settings->SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);

        if (state.passType == Lumaform::kPassForwardAdd)
        {
            // One direct draw per additive light, each under its light's screen rectangle.
            const ForwardLightsBlock& lights = *state.lights;
            for (int k = 0; k < lights.addLightCount; ++k)
            {
                const ActiveLight& active = *lights.GetLights()[k];
                const float blend = k == lights.addLightCount - 1 ? lights.lastAddLightBlend : 1.0f;
                LightManager::SetupForwardAddLight(*active.light, blend);
                const bool scissor = active.lightType != kLightDirectional;
                if (scissor)
                    SetLightScissorRect(active.screenRect, context.m_CameraViewport, false, device);
                const ChannelAssigns* addChannels = ro.material->SetPassWithShader(state.passIndex, ro.shader, cold.subShaderIndex);
                if (addChannels != nullptr)
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer->Render(ro.subsetIndex, *addChannels);
                }
                if (scissor)
                    ClearScissorRect(scissorWasOn, savedScissor, device);
            }
            continue;
        }

        if (changed)
        {
            const Matrix4x4f identity = Matrix4x4f::identity;
            switch (state.passType)
            {
            case Lumaform::kPassVertex:
            case Lumaform::kPassVertexLM:
            case Lumaform::kPassVertexLMRGBM:
                device.SetWorldMatrix(identity.GetPtr());
                SetupLightmaps(state.lightmapIndex, state.lightmapST, true);
                LightManager::SetupVertexLights(state.lights->vertexLightCount, state.lights->GetLights());
                break;
            case Lumaform::kPassForwardBase:
                device.SetWorldMatrix(identity.GetPtr());
                LightManager::SetupForwardBaseLights(*state.lights);
                SetupLightmaps(state.lightmapIndex, state.lightmapST, false);
                break;
            default:
                device.DisableLights(0);
                SetSHConstants(kZeroSH, device.GetBuiltinParamValues());
                SetupLightmaps(state.lightmapIndex, state.lightmapST, false);
                break;
            }
            channels = ro.material->SetPassWithShader(state.passIndex, ro.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
    }
    m_BatchRenderer.Flush();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    else
        device.DisableScissor();

    if (!context.m_DontRenderRenderables)
    {
        while (renderable != renderables.end() && renderable->first < context.m_RenderQueueStart)
            ++renderable;
        for (; renderable != renderables.end() && renderable->first < context.m_RenderQueueEnd; ++renderable)
            renderable->second->RenderRenderable(*context.m_CullResults);
    }
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool flushEachObject, RenderTexture* mainLightShadowTexture,
                               const ActiveLights* activeLights, bool linearColorSpace, bool clearCamera)
{
    // Shadows need light culling and shadow maps (stand-in until issues 61 and 62): off.
    const bool shadows = false;
    // The devices we run on (OpenGL ES 2.0 and 3.0) have no RGBM lightmaps.
    const bool useRGBM = false;
    ForwardShaderRenderLoop loop(context, objects);
    loop.Collect(opaque, shadows, useRGBM, GetCurrentRenderOptions(), activeLights);
    loop.Sort(opaque);

    RenderTexture* target = context.m_Camera->GetTargetTexture();
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(nullptr, mainLightShadowTexture, context.m_ShadowCullData, flushEachObject, sRGBWrite,
                          clearCamera);
}
