#pragma once

// The computational side of shadow maps: cascade split tables, the shadow-map size a light gets,
// the shadow keyword selection and the sort records the caster drawing orders its parts by.

#include <cstdint>

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ActiveLight;
class MinMaxAABB;
class RenderTexture;

enum { kMaxShadowCascades = 4 };

struct ShadowCameraData : ShadowCullData
{
    int cascadeCount = 1;
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    Vector4f splitSpheres[kMaxShadowCascades];
    int resolutionShift = 0;
};

struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projMatrix;
    Matrix4x4f worldToClipMatrix;
    Matrix4x4f shadowMatrix;
    Vector3f outerSphereCenter;
    float outerSphereRadius = -1e9f;
    float minViewDistance = 0.0f;
    float maxViewDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// Only 1, 2 and 4 cascades have a split table; any other count is treated as the nearest of them
// below it (3 becomes 2), so the atlas layout and the table always agree.
int ClampShadowCascadeCount(int count);

void CalculatePSSMDistances(float nearPlane, float farPlane, int cascadeCount, float* distances, float* fractions);
// The split tables of a camera's shadow data: for a directional light seen by a perspective camera
// the cascade split (entries past the cascade count each 1.1 times the one before), otherwise only
// the near clip and the shadow distance.
void CalculateShadowSplitTables(bool cascadedSplit, float nearClip, float shadowDistance, ShadowCameraData& data);

struct ShadowMapSizeInput
{
    int lightType = 1;
    int cascadeCount = 1;
    int resolutionShift = 0;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // The light's screen rectangle as fractions of the view.
    float lightRectWidth = 1.0f;
    float lightRectHeight = 1.0f;
    int videoMemoryMB = 0;
    int maxRenderTextureSize = 4096;
    int maxCubeMapSize = 4096;
    bool hasCubeRenderTextures = true;
};

// Width and height before the memory budget; false when the light cannot get a map at all.
bool CalculateShadowMapSize(const ShadowMapSizeInput& input, int& width, int& height);
// Halves both sides while the estimate (kilobytes) is not below the budget; false when a side
// drops below 5 texels.
typedef int (*ShadowMapSizeEstimate)(int width, int height, void* userData);
bool FitShadowMapToBudget(float budgetKB, ShadowMapSizeEstimate estimate, void* userData, int& width, int& height);

enum ShadowKeywordBits
{
    kShadowKeywordOff = 1 << 0,
    kShadowKeywordDepth = 1 << 1,
    kShadowKeywordScreen = 1 << 2,
    kShadowKeywordCube = 1 << 3,
    kShadowKeywordSoft = 1 << 4,
    kShadowKeywordSplitSpheres = 1 << 5,
    kShadowKeywordNative = 1 << 6,
};

struct ShadowDeviceSupport
{
    bool nativeShadowMaps = false;
    // A device with native shadow maps that cannot sample them for spot lights.
    bool noNativeShadowMapsForSpot = false;
    bool screenSpaceCollection = false;
    int shadowProjection = 1;
};

// The set of the seven shadow keywords that SetShadowsKeywords leaves enabled.
unsigned CalculateShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled,
                                 const ShadowDeviceSupport& device);
void SetNoShadowsKeywords();
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled,
                        const ShadowDeviceSupport& device);
// The same for the running device and quality level.
ShadowDeviceSupport GetShadowDeviceSupport();
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled);

bool CheckPlatformSupportsShadows();
bool GetSoftShadowsEnabled();
// Whether the build's switches let a light of this type cast shadows: shadows at all, and for
// spot and point lights shadows of local lights. True without build settings.
bool BuildAllowsShadows(int lightType);
// Whether the build's switches allow soft shadows (which need shadows too). True without build
// settings.
bool BuildAllowsSoftShadows();

struct ShadowCasterData;
struct ShadowCasterPartData;

struct CompactCasterSortData
{
    uint32_t key;
    uint32_t materialHash;
    int32_t casterIndex;
    int32_t partIndex;
};

enum { kCasterDepthBits = 0x3FFF };

// Mesh id in bits 16-31, transform kind in bits 14-15 and the caster's clip depth in bits 0-13
// (0x3FFF beyond the far plane, 0 in front of the near plane).
uint32_t CalculateCasterSortKey(uint32_t meshID, uint32_t transformType, float clipDepth);
struct CompactShadowCasterKeySorter
{
    bool operator()(const CompactCasterSortData& a, const CompactCasterSortData& b) const
    {
        if (a.materialHash != b.materialHash)
            return a.materialHash < b.materialHash;
        return a.key < b.key;
    }
};
void SortShadowCasterParts(CompactCasterSortData* records, int count);
// One sorted record per part of every caster whose visible-cascade mask has the index's bit;
// `out` holds room for all parts. Answers the record count.
int BuildCasterSortData(int cascadeIndex, const ShadowCasterData* casters, int casterCount,
                        const ShadowCasterPartData* parts, const Matrix4x4f& shadowWorldToClip,
                        CompactCasterSortData* out);

// Draws the parts of the casters whose visible-cascade mask has the index's bit, sorted so that
// draws break only when the material values, the mesh or transform kind, or the per-renderer
// properties change.
void RenderCasters(int cascadeIndex, const ShadowCasterData* casters, int casterCount, const ShadowCasterPartData* parts,
                   int partCount, const ShadowCameraData& data);

// _World2Shadow1..3, the split distances and the split spheres for shaders.
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* splitDistances, const Vector4f* splitSpheres);

// Renders one light's shadow map for the camera of `data` (which gets the cascade count, splits and
// spheres). Answers a temporary buffer the caller releases, or null when nothing is drawn;
// `outShadowMatrices` (four) gets the world-to-shadow matrix of each cascade.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                                Matrix4x4f* outShadowMatrices);
