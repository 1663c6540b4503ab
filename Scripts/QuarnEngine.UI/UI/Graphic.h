// QuarnEngine.UI.Graphic: the base of everything the UI library draws on a canvas. It keeps no
// geometry between frames: a change marks it dirty and queues it in the canvas update registry, whose
// PreRender stage rebuilds its vertices and material once and hands them to its canvas renderer.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/TweenRunner.h"
#include "Scripts/QuarnEngine.UI/UI/ObjectPool.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Events/QuarnAction.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/UIVertex.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
class Camera;
class Material;
class RectTransform;
class Texture;
class Texture2D;
} // namespace QuarnEngine

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class Graphic : public EventSystems::UIBehaviour, public ICanvasElement
{
    OXBIND_CLASS(Graphic, EventSystems::UIBehaviour)
public:
    using VertexList = System::Collections::Generic::List<UIVertex>;
    using DirtyCallback = Events::QuarnAction<>;

    // The canvas's default material, fetched again whenever the cached one is gone.
    static Ref<Material> get_defaultGraphicMaterial();

    Color get_color() { return m_Color; }
    // Dirties the vertices only when a component differs exactly.
    void set_color(Color value);
    Ref<RectTransform> get_rectTransform();
    Ref<CanvasRenderer> get_canvasRenderer();
    Ref<Canvas> get_canvas();
    // The renderer's drawing order in its canvas; -1 under none.
    int32_t get_depth();

    virtual Ref<Material> get_defaultMaterial();
    virtual Ref<Material> get_material();
    virtual void set_material(Ref<Material> value);
    // The material passed through the object's material modifiers in component order.
    virtual Ref<Material> get_materialForRendering();
    virtual Ref<Texture> get_mainTexture();

    // Each does nothing for an inactive graphic.
    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();

    // Works only in PreRender: geometry, then material, each when its flag is set.
    void Rebuild(CanvasUpdate update) override;
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    virtual void SetNativeSize() {}
    // The raycast filters of the object and its ancestors, nearest first; a canvas group that ignores
    // parent groups stops the groups further up from being asked.
    virtual bool Raycast(Vector2 sp, Ref<Camera> eventCamera);
    Vector2 PixelAdjustPoint(Vector2 point);
    Rect GetPixelAdjustedRect();

    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    // Fades the canvas renderer's colour; the graphic's own colour and vertices stay as they are.
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    void RegisterDirtyLayoutCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyLayoutCallback(Ref<DirtyCallback> action);
    void RegisterDirtyVerticesCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyVerticesCallback(Ref<DirtyCallback> action);
    void RegisterDirtyMaterialCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyMaterialCallback(Ref<DirtyCallback> action);

protected:
    Graphic();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    // One quad over the pixel-adjusted rect, in the graphic's colour.
    virtual void OnFillVBO(Ref<VertexList> vbo);

    static Ref<Material> s_DefaultUI;
    static Ref<Texture2D> s_WhiteTexture;

    Ref<Material> m_Material;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);

private:
    void CacheCanvas();
    void SendGraphicEnabledDisabled();
    static Ref<ObjectPool<VertexList>> VboPool();
    static void RaiseCapacity(Ref<VertexList> list);
    static void ClearList(Ref<VertexList> list);

    Ref<RectTransform> m_RectTransform;
    Ref<CanvasRenderer> m_CanvasRender;
    Ref<Canvas> m_Canvas;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;

protected:
    Ref<DirtyCallback> m_OnDirtyLayoutCallback;
    Ref<DirtyCallback> m_OnDirtyVertsCallback;
    Ref<DirtyCallback> m_OnDirtyMaterialCallback;

private:
    Ref<CoroutineTween::TweenRunner<CoroutineTween::ColorTween>> m_ColorTweenRunner;
    static Ref<ObjectPool<VertexList>> s_VboPool;
};
} // namespace QuarnEngine::UI
