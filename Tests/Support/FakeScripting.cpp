/*
 * Gives tests a script manager, script assets and a script component that run on the fixture
 * assembly. A component gets its class through SetScript or SetClass, which ties it to a wrapper
 * object and renews its place in the update lists; the list callbacks then find the method by name
 * and invoke it on that wrapper. Answers set for a class sit in State() for the rest of the
 * process, so they carry over from one test to the next.
 */
#include "Tests/Support/FakeScripting.h"

#include <map>
#include <set>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/FixtureEngineAssembly.h"

namespace
{
struct FakeScriptingState
{
    std::map<ScriptingClass*, int> scriptTypes;
    std::set<ScriptingClass*> failingBindings;
    int createdScripts = 0;
};

FakeScriptingState& State()
{
    static FakeScriptingState state;
    return state;
}

// Calls the script's method of that name, if its class declares one.
void CallScriptMethod(MonoBehaviour& behaviour, const char* name)
{
    ScriptingClass* klass = behaviour.GetClass();
    if (klass == nullptr)
        return;
    // Looked up on each call and with 0 parameters, so an overload that takes arguments is not
    // what this asks for.
    ScriptingMethodOxbind method = scripting_class_get_method_from_name(klass, name, 0);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = behaviour.GetCachedScriptingObject();
    invocation.logContextInstanceID = behaviour.GetInstanceID();
    invocation.Invoke();
}

bool Declares(ScriptingClass* klass, const char* name)
{
    return klass != nullptr && !scripting_class_get_method_from_name(klass, name, 0).IsNull();
}
}

void StartTestScripting()
{
    // The run time must be up before the assembly is registered, and both happen once; later calls
    // return at the flag.
    static bool started = false;
    if (started)
        return;
    oxbind_init("Oxbind Root Domain");
    RegisterFixtureEngineAssembly();
    started = true;
}

MonoManager& EnsureTestScriptManager()
{
    StartTestScripting();
    // A manager that exists already is returned as it is, with whatever assemblies it lists.
    if (MonoManager* manager = GetMonoManagerPtr())
        return *manager;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    // The name is listed before the awakening, so that it is already there when AwakeFromLoad
    // runs.
    manager->GetAssemblyNames().push_back("QuarnEngine.dll");
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *manager;
}

MonoScript& CreateScriptAsset(ScriptingClass* klass, int executionOrder)
{
    // The manager has to exist before the asset is registered with GetMonoScriptManager below.
    EnsureTestScriptManager();
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
    script->Init(klass, scripting_class_get_name(klass), scripting_class_get_namespace(klass));
    script->SetName(scripting_class_get_name(klass));
    script->SetExecutionOrder(executionOrder);
    // Registration is what lets SetClass find this asset when it is given only the class.
    GetMonoScriptManager().RegisterRuntimeScript(*script);
    return *script;
}

int CreatedScriptAssetCount()
{
    return State().createdScripts;
}

void SetStandInScriptType(ScriptingClass* klass, int scriptType)
{
    State().scriptTypes[klass] = scriptType;
}

void FailStandInBinding(ScriptingClass* klass)
{
    State().failingBindings.insert(klass);
}

ScriptingClass* EngineScriptClass(int classID)
{
    return EnsureTestScriptManager().ClassIDToScriptingClass(classID);
}

// ---- Script assets ---------------------------------------------------------------------------------

void RegisterClass_MonoScript()
{
    RegisterInitializeClassCallback(ClassID_MonoScript, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

// Stored as a text asset, which only the catalogue provides so far.
void MonoScript::RegisterClass()
{
    // The base class has to be known before MonoScript is registered under it; a registration made
    // earlier is left alone.
    if (Object::ClassIDToRTTI(ClassID_TextAsset) == nullptr)
        RegisterCatalogueClassNow(ClassID_TextAsset);
    Object::RegisterClass(ClassID_MonoScript, ClassID_TextAsset, "MonoScript", int(sizeof(MonoScript)), &MonoScript::PRODUCE,
                          false);
}

Object* MonoScript::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ObjectProducer<MonoScript>::Produce(label, mode);
}

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ExecutionOrder(0), m_IsEditorScript(false), m_Class(nullptr)
{
}

MonoScript::~MonoScript() {}

int MonoScript::GetScriptType() const
{
    if (m_Class == nullptr)
        return kScriptTypeNoClassInformation;
    // An answer set by the test wins over the derivation check, but not over a missing class,
    // which is handled first.
    auto found = State().scriptTypes.find(m_Class);
    if (found != State().scriptTypes.end())
        return found->second;
    return scripting_class_is_subclass_of(m_Class, QuarnEngine::MonoBehaviour::StaticClass()) ? kScriptTypeMonoBehaviourDerived : 1;
}

void MonoScript::Init(ScriptingClass* klass, const std::string& className, const std::string& nameSpace)
{
    m_Class = klass;
    m_ClassName = className;
    m_Namespace = nameSpace;
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClass* klass)
{
    // Counted here and not in CreateScriptAsset, so assets a test makes directly do not show in
    // the count.
    ++State().createdScripts;
    return &CreateScriptAsset(klass);
}

// ---- Script components -----------------------------------------------------------------------------

IMPLEMENT_CLASS(MonoBehaviour)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MonoBehaviour)

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Class(nullptr), m_IsDestroying(false), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this)
{
}

MonoBehaviour::~MonoBehaviour() {}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MonoBehaviour)

// The stand-in runs the script's Awake after the behaviour's own awakening.
void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CallScriptMethod(*this, "Awake");
}

void MonoBehaviour::WillDestroyComponent()
{
    // Set before the script's OnDestroy runs, so code reached from that method already sees the
    // component as being destroyed.
    m_IsDestroying = true;
    CallScriptMethod(*this, "OnDestroy");
}

// The stand-in runs no unload-time script methods (issue 33 brings them).
bool MonoBehaviour::WillUnloadScriptableObject()
{
    return true;
}

void MonoBehaviour::Update()
{
    CallScriptMethod(*this, "Update");
}

void MonoBehaviour::FixedUpdate()
{
    CallScriptMethod(*this, "FixedUpdate");
}

void MonoBehaviour::LateUpdate()
{
    CallScriptMethod(*this, "LateUpdate");
}

void MonoBehaviour::AddToManager()
{
    // Joins one list for each of the three methods the class declares. For example, a class with
    // Update and LateUpdate whose script has order 100 enters two lists at 100; without a script
    // asset the order is 0.
    if (m_Class == nullptr)
        return;
    MonoScript* script = m_Script;
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (Declares(m_Class, "Update"))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (Declares(m_Class, "FixedUpdate"))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (Declares(m_Class, "LateUpdate"))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
}

void MonoBehaviour::RemoveFromManager()
{
    // Leaves all three lists without asking the class: SetClass has already replaced m_Class when
    // it calls this, so the nodes may be in lists that only the former class called for.
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObject* instance)
{
    // The reference is resolved once; if it yields no asset, both the script and the class of the
    // component become null.
    MonoScript* asset = script;
    m_Script = asset;
    SetClass(asset != nullptr ? asset->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClass* klass, ScriptingObject* instance)
{
    m_Class = klass;
    // A script already set is kept, so SetScript's asset is not replaced by another one registered
    // for the same class.
    if (m_Script.IsNull() && klass != nullptr)
        m_Script = GetMonoScriptManager().FindRuntimeScript(klass);
    if (klass != nullptr && State().failingBindings.count(klass) != 0)
    {
        // The component may be gone after this call, hence the immediate return; SetScript and
        // SetScriptingDataFrom likewise touch no member afterwards.
        DestroyObjectHighLevel(this, true);
        return;
    }
    // Only a component without a wrapper gets one, either the caller's instance or a new object;
    // otherwise instance is not used.
    if (klass != nullptr && GetCachedScriptingObject() == nullptr)
    {
        ScriptingObject* object = instance != nullptr ? instance : scripting_object_new(klass);
        // The link goes both ways: the wrapper learns the id and the native pointer, and the
        // component caches the wrapper that CallScriptMethod uses as its target.
        Scripting::SetInstanceIDOnScriptingWrapper(object, GetInstanceID());
        Scripting::SetCachedPtrOnScriptingWrapper(object, this);
        SetCachedScriptingObject(object);
    }
    // The lists a script component joins depend on its class.
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    // No instance is passed on, so this component gets a wrapper of its own and does not share the
    // other's.
    if (!other.m_Script.IsNull())
        SetScript(other.m_Script);
    else
        SetClass(other.m_Class);
}

std::string MonoBehaviour::GetScriptClassName() const
{
    return m_Class != nullptr ? scripting_class_get_name(m_Class) : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (m_Class == nullptr)
        return std::string();
    const std::string nameSpace = scripting_class_get_namespace(m_Class);
    // Class Player in namespace Game gives "Game.Player"; with an empty namespace it gives
    // "Player", without a leading dot.
    return nameSpace.empty() ? GetScriptClassName() : nameSpace + "." + GetScriptClassName();
}

ScriptingArray* RequiredComponentsOf(ScriptingClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    // The answer comes from the scripting side's attribute helper, which takes the class as a type
    // object; without a class or a manager the result is null.
    ScriptingInvocation invocation(manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents);
    invocation.AddObject(scripting_class_get_object(klass));
    return reinterpret_cast<ScriptingArray*>(invocation.Invoke());
}
