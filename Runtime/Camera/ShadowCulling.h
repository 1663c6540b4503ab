#pragma once

// The per-camera record everything shadow-related culls against (matrices, frustum planes, the
// planes pulled in to the shadow distance, the optional shadow sphere), the camera's shadow range
// and the shadow fade values handed to shaders.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class AABB;
class Camera;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f cameraClipToWorld;
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f eyePos;
    Vector3f viewDir;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneScale = 0.0f;
    CullResults* sceneCullingResults = nullptr;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    ShaderReplaceData shaderReplace;
};

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& replace,
                         const SceneCullingParameters* parameters, ShadowCullData& out);
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius);
float CalculateShadowSphereOffset(const Camera& camera);
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& sphere);
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds);
