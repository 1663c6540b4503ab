#include "Runtime/Camera/ShadowMaps.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

int ClampShadowCascadeCount(int count)
{
    if (count >= 4)
        return 4;
    return count >= 2 ? 2 : 1;
}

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
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

bool CalculateShadowMapSize(const ShadowMapSizeInput& input, int& width, int& height)
{
    const bool bigMemory = input.videoMemoryMB >= 480;
    const float rectW = input.lightRectWidth * input.viewWidth;
    const float rectH = input.lightRectHeight * input.viewHeight;
    int size;
    switch (input.lightType)
    {
    case 1: // directional
        size = NextPowerOfTwo(int(std::max(input.viewWidth, input.viewHeight) * 3.8f)) >> input.resolutionShift;
        size = std::min(std::max(size, 32), bigMemory ? 4096 : 2048);
        size = std::min(size, input.maxRenderTextureSize);
        break;
    case 0: // spot
        size = NextPowerOfTwo(int(2.0f * std::max(rectW, rectH))) >> input.resolutionShift;
        size = std::min(std::max(size, 16), bigMemory ? 2048 : 1024);
        size = std::min(size, input.maxRenderTextureSize);
        break;
    case 2: // point
        if (!input.hasCubeRenderTextures)
            return false;
        size = NextPowerOfTwo(int(std::max(rectW, rectH))) >> input.resolutionShift;
        size = std::min(std::max(size, 16), bigMemory ? 1024 : 512);
        size = std::min(size, input.maxCubeMapSize);
        break;
    default:
        return false;
    }
    width = size;
    height = input.lightType == 1 && ClampShadowCascadeCount(input.cascadeCount) == 2 ? size / 2 : size;
    return width > 0 && height > 0;
}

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
