#pragma once
// The GUI's window state as far as the GUI state needs it: the window being declared and the
// release of the windows' script objects. A stand-in until the windows themselves come (issue 138).

struct GUIWindow
{
    int m_ID = 0;
};

class GUIWindowState
{
public:
    GUIWindow* m_CurrentWindow = nullptr;
    // Lets go of the windows' script objects at the end of every event.
    void ReleaseScriptingObjects() {}
};
