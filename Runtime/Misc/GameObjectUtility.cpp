/*
 * Creates game objects and adds components to them in two phases. CollectComponentsWithoutAdding
 * first checks the requested class and, recursively, what it requires, and builds an ordered list
 * without changing the game object. AddComponent then has AddComponentUnchecked produce, attach
 * and awaken the entries in that order, so requirements exist before the component that needs
 * them. The variants taking a name or a managed type only work out the class id and script class,
 * then go the same way. Failures come back as null or false with a text in an optional error
 * string.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstring>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
// Replaces the old text rather than appending, so a caller that wants several messages needs a
// separate string for each.
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

const char* ClassName(int classID)
{
    return Object::ClassIDToString(classID).c_str();
}

bool IsScriptComponentClass(int classID)
{
    return classID == ClassID_MonoBehaviour;
}

// A collected entry stands for class `required` (engine class) when its class derives from it.
bool CollectedDerivesFrom(const AddComponentDataList& collected, int required)
{
    for (const AddComponentData& entry : collected)
        if (Object::IsDerivedFromClassID(entry.classID, required))
            return true;
    return false;
}

// The script class an entry stands for: its own for a script component, else its engine class's.
ScriptingClass* EntryScriptingClass(const AddComponentData& entry)
{
    // Only script entries carry a scriptClass; engine entries hold null and are mapped through
    // their class id.
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return GetScriptingManager().ClassIDToScriptingClass(entry.classID);
}

// Passes MonoBehaviour-derived scripts and picks one message for the rest. The order decides
// which: a name mismatch is reported first, then an editor script whatever else is wrong with it,
// then the remaining types.
bool CheckScriptType(MonoScript& script, std::string* error)
{
    const int type = script.GetScriptType();
    if (type == kScriptTypeMonoBehaviourDerived)
        return true;
    const char* name = script.GetName();
    const char* format;
    if (type == kScriptTypeClassNameMismatch)
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    else if (script.IsEditorScript())
        format = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
    else if (type == kScriptTypeInterface)
        format = "Can't add script behaviour %s. The script can't be an interface!";
    else if (type == kScriptTypeAbstractClass)
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    else if (type == kScriptTypeNoClassInformation)
        format = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    else if (type == kScriptTypeGenericClass)
        format = "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    else
        format = "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    SetError(error, Format(format, name));
    return false;
}

// The requirements a script class declares. A requirement already met (by a collected entry or a
// component of the game object) is skipped, and so is a script class without a script asset.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, AddComponentDataList& addList,
                               AddComponentDataList& collected, std::string* error)
{
    // A class that declares nothing yields a null array, which counts as success.
    ScriptingArray* required = RequiredComponentsOf(scriptClass);
    if (required == nullptr)
        return true;
    const int count = GetScriptingArraySize(required);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObject* type = Scripting::GetScriptingArrayObjectElementNoRefImpl(required, i);
        if (type == nullptr)
            continue;
        ScriptingClass* wanted = scripting_class_from_systemtypeinstance(type, GetScriptingTypeRegistry());
        if (wanted == nullptr)
            continue;

        // Looks first at what this request will add and then at what the object already has, so
        // two scripts that require each other do not recurse forever: the first is already among
        // the collected entries when the second asks for it.
        bool met = false;
        for (const AddComponentData& entry : collected)
        {
            ScriptingClass* entryClass = EntryScriptingClass(entry);
            if (entryClass != nullptr && scripting_class_is_subclass_of(entryClass, wanted))
            {
                met = true;
                break;
            }
        }
        for (int c = 0; !met && c < gameObject.GetComponentCount(); ++c)
            if (Component* component = gameObject.GetComponentPtrAtIndex(c))
                met = IsComponentSubclassOfMonoClass(*component, wanted);
        if (met)
            continue;

        // An engine type is resolved by its bare name to a class id. The id stays -1 for a type
        // outside the engine namespace, or one that names no component class, and the type is then
        // looked up as a script.
        int classID = -1;
        ScriptingClass* requiredScriptClass = nullptr;
        if (StrICmp(scripting_class_get_namespace(wanted), "QuarnEngine") == 0)
        {
            const int engineClassID = Object::StringToClassID(scripting_class_get_name(wanted));
            if (engineClassID != -1 && Object::IsDerivedFromClassID(engineClassID, ClassID_Component))
                classID = engineClassID;
        }
        if (classID == -1)
        {
            MonoScript* script = GetMonoScriptManager().FindRuntimeScript(wanted);
            if (script == nullptr)
                continue;
            classID = ClassID_MonoBehaviour;
            requiredScriptClass = script->GetClass();
        }
        // The abstract check comes first because its message lists the concrete classes to choose
        // from, where the collecting step would only say that the class is abstract.
        if (!CheckForAbstractClass(gameObject, classID, error) ||
            !CollectComponentsWithoutAdding(gameObject, classID, requiredScriptClass, addList, collected, error))
            return false;
    }
    return true;
}
}

// ---- Creation ----------------------------------------------------------------------------------------

void AddComponentsFromVAList(GameObject& gameObject, const char* componentName, va_list components)
{
    // The list must end with a null pointer, and a null first name reads no further arguments. A
    // name that fails is logged and the following ones are still tried.
    for (const char* name = componentName; name != nullptr; name = va_arg(components, const char*))
    {
        std::string error;
        if (AddComponent(gameObject, name, &error) == nullptr)
            ErrorString(error);
    }
}

namespace
{
// The components are added to a game object that is already active (when asked to be).
GameObject* CreateGameObjectFromVAList(const std::string& name, bool setHideFlags, int hideFlags, bool active,
                                       const char* componentName, va_list components)
{
    GameObject* gameObject =
        static_cast<GameObject*>(Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked));
    if (gameObject == nullptr)
        return nullptr;
    // Set before any component is added, because CollectComponentsWithoutAdding reads the flags
    // when it decides whether the object may be changed.
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (active)
        gameObject->Activate();
    AddComponentsFromVAList(*gameObject, componentName, components);
    return gameObject;
}
}

// The component names must end with nullptr, as in MonoCreateGameObject; without it va_arg reads
// past the arguments, which is undefined. Gives null when the object could not be produced, but an
// object whose components failed is still returned.
GameObject* CreateGameObject(const std::string& name, const char* componentName, ...)
{
    va_list components;
    va_start(components, componentName);
    GameObject* gameObject = CreateGameObjectFromVAList(name, false, 0, true, componentName, components);
    va_end(components);
    return gameObject;
}

// With active false the object is not activated here, and its components are added in that state.
GameObject* CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags, const char* componentName,
                                          ...)
{
    va_list components;
    va_start(components, componentName);
    GameObject* gameObject = CreateGameObjectFromVAList(name, true, hideFlags, active, componentName, components);
    va_end(components);
    return gameObject;
}

GameObject* MonoCreateGameObject(const char* name)
{
    // A null name gets the default one, while an empty string is kept as the name.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// ---- Adding components -----------------------------------------------------------------------------

bool CanAddComponent(GameObject& gameObject, int classID)
{
    // A second Light is refused, while a second BoxCollider passes because its class has an
    // allowance. MonoBehaviour has one too, so scripts get through here and are limited by
    // CanAddScript instead.
    if (gameObject.CountDerivedComponents(classID) != 0 && !DoesComponentAllowMultipleInclusion(classID))
        return false;
    return gameObject.FindConflictingComponentPtr(classID) == nullptr;
}

// Asks the managed attribute helper; null means that no class in the script's ancestry limits it
// to one per object.
ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* scriptClass)
{
    ScriptingInvocation invocation(
        GetScriptingManager().GetCommonClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion);
    invocation.AddObject(scripting_class_get_object(scriptClass));
    ScriptingObject* type = invocation.Invoke();
    return type != nullptr ? scripting_class_from_systemtypeinstance(type, GetScriptingTypeRegistry()) : nullptr;
}

// The limit covers the whole family below the class that sets it. If Base allows one and the
// object holds its subclass First, adding a sibling Second is refused, with disallowingParent Base
// and existing First. On success existing is null, but disallowingParent may still be set.
bool CanAddScript(GameObject& gameObject, ScriptingClass* scriptClass, ScriptingClass*& disallowingParent,
                  ScriptingClass*& existing)
{
    disallowingParent = GetParentTypeDisallowingMultipleInclusion(scriptClass);
    existing = nullptr;
    if (disallowingParent == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID_MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        if (klass != nullptr && scripting_class_is_subclass_of(klass, disallowingParent))
        {
            existing = klass;
            return false;
        }
    }
    return true;
}

// Puts script and engine components on the same footing by comparing managed classes; a component
// without a managed class never matches.
bool IsComponentSubclassOfMonoClass(Component& component, ScriptingClass* klass)
{
    ScriptingClass* componentClass;
    if (component.IsDerivedFrom(ClassID_MonoBehaviour))
        componentClass = static_cast<MonoBehaviour&>(component).GetClass();
    else
        componentClass = GetScriptingManager().ClassIDToScriptingClass(component.GetClassID());
    return componentClass != nullptr && klass != nullptr && scripting_class_is_subclass_of(componentClass, klass);
}

bool CheckForAbstractClass(GameObject& gameObject, int classID, std::string* error)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    // An unregistered id passes here and is left to CollectComponentsWithoutAdding to refuse.
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    if (error != nullptr)
    {
        // The engine cannot choose a concrete class by itself, so the message offers those there
        // are, for example 'BoxCollider' or 'SphereCollider', for the user to add one first.
        std::vector<int> concrete;
        Object::FindAllDerivedClasses(classID, concrete, true);
        std::string list;
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += "'" + Object::ClassIDToString(concrete[i]) + "'";
        }
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        list.c_str(), gameObject.GetName());
    }
    return false;
}

// Walks the requirements depth first. An entry joins collected on the way in and addList on the
// way out: a FlareLayer on an empty object gives collected FlareLayer, Camera, Transform and
// addList Transform, Camera, FlareLayer. On failure both lists may be partly filled, so the caller
// must not use them.
bool CollectComponentsWithoutAdding(GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                    AddComponentDataList& addList, AddComponentDataList& collected, std::string* error)
{
    const char* className = ClassName(classID);
    const char* gameObjectName = gameObject.GetName();

    // Must stay the first check: the test for an abstract class further down uses the class
    // information without looking for null.
    if (Object::ClassIDToRTTI(classID) == nullptr || !Object::IsDerivedFromClassID(classID, ClassID_Component))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    if (Component* conflicting = gameObject.FindConflictingComponentPtr(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                               className, gameObjectName, conflicting->GetClassName().c_str()));
        return false;
    }
    if (!collected.empty())
    {
        // Entries collected so far are not on the object yet, so the check above cannot see them.
        // A script that requires both Rigidbody and Rigidbody2D is stopped here: the first is
        // collected, and the set of the second names it as a conflict.
        for (const AddComponentData& entry : collected)
        {
            for (int conflict : FindConflictingComponents(classID))
            {
                if (Object::IsDerivedFromClassID(entry.classID, conflict))
                {
                    SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                           className, gameObjectName, ClassName(conflict)));
                    return false;
                }
            }
        }
    }
    if (!CanAddComponent(gameObject, classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                               className, gameObjectName));
        return false;
    }
    // Both conditions are needed: a not editable object that is not persistent still accepts
    // components.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & Object::kNotEditable) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                               className, gameObjectName));
        return false;
    }
    if (Object::ClassIDToRTTI(classID)->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                               className, className));
        return false;
    }

    // Entered before the requirements are followed, so a requirement that leads back to this class
    // is found as met and the recursion ends.
    collected.push_back(AddComponentData{classID, scriptClass});

    // The loop runs over a set inside the requirement table while the recursion may create sets
    // for other classes there; the map leaves this one in place.
    for (int required : FindRequiredComponentsForComponent(classID))
    {
        // A class derived from the required one meets the requirement, whether already present or
        // only collected.
        if (gameObject.CountDerivedComponents(required) != 0 || CollectedDerivesFrom(collected, required))
            continue;
        if (!CheckForAbstractClass(gameObject, required, error) ||
            !CollectComponentsWithoutAdding(gameObject, required, nullptr, addList, collected, error))
            return false;
    }

    // Engine classes are done here. Their requirements were appended by the recursion above, so
    // this entry lands behind them.
    if (!IsScriptComponentClass(classID))
    {
        addList.push_back(AddComponentData{classID, scriptClass});
        return true;
    }

    // The type check needs a script asset; a class without one goes on to the checks below.
    if (MonoScript* script = GetMonoScriptManager().FindRuntimeScript(scriptClass))
        if (!CheckScriptType(*script, error))
            return false;

    ScriptingClass* disallowingParent = nullptr;
    ScriptingClass* existing = nullptr;
    if (!CanAddScript(gameObject, scriptClass, disallowingParent, existing))
    {
        const char* added = scripting_class_get_name(scriptClass);
        const char* existingName = scripting_class_get_name(existing);
        // When the existing component is of the very class that sets the limit, the short message
        // says it all; otherwise the base class is named too, since the user could not tell from
        // the two names why they exclude each other.
        if (disallowingParent == existing)
            SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!", added,
                                   gameObjectName, existingName));
        else
            SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component",
                                   added, gameObjectName, existingName, scripting_class_get_name(disallowingParent)));
        return false;
    }

    if (!CollectScriptRequirements(gameObject, scriptClass, addList, collected, error))
        return false;

    // Last, so that the script's declared requirements are created before it.
    addList.push_back(AddComponentData{classID, scriptClass});
    return true;
}

// Attaches one component without looking at conflicts, requirements or repeats, apart from a
// second Transform; AddComponent has those checked beforehand. The order matters: produce, attach,
// bind the script, reset, awaken.
Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClass* scriptClass, MonoScript* script,
                                 std::string* error)
{
    // Tests for the exact class, so an object with a RectTransform gets past this point and
    // EnsureUniqueTransform settles which one stays.
    if (classID == ClassID_Transform && gameObject.QueryComponentExactTypeImplementation(ClassID_Transform) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }

    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    Component* component = dynamic_pptr_cast<Component>(produced);
    if (component == nullptr)
    {
        // Only a registered component class gets this far; anything else produced goes again.
        DestroySingleObject(produced);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }

    component->Reset();
    gameObject.AddComponentInternal(component);

    if (IsScriptComponentClass(classID))
    {
        // The id is taken before binding, because afterwards the pointer may refer to a destroyed
        // object and must not be used to find out. In that case null is returned and the error
        // text stays as it was.
        const int instanceID = component->GetInstanceID();
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(script));
        else
            behaviour->SetClass(scriptClass);
        // A failed binding may have destroyed the component.
        if (Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
            return nullptr;
    }

    // The earlier reset ran on a detached component; this one runs with the game object and the
    // script class in place.
    component->Reset();
    component->SmartReset();
    if (classID == ClassID_Transform || classID == ClassID_RectTransform)
        gameObject.EnsureUniqueTransform(classID == ClassID_Transform, true);
    // Comes last, so the component awakens attached, bound to its script and with its values
    // reset.
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClass* scriptClass, std::string* error)
{
    // Without a script asset the component is bound directly to the class.
    MonoScript* script = scriptClass != nullptr ? GetMonoScriptManager().FindRuntimeScript(scriptClass) : nullptr;
    return AddComponentUnchecked(gameObject, classID, scriptClass, script, error);
}

// If collecting fails, nothing has been added. Once adding has begun there is no rollback:
// components already attached stay even when a later one fails.
Component* AddComponent(GameObject& gameObject, int classID, ScriptingClass* scriptClass, std::string* error)
{
    AddComponentDataList addList(kMemTempAlloc);
    AddComponentDataList collected(kMemTempAlloc);
    if (!CollectComponentsWithoutAdding(gameObject, classID, scriptClass, addList, collected, error))
        return nullptr;

    // Later entries are added even when an earlier one failed; the requested class is last.
    Component* component = nullptr;
    // A Camera on an empty object gives two entries, Transform and then Camera, and the pointer
    // left after the last round is the Camera. If only the Transform failed, the result is still
    // the Camera, with the failure in the error text.
    for (const AddComponentData& entry : addList)
    {
        std::string entryError;
        component = AddComponentUnchecked(gameObject, entry.classID, entry.scriptClass, &entryError);
        // Appended from a string of its own, so the failures of several entries are all kept.
        if (!entryError.empty() && error != nullptr)
            *error += entryError;
    }
    return component;
}

Component* AddComponent(GameObject& gameObject, const char* name, std::string* error)
{
    static const char kPrefix[] = "QuarnEngine.";
    // "QuarnEngine.Light" becomes "Light": the array size of 13 includes the closing zero, hence
    // the minus one to skip 12 characters.
    if (BeginsWith(name, kPrefix))
        name += sizeof(kPrefix) - 1;

    const int classID = Object::StringToClassID(name);
    // Engine classes come before scripts, so a script that shares its name with an engine
    // component is not reachable by name.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID_Component))
        return AddComponent(gameObject, classID, nullptr, error);
    if (MonoScript* script = GetMonoScriptManager().FindRuntimeScript(std::string(name)))
        return AddComponent(gameObject, ClassID_MonoBehaviour, script->GetClass(), error);

    // Tells an unknown name apart from a known class that is no component.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// Gives null silently when the type does not resolve to a class; a failed add is logged against
// the game object instead.
ScriptingObject* MonoAddComponentWithType(GameObject& gameObject, ScriptingObject* systemType)
{
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(systemType, GetScriptingTypeRegistry());
    if (klass == nullptr)
        return nullptr;

    std::string error;
    Component* component;
    if (scripting_class_is_subclass_of(klass, GetScriptingManager().GetMonoBehaviourClass()))
    {
        // Done before adding, because AddComponentUnchecked looks the script asset up by class and
        // would otherwise bind without one.
        if (GetMonoScriptManager().FindRuntimeScript(klass) == nullptr)
            CreateMonoScriptFromScriptingType(klass);
        component = AddComponent(gameObject, ClassID_MonoBehaviour, klass, &error);
    }
    else
        component = AddComponent(gameObject, Object::StringToClassID(scripting_class_get_name(klass)), nullptr, &error);

    if (component == nullptr)
    {
        LogStringObject(error, gameObject.GetInstanceID());
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(component);
}
