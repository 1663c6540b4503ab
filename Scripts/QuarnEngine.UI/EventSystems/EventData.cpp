/*
 * Implements the members of the event records that reach into the event system, and registers both
 * record types with the run time. The records hold no selection of their own: reads and writes go
 * through to the event system they were built with.
 */
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;

Ref<BaseInputModule> BaseEventData::get_currentInputModule()
{
    return m_EventSystem->get_currentInputModule();
}

Ref<QuarnEngine::GameObject> BaseEventData::get_selectedObject()
{
    return m_EventSystem->get_currentSelectedGameObject();
}

// Passes this record as the event data, so the deselect and select handlers receive it instead of
// the event system's shared dummy record. A call from inside such a handler is refused by the
// event system's guard.
void BaseEventData::set_selectedObject(Ref<GameObject> value)
{
    m_EventSystem->SetSelectedGameObject(value, Ref<BaseEventData>(this));
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, BaseEventData)

void BaseEventData::Bind(ClassBuilder<BaseEventData>& c)
{
    c.Constructor<Ref<EventSystem>>();
    c.Field("m_EventSystem", &BaseEventData::m_EventSystem, Access::Private).ReadOnly();
    c.Field("m_Used", &BaseEventData::m_Used, Access::Private);
    c.Method("Reset", &BaseEventData::Reset);
    c.Method("Use", &BaseEventData::Use);
    c.Property("used", &BaseEventData::get_used);
    c.Property("currentInputModule", &BaseEventData::get_currentInputModule);
    c.Property("selectedObject", &BaseEventData::get_selectedObject, &BaseEventData::set_selectedObject);
}

// Only the two move properties are added; the used flag and the selection come from BaseEventData.
OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, AxisEventData)

void AxisEventData::Bind(ClassBuilder<AxisEventData>& c)
{
    c.Constructor<Ref<EventSystem>>();
    c.Property("moveVector", &AxisEventData::get_moveVector, &AxisEventData::set_moveVector);
    c.Property("moveDir", &AxisEventData::get_moveDir, &AxisEventData::set_moveDir);
}
