/*
 * Connects native objects with their script-side counterparts and carries out what scripts ask of
 * them. Wrappers are tied to objects under the creation lock, and the instance id stored in a
 * wrapper later tells whether a script object already has a native partner. Script classes are
 * mapped to native class ids by walking up their parents; the object search uses that id as a
 * coarse filter and then tests the script class itself. The scriptable object makers share one
 * sequence: produce the native object, give it a class, then apply defaults. Tracked records work
 * differently, holding a weak handle to a script object that stores the record's address.
 */
#include "Runtime/Scripting/ScriptingEngineObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The result has an instance id but no script class yet. The callers follow with SetScript or
// SetClass and then ResetAndApplyDefaultReferencesOnNewMonoBehaviour, in that order.
MonoBehaviour* NewScriptableObject()
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(MonoBehaviour::PRODUCE(kMemBaseObject, kObjectCreateLocked));
    Object::AllocateAndAssignInstanceID(behaviour);
    return behaviour;
}

// Either base class may be unset in the common classes; an unset one is passed over and the other
// still decides.
bool IsScriptClass(ScriptingClass* klass, const CommonScriptingClasses& common)
{
    return (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.monoBehaviour)) ||
           (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject));
}
} // namespace

// Test and connection happen under one lock, so two threads wrapping the same object cannot both
// find it unconnected. The answer may be a different wrapper from the one passed in, so a caller
// must go on with the returned one.
ScriptingObject* Scripting::ConnectScriptingWrapperToObject(ScriptingObject* wrapper, Object* object)
{
    LockObjectCreation();
    ScriptingObject* existing = object->GetCachedScriptingObject();
    if (existing == nullptr)
    {
        // Both directions are set together: the wrapper learns the pointer and the id, the object
        // learns its wrapper. CreateEngineScriptableObject relies on the id, taking a non-zero one
        // as the sign of a connected wrapper.
        SetCachedPtrOnScriptingWrapper(wrapper, object);
        SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
        object->SetCachedScriptingObject(wrapper);
    }
    UnlockObjectCreation();
    return existing != nullptr ? existing : wrapper;
}

ScriptingObject* Scripting::GetComponentObjectToScriptingObject(Quarn::Component* component, Quarn::GameObject&, int)
{
    return ScriptingWrapperFor(component);
}

ScriptingObject* Scripting::GetScriptingWrapperForInstanceID(int instanceID)
{
    // Id 0 stands for no object and is answered before any reference is built from it.
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperFor(PPtr<Object>(instanceID));
}

// Climbs from the class towards the engine's base object class and answers the first name that is
// also a suitable native class. A script class Player derived from MonoBehaviour has no native
// class of its name, so the next step finds MonoBehaviour and gives its id.
int Scripting::GetClassIDFromScriptingClass(ScriptingClass* klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    for (ScriptingClass* c = klass; c != nullptr; c = scripting_class_get_parent(c))
    {
        // Leaving the engine object hierarchy ends the search, so a plain class that shares its
        // name with a native one still gives -1.
        if (common.engineObject == nullptr || !scripting_class_is_subclass_of(c, common.engineObject))
            return -1;
        std::string name = scripting_class_get_name(c);
        // Scriptable objects are MonoBehaviour instances on the native side, so their script base
        // class has to be looked up under that name. The namespace test keeps a class of the same
        // name elsewhere from being translated.
        if (name == "ScriptableObject" && std::string(scripting_class_get_namespace(c)) == kEngineNameSpace)
            name = "MonoBehaviour";
        int classID = Object::StringToClassID(name);
        // A name match counts only if both sides agree on being a script class. A user's script
        // called Camera, derived from MonoBehaviour, finds the native camera id by name; it is a
        // script class while the native camera is not, so the id is discarded and the climb goes
        // on to MonoBehaviour.
        if (classID >= 0 && IsScriptClass(c, common) != Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour))
            classID = -1;
        if (classID >= 0)
            return classID;
    }
    return -1;
}

// Answers true when at least one component had the method. An inactive game object receives
// nothing and gives false, the same answer as when no component has the method.
bool Scripting::SendScriptingMessage(Quarn::GameObject& gameObject, const char* methodName, ScriptingObject* argument)
{
    if (!gameObject.IsActive())
        return false;
    // The id is taken before the first call because the called script may destroy the game object,
    // after which the reference itself can no longer be asked.
    const int gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The list may change under the calls: its length is read again at every step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        // A component without a script instance has nothing to call the method on.
        if (behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodOxbind method = behaviour.FindMethod(methodName);
        if (method.IsNull())
            continue;
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        called = true;
        // Looking up the saved id shows whether the game object survived the call. If it did not,
        // returning here keeps the loop condition from reading a destroyed object; the answer is
        // true because a call was made.
        if (Object::IDToPointerNoThreadCheck(gameObjectID) == nullptr)
            return true;
    }
    return called;
}

bool Scripting::SendScriptingMessage(Quarn::GameObject& gameObject, const std::string& methodName, ScriptingObject* argument, int)
{
    return SendScriptingMessage(gameObject, methodName.c_str(), argument);
}

// Works on this game object's own components only. Empty component slots are skipped, and
// components that are not behaviours have no enabled state to change here. The pointer must not be
// null.
void Scripting::DisableBehaviours(Quarn::GameObject* gameObject)
{
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Quarn::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(ClassID_Behaviour))
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}

// Outside play mode this only reports an error. In play mode the destruction itself is left to
// DestroyObjectDelayed for every delay; what differs without a delay is that behaviours are
// switched off first.
void Scripting::DestroyObjectFromScripting(PPtr<Object> reference, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
                    "want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    // A reference that no longer leads to an object is ignored silently, so destroying something
    // twice is no error.
    Object* object = reference;
    if (object == nullptr)
        return;
    // A NaN delay counts as greater than 0.
    if (!(delay > 0.0F) && !std::isnan(delay))
    {
        // Reached for a delay of 0 or below, such as 0 or -1, but not for 2.5. Behaviours are
        // disabled right here, ahead of the destruction: the object itself if it is one, or those
        // on a game object and its direct children.
        if (object->IsDerivedFrom(ClassID_Behaviour))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID_GameObject))
        {
            Quarn::GameObject* gameObject = static_cast<Quarn::GameObject*>(object);
            DisableBehaviours(gameObject);
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Quarn::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehaviours(child);
        }
    }
    DestroyObjectDelayed(object, delay);
}

void Scripting::DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    DestroyObjectHighLevel(object, false);
}

// Finds the script by class name and makes an instance of it. All three checks come before the
// native object is produced, so a failure reports its reason, returns null and leaves no half-made
// object behind.
ScriptingObject* Scripting::CreateScriptableObject(const std::string& className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(className) : nullptr;
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className.c_str()));
        return nullptr;
    }
    // Scripts of other kinds, such as components, are refused here, since they are not meant to
    // exist without a game object.
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className.c_str()));
        return nullptr;
    }
    // A script can be known by name and still have no class, so this is tested apart from the
    // lookup.
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className.c_str()));
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableObject();
    // The null second argument says that no script object exists yet, in contrast to
    // CreateEngineScriptableObject, which passes the one already constructed. The instance is read
    // back from the behaviour at the end.
    behaviour->SetScript(PPtr<MonoScript>(script), nullptr);
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
    return behaviour->GetInstance();
}

// Same sequence as the creation by name, but starting from a type object. A type that yields no
// class gives null without an error message.
ScriptingObject* Scripting::CreateScriptableObjectWithType(ScriptingObject* systemType)
{
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableObject();
    behaviour->SetClass(klass, nullptr);
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
    return behaviour->GetInstance();
}

// Supplies the missing native half for an object that a script made with new. The script object is
// kept and becomes the behaviour's instance, so references the script already holds stay valid.
void Scripting::CreateEngineScriptableObject(ScriptingObject* instance)
{
    // A non-zero id means the object already has its native half; going on would give it a second
    // one and warn for no reason.
    if (GetInstanceIDFromScriptingWrapper(instance) != 0)
        return;
    ScriptingClass* klass = scripting_object_get_class(instance);
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    // The full name is used first and the short one after new: for Item in namespace Game the text
    // starts with "Game.Item must be instantiated" and ends with "instead of new Item."
    WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                         nameSpace.c_str(), nameSpace.empty() ? "" : ".", name, name));
    MonoBehaviour* behaviour = NewScriptableObject();
    behaviour->SetClass(klass, instance);
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
}

ScriptingArray* Scripting::CreateScriptingArrayFromScriptingObjects(ScriptingObject** objects, int count, ScriptingClass* elementClass)
{
    // A count of 0 gives an array of length 0, and the objects pointer is then never read, so it
    // may be null.
    ScriptingArray* array = scripting_array_new(elementClass, int(sizeof(ScriptingObject*)), size_t(count));
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, i, objects[i]);
    return array;
}

// Gathers candidates by native class id, filters them by mode, then keeps those whose wrapper is
// of the requested class. Invalid types report an error and give null, while a valid type without
// matches gives an empty array.
ScriptingArray* Scripting::FindObjectsOfType(ScriptingObject* systemType, FindMode mode)
{
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // The id is only a coarse filter: script classes share the MonoBehaviour id, so a search for
    // one of them first collects the behaviours of all the others too.
    const int classID = GetClassIDFromScriptingClass(klass);
    if (classID < 0 || classID >= Object::kLargestClassID)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is ") +
                    scripting_class_get_name(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, false);
    // Sorting makes the result ascend by instance id, whatever order the collection delivered.
    std::sort(ids.begin(), ids.end());

    std::vector<ScriptingObject*> kept;
    for (int id : ids)
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            continue;
        // Objects marked as not to be saved appear only with kFindAll; both other modes drop them.
        if (object->IsDontSave() && mode != kFindAll)
            continue;
        if (mode == kFindActiveSceneObjects)
        {
            // The active-scene mode leaves out persistent objects and whatever is on an inactive
            // game object. kFindAllButDontSave skips this whole block and so keeps both.
            if (object->IsPersistent())
                continue;
            if (object->IsDerivedFrom(ClassID_GameObject))
            {
                if (!static_cast<Quarn::GameObject*>(object)->IsActive())
                    continue;
            }
            else if (object->IsDerivedFrom(ClassID_Component))
            {
                Quarn::Component* component = static_cast<Quarn::Component*>(object);
                // A scriptable object is a component by native class but sits on no game object.
                // Without this exception the game object test below would drop every one of them.
                const bool scriptableObject = object->GetClassID() == ClassID_MonoBehaviour &&
                                              static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeScriptableObjectDerived;
                Quarn::GameObject* gameObject = component->GetGameObjectPtr();
                if (!scriptableObject && (gameObject == nullptr || !gameObject->IsActive()))
                    continue;
            }
        }
        ScriptingObject* wrapper = ScriptingWrapperFor(object);
        // This is the exact type test that the class id could not make. It needs the wrapper,
        // which is why it comes last, after the cheaper filters.
        if (wrapper == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            continue;
        kept.push_back(wrapper);
    }
    return CreateScriptingArrayFromScriptingObjects(kept.data(), int(kept.size()), klass);
}

// Gives a record one script object for as long as that object lives: repeated calls answer the
// same one, and klass matters only when a new one is made.
ScriptingObject* Scripting::TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* record, ScriptingClass* klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->m_GCHandle != 0)
    {
        if (ScriptingObject* target = scripting_gchandle_get_target(record->m_GCHandle))
            return target;
        // The handle exists but its target has been collected. The handle still has to be freed
        // before a new one replaces it, or it would leak.
        scripting_gchandle_free(record->m_GCHandle);
        record->m_GCHandle = 0;
    }
    // The class must begin with a pointer-sized field, because the record's address is written
    // directly behind the object header.
    ScriptingObject* instance = scripting_object_new(klass);
    // Weak: the record must not keep its script object alive.
    record->m_GCHandle = oxbind_gchandle_new_weakref(instance, false);
    // The record's address goes into the first field after the header.
    *reinterpret_cast<void**>(reinterpret_cast<char*>(instance) + oxbind_object_header_size()) = record;
    return instance;
}

void Scripting::ReleaseTrackedReference(TrackedReferenceBase& record)
{
    // A handle of 0 means that no script object was made or that the record was already released,
    // so a second call does nothing.
    if (record.m_GCHandle == 0)
        return;
    // The address is cleared before the handle is freed, since the handle is the record's only way
    // to reach the object. A collected target needs no clearing.
    if (ScriptingObject* target = scripting_gchandle_get_target(record.m_GCHandle))
        *reinterpret_cast<void**>(reinterpret_cast<char*>(target) + oxbind_object_header_size()) = nullptr;
    scripting_gchandle_free(record.m_GCHandle);
    record.m_GCHandle = 0;
}
