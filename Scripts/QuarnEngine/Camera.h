// QuarnEngine.Camera and QuarnEngine.Light: proxies of the engine's camera and light. The camera's
// projection, viewport, masks and conversions live in the engine; the script side passes value types
// by address and fixes nothing of its own.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
class RenderTexture;

// Color and SolidColor are two names of one value; there is no 0.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4
};

enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2
};

class Camera : public Behaviour
{
    OXBIND_CLASS(Camera, Behaviour)
public:
    float get_fieldOfView();
    float get_nearClipPlane();
    float get_farClipPlane();
    float get_orthographicSize();
    bool get_orthographic();
    // The same answer as orthographic, through its internal call.
    bool get_isOrthoGraphic();
    TransparencySortMode get_transparencySortMode();
    void set_transparencySortMode(TransparencySortMode value);
    float get_depth();
    float get_aspect();
    int32_t get_cullingMask();
    int32_t get_eventMask();
    void set_backgroundColor(Color value);
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    Ref<RenderTexture> get_targetTexture();
    // Null: the screen.
    void set_targetTexture(Ref<RenderTexture> value);
    CameraClearFlags get_clearFlags();
    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    // Only x and y of the position count.
    Ray ScreenPointToRay(Vector3 position);
    static Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    // The screen cameras, then the render-texture cameras, each by depth; null after them.
    static int32_t GetAllCameras(Ref<Oxbind::Array<Camera>> cameras);
    void Render();
    void RenderDontRestore();

private:
    // The internal calls behind the value-type properties and methods.
    void INTERNAL_set_backgroundColor(Color& value);
    void INTERNAL_get_rect(Rect& value);
    void INTERNAL_set_rect(Rect& value);
    void INTERNAL_get_pixelRect(Rect& value);
    static Vector3 INTERNAL_CALL_WorldToScreenPoint(Ref<Camera> self, Vector3& position);
    static Vector3 INTERNAL_CALL_WorldToViewportPoint(Ref<Camera> self, Vector3& position);
    static Vector3 INTERNAL_CALL_ViewportToWorldPoint(Ref<Camera> self, Vector3& position);
    static Vector3 INTERNAL_CALL_ScreenToWorldPoint(Ref<Camera> self, Vector3& position);
    static Vector3 INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera> self, Vector3& position);
    static Ray INTERNAL_CALL_ScreenPointToRay(Ref<Camera> self, Vector3& position);
};

class Light : public Behaviour
{
    OXBIND_CLASS(Light, Behaviour)
public:
    Color get_color();
    void set_color(Color value);

private:
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::CameraClearFlags)
OXBIND_ENUM(QuarnEngine::TransparencySortMode)
