// QuarnEngine.Canvas, CanvasGroup, ICanvasRaycastFilter and CanvasRenderer: proxies of the native
// canvas (Runtime/UI). The engine raises Canvas.SendWillRenderCanvases by name once per frame before
// the canvases render; the canvas renderer takes each element's vertices, refusing more than a
// 16-bit index can reach.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/UIVertex.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
class Camera;
class Material;
class Texture;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2
};

class Canvas : public Behaviour
{
    OXBIND_CLASS(Canvas, Behaviour)
public:
    // delegate void WillRenderCanvases();
    class WillRenderCanvases final : public System::MulticastDelegate
    {
        OXBIND_CLASS(WillRenderCanvases, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
        Ref<System::IAsyncResult> BeginInvoke(Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    static void add_willRenderCanvases(Ref<WillRenderCanvases> value);
    static void remove_willRenderCanvases(Ref<WillRenderCanvases> value);

    // The root canvas's mode; a camera canvas without a camera reads as an overlay.
    RenderMode get_renderMode();
    bool get_isRootCanvas();
    Ref<Camera> get_worldCamera();
    // Kept by the root canvas; set on a nested one, the value goes to the root.
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    int32_t get_sortingOrder();
    int32_t get_sortingLayerID();
    // Made once, kept for the run.
    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetDefaultCanvasTextMaterial();
    static void ForceUpdateCanvases();

private:
    static void SendWillRenderCanvases();

    static Ref<WillRenderCanvases> willRenderCanvases;
};

class ICanvasRaycastFilter : public Oxbind::Interface
{
    OXBIND_INTERFACE(ICanvasRaycastFilter)
public:
    virtual bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera) = 0;
};

class CanvasGroup : public Component, public ICanvasRaycastFilter
{
    OXBIND_CLASS(CanvasGroup, Component)
public:
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // blocksRaycasts, whatever the point and camera.
    bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera) override;
};

class CanvasRenderer : public Component
{
    OXBIND_CLASS(CanvasRenderer, Component)
public:
    // The largest vertex count a canvas renderer draws.
    static constexpr int32_t kMaxVertices = 65535;

    void SetColor(Color color);
    Color GetColor();
    void SetAlpha(float alpha);
    void set_isMask(bool value);
    // Either may be null.
    void SetMaterial(Ref<Material> material, Ref<Texture> texture);
    // Over the limit: a warning, the list emptied, nothing drawn.
    void SetVertices(Ref<System::Collections::Generic::List<UIVertex>> vertices);
    // Over the limit: a warning and nothing drawn; the array keeps its contents.
    void SetVertices(Ref<Oxbind::Array<UIVertex>> vertices, int32_t size);
    void Clear();
    // -1 while the renderer is under no canvas.
    int32_t get_absoluteDepth();

private:
    static void INTERNAL_CALL_SetColor(Ref<CanvasRenderer> self, Color& color);
    void SetVerticesInternal(Ref<System::Object> vertices);
    void SetVerticesInternalArray(Ref<Oxbind::Array<UIVertex>> vertices, int32_t size);
    void WarnTooManyVertices();
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::RenderMode)
