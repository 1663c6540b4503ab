/*
 * Lights a camera's objects in deferred fashion: a base pass writes normals, depth and stencil
 * marks, the lighting step gathers light into a buffer, and a final pass draws the same objects
 * again with that buffer bound. DoPrePassRenderLoop drives the order and sorts the objects first,
 * so both passes walk them in one sequence and can batch neighbours. Objects whose shader has no
 * pre-pass subshader are handed back to the caller for forward rendering, though their depth may
 * still be drawn here. The stencil buffer links the steps, holding shadow range, realtime-only and
 * light layer marks. UpdateCameraDepthTextures is a separate entry point that adds further objects
 * to an existing depth-normals texture.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The internal shader's render path 3, after vertex-lit, lightmapped vertex-lit and forward.
int PrePassSubShaderIndex(const Shader* shader)
{
    // A null shader, or one without an internal shader, gives -1. Callers treat a negative index
    // as "not a pre-pass object".
    const Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    return own != nullptr ? own->GetRenderPathSubShader(3) : -1;
}

namespace
{
// The values are bit flags, so kClearAll is 1 | 2 | 4 = 7.
enum { kClearColor = 1, kClearDepth = 2, kClearStencil = 4, kClearAll = 7 };
const int kBuiltinMaterialHideFlags = 13;

// Same lookup for render path 2, used to tell whether a forward object can be drawn by the forward
// path at all.
int ForwardSubShaderIndex(const Shader* shader)
{
    const Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    return own != nullptr ? own->GetRenderPathSubShader(2) : -1;
}

// The light mode sits in the upper bits of m_Options, so the shift alone yields it. The pass index
// must be below m_ValidPassCount, as nothing is checked here.
int PassType(const Lumaform::SubShader& subShader, int pass)
{
    return int(subShader.m_Passes[size_t(pass)]->m_Options >> Lumaform::Pass::kLightModeShift);
}

// Adding the two opposite corners is enough for an axis-aligned box: a centre of 5 and an extent
// of 2 on one axis add the points 3 and 7.
void AddWorldBox(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetCenter() - box.GetExtent());
    bounds.Encapsulate(box.GetCenter() + box.GetExtent());
}

// Yields -1 when the name is not a builtin vector. SetBuiltinVector skips negative indexes, so the
// pair can be used without a check in between.
int VectorParam(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property.IsBuiltinVector() ? property.BuiltinIndex() : -1;
}

void SetBuiltinVector(int index, const Vector4f& value)
{
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

Lumaform::FastPropertyName Name(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

// What makes consecutive objects one batch run.
struct PrePassBatchState
{
    int transformType = -1;
    Quarn::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = -1;
    // Per-renderer properties are compared by hash only, which spares comparing the property
    // blocks themselves.
    uint32_t customPropertiesHash = 0;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    int lightmapIndex = -1;
    Vector4f lightmapST = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // False until BatchStateOf fills the state, so the first object of a loop can never continue a
    // run.
    bool valid = false;

    // Lightmap index and tiling count only when withLightmaps is set. The base pass binds no
    // lightmaps, so there objects with different lightmaps may still share a run.
    bool Continues(const PrePassBatchState& o, bool withLightmaps) const
    {
        if (!valid || !o.valid || transformType != o.transformType || material != o.material || shader != o.shader ||
            subShaderIndex != o.subShaderIndex || customPropertiesHash != o.customPropertiesHash)
            return false;
        if (!SameScaleAndFade(invScale, lodFade, o.invScale, o.lodFade))
            return false;
        if (!withLightmaps)
            return true;
        return SameLightmapBinding(lightmapIndex, lightmapST, o.lightmapIndex, o.lightmapST);
    }
};

PrePassBatchState BatchStateOf(const RenderObjectData& ro, int subShaderIndex, const Vector4f& lightmapST)
{
    const VisibleNode& node = *ro.visibleNode;
    PrePassBatchState state;
    state.transformType = int(node.transformType);
    state.material = ro.material;
    state.shader = ro.shader;
    state.subShaderIndex = subShaderIndex;
    state.customPropertiesHash = node.renderer->GetCustomPropertiesHash();
    state.invScale = node.invScale;
    state.lodFade = node.lodFade;
    state.lightmapIndex = ro.lightmapIndex;
    state.lightmapST = lightmapST;
    state.valid = true;
    return state;
}

// A statically batched object like the last one continues the run; any other flushes and starts
// one. Then the object's scale and custom properties.
void BeginObject(const RenderObjectData& ro, int subShaderIndex, const Vector4f& lightmapST, bool withLightmaps,
                 PrePassBatchState& last, int& runLength, BatchRenderer& batches)
{
    const PrePassBatchState state = BatchStateOf(ro, subShaderIndex, lightmapST);
    // Both conditions are needed: an object outside any static batch starts a new run even if its
    // state equals the last one. runLength is 0 for the object that starts a run, 1 for the next,
    // and so on.
    if (ro.staticBatchIndex != 0 && state.Continues(last, withLightmaps))
        ++runLength;
    else
    {
        // Queued objects have to be drawn before the scale and custom properties below are
        // changed, otherwise they would be drawn with the new object's values.
        batches.Flush();
        runLength = 0;
        last = state;
    }
    const VisibleNode& node = *ro.visibleNode;
    SetObjectScale(GetGfxDevice(), node.lodFade, node.invScale);
    node.renderer->ApplyCustomProperties(*ro.material, ro.shader, subShaderIndex);
}

// The statics made once: keyword, property names and the combine material.
struct PrePassStatics
{
    int hdrKeyword = -1;
    Lumaform::FastPropertyName lightBuffer, cameraDepthNormals;
    bool made = false;
};

// Filled on the first call rather than at program start, so the keyword and property names are
// registered only once rendering is under way.
PrePassStatics& Statics()
{
    static PrePassStatics statics;
    if (!statics.made)
    {
        statics.hdrKeyword = keywords::Create("HDR_LIGHT_PREPASS_ON");
        statics.lightBuffer = Name("_LightBuffer");
        statics.cameraDepthNormals = Name("_CameraDepthNormalsTexture");
        statics.made = true;
    }
    return statics;
}

// Kept by id: a material destroyed with its engine is looked up again.
PPtr<Quarn::Material> s_CombineDepthNormalsMaterial;

Quarn::Material* CombineDepthNormalsMaterial()
{
    return BuiltinShaderMaterial(s_CombineDepthNormalsMaterial, "Hidden/Internal-CombineDepthNormals",
                                 kBuiltinMaterialHideFlags);
}

// Returns null when there is no buffer manager or it has no buffer to give; callers have to check.
// Nearest filtering keeps neighbouring normals or depths from being blended into values that
// belong to no surface.
RenderTexture* GetViewportTempBuffer(int depthFormat, int colorFormat, unsigned flags)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        manager != nullptr ? manager->GetTempBuffer(-1, -1, depthFormat, colorFormat, flags, kRTReadWriteLinear, 1)
                           : nullptr;
    if (texture != nullptr)
    {
        texture->SetFilterMode(kTexFilterNearest);
        texture->Create();
    }
    return texture;
}
} // namespace

// Gives the first four layers in the mask a stencil bit, counting down from bit 3. With layers 2
// and 5 set, layer 2 gets bit 3, layer 5 gets bit 2, and the other entries stay -1.
LightingLayers::LightingLayers(uint32_t mask) : lightingLayerMask(mask), layerCount(0)
{
    for (int& entry : layerToStencil)
        entry = -1;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((mask & (1u << layer)) == 0)
            continue;
        // A fifth or later layer gets no bit and keeps -1, but is still counted, so a layerCount
        // above 4 tells that some layers could not be marked.
        if (layerCount <= 3)
            layerToStencil[layer] = 3 - layerCount;
        ++layerCount;
    }
}

// Earlier keys win; a later one matters only on a tie. Layering and queue come first because they
// fix the draw order, then the lightmap, static batch and material keys bring objects with equal
// state together so that runs get longer.
bool RenderPrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
#define QUARN_SORT_BY(x, y)                                                                                           \
    if ((x) != (y))                                                                                                   \
        return (x) < (y);
    // The layering value packs two signed 16-bit keys, the low half being compared first. The
    // casts keep negative keys below zero: 0xFFFF sorts as -1, ahead of 0.
    QUARN_SORT_BY(int16_t(a.globalLayeringData & 0xFFFF), int16_t(b.globalLayeringData & 0xFFFF))
    QUARN_SORT_BY(int16_t(a.globalLayeringData >> 16), int16_t(b.globalLayeringData >> 16))
    QUARN_SORT_BY(a.queueIndex, b.queueIndex)
    QUARN_SORT_BY(uint16_t(a.lightmapIndex), uint16_t(b.lightmapIndex))
    QUARN_SORT_BY(b.staticBatchIndex, a.staticBatchIndex)
    if (a.material != b.material)
        QUARN_SORT_BY(InstanceID(a.material), InstanceID(b.material))
    QUARN_SORT_BY(b.distance, a.distance)
    QUARN_SORT_BY(uint16_t(b.distanceSortPriority), uint16_t(a.distanceSortPriority))
#undef QUARN_SORT_BY
    return false;
}

// Keeps only pointers, so the context and the object container must outlive the loop. m_RenderData
// starts empty and is filled by DoPrePassRenderLoop before a pass runs.
PrePassRenderLoop::PrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(&context), m_Objects(&objects), m_RenderData(kMemTempAlloc)
{
}

// Draws normals into a temporary buffer while testing and writing the target's own depth and
// stencil. Returns null without drawing, and with outForward and receiverBounds untouched, if that
// buffer cannot be had. Otherwise outForward gains the objects this path cannot draw, and
// receiverBounds grows by the shadow receivers within range, forward ones included.
RenderTexture* PrePassRenderLoop::RenderBasePass(RenderTexture* target, const LightingLayers& layers,
                                                 RenderObjectDataContainer& outForward, MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    device.SetNormalizationBackface(kNormalizationDisabled, false);

    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.readMask = 0xFF;
    // 0xEF leaves bit 4 (0x10) of the stencil buffer as it was. The other seven bits are replaced
    // by the reference value wherever an object passes the depth test.
    stencilDesc.writeMask = 0xEF;
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = kFuncAlways;
    stencilDesc.stencilPassOpFront = stencilDesc.stencilPassOpBack = kStencilOpReplace;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    RenderTexture* normals = GetViewportTempBuffer(kDepthFormatNone, kRTFormatARGB32, 0);
    if (normals == nullptr)
        return nullptr;
    // A camera that does not clear needs the depth and stencil already in the target, so only the
    // normals' colour is cleared in that case.
    const bool keepContents = context.m_Camera->GetClearFlags() == kCameraClearDontClear;
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    RenderTexture::SetActive(1, &color, target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle(),
                             normals, 0, kCubeFaceUnknown, keepContents ? 4u : 12u);
    AddRenderLoopTempBuffer(context.m_RenderLoop, normals);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(keepContents ? kClearColor : kClearAll, black, 1.0f, 0);
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    // With dual lightmaps on, or with no probes in the scene, probe-lit objects are not told apart
    // and keep the realtime-only mark.
    const bool probeMarking = GetSceneLightProbes() != nullptr && !dualLightmaps;
    const ShadowCullData* shadowData = context.m_ShadowCullData;
    // Without shadow data the distance and direction are zero, so only objects with a
    // distanceAlongView of zero or less count as in range.
    const float shadowDistance = shadowData != nullptr ? shadowData->shadowDistance : 0.0f;
    const Vector3f viewDir = shadowData != nullptr ? shadowData->viewDir : Vector3f(0.0f, 0.0f, 0.0f);

    RenderObjectDataContainer& objects = *m_Objects;
    outForward.reserve(objects.size() / 16);
    PrePassBatchState last;
    int runLength = 0;
    int lastPass = -1, lastReference = -1;
    const ChannelAssigns* channels = nullptr;
    for (const PrePassRenderData& data : m_RenderData)
    {
        const RenderObjectData& ro = objects[size_t(data.roIndex)];
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;
        // An index already chosen for the object wins; -1 means the shader's own pre-pass
        // subshader is used.
        const int subShaderIndex = ro.subShaderIndex != -1 ? ro.subShaderIndex : PrePassSubShaderIndex(ro.shader);

        bool withinShadowRange = ro.distanceAlongView <= shadowDistance;
        if (!withinShadowRange)
        {
            const Vector3f ext = node.worldAABB.GetExtent();
            // Half the box's length along the view direction. With an extent of (1, 2, 3) and a
            // view direction of (0, 0, 1) it is 3, so an object at distance 52 reaches to 49 and
            // is still within a shadow distance of 50.
            const float projected =
                std::fabs(viewDir.x) * ext.x + std::fabs(viewDir.y) * ext.y + std::fabs(viewDir.z) * ext.z;
            withinShadowRange = ro.distanceAlongView - projected <= shadowDistance;
        }
        const bool receiver = withinShadowRange && renderer->GetReceiveShadows();

        const Lumaform::SubShader* subShader =
            PrePassSubShaderIndex(ro.shader) >= 0 ? GetSubShaderOrNull(ro.shader, subShaderIndex) : nullptr;
        // The object goes to the forward list, but its bounds are added first, since it can still
        // receive the main light's shadows.
        if (subShader == nullptr)
        {
            if (receiver)
                AddWorldBox(receiverBounds, node.worldAABB);
            outForward.push_back(ro);
            continue;
        }

        BeginObject(ro, subShaderIndex, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), false, last, runLength, m_BatchRenderer);

        // Starts as realtime-only. Objects that also get light from probes or a lightmap lose that
        // mark, and those wholly past the shadow distance get the range mark on top.
        int stencilValue = kStencilPrePassObject | kStencilRealtimeOnly;
        if (probeMarking && RendererUsesLightProbes(renderer))
            stencilValue = kStencilPrePassObject;
        if (renderer->IsLightmappedForRendering())
            stencilValue = kStencilPrePassObject;
        if (!withinShadowRange)
            stencilValue += kStencilBeyondShadowRange;

        for (int pass = 0; pass < subShader->m_ValidPassCount; ++pass)
        {
            if (PassType(*subShader, pass) != Lumaform::kPassPrepassBase)
                continue;
            int reference = stencilValue;
            // Masking with 31 keeps the layer inside the 32-entry table. A layer with stencil bit
            // 3 adds 1 << 3 = 8 to the reference, one with bit 0 adds 1.
            const int layerBit = layers.layerToStencil[renderer->GetLayer() & 31];
            if (layerBit != -1)
                reference |= 1 << layerBit;
            // The queue can hold objects of one pass and one stencil reference only, as both are
            // device state at the moment of drawing. A subshader with two base passes therefore
            // flushes on each switch between them.
            if (pass != lastPass || reference != lastReference)
            {
                m_BatchRenderer.Flush();
                runLength = 0;
            }
            lastPass = pass;
            lastReference = reference;
            // A run of batched objects keeps the state and channels its first object set.
            if (runLength <= 1)
            {
                device.SetStencilState(stencil, reference);
                channels = ro.material->SetPassWithShader(pass, ro.shader, subShaderIndex);
            }
            if (receiver)
                AddWorldBox(receiverBounds, node.worldAABB);
            // Null channels mean the pass could not be set up, so the object is left out of this
            // pass.
            if (channels != nullptr)
                m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
        }
    }
    // Objects are drawn when the queue is flushed, so the last run would be lost without this
    // call.
    m_BatchRenderer.Flush();
    return normals;
}

// Draws the base pass objects a second time, now into the target with the light buffer, lightmaps,
// probes and ambient bound. lightBuffer may be null; a builtin texture then takes its place.
void PrePassRenderLoop::RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool usingHDR,
                                        bool linearColorSpace)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    PrePassStatics& statics = Statics();
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderTexture::SetActive(target);
    // Conversion on write applies only to non-HDR output in linear colour space, and only if the
    // target supports it. It is switched off again at the end so that later drawing does not
    // inherit it.
    device.SetSRGBWrite(!usingHDR && linearColorSpace && (target == nullptr || target->GetSRGBReadWrite()));
    context.m_Camera->ClearNoSkybox(true);

    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalProperty(statics.lightBuffer);
    else if (Lumaform::g_GlobalProperties != nullptr)
    {
        Texture* builtin = usingHDR ? static_cast<Texture*>(builtintex::GetBlackTexture())
                                    : static_cast<Texture*>(builtintex::GetWhiteTexture());
        Lumaform::g_GlobalProperties->SetTextureWithPlacement(statics.lightBuffer, builtin, Vector2f(1.0f, 1.0f),
                                                              Vector2f(0.0f, 0.0f));
    }
    if (usingHDR)
        g_ShaderKeywords.Enable(statics.hdrKeyword);
    else
        g_ShaderKeywords.Disable(statics.hdrKeyword);

    LightProbes* probes = GetSceneLightProbes();
    const ColorRGBAf ambient = AmbientForLights(linearColorSpace);
    const float kAmbientScale = 3.5449078f;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    RenderObjectDataContainer& objects = *m_Objects;
    PrePassBatchState last;
    int runLength = 0;
    int lastPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (const PrePassRenderData& data : m_RenderData)
    {
        const RenderObjectData& ro = objects[size_t(data.roIndex)];
        // Skips the objects RenderBasePass sent to the forward list; drawing them here would read
        // lighting computed without their normals.
        if (PrePassSubShaderIndex(ro.shader) < 0)
            continue;
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;
        const int subShaderIndex = ro.subShaderIndex != -1 ? ro.subShaderIndex : PrePassSubShaderIndex(ro.shader);
        const Lumaform::SubShader* subShader = GetSubShaderOrNull(ro.shader, subShaderIndex);
        if (subShader == nullptr)
            continue;
        // Statically batched objects share a scale of one and an offset of zero, so the tiling
        // comparison does not split their runs. Others use the renderer's own tiling.
        const Vector4f lightmapST =
            ro.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer->GetLightmapTilingOffset();
        BeginObject(ro, subShaderIndex, lightmapST, true, last, runLength, m_BatchRenderer);

        for (int pass = 0; pass < subShader->m_ValidPassCount; ++pass)
        {
            if (PassType(*subShader, pass) != Lumaform::kPassPrepassFinal)
                continue;
            if (pass != lastPass)
            {
                m_BatchRenderer.Flush();
                runLength = 0;
            }
            lastPass = pass;
            if (runLength <= 1)
            {
                if (lightmaps != nullptr)
                    SetupObjectLightmaps(*lightmaps, unsigned(uint16_t(ro.lightmapIndex)), lightmapST, false);
                // Nine coefficients for each of three colour channels. They stay zero for objects
                // without probes, which then get the ambient term alone.
                float sh[9][3] = {};
                if (probes != nullptr && RendererUsesLightProbes(renderer))
                {
                    float coefficients[kLightProbeCoefficientCount];
                    int cell = -1;
                    Vector4f weights;
                    float t = 0.0f;
                    // The cast relies on the RendererUsesLightProbes test just passed.
                    Renderer* probeRenderer = static_cast<Renderer*>(renderer);
                    probes->GetInterpolatedLightProbe(
                        probeRenderer->GetLightProbeInterpolationPosition(node.worldAABB), probeRenderer,
                        coefficients, cell, weights, t);
                    for (int i = 0; i < 9; ++i)
                        for (int c = 0; c < 3; ++c)
                            sh[i][c] = coefficients[i * 3 + c];
                }
                // Ambient light has no direction, so it goes into the constant coefficient only. A
                // red ambient of 0.2 adds about 0.709.
                sh[0][0] += ambient.r * kAmbientScale;
                sh[0][1] += ambient.g * kAmbientScale;
                sh[0][2] += ambient.b * kAmbientScale;
                // The constants are written before the pass is set, so they are in place when the
                // pass is applied.
                SetSHConstants(sh, device.GetBuiltinParamValues());
                channels = ro.material->SetPassWithShader(pass, ro.shader, subShaderIndex);
            }
            if (channels != nullptr)
                m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
        }
    }
    m_BatchRenderer.Flush();
    device.SetSRGBWrite(false);
}

// Runs base pass, extra depth, lighting and final pass in that order. The output textures stay
// null if their step did not run or found no buffer. They are temporary buffers on the render
// loop's list, so the caller does not own them. outDepthWasCopied may be null.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& outForward, RenderTexture*& outDepthRT,
                         RenderTexture*& outDepthNormalsRT, RenderTexture*& outMainShadowMap,
                         ActiveLights& activeLights, bool linearColorSpace, bool* outDepthWasCopied)
{
    outDepthRT = outDepthNormalsRT = outMainShadowMap = nullptr;
    if (outDepthWasCopied != nullptr)
        *outDepthWasCopied = false;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.m_Camera;
    PrePassStatics& statics = Statics();

    PrePassRenderLoop loop(context, objects);
    loop.m_RenderData.resize_uninitialized(objects.size());
    // The indexes refer to positions, not to particular objects. The sort below rearranges the
    // container itself, so entry i then means the i-th object in sorted order.
    for (size_t i = 0; i < objects.size(); ++i)
        loop.m_RenderData[i].roIndex = int(i);
    std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());

    Vector4f lightFade, fadeCenterAndType;
    CalculateLightShadowFade(camera, 1.0f, lightFade, fadeCenterAndType);
    // The indexes are looked up on the first call and kept in statics, so later frames skip the
    // search by name.
    static const int lightmapFadeParam = VectorParam("quarn_LightmapFade");
    static const int fadeCenterParam = VectorParam("quarn_ShadowFadeCenterAndType");
    static const int ambientParam = VectorParam("quarn_Ambient");
    SetBuiltinVector(lightmapFadeParam, lightFade);
    SetBuiltinVector(fadeCenterParam, fadeCenterAndType);
    const ColorRGBAf ambient = AmbientForLights(linearColorSpace);
    SetBuiltinVector(ambientParam, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* target = EnsureRenderTextureIsCreated(camera.GetCurrentTargetTexture());

    // Collects the layers that at least one light leaves out, as only those need a stencil bit.
    // With one light covering everything and another all but layer 8, the AND lacks bit 8 and its
    // complement is 1 << 8. Lights with an empty mask are skipped, since one of them would mark
    // all 32 layers.
    uint32_t lightMask = ~0u;
    for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->GetListNode().next)
        if (light->GetCullingMask() != 0)
            lightMask &= light->GetCullingMask();
    const LightingLayers layers(GetLightManager().GetFirstLight() != nullptr ? ~lightMask : 0u);

    // Stencil settings in the shaders are held off until lighting is done, because the stencil
    // buffer carries the marks written by the base pass. They are allowed again before the final
    // pass.
    Lumaform::g_GlobalAllowShaderStencil = false;
    MinMaxAABB receiverBounds = EmptyBounds();
    RenderTexture* normals = loop.RenderBasePass(target, layers, outForward, receiverBounds);
    // A default that the ES 2.0 or ES 3.0 branch below replaces when it obtains a separate depth
    // texture.
    outDepthRT = normals;

    const GfxDeviceRenderer renderer = device.GetRenderer();
    TextureID depthForLighting = target != nullptr ? target->GetDepthTextureID() : TextureID();
    RenderSurfaceHandle depthColor = normals != nullptr ? normals->GetColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depthSurface = target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle();
    if (renderer == kGfxRendererOpenGLES20)
    {
        // No depth texture shares the normals' depth on ES 2.0: every object draws again into its own.
        if (RenderTexture* depth = GetViewportTempBuffer(kDepthFormat24, kRTFormatDepth, 0))
        {
            RenderTexture::SetActive(depth);
            AddRenderLoopTempBuffer(context.m_RenderLoop, depth);
            const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device.Clear(kClearAll, black, 1.0f, 0);
            device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
            for (const PrePassRenderData& data : loop.m_RenderData)
            {
                const RenderObjectData& ro = objects[size_t(data.roIndex)];
                const int subShaderIndex = PrePassSubShaderIndex(ro.shader);
                const Lumaform::SubShader* subShader = GetSubShaderOrNull(ro.shader, subShaderIndex);
                // Forward objects have no pre-pass subshader and drop out here; their depth can
                // still be added by the replacement pass further down.
                if (subShader == nullptr)
                    continue;
                const VisibleNode& node = *ro.visibleNode;
                SetObjectScale(device, node.lodFade, node.invScale);
                node.renderer->ApplyCustomProperties(*ro.material, ro.shader, subShaderIndex);
                for (int pass = 0; pass < subShader->m_ValidPassCount; ++pass)
                {
                    if (PassType(*subShader, pass) != Lumaform::kPassPrepassBase)
                        continue;
                    if (const ChannelAssigns* channels = ro.material->SetPassWithShader(pass, ro.shader, subShaderIndex))
                    {
                        // Drawn one by one without the batch renderer, so the matrix has to be set
                        // for each object.
                        SetupObjectMatrix(node.worldMatrix, node.transformType);
                        node.renderer->Render(ro.subsetIndex, *channels);
                    }
                }
            }
            outDepthRT = depth;
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
            // From here on both the lighting and the forward objects' depth pass use this buffer
            // in place of the target's depth.
            depthForLighting = depth->GetTextureID();
            depthColor = depth->GetColorSurfaceHandle();
            depthSurface = depth->GetDepthSurfaceHandle();
        }
    }

    // Forward objects that receive the main directional light's shadows or feed the depth texture
    // need their depth too.
    const bool depthBit = (camera.GetDepthTextureMode() & kDepthTexDepthBit) != 0;
    // The main light, when there is one, is the first entry in the list; the empty check guards
    // that access.
    const ActiveLight* mainLight = activeLights.hasMainLight && !activeLights.lights.empty() ? &activeLights.lights[0] : nullptr;
    const bool mainShadows = mainLight != nullptr && mainLight->lightType == kLightDirectional &&
                             mainLight->light->GetShadows() != 0;
    if (gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] &&
        !outForward.empty() && (mainShadows || depthBit))
    {
        RenderObjectDataContainer depthObjects(kMemTempAlloc);
        // If the camera wants a depth texture, the whole forward list is drawn. Otherwise only the
        // main light's shadows matter, so objects that receive none or have no forward subshader
        // are left out.
        for (const RenderObjectData& ro : outForward)
            if (depthBit || (ro.visibleNode->renderer->GetReceiveShadows() && ForwardSubShaderIndex(ro.shader) >= 0))
                depthObjects.push_back(ro);
        Shader* depthShader = nullptr;
        if (const ScriptMapper* mapper = GetScriptMapperPtr())
            depthShader = mapper->FindShader("Hidden/Camera-DepthTexture");
        if (!depthObjects.empty() && depthShader != nullptr)
        {
            // Binds the surfaces chosen above, so the forward depth lands beside that of the
            // pre-pass objects.
            RenderTexture::SetActive(1, &depthColor, depthSurface, target);
            RenderSceneShaderReplacement(depthObjects, depthShader, "RenderType");
        }
    }

    // Copies the depth into a texture the lighting can sample while the target keeps its own. It
    // has to follow the forward depth pass, or the copy would lack those objects.
    if (renderer == kGfxRendererOpenGLES30 && target != nullptr)
    {
        if (RenderTexture* resolved = GetViewportTempBuffer(target->GetDepthFormat(), kRTFormatDepth,
                                                            RenderBufferManager::kSampleOnlyDepth))
        {
            AddRenderLoopTempBuffer(context.m_RenderLoop, resolved);
            device.ResolveDepthIntoTexture(resolved->GetColorSurfaceHandle(), resolved->GetDepthSurfaceHandle());
            outDepthRT = resolved;
            depthForLighting = resolved->GetTextureID();
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
        }
    }

    RenderTexture* lightBuffer = nullptr;
    // Without normals there is nothing to light; lightBuffer stays null and the final pass falls
    // back to a builtin texture.
    if (normals != nullptr)
        lightBuffer = loop.RenderLighting(activeLights, target, depthForLighting, normals, lightFade, layers,
                                          receiverBounds, outMainShadowMap);
    Lumaform::g_GlobalAllowShaderStencil = true;

    if (camera.GetClearStencilAfterLightingPass())
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Lighting may have left another target bound, so the camera's target is made active
        // before its stencil is cleared. Its colour and depth are kept.
        RenderTexture::SetActive(target);
        device.Clear(kClearStencil, black, 1.0f, 0);
    }

    loop.RenderFinalPass(target, lightBuffer, camera.GetUsingHDR(), linearColorSpace);

    if (lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, ~3u);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, ~3u);
        // The buffer joins the temporary list only after the final pass has sampled it.
        AddRenderLoopTempBuffer(context.m_RenderLoop, lightBuffer);
    }

    if ((camera.GetDepthTextureMode() & kDepthTexDepthNormalsBit) != 0)
    {
        Quarn::Material* combine = CombineDepthNormalsMaterial();
        // Without the combine material no buffer is requested, and outDepthNormalsRT stays null.
        // UpdateCameraDepthTextures does nothing when it is given that null.
        RenderTexture* depthNormals =
            combine != nullptr ? GetViewportTempBuffer(kDepthFormatNone, kRTFormatARGB32, 0) : nullptr;
        if (depthNormals != nullptr)
        {
            RenderTexture::SetActive(depthNormals);
            const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            device.Clear(kClearColor, clear, 1.0f, 0);
            ImageFilters::Blit(nullptr, depthNormals, combine, 0, false);
            AddRenderLoopTempBuffer(context.m_RenderLoop, depthNormals);
            depthNormals->SetGlobalProperty(statics.cameraDepthNormals);
            outDepthNormalsRT = depthNormals;
        }
        // The blit changed the active target, so the camera's target is bound again whether or not
        // the texture was made.
        RenderTexture::SetActive(target);
    }

    // Hands the device back with the camera's view matrix and normalization off, whatever the
    // steps above left set.
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}

// Draws the given objects on top of an existing depth-normals texture and then makes the camera's
// target active again. An early return leaves the device state as it was.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& objects, bool wholeTexture, bool skipDepth,
                               bool restoreWithoutFinal)
{
    // Both only shape the depth texture's update, which no device here needs.
    (void)wholeTexture;
    (void)skipDepth;
    RenderTexture* current = camera.GetCurrentTargetTexture();
    // The current target is required because its depth surface is used for the draw below.
    if (depthTexture == nullptr || depthNormalsTexture == nullptr || objects.empty() || current == nullptr ||
        (camera.GetDepthTextureMode() & kDepthTexDepthNormalsBit) == 0)
        return;
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    if (shader == nullptr || !shader->IsSupported())
        return;
    RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
    // Nothing is cleared, so earlier contents stay, and the existing scene depth decides which of
    // the new objects show.
    RenderTexture::SetActive(1, &color, current->GetDepthSurfaceHandle(), depthNormalsTexture);
    RenderSceneShaderReplacement(objects, shader, "RenderType");
    // restoreWithoutFinal leaves out the final target flag, for callers that want only the target
    // made active.
    camera.SetupRender(restoreWithoutFinal ? kCameraRenderActivateTarget
                                           : kCameraRenderActivateTarget | kCameraRenderFinalTarget);
}
