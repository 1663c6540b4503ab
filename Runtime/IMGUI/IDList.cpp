/*
 * Hands out control ids by moving a cursor through stored hint and id pairs, and notes the
 * neighbors of the focused control on the way. BeginOnGUI has to run before each pass over the
 * controls; it resets the cursor and the Tab results but keeps the pairs, which is what makes ids
 * last.
 */
#include "Runtime/IMGUI/IDList.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

void IDList::BeginOnGUI()
{
    m_Idx = 0;
    m_TabControlSearchStatus = kLookingForFocused;
    m_FirstKeyboardControl = m_LastKeyboardControl = m_PreviousKeyboardControl = m_NextKeyboardControl = -1;
    m_HasKeyboardControl = false;
}

// With hints 5, 7, 9 stored, asking for 7 first skips 5 and moves the cursor to 9. Asking for 5
// then finds nothing ahead and appends a new id.
int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard)
{
    // The scan skips entries of controls that are missing this time; a new hint goes to the end,
    // so every later control of this call gets a new id too.
    for (int i = m_Idx; i < int(m_IDs.size()); ++i)
    {
        if (m_IDs[i].hint == hint && m_IDs[i].id != 0)
        {
            m_Idx = i + 1;
            return m_IDs[i].id;
        }
    }
    const int id = state.m_ControlRegistry->m_NextControlID++;
    m_IDs.push_back(ID{hint, id, isKeyboard, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
    m_Idx = int(m_IDs.size());
    return id;
}

int IDList::GetNext(GUIState& state, int hint, int focusType)
{
    return GetNextImpl(state, hint, focusType, nullptr);
}

int IDList::GetNext(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    return GetNextImpl(state, hint, focusType, &rect);
}

int IDList::GetNextImpl(GUIState& state, int hint, int focusType, const Rectf* rect)
{
    const int type = state.m_CurrentEvent->type;
    // A used event takes no id and leaves the cursor alone.
    if (type == InputEvent::kUsed)
        return -1;

    const bool isKeyboard = IsKeyboardFocusable(focusType);
    const int id = CalculateNextFromHintList(state, hint, isKeyboard);

    // With controls 1, 2, 3 and 2 focused, this gives first 1, previous 1, next 3, last 3.
    if (type == InputEvent::kKeyDown && state.m_OnGUIState.m_Enabled == 1 && isKeyboard)
    {
        if (m_TabControlSearchStatus == kFocusedSeen)
        {
            m_NextKeyboardControl = id;
            m_TabControlSearchStatus = kNextFound;
        }
        else if (m_TabControlSearchStatus == kLookingForFocused)
        {
            if (m_FirstKeyboardControl == -1)
                m_FirstKeyboardControl = id;
            if (id == state.m_MultiFrameGUIState.m_KeyboardControl)
            {
                m_TabControlSearchStatus = kFocusedSeen;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyboardControl = id;
        }
        m_LastKeyboardControl = id;
    }

    // Whether matched or appended, the entry just returned lies one before the cursor.
    if (rect != nullptr && isKeyboard && type != InputEvent::kLayout && m_Idx > 0)
        m_IDs[m_Idx - 1].rect = *rect;
    return id;
}
