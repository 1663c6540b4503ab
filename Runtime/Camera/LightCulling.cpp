/*
 * Builds the list of lights active for one camera, then picks from that list the lights that reach
 * a given object. FindAndCullActiveLights walks the light manager's linked list, sorts lights into
 * directional and local ones, culls the local ones as bounding spheres, and appends the survivors
 * group by group. The groups lie in a fixed order: directional with the main light first,
 * on-screen spots, on-screen points, off-screen spots, off-screen points. CullPerObjectLights has
 * to run afterwards, because it finds each group only through that order and the stored counts,
 * and it outputs indices into the same list.
 */
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/FrustumBounds.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Platform/OcclusionKit/OcclusionKit.h"

namespace
{
// Per-camera values worked out once in FindAndCullActiveLights and shared by the tests on single
// lights.
struct LocalLightCullingParameters
{
    // Passes through the eye with the view direction as normal, so the distance of a point to it
    // is its view depth, negative behind the camera.
    Plane eyePlane;
    float farDistance;
    // False when the shadow distance does not reach past the near plane; no local light is then
    // marked as inside shadow range.
    bool enableShadows;
    uint32_t cullingMask;
};

// Bounding sphere of one local light. An entry's position in the sphere array is the light's index
// in the visible and fading lists and in the parallel array of light pointers.
struct LightSphere
{
    Vector3f center;
    float radius;
};
// The occlusion kit reads the spheres as four floats each.
static_assert(sizeof(LightSphere) == 4 * sizeof(float), "light spheres are centre and radius");

// The visible lights whose box the camera's occlusion buffer shows, narrowed again by the kit's
// local-light query; fading lights are not tested.
void CullLightsByOcclusion(const Umbra::QueryExt& query, const Umbra::Visibility& visibility,
                           const dynamic_array<LightSphere>& spheres, IndexList& visible)
{
    if (const Umbra::OcclusionBuffer* buffer = visibility.getOutputBuffer())
    {
        int kept = 0;
        // Compacts the list in place: kept never overtakes i, so an index is read before its slot
        // can be overwritten.
        for (int i = 0; i < visible.size; ++i)
        {
            const LightSphere& s = spheres[size_t(visible.indices[i])];
            const float min[3] = {s.center.x - s.radius, s.center.y - s.radius, s.center.z - s.radius};
            const float max[3] = {s.center.x + s.radius, s.center.y + s.radius, s.center.z + s.radius};
            if (buffer->testAABBVisibility(min, max, 0))
                visible.indices[kept++] = visible.indices[i];
        }
        visible.size = kept;
    }
    if (const Umbra::IndexList* clusters = visibility.getOutputClusters())
    {
        // Built over the storage of the visible list itself, so after the query only the new count
        // has to be copied back.
        Umbra::IndexList lights(visible.indices, visible.reserved, visible.size);
        query.queryLocalLights(lights, 0, reinterpret_cast<const float*>(spheres.data()), int(spheres.size()), *clusters);
        visible.size = lights.getSize();
    }
}

// Area lights report 2 whatever their settings. Other lights report their bake mode only if they
// are actually lightmapped; otherwise the result is 0, even with a bake mode set.
int LightmappingForRender(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmappingForBake() : 0;
}

Matrix4x4f LightToWorld(const Light& light)
{
    Matrix4x4f out;
    // A matrix that can't be inverted gives identity, which treats the light as unrotated at the
    // world origin instead of using undefined values.
    if (!InvertMatrix4x4_General3D(light.GetWorldToLocalMatrix().GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}

// Directional lights have no position or range to cull by: the box has infinite extents, the
// rectangle covers the whole viewport, and the light always counts as visible and within shadow
// range.
void SetupActiveDirectionalLight(Light& light, ActiveLights& out)
{
    ActiveLight& active = out.lights.push_back();
    SetupActiveLightFromLight(active, light);
    active.insideShadowRange = true;
    active.isVisibleInPrepass = true;
    const float inf = std::numeric_limits<float>::infinity();
    active.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    active.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    active.isOffscreen = false;
    active.visibilityFade = 1.0f;
}

// Appends one spot or point light and settles its near and far plane contact, world box and shadow
// range. The entry is held by reference, so nothing else may be appended to the list before this
// returns.
void SetupActiveLocalLight(const LocalLightCullingParameters& params, const ShadowCullData& shadow, Light& light,
                           const LightSphere& sphere, const Rectf& rect, bool visible, float fade, ActiveLights& out)
{
    ActiveLight& active = out.lights.push_back();
    SetupActiveLightFromLight(active, light);
    active.isVisibleInPrepass = visible;
    active.visibilityFade = fade;
    active.screenRect = rect;
    active.isOffscreen = !visible;

    const float depth = params.eyePlane.GetDistanceToPoint(sphere.center);
    // Both planes are pulled slightly into the view, so a light that just touches one counts as
    // crossing it: near 0.3 becomes 0.3003 and far 1000 becomes 999.
    const float nearClip = shadow.camera->GetNear() * 1.001f;
    const float farClip = shadow.camera->GetFar() * 0.999f;
    float nearest;
    if (light.GetType() == kLightPoint)
    {
        active.boundingBox = AABB(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius));
        // The plane tests use an enlarged radius, while the nearest depth uses the real one. At
        // depth 10 with radius 8, the reach is 10 - 10.16 = -0.16, so the light counts as crossing
        // the near plane although its sphere starts at depth 2.
        active.intersectsNear = depth - 1.27f * sphere.radius <= nearClip;
        active.intersectsFar = depth + 1.27f * sphere.radius >= farClip;
        nearest = depth - sphere.radius;
    }
    else
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), LightToWorld(light), bounds);
        float minDepth = std::numeric_limits<float>::infinity(), maxDepth = -minDepth;
        MinMaxAABB box;
        for (const Vector3f& p : bounds.points)
        {
            const float d = params.eyePlane.GetDistanceToPoint(p);
            minDepth = std::min(minDepth, d);
            maxDepth = std::max(maxDepth, d);
            box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
        }
        active.intersectsNear = minDepth <= nearClip;
        active.intersectsFar = maxDepth >= farClip;
        // The corner points and the sphere each give a lower limit for the light's depth, and the
        // larger one is tighter. With the nearest corner at 14, the centre at 20 and radius 5, the
        // result is 15.
        nearest = std::max(minDepth, depth - sphere.radius);
        // A spot light wholly past the far plane is only hidden from the prepass. Its entry stays
        // in the list, so the group counts and the indices built on them remain right.
        if (nearest > params.farDistance)
        {
            active.isVisibleInPrepass = false;
            active.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        active.boundingBox = AABB(box);
    }

    if (nearest < shadow.shadowDistance)
    {
        active.insideShadowRange = params.enableShadows;
        if (active.insideShadowRange)
        {
            if (shadow.useSphereCulling)
            {
                // Two spheres touch while their centres are no further apart than the sum of the
                // radii; comparing squares avoids a root. Radii 5 and 10 give a reach of 15, so a
                // squared distance above 225 rules shadows out.
                const float reach = sphere.radius + shadow.shadowCullRadius;
                if (SqrMagnitude(sphere.center - shadow.shadowCullCenter) > reach * reach)
                    active.insideShadowRange = false;
            }
            else if (!IsObjectWithinShadowRange(shadow, active.boundingBox))
                active.insideShadowRange = false;
        }
    }
    else
        active.insideShadowRange = false;

    // Has to come after the shadow range is settled. A light in mode 1 beyond that range is hidden
    // from the prepass but keeps its list entry.
    if (active.lightmappingForRender == 1 && !active.insideShadowRange)
    {
        active.isVisibleInPrepass = false;
        active.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Brightness weight for choosing the main light: luminance times intensity, times 16 with shadows.
// A white shadowed light of intensity 0.5 scores 8 and beats an unshadowed one of intensity 2. A
// result of 0 means the light can't be chosen.
float DirectionalImportance(const Light& light)
{
    if (light.GetRenderMode() == kLightRenderModeForceVertex || light.GetType() == kLightArea ||
        (light.GetActuallyLightmapped() && light.GetLightmappingForBake() == 2))
        return 0.0f;
    const ColorRGBAf& c = light.GetColor();
    float importance = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
    if (light.GetShadows() != kShadowNone)
        importance *= 16.0f;
    return importance;
}

// The cheap rejections shared by all light kinds. A lightmapped object skips lights in mode 1
// unless dual lightmaps are in use, and any object skips a light whose mask has no bit in common
// with its layer mask.
bool FailsLightmapOrMask(const ActiveLight& light, uint32_t layerMask, bool lightmapped, bool dualLightmaps)
{
    if (lightmapped && light.lightmappingForRender == 1 && !dualLightmaps)
        return true;
    return (uint32_t(light.cullingMask) & layerMask) == 0;
}

// Goes from cheap to costly: mask, then world boxes, then the object's local box against the
// light's frustum. The last test removes objects that overlap the light's world box but lie
// outside its cone.
bool IsSpotLightCulled(const ActiveLight& active, const AABB& worldBounds, const AABB& localBounds,
                       const Matrix4x4f& objectToWorld, uint32_t layerMask, bool lightmapped, bool dualLightmaps)
{
    if (FailsLightmapOrMask(active, layerMask, lightmapped, dualLightmaps))
        return true;
    if (!IntersectAABBAABB(worldBounds, active.boundingBox))
        return true;
    const Light& light = *active.light;
    Matrix4x4f projection;
    // The near distance follows the range but never falls below 0.0001, since a perspective
    // projection needs one above zero. Range 100 gives 0.001; range 10 or less gives 0.0001.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(0.0001f, light.GetRange() * 0.00001f),
                                   light.GetRange());
    Matrix4x4f flip;
    // The light shines along its local +z while the projection looks down -z, so z is mirrored
    // between the two.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f a, b, m;
    MultiplyMatrices4x4(&projection, &flip, &a);
    MultiplyMatrices4x4(&a, &light.GetWorldToLocalMatrix(), &b);
    // With the object's matrix applied first, the product leads from object space to the light's
    // clip space. The planes extracted from it are therefore in object space, where the local box
    // can be tested without being transformed.
    MultiplyMatrices4x4(&b, &objectToWorld, &m);
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    return !IntersectAABBFrustumFull(localBounds, planes);
}

bool IsPointLightCulled(const ActiveLight& active, const AABB& worldBounds, const AABB& localBounds,
                        const Matrix4x4f& objectToWorld, float invScale, int rendererType, uint32_t layerMask,
                        bool lightmapped, bool dualLightmaps)
{
    if (FailsLightmapOrMask(active, layerMask, lightmapped, dualLightmaps))
        return true;
    if (!IntersectAABBAABB(worldBounds, active.boundingBox))
        return true;
    // Sprites settle for the world box test and skip the exact sphere test.
    if (rendererType == kRendererSprite)
        return false;
    const Light& light = *active.light;
    // Moves the light into object space without a matrix inverse. Multiplying by the transposed
    // axes undoes the rotation but leaves one factor of scale too many, hence invScale twice
    // below. With scale 2 and a light 6 units along x, this gives 12, then 12 * 0.25 = 3, and a
    // range of 4 becomes 2. It relies on a uniform scale whose reciprocal is invScale.
    const Vector3f v = light.GetWorldPosition() - objectToWorld.GetPosition();
    Vector3f c;
    c.x = objectToWorld.Get(0, 0) * v.x + objectToWorld.Get(1, 0) * v.y + objectToWorld.Get(2, 0) * v.z;
    c.y = objectToWorld.Get(0, 1) * v.x + objectToWorld.Get(1, 1) * v.y + objectToWorld.Get(2, 1) * v.z;
    c.z = objectToWorld.Get(0, 2) * v.x + objectToWorld.Get(1, 2) * v.y + objectToWorld.Get(2, 2) * v.z;
    const Sphere sphere(c * invScale * invScale, light.GetRange() * invScale);
    return !IntersectAABBSphere(localBounds, sphere);
}
} // namespace

ActiveLights::ActiveLights() : lights(kMemTempAlloc) {}

// Fills in what depends on the light alone. Bounding box, screen rectangle, fade, visibility and
// shadow range are not set here, so the caller must set them after this call.
void SetupActiveLightFromLight(ActiveLight& active, Light& light)
{
    active.light = &light;
    active.shadowedLight = nullptr;
    active.lightmappingForRender = LightmappingForRender(light);
    active.cullingMask = int(light.GetCullingMask());
    active.hasCookie = light.GetCookie() != nullptr;
    active.lightRenderMode = light.GetRenderMode();
    active.lightType = light.GetType();
    active.intersectsNear = false;
    active.intersectsFar = false;
    active.worldPosition = light.GetWorldPosition();
    const ColorRGBAf& c = light.GetColor();
    active.baseImportance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    // The shadow bonus goes to directional lights only; a shadowed spot or point light keeps its
    // plain brightness.
    if (active.lightType == kLightDirectional && light.GetShadows() != kShadowNone)
        active.baseImportance *= 16.0f;
    // Distance falloff factor 25 / range², for example 0.25 for a range of 10.
    active.quadFac = Light::CalcQuadFac(light.GetRange());
}

// Wraps the light in a convex hull, clips it at the near plane and projects the rest to a viewport
// rectangle from 0 to 1. Returns false when the clipped hull has no extent in either direction, as
// when the light lies wholly behind the near plane; out is written in that case too.
bool CalculateLightScreenBounds(const ShadowCullData& shadow, const Light& light, const Matrix4x4f& lightToWorld,
                                Rectf& out)
{
    Vector3f points[24];
    uint8_t counts[6];
    uint8_t faces = 0;
    if (light.GetType() == kLightSpot)
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, bounds);
        const Vector3f* p = bounds.points;
        // Point 0 is the apex, shared by the four side triangles; points 1 to 4 are the corners of
        // the far face, which comes first as a quad. That makes 4 + 4 * 3 = 16 entries, matching
        // the counts below.
        const Vector3f hull[16] = {p[4], p[3], p[2], p[1], p[0], p[1], p[2], p[0], p[2], p[3],
                                   p[0], p[3], p[4], p[0], p[4], p[1]};
        std::copy(hull, hull + 16, points);
        counts[0] = 4;
        for (int i = 1; i < 5; ++i)
            counts[i] = 3;
        faces = 5;
    }
    else if (light.GetType() == kLightPoint)
    {
        const Vector3f c = lightToWorld.GetPosition();
        const float r = light.GetRange();
        Vector3f v[8];
        // Bits 0, 1 and 2 of the corner number choose the +x, +y and +z side, so corner 5 is (+r,
        // -r, +r). The faces below are listed by these numbers and all wind the same way.
        for (int i = 0; i < 8; ++i)
            v[i] = c + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                points[f * 4 + k] = v[quads[f][k]];
            counts[f] = 4;
        }
        faces = 6;
    }
    const Vector3f n = shadow.viewDir;
    const float d = Dot(n, shadow.eyePos + n * shadow.projectionNear);
    // Shifts the clip plane a little further along the view direction, in proportion to its
    // offset: with d = 100 it sits at 100.01. Taking the absolute value keeps the shift forward
    // when d is negative.
    const Plane plane(n, -d - 0.0001f * std::abs(d));
    MinMaxAABB bounds;
    if (faces > 0)
        CalcHullBounds(points, counts, faces, plane, shadow.cameraWorldToClip, bounds);
    // Maps clip coordinates from -1..1 to 0..1. Bounds of -0.5 to 0.5 give an origin of 0.25 and a
    // size of 0.5.
    out = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
    return bounds.m_Max.x > bounds.m_Min.x || bounds.m_Max.y > bounds.m_Min.y;
}

// Expects an empty out: the directional count is taken from the size of the list, and the other
// four counts are only incremented.
void FindAndCullActiveLights(const SceneCullingParameters& parameters, const ShadowCullData& shadow, ActiveLights& out)
{
    const Camera& camera = *shadow.camera;
    LocalLightCullingParameters local;
    local.eyePlane = Plane(shadow.viewDir, -Dot(shadow.eyePos, shadow.viewDir));
    local.farDistance = camera.GetFar();
    local.enableShadows = shadow.shadowDistance > camera.GetNear();
    local.cullingMask = parameters.cullingMask;

    const LightManager& manager = GetLightManager();
    const int count = manager.GetLightCount();
    dynamic_array<LightSphere> spheres(kMemTempAlloc);
    dynamic_array<Light*> localLights(kMemTempAlloc);
    dynamic_array<Light*> directional(kMemTempAlloc);
    dynamic_array<float> fades(kMemTempAlloc);
    spheres.reserve(size_t(count));
    localLights.reserve(size_t(count));
    directional.reserve(size_t(count));
    fades.reserve(size_t(count));

    for (Light* light = manager.GetFirstLight(); light != nullptr; light = light->GetListNode().next)
    {
        const int type = light->GetType();
        // Drops lights that can't add anything here: area lights, lights baked in mode 2, lights
        // sharing no layer with the camera, and those with an intensity below 0.01.
        if (type == kLightArea || (light->GetActuallyLightmapped() && light->GetLightmappingForBake() == 2) ||
            (light->GetCullingMask() & local.cullingMask) == 0 || light->GetIntensity() < 0.01f ||
            !light->IsValidToRender())
            continue;
        if (type == kLightDirectional)
            directional.push_back(light);
        else if (type == kLightSpot || type == kLightPoint)
        {
            // The sphere is centred on the apex, so for a spot light it must reach the rim of the
            // cone, at range / cos(half angle). With a half angle of 60 degrees and range 10, the
            // radius is 20.
            const float radius = type == kLightPoint ? light->GetRange() : light->GetRange() * light->GetInvCosHalfSpotAngle();
            spheres.push_back(LightSphere{light->GetWorldPosition(), radius});
            localLights.push_back(light);
        }
        else
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
    }

    IndexList visible, fading;
    // An index enters each list at most once, so the capacity is ample even when on-screen lights
    // move to the fading list later. The extra 1 keeps it above zero when there are no local
    // lights.
    InitIndexList(visible, int(spheres.size()) * 2 + 1);
    InitIndexList(fading, int(spheres.size()) * 2 + 1);
    for (size_t i = 0; i < spheres.size(); ++i)
    {
        const LightSphere& s = spheres[i];
        const float d = PointDistanceToFrustum(Vector4f(s.center.x, s.center.y, s.center.z, 1.0f),
                                               parameters.cullingPlanes, parameters.cullingPlaneCount);
        // A light whose sphere reaches the frustum is visible. Up to one more radius away it fades
        // out linearly: with radius 10 and distance 15, the fade is 1 - 5 / 10 = 0.5. From two
        // radii on it is dropped.
        if (d < s.radius)
            visible.indices[visible.size++] = int(i);
        else if (d < 2.0f * s.radius)
        {
            fading.indices[fading.size++] = int(i);
            // Must be pushed together with the index above, since fades and fading indices are
            // matched by position.
            fades.push_back(1.0f - (d - s.radius) / s.radius);
        }
    }
    if (parameters.useLightOcclusionCulling && parameters.umbraQuery != nullptr && parameters.umbraVisibility != nullptr)
        CullLightsByOcclusion(*parameters.umbraQuery, *parameters.umbraVisibility, spheres, visible);

    out.lights.reserve(size_t(visible.size + fading.size) + directional.size());
    int mainIndex = -1;
    float best = 0.0f;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const float importance = DirectionalImportance(*directional[i]);
        // The strict comparison starting from 0 means lights of zero importance never become the
        // main light, and on a tie the earlier one in the list stays.
        if (importance > best)
        {
            best = importance;
            mainIndex = int(i);
        }
    }
    out.hasMainLight = mainIndex >= 0;
    if (out.hasMainLight)
        SetupActiveDirectionalLight(*directional[size_t(mainIndex)], out);
    for (size_t i = 0; i < directional.size(); ++i)
        if (int(i) != mainIndex)
            SetupActiveDirectionalLight(*directional[i], out);
    out.numDirLights = int(out.lights.size());

    // On screen, spots then points; bounds behind the near plane move a light to the fading list.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int type = pass == 0 ? kLightSpot : kLightPoint;
        for (int v = 0; v < visible.size; ++v)
        {
            const int i = visible.indices[v];
            Light& light = *localLights[size_t(i)];
            if (light.GetType() != type)
                continue;
            Rectf rect;
            if (!CalculateLightScreenBounds(shadow, light, LightToWorld(light), rect))
            {
                // The sphere reaches the frustum but nothing is left in front of the near plane,
                // as with a light just behind the camera. It can still light visible objects, so
                // it is kept as off-screen at full strength.
                fading.indices[fading.size++] = i;
                fades.push_back(1.0f);
                continue;
            }
            // A light covering practically no width or height on screen is dropped altogether and
            // doesn't join the fading list.
            if (rect.width <= 1e-5f || rect.height <= 1e-5f)
                continue;
            SetupActiveLocalLight(local, shadow, light, spheres[size_t(i)], rect, true, 1.0f, out);
            ++(type == kLightSpot ? out.numSpotLights : out.numPointLights);
        }
    }
    // Has to follow the on-screen passes, because those may still add to the fading list.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int type = pass == 0 ? kLightSpot : kLightPoint;
        for (int f = 0; f < fading.size; ++f)
        {
            const int i = fading.indices[f];
            Light& light = *localLights[size_t(i)];
            if (light.GetType() != type)
                continue;
            SetupActiveLocalLight(local, shadow, light, spheres[size_t(i)], Rectf(0.0f, 0.0f, 0.0f, 0.0f), false,
                                  fades[size_t(f)], out);
            ++(type == kLightSpot ? out.numOffScreenSpotLights : out.numOffScreenPointLights);
        }
    }
    DestroyIndexList(visible);
    DestroyIndexList(fading);
}

// Appends the indices of lights reaching one object to output, without clearing it first. They
// come out in list order, so the main light, if it passes, is first among those added.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& objectToWorld, float invScale, int rendererType, uint32_t layerMask,
                         bool lightmapped, bool dualLightmaps, dynamic_array<uint32_t>& output)
{
    // Runs on through all the groups and must advance for culled lights too, or each later index
    // would point at the wrong light.
    uint32_t index = 0;
    for (int i = 0; i < activeLights.numDirLights; ++i, ++index)
        if (!FailsLightmapOrMask(activeLights.lights[index], layerMask, lightmapped, dualLightmaps))
            output.push_back(index);
    // This order must match the one in which FindAndCullActiveLights appends. Spots sit at even
    // positions and points at odd ones, which is how the loop picks the test.
    const int groups[4] = {activeLights.numSpotLights, activeLights.numPointLights, activeLights.numOffScreenSpotLights,
                           activeLights.numOffScreenPointLights};
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < groups[g]; ++i, ++index)
        {
            const ActiveLight& light = activeLights.lights[index];
            const bool culled = (g % 2 == 0)
                                    ? IsSpotLightCulled(light, worldBounds, localBounds, objectToWorld, layerMask,
                                                        lightmapped, dualLightmaps)
                                    : IsPointLightCulled(light, worldBounds, localBounds, objectToWorld, invScale,
                                                         rendererType, layerMask, lightmapped, dualLightmaps);
            if (!culled)
                output.push_back(index);
        }
}
