// The pre-pass lighting pass: every active light drawn as a screen shape into the light buffer,
// limited by the stencil classes the base pass wrote.

#include <cmath>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
enum { kClearColor = 1 };
const int kBuiltinMaterialHideFlags = 13;

// Made on first use and kept by id: objects destroyed with their engine are looked up again.
struct LightingStatics
{
    PPtr<Quarn::Material> lightingMaterial, collectMaterial;
    PPtr<Mesh> icosahedron, icosphere, pyramid;
    // Records that the look-up was made, not that it succeeded: a mesh that was not found stays
    // null and is not searched for again.
    bool meshesLooked = false;
};
LightingStatics s_Statics;

Lumaform::FastPropertyName Name(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

void LookUpMeshes()
{
    // Also set by SetPrePassLightVolumeMeshes, so meshes handed in there are not replaced by the
    // built-in ones.
    if (s_Statics.meshesLooked)
        return;
    s_Statics.meshesLooked = true;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    s_Statics.icosahedron = static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "icosahedron.fbx"));
    s_Statics.icosphere = static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "icosphere.fbx"));
    s_Statics.pyramid = static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "pyramid.fbx"));
}

// The shape a local light is drawn with; null for other lights and when the mesh is missing.
Mesh* LightVolumeMesh(const ActiveLight& active)
{
    // The screen rectangle is in viewport units, so a point light up to a quarter of the view high
    // gets the icosahedron: a height of 0.2 takes it, 0.3 takes the icosphere.
    if (active.lightType == kLightPoint)
        return active.screenRect.height <= 0.25f ? s_Statics.icosahedron : s_Statics.icosphere;
    if (active.lightType == kLightSpot)
        return s_Statics.pyramid;
    return nullptr;
}

// Built-in values go to the device, other names to the global properties.
void SetGlobalVector(const Lumaform::FastPropertyName& name, const Vector4f& value)
{
    if (name.IsBuiltinVector())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(name.BuiltinIndex(), value);
    else if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetVector(name, value.x, value.y, value.z, value.w);
}

void SetGlobalMatrix(const Lumaform::FastPropertyName& name, const Matrix4x4f& value)
{
    if (name.IsBuiltinMatrix())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(name.BuiltinIndex(), value);
}

// The light's local-to-world matrix without scale.
Matrix4x4f LightToWorldNoScale(const Light& light)
{
    Matrix4x4f matrix;
    Quarn::GameObject* gameObject = light.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    if (transform != nullptr)
        matrix = transform->GetLocalToWorldMatrixNoScale();
    else
    {
        // Without a transform only the position is known, so the light's axes are the world's and
        // its direction is world Z.
        matrix.SetIdentity();
        matrix.SetPosition(light.GetWorldPosition());
    }
    return matrix;
}

const DeviceStencilState* StencilState(GfxDevice& device, int readMask, int writeMask, int compare, int passOp,
                                       int failOp, int zFailOp)
{
    // Front and back faces get the same test and operations. The volume marking relies on this, as
    // it draws both kinds of face in one call with culling off.
    GfxStencilState desc;
    desc.stencilEnable = true;
    desc.readMask = uint8_t(readMask);
    desc.writeMask = uint8_t(writeMask);
    desc.stencilFuncFront = desc.stencilFuncBack = compare;
    desc.stencilPassOpFront = desc.stencilPassOpBack = passOp;
    desc.stencilFailOpFront = desc.stencilFailOpBack = failOp;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = zFailOp;
    return device.CreateStencilState(desc);
}

const DeviceRasterState* RasterState(GfxDevice& device, int cull)
{
    GfxRasterState desc;
    desc.cullMode = cull;
    return device.CreateRasterState(desc);
}

const DeviceDepthState* DepthState(GfxDevice& device, int compare)
{
    GfxDepthState desc;
    // Depth is tested but not written: light shapes are compared with the scene's depth, and later
    // lights need that depth unchanged.
    desc.depthWrite = false;
    desc.depthFunc = compare;
    return device.CreateDepthState(desc);
}

void ClearLightBuffer(GfxDevice& device, bool hdr)
{
    // The value that means "no light" depends on the buffer's encoding: 0 for HDR, 1 otherwise. It
    // has to agree with the shader pass RenderLight picks by the same HDR flag.
    const float value = hdr ? 0.0f : 1.0f;
    // Just the colour is cleared. The depth and stencil attached beside the light buffer are the
    // scene's and are still needed by the lights.
    const float color[4] = {value, value, value, value};
    device.Clear(kClearColor, color, 1.0f, 0);
}

// Only the main light's shadow texture outlives its light.
RenderTexture* ReleaseUnlessMain(RenderTexture* shadowTexture, bool mainLight)
{
    // The main light's texture goes back to the caller, which then has to dispose of it. For other
    // lights the texture returns to the pool and the result is null, so no released pointer is
    // passed on.
    if (shadowTexture == nullptr || mainLight)
        return shadowTexture;
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(shadowTexture);
    return nullptr;
}

} // namespace

// A null mesh is accepted: lights that would use it are drawn as screen rectangles instead.
void SetPrePassLightVolumeMeshes(Mesh* icosahedron, Mesh* icosphere, Mesh* pyramid)
{
    s_Statics.icosahedron = icosahedron;
    s_Statics.icosphere = icosphere;
    s_Statics.pyramid = pyramid;
    s_Statics.meshesLooked = true;
}

// Draws the light's shape with whatever material pass and device states are set. RenderLight calls
// it once to mark a volume and once for each lighting pass, so the arguments must stay the same
// between those calls for the shapes to match.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& active, const Vector3f& lightPos,
                     const Matrix4x4f& lightMatrix, bool drawAsQuad)
{
    const Light& light = *active.light;
    Mesh* mesh = drawAsQuad ? nullptr : LightVolumeMesh(active);
    Matrix4x4f matrix;
    if (mesh != nullptr && active.lightType == kLightPoint)
    {
        // The sphere meshes are scaled by the range on each axis and moved to the light. Rotation
        // is left out because it does not matter for a point light.
        matrix.SetScale(Vector3f(light.GetRange(), light.GetRange(), light.GetRange()));
        matrix.SetPosition(lightPos);
    }
    else if (mesh != nullptr)
    {
        // Range divided by the cotangent of the half angle is the cone's half width at its far
        // end. With range 10, a cotangent of 1 (45 degrees) gives 10 and a cotangent of 2 gives 5.
        const float side = light.GetRange() / light.GetCotanHalfSpotAngle();
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, light.GetRange()));
        // The scale applies first, in the light's own space, and the light matrix then turns and
        // moves the result. That matrix must carry no scale of its own, or the volume would no
        // longer match the range.
        MultiplyMatrices4x4(&lightMatrix, &scale, &matrix);
    }
    if (mesh != nullptr)
    {
        static const ChannelAssigns positionOnly = [] {
            ChannelAssigns channels;
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
            return channels;
        }();
        // Metal's lighting programs also take the normal stream.
        static const ChannelAssigns positionAndNormal = [] {
            ChannelAssigns channels;
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
            channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            return channels;
        }();
        const bool metal = GetGfxDevice().GetRenderer() == kGfxRendererMetal;
        DrawUtil::DrawMesh(metal ? positionAndNormal : positionOnly, *mesh, matrix, -1);
        return;
    }

    // Directional lights, lights spanning the whole depth range, and volumes whose mesh is missing:
    // a screen rectangle whose normals carry the camera-space rays to the near plane.
    GfxDevice& device = GetGfxDevice();
    // The rectangle needs its own projection, so the camera's view and projection are kept for
    // this scope; the shapes drawn afterwards depend on them.
    const Camera& camera = *context.m_Camera;
    DeviceViewProjMatricesState savedMatrices(device);
    const float depth = camera.GetNear() * 1.001f;
    const Rectf& r = active.screenRect;
    // The corners run round the rectangle in order, as a quad needs. Each index pairs a corner
    // with the ray through it, so both loops below must use the same order.
    const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Vector3f rays[4];
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], depth));
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), true, device);
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        // The normal has to be given before the vertex, which takes the current normal with it.
        // Interpolation across the quad then gives every pixel its own camera ray.
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    device.ImmediateEnd();
}

// Sets up what all lights share, draws them one by one through RenderLight, then puts the common
// state back. `normals` must not be null, while `target` may be. The result is null when no buffer
// can be had from the buffer manager. `outMainShadowMap` is set only if the main light produced a
// shadow texture and the render loop took it over.
RenderTexture* PrePassRenderLoop::RenderLighting(ActiveLights& lights, RenderTexture* target, TextureID depthTextureID,
                                                 RenderTexture* normals, const Vector4f& lightFade,
                                                 const LightingLayers& layers, const MinMaxAABB& receiverBounds,
                                                 RenderTexture*& outMainShadowMap)
{
    outMainShadowMap = nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as quality 0, which turns shadows off for every light.
    const int shadowQuality = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    // The assignment below copies just the culling part into this larger structure. The same
    // object is then passed to each light in turn, whose shadow rendering works on it.
    ShadowCameraData shadowData;
    if (context.m_ShadowCullData != nullptr)
        static_cast<ShadowCullData&>(shadowData) = *context.m_ShadowCullData;

    MinMaxAABB receivers = receiverBounds;
    // Gives flat receivers some thickness: a ground plane at y = 0 becomes -0.01 to 0.01. Empty
    // bounds stay empty, since infinity does not change by a finite amount.
    receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);

    BuiltinShaderMaterial(s_Statics.lightingMaterial, "Hidden/Internal-PrePassLighting", kBuiltinMaterialHideFlags);
    BuiltinShaderMaterial(s_Statics.collectMaterial, "Hidden/Internal-PrePassCollectShadows",
                          kBuiltinMaterialHideFlags);
    LookUpMeshes();
    static const Lumaform::FastPropertyName cameraDepth = Name("_CameraDepthTexture");
    static const Lumaform::FastPropertyName cameraNormals = Name("_CameraNormalsTexture");

    if (Lumaform::g_GlobalProperties != nullptr)
    {
        // The depth texture is published as a global only where depth render textures are
        // supported. Its size comes from the normals buffer, its texel size and UV scale from the
        // target.
        if (gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] &&
            target != nullptr)
            Lumaform::g_GlobalProperties->SetRectTextureID(cameraDepth, depthTextureID, normals->GetDataWidth(),
                                                          normals->GetDataHeight(), target->GetTexelSizeX(),
                                                          target->GetTexelSizeY(), target->GetUVScaleX(),
                                                          target->GetUVScaleY());
        normals->SetGlobalProperty(cameraNormals);
    }

    // Light shapes drawn as lines would light only their edges, so wireframe is off during
    // lighting and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    const DeviceStencilState* noStencil = device.CreateStencilState(GfxStencilState());
    DeviceMVPMatricesState savedMatrices(device);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());

    // Created by the first light that is drawn and then shared by reference. If it is still null
    // after the loops, nothing was lit.
    RenderTexture* lightBuffer = nullptr;
    // With a main light, index 0 is left for last. The shadow matrices and other global values it
    // writes are then not overwritten by another light.
    const size_t first = lights.hasMainLight ? 1 : 0;
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        const ActiveLight& active = lights.lights[i];
        if (!active.isVisibleInPrepass)
            continue;
        RenderLight(active, false, shadowQuality, lightmapsMode, lightBuffer, target, shadowData, receivers, lightFade,
                    layers);
    }
    if (lights.hasMainLight && !lights.lights.empty())
    {
        RenderTexture* shadow = RenderLight(lights.lights[0], true, shadowQuality, lightmapsMode, lightBuffer, target,
                                            shadowData, receivers, lightFade, layers);
        // The texture outlives this call, so the render loop has to take it over as a temporary
        // buffer before the pointer is given out.
        if (shadow != nullptr && AddRenderLoopTempBuffer(context.m_RenderLoop, shadow))
            outMainShadowMap = shadow;
    }

    // The last light may have left shadow keywords on; what is drawn next must not pick up its
    // shader variants.
    SetNoShadowsKeywords();
    static const Lumaform::FastPropertyName lightmapFade = Name("quarn_LightmapFade");
    // The lighting passes rewrote this value for their own use. In lightmap mode 1 the final value
    // is the full fade; in other modes the last two components are fixed at 1.
    SetGlobalVector(lightmapFade, lightmapsMode == 1 ? lightFade : Vector4f(lightFade.x, lightFade.y, 1.0f, 1.0f));
    // Ends the stencil test of the last light, which would otherwise reject pixels in later draws.
    device.SetStencilState(noStencil, 0);

    if (lightBuffer == nullptr)
    {
        // Nothing was lit: a small buffer of the neutral value still feeds the final pass.
        RenderBufferManager* manager = GetRenderBufferManagerPtr();
        lightBuffer = manager != nullptr ? manager->GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0,
                                                                  kRTReadWriteLinear, 1)
                                         : nullptr;
        if (lightBuffer != nullptr)
        {
            lightBuffer->SetFilterMode(kTexFilterNearest);
            RenderTexture::SetActive(lightBuffer);
            ClearLightBuffer(device, context.m_Camera->GetUsingHDR());
            if (target != nullptr)
                device.IgnoreNextUnresolveOnRS(target->GetDepthSurfaceHandle());
        }
    }
    device.SetWireframe(wireframe);
    return lightBuffer;
}

// Draws one light in a fixed order: light buffer, light values, shadow map, stencil mark, lighting
// passes. Shadow rendering changes target, matrices and keywords, so it comes before the drawing
// and restores what the drawing needs. Returns the shadow texture for the main light and null for
// others.
RenderTexture* PrePassRenderLoop::RenderLight(const ActiveLight& active, bool mainLight, int shadowQuality,
                                              int lightmapsMode, RenderTexture*& lightBuffer, RenderTexture* target,
                                              ShadowCameraData& shadowData, const MinMaxAABB& receiverBounds,
                                              const Vector4f& lightFade, const LightingLayers& layers)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    Camera& camera = *context.m_Camera;
    const Light& light = *active.light;
    const bool hdr = camera.GetUsingHDR();
    const Matrix4x4f lightMatrix = LightToWorldNoScale(light);
    const Vector3f position = lightMatrix.GetPosition();
    const Vector3f direction = lightMatrix.GetAxisZ();

    // Only the first light creates and clears the buffer. Later ones add to it, so it must not be
    // cleared again.
    if (lightBuffer == nullptr)
    {
        RenderBufferManager* manager = GetRenderBufferManagerPtr();
        const int format = hdr ? device.GetDefaultHDRRTFormat() : int(kRTFormatARGB32);
        lightBuffer = manager != nullptr
                          ? manager->GetTempBuffer(-1, -1, kDepthFormatNone, format, 0, kRTReadWriteLinear, 1)
                          : nullptr;
        // The light is skipped. Since the reference stays null, the next light tries again.
        if (lightBuffer == nullptr)
            return nullptr;
        lightBuffer->SetFilterMode(kTexFilterNearest);
        lightBuffer->Create();
        RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
        // The target's depth surface is bound beside the light buffer, so light shapes can be
        // tested against the scene's depth and stencil without copying either.
        RenderTexture::SetActive(1, &color, target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle(),
                                 lightBuffer, 0, kCubeFaceUnknown, 4u);
        ClearLightBuffer(device, hdr);
    }

    light.SetLightKeyword();
    ColorRGBAf color = light.GetColor();
    // The colour is converted before the intensity is applied, so the intensity scales linear
    // values.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    // The intensity counts double: 0.5 leaves the colour as it is, and 1 turns a component of 0.8
    // into 1.6.
    const float scale = light.GetIntensity() * 2.0f;
    const Vector4f lightColor(color.r * scale, color.g * scale, color.b * scale, color.a * scale);

    static const Lumaform::FastPropertyName lightMatrix0 = Name("_LightMatrix0");
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f textureMatrix;
    switch (active.lightType)
    {
    case kLightDirectional:
    {
        // Applied from right to left: world to light space, division by the cookie size, then a
        // shift of a half that puts the light's axis at the texture's centre. With cookie size 10,
        // a point 5 units along the light's x axis gets 0.5 + 0.5 = 1. The zero scale drops the
        // depth along the light.
        Matrix4x4f t, s, ts;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        s.SetScale(Vector3f(1.0f / light.GetCookieSize(), 1.0f / light.GetCookieSize(), 0.0f));
        MultiplyMatrices4x4(&t, &s, &ts);
        MultiplyMatrices4x4(&ts, &worldToLight, &textureMatrix);
        SetGlobalMatrix(lightMatrix0, textureMatrix);
        break;
    }
    case kLightPoint: SetGlobalMatrix(lightMatrix0, worldToLight); break;
    case kLightSpot:
    {
        // Applied from right to left: world to light space, mirror and halve x and y, project
        // through the cone, shift by half. The shift comes after the projection, so it is
        // multiplied by w and survives the divide: a point on the axis has x = 0 and ends at 0.5w
        // / w = 0.5, the cookie's centre.
        Matrix4x4f t, p, s, tp, tps;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        p.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        s.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        MultiplyMatrices4x4(&t, &p, &tp);
        MultiplyMatrices4x4(&tp, &s, &tps);
        MultiplyMatrices4x4(&tps, &worldToLight, &textureMatrix);
        SetGlobalMatrix(lightMatrix0, textureMatrix);
        break;
    }
    default: break;
    }

    Quarn::Material* material = s_Statics.lightingMaterial;
    static const Lumaform::FastPropertyName lightTexture0 = Name("_LightTexture0");
    static const Lumaform::FastPropertyName lightTextureB0 = Name("_LightTextureB0");
    if (material != nullptr)
    {
        // A spot light without its own cookie falls back to the default one of the render
        // settings, when there are any.
        Texture* cookie = light.GetCookie();
        if (cookie == nullptr && active.lightType == kLightSpot)
            if (const RenderSettings* settings = GetRenderSettingsPtr())
                cookie = settings->GetDefaultSpotCookie();
        if (cookie != nullptr)
            material->SetTexture(lightTexture0, cookie);
        material->SetTexture(lightTextureB0, builtintex::GetAttenuationTexture());
    }

    // A local light without its volume mesh is drawn as a screen rectangle too.
    const bool drawAsQuad = active.lightType == kLightDirectional || (active.intersectsNear && active.intersectsFar) ||
                            LightVolumeMesh(active) == nullptr;
    // The shader has to know which shape is drawn: the rectangle's normals hold camera rays, while
    // a volume mesh has none to offer.
    static const Lumaform::FastPropertyName lightAsQuad = Name("_LightAsQuad");
    static const Lumaform::FastPropertyName lightPos = Name("_LightPos");
    static const Lumaform::FastPropertyName lightDir = Name("_LightDir");
    static const Lumaform::FastPropertyName lightColorName = Name("_LightColor");
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetFloat(lightAsQuad, drawAsQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();
    // The inverse squared range goes in w, so squared distance times w reaches 1 at the edge of
    // the light. Range 10 gives 0.01, and a point 10 units away gives 100 * 0.01 = 1.
    SetGlobalVector(lightPos, Vector4f(position.x, position.y, position.z, 1.0f / (range * range)));
    SetGlobalVector(lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetGlobalVector(lightColorName, lightColor);

    // A shadowed light without a map draws unshadowed.
    RenderTexture* shadowTexture = nullptr;
    // Written as a negated comparison so that a NaN counts as empty too. Without receivers there
    // is nothing to cast shadows on, and no map is rendered.
    const bool boundsEmpty = !(receiverBounds.m_Min.x <= receiverBounds.m_Max.x);
    const ShadowDeviceSupport support = GetShadowDeviceSupport();
    static const Lumaform::FastPropertyName lightShadowData = Name("_LightShadowData");
    const float shadowStrength = light.GetShadowSettings().m_Strength;
    if (active.shadowedLight != nullptr && !boundsEmpty && shadowQuality != 0 && BuildAllowsShadows(active.lightType))
    {
        const int shadowType = light.GetShadows();
        // Quality 1 lowers every shadow type to 1: type 2 becomes 1, and type 0 stays 0. At higher
        // quality the light's own type is kept.
        const int effectiveType = shadowQuality == 1 && shadowType != 0 ? 1 : shadowType;
        // The light pass asks for soft shadows whenever the build has them; only the blur of
        // screen shadows depends on the device and quality level too.
        const bool softShadows = BuildAllowsSoftShadows();
        SetShadowsKeywords(active.lightType, effectiveType, false, softShadows, support);
        device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
        // The previous light's stencil test is still set here and would reject shadow casters, so
        // a default state replaces it before the map is rendered.
        device.SetStencilState(device.CreateStencilState(GfxStencilState()), 0);
        // The light buffer already holds earlier lights and is bound again below without a clear;
        // the device is told to expect that its contents are reloaded.
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
        Matrix4x4f shadowMatrices[4];
        RenderTexture* map = RenderShadowMaps(shadowData, active, receiverBounds, shadowMatrices);
        if (map == nullptr)
            SetNoShadowsKeywords();
        else
        {
            // The first component is the light that remains in full shadow: strength 0.8 leaves
            // 0.2. It is set here for the shadow collection below, and the lighting passes write
            // it again with their fade values.
            SetGlobalVector(lightShadowData, Vector4f(1.0f - shadowStrength, 0.0f, 0.0f, 0.0f));
            static const Lumaform::FastPropertyName world2Shadow = Name("_World2Shadow");
            // A spot or point light needs just the first matrix. A directional light goes on to
            // hand over all four, one for each cascade.
            SetGlobalMatrix(world2Shadow, shadowMatrices[0]);
            shadowTexture = map;
            if (active.lightType == kLightDirectional)
            {
                SetCascadedShadowShaderParams(shadowMatrices, shadowData.splitDistances, shadowData.splitSpheres);
                // The lighting pass does not read the cascade map itself, so no texture counts as
                // ready until the shadows have been collected on screen.
                shadowTexture = nullptr;
                Quarn::Material* collect = s_Statics.collectMaterial;
                RenderBufferManager* manager = GetRenderBufferManagerPtr();
                RenderTexture* collected =
                    collect != nullptr && manager != nullptr
                        ? manager->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1)
                        : nullptr;
                if (collected != nullptr)
                {
                    // Collecting samples the cascade map directly, so the third argument is false
                    // here. It is true in the call after the collection, when the lighting pass
                    // reads the collected screen texture instead.
                    SetShadowsKeywords(kLightDirectional, effectiveType, false, false, support);
                    RenderTexture::SetActive(collected);
                    // White means unshadowed, so any pixel the collection does not write stays
                    // fully lit.
                    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                    device.Clear(kClearColor, white, 1.0f, 0);
                    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
                    static const Lumaform::FastPropertyName shadowMapTexture = Name("_ShadowMapTexture");
                    // The map has to be on the material before SetPass, which applies the
                    // material's properties for the draw that follows.
                    collect->SetTexture(shadowMapTexture, map);
                    collect->SetPass(0);
                    // The far-plane points go in camera space: the collection shader scales them
                    // by linear depth and reaches world space through _CameraToWorld. (In the
                    // light's space they could not be brought back to world positions.)
                    const Matrix4x4f& worldToView = camera.GetWorldToCameraMatrix();
                    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    device.ImmediateBegin(kPrimitiveQuads);
                    for (const auto& corner : uv)
                    {
                        // Each corner is taken to the far plane in world space and then into
                        // camera space, giving a ray that ends at full depth. A pixel at half the
                        // far distance lies halfway along its ray.
                        const Vector3f far =
                            camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar()));
                        const Vector3f normal = worldToView.MultiplyPoint3(far);
                        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
                        device.ImmediateNormal(normal.x, normal.y, normal.z);
                        device.ImmediateVertex(corner[0], corner[1], 0.1f);
                    }
                    device.ImmediateEnd();
                    shadowTexture = collected;
                }
                // The cascade map is not needed once the quad has been drawn. It goes back to the
                // pool here for the main light too, which keeps the collected or blurred texture
                // instead.
                if (manager != nullptr)
                    manager->ReleaseTempBuffer(map);
                SetShadowsKeywords(kLightDirectional, effectiveType, true, softShadows, support);
                // Blurring needs a collected texture, soft shadows on the light and quality level,
                // and a device that allows them; otherwise the collected texture is used as it is.
                if (collected != nullptr && effectiveType == 2 && GetSoftShadowsEnabled())
                    shadowTexture = BlurScreenShadowMap(collected, camera.GetFar(), light.GetShadowSettings().m_Softness,
                                                        light.GetShadowSettings().m_SoftnessFade);
            }
            if (shadowTexture != nullptr)
            {
                // Four sample offsets, half a texel away along each diagonal. They depend on the
                // size of the texture finally sampled, so they are set after collecting and
                // blurring: a width of 1024 gives 0.5 / 1024, about 0.00049.
                const float w = float(shadowTexture->GetDataWidth()), h = float(shadowTexture->GetDataHeight());
                static const Lumaform::FastPropertyName offsets[4] = {Name("_ShadowOffsets0"), Name("_ShadowOffsets1"),
                                                                      Name("_ShadowOffsets2"), Name("_ShadowOffsets3")};
                SetGlobalVector(offsets[0], Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
                SetGlobalVector(offsets[1], Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
                SetGlobalVector(offsets[2], Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
                SetGlobalVector(offsets[3], Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
                static const Lumaform::FastPropertyName shadowMapTexture = Name("_ShadowMapTexture");
                if (material != nullptr)
                    material->SetTexture(shadowMapTexture, shadowTexture);
            }
            // Shadow rendering left other targets bound. The light buffer returns with the scene's
            // depth and is not cleared, which keeps the lights drawn before.
            RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color,
                                     target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle(),
                                     lightBuffer);
        }
        // Shadow rendering and the collection quad replaced the camera's matrices. Both are put
        // back before the clipping-plane values are set and the light volume is drawn.
        device.SetProjectionMatrix(camera.GetProjectionMatrix());
        device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
        SetClippingPlaneShaderProps(device);
        device.SetNormalizationBackface(kNormalizationDisabled, false);
    }
    else
        SetNoShadowsKeywords();

    // Lighting layers this light leaves out.
    int excluded = 0;
    // A full mask excludes nothing, so the loop is skipped. Otherwise each layer missing from the
    // mask adds its stencil bit, and -1 marks a layer without one. If layer 8 is missing and maps
    // to stencil bit 2, `excluded` gains 1 << 2 = 4.
    if (light.GetCullingMask() != 0xFFFFFFFFu)
        for (int layer = 0; layer < 32; ++layer)
            if ((light.GetCullingMask() & (1u << layer)) == 0 && layers.layerToStencil[layer] != -1)
                excluded |= 1 << layers.layerToStencil[layer];

    int passCount = 1;
    // By default one pass lights every pixel with bit 0x80 set, whatever its 0x40 and 0x20 bits
    // say.
    int references[2] = {0x80, 0x80};
    int readMasks[2] = {0x80, 0x80};
    const int lightmapping = active.lightmappingForRender;
    if (lightmapping != 0)
    {
        // With lightmapping the two passes cover separate pixels. The first needs both bits of
        // 0xC0; the second needs 0x80 with 0x40 and 0x20 clear. A stencil value of 0xC0 passes the
        // first test only, 0x80 the second only, and 0xA0 neither, so no pixel is lit twice by one
        // light.
        references[0] = readMasks[0] = 0xC0;
        references[1] = 0x80;
        readMasks[1] = 0xE0;
        // The second pass is drawn for lightmapping value 2, or for any other non-zero value in
        // lightmap mode 1.
        passCount = lightmapping == 2 || lightmapsMode == 1 ? 2 : 1;
    }
    // The excluded bits join the masks but not the references, so they must be clear for a pixel
    // to pass. With `excluded` 4 the mask is 0x84 and the reference 0x80: a pixel of 0x84 fails,
    // one of 0x80 is lit.
    for (int& mask : readMasks)
        mask |= excluded;

    // Without the lighting shader nothing is drawn: the buffer keeps its cleared value.
    if (material == nullptr)
        return ReleaseUnlessMain(shadowTexture, mainLight);

    // Marking needs a closed volume, so one cut by the near or far plane does not qualify. Lights
    // with lightmapping are left out as well: they can take two passes, and the first would clear
    // the mark the second needs.
    const bool localLight = active.lightType == kLightSpot || active.lightType == kLightPoint;
    const bool volumeMarked = localLight && !drawAsQuad && !active.intersectsNear && !active.intersectsFar &&
                              lightmapping == 0;
    if (volumeMarked)
    {
        // Mark the pixels inside the volume in the scratch bit: back faces in front of the surface
        // and front faces behind it toggle it, so only enclosed pixels end up set.
        if (Quarn::Material* marker = Quarn::Material::GetDefault())
            marker->SetPass(0);
        // The marking draw changes the stencil alone, so colour writes are turned off.
        GfxBlendState blend;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        // Both face kinds have to be drawn, since the mark comes from how many of them lie behind
        // the surface.
        device.SetRasterState(RasterState(device, kCullOff));
        // A face behind the surface fails this test and flips the bit. A surface inside the volume
        // has only the back face behind it: one flip, bit set. A surface in front of the volume
        // has both behind it: two flips, bit clear. A surface beyond the volume has neither, and
        // the bit stays clear.
        device.SetDepthState(DepthState(device, kFuncLEqual));
        // The write mask 0x10 limits the flip to the scratch bit, so the classes and layer bits in
        // the other positions survive for the lighting test.
        device.SetStencilState(StencilState(device, 0xFF, 0x10, excluded != 0 ? kFuncNotEqual : kFuncAlways,
                                            kStencilOpKeep, kStencilOpKeep, kStencilOpInvert),
                               excluded | 0xC0);
        RenderLightGeom(context, active, position, lightMatrix, drawAsQuad);
    }

    static const Lumaform::FastPropertyName lightmapFade = Name("quarn_LightmapFade");
    for (int pass = 0; pass < passCount; ++pass)
    {
        // The two passes place the last two fade components differently: the first gives them to
        // the shadow data and zeroes them in the lightmap fade, the second does the reverse. These
        // values must be set before SetPass.
        if (lightmapping == 0 || pass == 0)
        {
            SetGlobalVector(lightmapFade, Vector4f(lightFade.x, lightFade.y, 0.0f, 0.0f));
            SetGlobalVector(lightShadowData, Vector4f(1.0f - shadowStrength, lightFade.y, lightFade.z, lightFade.w));
        }
        else
        {
            SetGlobalVector(lightmapFade, lightFade);
            SetGlobalVector(lightShadowData, Vector4f(1.0f - shadowStrength, lightFade.y, 0.0f, 0.0f));
        }
        // Makes sure the property sheet exists, because GetProperties is dereferenced on the next
        // line.
        material->GetPropertiesBuilt();
        // A strongly negative bias keeps cookie sampling on the detailed mip levels. It is set
        // before SetPass so that this draw uses it.
        if (Lumaform::TexEnv* texEnv = material->GetProperties()->GetTexEnv(lightTexture0))
            texEnv->TextureMipBiasChanged(-8.0f);
        // The second shader pass is for HDR and matches the buffer's clear value of 0. The first
        // serves everything else, including a material that has one pass only. The stencil, raster
        // and depth states follow this call, so they replace those of the pass.
        material->SetPass(material->GetPassCount() >= 2 && hdr ? 1 : 0);

        // A marked light also requires the scratch bit: an enclosed pixel of 0x90 matches mask
        // 0x90 and reference 0x90. Every outcome writes zero through mask 0x10, so that pixel goes
        // back to 0x80 and the next light starts with the bit clear.
        if (volumeMarked)
            device.SetStencilState(StencilState(device, readMasks[pass] | 0x10, 0x10, kFuncEqual, kStencilOpZero,
                                                kStencilOpZero, kStencilOpZero),
                                   references[pass] | 0x10);
        else
            device.SetStencilState(StencilState(device, readMasks[pass], 0xFF, kFuncEqual, kStencilOpKeep,
                                                kStencilOpKeep, kStencilOpKeep),
                                   references[pass]);
        // When the near plane cuts the volume, its front faces may be clipped away or behind the
        // camera. The back faces are drawn instead, and the reversed depth test keeps the pixels
        // whose surface lies in front of them.
        if (active.intersectsNear && !active.intersectsFar && localLight && !drawAsQuad)
        {
            device.SetRasterState(RasterState(device, kCullFront));
            device.SetDepthState(DepthState(device, kFuncGreater));
        }
        else
        {
            // In the other cases the front faces are drawn where they are not hidden by the scene.
            // This also serves a volume cut by the far plane, whose back faces may be missing, and
            // the screen rectangle.
            device.SetRasterState(RasterState(device, kCullBack));
            device.SetDepthState(DepthState(device, kFuncLEqual));
        }
        RenderLightGeom(context, active, position, lightMatrix, drawAsQuad);
    }

    // The passes above sample the shadow texture, so it can go back to the pool only now.
    return ReleaseUnlessMain(shadowTexture, mainLight);
}
