/*
 * Turns a light's shadow map into a screen-space shadow texture by drawing the visible receivers
 * with their shadow collector passes, then blurs it for soft shadows. CollectShadows drives the
 * work: it has the receivers sorted into compact records, binds a temporary target, publishes the
 * light and cascade values through the two Set functions, draws the records in batches and passes
 * the result to BlurScreenShadowMap. Temporary buffers change hands on the way: the shadow map is
 * given back after collection, and a successful blur gives back its input and returns another
 * texture. Parameter indices and blur materials persist between calls.
 */
#include "Runtime/Camera/ScreenSpaceShadows.h"

#include <algorithm>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Receivers up to this count sort their collector records on the stack.
enum { kStackCollectorRecords = 165 };
enum { kClearColor = 1, kClearAll = 7 };

Lumaform::FastPropertyName PropertyName(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

// Made once: the indices of the shadow built-ins and the property names the blur sets.
struct ShadowParamIndices
{
    int world2Shadow[4];
    int lightPositionRange, lightmapFade, lightShadowData, fadeCenterAndType, offsets0;
    int splitsNear, splitsFar, splitSpheres0, splitSqRadii;

    ShadowParamIndices()
    {
        const char* const matrices[4] = {"_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3"};
        for (int i = 0; i < 4; ++i)
            world2Shadow[i] = GetBuiltinMatrixParamIndex(matrices[i]);
        lightPositionRange = GetBuiltinVectorParamIndex("_LightPositionRange");
        lightmapFade = GetBuiltinVectorParamIndex("quarn_LightmapFade");
        lightShadowData = GetBuiltinVectorParamIndex("_LightShadowData");
        fadeCenterAndType = GetBuiltinVectorParamIndex("quarn_ShadowFadeCenterAndType");
        // The four offsets, the split vectors and the spheres are consecutive built-ins.
        offsets0 = GetBuiltinVectorParamIndex("_ShadowOffsets0");
        splitsNear = GetBuiltinVectorParamIndex("_LightSplitsNear");
        splitsFar = GetBuiltinVectorParamIndex("_LightSplitsFar");
        splitSpheres0 = GetBuiltinVectorParamIndex("quarn_ShadowSplitSpheres0");
        splitSqRadii = GetBuiltinVectorParamIndex("quarn_ShadowSplitSqRadii");
    }
};

// Built on the first call rather than at program start, so the name lookups wait until something
// actually sets shadow parameters.
const ShadowParamIndices& Indices()
{
    static const ShadowParamIndices indices;
    return indices;
}

// Blur taps in units of the kernel size, each coordinate between -1 and 1. BlurScreenShadowMap
// scales them by sx and sy into texture coordinates, one tap per _BlurOffsets property.
const float kBlurOffsets[8][2] = {
    {-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f}, {0.599230f, -0.881100f},
    {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},  {0.954100f, -0.130284f}, {-0.455428f, 0.317178f},
};

// The blur material of that shader name, made on first use and kept; null while the shader is
// missing. Kept by id: after an engine restart the id may name another object.
Quarn::Material* GetBlurMaterial(const char* shaderName, int& materialID)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Quarn::Material* material = dynamic_pptr_cast<Quarn::Material>(Object::IDToPointerNoThreadCheck(materialID));
    // The cast above turns away an object that is not a material, and this check turns away a
    // material that uses another shader. In both cases a new material is made and its id replaces
    // the old one.
    if (material != nullptr && material->GetShader() == shader)
        return material;
    material = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
    materialID = material->GetInstanceID();
    return material;
}

int gBlurMaterialID = 0;
int gRotatedBlurMaterialID = 0;
bool gReportedNoBlurShader = false;

// The missing blur is named once per engine run.
void ResetBlurReport() { gReportedNoBlurShader = false; }
// Only the cleanup callback is given, so the flag is cleared when the engine shuts down and a
// later run in the same process can report again.
RegisterRuntimeInitializeAndCleanup s_BlurReportCallbacks(nullptr, ResetBlurReport);

void ReleaseTemporary(RenderTexture* texture)
{
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(texture);
}

} // namespace

// Publishes what depends on the light and on the first shadow matrix;
// SetCascadedShadowShaderParams adds matrices 1 to 3. A null shadowMap is allowed: the texture and
// the sampling offsets then keep their earlier values.
void SetLightShadowProps(const Camera& camera, const Light& light, Texture* shadowMap, const Matrix4x4f& worldToShadow,
                         bool dualLightmapsInForward)
{
    static const Lumaform::FastPropertyName shadowMapTexture = PropertyName("_ShadowMapTexture");
    const ShadowParamIndices& indices = Indices();
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    params.SetMatrixParam(indices.world2Shadow[0], worldToShadow);
    if (shadowMap != nullptr && Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetTexture(shadowMapTexture, shadowMap);

    if (light.GetType() == kLightPoint)
    {
        const Vector3f& position = light.GetWorldPosition();
        // The fourth component is the reciprocal of the range, so a range of 10 is passed as 0.1
        // and a shader can normalise a distance by multiplying.
        params.SetVectorParam(indices.lightPositionRange,
                              Vector4f(position.x, position.y, position.z, 1.0f / light.GetRange()));
    }

    Vector4f fade, center;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, center);
    // Sent before z and w are cleared: with dual lightmaps only the copy in lightShadowData loses
    // them, while lightmapFade keeps the full values. Swapping the two steps would strip both.
    params.SetVectorParam(indices.lightmapFade, fade);
    if (dualLightmapsInForward)
        fade.z = fade.w = 0.0f;
    params.SetVectorParam(indices.lightShadowData, fade);
    params.SetVectorParam(indices.fadeCenterAndType, center);

    if (shadowMap == nullptr)
        return;
    // Half a texel in texture coordinates; a map 1024 wide gives about 0.00049. The four offsets
    // below combine both signs of ox and oy, so they name the corners of a one-texel square around
    // the sample point.
    const float ox = 0.5f / float(shadowMap->GetGLWidth());
    const float oy = 0.5f / float(shadowMap->GetGLHeight());
    params.SetVectorParam(indices.offsets0 + 0, Vector4f(-ox, -oy, 0.0f, 0.0f));
    params.SetVectorParam(indices.offsets0 + 1, Vector4f(ox, -oy, 0.0f, 0.0f));
    params.SetVectorParam(indices.offsets0 + 2, Vector4f(-ox, oy, 0.0f, 0.0f));
    params.SetVectorParam(indices.offsets0 + 3, Vector4f(ox, oy, 0.0f, 0.0f));
}

// Expects four matrices, five split distances and four spheres. The array sizes are not checked,
// so a light with fewer cascades must still supply full arrays.
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* splitDistances, const Vector4f* splitSpheres)
{
    const ShadowParamIndices& indices = Indices();
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    // Starts at 1 because matrix 0 is set by SetLightShadowProps; both functions have to run
    // before a cascaded light is drawn.
    for (int i = 1; i < 4; ++i)
        params.SetMatrixParam(indices.world2Shadow[i], matrices[i]);
    // Five distances bound four splits, so the near and far vectors are the same list shifted by
    // one. With distances 0, 10, 25, 50 and 100, the second split has near 10 and far 25.
    params.SetVectorParam(indices.splitsNear, Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    params.SetVectorParam(indices.splitsFar, Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        params.SetVectorParam(indices.splitSpheres0 + i, splitSpheres[i]);
    // The w components of the four spheres are repeated in one vector, so a shader can test all
    // four splits with a single vector comparison.
    params.SetVectorParam(indices.splitSqRadii,
                          Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

// Takes over the passed texture. On success that texture has gone back to the pool and a different
// one is returned; on any failure the input itself comes back, unblurred. The caller must
// therefore continue with the returned pointer and drop the one it passed. farPlane is a divisor
// and must not be zero.
RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, float farPlane, float softness, float softnessFade)
{
    static const Lumaform::FastPropertyName blurParams = PropertyName("quarn_ShadowBlurParams");
    static const Lumaform::FastPropertyName mainTex = PropertyName("_MainTex");
    static const Lumaform::FastPropertyName offsetNames[8] = {
        PropertyName("_BlurOffsets0"), PropertyName("_BlurOffsets1"), PropertyName("_BlurOffsets2"),
        PropertyName("_BlurOffsets3"), PropertyName("_BlurOffsets4"), PropertyName("_BlurOffsets5"),
        PropertyName("_BlurOffsets6"), PropertyName("_BlurOffsets7")};

    // Looked up before anything changes: without a blur shader the collected texture stays usable.
    Quarn::Material* plain = GetBlurMaterial("Hidden/Shadow-ScreenBlur", gBlurMaterialID);
    Quarn::Material* rotated = GetBlurMaterial("Hidden/Shadow-ScreenBlurRotated", gRotatedBlurMaterialID);
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (screenShadowMap == nullptr || manager == nullptr)
        return screenShadowMap;
    // The rotated kernel when it runs here, else the plain one; an unsupported rotated shader
    // cannot stand in for a missing plain one.
    const bool useRotated = rotated != nullptr && rotated->GetShader()->IsSupported();
    Quarn::Material* material = useRotated ? rotated : plain;
    if (material == nullptr)
    {
        if (!gReportedNoBlurShader)
            ErrorString("Soft shadows: neither \"Hidden/Shadow-ScreenBlur\" nor a supported \"Hidden/Shadow-ScreenBlurRotated\" "
                        "was found; the shadows stay hard.");
        gReportedNoBlurShader = true;
        return screenShadowMap;
    }

    // Both values are divided by the far distance, which expresses them as fractions of the view
    // depth. A far plane of 1000 with a softnessFade of 1 gives 0.0002 and 0.004.
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetVector(blurParams, 0.2f / farPlane, 4.0f * softnessFade / farPlane, 0.0f, 0.0f);
    // With nearest filtering each tap reads one collected texel as stored, not a mix with its
    // neighbours.
    screenShadowMap->SetFilterMode(kTexFilterNearest);

    // Asks for the same size and colour format as the collected map, but no depth buffer, since a
    // single full-screen quad needs none.
    RenderTexture* blurred = manager->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (blurred == nullptr)
        return screenShadowMap;
    RenderTexture::SetActive(blurred, 0, kCubeFaceUnknown, 12);
    GfxDevice& device = GetGfxDevice();
    // In wireframe mode the quad would be drawn as lines and leave most of the target at the clear
    // colour. The previous setting is put back before returning.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    const Rectf& window = GetRenderManager().GetWindowRect();
    if (useRotated)
        softness *= 0.8f;
    // Grows the kernel with the window's pixel count, (W / 640) * (H / 480), between 1 and 2.
    const float screenFactor = std::min(std::max(window.width * 0.0015625f * window.height * 0.0020833334f, 1.0f), 2.0f);
    // Texel size turns the kernel from texels into texture coordinates, separately per axis so
    // that it stays round on a non-square target. For an 800 by 600 window the factor is 1.25 *
    // 1.25 = 1.5625; at 1920 by 1080 the product of 6.75 is cut to 2.
    const float sx = softness * screenFactor * screenShadowMap->GetTexelSizeX();
    const float sy = softness * screenFactor * screenShadowMap->GetTexelSizeY();

    {
        // The enclosing braces limit the life of this object, so the full-screen projection loaded
        // below is undone before the function goes on.
        DeviceMVPMatricesState savedMatrices(device);
        const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device.Clear(kClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        for (int i = 0; i < 8; ++i)
            material->SetColor(offsetNames[i], ColorRGBAf(kBlurOffsets[i][0] * sx, kBlurOffsets[i][1] * sy, 0.0f, 0.0f));
        material->SetTexture(mainTex, screenShadowMap);
        // Comes after the offsets and the source texture are set, so that the pass is set up with
        // this call's values and not those of an earlier blur.
        material->SetPass(0);

        device.ImmediateBegin(kPrimitiveQuads);
        // The corners serve as both position and texture coordinate, so each target pixel is
        // centred on the same place in the collected map.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }
    // Given back only after the quad that samples it has been submitted; released earlier, the
    // pool could hand it out while it is still the blur's source.
    manager->ReleaseTempBuffer(screenShadowMap);
    device.SetWireframe(wireframe);
    return blurred;
}

// Fills `out` with one record per drawable receiver, sorts them and answers how many there are.
// `out` needs room for every entry of m_ReceiverObjects, because nothing here checks its size; the
// answer can be smaller, or zero.
int ForwardShaderRenderLoop::SortShadowCollectorsCompact(CompactShadowCollectorSortData* out)
{
    const RenderObjectDataContainer& objects = *m_Objects;
    const Matrix4x4f& worldToClip = m_Context->m_Camera->GetWorldToClipMatrix();
    int count = 0;
    for (int roIndex : m_ReceiverObjects)
    {
        const RenderObjectData& ro = objects[size_t(roIndex)];
        // Receivers that cannot be drawn with a collector pass are dropped here, which is why
        // CollectShadows uses the shader and material of a record without testing them.
        if (ro.shader == nullptr || ro.shader->GetShadowCollectorPass() == nullptr || ro.material == nullptr)
            continue;
        BaseRenderer& renderer = *ro.visibleNode->renderer;
        // Refreshes a dirty placement before the bounds are read.
        renderer.GetTransformInfo();
        const Vector3f center = ro.visibleNode->worldAABB.GetCenter();
        const float w = worldToClip.Get(3, 0) * center.x + worldToClip.Get(3, 1) * center.y +
                        worldToClip.Get(3, 2) * center.z + worldToClip.Get(3, 3);
        // Only the z and w rows of the matrix are needed: z divided by w is the projected depth of
        // the centre of the bounds.
        const float z = (worldToClip.Get(2, 0) * center.x + worldToClip.Get(2, 1) * center.y +
                         worldToClip.Get(2, 2) * center.z + worldToClip.Get(2, 3)) / w;
        // Done before the hash is taken below, so the hash is not asked of a material without a
        // property sheet.
        if (ro.material->GetProperties() == nullptr)
            ro.material->BuildProperties();
        // A NaN depth (a degenerate projection) counts as in front.
        const uint32_t depthBits = z > 1.0f ? uint32_t(kCollectorDepthBits)
                                            : uint32_t(std::max(z, 0.0f) * 16383.0f) & kCollectorDepthBits;
        CompactShadowCollectorSortData& record = out[count++];
        // The mesh id sits above bit 16, the transform type in bits 14 and 15 and the depth in the
        // 14 bits below. Mesh 5, type 1 and depth 0.5 give 0x50000 + 0x4000 + 0x1FFF = 0x55FFF.
        // Keeping depth lowest lets CollectShadows mask it off and compare only what matters for
        // batching.
        record.key = renderer.GetMeshIDSmall() << 16 | (uint32_t(ro.visibleNode->transformType) & 3u) << 14 | depthBits;
        record.materialHash = ro.material->GetShadowCollectorHash();
        record.roIndex = roIndex;
    }
    // CollectShadows compares each record only with the one before it, so batches form only where
    // equal meshes and materials end up side by side.
    std::sort(out, out + count, CompactShadowCollectorKeySorter());
    return count;
}

// Takes over shadowMap and returns a temporary buffer that the caller then holds. The result is
// null when there is no buffer manager or no target could be had; in the latter case nothing is
// drawn, but the shadow map and the records are still released.
RenderTexture* ForwardShaderRenderLoop::CollectShadows(RenderTexture* shadowMap, const Light& light,
                                                       const Matrix4x4f* shadowMatrices, const float* splitDistances,
                                                       const Vector4f* splitSpheres, bool enableSoftShadows,
                                                       bool useDualInForward, bool clearCamera)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    Camera& camera = *m_Context->m_Camera;
    if (manager == nullptr)
        return nullptr;

    alignas(16) CompactShadowCollectorSortData onStack[kStackCollectorRecords];
    const size_t receiverCount = m_ReceiverObjects.size();
    CompactShadowCollectorSortData* records = onStack;
    // Sized for all receivers, since the sort may keep every one. Exactly 165 still fit on the
    // stack; from 166 on the records come from the temporary heap and must be freed at the end.
    if (receiverCount > kStackCollectorRecords)
        records = static_cast<CompactShadowCollectorSortData*>(
            QUARN_MALLOC_ALIGNED(kMemTempAlloc, receiverCount * sizeof(CompactShadowCollectorSortData), 16));
    const int count = SortShadowCollectorsCompact(records);

    RenderTexture* target = camera.GetTargetTexture();
    // The camera's depth buffer can be paired with the collected texture only if it exists and is
    // not multisampled, as the colour buffer has one sample per pixel. When the camera has no
    // target texture, the collected texture gets its own 24-bit depth.
    const bool reuseDepth = target != nullptr && target->GetDepthFormat() != kDepthFormatNone && target->GetAntiAliasing() <= 1;
    if (reuseDepth && !target->IsCreated())
        target->Create();

    RenderTexture* screenShadowMap = manager->GetTempBuffer(-1, -1, reuseDepth ? kDepthFormatNone : kDepthFormat24,
                                                            kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    GfxDevice& device = GetGfxDevice();
    if (screenShadowMap != nullptr)
    {
        if (reuseDepth)
        {
            // Surface handles are fetched directly below, so the texture has to be created first.
            if (!screenShadowMap->IsCreated())
                screenShadowMap->Create();
            RenderSurfaceHandle color = screenShadowMap->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), screenShadowMap);
        }
        else
            RenderTexture::SetActive(screenShadowMap);

        // White stands for unshadowed, so pixels that no receiver covers stay fully lit.
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        // The camera's depth must survive when the receivers are to be tested against it. It is
        // cleared too when clearCamera is set, and a depth buffer of the texture's own always
        // starts cleared.
        const bool colorOnly = reuseDepth && !clearCamera;
        device.Clear(colorOnly ? kClearColor : kClearAll, white, 1.0f, 0);
        if (colorOnly)
            device.IgnoreNextUnresolveOnCurrentRenderTarget();

        camera.SetupRender(0);
        SetLightShadowProps(camera, light, shadowMap, shadowMatrices[0], useDualInForward);
        SetCascadedShadowShaderParams(shadowMatrices, splitDistances, splitSpheres);
        light.SetPropsToLumaform(1.0f);
        device.SetViewMatrix(m_Context->m_CurCameraMatrix.GetPtr());
        device.SetInverseScale(1.0f);
        m_BatchRenderer.Flush();

        if (count > 0)
        {
            const RenderObjectDataContainer& objects = *m_Objects;
            // A negative index means not set. The object's entry in m_ObjectsCold wins, then the
            // object's own index, then the shader's active subshader. The size test is needed
            // because m_ObjectsCold may hold fewer entries than the object list.
            const auto subShaderOf = [&](int roIndex) {
                const RenderObjectData& ro = objects[size_t(roIndex)];
                if (size_t(roIndex) < m_ObjectsCold.size() && m_ObjectsCold[size_t(roIndex)].subShaderIndex >= 0)
                    return int(m_ObjectsCold[size_t(roIndex)].subShaderIndex);
                return ro.subShaderIndex >= 0 ? int(ro.subShaderIndex) : ro.shader->GetActiveSubShaderIndex();
            };
            const RenderObjectData& first = objects[size_t(records[0].roIndex)];
            // The first record's pass is set before the loop and the previous values are seeded
            // from it, so the first turn finds no change and can go straight to batching.
            const ChannelAssigns* channels =
                first.material->SetShadowCollectorPassWithShader(first.shader, subShaderOf(records[0].roIndex));
            uint32_t previousKey = records[0].key & ~uint32_t(kCollectorDepthBits);
            uint32_t previousHash = records[0].materialHash;
            uint32_t previousCustomHash = 0;
            for (int i = 0; i < count; ++i)
            {
                const CompactShadowCollectorSortData& record = records[i];
                const RenderObjectData& ro = objects[size_t(record.roIndex)];
                BaseRenderer& renderer = *ro.visibleNode->renderer;
                const TransformInfo& info = renderer.GetTransformInfo();
                const int subShader = subShaderOf(record.roIndex);
                // Applied before either branch sets a pass, so that the pass picks up this
                // renderer's own values.
                renderer.ApplyCustomProperties(*ro.material, ro.shader, subShader);
                // Without the depth bits, two copies of a mesh at different distances compare
                // equal and can share a batch.
                const uint32_t key = record.key & ~uint32_t(kCollectorDepthBits);
                const uint32_t customHash = renderer.GetCustomPropertiesHash();
                // The comparison is with the previous record, not with zero. With custom hashes 0,
                // 7, 7, 0, 0 and no shared depth, the second and fourth records are drawn alone
                // and the others are batched; drawing the fourth alone also sets the pass again
                // without the custom values.
                if (customHash != previousCustomHash || reuseDepth)
                {
                    // Drawn on its own: its own properties, or the camera's depth it tests against.
                    m_BatchRenderer.Flush();
                    channels = ro.material->SetShadowCollectorPassWithShader(ro.shader, subShader);
                    if (channels != nullptr)
                    {
                        SetupObjectMatrix(info.worldMatrix, info.transformType);
                        renderer.Render(ro.subsetIndex, *channels);
                    }
                }
                else
                {
                    if (key != previousKey || record.materialHash != previousHash)
                    {
                        // Queued objects must be drawn before the pass changes, or they would be
                        // rendered with the next material's state.
                        m_BatchRenderer.Flush();
                        channels = ro.material->SetShadowCollectorPassWithShader(ro.shader, subShader);
                    }
                    // Null channels mean the pass could not be set up, so the object is skipped.
                    // Add only queues the object; drawing may wait until a later Flush.
                    if (channels != nullptr)
                        m_BatchRenderer.Add(&renderer, ro.subsetIndex, channels, info.worldMatrix, info.transformType);
                }
                previousKey = key;
                previousHash = record.materialHash;
                previousCustomHash = customHash;
            }
            // Draws what is still queued while the collected texture is bound and before the
            // shadow map is given back.
            m_BatchRenderer.Flush();
        }
    }

    if (shadowMap != nullptr)
        ReleaseTemporary(shadowMap);
    // Blurring needs both a soft-shadowed light and the caller's consent. The result is assigned
    // back because the blur may already have released the texture passed to it.
    if (screenShadowMap != nullptr && light.GetShadows() == kShadowSoft && enableSoftShadows)
    {
        const ShadowSettings& shadows = light.GetShadowSettings();
        screenShadowMap = BlurScreenShadowMap(screenShadowMap, camera.GetFar(), shadows.m_Softness, shadows.m_SoftnessFade);
    }
    // The pointer itself tells where the records live: only an array other than the stack one was
    // allocated.
    if (records != onStack)
        QUARN_FREE(kMemTempAlloc, records);
    return screenShadowMap;
}
