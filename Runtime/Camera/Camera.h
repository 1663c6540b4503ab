#pragma once

// The camera component: where a view of the scene looks from (its transform), how it projects
// (perspective or orthographic), which part of which target it renders into, how that area is
// cleared and which layers it sees. Keeps its stored settings, derives and caches its matrices and
// converts points between world, screen and viewport. Culls the scene and renders what it sees
// through its render loop, between the script messages.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <string>

class Plane;
class RenderTexture;
class Shader;
struct CullResults;
struct CullingParameters;
struct RenderLoop;
class IntermediateRenderers;
struct MessageData;
struct ImageFilter;
namespace Quarn
{
class Material;
}

enum CameraRenderFlag
{
    kCameraRenderOutsideLoop = 1,
    kCameraRenderActivateTarget = 2,
    kCameraRenderPrepareFilters = 4,
    kCameraRenderKeepDeviceState = 8,
    kCameraRenderFinalTarget = 0x10,
    kCameraRenderWithReplacement = 0x20,
    kCameraRenderKeepIntermediates = 0x40,
};

// Bits of the depth texture mode: which textures a camera renders before its objects.
enum DepthTextureMode
{
    kDepthTexDepthBit = 1,
    kDepthTexDepthNormalsBit = 2,
};

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearDontClear = 4,
};

class Camera;

enum { kMaxCameraColorSurfaces = 4, kNumLayers = 32 };

enum CameraCullFlag
{
    kCameraCullForce = 1,
    kCameraCullOcclusion = 2,
    kCameraCullLights = 4,
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool replacementTagSet = false;
    int cullFlags = 0;
    void* umbraDebugRenderer = nullptr;
    uint32_t umbraQueryFlags = 0;
};

// The displays a camera may target; the platform layer answers. Without one: a single display.
struct CameraDisplays
{
    unsigned (*count)() = nullptr;
    // The rendering size of display `index`; false when there is no such display.
    bool (*size)(unsigned index, int& width, int& height) = nullptr;
};
void SetCameraDisplays(const CameraDisplays& displays);

// What a camera rendered by a script call runs before it culls: the canvas module's passes for
// that camera. Null (the default) runs nothing.
typedef void (*CameraStandaloneRenderHook)(Camera& camera);
void SetStandaloneRenderHook(CameraStandaloneRenderHook hook);

// Draws the screen GUI elements for an enabled GUI layer (class 92) on the camera's game object;
// the GUI layer module sets it when its class initialises. Null: the camera draws no GUI.
typedef void (*CameraGUILayerRenderer)(Behaviour& guiLayer);
void SetGUILayerRenderer(CameraGUILayerRenderer renderer);

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)

    Camera(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Matrices ----
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the projection made from the camera's own settings.
    void ResetProjectionMatrix();
    void GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;
    bool IsWorldToCameraMatrixDirty() const { return m_DirtyWorldToCameraMatrix; }
    bool IsProjectionMatrixDirty() const { return m_DirtyProjectionMatrix; }
    bool IsWorldToClipMatrixDirty() const { return m_DirtyWorldToClipMatrix; }

    // ---- Viewport and aspect ----
    Rectf GetCameraRect(bool zeroOrigin) const;
    void ResetAspect();
    void SetAspect(float aspect);
    float GetAspect() const { return m_Aspect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void WindowSizeHasChanged();
    bool IsValidToRender() const;

    // ---- Settings ----
    void SetOrthographicSize(float size);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographic(bool orthographic);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetNear(float nearPlane);
    float GetNear() const { return m_NearClip; }
    void SetFar(float farPlane);
    float GetFar() const { return m_FarClip; }
    void SetFov(float fov);
    float GetFov() const { return m_FieldOfView; }
    // Takes effect on the render order when the camera is next added to the render manager.
    void SetDepth(float depth) { m_Depth = depth; }
    float GetDepth() const { return m_Depth; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    int GetClearFlags() const { return m_ClearFlags; }
    void SetCullingMask(unsigned mask) { m_CullingMask.m_Bits = mask; }
    unsigned GetCullingMask() const { return m_CullingMask.m_Bits; }
    unsigned GetEventMask() const { return m_EventMask; }
    void SetEventMask(unsigned mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    unsigned GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(unsigned display) { m_TargetDisplay = display; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    // Not stored: the pre-pass clears the stencil after its lighting pass when set.
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }

    // ---- Target ----
    // The target texture when it resolves to a render texture, else null (the screen).
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // At most kMaxCameraColorSurfaces colour surfaces; a larger count is refused with an error.
    bool SetTargetTextureBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                                 RenderSurfaceHandle depth, RenderTexture* originatedFrom);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffer[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }

    // ---- Conversions ----
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // ---- Culling and rendering ----
    void Cull(CullResults& results);
    void StandaloneCull(Shader* replacement, const std::string& tag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters) const;
    // The six frustum planes of worldToClip (left, right, bottom, top, near, far). With the implicit
    // world-to-camera matrix the near plane lies at the near clip and the far plane at farDistance
    // along the camera's own axis; an explicit one keeps the extracted planes. baseFarDistance is
    // the far plane's distance term less the far distance.
    void CalculateFrustumPlanes(const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                Plane* planes) const;
    void Render(CullResults& results, int flags);
    // Renders once outside the camera loop; unless flag 8 the device state is restored afterwards.
    void StandaloneRender(int flags, Shader* replacement, const std::string& tag);
    void StandaloneSetup();
    void SetupRender(int flags);
    // Activates the current target and answers its first colour surface.
    RenderSurfaceHandle ApplyRenderTexture();
    Rectf GetRenderRectangle() const;
    void SetCameraShaderProps();
    void ClearNoSkybox(bool onlyColor);
    // The enabled Skybox component's material, else the render settings' one.
    Quarn::Material* GetSkyboxMaterial() const;
    // Only with the skybox clear setting.
    void RenderSkybox();
    bool CalculateNeedsToRenderIntoRT() const;
    int CalculateAntiAliasingForRT() const;
    // Whether image filters take their input from the screen rather than rendering into a texture.
    bool GetUsesScreenForCompositing(bool needsRT) const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    int CalculateRenderingPath() const;
    bool CalculateUsingHDR() const;
    bool GetUsingHDR() const { return m_UsingHDR; }
    void DisplayHDRWarnings() const;
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    RenderTexture* GetCurrentTargetTexture() const;
    // Renders the depth and depth-normals textures the mode asks for and publishes them as the
    // global "_CameraDepthTexture" and "_CameraDepthNormalsTexture"; they live until the end of Render.
    void UpdateDepthTextures(const CullResults& results);
    // Returns both depth textures to the temporary pool.
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    // Stereo needs a screen that shows it; a camera with a target texture renders one image.
    bool GetStereoEnabled() const;
    // Culls and renders once per eye, each with its own shifted view and projection.
    void RenderStereo(int flags);
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }
    // The renderers queued for this camera only; emptied after its render.
    IntermediateRenderers& GetIntermediateRenderers();

protected:
    ~Camera() override;

private:
    void MarkProjectionDirty();
    void DoRender(CullResults& results, int flags);
    void DoRenderPostLayers();
    void DoRenderGUILayer();
    // Prepares the image filters' targets (flag 4) and picks the texture the camera draws into.
    void SetupImageFilterTarget(int flags);
    // Points the device at the camera's display when it targets another one that exists.
    void HandleSecondaryDisplay() const;
    void RenderDepthTexture(const CullResults& results, RenderTexture*& slot, int format, Shader* shader,
                            const ColorRGBAf& clearColor, const char* property);
    static void OnTransformChanged(Object* receiver, int messageID, MessageData& data);

    int m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    unsigned m_EventMask;
    int m_RenderingPath;
    bool m_ClearStencilAfterLightingPass = false;
    PPtr<RenderTexture> m_TargetTexture;
    unsigned m_TargetDisplay;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;
    float m_LayerCullDistances[kNumLayers];
    bool m_LayerCullSpherical;
    float m_Aspect;
    int m_SortMode;
    int m_DepthTextureMode;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkyboxProjectionMatrix;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitSkyboxProjectionMatrix;
    bool m_ImplicitAspect;

    RenderSurfaceHandle m_TargetColorBuffer[kMaxCameraColorSurfaces];
    int m_TargetColorBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    // Whether the camera has a colour surface of its own (not a back buffer), whose size it takes:
    // read when the surfaces are given, while they surely live (a device made again frees its back
    // buffers under the cameras that hold them).
    bool m_OwnColorSurface = false;
    PPtr<RenderTexture> m_TargetBuffersOriginatedFrom;
    PPtr<RenderTexture> m_CurrentTargetTexture;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_IsCulling;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    RenderLoop* m_RenderLoop = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
};

void RegisterClass_Camera();
// Hands grab passes the current camera and the temporary texture pool.
void RegisterCameraGrabPassServices();
