// The services that share touches between touch button controllers: the scheduler updates the
// registered controllers once a frame, top layer and highest order first; the usage manager records
// which controllers use which touch index (finger id or mouse button), and whether exclusively; the
// touch layers number named layers, the last added on top. The scheduler and the manager are optional
// scene components; the layer service makes itself on first use.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Containers/vxMultiValueDictionary.h"
#include "Scripts/VX/Input/Touch/vxTouchButtonController.h"

namespace vx
{
using Oxbind::Ref;

class vxTouchControllerScheduler : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTouchControllerScheduler, QuarnEngine::MonoBehaviour)
public:
    using ControllerList = System::Collections::Generic::List<vxTouchButtonController>;

    // Each does nothing and answers false without a live scheduler.
    static bool TryToRegister(Ref<vxTouchButtonController> a_rTouchController);
    static bool TryToUnregister(Ref<vxTouchButtonController> a_rTouchController);
    static void OnUpdateSorting(Ref<vxTouchButtonController> a_rTouchController);
    // Negative when A is served first: the larger layer number, then the larger order.
    static int32_t CompareTouchController(Ref<vxTouchButtonController> a_rTouchControllerA, Ref<vxTouchButtonController> a_rTouchControllerB);

    void Register(Ref<vxTouchButtonController> a_rTouchController);
    void Unregister(Ref<vxTouchButtonController> a_rTouchController);
    void SetSortingDirty() { m_bIsSortingDirty = true; }
    void _OnUpdateSorting(Ref<vxTouchButtonController>) { SetSortingDirty(); }
    void SortTouchControllers();
    void UpdateControllers();

private:
    static Ref<vxTouchControllerScheduler> ms_oInstance;
    Ref<ControllerList> m_oTouchControllersSortedByPriorities = Oxbind::New<ControllerList>();
    bool m_bIsSortingDirty = false;

    static bool HasInstance();
    void Awake();
    void Update();
};

class vxTouchLayer : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTouchLayer, QuarnEngine::MonoBehaviour)
public:
    // Made on a new "vxTouchLayer" game object when there is no live one.
    static Ref<vxTouchLayer> get_Instance();
    // -1 for a name that is no layer.
    static int32_t TouchLayerNameToID(Ref<System::String> a_oTouchLayerName) { return get_Instance()->_TouchLayerNameToID(a_oTouchLayerName); }
    // Empty for a number that is no layer.
    static Ref<System::String> TouchLayerIDToName(int32_t a_iTouchLayerID) { return get_Instance()->_TouchLayerIDToName(a_iTouchLayerID); }
    // Adding a layer again moves it on top.
    static void AddLayerOnTop(Ref<System::String> a_oTouchLayerName) { get_Instance()->_AddLayerOnTop(a_oTouchLayerName); }
    static void RemoveLayer(Ref<System::String> a_oTouchLayerName) { get_Instance()->_RemoveLayer(a_oTouchLayerName); }

    int32_t _TouchLayerNameToID(Ref<System::String> a_oTouchLayerName);
    Ref<System::String> _TouchLayerIDToName(int32_t a_iTouchLayerID);
    void _AddLayerOnTop(Ref<System::String> a_oTouchLayerName);
    void _RemoveLayer(Ref<System::String> a_oTouchLayerName);

private:
    static Ref<vxTouchLayer> ms_oInstance;
    Ref<System::Collections::Generic::Dictionary<System::String, int32_t>> m_oTouchLayerIDByName =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, int32_t>>();
    Ref<System::Collections::Generic::List<System::String>> m_oTouchLayerNames = Oxbind::New<System::Collections::Generic::List<System::String>>();

    void Awake();
};

// Switched-off input layer names; every name is active until switched off.
class vxInputLayer : public System::Object
{
    OXBIND_CLASS(vxInputLayer, System::Object)
public:
    static void Activate(Ref<System::String> a_rInputLayerName, bool a_bActive);
    static bool IsActive(Ref<System::String> a_rInputLayerName);

private:
    static Ref<System::Collections::Generic::HashSet<System::String>> ms_oInactiveInputLayerNames;
    static Ref<System::Collections::Generic::HashSet<System::String>> InactiveNames();
};
} // namespace vx

// Outside the framework's namespace, as in the framework's own code.
class vxTouchUsageManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTouchUsageManager, QuarnEngine::MonoBehaviour)
public:
    using Controller = vx::vxTouchButtonController;
    using Users = vx::vxMultiValueDictionary<int32_t, Controller>;

    // Each does nothing and answers false without a live manager. The index is a finger id or a
    // mouse button number: they share one key space.
    static bool IsTouchUsedExclusively(int32_t a_iFingerId);
    static void StartUseTouch(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent, bool a_bExclusively);
    static void StopUseTouch(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent);
    // Cancels the other users of the index (with the flag, only those of a strictly greater order);
    // never the caller.
    static void CancelOtherUsedTouches(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent, bool a_bOnlyThoseWithLesserPriority);

private:
    static Oxbind::Ref<vxTouchUsageManager> ms_oInstance;
    Oxbind::Ref<Users> m_oUsedTouches = Oxbind::New<Users>();
    Oxbind::Ref<Users> m_oUsedExclusivelyTouches = Oxbind::New<Users>();

    static bool HasInstance();
    void Awake();
};
