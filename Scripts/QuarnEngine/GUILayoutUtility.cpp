/*
 * Runs the automatic layout across the events of a GUI pass. BeginGUI selects the tree of a script
 * instance through the shared record `current`; in a Layout event the GetRect and Begin calls
 * append entries to it, and EndGUI then measures and places them. In later events the same calls
 * walk the finished tree by cursor, so both kinds of event must make matching calls in the same
 * order. Opening a group or area pushes it and makes it `current->topLevel`, and EndLayoutGroup
 * returns to the one below. The rest forwards ids, clipping and window rectangles to the internal
 * calls.
 */
#include "Scripts/QuarnEngine/GUILayoutUtility.h"

#include <algorithm>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/Reflection.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/GUIStateObjects.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Screen.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace QuarnEngine
{
namespace
{
using Cache = Ref<System::Collections::Generic::Dictionary<int32_t, LayoutCache>>;

// `current` doubles as the mark that the statics exist. StaticConstructor assigns it after both
// maps, so a non-null `current` means the maps are there too.
void EnsureStatics()
{
    if (GUILayoutUtility::current == nullptr)
        GUILayoutUtility::StaticConstructor();
}

EventType CurrentType()
{
    return Event::get_current()->get_type();
}

// The lower bound is tested first, so crossed bounds still give a defined result: Clamp(5, 10, 3)
// is 10 and Clamp(12, 10, 3) is 3.
float Clamp(float value, float lo, float hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

// Ends the pass when the calls of this event don't match those of the Layout event. The message
// ends with the current event type to show in which event the two diverged.
[[noreturn]] void MismatchedGroup()
{
    const std::string message = "GUILayout: Mismatched LayoutGroup." + Oxbind::Box(CurrentType())->ToString()->ToUTF8();
    Oxbind::ThrowNew<System::ArgumentException>(String::New(message.c_str()));
}

// The group a layout pass hands out next from `from`, which must be a group.
Ref<GUILayoutGroup> NextGroup(const Ref<GUILayoutGroup>& from)
{
    // The entry at the cursor may be a plain control if the caller opened fewer or more controls
    // than in the Layout event. The cast then gives null, which is reported as a mismatch.
    Ref<GUILayoutGroup> group = Oxbind::As<GUILayoutGroup>(from->GetNext());
    if (group == nullptr)
        MismatchedGroup();
    // The group's children are read from the first one again, whatever an earlier event consumed.
    group->ResetCursor();
    return group;
}

// Stack and `topLevel` change together, so the top of the stack is the group that receives or
// hands out entries. Only the shared record's `topLevel` moves; the cache still names the root, so
// the next SelectIDList starts at the root again.
void Enter(const Ref<GUILayoutGroup>& group)
{
    GUILayoutUtility::current->layoutGroups->Push(group);
    GUILayoutUtility::current->topLevel = group;
}

// A Layout event gives the cache, and the current record, a new tree; other events read the last one.
void BeginTree(const Ref<LayoutCache>& cache, const Ref<GUILayoutGroup>& root)
{
    // SelectIDList must have run first: it made `current` and the cache share one stack, which the
    // steps below rely on.
    Ref<LayoutCache> current = GUILayoutUtility::current;
    if (root == nullptr)
    {
        // With no new root, the record is pointed at the tree the last Layout event left in the
        // cache.
        current->topLevel = cache->topLevel;
        current->layoutGroups = cache->layoutGroups;
        current->windows = cache->windows;
        return;
    }
    // The root goes into both records: `current` for the calls of this event, the cache so that
    // later events find the same tree by its id.
    cache->topLevel = current->topLevel = root;
    // Clearing the shared stack also drops groups left open by a pass that ended early. The root
    // is pushed at once because EndLayoutGroup peeks at the stack after popping.
    current->layoutGroups->Clear();
    current->layoutGroups->Push(root);
    // The free areas are rebuilt together with the tree; keeping the old list would add this
    // event's areas behind those of the last one.
    cache->windows = current->windows = Oxbind::New<GUILayoutGroup>();
}
} // namespace

// ---- LayoutCache ----------------------------------------------------------------------------------

LayoutCache::LayoutCache()
{
    // A new cache is usable before its first Layout event: it holds an empty root, which is also
    // the bottom of the stack, and an empty list of areas.
    topLevel = Oxbind::New<GUILayoutGroup>();
    layoutGroups = Oxbind::New<System::Collections::Stack>();
    layoutGroups->Push(topLevel);
    windows = Oxbind::New<GUILayoutGroup>();
}

// ---- GUILayoutUtility -----------------------------------------------------------------------------

Cache GUILayoutUtility::storedLayouts;
// Windows have a map of their own because their ids and script instance ids are separate numbers:
// window 5 and instance 5 must not share a tree.
Cache GUILayoutUtility::storedWindows;
// One record that is redirected, not replaced, on each selection. Its fields refer to the same
// objects as the selected cache until a group is entered or a new tree begins.
Ref<LayoutCache> GUILayoutUtility::current;
Rect GUILayoutUtility::kDummyRect;
Ref<GUIStyle> GUILayoutUtility::s_SpaceStyle;

// Called through EnsureStatics. Running it again would replace both maps and so drop the stored
// trees.
void GUILayoutUtility::StaticConstructor()
{
    storedLayouts = Oxbind::New<System::Collections::Generic::Dictionary<int32_t, LayoutCache>>();
    storedWindows = Oxbind::New<System::Collections::Generic::Dictionary<int32_t, LayoutCache>>();
    current = Oxbind::New<LayoutCache>();
    kDummyRect = Rect(0, 0, 1, 1);
}

// Finds or creates the cache for an id and points `current` at its root, stack and areas. The
// objects are shared, so entries added through `current` land in the cache's tree.
Ref<LayoutCache> GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    EnsureStatics();
    Cache map = isWindow ? storedWindows : storedLayouts;
    Ref<LayoutCache> cache;
    // A missing id and a stored null are treated alike: both get a new cache, so the result is
    // never null.
    if (!map->TryGetValue(instanceID, cache) || cache == nullptr)
    {
        cache = Oxbind::New<LayoutCache>();
        map->set_Item(instanceID, cache);
    }
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
    return cache;
}

// A null root tells BeginTree to reuse the stored tree, so a new root is created just for the
// Layout event.
void GUILayoutUtility::Begin(int32_t instanceID)
{
    Ref<LayoutCache> cache = SelectIDList(instanceID, false);
    BeginTree(cache, CurrentType() == EventType::Layout ? Oxbind::New<GUILayoutGroup>() : nullptr);
}

// The counterpart of Begin for a window's contents. Style and options matter only in the Layout
// event; in other events the tree already carries their effect.
void GUILayoutUtility::BeginWindow(int32_t windowID, Ref<GUIStyle> style, Options options)
{
    Ref<LayoutCache> cache = SelectIDList(windowID, true);
    if (CurrentType() != EventType::Layout)
    {
        BeginTree(cache, nullptr);
        return;
    }
    Ref<GUILayoutGroup> root = Oxbind::New<GUILayoutGroup>();
    // The style comes before the options so that an explicit option can override what the style
    // sets.
    root->set_style(style);
    // Makes Layout treat this root as a window's, since its id is no longer the default -1.
    root->windowID = windowID;
    if (options != nullptr)
        root->ApplyOptions(options);
    BeginTree(cache, root);
}

// Reserves space in the Layout event and returns the placed rectangle later. The Layout result is
// a placeholder, (0, 0, 1, 1), because positions aren't known until the whole tree has been built.
Rect GUILayoutUtility::GetRect(Ref<GUIContent> content, Ref<GUIStyle> style, Options options)
{
    GUIUtility::CheckOnGUI();
    EnsureStatics();
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        // Such a style can't be measured yet, as its width is decided during placement. The sizer
        // takes the content along and measures later.
        if (style->get_isHeightDependantOnWidth())
            current->topLevel->Add(Oxbind::New<GUIWordWrapSizer>(style, content, options));
        else
        {
            // The calculated size is used as both minimum and maximum: content of 80 by 20 gives
            // width 80 to 80 and height 20 to 20, before style and options are applied.
            const Vector2 size = style->CalcSize(content);
            current->topLevel->Add(Oxbind::New<GUILayoutEntry>(size.x, size.x, size.y, size.y, style, options));
        }
        return kDummyRect;
    }
    // A used event doesn't advance the cursor, so the controls after the one that consumed the
    // event need not match the tree.
    if (type == EventType::Used)
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}

// The same protocol for a size known in advance. Nothing is measured, so no content is needed.
Rect GUILayoutUtility::GetRect(float width, float height, Ref<GUIStyle> style, Options options)
{
    EnsureStatics();
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        current->topLevel->Add(Oxbind::New<GUILayoutEntry>(width, width, height, height, style, options));
        return kDummyRect;
    }
    if (type == EventType::Used)
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}

// Opens a nested group and returns it. Each call needs a matching EndLayoutGroup, or the entries
// that follow land in the wrong group.
Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutGroup(Ref<GUIStyle> style, Options options, Ref<System::Type> layoutType)
{
    EnsureStatics();
    const EventType type = CurrentType();
    Ref<GUILayoutGroup> group;
    // A used event takes a new group instead of reading the tree: GetRect no longer moves the
    // cursor then, so NextGroup could meet an entry of the wrong kind and throw.
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGUILayoutGroupInstanceOfType(layoutType);
        group->set_style(style);
        if (options != nullptr)
            group->ApplyOptions(options);
        // The group joins its parent before Enter makes it the open one; in the reverse order it
        // would be added to itself.
        current->topLevel->Add(group);
    }
    else
        group = NextGroup(current->topLevel);
    Enter(group);
    return group;
}

// Closes groups and areas alike, since both are opened through Enter. The root must stay at the
// bottom: popping it would leave nothing to peek at.
void GUILayoutUtility::EndLayoutGroup()
{
    EnsureStatics();
    current->layoutGroups->Pop();
    current->topLevel = Oxbind::Cast<GUILayoutGroup>(current->layoutGroups->Peek());
}

// An area goes into the list of free areas, not into the open group, so it takes no space among
// that group's children. Its own children still go through the shared stack, and EndLayoutGroup
// returns to the group that was open before.
Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutArea(Ref<GUIStyle> style, Ref<System::Type> layoutType)
{
    EnsureStatics();
    const EventType type = CurrentType();
    Ref<GUILayoutGroup> group;
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGUILayoutGroupInstanceOfType(layoutType);
        group->set_style(style);
        current->windows->Add(group);
    }
    else
        group = NextGroup(current->windows);
    Enter(group);
    return group;
}

// Turns the requested type into an empty group. The result has neither style nor options; the
// Begin calls set those.
Ref<GUILayoutGroup> GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Ref<System::Type> layoutType)
{
    // The two group classes of the GUI directly; other classes derived from the group by reflection.
    if (layoutType.Get() == Oxbind::TypeOf<GUILayoutGroup>().Get())
        return Oxbind::New<GUILayoutGroup>();
    if (layoutType.Get() == Oxbind::TypeOf<GUIScrollGroup>().Get())
        return Oxbind::New<GUIScrollGroup>();
    // A null type passes both comparisons above and is rejected here, before anything is called on
    // it.
    if (layoutType == nullptr || !Oxbind::TypeOf<GUILayoutGroup>()->IsAssignableFrom(layoutType))
        Oxbind::ThrowNew<System::ArgumentException>(String::New("LayoutType needs to be of type GUILayoutGroup"));
    // The empty type array asks for the constructor without parameters, which a derived group
    // class must offer to be usable here.
    Ref<System::Reflection::ConstructorInfo> constructor = layoutType->GetConstructor(Oxbind::Array<System::Type>::New(0));
    if (constructor == nullptr)
        Oxbind::ThrowNew<System::MissingMethodException>();
    return Oxbind::Cast<GUILayoutGroup>(constructor->Invoke(nullptr));
}

// One style object is shared by all callers. Stretching is switched off on every access, not just
// at creation, so a caller that turned it on doesn't affect the next.
Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
{
    if (s_SpaceStyle == nullptr)
        s_SpaceStyle = Oxbind::New<GUIStyle>();
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

// Places the selected tree at the end of a Layout event, then its free areas. The width must be
// final before CalcHeight runs, because wrapped text takes its height from it.
void GUILayoutUtility::Layout()
{
    EnsureStatics();
    Ref<GUILayoutGroup> top = current->topLevel;
    if (top->windowID == -1)
    {
        top->CalcWidth();
        // The root takes no more than its content asks for and no more than the screen has: on a
        // screen 800 wide, a maxWidth of 300 gives 300 and one of 1200 gives 800.
        top->SetHorizontal(0, std::min(float(Screen::get_width()), top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0, std::min(float(Screen::get_height()), top->maxHeight));
        LayoutFreeGroup(current->windows);
        return;
    }
    // A window's root is sized from its own limits or the window's rectangle, not from the screen.
    LayoutSingleGroup(top);
    LayoutFreeGroup(current->windows);
}

// Differs from Layout in that the root fills the screen's width and height whatever its maximum
// is: with a width of 800 and a maxWidth of 300 it still gets 800.
void GUILayoutUtility::LayoutFromEditorWindow()
{
    EnsureStatics();
    Ref<GUILayoutGroup> top = current->topLevel;
    top->CalcWidth();
    top->SetHorizontal(0, float(Screen::get_width()));
    top->CalcHeight();
    top->SetVertical(0, float(Screen::get_height()));
    LayoutFreeGroup(current->windows);
}

// Places each area on its own, so areas may overlap and don't influence one another. The cursor is
// reset at the end so that BeginLayoutArea in the next event starts with the first area.
void GUILayoutUtility::LayoutFreeGroup(Ref<GUILayoutGroup> toplevel)
{
    for (int32_t i = 0; i < toplevel->entries->get_Count(); ++i)
        LayoutSingleGroup(Oxbind::Cast<GUILayoutGroup>((*toplevel->entries)[i]));
    toplevel->ResetCursor();
}

// Sizes one free-standing group. Without isWindow, the limits and corner already stored in the
// group decide; with it, the window's current rectangle does.
void GUILayoutUtility::LayoutSingleGroup(Ref<GUILayoutGroup> g)
{
    if (!g->isWindow)
    {
        // The limits are saved before CalcWidth because it overwrites them with what the children
        // need. With saved limits 200 to 200 and content that asks for at most 120, the group
        // still becomes 200 wide.
        const float keepMinW = g->minWidth, keepMaxW = g->maxWidth;
        g->CalcWidth();
        g->SetHorizontal(g->rect.m_XMin, Clamp(g->maxWidth, keepMinW, keepMaxW));
        // The height limits are saved in the same way, again before the calculation that replaces
        // them.
        const float keepMinH = g->minHeight, keepMaxH = g->maxHeight;
        g->CalcHeight();
        g->SetVertical(g->rect.m_YMin, Clamp(g->maxHeight, keepMinH, keepMaxH));
        return;
    }
    g->CalcWidth();
    // For a window the calculated limits are the bounds and the current size is the value: a
    // window 150 wide whose content needs 180 to 400 grows to 180, while one 250 wide keeps its
    // width.
    const Rect r = Internal_GetWindowRect(g->windowID);
    g->SetHorizontal(r.m_XMin, Clamp(r.m_Width, g->minWidth, g->maxWidth));
    g->CalcHeight();
    g->SetVertical(r.m_YMin, Clamp(r.m_Height, g->minHeight, g->maxHeight));
    // Reports the placed rectangle back, so that the window itself takes the size the layout
    // settled on.
    Internal_MoveWindow(g->windowID, g->rect);
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    return ICalls::GUILayoutUtility_Internal_GetWindowRect(windowID);
}

// The rectangle arrives by value and its address is passed on, so the internal call works on this
// copy and can't change the caller's group.
void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    INTERNAL_CALL_Internal_MoveWindow(windowID, r);
}

void GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect& r)
{
    ICalls::GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(windowID, &r);
}

// ---- GUIUtility -----------------------------------------------------------------------------------

int32_t GUIUtility::s_SkinMode = 0;
// Set by BeginGUI and read by EndGUI to return to the script's own tree after windows have
// selected theirs.
int32_t GUIUtility::s_OriginalID = 0;

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return ICalls::GUIUtility_GetControlID(hint, focus);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, position);
}

// Takes the rectangle by reference because the internal call wants a pointer; the public overload
// supplies its own copy.
int32_t GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position)
{
    return ICalls::GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, &position);
}

Ref<System::Object> GUIUtility::GetStateObject(Ref<System::Type> t, int32_t controlID)
{
    return GUIStateObjects::GetStateObject(t, controlID);
}

int32_t GUIUtility::get_hotControl() { return Internal_GetHotControl(); }
void GUIUtility::set_hotControl(int32_t value) { Internal_SetHotControl(value); }
int32_t GUIUtility::Internal_GetHotControl() { return ICalls::GUIUtility_Internal_GetHotControl(); }
void GUIUtility::Internal_SetHotControl(int32_t value) { ICalls::GUIUtility_Internal_SetHotControl(value); }
Ref<String> GUIUtility::get_systemCopyBuffer() { return ICalls::GUIUtility_get_systemCopyBuffer(); }
void GUIUtility::set_systemCopyBuffer(Ref<String> value) { ICalls::GUIUtility_set_systemCopyBuffer(value.Get()); }
void GUIUtility::set_mouseUsed(bool value) { ICalls::GUIUtility_set_mouseUsed(value); }

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    return Internal_GetDefaultSkin(s_SkinMode);
}

Ref<GUISkin> GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    return ICalls::GUIUtility_Internal_GetDefaultSkin(skinMode);
}

void GUIUtility::Internal_ExitGUI()
{
    ICalls::GUIUtility_Internal_ExitGUI();
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return ICalls::GUIUtility_Internal_GetGUIDepth();
}

// Opens a pass; EndGUI closes it and relies on the instance id stored here.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    // Stored first because GetDefaultSkin reads it: a default skin requested from here on is the
    // one for this pass.
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    // The changed flag starts each pass as false, so a change from an earlier pass isn't carried
    // over.
    GUI::set_changed(false);
}

// In a Layout event, 1 sizes the root by its content up to the screen and 2 fills the screen; any
// other value places nothing.
void GUIUtility::EndGUI(int32_t layoutType)
{
    // The exit hook runs whatever the steps before it throw.
    struct ExitHook
    {
        ~ExitHook() { Internal_ExitGUI(); }
    } exit;
    // Placement has to come before SelectIDList below, because Layout works on whatever tree
    // `current` points at.
    if (Event::get_current()->get_type() == EventType::Layout)
    {
        if (layoutType == 1)
            GUILayoutUtility::Layout();
        else if (layoutType == 2)
            GUILayoutUtility::LayoutFromEditorWindow();
    }
    // Points `current` at the script's root again, whatever group or window was selected last.
    GUILayoutUtility::SelectIDList(s_OriginalID, false);
    GUIContent::ClearStaticCache();
}

// Returns true when the exception was only a request to leave the pass, and closes the pass in
// that case. For anything else it returns false without calling the exit hook, and the caller
// still has the exception to deal with.
bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    if (exception == nullptr)
        return false;
    // The request may arrive wrapped in another exception, so the inner one is checked too, but
    // one level deep only.
    if (!Oxbind::Is<ExitGUIException>(exception) && !Oxbind::Is<ExitGUIException>(exception->get_InnerException()))
        return false;
    Internal_ExitGUI();
    return true;
}

// A depth of 0 or less means that no GUI pass is running, so there is no event or tree to work
// with.
void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() <= 0)
        Oxbind::ThrowNew<System::ArgumentException>(String::New("You can only call GUI functions from inside OnGUI."));
}

// ---- GUIClip --------------------------------------------------------------------------------------

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    INTERNAL_CALL_Push(screenRect, scrollOffset, renderOffset, resetOffset);
}

// The references point at Push's own parameters, which live until the internal call returns.
void GUIClip::INTERNAL_CALL_Push(Rect& screenRect, Vector2& scrollOffset, Vector2& renderOffset, bool resetOffset)
{
    ICalls::GUIClip_INTERNAL_CALL_Push(&screenRect, &scrollOffset, &renderOffset, resetOffset);
}

void GUIClip::Pop()
{
    ICalls::GUIClip_Pop();
}
} // namespace QuarnEngine

// ---- Records --------------------------------------------------------------------------------------

using namespace QuarnEngine;

// The names given here are what reflection sees, so they must match the enum's own spelling.
OXBIND_DEFINE_ENUM(QuarnEngine, FocusType)
{
    c.Value("Native", FocusType::Native);
    c.Value("Keyboard", FocusType::Keyboard);
    c.Value("Passive", FocusType::Passive);
}

OXBIND_DEFINE_CLASS(QuarnEngine, LayoutCache)
void QuarnEngine::LayoutCache::Bind(ClassBuilder<LayoutCache>& c)
{
    c.Field("topLevel", &LayoutCache::topLevel, Access::Internal);
    c.Field("layoutGroups", &LayoutCache::layoutGroups, Access::Internal);
    c.Field("windows", &LayoutCache::windows, Access::Internal);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUILayoutUtility)
void QuarnEngine::GUILayoutUtility::Bind(ClassBuilder<GUILayoutUtility>& c)
{
    c.StaticField("storedLayouts", &GUILayoutUtility::storedLayouts, Access::Private);
    c.StaticField("storedWindows", &GUILayoutUtility::storedWindows, Access::Private);
    c.StaticField("current", &GUILayoutUtility::current, Access::Internal);
    c.StaticField("kDummyRect", &GUILayoutUtility::kDummyRect, Access::Private);
    c.StaticField("s_SpaceStyle", &GUILayoutUtility::s_SpaceStyle, Access::Private);
    // Overloads share one record name, so the signature is spelled out to tell the compiler which
    // function's address is meant.
    c.Method("GetRect", Oxbind::Overload<Rect(Ref<GUIContent>, Ref<GUIStyle>, Options)>(&GUILayoutUtility::GetRect));
    c.Method("GetRect", Oxbind::Overload<Rect(float, float, Ref<GUIStyle>, Options)>(&GUILayoutUtility::GetRect));
    c.Method("EndGroup", &GUILayoutUtility::EndGroup);
    c.Method("SelectIDList", &GUILayoutUtility::SelectIDList, Access::Internal);
    c.Method("Begin", &GUILayoutUtility::Begin, Access::Internal);
    c.Method("BeginWindow", &GUILayoutUtility::BeginWindow, Access::Internal);
    c.Method("Layout", &GUILayoutUtility::Layout, Access::Internal);
    c.Method("LayoutFromEditorWindow", &GUILayoutUtility::LayoutFromEditorWindow, Access::Internal);
    c.Method("LayoutFreeGroup", &GUILayoutUtility::LayoutFreeGroup, Access::Internal);
    c.Method("BeginLayoutGroup", &GUILayoutUtility::BeginLayoutGroup, Access::Internal);
    c.Method("EndLayoutGroup", &GUILayoutUtility::EndLayoutGroup, Access::Internal);
    c.Method("BeginLayoutArea", &GUILayoutUtility::BeginLayoutArea, Access::Internal);
    c.Method("CreateGUILayoutGroupInstanceOfType", &GUILayoutUtility::CreateGUILayoutGroupInstanceOfType, Access::Internal);
    c.Property("spaceStyle", &GUILayoutUtility::get_spaceStyle, Access::Internal);
    // The attribute marks the methods that go straight to an internal call. Internal_MoveWindow
    // lacks it because it goes through a helper that passes the rectangle by address.
    c.Method("Internal_GetWindowRect", &GUILayoutUtility::Internal_GetWindowRect, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_MoveWindow", &GUILayoutUtility::Internal_MoveWindow, Access::Private);
    c.Method("INTERNAL_CALL_Internal_MoveWindow", &GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow, Access::Private)
        .Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, ExitGUIException)
void QuarnEngine::ExitGUIException::Bind(ClassBuilder<ExitGUIException>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIUtility)
void QuarnEngine::GUIUtility::Bind(ClassBuilder<GUIUtility>& c)
{
    c.StaticField("s_SkinMode", &GUIUtility::s_SkinMode, Access::Internal);
    c.StaticField("s_OriginalID", &GUIUtility::s_OriginalID, Access::Internal);
    // Only this overload is marked, since the one with a rectangle goes through
    // INTERNAL_CALL_Internal_GetNextControlID2.
    c.Method("GetControlID", Oxbind::Overload<int32_t(int32_t, FocusType)>(&GUIUtility::GetControlID)).Attribute<WrapperlessIcall>();
    c.Method("GetControlID", Oxbind::Overload<int32_t(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID));
    c.Method("GetStateObject", &GUIUtility::GetStateObject);
    c.Property("hotControl", &GUIUtility::get_hotControl, &GUIUtility::set_hotControl);
    c.Property("systemCopyBuffer", &GUIUtility::get_systemCopyBuffer, &GUIUtility::set_systemCopyBuffer)
        .AccessorAttribute<WrapperlessIcall>();
    c.Method("GetDefaultSkin", &GUIUtility::GetDefaultSkin, Access::Internal);
    c.Method("BeginGUI", &GUIUtility::BeginGUI, Access::Internal);
    c.Method("EndGUI", &GUIUtility::EndGUI, Access::Internal);
    c.Method("EndGUIFromException", &GUIUtility::EndGUIFromException, Access::Internal);
    c.Method("CheckOnGUI", &GUIUtility::CheckOnGUI, Access::Internal);
    c.Method("set_mouseUsed", &GUIUtility::set_mouseUsed, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Internal_GetNextControlID2", &GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_GetHotControl", &GUIUtility::Internal_GetHotControl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_SetHotControl", &GUIUtility::Internal_SetHotControl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetDefaultSkin", &GUIUtility::Internal_GetDefaultSkin, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_ExitGUI", &GUIUtility::Internal_ExitGUI, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetGUIDepth", &GUIUtility::Internal_GetGUIDepth, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIClip)
void QuarnEngine::GUIClip::Bind(ClassBuilder<GUIClip>& c)
{
    c.Method("Push", &GUIClip::Push, Access::Internal);
    // Pop carries the attribute and Push doesn't, because Push first hands its copies to
    // INTERNAL_CALL_Push by reference.
    c.Method("Pop", &GUIClip::Pop, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Push", &GUIClip::INTERNAL_CALL_Push, Access::Private).Attribute<WrapperlessIcall>();
}
