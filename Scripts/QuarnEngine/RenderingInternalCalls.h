// The rendering areas of the internal-call table (InternalCalls.h lists them): cameras and lights,
// renderers, quality, blits, shaders and materials, and textures and render textures. Rows as in
// InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// Each row below gives an identifier, the script signature, the native function's name, the return
// type and the native argument list. An instance member has its object only in the argument list:
// Camera::Render() has empty brackets in the signature but takes a Camera*. Rows with
// INTERNAL_CALL in the name list the camera in both places. The static get_main,
// get_allCamerasCount and GetAllCameras take no camera argument, so the first argument is not the
// object in every row.
class Camera;
// Light has two rows, reading and writing its color. Both return void and pass a Color*, so the
// getter fills storage owned by the caller instead of returning a value. The & after
// QuarnEngine.Color in the signature corresponds to that pointer, and the two have to be changed
// together: dropping one would leave the script signature and the native argument list describing
// different calls.
class Light;
// The renderer rows mix several ways of passing data. Flags and sorting numbers go by value,
// materials as Material*, the layer name as System::String*, and the material list comes back as a
// plain System::Array*, whose element type is added by the wrapper in Renderer.cpp. System::Array
// and System::String are not declared in this header; since a macro body is only checked where it
// is expanded, both must be declared before the rows are used there.
class Renderer;
// Material rows identify a property by its int32_t id, and none of them takes a name. The name is
// converted first by the separate Shader_PropertyToID row, which is why HasProperty, for example,
// has one row here but two overloads in the Material class. There is no row for integers either:
// SetInt ends up in Material_SetFloat. In Internal_CreateWithMaterial both arguments are
// Material*, the new object first and the source second, so the compiler would not notice them
// being swapped.
class Material;
// The general texture pointer, used where the kind of texture does not matter: as the source of
// Graphics_Blit, in the material's GetTexture and SetTexture, and in the two size queries. Those
// size queries are static on the script side, so the texture appears both in the signature and in
// the argument list. RenderTexture has width and height rows of its own, taking a RenderTexture*,
// and these are separate native functions.
class Texture;
// Check argument counts against the signature when changing these rows. SetPixels lists six script
// parameters, four integers, the color array and one more integer, but seven native arguments,
// because the Texture2D* comes first. Internal_Create is static on the script side, so its
// signature already names the texture and both lists have seven entries. System.IntPtr there maps
// to intptr_t, which follows the pointer size of the platform, while the widths and heights stay
// 32-bit.
class Texture2D;
// This pointer plays two parts. In most RenderTexture rows it is the object acted on, but in
// RenderTexture_set_active it is the value being set: that property is static, so its single
// script parameter is also its single native argument. Compare Camera_set_targetTexture, an
// instance setter, which takes the camera first and the render texture second.
// Internal_CreateRenderTexture and INTERNAL_CALL_Create are distinct rows: the first returns
// nothing, the second returns a bool.
class RenderTexture;
// Declared but not defined here, which is enough for the many rows that pass a Color*. Two rows
// return it by value, Material_GetColor and Texture2D_GetPixelBilinear. A function type may name
// an incomplete return type, but calling or defining such a function needs the full definition, so
// code that does either must include Color's header first. Texture2D_SetPixels does not mention
// the type natively at all: its Color[] parameter arrives as an untyped System::Array*.
struct Color;
// Rect is passed only by pointer in these rows, so this declaration is sufficient even where the
// functions are called, as long as the caller has a Rect to point at. The same Rect* serves both
// directions: INTERNAL_get_rect and INTERNAL_get_pixelRect write through it, while
// INTERNAL_set_rect and ReadPixels receive their input by it. Nothing in the argument type tells
// the two apart; only the row's name does.
struct Rect;
// The camera's point conversions take their input as a Vector3*, matching the & in the signature,
// and return the result by value. WorldToScreenPoint, for instance, takes a Camera* and a Vector3*
// and returns a Vector3. Input and output are therefore separate objects, and the caller's vector
// need not be given up to hold the result. Callers need the complete type because of that return
// value.
struct Vector3;
// Appears in one row, Renderer_get_bounds, as a by-value result. That differs from the camera's
// rectangles, which are fetched through an out pointer, so the wrapper in Renderer.cpp can return
// the call's result directly without a local variable. The native function must use the same
// convention: a struct returned by value and one written through a pointer are different calls,
// even when they deliver the same data.
struct Bounds;
// Used once, as the by-value result of Camera_INTERNAL_CALL_ScreenPointToRay. Its input is a
// Vector3*, the same as for the other point conversions, so only the return type sets that row
// apart from them.
struct Ray;
// An enum can be declared ahead like this, and passed by value, because its underlying type is
// written out. The definition elsewhere must also say int32_t, or the compiler rejects the
// mismatch. With the size known, the rows can use the enum type itself in place of a bare integer.
// This one is only read: there is a row for get_clearFlags and none for a setter.
enum class CameraClearFlags : int32_t;
// Has a getter and a setter row, both using the enum by value. In the signature string the type is
// written with dots, QuarnEngine.TransparencySortMode, and in the C++ part with colons; a rename
// has to reach both spellings, and the compiler checks only the second, since the first is just
// text in a string.
enum class TransparencySortMode : int32_t;
// Returned by the static QualitySettings_get_activeColorSpace, whose argument list is the empty
// (). The full definition is in Renderer.h and uses the same int32_t base. That base is signed,
// which the enum needs because Uninitialized is -1.
enum class ColorSpace : int32_t;
// Passed by value to Texture2D_Internal_Create, where it is the fourth native argument, after the
// texture, width and height. As a scoped enum it does not convert to or from the neighbouring
// integers, so putting it in the wrong position is a compile error and not a silently wrong
// texture.
enum class TextureFormat : int32_t;
// Only RenderTexture_set_format uses this, and there is no row that reads the format back. It is a
// different type from TextureFormat, so although both are 32-bit values, a format meant for one
// kind of texture cannot be passed to the other without a cast. The size, sRGB flag and depth of a
// render texture are likewise set by one row each, not passed together in a single creation call
// as for Texture2D.
enum class RenderTextureFormat : int32_t;
} // namespace QuarnEngine

// ---- Cameras and lights -------------------------------------------------------------------------
#define QUARN_ICALLS_CAMERA(X)                                                                                              \
    X(Camera_get_fieldOfView, "QuarnEngine.Camera::get_fieldOfView()", Camera_Get_Custom_PropFieldOfView, float,           \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_get_nearClipPlane, "QuarnEngine.Camera::get_nearClipPlane()", Camera_Get_Custom_PropNearClipPlane, float,     \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_get_farClipPlane, "QuarnEngine.Camera::get_farClipPlane()", Camera_Get_Custom_PropFarClipPlane, float,        \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_get_orthographicSize, "QuarnEngine.Camera::get_orthographicSize()", Camera_Get_Custom_PropOrthographicSize,   \
      float, (QuarnEngine::Camera*))                                                                                        \
    X(Camera_get_orthographic, "QuarnEngine.Camera::get_orthographic()", Camera_Get_Custom_PropOrthographic, bool,         \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_get_transparencySortMode, "QuarnEngine.Camera::get_transparencySortMode()",                                   \
      Camera_Get_Custom_PropTransparencySortMode, QuarnEngine::TransparencySortMode, (QuarnEngine::Camera*))                \
    X(Camera_set_transparencySortMode, "QuarnEngine.Camera::set_transparencySortMode(QuarnEngine.TransparencySortMode)",   \
      Camera_Set_Custom_PropTransparencySortMode, void, (QuarnEngine::Camera*, QuarnEngine::TransparencySortMode))          \
    X(Camera_get_depth, "QuarnEngine.Camera::get_depth()", Camera_Get_Custom_PropDepth, float, (QuarnEngine::Camera*))      \
    X(Camera_get_aspect, "QuarnEngine.Camera::get_aspect()", Camera_Get_Custom_PropAspect, float, (QuarnEngine::Camera*))   \
    X(Camera_get_cullingMask, "QuarnEngine.Camera::get_cullingMask()", Camera_Get_Custom_PropCullingMask, int32_t,         \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_get_eventMask, "QuarnEngine.Camera::get_eventMask()", Camera_Get_Custom_PropEventMask, int32_t,               \
      (QuarnEngine::Camera*))                                                                                               \
    X(Camera_INTERNAL_set_backgroundColor, "QuarnEngine.Camera::INTERNAL_set_backgroundColor(QuarnEngine.Color&)",         \
      Camera_CUSTOM_INTERNAL_set_backgroundColor, void, (QuarnEngine::Camera*, QuarnEngine::Color*))                        \
    X(Camera_INTERNAL_get_rect, "QuarnEngine.Camera::INTERNAL_get_rect(QuarnEngine.Rect&)", Camera_CUSTOM_INTERNAL_get_rect, \
      void, (QuarnEngine::Camera*, QuarnEngine::Rect*))                                                                     \
    X(Camera_INTERNAL_set_rect, "QuarnEngine.Camera::INTERNAL_set_rect(QuarnEngine.Rect&)", Camera_CUSTOM_INTERNAL_set_rect, \
      void, (QuarnEngine::Camera*, QuarnEngine::Rect*))                                                                     \
    X(Camera_INTERNAL_get_pixelRect, "QuarnEngine.Camera::INTERNAL_get_pixelRect(QuarnEngine.Rect&)",                      \
      Camera_CUSTOM_INTERNAL_get_pixelRect, void, (QuarnEngine::Camera*, QuarnEngine::Rect*))                               \
    X(Camera_get_targetTexture, "QuarnEngine.Camera::get_targetTexture()", Camera_Get_Custom_PropTargetTexture,            \
      QuarnEngine::RenderTexture*, (QuarnEngine::Camera*))                                                                  \
    X(Camera_set_targetTexture, "QuarnEngine.Camera::set_targetTexture(QuarnEngine.RenderTexture)",                        \
      Camera_Set_Custom_PropTargetTexture, void, (QuarnEngine::Camera*, QuarnEngine::RenderTexture*))                       \
    X(Camera_get_clearFlags, "QuarnEngine.Camera::get_clearFlags()", Camera_Get_Custom_PropClearFlags,                     \
      QuarnEngine::CameraClearFlags, (QuarnEngine::Camera*))                                                                \
    X(Camera_INTERNAL_CALL_WorldToScreenPoint,                                                                              \
      "QuarnEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(QuarnEngine.Camera,QuarnEngine.Vector3&)",                      \
      Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint, QuarnEngine::Vector3, (QuarnEngine::Camera*, QuarnEngine::Vector3*))  \
    X(Camera_INTERNAL_CALL_WorldToViewportPoint,                                                                            \
      "QuarnEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(QuarnEngine.Camera,QuarnEngine.Vector3&)",                    \
      Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint, QuarnEngine::Vector3, (QuarnEngine::Camera*, QuarnEngine::Vector3*)) \
    X(Camera_INTERNAL_CALL_ViewportToWorldPoint,                                                                            \
      "QuarnEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint(QuarnEngine.Camera,QuarnEngine.Vector3&)",                    \
      Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint, QuarnEngine::Vector3, (QuarnEngine::Camera*, QuarnEngine::Vector3*)) \
    X(Camera_INTERNAL_CALL_ScreenToWorldPoint,                                                                              \
      "QuarnEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(QuarnEngine.Camera,QuarnEngine.Vector3&)",                      \
      Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint, QuarnEngine::Vector3, (QuarnEngine::Camera*, QuarnEngine::Vector3*))  \
    X(Camera_INTERNAL_CALL_ScreenToViewportPoint,                                                                           \
      "QuarnEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(QuarnEngine.Camera,QuarnEngine.Vector3&)",                   \
      Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint, QuarnEngine::Vector3, (QuarnEngine::Camera*, QuarnEngine::Vector3*)) \
    X(Camera_INTERNAL_CALL_ScreenPointToRay,                                                                                \
      "QuarnEngine.Camera::INTERNAL_CALL_ScreenPointToRay(QuarnEngine.Camera,QuarnEngine.Vector3&)",                        \
      Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay, QuarnEngine::Ray, (QuarnEngine::Camera*, QuarnEngine::Vector3*))        \
    X(Camera_get_main, "QuarnEngine.Camera::get_main()", Camera_Get_Custom_PropMain, QuarnEngine::Camera*, ())              \
    X(Camera_get_allCamerasCount, "QuarnEngine.Camera::get_allCamerasCount()", Camera_Get_Custom_PropAllCamerasCount,      \
      int32_t, ())                                                                                                          \
    X(Camera_GetAllCameras, "QuarnEngine.Camera::GetAllCameras(QuarnEngine.Camera[])", Camera_CUSTOM_GetAllCameras,        \
      int32_t, (System::Array*))                                                                                            \
    X(Camera_Render, "QuarnEngine.Camera::Render()", Camera_CUSTOM_Render, void, (QuarnEngine::Camera*))                    \
    X(Camera_RenderDontRestore, "QuarnEngine.Camera::RenderDontRestore()", Camera_CUSTOM_RenderDontRestore, void,          \
      (QuarnEngine::Camera*))                                                                                               \
    X(Light_INTERNAL_get_color, "QuarnEngine.Light::INTERNAL_get_color(QuarnEngine.Color&)", Light_CUSTOM_INTERNAL_get_color, \
      void, (QuarnEngine::Light*, QuarnEngine::Color*))                                                                     \
    X(Light_INTERNAL_set_color, "QuarnEngine.Light::INTERNAL_set_color(QuarnEngine.Color&)", Light_CUSTOM_INTERNAL_set_color, \
      void, (QuarnEngine::Light*, QuarnEngine::Color*))

// ---- Renderers, quality, blits, shaders and materials --------------------------------------------
#define QUARN_ICALLS_GRAPHICS(X)                                                                                            \
    X(Renderer_get_enabled, "QuarnEngine.Renderer::get_enabled()", Renderer_Get_Custom_PropEnabled, bool,                  \
      (QuarnEngine::Renderer*))                                                                                             \
    X(Renderer_set_enabled, "QuarnEngine.Renderer::set_enabled(System.Boolean)", Renderer_Set_Custom_PropEnabled, void,    \
      (QuarnEngine::Renderer*, bool))                                                                                       \
    X(Renderer_get_material, "QuarnEngine.Renderer::get_material()", Renderer_Get_Custom_PropMaterial,                     \
      QuarnEngine::Material*, (QuarnEngine::Renderer*))                                                                     \
    X(Renderer_set_material, "QuarnEngine.Renderer::set_material(QuarnEngine.Material)", Renderer_Set_Custom_PropMaterial, \
      void, (QuarnEngine::Renderer*, QuarnEngine::Material*))                                                               \
    X(Renderer_get_sharedMaterial, "QuarnEngine.Renderer::get_sharedMaterial()", Renderer_Get_Custom_PropSharedMaterial,   \
      QuarnEngine::Material*, (QuarnEngine::Renderer*))                                                                     \
    X(Renderer_set_sharedMaterial, "QuarnEngine.Renderer::set_sharedMaterial(QuarnEngine.Material)",                       \
      Renderer_Set_Custom_PropSharedMaterial, void, (QuarnEngine::Renderer*, QuarnEngine::Material*))                       \
    X(Renderer_get_materials, "QuarnEngine.Renderer::get_materials()", Renderer_Get_Custom_PropMaterials, System::Array*,   \
      (QuarnEngine::Renderer*))                                                                                             \
    X(Renderer_get_bounds, "QuarnEngine.Renderer::get_bounds()", Renderer_Get_Custom_PropBounds, QuarnEngine::Bounds,      \
      (QuarnEngine::Renderer*))                                                                                             \
    X(Renderer_set_sortingLayerName, "QuarnEngine.Renderer::set_sortingLayerName(System.String)",                          \
      Renderer_Set_Custom_PropSortingLayerName, void, (QuarnEngine::Renderer*, System::String*))                            \
    X(Renderer_get_sortingLayerID, "QuarnEngine.Renderer::get_sortingLayerID()", Renderer_Get_Custom_PropSortingLayerID,   \
      int32_t, (QuarnEngine::Renderer*))                                                                                    \
    X(Renderer_get_sortingOrder, "QuarnEngine.Renderer::get_sortingOrder()", Renderer_Get_Custom_PropSortingOrder,         \
      int32_t, (QuarnEngine::Renderer*))                                                                                    \
    X(Renderer_set_sortingOrder, "QuarnEngine.Renderer::set_sortingOrder(System.Int32)",                                   \
      Renderer_Set_Custom_PropSortingOrder, void, (QuarnEngine::Renderer*, int32_t))                                        \
    X(QualitySettings_get_antiAliasing, "QuarnEngine.QualitySettings::get_antiAliasing()",                                 \
      QualitySettings_Get_Custom_PropAntiAliasing, int32_t, ())                                                             \
    X(QualitySettings_get_activeColorSpace, "QuarnEngine.QualitySettings::get_activeColorSpace()",                         \
      QualitySettings_Get_Custom_PropActiveColorSpace, QuarnEngine::ColorSpace, ())                                         \
    X(Graphics_Blit, "QuarnEngine.Graphics::Blit(QuarnEngine.Texture,QuarnEngine.RenderTexture)", Graphics_CUSTOM_Blit,    \
      void, (QuarnEngine::Texture*, QuarnEngine::RenderTexture*))                                                           \
    X(Shader_PropertyToID, "QuarnEngine.Shader::PropertyToID(System.String)", Shader_CUSTOM_PropertyToID, int32_t,         \
      (System::String*))                                                                                                    \
    X(Material_Internal_CreateWithMaterial,                                                                                 \
      "QuarnEngine.Material::Internal_CreateWithMaterial(QuarnEngine.Material,QuarnEngine.Material)",                       \
      Material_CUSTOM_Internal_CreateWithMaterial, void, (QuarnEngine::Material*, QuarnEngine::Material*))                  \
    X(Material_GetColor, "QuarnEngine.Material::GetColor(System.Int32)", Material_CUSTOM_GetColor, QuarnEngine::Color,     \
      (QuarnEngine::Material*, int32_t))                                                                                    \
    X(Material_INTERNAL_CALL_SetColor,                                                                                      \
      "QuarnEngine.Material::INTERNAL_CALL_SetColor(QuarnEngine.Material,System.Int32,QuarnEngine.Color&)",                 \
      Material_CUSTOM_INTERNAL_CALL_SetColor, void, (QuarnEngine::Material*, int32_t, QuarnEngine::Color*))                 \
    X(Material_GetTexture, "QuarnEngine.Material::GetTexture(System.Int32)", Material_CUSTOM_GetTexture,                   \
      QuarnEngine::Texture*, (QuarnEngine::Material*, int32_t))                                                             \
    X(Material_SetTexture, "QuarnEngine.Material::SetTexture(System.Int32,QuarnEngine.Texture)", Material_CUSTOM_SetTexture, \
      void, (QuarnEngine::Material*, int32_t, QuarnEngine::Texture*))                                                       \
    X(Material_SetFloat, "QuarnEngine.Material::SetFloat(System.Int32,System.Single)", Material_CUSTOM_SetFloat, void,     \
      (QuarnEngine::Material*, int32_t, float))                                                                             \
    X(Material_HasProperty, "QuarnEngine.Material::HasProperty(System.Int32)", Material_CUSTOM_HasProperty, bool,          \
      (QuarnEngine::Material*, int32_t))                                                                                    \
    X(Material_get_renderQueue, "QuarnEngine.Material::get_renderQueue()", Material_Get_Custom_PropRenderQueue, int32_t,   \
      (QuarnEngine::Material*))                                                                                             \
    X(Material_set_renderQueue, "QuarnEngine.Material::set_renderQueue(System.Int32)", Material_Set_Custom_PropRenderQueue, \
      void, (QuarnEngine::Material*, int32_t))

// ---- Textures and render textures ---------------------------------------------------------------
#define QUARN_ICALLS_TEXTURE(X)                                                                                             \
    X(Texture_Internal_GetWidth, "QuarnEngine.Texture::Internal_GetWidth(QuarnEngine.Texture)", Texture_CUSTOM_Internal_GetWidth, \
      int32_t, (QuarnEngine::Texture*))                                                                                     \
    X(Texture_Internal_GetHeight, "QuarnEngine.Texture::Internal_GetHeight(QuarnEngine.Texture)",                          \
      Texture_CUSTOM_Internal_GetHeight, int32_t, (QuarnEngine::Texture*))                                                  \
    X(Texture2D_Internal_Create,                                                                                            \
      "QuarnEngine.Texture2D::Internal_Create(QuarnEngine.Texture2D,System.Int32,System.Int32,QuarnEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)", \
      Texture2D_CUSTOM_Internal_Create, void,                                                                               \
      (QuarnEngine::Texture2D*, int32_t, int32_t, QuarnEngine::TextureFormat, bool, bool, intptr_t))                        \
    X(Texture2D_get_whiteTexture, "QuarnEngine.Texture2D::get_whiteTexture()", Texture2D_Get_Custom_PropWhiteTexture,      \
      QuarnEngine::Texture2D*, ())                                                                                          \
    X(Texture2D_INTERNAL_CALL_SetPixel,                                                                                     \
      "QuarnEngine.Texture2D::INTERNAL_CALL_SetPixel(QuarnEngine.Texture2D,System.Int32,System.Int32,QuarnEngine.Color&)",  \
      Texture2D_CUSTOM_INTERNAL_CALL_SetPixel, void, (QuarnEngine::Texture2D*, int32_t, int32_t, QuarnEngine::Color*))      \
    X(Texture2D_GetPixelBilinear, "QuarnEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)",                  \
      Texture2D_CUSTOM_GetPixelBilinear, QuarnEngine::Color, (QuarnEngine::Texture2D*, float, float))                       \
    X(Texture2D_SetPixels,                                                                                                  \
      "QuarnEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,QuarnEngine.Color[],System.Int32)", \
      Texture2D_CUSTOM_SetPixels, void, (QuarnEngine::Texture2D*, int32_t, int32_t, int32_t, int32_t, System::Array*, int32_t)) \
    X(Texture2D_Apply, "QuarnEngine.Texture2D::Apply(System.Boolean,System.Boolean)", Texture2D_CUSTOM_Apply, void,        \
      (QuarnEngine::Texture2D*, bool, bool))                                                                                \
    X(Texture2D_INTERNAL_CALL_ReadPixels,                                                                                   \
      "QuarnEngine.Texture2D::INTERNAL_CALL_ReadPixels(QuarnEngine.Texture2D,QuarnEngine.Rect&,System.Int32,System.Int32,System.Boolean)", \
      Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels, void, (QuarnEngine::Texture2D*, QuarnEngine::Rect*, int32_t, int32_t, bool)) \
    X(Texture2D_EncodeToPNG, "QuarnEngine.Texture2D::EncodeToPNG()", Texture2D_CUSTOM_EncodeToPNG, System::Array*,         \
      (QuarnEngine::Texture2D*))                                                                                            \
    X(RenderTexture_Internal_CreateRenderTexture,                                                                           \
      "QuarnEngine.RenderTexture::Internal_CreateRenderTexture(QuarnEngine.RenderTexture)",                                 \
      RenderTexture_CUSTOM_Internal_CreateRenderTexture, void, (QuarnEngine::RenderTexture*))                               \
    X(RenderTexture_Internal_GetWidth, "QuarnEngine.RenderTexture::Internal_GetWidth(QuarnEngine.RenderTexture)",          \
      RenderTexture_CUSTOM_Internal_GetWidth, int32_t, (QuarnEngine::RenderTexture*))                                       \
    X(RenderTexture_Internal_SetWidth, "QuarnEngine.RenderTexture::Internal_SetWidth(QuarnEngine.RenderTexture,System.Int32)", \
      RenderTexture_CUSTOM_Internal_SetWidth, void, (QuarnEngine::RenderTexture*, int32_t))                                 \
    X(RenderTexture_Internal_GetHeight, "QuarnEngine.RenderTexture::Internal_GetHeight(QuarnEngine.RenderTexture)",        \
      RenderTexture_CUSTOM_Internal_GetHeight, int32_t, (QuarnEngine::RenderTexture*))                                      \
    X(RenderTexture_Internal_SetHeight,                                                                                     \
      "QuarnEngine.RenderTexture::Internal_SetHeight(QuarnEngine.RenderTexture,System.Int32)",                              \
      RenderTexture_CUSTOM_Internal_SetHeight, void, (QuarnEngine::RenderTexture*, int32_t))                                \
    X(RenderTexture_Internal_SetSRGBReadWrite,                                                                              \
      "QuarnEngine.RenderTexture::Internal_SetSRGBReadWrite(QuarnEngine.RenderTexture,System.Boolean)",                     \
      RenderTexture_CUSTOM_Internal_SetSRGBReadWrite, void, (QuarnEngine::RenderTexture*, bool))                            \
    X(RenderTexture_set_depth, "QuarnEngine.RenderTexture::set_depth(System.Int32)", RenderTexture_Set_Custom_PropDepth,   \
      void, (QuarnEngine::RenderTexture*, int32_t))                                                                         \
    X(RenderTexture_set_format, "QuarnEngine.RenderTexture::set_format(QuarnEngine.RenderTextureFormat)",                  \
      RenderTexture_Set_Custom_PropFormat, void, (QuarnEngine::RenderTexture*, QuarnEngine::RenderTextureFormat))           \
    X(RenderTexture_INTERNAL_CALL_Create, "QuarnEngine.RenderTexture::INTERNAL_CALL_Create(QuarnEngine.RenderTexture)",    \
      RenderTexture_CUSTOM_INTERNAL_CALL_Create, bool, (QuarnEngine::RenderTexture*))                                       \
    X(RenderTexture_INTERNAL_CALL_IsCreated,                                                                                \
      "QuarnEngine.RenderTexture::INTERNAL_CALL_IsCreated(QuarnEngine.RenderTexture)",                                      \
      RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated, bool, (QuarnEngine::RenderTexture*))                                    \
    X(RenderTexture_set_active, "QuarnEngine.RenderTexture::set_active(QuarnEngine.RenderTexture)",                        \
      RenderTexture_Set_Custom_PropActive, void, (QuarnEngine::RenderTexture*))
