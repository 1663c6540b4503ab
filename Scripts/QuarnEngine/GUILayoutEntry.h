// QuarnEngine.GUILayoutOption, GUILayoutEntry, GUILayoutGroup, GUIScrollGroup and GUIWordWrapSizer:
// the tree the automatic layout builds in every Layout event. Entries ask for a size, groups stack
// their children along one axis, size them (widths first, then heights) and place them; later events
// read the placed rectangles back through the group cursors.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/Rect.h"

namespace QuarnEngine
{
using Oxbind::Ref;

// GUILayoutOption.Type (the run time has no nested records).
enum class GUILayoutOptionType : int32_t
{
    fixedWidth = 0,
    fixedHeight = 1,
    minWidth = 2,
    maxWidth = 3,
    minHeight = 4,
    maxHeight = 5,
    stretchWidth = 6,
    stretchHeight = 7,
    alignStart = 8,
    alignMiddle = 9,
    alignEnd = 10,
    alignJustify = 11,
    equalSize = 12,
    spacing = 13,
};

class GUILayoutOption : public System::Object
{
    OXBIND_CLASS(GUILayoutOption, System::Object)
public:
    using Type = GUILayoutOptionType;

    GUILayoutOption(Type type, Ref<System::Object> value) : type(type), value(value) {}

    Type type = Type::fixedWidth;
    // A boxed float for the size options, a boxed int for the stretch and spacing options.
    Ref<System::Object> value;
};

// A plain entry is a leaf: its calculation steps are empty, so the sizes passed to the constructor
// stand unless its style or options change them. Groups and the word wrap sizer override those
// steps because their sizes depend on children or on text.
class GUILayoutEntry : public System::Object
{
    OXBIND_CLASS(GUILayoutEntry, System::Object)
public:
    GUILayoutEntry() = default;
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style);
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                   Ref<Oxbind::Array<GUILayoutOption>> options);

    // The range a parent may choose from. Equal ends ask for one size: GetRect(100, 20, ...)
    // creates an entry with minWidth = maxWidth = 100 and minHeight = maxHeight = 20.
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    // The result of placement. GUILayoutUtility::GetRect returns it in events other than Layout
    // and Used.
    Rect rect;
    int32_t stretchWidth = 0, stretchHeight = 0;
    Ref<GUIStyle> m_Style;

    static Rect kDummyRect;
    static int32_t indent;

    Ref<GUIStyle> get_style() { return m_Style; }
    void set_style(Ref<GUIStyle> value);
    virtual Ref<RectOffset> get_margin();
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    // Each axis has its own step because a height may depend on the final width. GUILayoutUtility
    // therefore calls CalcWidth, SetHorizontal, CalcHeight and SetVertical in that order.
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(Ref<GUIStyle> style);
    virtual void ApplyOptions(Ref<Oxbind::Array<GUILayoutOption>> options);
    Ref<System::String> ToString() override;

protected:
    // The sizes first, then the style (which applies its settings through the virtual slot).
    void InitEntry(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> style);
};

// A group is itself an entry, so groups nest to any depth and a parent sizes a child group through
// the same virtual calls as a leaf.
class GUILayoutGroup : public GUILayoutEntry
{
    OXBIND_CLASS(GUILayoutGroup, GUILayoutEntry)
public:
    GUILayoutGroup();

    // The order of Add calls in the Layout event matters: later events ask for entries in
    // sequence, without a key, so the calling code must request the same controls in the same
    // order.
    Ref<System::Collections::Generic::List<GUILayoutEntry>> entries;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0;
    bool sameSize = true;
    // LayoutSingleGroup tests this flag to decide whether position and size come from the window's
    // rectangle or from the group's own fields.
    bool isWindow = false;
    // -1 means that the group belongs to no window. GUILayoutUtility::Layout tests this value to
    // choose how the root is sized.
    int32_t windowID = -1;
    // The read position among the entries. It has to be 0 before an event starts reading the
    // group; NextGroup resets it for each group it hands out, and LayoutFreeGroup for the list of
    // free areas.
    int32_t cursor = 0;
    int32_t stretchableCountX = 100;
    int32_t stretchableCountY = 100;
    bool userSpecifiedWidth = false;
    bool userSpecifiedHeight = false;
    float childMinWidth = 100, childMaxWidth = 100, childMinHeight = 100, childMaxHeight = 100;
    Ref<RectOffset> m_Margin;

    Ref<RectOffset> get_margin() override { return m_Margin; }
    void ApplyOptions(Ref<Oxbind::Array<GUILayoutOption>> options) override;
    void ApplyStyleSettings(Ref<GUIStyle> style) override;
    void ResetCursor() { cursor = 0; }
    Ref<GUILayoutEntry> GetNext();
    void Add(Ref<GUILayoutEntry> e) { entries->Add(e); }
    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    Ref<System::String> ToString() override;

private:
    void CalcAxis(bool width);
    void SetAxis(bool horizontal, float position, float size);
};

// Only the four sizing and placing steps differ from an ordinary group; adding children, options
// and the cursor are inherited.
class GUIScrollGroup : public GUILayoutGroup
{
    OXBIND_CLASS(GUIScrollGroup, GUILayoutGroup)
public:
    GUIScrollGroup() = default;

    float calcMinWidth = 0, calcMaxWidth = 0, calcMinHeight = 0, calcMaxHeight = 0;
    float clientWidth = 0, clientHeight = 0;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    Ref<GUIStyle> horizontalScrollbar;
    Ref<GUIStyle> verticalScrollbar;

    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;
};

// GetRect creates this entry when the style's height depends on the width. It keeps the content
// because the text's height can't be settled until SetHorizontal has fixed the width, whereas a
// plain entry is measured before it is created.
class GUIWordWrapSizer : public GUILayoutEntry
{
    OXBIND_CLASS(GUIWordWrapSizer, GUILayoutEntry)
public:
    GUIWordWrapSizer(Ref<GUIStyle> style, Ref<GUIContent> content, Ref<Oxbind::Array<GUILayoutOption>> options);

    Ref<GUIContent> content;
    float forcedMinHeight = 0;
    float forcedMaxHeight = 0;

    void CalcWidth() override;
    void CalcHeight() override;
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::GUILayoutOptionType)
