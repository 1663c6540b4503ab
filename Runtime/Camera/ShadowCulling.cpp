/*
 * Fills the per-camera record that shadow culling reads, and computes how far shadows reach and
 * how they fade out. The reach is the smaller of the quality setting and the camera's far
 * distance, bounded either by a plane or by a sphere pushed ahead of the camera.
 * SetupShadowCullData has to run before IsObjectWithinShadowRange or the caster culling can use
 * the record.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/FrustumBounds.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
const QualitySettings::QualitySetting& CurrentQuality()
{
    static const QualitySettings::QualitySetting kDefault;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : kDefault;
}

float ShadowDistance(const Camera& camera)
{
    return std::min(CurrentQuality().shadowDistance, camera.GetFar());
}

// Falls from 0.4 at a field of view of 0 to 0 at 180 degrees; 60 degrees gives 0.4 * (1 - 60 /
// 180) = 0.267.
float SphereOffset(float fieldOfView)
{
    const float x = 1.0f - fieldOfView / 180.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    if (!InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}
} // namespace

float CalculateShadowSphereOffset(const Camera& camera)
{
    return SphereOffset(camera.GetFov());
}

// On false center and radius stay untouched. The callers here rely on that and fill in their
// defaults first.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius)
{
    if (CurrentQuality().shadowProjection == 0)
        return false;
    const float distance = ShadowDistance(camera);
    const float offset = SphereOffset(camera.GetFov());
    const Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    // Straight ahead the sphere ends exactly at the shadow distance: for 100 and 60 degrees the
    // centre lies 26.7 ahead and the radius is 73.3.
    center = camera.GetPosition() + forward * (offset * distance);
    radius = (1.0f - offset) * distance;
    return true;
}

void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const ShaderReplaceData& replace,
                         const SceneCullingParameters* parameters, ShadowCullData& out)
{
    const float shadowDistance = ShadowDistance(camera);
    out.camera = &camera;
    out.eyePos = eyePos;
    const Vector3f axisZ = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(axisZ);
    out.viewDir = length > Vector3f::epsilon ? -axisZ / length : Vector3f(0.0f, 0.0f, 0.0f);
    out.shadowDistance = shadowDistance;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = shadowDistance / out.projectionFar;
    const Rectf rect = camera.GetCameraRect(true);
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    // Reset on each call, so CullShadowCasters takes its Umbra path only if the caller sets this
    // afterwards.
    out.sceneCullingResults = nullptr;
    out.cameraClipToWorld = Inverse(out.cameraWorldToClip);

    // A frustum whose far corners lie on the rays through its near corners culls by its own matrix;
    // an oblique or custom one by the camera's implicit projection.
    Vector3f corners[8];
    GetFrustumPoints(out.cameraClipToWorld, corners);
    // For near 0.3 and far 300 each near corner is pushed out 1000 times from the eye and has to
    // land within a tenth of the edge's length of its far corner. An orthographic frustum fails
    // this, as its edges do not meet at the eye.
    const float ratio = out.projectionFar / out.projectionNear;
    bool regular = true;
    for (int i = 0; i < 4 && regular; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        const Vector3f extrapolated = eyePos + (n - eyePos) * ratio;
        regular = SqrMagnitude(extrapolated - f) <= 0.01f * SqrMagnitude(f - n);
    }
    if (regular)
        out.shadowWorldToClip = out.cameraWorldToClip;
    else
    {
        Matrix4x4f projection;
        camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.shadowWorldToClip);
        // From here on this is the inverse of shadowWorldToClip and not of cameraWorldToClip:
        // frustum planes and the corners used with them have to come from one matrix.
        out.cameraClipToWorld = Inverse(out.shadowWorldToClip);
    }

    camera.CalculateFrustumPlanes(out.shadowWorldToClip, shadowDistance, out.baseFarDistance, out.shadowCullPlanes);
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.cameraCullPlanes);
    out.cameraCullPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    out.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float radius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, out.shadowCullCenter, radius);
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.sceneCullParameters = parameters;
    out.shaderReplace = replace;
}

// Without the sphere only the far plane is tested, so an object behind the camera also counts as
// in range.
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphereCulling)
    {
        if (SqrMagnitude(bounds.GetCenter() - data.shadowCullCenter) < data.shadowCullSquareRadius)
            return true;
        Sphere sphere;
        sphere.center = data.shadowCullCenter;
        sphere.radius = data.shadowCullRadius;
        return IntersectAABBSphere(bounds, sphere);
    }
    return !IsAABBOutsidePlane(bounds, data.shadowCullPlanes[5]);
}

void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& sphere)
{
    const float distance = ShadowDistance(camera);
    Vector3f center = camera.GetPosition();
    float radius = distance;
    const bool useSphere = CalculateSphericalShadowRange(camera, center, radius);
    fade.x = 1.0f - shadowStrength;
    if (radius > 0.0f)
    {
        // The fade takes up the last fifth of the distance. For 100 without a sphere, start is 80,
        // z is 0.05 and w is -4, so d * z + w gives 0 at 80, 0.5 at 90 and 1 at 100.
        const float start = radius - 0.2f * distance;
        fade.y = camera.GetFar() / distance;
        fade.z = 1.0f / (radius - start);
        fade.w = -start * fade.z;
    }
    else
    {
        // With no range the ramp is a constant 1, its end value, and the divisions by zero are
        // avoided.
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    sphere = Vector4f(center.x, center.y, center.z, useSphere ? 1.0f : 0.0f);
}
