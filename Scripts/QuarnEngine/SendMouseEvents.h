// QuarnEngine.SendMouseEvents: the pointer turned into "OnMouseDown", "OnMouseDrag", "OnMouseUp",
// "OnMouseUpAsButton", "OnMouseEnter", "OnMouseOver" and "OnMouseExit" for the objects under it.
// Once per frame the player loop calls DoSendMouseEvents by name; each camera, in the engine's
// order, may find a screen GUI element (slot 0), a 3D collider (slot 1) and a 2D collider (slot 2),
// a later camera overwriting an earlier one. The arrays live for the run and are reused: a frame
// allocates nothing once the camera count is stable.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine
{
class Camera;
class GameObject;
struct RaycastHit2D;

class SendMouseEvents : public System::Object
{
    OXBIND_CLASS(SendMouseEvents, System::Object)
public:
    struct HitInfo
    {
        Ref<GameObject> target;
        Ref<Camera> camera;

        // To every script of the target that has the method; a null target raises.
        void SendMessage(Ref<System::String> name);
        static bool Compare(const HitInfo& lhs, const HitInfo& rhs);
        // Both target and camera alive.
        static bool op_Implicit(const HitInfo& exists);

        OXBIND_STRUCT(HitInfo)
    };

    static constexpr int32_t m_HitIndexGUI = 0;
    static constexpr int32_t m_HitIndexPhysics3D = 1;
    static constexpr int32_t m_HitIndexPhysics2D = 2;

private:
    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras);
    static void SendEvents(int32_t i, HitInfo hit);

    static Ref<Oxbind::Array<HitInfo>> m_LastHit;
    static Ref<Oxbind::Array<HitInfo>> m_MouseDownHit;
    static Ref<Oxbind::Array<HitInfo>> m_CurrentHit;
    static Ref<Oxbind::Array<RaycastHit2D>> m_MouseRayHits2D;
    static Ref<Oxbind::Array<Camera>> m_Cameras;
};
} // namespace QuarnEngine
