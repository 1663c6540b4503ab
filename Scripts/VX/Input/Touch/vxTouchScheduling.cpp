/*
 * Keeps the shared state that lets several touch controllers work side by side. The scheduler
 * holds the registered controllers, sorts them when their order is marked dirty and updates them
 * from its own Update. Layer names are turned into numbers by their position in a list, and those
 * numbers are the first key of that sort. The usage manager records which controllers use a touch,
 * so that one of them can claim it exclusively or have the others cancelled. The scheduler, the
 * layer table and the usage manager are single instances that claim their static slot in Awake,
 * and only the layer table creates itself on demand.
 */
#include "Scripts/VX/Input/Touch/vxTouchScheduling.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Templates/SingletonWarning.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace
{
// The single-instance form: a live instance rejects the newcomer.
template <class T>
void ClaimInstance(Oxbind::Ref<T>& instance, T* candidate)
{
    // Tests for a live object, not just a filled slot, so a new component can take over once the
    // earlier instance has been destroyed.
    if (Object::op_Implicit(instance))
    {
        vx::RejectSecondSingleton(candidate);
        return;
    }
    // Reached only when the slot was free; a rejected candidate never replaces the instance the
    // static functions already use.
    instance = candidate;
}
} // namespace

namespace vx
{
Ref<vxTouchControllerScheduler> vxTouchControllerScheduler::ms_oInstance;
Ref<vxTouchLayer> vxTouchLayer::ms_oInstance;
Ref<System::Collections::Generic::HashSet<String>> vxInputLayer::ms_oInactiveInputLayerNames;

bool vxTouchControllerScheduler::HasInstance()
{
    // The static functions below ask this before they dereference ms_oInstance, since nothing here
    // creates a scheduler on demand.
    return Object::op_Implicit(ms_oInstance);
}

bool vxTouchControllerScheduler::TryToRegister(Ref<vxTouchButtonController> a_rTouchController)
{
    // False tells the caller that it is not in the list and will get no updates from here.
    if (!HasInstance() || !Object::op_Implicit(a_rTouchController))
        return false;
    ms_oInstance->Register(a_rTouchController);
    return true;
}

bool vxTouchControllerScheduler::TryToUnregister(Ref<vxTouchButtonController> a_rTouchController)
{
    // With the scheduler already gone there is no list to leave, so a controller destroyed after
    // it simply gets false.
    if (!HasInstance() || !Object::op_Implicit(a_rTouchController))
        return false;
    ms_oInstance->Unregister(a_rTouchController);
    return true;
}

void vxTouchControllerScheduler::OnUpdateSorting(Ref<vxTouchButtonController> a_rTouchController)
{
    if (HasInstance() && Object::op_Implicit(a_rTouchController))
        ms_oInstance->_OnUpdateSorting(a_rTouchController);
}

// Sorts in descending order, layer first. Layer 2 with order 0 against layer 1 with order 9 gives
// -1, so A comes first whatever the orders are; on equal layers, order 0 against order 5 gives 1
// and B comes first.
int32_t vxTouchControllerScheduler::CompareTouchController(Ref<vxTouchButtonController> a_rTouchControllerA, Ref<vxTouchButtonController> a_rTouchControllerB)
{
    // Compared, never subtracted: a difference of two extreme numbers would overflow and break the order.
    const int32_t layerA = a_rTouchControllerA->m_iTouchSortingLayerID;
    const int32_t layerB = a_rTouchControllerB->m_iTouchSortingLayerID;
    if (layerA != layerB)
        return layerA > layerB ? -1 : 1;
    const int32_t orderA = a_rTouchControllerA->touchSortingOrder;
    const int32_t orderB = a_rTouchControllerB->touchSortingOrder;
    if (orderA != orderB)
        return orderA > orderB ? -1 : 1;
    // Same layer and same order: neither controller ranks above the other, so code must not count
    // on which of them is updated first.
    return 0;
}

void vxTouchControllerScheduler::Register(Ref<vxTouchButtonController> a_rTouchController)
{
    // There is no check for duplicates. A controller added twice would be updated twice per frame,
    // and one Unregister would take out only one of the entries, so each registration needs its
    // own removal.
    m_oTouchControllersSortedByPriorities->Add(a_rTouchController);
    SetSortingDirty();
}

void vxTouchControllerScheduler::Unregister(Ref<vxTouchButtonController> a_rTouchController)
{
    // Taking an entry out leaves the rest in their order, so no new sort is requested here.
    m_oTouchControllersSortedByPriorities->Remove(a_rTouchController);
}

void vxTouchControllerScheduler::SortTouchControllers()
{
    // The comparison reads each controller's current layer number and order, so values changed
    // since the last sort are picked up together.
    m_oTouchControllersSortedByPriorities->Sort(&CompareTouchController);
    m_bIsSortingDirty = false;
}

void vxTouchControllerScheduler::UpdateControllers()
{
    // Controllers join in Start and leave in OnDestroy, never inside this walk.
    for (const Ref<vxTouchButtonController>& controller : *m_oTouchControllersSortedByPriorities)
        if (controller->get_gameObject()->get_activeInHierarchy())
            controller->UpdateController();
}

void vxTouchControllerScheduler::Awake()
{
    ClaimInstance(ms_oInstance, this);
}

void vxTouchControllerScheduler::Update()
{
    // Sorting comes before the walk, so a controller registered since the last frame is already
    // updated at its proper place. However many changes were reported in between, they cost one
    // sort.
    if (m_bIsSortingDirty)
        SortTouchControllers();
    UpdateControllers();
}

Ref<vxTouchLayer> vxTouchLayer::get_Instance()
{
    // The new component stores itself in its Awake, before AddComponent returns.
    if (!Object::op_Implicit(ms_oInstance))
        Oxbind::New<QuarnEngine::GameObject>("vxTouchLayer"_s)->AddComponent<vxTouchLayer>();
    return ms_oInstance;
}

// Returns the position of the layer, 0 being the lowest, or -1 for a null or unknown name. In the
// scheduler's descending order, -1 comes after every real layer.
int32_t vxTouchLayer::_TouchLayerNameToID(Ref<String> a_oTouchLayerName)
{
    int32_t id = -1;
    if (a_oTouchLayerName != nullptr && m_oTouchLayerIDByName->TryGetValue(a_oTouchLayerName, id))
        return id;
    // Returns the literal, not id: a failed TryGetValue may have overwritten id with 0, which is
    // the number of a real layer.
    return -1;
}

Ref<String> vxTouchLayer::_TouchLayerIDToName(int32_t a_iTouchLayerID)
{
    // Both ends are checked, so the -1 of an unknown name can be passed straight back in and
    // yields the empty name.
    if (a_iTouchLayerID >= 0 && a_iTouchLayerID < m_oTouchLayerNames->get_Count())
        return m_oTouchLayerNames->get_Item(a_iTouchLayerID);
    return String::get_Empty();
}

void vxTouchLayer::_AddLayerOnTop(Ref<String> a_oTouchLayerName)
{
    // Removing first keeps each name in the list once and turns adding a known layer into a move
    // to the top. With A, B, C numbered 0, 1, 2, adding A again gives B 0, C 1, A 2.
    _RemoveLayer(a_oTouchLayerName);
    m_oTouchLayerNames->Add(a_oTouchLayerName);
    m_oTouchLayerIDByName->set_Item(a_oTouchLayerName, m_oTouchLayerNames->get_Count() - 1);
}

// Keeps the list and the dictionary in step: the number stored for a name is its index in the
// list. A number is thus a position and not a lasting key, since removing a lower layer changes
// it.
void vxTouchLayer::_RemoveLayer(Ref<String> a_oTouchLayerName)
{
    // Looked up before anything is removed, because the dictionary entry is what gives the place
    // in the list.
    const int32_t id = _TouchLayerNameToID(a_oTouchLayerName);
    if (id < 0)
        return;
    m_oTouchLayerIDByName->Remove(a_oTouchLayerName);
    m_oTouchLayerNames->RemoveAt(id);
    // The layers above move down one place, and their numbers with them.
    for (int32_t i = id; i < m_oTouchLayerNames->get_Count(); ++i)
        m_oTouchLayerIDByName->set_Item(m_oTouchLayerNames->get_Item(i), i);
}

void vxTouchLayer::Awake()
{
    ClaimInstance(ms_oInstance, this);
}

Ref<System::Collections::Generic::HashSet<String>> vxInputLayer::InactiveNames()
{
    // Made on first use: the run time is not up when static data is initialised.
    if (ms_oInactiveInputLayerNames == nullptr)
        ms_oInactiveInputLayerNames = Oxbind::New<System::Collections::Generic::HashSet<String>>();
    return ms_oInactiveInputLayerNames;
}

// Only switched-off names are stored, so activating means removing the name. Repeating a call
// changes nothing, as a set holds a name once and removing an absent one has no effect.
void vxInputLayer::Activate(Ref<String> a_rInputLayerName, bool a_bActive)
{
    if (a_bActive)
        InactiveNames()->Remove(a_rInputLayerName);
    else
        InactiveNames()->Add(a_rInputLayerName);
}

bool vxInputLayer::IsActive(Ref<String> a_rInputLayerName)
{
    // A name that was never passed to Activate is not in the set and therefore counts as active.
    return !InactiveNames()->Contains(a_rInputLayerName);
}
} // namespace vx

Oxbind::Ref<vxTouchUsageManager> vxTouchUsageManager::ms_oInstance;

bool vxTouchUsageManager::HasInstance()
{
    return QuarnEngine::Object::op_Implicit(ms_oInstance);
}

bool vxTouchUsageManager::IsTouchUsedExclusively(int32_t a_iFingerId)
{
    // Without a live manager no touch counts as exclusively used, so controllers then work
    // independently of each other.
    return HasInstance() && ms_oInstance->m_oUsedExclusivelyTouches->ContainsKey(a_iFingerId);
}

void vxTouchUsageManager::StartUseTouch(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent, bool a_bExclusively)
{
    if (!HasInstance())
        return;
    // Every claim goes into this map and an exclusive one into the second map as well, so
    // CancelOtherUsedTouches finds all users by reading this one alone.
    ms_oInstance->m_oUsedTouches->Add(a_iFingerId, a_rCallerComponent);
    if (a_bExclusively)
        ms_oInstance->m_oUsedExclusivelyTouches->Add(a_iFingerId, a_rCallerComponent);
}

void vxTouchUsageManager::StopUseTouch(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent)
{
    if (!HasInstance())
        return;
    // Both maps are cleared of this controller's claim without asking how it was made; claims of
    // other controllers on the same finger stay.
    ms_oInstance->m_oUsedTouches->Remove(a_iFingerId, a_rCallerComponent);
    ms_oInstance->m_oUsedExclusivelyTouches->Remove(a_iFingerId, a_rCallerComponent);
}

void vxTouchUsageManager::CancelOtherUsedTouches(int32_t a_iFingerId, Oxbind::Ref<Controller> a_rCallerComponent, bool a_bOnlyThoseWithLesserPriority)
{
    Oxbind::Ref<Users::Set> users;
    // Returns early when nobody has claimed this finger, so users is filled in whenever the code
    // below reads it.
    if (!HasInstance() || !ms_oInstance->m_oUsedTouches->TryGetValue(a_iFingerId, users))
        return;
    // A snapshot: the cancelled controllers leave the same set.
    Oxbind::Ref<System::Collections::Generic::List<Controller>> snapshot = Oxbind::New<System::Collections::Generic::List<Controller>>();
    for (const Oxbind::Ref<Controller>& user : *users)
        snapshot->Add(user);
    // Read without a test, so the caller has to pass a controller and not null.
    const int32_t callerOrder = a_rCallerComponent->get_TouchSortingOrder();
    for (const Oxbind::Ref<Controller>& user : *snapshot)
    {
        // The caller is usually in the set itself, having claimed the touch through StartUseTouch;
        // without this test it would cancel its own touch.
        if (user == a_rCallerComponent)
            continue;
        if (a_bOnlyThoseWithLesserPriority && user->get_TouchSortingOrder() <= callerOrder)
            continue;
        user->CancelTouch();
    }
}

void vxTouchUsageManager::Awake()
{
    ClaimInstance(ms_oInstance, this);
}

OXBIND_DEFINE_CLASS(vx, vxTouchControllerScheduler)
void vx::vxTouchControllerScheduler::Bind(ClassBuilder<vxTouchControllerScheduler>& c)
{
    using S = vxTouchControllerScheduler;
    // The names given to the builder are plain strings, so renaming a C++ member does not change
    // the name it is registered under.
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/vxTouchControllerScheduler"_s);
    c.StaticField("ms_oInstance", &S::ms_oInstance, Access::Private);
    c.Field("m_oTouchControllersSortedByPriorities", &S::m_oTouchControllersSortedByPriorities, Access::Private);
    c.Field("m_bIsSortingDirty", &S::m_bIsSortingDirty, Access::Private);
    c.Method("TryToRegister", &S::TryToRegister);
    c.Method("TryToUnregister", &S::TryToUnregister);
    c.Method("OnUpdateSorting", &S::OnUpdateSorting);
    c.Method("CompareTouchController", &S::CompareTouchController);
    c.Method("Register", &S::Register);
    c.Method("Unregister", &S::Unregister);
    c.Method("SetSortingDirty", &S::SetSortingDirty);
    c.Method("_OnUpdateSorting", &S::_OnUpdateSorting);
    c.Method("SortTouchControllers", &S::SortTouchControllers);
    c.Method("UpdateControllers", &S::UpdateControllers);
    c.Method("Awake", &S::Awake, Access::Private);
    c.Method("Update", &S::Update, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxTouchLayer)
void vx::vxTouchLayer::Bind(ClassBuilder<vxTouchLayer>& c)
{
    using L = vxTouchLayer;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/vxTouchLayer"_s);
    c.StaticField("ms_oInstance", &L::ms_oInstance, Access::Private);
    c.Field("m_oTouchLayerIDByName", &L::m_oTouchLayerIDByName, Access::Private);
    c.Field("m_oTouchLayerNames", &L::m_oTouchLayerNames, Access::Private);
    c.Property("Instance", &L::get_Instance);
    c.Method("TouchLayerNameToID", &L::TouchLayerNameToID);
    c.Method("TouchLayerIDToName", &L::TouchLayerIDToName);
    c.Method("AddLayerOnTop", &L::AddLayerOnTop);
    c.Method("RemoveLayer", &L::RemoveLayer);
    // The underscored instance methods are registered next to the static ones above, under
    // separate names.
    c.Method("_TouchLayerNameToID", &L::_TouchLayerNameToID);
    c.Method("_TouchLayerIDToName", &L::_TouchLayerIDToName);
    c.Method("_AddLayerOnTop", &L::_AddLayerOnTop);
    c.Method("_RemoveLayer", &L::_RemoveLayer);
    c.Method("Awake", &L::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxInputLayer)
void vx::vxInputLayer::Bind(ClassBuilder<vxInputLayer>& c)
{
    c.StaticField("ms_oInactiveInputLayerNames", &vxInputLayer::ms_oInactiveInputLayerNames, Access::Private);
    c.Method("Activate", &vxInputLayer::Activate);
    c.Method("IsActive", &vxInputLayer::IsActive);
}

// The empty first argument stands for the global namespace: this class is declared outside vx,
// unlike the other three.
OXBIND_DEFINE_CLASS(, vxTouchUsageManager)
void vxTouchUsageManager::Bind(ClassBuilder<vxTouchUsageManager>& c)
{
    using M = vxTouchUsageManager;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/vxTouchUsageManager"_s);
    c.StaticField("ms_oInstance", &M::ms_oInstance, Access::Private);
    c.Field("m_oUsedTouches", &M::m_oUsedTouches, Access::Private);
    c.Field("m_oUsedExclusivelyTouches", &M::m_oUsedExclusivelyTouches, Access::Private);
    c.Method("IsTouchUsedExclusively", &M::IsTouchUsedExclusively);
    c.Method("StartUseTouch", &M::StartUseTouch);
    c.Method("StopUseTouch", &M::StopUseTouch);
    c.Method("CancelOtherUsedTouches", &M::CancelOtherUsedTouches);
    c.Method("Awake", &M::Awake, Access::Private);
}
