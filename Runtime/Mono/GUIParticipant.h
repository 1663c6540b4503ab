#pragma once
// An entry of the GUI manager's list of OnGUI participants: the object and the functions the
// manager calls on it. Script components hold one; native code (tools, tests) may too. The GUI
// module fills the script components' functions and the registration when its manager starts, so
// the scripting back end never calls into the GUI library itself.

#include "Runtime/Utilities/LinkedList.h"

struct ObjectGUIState;
class MonoBehaviour;

struct GUIParticipantFunctions
{
    // Runs the participant's OnGUI for the current event; true when the event was used.
    bool (*doGUI)(void* object, int layoutType, int skinMode) = nullptr;
    // The participant's control ids, made on first use.
    ObjectGUIState& (*getObjectGUIState)(void* object) = nullptr;
    // Whether the participant takes part in the automatic layout pass.
    bool (*usesLayout)(void* object) = nullptr;
};

struct GUIObjectWrapper
{
    void* object = nullptr;
    const GUIParticipantFunctions* functions = nullptr;

    bool DoGUI(int layoutType, int skinMode) const { return functions->doGUI(object, layoutType, skinMode); }
    ObjectGUIState& GetObjectGUIState() const { return functions->getObjectGUIState(object); }
    bool UsesLayout() const { return functions->usesLayout(object); }
};

class GUIParticipantNode : public ListNode<GUIParticipantNode>
{
public:
    GUIParticipantNode(void* object, const GUIParticipantFunctions* functions) : ListNode(this)
    {
        m_Wrapper.object = object;
        m_Wrapper.functions = functions;
    }
    const GUIObjectWrapper& GetWrapper() const { return m_Wrapper; }

private:
    GUIObjectWrapper m_Wrapper;
};

// The script components' functions; empty until the GUI manager starts.
extern GUIParticipantFunctions g_MonoBehaviourGUIFunctions;
// Set while a GUI manager exists: links a node into its list.
extern void (*g_AddGUIParticipant)(GUIParticipantNode& node);
// Frees a script component's ObjectGUIState (set with the functions above).
extern void (*g_DestroyObjectGUIState)(ObjectGUIState* state);
