/*
 * Turns a pointer position into raycast results for scene objects with colliders. Both Raycast
 * methods first need an event camera and add nothing without one; PointerRay then builds the ray
 * and its length, and get_finalEventMask limits the layers. The first hit is written into the
 * event data as world position and normal, and each hit is appended to the caller's list. The 3D
 * version sorts its hits by distance first, while the 2D version keeps the order it receives and
 * adds the sprite's sorting values.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/PhysicsRaycaster.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::EventSystems;

namespace
{
bool IsNone(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr);
}

// Nearest first, equal distances in the engine's order. In place: a sort's scratch buffer on the C++
// heap would hide the hits' collider references from the collector. Hits are few.
void SortByDistance(Oxbind::Array<RaycastHit>& hits)
{
    // Insertion sort: each hit moves left past strictly greater distances only, which keeps equal
    // ones in order. Distances 5, 2a, 2b, 1 become 2a, 5, 2b, 1, then 2a, 2b, 5, 1, then 1, 2a,
    // 2b, 5.
    for (int32_t i = 1; i < hits.get_Length(); ++i)
    {
        RaycastHit hit = hits[i];
        int32_t j = i;
        for (; j > 0 && hits[j - 1].get_distance() > hit.get_distance(); --j)
            hits[j] = hits[j - 1];
        hits[j] = hit;
    }
}

RaycastResult Result(Ref<GameObject> gameObject, Ref<BaseRaycaster> module, float distance, int32_t index)
{
    RaycastResult result;
    result.set_gameObject(gameObject);
    result.module = module;
    result.distance = distance;
    result.index = float(index);
    return result;
}
} // namespace

PhysicsRaycaster::PhysicsRaycaster() : m_EventMask(LayerMask::op_Implicit(kNoEventMaskSet))
{
}

Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    // A camera found beside the raycaster is kept. The main camera is only returned, not stored,
    // so without a camera of its own the raycaster searches again on each call and picks up one
    // added later.
    if (IsNone(m_EventCamera))
        m_EventCamera = GetComponent<Camera>();
    return IsNone(m_EventCamera) ? Camera::get_main() : m_EventCamera;
}

int32_t PhysicsRaycaster::get_depth()
{
    Ref<Camera> camera = get_eventCamera();
    // Toward zero; a depth past the int range gives the nearest limit, NaN 0.
    return IsNone(camera) ? 0xFFFFFF : Mathf::SaturateToInt(camera->get_depth());
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Ref<Camera> camera = get_eventCamera();
    // A layer has to be in both masks: culling mask 7 (layers 0 to 2) with event mask 6 (layers 1
    // and 2) gives 6. The initial event mask of -1 has every bit set and leaves the culling mask
    // as it is.
    return IsNone(camera) ? kNoEventMaskSet : camera->get_cullingMask() & m_EventMask.get_value();
}

// Uses the camera without a test, so callers check get_eventCamera first. The length is the depth
// between the clip planes: near 0.5 and far 100 give 99.5.
void PhysicsRaycaster::PointerRay(Ref<PointerEventData> eventData, Ray& ray, float& distance)
{
    Ref<Camera> camera = get_eventCamera();
    const Vector2 position = eventData->get_position();
    ray = camera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
}

void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList)
{
    if (IsNone(get_eventCamera()))
        return;
    Ray ray;
    float distance = 0.0f;
    PointerRay(eventData, ray, distance);
    Ref<Oxbind::Array<RaycastHit>> hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    if (hits->get_Length() > 1)
        SortByDistance(*hits);
    if (hits->get_Length() == 0)
        return;
    // Index 0 is the nearest hit only because of the sort above. Without a hit the method has
    // already returned, and the event data keeps its earlier values.
    eventData->set_worldPosition((*hits)[0].get_point());
    eventData->set_worldNormal((*hits)[0].get_normal());
    // The index is the list's length before the Add, so it goes on from entries already there:
    // with 2 in the list, three hits get 2, 3 and 4.
    for (const RaycastHit& hit : *hits)
        resultAppendList->Add(Result(hit.get_collider()->get_gameObject(), Ref<BaseRaycaster>(this), hit.get_distance(), resultAppendList->get_Count()));
}

void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (IsNone(camera))
        return;
    Ray ray;
    float distance = 0.0f;
    PointerRay(eventData, ray, distance);
    const Vector3 origin = ray.get_origin();
    const Vector3 direction = ray.get_direction();
    Ref<Oxbind::Array<RaycastHit2D>> hits =
        Physics2D::RaycastAll(Vector2(origin.x, origin.y), Vector2(direction.x, direction.y), distance, get_finalEventMask());
    if (hits->get_Length() == 0)
        return;
    const RaycastHit2D& first = (*hits)[0];
    eventData->set_worldPosition(Vector3(first.get_point().x, first.get_point().y, 0.0f));
    eventData->set_worldNormal(Vector3(first.get_normal().x, first.get_normal().y, 0.0f));
    // The 2D results carry the distance from the camera to the object's transform, not to the
    // point hit. With the camera at (0, 0, -12) and an object at (3, 4, 0) that is 13, wherever on
    // its collider the ray landed.
    const Vector3 eye = camera->get_transform()->get_position();
    for (const RaycastHit2D& hit : *hits)
    {
        Ref<GameObject> gameObject = hit.get_collider()->get_gameObject();
        RaycastResult result =
            Result(gameObject, Ref<BaseRaycaster>(this), Vector3::Distance(eye, hit.get_transform()->get_position()), resultAppendList->get_Count());
        Ref<SpriteRenderer> sprite = gameObject->GetComponent<SpriteRenderer>();
        // An object without a SpriteRenderer keeps the sorting values that RaycastResult starts
        // with.
        if (!IsNone(sprite))
        {
            result.sortingLayer = sprite->get_sortingLayerID();
            result.sortingOrder = sprite->get_sortingOrder();
        }
        resultAppendList->Add(result);
    }
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, PhysicsRaycaster)

void PhysicsRaycaster::Bind(ClassBuilder<PhysicsRaycaster>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Physics Raycaster"));
    c.Attribute<RequireComponent>(Oxbind::TypeOf<Camera>());
    // Not saved, since get_eventCamera finds it again at run time; the event mask below is the
    // serialized setting.
    c.Field("m_EventCamera", &PhysicsRaycaster::m_EventCamera, Access::Protected).NotSerialized();
    c.Field("m_EventMask", &PhysicsRaycaster::m_EventMask, Access::Protected).Attribute<SerializeField>();
    c.Property("finalEventMask", &PhysicsRaycaster::get_finalEventMask);
    c.Property("eventMask", &PhysicsRaycaster::get_eventMask, &PhysicsRaycaster::set_eventMask);
    c.Override("get_eventCamera", &PhysicsRaycaster::get_eventCamera);
    c.Override("Raycast", &PhysicsRaycaster::Raycast);
    c.Virtual("get_depth", &PhysicsRaycaster::get_depth);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, Physics2DRaycaster)

void Physics2DRaycaster::Bind(ClassBuilder<Physics2DRaycaster>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Physics 2D Raycaster"));
    c.Attribute<RequireComponent>(Oxbind::TypeOf<Camera>());
    // Only Raycast is replaced; camera, depth and mask come from PhysicsRaycaster.
    c.Override("Raycast", &Physics2DRaycaster::Raycast);
}
