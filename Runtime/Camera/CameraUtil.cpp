#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Viewport coordinates are held to +-2^24, the range in which a float holds every integer: a NaN or
// infinite camera rectangle would otherwise reach a conversion to int that is undefined, and the
// flip's sums stay far from overflowing.
constexpr float kViewportLimit = 16777216.0f;

// Truncation toward zero; NaN gives 0.
int ViewportInt(float value)
{
    if (!(value == value))
        return 0;
    return int(std::fmin(std::fmax(value, -kViewportLimit), kViewportLimit));
}

// Truncation of a right or top edge: a negative edge counts as 0, and so does NaN.
int TruncateEdge(float value)
{
    return value < 0.0f ? 0 : ViewportInt(value);
}

float Row3Dot(const Matrix4x4f& m, float x, float y, float z)
{
    return m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
}

float RowDot(const Matrix4x4f& m, int row, float x, float y, float z)
{
    return m.Get(row, 0) * x + m.Get(row, 1) * y + m.Get(row, 2) * z + m.Get(row, 3);
}

bool IsRenderTextureActive(const GfxDevice& device)
{
    return device.GetActiveRenderTexture() != nullptr;
}
} // namespace

void RectfToViewport(const Rectf& rect, int* viewport)
{
    const int x = ViewportInt(std::floor(rect.x + 0.5f));
    const int y = ViewportInt(std::floor(rect.y + 0.5f));
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = TruncateEdge(rect.x + rect.width + 0.5f) - x;
    viewport[3] = TruncateEdge(rect.y + rect.height + 0.5f) - y;
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4] = {ViewportInt(std::floor(rect.x + 0.5f)), ViewportInt(std::floor(rect.y + 0.5f)), TruncateEdge(rect.width + 0.5f),
                       TruncateEdge(rect.height + 0.5f)};
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int* viewport)
{
    if ((device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix()) || IsRenderTextureActive(device))
        return;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    int height;
    if (renderer == 1 || renderer == 2 || renderer == kGfxRendererMetal)
        height = device.GetCurrentTargetHeight();
    else
        height = GetScreenManagerPtr() != nullptr ? GetScreenManager().GetHeight() : 0;
    const int top = height - viewport[1];
    const int y = std::max(0, std::min(top - viewport[3], top));
    viewport[3] = std::max(top - viewport[3], top) - y;
    viewport[1] = y;
}

void GetHalfTexelOffsets(float& x, float& y)
{
    const GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
    {
        x = y = 0.0f;
        return;
    }
    x = 0.5f;
    y = IsRenderTextureActive(device) ? 0.5f : -0.5f;
}

void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffsets(x, y);
    if (flipY)
        y = -y;
    matrix.Get(0, 3) -= matrix.Get(0, 0) * x;
    matrix.Get(1, 3) -= matrix.Get(1, 1) * y;
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix)
{
    for (float& element : matrix.m_Data)
        element = 0.0f;
    matrix.Get(0, 0) = 2.0f / rect.width;
    matrix.Get(0, 3) = -(2.0f * rect.x + rect.width) / rect.width;
    matrix.Get(1, 1) = 2.0f / rect.height;
    matrix.Get(1, 3) = -(2.0f * rect.y + rect.height) / rect.height;
    matrix.Get(2, 2) = -2.0f / 101.0f;
    matrix.Get(2, 3) = -99.0f / 101.0f;
    matrix.Get(3, 3) = 1.0f;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(flipY, matrix);
    device.SetProjectionMatrix(matrix);
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreTexelOffset, GfxDevice& device)
{
    float dx = 0.0f, dy = 0.0f;
    if (device.UsesHalfTexelOffset() && !ignoreTexelOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        dx = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        dy = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (!IsRenderTextureActive(device))
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice& device = GetGfxDevice();
    const Rectf window = GetRenderManager().GetWindowRect();
    int viewport[4];
    RectfToViewport(window, viewport);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    LoadPixelMatrix(window, device, true, false);
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int* viewport, Vector3f& out)
{
    const float w = Row3Dot(worldToClip, p.x, p.y, p.z);
    if (!(std::fabs(w) > 1.0e-7f))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float clipX = RowDot(worldToClip, 0, p.x, p.y, p.z);
    const float clipY = RowDot(worldToClip, 1, p.x, p.y, p.z);
    out.x = float(viewport[0]) + float(viewport[2]) * (clipX / w + 1.0f) * 0.5f;
    out.y = float(viewport[1]) + float(viewport[3]) * (clipY / w + 1.0f) * 0.5f;
    out.z = -Dot(cameraToWorld.GetAxisZ(), p - cameraToWorld.GetPosition());
    return true;
}

bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int* viewport, Vector3f& out)
{
    const float x = 2.0f * (p.x - float(viewport[0])) / float(viewport[2]) - 1.0f;
    const float y = 2.0f * (p.y - float(viewport[1])) / float(viewport[3]) - 1.0f;
    const float z = 0.95f;
    const float w = Row3Dot(clipToWorld, x, y, z);
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (!(std::fabs(w) > 1.0e-7f))
        return false;
    const Vector3f q(RowDot(clipToWorld, 0, x, y, z) / w, RowDot(clipToWorld, 1, x, y, z) / w,
                     RowDot(clipToWorld, 2, x, y, z) / w);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f axis = cameraToWorld.GetAxisZ();
    const Vector3f d = q - position;
    const float h = -Dot(axis, d);
    if (std::fabs(h) < 1.0e-6f)
        return false;
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    if (perspective)
        out = position + d * (p.z / h);
    else
        out = q + axis * (h - p.z);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* planes)
{
    for (int i = 0; i < 6; ++i)
    {
        const int row = i / 2;
        const float sign = (i % 2) == 0 ? 1.0f : -1.0f;
        float v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = m.Get(3, c) + sign * m.Get(row, c);
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        planes[i] = Plane(Vector3f(v[0] / length, v[1] / length, v[2] / length), v[3] / length);
    }
}

void SetClippingPlaneShaderProps(GfxDevice& device)
{
    Matrix4x4f projection(device.GetDeviceProjectionMatrix());
    Matrix4x4f view(device.GetViewMatrix());
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&projection, &view, &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(kShaderVecCameraWorldClipPlanes0 + i,
                              Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

void SetObjectScale(GfxDevice& device, float lodFade, float invScale)
{
    static const int kLodFadeKeyword = keywords::Create("ENABLE_LOD_FADE");
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().GetWritableInstanceVectorParam(kShaderInstanceVecScale).z = lodFade;
    if (lodFade != 0.999f)
        g_ShaderKeywords.Enable(kLodFadeKeyword);
    else
        g_ShaderKeywords.Disable(kLodFadeKeyword);
}

DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetWorldMatrix(m_World.GetPtr());
    SetClippingPlaneShaderProps(m_Device);
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View.GetPtr());
    SetClippingPlaneShaderProps(m_Device);
}
