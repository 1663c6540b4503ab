/*
 * Implements the two state queries of the UI component base and binds its overridable messages to
 * script names. The messages have empty bodies in the header, so the binding is what makes them
 * known by name.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;

bool QuarnEngine::EventSystems::UIBehaviour::IsActive()
{
    // The checks stop at the first false, so the game object is asked for only when the component
    // itself is enabled and active.
    return get_enabled() && get_isActiveAndEnabled() && get_gameObject()->get_activeInHierarchy();
}

bool QuarnEngine::EventSystems::UIBehaviour::IsDestroyed()
{
    // Comparing the pointer itself with null would prove nothing, since a method is running on it.
    // The engine's equality operator also reports an object whose engine side is gone.
    return QuarnEngine::Object::op_Equality(Ref<QuarnEngine::Object>(this), nullptr);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, UIBehaviour)

void QuarnEngine::EventSystems::UIBehaviour::Bind(ClassBuilder<UIBehaviour>& c)
{
    // Marked abstract to match the protected constructor: only derived components are created.
    c.Abstract();
    c.Virtual("Awake", &UIBehaviour::Awake, Access::Protected);
    c.Virtual("OnEnable", &UIBehaviour::OnEnable, Access::Protected);
    c.Virtual("Start", &UIBehaviour::Start, Access::Protected);
    c.Virtual("OnDisable", &UIBehaviour::OnDisable, Access::Protected);
    c.Virtual("OnDestroy", &UIBehaviour::OnDestroy, Access::Protected);
    c.Virtual("IsActive", &UIBehaviour::IsActive);
    c.Virtual("OnRectTransformDimensionsChange", &UIBehaviour::OnRectTransformDimensionsChange, Access::Protected);
    c.Virtual("OnBeforeTransformParentChanged", &UIBehaviour::OnBeforeTransformParentChanged, Access::Protected);
    c.Virtual("OnTransformParentChanged", &UIBehaviour::OnTransformParentChanged, Access::Protected);
    c.Virtual("OnDidApplyAnimationProperties", &UIBehaviour::OnDidApplyAnimationProperties, Access::Protected);
    c.Virtual("OnCanvasGroupChanged", &UIBehaviour::OnCanvasGroupChanged, Access::Protected);
    // Bound as a plain method, unlike the entries above, because it is not virtual and derived
    // classes cannot replace it.
    c.Method("IsDestroyed", &UIBehaviour::IsDestroyed);
}
