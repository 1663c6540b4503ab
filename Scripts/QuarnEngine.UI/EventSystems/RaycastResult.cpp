/*
 * Implements the validity test, reset and text form of a single raycast hit, and registers the
 * struct with Oxbind.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::EventSystems::RaycastResult;

// A default-constructed or cleared result has both references null and is therefore not valid.
bool RaycastResult::get_isValid() const
{
    return QuarnEngine::Object::op_Inequality(module, nullptr) && QuarnEngine::Object::op_Inequality(m_GameObject, nullptr);
}

// Nulling the references is what makes the result invalid; the zeroed numbers alone would not.
void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
}

Ref<System::String> RaycastResult::ToString() const
{
    Ref<GameObject> hit = m_GameObject;
    Ref<BaseRaycaster> raycaster = module;
    // Placeholders match the arguments by position, so a new entry must be added in both places.
    // The camera and both priorities are read from the raycaster at the time of printing; the
    // other numbers are those stored with the hit.
    return System::String::Format("Name: {0}\nmodule: {1}\ndistance: {2}\nindex: {3}\ndepth: {4}\nmodule.sortOrderPriority: {5}\n"
                                  "module.renderOrderPriority: {6}\nsortingLayer: {7}\nsortingOrder: {8}",
                                  hit->get_name(), raycaster->get_camera(), distance, index, depth, raycaster->get_sortOrderPriority(),
                                  raycaster->get_renderOrderPriority(), sortingLayer, sortingOrder);
}

OXBIND_DEFINE_STRUCT(QuarnEngine::EventSystems, RaycastResult)

void RaycastResult::Bind(ClassBuilder<RaycastResult>& c)
{
    c.Sealed();
    c.Field("m_GameObject", &RaycastResult::m_GameObject, Access::Private);
    c.Field("module", &RaycastResult::module);
    c.Field("distance", &RaycastResult::distance);
    c.Field("index", &RaycastResult::index);
    c.Field("depth", &RaycastResult::depth);
    c.Field("sortingLayer", &RaycastResult::sortingLayer);
    c.Field("sortingOrder", &RaycastResult::sortingOrder);
    c.Property("gameObject", &RaycastResult::get_gameObject, &RaycastResult::set_gameObject);
    // No setter: validity follows from the two references.
    c.Property("isValid", &RaycastResult::get_isValid);
    c.Method("Clear", &RaycastResult::Clear);
    c.Method("ToString", &RaycastResult::ToString);
}
