/*
 * Renders the shadow map of one light for one camera, along with the size, split, keyword and
 * sorting helpers this needs. RenderShadowMaps chooses cascade count, size and format, takes a
 * temporary texture, gathers the casters and hands over to the directional, spot or point routine.
 * Each of those sets the light's matrices and calls RenderCasters per tile or face, which sorts
 * the parts so that equal state is drawn in batches. The caller receives the texture, the matrices
 * and the split data in ShadowCameraData; a null texture means the light has no shadow map.
 */
#include "Runtime/Camera/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Geometry/FrustumBounds.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Only 1, 2 and 4 cascades fill the tile grid of RenderDirectionalMap without a gap, so 3 becomes
// 2 and anything below 2 becomes 1.
int ClampShadowCascadeCount(int count)
{
    if (count >= 4)
        return 4;
    return count >= 2 ? 2 : 1;
}

// Each cascade is twice as long as the one before: 1, 2, 4 and 8 fifteenths, or 1 and 2 thirds.
// From near 1 to far 151, four cascades split at 11, 31 and 71. Both arrays need one entry more
// than the clamped count.
void CalculatePSSMDistances(float nearPlane, float farPlane, int cascadeCount, float* distances, float* fractions)
{
    const int count = ClampShadowCascadeCount(cascadeCount);
    distances[0] = nearPlane;
    distances[count] = farPlane;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < count; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
}

void CalculateShadowSplitTables(bool cascadedSplit, float nearClip, float shadowDistance, ShadowCameraData& data)
{
    data.cascadeCount = ClampShadowCascadeCount(data.cascadeCount);
    if (cascadedSplit)
    {
        CalculatePSSMDistances(nearClip, shadowDistance, data.cascadeCount, data.splitDistances, data.splitFractions);
        for (int i = data.cascadeCount + 1; i <= kMaxShadowCascades; ++i)
        {
            // Keeps the distances rising beyond the last cascade: a single one that ends at 100 is
            // followed by 110, then 121.
            data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
            data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
        }
    }
    else
    {
        data.splitDistances[0] = nearClip;
        data.splitDistances[1] = shadowDistance;
        data.splitFractions[0] = 0.0f;
        data.splitFractions[1] = 1.0f;
    }
    // w holds a squared radius. Minus infinity means that no point lies inside, until
    // RenderDirectionalMap fills in the sphere of an enabled cascade.
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

namespace
{
// A size in texels from a float: NaN gives 0 and sizes past 2^30 (infinity too) 2^30, so that the
// conversion is defined; the clamps below bring either to a map size.
int64_t TexelSize(float value)
{
    if (!(value == value) || value < 0.0f)
        return 0;
    return value >= 1073741824.0f ? int64_t(1) << 30 : int64_t(value);
}
} // namespace

// The size follows the pixels the light covers, then the quality shift, and only then the floor,
// memory and device limits, so that a large shift cannot take it below the floor except where the
// device allows less. An unknown light type, or a point light without cube textures, gives false
// and leaves width and height alone.
bool CalculateShadowMapSize(const ShadowMapSizeInput& input, int& width, int& height)
{
    const bool bigMemory = input.videoMemoryMB >= 480;
    const float rectW = input.lightRectWidth * input.viewWidth;
    const float rectH = input.lightRectHeight * input.viewHeight;
    int size;
    switch (input.lightType)
    {
    case 1: // directional
        // At 1920 by 1080, 1920 * 3.8 = 7296 rounds up to 8192. A shift of 1 makes that 4096,
        // which stands with 480 MB or more and becomes 2048 below that.
        size = NextPowerOfTwo(TexelSize(std::max(input.viewWidth, input.viewHeight) * 3.8f)) >> input.resolutionShift;
        size = std::min(std::max(size, 32), bigMemory ? 4096 : 2048);
        size = std::min(size, input.maxRenderTextureSize);
        break;
    case 0: // spot
        // The light rectangle is a share of the view: a quarter of 1920 pixels is 480, doubled to
        // 960 and rounded up to 1024.
        size = NextPowerOfTwo(TexelSize(2.0f * std::max(rectW, rectH))) >> input.resolutionShift;
        size = std::min(std::max(size, 16), bigMemory ? 2048 : 1024);
        size = std::min(size, input.maxRenderTextureSize);
        break;
    case 2: // point
        if (!input.hasCubeRenderTextures)
            return false;
        size = NextPowerOfTwo(TexelSize(std::max(rectW, rectH))) >> input.resolutionShift;
        size = std::min(std::max(size, 16), bigMemory ? 1024 : 512);
        size = std::min(size, input.maxCubeMapSize);
        break;
    default:
        return false;
    }
    width = size;
    // Two cascades lie side by side, so half the height leaves square tiles: 4096 by 2048 holds
    // two of 2048 by 2048.
    height = input.lightType == 1 && ClampShadowCascadeCount(input.cascadeCount) == 2 ? size / 2 : size;
    return width > 0 && height > 0;
}

// Halves both sides until the estimate is below the budget. An estimate of 32768 KB that falls to
// 8192 KB takes one halving to fit 10000 KB. A budget of 0 or less runs down to the failure, and
// on failure width and height hold the reduced values.
bool FitShadowMapToBudget(float budgetKB, ShadowMapSizeEstimate estimate, void* userData, int& width, int& height)
{
    while (float(estimate(width, height, userData)) >= budgetKB)
    {
        width /= 2;
        height /= 2;
        if (width < 5 || height < 5)
            return false;
    }
    return true;
}

// Screen, cube and depth exclude one another. Native comparison goes with depth maps, except for
// spot lights on devices that rule it out, and with screen-space shadows only when the device does
// not collect them. The cube case does not get it.
unsigned CalculateShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled,
                                 const ShadowDeviceSupport& device)
{
    unsigned bits = 0;
    if (shadowType == 2 && softEnabled)
        bits |= kShadowKeywordSoft;
    if (lightType == 1 && shadowType != 0 && device.shadowProjection == 1)
        bits |= kShadowKeywordSplitSpheres;
    if (screenSpace)
    {
        bits |= kShadowKeywordScreen;
        if (device.nativeShadowMaps && !device.screenSpaceCollection)
            bits |= kShadowKeywordNative;
    }
    else if (lightType == 2)
        bits |= kShadowKeywordCube;
    else
    {
        bits |= kShadowKeywordDepth;
        if (device.nativeShadowMaps && !(lightType == 0 && device.noNativeShadowMapsForSpot))
            bits |= kShadowKeywordNative;
    }
    return bits;
}

// Sets or clears all seven keywords on each call, so nothing stays on from the light before. Entry
// i belongs to bit i, which ties the order of the names to the kShadowKeyword values.
static void ApplyShadowKeywords(unsigned bits)
{
    static const char* const kNames[] = {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                         "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (int i = 0; i < 7; ++i)
    {
        const int id = keywords::Create(kNames[i]);
        if ((bits & (1u << i)) != 0)
            g_ShaderKeywords.Enable(id);
        else
            g_ShaderKeywords.Disable(id);
    }
}

void SetNoShadowsKeywords()
{
    ApplyShadowKeywords(kShadowKeywordOff);
}

void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled,
                        const ShadowDeviceSupport& device)
{
    ApplyShadowKeywords(CalculateShadowKeywords(lightType, shadowType, screenSpace, softEnabled, device));
}

// The mesh takes the top 16 bits, the transform type two and the depth the low 14, so sorting by
// key groups what can be batched and orders each group by depth. Mesh 5, type 1 and depth 0.5 give
// 327680 + 16384 + 8191 = 352255. A negative or NaN depth becomes 0.
uint32_t CalculateCasterSortKey(uint32_t meshID, uint32_t transformType, float clipDepth)
{
    uint32_t depthBits;
    if (clipDepth > 1.0f)
        depthBits = kCasterDepthBits;
    else
        depthBits = uint32_t((clipDepth > 0.0f ? clipDepth : 0.0f) * 16383.0f) & kCasterDepthBits;
    return (meshID << 16) | ((transformType & 3u) << 14) | depthBits;
}

void SortShadowCasterParts(CompactCasterSortData* records, int count)
{
    std::sort(records, records + count, CompactShadowCasterKeySorter());
}

// Writes one sorted record for each part of the casters whose mask has this cascade's bit. out
// needs room for all parts. The records carry indices, so they are only good with the same casters
// and parts arrays.
int BuildCasterSortData(int cascadeIndex, const ShadowCasterData* casters, int casterCount,
                        const ShadowCasterPartData* parts, const Matrix4x4f& shadowWorldToClip,
                        CompactCasterSortData* out)
{
    const float* m = shadowWorldToClip.m_Data;
    int count = 0;
    for (int c = 0; c < casterCount; ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if ((caster.visibleCascades & (1u << cascadeIndex)) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        const Vector3f& p = caster.worldAABB->GetCenter();
        // Rows 2 and 3 of the matrix give the clip depth of the box centre. The matrix is the one
        // the camera culls shadows with, so parts are ordered by depth from the camera and not
        // from the light.
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const uint32_t key = CalculateCasterSortKey(renderer.GetMeshIDSmall(), uint32_t(info.transformType), z / w);
        for (int i = caster.partsStartIndex; i < caster.partsEndIndex; ++i)
        {
            Quarn::Material& material = *parts[i].material;
            if (material.GetProperties() == nullptr)
                material.BuildProperties();
            out[count++] = CompactCasterSortData{key, material.GetShadowCasterHash(), int32_t(c), int32_t(i)};
        }
    }
    SortShadowCasterParts(out, count);
    return count;
}

// ---- Device checks and shader values ------------------------------------------------------------

namespace
{
const QualitySettings::QualitySetting& CurrentQuality()
{
    static const QualitySettings::QualitySetting kDefault;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : kDefault;
}

void SetBuiltinVector(const char* name, const Vector4f& value)
{
    const int index = GetBuiltinVectorParamIndex(name);
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    static Lumaform::FastPropertyName name;
    if (!name.IsValid())
        name.Init("_ShadowProjectionParams");
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetVector(name, 0.0f, nearPlane, farPlane, 0.0f);
}

// Both the comparison and the texture format are needed. The native keyword and the format chosen
// in RenderShadowMaps build on this same test, so that shader and texture agree.
bool HasNativeShadowMaps()
{
    return gGraphicsCaps.hasShadowCompare && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatShadowMap];
}
} // namespace

ShadowDeviceSupport GetShadowDeviceSupport()
{
    ShadowDeviceSupport support;
    support.nativeShadowMaps = HasNativeShadowMaps();
    support.noNativeShadowMapsForSpot = gGraphicsCaps.shadowKeywordFlag;
    support.screenSpaceCollection = gGraphicsCaps.forwardShadowFlag;
    support.shadowProjection = CurrentQuality().shadowProjection;
    return support;
}

void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled)
{
    SetShadowsKeywords(lightType, shadowType, screenSpace, softEnabled, GetShadowDeviceSupport());
}

bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.hasRenderToTexture &&
           gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] && gGraphicsCaps.hasRenderToCubemap &&
           gGraphicsCaps.npotRenderTextureLevel > 0;
}

// Without quality settings the answer is false, even though CurrentQuality falls back to defaults.
// Missing build settings count as allowing soft shadows.
bool GetSoftShadowsEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return !gGraphicsCaps.disableSoftShadows && CurrentQuality().shadows >= 2 && quality != nullptr &&
           quality->GetShadowDistanceForRendering() > 0.0f && BuildAllowsSoftShadows();
}

bool BuildAllowsSoftShadows()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build == nullptr || (build->hasShadows && build->hasSoftShadows);
}

bool BuildAllowsShadows(int lightType)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build == nullptr || (build->hasShadows && (lightType == kLightDirectional || build->hasLocalLightShadows));
}

// ---- Caster drawing ------------------------------------------------------------------------------

void RenderCasters(int cascadeIndex, const ShadowCasterData* casters, int casterCount, const ShadowCasterPartData* parts,
                   int partCount, const ShadowCameraData& data)
{
    GfxDevice& device = GetGfxDevice();
    // Put back at the end for the caller, after the last flush, since queued parts still have to
    // be drawn with the light's view.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetInverseScale(1.0f);

    enum { kStackRecords = 124 };
    alignas(16) CompactCasterSortData stackRecords[kStackRecords];
    CompactCasterSortData* records = stackRecords;
    // Each part gives at most one record, so partCount is room enough. Longer lists go to
    // temporary memory, which is freed below.
    if (partCount > kStackRecords)
        records = static_cast<CompactCasterSortData*>(
            QUARN_MALLOC_ALIGNED(kMemTempAlloc, size_t(partCount) * sizeof(CompactCasterSortData), 16));
    const int count = BuildCasterSortData(cascadeIndex, casters, casterCount, parts, data.shadowWorldToClip, records);
    if (count > 0)
    {
        device.GetFrameStats().ShadowCasters() += count;
        const ShadowCasterPartData& first = parts[records[0].partIndex];
        const ChannelAssigns* channels = first.material->SetShadowCasterPassWithShader(first.shader, first.subShaderIndex);
        // The depth bits are masked off here and in the loop: depth only orders the draws, and two
        // renderers of one mesh at different depths can still share a batch.
        uint32_t previousKey = records[0].key & ~uint32_t(kCasterDepthBits);
        uint32_t previousHash = records[0].materialHash;
        // The pass above is set before any custom properties are applied. Starting from 0 makes a
        // first renderer with a non-zero hash set it again.
        uint32_t previousCustom = 0;
        BatchRenderer batch;
        for (int r = 0; r < count; ++r)
        {
            const CompactCasterSortData& record = records[r];
            const ShadowCasterPartData& part = parts[record.partIndex];
            BaseRenderer& renderer = *casters[record.casterIndex].node->renderer;
            const TransformInfo& info = renderer.GetTransformInfo();
            renderer.ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex);
            const uint32_t key = record.key & ~uint32_t(kCasterDepthBits);
            const uint32_t custom = renderer.GetCustomPropertiesHash();
            if (key != previousKey || record.materialHash != previousHash || custom != previousCustom)
            {
                // The queued parts belong to the old pass, so they are drawn before it changes.
                batch.Flush();
                channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
            }
            if (channels != nullptr)
                batch.Add(&renderer, part.subMeshIndex, channels, info.worldMatrix, info.transformType);
            previousKey = key;
            previousHash = record.materialHash;
            previousCustom = custom;
        }
        batch.Flush();
    }
    if (records != stackRecords)
        QUARN_FREE(kMemTempAlloc, records);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// ---- Shadow maps ---------------------------------------------------------------------------------

namespace
{
// A minimum at plus infinity or a maximum at minus infinity marks a box nothing was added to. Its
// centre and size would carry infinities and NaN into the light matrices.
bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and depth: -1 gives 0, 0
// gives 0.5 and 1 gives 1.
Matrix4x4f TextureBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    bias.SetPosition(Vector3f(0.5f, 0.5f, 0.5f));
    return bias;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// White and depth 1 are the farthest values, so texels that no caster covers read as unshadowed.
void ClearShadowMap()
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GraphicsHelper::Clear(7, kWhite, 1.0f, 0);
}

void SetShadowCamera(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    SetClippingPlaneShaderProps(device);
}

struct BudgetContext
{
    RenderTextureFormat format;
    bool cube;
};

int EstimateShadowMapKB(int width, int height, void* userData)
{
    const BudgetContext& context = *static_cast<const BudgetContext*>(userData);
    return RenderTexture::EstimateRenderTextureSize(width, height, 1, context.format, kDepthFormat16,
                                                    context.cube ? kTexDimCube : kTexDim2D, false) /
           1024;
}

struct LightFrame
{
    Vector3f position;
    Vector3f right;
    Vector3f up;
    Vector3f forward;
};

LightFrame GetLightFrame(const Light& light)
{
    Matrix4x4f lightToWorld;
    if (!InvertMatrix4x4_General3D(light.GetWorldToLocalMatrix().GetPtr(), lightToWorld.GetPtr()))
        lightToWorld.SetIdentity();
    return LightFrame{lightToWorld.GetPosition(), lightToWorld.GetAxisX(), lightToWorld.GetAxisY(), lightToWorld.GetAxisZ()};
}

// Lays the cascades out as tiles of one texture and fits an orthographic light frustum to each.
// All cascades are computed first, then the casters are culled against them, and only then are the
// tiles drawn. The depth range comes from the caster and receiver bounds and is shared, so the
// cascades differ in position across the light, width and height. outMatrices gets world-to-atlas
// matrices, with identity for a disabled cascade.
void RenderDirectionalMap(ShadowCameraData& data, const Light& light, RenderTexture& texture, const MinMaxAABB& casterBounds,
                          const MinMaxAABB& receiverBounds, dynamic_array<ShadowCasterData>& casters,
                          const dynamic_array<ShadowCasterPartData>& parts, Matrix4x4f* outMatrices)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&texture, 0, kCubeFaceUnknown, 12);
    ClearShadowMap();

    const int cascades = data.cascadeCount;
    const int columns = cascades == 2 || cascades == 4 ? 2 : 1;
    const int rows = cascades == 4 ? 2 : 1;
    const int tileWidth = texture.GetDataWidth() / columns;
    const int tileHeight = texture.GetDataHeight() / rows;
    const int projectionKind = CurrentQuality().shadowProjection;
    const Camera& camera = *data.camera;
    const float nearPlane = data.projectionNear, farPlane = data.projectionFar;

    Matrix4x4f implicitProjection, viewFromClip;
    camera.GetImplicitProjectionMatrix(nearPlane, farPlane, implicitProjection);
    if (!InvertMatrix4x4_Full(implicitProjection.GetPtr(), viewFromClip.GetPtr()))
        viewFromClip.SetIdentity();
    float rangeScale = 1.0f;
    if (projectionKind == 1)
    {
        const float* m = viewFromClip.GetPtr();
        Vector3f corner(m[0] + m[4] + m[8] + m[12], m[1] + m[5] + m[9] + m[13], m[2] + m[6] + m[10] + m[14]);
        const float w = m[3] + m[7] + m[11] + m[15];
        if (std::fabs(w) > 1e-7f)
            corner /= w;
        const float k = Magnitude(corner) / farPlane;
        const float o = CalculateShadowSphereOffset(camera);
        // The depth, as a share t of the shadow distance, at which the frustum's corner rays leave
        // the shadow sphere: the positive root of k*k*t*t - 2*o*t - (1 - 2*o) = 0, with k the
        // corner's distance over its depth. For k = 1.2 and o = 0.267, t is about 0.78, so at
        // distance 100 the cascades end near depth 78.
        rangeScale = (o + std::sqrt(o * o + k * k * (1.0f - 2.0f * o))) / (k * k);
    }
    // The share of the near-to-far range that gets shadows: near 1, far 1001 and distance 101 give
    // 0.1 at a scale of 1. If shadows end at or before the near plane this is 0 or less, and no
    // cascade is enabled.
    const float rangeFraction = (data.shadowDistance * rangeScale - nearPlane) / (farPlane - nearPlane);
    Vector3f frustum[8];
    // The stable fit works in view space, where the corners depend on the projection alone, so a
    // cascade's radius does not change as the camera moves or turns. The other fits work in world
    // space.
    GetFrustumPoints(projectionKind == 1 ? viewFromClip : data.cameraClipToWorld, frustum);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();

    const LightFrame frame = GetLightFrame(light);
    const Vector3f& right = frame.right;
    const Vector3f& up = frame.up;
    const Vector3f& forward = frame.forward;
    const Vector3f casterCenter = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
    // Lies 0.6 of the caster box's diagonal before its centre, against the light. It is only a
    // reference point: the extents and depths below are measured from it, and it is added back for
    // the final centre.
    const Vector3f origin0 = casterCenter - forward * (1.2f * 0.5f * Magnitude(casterBounds.m_Max - casterBounds.m_Min));
    MinMaxAABB all = casterBounds;
    all.Encapsulate(receiverBounds.m_Min);
    all.Encapsulate(receiverBounds.m_Max);
    float depthMin = std::numeric_limits<float>::infinity(), depthMax = -depthMin;
    for (int c = 0; c < 8; ++c)
    {
        const Vector3f corner((c & 1) ? all.m_Max.x : all.m_Min.x, (c & 2) ? all.m_Max.y : all.m_Min.y,
                              (c & 4) ? all.m_Max.z : all.m_Min.z);
        const float d = Dot(corner - origin0, forward);
        depthMin = std::min(depthMin, d);
        depthMax = std::max(depthMax, d);
    }
    const float halfDepth = (depthMax - depthMin) * 0.5f;
    const float depthCenter = (depthMax + depthMin) * 0.5f;

    ShadowCascadeInfo infos[kMaxShadowCascades];
    std::vector<Vector3f> hull;
    for (int i = 0; i < cascades; ++i)
    {
        ShadowCascadeInfo& info = infos[i];
        info.enabled = false;
        if (rangeFraction <= Vector3f::epsilon)
            continue;
        const float f0 = rangeFraction * data.splitFractions[i], f1 = rangeFraction * data.splitFractions[i + 1];
        info.minViewDistance = nearPlane + (farPlane - nearPlane) * f0;
        info.maxViewDistance = nearPlane + (farPlane - nearPlane) * f1;
        Vector3f portion[8];
        GetFrustumPortion(frustum, f0, f1, portion);

        float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        auto extend = [&](const Vector3f& p) {
            const Vector3f d = p - origin0;
            minX = std::min(minX, Dot(d, right));
            maxX = std::max(maxX, Dot(d, right));
            minY = std::min(minY, Dot(d, up));
            maxY = std::max(maxY, Dot(d, up));
        };
        if (projectionKind == 0)
        {
            hull.clear();
            CalculateFocusedLightHull(portion, forward, receiverBounds, hull);
            // Nothing in this cascade receives shadows. It stays disabled, so its tile keeps the
            // cleared values and its output matrix becomes identity.
            if (hull.empty())
            {
                info.lightMatrix.SetIdentity();
                info.projMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
                continue;
            }
            for (const Vector3f& p : hull)
                extend(p);
        }
        else if (projectionKind == 1)
        {
            Vector3f center;
            float radius;
            CalculateBoundingSphereFromFrustumPoints(portion, center, radius);
            // center.z is a view-space depth, negative ahead of the camera, hence the absolute
            // value. The sphere can reach past the split, and CullDirectionalCascades has to keep
            // the casters for that part too.
            info.maxViewDistance = std::min(data.shadowDistance, std::fabs(center.z) + radius);
            info.outerSphereCenter = cameraToWorld.MultiplyPoint3(center);
            info.outerSphereRadius = radius;
            const Vector3f d = info.outerSphereCenter - origin0;
            // A square as wide as the sphere, whatever the light's direction, so the texel size
            // stays the same from frame to frame while the projection does.
            minX = Dot(d, right) - radius;
            maxX = Dot(d, right) + radius;
            minY = Dot(d, up) - radius;
            maxY = Dot(d, up) + radius;
        }
        else
            for (const Vector3f& p : portion)
                extend(p);

        Vector3f center = origin0 + right * ((minX + maxX) * 0.5f) + up * ((minY + maxY) * 0.5f) + forward * depthCenter;
        // Snapping the centre to whole texels keeps edges still while the camera moves.
        const double texelX = double(maxX - minX) / double(tileWidth);
        const double texelY = double(maxY - minY) / double(tileHeight);
        // With 20 units over 2048 texels a texel is 0.00977, and a centre at 3.004 drops by
        // 0.00595 to 2.99805, which is 307 whole texels. A zero extent is left out because fmod by
        // 0 gives NaN.
        if (texelX > 0.0)
            center -= right * float(std::fmod(double(Dot(center, right)), texelX));
        if (texelY > 0.0)
            center -= up * float(std::fmod(double(Dot(center, up)), texelY));

        // For a half depth of 50 the origin lies 55 before the centre, with near at 5 and far at
        // 110. The volume then runs from 50 before the centre to 55 behind it, which leaves some
        // slack at the far end.
        const Vector3f origin = center - forward * (1.1f * halfDepth);
        info.nearPlane = 0.1f * halfDepth;
        info.farPlane = 2.2f * halfDepth;
        const float halfWidth = (maxX - minX) * 0.5f, halfHeight = (maxY - minY) * 0.5f;
        info.projMatrix.SetOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, info.nearPlane, info.farPlane);
        info.lightMatrix.SetPositionAndOrthoNormalBasis(origin, right, up, forward);
        Matrix4x4f flip, worldToLight;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        if (!InvertMatrix4x4_General3D(info.lightMatrix.GetPtr(), worldToLight.GetPtr()))
            worldToLight.SetIdentity();
        info.viewMatrix = Multiply(flip, worldToLight);
        info.worldToClipMatrix = Multiply(info.projMatrix, info.viewMatrix);
        info.shadowMatrix = Multiply(TextureBiasMatrix(), info.worldToClipMatrix);
        data.splitSpheres[i] = Vector4f(info.outerSphereCenter.x, info.outerSphereCenter.y, info.outerSphereCenter.z,
                                        info.outerSphereRadius * info.outerSphereRadius);
        info.enabled = true;
    }

    // Needs the infos of all cascades, and sets the masks that RenderCasters reads below.
    CullDirectionalCascades(casters, infos, cascades, right, up, forward, data, projectionKind);

    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            if (!infos[i].enabled)
            {
                outMatrices[i].SetIdentity();
                continue;
            }
            const ShadowCascadeInfo& info = infos[i];
            SetShadowCamera(device, info.projMatrix, info.viewMatrix);
            // Read back after SetShadowCamera, as it belongs to this cascade's projection. It
            // turns a length along the light into clip depth: a standard orthographic matrix from
            // 5 to 110 has -2 / 105 here, so a bias of 0.05 becomes about 0.00095.
            const float depthScale = device.GetProjectionMatrix()[2 + 2 * 4];
            SetBuiltinVector("quarn_LightShadowBias", Vector4f(-light.GetShadowSettings().m_Bias * depthScale, 1.0f, 0.0f, 0.0f));
            SetShadowProjectionParams(info.nearPlane, info.farPlane);
            Matrix4x4f atlas;
            atlas.SetScale(Vector3f(1.0f / float(columns), 1.0f / float(rows), 1.0f));
            atlas.SetPosition(Vector3f(float(column) / float(columns), float(row) / float(rows), 0.0f));
            // Shrinks 0..1 to the cascade's tile: cascade 3 of 4 lies in row 1 and column 1, so u
            // becomes 0.5 * u + 0.5.
            outMatrices[i] = Multiply(atlas, info.shadowMatrix);
            int x = column * tileWidth, y = row * tileHeight, width = tileWidth, height = tileHeight;
            // One cascade keeps the cleared border, so lookups clamped to the edge read "unshadowed".
            if (cascades == 1)
            {
                x += 1;
                y += 1;
                width -= 2;
                height -= 2;
            }
            device.SetViewport(x, y, width, height);
            RenderCasters(i, casters.data(), int(casters.size()), parts.data(), int(parts.size()), data);
        }
}

void RenderSpotMap(const ShadowCameraData& data, const Light& light, RenderTexture& texture,
                   const dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterPartData>& parts,
                   Matrix4x4f* outMatrices)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&texture, 0, kCubeFaceUnknown, 12);
    ClearShadowMap();
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f view = Multiply(flip, light.GetWorldToLocalMatrix());
    const float range = light.GetRange();
    // Tied to the range, so that far is 25 times near for any light; a range of 10 gives 0.4.
    const float nearPlane = 0.04f * range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    SetShadowCamera(device, projection, view);
    SetBuiltinVector("quarn_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f));
    outMatrices[0] = Multiply(TextureBiasMatrix(), Multiply(projection, view));
    SetShadowProjectionParams(nearPlane, range);
    RenderCasters(0, casters.data(), int(casters.size()), parts.data(), int(parts.size()), data);
}

// Draws six 90-degree views that together cover all directions around the light. It produces no
// matrix; the shaders get the light's position and 1 / range through _LightPositionRange.
void RenderPointMap(const ShadowCameraData& data, const Light& light, RenderTexture& texture,
                    dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterPartData>& parts)
{
    // The right, up and backward axes of each face's view. The view looks against the third one,
    // so (-1, 0, 0) makes face 0 look along +X.
    static const Vector3f kFaceAxes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
        {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetLightFrame(light).position;
    const float range = light.GetRange();
    SetBuiltinVector("_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0f / range));
    const float nearPlane = std::min(0.01f, 0.01f * range), farPlane = 1.01f * range;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&texture, 0, CubemapFace(face), 12);
        ClearShadowMap();
        Matrix4x4f basis;
        basis.SetOrthoNormalBasisInverse(kFaceAxes[face][0], kFaceAxes[face][1], kFaceAxes[face][2]);
        const Matrix4x4f view = Multiply(basis, translate);
        SetShadowCamera(device, projection, view);
        SetShadowProjectionParams(nearPlane, farPlane);
        Plane planes[6];
        ExtractProjectionPlanes(Multiply(projection, view), planes);
        // Bit 0 is reused for each face, so the masks have to be rewritten before each
        // RenderCasters call and afterwards hold the last face's result.
        for (ShadowCasterData& caster : casters)
            caster.visibleCascades = IntersectAABBFrustum(*caster.worldAABB, planes, 15) ? 1u : 0u;
        RenderCasters(0, casters.data(), int(casters.size()), parts.data(), int(parts.size()), data);
    }
}
} // namespace

// Null comes back when there are no receivers or casters, when the light type or device does not
// allow a map, or when no texture fits the budget or can be created. Otherwise the texture is a
// temporary buffer the caller has to release. data is changed too: cascade count, resolution
// shift, splits and, for directional lights, the spheres.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& activeLight, const MinMaxAABB& receiverBounds,
                                Matrix4x4f* outShadowMatrices)
{
    if (IsEmptyBounds(receiverBounds) || activeLight.light == nullptr || data.camera == nullptr ||
        data.sceneCullParameters == nullptr)
        return nullptr;
    const Light& light = *activeLight.light;
    const Camera& camera = *data.camera;
    const int lightType = light.GetType();
    const bool screenSpace = gGraphicsCaps.forwardShadowFlag;
    const bool orthographic = camera.GetOrthographic();

    // More than one cascade takes a directional light, a perspective camera and screen-space
    // shadows; otherwise there is a single one.
    data.cascadeCount = lightType == kLightDirectional && !orthographic && screenSpace
                            ? ClampShadowCascadeCount(CurrentQuality().shadowCascades)
                            : 1;
    // A resolution of 3 keeps the full size, while 0 shifts by 3 and leaves an eighth.
    data.resolutionShift = 3 - light.GetFinalShadowResolution();
    CalculateShadowSplitTables(lightType == kLightDirectional && !orthographic, camera.GetNear(), data.shadowDistance, data);
    for (int i = data.cascadeCount; i < kMaxShadowCascades; ++i)
        std::memset(outShadowMatrices[i].GetPtr(), 0, sizeof(float) * 16);

    ShadowMapSizeInput size;
    size.lightType = lightType;
    size.cascadeCount = data.cascadeCount;
    size.resolutionShift = data.resolutionShift;
    size.viewWidth = data.viewWidth;
    size.viewHeight = data.viewHeight;
    size.lightRectWidth = activeLight.screenRect.width;
    size.lightRectHeight = activeLight.screenRect.height;
    size.videoMemoryMB = int(gGraphicsCaps.videoMemoryMB);
    size.maxRenderTextureSize = gGraphicsCaps.maxRenderTextureSize;
    size.maxCubeMapSize = gGraphicsCaps.maxCubeMapSize;
    size.hasCubeRenderTextures = gGraphicsCaps.hasRenderToCubemap;
    int width = 0, height = 0;
    if (!CalculateShadowMapSize(size, width, height))
        return nullptr;

    const bool cube = lightType == kLightPoint;
    RenderTextureFormat format = RenderTextureFormat(kRTFormatDepth);
    if (cube)
        format = RenderTextureFormat(kRTFormatARGB32);
    else if (HasNativeShadowMaps() && !(lightType == kLightSpot && gGraphicsCaps.shadowKeywordFlag))
        format = RenderTextureFormat(kRTFormatShadowMap);

    GfxDevice& device = GetGfxDevice();
    // The device counts render-texture bytes only; texture uploads are not tracked.
    const float usedKB = float(device.GetFrameStats().RenderTextureBytes()) / 1024.0f;
    // One map may take less than 30 percent of the memory that render textures leave free: with
    // 1024 MB and 224 MB in use that is 0.3 * 819200 = 245760 KB.
    const float budgetKB = 0.3f * (gGraphicsCaps.videoMemoryMB * 1024.0f - usedKB);
    BudgetContext budget{format, cube};
    if (!FitShadowMapToBudget(budgetKB, EstimateShadowMapKB, &budget, width, height))
        return nullptr;

    RenderBufferManager& buffers = GetRenderBufferManager();
    RenderTexture* texture = buffers.GetTempBuffer(width, height, kDepthFormat16, format,
                                                   cube ? unsigned(RenderBufferManager::kCubemap) : 0u, 1, 1);
    if (texture == nullptr)
        return nullptr;
    // With the shadow format, filtering blends the results of depth comparisons. Blending plain
    // depth values would give depths that belong to no surface, so the other formats use nearest.
    const bool bilinear = format == kRTFormatShadowMap && (screenSpace || light.GetShadows() == kShadowSoft);
    texture->GetSettings().m_FilterMode = bilinear ? kTexFilterBilinear : kTexFilterNearest;
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        buffers.ReleaseTempBuffer(texture);
        return nullptr;
    }

    CullingOutput output;
    CreateCullingOutput(data.sceneCullParameters->renderers, output);
    CullShadowCasters(light, data, data.sceneCullParameters->excludeLightmappedShadowCasters, output);
    Quarn::GetScene().NotifyVisible(output);
    dynamic_array<ShadowCasterData> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPartData> parts(kMemTempAlloc);
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    GenerateShadowCasterParts(light, data, output, casterBounds, casters, parts);
    // The index lists can go now: the casters point into the scene's own node and bounds arrays,
    // not into output.
    DestroyCullingOutput(output);
    if (casters.empty())
    {
        buffers.ReleaseTempBuffer(texture);
        return nullptr;
    }
    // Happens when the casters of a directional light all lie outside the camera's view; the
    // infinite box would turn the light's origin into NaN.
    if (IsEmptyBounds(casterBounds))
        casterBounds = receiverBounds;

    // Wireframe drawing would leave holes in the shadows, so it is off for the casters and
    // restored afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    switch (lightType)
    {
    case kLightDirectional:
        RenderDirectionalMap(data, light, *texture, casterBounds, receiverBounds, casters, parts, outShadowMatrices);
        break;
    case kLightSpot:
        RenderSpotMap(data, light, *texture, casters, parts, outShadowMatrices);
        break;
    default:
        RenderPointMap(data, light, *texture, casters, parts);
        break;
    }
    device.SetWireframe(wireframe);
    return texture;
}
