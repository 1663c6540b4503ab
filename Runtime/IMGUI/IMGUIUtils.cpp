/*
 * Decides which events a control may react to and builds the native button and label on that. A
 * button goes through GetEventTypeForControl, which falls back to GetEventType while no control is
 * hot. Hot control, keyboard focus and the event's type are shared state: a control claims an
 * event by setting its type to kUsed, which later controls then see.
 */
#include "Runtime/IMGUI/IMGUIUtils.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputEvent.h"

namespace IMGUI
{
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ITextFont* font, int anchor, bool wordWrap,
                                 bool richText, ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition)
{
    // Stays zero without word wrap, and then the image settings play no part, not even for
    // image-only content.
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        Texture* image = content.m_Image;
        if (imagePosition == kImageLeft && image != nullptr)
        {
            const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
            // Fits the image inside the rectangle without ever enlarging it. A 64 by 32 image in a
            // 100 by 16 rectangle gives min(0.5, 1.56) = 0.5, so it takes 32 and the text wraps at
            // 68.
            float k = std::min(rect.height / ih, rect.width / iw);
            k = k < 0.0f ? 0.0f : std::min(k, 1.0f);
            wrapWidth -= std::floor(iw * k + 0.5f);
        }
    }
    return &TextMeshGenerator2::Get(content.m_Text, font, anchor, 3, wrapWidth, 16.0f, 1.0f, richText, true, color, fontSize,
                                    fontStyle);
}
} // namespace IMGUI

namespace IMGUI
{
namespace
{
bool Contains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// A range check, so it depends on the order of the event type values.
bool IsMouseEvent(int type)
{
    return type >= InputEvent::kMouseDown && type <= InputEvent::kMouseDrag;
}
} // namespace

int GetEventType(GUIState& state, const InputEvent& event)
{
    const int type = event.type;
    if (state.IsEnabled())
    {
        const bool pressOrDrop = type == InputEvent::kMouseDown || type == InputEvent::kMouseUp ||
                                 type == InputEvent::kDragUpdated || type == InputEvent::kDragPerform;
        return pressOrDrop && state.m_ClipState.GetMouseInsideClip() == 0 ? int(InputEvent::kIgnore) : type;
    }
    return type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed ? type
                                                                                                    : int(InputEvent::kIgnore);
}

// While a control is hot it keeps getting mouse events outside the clip, and others do not: if 5
// is hot, a release out there reaches 5 and is kIgnore for 6. Keys and wheel also pass for the
// keyboard control. Types not tested here pass unchanged, even with the GUI disabled.
int GetEventTypeForControl(GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.m_ControlRegistry->m_HotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const int type = event.type;
    const bool outside = state.m_ClipState.GetMouseInsideClip() == 0;
    if (type == InputEvent::kKeyDown || type == InputEvent::kKeyUp || type == InputEvent::kScrollWheel)
    {
        if (!state.IsEnabled())
            return InputEvent::kIgnore;
        if (outside && controlID != hot && controlID != state.m_MultiFrameGUIState.m_KeyboardControl)
            return InputEvent::kIgnore;
        return type;
    }
    if (IsMouseEvent(type))
    {
        if (!state.IsEnabled())
            return InputEvent::kIgnore;
        return outside && controlID != hot ? int(InputEvent::kIgnore) : type;
    }
    return type;
}

// A click takes two events: the press makes the control hot, and the release counts only for the
// control that is hot. The caller has to pass the same id for both.
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int controlID)
{
    InputEvent& event = *state.m_CurrentEvent;
    GUIControlRegistry& registry = *state.m_ControlRegistry;
    switch (GetEventTypeForControl(state, event, controlID))
    {
    case InputEvent::kMouseDown:
        if (Contains(rect, event.mousePosition))
        {
            registry.m_HotControl = controlID;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (registry.m_HotControl != controlID)
            return false;
        // Let go before the position is tested, so a release outside cancels the click without
        // leaving the button hot.
        registry.m_HotControl = 0;
        event.type = InputEvent::kUsed;
        if (!Contains(rect, event.mousePosition))
            return false;
        state.m_OnGUIState.m_Changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        if (registry.m_HotControl == controlID)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        if (event.character == ' ' && state.m_MultiFrameGUIState.m_KeyboardControl == controlID)
        {
            event.type = InputEvent::kUsed;
            state.m_OnGUIState.m_Changed = 1;
            return true;
        }
        return false;
    case InputEvent::kRepaint:
        style.Draw(state, rect, content, controlID, false);
        return false;
    default:
        return false;
    }
}

bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    // Takes an id on every call, whatever the event, so that the controls after it keep their
    // place in the sequence.
    const int id = state.GetControlID(kButtonHint, kNativeFocus, rect);
    return GUIButton(state, rect, content, style, id);
}

void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    InputEvent& event = *state.m_CurrentEvent;
    if (event.type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    // The mouse has to be in the visible part as well, or a label scrolled out of view could still
    // show its tooltip.
    if (content.m_Tooltip.length != 0 && Contains(rect, event.mousePosition) &&
        Contains(state.m_ClipState.GetVisibleRect(), event.mousePosition))
        state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
}
} // namespace IMGUI
