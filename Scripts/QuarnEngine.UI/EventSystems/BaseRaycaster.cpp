/*
 * Keeps the list of enabled raycasters and gives them their default ranking. A raycaster adds
 * itself in OnEnable and leaves in OnDisable; EventSystem::RaycastAll walks the list and sorts the
 * collected hits with the priorities. The list is static, so all event systems share it.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"

#include <limits>

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Camera.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;

Ref<RaycasterManager::Raycasters> RaycasterManager::s_Raycasters;

// The lowest int32 value ranks behind any raycaster that reports a larger one, since the event
// system sorts higher priorities first. Two raycasters that keep the default tie, and the next
// sort key decides.
int32_t BaseRaycaster::get_sortOrderPriority()
{
    return std::numeric_limits<int32_t>::min();
}

int32_t BaseRaycaster::get_renderOrderPriority()
{
    return std::numeric_limits<int32_t>::min();
}

void BaseRaycaster::OnEnable()
{
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
}

// Creates the list on first use. AddRaycaster and RemoveRaycasters call this before they touch
// s_Raycasters directly, so the field is set by then.
Ref<RaycasterManager::Raycasters> RaycasterManager::GetRaycasters()
{
    if (s_Raycasters == nullptr)
        s_Raycasters = Oxbind::New<Raycasters>();
    return s_Raycasters;
}

void RaycasterManager::AddRaycaster(Ref<BaseRaycaster> baseRaycaster)
{
    // A second entry would make RaycastAll query the raycaster twice and report its hits twice.
    if (GetRaycasters()->Contains(baseRaycaster))
        return;
    s_Raycasters->Add(baseRaycaster);
}

void RaycasterManager::RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster)
{
    if (!GetRaycasters()->Contains(baseRaycaster))
        return;
    s_Raycasters->Remove(baseRaycaster);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, BaseRaycaster)

void BaseRaycaster::Bind(ClassBuilder<BaseRaycaster>& c)
{
    c.Abstract();
    c.Abstract("Raycast", &BaseRaycaster::Raycast);
    c.Abstract("get_eventCamera", &BaseRaycaster::get_eventCamera);
    c.Virtual("get_priority", &BaseRaycaster::get_priority)
        .Attribute<System::ObsoleteAttribute>("Please use sortOrderPriority and renderOrderPriority");
    c.Virtual("get_sortOrderPriority", &BaseRaycaster::get_sortOrderPriority);
    c.Virtual("get_renderOrderPriority", &BaseRaycaster::get_renderOrderPriority);
    c.Override("OnEnable", &BaseRaycaster::OnEnable, Access::Protected);
    c.Override("OnDisable", &BaseRaycaster::OnDisable, Access::Protected);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, RaycasterManager)

void RaycasterManager::Bind(ClassBuilder<RaycasterManager>& c)
{
    // Abstract and sealed together mark a static class: it can be neither instantiated nor derived
    // from.
    c.Abstract().Sealed();
    c.StaticField("s_Raycasters", &RaycasterManager::s_Raycasters, Access::Private);
    c.Method("AddRaycaster", &RaycasterManager::AddRaycaster);
    c.Method("RemoveRaycasters", &RaycasterManager::RemoveRaycasters);
    c.Method("GetRaycasters", &RaycasterManager::GetRaycasters);
}
