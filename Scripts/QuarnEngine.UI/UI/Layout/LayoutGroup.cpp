/*
 * Sizes and places a group's children in four steps that must run in order: horizontal totals,
 * horizontal placement, vertical totals, vertical placement. The first step also gathers the
 * participating children into one shared list, and the later steps read that list without
 * refreshing it. Totals are stored per axis, padding included, and placement compares them with
 * the group's current rect size to decide whether children shrink, keep their preferred size or
 * grow. Changes to settings, children or size do no layout themselves; they ask LayoutRebuilder
 * for a rebuild. The class records at the end register the same members with the Oxbind runtime.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Mathf;
using QuarnEngine::RectTransform;
using QuarnEngine::UI::HorizontalLayoutGroup;
using QuarnEngine::UI::HorizontalOrVerticalLayoutGroup;
using QuarnEngine::UI::LayoutGroup;
using QuarnEngine::UI::VerticalLayoutGroup;

namespace
{
// Liveness goes through the engine's own object conversion, not a bare pointer test, so a
// reference to a destroyed object counts as gone although it is not null.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}
} // namespace

LayoutGroup::LayoutGroup() : m_RectChildren(Oxbind::New<RectList>())
{
    // The padding is dereferenced without a null test in PaddingAlong, GetStartOffset and
    // SetChildrenAlongAxis, so an object has to exist from construction on.
    if (m_Padding == nullptr)
        m_Padding = Oxbind::New<RectOffset>();
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    // The component is looked up once and kept; a lookup happens again only when the cached
    // reference is no longer alive.
    if (!Alive(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

// Rebuilds the child list in sibling order, which is also the order of placement. CalcAlongAxis
// reads this list, so derived groups call this first; the vertical steps never gather children
// themselves.
void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren->Clear();
    Ref<RectTransform> self = get_rectTransform();
    const int32_t count = self->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<RectTransform> rect = Oxbind::As<RectTransform>(Ref<System::Object>(self->GetChild(i)));
        // A child whose transform is not a RectTransform has no rect to size, so it takes no part.
        if (rect == nullptr)
            continue;
        // A disabled ignorer still counts.
        Ref<ILayoutIgnorer> ignorer = Oxbind::As<ILayoutIgnorer>(Ref<System::Object>(rect->GetComponent(Oxbind::TypeOf<ILayoutIgnorer>())));
        // The test covers the whole ancestry: while the group's own object is inactive, every
        // child fails it and the list ends up empty.
        if (!rect->get_gameObject()->get_activeInHierarchy())
            continue;
        if (ignorer != nullptr && ignorer->get_ignoreLayout())
            continue;
        m_RectChildren->Add(rect);
    }
    // Drops the driven marks of the previous layout. SetChildAlongAxis adds them again for the
    // children it handles, so a child that has left the list does not stay marked as driven by
    // this group.
    m_Tracker.Clear();
}

// Axis 0 lands in x, which the width getters return, and axis 1 in y, which the height getters
// return. A parent group sees the new totals only after this call.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    m_TotalMinSize.set_Item(axis, totalMin);
    m_TotalPreferredSize.set_Item(axis, totalPreferred);
    m_TotalFlexibleSize.set_Item(axis, totalFlexible);
}

float LayoutGroup::PaddingAlong(int32_t axis)
{
    return static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    // The argument must exclude padding, since it is added here; passing a stored total unchanged
    // would count the padding twice.
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingAlong(axis);
    const float availableSpace = get_rectTransform()->get_rect().get_size().get_Item(axis);
    // Negative when the content does not fit. The overflow is then split by the same alignment:
    // start-aligned content runs over the far edge, centred content over both.
    const float surplus = availableSpace - requiredSpace;
    const int32_t anchor = static_cast<int32_t>(m_ChildAlignment);
    // The anchor value encodes a 3 by 3 grid, column by remainder and row by quotient. Value 5
    // gives 5 % 3 = 2, so 1.0 (right), and 5 / 3 = 1, so 0.5 (middle).
    const float alignment = static_cast<float>(axis == 0 ? anchor % 3 : anchor / 3) * 0.5f;
    // With width 200, left and right padding of 10 and content of 100, the surplus is 80; centred,
    // the content starts at 10 + 80 * 0.5 = 50.
    return static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top()) + surplus * alignment;
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
{
    if (rect == nullptr)
        return;
    // Registered before the finiteness test below, so a child that is left in place is still
    // marked as driven. The three flags cover what the inset call at the end changes.
    m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect,
                  static_cast<DrivenTransformProperties>(static_cast<int32_t>(DrivenTransformProperties::Anchors) |
                                                         static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
                                                         static_cast<int32_t>(DrivenTransformProperties::SizeDelta)));
    // A NaN or infinite spacing, cell size or element size leaves the child where it was: a
    // non-finite inset or size would poison every rectangle below it.
    if (!std::isfinite(pos) || !std::isfinite(size))
        return;
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// True when the direct parent carries no layout group. Only that one level is examined, and a
// missing parent also makes the group a root.
bool LayoutGroup::get_isRootLayoutGroup()
{
    Ref<QuarnEngine::Transform> parent = get_transform()->get_parent();
    if (!Alive(parent))
        return true;
    return parent->get_gameObject()->GetComponent(Oxbind::TypeOf<ILayoutGroup>()) == nullptr;
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    // The children's rects are no longer driven once the group is off, so the marks are released
    // here.
    m_Tracker.Clear();
    // Goes to the rebuilder directly because SetDirty returns early for an inactive component, and
    // enclosing groups still have to close up or resize around this object.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A nested group is resized by its parent's layout, and that same pass goes on to lay out the
    // nested group, so only a root needs to ask for a rebuild here.
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::OnDidApplyAnimationProperties()
{
    // Animation writes the fields directly and bypasses the setters, which would otherwise have
    // called SetDirty.
    SetDirty();
}

void LayoutGroup::OnTransformChildrenChanged()
{
    SetDirty();
}

void LayoutGroup::SetDirty()
{
    // A change made while inactive is not lost: OnEnable calls SetDirty and so queues the layout
    // later.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- Horizontal and vertical ----------------------------------------------------------------------

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::SizesOf(Ref<RectTransform> child, int32_t axis)
{
    // The initialiser is positional and must follow the member order min, preferred, flexible.
    // Sizes are queried afresh on each call, in the totals step and again during placement.
    ChildSizes sizes{LayoutUtility::GetMinSize(child, axis), LayoutUtility::GetPreferredSize(child, axis),
                     LayoutUtility::GetFlexibleSize(child, axis)};
    // Force expand sets a floor, not a fixed weight: a child with flexible 0 is raised to 1, while
    // one with 3 keeps 3 and still takes three times the share.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        sizes.flexible = Mathf::Max(sizes.flexible, 1.0f);
    return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = PaddingAlong(axis);
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True on the cross axis. A vertical group on axis 0 gives true ^ false = true; on axis 1 it
    // gives true ^ true = false, the main axis.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    Ref<RectList> children = get_rectChildren();
    const int32_t count = children->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const ChildSizes sizes = SizesOf((*children)[i], axis);
        if (alongOtherAxis)
        {
            // Across the group the children overlap in extent, so the largest one decides.
            // Minimums of 30 and 50 with a combined padding of 10 give 60.
            totalMin = Mathf::Max(sizes.min + combinedPadding, totalMin);
            totalPreferred = Mathf::Max(sizes.preferred + combinedPadding, totalPreferred);
            totalFlexible = Mathf::Max(sizes.flexible, totalFlexible);
        }
        else
        {
            // Along the group the sizes add up, each with a trailing gap; the surplus gap is
            // removed after the loop.
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // Three children of 20 with spacing 5 and padding 10 sum to 85, and removing the last gap
    // gives 80. With no children no gap was added, so nothing may be subtracted.
    if (!alongOtherAxis && count > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the interpolation range in
    // SetChildrenAlongAxis cannot be negative.
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    // The group's own rect must already have its final size on this axis, which is why the
    // rebuilder controls parents before children.
    const float size = get_rectTransform()->get_rect().get_size().get_Item(axis);
    Ref<RectList> children = get_rectChildren();
    const int32_t count = children->get_Count();
    if (isVertical ^ (axis == 1))
    {
        const float innerSize = size - PaddingAlong(axis);
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RectTransform> child = (*children)[i];
            const ChildSizes sizes = SizesOf(child, axis);
            // At size 200 with padding 20 the inner size is 180. A child with min 50 and preferred
            // 100 gets 100 if it is not flexible and 180 if it is; when the inner size drops to 30
            // it keeps 50 and overflows.
            const float requiredSpace = Mathf::Clamp(innerSize, sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, requiredSpace), requiredSpace);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // Alignment matters only when space is left and no child is flexible to absorb it. The totals
    // include padding, so it is taken off before GetStartOffset adds it back.
    if (GetTotalFlexibleSize(axis) == 0.0f && GetTotalPreferredSize(axis) < size)
        pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - PaddingAlong(axis));
    float minMaxLerp = 0.0f;
    // Tells how far between minimum and preferred the children can go: min 100, preferred 200 and
    // size 150 give 0.5. Equal totals would divide by zero, so the factor then stays 0.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    float itemFlexibleMultiplier = 0.0f;
    // Space beyond preferred, per unit of flexibility. Size 300, preferred 200 and total flexible
    // 4 give 25, so a child with flexible 3 grows by 75.
    if (size > GetTotalPreferredSize(axis) && GetTotalFlexibleSize(axis) > 0.0f)
        itemFlexibleMultiplier = (size - GetTotalPreferredSize(axis)) / GetTotalFlexibleSize(axis);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<RectTransform> child = (*children)[i];
        const ChildSizes sizes = SizesOf(child, axis);
        // Below the total minimum the factor clamps to 0, so children keep their minimums and run
        // past the far edge.
        const float childSize = Mathf::Lerp(sizes.min, sizes.preferred, minMaxLerp) + sizes.flexible * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        // A non-finite child size makes this position non-finite too, so the children after it
        // also stay where they were.
        pos += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // Must come first: it fills the list that CalcAlongAxis walks, here and in the later vertical
    // step.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Width is the cross axis of a vertical group, so its totals come from the widest child, not
    // from a sum.
    CalcAlongAxis(0, true);
}

// ---- Class records --------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::UI, LayoutGroup)

void LayoutGroup::Bind(ClassBuilder<LayoutGroup>& c)
{
    c.Abstract();
    c.Implements<ILayoutElement>();
    c.Implements<ILayoutController>();
    c.Implements<ILayoutGroup>();
    // Guarantees the component that get_rectTransform looks up on the same object.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Attribute<ExecuteInEditMode>();
    c.Field("m_Padding", &LayoutGroup::m_Padding, Access::Protected).Attribute<SerializeField>();
    // Data saved under the name m_Alignment is still loaded into this field.
    c.Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment, Access::Protected)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Alignment")
        .Attribute<SerializeField>();
    c.Field("m_Rect", &LayoutGroup::m_Rect, Access::Private).NotSerialized();
    c.Field("m_Tracker", &LayoutGroup::m_Tracker, Access::Protected);
    c.Field("m_TotalMinSize", &LayoutGroup::m_TotalMinSize, Access::Private);
    c.Field("m_TotalPreferredSize", &LayoutGroup::m_TotalPreferredSize, Access::Private);
    c.Field("m_TotalFlexibleSize", &LayoutGroup::m_TotalFlexibleSize, Access::Private);
    // Neither this list nor the cached rect needs saving: one is refilled by each horizontal
    // calculation, the other is looked up on demand.
    c.Field("m_RectChildren", &LayoutGroup::m_RectChildren, Access::Private).NotSerialized();
    c.Property("padding", &LayoutGroup::get_padding, &LayoutGroup::set_padding);
    c.Property("childAlignment", &LayoutGroup::get_childAlignment, &LayoutGroup::set_childAlignment);
    c.Property("rectTransform", &LayoutGroup::get_rectTransform, Access::Protected);
    c.Property("rectChildren", &LayoutGroup::get_rectChildren, Access::Protected);
    c.Virtual("CalculateLayoutInputHorizontal", &LayoutGroup::CalculateLayoutInputHorizontal);
    c.Abstract("CalculateLayoutInputVertical", &LayoutGroup::CalculateLayoutInputVertical);
    c.Virtual("get_minWidth", &LayoutGroup::get_minWidth);
    c.Virtual("get_preferredWidth", &LayoutGroup::get_preferredWidth);
    c.Virtual("get_flexibleWidth", &LayoutGroup::get_flexibleWidth);
    c.Virtual("get_minHeight", &LayoutGroup::get_minHeight);
    c.Virtual("get_preferredHeight", &LayoutGroup::get_preferredHeight);
    c.Virtual("get_flexibleHeight", &LayoutGroup::get_flexibleHeight);
    c.Virtual("get_layoutPriority", &LayoutGroup::get_layoutPriority);
    c.Abstract("SetLayoutHorizontal", &LayoutGroup::SetLayoutHorizontal);
    c.Abstract("SetLayoutVertical", &LayoutGroup::SetLayoutVertical);
    c.Virtual("OnTransformChildrenChanged", &LayoutGroup::OnTransformChildrenChanged, Access::Protected);
    c.Override("OnEnable", &LayoutGroup::OnEnable, Access::Protected);
    c.Override("OnDisable", &LayoutGroup::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &LayoutGroup::OnRectTransformDimensionsChange, Access::Protected);
    c.Override("OnDidApplyAnimationProperties", &LayoutGroup::OnDidApplyAnimationProperties, Access::Protected);
    c.Method("GetTotalMinSize", &LayoutGroup::GetTotalMinSize, Access::Protected);
    c.Method("GetTotalPreferredSize", &LayoutGroup::GetTotalPreferredSize, Access::Protected);
    c.Method("GetTotalFlexibleSize", &LayoutGroup::GetTotalFlexibleSize, Access::Protected);
    c.Method("GetStartOffset", &LayoutGroup::GetStartOffset, Access::Protected);
    c.Method("SetLayoutInputForAxis", &LayoutGroup::SetLayoutInputForAxis, Access::Protected);
    c.Method("SetChildAlongAxis", &LayoutGroup::SetChildAlongAxis, Access::Protected);
    c.Property("isRootLayoutGroup", &LayoutGroup::get_isRootLayoutGroup, Access::Private);
    c.Method("SetDirty", &LayoutGroup::SetDirty, Access::Protected);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, HorizontalOrVerticalLayoutGroup)

void HorizontalOrVerticalLayoutGroup::Bind(ClassBuilder<HorizontalOrVerticalLayoutGroup>& c)
{
    c.Abstract();
    c.Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth, Access::Protected)
        .Attribute<SerializeField>();
    c.Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight, Access::Protected)
        .Attribute<SerializeField>();
    c.Property("spacing", &HorizontalOrVerticalLayoutGroup::get_spacing, &HorizontalOrVerticalLayoutGroup::set_spacing);
    c.Property("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::get_childForceExpandWidth,
               &HorizontalOrVerticalLayoutGroup::set_childForceExpandWidth);
    c.Property("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::get_childForceExpandHeight,
               &HorizontalOrVerticalLayoutGroup::set_childForceExpandHeight);
    c.Method("CalcAlongAxis", &HorizontalOrVerticalLayoutGroup::CalcAlongAxis, Access::Protected);
    c.Method("SetChildrenAlongAxis", &HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis, Access::Protected);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, HorizontalLayoutGroup)

void HorizontalLayoutGroup::Bind(ClassBuilder<HorizontalLayoutGroup>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Horizontal Layout Group"), 150);
    // The base classes leave the vertical calculation and both SetLayout steps abstract, so each
    // concrete group has to supply them.
    c.Override("CalculateLayoutInputHorizontal", &HorizontalLayoutGroup::CalculateLayoutInputHorizontal);
    c.Override("CalculateLayoutInputVertical", &HorizontalLayoutGroup::CalculateLayoutInputVertical);
    c.Override("SetLayoutHorizontal", &HorizontalLayoutGroup::SetLayoutHorizontal);
    c.Override("SetLayoutVertical", &HorizontalLayoutGroup::SetLayoutVertical);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, VerticalLayoutGroup)

void VerticalLayoutGroup::Bind(ClassBuilder<VerticalLayoutGroup>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Vertical Layout Group"), 151);
    c.Override("CalculateLayoutInputHorizontal", &VerticalLayoutGroup::CalculateLayoutInputHorizontal);
    c.Override("CalculateLayoutInputVertical", &VerticalLayoutGroup::CalculateLayoutInputVertical);
    c.Override("SetLayoutHorizontal", &VerticalLayoutGroup::SetLayoutHorizontal);
    c.Override("SetLayoutVertical", &VerticalLayoutGroup::SetLayoutVertical);
}
