// QuarnEngine.UI.LayoutGroup and the horizontal and vertical groups: components that size and place
// the child rect transforms of their object. A group is a layout element too: it reports totals
// computed from its children, stored per pass so a parent group reads them without recomputing.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class LayoutGroup : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutGroup
{
    OXBIND_CLASS(LayoutGroup, EventSystems::UIBehaviour)
public:
    using RectList = System::Collections::Generic::List<RectTransform>;

    Ref<RectOffset> get_padding() { return m_Padding; }
    // A different offset object counts as a change even with equal sides.
    void set_padding(Ref<RectOffset> value) { SetProperty(m_Padding, value); }
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

    // Gathers the children taking part: active, and not ignoring layout.
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override = 0;
    float get_minWidth() override { return m_TotalMinSize.x; }
    float get_preferredWidth() override { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() override { return m_TotalFlexibleSize.x; }
    float get_minHeight() override { return m_TotalMinSize.y; }
    float get_preferredHeight() override { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() override { return m_TotalFlexibleSize.y; }
    int32_t get_layoutPriority() override { return 0; }
    void SetLayoutHorizontal() override = 0;
    void SetLayoutVertical() override = 0;

protected:
    LayoutGroup();

    Ref<RectTransform> get_rectTransform();
    Ref<RectList> get_rectChildren() { return m_RectChildren; }
    float GetTotalMinSize(int32_t axis) { return m_TotalMinSize.get_Item(axis); }
    float GetTotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.get_Item(axis); }
    float GetTotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.get_Item(axis); }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Where content of this size starts along the axis, from the left or the top, by the alignment.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // Positions are measured from the group's left edge (axis 0) or top edge (axis 1).
    void SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size);
    bool get_isRootLayoutGroup();
    // The padding's sides along the axis, summed.
    float PaddingAlong(int32_t axis);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    virtual void OnTransformChildrenChanged();

    template <class T>
    void SetProperty(T& currentValue, T newValue)
    {
        if (SetPropertyUtility::SetStruct(currentValue, newValue))
            SetDirty();
    }
    template <class T>
    void SetProperty(Ref<T>& currentValue, Ref<T> newValue)
    {
        if (SetPropertyUtility::SetClass(currentValue, newValue))
            SetDirty();
    }
    void SetDirty();

    Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

private:
    Ref<RectTransform> m_Rect;

protected:
    DrivenRectTransformTracker m_Tracker;

private:
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    Ref<RectList> m_RectChildren;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
    OXBIND_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    // Totals along the axis; isVertical names the group's main axis.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

private:
    struct ChildSizes
    {
        float min, preferred, flexible;
    };
    ChildSizes SizesOf(Ref<RectTransform> child, int32_t axis);
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
    OXBIND_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    HorizontalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
    OXBIND_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    VerticalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};
} // namespace QuarnEngine::UI
