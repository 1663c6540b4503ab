/*
 * Gives the canvas types their bodies and records them for the runtime. Most calls go straight to
 * an engine function in ICalls with this as the first argument, so the state stays in the engine;
 * the one thing kept here is the static willRenderCanvases delegate. Handlers join and leave it
 * through the add and remove methods, and SendWillRenderCanvases runs them. Vertices pass a count
 * test before submission, and an oversized set is replaced by an empty one after a warning. The
 * Bind functions at the end pair each recorded name with its C++ member.
 */
#include "Scripts/QuarnEngine/Canvas.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnString.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Texture.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Camera;
using QuarnEngine::Canvas;
using QuarnEngine::CanvasGroup;
using QuarnEngine::CanvasRenderer;
using QuarnEngine::Color;
using QuarnEngine::ICanvasRaycastFilter;
using QuarnEngine::Material;
using QuarnEngine::RenderMode;
using QuarnEngine::Texture;
using QuarnEngine::UIVertex;
using QuarnEngine::Vector2;
using VertexList = System::Collections::Generic::List<UIVertex>;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns an engine pointer into a reference through the System::Object base. The upcast needs the
// complete type of T, so a forward declaration of Camera or Material is not enough here.
template<class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// The way back, for handing a reference's object to an engine call. The downcast is unchecked and
// relies on the Ref's own type; a null pointer stays null through both casts, which SetMaterial
// needs for its optional arguments.
template<class T>
T* Raw(const Ref<T>& object)
{
    return static_cast<T*>(static_cast<QuarnEngine::Object*>(object.GetObject()));
}
} // namespace

// ---- Canvas --------------------------------------------------------------------------------------
Ref<Canvas::WillRenderCanvases> Canvas::willRenderCanvases;

// Combine returns a new delegate instead of changing the old one, so the result has to be stored
// back. The first handler combines with null, and a handler added twice runs twice.
void Canvas::add_willRenderCanvases(Ref<WillRenderCanvases> value)
{
    willRenderCanvases = System::Delegate::Combine(willRenderCanvases, value);
}

// Takes out one matching entry, the last one, so a handler added twice needs two removals. When
// the final handler goes, the field is null again.
void Canvas::remove_willRenderCanvases(Ref<WillRenderCanvases> value)
{
    willRenderCanvases = System::Delegate::Remove(willRenderCanvases, value);
}

void Canvas::SendWillRenderCanvases()
{
    // The local keeps one fixed handler list for the whole raise. A handler that adds or removes
    // others replaces the static field, and that shows only at the next raise.
    Ref<WillRenderCanvases> handlers = willRenderCanvases;
    // With no subscribers the delegate is null, not an empty list.
    if (handlers != nullptr)
        handlers->Invoke();
}

// Runs the same handlers at once, on the caller's stack, besides the engine's own raise. Handlers
// therefore have to cope with more than one run in a frame.
void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}

RenderMode Canvas::get_renderMode()
{
    return ICalls::Canvas_get_renderMode(this);
}

bool Canvas::get_isRootCanvas()
{
    return ICalls::Canvas_get_isRootCanvas(this);
}

Ref<Camera> Canvas::get_worldCamera()
{
    return Wrap(ICalls::Canvas_get_worldCamera(this));
}

float Canvas::get_scaleFactor()
{
    return ICalls::Canvas_get_scaleFactor(this);
}

void Canvas::set_scaleFactor(float value)
{
    ICalls::Canvas_set_scaleFactor(this, value);
}

float Canvas::get_referencePixelsPerUnit()
{
    return ICalls::Canvas_get_referencePixelsPerUnit(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    ICalls::Canvas_set_referencePixelsPerUnit(this, value);
}

bool Canvas::get_pixelPerfect()
{
    return ICalls::Canvas_get_pixelPerfect(this);
}

int32_t Canvas::get_renderOrder()
{
    return ICalls::Canvas_get_renderOrder(this);
}

int32_t Canvas::get_sortingOrder()
{
    return ICalls::Canvas_get_sortingOrder(this);
}

int32_t Canvas::get_sortingLayerID()
{
    return ICalls::Canvas_get_sortingLayerID(this);
}

Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return Wrap(ICalls::Canvas_GetDefaultCanvasMaterial());
}

Ref<Material> Canvas::GetDefaultCanvasTextMaterial()
{
    return Wrap(ICalls::Canvas_GetDefaultCanvasTextMaterial());
}

// ---- CanvasGroup ---------------------------------------------------------------------------------
bool CanvasGroup::get_interactable()
{
    return ICalls::CanvasGroup_get_interactable(this);
}

bool CanvasGroup::get_blocksRaycasts()
{
    return ICalls::CanvasGroup_get_blocksRaycasts(this);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return ICalls::CanvasGroup_get_ignoreParentGroups(this);
}

// Answers the raycast filter interface from the group's own setting; the parameters are unnamed
// because neither affects the result.
bool CanvasGroup::IsRaycastLocationValid(Vector2, Ref<Camera>)
{
    return get_blocksRaycasts();
}

// ---- CanvasRenderer ------------------------------------------------------------------------------
void CanvasRenderer::SetColor(Color color)
{
    // The by-value parameter gives the internal call a variable to refer to. Its address is good
    // only until this call returns.
    INTERNAL_CALL_SetColor(Ref<CanvasRenderer>(this), color);
}

void CanvasRenderer::INTERNAL_CALL_SetColor(Ref<CanvasRenderer> self, Color& color)
{
    ICalls::CanvasRenderer_INTERNAL_CALL_SetColor(Raw(self), &color);
}

Color CanvasRenderer::GetColor()
{
    return ICalls::CanvasRenderer_GetColor(this);
}

void CanvasRenderer::SetAlpha(float alpha)
{
    ICalls::CanvasRenderer_SetAlpha(this, alpha);
}

void CanvasRenderer::set_isMask(bool value)
{
    ICalls::CanvasRenderer_set_isMask(this, value);
}

void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
{
    ICalls::CanvasRenderer_SetMaterial(this, Raw(material), Raw(texture));
}

// Shared by both SetVertices overloads. The limit is boxed into an object array because Format
// takes its arguments as objects, so {0} reads 65535; the renderer itself goes along as the
// warning's object.
void CanvasRenderer::WarnTooManyVertices()
{
    Ref<Array<System::Object>> arguments = Array<System::Object>::New({Oxbind::Box(kMaxVertices)});
    QuarnEngine::Debug::LogWarning(
        QuarnEngine::QuarnString::Format("Number of vertices set exceeds {0}, rendering of this element will be skipped"_s, arguments),
        Ref<QuarnEngine::Object>(this));
}

void CanvasRenderer::SetVertices(Ref<VertexList> vertices)
{
    // The limit itself is allowed: 65535 vertices pass, 65536 bring the warning.
    if (vertices->get_Count() > kMaxVertices)
    {
        WarnTooManyVertices();
        // Empties the caller's own list, not a copy, so the caller has to refill it before the
        // next submission. The engine call below still runs, now with no vertices.
        vertices->Clear();
    }
    SetVerticesInternal(vertices);
}

void CanvasRenderer::SetVertices(Ref<Array<UIVertex>> vertices, int32_t size)
{
    // Tests the size passed in, not the array's length: a longer array with a size within the
    // limit goes through.
    if (size > kMaxVertices)
    {
        WarnTooManyVertices();
        // Changes only the local count. A size of 70000 reaches the engine as 0, with the same
        // array behind it.
        size = 0;
    }
    SetVerticesInternalArray(vertices, size);
}

// Takes the list as a plain object, so the engine call receives the list itself and not a pointer
// to its items.
void CanvasRenderer::SetVerticesInternal(Ref<System::Object> vertices)
{
    ICalls::CanvasRenderer_SetVerticesInternal(this, vertices.GetObject());
}

void CanvasRenderer::SetVerticesInternalArray(Ref<Array<UIVertex>> vertices, int32_t size)
{
    // Base() can't be called through a null reference, so a null array is passed on as a null
    // pointer.
    ICalls::CanvasRenderer_SetVerticesInternalArray(this, vertices ? vertices->Base() : nullptr, size);
}

void CanvasRenderer::Clear()
{
    ICalls::CanvasRenderer_Clear(this);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return ICalls::CanvasRenderer_get_absoluteDepth(this);
}

// ---- Records -------------------------------------------------------------------------------------
OXBIND_DEFINE_ENUM(QuarnEngine, RenderMode)
{
    // The names are separate text from the C++ enumerators, so a new mode needs its own line here
    // too.
    c.Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay);
    c.Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera);
    c.Value("WorldSpace", RenderMode::WorldSpace);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Canvas, WillRenderCanvases)
void Canvas::WillRenderCanvases::Bind(ClassBuilder<WillRenderCanvases>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
    c.Method("BeginInvoke", &WillRenderCanvases::BeginInvoke);
    c.Method("EndInvoke", &WillRenderCanvases::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Canvas)
void Canvas::Bind(ClassBuilder<Canvas>& c)
{
    // Records the address of the very variable the add and remove methods write, so both sides see
    // one handler list.
    c.StaticField("willRenderCanvases", &Canvas::willRenderCanvases, Access::Private);
    c.Method("add_willRenderCanvases", &Canvas::add_willRenderCanvases);
    c.Method("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases);
    // WrapperlessIcall marks the members whose body is just the engine call. Those that do
    // something first, such as ForceUpdateCanvases or SetVertices, go without it.
    c.Property("renderMode", &Canvas::get_renderMode).AccessorAttribute<WrapperlessIcall>();
    c.Property("isRootCanvas", &Canvas::get_isRootCanvas).AccessorAttribute<WrapperlessIcall>();
    c.Property("worldCamera", &Canvas::get_worldCamera).AccessorAttribute<WrapperlessIcall>();
    c.Property("scaleFactor", &Canvas::get_scaleFactor, &Canvas::set_scaleFactor).AccessorAttribute<WrapperlessIcall>();
    c.Property("referencePixelsPerUnit", &Canvas::get_referencePixelsPerUnit, &Canvas::set_referencePixelsPerUnit)
        .AccessorAttribute<WrapperlessIcall>();
    c.Property("pixelPerfect", &Canvas::get_pixelPerfect).AccessorAttribute<WrapperlessIcall>();
    c.Property("renderOrder", &Canvas::get_renderOrder).AccessorAttribute<WrapperlessIcall>();
    c.Property("sortingOrder", &Canvas::get_sortingOrder).AccessorAttribute<WrapperlessIcall>();
    c.Property("sortingLayerID", &Canvas::get_sortingLayerID).AccessorAttribute<WrapperlessIcall>();
    c.Method("GetDefaultCanvasMaterial", &Canvas::GetDefaultCanvasMaterial).Attribute<WrapperlessIcall>();
    c.Method("GetDefaultCanvasTextMaterial", &Canvas::GetDefaultCanvasTextMaterial).Attribute<WrapperlessIcall>();
    // Private, yet it must stay recorded under exactly this name, since the engine raises it by
    // name.
    c.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases, Access::Private);
    c.Method("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine, ICanvasRaycastFilter)
void ICanvasRaycastFilter::Bind(ClassBuilder<ICanvasRaycastFilter>& c)
{
    c.Method("IsRaycastLocationValid", &ICanvasRaycastFilter::IsRaycastLocationValid);
}

OXBIND_DEFINE_CLASS(QuarnEngine, CanvasGroup)
void CanvasGroup::Bind(ClassBuilder<CanvasGroup>& c)
{
    // The C++ base class alone doesn't put the interface in the record; this line states it there.
    c.Implements<ICanvasRaycastFilter>();
    c.Property("interactable", &CanvasGroup::get_interactable).AccessorAttribute<WrapperlessIcall>();
    c.Property("blocksRaycasts", &CanvasGroup::get_blocksRaycasts).AccessorAttribute<WrapperlessIcall>();
    c.Property("ignoreParentGroups", &CanvasGroup::get_ignoreParentGroups).AccessorAttribute<WrapperlessIcall>();
    c.Method("IsRaycastLocationValid", &CanvasGroup::IsRaycastLocationValid);
}

OXBIND_DEFINE_CLASS(QuarnEngine, CanvasRenderer)
void CanvasRenderer::Bind(ClassBuilder<CanvasRenderer>& c)
{
    c.Method("SetColor", &CanvasRenderer::SetColor);
    c.Method("INTERNAL_CALL_SetColor", &CanvasRenderer::INTERNAL_CALL_SetColor, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetColor", &CanvasRenderer::GetColor).Attribute<WrapperlessIcall>();
    c.Method("SetAlpha", &CanvasRenderer::SetAlpha).Attribute<WrapperlessIcall>();
    // Recorded as a plain method under its accessor name; the class has no getter to pair it with
    // in a property.
    c.Method("set_isMask", &CanvasRenderer::set_isMask).Attribute<WrapperlessIcall>();
    c.Method("SetMaterial", &CanvasRenderer::SetMaterial).Attribute<WrapperlessIcall>();
    // The bare member name would be ambiguous, so Overload picks one by signature. Both share the
    // recorded name and differ only in their parameters.
    c.Method("SetVertices", Overload<void(Ref<VertexList>)>(&CanvasRenderer::SetVertices));
    c.Method("SetVertices", Overload<void(Ref<Array<UIVertex>>, int32_t)>(&CanvasRenderer::SetVertices));
    c.Method("SetVerticesInternal", &CanvasRenderer::SetVerticesInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("SetVerticesInternalArray", &CanvasRenderer::SetVerticesInternalArray, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Clear", &CanvasRenderer::Clear).Attribute<WrapperlessIcall>();
    c.Property("absoluteDepth", &CanvasRenderer::get_absoluteDepth).AccessorAttribute<WrapperlessIcall>();
}
