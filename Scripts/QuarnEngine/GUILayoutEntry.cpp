/*
 * Computes sizes and positions for automatically laid-out controls as a tree of entries and
 * groups, then registers these types and their members by name. The passes depend on each other in
 * a fixed order: CalcWidth collects width limits from the children upward, SetHorizontal hands
 * real widths down, CalcHeight measures at those widths, and SetVertical hands heights down.
 * Wrapped text and scroll groups need this order, because their height depends on the width
 * already stored in rect. Options and styles set the limits before the passes, and a limit of zero
 * mostly means that it is still to be measured. Unstyled groups also pass their children's outer
 * margins up to the parent, so margins merge instead of adding up.
 */
#include "Scripts/QuarnEngine/GUILayoutEntry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/QuarnString.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;

namespace QuarnEngine
{
namespace
{
using Options = Ref<Oxbind::Array<GUILayoutOption>>;

// Goes through the boxed value's own ToString, because std::to_string would write every float with
// six decimals.
std::string FloatText(float value)
{
    return Oxbind::Box(value)->ToString()->ToUTF8();
}

// Spaces are recognised by the identity of their style object, not by its contents, so a copy of
// that style would be laid out as an ordinary control. An entry without a style is never a space,
// even while the shared space style is still null.
bool IsSpace(const Ref<GUILayoutEntry>& entry)
{
    return entry->m_Style.Get() != nullptr && entry->m_Style.Get() == GUILayoutUtility::s_SpaceStyle.Get();
}

// The leading and trailing side of an offset on one axis (left/right or top/bottom).
int32_t Lead(const Ref<RectOffset>& offset, bool horizontal)
{
    return horizontal ? offset->get_left() : offset->get_top();
}
int32_t Trail(const Ref<RectOffset>& offset, bool horizontal)
{
    return horizontal ? offset->get_right() : offset->get_bottom();
}

// The lower bound is tested first, so it wins if the two bounds are ever crossed.
float Clamp(float value, float lo, float hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}
} // namespace

// ---- GUILayoutEntry -------------------------------------------------------------------------------

Rect GUILayoutEntry::kDummyRect(0, 0, 1, 1);
// Number of spaces put before each line of ToString. It is static, so nested groups share it and
// every increase has to be undone.
int32_t GUILayoutEntry::indent = 0;

// A null style is replaced by the none style here, since applying a style reads its fixed sizes
// and stretch flags.
GUILayoutEntry::GUILayoutEntry(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> style)
{
    InitEntry(minW, maxW, minH, maxH, style != nullptr ? style : GUIStyle::get_none());
}

// Takes the style as given, without the fallback of the other constructor, so the caller has to
// pass one.
GUILayoutEntry::GUILayoutEntry(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> style, Options options)
{
    InitEntry(minW, maxW, minH, maxH, style);
    // Options come after the style: applying a style overwrites both stretch values, and would
    // wipe out what an option had set.
    ApplyOptions(options);
}

void GUILayoutEntry::InitEntry(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> style)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    set_style(style);
}

// Changing the style also recomputes the stretch values, which discards a stretch set earlier by
// an option.
void GUILayoutEntry::set_style(Ref<GUIStyle> value)
{
    m_Style = value;
    ApplyStyleSettings(value);
}

Ref<RectOffset> GUILayoutEntry::get_margin()
{
    return get_style()->get_margin();
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.m_XMin = x;
    rect.m_Width = width;
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

// An axis stretches only if the style asks for it and fixes no size on it. With a fixedWidth of
// 80, stretchWidth becomes 0 even if the style's stretch flag is set.
void GUILayoutEntry::ApplyStyleSettings(Ref<GUIStyle> style)
{
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

// Applies the options in array order, so a later one wins over an earlier one on the same axis.
// Each case keeps min and max from crossing by moving the other bound: minWidth 100 followed by
// maxWidth 60 ends as 60-60, while maxWidth 60 followed by minWidth 100 ends as 100-100. A fixed
// size or a maximum also switches stretching off, unless a later stretch option turns it on again.
void GUILayoutEntry::ApplyOptions(Options options)
{
    if (options == nullptr)
        return;
    for (int32_t i = 0; i < options->get_Length(); ++i)
    {
        Ref<GUILayoutOption> option = (*options)[i];
        using T = GUILayoutOption::Type;
        switch (option->type)
        {
        case T::fixedWidth:
            minWidth = maxWidth = Oxbind::Unbox<float>(option->value);
            stretchWidth = 0;
            break;
        case T::fixedHeight:
            minHeight = maxHeight = Oxbind::Unbox<float>(option->value);
            stretchHeight = 0;
            break;
        case T::minWidth:
            minWidth = Oxbind::Unbox<float>(option->value);
            // On an entry whose maximum is still zero this sets the maximum too, so a minimum of
            // 100 alone gives 100-100.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case T::maxWidth:
            maxWidth = Oxbind::Unbox<float>(option->value);
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case T::minHeight:
            minHeight = Oxbind::Unbox<float>(option->value);
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case T::maxHeight:
            maxHeight = Oxbind::Unbox<float>(option->value);
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case T::stretchWidth:
            // Stretch is a boxed int, not a bool: SetAxis multiplies the spare space by it, so an
            // entry with 2 gets twice the share of one with 1.
            stretchWidth = Oxbind::Unbox<int32_t>(option->value);
            break;
        case T::stretchHeight:
            stretchHeight = Oxbind::Unbox<int32_t>(option->value);
            break;
        default:
            break;
        }
    }
    // A maximum of zero means not set yet and is left alone, so that the width and height passes
    // can still measure it.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

// Writes one line with the type name before the style name, since {1} is the second argument. The
// ranges are positions (start to start plus size), then the min-max limits, with a plus sign after
// an axis that stretches.
Ref<String> GUILayoutEntry::ToString()
{
    Ref<String> styleName = m_Style != nullptr ? m_Style->get_name() : String::New("NULL");
    Ref<String> head = QuarnString::Format(
        String::New("{1}-{0} (x:{2}-{3}, y:{4}-{5})"),
        Oxbind::Array<System::Object>::New({styleName, GetType()->get_FullName(), Oxbind::Box(rect.m_XMin),
                                            Oxbind::Box(rect.m_XMin + rect.m_Width), Oxbind::Box(rect.m_YMin),
                                            Oxbind::Box(rect.m_YMin + rect.m_Height)}));
    std::string text(size_t(std::max(indent, 0)), ' ');
    text += head->ToUTF8() + "   -   W: " + FloatText(minWidth) + "-" + FloatText(maxWidth) + (stretchWidth != 0 ? "+" : "") +
            ", H: " + FloatText(minHeight) + "-" + FloatText(maxHeight) + (stretchHeight != 0 ? "+" : "");
    return String::New(text.c_str());
}

// ---- GUILayoutGroup -------------------------------------------------------------------------------

GUILayoutGroup::GUILayoutGroup()
{
    entries = Oxbind::New<System::Collections::Generic::List<GUILayoutEntry>>();
    // The margin exists before the style is applied, which copies the style's margin into it.
    m_Margin = Oxbind::New<RectOffset>();
    // Runs in this constructor's body, where the group's own ApplyStyleSettings is already in
    // force; during a base constructor the call would stop at the entry's version and leave the
    // margin unfilled.
    InitEntry(0, 0, 0, 0, GUIStyle::get_none());
}

// The base class sets the sizes and stretch first; the loop then adds what matters only to a
// group, the padding flags read by CalcAxis and the spacing.
void GUILayoutGroup::ApplyOptions(Options options)
{
    if (options == nullptr)
        return;
    GUILayoutEntry::ApplyOptions(options);
    for (int32_t i = 0; i < options->get_Length(); ++i)
    {
        Ref<GUILayoutOption> option = (*options)[i];
        using T = GUILayoutOption::Type;
        switch (option->type)
        {
        // A width option marks the height as user-specified, a height option the width.
        case T::fixedWidth:
        case T::minWidth:
        case T::maxWidth:
            userSpecifiedHeight = true;
            break;
        case T::fixedHeight:
        case T::minHeight:
        case T::maxHeight:
            userSpecifiedWidth = true;
            break;
        case T::spacing:
            // The spacing option carries a boxed int, so it has to be unboxed as one before the
            // conversion to float.
            spacing = float(Oxbind::Unbox<int32_t>(option->value));
            break;
        default:
            break;
        }
    }
}

// Copies the four numbers into the group's own RectOffset instead of keeping the style's object.
// CalcAxis later writes into m_Margin, and with a shared object that would change the margin of
// every control using the style.
void GUILayoutGroup::ApplyStyleSettings(Ref<GUIStyle> style)
{
    GUILayoutEntry::ApplyStyleSettings(style);
    Ref<RectOffset> margin = style->get_margin();
    m_Margin->set_left(margin->get_left());
    m_Margin->set_right(margin->get_right());
    m_Margin->set_top(margin->get_top());
    m_Margin->set_bottom(margin->get_bottom());
}

// Hands out the entries in the order they were added, one per call. This works only if the reading
// event makes the same calls as the one that recorded the entries. With 2 entries, the third call
// finds cursor at 2 and throws; cursor then stays where it is.
Ref<GUILayoutEntry> GUILayoutGroup::GetNext()
{
    if (cursor < entries->get_Count())
        return (*entries)[cursor++];
    const std::string message = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                                std::to_string(entries->get_Count()) + " controls when doing " +
                                Oxbind::Box(Event::get_current()->get_rawType())->ToString()->ToUTF8() + "\nAborting";
    Oxbind::ThrowNew<System::ArgumentException>(String::New(message.c_str()));
}

void GUILayoutGroup::CalcWidth()
{
    CalcAxis(true);
}

void GUILayoutGroup::CalcHeight()
{
    CalcAxis(false);
}

// Computes min, max and stretch of the group on one axis from its children, for both directions.
// Along the group's own direction the children's sizes add up; across it the largest child
// decides. For children A (50 wide, margins 4 and 4) and B (80 wide, margins 10 and 2), a
// horizontal group needs 50 + 10 + 80 = 140 and a vertical one 86, both without the outer margins
// 4 and 2.
void GUILayoutGroup::CalcAxis(bool width)
{
    // References, so the code below writes straight into the fields of the chosen axis, and
    // SetAxis finds the child totals there later.
    float& min = width ? minWidth : minHeight;
    float& max = width ? maxWidth : maxHeight;
    float& childMin = width ? childMinWidth : childMinHeight;
    float& childMax = width ? childMaxWidth : childMaxHeight;
    int32_t& stretch = width ? stretchWidth : stretchHeight;
    int32_t& stretchCount = width ? stretchableCountX : stretchableCountY;
    Ref<RectOffset> padding = m_Style->get_padding();
    const int32_t count = entries->get_Count();
    // An empty group is exactly as large as its padding. This replaces sizes given by options and
    // leaves before the style's fixed size is looked at; stretch keeps its value.
    if (count == 0)
    {
        min = max = float(width ? padding->get_horizontal() : padding->get_vertical());
        return;
    }
    auto calc = [width](const Ref<GUILayoutEntry>& e) { width ? e->CalcWidth() : e->CalcHeight(); };
    auto entryMin = [width](const Ref<GUILayoutEntry>& e) { return width ? e->minWidth : e->minHeight; };
    auto entryMax = [width](const Ref<GUILayoutEntry>& e) { return width ? e->maxWidth : e->maxHeight; };
    auto entryStretch = [width](const Ref<GUILayoutEntry>& e) { return width ? e->stretchWidth : e->stretchHeight; };

    childMin = childMax = 0;
    stretchCount = 0;
    int32_t leadMin = 0, trailMin = 0;
    // True when the children are lined up on this axis: widths in a horizontal group, heights in a
    // vertical one.
    const bool along = width ? !isVertical : isVertical;
    if (!along)
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> e = (*entries)[i];
            // The child is calculated before its margin is read, because an unstyled child group
            // only settles its margin during this call.
            calc(e);
            Ref<RectOffset> m = e->get_margin();
            // Across the group a space takes no room and has no say in the margins; it only adds
            // its stretch.
            if (IsSpace(e))
            {
                stretchCount += entryStretch(e);
                continue;
            }
            if (first)
            {
                leadMin = Lead(m, width);
                trailMin = Trail(m, width);
                first = false;
            }
            else
            {
                // Keeps the smallest margin on each side. That part is common to all the children
                // and can be passed outward; what a child has beyond it stays inside the group.
                leadMin = std::min(Lead(m, width), leadMin);
                trailMin = std::min(Trail(m, width), trailMin);
            }
            // Only widths include the margins here. For A and B above the largest sum is 80 + 12 =
            // 92, and removing the common margins 4 and 2 below leaves 86. Heights take the bare
            // size of the largest child.
            if (width)
            {
                childMin = std::max(entryMin(e) + float(m->get_horizontal()), childMin);
                childMax = std::max(entryMax(e) + float(m->get_horizontal()), childMax);
            }
            else
            {
                childMin = std::max(entryMin(e), childMin);
                childMax = std::max(entryMax(e), childMax);
            }
            stretchCount += entryStretch(e);
        }
        if (width)
        {
            childMin -= float(leadMin + trailMin);
            childMax -= float(leadMin + trailMin);
        }
    }
    else
    {
        int32_t lastMargin = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> e = (*entries)[i];
            calc(e);
            Ref<RectOffset> m = e->get_margin();
            if (IsSpace(e))
            {
                // A space adds its size without spacing or margin and leaves lastMargin alone, so
                // the controls on both sides of it still merge their margins as if they were
                // neighbours.
                childMin += entryMin(e);
                childMax += entryMax(e);
                stretchCount += entryStretch(e);
                continue;
            }
            // Neighbouring margins overlap: the larger one is the gap, so 4 next to 10 gives 10
            // and not 14. The first child has no gap, as its leading margin is handled as the
            // group's outer margin.
            const int32_t gap = first ? 0 : std::max(lastMargin, Lead(m, width));
            first = false;
            childMin += entryMin(e) + spacing + float(gap);
            childMax += entryMax(e) + spacing + float(gap);
            lastMargin = Trail(m, width);
            stretchCount += entryStretch(e);
        }
        // The loop added one spacing per control, but n controls have only n - 1 spaces between
        // them.
        childMin -= spacing;
        childMax -= spacing;
        leadMin = Lead((*entries)[0]->get_margin(), width);
        trailMin = lastMargin;
    }

    float leadPad = 0, trailPad = 0;
    if (m_Style.Get() != GUIStyle::get_none().Get() || (width ? userSpecifiedWidth : userSpecifiedHeight))
    {
        // Padding and the children's outer margins overlap as well, the larger one counts: padding
        // 6 with a margin of 10 takes 10. SetAxis applies the same rule when it places the
        // children.
        leadPad = float(std::max(Lead(padding, width), leadMin));
        trailPad = float(std::max(Trail(padding, width), trailMin));
    }
    else
    {
        // Unstyled groups pass their children's outer margins outward.
        if (width)
        {
            m_Margin->set_left(leadMin);
            m_Margin->set_right(trailMin);
        }
        else
        {
            m_Margin->set_top(leadMin);
            m_Margin->set_bottom(trailMin);
        }
    }
    // A minimum given by options is a floor only; content that needs more raises it.
    min = std::max(min, childMin + leadPad + trailPad);
    // Zero means that no option gave a maximum, so it comes from the children, along with their
    // stretch. With a maximum in place the group does not stretch. A second pass over the same
    // group also lands in the other branch, because the first one filled max in.
    if (max == 0.0f)
    {
        // A stretching style counts here once more, after ApplyStyleSettings counted it.
        const bool styleStretch = width ? m_Style->get_stretchWidth() : m_Style->get_stretchHeight();
        stretch += stretchCount + (styleStretch ? 1 : 0);
        max = childMax + leadPad + trailPad;
    }
    else
        stretch = 0;
    // The content wins over a smaller maximum: an option of 60 around content that needs 90 ends
    // as 90-90.
    max = std::max(max, min);
    const float fixed = width ? m_Style->get_fixedWidth() : m_Style->get_fixedHeight();
    // A fixed size in the style has the last word, over both options and content.
    if (fixed != 0.0f)
    {
        min = max = fixed;
        stretch = 0;
    }
}

void GUILayoutGroup::SetHorizontal(float x, float width)
{
    SetAxis(true, x, width);
}

void GUILayoutGroup::SetVertical(float y, float height)
{
    SetAxis(false, y, height);
}

// Stores the group's own position and size, then divides that space among the children, using the
// totals left by CalcAxis for the same axis; CalcAxis therefore has to run first. Along the group,
// children share the space between their limits; across it, each gets the full extent less its
// margins.
void GUILayoutGroup::SetAxis(bool horizontal, float position, float size)
{
    // The qualified calls reach the plain entry versions. An ordinary call would dispatch to the
    // group's override, which calls SetAxis again without end.
    horizontal ? GUILayoutEntry::SetHorizontal(position, size) : GUILayoutEntry::SetVertical(position, size);
    const int32_t count = entries->get_Count();
    if (!horizontal && count == 0)
        return;
    // The group's own rect keeps its real position; only the children start from zero, so their
    // coordinates are relative to the group.
    if (resetCoords)
        position = 0;
    auto place = [horizontal](const Ref<GUILayoutEntry>& e, float p, float s) {
        horizontal ? e->SetHorizontal(p, s) : e->SetVertical(p, s);
    };
    auto entryMin = [horizontal](const Ref<GUILayoutEntry>& e) { return horizontal ? e->minWidth : e->minHeight; };
    auto entryMax = [horizontal](const Ref<GUILayoutEntry>& e) { return horizontal ? e->maxWidth : e->maxHeight; };
    auto entryStretch = [horizontal](const Ref<GUILayoutEntry>& e) { return horizontal ? e->stretchWidth : e->stretchHeight; };
    const bool styled = m_Style.Get() != GUIStyle::get_none().Get();
    Ref<RectOffset> padding = m_Style->get_padding();
    const bool along = horizontal ? !isVertical : isVertical;
    if (along)
    {
        if (styled)
        {
            float lead = float(Lead(padding, horizontal)), trail = float(Trail(padding, horizontal));
            // A horizontal pass gets here even without children, only the vertical one has
            // returned, so the first and last entry may be read only after this check.
            if (count != 0)
            {
                lead = std::max(lead, float(Lead((*entries)[0]->get_margin(), horizontal)));
                trail = std::max(trail, float(Trail((*entries)[count - 1]->get_margin(), horizontal)));
            }
            position += lead;
            size -= trail + lead;
        }
        const float childMin = horizontal ? childMinWidth : childMinHeight;
        const float childMax = horizontal ? childMaxWidth : childMaxHeight;
        const int32_t stretchCount = horizontal ? stretchableCountX : stretchableCountY;
        // childMin and childMax hold the spacings already: taking them off here counts them twice.
        const float toDistribute = size - spacing * float(count - 1);
        // Each child gets the same fraction of the way from its minimum to its maximum. With
        // totals of 100 to 200 and 150 to share, scale is 0.5 and a child of 40-60 becomes 50.
        // Equal totals would divide by zero, so scale stays 0 and every such child keeps its
        // minimum.
        float scale = 0;
        if (childMin != childMax)
            scale = Clamp((toDistribute - childMin) / (childMax - childMin), 0.0f, 1.0f);
        float perStretch = 0;
        // Space beyond all the maximums goes to stretching children only: 260 to share against a
        // total maximum of 200 with a stretch count of 2 gives 30 for each unit. Without
        // stretching children it stays empty at the end.
        if (toDistribute > childMax && stretchCount > 0)
            perStretch = (toDistribute - childMax) / float(stretchCount);
        int32_t lastMargin = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> e = (*entries)[i];
            float extent = entryMin(e) + (entryMax(e) - entryMin(e)) * scale;
            extent += perStretch * float(entryStretch(e));
            if (!IsSpace(e))
            {
                Ref<RectOffset> m = e->get_margin();
                const int32_t gap = first ? 0 : Lead(m, horizontal);
                // Repeats the margin merging of CalcAxis, so the positions add up to the size
                // asked for there.
                position += float(std::max(lastMargin, gap));
                lastMargin = Trail(m, horizontal);
                first = false;
            }
            // Only the placed values are rounded; position itself keeps its fraction, so errors do
            // not pile up. Extents of 33.4 start at 0, 33 and 67 instead of 0, 33 and 66.
            place(e, std::round(position), std::round(extent));
            position += extent + spacing;
        }
        return;
    }
    if (styled)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> e = (*entries)[i];
            Ref<RectOffset> m = e->get_margin();
            const float lead = float(std::max(Lead(m, horizontal), Lead(padding, horizontal)));
            const float p = position + lead;
            const float s = size - float(std::max(Trail(m, horizontal), Trail(padding, horizontal))) - lead;
            // A stretching child takes the whole room, even beyond its maximum. Others are held
            // within their limits, so a child with a minimum of 120 in a room of 100 sticks out.
            place(e, p, entryStretch(e) != 0 ? s : Clamp(s, entryMin(e), entryMax(e)));
        }
        return;
    }
    // Undoes the passing on of margins: the area grows by the group's margins, then each child
    // takes off its own. A group 86 wide with margins 4 and 2 gives 92; the child with margins 10
    // and 2 gets its 80 and starts 6 to the right of the group.
    const float p0 = position - float(Lead(m_Margin, horizontal));
    const float s0 = size + float(horizontal ? m_Margin->get_horizontal() : m_Margin->get_vertical());
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutEntry> e = (*entries)[i];
        Ref<RectOffset> m = e->get_margin();
        const float s = s0 - float(horizontal ? m->get_horizontal() : m->get_vertical());
        place(e, p0 + float(Lead(m, horizontal)), entryStretch(e) != 0 ? s : Clamp(s, entryMin(e), entryMax(e)));
    }
}

Ref<String> GUILayoutGroup::ToString()
{
    // Taken before indent grows, so the closing brace lines up with the group's own line while the
    // children are set in by four more.
    const std::string spaces(size_t(std::max(indent, 0)), ' ');
    std::string text = GUILayoutEntry::ToString()->ToUTF8() + " Margins: " + FloatText(childMinHeight) + " {\n";
    indent += 4;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        text += (*entries)[i]->ToString()->ToUTF8() + "\n";
    text += spaces + "}";
    // Restores the shared indent; otherwise every later dump would start further to the right.
    indent -= 4;
    return String::New(text.c_str());
}

// ---- GUIScrollGroup -------------------------------------------------------------------------------

namespace
{
// The largest minimum a scroll group asks for along a scrollable axis.
constexpr float kMaxScrollMinimum = 32.0f;

// A scrollable axis asks for at most the constant, unless options gave its sizes.
void AskLittle(float& min, float& max, int32_t& stretch, float keepMin, float keepMax)
{
    // Content with a minimum of 300 and no options asks for just 32 and scrolls the rest. A
    // minimum from options, say 120, replaces the 32, and a maximum from options also stops the
    // stretching.
    if (min > kMaxScrollMinimum)
        min = kMaxScrollMinimum;
    if (keepMin != 0.0f)
        min = keepMin;
    if (keepMax != 0.0f)
    {
        max = keepMax;
        stretch = 0;
    }
}
} // namespace

// Measures the content without the limits from options, by clearing them first, and keeps the
// result in calcMinWidth and calcMaxWidth. Only then are the outward limits reduced, so the parent
// sees a small request while SetHorizontal still knows the full width of the content.
void GUIScrollGroup::CalcWidth()
{
    const float keepMin = minWidth, keepMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0;
    GUILayoutGroup::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
        AskLittle(minWidth, maxWidth, stretchWidth, keepMin, keepMax);
}

void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float avail = width;
    if (needsVerticalScrollbar)
        avail -= verticalScrollbar->get_fixedWidth() + float(verticalScrollbar->get_margin()->get_left());
    // The content does not fit: it is laid out at its full minimum while the group keeps the width
    // it was given. With 200 available and a minimum of 300, rect is 200 wide and clientWidth is
    // 300.
    if (allowHorizontalScroll && avail < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        rect.m_Width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, avail);
    // The base call stored the width without the vertical scrollbar in rect; the group itself
    // still covers the full width.
    rect.m_Width = width;
    clientWidth = avail;
}

void GUIScrollGroup::CalcHeight()
{
    const float keepMin = minHeight, keepMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0;
    GUILayoutGroup::CalcHeight();
    // Saved before the scrollbar is added, so these fields describe the content alone and
    // SetVertical can compare them with the height left beside the bar.
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // Relies on SetHorizontal having decided about the horizontal scrollbar, one more reason for
    // width to be finished before height.
    if (needsHorizontalScrollbar)
    {
        const float extra = horizontalScrollbar->get_fixedHeight() + float(horizontalScrollbar->get_margin()->get_top());
        minHeight += extra;
        maxHeight += extra;
    }
    if (allowVerticalScroll)
        AskLittle(minHeight, maxHeight, stretchHeight, keepMin, keepMax);
}

void GUIScrollGroup::SetVertical(float y, float height)
{
    float avail = height;
    if (needsHorizontalScrollbar)
        avail -= horizontalScrollbar->get_fixedHeight() + float(horizontalScrollbar->get_margin()->get_top());
    if (allowVerticalScroll && avail < calcMinHeight)
    {
        // With needsVerticalScrollbar set, SetHorizontal takes the bar's width off itself, so
        // doing it here as well would subtract it twice.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // The vertical scrollbar takes width: the content re-flows once at the narrower width.
            clientWidth = rect.m_Width - verticalScrollbar->get_fixedWidth() - float(verticalScrollbar->get_margin()->get_left());
            // Never below the minimum of the content; otherwise the SetHorizontal call below would
            // switch on a horizontal scrollbar just to make room for the vertical one.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float keep = rect.m_Width;
            SetHorizontal(rect.m_XMin, clientWidth);
            // Replaces calcMinHeight with the height at the new width, since narrower text may
            // wrap into more lines; the code below lays the content out with that value.
            CalcHeight();
            // SetHorizontal narrowed rect to the client width; the group, scrollbar included,
            // keeps its outer width.
            rect.m_Width = keep;
        }
        const float keepMin = minHeight, keepMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = keepMin;
        maxHeight = keepMax;
        // The base call set rect to the full height of the content. The visible height goes back
        // in, and clientHeight keeps the scrollable one.
        rect.m_Height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutGroup::SetVertical(y, avail);
    rect.m_Height = height;
    clientHeight = avail;
}

// ---- GUIWordWrapSizer -----------------------------------------------------------------------------

GUIWordWrapSizer::GUIWordWrapSizer(Ref<GUIStyle> style, Ref<GUIContent> source, Options options)
{
    InitEntry(0, 0, 0, 0, style != nullptr ? style : GUIStyle::get_none());
    content = Oxbind::New<GUIContent>(source);
    ApplyOptions(options);
    // What the options left in the limits is remembered separately, because CalcHeight overwrites
    // minHeight and maxHeight. Zero means that the bound has to be measured.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

// Fills in only the bounds that options left at zero. Once both are set, later calls return at
// once, so the text is measured for width a single time.
void GUIWordWrapSizer::CalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float min = 0, max = 0;
    get_style()->CalcMinMaxWidth(content, &min, &max);
    if (minWidth == 0.0f)
        minWidth = min;
    if (maxWidth == 0.0f)
        maxWidth = max;
}

// Needs the width that SetHorizontal stored in rect. It measures again on each call unless both
// bounds are forced, so a scroll group that narrows its content gets a fresh height: text 40 high
// at one width may come back as 60 at a smaller one.
void GUIWordWrapSizer::CalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float height = get_style()->CalcHeight(content, rect.m_Width);
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}
} // namespace QuarnEngine

// ---- Records --------------------------------------------------------------------------------------

using namespace QuarnEngine;

// Registers the option kinds by name. The names are separate strings, so renaming an enumerator in
// C++ does not change the registered one.
OXBIND_DEFINE_ENUM(QuarnEngine, GUILayoutOptionType)
{
    using T = GUILayoutOption::Type;
    c.Value("fixedWidth", T::fixedWidth);
    c.Value("fixedHeight", T::fixedHeight);
    c.Value("minWidth", T::minWidth);
    c.Value("maxWidth", T::maxWidth);
    c.Value("minHeight", T::minHeight);
    c.Value("maxHeight", T::maxHeight);
    c.Value("stretchWidth", T::stretchWidth);
    c.Value("stretchHeight", T::stretchHeight);
    c.Value("alignStart", T::alignStart);
    c.Value("alignMiddle", T::alignMiddle);
    c.Value("alignEnd", T::alignEnd);
    c.Value("alignJustify", T::alignJustify);
    c.Value("equalSize", T::equalSize);
    c.Value("spacing", T::spacing);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUILayoutOption)
void QuarnEngine::GUILayoutOption::Bind(ClassBuilder<GUILayoutOption>& c)
{
    c.Field("type", &GUILayoutOption::type, Access::Internal);
    c.Field("value", &GUILayoutOption::value, Access::Internal);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUILayoutEntry)
void QuarnEngine::GUILayoutEntry::Bind(ClassBuilder<GUILayoutEntry>& c)
{
    c.Field("minWidth", &GUILayoutEntry::minWidth);
    c.Field("maxWidth", &GUILayoutEntry::maxWidth);
    c.Field("minHeight", &GUILayoutEntry::minHeight);
    c.Field("maxHeight", &GUILayoutEntry::maxHeight);
    c.Field("rect", &GUILayoutEntry::rect);
    c.Field("stretchWidth", &GUILayoutEntry::stretchWidth);
    c.Field("stretchHeight", &GUILayoutEntry::stretchHeight);
    c.Field("m_Style", &GUILayoutEntry::m_Style, Access::Private);
    c.StaticField("kDummyRect", &GUILayoutEntry::kDummyRect, Access::Internal);
    c.StaticField("indent", &GUILayoutEntry::indent, Access::Protected);
    // Registered as a property on the accessors rather than as a field, so that setting it also
    // runs ApplyStyleSettings.
    c.Property("style", &GUILayoutEntry::get_style, &GUILayoutEntry::set_style);
    c.Virtual("get_margin", &GUILayoutEntry::get_margin);
    c.Virtual("CalcWidth", &GUILayoutEntry::CalcWidth);
    c.Virtual("CalcHeight", &GUILayoutEntry::CalcHeight);
    c.Virtual("SetHorizontal", &GUILayoutEntry::SetHorizontal);
    c.Virtual("SetVertical", &GUILayoutEntry::SetVertical);
    c.Virtual("ApplyStyleSettings", &GUILayoutEntry::ApplyStyleSettings, Access::Protected);
    c.Virtual("ApplyOptions", &GUILayoutEntry::ApplyOptions);
    c.Override("ToString", &GUILayoutEntry::ToString);
}

// Layout passes, margin, style and options are overrides of the entry's members, so a parent
// treats nested groups and single controls alike. The cursor methods belong to groups alone and
// are plain methods.
OXBIND_DEFINE_CLASS(QuarnEngine, GUILayoutGroup)
void QuarnEngine::GUILayoutGroup::Bind(ClassBuilder<GUILayoutGroup>& c)
{
    c.Field("entries", &GUILayoutGroup::entries);
    c.Field("isVertical", &GUILayoutGroup::isVertical);
    c.Field("resetCoords", &GUILayoutGroup::resetCoords);
    c.Field("spacing", &GUILayoutGroup::spacing);
    c.Field("sameSize", &GUILayoutGroup::sameSize);
    c.Field("isWindow", &GUILayoutGroup::isWindow);
    c.Field("windowID", &GUILayoutGroup::windowID);
    c.Field("cursor", &GUILayoutGroup::cursor, Access::Private);
    c.Field("stretchableCountX", &GUILayoutGroup::stretchableCountX, Access::Protected);
    c.Field("stretchableCountY", &GUILayoutGroup::stretchableCountY, Access::Protected);
    c.Field("userSpecifiedWidth", &GUILayoutGroup::userSpecifiedWidth, Access::Protected);
    c.Field("userSpecifiedHeight", &GUILayoutGroup::userSpecifiedHeight, Access::Protected);
    c.Field("childMinWidth", &GUILayoutGroup::childMinWidth, Access::Protected);
    c.Field("childMaxWidth", &GUILayoutGroup::childMaxWidth, Access::Protected);
    c.Field("childMinHeight", &GUILayoutGroup::childMinHeight, Access::Protected);
    c.Field("childMaxHeight", &GUILayoutGroup::childMaxHeight, Access::Protected);
    c.Field("m_Margin", &GUILayoutGroup::m_Margin, Access::Private);
    c.Override("get_margin", &GUILayoutGroup::get_margin);
    c.Override("ApplyOptions", &GUILayoutGroup::ApplyOptions);
    c.Override("ApplyStyleSettings", &GUILayoutGroup::ApplyStyleSettings, Access::Protected);
    c.Method("ResetCursor", &GUILayoutGroup::ResetCursor);
    c.Method("GetNext", &GUILayoutGroup::GetNext);
    c.Method("Add", &GUILayoutGroup::Add);
    c.Override("CalcWidth", &GUILayoutGroup::CalcWidth);
    c.Override("CalcHeight", &GUILayoutGroup::CalcHeight);
    c.Override("SetHorizontal", &GUILayoutGroup::SetHorizontal);
    c.Override("SetVertical", &GUILayoutGroup::SetVertical);
    c.Override("ToString", &GUILayoutGroup::ToString);
}

// Overrides only the four layout passes; styles, options and child handling come from the group.
OXBIND_DEFINE_CLASS(QuarnEngine, GUIScrollGroup)
void QuarnEngine::GUIScrollGroup::Bind(ClassBuilder<GUIScrollGroup>& c)
{
    c.Field("calcMinWidth", &GUIScrollGroup::calcMinWidth);
    c.Field("calcMaxWidth", &GUIScrollGroup::calcMaxWidth);
    c.Field("calcMinHeight", &GUIScrollGroup::calcMinHeight);
    c.Field("calcMaxHeight", &GUIScrollGroup::calcMaxHeight);
    c.Field("clientWidth", &GUIScrollGroup::clientWidth);
    c.Field("clientHeight", &GUIScrollGroup::clientHeight);
    c.Field("allowHorizontalScroll", &GUIScrollGroup::allowHorizontalScroll);
    c.Field("allowVerticalScroll", &GUIScrollGroup::allowVerticalScroll);
    c.Field("needsHorizontalScrollbar", &GUIScrollGroup::needsHorizontalScrollbar);
    c.Field("needsVerticalScrollbar", &GUIScrollGroup::needsVerticalScrollbar);
    c.Field("horizontalScrollbar", &GUIScrollGroup::horizontalScrollbar);
    c.Field("verticalScrollbar", &GUIScrollGroup::verticalScrollbar);
    c.Override("CalcWidth", &GUIScrollGroup::CalcWidth);
    c.Override("SetHorizontal", &GUIScrollGroup::SetHorizontal);
    c.Override("CalcHeight", &GUIScrollGroup::CalcHeight);
    c.Override("SetVertical", &GUIScrollGroup::SetVertical);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIWordWrapSizer)
void QuarnEngine::GUIWordWrapSizer::Bind(ClassBuilder<GUIWordWrapSizer>& c)
{
    c.Field("content", &GUIWordWrapSizer::content, Access::Private);
    c.Field("forcedMinHeight", &GUIWordWrapSizer::forcedMinHeight, Access::Private);
    c.Field("forcedMaxHeight", &GUIWordWrapSizer::forcedMaxHeight, Access::Private);
    c.Override("CalcWidth", &GUIWordWrapSizer::CalcWidth);
    c.Override("CalcHeight", &GUIWordWrapSizer::CalcHeight);
}
