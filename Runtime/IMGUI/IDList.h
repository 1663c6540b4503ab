#pragma once
// One script's control ids: matched by hint in call order, so a control keeps its id from event to
// event while the sequence of controls stays. During key-down events the list also records which
// keyboard-focusable controls come around the focused one, for Tab and Shift-Tab.

#include <vector>

#include "Runtime/Math/Rect.h"

struct GUIState;

class IDList
{
public:
    struct ID
    {
        int hint;
        int id;
        bool isKeyboard;
        Rectf rect;
    };

    enum TabSearch { kLookingForFocused = 1, kFocusedSeen = 2, kNextFound = 3 };

    void BeginOnGUI();
    int GetNext(GUIState& state, int hint, int focusType);
    int GetNext(GUIState& state, int hint, int focusType, const Rectf& rect);

    int GetFirstKeyboardControl() const { return m_FirstKeyboardControl; }
    int GetLastKeyboardControl() const { return m_LastKeyboardControl; }
    int GetPreviousKeyboardControl() const { return m_PreviousKeyboardControl; }
    int GetNextKeyboardControl() const { return m_NextKeyboardControl; }
    bool HasKeyboardControl() const { return m_HasKeyboardControl; }
    const std::vector<ID>& GetIDs() const { return m_IDs; }

private:
    int CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard);
    int GetNextImpl(GUIState& state, int hint, int focusType, const Rectf* rect);

    int m_TabControlSearchStatus = kLookingForFocused;
    int m_FirstKeyboardControl = -1;
    int m_LastKeyboardControl = -1;
    int m_PreviousKeyboardControl = -1;
    int m_NextKeyboardControl = -1;
    bool m_HasKeyboardControl = false;
    std::vector<ID> m_IDs;
    int m_Idx = 0;
};

// Keyboard and any value from 3 up take keyboard focus; Native and Passive do not.
inline bool IsKeyboardFocusable(int focusType)
{
    return focusType == 1 || focusType >= 3;
}
