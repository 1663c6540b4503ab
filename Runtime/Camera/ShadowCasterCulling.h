#pragma once

// Finds the renderers that can cast a visible shadow into a camera's view for one light: a caster
// volume from the camera frustum and the light, scene culling against it, the light's own volume
// and the casting rules; then one part per material with a shadow caster pass, and for cascaded
// directional shadows the cascades each caster may fall into.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class Light;
class MinMaxAABB;
class Matrix4x4f;
class Shader;
struct CullingOutput;
struct SceneNode;
struct ShadowCascadeInfo;
struct ShadowCullData;
struct Vector3f;
namespace Quarn
{
class Material;
}

struct ShadowCasterCull
{
    Plane planes[10];
    int count = 0;
};

// Planes 0 left, 1 right, 2 bottom, 3 top, 4 near, 5 far; a set flag keeps that plane and its
// edges out of the caster volume.
void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& result, const bool* alreadyTested = nullptr);
bool AddShadowCasterCullPlane(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int planeA, int planeB, int planeT, int lightType,
                              const Vector3f& lightVector, Plane& outPlane);

struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = 0;
};

bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box);
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, CullingOutput& output);

struct ShadowCasterData
{
    const SceneNode* node;
    const AABB* worldAABB;
    int partsStartIndex;
    int partsEndIndex;
    uint32_t visibleCascades;
};

struct ShadowCasterPartData
{
    int subMeshIndex;
    int subShaderIndex;
    Shader* shader;
    Quarn::Material* material;
};

void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const CullingOutput& output,
                               MinMaxAABB& casterBounds, dynamic_array<ShadowCasterData>& casters,
                               dynamic_array<ShadowCasterPartData>& parts);

// lightRight and lightUp are the light's x and y axes in world space.
void CullDirectionalCascades(dynamic_array<ShadowCasterData>& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDir,
                             const ShadowCullData& data, int shadowProjection);
