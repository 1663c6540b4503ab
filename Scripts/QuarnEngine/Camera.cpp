/*
 * Forwards camera and light members to the engine and registers them, with two enums, for scripts.
 * Numbers, flags and enums pass straight through ICalls by value. Color and Rect values, and the
 * positions to convert, go by address through an INTERNAL_ method that takes a reference, while
 * cameras and textures cross as raw object pointers. No result is cached here: each getter asks
 * the engine again. A member's name recurs in its definition, its ICalls function and its Bind
 * entry, and these have to stay in step.
 */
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
    // Shares the engine call of get_orthographic, so the two spellings cannot give different
    // answers.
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
    // The by-value parameter is a named local copy, so it can bind to the non-const reference
    // below and the caller's colour stays out of the engine's reach.
    INTERNAL_set_backgroundColor(value);
}

void Camera::INTERNAL_set_backgroundColor(Color& value)
{
    // Passes the address of the wrapper's copy, which lives only until the call returns.
    ICalls::Camera_INTERNAL_set_backgroundColor(this, &value);
}

Rect Camera::get_rect()
{
    // The engine writes its answer into this local through the reference, and the caller then gets
    // a copy. The getters for pixelRect and the light's colour work the same way.
    Rect value;
    INTERNAL_get_rect(value);
    return value;
}

void Camera::INTERNAL_get_rect(Rect& value)
{
    ICalls::Camera_INTERNAL_get_rect(this, &value);
}

void Camera::set_rect(Rect value)
{
    // Hands over a complete rectangle; to change one edge, a caller reads rect, alters the copy
    // and assigns it back, as altering the returned copy alone does not touch the camera.
    INTERNAL_set_rect(value);
}

void Camera::INTERNAL_set_rect(Rect& value)
{
    ICalls::Camera_INTERNAL_set_rect(this, &value);
}

Rect Camera::get_pixelRect()
{
    Rect value;
    INTERNAL_get_pixelRect(value);
    return value;
}

void Camera::INTERNAL_get_pixelRect(Rect& value)
{
    ICalls::Camera_INTERNAL_get_pixelRect(this, &value);
}

Ref<RenderTexture> Camera::get_targetTexture()
{
    // The casts here and in the setter compile only where RenderTexture is a complete type,
    // because they convert between it and its base object.
    return Ref<RenderTexture>::FromObject(static_cast<System::Object*>(ICalls::Camera_get_targetTexture(this)));
}

void Camera::set_targetTexture(Ref<RenderTexture> value)
{
    // Unchecked downcast that leans on the Ref's static type.
    ICalls::Camera_set_targetTexture(this, static_cast<RenderTexture*>(value.GetObject()));
}

CameraClearFlags Camera::get_clearFlags()
{
    return ICalls::Camera_get_clearFlags(this);
}

// Generates two functions for each conversion: the public method, whose by-value position serves
// as the local copy, and an INTERNAL_CALL_ function that receives the camera as an explicit self
// argument and passes plain pointers on. Result is a macro parameter because ScreenPointToRay
// yields a Ray where the others yield a Vector3.
#define QUARN_CAMERA_POINT(Result, Name)                                                               \
    Result Camera::Name(Vector3 position) { return INTERNAL_CALL_##Name(this, position); }             \
    Result Camera::INTERNAL_CALL_##Name(Ref<Camera> self, Vector3& position)                           \
    {                                                                                                  \
        return ICalls::Camera_INTERNAL_CALL_##Name(static_cast<Camera*>(self.GetObject()), &position); \
    }
// The name is pasted into the identifiers: this line defines WorldToScreenPoint and
// INTERNAL_CALL_WorldToScreenPoint, and calls ICalls::Camera_INTERNAL_CALL_WorldToScreenPoint. A
// new conversion therefore needs its declarations in the class and a matching ICalls function,
// besides a line here and its Bind entries.
QUARN_CAMERA_POINT(Vector3, WorldToScreenPoint)
QUARN_CAMERA_POINT(Vector3, WorldToViewportPoint)
QUARN_CAMERA_POINT(Vector3, ViewportToWorldPoint)
QUARN_CAMERA_POINT(Vector3, ScreenToWorldPoint)
QUARN_CAMERA_POINT(Vector3, ScreenToViewportPoint)
QUARN_CAMERA_POINT(Ray, ScreenPointToRay)
#undef QUARN_CAMERA_POINT

Ref<Camera> Camera::get_main()
{
    // Takes no receiver: the engine chooses the camera, and a fresh Ref is made for each call, so
    // a caller reading it often may prefer to keep the result.
    return Ref<Camera>::FromObject(static_cast<System::Object*>(ICalls::Camera_get_main()));
}

int32_t Camera::get_allCamerasCount()
{
    return ICalls::Camera_get_allCamerasCount();
}

int32_t Camera::GetAllCameras(Ref<Array<Camera>> cameras)
{
    // The caller supplies the array; nothing is allocated or measured here. It is passed as the
    // untyped array base, and the returned number comes from the engine unchanged.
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
    INTERNAL_get_color(value);
    return value;
}

void Light::set_color(Color value)
{
    // Same copy-then-reference step as the camera's background colour.
    INTERNAL_set_color(value);
}

void Light::INTERNAL_get_color(Color& value)
{
    ICalls::Light_INTERNAL_get_color(this, &value);
}

void Light::INTERNAL_set_color(Color& value)
{
    ICalls::Light_INTERNAL_set_color(this, &value);
}

// The macro supplies the builder c. Scripts see the quoted names, so renaming an enumerator in C++
// leaves the script name alone until its string changes too.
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
    // AccessorAttribute puts the marker on the property's accessor methods, whereas Attribute,
    // used further down, marks a method itself.
    c.Property("fieldOfView", &Camera::get_fieldOfView).AccessorAttribute<WrapperlessIcall>();
    c.Property("nearClipPlane", &Camera::get_nearClipPlane).AccessorAttribute<WrapperlessIcall>();
    c.Property("farClipPlane", &Camera::get_farClipPlane).AccessorAttribute<WrapperlessIcall>();
    c.Property("orthographicSize", &Camera::get_orthographicSize).AccessorAttribute<WrapperlessIcall>();
    c.Property("orthographic", &Camera::get_orthographic).AccessorAttribute<WrapperlessIcall>();
    // Left without the marker that orthographic carries, although both getters make the same
    // engine call.
    c.Property("isOrthoGraphic", &Camera::get_isOrthoGraphic);
    c.Property("transparencySortMode", &Camera::get_transparencySortMode, &Camera::set_transparencySortMode)
        .AccessorAttribute<WrapperlessIcall>();
    c.Property("depth", &Camera::get_depth).AccessorAttribute<WrapperlessIcall>();
    c.Property("aspect", &Camera::get_aspect).AccessorAttribute<WrapperlessIcall>();
    c.Property("cullingMask", &Camera::get_cullingMask).AccessorAttribute<WrapperlessIcall>();
    c.Property("eventMask", &Camera::get_eventMask).AccessorAttribute<WrapperlessIcall>();
    // Only a setter is bound, so it is registered as a method under its accessor name instead of
    // as a property.
    c.Method("set_backgroundColor", &Camera::set_backgroundColor);
    // These accessors are ordinary code around the INTERNAL_ methods, so the marker is on those
    // entries below and not here.
    c.Property("rect", &Camera::get_rect, &Camera::set_rect);
    c.Property("pixelRect", &Camera::get_pixelRect);
    c.Property("targetTexture", &Camera::get_targetTexture, &Camera::set_targetTexture).AccessorAttribute<WrapperlessIcall>();
    c.Property("clearFlags", &Camera::get_clearFlags).AccessorAttribute<WrapperlessIcall>();
    c.Method("WorldToScreenPoint", &Camera::WorldToScreenPoint);
    c.Method("WorldToViewportPoint", &Camera::WorldToViewportPoint);
    c.Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint);
    c.Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
    c.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);
    c.Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    // Static getters are registered through the same Property call as the instance ones.
    c.Property("main", &Camera::get_main).AccessorAttribute<WrapperlessIcall>();
    c.Property("allCamerasCount", &Camera::get_allCamerasCount).AccessorAttribute<WrapperlessIcall>();
    c.Method("GetAllCameras", &Camera::GetAllCameras).Attribute<WrapperlessIcall>();
    c.Method("Render", &Camera::Render).Attribute<WrapperlessIcall>();
    c.Method("RenderDontRestore", &Camera::RenderDontRestore).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_backgroundColor", &Camera::INTERNAL_set_backgroundColor, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_rect", &Camera::INTERNAL_get_rect, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_rect", &Camera::INTERNAL_set_rect, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_pixelRect", &Camera::INTERNAL_get_pixelRect, Access::Private).Attribute<WrapperlessIcall>();
    // From here on come the private halves generated by QUARN_CAMERA_POINT; each pairs with a
    // public conversion registered above.
    c.Method("INTERNAL_CALL_WorldToScreenPoint", &Camera::INTERNAL_CALL_WorldToScreenPoint, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_WorldToViewportPoint", &Camera::INTERNAL_CALL_WorldToViewportPoint, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_ViewportToWorldPoint", &Camera::INTERNAL_CALL_ViewportToWorldPoint, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_ScreenToWorldPoint", &Camera::INTERNAL_CALL_ScreenToWorldPoint, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_ScreenToViewportPoint", &Camera::INTERNAL_CALL_ScreenToViewportPoint, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_ScreenPointToRay", &Camera::INTERNAL_CALL_ScreenPointToRay, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Light)
void Light::Bind(ClassBuilder<Light>& c)
{
    // Follows the pattern of rect: an unmarked property over two private methods that carry the
    // marker.
    c.Property("color", &Light::get_color, &Light::set_color);
    c.Method("INTERNAL_get_color", &Light::INTERNAL_get_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_color", &Light::INTERNAL_set_color, Access::Private).Attribute<WrapperlessIcall>();
}
