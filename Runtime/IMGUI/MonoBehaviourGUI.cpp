// The script component's side of the GUI pass (members of MonoBehaviour that need the GUI state),
// and the functions through which the GUI manager reaches script components.
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = new ObjectGUIState();
    return *m_GUIState;
}

bool MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    ScriptingObject* instance = GetCachedScriptingObject();
    if (instance == nullptr || !HasMethod(MonoScriptCache::kGUI))
        return false;
    if (!m_StartCalled)
    {
        Start();
        // Start may have destroyed this component: only the instance, which this call holds, can
        // tell, and the component is read only once it says the component lives.
        if (Scripting::GetCachedPtrFromScriptingWrapper(instance) == nullptr || !HasMethod(MonoScriptCache::kGUI))
            return false;
    }

    GUIState& state = GetGUIState();
    state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
    state.BeginOnGUI(GetObjectGUIState());
    ScriptingManager& manager = GetScriptingManager();
    const int instanceID = GetInstanceID();
    // An engine assembly without the managed GUI has neither call.
    const ScriptingMethodOxbind beginGUI = manager.GetCommonClasses().guiUtility_BeginGUI;
    const ScriptingMethodOxbind endGUI = manager.GetCommonClasses().guiUtility_EndGUI;
    if (!beginGUI.IsNull())
    {
        ScriptingInvocation begin(beginGUI);
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(layoutType);
        begin.Invoke();
    }

    ScriptingInvocationNoArgs onGUI(m_MethodTable[MonoScriptCache::kGUI]);
    onGUI.target = instance;
    onGUI.logExceptions = false;
    onGUI.logContextInstanceID = instanceID;
    ScriptingException* exception = nullptr;
    onGUI.Invoke(&exception);

    if (exception == nullptr)
    {
        if (!endGUI.IsNull())
        {
            ScriptingInvocation end(endGUI);
            end.AddInt(layoutType);
            end.Invoke();
        }
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        return state.m_CurrentEvent->type == InputEvent::kUsed;
    }

    ScriptingInvocation fromException(kEngineAssemblyName, "QuarnEngine", "GUIUtility", "EndGUIFromException");
    // An exception object is a script object at the same address (single inheritance).
    fromException.AddObject(reinterpret_cast<ScriptingObject*>(exception));
    const bool handled = !fromException.method.IsNull() && fromException.Invoke<bool>();
    state.m_ClipState.EndThroughException();
    state.EndOnGUI();
    if (handled)
        return state.m_CurrentEvent->type == InputEvent::kUsed;
    Scripting::LogException(exception, instanceID, std::string());
    return false;
}

namespace
{
bool MonoBehaviourDoGUI(void* object, int layoutType, int skinMode)
{
    return static_cast<MonoBehaviour*>(object)->DoGUI(layoutType, skinMode);
}

ObjectGUIState& MonoBehaviourGetObjectGUIState(void* object)
{
    return static_cast<MonoBehaviour*>(object)->GetObjectGUIState();
}

bool MonoBehaviourUsesLayout(void* object)
{
    return static_cast<MonoBehaviour*>(object)->GetUseGUILayout();
}

void AddToGUIManager(GUIParticipantNode& node)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->AddGUIScript(node);
}

void DestroyObjectGUIState(ObjectGUIState* state)
{
    delete state;
}
} // namespace

void RegisterMonoBehaviourGUIFunctions();
void RegisterMonoBehaviourGUIFunctions()
{
    g_MonoBehaviourGUIFunctions.doGUI = &MonoBehaviourDoGUI;
    g_MonoBehaviourGUIFunctions.getObjectGUIState = &MonoBehaviourGetObjectGUIState;
    g_MonoBehaviourGUIFunctions.usesLayout = &MonoBehaviourUsesLayout;
    g_AddGUIParticipant = &AddToGUIManager;
    g_DestroyObjectGUIState = &DestroyObjectGUIState;
}
