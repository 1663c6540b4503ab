#pragma once

// The script component: binds a component (or, as a scriptable object, a free-standing engine
// object) to an instance of a script class and turns the component life cycle into the script's
// messages. It joins the update lists only for the update messages its class declares; every call
// is an index into the class's shared method table (MonoScriptCache).

#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/GUIParticipant.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoScriptCache;
class Coroutine;
class Camera;
class RenderTexture;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}
struct MessageData;

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    char const* GetName() const override;
    void SetName(char const* name) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    // The engine fields, then (with a managed instance) the script's own fields.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // The Behaviour fields, "m_Script" and "m_Name"; answers the script reference as transferred
    // (m_Script itself is left alone).
    template<class TransferFunction> PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);
    int CalculateSupportedMessages() override;
    // Runs OnDisable and OnDestroy; a second call (a destroy from OnDestroy) only reports.
    void WillDestroyComponent() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Binding ----------------------------------------------------------------------------------
    // `instance`, when given, is an existing script object to adopt instead of making one.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObject* instance = nullptr);
    void SetClass(ScriptingClass* klass, ScriptingObject* instance = nullptr);
    void SetScriptingDataFrom(const MonoBehaviour& other);
    void RebuildMonoInstanceFromScriptChange(ScriptingClass* klass, ScriptingObject* instance);
    void RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);
    void SetupScriptingCache(ScriptingClass* klass, MonoScript* script);
    void ReleaseMonoInstance();
    void DoScriptRebuildWarning();

    // ---- Queries ----------------------------------------------------------------------------------
    ScriptingClass* GetClass() const;
    int GetScriptType() const;
    MonoScript* GetScript() const;
    PPtr<MonoScript> GetScriptPPtr() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    bool IsDestroying() const { return m_DestroyInProgress; }
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStartCalled() const { return m_StartCalled; }
    // The managed instance still points at this component (a script may destroy its own component).
    bool IsScriptInstanceAlive() const;
    ScriptingObject* GetInstance() const { return GetCachedScriptingObject(); }
    // The table's method of a slot (null without instance).
    ScriptingMethodOxbind GetMethod(int slot) const;

    // ---- Calls ------------------------------------------------------------------------------------
    // No activity check; true when no exception was raised.
    bool CallMethodInactive(ScriptingMethodOxbind method);
    // A parameterless method by name; false when there is none.
    bool CallMethodInactive(const char* name);
    ScriptingMethodOxbind FindMethod(const char* name);
    // None or one argument; the exception is handed back, not logged.
    ScriptingObject* InvokeMethodOrCoroutineChecked(ScriptingMethodOxbind method, ScriptingObject* argument,
                                                    ScriptingException** exception);
    // Logs an exception; a returned enumerator runs as a coroutine.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodOxbind method, ScriptingObject* argument);
    void CallAwake();
    void InvokeOnRenderObject();
    // ---- Immediate-mode GUI (defined by the GUI module, MonoBehaviourGUI.cpp) ----------------------
    // Runs OnGUI for the current GUI event (layout type 0 none, 1 game layout); true when it was used.
    bool DoGUI(int layoutType, int skinMode);
    // The component's control ids, made on first use.
    ObjectGUIState& GetObjectGUIState();
    bool IsInGUIList() const { return m_GUIListNode.IsInList(); }
    // The camera's image-filter callback of a script with OnRenderImage: calls it with the two textures.
    static void RenderImageFilter(Quarn::Component* component, RenderTexture* source, RenderTexture* dest);
    static void DelayedStartCall(Object* object, void* userData);
    // Called just before the component is destroyed as an unused asset; true when it may go (the
    // caller ignores the answer).
    bool WillUnloadScriptableObject();

    // ---- Coroutines (Coroutine.cpp) ---------------------------------------------------------------
    // Runs the first step now; the record while a continuation is pending, else null.
    Coroutine* CreateCoroutine(ScriptingObject* enumerator, ScriptingMethodOxbind method);
    // A method returning System.Collections.IEnumerator starts a coroutine from its result.
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodOxbind method, ScriptingObject* returned);
    Coroutine* StartCoroutine(const char* methodName, ScriptingObject* argument);
    ScriptingObject* StartCoroutineManaged(const char* methodName, ScriptingObject* argument);
    ScriptingObject* StartCoroutineManaged2(ScriptingObject* enumerator);
    void StopCoroutine(const char* methodName);
    void StopCoroutineFromEnumeratorManaged(ScriptingObject* enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    // The running coroutines in start order.
    const List<Coroutine>& GetRunningCoroutines() const { return m_RunningCoroutines; }

    // ---- Audio filter -----------------------------------------------------------------------------
    // The DSP of the OnAudioFilterRead filter, made when the script has the method and the game object
    // is active; null without the audio module.
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const;
    void SetByPassOnDSP(bool bypass);

    static void HandleNotifications(Object* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(Object* receiver, int messageID, MessageData& data);

protected:
    ~MonoBehaviour() override;

private:
    void BindToScript(MonoScript& script);
    Camera* GetImageFilterCamera() const;
    void CallDisableMessages(ScriptingObject* instance);
    void CallUpdateMethod(int slot);
    // Runs Start first when it has not run; only a component in the update lists skips the check
    // of its game object's activity.
    void CallUpdateMethodChecked(int slot, ScriptingObject* instance);
    // What the update managers' walks call in place of the virtual methods above.
    static void UpdateCall(Behaviour& behaviour);
    static void FixedUpdateCall(Behaviour& behaviour);
    static void LateUpdateCall(Behaviour& behaviour);
    void Start();
    void AddBehaviourCallbacksToManagers();
    void AddExternalDependencyCallbacksToManagers();
    void CallMessage(int slot);
    bool HasMethod(int slot) const { return !GetMethod(slot).IsNull(); }
    void UnlinkListNodes();

    // What every update call reads sits together at the front, next to the object's own fields that
    // it reads (the flags fill the padding at the end of Behaviour).
    bool m_AwakeCalled;
    bool m_StartCalled;
    bool m_UseGUILayout;
    bool m_DestroyInProgress;
    const ScriptingMethodOxbind* m_MethodTable;
    BehaviourManagerNode m_UpdateListNode;
    PPtr<MonoScript> m_Script;
    MonoScriptCache* m_ScriptCache;
    BehaviourManagerNode m_FixedUpdateListNode;
    BehaviourManagerNode m_LateUpdateListNode;
    GUIParticipantNode m_GUIListNode;
    ObjectGUIState* m_GUIState;
    BehaviourListNode m_RenderObjectListNode;
    std::string m_Name;
    AudioCustomFilter* m_AudioFilter;
    List<Coroutine> m_RunningCoroutines;
};

// The classes a script class declares as required: an array of type objects, or null.
ScriptingArray* RequiredComponentsOf(ScriptingClass* klass);
// Reset, SmartReset, then an awakening as made from code: for scriptable objects made by scripts.
void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour);

void RegisterClass_MonoBehaviour();

// The binding through which animation curves on "m_Enabled" switch script components on and off;
// registered with the animation binding cache while the class is initialised.
void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
