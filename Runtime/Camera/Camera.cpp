// The camera component: its life cycle and data, matrices, viewport and aspect, settings, target
// buffers and the conversions between screen, viewport and world. (Culling and rendering:
// CameraRendering.cpp.)
#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Camera)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Camera)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Camera)

namespace
{
CameraDisplays gDisplays;

unsigned DisplayCount()
{
    // Without a count callback one display is assumed, so a camera aimed at display 1 or above
    // gets disabled in AddToManager.
    return gDisplays.count != nullptr ? gDisplays.count() : 1u;
}

bool DisplaySize(unsigned index, int& width, int& height)
{
    return gDisplays.size != nullptr && gDisplays.size(index, width, height);
}

RenderSurfaceHandle BackBufferColor()
{
    // An empty handle stands in while there is no graphics device, so a camera can be constructed
    // before the device exists.
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : RenderSurfaceHandle();
}

RenderSurfaceHandle BackBufferDepth()
{
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferDepthSurface() : RenderSurfaceHandle();
}

// Any off-diagonal element of the upper-left 3x3 part: the planes cannot be read off the matrix.
bool IsSkewed(const Matrix4x4f& p)
{
    // Row 0 or 1 of column 2 is non-zero for an off-centre frustum, so that counts as skewed too,
    // not just an oblique near plane.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && p.Get(row, column) != 0.0f)
                return true;
    return false;
}

void RowDotW(const Matrix4x4f& m, int row, float x, float y, float z, float& out)
{
    // Multiplies one matrix row by the point (x, y, z, 1); the implied 1 is why the last column is
    // added unscaled.
    out = m.Get(row, 0) * x + m.Get(row, 1) * y + m.Get(row, 2) * z + m.Get(row, 3);
}
} // namespace

void SetCameraDisplays(const CameraDisplays& displays)
{
    gDisplays = displays;
}

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ClearFlags(kCameraClearSkybox), m_NearClip(0.3f), m_FarClip(1000.0f), m_FieldOfView(60.0f),
      m_Orthographic(false), m_OrthographicSize(5.0f), m_Depth(0.0f), m_EventMask(~0u), m_RenderingPath(-1),
      m_TargetDisplay(0), m_HDR(false), m_OcclusionCulling(true), m_StereoConvergence(10.0f),
      m_StereoSeparation(0.022f), m_LayerCullSpherical(false), m_Aspect(1.0f), m_SortMode(0), m_DepthTextureMode(0),
      m_DirtyWorldToCameraMatrix(true), m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true),
      m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true), m_ImplicitSkyboxProjectionMatrix(true),
      m_ImplicitAspect(true), m_TargetColorBufferCount(1), m_UsingHDR(false), m_IsRendering(false), m_IsCulling(false)
{
    m_CullingMask.m_Bits = ~0u;
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
    // With no target texture the camera draws to the back buffer, which matches the initial buffer
    // count of one.
    m_TargetColorBuffer[0] = BackBufferColor();
    m_TargetDepthBuffer = BackBufferDepth();
    // The loop is built with a reference to this camera and belongs to it; the destructor deletes
    // it.
    m_RenderLoop = CreateRenderLoop(*this);
}

Camera::~Camera()
{
    DeleteRenderLoop(m_RenderLoop);
    delete m_IntermediateRenderers;
}

IntermediateRenderers& Camera::GetIntermediateRenderers()
{
    // Created on first use, so cameras that never ask for intermediate renderers don't pay for the
    // container. The camera owns it and callers get a reference that lasts as long as the camera.
    if (m_IntermediateRenderers == nullptr)
        m_IntermediateRenderers = new IntermediateRenderers();
    return *m_IntermediateRenderers;
}

void Camera::InitializeClass()
{
    // Data saved under the older field name still loads into the field that Transfer calls
    // "orthographic".
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    Quarn::GameObject::RegisterMessageHandler(ClassID_Camera, kTransformChanged, &Camera::OnTransformChanged, ClassID_int);
    RegisterCameraGrabPassServices();
}

void Camera::CleanupClass() {}

void Camera::OnTransformChanged(Object* receiver, int, MessageData&)
{
    // Moving the camera changes the view matrix and the combined matrix built from it. The
    // projection does not depend on the transform, so its flag is left alone.
    Camera& camera = *static_cast<Camera*>(receiver);
    camera.m_DirtyWorldToCameraMatrix = true;
    camera.m_DirtyWorldToClipMatrix = true;
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_HDR = false;
    m_SortMode = 0;
    m_TargetDisplay = 0;
    // The fields above are written directly rather than through the setters, so the cached
    // matrices have to be marked stale here.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    else if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    // The near plane is corrected before the far plane, because the far limit is derived from it:
    // a perspective camera loaded with 0 for both ends up with 0.01 and 0.02. Orthographic cameras
    // may keep a zero or negative near plane.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The same sequence serves reading and writing, so the order, the names and the Align calls
    // after the bools together define the stored layout; changing one affects existing data. State
    // such as the event mask, the layer cull distances and explicitly set matrices is not stored.
    transfer.Transfer(reinterpret_cast<unsigned&>(m_ClearFlags), "m_ClearFlags", kSettingsFieldMask);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kSettingsFieldMask);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kSettingsFieldMask);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Depth or target may have changed: take the camera's place in the render order again.
    if (IsAddedToManager() && (mode & kDidLoadFromDisk) == 0)
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    // Transfer writes the fields without going through the setters, so whatever was cached from
    // the earlier values is stale.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        ResetAspect();
    DisplayHDRWarnings();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion tracking restarts at the current position with zero velocity, so a move made while
    // the camera was out of the manager is not carried over.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_TargetDisplay >= DisplayCount())
        SetEnabled(false);
}

void Camera::HandleSecondaryDisplay() const
{
    int width = 0, height = 0;
    // Display 0 never switches the device's display target, and neither does a display whose size
    // cannot be obtained. The size itself is not used, only the success of the query.
    if (m_TargetDisplay != 0 && DisplaySize(m_TargetDisplay, width, height))
        GetGfxDevice().SetDisplayTarget(m_TargetDisplay);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// ---- Matrices ----------------------------------------------------------------------------------

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // With an explicit view matrix the implicit flag is off, so the stored matrix is returned as
    // it stands even while the dirty flag is set.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        Matrix4x4f flip;
        // Camera space looks down negative z while the transform looks along positive z, so the
        // third row is negated: a point 5 units in front of the camera gets z = -5. The
        // transform's scale is left out so that a scaled object does not distort the view.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = QueryComponentTransform();
        Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MultiplyMatrices4x4(&flip, &worldToLocal, &m_WorldToCameraMatrix);
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    // The inverse is computed on every call and not cached, so callers that need it several times
    // should keep the result.
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), result.GetPtr());
    return result;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // While an explicit projection is set, changes to the field of view, clip planes or aspect
    // only raise the dirty flag; they take effect once ResetProjectionMatrix makes the projection
    // implicit again.
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // Only this flag is tested, not those of the two source matrices. Code that changes the view
    // or the projection must therefore raise it as well, or callers keep getting the old product.
    if (m_DirtyWorldToClipMatrix)
    {
        Matrix4x4f projection = GetProjectionMatrix();
        Matrix4x4f worldToCamera = GetWorldToCameraMatrix();
        MultiplyMatrices4x4(&projection, &worldToCamera, &m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // An oblique near plane would tilt the sky: the skybox keeps the last straight projection.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
        return;
    }
    const Matrix4x4f& s = m_SkyboxProjectionMatrix;
    // Scaling the extents with the near distance keeps the view angles the same. With s(0,0) = 1,
    // no offset and a near clip of 0.3, the width is 0.6 and the edges are -0.3 and 0.3; asking
    // for a near plane of 0.6 doubles them to -0.6 and 0.6.
    const float scale = nearPlane / m_NearClip;
    const float w = 2.0f * m_NearClip / s.Get(0, 0);
    const float h = 2.0f * m_NearClip / s.Get(1, 1);
    // Element (0,2) is (right + left) / (right - left), so adding 1 and halving gives the share of
    // the width lying right of the axis. Zero gives one half, a centred frustum. The vertical
    // edges use (1,2) in the same way.
    const float right = scale * w * (s.Get(0, 2) + 1.0f) / 2.0f;
    const float left = scale * w * ((s.Get(0, 2) + 1.0f) / 2.0f - 1.0f);
    const float top = scale * h * (s.Get(1, 2) + 1.0f) / 2.0f;
    const float bottom = scale * h * ((s.Get(1, 2) + 1.0f) / 2.0f - 1.0f);
    out.SetPerspective(left, right, top, bottom, nearPlane, m_FarClip);
}

float Camera::GetProjectionNear() const
{
    const Matrix4x4f& p = m_ProjectionMatrix;
    if (m_ImplicitProjectionMatrix || IsSkewed(p))
        return m_NearClip;
    // The sum of rows 3 and 2 is the near plane in camera space, and dividing by the normal's
    // length turns its offset into a distance. For near 1 and far 3, p(2,2) = -2, p(2,3) = -3 and
    // p(3,2) = -1, so the normal is (0, 0, -3) and the result is 3 / 3 = 1.
    const Vector3f n(p.Get(3, 0) + p.Get(2, 0), p.Get(3, 1) + p.Get(2, 1), p.Get(3, 2) + p.Get(2, 2));
    return -(p.Get(2, 3) + p.Get(3, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& p = m_ProjectionMatrix;
    if (m_ImplicitProjectionMatrix || IsSkewed(p))
        return m_FarClip;
    // The far plane is row 3 minus row 2. With the same matrix for near 1 and far 3, the normal is
    // (0, 0, 1) and the offset 3, which gives 3.
    const Vector3f f(p.Get(3, 0) - p.Get(2, 0), p.Get(3, 1) - p.Get(2, 1), p.Get(3, 2) - p.Get(2, 2));
    return (p.Get(3, 3) - p.Get(2, 3)) / Magnitude(f);
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = QueryComponentTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::MarkProjectionDirty()
{
    // The combined matrix contains the projection, so the two flags have to be raised together.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---- Viewport and aspect -----------------------------------------------------------------------

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    Rectf full;
    int width = 0, height = 0;
    // The first match decides the size: target texture, then surfaces set without a texture, then
    // a secondary display, then the window. Only the window can have a non-zero origin, which is
    // why zeroOrigin matters in that branch alone.
    if (const RenderTexture* target = GetTargetTexture())
        full = Rectf(0.0f, 0.0f, float(target->GetDataWidth()), float(target->GetDataHeight()));
    else if (m_OwnColorSurface)
        full = Rectf(0.0f, 0.0f, float(m_TargetColorBuffer[0].object->width), float(m_TargetColorBuffer[0].object->height));
    else if (m_TargetDisplay != 0 && DisplaySize(m_TargetDisplay, width, height))
        full = Rectf(0.0f, 0.0f, float(width), float(height));
    else
    {
        full = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetWindowRect() : Rectf(0, 0, 128, 128);
        if (zeroOrigin)
            full.x = full.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // The normalized rectangle is scaled by the target size: x 0.25 and width 0.5 on a target 800
    // wide give x 200 and width 400. The result is then limited to the target.
    Rectf rect(full.x + v.x * full.width, full.y + v.y * full.height, v.width * full.width, v.height * full.height);
    rect.Clamp(full);
    return rect;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    // An 800 by 400 rectangle gives 2. An empty height falls back to 1 rather than dividing by
    // zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    // Pins the aspect: later window, viewport or target changes leave it alone until ResetAspect
    // is called.
    m_ImplicitAspect = false;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    WindowSizeHasChanged();
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // The tests are written as negated comparisons so that a NaN, for which every comparison is
    // false, makes the camera invalid instead of slipping through.
    if (!(v.width > 0.00001f && v.height > 0.00001f))
        return false;
    // The viewport only has to overlap the unit square, not lie inside it: x -0.5 with width 1
    // passes, x -1 with width 1 does not.
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (!m_Orthographic && !(m_NearClip > 0.0f))
        return false;
    const float extent = m_Orthographic ? m_OrthographicSize : m_FieldOfView;
    // A size or field of view near zero would collapse the projection. The sign is ignored, so
    // negative values pass.
    return std::fabs(extent) >= 0.000001f;
}

// ---- Settings ----------------------------------------------------------------------------------

void Camera::SetOrthographicSize(float size)
{
    // This setter and those below store the value unclamped; the limits in CheckConsistency are
    // not applied here.
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    MarkProjectionDirty();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    MarkProjectionDirty();
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    MarkProjectionDirty();
}

// ---- Target ------------------------------------------------------------------------------------

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // Null returns the camera to the back buffer, using the same surfaces the constructor picks.
    const RenderSurfaceHandle color = texture != nullptr ? texture->GetColorSurfaceHandle() : BackBufferColor();
    const RenderSurfaceHandle depth = texture != nullptr ? texture->GetDepthSurfaceHandle() : BackBufferDepth();
    SetTargetTextureBuffers(texture, 1, &color, depth, nullptr);
}

bool Camera::SetTargetTextureBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                                     RenderSurfaceHandle depth, RenderTexture* originatedFrom)
{
    if (colorCount < 0 || colorCount > kMaxCameraColorSurfaces)
    {
        ErrorStringObject(Format("Camera target: %d colour surfaces asked for, at most %d are kept.", colorCount,
                                 int(kMaxCameraColorSurfaces)),
                          GetInstanceID());
        return false;
    }
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // An unchanged target returns early and skips the re-registration below. A texture is compared
    // by instance id alone; id 0 means no texture, so then the surfaces themselves have to be
    // compared.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        if (textureID != 0)
            return true;
        bool same = colorCount == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; same && i < colorCount; ++i)
            same = colors[i] == m_TargetColorBuffer[i];
        if (same)
            return true;
    }

    RenderManager* manager = GetRenderManagerPtr();
    // Both facts describe the old target and must be read before the members are overwritten.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool targetedScreen = m_TargetTexture.IsNull() && m_TargetBuffersOriginatedFrom.IsNull();

    m_TargetTexture = texture;
    // Slots past the count are cleared so that no handle from an earlier, larger set remains.
    for (int i = 0; i < kMaxCameraColorSurfaces; ++i)
        m_TargetColorBuffer[i] = i < colorCount ? colors[i] : RenderSurfaceHandle();
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatedFrom = originatedFrom;
    // A texture's surfaces go with the texture: only surfaces given without one are sized here.
    m_OwnColorSurface = texture == nullptr && colorCount > 0 && colors[0].IsValid() && !colors[0].object->backBuffer;

    // Must follow the target assignments, since GetCameraRect reads the texture, the surfaces and
    // the ownership flag to find the new size.
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager() && manager != nullptr)
    {
        // Moves the camera between the screen and render-texture lists.
        manager->RemoveCamera(this);
        manager->AddCamera(this);
        // The current camera is set again only when it moves from one off-screen target to
        // another; a switch to or from the screen does not do this.
        if (wasCurrent && !targetedScreen && (texture != nullptr || originatedFrom != nullptr))
            manager->SetCurrentCamera(this);
    }
    return true;
}

// ---- Conversions -------------------------------------------------------------------------------

namespace
{
void CameraViewport(const Camera& camera, int* viewport)
{
    // The zero origin makes screen points relative to the window's corner, wherever the window
    // rectangle starts. The four integers are x, y, width and height.
    RectfToViewport(camera.GetCameraRect(true), viewport);
}
} // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Vector3f out;
    // The success flag is optional for the caller, and the point is returned whether or not the
    // projection succeeded.
    const bool success = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    Vector3f out;
    // The point's z is a depth in front of the camera in world units, not a 0 to 1 buffer value:
    // passing the near clip distance gives a point on the near plane.
    CameraUnProject(point, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    // For a viewport at (100, 50) sized 400 by 200, screen point (300, 100) becomes (0.5, 0.25).
    // The depth passes through unchanged.
    return Vector3f((point.x - float(viewport[0])) / float(viewport[2]),
                    (point.y - float(viewport[1])) / float(viewport[3]), point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    // Reverses ScreenToViewportPoint before unprojecting: with the viewport x 100 and width 400,
    // 0.5 maps back to 300.
    return ScreenToWorldPoint(Vector3f(float(viewport[2]) * point.x + float(viewport[0]),
                                       float(viewport[3]) * point.y + float(viewport[1]), point.z));
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f origin, far;
    // The ray starts on the near plane rather than at the camera's position. If that point cannot
    // be computed, the result is a ray from the camera along world z, so callers still get a
    // usable direction.
    const bool nearOk = CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, origin);
    if (!nearOk)
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    // Orthographic rays are all parallel, so the direction comes from the camera's axis. It is
    // negated because camera space looks down negative z.
    if (m_Orthographic)
        return Ray(origin, Normalize(-cameraToWorld.GetAxisZ()));
    // The second point, 1000 units beyond the near plane, only serves to fix the direction; it
    // does not limit the ray's length.
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, viewport, far))
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(origin, Normalize(far - origin));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), inverse.GetPtr());
    // Viewport coordinates run from 0 to 1 and clip coordinates from -1 to 1, so 0.5 maps to 0,
    // the centre.
    const float x = 2.0f * point.x - 1.0f;
    const float y = 2.0f * point.y - 1.0f;
    const float z = 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f;
    float w, cx, cy;
    RowDotW(inverse, 3, x, y, z, w);
    // Dividing by a w near zero would blow up, so the point falls back to the view axis at the
    // requested depth. The negated test catches NaN as well.
    if (!(std::fabs(w) > 1.0e-7f))
        return Vector3f(0.0f, 0.0f, point.z);
    RowDotW(inverse, 0, x, y, z, cx);
    RowDotW(inverse, 1, x, y, z, cy);
    return Vector3f(cx / w, cy / w, point.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    // Measures the viewport's bottom edge at the far clip distance. With a 90 degree field of
    // view, aspect 1 and far 1000, the half width is 1000 and the result about 2000.
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(a - b);
}
