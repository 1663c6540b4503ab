// GUI.BeginScrollView and EndScrollView: a clip group scrolled by its scrollbars and the wheel, the
// wheel's position handed back through the view's state at its next BeginScrollView.
#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::ClassBuilder;

namespace QuarnEngine
{
// Holds the states of the views that are open at the moment, the innermost on top.
Ref<QuarnEngineInternal::GenericStack> GUI::s_ScrollViewStates;

namespace
{
// Makes the stack on first use. Views can nest, so the state pushed last belongs to the next
// EndScrollView.
Ref<QuarnEngineInternal::GenericStack> States()
{
    if (GUI::s_ScrollViewStates == nullptr)
        GUI::s_ScrollViewStates = Oxbind::New<QuarnEngineInternal::GenericStack>();
    return GUI::s_ScrollViewStates;
}

// The ids a scroller takes, for the events that show none.
void SkipScrollerIDs()
{
    // One slider id and two repeat-button ids stand for one scroller. Ids depend on the order of
    // the requests, so leaving these out would shift the ids of the controls that follow the view
    // from one event to the next.
    GUIUtility::GetControlID(GUI::sliderHash, FocusType::Passive);
    GUIUtility::GetControlID(GUI::repeatButtonHash, FocusType::Passive);
    GUIUtility::GetControlID(GUI::repeatButtonHash, FocusType::Passive);
}
} // namespace

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                             Ref<GUIStyle> background)
{
    GUIUtility::CheckOnGUI();
    // The id is taken before the event type is looked at, because the view's state is found again
    // through it.
    const int32_t id = GUIUtility::GetControlID(scrollviewHash, FocusType::Passive);
    Ref<ScrollViewState> state =
        Oxbind::Cast<ScrollViewState>(GUIUtility::GetStateObject(Oxbind::TypeOf<ScrollViewState>(), id));
    // A wheel move left by EndScrollView overrides the caller's value once. Clearing the flag lets
    // the caller's value count again.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    // Stored before the scrollbars can change the local value, so the wheel in EndScrollView
    // starts from the position the view was entered with.
    state->scrollPosition = scrollPosition;
    state->visibleRect = state->viewRect = viewRect;
    state->visibleRect.set_width(position.get_width());
    state->visibleRect.set_height(position.get_height());
    // Pushed whatever the event type, Used included, because EndScrollView pops without looking at
    // the type.
    States()->Push(state);
    Rect clip = position;
    Ref<Event> current = Event::get_current();
    const EventType type = current->get_type();
    if (type == EventType::Layout)
    {
        // No scrollbar runs during Layout, but the ids of both directions are still taken.
        SkipScrollerIDs();
        SkipScrollerIDs();
    }
    else if (type != EventType::Used)
    {
        bool needsHorizontal = alwaysShowHorizontal;
        bool needsVertical = alwaysShowVertical;
        // Called from two places below. It takes the bar and its margin off the clip: with a fixed
        // height of 15 and a top margin of 1, a clip 100 high becomes 84 high.
        auto showHorizontal = [&] {
            const float bar = horizontalScrollbar->get_fixedHeight() + float(horizontalScrollbar->get_margin()->get_top());
            state->visibleRect.set_height(position.get_height() - horizontalScrollbar->get_fixedHeight() +
                                          float(horizontalScrollbar->get_margin()->get_top()));
            clip.set_height(clip.get_height() - bar);
            needsHorizontal = true;
        };
        if (needsHorizontal || viewRect.get_width() > clip.get_width())
            showHorizontal();
        // The clip may already be shorter by the horizontal bar, so content that fitted the full
        // height can need a vertical bar now.
        if (needsVertical || viewRect.get_height() > clip.get_height())
        {
            const float bar = verticalScrollbar->get_fixedWidth() + float(verticalScrollbar->get_margin()->get_left());
            state->visibleRect.set_width(position.get_width() - verticalScrollbar->get_fixedWidth() +
                                         float(verticalScrollbar->get_margin()->get_left()));
            clip.set_width(clip.get_width() - bar);
            needsVertical = true;
            // The vertical bar may have taken room the content needed. With a clip 100 wide,
            // content 95 wide and 16 for the bar, 95 fits at first but not in the remaining 84, so
            // the horizontal bar is added as well.
            if (!needsHorizontal && viewRect.get_width() > clip.get_width())
                showHorizontal();
        }
        Ref<GUIStyle> none = GUIStyle::get_none();
        if (type == EventType::Repaint && background != none)
            background->Draw(position, position.Contains(current->get_mousePosition()), false,
                             needsHorizontal && needsVertical, false);
        if (needsHorizontal && horizontalScrollbar != none)
        {
            // The bar is as wide as the narrowed clip, which leaves the corner free when both bars
            // show.
            scrollPosition.x = HorizontalScrollbar(
                Rect(position.get_x(), position.get_yMax() - horizontalScrollbar->get_fixedHeight(), clip.get_width(),
                     horizontalScrollbar->get_fixedHeight()),
                scrollPosition.x, clip.get_width(), 0, viewRect.get_width(), horizontalScrollbar);
        }
        else
        {
            SkipScrollerIDs();
            // With a real style the content fits, so the position goes back to 0. With the none
            // style there is no bar but the content may still be scrolled: 300 wide in a view of
            // 200 gives 0 to 100, and narrower content gives 0.
            scrollPosition.x = horizontalScrollbar != none
                                   ? 0.0f
                                   : Mathf::Clamp(scrollPosition.x, 0.0f,
                                                  std::fmax(0.0f, viewRect.get_width() - position.get_width()));
        }
        if (needsVertical && verticalScrollbar != none)
        {
            scrollPosition.y = VerticalScrollbar(
                Rect(clip.get_xMax() + float(verticalScrollbar->get_margin()->get_left()), clip.get_y(),
                     verticalScrollbar->get_fixedWidth(), clip.get_height()),
                scrollPosition.y, clip.get_height(), 0, viewRect.get_height(), verticalScrollbar);
        }
        else
        {
            SkipScrollerIDs();
            scrollPosition.y = verticalScrollbar != none
                                   ? 0.0f
                                   : Mathf::Clamp(scrollPosition.y, 0.0f,
                                                  std::fmax(0.0f, viewRect.get_height() - position.get_height()));
        }
    }
    // The offset moves the scrolled point of the content to the clip's corner, rounded to whole
    // units: a position of 30.4 with a view rectangle starting at 10 gives -40. The caller still
    // gets the unrounded 30.4 back.
    GUIClip::Push(clip,
                  Vector2(std::round(-scrollPosition.x - viewRect.get_x()), std::round(-scrollPosition.y - viewRect.get_y())),
                  Vector2(0, 0), false);
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    Ref<ScrollViewState> state = Oxbind::Cast<ScrollViewState>(States()->Peek());
    GUIUtility::CheckOnGUI();
    // The clip goes before the mouse test, since the stored position is in the coordinates outside
    // the group.
    GUIClip::Pop();
    States()->Pop();
    Ref<Event> current = Event::get_current();
    if (handleScrollWheel && current->get_type() == EventType::ScrollWheel &&
        state->position.Contains(current->get_mousePosition()))
    {
        const Vector2 delta = current->get_delta();
        // One unit of wheel delta moves 20 units. From 50, a delta of 3 asks for 110; content 400
        // high with 300 visible stops it at 100.
        state->scrollPosition.x = Mathf::Clamp(state->scrollPosition.x + 20.0f * delta.x, 0.0f,
                                               state->viewRect.get_width() - state->visibleRect.get_width());
        state->scrollPosition.y = Mathf::Clamp(state->scrollPosition.y + 20.0f * delta.y, 0.0f,
                                               state->viewRect.get_height() - state->visibleRect.get_height());
        state->apply = true;
        // Marks the wheel as taken, so that an enclosing view ending later does not scroll too.
        current->Use();
    }
}
} // namespace QuarnEngine

OXBIND_DEFINE_CLASS(QuarnEngine, ScrollViewState)
void QuarnEngine::ScrollViewState::Bind(ClassBuilder<ScrollViewState>& c)
{
    c.Field("position", &ScrollViewState::position);
    c.Field("visibleRect", &ScrollViewState::visibleRect);
    c.Field("viewRect", &ScrollViewState::viewRect);
    c.Field("scrollPosition", &ScrollViewState::scrollPosition);
    c.Field("apply", &ScrollViewState::apply);
}
