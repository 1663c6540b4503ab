/*
 * Runs the input modules, owns the selection and gathers raycast hits. Modules on the same object
 * report through UpdateModules; each Update then updates them, picks at most one as current and
 * lets it process input. Selection changes pass through SetSelectedGameObject, which sends
 * deselect and select events under a guard. RaycastAll queries the registered raycasters and sorts
 * their hits front to back. Of several enabled event systems only the one in s_Current does the
 * per-frame work.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;

// Shared by all event systems: OnEnable claims it when empty, and OnDisable releases it only if it
// holds this instance.
Ref<EventSystem> EventSystem::s_Current;

EventSystem::EventSystem() : m_SystemInputModules(Oxbind::New<System::Collections::Generic::List<BaseInputModule>>())
{
}

void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules);
    // Runs backwards because RemoveAt shifts the later entries down. With (A, inactive B, C),
    // removing B at 1 moves C there, but C has already been checked and the loop goes on with A.
    for (int32_t i = m_SystemInputModules->get_Count() - 1; i >= 0; --i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (Object::op_Equality(module, nullptr) || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

// The order matters to handlers: deselect runs while the old object is still current, select after
// the new one is stored and the old one kept as last selected. Moving from A to B, A's handlers
// see A as the selection and B's handlers see B. A null selected object clears the selection.
void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer)
{
    // Handlers run inside this method and may call it again. A nested change would be overwritten
    // or leave the events out of order, so it is logged and dropped, even when it names the
    // current object.
    if (m_SelectionGuard)
    {
        Debug::LogError(System::String::Format("Attempting to select {0}while already selecting an object.", selected));
        return;
    }
    m_SelectionGuard = true;
    if (Object::op_Equality(selected, m_CurrentSelected))
    {
        // The guard has to be released on this path too, or every later selection would be
        // refused.
        m_SelectionGuard = false;
        return;
    }
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_LastSelected = m_CurrentSelected;
    m_CurrentSelected = selected;
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    m_SelectionGuard = false;
}

// Stands in for an event record when a selection is made from code without one; created on first
// use and then kept.
Ref<BaseEventData> EventSystem::DummyData()
{
    if (m_DummyData == nullptr)
        m_DummyData = Oxbind::New<BaseEventData>(Ref<EventSystem>(this));
    return m_DummyData;
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected)
{
    SetSelectedGameObject(selected, DummyData());
}

namespace
{
// A three-way comparison rather than a subtraction, which would overflow for the int32 minimum
// that raycasters report by default. Callers swap the arguments to sort larger values first.
int32_t CompareInts(int32_t a, int32_t b)
{
    return Oxbind::DefaultCompare<int32_t>(a, b);
}

// The run time's float comparison (NaN first).
int32_t CompareFloats(float a, float b)
{
    return Oxbind::DefaultCompare<float>(a, b);
}
} // namespace

// A negative result puts lhs in front. The keys are tried in turn, and the first that differs
// decides: camera depth, the two raycaster priorities, sorting layer, sorting order, depth,
// distance, index. Up to depth the larger value wins; for distance and index the smaller one does.
int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Hits from the same raycaster would tie on the camera and priority keys, so these are
    // skipped.
    if (lhs.module != rhs.module)
    {
        Ref<Camera> lhsCamera = lhs.module->get_eventCamera();
        Ref<Camera> rhsCamera = rhs.module->get_eventCamera();
        // Camera depth counts only if both raycasters have a camera. With depths 0 for lhs and 1
        // for rhs the result is 1, so the hit of the higher camera comes first.
        if (Object::op_Inequality(lhsCamera, nullptr) && Object::op_Inequality(rhsCamera, nullptr) &&
            lhsCamera->get_depth() != rhsCamera->get_depth())
            return lhsCamera->get_depth() < rhsCamera->get_depth() ? 1 : -1;
        if (lhs.module->get_sortOrderPriority() != rhs.module->get_sortOrderPriority())
            return CompareInts(rhs.module->get_sortOrderPriority(), lhs.module->get_sortOrderPriority());
        if (lhs.module->get_renderOrderPriority() != rhs.module->get_renderOrderPriority())
            return CompareInts(rhs.module->get_renderOrderPriority(), lhs.module->get_renderOrderPriority());
    }
    // With layers 2 for lhs and 5 for rhs this compares 5 with 2, which is positive, so rhs goes
    // in front.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareInts(rhs.sortingLayer, lhs.sortingLayer);
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareInts(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareInts(rhs.depth, lhs.depth);
    if (lhs.distance != rhs.distance)
        return CompareFloats(lhs.distance, rhs.distance);
    // The last tie-break keeps the hit with the lower index first.
    return CompareFloats(lhs.index, rhs.index);
}

void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<RaycastResults> raycastResults)
{
    // Raycasters only append, so hits left from an earlier call have to go first; this lets
    // callers reuse one list.
    raycastResults->Clear();
    Ref<RaycasterManager::Raycasters> modules = RaycasterManager::GetRaycasters();
    for (int32_t i = 0; i < modules->get_Count(); ++i)
    {
        Ref<BaseRaycaster> module = (*modules)[i];
        if (Object::op_Equality(module, nullptr) || !module->IsActive())
            continue;
        // A raycaster that throws is logged and skipped: the others still answer and the list is sorted.
        try
        {
            module->Raycast(eventData, raycastResults);
        }
        catch (const Oxbind::ScriptException& exception)
        {
            Debug::LogException(exception.Object(), module);
        }
    }
    // The comparer is no strict weak ordering (module keys against field keys): the run time's
    // stable merge sort never reads out of range with it.
    raycastResults->Sort(&EventSystem::RaycastComparer);
}

bool EventSystem::IsPointerOverGameObject()
{
    return IsPointerOverGameObject(-1);
}

// The answer comes from the current module; without one, as before the first module is chosen, it
// is false.
bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (Object::op_Equality(m_CurrentInputModule, nullptr))
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // An event system enabled while another is current does not displace it, and its Update
    // returns at once until it becomes current.
    if (Object::op_Equality(s_Current, nullptr))
        s_Current = this;
}

void EventSystem::OnDisable()
{
    if (Object::op_Inequality(m_CurrentInputModule, nullptr))
    {
        m_CurrentInputModule->DeactivateModule();
        // Forgetting the module makes the next Update after re-enabling choose one afresh and call
        // its ActivateModule.
        m_CurrentInputModule = nullptr;
    }
    UIBehaviour::OnDisable();
    if (s_Current == Ref<EventSystem>(this))
        s_Current = nullptr;
}

// Deactivates the old module before it activates the new one, so the two are not active together.
// The field is written last: both hooks still find the old module as current.
void EventSystem::ChangeEventModule(Ref<BaseInputModule> module)
{
    if (Object::op_Equality(m_CurrentInputModule, module))
        return;
    if (Object::op_Inequality(m_CurrentInputModule, nullptr))
        m_CurrentInputModule->DeactivateModule();
    if (Object::op_Inequality(module, nullptr))
        module->ActivateModule();
    m_CurrentInputModule = module;
}

void EventSystem::Update()
{
    if (s_Current != Ref<EventSystem>(this))
        return;
    // All listed modules are updated, not just the current one, and before the choice below, so a
    // module can gather the input on which its ShouldActivateModule depends.
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (Object::op_Inequality(module, nullptr))
            module->UpdateModule();
    }
    bool changedModule = false;
    // List order is the priority: the first supported module that wants to run wins. The break
    // also applies when that is the current module, which keeps later ones from taking over. If
    // none wants to run, the current module stays.
    for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (Object::op_Inequality(m_CurrentInputModule, module))
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }
    // Fallback when nothing is current: takes the first supported module, even if its
    // ShouldActivateModule says no. Processing waits for the next Update in any case.
    if (Object::op_Equality(m_CurrentInputModule, nullptr))
    {
        for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
        {
            Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
            if (module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
        return;
    }
    // A module activated in this Update is not processed until the next one. If B takes over from
    // A in one frame, that frame only switches, and B's first Process comes in the following
    // frame.
    if (!changedModule && Object::op_Inequality(m_CurrentInputModule, nullptr))
        m_CurrentInputModule->Process();
}

Ref<System::String> EventSystem::ToString()
{
    // Uses the current module's own text, so a module can add its state by overriding ToString.
    Ref<System::String> module =
        Object::op_Inequality(m_CurrentInputModule, nullptr) ? m_CurrentInputModule->ToString() : System::String::New("No module");
    return System::String::Format("<b>Selected:</b>{0}\n<b>Last Selected:</b>{1}\n\n\n{2}\n", Oxbind::As<System::Object>(m_CurrentSelected),
                                  Oxbind::As<System::Object>(m_LastSelected), module);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, EventSystem)

void EventSystem::Bind(ClassBuilder<EventSystem>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Event System"));
    c.Field("m_SystemInputModules", &EventSystem::m_SystemInputModules, Access::Private);
    c.Field("m_CurrentInputModule", &EventSystem::m_CurrentInputModule, Access::Private);
    // The second attribute ties the field to the serialized name m_Selected as well, so renaming
    // either string affects which stored data is found.
    c.Field("m_FirstSelected", &EventSystem::m_FirstSelected, Access::Private)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Selected");
    c.Field("m_sendNavigationEvents", &EventSystem::m_sendNavigationEvents, Access::Private).Attribute<SerializeField>();
    c.Field("m_DragThreshold", &EventSystem::m_DragThreshold, Access::Private).Attribute<SerializeField>();
    c.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected, Access::Private);
    c.Field("m_LastSelected", &EventSystem::m_LastSelected, Access::Private);
    c.Field("m_SelectionGuard", &EventSystem::m_SelectionGuard, Access::Private);
    c.Field("m_DummyData", &EventSystem::m_DummyData, Access::Private);
    c.StaticField("<current>k__BackingField", &EventSystem::s_Current, Access::Private);
    c.Property("current", &EventSystem::get_current, &EventSystem::set_current);
    c.Property("sendNavigationEvents", &EventSystem::get_sendNavigationEvents, &EventSystem::set_sendNavigationEvents);
    c.Property("pixelDragThreshold", &EventSystem::get_pixelDragThreshold, &EventSystem::set_pixelDragThreshold);
    c.Property("firstSelectedGameObject", &EventSystem::get_firstSelectedGameObject, &EventSystem::set_firstSelectedGameObject);
    c.Property("currentInputModule", &EventSystem::get_currentInputModule);
    c.Property("currentSelectedGameObject", &EventSystem::get_currentSelectedGameObject);
    c.Property("lastSelectedGameObject", &EventSystem::get_lastSelectedGameObject);
    c.Property("alreadySelecting", &EventSystem::get_alreadySelecting);
    c.Method("UpdateModules", &EventSystem::UpdateModules);
    // Both overloads are registered under one name; the casts choose between them by parameter
    // list.
    c.Method("SetSelectedGameObject", static_cast<void (EventSystem::*)(Ref<GameObject>, Ref<BaseEventData>)>(&EventSystem::SetSelectedGameObject));
    c.Method("SetSelectedGameObject", static_cast<void (EventSystem::*)(Ref<GameObject>)>(&EventSystem::SetSelectedGameObject));
    c.Method("RaycastAll", &EventSystem::RaycastAll);
    c.Method("IsPointerOverGameObject", static_cast<bool (EventSystem::*)()>(&EventSystem::IsPointerOverGameObject));
    c.Method("IsPointerOverGameObject", static_cast<bool (EventSystem::*)(int32_t)>(&EventSystem::IsPointerOverGameObject));
    c.Override("OnEnable", &EventSystem::OnEnable, Access::Protected);
    c.Override("OnDisable", &EventSystem::OnDisable, Access::Protected);
    c.Virtual("Update", &EventSystem::Update, Access::Protected);
    c.Override("ToString", &EventSystem::ToString);
    c.Method("ChangeEventModule", &EventSystem::ChangeEventModule, Access::Private);
}
