/*
 * Binds a script component to a managed instance of its script class and passes engine events on
 * to that instance's methods. Binding takes a reference on the class's cache and points
 * m_MethodTable into it, and a null table marks a component that cannot be called. Enabling links
 * the component into the update, render and GUI lists before Awake and OnEnable run; Start follows
 * from a delayed call, or earlier from the first update or image filter. Script code may destroy
 * the component during a call, so callers keep the managed instance in a local and ask it whether
 * the native side still exists before they read members again.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Platform/Oxbind/MethodRecord.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(MonoBehaviour)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MonoBehaviour)

namespace
{
// The object was awakened because animation wrote its values.
const int kAnimationAwakeFromLoad = 1 << 4;

// Takes the managed instance and not the component, because the instance outlives it: destroying
// the component clears the wrapper's native pointer, so this can still be asked when `this` is
// already gone.
bool IsAlive(ScriptingObject* instance)
{
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

// Objects of these types get their enable and disable messages from AwakeFromLoad,
// WillDestroyComponent and WillUnloadScriptableObject instead of from AddToManager and
// RemoveFromManager.
bool IsScriptableObjectType(int type)
{
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

void InvokeScriptOnRenderObject(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).InvokeOnRenderObject();
}
} // namespace

void MonoBehaviour::InitializeClass()
{
    Quarn::GameObject::RegisterAllMessagesHandler(ClassID_MonoBehaviour, &HandleNotifications, &CanHandleNotifications);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RenderManager::SetOnRenderObjectInvoker(&InvokeScriptOnRenderObject);
    InitializeMonoBehaviourAnimationBindingInterface();
}

void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourAnimationBindingInterface();
}

// Each component's GUI node keeps the address of this struct, not a copy, so components
// constructed before the GUI module fills it still get its functions.
GUIParticipantFunctions g_MonoBehaviourGUIFunctions;
void (*g_AddGUIParticipant)(GUIParticipantNode& node) = nullptr;
void (*g_DestroyObjectGUIState)(ObjectGUIState* state) = nullptr;

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_AwakeCalled(false), m_StartCalled(false), m_UseGUILayout(true), m_DestroyInProgress(false),
      m_MethodTable(nullptr), m_UpdateListNode(this, &UpdateCall), m_ScriptCache(nullptr),
      m_FixedUpdateListNode(this, &FixedUpdateCall), m_LateUpdateListNode(this, &LateUpdateCall), m_GUIListNode(this, &g_MonoBehaviourGUIFunctions), m_GUIState(nullptr),
      m_RenderObjectListNode(this), m_AudioFilter(nullptr)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Serialised against loading threads that create objects and connect wrappers.
    LockObjectCreation();
    ReleaseMonoInstance();
    StopAllCoroutines();
    UnlockObjectCreation();
    delete m_AudioFilter;
    if (m_GUIState != nullptr && g_DestroyObjectGUIState != nullptr)
        g_DestroyObjectGUIState(m_GUIState);
}

template<class TransferFunction>
PPtr<MonoScript> MonoBehaviour::TransferEngineData(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The reference goes through a local so that a reading Transfer can compare the new value with
    // the m_Script that is still bound, and rebind only on a change.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    return script;
}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    PPtr<MonoScript> script = TransferEngineData(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // Binds before the fields are read into the instance, reading the script asset on this
        // thread when it is not loaded yet: the instance must exist to take its fields. The same
        // script again (or none, as before) only warns when it is missing.
        if (script == m_Script && (m_ScriptCache != nullptr || script.IsNull()))
            DoScriptRebuildWarning();
        else
        {
            m_Script = script;
            if (MonoScript* asset = dynamic_pptr_cast<MonoScript>(InstanceIDToObjectThreadSafe(script.GetInstanceID())))
                BindToScript(*asset);
            else
                ReleaseMonoInstance();
        }
    }
    else if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // A remapping pass has changed only the local, so SetScript must store the new id and
        // rebind. An unchanged id with a cache in place keeps the present instance.
        if (transfer.IsReadingPPtr())
            SetScript(script);
    }
    // Script fields come after the engine's own data and need an instance to be read from or
    // written to; without one they are left out of the transfer.
    if (ScriptingObject* instance = GetInstance())
        TransferScriptingObject(transfer, instance, GetClass(), m_ScriptCache);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MonoBehaviour)

// ---- Binding --------------------------------------------------------------------------------------

MonoScript* MonoBehaviour::GetScript() const
{
    // Gives null for an empty reference, for an id that resolves to no object and for an object
    // that is not a MonoScript, so callers need only one test.
    if (m_Script.IsNull())
        return nullptr;
    return dynamic_pptr_cast<MonoScript>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
}

void MonoBehaviour::BindToScript(MonoScript& script)
{
    // The script may be read but not awakened yet: it finds its class now, and its own awakening
    // finds the same cache again.
    if (script.GetScriptCache() == nullptr)
        script.RebuildFromAwake();
    RebuildMonoInstanceFromScriptChange(script.GetClass(), nullptr);
}

// Scripts are compared by instance id. Setting the script that is already bound keeps the current
// instance and its field values; otherwise the old instance is dropped, and `instance` is
// connected or, when it is null, a new one is made.
void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObject* instance)
{
    if (script.GetInstanceID() == m_Script.GetInstanceID() && m_ScriptCache != nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    m_Script = script;
    MonoScript* asset = GetScript();
    RebuildMonoInstanceFromScriptChange(asset != nullptr ? asset->GetClass() : nullptr, instance);
}

// Removal comes first, while the old method table is still in place, so OnDisable reaches the old
// instance. RemoveFromManager does not itself clear the added state, so the second test links the
// component again, now by the new script's methods.
void MonoBehaviour::RebuildMonoInstanceFromScriptChange(ScriptingClass* klass, ScriptingObject* instance)
{
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, GetScript());
    if (IsAddedToManager())
        AddToManager();
}

// A script asset's class takes precedence over `klass`. RebuildMonoInstance reads the cache
// straight afterwards, so the lookup has to give one even for a null class.
void MonoBehaviour::SetupScriptingCache(ScriptingClass* klass, MonoScript* script)
{
    if (m_ScriptCache != nullptr)
        return;
    if (script != nullptr)
        klass = script->GetClass();
    m_ScriptCache = FindOrCreateMonoScriptCache(klass, this);
}

// Replaces the managed instance. A class of an invalid script type keeps its cache, so its type
// can still be queried, but the method table stays null and later calls treat the component as
// unbound.
void MonoBehaviour::RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    // The old cache is held until the new one is set up: rebinding to the same class finds it filed
    // instead of analysing the class and reporting again.
    MonoScriptCache* previous = m_ScriptCache;
    if (previous != nullptr)
        previous->Retain();
    ReleaseMonoInstance();
    // The loading thread binds too; making the instance needs it attached.
    ScopedThreadAttach attach(scripting_domain_get());
    SetupScriptingCache(klass, script);
    if (previous != nullptr)
        previous->Release();
    const int type = m_ScriptCache->scriptType;
    if (IsWorldPlaying() && !IsValidScriptType(type))
        DebugStringToFile(FormatScriptTypeError(type, GetScriptFullClassName()).c_str(), 0, "", __LINE__, kWarning, GetInstanceID());
    if (!IsValidScriptType(type))
        return;
    // Points into the cache's own vector, so it is valid only while this component holds its
    // reference on the cache.
    m_MethodTable = m_ScriptCache->methods.data();
    if (instance != nullptr)
    {
        Scripting::ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    // A thread that could not be attached gets no instance and takes the same path as a failed
    // allocation, which clears the table again.
    ScriptingObject* created = attach.IsAttached() ? scripting_object_new(m_ScriptCache->klass) : nullptr;
    if (created != nullptr)
    {
        // Connected before the constructor runs; the comparison after it then tells whether the
        // component still refers to this object, and the native fields are restored only if it
        // does.
        Scripting::ConnectScriptingWrapperToObject(created, this);
        ScriptingException* exception = nullptr;
        scripting_object_invoke_default_constructor(created, &exception);
        // The run time's constructor initialises every field, the wrapper's native fields included.
        if (GetCachedScriptingObject() == created)
        {
            Scripting::SetCachedPtrOnScriptingWrapper(created, this);
            Scripting::SetInstanceIDOnScriptingWrapper(created, GetInstanceID());
        }
        // A throwing constructor is only logged: the instance stays connected with whatever the
        // constructor had set by then.
        if (exception != nullptr)
            Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(created), std::string());
    }
    else
    {
        m_MethodTable = nullptr;
        if (IsWorldPlaying())
            DebugStringToFile(Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()).c_str(),
                              0, "", __LINE__, kWarning, GetInstanceID());
    }
}

// The table is cleared before the cache is released, because dropping the last reference may free
// the vector it points into. Calling this on an unbound component does nothing.
void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_MethodTable = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// Only reports, never rebinds. It stays silent when a class is bound and outside play mode.
void MonoBehaviour::DoScriptRebuildWarning()
{
    if (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
        return;
    if (IsWorldPlaying())
        DebugStringToFile("The referenced script on this Behaviour is missing!", 0, "", __LINE__, kWarning, GetInstanceID());
}

// Prefers the runtime script asset found for the class, so that m_Script refers to it; a class
// without one is bound directly. A null class leaves the present binding alone.
void MonoBehaviour::SetClass(ScriptingClass* klass, ScriptingObject* instance)
{
    if (klass == nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
    if (script != nullptr)
    {
        const char* name = scripting_class_get_name(klass);
        if (!IsValidScriptType(script->GetScriptType()))
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
        else if (script->GetClass() != nullptr)
        {
            SetScript(PPtr<MonoScript>(script), instance);
            return;
        }
        else
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
    }
    RebuildMonoInstanceFromScriptChange(klass, instance);
}

// Copies the binding and not the field values: the null instance makes this component construct
// one of its own.
void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    if (other.GetScript() != nullptr)
        SetScript(other.m_Script, nullptr);
    else
        SetClass(other.GetClass(), nullptr);
}

// ---- Queries --------------------------------------------------------------------------------------

ScriptingClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNoClassInformation;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClass* klass = GetClass())
        return scripting_class_get_name(klass);
    return std::string();
}

// The asset is asked first, so a name can be given even when no class is bound. Otherwise it is
// built from the class: "Game" and "Door" give "Game.Door", and an empty namespace gives just
// "Door".
std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptFullClassName();
    ScriptingClass* klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

// A component on a game object shares that object's name; m_Name serves only those without one.
// The pointer belongs to whichever string was used, so it should not be kept across a rename.
char const* MonoBehaviour::GetName() const
{
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(char const* name)
{
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name;
}

bool MonoBehaviour::IsScriptInstanceAlive() const
{
    return IsAlive(GetCachedScriptingObject());
}

ScriptingMethodOxbind MonoBehaviour::GetMethod(int slot) const
{
    // The cast lets one comparison refuse both ends of the range: slot -1 becomes the largest
    // size_t and fails like a slot past the end.
    if (m_MethodTable == nullptr || size_t(slot) >= m_ScriptCache->methods.size())
        return ScriptingMethodOxbind();
    return m_MethodTable[slot];
}

// ---- Life cycle -----------------------------------------------------------------------------------

bool MonoBehaviour::CallMethodInactive(ScriptingMethodOxbind method)
{
    // Makes no test of whether the component is active or enabled, so Awake, OnDisable and
    // OnDestroy can go through here. The result is false only when the method threw.
    ScriptingObject* instance = GetCachedScriptingObject();
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.logContextInstanceID = Scripting::GetInstanceIDFromScriptingWrapper(instance);
    invocation.AdjustArgumentsToMatchMethod();
    invocation.InvokeChecked();
    return invocation.exception == nullptr;
}

// The caller must have checked that the slot holds a method and that the table is not null;
// nothing is tested here.
void MonoBehaviour::CallMessage(int slot)
{
    ScriptingInvocationNoArgs invocation(m_MethodTable[slot]);
    invocation.target = GetCachedScriptingObject();
    invocation.logContextInstanceID = GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so that an Awake which leads back into AddToManager or AwakeFromLoad is
    // not run a second time.
    m_AwakeCalled = true;
    if (HasMethod(MonoScriptCache::kAwake) && !CallMethodInactive(m_MethodTable[MonoScriptCache::kAwake]))
    {
        // A script whose Awake throws disables itself (the component may be gone).
        if (IsScriptInstanceAlive())
            SetEnabled(false);
    }
}

// Binds a script that was not bound at transfer, then decides who runs Awake. An enabled component
// on an active object leaves it to AddToManager. A disabled one on an active object gets Awake
// here without OnEnable, and scriptable objects get both here.
void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_ScriptCache == nullptr && !m_Script.IsNull())
    {
        // A missing asset still goes through a rebuild with a null class, which sets up a cache
        // and logs the problem in play mode.
        if (MonoScript* script = GetScript())
            BindToScript(*script);
        else
            RebuildMonoInstanceFromScriptChange(nullptr, nullptr);
    }
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // The methods just bound may change which messages the game object has to deliver.
    if (gameObject != nullptr)
        gameObject->SetSupportedMessagesDirty();
    ScriptingObject* instance = GetCachedScriptingObject();
    if (m_MethodTable == nullptr || instance == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if ((mode & kAnimationAwakeFromLoad) != 0 && active && HasMethod(MonoScriptCache::kOnDidApplyAnimationProperties))
        CallMessage(MonoScriptCache::kOnDidApplyAnimationProperties);
    if (GetEnabled() && active)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const int type = GetScriptType();
    // A scriptable object has no game object, so `active` is false for it and its type has to let
    // it through. For example, a disabled component on an inactive object skips this block and
    // gets its Awake later.
    if (!m_AwakeCalled && (active || IsScriptableObjectType(type)))
    {
        CallAwake();
        // Awake may have destroyed this object, so only the local `instance` may be used until
        // this test has passed.
        if (!IsAlive(instance))
            return;
        if (IsScriptableObjectType(type) && HasMethod(MonoScriptCache::kOnEnable))
        {
            CallMethodInactive(m_MethodTable[MonoScriptCache::kOnEnable]);
            if (!IsAlive(instance))
                return;
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

// Called when the component becomes active and enabled. After each script call it checks that the
// component is still alive and enabled, and stops if not, so that nothing more is registered for a
// component that has just been removed.
void MonoBehaviour::AddToManager()
{
    ScriptingObject* instance = GetCachedScriptingObject();
    if (m_MethodTable == nullptr || instance == nullptr)
        return;
    // The negative delay makes the call due at the first pass of any of the three modes. An update
    // may have started the component by then; m_StartCalled turns the later call into nothing.
    if (HasMethod(MonoScriptCache::kCoroutineStart) || HasMethod(MonoScriptCache::kCoroutineMain))
        CallDelayed(&DelayedStartCall, PPtr<Object>(this), -10.0F, nullptr, 0.0F, nullptr,
                    kDelayedCallFixedStep | kDelayedCallAfterUpdate | kDelayedCallStartOfFrame);
    // Linking comes before Awake and OnEnable: a script that disables itself there is unlinked by
    // RemoveFromManager, whereas linking afterwards could put it back into the lists.
    AddBehaviourCallbacksToManagers();
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(MonoScriptCache::kOnEnable))
    {
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
            CallMessage(MonoScriptCache::kOnEnable);
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    AddExternalDependencyCallbacksToManagers();
}

// A component joins only the lists its script has methods for. The execution order, 0 without a
// script asset, applies to the three update lists; the render and GUI lists are not given it.
void MonoBehaviour::AddBehaviourCallbacksToManagers()
{
    MonoScript* script = GetScript();
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasMethod(MonoScriptCache::kUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateListNode, order);
    if (HasMethod(MonoScriptCache::kFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateListNode, order);
    if (HasMethod(MonoScriptCache::kLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateListNode, order);
    if (HasMethod(MonoScriptCache::kRenderObject))
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->GetOnRenderObjectCallbacks().push_back(m_RenderObjectListNode);
    if (HasMethod(MonoScriptCache::kGUI) && g_AddGUIParticipant != nullptr)
        g_AddGUIParticipant(m_GUIListNode);
}

namespace
{
// The camera's filter record of a script component: the component with the call into OnRenderImage.
ImageFilter ScriptImageFilter(MonoBehaviour& behaviour)
{
    // RemoveFromManager builds this record afresh, without the attribute flags set when it was
    // added, so the camera has to recognise a filter by these two fields alone.
    ImageFilter filter;
    filter.component = &behaviour;
    filter.callback = &MonoBehaviour::RenderImageFilter;
    return filter;
}
} // namespace

// The camera on this component's game object, when the script filters its image (OnRenderImage).
Camera* MonoBehaviour::GetImageFilterCamera() const
{
    if (!HasMethod(MonoScriptCache::kRenderImageFilter))
        return nullptr;
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<Camera*>(gameObject->QueryComponentExactTypeImplementation(ClassID_Camera))
               : nullptr;
}

// Runs last in AddToManager, once Awake and OnEnable have left the component alive and enabled.
// The audio bypass is lifted here for every component, with or without a camera, and set again in
// RemoveFromManager.
void MonoBehaviour::AddExternalDependencyCallbacksToManagers()
{
    if (Camera* camera = GetImageFilterCamera())
    {
        ImageFilter filter = ScriptImageFilter(*this);
        const ScriptingMethodOxbind method = m_MethodTable[MonoScriptCache::kRenderImageFilter];
        if (ScriptingManager* manager = GetScriptingManagerPtr())
        {
            const CommonScriptingClasses& common = manager->GetCommonClasses();
            // An attribute class the manager did not find counts as an attribute the method does
            // not carry; without a manager the filter is added with its default flags.
            filter.transformsToLDR = common.imageEffectTransformsToLDR != nullptr &&
                                     scripting_method_has_attribute(method, common.imageEffectTransformsToLDR);
            filter.afterOpaque =
                common.imageEffectOpaque != nullptr && scripting_method_has_attribute(method, common.imageEffectOpaque);
        }
        camera->AddImageFilter(filter);
    }
    SetByPassOnDSP(false);
}

void MonoBehaviour::RenderImageFilter(Quarn::Component* component, RenderTexture* source, RenderTexture* dest)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(component);
    ScriptingObject* instance = self.GetCachedScriptingObject();
    if (instance == nullptr || self.m_MethodTable == nullptr)
        return;
    // A camera may render before the component's first update, so Start is run from here if need
    // be. The wrapper is tested before the table, because `self` may have been destroyed by it.
    if (!self.m_StartCalled)
    {
        self.Start();
        if (!Scripting::GetCachedPtrFromScriptingWrapper(instance) || self.m_MethodTable == nullptr)
            return;
    }
    // Asked again after Start, which may have bound the component to a script without
    // OnRenderImage.
    if (!self.HasMethod(MonoScriptCache::kRenderImageFilter))
        return;
    ScriptingInvocation invocation(self.m_MethodTable[MonoScriptCache::kRenderImageFilter]);
    invocation.target = instance;
    invocation.logContextInstanceID = self.GetInstanceID();
    invocation.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.AddObject(Scripting::ScriptingWrapperFor(dest));
    invocation.Invoke();
}

// Callers do not check which lists the component joined, so removing a node that is in no list has
// to be harmless.
void MonoBehaviour::UnlinkListNodes()
{
    m_UpdateListNode.RemoveFromList();
    m_FixedUpdateListNode.RemoveFromList();
    m_LateUpdateListNode.RemoveFromList();
    m_GUIListNode.RemoveFromList();
    m_RenderObjectListNode.RemoveFromList();
}

// Undoes AddToManager. Unlinking comes first and happens even without an instance, so no list
// keeps a node of an unbound component.
void MonoBehaviour::RemoveFromManager()
{
    UnlinkListNodes();
    ScriptingObject* instance = GetCachedScriptingObject();
    if (m_MethodTable == nullptr || instance == nullptr)
        return;
    // Must come before the disable messages: finding the camera needs the method table and the
    // game object, and script code may take away either.
    if (Camera* camera = GetImageFilterCamera())
        camera->RemoveImageFilter(ScriptImageFilter(*this));
    // A component that never had Awake gets no OnDisable either.
    if (m_AwakeCalled)
        CallDisableMessages(instance);
    if (IsAlive(instance) && (HasMethod(MonoScriptCache::kCoroutineStart) || HasMethod(MonoScriptCache::kCoroutineMain)))
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallDelayed(PPtr<Object>(this), &DelayedStartCall, nullptr, nullptr);
    if (IsAlive(instance))
        SetByPassOnDSP(true);
}

// OnDisable, then OnDisableINTERNAL while the component is still alive.
void MonoBehaviour::CallDisableMessages(ScriptingObject* instance)
{
    // The life test has to stand first in each condition, since HasMethod reads the component,
    // which OnDisable may have destroyed.
    if (IsAlive(instance) && HasMethod(MonoScriptCache::kOnDisable))
        CallMethodInactive(m_MethodTable[MonoScriptCache::kOnDisable]);
    if (IsAlive(instance) && HasMethod(MonoScriptCache::kOnDisableINTERNAL))
        CallMethodInactive(m_MethodTable[MonoScriptCache::kOnDisableINTERNAL]);
}

// Coroutines are stopped here and not in RemoveFromManager, which leaves them running.
void MonoBehaviour::Deactivate(Quarn::DeactivateOperation operation)
{
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_DestroyInProgress)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    // Set before any script code runs and not cleared again, so an OnDestroy that destroys the
    // same component once more ends in the error above instead of recursing.
    m_DestroyInProgress = true;
    ScriptingObject* instance = GetCachedScriptingObject();
    if (m_MethodTable == nullptr || instance == nullptr || !m_AwakeCalled)
        return;
    // Other script types get their disable messages from RemoveFromManager, so sending them here
    // as well would repeat them.
    if (IsScriptableObjectType(GetScriptType()))
        CallDisableMessages(instance);
    if (IsAlive(instance) && HasMethod(MonoScriptCache::kOnDestroy))
        CallMethodInactive(m_MethodTable[MonoScriptCache::kOnDestroy]);
}

// Sends the disable messages but not OnDestroy. False means that script code destroyed the object
// meanwhile, so the caller must not touch it again; with no instance or script to tell, the answer
// is true.
bool MonoBehaviour::WillUnloadScriptableObject()
{
    ScriptingObject* instance = GetCachedScriptingObject();
    if (m_MethodTable == nullptr || instance == nullptr || GetScript() == nullptr)
        return true;
    if (IsScriptableObjectType(GetScriptType()))
        CallDisableMessages(instance);
    return IsAlive(instance);
}

// Looks the method up by name instead of by table slot, and runs it only outside play mode.
void MonoBehaviour::SmartReset()
{
    if (GetCachedScriptingObject() != nullptr && m_MethodTable != nullptr && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

// Gives up the same things as the destructor and leaves null pointers behind, so the destructor
// finds nothing to release twice.
void MonoBehaviour::MainThreadCleanup()
{
    UnlinkListNodes();
    delete m_AudioFilter;
    m_AudioFilter = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_MethodTable = nullptr;
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
    Super::MainThreadCleanup();
}

void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->Start();
}

void MonoBehaviour::Start()
{
    if (m_StartCalled)
        return;
    // Set before the script runs, so that an update or image filter triggered from within it does
    // not start the component again.
    m_StartCalled = true;
    if (HasMethod(MonoScriptCache::kCoroutineMain))
        InvokeMethodOrCoroutineChecked(m_MethodTable[MonoScriptCache::kCoroutineMain], nullptr);
    // The table is read again: Main may have unbound the component.
    if (HasMethod(MonoScriptCache::kCoroutineStart))
        InvokeMethodOrCoroutineChecked(m_MethodTable[MonoScriptCache::kCoroutineStart], nullptr);
}

namespace
{
// The call may have destroyed the owner: its id is read from the instance, which keeps it (only the
// native pointer is cleared) and stays alive while this frame holds it.
__attribute__((noinline, cold)) void LogUpdateException(ScriptingException* exception, ScriptingObject* instance)
{
    Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(instance), std::string());
}

// What a ScriptingInvocationNoArgs does, without building one on every frame's call: the method's
// effect invoker is called from here. Nothing of the owner is read: the walk does not fetch that line.
inline void InvokeUpdate(const MethodInfo* method, ScriptingObject* instance)
{
    Oxbind::InvokeForEffect(method, instance,
                            [instance](ScriptingException* exception) { LogUpdateException(exception, instance); });
}
} // namespace

// Inlined into the update walks' calls and the virtual methods alike: one path for both.
inline void MonoBehaviour::CallUpdateMethod(int slot)
{
    // Both values are read once into locals for the fast path. The checked path reads the table
    // again, because Start may replace it.
    ScriptingObject* instance = GetCachedScriptingObject();
    const ScriptingMethodOxbind* table = m_MethodTable;
    if (instance == nullptr || table == nullptr)
        return;
    // A component in the update lists is on an active game object and, from its second frame on,
    // started: the frame's calls take this path; the others check first.
    if (!m_StartCalled || !IsAddedToManager()) [[unlikely]]
    {
        CallUpdateMethodChecked(slot, instance);
        return;
    }
    // An empty slot is possible here: the virtual Update can be called on a component whose script
    // has no such method.
    if (const MethodInfo* method = table[slot].method)
        InvokeUpdate(method, instance);
}

// Handles the first update and calls made from outside the lists. A component that is not added to
// a manager still gets its call if it is active.
void MonoBehaviour::CallUpdateMethodChecked(int slot, ScriptingObject* instance)
{
    if (!m_StartCalled)
    {
        Start();
        if (!IsAlive(instance) || m_MethodTable == nullptr)
            return;
    }
    ScriptingMethodOxbind method = m_MethodTable[slot];
    if (method.IsNull() || (!IsAddedToManager() && !IsActive()))
        return;
    InvokeUpdate(method.method, instance);
}

void MonoBehaviour::Update()
{
    // The slot is a literal index into the method table: 0 for Update, 1 for LateUpdate and 2 for
    // FixedUpdate. The numbers must stay in step with MonoScriptCache's kUpdate, kLateUpdate and
    // kFixedUpdate.
    CallUpdateMethod(0);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(2);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(1);
}

// The update lists call this through their nodes. It goes straight to the shared body, so
// overriding the virtual Update would not change what the list runs.
void MonoBehaviour::UpdateCall(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).CallUpdateMethod(0);
}

void MonoBehaviour::FixedUpdateCall(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).CallUpdateMethod(2);
}

void MonoBehaviour::LateUpdateCall(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).CallUpdateMethod(1);
}

// Asks a managed helper, passing the class's type object. Null comes back without a class or a
// scripting manager, so callers must allow for it.
ScriptingArray* RequiredComponentsOf(ScriptingClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    ScriptingInvocation invocation(manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents);
    invocation.AddObject(scripting_class_get_object(klass));
    return reinterpret_cast<ScriptingArray*>(invocation.Invoke());
}

// The order matters: native defaults come first, then the script's own Reset, which may overwrite
// them, and only then the awakening, so that Awake sees the finished values.
void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour)
{
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
