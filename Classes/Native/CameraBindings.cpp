// QuarnEngine.Camera and QuarnEngine.Light: the camera's settings, viewport and conversions, the
// camera lists, on-demand renders and the light's colour. Value types cross in the engine's layout
// (ValueTypeLayouts.h).
#include <list>
#include <string>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace
{
using CameraSelf = ReadOnlyScriptingObjectOfType<Camera>;
using LightSelf = ReadOnlyScriptingObjectOfType<Light>;

// Render flags of the two on-demand renders: activate the camera's target; the second also keeps
// the device state as the render leaves it.
constexpr int kStandaloneRenderFlags = kCameraRenderActivateTarget;
constexpr int kStandaloneRenderDontRestoreFlags = kCameraRenderActivateTarget | kCameraRenderKeepDeviceState;

float Camera_Get_Custom_PropFieldOfView(CameraSelf self)
{
    return self.GetReference().GetFov();
}

float Camera_Get_Custom_PropNearClipPlane(CameraSelf self)
{
    return self.GetReference().GetNear();
}

float Camera_Get_Custom_PropFarClipPlane(CameraSelf self)
{
    return self.GetReference().GetFar();
}

float Camera_Get_Custom_PropOrthographicSize(CameraSelf self)
{
    return self.GetReference().GetOrthographicSize();
}

bool Camera_Get_Custom_PropOrthographic(CameraSelf self)
{
    return self.GetReference().GetOrthographic();
}

int Camera_Get_Custom_PropTransparencySortMode(CameraSelf self)
{
    return self.GetReference().GetSortMode();
}

// Stored unchecked, as the engine keeps it.
void Camera_Set_Custom_PropTransparencySortMode(CameraSelf self, int mode)
{
    self.GetReference().SetSortMode(mode);
}

float Camera_Get_Custom_PropDepth(CameraSelf self)
{
    return self.GetReference().GetDepth();
}

float Camera_Get_Custom_PropAspect(CameraSelf self)
{
    return self.GetReference().GetAspect();
}

int32_t Camera_Get_Custom_PropCullingMask(CameraSelf self)
{
    // The cast keeps the bits and changes only how they read: a mask of 0xFFFFFFFF reaches the
    // script as -1. The event mask below crosses the same way.
    return static_cast<int32_t>(self.GetReference().GetCullingMask());
}

int32_t Camera_Get_Custom_PropEventMask(CameraSelf self)
{
    return static_cast<int32_t>(self.GetReference().GetEventMask());
}

// The reference is the script's own colour structure, read in place; this works only while both
// sides share one layout.
void Camera_CUSTOM_INTERNAL_set_backgroundColor(CameraSelf self, const ColorRGBAf& color)
{
    self.GetReference().SetBackgroundColor(color);
}

// The result is written through the reference into the caller's structure. If GetReference raises,
// the assignment is not reached and the structure keeps its old contents.
void Camera_CUSTOM_INTERNAL_get_rect(CameraSelf self, Rectf& rect)
{
    rect = self.GetReference().GetNormalizedViewportRect();
}

void Camera_CUSTOM_INTERNAL_set_rect(CameraSelf self, const Rectf& rect)
{
    self.GetReference().SetNormalizedViewportRect(rect);
}

void Camera_CUSTOM_INTERNAL_get_pixelRect(CameraSelf self, Rectf& rect)
{
    // Taken from GetCameraRect, not from the normalised rectangle that the rect property reads and
    // writes.
    rect = self.GetReference().GetCameraRect(true);
}

ScriptingObject* Camera_Get_Custom_PropTargetTexture(CameraSelf self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetTargetTexture());
}

// A null or destroyed texture means the screen.
void Camera_Set_Custom_PropTargetTexture(CameraSelf self, ReadOnlyScriptingObjectOfType<RenderTexture> texture)
{
    self.GetReference().SetTargetTexture(texture.GetPtr());
}

int Camera_Get_Custom_PropClearFlags(CameraSelf self)
{
    return self.GetReference().GetClearFlags();
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(CameraSelf self, const Vector3f& position)
{
    return self.GetReference().WorldToScreenPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(CameraSelf self, const Vector3f& position)
{
    return self.GetReference().WorldToViewportPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(CameraSelf self, const Vector3f& position)
{
    return self.GetReference().ViewportToWorldPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(CameraSelf self, const Vector3f& position)
{
    return self.GetReference().ScreenToWorldPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(CameraSelf self, const Vector3f& position)
{
    return self.GetReference().ScreenToViewportPoint(position);
}

Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(CameraSelf self, const Vector3f& position)
{
    // Only x and y take part and z is dropped, so (10, 20, 0) and (10, 20, 5) give the same ray.
    return self.GetReference().ScreenPointToRay(Vector2f(position.x, position.y));
}

ScriptingObject* Camera_Get_Custom_PropMain()
{
    return Scripting::ScriptingWrapperFor(FindMainCamera());
}

// Without a render manager (no camera class yet) there are no cameras.
int32_t CameraCount(const RenderManager* manager)
{
    // The total spans both lists: two onscreen cameras and one offscreen make 3. GetAllCameras
    // relies on this being the exact number of entries it will write.
    return manager != nullptr ? static_cast<int32_t>(manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size()) : 0;
}

// Shares CameraCount with GetAllCameras, so an array sized from this value passes the length test
// there, provided no camera was added in between.
int32_t Camera_Get_Custom_PropAllCamerasCount()
{
    return CameraCount(GetRenderManagerPtr());
}

// Fills a caller-owned array with the onscreen cameras, then the offscreen ones, then nulls, and
// returns how many cameras there are. With two onscreen, one offscreen and an array of five, slots
// 0 and 1 hold the onscreen cameras, slot 2 the offscreen one, slots 3 and 4 null, and the result
// is 3.
int32_t Camera_CUSTOM_GetAllCameras(ScriptingObject* cameras)
{
    // Has to come first, because the array's length is read through this object below.
    Scripting::RaiseIfNull(cameras);
    using ScriptCameras = Oxbind::Array<QuarnEngine::Camera>;
    Oxbind::Ref<ScriptCameras> array = Oxbind::Ref<ScriptCameras>::FromObject(cameras);
    // The count and the loops use the same manager pointer, so the number checked against the
    // array is the number written.
    const RenderManager* manager = GetRenderManagerPtr();
    const int32_t count = CameraCount(manager);
    // Tested before the first write, so an array that is too short is left unchanged. A longer one
    // is accepted: three cameras fit in five slots but not in two.
    if (array->get_Length() < count)
        Scripting::RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                                          "Camera.allCamerasCount to get the needed size.");
    // One index runs across both lists, so the offscreen cameras continue where the onscreen ones
    // stop instead of overwriting them.
    int32_t index = 0;
    // Without a manager the index stays 0, the loop below sets the whole array to null and the
    // result is 0.
    if (manager != nullptr)
        for (const RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
            for (const PPtr<Camera>& camera : *list)
                (*array)[index++] = Oxbind::Ref<QuarnEngine::Camera>::FromObject(Scripting::ScriptingWrapperFor(static_cast<Camera*>(camera)));
    // Clears the slots past the last camera, so that a reused array does not keep cameras from an
    // earlier, larger fill.
    for (int32_t i = index; i < array->get_Length(); ++i)
        (*array)[i] = nullptr;
    return count;
}

void Camera_CUSTOM_Render(CameraSelf self)
{
    // The flags are the one argument that differs between this render and RenderDontRestore; the
    // null and the empty string are the same in both.
    self.GetReference().StandaloneRender(kStandaloneRenderFlags, nullptr, std::string());
}

void Camera_CUSTOM_RenderDontRestore(CameraSelf self)
{
    self.GetReference().StandaloneRender(kStandaloneRenderDontRestoreFlags, nullptr, std::string());
}

void Light_CUSTOM_INTERNAL_get_color(LightSelf self, ColorRGBAf& color)
{
    color = self.GetReference().GetColor();
}

void Light_CUSTOM_INTERNAL_set_color(LightSelf self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}
} // namespace

// Stands outside the unnamed namespace because the registrars need external linkage, and after the
// bindings because each registrar takes the address of one. Changing a binding's parameters means
// changing its row too, or the static_assert in RegisterBinding stops the build.
QUARN_ICALLS_CAMERA(QUARN_DEFINE_ICALL_REGISTRAR)
