/*
 * Places immediate-mode controls automatically: a control asks GUILayoutUtility for a rectangle
 * and passes it to the matching GUI call. Begin calls open a group, End calls close it, and the
 * two must nest, since controls go into whichever group is GUILayoutUtility::current->topLevel.
 * The same script code runs for each GUI event; areas, scroll views and windows record their
 * settings on the Layout event, and later events use the stored rectangles. The Bind functions at
 * the end register the methods by name.
 */
#include "Scripts/QuarnEngine/GUILayout.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;

namespace QuarnEngine
{
namespace
{
EventType CurrentType()
{
    // Read afresh at each call, because a control can turn the current event into Used while the
    // GUI code is running.
    return Event::get_current()->get_type();
}

GUILayout::Options One(Ref<GUILayoutOption> option)
{
    return Oxbind::Array<GUILayoutOption>::New({option});
}

Ref<GUILayoutOption> NewOption(GUILayoutOptionType type, Ref<System::Object> value)
{
    return Oxbind::New<GUILayoutOption>(type, value);
}
} // namespace

// ---- Options --------------------------------------------------------------------------------------

Ref<GUILayoutOption> GUILayout::Width(float width)
{
    return NewOption(GUILayoutOptionType::fixedWidth, Oxbind::Box(width));
}

Ref<GUILayoutOption> GUILayout::Height(float height)
{
    return NewOption(GUILayoutOptionType::fixedHeight, Oxbind::Box(height));
}

Ref<GUILayoutOption> GUILayout::ExpandWidth(bool expand)
{
    // The flag is boxed as an int32_t, 1 or 0, not as a bool. FlexibleSpace relies on this when it
    // puts a larger integer in the same option.
    return NewOption(GUILayoutOptionType::stretchWidth, Oxbind::Box(int32_t(expand ? 1 : 0)));
}

Ref<GUILayoutOption> GUILayout::ExpandHeight(bool expand)
{
    return NewOption(GUILayoutOptionType::stretchHeight, Oxbind::Box(int32_t(expand ? 1 : 0)));
}

// ---- Controls and spaces --------------------------------------------------------------------------

void GUILayout::DoLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Options options)
{
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Options options)
{
    // GetRect runs as an argument, so the space is claimed on every event, whether or not the
    // button is pressed.
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Label(Ref<Texture> image, Options options)
{
    DoLabel(GUIContent::Temp(image), GUI::get_skin()->get_label(), options);
}

void GUILayout::Label(Ref<String> text, Options options)
{
    // The skin is looked up on each call, so a skin changed halfway through the GUI code applies
    // to the labels after it.
    DoLabel(GUIContent::Temp(text), GUI::get_skin()->get_label(), options);
}

bool GUILayout::Button(Ref<String> text, Options options)
{
    return DoButton(GUIContent::Temp(text), GUI::get_skin()->get_button(), options);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    // The space runs along the group's direction. Space(8) asks for 0 by 8 with a Height(8) option
    // in a vertical group, and for 8 by 0 with Width(8) in a horizontal one.
    if (GUILayoutUtility::current->topLevel->isVertical)
        GUILayoutUtility::GetRect(0, pixels, GUILayoutUtility::get_spaceStyle(), One(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0, GUILayoutUtility::get_spaceStyle(), One(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutOption> option =
        GUILayoutUtility::current->topLevel->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // Replaces the 1 boxed by ExpandHeight or ExpandWidth with 10000, so the spacer's stretch
    // value far outweighs that of a control using ExpandWidth(true). The option was created just
    // above, so no other control shares the change.
    option->value = Oxbind::Box(int32_t(10000));
    GUILayoutUtility::GetRect(0, 0, GUILayoutUtility::get_spaceStyle(), One(option));
}

// ---- Groups and areas -----------------------------------------------------------------------------

void GUILayout::BeginHorizontal(Options options)
{
    BeginHorizontal(GUIContent::none, GUIStyle::get_none(), options);
}

void GUILayout::BeginHorizontal(Ref<GUIStyle> style, Options options)
{
    BeginHorizontal(GUIContent::none, style, options);
}

void GUILayout::BeginHorizontal(Ref<GUIContent> content, Ref<GUIStyle> style, Options options)
{
    Ref<GUILayoutGroup> g = GUILayoutUtility::BeginLayoutGroup(style, options, Oxbind::TypeOf<GUILayoutGroup>());
    g->isVertical = false;
    // A plain group draws nothing. Either a style or some content is enough to get a box, drawn
    // here so that it lies behind the controls that follow.
    if (style != GUIStyle::get_none() || content != GUIContent::none)
        GUI::Box(g->rect, content, style);
}

void GUILayout::EndHorizontal()
{
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginVertical(Options options)
{
    BeginVertical(GUIContent::none, GUIStyle::get_none(), options);
}

void GUILayout::BeginVertical(Ref<GUIContent> content, Ref<GUIStyle> style, Options options)
{
    Ref<GUILayoutGroup> g = GUILayoutUtility::BeginLayoutGroup(style, options, Oxbind::TypeOf<GUILayoutGroup>());
    g->isVertical = true;
    // Only the style decides here: with the none style no box is drawn, whatever the content.
    if (style != GUIStyle::get_none())
        GUI::Box(g->rect, content, style);
}

void GUILayout::EndVertical()
{
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginArea(Rect screenRect)
{
    BeginArea(screenRect, GUIContent::none, GUIStyle::get_none());
}

void GUILayout::BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutGroup> g = GUILayoutUtility::BeginLayoutArea(style, Oxbind::TypeOf<GUILayoutGroup>());
    // Equal minimum and maximum fix the area's size. For a screenRect at (10, 20) sized 200 by
    // 100, both widths become 200 and both heights 100, and the rectangle starts at (10, 20). Its
    // right and bottom edges stay as they were in g->rect.
    if (CurrentType() == EventType::Layout)
    {
        g->resetCoords = true;
        g->minWidth = g->maxWidth = screenRect.get_width();
        g->minHeight = g->maxHeight = screenRect.get_height();
        g->rect = Rect::MinMaxRect(screenRect.get_xMin(), screenRect.get_yMin(), g->rect.get_xMax(), g->rect.get_yMax());
    }
    GUI::BeginGroup(g->rect, content, style);
}

void GUILayout::EndArea()
{
    GUIUtility::CheckOnGUI();
    if (CurrentType() == EventType::Used)
        return;
    Ref<LayoutCache> current = GUILayoutUtility::current;
    // The pop has to come first, so that Peek returns the enclosing group, which then receives the
    // controls after the area.
    current->layoutGroups->Pop();
    current->topLevel = Oxbind::Cast<GUILayoutGroup>(current->layoutGroups->Peek());
    GUI::EndGroup();
}

// ---- Scroll views ---------------------------------------------------------------------------------

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, Options options)
{
    Ref<GUISkin> skin = GUI::get_skin();
    return BeginScrollView(scrollPosition, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                           skin->get_scrollView(), options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                                   Ref<GUIStyle> background, Options options)
{
    GUIUtility::CheckOnGUI();
    // The options are held back with a null here and applied below. Asking for GUIScrollGroup by
    // type is what makes the cast valid.
    Ref<GUIScrollGroup> g = Oxbind::Cast<GUIScrollGroup>(
        GUILayoutUtility::BeginLayoutGroup(background, nullptr, Oxbind::TypeOf<GUIScrollGroup>()));
    if (CurrentType() == EventType::Layout)
    {
        g->resetCoords = true;
        g->isVertical = true;
        g->stretchWidth = 1;
        g->stretchHeight = 1;
        g->verticalScrollbar = verticalScrollbar;
        g->horizontalScrollbar = horizontalScrollbar;
        g->needsVerticalScrollbar = alwaysShowVertical;
        g->needsHorizontalScrollbar = alwaysShowHorizontal;
        // Comes after the stretch defaults of 1, so that the caller's options have the last word.
        g->ApplyOptions(options);
    }
    // The content rectangle starts at (0, 0) and has the group's client size. The scroll position
    // is not stored here: the caller must keep the returned value and pass it in next time.
    return GUI::BeginScrollView(g->rect, scrollPosition, Rect(0, 0, g->clientWidth, g->clientHeight),
                                alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                background);
}

void GUILayout::EndScrollView()
{
    EndScrollView(true);
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    // BeginScrollView opened both a layout group and a GUI scroll view, so both are closed. The
    // wheel flag concerns only the second.
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

// ---- Windows --------------------------------------------------------------------------------------

Rect GUILayout::Window(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<String> text, Options options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(text), GUI::get_skin()->get_window(), options);
}

Rect GUILayout::DoWindow(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<GUIContent> content,
                         Ref<GUIStyle> style, Options options)
{
    GUIUtility::CheckOnGUI();
    // A new wrapper on each call carries the options and style to the window callback, which
    // itself receives only the ID. The delegate is bound to this wrapper.
    Ref<LayoutedWindow> wrapper = Oxbind::New<LayoutedWindow>(func, screenRect, content, options, style);
    return GUI::Window(id, screenRect, Oxbind::NewDelegate<GUI::WindowFunction>(wrapper, &LayoutedWindow::DoWindow),
                       content, style);
}

// The content parameter is unnamed because it is not kept; DoWindow passes the content straight to
// GUI::Window.
GUILayout::LayoutedWindow::LayoutedWindow(Ref<GUI::WindowFunction> f, Rect screenRect, Ref<GUIContent>, Options options,
                                          Ref<GUIStyle> style)
    : func(f), screenRect(screenRect), options(options), style(style)
{
}

void GUILayout::LayoutedWindow::DoWindow(int32_t windowID)
{
    // The callback does not open a group of its own, so the window's root group must already be
    // topLevel when it is invoked.
    Ref<GUILayoutGroup> g = GUILayoutUtility::current->topLevel;
    if (CurrentType() == EventType::Layout)
    {
        g->resetCoords = true;
        g->rect = screenRect;
        // Options may be null, meaning that the caller gave none.
        if (options != nullptr)
            g->ApplyOptions(options);
        g->isWindow = true;
        g->windowID = windowID;
        g->set_style(style);
    }
    else
    {
        // On other events the group keeps what Layout stored, and only its cursor is reset before
        // the controls ask for their rectangles again.
        g->ResetCursor();
    }
    // Runs on every event, after the group is ready. It should issue the same controls in the same
    // order on Layout and on the event that follows.
    func->Invoke(windowID);
}
} // namespace QuarnEngine

using namespace QuarnEngine;

OXBIND_DEFINE_CLASS(QuarnEngine::GUILayout, LayoutedWindow)
void QuarnEngine::GUILayout::LayoutedWindow::Bind(ClassBuilder<LayoutedWindow>& c)
{
    c.Field("func", &LayoutedWindow::func, Access::Private);
    c.Field("screenRect", &LayoutedWindow::screenRect, Access::Private);
    c.Field("options", &LayoutedWindow::options, Access::Private);
    c.Field("style", &LayoutedWindow::style, Access::Private);
    c.Method("DoWindow", &LayoutedWindow::DoWindow);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUILayout)
void QuarnEngine::GUILayout::Bind(ClassBuilder<GUILayout>& c)
{
    c.Method("Width", &GUILayout::Width);
    c.Method("Height", &GUILayout::Height);
    c.Method("ExpandWidth", &GUILayout::ExpandWidth);
    c.Method("ExpandHeight", &GUILayout::ExpandHeight);
    // The name Label alone is ambiguous in C++, so Overload selects one by its signature. Both are
    // registered under the same name and differ only in their parameters. Button has a single form
    // and needs no selection.
    c.Method("Label", Oxbind::Overload<void(Ref<Texture>, Options)>(&GUILayout::Label));
    c.Method("Label", Oxbind::Overload<void(Ref<String>, Options)>(&GUILayout::Label));
    c.Method("Button", &GUILayout::Button);
    c.Method("Space", &GUILayout::Space);
    c.Method("FlexibleSpace", &GUILayout::FlexibleSpace);
    c.Method("BeginHorizontal", Oxbind::Overload<void(Options)>(&GUILayout::BeginHorizontal));
    c.Method("BeginHorizontal", Oxbind::Overload<void(Ref<GUIStyle>, Options)>(&GUILayout::BeginHorizontal));
    c.Method("BeginHorizontal", Oxbind::Overload<void(Ref<GUIContent>, Ref<GUIStyle>, Options)>(&GUILayout::BeginHorizontal));
    c.Method("EndHorizontal", &GUILayout::EndHorizontal);
    c.Method("BeginVertical", Oxbind::Overload<void(Options)>(&GUILayout::BeginVertical));
    c.Method("BeginVertical", Oxbind::Overload<void(Ref<GUIContent>, Ref<GUIStyle>, Options)>(&GUILayout::BeginVertical));
    c.Method("EndVertical", &GUILayout::EndVertical);
    c.Method("BeginArea", Oxbind::Overload<void(Rect)>(&GUILayout::BeginArea));
    c.Method("BeginArea", Oxbind::Overload<void(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUILayout::BeginArea));
    c.Method("EndArea", &GUILayout::EndArea);
    c.Method("BeginScrollView", Oxbind::Overload<Vector2(Vector2, Options)>(&GUILayout::BeginScrollView));
    c.Method("BeginScrollView", Oxbind::Overload<Vector2(Vector2, bool, bool, Ref<GUIStyle>, Ref<GUIStyle>, Ref<GUIStyle>, Options)>(
                                    &GUILayout::BeginScrollView));
    c.Method("EndScrollView", Oxbind::Overload<void()>(&GUILayout::EndScrollView));
    c.Method("EndScrollView", Oxbind::Overload<void(bool)>(&GUILayout::EndScrollView));
    c.Method("Window", &GUILayout::Window);
    // The shared helpers are registered too, but with private access.
    c.Method("DoLabel", &GUILayout::DoLabel, Access::Private);
    c.Method("DoButton", &GUILayout::DoButton, Access::Private);
    c.Method("DoWindow", &GUILayout::DoWindow, Access::Private);
}
