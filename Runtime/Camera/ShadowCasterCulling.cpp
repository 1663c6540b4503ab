/*
 * Finds what has to be drawn into one light's shadow map for one camera. CullShadowCasters builds
 * a volume from the camera frustum that stays open towards the light, runs scene culling with it
 * and filters the lists by the casting rules and the light's own shape. GenerateShadowCasterParts
 * then turns those lists into casters, each owning a contiguous range of parts, and
 * CullDirectionalCascades narrows their cascade masks. The calls depend on that order. The casters
 * keep pointers into the scene's node and bounds arrays, which must stay in place while the
 * casters are used.
 */
#include "Runtime/Camera/ShadowCasterCulling.h"

#include <cmath>

#include "External/lumaform/Library/IntShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The side planes in order around the frustum (left, bottom, right, top), so that entry k and
// entry (k + 1) % 4 share an edge. In plain index order left would be paired with right.
const int kCamera4Sides[4] = {0, 2, 1, 3};
const Vector3f kClipDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                     Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

// Unprojects a clip-space corner and slides it along its ray from the eye, near corners by
// nearScale and the others by farScale. With the far plane at 1000 and a shadow distance of 100,
// farScale is 0.1 and a far corner lands at depth 100.
Vector3f ClipToWorldOnRay(const Matrix4x4f& clipToWorld, const Vector3f& eye, const Vector3f& clip, float nearScale,
                          float farScale)
{
    const float* m = clipToWorld.m_Data;
    Vector3f p(m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12],
               m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13],
               m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14]);
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    p = std::fabs(w) > 1e-7f ? p / w : Vector3f(0.0f, 0.0f, 0.0f);
    return eye + (p - eye) * (clip.z < 0.0f ? nearScale : farScale);
}

bool AddPlane(ShadowCasterCull& cull, const Plane& plane)
{
    // A plane that does not fit is dropped. The volume is the intersection of its half-spaces, so
    // one plane fewer lets more casters through and does not lose a needed one.
    if (cull.count >= 10)
        return false;
    cull.planes[cull.count++] = plane;
    return true;
}
} // namespace

// Builds the plane through the frustum edge shared by planeA and planeB that also contains the
// light: its direction for a directional light, its position otherwise. planeT only names the axis
// the edge runs along, so that p0 and p1 are its two ends. On false outPlane keeps its old value.
bool AddShadowCasterCullPlane(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int planeA, int planeB, int planeT, int lightType,
                              const Vector3f& lightVector, Plane& outPlane)
{
    const Vector3f edge = kClipDirections[planeA] + kClipDirections[planeB];
    const Vector3f p0 = ClipToWorldOnRay(clipToWorld, eyePos, edge - kClipDirections[planeT], nearScale, farScale);
    const Vector3f p1 = ClipToWorldOnRay(clipToWorld, eyePos, edge + kClipDirections[planeT], nearScale, farScale);
    // The frustum normals point into the view, so this sum does too. Both branches turn the new
    // plane until its normal agrees with it, which puts the view on the positive side, as with the
    // other planes.
    const Vector3f outward = frustumPlanes[planeA].normal + frustumPlanes[planeB].normal;
    Vector3f n;
    if (lightType == kLightDirectional)
    {
        const Vector3f e = NormalizeSafe(p1 - p0);
        n = Cross(e, lightVector);
        if (Magnitude(n) < 0.001f)
            return false;
        n = Normalize(n);
        if (Dot(n, outward) < 0.0f)
            n = -n;
        outPlane = Plane(n, -Dot(n, p1));
        return true;
    }
    n = NormalizeSafe(Cross(p1 - p0, lightVector - p0));
    if (Magnitude(n) < 0.001f)
        return false;
    outPlane = Plane(n, -Dot(n, p1));
    if (Dot(n, outward) < 0.0f)
        outPlane = Plane(-outPlane.normal, -outPlane.distance);
    return true;
}

// The volume is open towards the light: a frustum plane is kept only where light leaves the view,
// since a caster beyond it cannot shadow anything inside. Where a kept plane meets a dropped one,
// the edge between them gets a plane of its own through the light. With light shining straight
// down, the bottom plane stays and the top one goes, so objects above the view still count.
void CalculateShadowCasterCull(const Plane* frustumPlanes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                               ShadowCasterCull& result, const bool* alreadyTested)
{
    static const bool kNoneTested[6] = {};
    const bool* tested = alreadyTested != nullptr ? alreadyTested : kNoneTested;
    bool valid[6];
    bool back[6];
    result.count = 0;
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustumPlanes[i];
        if (lightType == kLightDirectional)
        {
            valid[i] = true;
            back[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            const float s = plane.GetDistanceToPoint(lightVector);
            // A light within 0.01 of a plane gives no dependable edge planes there, so that
            // plane's edges are skipped while the plane itself is still kept. At s = -0.005 the
            // light is just outside, and the plane's distance grows by 0.005 so that it runs
            // through the light.
            valid[i] = !(s > -0.01f && s < 0.01f);
            back[i] = s > -0.01f;
            // Pull the plane back through the light so nothing between them is lost.
            if (s < 0.0f)
                plane.distance -= s;
        }
        if (back[i] && !tested[i])
            AddPlane(result, plane);
    }

    Plane edgePlane;
    for (int k = 0; k < 4; ++k)
    {
        const int a = kCamera4Sides[k];
        const int b = kCamera4Sides[(k + 1) % 4];
        // Only a pair in which light leaves through one plane and not the other lies on the
        // silhouette; other edges do not bound the volume.
        if (tested[a] || back[a] == back[b] || !valid[a] || !valid[b])
            continue;
        if (AddShadowCasterCullPlane(frustumPlanes, clipToWorld, eyePos, nearScale, farScale, a, b, 5, lightType,
                                     lightVector, edgePlane))
            AddPlane(result, edgePlane);
    }
    for (int n = 4; n <= 5; ++n)
    {
        if (tested[n])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int s = kCamera4Sides[k];
            if (back[n] == back[s] || !valid[n] || !valid[s])
                continue;
            if (AddShadowCasterCullPlane(frustumPlanes, clipToWorld, eyePos, nearScale, farScale, n, s,
                                         kCamera4Sides[(k + 1) % 4], lightType, lightVector, edgePlane))
                AddPlane(result, edgePlane);
        }
    }
}

bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->IsLightmappedForShadows())
        return false;
    if (node.layer >= 32 || (context.cullingMask & (1u << node.layer)) == 0)
        return false;
    const ShadowCullData& data = *context.shadowCullData;
    const float distance = data.layerCullDistances[node.layer];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(data.eyePos - box.GetCenter()) <= distance * distance;
    // The far plane moved to the layer's own distance. baseFarDistance is that plane's distance
    // value at depth 0, so a layer limit of 50 puts the plane 50 ahead of the eye. Here the whole
    // box has to lie beyond it to be dropped.
    const Plane farPlane(data.shadowCullPlanes[5].normal, distance + data.baseFarDistance);
    return !IsAABBOutsidePlane(box, farPlane);
}

namespace
{
template<class Keep>
void FilterList(IndexList& list, const RendererCullData& renderers, Keep keep)
{
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (keep(renderers.nodes[index], renderers.bounds[index]))
            list.indices[kept++] = index;
    }
    list.size = kept;
}
} // namespace

void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, CullingOutput& output)
{
    const int lightType = light.GetType();
    const Vector3f lightVector = lightType == kLightDirectional ? light.GetWorldDirection() : light.GetWorldPosition();
    ShadowCasterCull volume;
    // The far corners are scaled to match shadowCullPlanes[5], which already lies at the shadow
    // distance; unscaled, the edge planes would run through corners far beyond it.
    CalculateShadowCasterCull(data.shadowCullPlanes, data.cameraClipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                              lightType, lightVector, volume);

    SceneCullingParameters parameters = *data.sceneCullParameters;
    for (int i = 0; i < volume.count; ++i)
        parameters.cullingPlanes[i] = volume.planes[i];
    parameters.cullingPlaneCount = volume.count;
    // CullCastersCommon applies the layer distances itself, measured from the camera.
    parameters.layerCull = kLayerCullNone;
    if (lightType == kLightDirectional)
        parameters.lightDir = -light.GetWorldDirection();
    if (lightType == kLightDirectional && parameters.useShadowCasterCulling && data.sceneCullingResults != nullptr)
        CullShadowCastersWithUmbra(parameters, data.sceneCullingResults->output, output);
    else
        CullSceneWithoutUmbra(parameters, output);

    ShadowCullContext context;
    context.shadowCullData = &data;
    context.excludeLightmapped = excludeLightmapped;
    context.cullingMask = data.sceneCullParameters->cullingMask & light.GetCullingMask();

    if (lightType == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f lightView;
        MultiplyMatrices4x4(&flip, &light.GetWorldToLocalMatrix(), &lightView);
        Matrix4x4f spotFrustum;
        MultiplyMatrices4x4(&projection, &lightView, &spotFrustum);
        Plane spotPlanes[6];
        ExtractProjectionPlanes(spotFrustum, spotPlanes);
        for (int list = 0; list < kRendererListCount; ++list)
            FilterList(output.visible[list], parameters.renderers[list], [&](const SceneNode& node, const AABB& box) {
                if (!CullCastersCommon(context, node, box) || !IntersectAABBFrustumFull(box, spotPlanes))
                    return false;
                // A box touching the spot frustum in world space may still miss it in its own space.
                const TransformInfo& info = node.renderer->GetTransformInfo();
                // Carrying the planes into object space lets the tighter local box be tested. A
                // thin rod of length 10 turned by 45 degrees has a world box of about 7 by 7, most
                // of it empty.
                Matrix4x4f localFrustum;
                MultiplyMatrices4x4(&spotFrustum, &info.worldMatrix, &localFrustum);
                Plane localPlanes[6];
                ExtractProjectionPlanes(localFrustum, localPlanes);
                return IntersectAABBFrustumFull(info.localAABB, localPlanes);
            });
    }
    else if (lightType == kLightDirectional)
    {
        for (int list = 0; list < kRendererListCount; ++list)
            FilterList(output.visible[list], parameters.renderers[list],
                       [&](const SceneNode& node, const AABB& box) { return CullCastersCommon(context, node, box); });
    }
    else if (lightType == kLightPoint)
    {
        const Sphere sphere(light.GetWorldPosition(), light.GetRange());
        for (int list = 0; list < kRendererListCount; ++list)
            FilterList(output.visible[list], parameters.renderers[list], [&](const SceneNode& node, const AABB& box) {
                return CullCastersCommon(context, node, box) && IntersectAABBSphere(box, sphere);
            });
    }
}

namespace
{
// Picks the shader and sub-shader whose caster pass is used. With a replacement tag set, the
// material's own shader supplies the tag's value and the replacement's sub-shader with the same
// value is taken; without a value or a match the material casts nothing. On false the outputs may
// already have been written and must not be used.
bool ChooseCasterShader(Quarn::Material& material, const ShaderReplaceData& replace, Shader*& shader, int& subShader)
{
    if (replace.replacementShader == nullptr)
    {
        shader = material.GetShader();
        if (shader == nullptr)
            return false;
        subShader = shader->GetActiveSubShaderIndex();
        return true;
    }
    shader = replace.replacementShader;
    subShader = 0;
    if (!replace.replacementTagSet)
        return true;
    const Shader* own = material.GetShader();
    const Lumaform::IntShader* internal = own != nullptr ? own->GetLumaformShader() : nullptr;
    const int value = internal != nullptr ? internal->GetTag(replace.replacementTagID, true) : -1;
    if (value < 0)
        return false;
    subShader = shader->GetSubShaderWithTagValue(replace.replacementTagID, value);
    return subShader != -1;
}
} // namespace

void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const CullingOutput& output,
                               MinMaxAABB& casterBounds, dynamic_array<ShadowCasterData>& casters,
                               dynamic_array<ShadowCasterPartData>& parts)
{
    const bool directional = light.GetType() == kLightDirectional;
    // Neighbouring renderers mostly share materials: the last material's choice is kept, so its
    // shader and caster pass are not looked up again (nothing is destroyed during the call).
    int cachedMaterialID = 0;
    Quarn::Material* cachedMaterial = nullptr;
    Shader* cachedShader = nullptr;
    int cachedSubShader = 0;
    bool cachedCasts = false;
    for (int list = 0; list < kRendererListCount; ++list)
    {
        const RendererCullData& renderers = data.sceneCullParameters->renderers[list];
        const IndexList& visible = output.visible[list];
        for (int i = 0; i < visible.size; ++i)
        {
            const int index = visible.indices[i];
            const SceneNode& node = renderers.nodes[index];
            const AABB& box = renderers.bounds[index];
            // Casters outside the view are still drawn for a directional light, but they do not
            // widen casterBounds, from which RenderDirectionalMap places the light's depth range.
            const bool inView = !directional || IntersectAABBFrustumFull(box, data.cameraCullPlanes);
            BaseRenderer* renderer = node.renderer;
            const int firstPart = int(parts.size());
            const int materialCount = renderer->GetMaterialCount();
            for (int m = 0; m < materialCount; ++m)
            {
                const PPtr<Quarn::Material> reference = renderer->GetMaterial(m);
                const int materialID = reference.GetInstanceID();
                // An ID of 0 is an empty slot. Skipping it also keeps the cache's initial 0 from
                // matching a material.
                if (materialID == 0)
                    continue;
                if (materialID != cachedMaterialID)
                {
                    cachedMaterialID = materialID;
                    cachedMaterial = reference;
                    cachedCasts = cachedMaterial != nullptr &&
                                  ChooseCasterShader(*cachedMaterial, data.shaderReplace, cachedShader, cachedSubShader) &&
                                  cachedShader->GetShadowCasterPassToUse(cachedSubShader) != nullptr;
                }
                if (!cachedCasts)
                    continue;
                parts.push_back(
                    ShadowCasterPartData{renderer->GetSubsetIndex(m), cachedSubShader, cachedShader, cachedMaterial});
            }
            if (int(parts.size()) == firstPart)
                continue;
            // Mask 1 stands for cascade 0, which is all a spot map uses. Directional cascades and
            // point light faces overwrite it later.
            casters.push_back(ShadowCasterData{&node, &box, firstPart, int(parts.size()), 1u});
            if (inView)
            {
                casterBounds.Encapsulate(box.GetMin());
                casterBounds.Encapsulate(box.GetMax());
            }
        }
    }
}

// Clears a caster's bit for each enabled cascade it cannot shadow, first by circles across the
// light (stable fit only), then by a caster volume per cascade. A caster left with mask 0 stays in
// the list, and BuildCasterSortData passes over it.
void CullDirectionalCascades(dynamic_array<ShadowCasterData>& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const Vector3f& lightRight, const Vector3f& lightUp, const Vector3f& lightDir,
                             const ShadowCullData& data, int shadowProjection)
{
    // A single cascade of this kind covers the range CullShadowCasters has already tested, so the
    // masks stay at 1.
    if (shadowProjection == 0 && cascadeCount == 1)
        return;
    const bool stableFit = shadowProjection == 1;
    Vector3f circles[kMaxShadowCascades];
    ShadowCasterCull volumes[kMaxShadowCascades];
    // The depth the near plane lies at (the near clip, or the projection's near for a world-to-camera
    // matrix of the camera's own), seen from the eye of the world-to-camera matrix: a matrix of the
    // camera's own may put that eye away from the camera's position.
    float nearDepth = 0.0f;
    if (cascadeCount > 1)
    {
        const Vector3f eye = data.camera != nullptr ? data.camera->GetCameraToWorldMatrix().GetPosition() : data.eyePos;
        nearDepth = -data.shadowCullPlanes[4].GetDistanceToPoint(eye);
    }
    for (int i = 0; i < cascadeCount; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        if (stableFit)
            circles[i] = Vector3f(Dot(cascade.outerSphereCenter, lightRight), Dot(cascade.outerSphereCenter, lightUp),
                                  cascade.outerSphereRadius);
        if (cascadeCount > 1)
        {
            Plane planes[6];
            for (int p = 0; p < 6; ++p)
                planes[p] = data.shadowCullPlanes[p];
            planes[4].distance += cascade.minViewDistance - nearDepth;
            // With a shadow distance of 100 and a cascade that ends at 20, the far plane's
            // distance drops by 80, which brings the plane in to depth 20.
            planes[5].distance += cascade.maxViewDistance - data.shadowDistance;
            // The sides were already part of CullShadowCasters' volume, as were the near plane of
            // the first cascade and the far plane of the last. What remains are the cuts between
            // cascades.
            const bool tested[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
            CalculateShadowCasterCull(planes, data.cameraClipToWorld, data.eyePos,
                                      cascade.minViewDistance / data.projectionNear,
                                      cascade.maxViewDistance / data.projectionFar, kLightDirectional, lightDir,
                                      volumes[i], tested);
        }
    }

    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterData& caster : casters)
    {
        uint32_t mask = all;
        const AABB& box = *caster.worldAABB;
        if (stableFit)
        {
            const Vector3f& center = box.GetCenter();
            const float cx = Dot(center, lightRight);
            const float cy = Dot(center, lightUp);
            const float radius = Magnitude(box.GetExtent());
            for (int i = 0; i < cascadeCount; ++i)
            {
                if (!cascades[i].enabled)
                    continue;
                // Depth along the light is ignored, as a caster at any height above the cascade
                // can shadow it. A box of radius 3 and a cascade of radius 5 reach 8, so centres
                // 10 apart across the light clear the bit.
                const float dx = cx - circles[i].x;
                const float dy = cy - circles[i].y;
                const float reach = radius + circles[i].z;
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1u << i);
            }
        }
        if (cascadeCount > 1)
        {
            for (int i = 0; i < cascadeCount; ++i)
            {
                if (!cascades[i].enabled || (mask & (1u << i)) == 0)
                    continue;
                for (int p = 0; p < volumes[i].count; ++p)
                    if (IsAABBOutsidePlane(box, volumes[i].planes[p]))
                    {
                        mask &= ~(1u << i);
                        break;
                    }
            }
        }
        caster.visibleCascades = mask;
    }
}
