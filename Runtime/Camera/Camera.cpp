#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

static_assert(alignof(SceneNode) == alignof(void*), "the terrain interface names the scene node array by pointer alignment");

IMPLEMENT_CLASS_HAS_INIT(Camera)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Camera)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Camera)

namespace
{
CameraDisplays gDisplays;
CameraStandaloneRenderHook gStandaloneRenderHook = nullptr;
CameraGUILayerRenderer gGUILayerRenderer = nullptr;

unsigned DisplayCount()
{
    return gDisplays.count != nullptr ? gDisplays.count() : 1u;
}

bool DisplaySize(unsigned index, int& width, int& height)
{
    return gDisplays.size != nullptr && gDisplays.size(index, width, height);
}

RenderSurfaceHandle BackBufferColor()
{
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : RenderSurfaceHandle();
}

RenderSurfaceHandle BackBufferDepth()
{
    return IsGfxDevice() ? GetGfxDevice().GetBackBufferDepthSurface() : RenderSurfaceHandle();
}

// Any off-diagonal element of the upper-left 3x3 part: the planes cannot be read off the matrix.
bool IsSkewed(const Matrix4x4f& p)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && p.Get(row, column) != 0.0f)
                return true;
    return false;
}

void RowDotW(const Matrix4x4f& m, int row, float x, float y, float z, float& out)
{
    out = m.Get(row, 0) * x + m.Get(row, 1) * y + m.Get(row, 2) * z + m.Get(row, 3);
}
} // namespace

void SetCameraDisplays(const CameraDisplays& displays)
{
    gDisplays = displays;
}

void SetStandaloneRenderHook(CameraStandaloneRenderHook hook)
{
    gStandaloneRenderHook = hook;
}

void SetGUILayerRenderer(CameraGUILayerRenderer renderer)
{
    gGUILayerRenderer = renderer;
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
    m_TargetColorBuffer[0] = BackBufferColor();
    m_TargetDepthBuffer = BackBufferDepth();
    m_RenderLoop = CreateRenderLoop(*this);
}

Camera::~Camera()
{
    DeleteRenderLoop(m_RenderLoop);
    delete m_IntermediateRenderers;
}

IntermediateRenderers& Camera::GetIntermediateRenderers()
{
    if (m_IntermediateRenderers == nullptr)
        m_IntermediateRenderers = new IntermediateRenderers();
    return *m_IntermediateRenderers;
}

void Camera::InitializeClass()
{
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    Quarn::GameObject::RegisterMessageHandler(ClassID_Camera, kTransformChanged, &Camera::OnTransformChanged, ClassID_int);
    RegisterCameraGrabPassServices();
}

void Camera::CleanupClass() {}

void Camera::OnTransformChanged(Object* receiver, int, MessageData&)
{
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
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    else if (m_RenderingPath > 2)
        m_RenderingPath = 2;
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
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_TargetDisplay >= DisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// ---- Matrices ----------------------------------------------------------------------------------

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        Matrix4x4f flip;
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
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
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
    const float scale = nearPlane / m_NearClip;
    const float w = 2.0f * m_NearClip / s.Get(0, 0);
    const float h = 2.0f * m_NearClip / s.Get(1, 1);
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
    const Vector3f n(p.Get(3, 0) + p.Get(2, 0), p.Get(3, 1) + p.Get(2, 1), p.Get(3, 2) + p.Get(2, 2));
    return -(p.Get(2, 3) + p.Get(3, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& p = m_ProjectionMatrix;
    if (m_ImplicitProjectionMatrix || IsSkewed(p))
        return m_FarClip;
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
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---- Viewport and aspect -----------------------------------------------------------------------

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    Rectf full;
    int width = 0, height = 0;
    if (const RenderTexture* target = GetTargetTexture())
        full = Rectf(0.0f, 0.0f, float(target->GetDataWidth()), float(target->GetDataHeight()));
    else if (m_TargetDisplay != 0 && DisplaySize(m_TargetDisplay, width, height))
        full = Rectf(0.0f, 0.0f, float(width), float(height));
    else
    {
        full = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetWindowRect() : Rectf(0, 0, 128, 128);
        if (zeroOrigin)
            full.x = full.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    Rectf rect(full.x + v.x * full.width, full.y + v.y * full.height, v.width * full.width, v.height * full.height);
    rect.Clamp(full);
    return rect;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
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
    if (!(v.width > 0.00001f && v.height > 0.00001f))
        return false;
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (!m_Orthographic && !(m_NearClip > 0.0f))
        return false;
    const float extent = m_Orthographic ? m_OrthographicSize : m_FieldOfView;
    return std::fabs(extent) >= 0.000001f;
}

// ---- Settings ----------------------------------------------------------------------------------

void Camera::SetOrthographicSize(float size)
{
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
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool targetedScreen = m_TargetTexture.IsNull() && m_TargetBuffersOriginatedFrom.IsNull();

    m_TargetTexture = texture;
    for (int i = 0; i < kMaxCameraColorSurfaces; ++i)
        m_TargetColorBuffer[i] = i < colorCount ? colors[i] : RenderSurfaceHandle();
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatedFrom = originatedFrom;

    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager() && manager != nullptr)
    {
        // Moves the camera between the screen and render-texture lists.
        manager->RemoveCamera(this);
        manager->AddCamera(this);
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
    RectfToViewport(camera.GetCameraRect(true), viewport);
}
} // namespace

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
    Vector3f out;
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
    return Vector3f((point.x - float(viewport[0])) / float(viewport[2]),
                    (point.y - float(viewport[1])) / float(viewport[3]), point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    int viewport[4];
    CameraViewport(*this, viewport);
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
    const bool nearOk = CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, origin);
    if (!nearOk)
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    if (m_Orthographic)
        return Ray(origin, Normalize(-cameraToWorld.GetAxisZ()));
    if (!CameraUnProject(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, viewport, far))
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(origin, Normalize(far - origin));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), inverse.GetPtr());
    const float x = 2.0f * point.x - 1.0f;
    const float y = 2.0f * point.y - 1.0f;
    const float z = 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f;
    float w, cx, cy;
    RowDotW(inverse, 3, x, y, z, w);
    if (!(std::fabs(w) > 1.0e-7f))
        return Vector3f(0.0f, 0.0f, point.z);
    RowDotW(inverse, 0, x, y, z, cx);
    RowDotW(inverse, 1, x, y, z, cy);
    return Vector3f(cx / w, cy / w, point.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(a - b);
}

// ---- Culling ------------------------------------------------------------------------------------

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlags = kCameraCullLights | (m_OcclusionCulling ? kCameraCullOcclusion : 0);
    CustomCull(parameters, results);
}

void Camera::StandaloneCull(Shader* replacement, const std::string& tag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlags = kCameraCullForce | kCameraCullLights | (m_OcclusionCulling ? kCameraCullOcclusion : 0);
    if (replacement != nullptr)
    {
        parameters.replacementShader = replacement;
        parameters.replacementTagID = GetShaderTagID(tag);
        parameters.replacementTagSet = !tag.empty();
    }
    CustomCull(parameters, results);
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    float baseFarDistance;
    if (m_ImplicitWorldToCameraMatrix)
    {
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        Vector3f d = cameraToWorld.GetAxisZ();
        const float length = Magnitude(d);
        d = length > 0.00001f ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f p = cameraToWorld.GetPosition();
        planes[4] = Plane(-d, Dot(p, d) - m_NearClip);
        planes[5] = Plane(d, -Dot(p, d) + m_FarClip);
        baseFarDistance = -Dot(p, d);
    }
    else
        baseFarDistance = planes[5].distance - m_FarClip;

    const Vector3f position = GetPosition();
    parameters.position = position;
    parameters.lodPosition = position;
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = int(GetCameraRect(false).height);
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.isOrthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.worldToClipMatrix = worldToClip;
    if (m_LayerCullSpherical)
    {
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarCullDistances[i] =
                baseFarDistance + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        parameters.layerCull = kLayerCullFarPlane;
    }
}

void Camera::CustomCull(const CameraCullingParameters& cameraParameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Raised before OnPreCull: a script culling this camera from its own OnPreCull meets the
    // guard instead of recursing without end.
    m_IsCulling = true;
    MessageData data;
    SendMessageAny(kPreCull, data);
    if (!(IsActive() && GetEnabled()) && (cameraParameters.cullFlags & kCameraCullForce) == 0)
    {
        m_IsCulling = false;
        return;
    }

    ITerrainManager* terrains = GetCullingMask() != 0 ? GetITerrainManager() : nullptr;
    if (terrains != nullptr)
        terrains->CullAllTerrains(int(GetCullingMask()));

    Quarn::Scene& scene = Quarn::GetScene();
    scene.RecalculateDirtyBounds();
    const int path = CalculateRenderingPath();
    SceneCullingParameters& parameters = results.sceneCullParameters;
    parameters.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(),
                                              scene.GetStaticObjectCount()};
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                               scene.GetDynamicObjectCount()};
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    parameters.renderers[kSceneIntermediateRenderers] = {
        sceneIntermediate.GetBoundingBoxes(), sceneIntermediate.GetSceneNodes(),
        int(sceneIntermediate.GetRendererCount()), sceneIntermediate.GetSortInputs()};
    IntermediateRenderers& own = GetIntermediateRenderers();
    parameters.renderers[kCameraIntermediateRenderers] = {own.GetBoundingBoxes(), own.GetSceneNodes(),
                                                          int(own.GetRendererCount()), own.GetSortInputs()};
    // Terrain trees: the arrays outlive this call because the results point into them until the
    // next camera is culled (main thread only).
    static dynamic_array<SceneNode> s_TerrainTreeNodes;
    static dynamic_array<AABB> s_TerrainTreeBounds;
    s_TerrainTreeNodes.resize_uninitialized(0);
    s_TerrainTreeBounds.resize_uninitialized(0);
    if (terrains != nullptr)
        terrains->CollectTreeRenderers(s_TerrainTreeNodes, s_TerrainTreeBounds);
    parameters.renderers[kTerrainRenderers] = {s_TerrainTreeBounds.data(), s_TerrainTreeNodes.data(),
                                               int(s_TerrainTreeBounds.size())};

    const Umbra::Tome* tome = (cameraParameters.cullFlags & kCameraCullOcclusion) != 0 ? scene.GetUmbraTome() : nullptr;
    results.Init(parameters.renderers, tome);
    results.UseNodeStorage(m_RenderLoop->m_VisibleNodeStorage);
    CalculateCullingParameters(parameters);
    parameters.useOcclusionCulling = tome != nullptr;
    parameters.useShadowCasterCulling = tome != nullptr;
    parameters.useLightOcclusionCulling = tome != nullptr;
    parameters.umbraTome = tome;
    parameters.umbraQuery = scene.GetUmbraQuery();
    parameters.umbraVisibility = results.output.umbraVisibility;
    parameters.umbraDebugRenderer = cameraParameters.umbraDebugRenderer;
    parameters.umbraQueryFlags = cameraParameters.umbraQueryFlags;
    parameters.cullLights = (cameraParameters.cullFlags & kCameraCullLights) != 0;
    parameters.cullPerObjectLights = true;
    parameters.renderPath = path;
    results.renderingPath = path;

    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        const int count = lod->GetLODGroupCount();
        results.lodMasks.resize_uninitialized(size_t(count));
        results.lodFades.resize_uninitialized(size_t(count));
        lod->CalculateLODMasks(parameters, results.lodMasks.data(), results.lodFades.data());
        parameters.lodMasks = results.lodMasks.data();
        parameters.lodGroupCount = count;
    }

    ShaderReplaceData& replace = results.shaderReplaceData;
    if (cameraParameters.replacementShader != nullptr)
    {
        replace.replacementShader = cameraParameters.replacementShader;
        replace.replacementTagID = cameraParameters.replacementTagID;
        replace.replacementTagSet = cameraParameters.replacementTagSet;
    }
    else
    {
        replace.replacementShader = m_ReplacementShader;
        replace.replacementTagID = GetShaderTagID(m_ReplacementTag);
        replace.replacementTagSet = !m_ReplacementTag.empty();
    }
    if (parameters.cullLights)
    {
        if (results.shadowCullData == nullptr)
            results.shadowCullData = QUARN_NEW(ShadowCullData, kMemTempAlloc)();
        SetupShadowCullData(*this, GetPosition(), replace, &parameters, *results.shadowCullData);
        if (tome != nullptr)
            results.shadowCullData->sceneCullingResults = &results;
    }

    CullScene(parameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

// ---- Rendering ----------------------------------------------------------------------------------

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        // Without player settings (a tool, or before the global managers load) the settings' default.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    if (path == kRenderPathPrePass &&
        (!gGraphicsCaps.hasDeferredLighting || m_Orthographic || !gGraphicsCaps.hasRenderToTexture))
        path = kRenderPathForward;
    if (path == kRenderPathForward && gGraphicsCaps.shaderLevel < 20)
        path = kRenderPathVertex;
    return path;
}

namespace
{
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool SupportsDefaultHDRFormat()
{
    if (!IsGfxDevice())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
} // namespace

bool Camera::CalculateUsingHDR() const
{
    return m_HDR && SupportsDefaultHDRFormat() &&
           (QualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass);
}

void Camera::DisplayHDRWarnings() const
{
    if (!m_HDR)
        return;
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                            "to use HDR.",
                            GetInstanceID());
    if (!SupportsDefaultHDRFormat())
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render "
                            "without HDR buffers.",
                            GetInstanceID());
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTexture;
}

Rectf Camera::GetRenderRectangle() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    if (current == nullptr || current == GetTargetTexture())
        return GetCameraRect(false);
    return Rectf(0.0f, 0.0f, float(current->GetDataWidth()), float(current->GetDataHeight()));
}

RenderSurfaceHandle Camera::ApplyRenderTexture()
{
    if (RenderTexture* current = m_CurrentTargetTexture)
    {
        RenderSurfaceHandle color = current->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, current->GetDepthSurfaceHandle(), current, 0, kCubeFaceUnknown,
                                 RenderTexture::kFlagDontSetViewport);
        return color;
    }
    m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom;
    RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffer, m_TargetDepthBuffer, nullptr, 0,
                             kCubeFaceUnknown, RenderTexture::kFlagDontSetViewport);
    return m_TargetColorBuffer[0];
}

void Camera::SetupRender(int flags)
{
    m_UsingHDR = CalculateUsingHDR();
    SetupImageFilterTarget(flags);
    RenderManager& manager = GetRenderManager();
    int* currentViewport = manager.GetCurrentViewportWriteable();
    RectfToViewport(GetCameraRect(false), currentViewport);

    GfxDevice& device = GetGfxDevice();
    if ((flags & kCameraRenderActivateTarget) != 0)
    {
        EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        const RenderSurfaceHandle color = ApplyRenderTexture();
        if (m_TargetDisplay == 0)
        {
            int viewport[4];
            if (color.IsValid() && color.object->backBuffer)
                for (int i = 0; i < 4; ++i)
                    viewport[i] = currentViewport[i];
            else
                RectfToViewport(GetRenderRectangle(), viewport);
            FlipScreenRectIfNeeded(device, viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

namespace
{
int VectorParam(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

void SetVector(BuiltinShaderParamValues& params, int index, const Vector4f& value)
{
    if (index >= 0)
        params.SetVectorParam(index, value);
}

float ClampDelta(float dt)
{
    return dt < 0.005f ? 0.005f : dt > 0.2f ? 0.2f : dt;
}
} // namespace

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    static const int worldSpaceCameraPos = VectorParam("_WorldSpaceCameraPos");
    static const int projectionParams = VectorParam("_ProjectionParams");
    static const int screenParams = VectorParam("_ScreenParams");
    static const int zBufferParams = VectorParam("_ZBufferParams");
    static const int time = VectorParam("_Time");
    static const int sinTime = VectorParam("_SinTime");
    static const int cosTime = VectorParam("_CosTime");
    static const int piTime = VectorParam("_PiTime");
    static const int deltaTime = VectorParam("quarn_DeltaTime");
    static const int colorSpaceGrey = VectorParam("quarn_ColorSpaceGrey");

    SetVector(params, worldSpaceCameraPos, Vector4f(GetPosition(), 0.0f));
    SetClippingPlaneShaderProps(device);

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float t = timeManager != nullptr ? float(timeManager->GetCurTime()) : 0.0f;
    const float pi = 3.14159265358979323846f;
    SetVector(params, time, Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    SetVector(params, sinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetVector(params, cosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    SetVector(params, piTime,
              Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    // The time manager keeps no smoothed delta yet: the frame's own delta stands in for it.
    const float dt = ClampDelta(timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f);
    SetVector(params, deltaTime, Vector4f(dt, 1.0f / dt, dt, 1.0f / dt));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    SetVector(params, projectionParams,
              Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf rect = GetCameraRect(true);
    SetVector(params, screenParams, Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    const float ratio = farPlane / nearPlane;
    SetVector(params, zBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane));
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
    SetVector(params, colorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

namespace
{
enum { kClearColor = 1, kClearDepth = 2, kClearStencil = 4, kClearAll = 7 };
} // namespace

void Camera::ClearNoSkybox(bool onlyColor)
{
    uint32_t flags;
    switch (m_ClearFlags)
    {
    case kCameraClearSkybox:
    case kCameraClearSolidColor: flags = kClearAll; break;
    case kCameraClearDepthOnly: flags = kClearDepth | kClearStencil; break;
    case kCameraClearDontClear: flags = 0; break;
    default: flags = kClearAll; break;
    }
    if (onlyColor)
        flags &= kClearColor;
    if (flags == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    RectfToViewport(GetRenderRectangle(), viewport);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device.Clear(flags, rgba, 1.0f, 0);
    device.DisableScissor();
}

void Camera::DoRender(CullResults& results, int flags)
{
    if (!IsValidToRender())
        return;
    MessageData data;
    if ((flags & kCameraRenderWithReplacement) == 0)
        SendMessageAny(kPreRender, data);
    DoRenderLoop(*m_RenderLoop, results.renderingPath, results);
    if ((flags & kCameraRenderWithReplacement) == 0)
        SendMessageAny(kPostRender, data);
    GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
    Shader::HandleShadersWithErrors();
}

void Camera::DoRenderPostLayers()
{
    const FlareLayer* flareLayer = GetGameObject().QueryComponent<FlareLayer>();
    if (flareLayer != nullptr && flareLayer->GetEnabled())
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

void Camera::DoRenderGUILayer()
{
    if (gGUILayerRenderer == nullptr)
        return;
    Behaviour* layer = static_cast<Behaviour*>(GetGameObject().QueryComponentImplementation(ClassID_GUILayer));
    if (layer != nullptr && layer->GetEnabled())
        gGUILayerRenderer(*layer);
}

namespace
{
Shader* FindSupportedShader(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

void Camera::UpdateDepthTextures(const CullResults& results)
{
    const int softParticlesKeyword = keywords::Create("SOFTPARTICLES_ON");
    g_ShaderKeywords.Disable(softParticlesKeyword);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softParticles = quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    int mode = m_DepthTextureMode;
    if (path == kRenderPathPrePass)
    {
        if (softParticles)
            g_ShaderKeywords.Enable(softParticlesKeyword);
        // No device hands the pre-pass depth buffer over (no capability says so): the depth
        // texture is always rendered; depth-normals come from the pre-pass itself.
        mode = (mode | kDepthTexDepthBit) & ~kDepthTexDepthNormalsBit;
    }
    if (mode == 0 || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.hasRenderToTexture ||
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    if ((mode & kDepthTexDepthBit) != 0 && softParticles)
        g_ShaderKeywords.Enable(softParticlesKeyword);
    if (!IsValidToRender())
        return;
    if ((mode & kDepthTexDepthBit) != 0)
        RenderDepthTexture(results, m_DepthTexture, kRTFormatDepth, FindSupportedShader("Hidden/Camera-DepthTexture"),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
    if ((mode & kDepthTexDepthNormalsBit) != 0)
        RenderDepthTexture(results, m_DepthNormalsTexture, kRTFormatARGB32,
                           FindSupportedShader("Hidden/Camera-DepthNormalTexture"), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                           "_CameraDepthNormalsTexture");
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile ||
        renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

void Camera::RenderDepthTexture(const CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* property)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return;
    if (slot != nullptr)
    {
        manager->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    // The camera viewport's size (-1: the current camera's whole size).
    RenderTexture* texture =
        manager->GetTempBuffer(-1, -1, kDepthFormat16, format, 0, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    slot = texture;
    texture->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    const float rgba[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    device.Clear(kClearAll, rgba, 1.0f, 0);
    SetupRender(0);
    RenderSceneShaderReplacement(results.visibleNodes, shader, "RenderType");
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    Lumaform::FastPropertyName name;
    name.Init(property);
    texture->SetGlobalProperty(name);
}

void Camera::CleanupDepthTextures()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && manager != nullptr)
            manager->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

void Camera::Render(CullResults& results, int flags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* timeManager = GetTimeManagerPtr();
    m_Velocity = (position - m_LastPosition) * (timeManager != nullptr ? timeManager->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
    GetRenderManager().SetCurrentCamera(this);
    UpdateDepthTextures(results);
    SetupRender(flags | kCameraRenderPrepareFilters);
    DoRender(results, flags);
    if ((flags & kCameraRenderOutsideLoop) != 0 || GetEnabled())
    {
        if (results.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    m_CurrentTargetTexture = m_TargetTexture;
    m_IsRendering = false;
    if ((flags & kCameraRenderWithReplacement) == 0 && ((flags & kCameraRenderOutsideLoop) != 0 || GetEnabled()))
        DoRenderGUILayer();
    if ((flags & kCameraRenderKeepIntermediates) == 0 && m_IntermediateRenderers != nullptr)
        m_IntermediateRenderers->Clear(0);
    CleanupAfterRenderLoop(*m_RenderLoop);
    CleanupDepthTextures();
}

bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
        return false;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::RenderStereo(int flags)
{
    const float separation = m_StereoSeparation;
    const float nearPlane = m_NearClip;
    const float halfFov = m_FieldOfView * 0.5f * 3.14159265358979323846f / 180.0f;
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const bool implicitSkybox = m_ImplicitSkyboxProjectionMatrix;
    const Matrix4x4f savedSkybox = m_SkyboxProjectionMatrix;
    const float shift = (separation / 2.0f * nearPlane / m_StereoConvergence) / (nearPlane * std::tan(halfFov) * m_Aspect);

    Matrix4x4f views[2], projections[2];
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        const float k = float(2 * eye - 1);
        views[eye] = savedView;
        views[eye].Get(0, 3) += k * separation / 2.0f;
        projections[eye] = savedProjection;
        projections[eye].Get(0, 2) += -k * shift;
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        Cull(results[eye]);
    }
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // The first eye keeps the intermediate renderers for the second.
            Render(results[eye], flags | (eye == 0 ? kCameraRenderKeepIntermediates : 0));
        }
        device.SetStereoTarget(0);
    }
    m_WorldToCameraMatrix = savedView;
    m_ProjectionMatrix = savedProjection;
    m_SkyboxProjectionMatrix = savedSkybox;
    m_ImplicitWorldToCameraMatrix = implicitView;
    m_ImplicitProjectionMatrix = implicitProjection;
    m_ImplicitSkyboxProjectionMatrix = implicitSkybox;
    m_DirtyWorldToCameraMatrix = implicitView;
    m_DirtyProjectionMatrix = implicitProjection;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::StandaloneSetup()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kCameraRenderOutsideLoop | kCameraRenderActivateTarget);
}

void Camera::StandaloneRender(int flags, Shader* replacement, const std::string& tag)
{
    RenderManager::UpdateAllRenderers();
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();

    struct OldState
    {
        int viewport[4];
        PPtr<Camera> camera;
        PPtr<RenderTexture> target;
        Matrix4x4f world, view, projection;
    } old;
    const bool keep = (flags & kCameraRenderKeepDeviceState) != 0;
    if (!keep)
    {
        device.GetViewport(old.viewport);
        old.camera = manager.GetCurrentCameraPtr();
        old.target = RenderTexture::GetActive();
        old.world = Matrix4x4f(device.GetWorldMatrix());
        old.view = Matrix4x4f(device.GetViewMatrix());
        old.projection = Matrix4x4f(device.GetProjectionMatrix());
    }

    manager.SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    if (gStandaloneRenderHook != nullptr)
        gStandaloneRenderHook(*this);
    CullResults results;
    StandaloneCull(replacement, tag, results);

    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (device.IsValidState())
        Render(results, flags | (replacement != nullptr ? kCameraRenderOutsideLoop | kCameraRenderWithReplacement
                                                        : kCameraRenderOutsideLoop));

    if (!keep)
    {
        Camera* previous = old.camera;
        manager.SetCurrentCamera(previous);
        if (previous != nullptr)
            previous->SetupRender(0);
        RenderTexture::SetActive(old.target);
        device.SetViewport(old.viewport[0], old.viewport[1], old.viewport[2], old.viewport[3]);
        device.SetProjectionMatrix(old.projection);
        device.SetViewMatrix(old.view.GetPtr());
        device.SetWorldMatrix(old.world.GetPtr());
        SetClippingPlaneShaderProps(device);
    }
    if (beganFrame)
        device.EndFrame();
}
