// The camera's culling and rendering: culling parameters and the scene cull, the render path and
// HDR choice, target set-up, the shader values a camera sets, depth textures, stereo and the
// stand-alone render used by intermediate renderers. (Camera.cpp: the component, its matrices,
// viewport, settings, target and conversions.)
#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(alignof(SceneNode) == alignof(void*), "the terrain interface names the scene node array by pointer alignment");

namespace
{
// Both hooks are shared by all cameras and may stay null; their callers test them before the call.
CameraStandaloneRenderHook gStandaloneRenderHook = nullptr;
CameraGUILayerRenderer gGUILayerRenderer = nullptr;
} // namespace

// Replaces the earlier hook instead of chaining to it; null switches the call off.
void SetStandaloneRenderHook(CameraStandaloneRenderHook hook)
{
    gStandaloneRenderHook = hook;
}

void SetGUILayerRenderer(CameraGUILayerRenderer renderer)
{
    gGUILayerRenderer = renderer;
}

// ---- Culling ------------------------------------------------------------------------------------

namespace
{
// Whether one of the renderer's shaders has no sub-shader the pre-pass can draw (a missing material
// draws with the default one).
bool NeedsForwardInPrePass(const BaseRenderer& renderer)
{
    // One unsuitable material is enough to send the whole renderer to the forward pass. A renderer
    // without materials answers false.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Quarn::Material* material = renderer.GetMaterial(i);
        if (material == nullptr)
            material = Quarn::Material::GetDefault();
        // Neither a material nor a default one: the slot has no shader to judge and does not
        // count.
        if (material == nullptr)
            continue;
        if (PrePassSubShaderIndex(material->GetShader()) < 0)
            return true;
    }
    return false;
}

// Marks every renderer of the lists for the forward pass or not; true when any was marked.
bool MarkRenderersNeedingForward(const SceneCullingParameters& parameters)
{
    // There is no early exit once a renderer is found, because the loop must mark the remaining
    // ones too.
    bool any = false;
    for (const RendererCullData& list : parameters.renderers)
        for (int i = 0; i < list.count; ++i)
            if (BaseRenderer* renderer = list.nodes[i].renderer)
            {
                // Written for false as well as true, so a mark left by an earlier cull does not
                // survive a change of material.
                const bool needs = NeedsForwardInPrePass(*renderer);
                renderer->SetNeedsForwardInDeferred(needs);
                any = any || needs;
            }
    return any;
}
} // namespace

// The cull of the normal camera loop. It leaves out the force flag, so a camera that is disabled,
// even by its own pre-cull script, is not culled.
void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlags = kCameraCullLights | (m_OcclusionCulling ? kCameraCullOcclusion : 0);
    CustomCull(parameters, results);
}

// The cull for a render asked for by a call. The force flag lets a disabled or inactive camera
// through the check in CustomCull.
void Camera::StandaloneCull(Shader* replacement, const std::string& tag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlags = kCameraCullForce | kCameraCullLights | (m_OcclusionCulling ? kCameraCullOcclusion : 0);
    // Without a replacement the parameters stay null and CustomCull falls back to the camera's own
    // replacement shader, if it has one.
    if (replacement != nullptr)
    {
        parameters.replacementShader = replacement;
        parameters.replacementTagID = GetShaderTagID(tag);
        // An empty tag still replaces the shader, but is recorded as no tag being set.
        parameters.replacementTagSet = !tag.empty();
    }
    CustomCull(parameters, results);
}

// Only stores the pair; the next CustomCull reads it, unless its caller passes a replacement of
// its own, which wins. A null shader ends the replacement.
void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

// The caller provides room for six planes. Points inside have a positive distance to them.
void Camera::CalculateFrustumPlanes(const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                    Plane* planes) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    if (m_ImplicitWorldToCameraMatrix)
    {
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        // This axis points backwards, out of the view. For a camera at z = 10 looking towards +z,
        // d is (0, 0, -1).
        Vector3f d = cameraToWorld.GetAxisZ();
        const float length = Magnitude(d);
        // A collapsed axis becomes the zero vector instead of being divided by a length near zero.
        d = length > 0.00001f ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f p = cameraToWorld.GetPosition();
        // With the camera at z = 10 and a near clip of 0.3, the normal is (0, 0, 1) and the
        // distance -10.3. A point at z = 15 gets 4.7, which is its depth of 5 less the near clip.
        planes[4] = Plane(-d, Dot(p, d) - m_NearClip);
        planes[5] = Plane(d, -Dot(p, d) + farDistance);
        // The far plane's distance term without the far distance, so that a caller can add another
        // distance and get a parallel plane. In the example it is 10, and adding 50 puts a plane
        // at z = 60, 50 units ahead.
        baseFarDistance = -Dot(p, d);
    }
    else
        baseFarDistance = planes[5].distance - m_FarClip;
}

// Fills in what depends on the camera alone. The renderer lists, occlusion data and level of
// detail masks are added by CustomCull.
void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    Plane planes[6];
    float baseFarDistance;
    CalculateFrustumPlanes(worldToClip, m_FarClip, baseFarDistance, planes);

    const Vector3f position = GetPosition();
    parameters.position = position;
    parameters.lodPosition = position;
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = int(GetCameraRect(false).height);
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.isOrthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.worldToClipMatrix = worldToClip;
    // The two modes store different quantities in the same array. Spherical culling takes the
    // layer distances as they are, zeros included; far plane culling takes the distance terms of
    // planes parallel to the far plane.
    if (m_LayerCullSpherical)
    {
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // A layer distance of 0 means the camera's own far clip. With a base of 10 and a far clip
        // of 1000, a layer set to 50 gets 60 and a layer set to 0 gets 1010.
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarCullDistances[i] =
                baseFarDistance + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        parameters.layerCull = kLayerCullFarPlane;
    }
}

// The shared path behind Cull and StandaloneCull. It fills the results' parameters in dependent
// steps and runs the scene cull last. An early return does not set isValid, the flag Render checks
// before it draws.
void Camera::CustomCull(const CameraCullingParameters& cameraParameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Raised before OnPreCull: a script culling this camera from its own OnPreCull meets the
    // guard instead of recursing without end.
    m_IsCulling = true;
    MessageData data;
    // Sent before any scene or camera state is read, so that changes a script makes here to the
    // camera or the scene count for this cull.
    SendMessageAny(kPreCull, data);
    // Checked after the message, because the script may just have disabled the camera.
    if (!(IsActive() && GetEnabled()) && (cameraParameters.cullFlags & kCameraCullForce) == 0)
    {
        // The guard has to be lowered on this way out too, or later culls of this camera would be
        // refused as recursive.
        m_IsCulling = false;
        return;
    }

    // A camera that sees no layers skips the terrains altogether, including their trees below.
    ITerrainManager* terrains = GetCullingMask() != 0 ? GetITerrainManager() : nullptr;
    if (terrains != nullptr)
        terrains->CullAllTerrains(int(GetCullingMask()));

    Quarn::Scene& scene = Quarn::GetScene();
    // The bounds are brought up to date before the lists below take pointers to the boxes.
    scene.RecalculateDirtyBounds();
    const int path = CalculateRenderingPath();
    // A reference into the results, so what is filled in here stays with them for the render that
    // follows.
    SceneCullingParameters& parameters = results.sceneCullParameters;
    // The lists hold pointers and counts, not copies. The scene's arrays must therefore stay in
    // place until the cull has read them.
    parameters.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(),
                                              scene.GetStaticObjectCount()};
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                               scene.GetDynamicObjectCount()};
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    // Intermediate renderers come in two lists: those queued for the whole scene here, and those
    // queued for this camera alone below. Both also hand over their sort inputs.
    parameters.renderers[kSceneIntermediateRenderers] = {
        sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(),
        int(sceneIntermediate.GetRendererCount()), sceneIntermediate.GetSortInputs()};
    IntermediateRenderers& own = GetIntermediateRenderers();
    parameters.renderers[kCameraIntermediateRenderers] = {own.GetBoundingBoxes(), own.GetSceneNodes(),
                                                          int(own.GetRendererCount()), own.GetSortInputs()};
    // Terrain trees: the arrays outlive this call because the results point into them until the
    // next camera is culled (main thread only).
    static dynamic_array<SceneNode> s_TerrainTreeNodes;
    static dynamic_array<AABB> s_TerrainTreeBounds;
    // Emptied even when no terrain is culled, so that the trees of the camera before are not taken
    // for this one's.
    s_TerrainTreeNodes.resize_uninitialized(0);
    s_TerrainTreeBounds.resize_uninitialized(0);
    if (terrains != nullptr)
        terrains->CollectTreeRenderers(s_TerrainTreeNodes, s_TerrainTreeBounds);
    // The count comes from the bounds alone, so CollectTreeRenderers must add one node for each
    // box.
    parameters.renderers[kTerrainRenderers] = {s_TerrainTreeBounds.data(), s_TerrainTreeNodes.data(),
                                               int(s_TerrainTreeBounds.size())};

    // The tome is null when occlusion was not asked for or the scene has none. The three occlusion
    // switches below follow it, so they are on or off together.
    const Umbra::Tome* tome = (cameraParameters.cullFlags & kCameraCullOcclusion) != 0 ? scene.GetUmbraTome() : nullptr;
    // Done before the parameters are completed, because the visibility object they take from
    // results.output further down belongs to this initialisation.
    results.Init(parameters.renderers, tome);
    // The node storage is the render loop's, so the camera needs its render loop before it can
    // cull.
    results.UseNodeStorage(m_RenderLoop->m_VisibleNodeStorage);
    CalculateCullingParameters(parameters);
    parameters.useOcclusionCulling = tome != nullptr;
    parameters.useShadowCasterCulling = tome != nullptr;
    parameters.useLightOcclusionCulling = tome != nullptr;
    parameters.umbraTome = tome;
    parameters.umbraQuery = scene.GetUmbraQuery();
    parameters.umbraVisibility = results.output.umbraVisibility;
    parameters.umbraDebugRenderer = cameraParameters.umbraDebugRenderer;
    parameters.umbraQueryFlags = cameraParameters.umbraQueryFlags;
    parameters.cullLights = (cameraParameters.cullFlags & kCameraCullLights) != 0;
    // Single lightmaps in forward bake the shadows of lightmapped casters: no real-time shadows
    // over them.
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // On the forward path missing lightmap settings count as single lightmaps, so lightmapped
    // casters are left out then as well. On the other paths this is false.
    parameters.excludeLightmappedShadowCasters =
        path == kRenderPathForward && !(lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward());
    // The pre-pass needs lights per object only for renderers that fall back to forward, so the
    // marking decides. It walks the lists filled in above and must come after them. Other paths
    // need the lights in any case.
    parameters.cullPerObjectLights = path == kRenderPathPrePass ? MarkRenderersNeedingForward(parameters) : true;
    parameters.renderPath = path;
    // Kept in the results so that DoRender draws with the path this cull was made for, even if the
    // settings change in between.
    results.renderingPath = path;

    // Runs after CalculateCullingParameters, since the masks are worked out from the position and
    // projection values in the parameters.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        const int count = lod->GetLODGroupCount();
        results.lodMasks.resize_uninitialized(size_t(count));
        results.lodFades.resize_uninitialized(size_t(count));
        lod->CalculateLODMasks(parameters, results.lodMasks.data(), results.lodFades.data());
        // Points into the results' own array, which must not be resized until the scene cull is
        // over.
        parameters.lodMasks = results.lodMasks.data();
        parameters.lodGroupCount = count;
    }

    ShaderReplaceData& replace = results.shaderReplaceData;
    // A shader passed by the caller goes before the one stored on the camera. If both are null,
    // the objects keep their own shaders.
    if (cameraParameters.replacementShader != nullptr)
    {
        replace.replacementShader = cameraParameters.replacementShader;
        replace.replacementTagID = cameraParameters.replacementTagID;
        replace.replacementTagSet = cameraParameters.replacementTagSet;
    }
    else
    {
        replace.replacementShader = m_ReplacementShader;
        replace.replacementTagID = GetShaderTagID(m_ReplacementTag);
        replace.replacementTagSet = !m_ReplacementTag.empty();
    }
    // Shadow data is needed only when lights are culled. It is set up after the replacement data,
    // which it takes as input.
    if (parameters.cullLights)
    {
        // Results that already hold shadow data use it again instead of allocating a second block.
        if (results.shadowCullData == nullptr)
            results.shadowCullData = QUARN_NEW(ShadowCullData, kMemTempAlloc)();
        SetupShadowCullData(*this, GetPosition(), replace, &parameters, *results.shadowCullData);
        // Links back to the results only when there is occlusion data. It is a plain address, so
        // the results must not move while the shadow data is in use.
        if (tome != nullptr)
            results.shadowCullData->sceneCullingResults = &results;
    }

    CullScene(parameters, results);
    // Set only after the whole cull has run; Render draws nothing without it.
    results.isValid = true;
    m_IsCulling = false;
}

// ---- Rendering ----------------------------------------------------------------------------------

int Camera::CalculateRenderingPath() const
{
    // A value of -1 means that the camera follows the player settings.
    int path = m_RenderingPath;
    if (path == -1)
    {
        // Without player settings (a tool, or before the global managers load) the settings' default.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    // The fallbacks run in order, so one can lead to the next. An orthographic pre-pass camera
    // becomes forward, and below shader level 20 the second test turns that into vertex lighting.
    if (path == kRenderPathPrePass &&
        (!gGraphicsCaps.hasDeferredLighting || m_Orthographic || !gGraphicsCaps.hasRenderToTexture))
        path = kRenderPathForward;
    if (path == kRenderPathForward && gGraphicsCaps.shaderLevel < 20)
        path = kRenderPathVertex;
    return path;
}

namespace
{
// Missing quality settings count as no anti-aliasing.
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// The format serves as an index into the capability table, hence the range test before the lookup.
// Without a device there is no format to ask for.
bool SupportsDefaultHDRFormat()
{
    if (!IsGfxDevice())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
} // namespace

// The setting alone is not enough: the format must be supported and, outside the pre-pass,
// anti-aliasing must be off. With 4 samples a forward camera gets no HDR, while a pre-pass camera
// keeps it.
bool Camera::CalculateUsingHDR() const
{
    return m_HDR && SupportsDefaultHDRFormat() &&
           (QualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass);
}

// The two tests are independent, so one call can give both warnings. A camera that did not ask for
// HDR gets neither.
void Camera::DisplayHDRWarnings() const
{
    if (!m_HDR)
        return;
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                            "to use HDR.",
                            GetInstanceID());
    if (!SupportsDefaultHDRFormat())
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render "
                            "without HDR buffers.",
                            GetInstanceID());
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTexture;
}

// On its own target the camera keeps to its viewport. Any other current texture, such as one set
// up for image filters, is filled from its origin to its full size.
Rectf Camera::GetRenderRectangle() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    if (current == nullptr || current == GetTargetTexture())
        return GetCameraRect(false);
    return Rectf(0.0f, 0.0f, float(current->GetDataWidth()), float(current->GetDataHeight()));
}

// Both branches ask not to have the viewport set, because SetupRender chooses it afterwards from
// the surface returned here.
RenderSurfaceHandle Camera::ApplyRenderTexture()
{
    if (RenderTexture* current = m_CurrentTargetTexture)
    {
        RenderSurfaceHandle color = current->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, current->GetDepthSurfaceHandle(), current, 0, kCubeFaceUnknown,
                                 RenderTexture::kFlagDontSetViewport);
        return color;
    }
    // With no current texture the camera's own surfaces are used, and the texture they came from,
    // if any, becomes the current one. GetRenderRectangle then sees the changed value.
    m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom;
    RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffer, m_TargetDepthBuffer, nullptr, 0,
                             kCubeFaceUnknown, RenderTexture::kFlagDontSetViewport);
    // SetupRender looks at this surface to tell a back buffer from a texture.
    return m_TargetColorBuffer[0];
}

// Brings the device and the shader values in line with this camera. The target is picked before it
// is activated, and the viewport follows from the activated target. It can be called several times
// within one render, as the depth textures do.
void Camera::SetupRender(int flags)
{
    m_UsingHDR = CalculateUsingHDR();
    SetupImageFilterTarget(flags);
    RenderManager& manager = GetRenderManager();
    int* currentViewport = manager.GetCurrentViewportWriteable();
    // The manager's viewport is written whether or not the target is activated, and before any
    // flip.
    RectfToViewport(GetCameraRect(false), currentViewport);

    GfxDevice& device = GetGfxDevice();
    // Without this flag the active target and the device viewport stay as they are and only
    // matrices and shader values change. RenderDepthTexture relies on that to keep drawing into
    // its own texture.
    if ((flags & kCameraRenderActivateTarget) != 0)
    {
        HandleSecondaryDisplay();
        EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        const RenderSurfaceHandle color = ApplyRenderTexture();
        // For another display this function sets no viewport.
        if (m_TargetDisplay == 0)
        {
            int viewport[4];
            // A back buffer takes the camera's viewport within the screen. For a texture the
            // rectangle is worked out here, after ApplyRenderTexture, which may have changed the
            // current target.
            if (color.IsValid() && color.object->backBuffer)
                for (int i = 0; i < 4; ++i)
                    viewport[i] = currentViewport[i];
            else
                RectfToViewport(GetRenderRectangle(), viewport);
            FlipScreenRectIfNeeded(device, viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

namespace
{
// The name table is filled before the lookup. An unknown name leaves -1, which SetVector skips.
int VectorParam(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

// As VectorParam, but the callers test for -1 themselves.
int MatrixParam(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsMatrixBuiltinParam(name, &index);
    return index;
}

void SetVector(BuiltinShaderParamValues& params, int index, const Vector4f& value)
{
    if (index >= 0)
        params.SetVectorParam(index, value);
}

// Keeps the step between 0.005 and 0.2 seconds, so its reciprocal stays between 5 and 200. A delta
// of 0 gives 0.005 and 200 instead of a division by zero.
float ClampDelta(float dt)
{
    return dt < 0.005f ? 0.005f : dt > 0.2f ? 0.2f : dt;
}
} // namespace

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    // The indices are static: each name is looked up on the first call and the result serves all
    // cameras.
    static const int worldSpaceCameraPos = VectorParam("_WorldSpaceCameraPos");
    static const int projectionParams = VectorParam("_ProjectionParams");
    static const int screenParams = VectorParam("_ScreenParams");
    static const int zBufferParams = VectorParam("_ZBufferParams");
    static const int time = VectorParam("_Time");
    static const int sinTime = VectorParam("_SinTime");
    static const int cosTime = VectorParam("_CosTime");
    static const int piTime = VectorParam("_PiTime");
    static const int deltaTime = VectorParam("quarn_DeltaTime");
    static const int colorSpaceGrey = VectorParam("quarn_ColorSpaceGrey");

    SetVector(params, worldSpaceCameraPos, Vector4f(GetPosition(), 0.0f));
    // The transform's own axes, without the view's flip of z.
    static const int worldToCamera = MatrixParam("_WorldToCamera");
    static const int cameraToWorld = MatrixParam("_CameraToWorld");
    const Transform* transform = QueryComponentTransform();
    // Scale is left out, so a scaled camera object does not stretch the values shaders compute
    // with this matrix.
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    if (worldToCamera >= 0)
        params.SetMatrixParam(worldToCamera, transform != nullptr ? transform->GetWorldToLocalMatrixNoScale()
                                                                  : Matrix4x4f::identity);
    if (cameraToWorld >= 0)
        params.SetMatrixParam(cameraToWorld, localToWorld);
    if (Lumaform::g_GlobalProperties != nullptr)
    {
        Lumaform::FastPropertyName reflection;
        reflection.Init("_Reflection");
        Matrix4x4f flipY, reflected;
        // Mirrors y in the camera-to-world matrix. It goes to the global sheet as 16 floats, not
        // through a built-in parameter.
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        MultiplyMatrices4x4(&localToWorld, &flipY, &reflected);
        Lumaform::g_GlobalProperties->SetValueProp(reflection, 16, reflected.GetPtr());
    }
    SetClippingPlaneShaderProps(device);

    const TimeManager* timeManager = GetTimeManagerPtr();
    // Shader time runs from the last level load.
    const float t = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    const float pi = 3.14159265358979323846f;
    // The same time at four speeds: 40 seconds after the load gives (2, 40, 80, 120).
    SetVector(params, time, Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    SetVector(params, sinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetVector(params, cosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // The remainder keeps the angles below pi however long the level runs.
    SetVector(params, piTime,
              Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    // The time manager keeps no smoothed delta: the frame's own delta stands in for it.
    const float dt = ClampDelta(timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f);
    SetVector(params, deltaTime, Vector4f(dt, 1.0f / dt, dt, 1.0f / dt));

    // Both planes are divisors below, so neither may be zero.
    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    SetVector(params, projectionParams,
              Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf rect = GetCameraRect(true);
    // For 800 by 600 pixels this is (800, 600, 1.00125, 1.00167): z and w are one plus the size of
    // a pixel as a fraction of the area.
    SetVector(params, screenParams, Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    // Terms that turn a depth value d into a linear one. With near 0.5 and far 100 they are (-199,
    // 200, -1.99, 2). Then 1 / (z * d + w) gives 0.5 at d = 0 and 100 at d = 1, while x and y give
    // the same depth as a fraction of the far plane.
    const float ratio = farPlane / nearPlane;
    SetVector(params, zBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane));
    // Middle grey as shaders see it: 0.5 in gamma space, and about 0.214 once the sRGB curve is
    // applied for linear space.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
    SetVector(params, colorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

namespace
{
enum { kClearColor = 1, kClearDepth = 2, kClearStencil = 4, kClearAll = 7 };
} // namespace

void Camera::ClearNoSkybox(bool onlyColor)
{
    uint32_t flags;
    // The skybox setting clears the colour as well, so the background colour lies under whatever
    // the sky leaves open. A value outside the enumeration clears everything.
    switch (m_ClearFlags)
    {
    case kCameraClearSkybox:
    case kCameraClearSolidColor: flags = kClearAll; break;
    case kCameraClearDepthOnly: flags = kClearDepth | kClearStencil; break;
    case kCameraClearDontClear: flags = 0; break;
    default: flags = kClearAll; break;
    }
    // Combined with the depth-only setting nothing is left: depth and stencil are 6, and 6 & 1 is
    // 0, so the function returns without touching the device.
    if (onlyColor)
        flags &= kClearColor;
    if (flags == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    // The background colour is stored in gamma space and must be converted before it reaches a
    // linear target.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    RectfToViewport(GetRenderRectangle(), viewport);
    FlipScreenRectIfNeeded(device, viewport);
    // The scissor keeps the clear inside the camera's rectangle, so that other cameras sharing the
    // target keep their image. It is switched off again below, or it would cut later drawing.
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    const ProfileTimeFormat start = GetProfileTicks();
    // Clears depth to 1, the far end, and stencil to 0. The time spent is added to the frame
    // statistics.
    device.Clear(flags, rgba, 1.0f, 0);
    device.GetFrameStats().FurtherTime() += int64_t(GetProfileTicks() - start);
    device.DisableScissor();
}

// Draws the culled results between the two script messages. A render with a replacement shader
// leaves both messages out.
void Camera::DoRender(CullResults& results, int flags)
{
    if (!IsValidToRender())
        return;
    MessageData data;
    if ((flags & kCameraRenderWithReplacement) == 0)
        SendMessageAny(kPreRender, data);
    // Uses the path stored by the cull, since the lights and marks in the results were prepared
    // for that one.
    DoRenderLoop(*m_RenderLoop, results.renderingPath, results);
    if ((flags & kCameraRenderWithReplacement) == 0)
        SendMessageAny(kPostRender, data);
    // Leaves normalisation switched off for whatever draws next, whichever state the loop ended
    // in.
    GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
    Shader::HandleShadersWithErrors();
}

// Flares come first, so what the render object callbacks draw lands on top of them.
void Camera::DoRenderPostLayers()
{
    const FlareLayer* flareLayer = GetGameObject().QueryComponent<FlareLayer>();
    if (flareLayer != nullptr && flareLayer->GetEnabled())
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

void Camera::DoRenderGUILayer()
{
    if (gGUILayerRenderer == nullptr)
        return;
    // Found by class id, so the layer's own type is not needed here. The cast relies on that class
    // deriving from Behaviour.
    Behaviour* layer = static_cast<Behaviour*>(GetGameObject().QueryComponentImplementation(ClassID_GUILayer));
    if (layer != nullptr && layer->GetEnabled())
        gGUILayerRenderer(*layer);
}

namespace
{
// A missing mapper, a missing shader and an unsupported one all give null, which makes
// RenderDepthTexture return without touching its slot.
Shader* FindSupportedShader(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

void Camera::UpdateDepthTextures(const CullResults& results)
{
    const int softParticlesKeyword = keywords::Create("SOFTPARTICLES_ON");
    // The keyword is global, so the choice made for the camera before must be undone before this
    // one decides.
    g_ShaderKeywords.Disable(softParticlesKeyword);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softParticles = quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    int mode = m_DepthTextureMode;
    if (path == kRenderPathPrePass)
    {
        if (softParticles)
            g_ShaderKeywords.Enable(softParticlesKeyword);
        // No device hands the pre-pass depth buffer over (no capability says so): the depth
        // texture is always rendered; depth-normals come from the pre-pass itself.
        mode = (mode | kDepthTexDepthBit) & ~kDepthTexDepthNormalsBit;
    }
    if (mode == 0 || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.hasRenderToTexture ||
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Soft particles compare against the depth texture, so the keyword depends on that texture
    // being asked for.
    if ((mode & kDepthTexDepthBit) != 0 && softParticles)
        g_ShaderKeywords.Enable(softParticlesKeyword);
    if (!IsValidToRender())
        return;
    // The clear to white stands for the farthest depth, so pixels no object covers read as far
    // away.
    if ((mode & kDepthTexDepthBit) != 0)
        RenderDepthTexture(results, m_DepthTexture, kRTFormatDepth, FindSupportedShader("Hidden/Camera-DepthTexture"),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
    if ((mode & kDepthTexDepthNormalsBit) != 0)
        RenderDepthTexture(results, m_DepthNormalsTexture, kRTFormatARGB32,
                           FindSupportedShader("Hidden/Camera-DepthNormalTexture"), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                           "_CameraDepthNormalsTexture");
    // RenderDepthTexture leaves its own texture active. On these renderers the camera's current
    // target is made active again here, ahead of the set-up that follows in Render.
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile ||
        renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

// Draws the visible objects with one replacement shader into a pooled texture. The slot receives
// the texture only once it has been obtained, so a failure there leaves it null.
void Camera::RenderDepthTexture(const CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* property)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return;
    // A texture still held from before goes back to the pool first; overwriting the slot would
    // lose the only reference the camera has to it.
    if (slot != nullptr)
    {
        manager->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    // The camera viewport's size (-1: the current camera's whole size).
    RenderTexture* texture =
        manager->GetTempBuffer(-1, -1, kDepthFormat16, format, 0, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    slot = texture;
    texture->SetFilterMode(kTexFilterNearest);
    // Must come before the clear and the drawing, which act on the active target.
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    const float rgba[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    device.Clear(kClearAll, rgba, 1.0f, 0);
    // Flags of 0 set the camera's matrices and shader values but keep the depth texture as the
    // target.
    SetupRender(0);
    // Draws only what the cull found visible. The "RenderType" tag selects the sub-shader for each
    // object.
    RenderSceneShaderReplacement(results.visibleNodes, shader, "RenderType");
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    Lumaform::FastPropertyName name;
    name.Init(property);
    texture->SetGlobalProperty(name);
}

// The slots are emptied even without a manager, so a second call finds nothing to release.
void Camera::CleanupDepthTextures()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && manager != nullptr)
            manager->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

// Draws results culled earlier. Depth textures come first, then the set-up, the scene, flares and
// callbacks, image filters and the GUI layer, and last the clean-up. Results of a refused cull are
// not drawn.
void Camera::Render(CullResults& results, int flags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // Stops a script that renders this camera from inside one of its own messages.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Distance since this camera's last render times the inverse frame time: 0.5 units at 0.02
    // seconds gives 25 per second. Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (timeManager != nullptr ? timeManager->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
    // Set before the depth textures, whose size is taken from the current camera.
    GetRenderManager().SetCurrentCamera(this);
    UpdateDepthTextures(results);
    // Runs after the depth textures because they change the active target and run a set-up of
    // their own.
    SetupRender(flags | kCameraRenderPrepareFilters);
    DoRender(results, flags);
    // Asked again at this point because a script may have disabled the camera during the messages.
    // A render outside the loop goes on regardless.
    if ((flags & kCameraRenderOutsideLoop) != 0 || GetEnabled())
    {
        // Flares and callbacks are left out when shaders are replaced, but the image filters still
        // run.
        if (results.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // The filters may have had the camera draw into another texture; from here on its own target
    // is the current one again.
    m_CurrentTargetTexture = m_TargetTexture;
    m_IsRendering = false;
    if ((flags & kCameraRenderWithReplacement) == 0 && ((flags & kCameraRenderOutsideLoop) != 0 || GetEnabled()))
        DoRenderGUILayer();
    // The queue is emptied after one render, except when the caller draws once more from it, as
    // the first stereo eye does.
    if ((flags & kCameraRenderKeepIntermediates) == 0 && m_IntermediateRenderers != nullptr)
        m_IntermediateRenderers->Clear(0);
    CleanupAfterRenderLoop(*m_RenderLoop);
    // Last, so that the filters and the GUI can still sample the depth textures.
    CleanupDepthTextures();
}

bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
        return false;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

// Makes the view explicit, which also has CalculateFrustumPlanes keep the extracted planes. The
// combined matrix is marked dirty because it was built from the old view.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

// Shifts view and projection for each eye, culls both eyes, then renders both, and finally puts
// the camera's matrices and flags back.
void Camera::RenderStereo(int flags)
{
    const float separation = m_StereoSeparation;
    const float nearPlane = m_NearClip;
    const float halfFov = m_FieldOfView * 0.5f * 3.14159265358979323846f / 180.0f;
    // Copies, not references: the getters return the cached members, which the loop below
    // overwrites.
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const bool implicitSkybox = m_ImplicitSkyboxProjectionMatrix;
    const Matrix4x4f savedSkybox = m_SkyboxProjectionMatrix;
    // Half the separation, scaled from the convergence distance to the near plane and divided by
    // half that plane's width. With separation 0.1, convergence 10, a 90 degree field of view and
    // aspect 1 it is 0.005. The convergence must not be zero.
    const float shift = (separation / 2.0f * nearPlane / m_StereoConvergence) / (nearPlane * std::tan(halfFov) * m_Aspect);

    Matrix4x4f views[2], projections[2];
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        // Gives -1 for the first eye and +1 for the second. In the example their views move by
        // -0.05 and +0.05, and their projections by +0.005 and -0.005.
        const float k = float(2 * eye - 1);
        views[eye] = savedView;
        views[eye].Get(0, 3) += k * separation / 2.0f;
        projections[eye] = savedProjection;
        projections[eye].Get(0, 2) += -k * shift;
        // Set before the cull, which reads the camera's matrices, so each eye is culled against
        // its own frustum.
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        Cull(results[eye]);
    }
    // Tested after the culls, since a pre-cull script may have disabled the camera.
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            // Set again because the cull loop left the second eye's matrices in place.
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // The first eye keeps the intermediate renderers for the second.
            Render(results[eye], flags | (eye == 0 ? kCameraRenderKeepIntermediates : 0));
        }
        device.SetStereoTarget(0);
    }
    // Written straight to the members: the setters would mark the matrices as explicit and cut the
    // camera off from its own settings.
    m_WorldToCameraMatrix = savedView;
    m_ProjectionMatrix = savedProjection;
    m_SkyboxProjectionMatrix = savedSkybox;
    m_ImplicitWorldToCameraMatrix = implicitView;
    m_ImplicitProjectionMatrix = implicitProjection;
    m_ImplicitSkyboxProjectionMatrix = implicitSkybox;
    // An implicit matrix is marked for recalculation, while an explicit one must stay as restored,
    // as nothing could derive it again.
    m_DirtyWorldToCameraMatrix = implicitView;
    m_DirtyProjectionMatrix = implicitProjection;
    m_DirtyWorldToClipMatrix = true;
}

// Makes this the current camera with its target active, without culling or drawing. Nothing is put
// back afterwards.
void Camera::StandaloneSetup()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kCameraRenderOutsideLoop | kCameraRenderActivateTarget);
}

// Culls and renders in one call, inside a frame or outside one. The state it saves is what it puts
// back at the end, unless the caller asks to keep the device as the render leaves it.
void Camera::StandaloneRender(int flags, Shader* replacement, const std::string& tag)
{
    // Renderers are updated before the cull so that it sees their present state; the hook also
    // runs ahead of it.
    RenderManager::UpdateAllRenderers();
    if (gStandaloneRenderHook != nullptr)
        gStandaloneRenderHook(*this);
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();

    struct OldState
    {
        int viewport[4];
        // Held as PPtr instead of raw pointers, since scripts run during the render and may
        // destroy either object.
        PPtr<Camera> camera;
        PPtr<RenderTexture> target;
        Matrix4x4f world, view, projection;
    } old;
    const bool keep = (flags & kCameraRenderKeepDeviceState) != 0;
    if (!keep)
    {
        device.GetViewport(old.viewport);
        old.camera = manager.GetCurrentCameraPtr();
        old.target = RenderTexture::GetActive();
        old.world = Matrix4x4f(device.GetWorldMatrix());
        old.view = Matrix4x4f(device.GetViewMatrix());
        old.projection = Matrix4x4f(device.GetProjectionMatrix());
    }

    manager.SetCurrentCamera(this);
    // An aspect not set explicitly is worked out again before the cull uses the projection.
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    StandaloneCull(replacement, tag, results);

    // Remembers who opened the frame: the function ends only a frame it began, so a call from
    // inside a running frame leaves that one open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }
    // The outside-loop flag is always added, so a disabled camera still gets its flares, callbacks
    // and filters. With a replacement shader the script messages and the GUI layer are left out.
    Render(results, flags | (replacement != nullptr ? kCameraRenderOutsideLoop | kCameraRenderWithReplacement
                                                    : kCameraRenderOutsideLoop));

    if (!keep)
    {
        Camera* previous = old.camera;
        manager.SetCurrentCamera(previous);
        // Brings back the previous camera's shader values. It also sets that camera's matrices,
        // which is why the saved ones are written after it.
        if (previous != nullptr)
            previous->SetupRender(0);
        // The target goes before the viewport, so that activating it cannot disturb the restored
        // viewport.
        RenderTexture::SetActive(old.target);
        device.SetViewport(old.viewport[0], old.viewport[1], old.viewport[2], old.viewport[3]);
        device.SetProjectionMatrix(old.projection);
        device.SetViewMatrix(old.view.GetPtr());
        device.SetWorldMatrix(old.world.GetPtr());
        // Comes after the matrices, so that the clipping plane values are set with the restored
        // state in place.
        SetClippingPlaneShaderProps(device);
    }
    if (beganFrame)
        device.EndFrame();
}
