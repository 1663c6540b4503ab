#include "Tests/Support/FakeScripting.h"

#include <deque>
#include <map>

#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Scripting/Backend/ScriptingClassApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/ClassCatalogue.h"

struct OxbindMethod
{
    std::function<ScriptingObject*(const ScriptingArguments&)> body;
};

struct OxbindObjectArray
{
    std::vector<ScriptingObject*> elements;
};

struct OxbindTypeRegistry
{
};

namespace
{
struct FakeScriptingState
{
    std::deque<OxbindClass> classes;
    std::map<int, OxbindClass*> engineClasses;
    std::map<const OxbindObject*, OxbindClass*> typeObjects;
    std::map<const OxbindObject*, OxbindClass*> instanceClasses;
    std::deque<OxbindObject> instances;
    std::deque<OxbindObjectArray> arrays;
    std::map<OxbindClass*, int> scripts;
    int createdScripts = 0;
};

FakeScriptingState& State()
{
    static FakeScriptingState state;
    return state;
}

OxbindClass& NewClass(const std::string& name, const std::string& nameSpace, OxbindClass* parent)
{
    FakeScriptingState& state = State();
    state.classes.emplace_back();
    OxbindClass& klass = state.classes.back();
    klass.name = name;
    klass.nameSpace = nameSpace;
    klass.parent = parent;
    state.typeObjects[&klass.typeObject] = &klass;
    return klass;
}

// A new script-side instance of the class, wrapping the engine object.
OxbindObject* NewInstance(OxbindClass* klass, Object* object)
{
    FakeScriptingState& state = State();
    state.instances.emplace_back();
    OxbindObject* instance = &state.instances.back();
    instance->cachedPtr = object;
    instance->instanceID = object != nullptr ? object->GetInstanceID() : 0;
    state.instanceClasses[instance] = klass;
    return instance;
}

MonoScript* ScriptFor(OxbindClass* klass)
{
    auto found = State().scripts.find(klass);
    return found != State().scripts.end() ? dynamic_pptr_cast<MonoScript>(Object::IDToPointerNoThreadCheck(found->second)) : nullptr;
}
}

OxbindClass& DefineScriptClass(const std::string& name, const std::string& nameSpace, OxbindClass* parent)
{
    return NewClass(name, nameSpace, parent != nullptr ? parent : &EngineScriptClass(ClassID_MonoBehaviour));
}

OxbindClass& EngineScriptClass(int classID)
{
    OxbindClass*& klass = State().engineClasses[classID];
    if (klass == nullptr)
    {
        const int super = Object::GetSuperClassID(classID);
        OxbindClass* parent = classID != ClassID_Object && super >= 0 ? &EngineScriptClass(super) : nullptr;
        klass = &NewClass(Object::ClassIDToString(classID), "QuarnEngine", parent);
    }
    return *klass;
}

MonoScript& CreateScriptAsset(OxbindClass& klass, int executionOrder)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
    script->Init(&klass, klass.name, klass.nameSpace);
    script->SetName(klass.name.c_str());
    script->SetExecutionOrder(executionOrder);
    State().scripts[&klass] = script->GetInstanceID();
    return *script;
}

int CreatedScriptAssetCount()
{
    return State().createdScripts;
}

// ---- The scripting back end ------------------------------------------------------------------------

ScriptingTypeRegistry& GetScriptingTypeRegistry()
{
    static OxbindTypeRegistry registry;
    return registry;
}

const char* scripting_class_get_name(ScriptingClass* klass)
{
    return klass != nullptr ? klass->name.c_str() : "";
}

const char* scripting_class_get_namespace(ScriptingClass* klass)
{
    return klass != nullptr ? klass->nameSpace.c_str() : "";
}

ScriptingObject* scripting_class_get_object(ScriptingClass* klass)
{
    return klass != nullptr ? &klass->typeObject : nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClass* klass, ScriptingClass* parent)
{
    for (; klass != nullptr; klass = klass->parent)
        if (klass == parent)
            return true;
    return false;
}

ScriptingClass* scripting_object_get_class(ScriptingObject* object, ScriptingTypeRegistry&)
{
    auto found = State().instanceClasses.find(object);
    return found != State().instanceClasses.end() ? found->second : nullptr;
}

ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* type, ScriptingTypeRegistry&)
{
    auto found = State().typeObjects.find(type);
    return found != State().typeObjects.end() ? found->second : nullptr;
}

int GetScriptingArraySize(ScriptingArray* array)
{
    return array != nullptr ? int(array->elements.size()) : 0;
}

ScriptingObject* Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArray* array, int index)
{
    return array->elements[size_t(index)];
}

ScriptingObject* Scripting::ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* wrapper = object->GetCachedScriptingObject())
        return wrapper;
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
        return nullptr;
    ScriptingObject* wrapper = NewInstance(&EngineScriptClass(object->GetClassID()), object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObject* ScriptingInvocation::Invoke()
{
    return m_Method != nullptr ? m_Method->body(*this) : nullptr;
}

ScriptingClass* ScriptingManager::ClassIDToScriptingClass(int classID)
{
    return Object::ClassIDToRTTI(classID) != nullptr ? &EngineScriptClass(classID) : nullptr;
}

ScriptingClass* ScriptingManager::GetMonoBehaviourClass()
{
    return &EngineScriptClass(ClassID_MonoBehaviour);
}

ScriptingMethod* ScriptingManager::GetParentTypeDisallowingMultipleInclusionMethod()
{
    // Walks up from the given type to the first class that forbids multiple inclusion.
    static OxbindMethod method{[](const ScriptingArguments& arguments) -> ScriptingObject* {
        ScriptingClass* klass = scripting_class_from_systemtypeinstance(arguments.GetObjectAt(0), GetScriptingTypeRegistry());
        for (; klass != nullptr; klass = klass->parent)
            if (klass->disallowMultiple)
                return &klass->typeObject;
        return nullptr;
    }};
    return &method;
}

ScriptingManager& GetScriptingManager()
{
    static ScriptingManager manager;
    return manager;
}

// ---- Script assets ---------------------------------------------------------------------------------

void RegisterClass_MonoScript()
{
    RegisterInitializeClassCallback(ClassID_MonoScript, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

// Stored as a text asset, which only the catalogue provides so far.
void MonoScript::RegisterClass()
{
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
    return m_Class != nullptr ? m_Class->scriptType : kScriptTypeNoClassInformation;
}

void MonoScript::Init(ScriptingClass* klass, const std::string& className, const std::string& nameSpace)
{
    m_Class = klass;
    m_ClassName = className;
    m_Namespace = nameSpace;
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClass* klass)
{
    return klass != nullptr ? ScriptFor(klass) : nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    for (const auto& entry : State().scripts)
        if (entry.first->name == className)
            return ScriptFor(entry.first);
    return nullptr;
}

MonoScriptManager& GetMonoScriptManager()
{
    static MonoScriptManager manager;
    return manager;
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClass* klass)
{
    ++State().createdScripts;
    return &CreateScriptAsset(*klass);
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

void MonoBehaviour::WillDestroyComponent()
{
    m_IsDestroying = true;
    if (m_Class != nullptr && m_Class->onDestroy)
        m_Class->onDestroy(*this);
}

void MonoBehaviour::Update()
{
    if (m_Class != nullptr && m_Class->update)
        m_Class->update(*this);
}

void MonoBehaviour::FixedUpdate()
{
    if (m_Class != nullptr && m_Class->fixedUpdate)
        m_Class->fixedUpdate(*this);
}

void MonoBehaviour::LateUpdate()
{
    if (m_Class != nullptr && m_Class->lateUpdate)
        m_Class->lateUpdate(*this);
}

void MonoBehaviour::AddToManager()
{
    if (m_Class == nullptr)
        return;
    MonoScript* script = m_Script;
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (m_Class->update)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (m_Class->fixedUpdate)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (m_Class->lateUpdate)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
}

void MonoBehaviour::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObject* instance)
{
    MonoScript* asset = script;
    m_Script = asset;
    SetClass(asset != nullptr ? asset->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClass* klass, ScriptingObject* instance)
{
    m_Class = klass;
    if (m_Script.IsNull())
        m_Script = GetMonoScriptManager().FindRuntimeScript(klass);
    if (klass != nullptr && klass->bindingFails)
    {
        DestroyObjectHighLevel(this, true);
        return;
    }
    if (klass != nullptr && GetCachedScriptingObject() == nullptr)
        SetCachedScriptingObject(instance != nullptr ? instance : NewInstance(klass, this));
    // The lists a script component joins depend on its class.
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    if (!other.m_Script.IsNull())
        SetScript(other.m_Script);
    else
        SetClass(other.m_Class);
}

std::string MonoBehaviour::GetScriptClassName() const
{
    return m_Class != nullptr ? m_Class->name : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (m_Class == nullptr)
        return std::string();
    return m_Class->nameSpace.empty() ? m_Class->name : m_Class->nameSpace + "." + m_Class->name;
}

ScriptingArray* RequiredComponentsOf(ScriptingClass* klass)
{
    if (klass == nullptr || klass->requiredComponents.empty())
        return nullptr;
    State().arrays.push_back(OxbindObjectArray{klass->requiredComponents});
    return &State().arrays.back();
}
