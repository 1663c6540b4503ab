// The GUI manager's start and end, a source of their own: programs that record these calls in
// place of the real ones still link the rest of the GUI.
#include "Runtime/IMGUI/GUIManager.h"

extern GUIManager* g_GUIManager;
void RegisterMonoBehaviourGUIFunctions();

void InitGUIManager()
{
    InitGUIState();
    RegisterMonoBehaviourGUIFunctions();
    if (g_GUIManager == nullptr)
        g_GUIManager = new GUIManager();
}

void CleanupGUIManager()
{
    delete g_GUIManager;
    g_GUIManager = nullptr;
    CleanupGUIState();
}
