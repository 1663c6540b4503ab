/*
 * Collects changes as flags and turns them into renderer data later. Setters and lifecycle
 * callbacks mark the graphic dirty and register it; Rebuild then runs UpdateGeometry and
 * UpdateMaterial for the flags it finds set. Vertices are filled into a pooled list and, like the
 * material, pass through the modifier components on the same object before they reach the
 * renderer. The cached canvas also decides where the graphic is registered, so it has to be
 * unregistered under the old canvas before that cache is refreshed.
 */
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::UI::Graphic;

Ref<QuarnEngine::Material> Graphic::s_DefaultUI;
Ref<QuarnEngine::Texture2D> Graphic::s_WhiteTexture;
Ref<QuarnEngine::UI::ObjectPool<Graphic::VertexList>> Graphic::s_VboPool;

namespace
{
// Room for 75 quads of 4 vertices before a list has to grow.
constexpr int32_t kVboCapacity = 300;

// The engine's own test, which unlike a comparison with nullptr also fails for a reference whose
// engine object has been destroyed. Cached objects that can go away are checked with it.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// The components of `target` implementing I, in component order, through a pooled list. The engine
// filters by the interface, so components that cannot match are never wrapped for the walk.
template <class I, class F>
void ForEachComponentImplementing(Ref<QuarnEngine::Component> target, F visit)
{
    Ref<QuarnEngine::UI::ComponentListPool::Items> components = QuarnEngine::UI::ComponentListPool::Get();
    target->GetComponents(Oxbind::TypeOf<I>(), components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
        if (Ref<I> item = Oxbind::As<I>(Ref<System::Object>((*components)[i])))
            visit(item);
    // Given back only after the last visit, because the loop reads the list between visits and the
    // pool may hand it to someone else.
    QuarnEngine::UI::ComponentListPool::Release(components);
}
} // namespace

Graphic::Graphic()
{
    m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_ColorTweenRunner == nullptr)
        m_ColorTweenRunner = Oxbind::New<CoroutineTween::TweenRunner<CoroutineTween::ColorTween>>();
    // The runner needs a behaviour to run its coroutines on. Setting it up in the constructor lets
    // CrossFadeColor use it without a null test.
    m_ColorTweenRunner->Init(Ref<MonoBehaviour>(this));
}

Ref<QuarnEngine::Material> Graphic::get_defaultGraphicMaterial()
{
    if (!Alive(s_DefaultUI))
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

void Graphic::set_color(Color value)
{
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

Ref<QuarnEngine::RectTransform> Graphic::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<QuarnEngine::CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!Alive(m_CanvasRender))
        m_CanvasRender = GetComponent<CanvasRenderer>();
    return m_CanvasRender;
}

Ref<QuarnEngine::Canvas> Graphic::get_canvas()
{
    // Without a canvas above, the search is repeated on each call and the result can still be
    // null, so callers that use the canvas test it.
    if (!Alive(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<QuarnEngine::Material> Graphic::get_defaultMaterial()
{
    return get_defaultGraphicMaterial();
}

Ref<QuarnEngine::Material> Graphic::get_material()
{
    return Alive(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Ref<Material> value)
{
    // Compares with the graphic's own material, not with the fallback: assigning the default
    // material to a graphic that has none counts as a change.
    if (QuarnEngine::Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<QuarnEngine::Material> Graphic::get_materialForRendering()
{
    Ref<Material> current = get_material();
    // Each modifier gets the result of the one before: material M with modifiers A and then B
    // gives B(A(M)), so component order matters.
    ForEachComponentImplementing<IMaterialModifier>(Ref<Component>(this),
                                                    [&](Ref<IMaterialModifier> modifier) { current = modifier->GetModifiedMaterial(current); });
    return current;
}

Ref<QuarnEngine::Texture> Graphic::get_mainTexture()
{
    // Shared by the graphics and filled in by OnEnable, so it is null before the first graphic is
    // enabled.
    return s_WhiteTexture;
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (m_OnDirtyLayoutCallback != nullptr)
        m_OnDirtyLayoutCallback->Invoke();
}

void Graphic::SetVerticesDirty()
{
    // Nothing is lost by ignoring an inactive graphic, since OnEnable marks everything dirty
    // again.
    if (!IsActive())
        return;
    // Registration alone is not enough: Rebuild does work only for a flag that is set.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(this));
    if (m_OnDirtyVertsCallback != nullptr)
        m_OnDirtyVertsCallback->Invoke();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    // Separate from the vertex flag, so a new material does not cause the geometry to be filled
    // again.
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(this));
    if (m_OnDirtyMaterialCallback != nullptr)
        m_OnDirtyMaterialCallback->Invoke();
}

void Graphic::Rebuild(CanvasUpdate update)
{
    // The other stages leave the flags set, so the work still waits for PreRender.
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        // Geometry comes first: if a fill or a modifier marks the material dirty meanwhile, the
        // test below picks it up in the same pass.
        UpdateGeometry();
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::RaiseCapacity(Ref<VertexList> list)
{
    // Only ever raises the capacity; a list that has grown beyond 300 keeps its room.
    if (list->get_Capacity() < kVboCapacity)
        list->set_Capacity(kVboCapacity);
}

void Graphic::ClearList(Ref<VertexList> list)
{
    list->Clear();
}

Ref<QuarnEngine::UI::ObjectPool<Graphic::VertexList>> Graphic::VboPool()
{
    // Made on first use, as the class's static constructor would.
    if (s_VboPool == nullptr)
    {
        using Pool = ObjectPool<VertexList>;
        // The two actions keep pooled lists roomy and empty. UpdateGeometry relies on the latter,
        // as it adds vertices without clearing the list first.
        s_VboPool = Oxbind::New<Pool>(Oxbind::NewDelegate<Pool::Action>(&Graphic::RaiseCapacity),
                                      Oxbind::NewDelegate<Pool::Action>(&Graphic::ClearList));
    }
    return s_VboPool;
}

void Graphic::UpdateGeometry()
{
    Ref<VertexList> vbo = VboPool()->Get();
    Ref<RectTransform> rect = get_rectTransform();
    if (Alive(rect))
    {
        const Rect r = rect->get_rect();
        // A width of -5 fills nothing, while 0 still passes. The steps below run either way, so an
        // empty list replaces the vertices the renderer had.
        if (r.get_width() >= 0.0f && r.get_height() >= 0.0f)
            OnFillVBO(vbo);
    }
    // The modifiers share one list and run after the fill. The 4 vertices of a quad become 8 after
    // a Shadow, and an effect further down the object works on all 8.
    ForEachComponentImplementing<IVertexModifier>(Ref<Component>(this), [&](Ref<IVertexModifier> modifier) { modifier->ModifyVertices(vbo); });
    get_canvasRenderer()->SetVertices(vbo);
    // Must follow SetVertices: once released, the list can be cleared and used by another graphic.
    VboPool()->Release(vbo);
}

void Graphic::UpdateMaterial()
{
    // Tested again because the graphic may have become inactive between being marked and being
    // rebuilt.
    if (IsActive())
        get_canvasRenderer()->SetMaterial(get_materialForRendering(), get_mainTexture());
}

void Graphic::OnFillVBO(Ref<VertexList> vbo)
{
    const Rect r = GetPixelAdjustedRect();
    // Starting from the simple vertex gives the members not set here its values.
    UIVertex vert = UIVertex::simpleVert;
    vert.color = Color32::op_Implicit(get_color());
    // Runs from the (x, y) corner along the height, then the width, and back, four vertices making
    // one quad. A rect at (-50, -25) of 100 by 50 gives (-50, -25), (-50, 25), (50, 25), (50,
    // -25), with uv from (0, 0) to (1, 1).
    const struct
    {
        float x, y, u, v;
    } corners[] = {{r.get_x(), r.get_y(), 0.0f, 0.0f},
                   {r.get_x(), r.get_y() + r.get_height(), 0.0f, 1.0f},
                   {r.get_x() + r.get_width(), r.get_y() + r.get_height(), 1.0f, 1.0f},
                   {r.get_x() + r.get_width(), r.get_y(), 1.0f, 0.0f}};
    for (const auto& corner : corners)
    {
        vert.position = Vector3(corner.x, corner.y, 0.0f);
        vert.uv0 = Vector2(corner.u, corner.v);
        vbo->Add(vert);
    }
}

void Graphic::CacheCanvas()
{
    Ref<CanvasListPool::Items> list = CanvasListPool::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, list);
    // The search starts at the object itself and goes up, so the first entry is the nearest
    // canvas. Taking it without the count test would fail for a graphic under no canvas.
    if (list->get_Count() > 0)
        m_Canvas = (*list)[0];
    CanvasListPool::Release(list);
}

void Graphic::SendGraphicEnabledDisabled()
{
    // Enabling and disabling send the same message, so a listener has to look up the graphic's
    // state itself.
    ForEachComponentImplementing<IGraphicEnabledDisabled>(
        Ref<Component>(this), [](Ref<IGraphicEnabledDisabled> listener) { listener->OnSiblingGraphicEnabledDisabled(); });
}

void Graphic::OnEnable()
{
    // Comes before registration: the object may have been moved while disabled, and
    // OnTransformParentChanged ignores inactive graphics, so the cached canvas can be out of date.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    if (!Alive(s_WhiteTexture))
        s_WhiteTexture = Texture2D::get_whiteTexture();
    // Everything is needed again, because OnDisable cleared the renderer and dropped a waiting
    // rebuild.
    SetAllDirty();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    // The canvas is deliberately not searched for anew here: the cached one is the one the graphic
    // was registered under.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(this));
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // The renderer can already be gone when the object is being destroyed. Clearing it takes the
    // graphic's last contents off the screen.
    if (Alive(renderer))
        renderer->Clear();
    // Calls the rebuilder directly, since SetLayoutDirty does nothing for a graphic that is no
    // longer active.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while the old parent is still in place, so the graphic leaves the old canvas's entry
    // and the old layout is recomputed without waiting for the move.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    if (!IsActive())
        return;
    // The cache has to be refreshed before registering; otherwise a live old canvas would be
    // returned and the graphic filed under it.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    SetAllDirty();
}

void Graphic::OnRectTransformDimensionsChange()
{
    // Looks at the object, not the component. A disabled graphic on an active object gets past
    // this line and is stopped by the IsActive tests in the calls below.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    SetVerticesDirty();
    // Inside the layout stages the layout is being rebuilt already.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    // Animation writes the fields without going through the setters, so it is not known which part
    // changed.
    SetAllDirty();
}

QuarnEngine::Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Ref<Canvas> canvas = get_canvas();
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
}

QuarnEngine::Rect Graphic::GetPixelAdjustedRect()
{
    Ref<Canvas> canvas = get_canvas();
    // The plain rect serves when there is no canvas or it does not ask for pixel-perfect drawing.
    // OnFillVBO builds its quad from the result, so the choice affects what is drawn.
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
}

// The point counts as hit unless a filter refuses it, so an object with no filters on it or above
// it returns true.
bool Graphic::Raycast(Vector2 sp, Ref<Camera> eventCamera)
{
    Ref<Transform> t = get_transform();
    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    bool ignoreParentGroups = false;
    while (Alive(t))
    {
        // The same pooled list is refilled for each ancestor, so nothing may be kept from it
        // beyond one level.
        t->GetComponents(Oxbind::TypeOf<Component>(), components);
        for (int32_t i = 0; i < components->get_Count(); ++i)
        {
            Ref<Component> component = (*components)[i];
            Ref<ICanvasRaycastFilter> filter = Oxbind::As<ICanvasRaycastFilter>(Ref<System::Object>(component));
            if (filter == nullptr)
                continue;
            bool valid = true;
            if (Ref<CanvasGroup> group = Oxbind::As<CanvasGroup>(Ref<System::Object>(component)))
            {
                // Skips canvas groups only. If a panel's group ignores its parents, a group on the
                // root is not asked, but another kind of filter on the root still is.
                if (ignoreParentGroups)
                    continue;
                valid = filter->IsRaycastLocationValid(sp, eventCamera);
                // Set after the group's own test, so a group that ignores its parents still has
                // its say about itself.
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
            }
            else
                valid = filter->IsRaycastLocationValid(sp, eventCamera);
            if (!valid)
            {
                // The first refusal decides. This early exit has to give the list back too, as the
                // release after the loop is not reached.
                ComponentListPool::Release(components);
                return false;
            }
        }
        t = t->get_parent();
    }
    ComponentListPool::Release(components);
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Alive(renderer) || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    // All four components are compared exactly, whichever of them the fade is to change.
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
        return;
    using CoroutineTween::ColorTween;
    ColorTween colorTween;
    colorTween.set_duration(duration);
    colorTween.set_startColor(current);
    colorTween.set_targetColor(targetColor);
    // The case with neither flag has already returned, so what is left without useRGB can only be
    // a fade of alpha.
    colorTween.set_tweenMode(useRGB && useAlpha ? ColorTween::ColorTweenMode::All
                                                : (useRGB ? ColorTween::ColorTweenMode::RGB : ColorTween::ColorTweenMode::Alpha));
    colorTween.set_ignoreTimeScale(ignoreTimeScale);
    // Each step goes straight to the renderer, so a fade neither marks the graphic dirty nor
    // rebuilds its vertices.
    colorTween.AddOnChangedCallback(Oxbind::NewDelegate<Events::QuarnAction<Color>>(renderer, &CanvasRenderer::SetColor));
    m_ColorTweenRunner->StartTween(colorTween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The black is a filler: with useRGB false the tween runs in Alpha mode and leaves the
    // renderer's RGB alone.
    CrossFadeColor(Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::RegisterDirtyLayoutCallback(Ref<DirtyCallback> action)
{
    // Combine returns a new delegate, so its result must be stored. An action registered twice is
    // called twice and has to be removed twice.
    m_OnDirtyLayoutCallback = System::Delegate::Combine(m_OnDirtyLayoutCallback, action);
}

void Graphic::UnregisterDirtyLayoutCallback(Ref<DirtyCallback> action)
{
    // Removing the last action leaves null, which is why SetLayoutDirty tests the callback before
    // invoking it. An action that was not registered changes nothing.
    m_OnDirtyLayoutCallback = System::Delegate::Remove(m_OnDirtyLayoutCallback, action);
}

void Graphic::RegisterDirtyVerticesCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyVertsCallback = System::Delegate::Combine(m_OnDirtyVertsCallback, action);
}

void Graphic::UnregisterDirtyVerticesCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyVertsCallback = System::Delegate::Remove(m_OnDirtyVertsCallback, action);
}

void Graphic::RegisterDirtyMaterialCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyMaterialCallback = System::Delegate::Combine(m_OnDirtyMaterialCallback, action);
}

void Graphic::UnregisterDirtyMaterialCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyMaterialCallback = System::Delegate::Remove(m_OnDirtyMaterialCallback, action);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Graphic)

void Graphic::Bind(ClassBuilder<Graphic>& c)
{
    c.Abstract();
    c.Implements<ICanvasElement>();
    c.Attribute<DisallowMultipleComponent>();
    // UpdateGeometry, UpdateMaterial and get_depth use the renderer without a null test and depend
    // on this requirement.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<CanvasRenderer>());
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    // The lifecycle callbacks also run in the editor outside play mode, so code in them must not
    // assume a running game.
    c.Attribute<ExecuteInEditMode>();
    c.StaticField("s_DefaultUI", &Graphic::s_DefaultUI, Access::Protected);
    c.StaticField("s_WhiteTexture", &Graphic::s_WhiteTexture, Access::Protected);
    // Materials saved under the former name "m_Mat" still load into this field.
    c.Field("m_Material", &Graphic::m_Material, Access::Protected)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Mat");
    c.Field("m_Color", &Graphic::m_Color, Access::Private).Attribute<SerializeField>();
    c.Field("m_RectTransform", &Graphic::m_RectTransform, Access::Private);
    c.Field("m_CanvasRender", &Graphic::m_CanvasRender, Access::Private);
    c.Field("m_Canvas", &Graphic::m_Canvas, Access::Private);
    c.Field("m_VertsDirty", &Graphic::m_VertsDirty, Access::Private);
    c.Field("m_MaterialDirty", &Graphic::m_MaterialDirty, Access::Private);
    c.Field("m_OnDirtyLayoutCallback", &Graphic::m_OnDirtyLayoutCallback, Access::Protected);
    c.Field("m_OnDirtyVertsCallback", &Graphic::m_OnDirtyVertsCallback, Access::Protected);
    c.Field("m_OnDirtyMaterialCallback", &Graphic::m_OnDirtyMaterialCallback, Access::Protected);
    c.Field("m_ColorTweenRunner", &Graphic::m_ColorTweenRunner, Access::Private);
    c.StaticField("s_VboPool", &Graphic::s_VboPool, Access::Protected);

    c.Property("defaultGraphicMaterial", &Graphic::get_defaultGraphicMaterial);
    c.Property("color", &Graphic::get_color, &Graphic::set_color);
    c.Property("rectTransform", &Graphic::get_rectTransform);
    c.Property("canvasRenderer", &Graphic::get_canvasRenderer);
    c.Property("canvas", &Graphic::get_canvas);
    c.Property("depth", &Graphic::get_depth);

    c.Override("OnEnable", &Graphic::OnEnable, Access::Protected);
    c.Override("OnDisable", &Graphic::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &Graphic::OnRectTransformDimensionsChange, Access::Protected);
    c.Override("OnBeforeTransformParentChanged", &Graphic::OnBeforeTransformParentChanged, Access::Protected);
    c.Override("OnTransformParentChanged", &Graphic::OnTransformParentChanged, Access::Protected);
    c.Override("OnDidApplyAnimationProperties", &Graphic::OnDidApplyAnimationProperties, Access::Protected);

    c.Virtual("SetAllDirty", &Graphic::SetAllDirty);
    c.Virtual("SetLayoutDirty", &Graphic::SetLayoutDirty);
    c.Virtual("SetVerticesDirty", &Graphic::SetVerticesDirty);
    c.Virtual("SetMaterialDirty", &Graphic::SetMaterialDirty);
    c.Virtual("get_defaultMaterial", &Graphic::get_defaultMaterial);
    c.Virtual("get_material", &Graphic::get_material);
    c.Virtual("set_material", &Graphic::set_material);
    c.Virtual("get_materialForRendering", &Graphic::get_materialForRendering);
    c.Virtual("get_mainTexture", &Graphic::get_mainTexture);
    c.Virtual("Rebuild", &Graphic::Rebuild);
    c.Virtual("UpdateGeometry", &Graphic::UpdateGeometry, Access::Protected);
    c.Virtual("UpdateMaterial", &Graphic::UpdateMaterial, Access::Protected);
    c.Virtual("OnFillVBO", &Graphic::OnFillVBO, Access::Protected);
    c.Virtual("SetNativeSize", &Graphic::SetNativeSize);
    c.Virtual("Raycast", &Graphic::Raycast);

    c.Method("PixelAdjustPoint", &Graphic::PixelAdjustPoint);
    c.Method("GetPixelAdjustedRect", &Graphic::GetPixelAdjustedRect);
    // Both fades share one name, so the signature has to be spelled out for the compiler to choose
    // between them.
    c.Method("CrossFadeColor", Oxbind::Overload<void(Color, float, bool, bool)>(&Graphic::CrossFadeColor));
    c.Method("CrossFadeColor", Oxbind::Overload<void(Color, float, bool, bool, bool)>(&Graphic::CrossFadeColor));
    c.Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
    c.Method("RegisterDirtyLayoutCallback", &Graphic::RegisterDirtyLayoutCallback);
    c.Method("UnregisterDirtyLayoutCallback", &Graphic::UnregisterDirtyLayoutCallback);
    c.Method("RegisterDirtyVerticesCallback", &Graphic::RegisterDirtyVerticesCallback);
    c.Method("UnregisterDirtyVerticesCallback", &Graphic::UnregisterDirtyVerticesCallback);
    c.Method("RegisterDirtyMaterialCallback", &Graphic::RegisterDirtyMaterialCallback);
    c.Method("UnregisterDirtyMaterialCallback", &Graphic::UnregisterDirtyMaterialCallback);
    c.Method("CacheCanvas", &Graphic::CacheCanvas, Access::Private);
    c.Method("SendGraphicEnabledDisabled", &Graphic::SendGraphicEnabledDisabled, Access::Private);
}
