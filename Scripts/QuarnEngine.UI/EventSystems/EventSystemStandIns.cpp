// The records of the event system, input module and raycaster stand-ins (until issue 146).
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;

// Selecting the object that is already current changes nothing, so m_LastSelected keeps the
// previous different selection. With A current, selecting B and then B again leaves A as last and
// B as current.
void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData>)
{
    if (QuarnEngine::Object::op_Equality(selected, m_CurrentSelected))
        return;
    // The old selection must be saved before the next line overwrites it; in the reverse order
    // both fields would hold the new object.
    m_LastSelected = m_CurrentSelected;
    m_CurrentSelected = selected;
}

// Returns the lowest int32_t, so an override that returns any other number compares greater, and
// two raycasters that both keep this default tie.
int32_t BaseRaycaster::get_sortOrderPriority()
{
    return std::numeric_limits<int32_t>::min();
}

int32_t BaseRaycaster::get_renderOrderPriority()
{
    return std::numeric_limits<int32_t>::min();
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, BaseInputModule)

void BaseInputModule::Bind(ClassBuilder<BaseInputModule>& c)
{
    c.Abstract();
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, EventSystem)

void EventSystem::Bind(ClassBuilder<EventSystem>& c)
{
    c.Field("m_CurrentInputModule", &EventSystem::m_CurrentInputModule, Access::Private);
    c.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected, Access::Private);
    c.Field("m_LastSelected", &EventSystem::m_LastSelected, Access::Private);
    c.Property("currentInputModule", &EventSystem::get_currentInputModule);
    c.Property("currentSelectedGameObject", &EventSystem::get_currentSelectedGameObject);
    c.Property("lastSelectedGameObject", &EventSystem::get_lastSelectedGameObject);
    c.Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, BaseRaycaster)

void BaseRaycaster::Bind(ClassBuilder<BaseRaycaster>& c)
{
    // The class cannot stand alone because get_eventCamera has no body here, while the two
    // priorities are bound as plain virtuals because the defaults above serve a subclass that does
    // not override them.
    c.Abstract();
    c.Abstract("get_eventCamera", &BaseRaycaster::get_eventCamera);
    c.Virtual("get_sortOrderPriority", &BaseRaycaster::get_sortOrderPriority);
    c.Virtual("get_renderOrderPriority", &BaseRaycaster::get_renderOrderPriority);
}
