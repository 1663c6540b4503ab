/*
 * Answers how much room a rect transform asks for along one axis, by polling the layout elements
 * on its object. The axis calls pick a width or height call, which hands GetLayoutProperty a small
 * reader function for the one property wanted. That single loop filters and ranks the elements,
 * using a component list borrowed from ComponentListPool and given back before it returns. Nothing
 * is cached between calls, so a change in an element shows at the next query.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::RectTransform;
using QuarnEngine::UI::ILayoutElement;
using QuarnEngine::UI::LayoutUtility;

namespace
{
float MinWidth(Ref<ILayoutElement> e) { return e->get_minWidth(); }
float PreferredWidth(Ref<ILayoutElement> e) { return e->get_preferredWidth(); }
float FlexibleWidth(Ref<ILayoutElement> e) { return e->get_flexibleWidth(); }
float MinHeight(Ref<ILayoutElement> e) { return e->get_minHeight(); }
float PreferredHeight(Ref<ILayoutElement> e) { return e->get_preferredHeight(); }
float FlexibleHeight(Ref<ILayoutElement> e) { return e->get_flexibleHeight(); }
} // namespace

float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &MinWidth, 0.0f);
}

float LayoutUtility::GetPreferredWidth(Ref<RectTransform> rect)
{
    // Two separate walks, so the minimum and the preferred width may come from different elements.
    // With a minimum of 50 and a preferred width of 30 the result is 50; a preferred size never
    // falls below the minimum.
    return QuarnEngine::Mathf::Max(GetLayoutProperty(rect, &MinWidth, 0.0f), GetLayoutProperty(rect, &PreferredWidth, 0.0f));
}

float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &FlexibleWidth, 0.0f);
}

float LayoutUtility::GetMinHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &MinHeight, 0.0f);
}

float LayoutUtility::GetPreferredHeight(Ref<RectTransform> rect)
{
    return QuarnEngine::Mathf::Max(GetLayoutProperty(rect, &MinHeight, 0.0f), GetLayoutProperty(rect, &PreferredHeight, 0.0f));
}

float LayoutUtility::GetFlexibleHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect, &FlexibleHeight, 0.0f);
}

float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue)
{
    // Receives the chosen element and is dropped; this overload is for callers that need the
    // number alone.
    Ref<ILayoutElement> source;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue, Ref<ILayoutElement>& source)
{
    // Reset before the early return, so a caller's old reference never survives a query that found
    // no element.
    source = nullptr;
    if (!QuarnEngine::Object::op_Implicit(rect))
        return 0.0f;
    float best = defaultValue;
    // Starts at the lowest integer, so an element of any higher priority replaces the default even
    // when its value is smaller than the default.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    rect->GetComponents(Oxbind::TypeOf<ILayoutElement>(), components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Ref<System::Object> component = (*components)[i];
        Ref<QuarnEngine::Behaviour> behaviour = Oxbind::As<QuarnEngine::Behaviour>(component);
        // Applies to behaviours alone; a layout element that is not a Behaviour has no enabled
        // state and always takes part.
        if (behaviour != nullptr && (!behaviour->get_enabled() || !behaviour->get_isActiveAndEnabled()))
            continue;
        Ref<ILayoutElement> e = Oxbind::Cast<ILayoutElement>(component);
        const int32_t priority = e->get_layoutPriority();
        if (priority < bestPriority)
            continue;
        // Read before bestPriority moves, so an element without a value does not shut out lower
        // ones: priority 5 reporting -1 and priority 1 reporting 20 give 20.
        const float value = property(e);
        // Negative or not a number: no value.
        if (!(value >= 0.0f))
            continue;
        // Values of 100 at priority 1, then 40 and 60 at priority 2, go 100, 40, 60: the higher
        // priority replaces the larger value, then the tie goes to the larger.
        if (priority > bestPriority)
        {
            best = value;
            bestPriority = priority;
            source = e;
        }
        else if (value > best)
        {
            best = value;
            source = e;
        }
    }
    ComponentListPool::Release(components);
    return best;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, LayoutUtility)

void LayoutUtility::Bind(ClassBuilder<LayoutUtility>& c)
{
    c.Sealed();
    c.Method("GetMinSize", &LayoutUtility::GetMinSize);
    c.Method("GetPreferredSize", &LayoutUtility::GetPreferredSize);
    c.Method("GetFlexibleSize", &LayoutUtility::GetFlexibleSize);
    c.Method("GetMinWidth", &LayoutUtility::GetMinWidth);
    c.Method("GetPreferredWidth", &LayoutUtility::GetPreferredWidth);
    c.Method("GetFlexibleWidth", &LayoutUtility::GetFlexibleWidth);
    c.Method("GetMinHeight", &LayoutUtility::GetMinHeight);
    c.Method("GetPreferredHeight", &LayoutUtility::GetPreferredHeight);
    c.Method("GetFlexibleHeight", &LayoutUtility::GetFlexibleHeight);
}
