#pragma once
// A native OnGUI participant for the GUI manager's tests and benchmarks: its OnGUI is a function,
// run inside the clip and GUI state as a script component's is; it records the event types it saw.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"

namespace QuarnTest
{
class NativeGUIParticipant
{
public:
    explicit NativeGUIParticipant(std::string name, bool usesLayout = true)
        : m_Node(this, &Functions()), m_Name(std::move(name)), m_UsesLayout(usesLayout)
    {
    }
    NativeGUIParticipant(const NativeGUIParticipant&) = delete;
    NativeGUIParticipant& operator=(const NativeGUIParticipant&) = delete;

    GUIParticipantNode& Node() { return m_Node; }
    const GUIObjectWrapper& Wrapper() const { return m_Node.GetWrapper(); }
    const std::string& Name() const { return m_Name; }

    // Runs inside the participant's OnGUI; the state's m_Depth may be set from it.
    std::function<void(GUIState&)> onGUI;
    int depth = 1;
    bool recording = true;
    // "name:type" per call, shared between participants to show the order.
    std::vector<std::string>* log = nullptr;
    ObjectGUIState objectState;

private:
    static bool DoGUI(void* object, int layoutType, int)
    {
        NativeGUIParticipant& self = *static_cast<NativeGUIParticipant*>(object);
        GUIState& state = GetGUIState();
        state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
        state.BeginOnGUI(self.objectState);
        state.m_OnGUIState.m_Depth = self.depth;
        if (self.log != nullptr && self.recording)
            self.log->push_back(self.m_Name + ":" + std::to_string(state.m_CurrentEvent->type) + (layoutType != 0 ? "" : "*"));
        if (self.onGUI)
            self.onGUI(state);
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        return state.m_CurrentEvent->type == InputEvent::kUsed;
    }
    static ObjectGUIState& GetState(void* object) { return static_cast<NativeGUIParticipant*>(object)->objectState; }
    static bool UsesLayout(void* object) { return static_cast<NativeGUIParticipant*>(object)->m_UsesLayout; }
    static const GUIParticipantFunctions& Functions()
    {
        static const GUIParticipantFunctions functions = [] {
            GUIParticipantFunctions f;
            f.doGUI = &DoGUI;
            f.getObjectGUIState = &GetState;
            f.usesLayout = &UsesLayout;
            return f;
        }();
        return functions;
    }

    GUIParticipantNode m_Node;
    std::string m_Name;
    bool m_UsesLayout;
};
} // namespace QuarnTest
