/*
 * Answers pointer queries for one canvas. The event-data Raycast finds the camera, rejects
 * pointers outside the view, measures how far away a blocking physics object is, then has the
 * static Raycast collect and sort the graphics under the point. It filters that list by facing and
 * distance and appends the survivors to the caller's list. The sort lists are static and shared by
 * the raycasters, while the result list belongs to the instance; both are cleared before reuse
 * because filling them appends.
 */
#include "Scripts/QuarnEngine.UI/UI/GraphicRaycaster.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::EventSystems::PointerEventData;
using QuarnEngine::EventSystems::RaycastResult;
using QuarnEngine::UI::GraphicRaycaster;

// Candidates of the current query in registry order, despite the name; the order front to back
// lives in s_SortKeys, whose low halves index this list. Both are created on first use and keep
// their contents until the next query clears them.
Ref<GraphicRaycaster::GraphicList> GraphicRaycaster::s_SortedGraphics;
Ref<System::Collections::Generic::List<int64_t>> GraphicRaycaster::s_SortKeys;

GraphicRaycaster::GraphicRaycaster() : m_RaycastResults(Oxbind::New<GraphicList>())
{
    // The constant is -1, which has every bit set, so no layer is excluded from the blocking tests
    // until the mask is given another value.
    m_BlockingMask.m_Mask = kNoEventMaskSet;
}

// Looks the canvas up once and keeps it. The cached reference goes through the engine's inequality
// operator, so a canvas that compares equal to null is looked up again. The result can still be
// null, which the event-data Raycast tests for before doing anything else.
Ref<QuarnEngine::Canvas> GraphicRaycaster::get_canvas()
{
    if (Object::op_Inequality(m_Canvas, nullptr))
        return m_Canvas;
    m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// The sorting order counts just for overlay canvases. Other modes return the lowest int, so by
// this number they rank below an overlay canvas with a higher order.
int32_t GraphicRaycaster::get_sortOrderPriority()
{
    if (get_canvas()->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return get_canvas()->get_sortingOrder();
    return std::numeric_limits<int32_t>::min();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    if (get_canvas()->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return get_canvas()->get_renderOrder();
    return std::numeric_limits<int32_t>::min();
}

// A null result means that pointer positions are handled in plain screen space. That is the case
// for an overlay canvas and for a camera-mode canvas that has no camera assigned.
Ref<QuarnEngine::Camera> GraphicRaycaster::get_eventCamera()
{
    const RenderMode mode = get_canvas()->get_renderMode();
    if (mode == RenderMode::ScreenSpaceOverlay ||
        (mode == RenderMode::ScreenSpaceCamera && Object::op_Equality(get_canvas()->get_worldCamera(), nullptr)))
        return nullptr;
    Ref<Camera> world = get_canvas()->get_worldCamera();
    // A camera-mode canvas without a camera has already returned above, so the fallback to the
    // main camera serves the remaining render modes.
    return Object::op_Inequality(world, nullptr) ? world : Camera::get_main();
}

// Appends to results without clearing it, so a caller that wants a fresh list must clear it first.
// The static scratch lists serve one query at a time.
void GraphicRaycaster::Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results)
{
    if (s_SortedGraphics == nullptr)
        s_SortedGraphics = Oxbind::New<GraphicList>();
    if (s_SortKeys == nullptr)
        s_SortKeys = Oxbind::New<System::Collections::Generic::List<int64_t>>();
    s_SortedGraphics->Clear();
    s_SortKeys->Clear();
    Ref<GraphicRegistry::Graphics> foundGraphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    for (int32_t i = 0; i < foundGraphics->get_Count(); ++i)
    {
        Ref<Graphic> graphic = foundGraphics->get_Item(i);
        const int32_t depth = graphic->get_depth();
        // Depth -1 marks a graphic the canvas has not drawn. The cheap tests run first, so the
        // graphic's own Raycast, which consults its filters, is reached just for graphics whose
        // rectangle holds the point.
        if (depth == -1)
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
            continue;
        if (!graphic->Raycast(pointerPosition, eventCamera))
            continue;
        // Highest depth first, equal depths in registry order: the key is the negated depth, then
        // the candidate's place, so each depth is read once and the order is total.
        s_SortKeys->Add((-static_cast<int64_t>(depth) << 32) | s_SortedGraphics->get_Count());
        // Must follow the key: the key took the list's count as this graphic's index, and adding
        // first would make it point one place too far.
        s_SortedGraphics->Add(graphic);
    }
    // Ascending order puts the greatest depth first. With depth 7 at index 0 and depth 9 at index
    // 1, the upper halves are -7 and -9, so the second key sorts first and its low 32 bits give
    // index 1. The shift leaves those bits zero even for negative numbers, so the mask recovers
    // the index unchanged.
    s_SortKeys->Sort();
    for (int32_t i = 0; i < s_SortKeys->get_Count(); ++i)
        results->Add((*s_SortedGraphics)[static_cast<int32_t>((*s_SortKeys)[i] & 0xFFFFFFFF)]);
}

void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList)
{
    Ref<Canvas> ownCanvas = get_canvas();
    if (Object::op_Equality(ownCanvas, nullptr))
        return;
    Ref<Camera> camera = get_eventCamera();
    const bool hasCamera = Object::op_Inequality(camera, nullptr);
    const Vector2 position = eventData->get_position();
    Vector2 pos;
    // Both branches bring the pointer to a 0 to 1 range. Without a camera the screen size is the
    // divisor: (960, 270) on a 1920 by 1080 screen becomes (0.5, 0.25). With one, the camera's own
    // viewport is the measure.
    if (!hasCamera)
    {
        pos = Vector2(position.x / static_cast<float>(Screen::get_width()), position.y / static_cast<float>(Screen::get_height()));
    }
    else
    {
        const Vector3 viewport = camera->ScreenToViewportPoint(Vector3(position.x, position.y, 0.0f));
        pos = Vector2(viewport.x, viewport.y);
    }
    // The edges 0 and 1 still count as inside. Leaving here saves the physics casts and the walk
    // over the graphics.
    if (pos.x < 0.0f || pos.x > 1.0f || pos.y < 0.0f || pos.y > 1.0f)
        return;

    // The largest float stands for "nothing blocks". The ray is filled in just when there is a
    // camera, and the later code reads it under the same condition.
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray;
    if (hasCamera)
        ray = camera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    // Clip planes come from the event camera: a canvas a camera should draw but has none for skips
    // the blocking test.
    if (ownCanvas->get_renderMode() != RenderMode::ScreenSpaceOverlay && m_BlockingObjects != BlockingObjects::None && hasCamera)
    {
        // Length of the physics casts: clip planes at 1 and 101 give 100.
        const float dist = camera->get_farClipPlane() - camera->get_nearClipPlane();
        if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
        {
            RaycastHit hit;
            if (Physics::Raycast(ray, hit, dist, m_BlockingMask.m_Mask))
                hitDistance = hit.get_distance();
        }
        if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
        {
            const Vector3 origin = ray.get_origin();
            const Vector3 direction = ray.get_direction();
            RaycastHit2D hit = Physics2D::Raycast(Vector2(origin.x, origin.y), Vector2(direction.x, direction.y), dist, m_BlockingMask.m_Mask);
            // The 2D hit reports its place as a fraction of the cast, so it is scaled back to a
            // length: 0.25 of a cast of 100 is 25.
            if (Object::op_Inequality(hit.get_collider(), nullptr))
                hitDistance = hit.get_fraction() * dist;
        }
    }

    m_RaycastResults->Clear();
    // Takes the pointer in screen coordinates, not the normalized pos, which served the bounds
    // test alone.
    Raycast(ownCanvas, camera, position, m_RaycastResults);
    const bool overlay = ownCanvas->get_renderMode() == RenderMode::ScreenSpaceOverlay;
    Ref<Transform> cameraTransform = hasCamera ? camera->get_transform() : nullptr;
    for (int32_t index = 0; index < m_RaycastResults->get_Count(); ++index)
    {
        Ref<GameObject> go = (*m_RaycastResults)[index]->get_gameObject();
        Ref<Transform> goTransform = go->get_transform();
        bool appendGraphic = true;
        // A graphic counts as facing the viewer when its forward axis points the same way as the
        // camera's; without a camera the world's forward axis is used. Unrotated against an
        // unrotated camera the dot product is 1; turned half way round it is -1 and the graphic is
        // dropped, as is an edge-on one at 0.
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 dir = goTransform->get_rotation() * Vector3::get_forward();
            const Vector3 cameraForward = hasCamera ? cameraTransform->get_rotation() * Vector3::get_forward() : Vector3::get_forward();
            appendGraphic = Vector3::Dot(cameraForward, dir) > 0.0f;
        }
        if (!appendGraphic)
            continue;
        // Stays 0 for overlay canvases and when there is no camera. No blocking test ran in those
        // cases, so hitDistance is still the largest float and the graphic passes.
        float distance = 0.0f;
        if (hasCamera && !overlay)
        {
            const Vector3 forward = goTransform->get_forward();
            // Distance along the ray to the plane of the graphic. With the plane at z 10 facing
            // along z and the ray starting at the origin, a direction whose z is 0.8 gives 10 /
            // 0.8 = 12.5. A negative result puts the plane behind the ray's start.
            distance = Vector3::Dot(forward, goTransform->get_position() - ray.get_origin()) / Vector3::Dot(forward, ray.get_direction());
            if (distance < 0.0f)
                continue;
        }
        // A tie goes to the physics object: with a hit at 10, graphics at 10 or farther are
        // dropped.
        if (distance >= hitDistance)
            continue;
        RaycastResult castResult;
        castResult.set_gameObject(go);
        castResult.module = this;
        castResult.distance = distance;
        // Counts what is already in the caller's list, including results put there before this
        // call, so the index continues across raycasters that share the list.
        castResult.index = static_cast<float>(resultAppendList->get_Count());
        castResult.depth = (*m_RaycastResults)[index]->get_depth();
        castResult.sortingLayer = ownCanvas->get_sortingLayerID();
        castResult.sortingOrder = ownCanvas->get_sortingOrder();
        resultAppendList->Add(castResult);
    }
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::GraphicRaycaster, BlockingObjects)
{
    c.Value("None", GraphicRaycaster::BlockingObjects::None);
    c.Value("TwoD", GraphicRaycaster::BlockingObjects::TwoD);
    c.Value("ThreeD", GraphicRaycaster::BlockingObjects::ThreeD);
    c.Value("All", GraphicRaycaster::BlockingObjects::All);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, GraphicRaycaster)

void GraphicRaycaster::Bind(ClassBuilder<GraphicRaycaster>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Graphic Raycaster"));
    // Pairs the raycaster with a Canvas on its own game object, which is where get_canvas looks.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<Canvas>());
    // Data stored under the name ignoreReversedGraphics still loads into this field; without the
    // attribute that setting would be lost. The same holds for m_BlockingObjects below.
    c.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics, Access::Private)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("ignoreReversedGraphics");
    c.Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects, Access::Private)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("blockingObjects");
    c.Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask, Access::Protected).Attribute<SerializeField>();
    c.Field("m_Canvas", &GraphicRaycaster::m_Canvas, Access::Private);
    c.Field("m_RaycastResults", &GraphicRaycaster::m_RaycastResults, Access::Private);
    c.StaticField("s_SortedGraphics", &GraphicRaycaster::s_SortedGraphics, Access::Private);
    c.StaticField("s_SortKeys", &GraphicRaycaster::s_SortKeys, Access::Private);
    c.Property("ignoreReversedGraphics", &GraphicRaycaster::get_ignoreReversedGraphics, &GraphicRaycaster::set_ignoreReversedGraphics);
    c.Property("blockingObjects", &GraphicRaycaster::get_blockingObjects, &GraphicRaycaster::set_blockingObjects);
    c.Property("canvas", &GraphicRaycaster::get_canvas);
    c.Override("get_sortOrderPriority", &GraphicRaycaster::get_sortOrderPriority);
    c.Override("get_renderOrderPriority", &GraphicRaycaster::get_renderOrderPriority);
    c.Override("get_eventCamera", &GraphicRaycaster::get_eventCamera);
    // Two overloads share the name Raycast, so the casts select one: a member pointer for the
    // override here, a plain function pointer for the static method below.
    c.Override("Raycast",
               static_cast<void (GraphicRaycaster::*)(Ref<PointerEventData>, Ref<System::Collections::Generic::List<RaycastResult>>)>(
                   &GraphicRaycaster::Raycast));
    c.Method("Raycast", static_cast<void (*)(Ref<Canvas>, Ref<Camera>, Vector2, Ref<GraphicList>)>(&GraphicRaycaster::Raycast));
}
