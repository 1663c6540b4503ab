#include "Scripts/QuarnEngine/Camera.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Camera;
using QuarnEngine::CameraClearFlags;
using QuarnEngine::Color;
using QuarnEngine::Light;
using QuarnEngine::Ray;
using QuarnEngine::Rect;
using QuarnEngine::RenderTexture;
using QuarnEngine::TransparencySortMode;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

float Camera::get_fieldOfView()
{
    return ICalls::Camera_get_fieldOfView(this);
}

float Camera::get_nearClipPlane()
{
    return ICalls::Camera_get_nearClipPlane(this);
}

float Camera::get_farClipPlane()
{
    return ICalls::Camera_get_farClipPlane(this);
}

float Camera::get_orthographicSize()
{
    return ICalls::Camera_get_orthographicSize(this);
}

bool Camera::get_orthographic()
{
    return ICalls::Camera_get_orthographic(this);
}

bool Camera::get_isOrthoGraphic()
{
    return ICalls::Camera_get_orthographic(this);
}

TransparencySortMode Camera::get_transparencySortMode()
{
    return ICalls::Camera_get_transparencySortMode(this);
}

void Camera::set_transparencySortMode(TransparencySortMode value)
{
    ICalls::Camera_set_transparencySortMode(this, value);
}

float Camera::get_depth()
{
    return ICalls::Camera_get_depth(this);
}

float Camera::get_aspect()
{
    return ICalls::Camera_get_aspect(this);
}

int32_t Camera::get_cullingMask()
{
    return ICalls::Camera_get_cullingMask(this);
}

int32_t Camera::get_eventMask()
{
    return ICalls::Camera_get_eventMask(this);
}

void Camera::set_backgroundColor(Color value)
{
    ICalls::Camera_INTERNAL_set_backgroundColor(this, &value);
}

Rect Camera::get_rect()
{
    Rect value;
    ICalls::Camera_INTERNAL_get_rect(this, &value);
    return value;
}

void Camera::set_rect(Rect value)
{
    ICalls::Camera_INTERNAL_set_rect(this, &value);
}

Rect Camera::get_pixelRect()
{
    Rect value;
    ICalls::Camera_INTERNAL_get_pixelRect(this, &value);
    return value;
}

Ref<RenderTexture> Camera::get_targetTexture()
{
    return Ref<RenderTexture>::FromObject(static_cast<System::Object*>(ICalls::Camera_get_targetTexture(this)));
}

void Camera::set_targetTexture(Ref<RenderTexture> value)
{
    ICalls::Camera_set_targetTexture(this, static_cast<RenderTexture*>(value.GetObject()));
}

CameraClearFlags Camera::get_clearFlags()
{
    return ICalls::Camera_get_clearFlags(this);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_WorldToScreenPoint(this, &position);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_WorldToViewportPoint(this, &position);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_ViewportToWorldPoint(this, &position);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_ScreenToWorldPoint(this, &position);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_ScreenToViewportPoint(this, &position);
}

Ray Camera::ScreenPointToRay(Vector3 position)
{
    return ICalls::Camera_INTERNAL_CALL_ScreenPointToRay(this, &position);
}

Ref<Camera> Camera::get_main()
{
    return Ref<Camera>::FromObject(static_cast<System::Object*>(ICalls::Camera_get_main()));
}

int32_t Camera::get_allCamerasCount()
{
    return ICalls::Camera_get_allCamerasCount();
}

int32_t Camera::GetAllCameras(Ref<Array<Camera>> cameras)
{
    return ICalls::Camera_GetAllCameras(static_cast<System::Array*>(cameras.GetObject()));
}

void Camera::Render()
{
    ICalls::Camera_Render(this);
}

void Camera::RenderDontRestore()
{
    ICalls::Camera_RenderDontRestore(this);
}

Color Light::get_color()
{
    Color value;
    ICalls::Light_INTERNAL_get_color(this, &value);
    return value;
}

void Light::set_color(Color value)
{
    ICalls::Light_INTERNAL_set_color(this, &value);
}

OXBIND_DEFINE_ENUM(QuarnEngine, CameraClearFlags)
{
    c.Value("Skybox", CameraClearFlags::Skybox);
    c.Value("Color", CameraClearFlags::Color);
    c.Value("SolidColor", CameraClearFlags::SolidColor);
    c.Value("Depth", CameraClearFlags::Depth);
    c.Value("Nothing", CameraClearFlags::Nothing);
}

OXBIND_DEFINE_ENUM(QuarnEngine, TransparencySortMode)
{
    c.Value("Default", TransparencySortMode::Default);
    c.Value("Perspective", TransparencySortMode::Perspective);
    c.Value("Orthographic", TransparencySortMode::Orthographic);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Camera)
void Camera::Bind(ClassBuilder<Camera>& c)
{
    c.Property("fieldOfView", &Camera::get_fieldOfView);
    c.Property("nearClipPlane", &Camera::get_nearClipPlane);
    c.Property("farClipPlane", &Camera::get_farClipPlane);
    c.Property("orthographicSize", &Camera::get_orthographicSize);
    c.Property("orthographic", &Camera::get_orthographic);
    c.Property("isOrthoGraphic", &Camera::get_isOrthoGraphic);
    c.Property("transparencySortMode", &Camera::get_transparencySortMode, &Camera::set_transparencySortMode);
    c.Property("depth", &Camera::get_depth);
    c.Property("aspect", &Camera::get_aspect);
    c.Property("cullingMask", &Camera::get_cullingMask);
    c.Property("eventMask", &Camera::get_eventMask);
    c.Method("set_backgroundColor", &Camera::set_backgroundColor);
    c.Property("rect", &Camera::get_rect, &Camera::set_rect);
    c.Property("pixelRect", &Camera::get_pixelRect);
    c.Property("targetTexture", &Camera::get_targetTexture, &Camera::set_targetTexture);
    c.Property("clearFlags", &Camera::get_clearFlags);
    c.Method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
    c.Method("WorldToViewportPoint", &Camera::WorldToViewportPoint);
    c.Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint);
    c.Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
    c.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
    c.Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    c.Property("main", &Camera::get_main);
    c.Property("allCamerasCount", &Camera::get_allCamerasCount);
    c.Method("GetAllCameras", &Camera::GetAllCameras).Attribute<WrapperlessIcall>();
    c.Method("Render", &Camera::Render).Attribute<WrapperlessIcall>();
    c.Method("RenderDontRestore", &Camera::RenderDontRestore).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Light)
void Light::Bind(ClassBuilder<Light>& c)
{
    c.Property("color", &Light::get_color, &Light::set_color);
}
