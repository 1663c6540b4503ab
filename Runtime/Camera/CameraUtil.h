#pragma once

// Stateless helpers shared by cameras, render loops, image filters and the GUI: float rectangles to
// pixel viewports, viewport flips for devices whose window origin differs, pixel-exact orthographic
// matrices, projecting points to the screen and back, frustum planes, and scoped savers of the
// device's matrices. Viewports are (x, y, width, height) in pixels, origin at the bottom left.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;
class Plane;

void RectfToViewport(const Rectf& rect, int* viewport);
// Sets the rectangle (its size rounded on its own) as the device viewport, flipped if needed.
void SetGLViewport(const Rectf& rect);
// Flips a viewport for devices whose window origin is at the top (or that invert the projection)
// while the back buffer is the target.
void FlipScreenRectIfNeeded(const GfxDevice& device, int* viewport);
void GetHalfTexelOffsets(float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix);
// Orthographic over the rectangle, near -1, far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipY);
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreTexelOffset, GfxDevice& device);
// The render manager's window rectangle as viewport and pixel matrix.
void SetupPixelCorrectCoordinates();

// World point to (pixel x, pixel y, distance in front of the camera); false and the zero vector
// when the point's clip w is within 1e-7 of zero.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int* viewport, Vector3f& out);
// (pixel x, pixel y, depth) back to a world point; false and the zero vector when degenerate.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int* viewport, Vector3f& out);

// Left, right, bottom, top, near, far; each normalised by its normal's length.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes);
// The world-space planes of the device's projection and view as the built-in clip-plane values.
void SetClippingPlaneShaderProps(GfxDevice& device);
// The per-object scale built-in becomes (0, 0, fade, inverse scale); "ENABLE_LOD_FADE" is on unless
// the fade is exactly 0.999.
void SetObjectScale(GfxDevice& device, float lodFade, float invScale);

// Restores projection, view and world (and the clip-plane values) when it goes.
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_World, m_Projection;
};

// Restores projection and view (and the clip-plane values) when it goes.
class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};
