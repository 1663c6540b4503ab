#pragma once

// Light culling: turns the light manager's list into one camera's active lights (main directional
// light, other directional lights, on-screen spot and point lights, then those just outside the
// view), and per visible object picks the active lights that reach it.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class Matrix4x4f;
struct SceneCullingParameters;
struct ShadowCullData;
struct ShadowedLight;

struct ActiveLight
{
    Light* light;
    ShadowedLight* shadowedLight;
    bool insideShadowRange;
    bool isVisibleInPrepass;
    int lightmappingForRender;
    int cullingMask;
    bool intersectsNear;
    bool intersectsFar;
    AABB boundingBox;
    Rectf screenRect;
    bool hasCookie;
    int lightRenderMode;
    int lightType;
    bool isOffscreen;
    float visibilityFade;
    // Copies of the light's values the per-object choice sorts by, so that it reads one record per
    // light: the world position, intensity × luminance (× 16 for a shadowed directional light) and
    // the quadratic attenuation factor.
    Vector3f worldPosition;
    float baseImportance;
    float quadFac;
};

struct ActiveLights
{
    ActiveLights();
    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int numDirLights = 0;
    int numSpotLights = 0;
    int numPointLights = 0;
    int numOffScreenSpotLights = 0;
    int numOffScreenPointLights = 0;
};

// Fills the fields an active light takes from its light alone (kind, mask, cookie, render mode,
// lightmapping and the sorting copies); culling sets the rest.
void SetupActiveLightFromLight(ActiveLight& active, Light& light);

void FindAndCullActiveLights(const SceneCullingParameters& parameters, const ShadowCullData& shadowCullData,
                             ActiveLights& activeLights);

// Appends the positions in activeLights.lights of the lights that reach the object.
void CullPerObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                         const Matrix4x4f& objectToWorld, float invScale, int rendererType, uint32_t layerMask,
                         bool lightmapped, bool dualLightmaps, dynamic_array<uint32_t>& output);

// The light volume's screen rectangle in viewport-relative units; false when nothing of it is in front of the camera.
bool CalculateLightScreenBounds(const ShadowCullData& shadowCullData, const Light& light,
                                const Matrix4x4f& lightToWorld, Rectf& out);
