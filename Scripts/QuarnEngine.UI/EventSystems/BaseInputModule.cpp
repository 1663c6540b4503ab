/*
 * Supplies the behaviour input modules share and registers it with the run time. Enabling or
 * disabling a module makes the event system on the same object rebuild its module list; that
 * system then asks ShouldActivateModule which module to run. Derived modules build on the helpers:
 * they pick a hit, turn an axis pair into a direction, and send enter and exit events along the
 * transform hierarchy. The event records are created once and reused, so their contents last only
 * until the next request.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/BaseInputModule.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;

BaseInputModule::BaseInputModule() : m_RaycastResultCache(Oxbind::New<System::Collections::Generic::List<RaycastResult>>())
{
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    // The lookup comes before UpdateModules because the result is dereferenced at once, here and
    // again in OnDisable. It counts on an EventSystem on the same game object, which the
    // RequireComponent attribute in Bind asks for.
    m_EventSystem = GetComponent<EventSystem>();
    m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    m_EventSystem->UpdateModules();
}

// Takes the first match in list order and does no ranking itself, so the caller passes a list
// already sorted, as EventSystem::RaycastAll leaves it. With the entries (no object, B, C) the
// result is B.
RaycastResult BaseInputModule::FindFirstRaycast(Ref<System::Collections::Generic::List<RaycastResult>> candidates)
{
    for (int32_t i = 0; i < candidates->get_Count(); ++i)
    {
        if (Object::op_Inequality((*candidates)[i].get_gameObject(), nullptr))
            return (*candidates)[i];
    }
    return RaycastResult();
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

// Compares squared lengths, which avoids a square root. With a dead zone of 0.6 the limit is 0.36:
// (0.3, 0.4) has 0.25 and gives None, while (-0.7, 0.2) has 0.53 and gives Left.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (Vector2(x, y).get_sqrMagnitude() < deadZone * deadZone)
        return MoveDirection::None;
    // Strictly greater, so a tie goes to the vertical axis: (0.5, 0.5) gives Up.
    if (Mathf::Abs(x) > Mathf::Abs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

// Climbs from g1 and compares each ancestor with the whole chain above g2, so the first match is
// the nearest common one. Both walks start at the objects themselves: if g1 is the parent of g2,
// the result is g1. Objects in separate hierarchies give null.
Ref<QuarnEngine::GameObject> BaseInputModule::FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2)
{
    if (Object::op_Equality(g1, nullptr) || Object::op_Equality(g2, nullptr))
        return nullptr;
    for (Ref<Transform> t1 = g1->get_transform(); Object::op_Inequality(t1, nullptr); t1 = t1->get_parent())
    {
        for (Ref<Transform> t2 = g2->get_transform(); Object::op_Inequality(t2, nullptr); t2 = t2->get_parent())
        {
            if (Object::op_Equality(t1, t2))
                return t1->get_gameObject();
        }
    }
    return nullptr;
}

// With A the parent of B and D, and C a child of B, moving from C to D finds the common root A: C
// and B get exit, D gets enter, and A gets neither because the pointer never left it. An unchanged
// target sends nothing.
void BaseInputModule::HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget)
{
    if (Object::op_Equality(currentPointerData->get_pointerEnter(), newEnterTarget))
        return;
    Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->get_pointerEnter(), newEnterTarget);
    if (Object::op_Inequality(currentPointerData->get_pointerEnter(), nullptr))
    {
        for (Ref<Transform> t = currentPointerData->get_pointerEnter()->get_transform(); Object::op_Inequality(t, nullptr);
             t = t->get_parent())
        {
            // The null test guards the dereference of commonRoot. Without a common root the walk
            // runs to the top of the hierarchy.
            if (Object::op_Inequality(commonRoot, nullptr) && Object::op_Equality(commonRoot->get_transform(), t))
                break;
            ExecuteEvents::Execute(t->get_gameObject(), currentPointerData, ExecuteEvents::get_pointerExitHandler());
        }
    }
    if (Object::op_Inequality(newEnterTarget, nullptr))
    {
        for (Ref<Transform> t = newEnterTarget->get_transform(); Object::op_Inequality(t, nullptr); t = t->get_parent())
        {
            // A null commonRoot matches no object on the chain, so the top ancestor gets its enter
            // event too.
            if (Object::op_Equality(t->get_gameObject(), commonRoot))
                break;
            ExecuteEvents::Execute(t->get_gameObject(), currentPointerData, ExecuteEvents::get_pointerEnterHandler());
        }
    }
    currentPointerData->set_pointerEnter(newEnterTarget);
}

// The record is made on first use and keeps the event system it was built with, so OnEnable has to
// have run before. Reset clears the used flag left by the previous event.
Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
        m_AxisEventData = Oxbind::New<AxisEventData>(m_EventSystem);
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2(x, y));
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
        m_BaseEventData = Oxbind::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool BaseInputModule::IsPointerOverGameObject(int32_t)
{
    return false;
}

// EventSystem::Update asks this each frame; an override can add its own conditions, such as recent
// input.
bool BaseInputModule::ShouldActivateModule()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, BaseInputModule)

void BaseInputModule::Bind(ClassBuilder<BaseInputModule>& c)
{
    c.Abstract();
    c.Attribute<RequireComponent>(Oxbind::TypeOf<EventSystem>());
    c.Field("m_RaycastResultCache", &BaseInputModule::m_RaycastResultCache, Access::Protected);
    c.Field("m_AxisEventData", &BaseInputModule::m_AxisEventData, Access::Private);
    c.Field("m_EventSystem", &BaseInputModule::m_EventSystem, Access::Private);
    c.Field("m_BaseEventData", &BaseInputModule::m_BaseEventData, Access::Private);
    c.Abstract("Process", &BaseInputModule::Process);
    c.Virtual("GetAxisEventData", &BaseInputModule::GetAxisEventData);
    c.Virtual("GetBaseEventData", &BaseInputModule::GetBaseEventData);
    c.Virtual("IsPointerOverGameObject", &BaseInputModule::IsPointerOverGameObject);
    c.Virtual("ShouldActivateModule", &BaseInputModule::ShouldActivateModule);
    c.Virtual("DeactivateModule", &BaseInputModule::DeactivateModule);
    c.Virtual("ActivateModule", &BaseInputModule::ActivateModule);
    c.Virtual("UpdateModule", &BaseInputModule::UpdateModule);
    c.Virtual("IsModuleSupported", &BaseInputModule::IsModuleSupported);
    c.Override("OnEnable", &BaseInputModule::OnEnable, Access::Protected);
    c.Override("OnDisable", &BaseInputModule::OnDisable, Access::Protected);
    c.Property("eventSystem", &BaseInputModule::get_eventSystem, Access::Protected);
    c.Method("FindFirstRaycast", &BaseInputModule::FindFirstRaycast, Access::Protected);
    // The cast picks one of the two overloads; the bare name would be ambiguous.
    c.Method("DetermineMoveDirection", static_cast<MoveDirection (*)(float, float)>(&BaseInputModule::DetermineMoveDirection), Access::Protected);
    c.Method("DetermineMoveDirection", static_cast<MoveDirection (*)(float, float, float)>(&BaseInputModule::DetermineMoveDirection),
             Access::Protected);
    c.Method("FindCommonRoot", &BaseInputModule::FindCommonRoot, Access::Protected);
    c.Method("HandlePointerExitAndEnter", &BaseInputModule::HandlePointerExitAndEnter, Access::Protected);
}
