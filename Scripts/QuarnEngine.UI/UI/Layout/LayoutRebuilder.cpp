/*
 * Turns a change on one rect transform into a queued layout of the outermost group it belongs to,
 * and carries that layout out. Marking climbs through the parents that have an enabled layout
 * group, then registers a rebuilder for the topmost one with the canvas update registry. When
 * Rebuild runs in the layout stage, it makes four recursive passes over the hierarchy, alternating
 * calculation and control. Calculation works from the leaves up, control from the root down.
 * Rebuilders compare by their target, so two requests for the same root are equal.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Component;
using QuarnEngine::RectTransform;
using QuarnEngine::UI::ComponentListPool;
using QuarnEngine::UI::LayoutRebuilder;

bool LayoutRebuilder::s_Subscribed = false;

namespace
{
// The components of rect's object that implement I, stripped of disabled behaviours; the list comes
// from the shared pool and goes back to it through Release.
template <class I>
Ref<ComponentListPool::Items> EnabledComponents(Ref<RectTransform> rect)
{
    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    rect->GetComponents(Oxbind::TypeOf<I>(), components);
    LayoutRebuilder::StripDisabledBehavioursFromList(components);
    return components;
}

template <class I>
bool HasEnabled(Ref<RectTransform> rect)
{
    // Also ends the climb in MarkLayoutForRebuild: at the top of the hierarchy the parent is null
    // and this answers false.
    if (!QuarnEngine::Object::op_Implicit(rect))
        return false;
    Ref<ComponentListPool::Items> components = EnabledComponents<I>(rect);
    const bool valid = components->get_Count() > 0;
    // The count is taken before the list goes back, as a pooled list may be reused by the next
    // caller once released.
    ComponentListPool::Release(components);
    return valid;
}

// Yields null for a child with a plain transform; the recursive passes return at once on null, so
// that child's whole subtree is skipped.
Ref<RectTransform> ChildAsRect(Ref<RectTransform> rect, int32_t index)
{
    return Oxbind::As<RectTransform>(Ref<System::Object>(rect->GetChild(index)));
}

// This and the next three functions adapt one interface call each to the ComponentAction
// signature, so one traversal serves both axes. The cast relies on the list having been gathered
// by that same interface.
void CalculateHorizontal(Ref<Component> e)
{
    Oxbind::Cast<QuarnEngine::UI::ILayoutElement>(Ref<System::Object>(e))->CalculateLayoutInputHorizontal();
}
void SetHorizontal(Ref<Component> e)
{
    Oxbind::Cast<QuarnEngine::UI::ILayoutController>(Ref<System::Object>(e))->SetLayoutHorizontal();
}
void CalculateVertical(Ref<Component> e)
{
    Oxbind::Cast<QuarnEngine::UI::ILayoutElement>(Ref<System::Object>(e))->CalculateLayoutInputVertical();
}
void SetVertical(Ref<Component> e)
{
    Oxbind::Cast<QuarnEngine::UI::ILayoutController>(Ref<System::Object>(e))->SetLayoutVertical();
}
} // namespace

LayoutRebuilder::LayoutRebuilder(Ref<RectTransform> controller) : m_ToRebuild(controller)
{
    EnsureSubscribed();
}

// Called from the constructor and from each marking, so the subscription exists before any layout
// is queued. The static flag keeps it to one; a second would mark every reported transform twice.
void LayoutRebuilder::EnsureSubscribed()
{
    if (s_Subscribed)
        return;
    s_Subscribed = true;
    RectTransform::add_reapplyDrivenProperties(Oxbind::NewDelegate<RectTransform::ReapplyDrivenProperties>(&LayoutRebuilder::ReapplyDrivenProperties));
}

void LayoutRebuilder::ReapplyDrivenProperties(Ref<RectTransform> driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::StripDisabledBehavioursFromList(Ref<ComponentListPool::Items> components)
{
    components->RemoveAll([](Ref<Component> e) {
        // A component that is not a Behaviour has no enabled state, gives null here and so stays
        // in the list.
        Ref<QuarnEngine::Behaviour> behaviour = Oxbind::As<QuarnEngine::Behaviour>(Ref<System::Object>(e));
        return behaviour != nullptr && (!behaviour->get_enabled() || !behaviour->get_isActiveAndEnabled());
    });
}

bool LayoutRebuilder::ValidLayoutGroup(Ref<RectTransform> parent)
{
    return HasEnabled<ILayoutGroup>(parent);
}

// Wider than ValidLayoutGroup: a controller that only sizes its own object also qualifies.
bool LayoutRebuilder::ValidController(Ref<RectTransform> layoutRoot)
{
    return HasEnabled<ILayoutController>(layoutRoot);
}

void LayoutRebuilder::MarkLayoutForRebuild(Ref<RectTransform> rect)
{
    EnsureSubscribed();
    if (!QuarnEngine::Object::op_Implicit(rect))
        return;
    Ref<RectTransform> layoutRoot = rect;
    for (;;)
    {
        Ref<RectTransform> parent = Oxbind::As<RectTransform>(Ref<System::Object>(layoutRoot->get_parent()));
        // The climb stops at the first parent without an enabled group, even if a higher ancestor
        // has one. For a label in a row group in a column group under a plain panel, the root
        // becomes the column.
        if (!ValidLayoutGroup(parent))
            break;
        layoutRoot = parent;
    }
    // Neither inside a layout group nor controlled itself: nothing to lay out.
    if (layoutRoot == rect && !ValidController(layoutRoot))
        return;
    MarkLayoutRootForRebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(Ref<RectTransform> controller)
{
    // Destroyed or null targets are not queued.
    if (!QuarnEngine::Object::op_Implicit(controller))
        return;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Oxbind::New<LayoutRebuilder>(controller));
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    // The registry passes the stage it is in; work is done in the layout stage only.
    if (executing != CanvasUpdate::Layout)
        return;
    // Widths of the whole hierarchy are settled before any height is computed.
    PerformLayoutCalculation(m_ToRebuild, &CalculateHorizontal);
    // Each control pass uses the totals of the calculation just before it. The vertical
    // calculation needs final widths, since a height such as that of wrapped text can depend on
    // them.
    PerformLayoutControl(m_ToRebuild, &SetHorizontal);
    PerformLayoutCalculation(m_ToRebuild, &CalculateVertical);
    PerformLayoutControl(m_ToRebuild, &SetVertical);
}

void LayoutRebuilder::PerformLayoutCalculation(Ref<RectTransform> rect, ComponentAction action)
{
    if (!QuarnEngine::Object::op_Implicit(rect))
        return;
    Ref<ComponentListPool::Items> components = EnabledComponents<ILayoutElement>(rect);
    // An object without an enabled layout element ends the descent, so elements beneath it are not
    // calculated in this pass.
    if (components->get_Count() > 0)
    {
        // Children go first because a group's totals are computed from the sizes its children
        // report.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutCalculation(ChildAsRect(rect, i), action);
        for (int32_t i = 0; i < components->get_Count(); ++i)
            action((*components)[i]);
    }
    // Each level of the recursion holds its own list until its children are done, and returns it
    // on this single path.
    ComponentListPool::Release(components);
}

void LayoutRebuilder::PerformLayoutControl(Ref<RectTransform> rect, ComponentAction action)
{
    if (!QuarnEngine::Object::op_Implicit(rect))
        return;
    Ref<ComponentListPool::Items> components = EnabledComponents<ILayoutController>(rect);
    if (components->get_Count() > 0)
    {
        // A fitter sizes its own rect transform before a group arranges the children inside it.
        for (int32_t i = 0; i < components->get_Count(); ++i)
            if (Oxbind::Is<ILayoutSelfController>(Ref<System::Object>((*components)[i])))
                action((*components)[i]);
        // The second sweep handles what the first left out, so each controller acts exactly once.
        for (int32_t i = 0; i < components->get_Count(); ++i)
            if (!Oxbind::Is<ILayoutSelfController>(Ref<System::Object>((*components)[i])))
                action((*components)[i]);
        // Children come last: a nested group reads its own rect size, which the actions above may
        // just have set.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutControl(ChildAsRect(rect, i), action);
    }
    ComponentListPool::Release(components);
}

Ref<QuarnEngine::Transform> LayoutRebuilder::get_transform()
{
    return m_ToRebuild;
}

bool LayoutRebuilder::IsDestroyed()
{
    // The engine's equality also reports a destroyed object as equal to null, which a pointer test
    // would miss.
    return QuarnEngine::Object::op_Equality(m_ToRebuild, nullptr);
}

int32_t LayoutRebuilder::GetHashCode()
{
    // A bare pointer test, so a target that was destroyed but is still referenced keeps supplying
    // the hash. It derives from the same field as Equals, so that equal rebuilders hash alike.
    return m_ToRebuild == nullptr ? 0 : m_ToRebuild->GetHashCode();
}

bool LayoutRebuilder::Equals(Ref<System::Object> obj)
{
    Ref<LayoutRebuilder> other = Oxbind::As<LayoutRebuilder>(obj);
    // An object of another type becomes null and is unequal; otherwise the static type of other
    // selects the typed overload, so this does not recurse.
    return other != nullptr && Equals(other);
}

bool LayoutRebuilder::Equals(Ref<LayoutRebuilder> other)
{
    return other != nullptr && QuarnEngine::Object::op_Equality(m_ToRebuild, other->m_ToRebuild);
}

Ref<System::String> LayoutRebuilder::ToString()
{
    return System::String::Concat(Ref<System::Object>(System::String::New("(Layout Rebuilder for) ")), Ref<System::Object>(m_ToRebuild));
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, LayoutRebuilder)

void LayoutRebuilder::Bind(ClassBuilder<LayoutRebuilder>& c)
{
    c.Sealed();
    c.Implements<ICanvasElement>();
    // The target is fixed at construction, so a rebuilder's hash and equality do not shift to
    // another object while it is queued.
    c.Field("m_ToRebuild", &LayoutRebuilder::m_ToRebuild, Access::Private).ReadOnly();
    c.Method("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild);
    c.Method("Rebuild", &LayoutRebuilder::Rebuild);
    c.Property("transform", &LayoutRebuilder::get_transform);
    c.Method("IsDestroyed", &LayoutRebuilder::IsDestroyed);
    c.Override("GetHashCode", &LayoutRebuilder::GetHashCode);
    // Equals has two overloads, so the signature must be spelled out to pick one; only the Object
    // version overrides the base method.
    c.Override("Equals", Oxbind::Overload<bool(Ref<System::Object>)>(&LayoutRebuilder::Equals));
    c.Method("Equals", Oxbind::Overload<bool(Ref<LayoutRebuilder>)>(&LayoutRebuilder::Equals));
    c.Override("ToString", &LayoutRebuilder::ToString);
    c.Method("StripDisabledBehavioursFromList", &LayoutRebuilder::StripDisabledBehavioursFromList, Access::Private);
    c.Method("ReapplyDrivenProperties", &LayoutRebuilder::ReapplyDrivenProperties, Access::Private);
    c.Method("ValidLayoutGroup", &LayoutRebuilder::ValidLayoutGroup, Access::Private);
    c.Method("ValidController", &LayoutRebuilder::ValidController, Access::Private);
    c.Method("MarkLayoutRootForRebuild", &LayoutRebuilder::MarkLayoutRootForRebuild, Access::Private);
}
