/*
 * Finds what lies under the pointer and turns changes between frames into mouse messages.
 * DoSendMouseEvents fills the current hits, one slot per kind of target, by asking the cameras in
 * turn; SendEvents then compares each slot with the hit of the last frame and with the hit that
 * was pressed, and sends the messages. Those two arrays carry the state from frame to frame, so
 * SendEvents has to run for every slot in every frame, even when nothing was hit.
 */
#include "Scripts/QuarnEngine/SendMouseEvents.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Scripts/QuarnEngine/Texture.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Camera;
using QuarnEngine::CameraClearFlags;
using QuarnEngine::GameObject;
using QuarnEngine::SendMouseEvents;
using System::String;
using HitInfo = QuarnEngine::SendMouseEvents::HitInfo;

namespace
{
// Uses the engine's equality instead of comparing references, so a destroyed object counts as
// equal to null. The liveness test in op_Implicit depends on this.
bool Same(const Ref<QuarnEngine::Object>& a, const Ref<QuarnEngine::Object>& b)
{
    return QuarnEngine::Object::op_Equality(a, b);
}

Ref<Array<HitInfo>> NewHits()
{
    return Array<HitInfo>::New(3);
}

// The message names: one string each for the whole run, as a script's interned literals are (a
// new string per message allocated every frame). In static data, which the collector scans.
struct MessageNames
{
    Ref<String> down, drag, up, upAsButton, enter, over, exit;
};
MessageNames gNames;

// Skybox and SolidColor cameras hide what earlier cameras found; Depth and Nothing keep it.
bool ClearsEarlierHits(CameraClearFlags flags)
{
    return flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor;
}
} // namespace

void HitInfo::SendMessage(Ref<String> name)
{
    // DontRequireReceiver keeps a target without a handler for the message from being reported as
    // an error.
    target->SendMessage(name, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
}

bool HitInfo::Compare(const HitInfo& lhs, const HitInfo& rhs)
{
    // Two empty hits compare equal, so callers also test op_Implicit before sending. The same
    // target seen through another camera counts as a different hit.
    return Same(lhs.target, rhs.target) && Same(lhs.camera, rhs.camera);
}

bool HitInfo::op_Implicit(const HitInfo& exists)
{
    return !Same(exists.target, nullptr) && !Same(exists.camera, nullptr);
}

Ref<Array<HitInfo>> SendMouseEvents::m_LastHit = nullptr;
Ref<Array<HitInfo>> SendMouseEvents::m_MouseDownHit = nullptr;
Ref<Array<HitInfo>> SendMouseEvents::m_CurrentHit = nullptr;
Ref<Array<QuarnEngine::RaycastHit2D>> SendMouseEvents::m_MouseRayHits2D = nullptr;
Ref<Array<Camera>> SendMouseEvents::m_Cameras = nullptr;

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras)
{
    // The static constructor's arrays, made on first use.
    if (m_LastHit == nullptr)
    {
        // m_LastHit is the guard for the whole group: the other arrays and the names are set in
        // the same block and used below without checks.
        m_LastHit = NewHits();
        m_MouseDownHit = NewHits();
        m_CurrentHit = NewHits();
        m_MouseRayHits2D = Array<RaycastHit2D>::New(1);
        // Filled by position, so this order must match the members of MessageNames; a swap would
        // send the wrong message.
        gNames = {"OnMouseDown"_s, "OnMouseDrag"_s, "OnMouseUp"_s, "OnMouseUpAsButton"_s, "OnMouseEnter"_s, "OnMouseOver"_s, "OnMouseExit"_s};
    }
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    if (m_Cameras == nullptr || m_Cameras->get_Length() != count)
        m_Cameras = Array<Camera>::New(count);
    // The returned number, not the array length, bounds the loop below.
    const int32_t cameras = Camera::GetAllCameras(m_Cameras);
    Array<HitInfo>& current = *m_CurrentHit;
    for (int32_t i = 0; i < 3; ++i)
        current[i] = HitInfo();

    // With mouseUsed nonzero the search is skipped and all slots stay empty. SendEvents still
    // runs, so the object hovered before gets its exit, and a release gives the pressed object
    // "OnMouseUp" without "OnMouseUpAsButton".
    if (mouseUsed == 0)
        for (int32_t c = 0; c < cameras; ++c)
        {
            Ref<Camera> camera = (*m_Cameras)[c];
            if (Same(camera, nullptr))
                continue;
            if (skipRTCameras != 0 && !Same(camera->get_targetTexture(), nullptr))
                continue;
            // A camera skipped here or above leaves the hits of earlier cameras in place, whatever
            // its clear flags.
            if (!camera->get_pixelRect().Contains(mousePosition))
                continue;

            // Only a camera with a GUILayer touches the GUI slot, and its miss empties the slot
            // regardless of clear flags, unlike the two physics slots.
            if (Ref<GUILayer> layer = camera->GetComponent<GUILayer>(); QuarnEngine::Object::op_Implicit(layer))
            {
                Ref<GUIElement> element = layer->HitTest(mousePosition);
                if (QuarnEngine::Object::op_Implicit(element))
                    current[m_HitIndexGUI] = HitInfo{element->get_gameObject(), camera};
                else
                    current[m_HitIndexGUI] = HitInfo();
            }

            // Comes after the GUI test on purpose of order: a zero event mask turns off the
            // physics searches but not GUI hits.
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mousePosition);
            const float dz = ray.get_direction().z;
            // Stretches the clip depth along a slanted ray: with near 1, far 101 and dz 0.5 the
            // length is 100 / 0.5 = 200. Abs handles a ray towards negative z, and a dz near zero
            // gives infinity instead of a division by zero.
            const float distance = Mathf::Approximately(0.0f, dz)
                                       ? std::numeric_limits<float>::infinity()
                                       : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);

            RaycastHit hit;
            // A layer must be in both masks, and bit 2 is always removed: culling 0b1110 and event
            // 0b0110 leave 0b0010.
            if (Physics::Raycast(ray, hit, distance + 1.0f, camera->get_cullingMask() & camera->get_eventMask() & ~(1 << 2)))
            {
                current[m_HitIndexPhysics3D].camera = camera;
                // A collider attached to a rigidbody reports the body's game object, so several
                // colliders of one body act as one target.
                Ref<Rigidbody> body = hit.get_rigidbody();
                current[m_HitIndexPhysics3D].target =
                    QuarnEngine::Object::op_Implicit(body) ? body->get_gameObject() : hit.get_collider()->get_gameObject();
            }
            else if (ClearsEarlierHits(camera->get_clearFlags()))
                current[m_HitIndexPhysics3D] = HitInfo();

            // The result buffer holds one element, so 1 means a hit, which is read from index 0.
            if (Physics2D::GetRayIntersectionNonAlloc(ray, m_MouseRayHits2D, distance,
                                                      camera->get_cullingMask() & camera->get_eventMask() & ~(1 << 2)) == 1)
            {
                const RaycastHit2D& first = (*m_MouseRayHits2D)[0];
                current[m_HitIndexPhysics2D].camera = camera;
                Ref<Rigidbody2D> body = first.get_rigidbody();
                current[m_HitIndexPhysics2D].target =
                    QuarnEngine::Object::op_Implicit(body) ? body->get_gameObject() : first.get_collider()->get_gameObject();
            }
            else if (ClearsEarlierHits(camera->get_clearFlags()))
                current[m_HitIndexPhysics2D] = HitInfo();
        }

    for (int32_t i = 0; i < 3; ++i)
        SendEvents(i, current[i]);
}

// Press messages go out before hover messages. If the button goes down on A, moves to B while held
// and is released there, A gets down, then drag and exit as B gets enter and over, and finally A
// gets up without upAsButton.
void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    // Both are references into the arrays, so assigning to them stores the state for the next
    // frame; hit is a copy.
    HitInfo& pressed = (*m_MouseDownHit)[i];
    HitInfo& last = (*m_LastHit)[i];
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage(gNames.down);
        }
    }
    else if (!held)
    {
        if (HitInfo::op_Implicit(pressed))
        {
            if (HitInfo::Compare(hit, pressed))
                pressed.SendMessage(gNames.upAsButton);
            pressed.SendMessage(gNames.up);
            // Emptying the slot ends the press, so later frames without the button send no second
            // up.
            pressed = HitInfo();
        }
    }
    else if (HitInfo::op_Implicit(pressed))
        pressed.SendMessage(gNames.drag);

    // An unchanged live hit gets over in each frame; on a change the old target hears exit before
    // the new one hears enter.
    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
            hit.SendMessage(gNames.over);
    }
    else
    {
        if (HitInfo::op_Implicit(last))
            last.SendMessage(gNames.exit);
        if (HitInfo::op_Implicit(hit))
        {
            hit.SendMessage(gNames.enter);
            hit.SendMessage(gNames.over);
        }
    }
    last = hit;
}

OXBIND_DEFINE_STRUCT(QuarnEngine::SendMouseEvents, HitInfo)
void HitInfo::Bind(ClassBuilder<HitInfo>& c)
{
    c.Field("target", &HitInfo::target);
    c.Field("camera", &HitInfo::camera);
    c.Method("SendMessage", &HitInfo::SendMessage);
    c.Method("Compare", &HitInfo::Compare);
    c.Method("op_Implicit", &HitInfo::op_Implicit);
}

OXBIND_DEFINE_CLASS(QuarnEngine, SendMouseEvents)
void SendMouseEvents::Bind(ClassBuilder<SendMouseEvents>& c)
{
    c.Constant("m_HitIndexGUI", m_HitIndexGUI);
    c.Constant("m_HitIndexPhysics3D", m_HitIndexPhysics3D);
    c.Constant("m_HitIndexPhysics2D", m_HitIndexPhysics2D);
    c.StaticField("m_LastHit", &SendMouseEvents::m_LastHit, Access::Private).ReadOnly();
    c.StaticField("m_MouseDownHit", &SendMouseEvents::m_MouseDownHit, Access::Private).ReadOnly();
    c.StaticField("m_CurrentHit", &SendMouseEvents::m_CurrentHit, Access::Private).ReadOnly();
    c.StaticField("m_MouseRayHits2D", &SendMouseEvents::m_MouseRayHits2D, Access::Private).ReadOnly();
    // Not read-only like the others, because the array is replaced when the camera count changes.
    c.StaticField("m_Cameras", &SendMouseEvents::m_Cameras, Access::Private);
    c.Method("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents, Access::Private).Attribute<NotRenamedAttribute>();
    c.Method("SendEvents", &SendMouseEvents::SendEvents, Access::Private);
}
