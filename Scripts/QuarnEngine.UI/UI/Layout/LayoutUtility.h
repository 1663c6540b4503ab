// QuarnEngine.UI.LayoutUtility: what several layout elements on one object report, combined: the
// highest layout priority wins outright, and among equal priorities the largest value. Negative
// values mean "no value" and are passed over.
#pragma once

#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine::UI
{
class ILayoutElement;

class LayoutUtility final : public System::Object
{
    OXBIND_CLASS(LayoutUtility, System::Object)
public:
    // A property reader of ILayoutElement (the class-wide delegates are plain functions here).
    using Property = float (*)(Ref<ILayoutElement> e);

    // axis 0 is horizontal, any other value vertical.
    static float GetMinSize(Ref<RectTransform> rect, int32_t axis);
    static float GetPreferredSize(Ref<RectTransform> rect, int32_t axis);
    static float GetFlexibleSize(Ref<RectTransform> rect, int32_t axis);
    static float GetMinWidth(Ref<RectTransform> rect);
    // The larger of the minimum and the preferred width.
    static float GetPreferredWidth(Ref<RectTransform> rect);
    static float GetFlexibleWidth(Ref<RectTransform> rect);
    static float GetMinHeight(Ref<RectTransform> rect);
    static float GetPreferredHeight(Ref<RectTransform> rect);
    static float GetFlexibleHeight(Ref<RectTransform> rect);
    static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue);
    // 0 for an absent rect transform, whatever the default; `source` gets the element chosen.
    static float GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue, Ref<ILayoutElement>& source);
};
} // namespace QuarnEngine::UI
